#!/usr/bin/env bash
# Builds the program of every target whose toolchain is installed and packs
# it with CPack: a .deb for native (amd64), aarch64 (arm64), armhf, i386,
# s390x, ppc64el and riscv64 with its debug symbols (a .ddeb), a .zip for win32
# and win64. The packages are gathered in build/packages; a target
# whose toolchain is missing is named with the command that installs it.
# SOURCE_DATE_EPOCH defaults to the time of the last commit, so that two
# runs on one commit give the same .deb files.
set -u
cd "$(dirname "$0")/.." || exit 1

# target | commands it needs
targets=(
  "native|g++ cmake ninja dpkg-deb"
  "aarch64|aarch64-linux-gnu-g++ cmake ninja dpkg-deb"
  "armhf|arm-linux-gnueabihf-g++ cmake ninja dpkg-deb"
  "i386|i686-linux-gnu-g++ cmake ninja dpkg-deb"
  "s390x|s390x-linux-gnu-g++ cmake ninja dpkg-deb"
  "ppc64el|powerpc64le-linux-gnu-g++ cmake ninja dpkg-deb"
  "riscv64|riscv64-linux-gnu-g++ cmake ninja dpkg-deb"
  "win32|i686-w64-mingw32-g++-posix cmake ninja"
  "win64|x86_64-w64-mingw32-g++-posix cmake ninja"
)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)" || exit 1
fi
export SOURCE_DATE_EPOCH

mkdir -p build/packages
failed=()
skipped=()
for row in "${targets[@]}"; do
  IFS='|' read -r name needs <<<"$row"
  missing=""
  for tool in $needs; do command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"; done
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
done

for s in "${skipped[@]}"; do echo "skipped target: $s"; done
[ ${#failed[@]} -eq 0 ] || { echo "failed targets: ${failed[*]}"; exit 1; }
echo "packages in build/packages:"
ls build/packages
