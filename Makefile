# Entry points: `make run`, `make check`, `make test`, `make package`,
# `make deps` (as root), `make bench`, `make bench-wasm`, `make exhaustive`,
# `make format`, `make lint`, `make web`, `make serve`, `make web-test`, `make web-bench`,
# `make prove`.
.PHONY: program run check test package deps bench bench-wasm exhaustive format lint web serve web-test web-bench prove

# The major version of clang-format and clang-tidy, named once for every script.
CLANG_TOOLS_VERSION := $(shell cat tools/clang-tools-version)
# LLVM's major version for the WebAssembly build and the proofs.
LLVM_VERSION := $(shell cat tools/llvm-version)

# The program runs on musl; where musl is not installed yet, `make run` falls
# back to the same program on glibc (build/native-glibc).
MUSL_LIBC := $(shell cmake -DGNU_TRIPLE=$$(gcc -dumpmachine) -P cmake/musl-location.cmake 2>/dev/null)
RUN_PRESET := $(if $(wildcard $(MUSL_LIBC)),native,native-glibc)

# The program alone. Standard output carries nothing but the program's bytes:
# configure and build messages go to standard error, and neither step reads
# standard input, which reaches the program untouched.
program:
	@if [ $(RUN_PRESET) != native ]; then echo "musl is not installed: building against glibc instead (make deps installs musl)" >&2; fi
	@cmake --preset $(RUN_PRESET) </dev/null >&2
	@cmake --build --preset $(RUN_PRESET) --target segments </dev/null >&2

run: program
	@./build/$(RUN_PRESET)/segments

# The quick native loop: the black-box tests of the musl program and the unit
# tests of its glibc tree, without the long differential runs and the
# package builds.
check:
	@cmake --preset native >/dev/null && cmake --build --preset native
	@cmake --preset native-glibc >/dev/null && cmake --build --preset native-glibc
	@ctest --preset native -LE 'differential|package'
	@ctest --preset native-glibc -LE 'differential|package'

# Every row of tools/targets.tsv whose toolchain is installed; STRICT=1 fails
# on a skipped row. TARGETS="armhf armhf-glibc" only those; UNITS=all|ci the
# unit suites of the rows whose units column is "ci" in full or without the
# whole program's fault injection (tools/test-targets.sh says which by default).
test:
	@bash tools/test-targets.sh

# The packages of every row of tools/targets.tsv that has one and whose
# toolchain is installed, in build/packages.
package:
	@bash tools/make-packages.sh

deps:
	@bash tools/install-deps.sh

# Builds the native program (musl), the glibc tree with the benchmarks and
# the benchmark of the extended arithmetic in native-soft (its software
# form), runs every benchmark and the whole-process comparison, and prints
# one table of figures and ratios.
bench: program
	@cmake --preset native-glibc >/dev/null
	@cmake --build --preset native-glibc
	@cmake --preset native-soft >/dev/null
	@cmake --build --preset native-soft --target extended_forms_bench
	@python3 bench/report.py --build-dir build/native-glibc --software-build-dir build/native-soft \
	  --program build/$(RUN_PRESET)/segments

# The batch runners' runs per second on the same records: the native one
# (the program's own tree) and the WebAssembly one under Node (the wasm
# tree's module). Prints both figures and their ratio; ARGS passes options:
# ARGS="--records 5000 --repetitions 5".
bench-wasm:
	@cmake --preset $(RUN_PRESET) >/dev/null
	@cmake --build --preset $(RUN_PRESET) --target batch_runner
	@cmake --preset wasm >/dev/null
	@cmake --build --preset wasm --target segments
	@python3 bench/batch_rate.py --native-runner build/$(RUN_PRESET)/tests/batch/batch_runner \
	  --module build/wasm/segments.wasm $(ARGS)

# FormatReal(x, 0, 3) on every finite float32 value against an exact
# reference, on two threads (minutes; neither `make test` nor CI runs it).
# Prints progress, then the count of values, the times and the mismatches;
# fails on a mismatch. ARGS passes options: ARGS="--threads 4".
exhaustive:
	@cmake --preset native-glibc >/dev/null
	@cmake --build --preset native-glibc --target exhaustive_format_real
	@build/native-glibc/bench/exhaustive_format_real $(ARGS)

# Machine-checked proofs over every input (tools/prove): the classifier's
# relation is the exact one and its integer code has no undefined
# behaviour, on the x87, software and portable 128-bit builds; the 128-bit
# helpers and products are exact. Ends with "N passed, M failed".
# PROVE_MUTANTS=1 runs the seeded faults instead; PROVE_JOBS=N sets the jobs.
prove:
	@bash tools/prove/run.sh

# Rewrites every C++ file of ours in the project's layout (.clang-format).
# Two passes: after the first, clang-format still moves the columns of a few
# braced tables; the second leaves every file as the check expects it.
format:
	@for pass in 1 2; do bash tools/cpp-sources.sh | xargs -d '\n' clang-format-$(CLANG_TOOLS_VERSION) -i; done

# clang-tidy over our sources (.clang-tidy): the glibc tree's compile
# database, the Windows sources in the win32 and win64 trees' databases read
# by clang for those targets, and the WebAssembly sources in the wasm tree's;
# fails on any finding.
lint:
	@bash tools/lint.sh

# The page (web/) in build/web: the program module of the wasm preset, the
# page's module bundled by esbuild, its HTML and CSS. The page's copy of the
# program has no debug information (a seventh of the size); its code section
# is unchanged, so build/wasm/segments.wasm still maps its locations to
# source lines. Needs the npm packages of package-lock.json: without them it
# stops at once with a one-line hint, before any build.
web:
	@[ -d node_modules/esbuild ] || { echo "make web: the npm packages are missing: run 'npm ci' (or 'make deps', as root) first" >&2; exit 1; }
	@cmake --preset wasm >/dev/null
	@cmake --build --preset wasm --target segments
	@llvm-strip-$(LLVM_VERSION) --strip-debug build/wasm/segments.wasm -o build/wasm/segments-stripped.wasm
	@node tools/build-web.mjs build/wasm/segments-stripped.wasm build/web

# Serves build/web on 127.0.0.1 (PORT, 8000 by default) and prints the address.
PORT ?= 8000
serve: web
	@node tools/serve-web.mjs build/web $(PORT)

# The page's tests: its functions, its server and its runner (on the wasm
# tree's trap program, and the one host loop on both hosts) under
# node --test, and the page in headless chromium, whose bytes are compared
# with the native program's and which must always show the answer to the
# input it shows.
web-test: web program
	@cmake --build --preset wasm --target wasm_trap_program
	@SEGMENTS_NATIVE_PROGRAM=build/$(RUN_PRESET)/segments node --test tests/web/*.test.mjs

# The page in headless chromium, printed: the time from loading to the first
# answer, the first paint (which shows it) beside its floor (the page's own
# HTML and CSS with no script) and their ratio, one run and one update.
web-bench: web
	@node bench/web_page_bench.mjs
