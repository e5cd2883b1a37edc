# The two set-up commands of the README. Both install what is missing first.
.PHONY: run test deps build screenshot bench style fuzz

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
	@bash scripts/run.sh

test: deps
	cmake --preset default
	cmake --build --preset default
	bash scripts/check-style.sh
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset windows
	cmake --build --preset windows
	ctest --preset windows

bench: build
	./build/bench/vexlo_bench

screenshot: build
	bash scripts/screenshot.sh

style: build
	bash scripts/check-style.sh

# Each fuzz target for FUZZ_SECONDS (default 60) under libFuzzer; `make test` runs them
# once over the saved corpus in fuzz/corpus instead.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)
