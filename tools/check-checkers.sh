#!/usr/bin/env bash
# The tests of the checkers that decide whether other tests pass: each
# checker's judging function (or the script itself, in a small tree) on a
# table of inputs that it must accept and inputs that it must reject.
# tests/checkers/ holds them, but for the call-site step's own tests, which
# the wasm tree runs too.
set -u
cd "$(dirname "$0")/.." || exit 1
status=0
python3 -m unittest discover --start-directory tests/checkers --pattern '*_test.py' || status=1
python3 tests/wasm/call_sites_test.py || status=1
if [ $status -eq 0 ]; then echo "checkers: each accepts and rejects what its table says"; else echo "checkers: a checker's table failed (above)"; fi
exit $status
