#!/usr/bin/env bash
# `make prove`: runs tools/prove/prove.py under the first Python interpreter
# that has the z3 module. Debian's python3-z3 belongs to /usr/bin/python3; an
# interpreter earlier on PATH (a version manager's) may lack it, so each is
# tried rather than assumed.
set -u
cd "$(dirname "$0")/../.." || exit 1
llvm="$(cat tools/llvm-version)"
for tool in "clang++-$llvm" "opt-$llvm" "llvm-extract-$llvm"; do
  command -v "$tool" >/dev/null || { echo "prove: $tool is missing (make deps installs it)"; exit 1; }
done
for candidate in /usr/bin/python3 $(type -ap python3); do
  if "$candidate" -c 'import z3' 2>/dev/null; then
    exec "$candidate" tools/prove/prove.py "$@"
  fi
done
echo "prove: no python3 has the z3 module (make deps installs python3-z3)"
exit 1
