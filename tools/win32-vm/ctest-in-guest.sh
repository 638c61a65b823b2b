#!/usr/bin/env bash
# Runs ctest inside the test machine: ctest-in-guest.sh CTEST-ARGUMENT...
#
# With KVM the guest runs on the processor itself, and the whole suite runs.
# Under full emulation (SEGMENTS_VM_ACCEL=tcg) the whole suite runs too (each
# GoogleTest program is one Wine start, see tests/unit/CMakeLists.txt), less
# the cases that compare with the x87 itself. The emulated x87 is not
# the processor's: it does not set the status flags as the processor's does (the
# denormal-operand flag among them). Those cases cannot pass there; they are
# left out by GoogleTest's filter (GTEST_FILTER, which every test program
# reads) and each is said on the output, never passed over in silence. Nor
# does the emulated x87 raise an unmasked exception at the next x87
# instruction: the unit tests that wait for that fault are left out the same
# way. The scenario programs' case runner (tests/cli/run_cases.py) skips, and
# says why, the cases that need the x87 to fault or that locate an x87 fault
# by the faulting instruction, whose address the emulated x87 does not record.
set -u

# Each entry: GoogleTest name patterns (':' between them), ";;", why those
# cases cannot pass.
emulator_limits=(
  'ExtendedAgainstX87.*;;compare the software form with the x87 unit bit for bit, flags included'
  'ExtendedFaults.ProgramWordFaultsOnInvalidZeroDivideAndOverflowOnly:ExtendedFaults.UnmaskedInexactUnderflowAndDenormalFault:ClassifyFaultDeathTest.*;;need the x87 unit to raise an unmasked exception at its next instruction'
)

if [ "${SEGMENTS_VM_ACCEL:-}" != tcg ]; then
  exec ctest "$@"
fi

excluded=""
for limit in "${emulator_limits[@]}"; do
  patterns="${limit%%;;*}"
  echo "full emulation: not run: $patterns: these cases ${limit#*;;}, which the emulated x87 unit does not reproduce"
  excluded="${excluded:+$excluded:}$patterns"
done
export GTEST_FILTER="-$excluded"
exec ctest "$@"
