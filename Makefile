# SPDX-License-Identifier: MIT
# make run   installs what is missing, builds and starts Vornic
# make test  checks the layers' includes, installs what is missing, builds
#            and runs every test: the unit
#            and end-to-end tests, the file-permission tests as an ordinary
#            user when run as root, the same suite under AddressSanitizer and
#            UndefinedBehaviorSanitizer, and each fuzz target for a bounded time
BUILD ?= build
# Warnings fail the build (make test, as CI runs it). make run builds the same
# way, so the two share one build: neither reconfigures nor rebuilds after the
# other. WERROR=OFF builds past a new compiler's warnings.
WERROR ?= ON
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS) --timeout 300

.PHONY: all deps build run bench test lint check check-unprivileged sanitize fuzz install clean help

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIC_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	tools/run.sh $(BUILD)/app/vornic

# The bench's short run on this build: every state once, Vornic beside the
# plain window and KTimer, under five minutes (bench/RESULTS.md).
bench: build
	bench/run.sh --quick --build $(BUILD)

test: lint check check-unprivileged sanitize fuzz

# No include from a layer to one above it, no X server call or Qt private
# header outside platform/, every C++ file as clang-format writes it, and no
# clang-tidy finding in TIDY_FOLDERS (over the build's compile database).
TIDY_FOLDERS ?= base timer settings version widgets platform app
lint: build
	tools/check-layers.sh
	tools/check-format.sh
	tools/check-tidy.sh $(BUILD) $(TIDY_FOLDERS)

# The unit and end-to-end tests of the normal build.
check: build
	$(CTEST) --test-dir $(BUILD)

# Permission bits do not stop root, so as root the unit tests run once more
# as an ordinary user. The build lists its test programs.
check-unprivileged: build
	@tools/run-unprivileged.sh --self-contained "$$(cat $(BUILD)/tests/self-contained-programs.txt)" \
	  $$(cat $(BUILD)/tests/unit-programs.txt)

# The unit tests again, built with the sanitizers; any report fails.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIC_SANITIZE=ON \
	  -DVORNIC_E2E=OFF -DVORNIC_WERROR=$(WERROR)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(CTEST) --test-dir $(BUILD)-sanitize -L unit

# Each fuzz target for a bounded time (VORNIC_FUZZ_SECONDS, default 20).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORNIC_FUZZ=ON -DVORNIC_E2E=OFF -DVORNIC_WERROR=$(WERROR)
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	tools/run-fuzzers.sh $(BUILD)-fuzz

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz

help:
	@echo 'make [target] [BUILD=<dir>] [JOBS=<n>]'
	@echo '  build               install what is missing, configure and build (the default)'
	@echo '  deps                install the Debian packages the build and tests need'
	@echo '  run                 build and start Vornic (on a virtual display without one)'
	@echo '  bench               the short benchmark (under 5 minutes) on this build'
	@echo '  test                lint, check, check-unprivileged, sanitize and fuzz'
	@echo '  lint                the layers'"'"' include check, the clang-format and clang-tidy checks'
	@echo '  check               the unit and end-to-end tests of the normal build'
	@echo '  check-unprivileged  the unit tests again as an ordinary user, when run as root'
	@echo '  sanitize            the unit tests built with AddressSanitizer and UBSan'
	@echo '  fuzz                each fuzz target for VORNIC_FUZZ_SECONDS (default 20)'
	@echo '  install             build and install (per user, under ~/.local by default)'
	@echo '  clean               remove the build folders'
	@echo '  help                this list'
