# The two set-up commands of the README. Both install what is missing first.
.PHONY: run test test-engines deps deps-program build screenshot screenshot-win bench style package fuzz

# What the Linux program needs (`make run`), and everything the tests need besides.
deps-program:
	@bash scripts/install-deps.sh program

deps:
	@bash scripts/install-deps.sh

build: deps-program
	cmake --preset default
	cmake --build --preset default

run: build
	@bash scripts/run.sh

test: deps
	@$(MAKE) --no-print-directory -j2 --output-sync=target test-steps

# The steps of `make test`. The compiles and clang-tidy keep both cores busy and run one
# after the other; each preset's tests spend much of their time waiting on processes,
# files and wine, so they run beside the next compile (or clang-tidy), one preset's tests
# at a time. Each step's output is shown whole when it ends. `make test-steps` alone
# skips the installs.
.PHONY: test-steps test-default-build test-asan-build test-windows-build test-style \
	test-default-run test-asan-run test-windows-run
test-steps: test-default-run test-asan-run test-windows-run test-style

test-default-build:
	cmake --preset default
	MAKEFLAGS= cmake --build --preset default

test-asan-build: test-default-build
	cmake --preset asan
	MAKEFLAGS= cmake --build --preset asan

test-windows-build: test-asan-build
	cmake --preset windows
	MAKEFLAGS= cmake --build --preset windows

test-style: test-windows-build
	bash scripts/check-style.sh

test-default-run: test-default-build
	ctest --preset default

test-asan-run: test-asan-build test-default-run
	ctest --preset asan

test-windows-run: test-windows-build test-asan-run
	ctest --preset windows

# The SSH and Slurm recipes of docs/engines.md on throwaway daemons on 127.0.0.1 (needs root).
test-engines: deps build
	bash scripts/test-engines.sh

bench: build
	./build/bench/vexlo_bench
	bash bench/startup_ratio.sh build/vexlo
	bash bench/convert_ratio.sh build/vexlo
	bash bench/jobs_ratio.sh build/vexlo

screenshot: deps build
	bash scripts/screenshot.sh

screenshot-win: deps
	cmake --preset windows
	cmake --build --preset windows
	bash scripts/screenshot-win.sh

style: deps build
	bash scripts/check-style.sh

# The Debian package in build/ (vexlo_VERSION_amd64.deb), and the Windows packages in
# build-win/ (Vexlo-VERSION-windows-x64.zip, Vexlo-VERSION-setup.exe).
package: deps build
	cd build && cpack -G DEB
	cmake --preset windows
	cmake --build --preset windows --target windows_packages

# Each fuzz target for FUZZ_SECONDS (default 60) under libFuzzer; `make test` runs them
# once over the saved corpus in fuzz/corpus instead.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)
