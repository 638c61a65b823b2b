#!/usr/bin/env bash
# Builds and tests every target whose toolchain is installed, then names the
# targets it skipped with the command that installs what they need.
# With STRICT=1 a skipped target is a failure.
set -u
cd "$(dirname "$0")/.."

# target | commands it needs | how to get them
targets=(
  "native|g++ musl-gcc cmake ninja|make deps"
  "native-glibc|g++ cmake ninja|make deps"
  "native-soft|g++ cmake ninja|make deps"
  "aarch64|aarch64-linux-gnu-g++ qemu-aarch64 /usr/lib/aarch64-linux-musl/libc.a cmake ninja|make deps"
  "aarch64-glibc|aarch64-linux-gnu-g++ qemu-aarch64 cmake ninja|make deps"
  "sanitize|g++ cmake ninja|make deps"
  "fuzz|clang++ cmake ninja|make deps"
  "win32|i686-w64-mingw32-g++-posix wine cmake ninja|make deps"
)

failed=()
skipped=()
for row in "${targets[@]}"; do
  IFS='|' read -r name needs install <<<"$row"
  missing=""
  # A command, or a file given by its path (a library that has no command).
  for tool in $needs; do command -v "$tool" >/dev/null 2>&1 || [ -e "$tool" ] || missing="$missing $tool"; done
  if [ -n "$missing" ]; then
    skipped+=("$name (missing:$missing; install with: $install)")
    continue
  fi
  echo "=== $name"
  if cmake --preset "$name" >/dev/null && cmake --build --preset "$name" && ctest --preset "$name"; then
    :
  else
    failed+=("$name")
  fi
done

for s in "${skipped[@]}"; do echo "skipped target: $s"; done
[ ${#failed[@]} -eq 0 ] || { echo "failed targets: ${failed[*]}"; exit 1; }
if [ ${#skipped[@]} -gt 0 ] && [ "${STRICT:-0}" = 1 ]; then
  echo "skipped targets count as failures here"
  exit 1
fi
echo "all targets passed"
