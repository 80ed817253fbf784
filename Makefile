# Two commands set everything up: `make run` and `make test`.
# BUILD_DIR and ASAN_BUILD_DIR may be overridden to keep several build trees apart.

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c

BUILD_DIR      ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages for building, testing and running offscreen. fontconfig and
# fonts-dejavu-core give the offscreen Qt platform a font; xdg-utils opens hits in the
# user's editor.
DEB_PACKAGES := cmake g++ make pkg-config \
                qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev \
                fontconfig fonts-dejavu-core xdg-utils
# clang-format for `make format` and `make format-check`.
DEB_PACKAGES += clang-format

export DEBIAN_FRONTEND := noninteractive

# Sanitizer runs stop at the first finding and print where it came from. Leak checking
# stays on; the suppressions cover third-party libraries only.
SANITIZER_ENV := \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0

.PHONY: deps configure build test run install asan-test bench format format-check clean

deps:
	@missing=""; \
	for p in $(DEB_PACKAGES); do \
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

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error

run: build
	@if [ ! -x $(BUILD_DIR)/app/trovex ]; then \
	  echo "$(BUILD_DIR)/app/trovex was not built"; exit 1; \
	fi
	$(BUILD_DIR)/app/trovex

# Puts the program, its desktop entry and its icons in place (PREFIX defaults to /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

asan-test: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DTROVEX_SANITIZE=ON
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

# Rewrites every source in the format of .clang-format.
format: deps
	clang-format -i $(FORMAT_SOURCES)

# Fails, naming each place, where a source is not in that format.
format-check: deps
	clang-format --dry-run -Werror $(FORMAT_SOURCES)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
