# The two set-up commands of the README. Both install what is missing first.
.PHONY: run test deps build screenshot screenshot-win bench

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

screenshot-win: deps
	cmake --preset windows
	cmake --build --preset windows
	bash scripts/screenshot-win.sh
