#!/usr/bin/env bash
# The manual page under mandoc's linter: passes only when it reports no
# message at warning level or above.
set -u
out="$(mandoc -T lint -W warning "$1" 2>&1)"
status=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
