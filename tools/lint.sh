#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy and the .clang-tidy files below it) over this
# project's own C++ sources, from four compile databases:
#   build/native-glibc  every product source, the unit tests and the
#                       benchmarks, as the build machine's g++ compiles them
#   build/win32         the Windows sources as MinGW-w64 i686 compiles them
#   build/win64         the same as MinGW-w64 x86-64 compiles them
#   build/wasm          the WebAssembly sources as clang-14 compiles them for
#                       wasm32-wasi
# The Windows sources are platform/win32/, the Windows tests and their
# support, and every file with a Windows branch (_WIN32); the WebAssembly
# sources are platform/wasi/, tests/wasm/ and every file with a WebAssembly
# branch (__wasi__, __wasm__). A branch counts in a file's own text or in a
# header of ours that it includes: platform/call_site.h gives the files that
# include it code of their own on WebAssembly. The portable sources are read
# once, from the native tree: reading them again for each target would take
# several times as long.
# Configures a tree first where it has no database yet (configure only, no
# build). Exits nonzero on any finding, or where a tree's toolchain is missing.
#   LINT_JOBS=2                                 clang-tidy processes at once
#   LINT_TREES="native-glibc win32 win64 wasm"  only these trees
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
# generated under build/. `all` gives every one; `windows` and `wasi` the
# sources of that target alone: its own folders, and the files with a branch
# for it in their text or in a header of ours that they include, directly or
# through another. The two
# plain C programs in bench/ (the baselines of the whole-process comparison)
# are written as C, not in this code's style.
our_files() {
  python3 - "$1" "$root" "$2" <<'PY'
import json, os, re, sys
database, root, which = sys.argv[1], sys.argv[2], sys.argv[3]
own = re.compile(re.escape(root) + r"/(app|textio|extended|runtime|platform|tests|bench)/.*\.cpp$")
folders = {
    "windows": r"platform/win32/|tests/support/win32/|tests/unit/win32_",
    "wasi": r"platform/wasi/|tests/wasm/",
}
branches = {"windows": r"_WIN32", "wasi": r"__wasi__|__wasm"}
included = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def has_branch(path, branch, seen):
    seen.add(path)
    text = open(path).read()
    if branch.search(text):
        return True
    for name in included.findall(text):
        for header in (os.path.join(root, name), os.path.join(os.path.dirname(path), name)):
            if os.path.isfile(header) and header not in seen and has_branch(header, branch, seen):
                return True
    return False


if which != "all":
    target_folders = re.compile(re.escape(root) + "/(" + folders[which] + ")")
    branch = re.compile(branches[which])
for entry in json.load(open(database)):
    path = entry["file"]
    if not own.match(path):
        continue
    if which == "all" or target_folders.match(path) or has_branch(path, branch, set()):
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

# Whether a database's first C++ command, as it stands, finds the C++ library
# and the WASI interface: clang-tidy takes the same include path, and without
# them would report every #include of the tree as a finding.
finds_wasi_headers() {
  local probe
  mapfile -t probe < <(python3 - "$1" <<'PY'
import json, shlex, sys
entry = next(e for e in json.load(open(sys.argv[1])) if e["file"].endswith(".cpp"))
words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
kept, skip = [], False
for word in words:
    if skip:
        skip = False
    elif word in ("-o", "-c"):
        skip = True
    else:
        kept.append(word)
print("\n".join(kept + ["-fsyntax-only", "-include", "cstdint", "-include", "wasi/api.h", "-x", "c++", "/dev/null"]))
PY
  )
  [ ${#probe[@]} -gt 0 ] && "${probe[@]}" 2>/dev/null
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

# The wasm tree, whose commands are clang's own for its target: clang-tidy
# reads them as they are, once their compiler is known to find its headers.
lint_wasm_tree() {
  local database
  database="$(database_of wasm)" || return 1
  if ! finds_wasi_headers "$database"; then
    echo "lint: $(compiler_of "$database") is missing or finds no wasm32-wasi C++ library or WASI headers for build/wasm (make deps installs them)" >&2
    return 1
  fi
  lint_tree wasm wasi
}

trees="${LINT_TREES:-native-glibc win32 win64 wasm}"
for tree in $trees; do
  case "$tree" in
    native-glibc) lint_tree native-glibc all || status=1; continue ;;
    wasm) lint_wasm_tree || status=1; continue ;;
    win32 | win64) ;;
    *) echo "lint: unknown tree '$tree'; known: native-glibc win32 win64 wasm" >&2; exit 2 ;;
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
