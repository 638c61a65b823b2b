# Entry points: `make run`, `make check`, `make test`, `make package`,
# `make deps` (as root), `make bench`.
.PHONY: run check test package deps build bench

build:
	@cmake --preset native >/dev/null
	@cmake --build --preset native

# Builds the program alone. Standard output carries nothing but the
# program's bytes: configure and build messages go to standard error, and
# neither step reads standard input, which reaches the program untouched.
run:
	@cmake --preset native </dev/null >&2
	@cmake --build --preset native --target segments </dev/null >&2
	@./build/native/segments

# The quick native loop: unit and black-box tests, without the long
# differential runs and the package builds.
check: build
	@ctest --preset native -LE 'differential|package'

# Every target whose toolchain is installed; STRICT=1 fails on a skipped target.
test:
	@bash cmake/test-targets.sh

# The packages of every target whose toolchain is installed, in build/packages.
package:
	@bash cmake/make-packages.sh

deps:
	@bash cmake/install-deps.sh

# Builds the native target, runs every benchmark and the whole-process
# comparison, and prints one table of figures and ratios.
bench: build
	@python3 bench/report.py --build-dir build/native
