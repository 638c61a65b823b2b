// Start-up: the fault handler, the units, and the floating-point environment.
#pragma once

#include <cstdint>

#include "platform/machine_config.h"
#include "runtime/unit_table.h"

namespace runtime {

void StartProgram(const UnitTable& unitTable);

// The control word under which all extended arithmetic runs: 64-bit
// significand, rounding to nearest, faults on invalid operation, division
// by zero and overflow. Only the six mask bits may change, at start-up.
inline constexpr std::uint16_t DefaultFpuControlWord = 0x1332;
extern std::uint16_t FpuControlWord;

void InitFpu();

// Where start-up asks the keyboard type and the configuration value; a test
// program may stand in for the machine before StartProgram.
void UseMachineQueries(const platform::MachineQueries& queries);

bool UsesRegistryFpuMask();
void ApplyRegistryFpuMask();

// The runtime's per-machine key and the value that replaces the six masks.
extern const char FpuMaskKeyPath[];
extern const char FpuMaskValueName[];

}  // namespace runtime
