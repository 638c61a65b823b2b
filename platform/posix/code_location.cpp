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

// Plain variables, not a local static: the fault handler may need the bias
// while a fault (the stack running out) interrupts its first finding, and a
// thread-safe static's guard would then wait for, or abort on, an
// initialisation that never ends. Finding it again gives the same value, so
// a second finding is harmless, whatever the compiler's options.
volatile ElfW(Addr) loadBias = 0;
volatile bool loadBiasKnown = false;

ElfW(Addr) LoadBias() {
    if (!loadBiasKnown) {
        ElfW(Addr) found = 0;
        dl_iterate_phdr(TakeFirstBias, &found);
        loadBias = found;
        loadBiasKnown = true;
    }
    return loadBias;
}

}  // namespace

std::uint32_t CodeLocation(const void* address) {
    const auto linked = reinterpret_cast<ElfW(Addr)>(address) - LoadBias();
    const auto location = static_cast<std::uint32_t>(linked);
    return location != 0 ? location : 1;
}

}  // namespace platform
