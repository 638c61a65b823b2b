#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy, tests/.clang-tidy, bench/.clang-tidy) over
# this project's own C++ sources in the glibc tree's compile database, which
# holds every product source, the unit tests and the benchmarks. Configures
# that tree first where it has no database yet. Exits nonzero on any finding.
#   LINT_JOBS=2   clang-tidy processes at once
set -u
cd "$(dirname "$0")/.." || exit 1
tidy="clang-tidy-$(cat cmake/clang-tools-version)"
database=build/native-glibc/compile_commands.json

command -v "$tidy" >/dev/null || { echo "lint: $tidy is not installed (make deps installs it)"; exit 1; }
if [ ! -f "$database" ]; then
  cmake --preset native-glibc >/dev/null || exit 1
fi

# Our C++ files only: no third-party sources, nothing generated under
# build/. The two plain C programs in bench/ (the baselines of the
# whole-process comparison) are written as C, not in this code's style.
root="$PWD"
files="$(python3 - "$database" "$root" <<'PY'
import json, re, sys
database, root = sys.argv[1], sys.argv[2]
own = re.compile(re.escape(root) + r"/(app|textio|extended|runtime|platform|tests|bench)/.*\.cpp$")
for entry in json.load(open(database)):
    if own.match(entry["file"]):
        print(entry["file"])
PY
)" || exit 1
[ -n "$files" ] || { echo "lint: no sources of ours in $database"; exit 1; }

# GCC's own warning options in the database are unknown to clang.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
printf '%s\n' "$files" | sort -u |
  xargs -d '\n' -P "${LINT_JOBS:-2}" -n 4 "$tidy" -p build/native-glibc --quiet \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>/dev/null
status=$?
# Each header's finding is reported once for every file that includes it.
findings="$(grep -E '^/.*: (warning|error): ' "$log" | sort -u)"
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  cat "$log"
  echo "lint: $(printf '%s\n' "$findings" | grep -c .) finding(s)"
  exit 1
fi
echo "lint: no findings in $(printf '%s\n' "$files" | sort -u | wc -l) files"
