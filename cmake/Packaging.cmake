# The Debian package `make package` builds through CPack: the program, its desktop entry, its
# icons and its AppStream metainfo (the install rules of app/), installed under /usr. Tests and
# benchmarks have no install rules and so no place in it. dpkg-shlibdeps (dpkg-dev) works out
# the libraries it depends on.
include_guard(GLOBAL)

# cpack installs the project before packing it, and by default builds every target for that,
# tests and benchmarks too; the Makefile builds the program alone first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TROVEX_PACKAGE_MAINTAINER "Trovex maintainers <maintainers@trovex.io>"
    CACHE STRING "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trovex)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search the files of a source tree for a string")
# The long description, as dpkg shows it below the summary.
set(CPACK_PACKAGE_DESCRIPTION
    "Trovex searches every file below a folder for a string or a regular
expression and streams the hits into an outline window while the search
runs: one row per occurrence, grouped under its file, with the occurrence
highlighted in its line. The search may take in subfolders, ignore case,
match whole words only, keep to a list of file extensions, and skip
hidden, git-ignored and binary files as a programmer's tools do. A hit
opens in the desktop's editor, at its line where the editor takes one.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TROVEX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening a hit goes through xdg-open; the icons go into the hicolor theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")

include(CPack)
