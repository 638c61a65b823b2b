// Code locations on Win32: the plain 32-bit address. The program is linked
// at a fixed image base and not relocated, so the address is the one that
// addr2line finds in the executable.
#include "platform/platform.h"

namespace platform {

std::uint32_t CodeLocation(const void* address) {
    const auto location = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    return location != 0 ? location : 1;
}

}  // namespace platform
