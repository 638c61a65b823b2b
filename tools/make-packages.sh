#!/usr/bin/env bash
# Builds the program of every row of tools/targets.tsv that has a package,
# where its toolchain is installed, and packs it with CPack: a .deb for the
# rows with a Debian architecture, with its debug symbols beside it (a
# .ddeb), and a .zip for win32 and win64. The packages are gathered in
# build/packages; a row whose toolchain is missing is named with the
# command that installs it.
# SOURCE_DATE_EPOCH defaults to the time of the last commit, so that two
# runs on one commit give the same .deb files.
set -u
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/targets.sh
. tools/targets.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)" || exit 1
fi
export SOURCE_DATE_EPOCH

mkdir -p build/packages
while IFS= read -r row <&3; do
  name="$(target_field "$row" name)"
  package="$(target_field "$row" package)"
  [ -n "$package" ] || continue
  needs="$(target_field "$row" needs)"
  case "$package" in
    win32 | win64) ;;
    *) needs="$needs dpkg-deb" ;;
  esac
  missing="$(missing_needs "$needs")"
  if [ -n "$missing" ]; then
    skipped+=("$name (missing:$missing; install with: make deps)")
    continue
  fi
  echo "=== $name"
  # The program alone: packing needs nothing else of the build.
  if cmake --preset "$name" >/dev/null &&
    cmake --build --preset "$name" --target segments &&
    (cd "build/$name" && cpack -B "$PWD/cpack" >/dev/null); then
    find "build/$name/cpack" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.ddeb' -o -name '*.zip' \) \
      -exec cp {} build/packages/ \; -exec echo "built {}" \;
  else
    failed+=("$name")
  fi
done 3< <(target_rows)

STRICT=0 report_rows || exit 1
echo "packages in build/packages:"
ls build/packages
