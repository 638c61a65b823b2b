// IntegerToUint64, one definition for both forms: it reads only the encoded
// fields. The qualified name reaches the form's inline namespace.
#include "extended/extended.h"

std::uint64_t extended::IntegerToUint64(Extended integral) {
    // An integral value below 2^64 is its significand shifted right by
    // (63 - unbiased exponent); zero has exponent field 0.
    const ExtendedBits bits = BitsOf(integral);
    if (bits.biasedExponent == 0) return 0;
    const int shift = 63 - (bits.biasedExponent - ExponentBias);
    return shift >= 64 ? 0 : bits.significand >> shift;
}
