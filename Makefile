# Entry points: `make run`, `make test`, `make deps` (as root), `make bench`.
.PHONY: run test deps build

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
