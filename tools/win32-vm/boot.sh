# shellcheck shell=bash
# Sourced by image.sh and run.sh: starts the test machine and waits until it
# powers off.

# Where the guest keeps the Wine prefix made at its first boot.
guest_wine_prefix() { echo /var/lib/segments/wine-prefix; }
#
# The machine runs a kernel that starts 32-bit programs, whatever the host's
# kernel does. KVM is used where it works, full emulation where not.
# The CPU model matters: with "max", the guest kernel oopses on every 32-bit
# process under full emulation; qemu64 with the SSE extensions that Wine's
# 32-bit code uses is known to work.
#
#   boot_test_machine IMAGE_DIR JOB_DIR SNAPSHOT [SHARED_DIR]
# IMAGE_DIR holds vmlinuz, initrd.img and root.img; JOB_DIR is shared with
# the guest as "job" (the guest runs JOB_DIR/run); SNAPSHOT is on to keep
# root.img unchanged; SHARED_DIR, if given, is shared as "shared".
boot_test_machine() {
  local image="$1" job="$2" snapshot="$3" shared="${4:-}" accel
  accel="$(accelerator "$image")" || return 1
  echo "test machine: booting ($accel)" >&2
  local args=(
    -accel "$accel"
    -m 4096 -smp 2 -cpu "qemu64,+ssse3,+sse4.1,+sse4.2"
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img"
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=-1 init=/sbin/segments-guest-init"
    -drive "file=$image/root.img,if=virtio,format=raw,snapshot=$snapshot"
    -virtfs "local,path=$job,mount_tag=job,security_model=none"
    -nic none -display none -serial stdio -monitor none -no-reboot
  )
  if [ -n "$shared" ]; then
    args+=(-virtfs "local,path=$shared,mount_tag=shared,security_model=none")
  fi
  # A hung guest must not hold a test run forever.
  timeout --kill-after=30 "${SEGMENTS_VM_TIMEOUT:-3000}" \
    qemu-system-x86_64 "${args[@]}" </dev/null 2>&1 | sed -u 's/\r$//'
}

# KVM where a guest really boots with it, else full emulation (tcg).
# SEGMENTS_VM_ACCEL=tcg or kvm skips the probe. Some hosts offer /dev/kvm
# but never get a guest kernel running on it (seen under nested
# virtualisation), so the probe boots the image with a job that only reports
# back; its answer is kept beside the image until the host reboots.
accelerator() {
  local image="$1"
  if [ -n "${SEGMENTS_VM_ACCEL:-}" ]; then echo "$SEGMENTS_VM_ACCEL"; return; fi
  if [ ! -r /dev/kvm ] || [ ! -w /dev/kvm ]; then echo tcg; return; fi
  # An unreadable boot id must fail here, not name an answer that outlives
  # a reboot.
  local boot_id answer
  boot_id="$(cat /proc/sys/kernel/random/boot_id)" && [ -n "$boot_id" ] || return 1
  answer="$image/accelerator-$boot_id"
  if [ ! -f "$answer" ]; then
    local job
    job="$(mktemp -d "${TMPDIR:-/tmp}/segments-vm-probe.XXXXXX")"
    echo 'echo 0 >/job/status' >"$job/run"
    SEGMENTS_VM_ACCEL=kvm SEGMENTS_VM_TIMEOUT=60 boot_test_machine "$image" "$job" on >/dev/null 2>&1
    if [ -s "$job/status" ]; then echo kvm; else echo tcg; fi >"$answer"
    rm -rf "$job"
  fi
  cat "$answer"
}
