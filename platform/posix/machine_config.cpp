// POSIX has neither a keyboard type nor a registry: the keyboard answers
// type 4, which never asks for the registry, and no value is ever found.
#include "platform/machine_config.h"

namespace platform {
namespace {

// Fixed: the type the system reports for an enhanced (101/102-key) keyboard.
constexpr std::uint32_t EnhancedKeyboardType = 4;

std::uint32_t KeyboardType(int which) { return which == 0 ? EnhancedKeyboardType : 0; }

bool ReadMachineDword(const char*, const char*, std::uint32_t*) { return false; }

}  // namespace

const MachineQueries& SystemMachineQueries() {
    static const MachineQueries queries{KeyboardType, ReadMachineDword};
    return queries;
}

}  // namespace platform
