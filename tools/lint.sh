#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy and the .clang-tidy files below it) over this
# project's own C++ sources, from four compile databases, through
# run-clang-tidy, which reads a database and runs clang-tidy on the files
# named, several at once:
#   build/native-glibc  every product source, the unit tests and the
#                       benchmarks, as the build machine's g++ compiles them
#   build/win32         the Windows sources as MinGW-w64 i686 compiles them
#   build/win64         the same as MinGW-w64 x86-64 compiles them
#   build/wasm          the WebAssembly sources as clang compiles them for
#                       wasm32-wasi
# A target's sources are the files its tree compiles and the native tree
# does not, and every file with a branch for the target (_WIN32; __wasi__,
# __wasm__) in its own text or in a header of ours that it includes, directly
# or through another: platform/call_site.h gives the files that include it
# code of their own on WebAssembly. The portable sources are read once, from
# the native tree: reading them again for each target would take several
# times as long.
# Configures a tree first where it has no database yet (configure only, no
# build). Exits nonzero on any finding (.clang-tidy makes every warning an
# error), or where a tree's toolchain is missing.
#   LINT_JOBS=2                                 clang-tidy processes at once
#   LINT_TREES="native-glibc win32 win64 wasm"  only these trees
set -u
export LC_ALL=C
cd "$(dirname "$0")/.." || exit 1
version="$(cat tools/clang-tools-version)"
tidy="clang-tidy-$version"
runner="run-clang-tidy-$version"
root="$PWD"
# Our sources; the two plain C programs in bench/ (the baselines of the
# whole-process comparison) are written as C, not in this code's style.
own="^$root/(app|textio|extended|runtime|platform|tests|bench)/.*\.cpp\$"
sources=(app textio extended runtime platform tests bench)

for command in "$tidy" "$runner"; do
  command -v "$command" >/dev/null || { echo "lint: $command is not installed (make deps installs it)"; exit 1; }
done

# The database of a preset's tree, configured where it has none yet.
database_of() {
  local tree="$1" database="build/$1/compile_commands.json"
  if [ ! -f "$database" ]; then
    cmake --preset "$tree" >/dev/null ||
      { echo "lint: could not configure build/$tree (make deps installs its toolchain)" >&2; return 1; }
  fi
  echo "$database"
}

# Our sources in a database, one a line, sorted.
files_in() {
  grep -oE '"file": "[^"]+"' "$1" | sed -e 's/^"file": "//' -e 's/"$//' | grep -E "$own" | sort -u
}

# Our files, sources and headers, with a branch that the extended regular
# expression $1 finds: in their own text, or in a header of ours that they
# include. Every include of ours names its path from the top of the tree.
with_branch() {
  local found added names
  found="$(grep -rlE --include='*.h' --include='*.cpp' "$1" "${sources[@]}" | sort -u)"
  while :; do
    names="$(printf '%s\n' "$found" | grep '\.h$' | sed 's/[.]/[.]/g' | paste -sd '|')"
    [ -n "$names" ] || break
    added="$( (
      printf '%s\n' "$found"
      grep -rlE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($names)\"" "${sources[@]}"
    ) | sort -u)"
    [ "$added" = "$found" ] && break
    found="$added"
  done
  printf '%s\n' "$found" | sed "s|^|$root/|"
}

# The first command of a database, as it stands.
first_command() {
  grep -m1 -oE '"command": "[^"]+"' "$1" | sed -e 's/^"command": "//' -e 's/"$//'
}

# Whether the wasm database's compiler, with its target, finds the C++
# library and the WASI interface: clang-tidy takes the same include path, and
# without them would report every #include of the tree as a finding.
finds_wasi_headers() {
  local command target
  command="$(first_command "$1")"
  target="$(grep -oE -- '--target=[^ ]+' <<<"$command")"
  "${command%% *}" "$target" -std=c++20 -fsyntax-only -include cstdint -include wasi/api.h -x c++ /dev/null 2>/dev/null
}

