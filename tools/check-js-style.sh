#!/usr/bin/env bash
# prettier and eslint (from npm, `npm ci`) over the JavaScript of the page,
# the tools, the tests and the benchmarks, and the page's HTML and CSS:
# every tracked or new file, with the settings of .prettierrc.json and
# eslint.config.js at the root.
set -u
cd "$(dirname "$0")/.." || exit 1
if [ ! -x node_modules/.bin/prettier ] || [ ! -x node_modules/.bin/eslint ]; then
  echo "js style: prettier and eslint are not installed (npm ci, or make deps)"
  exit 1
fi
files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard '*.js' '*.mjs' 'web/*.html' 'web/*.css')
scripts=()
for file in "${files[@]}"; do
  case "$file" in *.js | *.mjs) scripts+=("$file") ;; esac
done
status=0
node_modules/.bin/prettier --check --log-level warn "${files[@]}" ||
  { echo "js style: prettier would reformat the files above (npx prettier --write FILE rewrites them)"; status=1; }
node_modules/.bin/eslint --max-warnings 0 "${scripts[@]}" || { echo "js style: eslint findings above"; status=1; }
[ $status -eq 0 ] && echo "js style: prettier and eslint find nothing in ${#files[@]} files"
exit $status
