// The formatter's steps in 128-bit integer arithmetic. A product of two
// 64-bit significands has 127 or 128 bits, a quotient 64 or 65 bits and an
// exact remainder; rounding looks at what lies below the 64 kept bits.
#include "textio/format_real_integer.h"

#include "platform/fpu.h"

namespace textio {
namespace {

// Control word fields: the precision-exception mask, and precision and rounding.
constexpr std::uint16_t PrecisionMask = 0x0020;
constexpr std::uint16_t PrecisionAndRounding = 0x0F00;
constexpr std::uint16_t SixtyFourBitsToNearest = 0x0300;

// 10^17 = 0x16345785D8A0000, 57 bits, shifted up to a full significand.
constexpr Magnitude TenToThe17{100000000000000000ULL << 7, 56};

Magnitude MagnitudeOf(const ExtendedBits& bits) {
    return {bits.significand, std::int64_t{bits.biasedExponent} - ExtendedExponentBias};
}

}  // namespace

#if defined(__SIZEOF_INT128__)

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t IntegerBit = 0x8000000000000000U;

// Adds one unit in the last place when asked; a carry out of the 64 bits
// leaves 1.0 x 2^(exponent + 1).
Magnitude Rounded(std::uint64_t kept, std::int64_t exponent, bool up) {
    if (up && ++kept == 0) return {IntegerBit, exponent + 1};
    return {kept, exponent};
}

}  // namespace

bool IntegerStepsMatchTheUnit() {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    return (controlWord & PrecisionMask) != 0 && (controlWord & PrecisionAndRounding) == SixtyFourBitsToNearest;
}

Magnitude MultiplyMagnitudes(Magnitude a, Magnitude b) {
    const Wide product = Wide{a.significand} * b.significand;  // from 2^126 up to 2^128
    const int dropped = (product >> 127) != 0 ? 64 : 63;
    const auto kept = static_cast<std::uint64_t>(product >> dropped);
    const Wide rest = product & ((Wide{1} << dropped) - 1);
    const Wide half = Wide{1} << (dropped - 1);
    const bool up = rest > half || (rest == half && (kept & 1) != 0);
    return Rounded(kept, a.exponent + b.exponent + dropped - 63, up);
}

// A quotient of two 64-bit significands never lies exactly halfway between
// two 64-bit results: a / b = (2q + 1) / 2^65 (times a power of two) would
// need b to hold the factor 2^65. So there is no tie to break.
Magnitude DivideMagnitudes(Magnitude a, Magnitude b) {
    const Wide dividend = Wide{a.significand} << 64;
    const Wide quotient = dividend / b.significand;  // above 2^63, below 2^65
    if ((quotient >> 64) != 0) {
        // 65 bits: the lowest says whether what lies below is over one half.
        return Rounded(static_cast<std::uint64_t>(quotient >> 1), a.exponent - b.exponent, (quotient & 1) != 0);
    }
    // 64 bits: remainder / divisor lies below, compared with one half.
    const auto remainder = static_cast<std::uint64_t>(dividend - quotient * b.significand);
    return Rounded(static_cast<std::uint64_t>(quotient), a.exponent - b.exponent - 1,
                   remainder > b.significand - remainder);
}

#else

// Without 128-bit integers the unit runs every step; these are never called.
bool IntegerStepsMatchTheUnit() { return false; }
Magnitude MultiplyMagnitudes(Magnitude a, Magnitude) { return a; }
Magnitude DivideMagnitudes(Magnitude a, Magnitude) { return a; }

#endif

std::uint64_t RoundMagnitudeToInteger(Magnitude v) {
    if (v.exponent >= 63) return v.significand << (v.exponent - 63);
    if (v.exponent < -1) return 0;  // below one half
    const auto shift = static_cast<int>(63 - v.exponent);  // 1 to 64 fraction bits
    const std::uint64_t whole = shift == 64 ? 0 : v.significand >> shift;
    const std::uint64_t fraction = shift == 64 ? v.significand : v.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return whole + (fraction > half || (fraction == half && (whole & 1) != 0) ? 1 : 0);
}

bool FindDecimalExponentWithIntegers(Magnitude v, ScaledMagnitude& out) {
    out = {v, 0};
    for (;;) {
        // Far outside the estimate's range the table cannot serve anyway.
        if (out.scaled.exponent > 16384 || out.scaled.exponent < -16384) return false;
        const std::int32_t k = EstimateDecimalExponent(static_cast<std::int32_t>(out.scaled.exponent));
        if (k == 0) return true;
        if (k < 0 || k >= PowersOfTenLowCount) return false;
        // ScaleByPowerOfTen(v, -k) for k below 32 is one division by 10^k.
        out.scaled = DivideMagnitudes(out.scaled, MagnitudeOf(PowersOfTenLow[k]));
        out.exponent += k;
    }
}

std::uint64_t EighteenDigitsWithIntegers(Magnitude v) {
    return RoundMagnitudeToInteger(MultiplyMagnitudes(v, TenToThe17));
}

}  // namespace textio
