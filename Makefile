# Entry points: `make run`, `make test`, `make deps` (as root), `make bench`.
.PHONY: run test deps build bench

build:
	@cmake --preset native >/dev/null
	@cmake --build --preset native

run: build
	@./build/native/segments

# Every target whose toolchain is installed; STRICT=1 fails on a skipped target.
test:
	@bash cmake/test-targets.sh

deps:
	@bash cmake/install-deps.sh

# Builds the native target, runs every benchmark and the whole-process
# comparison, and prints one table of figures and ratios.
bench: build
	@python3 bench/report.py --build-dir build/native
