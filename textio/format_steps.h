// The formatter's numeric steps, written once over the arithmetic that runs
// them: the scaling by the table's powers of ten, the loop that takes the
// decimal exponent out, and round(v x 10^17). Two arithmetics run them:
// ExtendedSteps, the build's extended operations, and FieldSteps, the
// software form's exact steps and its one round-and-pack on the fields of
// normal values, which give the same bits without moving values between
// the FPU and memory (which costs more than the operations).
#pragma once

#include <cstdint>

#include "extended/exact_steps.h"
#include "extended/extended.h"
#include "extended/round_and_pack.h"
#include "platform/fpu.h"
#include "textio/format_real.h"

namespace textio {

// The value the steps carry, and the decimal exponent taken out of it.
template <typename Steps>
struct Scaled {
    typename Steps::Value scaled;
    std::int32_t exponent;
};

// v x 10^s for -5120 < s < 5120, rounded after each table step: at most
// three, low, mid, high. Their order and separate roundings are part of the
// formatter's digits.
template <typename Steps>
typename Steps::Value ScaleWith(Steps& steps, typename Steps::Value v, std::int32_t s) {
    if (s == 0) return v;
    const bool multiply = s > 0;
    const std::int32_t m = multiply ? s : -s;
    v = steps.Scale(v, PowersOfTenLow[m % 32], multiply);  // 10^0 for a multiple of 32: exact
    const std::int32_t mid = (m / 32) % 16;
    if (mid != 0) v = steps.Scale(v, PowersOfTenMid[mid - 1], multiply);
    const std::int32_t high = m / 512;
    if (high != 0) v = steps.Scale(v, PowersOfTenHigh[high - 1], multiply);
    return v;
}

// Scales a magnitude into [1, 16). The estimate lies just below log10 2, so
// one pass never takes a magnitude of 1 or more below 1; a second pass
// handles what one leaves at 16 or more (16383.5 -> 16.3835 -> 1.63835,
// exponent 4). `bits` are v's fields; the caller has ruled out infinities,
// NaNs and unnormals, so zero is the one value with both fields 0.
template <typename Steps>
Scaled<Steps> FindDecimalExponentWith(Steps& steps, typename Steps::Value v, const extended::ExtendedBits& bits) {
    Scaled<Steps> result{v, 0};
    if (bits.biasedExponent == 0 && bits.significand == 0) return result;
    std::int32_t e = bits.biasedExponent - extended::ExponentBias;
    for (;;) {
        const std::int32_t k = EstimateDecimalExponent(e);
        if (k == 0) return result;
        result.scaled = ScaleWith(steps, result.scaled, -k);
        result.exponent += k;
        e = steps.BinaryExponent(result.scaled);
    }
}

// The digits of t = round(v x 10^17), as GenerateDigits sets them.
void SpellDigits(std::uint64_t t, std::int32_t n, DigitString& d);

template <typename Steps>
void GenerateDigitsWith(Steps& steps, typename Steps::Value v, std::int32_t n, DigitString& d) {
    // v < 16 makes t < 1.6 x 10^18, well inside 64 bits.
    SpellDigits(steps.EighteenDigits(v), n, d);
}

inline constexpr std::int64_t TenToThe17 = 100000000000000000;

// The build's extended operations, under the loaded control word.
struct ExtendedSteps {
    using Value = extended::Extended;
    static Value Scale(Value v, const extended::ExtendedBits& power, bool multiply) {
        const Value factor = extended::ExtendedFromBits(power);
        return multiply ? extended::Multiply(v, factor) : extended::Divide(v, factor);
    }
    static std::int32_t BinaryExponent(Value v) { return extended::BitsOf(v).biasedExponent - extended::ExponentBias; }
    static std::uint64_t EighteenDigits(Value v) {
        const Value product = extended::Multiply(v, extended::ExtendedFromInt64(TenToThe17));
        return extended::IntegerToUint64(extended::RoundToInteger(product));
    }
};

// The same steps on the fields of positive normal values. Under a control
// word that rounds to nearest with a 64-bit significand and masks the
// precision exception, each gives exactly the bits of the extended
// operation, and none raises an unmasked exception as long as every result
// stays normal. A result that would not be normal spoils the run: the step
// gives 1 instead, which ends the loops, and the caller runs the steps
// again on the extended operations, which then raise what they raise.
class FieldSteps {
public:
    using Value = extended::soft::Normalized;

    // Whether the steps give the extended operations' bits for a positive
    // magnitude with these fields, under the loaded control word.
    static bool Apply(const extended::ExtendedBits& magnitude) {
        constexpr std::uint16_t PrecisionMask = 0x0020;
        constexpr std::uint16_t PrecisionAndRounding = 0x0F00;
        constexpr std::uint16_t SixtyFourBitsToNearest = 0x0300;
        if (magnitude.biasedExponent == 0) return false;  // zero or denormal
        const std::uint16_t controlWord = platform::LoadedFpuControlWord();
        return (controlWord & PrecisionMask) != 0 && (controlWord & PrecisionAndRounding) == SixtyFourBitsToNearest;
    }
    static Value ValueOf(const extended::ExtendedBits& bits) {
        return {false, bits.biasedExponent - extended::ExponentBias, bits.significand};
    }

    Value Scale(Value v, const extended::ExtendedBits& power, bool multiply) {
        const Value factor = ValueOf(power);
        return Kept(multiply ? extended::soft::ExactProduct(v, factor) : extended::soft::RoundableQuotient(v, factor));
    }
    static std::int32_t BinaryExponent(Value v) { return v.exponent; }
    std::uint64_t EighteenDigits(Value v) {
        constexpr Value Factor{false, 56, static_cast<std::uint64_t>(TenToThe17) << 7};  // 57 bits, shifted up
        const Value product = Kept(extended::soft::ExactProduct(v, Factor));
        if (product.exponent < -1) return 0;  // below one half
        return extended::soft::RoundToWhole(product).value;
    }
    bool Spoilt() const { return spoilt_; }

private:
    // Inlined by force: called from two steps, it is large enough that the
    // compiler keeps it out of line, and the call costs a share of a short
    // conversion.
    [[gnu::always_inline]] Value Kept(const extended::soft::Unrounded& exact) {
        const extended::soft::Packed packed = extended::soft::RoundAndPack(exact);
        if ((packed.conditions & ~extended::soft::ConditionInexact) != 0 || packed.bits.biasedExponent == 0) {
            spoilt_ = true;
            return {false, 0, extended::IntegerBit};
        }
        return ValueOf(packed.bits);
    }
    bool spoilt_ = false;
};

}  // namespace textio
