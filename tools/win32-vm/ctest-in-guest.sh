#!/usr/bin/env bash
# Runs ctest inside the test machine: ctest-in-guest.sh CTEST-ARGUMENT...
#
# With KVM the guest runs on the processor itself, and the whole suite runs.
# Under full emulation (SEGMENTS_VM_ACCEL=tcg) two things differ, and each is
# said on the output, never passed over in silence:
# - Every Wine start costs seconds there, and the suite has some 480 of
#   them, which alone would take the run past CI's hour. So the tests of what
#   is Windows-specific run: the black-box cases, the Windows layer's tests,
#   the runtime's scenario programs, the footprint and x87 checks, and the
#   documents' win32 example. The portable unit tests run on the same code
#   in every other target, and on win32 itself wherever the machine starts
#   32-bit programs.
# - The emulated x87 is not the processor's: it does not set the status
#   flags as the processor's does (the denormal-operand flag among them), and it does
#   not record the address of a faulting x87 instruction, which Windows
#   reports as the fault's address. The tests that compare with the x87
#   itself cannot pass there. Nor does it raise an unmasked exception at the
#   next x87 instruction; the runtime's scenario programs skip, and say so, the
#   cases that need the x87 to fault.
set -u

readonly windows_specific='^(wine|win32|cli|runtime|footprint|extended|docs)\.|Win32'
# Each entry: a regular expression of test names, ";;", why they cannot pass.
emulator_limits=(
  'ExtendedAgainstX87\.;;compare the software form with the x87 unit bit for bit, flags included'
  'Win32Fault\.FaultWhileEnding|Win32Fault\..*/(x87_divide_by_zero|inexact_unmasked|registry_mask);;locate an x87 fault by the address of the faulting instruction'
)

if [ "${SEGMENTS_VM_ACCEL:-}" != tcg ]; then
  exec ctest "$@"
fi

echo "full emulation: only the Windows-specific tests run (regular expression $windows_specific)"
excluded=""
for limit in "${emulator_limits[@]}"; do
  pattern="${limit%%;;*}"
  echo "full emulation: not run: $pattern: these tests ${limit#*;;}, which the emulated x87 unit does not reproduce"
  excluded="${excluded:+$excluded|}$pattern"
done
# A caller's own -R or -E, given after these, takes their place.
exec ctest -R "$windows_specific" -E "$excluded" "$@"
