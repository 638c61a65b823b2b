#!/usr/bin/env bash
# Prints the project's own C and C++ sources, one a line: the tracked files
# under the product layers, tests/ and bench/. `make format` rewrites these
# and tools/check-format.sh checks them.
set -eu
cd "$(dirname "$0")/.." || exit 1
git ls-files -- \
  '*.cpp' '*.h' '*.c' |
  grep -E '^(app|textio|extended|runtime|platform|tests|bench)/'
