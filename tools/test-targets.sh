#!/usr/bin/env bash
# Checks the code's style (the `style` row: C++ layout, the layers' includes,
# Python style, shell scripts, JavaScript), builds and tests every target whose toolchain is installed,
# then names the rows it skipped with the command that installs what they
# need, and says how each Windows target ran.
#   TARGETS="native win32"  only these targets, in this order
#   STRICT=1                a skipped target, or a Windows target that could
#                           only be built and not run, is a failure
#   UNITS=all|ci            the unit suites of the armhf, i386, ppc64el, s390x
#                           and riscv64 targets: all of them, or without the
#                           fault injection of the whole program
#                           (Program/FaultInjection.*), which is most of their
#                           time under qemu-user and runs in full in
#                           native-glibc and aarch64-glibc. By default "ci"
#                           when every target runs, "all" when TARGETS names
#                           them.
#   SEGMENTS_WIN32_ROUTE=direct|vm
#                           run the win32 tests directly under Wine or in the
#                           test machine, instead of deciding by the probe
set -u
cd "$(dirname "$0")/.." || exit 1
clang_tools="$(cat tools/clang-tools-version)"

# target | commands it needs | how to get them
targets=(
  "style|clang-format-$clang_tools black flake8 shellcheck python3 git node node_modules/.bin/prettier node_modules/.bin/eslint|make deps"
  "native|g++ musl-gcc cmake ninja|make deps"
  "native-glibc|g++ cmake ninja|make deps"
  "native-soft|g++ cmake ninja|make deps"
  "aarch64|aarch64-linux-gnu-g++ qemu-aarch64 /usr/lib/aarch64-linux-musl/libc.a cmake ninja|make deps"
  "aarch64-glibc|aarch64-linux-gnu-g++ qemu-aarch64 cmake ninja|make deps"
  "armhf|arm-linux-gnueabihf-g++ qemu-arm /usr/lib/arm-linux-musleabihf/libc.a cmake ninja|make deps"
  "armhf-glibc|arm-linux-gnueabihf-g++ qemu-arm cmake ninja|make deps"
  "i386|i686-linux-gnu-g++ qemu-i386 /usr/lib/i386-linux-musl/libc.a cmake ninja|make deps"
  "i386-glibc|i686-linux-gnu-g++ qemu-i386 cmake ninja|make deps"
  "s390x|s390x-linux-gnu-g++ qemu-s390x /usr/lib/s390x-linux-musl/libc.a cmake ninja|make deps"
  "s390x-glibc|s390x-linux-gnu-g++ qemu-s390x cmake ninja|make deps"
  "ppc64el|powerpc64le-linux-gnu-g++ qemu-ppc64le /usr/lib/powerpc64le-linux-musl/libc.a cmake ninja|make deps"
  "ppc64el-glibc|powerpc64le-linux-gnu-g++ qemu-ppc64le cmake ninja|make deps"
  "riscv64|riscv64-linux-gnu-g++ qemu-riscv64 cmake ninja|make deps"
  "sanitize|g++ cmake ninja|make deps"
  "fuzz|clang++ cmake ninja|make deps"
  "prove|clang++-14 opt-14 llvm-extract-14 z3 cvc5 /usr/lib/python3/dist-packages/z3/__init__.py|make deps"
  "win32|i686-w64-mingw32-g++-posix i686-w64-mingw32-objdump cmake ninja|make deps"
  "win64|x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump /usr/lib/wine/wine64 cmake ninja|make deps"
  "wasm|clang++-14 wasm-ld-14 /usr/lib/wasm32-wasi/libc.a /usr/lib/wasm32-wasi/libc++.a /usr/lib/llvm-14/lib/clang/14.0.6/lib/wasi/libclang_rt.builtins-wasm32.a node llvm-addr2line-14 llvm-strip-14 cmake ninja|make deps"
  "web|node chromium node_modules/.bin/esbuild node_modules/playwright-core clang++-14 wasm-ld-14 /usr/lib/wasm32-wasi/libc.a /usr/lib/wasm32-wasi/libc++.a /usr/lib/llvm-14/lib/clang/14.0.6/lib/wasi/libclang_rt.builtins-wasm32.a llvm-strip-14 g++ musl-gcc cmake ninja|make deps"
)

