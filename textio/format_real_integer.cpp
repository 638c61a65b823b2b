// The formatter's steps in 128-bit integer arithmetic. A product of two
// 64-bit significands has 127 or 128 bits, a quotient 64 or 65 bits and an
// exact remainder; rounding looks at what lies below the 64 kept bits, with
// the one rule of the extended arithmetic (extended/round_nearest_even.h).
#include "textio/format_real_integer.h"

#include "extended/round_nearest_even.h"
#include "platform/fpu.h"

namespace textio {

using extended::ExponentBias;
using extended::ExtendedBits;
using extended::IntegerBit;
using extended::TiesToEvenIncrement;

namespace {

// 10^17 = 0x16345785D8A0000, 57 bits, shifted up to a full significand.
constexpr Magnitude TenToThe17{100000000000000000ULL << 7, 56};

Magnitude MagnitudeOf(const ExtendedBits& bits) {
    return {bits.significand, std::int64_t{bits.biasedExponent} - ExponentBias};
}

}  // namespace

#if defined(__SIZEOF_INT128__)

namespace {

__extension__ typedef unsigned __int128 Wide;

// Control word fields: the precision-exception mask, and precision and rounding.
constexpr std::uint16_t PrecisionMask = 0x0020;
constexpr std::uint16_t PrecisionAndRounding = 0x0F00;
constexpr std::uint16_t SixtyFourBitsToNearest = 0x0300;

// Adds the increment (0 or 1) in the last place; a carry out of the 64 bits
// leaves 1.0 x 2^(exponent + 1).
Magnitude Rounded(std::uint64_t kept, std::int64_t exponent, std::uint64_t increment) {
    const std::uint64_t sum = kept + increment;
    if (sum < kept) return {IntegerBit, exponent + 1};
    return {sum, exponent};
}

}  // namespace

bool IntegerStepsMatchTheFpu() {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    return (controlWord & PrecisionMask) != 0 && (controlWord & PrecisionAndRounding) == SixtyFourBitsToNearest;
}

Magnitude MultiplyMagnitudes(Magnitude a, Magnitude b) {
    const Wide product = Wide{a.significand} * b.significand;  // from 2^126 up to 2^128
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    // A product below 2^127 is read one bit further down, so that the kept
    // bits are its top 64 either way; both readings are formed, one chosen.
    const bool full = (high >> 63) != 0;
    const std::uint64_t kept = full ? high : (high << 1 | low >> 63);
    const std::uint64_t below = full ? low : low << 1;
    return Rounded(kept, a.exponent + b.exponent + (full ? 1 : 0), TiesToEvenIncrement(kept, below));
}

// A quotient of two 64-bit significands never lies exactly halfway between
// two 64-bit results: a / b = (2q + 1) / 2^65 (times a power of two) would
// need b to hold the factor 2^65. So there is no tie to break.
Magnitude DivideMagnitudes(Magnitude a, Magnitude b) {
    // Taking b out of a first (when a's significand is the larger) leaves a
    // division whose quotient fits 64 bits, the same kind every time.
    const std::uint64_t whole = a.significand >= b.significand ? 1 : 0;
    const std::uint64_t high = a.significand - (whole != 0 ? b.significand : 0);
    const Wide dividend = Wide{high} << 64;
    const auto fraction = static_cast<std::uint64_t>(dividend / b.significand);
    const auto remainder = static_cast<std::uint64_t>(dividend - Wide{fraction} * b.significand);
    // 65 quotient bits (whole = 1): the lowest says whether what lies below
    // is over one half. 64 bits: the remainder, compared with b / 2, says it.
    const std::uint64_t kept = whole != 0 ? (IntegerBit | fraction >> 1) : fraction;
    const std::uint64_t increment =
        whole != 0 ? (fraction & 1) : static_cast<std::uint64_t>(remainder > b.significand - remainder);
    return Rounded(kept, a.exponent - b.exponent - 1 + static_cast<std::int64_t>(whole), increment);
}

#else

// Without 128-bit integers the FPU runs every step; these are never called.
bool IntegerStepsMatchTheFpu() { return false; }
Magnitude MultiplyMagnitudes(Magnitude a, Magnitude) { return a; }
Magnitude DivideMagnitudes(Magnitude a, Magnitude) { return a; }

#endif

std::uint64_t RoundMagnitudeToInteger(Magnitude v) {
    if (v.exponent >= 63) return v.significand << (v.exponent - 63);
    if (v.exponent < -1) return 0;                                       // below one half
    if (v.exponent == -1) return TiesToEvenIncrement(0, v.significand);  // from one half up to 1
    const auto fractionBits = static_cast<unsigned>(63 - v.exponent);    // 1 to 63
    const std::uint64_t whole = v.significand >> fractionBits;
    return whole + TiesToEvenIncrement(whole, v.significand << (64 - fractionBits));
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
