#!/usr/bin/env bash
# Prints the folder of the cached test machine that runs 32-bit Windows
# programs under Wine, and builds it first when it is missing. Building needs
# root (debootstrap, chroot) and the network to Debian's mirror; later runs
# only read the cache.
#
# The machine is a minimal Debian root of the host's release with a kernel,
# Wine with its 32-bit part, CMake's ctest, Python, c++filt and the MinGW-w64
# binutils that the win32 tests use, as a raw ext4 disk image, plus a Wine prefix made
# at its first boot. It lives under the user's cache folder, keyed by the
# package lists, the image version below, the release and the guest's first
# process, so that a change to any of them builds a new one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=boot.sh
. "$here/boot.sh"

# Raise the version whenever the way the image is made changes.
readonly image_version=1
readonly base_packages="linux-image-amd64 kmod udev python3 cmake binutils"
readonly wine_packages="wine wine32:i386 binutils-mingw-w64-i686"

# shellcheck source=/dev/null
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
key="$(cat <(echo "$image_version $release $base_packages $wine_packages") "$here/guest-init" | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/segments/win32-vm"
dir="$cache/$key"

say() { echo "test machine: $*" >&2; }

# The mirror is the one this machine's apt already uses for its release, so
# that no registry's host name is written here.
find_mirror() {
  # $(REPO_URI) is apt's field name, not the shell's.
  # shellcheck disable=SC2016
  apt-get indextargets --format '$(REPO_URI)' "Codename: $release" \
    'Label: Debian' 'Identifier: Packages' 'Target-Of: deb' 2>/dev/null | head -n 1
}

make_root() {
  local root="$1" mirror="$2"
  say "debootstrap $release from $mirror"
  debootstrap --variant=minbase --arch=amd64 --include="${base_packages// /,}" \
    "$release" "$root" "$mirror" >&2 || return 1
  echo "deb $mirror $release main" >"$root/etc/apt/sources.list"
  mount -t proc proc "$root/proc" || return 1
  install_wine "$root"
  local status=$?
  umount "$root/proc"
  [ "$status" = 0 ] || return 1
  install -m 755 "$here/guest-init" "$root/sbin/segments-guest-init"
  mkdir -p "$root$(dirname "$(guest_wine_prefix)")"
}

install_wine() {
  local root="$1" wine_list
  read -ra wine_list <<<"$wine_packages"
  say "installing $wine_packages"
  chroot "$root" dpkg --add-architecture i386 &&
    chroot "$root" apt-get update -qq >&2 &&
    chroot "$root" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${wine_list[@]}" >&2 &&
    chroot "$root" apt-get clean &&
    rm -rf "$root"/var/lib/apt/lists/*
}

# The newest of the files named, by version order (vmlinuz-6.1.0-10 after
# vmlinuz-6.1.0-9); fails when the pattern matched no file.
newest() {
  [ -e "$1" ] || return 1
  printf '%s\n' "$@" | sort -V | tail -n 1
}

# The root as a disk image, with the kernel and initial RAM disk beside it.
make_disk() {
  local work="$1" kernel initrd
  kernel="$(newest "$work"/root/boot/vmlinuz-*)" &&
    initrd="$(newest "$work"/root/boot/initrd.img-*)" || return 1
  cp "$kernel" "$work/vmlinuz" && cp "$initrd" "$work/initrd.img" || return 1
  local size_mb=$(( $(du -sm "$work/root" | cut -f1) + 1024 ))
  mkfs.ext4 -q -L segments-vm -d "$work/root" "$work/root.img" "${size_mb}M" >&2 || return 1
  rm -rf "$work/root"
}

# The Wine prefix's first boot is slow under full emulation; done once here,
# every later run starts from it.
make_wine_prefix() {
  local work="$1"
  mkdir -p "$work/job"
  cat >"$work/job/run" <<JOB
export WINEPREFIX=$(guest_wine_prefix) WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
wineboot --init && wineserver --wait && echo 0 >/job/status
JOB
  say "first boot: making the Wine prefix"
  boot_test_machine "$work" "$work/job" off >&2
  [ "$(cat "$work/job/status" 2>/dev/null)" = 0 ] || return 1
  rm -rf "$work/job"
}

# Each step leaves a mark in the unfinished folder, so that a build that was
# interrupted (by a failed download, say) goes on where it stopped.
build_image() {
  local work="$cache/$key.partial" mirror
  mkdir -p "$work"
  if [ ! -f "$work/disk-made" ]; then
    rm -rf "$work/root"
    mirror="$(find_mirror)"
    [ -n "$mirror" ] || { say "no Debian mirror for '$release' in apt's configuration"; return 1; }
    make_root "$work/root" "$mirror" && make_disk "$work" || return 1
    touch "$work/disk-made"
  fi
  make_wine_prefix "$work" || return 1
  rm -rf "$dir" && mv "$work" "$dir" && touch "$dir/ready" || return 1
  # Images of other versions of this script are no longer used.
  find "$cache" -mindepth 1 -maxdepth 1 ! -name "$key" ! -name .lock -exec rm -rf {} +
}

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ ! -f "$dir/ready" ]; then
  [ "$(id -u)" = 0 ] || { say "building the image needs root (debootstrap)"; exit 1; }
  start=$SECONDS
  build_image || { say "could not be built"; exit 1; }
  say "built in $((SECONDS - start)) s: $dir"
fi
echo "$dir"
