#!/usr/bin/env bash
# black and flake8 over the Python files, with the settings of pyproject.toml
# and .flake8 at the root.
set -u
cd "$(dirname "$0")/.." || exit 1
status=0
black --check --quiet . || { echo "python style: black would reformat the files above (black . rewrites them)"; status=1; }
flake8 . || { echo "python style: flake8 findings above"; status=1; }
[ $status -eq 0 ] && echo "python style: black and flake8 find nothing"
exit $status
