// Code locations as link-time addresses, so that addr2line on the executable
// names the statement whatever address the loader chose.
#include <link.h>

#include "platform/platform.h"

namespace platform {
namespace {

// The first object dl_iterate_phdr reports is the executable; its dlpi_addr
// is how far the loader moved it from its link-time addresses.
int TakeFirstBias(struct dl_phdr_info* info, size_t, void* out) {
    *static_cast<ElfW(Addr)*>(out) = info->dlpi_addr;
    return 1;
}

ElfW(Addr) LoadBias() {
    static const ElfW(Addr) bias = [] {
        ElfW(Addr) found = 0;
        dl_iterate_phdr(TakeFirstBias, &found);
        return found;
    }();
    return bias;
}

}  // namespace

std::uint32_t CodeLocation(const void* address) {
    const auto linked = reinterpret_cast<ElfW(Addr)>(address) - LoadBias();
    const auto location = static_cast<std::uint32_t>(linked);
    return location != 0 ? location : 1;
}

}  // namespace platform
