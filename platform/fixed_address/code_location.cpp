// Code locations where code stays at the address its executable or module
// names, so that the address is already the location:
// - Win32: the plain 32-bit address. The program is linked at a fixed image
//   base and not relocated, so the address is the one that addr2line finds
//   in the executable.
// - WebAssembly: offsets in the module's code section, the addresses that
//   the module's DWARF uses, so that llvm-addr2line or llvm-symbolizer on
//   the module names the statement. Code has no return address to read:
//   each location arrives already as such an offset, from the call that
//   reports it (platform/call_site.h) or from the host after a trap.
#include "platform/platform.h"

namespace platform {

std::uint32_t CodeLocation(const void* address) {
    const auto location = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    return location != 0 ? location : 1;
}

}  // namespace platform
