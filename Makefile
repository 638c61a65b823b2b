# Entry points: `make run`, `make test`, `make deps` (as root), `make bench`.
.PHONY: run test deps build bench

# The program runs on musl; where musl is not installed yet, `make run` falls
# back to the same program on glibc (build/native-glibc).
MUSL_LIBC := /usr/lib/$(shell gcc -dumpmachine 2>/dev/null | sed 's/-gnu[a-z]*$$/-musl/')/libc.a
RUN_PRESET := $(if $(wildcard $(MUSL_LIBC)),native,native-glibc)

# The build's messages go to standard error, so that `make run` writes only
# the program's own bytes on standard output.
build:
	@if [ $(RUN_PRESET) != native ]; then echo "musl is not installed: building against glibc instead (make deps installs musl)" >&2; fi
	@cmake --preset $(RUN_PRESET) >/dev/null
	@cmake --build --preset $(RUN_PRESET) >&2

run: build
	@./build/$(RUN_PRESET)/segments

# Every target whose toolchain is installed; STRICT=1 fails on a skipped target.
test:
	@bash cmake/test-targets.sh

deps:
	@bash cmake/install-deps.sh

# Builds the native program (musl) and the glibc tree with the benchmarks,
# runs every benchmark and the whole-process comparison, and prints one table
# of figures and ratios.
bench: build
	@cmake --preset native-glibc >/dev/null
	@cmake --build --preset native-glibc
	@python3 bench/report.py --build-dir build/native-glibc --program build/$(RUN_PRESET)/segments
