#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy and the .clang-tidy files below it) over this
# project's own C++ sources, from three compile databases:
#   build/native-glibc  every product source, the unit tests and the
#                       benchmarks, as the build machine's g++ compiles them
#   build/win32         the Windows sources as MinGW-w64 i686 compiles them
#   build/win64         the same as MinGW-w64 x86-64 compiles them
# The Windows sources are platform/win32/, the Windows tests and their
# support, and every file with a Windows branch (_WIN32). The portable
# sources are read once, from the native tree: reading them again for each
# Windows processor would take three times as long.
# Configures a tree first where it has no database yet (configure only, no
# build). Exits nonzero on any finding, or where a tree's toolchain is missing.
#   LINT_JOBS=2                            clang-tidy processes at once
#   LINT_TREES="native-glibc win32 win64"  only these trees
set -u
cd "$(dirname "$0")/.." || exit 1
tidy="clang-tidy-$(cat tools/clang-tools-version)"
root="$PWD"

command -v "$tidy" >/dev/null || { echo "lint: $tidy is not installed (make deps installs it)"; exit 1; }

# The database of a preset's tree, configured where it has none yet.
database_of() {
  local tree="$1" database="build/$1/compile_commands.json"
  if [ ! -f "$database" ]; then
    cmake --preset "$tree" >/dev/null ||
      { echo "lint: could not configure build/$tree (make deps installs its toolchain)" >&2; return 1; }
  fi
  echo "$database"
}

# Our C++ files in a database, one a line: no third-party sources, nothing
# generated under build/. `all` gives every one; `windows` the Windows
# sources alone. The two plain C programs in bench/ (the baselines of the
# whole-process comparison) are written as C, not in this code's style.
our_files() {
  python3 - "$1" "$root" "$2" <<'PY'
import json, re, sys
database, root, which = sys.argv[1], sys.argv[2], sys.argv[3]
own = re.compile(re.escape(root) + r"/(app|textio|extended|runtime|platform|tests|bench)/.*\.cpp$")
windows_only = re.compile(re.escape(root) + r"/(platform/win32/|tests/support/win32/|tests/unit/win32_)")
for entry in json.load(open(database)):
    path = entry["file"]
    if not own.match(path):
        continue
    if which == "all" or windows_only.match(path) or "_WIN32" in open(path).read():
        print(path)
PY
}

# The compiler that a database's commands run.
compiler_of() {
  python3 - "$1" <<'PY'
import json, shlex, sys
entry = json.load(open(sys.argv[1]))[0]
print(entry["arguments"][0] if "arguments" in entry else shlex.split(entry["command"])[0])
PY
}

# clang-tidy's arguments that make clang read a MinGW-w64 tree's GCC commands
# as that compiler does: its target, its C++ library and the MinGW-w64
# headers, in its order. Left alone, clang takes the build machine's own
# /usr/include for this target. GCC's private headers (include,
# include-fixed) stay out: clang's own take their place.
mingw_arguments() {
  local compiler="$1" private dir
  command -v "$compiler" >/dev/null || { echo "lint: $compiler is not installed (make deps installs it)" >&2; return 1; }
  echo "--extra-arg=--target=$("$compiler" -dumpmachine)"
  echo "--extra-arg=-nostdlibinc"
  private="$(realpath "$("$compiler" -print-file-name=include)")"
  "$compiler" -E -x c++ -v /dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/s/^ //p' |
    while read -r dir; do
      dir="$(realpath "$dir")"
      case "$dir" in
        */include/c++ | */include/c++/*) echo "--extra-arg=-isystem$dir" ;;
        "$private" | "$private-fixed") ;;
        *) echo "--extra-arg=-idirafter$dir" ;;
      esac
    done
}

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
counts=()

# lint_tree TREE WHICH [ARGUMENT...]: clang-tidy over WHICH of our files in
# TREE's database, with the extra ARGUMENTs; GCC's own warning options in the
# databases are unknown to clang.
lint_tree() {
  local tree="$1" which="$2" database files
  shift 2
  database="$(database_of "$tree")" || return 1
  files="$(our_files "$database" "$which" | sort -u)" || return 1
  [ -n "$files" ] || { echo "lint: no sources of ours in $database" >&2; return 1; }
  printf '%s\n' "$files" |
    xargs -d '\n' -P "${LINT_JOBS:-2}" -n 4 "$tidy" -p "build/$tree" --quiet \
      --extra-arg=-Wno-unknown-warning-option "$@" >>"$log" 2>/dev/null || return 1
  counts+=("$(printf '%s\n' "$files" | wc -l) files in $tree")
}

trees="${LINT_TREES:-native-glibc win32 win64}"
for tree in $trees; do
  case "$tree" in
    native-glibc) lint_tree native-glibc all || status=1; continue ;;
    win32 | win64) ;;
    *) echo "lint: unknown tree '$tree'; known: native-glibc win32 win64" >&2; exit 2 ;;
  esac
  database="$(database_of "$tree")" || { status=1; continue; }
  mapfile -t arguments < <(mingw_arguments "$(compiler_of "$database")")
  if ! printf '%s\n' "${arguments[@]}" | grep -q -- '-isystem'; then
    echo "lint: found no C++ library headers for build/$tree" >&2
    status=1
    continue
  fi
  lint_tree "$tree" windows "${arguments[@]}" || status=1
done

# Each header's finding is reported once for every file (and tree) that
# includes it.
findings="$(grep -E '^/.*: (warning|error): ' "$log" | sort -u)"
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  cat "$log"
  if [ -n "$findings" ]; then
    echo "lint: $(printf '%s\n' "$findings" | grep -c .) finding(s)"
  else
    echo "lint: clang-tidy did not run to the end (see above)"
  fi
  exit 1
fi
summary="$(printf '%s, ' "${counts[@]}")"
echo "lint: no findings in ${summary%, }"
