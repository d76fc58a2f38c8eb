# SPDX-License-Identifier: MIT
# Two commands do everything on a fresh Debian machine: `make run` and `make test`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test bench fuzz package screenshot windows test-windows \
        bench-windows bench-build format fresh-check clean

all: build

# Each target installs what it needs on top of what building and running need, saying first which
# packages those are (scripts/install-deps.sh).
deps:
	@bash scripts/install-deps.sh $(DEPS_GROUPS)
test: DEPS_GROUPS = --test
test: CONFIGURE_ARGS = -DBUILD_TESTING=ON
package: DEPS_GROUPS = --package
bench: DEPS_GROUPS = --bench
bench-build: DEPS_GROUPS = --bench
# Said outright: a folder first configured before Google Benchmark was installed keeps it off.
bench bench-build: CONFIGURE_ARGS = -DOSTRANE_BUILD_BENCH=ON
fuzz: DEPS_GROUPS = --fuzz
screenshot: DEPS_GROUPS = --screenshot

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CONFIGURE_ARGS) \
	    $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, whatever else the build folder was configured for.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ostrane
	@bash scripts/run.sh $(BUILD)/src/qt/ostrane

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, built with clang and libFuzzer in its own folder.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DOSTRANE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Codec benchmarks beside memcpy, Qt and GNU base64, then the real window end to end.
# BENCH_LARGE_BLOCKS=0: the same without the program's allocator for large blocks.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ostrane_bench
	@bash bench/run.sh $(BUILD)

# The benchmarks built and not run, so that a change that breaks them is seen (.ci/run).
bench-build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ostrane_bench

# In $(BUILD)/package/: a Debian package of the program, its launcher, icons and documents; the
# source tarball of the last commit; SHA256SUMS of every file there.
package: build
	@cd $(BUILD) && cpack -G DEB
	@cmake --build $(BUILD) --target source_tarball
	@git diff --quiet HEAD || echo "note: the source tarball holds the last commit, not the changes since"
	@cd $(BUILD)/package && find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%P\n' | \
	    LC_ALL=C sort | xargs -r sha256sum -- >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS
	@cat $(BUILD)/package/SHA256SUMS

# docs/screenshot.png, taken of the real window on a virtual X server.
screenshot: build
	@bash scripts/screenshot.sh $(BUILD)/src/qt/ostrane docs/screenshot.png

# Windows: ostrane.exe (portable, no DLL to install) and its installer, cross-built with MinGW-w64.
WINDOWS_BUILD      ?= build-windows
WINDOWS_TEST_BUILD ?= build-windows-tests
WINDOWS_CMAKE      = -G Ninja -DCMAKE_BUILD_TYPE=Release \
                     -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake

windows:
	@bash scripts/install-deps.sh --windows
	@cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_CMAKE) -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@realpath $(WINDOWS_BUILD)/ostrane.exe $(WINDOWS_BUILD)/ostrane-*-setup.exe

# The Windows tests under Wine, each in a fresh prefix: the toolkit-free tests cross-built with
# GoogleTest, the real program on a virtual X server, and the installer.
test-windows:
	@bash scripts/install-deps.sh --windows-test
	@cmake -S . -B $(WINDOWS_TEST_BUILD) $(WINDOWS_CMAKE) -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS)
	@cd $(WINDOWS_TEST_BUILD) && ctest -L windows --output-on-failure -j $(JOBS)

# The Windows stage benchmark under Wine on a virtual X server (never a test): for 1, 5 and
# 10 MB, each command's time in the program's own work apart from the text control's.
# BENCH_RUNS: runs of each command, of which the median is shown (3 by default).
BENCH_RUNS ?= 3
bench-windows:
	@bash scripts/install-deps.sh --windows-test
	@cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_CMAKE) -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target ostrane_stage_bench
	@OSTRANE_WINE_DISPLAY=xvfb bash tests/windows/wine-run.sh \
	    $(WINDOWS_BUILD)/bench/windows/ostrane_stage_bench.exe $(BENCH_RUNS)

# The README's two commands on a fresh Debian 12 root made with mmdebstrap from this machine's
# package sources: FRESH_COMMIT (the last commit) cloned into the home of a new user with sudo,
# `make run` until its window shows and Exit closes it, then `make test`; the root goes afterwards.
# Needs root (or sudo) and about 6 GB in /var/tmp.
FRESH_COMMIT ?= HEAD
fresh-check:
	@bash scripts/fresh-check.sh $(FRESH_COMMIT)

# The sources format_check checks, from the tree (the source tarball has no git).
format:
	@bash scripts/install-deps.sh --format
	@bash scripts/source-files.sh . cxx | xargs -r -d '\n' clang-format -i

# Every build folder the targets above make, and build-asan (.ci/run's sanitizer build).
clean:
	rm -rf build build-asan $(BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(WINDOWS_TEST_BUILD)
