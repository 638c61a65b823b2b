// The two facts of the machine that start-up reads: the keyboard type and one
// value of the runtime's per-machine configuration key. They come as a table
// of functions so that a test can stand in for the machine.
#pragma once

#include <cstdint>

namespace platform {

struct MachineQueries {
    // which = 0: the keyboard type; which = 1: the OEM subtype.
    std::uint32_t (*keyboardType)(int which);
    // True only when the value exists under the per-machine key `keyPath`
    // and holds exactly four bytes, which go to *value.
    bool (*readMachineDword)(const char* keyPath, const char* valueName, std::uint32_t* value);
};

// The real machine's answers.
const MachineQueries& SystemMachineQueries();

}  // namespace platform
