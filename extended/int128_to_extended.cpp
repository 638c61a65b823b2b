// ExtendedFromInt128, one definition for both forms: it rounds and packs
// the fields with the one routine of every rounded result and raises no
// flag. The qualified name reaches the form's inline namespace.
#include "extended/extended.h"
#include "extended/round_and_pack.h"

namespace {
constexpr std::int32_t TopBitIndex = 127;  // of a Uint128
}  // namespace

extended::Extended extended::ExtendedFromInt128(Int128 value) {
    const bool negative = IsNegative128(value);
    const Uint128 magnitude = Magnitude128(value);
    if (magnitude.high == 0 && magnitude.low == 0) return ExtendedFromInt64(0);
    // Normalized so that bit 127 is set: the magnitude is normalized x
    // 2^-zeros. Below 2^127 the magnitude keeps at least one leading zero,
    // and shifting it out loses nothing.
    const auto zeros = static_cast<std::uint32_t>(LeadingZeros128(magnitude));
    const Uint128 normalized = ShiftLeft(magnitude, zeros);
    const auto exponent = TopBitIndex - static_cast<std::int32_t>(zeros);
    return ExtendedFromBits(soft::RoundAndPack({negative, exponent, normalized}).bits);
}
