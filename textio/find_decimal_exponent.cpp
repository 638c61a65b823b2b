// FindDecimalExponent: scales a magnitude into [1, 16) by powers of ten.
// The estimate 19728/65536 lies just below log10 2, so one step never takes
// a magnitude of 1 or more below 1; a second pass handles what one step
// leaves at 16 or more (16383.5 -> 16.3835 -> 1.63835, K = 4).
#include "textio/format_real.h"

namespace textio {

using extended::BitsOf;
using extended::ExponentBias;
using extended::Extended;
using extended::ExtendedBits;

namespace {

std::int32_t BinaryExponent(const ExtendedBits& bits) { return bits.biasedExponent - ExponentBias; }

}  // namespace

// floor(e x 19728 / 65536); >> of a negative value rounds towards minus infinity.
std::int32_t EstimateDecimalExponent(std::int32_t binaryExponent) {
    constexpr std::int32_t Log10Of2Times65536 = 19728;
    return (binaryExponent * Log10Of2Times65536) >> 16;
}

ScaledReal FindDecimalExponent(Extended v) { return FindDecimalExponent(v, BitsOf(v)); }

ScaledReal FindDecimalExponent(Extended v, const ExtendedBits& bits) {
    ScaledReal result{v, 0};
    // Zero is the one value with both fields 0; the caller has ruled out
    // infinities, NaNs and unnormals, so the fields say it without a compare.
    if (bits.biasedExponent == 0 && bits.significand == 0) return result;
    std::int32_t e = BinaryExponent(bits);
    for (;;) {
        const std::int32_t k = EstimateDecimalExponent(e);
        if (k == 0) return result;
        result.scaled = ScaleByPowerOfTen(result.scaled, -k);
        result.exponent += k;
        e = BinaryExponent(BitsOf(result.scaled));
    }
}

}  // namespace textio
