#!/usr/bin/env bash
# black and flake8 over the Python files, with the settings of pyproject.toml
# and .flake8 at the root. Without those files the Python code has no agreed
# style yet, and the check says so and passes.
set -u
cd "$(dirname "$0")/.." || exit 1
missing=""
for config in pyproject.toml .flake8; do [ -f "$config" ] || missing="$missing $config"; done
if [ -n "$missing" ]; then
  echo "python style: not checked, no$missing at the root"
  exit 0
fi
status=0
black --check --quiet . || { echo "python style: black would reformat the files above (black . rewrites them)"; status=1; }
flake8 . || { echo "python style: flake8 findings above"; status=1; }
[ $status -eq 0 ] && echo "python style: black and flake8 find nothing"
exit $status
