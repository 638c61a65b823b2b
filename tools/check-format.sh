#!/usr/bin/env bash
# Fails when any C++ file differs from what `make format` makes of it, and
# shows the difference. clang-format's major version is the one in
# tools/clang-tools-version: another version may lay out the same code
# differently. The check compares the formatter's output with the file
# rather than using --dry-run, which in this version reports a change it
# would not make at the end of a nested inline namespace.
set -u
cd "$(dirname "$0")/.." || exit 1
format="clang-format-$(cat tools/clang-tools-version)"
command -v "$format" >/dev/null || { echo "format: $format is not installed (make deps installs it)"; exit 1; }
drifted=0
while IFS= read -r file; do
  "$format" "$file" | diff -u --label "$file" --label "$file (make format)" "$file" - || drifted=$((drifted + 1))
done < <(bash tools/cpp-sources.sh)
if [ "$drifted" -gt 0 ]; then
  echo "format: $drifted file(s) differ from their layout as shown; make format rewrites them"
  exit 1
fi
echo "format: every C++ file is as $format lays it out"
