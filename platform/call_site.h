// Where a call that reports a code location was made. CodeLocation takes a
// return address: the caller's next instruction, from which a developer
// finds the calling statement.
//
// Native code reads the return address (SEGMENTS_RETURN_ADDRESS), and a
// CallSite is empty. WebAssembly code has none to read: there the caller
// passes a marker, the constant CallSiteMarker plus the source line, as the
// argument of the call, and after the link tools/wasm_call_sites.py
// replaces each marker in the module with the offset, in the code section,
// just after the call that takes it, which is what a return address is.
// SEGMENTS_RETURN_ADDRESS there is such a marker too, at the call that takes
// it. A marker that is not followed by its call fails the build.
#pragma once

#include <cstdint>

namespace platform {

#if defined(__wasm__)

struct CallSite {
    std::uint32_t location;
};

// Fixed by the post-link step, which looks for it; its encoding in the code
// is always five bytes, as large as the offset that replaces it.
inline constexpr std::uint32_t CallSiteMarker = 0x7A5E0000;

// As a default argument, __builtin_LINE() is the caller's line.
#define SEGMENTS_CALL_SITE() (::platform::CallSite{::platform::CallSiteMarker + __builtin_LINE()})
#define SEGMENTS_CALLER_ADDRESS(site) (reinterpret_cast<const void*>(static_cast<std::uintptr_t>((site).location)))
#define SEGMENTS_RETURN_ADDRESS() \
    (reinterpret_cast<const void*>(static_cast<std::uintptr_t>(::platform::CallSiteMarker + __builtin_LINE())))

#else

struct CallSite {};

#define SEGMENTS_CALL_SITE() (::platform::CallSite{})

#if defined(__arm__)
// A return address into Thumb code carries the instruction set in bit 0,
// which is no part of the address: the next instruction lies at the address
// with that bit clear. It is cleared here, where the address is read, so that
// every code location is an address of the code as on every other processor
// (location - 1 lies inside the call), and so that a fault's program
// counter, which never carries the bit, needs nothing. ARM code's return
// addresses are word-aligned and keep bit 0 clear already.
#define SEGMENTS_RETURN_ADDRESS() \
    (reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)) & ~std::uintptr_t{1}))
#else
#define SEGMENTS_RETURN_ADDRESS() __builtin_return_address(0)
#endif
#define SEGMENTS_CALLER_ADDRESS(site) SEGMENTS_RETURN_ADDRESS()

#endif

}  // namespace platform