# Rows that run only when TARGETS names them: `make deps && make check`
# inside a Debian root of another processor, under qemu-user-static
# (tools/debian-root.sh), which takes longer than CI has.
named_only=(
  "root-arm64|debootstrap chroot qemu-aarch64-static update-binfmts|make deps"
  "root-s390x|debootstrap chroot qemu-s390x-static update-binfmts|make deps"
)

# CTest runs a tree's tests side by side on every processor this script may
# use (a test preset's own "jobs", the Windows ones', comes first).
CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL

failed=()
skipped=()
how_windows_ran=()

missing_commands() {
  local tool missing=""
  # A command, or a file given by its path (a library that has no command).
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || [ -e "$tool" ] || missing="$missing $tool"; done
  echo "$missing"
}

build_target() {
  local name="$1"
  shift
  cmake --preset "$name" "$@" >/dev/null && cmake --build --preset "$name"
}

test_target() {
  local selection
  read -ra selection <<<"$(unit_selection "$1")"
  build_target "$1" && ctest --preset "$1" "${selection[@]}"
}

# The trees whose unit suites CI runs as a subset (UNITS above).
SUBSET_UNIT_TREES="armhf-glibc i386-glibc s390x-glibc ppc64el-glibc riscv64"

# Under qemu-i386 (where this machine refuses 32-bit programs) the i386
# unit tests' x87 is qemu's, which neither sets the status flags as the
# processor does nor raises an unmasked exception at the next x87
# instruction: the cases that need either, as CTest names them, and why.
QEMU_X87_LIMITS=(
  '^(Portable)?ExtendedAgainstX87\.;;compare the software form with the x87 bit for bit, flags included'
  '^ExtendedFaults\.(ProgramWordFaultsOnInvalidZeroDivideAndOverflowOnly|UnmaskedInexactUnderflowAndDenormalFault)$|^ClassifyFaultDeathTest\.;;need the x87 to raise an unmasked exception at its next instruction'
)

# ctest's options for a tree's unit suite: nothing, or the exclusion of the
# cases it leaves out, each group said on standard error.
unit_selection() {
  local units="${UNITS:-}" excluded=() limit
  if [ -z "$units" ]; then
    if [ -n "${TARGETS:-}" ]; then units=all; else units=ci; fi
  fi
  case " $SUBSET_UNIT_TREES " in
    *" $1 "*)
      if [ "$units" = ci ]; then
        echo "$1: the unit suite without Program/FaultInjection.* (UNITS=all runs them too)" >&2
        excluded+=('^Program/FaultInjection\.')
      fi
      ;;
  esac
  if [ "$1" = i386-glibc ] && ! bash tools/runs-32-bit-programs.sh; then
    for limit in "${QEMU_X87_LIMITS[@]}"; do
      echo "$1 under qemu-i386: not run: ${limit%%;;*}: these cases ${limit#*;;}, which qemu's x87 does not" >&2
      excluded+=("${limit%%;;*}")
    done
  fi
  if [ ${#excluded[@]} -gt 0 ]; then
    local IFS='|'
    echo "-E ${excluded[*]}"
  fi
}

# 32-bit Windows programs run under Wine where this machine starts 32-bit
# programs; where its kernel refuses them, Wine runs inside a small virtual
# machine whose kernel does not. Where neither works, the program is still
# built and its form checked.
test_win32() {
  local route="${SEGMENTS_WIN32_ROUTE:-}"
  if [ -z "$route" ]; then
    if bash tools/runs-32-bit-programs.sh; then route=direct; else route=vm; fi
  fi
  case "$route" in
    direct) test_win32_directly ;;
    vm) test_win32_in_vm ;;
    *) echo "SEGMENTS_WIN32_ROUTE must be direct or vm, not '$route'"; return 1 ;;
  esac
}

check_win32_form() {
  bash tools/check-windows-program.sh i686-w64-mingw32-objdump build/win32/segments.exe pei-i386
}

