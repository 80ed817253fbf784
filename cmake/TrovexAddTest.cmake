include_guard(GLOBAL)
include(GoogleTest)

# trovex_add_test(NAME <target> SOURCES <files...> [LIBS <libraries...>])
#
# Builds one GoogleTest executable and registers each of its test cases with CTest.
# Discovery runs when the tests run (PRE_TEST), so a sanitizer build does not have to
# start every test binary at build time. Tests always run on the offscreen Qt platform,
# whether or not the caller exported QT_QPA_PLATFORM, with one 1600x1000 screen (the platform's
# own is 800x600, smaller than the windows' built-in frames). What the program keeps between runs
# (the replace journal, remembered options, caches) goes to folders of the build tree, never to
# the home of whoever runs the tests.
#
# TROVEX_TEST_HOME is that environment on its own, for tests registered with add_test.
set(TROVEX_TEST_HOME
    "XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-home/state;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/config;XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-home/cache")

function(trovex_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME" "SOURCES;LIBS")
  if(NOT ARG_NAME OR NOT ARG_SOURCES)
    message(FATAL_ERROR "trovex_add_test needs NAME and SOURCES")
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # The environment is set by a script of its own, run once the tests are found: handed to the
  # discovery as a property, a list is split and keeps only its first entry.
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${ARG_NAME}_FOUND
    PROPERTIES TIMEOUT 120)
  set(environment "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen-screen.json;${TROVEX_TEST_HOME}")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_environment.cmake")
  file(WRITE "${script}"
    "if(${ARG_NAME}_FOUND)\n"
    "  set_tests_properties(\${${ARG_NAME}_FOUND} PROPERTIES ENVIRONMENT \"${environment}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
