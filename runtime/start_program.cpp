// StartProgram and the floating-point environment it sets up.
#include "runtime/start_program.h"

#include "platform/faults.h"
#include "platform/fpu.h"
#include "runtime/run_error.h"

namespace runtime {
namespace {

// Fixed by the machines whose registry may set the exception masks: the
// system reports type 7 for a Japanese keyboard, and the OEM subtype's high
// byte (13 or 4) names the two keyboard families that read the value. The
// numbers are the system's answers, not settings.
constexpr std::uint32_t JapaneseKeyboardType = 7;
constexpr std::uint32_t SubtypeHighByteMask = 0xFF00;
constexpr std::uint32_t FirstRegistrySubtype = 0x0D00;
constexpr std::uint32_t SecondRegistrySubtype = 0x0400;
constexpr std::uint32_t ExceptionMaskBits = 0x003F;
constexpr std::uint32_t ControlBits = 0xFFC0;

const platform::MachineQueries* machineQueries = nullptr;

const platform::MachineQueries& Machine() {
    return machineQueries != nullptr ? *machineQueries : platform::SystemMachineQueries();
}

}  // namespace

std::uint16_t FpuControlWord = DefaultFpuControlWord;
const char FpuMaskKeyPath[] = "SOFTWARE\\segments\\runtime";
const char FpuMaskValueName[] = "FPUMaskValue";

void UseMachineQueries(const platform::MachineQueries& queries) { machineQueries = &queries; }

void StartProgram(const UnitTable& unitTable) {
    StoreUnitTable(unitTable);
    InitialisedUnitCount = 0;
    platform::InstallFaultHandler(OutermostFaultHandler);
    InitialiseUnits();
}

void InitFpu() { platform::ResetFpu(FpuControlWord); }

bool UsesRegistryFpuMask() {
    const platform::MachineQueries& machine = Machine();
    if (machine.keyboardType(0) != JapaneseKeyboardType) return false;
    const std::uint32_t subtype = machine.keyboardType(1) & SubtypeHighByteMask;
    return subtype == FirstRegistrySubtype || subtype == SecondRegistrySubtype;
}

void ApplyRegistryFpuMask() {
    // Only a value that was really read, and is exactly four bytes, replaces the masks.
    std::uint32_t value = 0;
    if (!Machine().readMachineDword(FpuMaskKeyPath, FpuMaskValueName, &value)) return;
    FpuControlWord = static_cast<std::uint16_t>((FpuControlWord & ControlBits) | (value & ExceptionMaskBits));
}

}  // namespace runtime
