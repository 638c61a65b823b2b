#!/usr/bin/env bash
# Checks the code's style (the `style` row: C++ layout, the layers' includes,
# Python style, shell scripts, JavaScript), builds and tests every target whose toolchain is installed,
# then names the rows it skipped with the command that installs what they
# need, and says how each Windows target ran.
#   TARGETS="native win32"  only these targets, in this order
#   STRICT=1                a skipped target, or a Windows target that could
#                           only be built and not run, is a failure
#   UNITS=all|ci            the unit suites of the rows whose units column is
#                           "ci" (tools/targets.tsv: the glibc trees of the
#                           emulated processors): all of them, or without the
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
# The rows, their runners and what each needs: tools/targets.tsv.
# shellcheck source=tools/targets.sh
. tools/targets.sh


# CTest runs a tree's tests side by side on every processor this script may
# use (a test preset's own "jobs", the Windows ones', comes first).
CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL

how_windows_ran=()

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

# 32-bit Windows programs run under Wine where this machine starts 32-bit
# programs; where its kernel refuses them, Wine runs inside a small virtual
# machine whose kernel does not. Where neither works, the program is still
# built and its form checked.
test_win32() {
  local route="${SEGMENTS_WIN32_ROUTE:-}"
  if [ -z "$route" ]; then
    if runs_32_bit_programs; then route=direct; else route=vm; fi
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
  missing="$(missing_needs wine)"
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
  missing="$(missing_needs "qemu-system-x86_64 mkfs.ext4 debootstrap flock")"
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
# (prettier, eslint); then the presets and the README against the table of
# targets, and the tests of that check and of this script's choices. Every
# part runs, and
# each failure is named.
test_style() {
  local status=0
  bash tools/check-format.sh || status=1
  python3 tools/check_layers.py || status=1
  bash tools/check-checkers.sh || status=1
  bash tools/check-python-style.sh || status=1
  bash tools/check-shell-style.sh || status=1
  bash tools/check-js-style.sh || status=1
  python3 tests/targets/check_targets.py || status=1
  python3 -m unittest discover -s tests/targets -p '*_test.py' || status=1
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
    found="$(target_row "$wanted")" || {
      echo "unknown target '$wanted'; known: $(target_rows | cut -f1 | tr '\n' ' ')"
      exit 2
    }
    selected+=("$found")
  done
else
  # A Debian root's row takes longer than CI has: it runs when named.
  mapfile -t selected < <(target_rows | awk -F'\t' '$2 != "debian-root"')
fi

for row in "${selected[@]}"; do
  name="$(target_field "$row" name)"
  missing="$(missing_needs "$(target_field "$row" needs)")"
  if [ -n "$missing" ]; then
    skipped+=("$name (missing:$missing; install with: make deps)")
    continue
  fi
  echo "=== $name"
  case "$(target_field "$row" runner)" in
    style) test_style ;;
    win32) test_win32 ;;
    win64) test_win64 ;;
    web) test_web ;;
    prove) bash tools/prove/run.sh ;;
    cmake) test_target "$name" ;;
    debian-root) bash tools/debian-root.sh "${name#root-}" ;;
    *) echo "$name: no runner '$(target_field "$row" runner)' (tools/targets.tsv)" && false ;;
  esac || failed+=("$name")
done

for h in "${how_windows_ran[@]}"; do echo "$h"; done
report_rows || exit 1
echo "all targets passed"