test_win32_directly() {
  local missing
  missing="$(missing_commands wine)"
  if [ -n "$missing" ]; then
    win32_not_run "missing:$missing; install with: make deps"
    return
  fi
  how_windows_ran+=("win32: ran directly under Wine (this machine starts 32-bit programs)")
  build_target win32 && check_win32_form && ctest --preset win32
}

test_win32_in_vm() {
  local missing
  # The tests run in the guest, whose interpreter is the system's.
  build_target win32 -DPython3_EXECUTABLE=/usr/bin/python3 && check_win32_form || return 1
  missing="$(missing_commands qemu-system-x86_64 mkfs.ext4 debootstrap flock)"
  if [ -n "$missing" ]; then
    win32_not_run "this machine refuses 32-bit programs and the test machine needs:$missing (make deps)"
    return
  fi
  if ! bash tools/win32-vm/image.sh >/dev/null; then
    win32_not_run "this machine refuses 32-bit programs and the test machine could not be made (see above)"
    return
  fi
  how_windows_ran+=("win32: ran under Wine in the test machine (this machine refuses 32-bit programs)")
  bash tools/win32-vm/run.sh --wine-prefix "$PWD/build/win32/wine-prefix" "$PWD" \
    bash tools/win32-vm/ctest-in-guest.sh --preset win32
}

# The code's habits: C++ layout (clang-format), the layers' one-way includes,
# the Python style, the shell scripts' (shellcheck) and the JavaScript's
# (prettier, eslint). Every part runs, and
# each failure is named.
test_style() {
  local status=0
  bash tools/check-format.sh || status=1
  python3 tools/check_layers.py || status=1
  bash tools/check-python-style.sh || status=1
  bash tools/check-shell-style.sh || status=1
  bash tools/check-js-style.sh || status=1
  return $status
}

# The page: its functions under node --test, then the page in headless
# chromium against the native program (both built first by the target).
test_web() {
  make --no-print-directory web-test
}

# 64-bit Wine runs on every machine that runs 64-bit programs.
test_win64() {
  how_windows_ran+=("win64: ran directly under 64-bit Wine")
  build_target win64 &&
    bash tools/check-windows-program.sh x86_64-w64-mingw32-objdump build/win64/segments.exe pei-x86-64 &&
    ctest --preset win64
}

# The win32 row only built and checked its program's form.
win32_not_run() {
  how_windows_ran+=("win32: built and its form checked, not run: $1")
  skipped+=("win32 (not run: $1)")
}

case "${UNITS:-ci}" in
  all | ci) ;;
  *) echo "UNITS must be all or ci, not '$UNITS'"; exit 2 ;;
esac

selected=()
if [ -n "${TARGETS:-}" ]; then
  for wanted in $TARGETS; do
    found=""
    for row in "${targets[@]}" "${named_only[@]}"; do
      [ "${row%%|*}" = "$wanted" ] && found="$row"
    done
    [ -n "$found" ] || {
      echo "unknown target '$wanted'; known: $(printf '%s ' "${targets[@]%%|*}" "${named_only[@]%%|*}")"
      exit 2
    }
    selected+=("$found")
  done
else
  selected=("${targets[@]}")
fi

for row in "${selected[@]}"; do
  IFS='|' read -r name needs install <<<"$row"
  # shellcheck disable=SC2086
  missing="$(missing_commands $needs)"
  if [ -n "$missing" ]; then
    skipped+=("$name (missing:$missing; install with: $install)")
    continue
  fi
  echo "=== $name"
  case "$name" in
    style) test_style ;;
    win32) test_win32 ;;
    win64) test_win64 ;;
    web) test_web ;;
    prove) bash tools/prove/run.sh ;;
    root-*) bash tools/debian-root.sh "${name#root-}" ;;
    *) test_target "$name" ;;
  esac || failed+=("$name")
done

for s in "${skipped[@]}"; do echo "skipped target: $s"; done
for h in "${how_windows_ran[@]}"; do echo "$h"; done
[ ${#failed[@]} -eq 0 ] || { echo "failed targets: ${failed[*]}"; exit 1; }
if [ ${#skipped[@]} -gt 0 ] && [ "${STRICT:-0}" = 1 ]; then
  echo "skipped targets count as failures here"
  exit 1
fi
echo "all targets passed"
