# Two commands set everything up: `make run` (the program alone) and `make test`.
# BUILD_DIR and ASAN_BUILD_DIR may be overridden to keep several build trees apart;
# CMAKE_OPTIONS adds options to the normal build's configuration (CI: -DTROVEX_WERROR=ON).

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c

BUILD_DIR      ?= build
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS   ?= 60
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_OPTIONS  ?=

# Debian packages for building the program and running it, offscreen too. fontconfig and
# fonts-dejavu-core give the offscreen Qt platform a font; xdg-utils opens hits in the
# user's editor.
DEB_PACKAGES := cmake g++ make pkg-config qt6-base-dev libgl-dev \
                fontconfig fonts-dejavu-core xdg-utils
# The regex search: PCRE2.
DEB_PACKAGES += libpcre2-dev
# GoogleTest and Google Benchmark, for the tests and the benchmarks only; git and ripgrep, whose
# answers the ignore-rule tests compare with.
TEST_DEB_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev git ripgrep
# clang-format, the one package `make format` and `make format-check` need.
FORMAT_DEB_PACKAGES := clang-format
# The thread checker and the fuzzer are clang's (libFuzzer and the sanitizer runtimes come with
# libclang-rt-14-dev).
CHECK_DEB_PACKAGES := clang-14 libclang-rt-14-dev
CLANGXX := clang++-14

export DEBIAN_FRONTEND := noninteractive

# Sanitizer runs stop at the first finding and print where it came from. Leak checking
# stays on; the suppressions cover third-party libraries only.
SANITIZER_ENV := \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0

.PHONY: deps test-deps check-deps configure build test run install asan-test tsan-test fuzz bench \
        format format-check clean

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES) $(TEST_DEB_PACKAGES)"

check-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES) $(CHECK_DEB_PACKAGES)"

.PHONY: install-packages
install-packages:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null | grep -q 'install ok installed' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	echo "Missing Debian packages:$$missing"; \
	if [ "$$(id -u)" = 0 ]; then \
	  apt-get update && apt-get install -y $$missing; \
	elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then \
	  sudo -n apt-get update && sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	else \
	  echo "Install them first with:"; \
	  echo "  sudo apt-get install -y$$missing"; \
	  exit 1; \
	fi

# The targets that run tests or benchmarks configure the build with them (TROVEX_BUILD_TESTS) and
# install what they need; the build tree keeps the option for later plain builds.
test bench: CONFIGURE_OPTIONS := -DTROVEX_BUILD_TESTS=ON
test bench: CONFIGURE_PACKAGES := $(TEST_DEB_PACKAGES)

configure:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(DEB_PACKAGES) $(CONFIGURE_PACKAGES)"
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE_OPTIONS) $(CMAKE_OPTIONS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error

# Builds the program alone, whatever else the build tree is configured with, and starts it.
run: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target trovex
	$(BUILD_DIR)/app/trovex

# Puts the program, its desktop entry and its icons in place (PREFIX defaults to /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package of the program (cmake/Packaging.cmake), built in a tree of its own:
# $(PACKAGE_BUILD_DIR)/trovex_VERSION_ARCH.deb. dpkg-dev works out its library dependencies,
# appstream and desktop-file-utils check its metainfo and desktop entry first, and lintian checks
# the package last (any error or warning fails it); `apt-get install ./trovex_*.deb` installs it.
PACKAGE_BUILD_DIR    ?= build-package
PACKAGE_DEB_PACKAGES := dpkg-dev appstream lintian desktop-file-utils

.PHONY: package
package: deps
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(PACKAGE_DEB_PACKAGES)"
	appstreamcli validate --no-net --strict app/io.trovex.trovex.metainfo.xml
	desktop-file-validate app/trovex.desktop
	cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(PACKAGE_BUILD_DIR) -j$(JOBS) --target trovex
	cd $(PACKAGE_BUILD_DIR) && cpack -G DEB
	lintian --fail-on error,warning \
	  $(PACKAGE_BUILD_DIR)/trovex_*.deb
	@ls $(PACKAGE_BUILD_DIR)/trovex_*.deb

asan-test: test-deps
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DTROVEX_BUILD_TESTS=ON -DTROVEX_SANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j$(JOBS)
	cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) ctest --output-on-failure --no-tests=error

bench: build
	@if [ ! -x $(BUILD_DIR)/bench/core_bench ]; then \
	  echo "core_bench was not built (is libbenchmark-dev installed?)"; exit 1; \
	fi
	$(BUILD_DIR)/bench/core_bench

# The sources the format covers: every C++ file of the project, none of a build tree.
FORMAT_SOURCES = $(shell find app bench options platform results search tests \
                   -name '*.cpp' -o -name '*.h' | sort)

.PHONY: format-deps
format-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(FORMAT_DEB_PACKAGES)"

# Rewrites every source in the format of .clang-format.
format: format-deps
	clang-format -i $(FORMAT_SOURCES)

# Fails, naming each place, where a source is not in that format.
format-check: format-deps
	clang-format --dry-run -Werror $(FORMAT_SOURCES)

# The thread checker over the tests. Qt is not built with it; .ci/tsan.supp says what of Qt's own
# internals is therefore left unwatched.
TSAN_ENV := TSAN_OPTIONS=suppressions=$(CURDIR)/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1:history_size=4

tsan-test: test-deps check-deps
	cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(CLANGXX) \
	  -DTROVEX_BUILD_TESTS=ON -DTROVEX_TSAN=ON
	cmake --build $(TSAN_BUILD_DIR) -j$(JOBS)
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen $(TSAN_ENV) ctest --output-on-failure --no-tests=error

# libFuzzer over the matching core (tests/fuzz, the TROVEX_FUZZ build of its CMake target), for
# FUZZ_SECONDS, from the seed corpus in the repository; what it finds new is kept in
# $(FUZZ_BUILD_DIR)/corpus. Optimised with assertions on (-O2 -g, no NDEBUG).
# First the inputs that once took the most memory (tests/fuzz/memory) run once each and must peak
# below FUZZ_MEMORY_MB: ASan's allocator keeps its high-water mark, so one such input is enough
# to end a long run at libFuzzer's limit. libFuzzer samples RSS once a second, longer than these
# runs take, so the peak it reports at the end is checked here.
FUZZ_MEMORY_MB ?= 256
fuzz: check-deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_COMPILER=$(CLANGXX) -DTROVEX_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j$(JOBS) --target matching_core_fuzz
	$(FUZZ_BUILD_DIR)/matching_core_fuzz -runs=1 -print_final_stats=1 \
	  -rss_limit_mb=$(FUZZ_MEMORY_MB) -malloc_limit_mb=64 tests/fuzz/memory/* 2>&1 \
	  | tee $(FUZZ_BUILD_DIR)/memory-check.log | grep -v '^Running:\|^Executed'
	awk -v limit=$(FUZZ_MEMORY_MB) '/^stat::peak_rss_mb:/ { peak = $$2 } \
	  END { print "worst-case inputs peak at " peak " MB, limit " limit " MB"; \
	        exit !(peak > 0 && peak <= limit) }' $(FUZZ_BUILD_DIR)/memory-check.log
	mkdir -p $(FUZZ_BUILD_DIR)/corpus
	$(FUZZ_BUILD_DIR)/matching_core_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/ $(FUZZ_BUILD_DIR)/corpus tests/fuzz/corpus

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(TSAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(PACKAGE_BUILD_DIR)
