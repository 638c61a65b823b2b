#!/usr/bin/env bash
# Runs shellcheck over the shell scripts: every tracked *.sh and every tracked
# file that starts with a shell's #! line (.ci/run, the test machine's first
# process). .shellcheckrc at the root lets it follow the files a script
# sources.
set -u
cd "$(dirname "$0")/.." || exit 1
scripts=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) [ -f "$file" ] && head -n 1 "$file" | grep -Eq '^#!.*\<(ba)?sh\>' && scripts+=("$file") ;;
  esac
done < <(git ls-files -z)
if shellcheck "${scripts[@]}"; then
  echo "shell style: shellcheck finds nothing in ${#scripts[@]} scripts"
else
  echo "shell style: shellcheck findings above"
  exit 1
fi