# clang-tidy's arguments that make clang read a MinGW-w64 tree's GCC commands
# as that compiler does: its target, its C++ library and the MinGW-w64
# headers, in its order. Left alone, clang takes the build machine's own
# /usr/include for this target. GCC's private headers (include,
# include-fixed) stay out: clang's own take their place.
mingw_arguments() {
  local compiler="$1" private dir
  command -v "$compiler" >/dev/null || { echo "lint: $compiler is not installed (make deps installs it)" >&2; return 1; }
  echo "-extra-arg=--target=$("$compiler" -dumpmachine)"
  echo "-extra-arg=-nostdlibinc"
  private="$(realpath "$("$compiler" -print-file-name=include)")"
  "$compiler" -E -x c++ -v /dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/s/^ //p' |
    while read -r dir; do
      dir="$(realpath "$dir")"
      case "$dir" in
        */include/c++ | */include/c++/*) echo "-extra-arg=-isystem$dir" ;;
        "$private" | "$private-fixed") ;;
        *) echo "-extra-arg=-idirafter$dir" ;;
      esac
    done
}

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
counts=()

# lint_files TREE FILES [ARGUMENT...]: clang-tidy over FILES (one a line) with
# TREE's database and the extra ARGUMENTs; GCC's own warning options in the
# databases are unknown to clang.
lint_files() {
  local tree="$1" files="$2" patterns
  shift 2
  [ -n "$files" ] || { echo "lint: no sources of ours in build/$tree" >&2; return 1; }
  mapfile -t patterns < <(printf '%s\n' "$files" | sed -e 's/[.]/[.]/g' -e 's/^/^/' -e 's/$/$/')
  "$runner" -clang-tidy-binary "$tidy" -p "build/$tree" -j "${LINT_JOBS:-2}" -quiet \
    -extra-arg=-Wno-unknown-warning-option "$@" "${patterns[@]}" >>"$log" 2>&1 || return 1
  counts+=("$(printf '%s\n' "$files" | wc -l) files in $tree")
}

# A target's own sources in TREE: those the native tree lacks, and those
# with a branch (the extended regular expression $2).
target_files() {
  local database native
  database="$(database_of "$1")" || return 1
  native="$(database_of native-glibc)" || return 1
  sort -u <(comm -23 <(files_in "$database") <(files_in "$native")) \
    <(comm -12 <(files_in "$database") <(with_branch "$2" | sort -u))
}

trees="${LINT_TREES:-native-glibc win32 win64 wasm}"
for tree in $trees; do
  case "$tree" in
    native-glibc)
      database="$(database_of native-glibc)" || { status=1; continue; }
      lint_files native-glibc "$(files_in "$database")" || status=1
      ;;
    wasm)
      database="$(database_of wasm)" || { status=1; continue; }
      if ! finds_wasi_headers "$database"; then
        echo "lint: $(first_command "$database" | cut -d' ' -f1) is missing or finds no wasm32-wasi C++ library or WASI headers for build/wasm (make deps installs them)" >&2
        status=1
        continue
      fi
      files="$(target_files wasm '__wasi__|__wasm')" || { status=1; continue; }
      lint_files wasm "$files" || status=1
      ;;
    win32 | win64)
      database="$(database_of "$tree")" || { status=1; continue; }
      compiler="$(first_command "$database" | cut -d' ' -f1)"
      mapfile -t arguments < <(mingw_arguments "$compiler")
      if ! printf '%s\n' "${arguments[@]}" | grep -q -- '-isystem'; then
        echo "lint: found no C++ library headers for build/$tree" >&2
        status=1
        continue
      fi
      files="$(target_files "$tree" '_WIN32')" || { status=1; continue; }
      lint_files "$tree" "$files" "${arguments[@]}" || status=1
      ;;
    *)
      echo "lint: unknown tree '$tree'; known: native-glibc win32 win64 wasm" >&2
      exit 2
      ;;
  esac
done

# The runner asks for colours; the findings are read without them. Each
# header's finding is reported once for every file (and tree) that includes it.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
findings="$(grep -E '^/.*: (warning|error): ' "$log" | sort -u)"
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  # The runner's own lines name each invocation; clang's count its warnings.
  grep -v -e "^$tidy " -e '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$log"
  if [ -n "$findings" ]; then
    echo "lint: $(printf '%s\n' "$findings" | grep -c .) finding(s)"
  else
    echo "lint: clang-tidy did not run to the end (see above)"
  fi
  exit 1
fi
summary="$(printf '%s, ' "${counts[@]}")"
echo "lint: no findings in ${summary%, }"
