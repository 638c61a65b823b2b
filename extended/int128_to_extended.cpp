// ExtendedFromInt128, one definition for both forms: it builds the encoded
// fields and rounds with the system's one rule. The qualified name reaches
// the form's inline namespace.
#include "extended/extended.h"
#include "extended/round_nearest_even.h"

namespace {
constexpr std::int32_t TopBitIndex = 127;  // of a Uint128
}  // namespace

extended::Extended extended::ExtendedFromInt128(Int128 value) {
    const bool negative = IsNegative128(value);
    const Uint128 magnitude = Magnitude128(value);
    if (magnitude.high == 0 && magnitude.low == 0) return ExtendedFromInt64(0);
    // Normalized so that bit 127 is set: the top 64 bits are the significand,
    // the low 64 the bits below it, already left-aligned. Below 2^127 the
    // magnitude keeps at least one leading zero, and shifting it out loses
    // nothing.
    const auto zeros = static_cast<std::uint32_t>(LeadingZeros128(magnitude));
    const Uint128 normalized = ShiftLeft(magnitude, zeros);
    const std::uint64_t increment = TiesToEvenIncrement(normalized.high, normalized.low);
    std::uint64_t significand = normalized.high + increment;
    auto exponent = TopBitIndex - static_cast<std::int32_t>(zeros);
    if (significand == 0) {  // carried out of the top bit: 2^64 = 1.0 x 2^(exponent + 1)
        significand = IntegerBit;
        ++exponent;
    }
    return ExtendedFromBits({negative, static_cast<std::uint16_t>(ExponentBias + exponent), significand});
}
