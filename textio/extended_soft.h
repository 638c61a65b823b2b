// The software form of Extended: the ten bytes of the 80-bit format kept as
// their two fields, and every operation computed from the rounding rules in
// integer arithmetic, so that every CPU gives the bits the x87 unit gives.
#pragma once

#include <cstdint>

namespace textio {

struct Extended {
    std::uint64_t significand;   // bit 63 is the explicit integer bit
    std::uint16_t signExponent;  // bit 15 the sign, bits 0 to 14 the biased exponent
};

}  // namespace textio
