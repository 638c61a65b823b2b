#!/usr/bin/env bash
# Runs a command inside the test machine that runs 32-bit Windows programs
# (see image.sh), for machines whose own kernel refuses 32-bit programs.
#
#   run.sh [--wine-prefix PATH] WORKDIR COMMAND [ARGUMENT...]
#
# The project tree reaches the guest over virtio-9p at the same absolute path,
# so a build tree configured on the host works there unchanged; the guest runs
# COMMAND in WORKDIR (inside the project tree) with its output on this
# script's standard output, and this script exits with COMMAND's status.
# --wine-prefix puts the Wine prefix made when the image was built at PATH
# inside the guest, over whatever the host has there; the image itself is
# never changed by a run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=boot.sh
. "$here/boot.sh"
project="$(cd "$here/../.." && pwd)"

prefix=""
if [ "${1:-}" = --wine-prefix ]; then
  prefix="$2"
  shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [--wine-prefix PATH] WORKDIR COMMAND [ARGUMENT...]" >&2; exit 2; }
workdir="$(cd "$1" && pwd)"
shift
case "$workdir/" in
  "$project"/*) ;;
  *) echo "$0: $workdir is outside the project tree $project" >&2; exit 2 ;;
esac

image="$("$here/image.sh")"
# The guest's commands may ask how it runs (tests that compare with the
# processor's own x87 cannot pass under full emulation).
SEGMENTS_VM_ACCEL="$(accelerator "$image")"
export SEGMENTS_VM_ACCEL
job="$(mktemp -d "${TMPDIR:-/tmp}/segments-vm-job.XXXXXX")"
trap 'rm -rf "$job"' EXIT

{
  echo "set -u"
  printf 'export SEGMENTS_VM_ACCEL=%q\n' "$SEGMENTS_VM_ACCEL"
  printf 'mkdir -p %q\n' "$project"
  printf 'mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose shared %q || exit 1\n' "$project"
  if [ -n "$prefix" ]; then
    printf 'mkdir -p %q\n' "$prefix"
    printf 'mount --bind %q %q || exit 1\n' "$(guest_wine_prefix)" "$prefix"
  fi
  printf 'cd %q || exit 1\n' "$workdir"
  printf '%q ' "$@"
  echo
  echo 'echo $? >/job/status'
} >"$job/run"

boot_test_machine "$image" "$job" on "$project"
if [ ! -s "$job/status" ]; then
  echo "$0: the test machine ended without reporting the command's status" >&2
  exit 1
fi
exit "$(cat "$job/status")"
