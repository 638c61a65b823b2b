# shellcheck shell=bash
# The table of targets (tools/targets.tsv) for the scripts that run its
# rows: tools/test-targets.sh and tools/make-packages.sh source this file
# from the repository's root. Each row is one line; `target_field ROW COLUMN`
# reads a column of it by the name the table's header gives.

target_table=tools/targets.tsv
# The rows of this run that failed, and those skipped, each "name (why)".
failed=()
skipped=()

# The table's rows, one a line, in the table's order.
target_rows() {
  grep -v '^#' "$target_table" | grep -v '^$'
}

# The row of one target, or nothing (status 1) when the table has none.
target_row() {
  target_rows | awk -F'\t' -v name="$1" '$1 == name { print; found = 1 } END { exit !found }'
}

# One column of a row, empty where the table says "-".
target_field() {
  local row="$1" column="$2" header index=0 name value
  header="$(grep -m1 $'^# name\t' "$target_table")"
  local -a names values
  IFS=$'\t' read -ra names <<<"${header#\# }"
  IFS=$'\t' read -ra values <<<"$row"
  for name in "${names[@]}"; do
    if [ "$name" = "$column" ]; then
      value="${values[$index]:-}"
      [ "$value" = - ] || echo "$value"
      return 0
    fi
    index=$((index + 1))
  done
  echo "targets.sh: the table has no column '$column'" >&2
  return 2
}

# What of a row's needs is missing, each with a space before it. A need is
# a command, a file by a path with a / in it (a library that has no
# command; a * in it matches any file), or musl:<GNU triple> for that musl's libc.a, and
# {llvm} and {clang-tools} stand for the versions in tools/.
missing_needs() {
  local need missing="" llvm clang_tools
  llvm="$(cat tools/llvm-version)"
  clang_tools="$(cat tools/clang-tools-version)"
  for need in $1; do
    need="${need//\{llvm\}/$llvm}"
    need="${need//\{clang-tools\}/$clang_tools}"
    case "$need" in
      musl:*) need="$(cmake -DGNU_TRIPLE="${need#musl:}" -P cmake/musl-location.cmake 2>/dev/null)" || need="musl:${need#musl:}" ;;
    esac
    case "$need" in
      */*) compgen -G "$need" >/dev/null || missing="$missing $need" ;;
      *) command -v "$need" >/dev/null 2>&1 || missing="$missing $need" ;;
    esac
  done
  echo "$missing"
}

# Whether this machine's kernel starts 32-bit x86 programs (a function, so
# that a test of the choices below can stand in for the probe).
runs_32_bit_programs() {
  bash tools/runs-32-bit-programs.sh
}

# Under qemu-i386 (where this machine refuses 32-bit programs) the i386
# unit tests' x87 is qemu's, which neither sets the status flags as the
# processor does nor raises an unmasked exception at the next x87
# instruction: the cases that need either, as CTest names them, and why.
QEMU_X87_LIMITS=(
  '^(Portable)?ExtendedAgainstX87\.;;compare the software form with the x87 bit for bit, flags included'
  '^ExtendedFaults\.(ProgramWordFaultsOnInvalidZeroDivideAndOverflowOnly|UnmaskedInexactUnderflowAndDenormalFault)$|^ClassifyFaultDeathTest\.;;need the x87 to raise an unmasked exception at its next instruction'
)

# ctest's options for a tree's unit suite: nothing, or the exclusion of the
# cases it leaves out, each group said on standard error. UNITS=all|ci as in
# tools/test-targets.sh; a row's units column says which trees run a subset
# under ci.
unit_selection() {
  local name="$1" row units="${UNITS:-}" excluded=() limit
  row="$(target_row "$name")" || return 0
  if [ -z "$units" ]; then
    if [ -n "${TARGETS:-}" ]; then units=all; else units=ci; fi
  fi
  if [ "$(target_field "$row" units)" = ci ] && [ "$units" = ci ]; then
    echo "$name: the unit suite without Program/FaultInjection.* (UNITS=all runs them too)" >&2
    excluded+=('^Program/FaultInjection\.')
  fi
  if [ "$(target_field "$row" emulator)" = qemu-i386 ] && [ "$(target_field "$row" units)" != none ] &&
    ! runs_32_bit_programs; then
    for limit in "${QEMU_X87_LIMITS[@]}"; do
      echo "$name under qemu-i386: not run: ${limit%%;;*}: these cases ${limit#*;;}, which qemu's x87 does not" >&2
      excluded+=("${limit%%;;*}")
    done
  fi
  if [ ${#excluded[@]} -gt 0 ]; then
    local IFS='|'
    echo "-E ${excluded[*]}"
  fi
}

# The closing lines of a run over rows: the skipped ones, then the verdict.
# A skipped row is a failure where STRICT=1. Returns the status.
report_rows() {
  local s
  for s in "${skipped[@]}"; do echo "skipped target: $s"; done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed targets: ${failed[*]}"
    return 1
  fi
  if [ ${#skipped[@]} -gt 0 ] && [ "${STRICT:-0}" = 1 ]; then
    echo "skipped targets count as failures here"
    return 1
  fi
  return 0
}
