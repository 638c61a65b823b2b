// WideInteger: an exact signed 128-bit integer in two's complement, written
// with 64-bit halves so that it is the same on every compiler (32-bit ones
// have no native 128-bit type). The classifier's differences need 33 bits,
// its products 65 and its cross products 66: nothing here can wrap.
#pragma once

#include <cstdint>

#include "extended/extended.h"

namespace app {

struct WideInteger {
    std::uint64_t high;
    std::uint64_t low;
};

WideInteger WideFromInt64(std::int64_t value);
WideInteger WideSubtract(WideInteger a, WideInteger b);
// The exact product of two values of at most 63 bits of magnitude each.
WideInteger WideMultiply(std::int64_t a, std::int64_t b);
// -1, 0 or 1.
int WideCompare(WideInteger a, WideInteger b);
int WideSign(WideInteger value);

// Nearest extended value, ties to even; exact when the magnitude fits 64 bits.
extended::Extended WideToExtended(WideInteger value);

}  // namespace app
