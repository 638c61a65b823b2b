// Code locations on WebAssembly: offsets in the module's code section, the
// addresses that the module's DWARF uses, so that llvm-addr2line or
// llvm-symbolizer on the module names the statement. Code has no return
// address to read: each location arrives already as such an offset, from
// the call that reports it (platform/call_site.h) or from the host after a trap.
#include "platform/platform.h"

namespace platform {

std::uint32_t CodeLocation(const void* address) {
    const auto location = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    return location != 0 ? location : 1;
}

}  // namespace platform
