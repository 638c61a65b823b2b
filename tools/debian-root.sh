#!/usr/bin/env bash
# Builds and tests the project as a user of another processor's machine
# would: inside a Debian root of that architecture (arm64, s390x, ...), whose
# programs qemu-user-static runs through binfmt_misc, `make deps` then
# `make check` with that processor's own compiler. Prints the time of each.
#   tools/debian-root.sh ARCH
# The root is made once with debootstrap and kept under the user's cache
# folder; each run copies the tracked files of this tree into it afresh.
# Run as root (debootstrap, chroot, mounts).
set -u
cd "$(dirname "$0")/.." || exit 1
arch="${1:?usage: tools/debian-root.sh ARCH}"
release="$(. /etc/os-release && echo "$VERSION_CODENAME")"
cache="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/segments/debian-root"
root="$cache/$release-$arch"
say() { echo "debian root $arch: $*" >&2; }

# The qemu-user-static name of each Debian architecture this script knows.
case "$arch" in
  arm64) qemu=aarch64 ;;
  armhf) qemu=arm ;;
  ppc64el) qemu=ppc64le ;;
  s390x) qemu=s390x ;;
  riscv64) qemu=riscv64 ;;
  *) say "no qemu-user-static name known for this architecture"; exit 2 ;;
esac

# The mirror is the one this machine's apt already uses for its release.
find_mirror() {
  # $(REPO_URI) is apt's field name, not the shell's.
  # shellcheck disable=SC2016
  apt-get indextargets --format '$(REPO_URI)' "Codename: $release" \
    'Label: Debian' 'Identifier: Packages' 'Target-Of: deb' 2>/dev/null | head -n 1
}

# binfmt_misc must be mounted and know the processor's static emulator.
check_binfmt() {
  local handlers=/proc/sys/fs/binfmt_misc
  [ -e "$handlers/status" ] || mount -t binfmt_misc binfmt_misc "$handlers" 2>/dev/null
  [ -e "$handlers/qemu-$qemu" ] || update-binfmts --enable "qemu-$qemu" >/dev/null 2>&1
  if ! grep -q '^enabled' "$handlers/qemu-$qemu" 2>/dev/null; then
    say "binfmt_misc cannot run $arch programs here (make deps installs qemu-user-static and binfmt-support)"
    return 1
  fi
}

make_root() {
  local mirror partial="$root.partial"
  mirror="$(find_mirror)"
  [ -n "$mirror" ] || { say "no Debian mirror for '$release' in apt's configuration"; return 1; }
  rm -rf "$partial"
  say "debootstrap $release from $mirror"
  debootstrap --variant=minbase --arch="$arch" --include=make "$release" "$partial" "$mirror" >&2 || return 1
  echo "deb $mirror $release main" >"$partial/etc/apt/sources.list"
  mv "$partial" "$root"
}

mounted=()
mount_into_root() {
  local point
  for point in proc dev dev/pts; do
    if [ "$point" = proc ]; then
      mount -t proc proc "$root/proc"
    else
      mount --bind "/$point" "$root/$point"
    fi || return 1
    mounted=("$root/$point" "${mounted[@]}")
  done
}
# Runs at exit (the trap below).
# shellcheck disable=SC2317
unmount_root() {
  local point
  for point in "${mounted[@]}"; do umount "$point"; done
}

# The tracked files as they stand in this tree, changes included.
copy_tree() {
  rm -rf "$root/home/builder/segments"
  mkdir -p "$root/home/builder/segments"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - -cf - | tar -xf - -C "$root/home/builder/segments"
}

timed() {
  local what="$1" start status
  shift
  start="$(date +%s)"
  # The tests learn that every program there runs under qemu-user.
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
    SEGMENTS_MACHINE_EMULATOR="qemu-$qemu-static" \
    CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-4}" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}" \
    bash -c "cd /home/builder/segments && $*"
  status=$?
  times+=("$what: $(($(date +%s) - start)) s (exit $status)")
  return $status
}

check_binfmt || exit 1
mkdir -p "$cache"
exec 9>"$root.lock"
flock 9
if [ ! -d "$root" ]; then
  start="$(date +%s)"
  make_root || exit 1
  say "root made in $(($(date +%s) - start)) s"
fi
copy_tree || exit 1
trap unmount_root EXIT
mount_into_root || exit 1
times=()
timed "make deps" make deps && timed "make check" make check
status=$?
for t in "${times[@]}"; do say "$t"; done
exit $status
