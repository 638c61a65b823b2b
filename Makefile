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

# Builds the native target and runs every benchmark binary it built.
bench: build
	@found=0; for b in build/native/bench/*_bench; do \
	  [ -x "$$b" ] || continue; found=1; "$$b" || exit 1; \
	done; \
	[ $$found = 1 ] || { echo "no benchmark was built: Google Benchmark is missing (make deps)"; exit 1; }
