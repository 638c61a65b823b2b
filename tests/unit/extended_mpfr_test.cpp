// The software extended arithmetic against MPFR, an independent reference
// that needs no x87: at 64-bit precision with the exponent range of
// the extended format (or of a double), subnormals emulated, rounding to
// nearest with ties to even. Operands are drawn as for the x87 comparison,
// without the NaNs and unsupported encodings whose handling is the x87's
// own convention rather than arithmetic.
//
// Values must agree bit for bit; of the flags, those the arithmetic
// decides: inexact, underflow (a tiny result, judged after rounding, that
// denormalizing made inexact), overflow and zero-divide, with every
// exception masked.
//
// SEGMENTS_MPFR_COUNT sets the operations per kind, SEGMENTS_DIFFERENTIAL_SEED
// the first seed.
#include <bit>
#include <cstdint>
#include <string>

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include "extended/soft_core.h"
#include "tests/support/differential.h"
#include "tests/support/extended_differential.h"
#include "tests/support/mpfr_number.h"

namespace extended::soft {
namespace {

using namespace test;
using Number = test_support::MpfrNumber;

constexpr std::uint8_t DecidedFlags = FlagInexact | FlagUnderflow | FlagOverflow | FlagZeroDivide;
constexpr long DenormalScale = -16445;  // the exponent of the smallest denormal

// A binary format in MPFR's terms: precision, and the exponent range with
// subnormals (MPFR writes x = m x 2^e with 1/2 <= m < 1).
struct Format {
    mpfr_prec_t precision;
    mpfr_exp_t subnormalMin;  // e of the smallest subnormal
    mpfr_exp_t normalMin;     // e of the smallest normal
    mpfr_exp_t max;           // e of the largest finite
};
constexpr Format ExtendedFormat{64, -16444, -16381, 16384};
constexpr Format DoubleFormat{53, -1073, -1021, 1024};

bool Finite(Extended x) {
    const unsigned field = x.signExponent & 0x7FFFU;
    return field != 0x7FFF && (field == 0 || (x.significand & IntegerBit) != 0);
}

void SetExtended(mpfr_ptr out, Extended x) {
    test_support::SetExtendedValue(out, (x.signExponent & 0x8000U) != 0,
                                   static_cast<std::uint16_t>(x.signExponent & 0x7FFFU), x.significand);
}

Extended GetExtended(mpfr_ptr x) {
    const std::uint16_t sign = mpfr_signbit(x) != 0 ? std::uint16_t{0x8000} : std::uint16_t{0};
    if (mpfr_inf_p(x)) return {IntegerBit, static_cast<std::uint16_t>(sign | 0x7FFF)};
    if (mpfr_zero_p(x)) return {0, sign};
    mpz_t integer;
    mpz_init(integer);
    const long scale = mpfr_get_z_2exp(integer, x);  // x = integer x 2^scale
    mpz_abs(integer, integer);
    // At 64 bits of precision the integer fits one 64-bit word, which
    // mpz_get_ui would cut to an unsigned long: 32 bits on 32-bit targets.
    std::uint64_t bits = 0;
    mpz_export(&bits, nullptr, -1, sizeof bits, 0, 0, integer);
    const auto length = static_cast<long>(mpz_sizeinbase(integer, 2));
    mpz_clear(integer);
    const long exponent = scale + length - 1;
    if (exponent >= -16382) {
        return {bits << (64 - length), static_cast<std::uint16_t>(sign | (exponent + 16383))};
    }
    // A denormal is a whole multiple of the smallest one; the integer may carry trailing zeros.
    if (scale >= DenormalScale) return {bits << (scale - DenormalScale), sign};
    return {bits >> (DenormalScale - scale), sign};
}

// Rounds `exact` into `format` as the standard does with subnormals, from a
// first rounding to the format's precision with an unbounded exponent
// (whose ternary value keeps the second rounding from being a double one).
// Returns the flags: tininess is judged on that first rounding.
std::uint8_t RoundInto(mpfr_ptr out, int ternary, const Format& format) {
    std::uint8_t flags = 0;
    const bool tiny = !mpfr_zero_p(out) && !mpfr_inf_p(out) && mpfr_get_exp(out) < format.normalMin;
    const mpfr_exp_t savedMin = mpfr_get_emin(), savedMax = mpfr_get_emax();
    mpfr_set_emin(format.subnormalMin);
    mpfr_set_emax(format.max);
    mpfr_clear_flags();
    ternary = mpfr_check_range(out, ternary, MPFR_RNDN);
    ternary = mpfr_subnormalize(out, ternary, MPFR_RNDN);
    if (mpfr_overflow_p()) flags |= FlagOverflow;
    mpfr_set_emin(savedMin);
    mpfr_set_emax(savedMax);
    if (ternary != 0) flags |= FlagInexact;
    if (tiny && ternary != 0) flags |= FlagUnderflow;
    return flags;
}

struct Reference {
    Extended value;
    std::uint8_t flags;
    bool defined;  // false for a NaN result, whose encoding is the x87's convention
};

using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

Reference ReferenceBinary(MpfrBinary operation, Extended a, Extended b) {
    Number x(64), y(64), result(ExtendedFormat.precision);
    SetExtended(x.Get(), a);
    SetExtended(y.Get(), b);
    mpfr_clear_flags();
    const int ternary = operation(result.Get(), x.Get(), y.Get(), MPFR_RNDN);
    if (mpfr_nan_p(result.Get())) return {{0, 0}, 0, false};
    const bool zeroDivide = mpfr_divby0_p();
    std::uint8_t flags = RoundInto(result.Get(), ternary, ExtendedFormat);
    if (zeroDivide) flags = FlagZeroDivide;
    return {GetExtended(result.Get()), flags, true};
}

// ----------------------------------------------------------------------------

std::uint64_t Count() { return test_support::NumberFromEnvironment("SEGMENTS_MPFR_COUNT", 1000000U); }

template <typename Describe>
void Compare(Mismatches& mismatches, const char* kind, Describe describe, const Reference& reference, Extended value,
             std::uint8_t flags) {
    if (reference.value.significand != value.significand || reference.value.signExponent != value.signExponent) {
        mismatches.Note(std::string(kind) + " " + describe() + ": MPFR " + Hex(reference.value) + ", software " +
                        Hex(value));
    }
    if (reference.flags != (flags & DecidedFlags)) {
        mismatches.Note(std::string(kind) + " " + describe() + ": MPFR flags " + std::to_string(reference.flags) +
                        ", software " + std::to_string(flags & DecidedFlags));
    }
}

using SoftBinary = Outcome (*)(Extended, Extended, std::uint16_t);

bool CheckBinary(const char* kind, Mismatches& mismatches, OperandPair x, MpfrBinary reference, SoftBinary soft) {
    if (!Finite(x.a) || !Finite(x.b)) return false;
    const Reference expected = ReferenceBinary(reference, x.a, x.b);
    if (!expected.defined) return false;
    const Outcome got = soft(x.a, x.b, AllMasked);
    Compare(
        mismatches, kind, [&] { return Hex(x.a) + " " + Hex(x.b); }, expected, got.value, got.flags);
    return true;
}

TEST(ExtendedAgainstMpfr, Multiply) {
    RunKind(1, Count(), [](Draw& draw, Mismatches& mismatches) {
        return CheckBinary("multiply", mismatches, MultiplyOperands(draw), mpfr_mul, MultiplyUnder);
    });
}

TEST(ExtendedAgainstMpfr, Divide) {
    RunKind(2, Count(), [](Draw& draw, Mismatches& mismatches) {
        return CheckBinary("divide", mismatches, DivideOperands(draw), mpfr_div, DivideUnder);
    });
}

TEST(ExtendedAgainstMpfr, Add) {
    RunKind(3, Count(), [](Draw& draw, Mismatches& mismatches) {
        return CheckBinary("add", mismatches, AddOperands(draw), mpfr_add, AddUnder);
    });
}

TEST(ExtendedAgainstMpfr, RoundToDouble) {
    RunKind(4, Count(), [](Draw& draw, Mismatches& mismatches) {
        const Extended a = ToDoubleOperand(draw);
        if (!Finite(a)) return false;
        Number x(64), result(DoubleFormat.precision);
        SetExtended(x.Get(), a);
        const int ternary = mpfr_set(result.Get(), x.Get(), MPFR_RNDN);
        const std::uint8_t flags = RoundInto(result.Get(), ternary, DoubleFormat);
        const double expected = mpfr_get_d(result.Get(), MPFR_RNDN);  // exact: already a double
        const DoubleOutcome got = ToDoubleUnder(a, AllMasked);
        if (std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(got.value)) {
            mismatches.Note("to double " + Hex(a) + ": MPFR " + std::to_string(expected) + ", software " +
                            std::to_string(got.value));
        }
        if (flags != (got.flags & DecidedFlags)) {
            mismatches.Note("to double " + Hex(a) + ": MPFR flags " + std::to_string(flags) + ", software " +
                            std::to_string(got.flags & DecidedFlags));
        }
        return true;
    });
}

TEST(ExtendedAgainstMpfr, RoundToInteger) {
    RunKind(5, Count(), [](Draw& draw, Mismatches& mismatches) {
        const Extended a = RoundToIntegerOperand(draw);
        if (!Finite(a)) return false;
        Number x(64), result(64);
        SetExtended(x.Get(), a);
        mpfr_rint(result.Get(), x.Get(), MPFR_RNDN);  // an integer below 2^64: exact in 64 bits
        const std::uint8_t flags = mpfr_equal_p(result.Get(), x.Get()) ? 0 : FlagInexact;
        const Outcome got = RoundToIntegerUnder(a, AllMasked);
        Compare(
            mismatches, "round to integer", [&] { return Hex(a); }, {GetExtended(result.Get()), flags, true}, got.value,
            got.flags);
        return true;
    });
}

TEST(ExtendedAgainstMpfr, FromInt64AndDouble) {
    RunKind(6, Count(), [](Draw& draw, Mismatches& mismatches) {
        Number x(64);
        const std::int64_t integer = test::Int64Operand(draw);
        mpfr_set_sj(x.Get(), integer, MPFR_RNDN);  // intmax_t: a long may have 32 bits
        const Outcome fromInteger = FromInt64Under(integer);
        Compare(
            mismatches, "from int64", [&] { return std::to_string(integer); }, {GetExtended(x.Get()), 0, true},
            fromInteger.value, fromInteger.flags);

        const std::uint64_t bits = test::DoubleOperandBits(draw);
        const auto value = std::bit_cast<double>(bits);
        if ((bits & 0x7FF0000000000000U) == 0x7FF0000000000000U) return true;  // NaNs and infinities
        mpfr_set_d(x.Get(), value, MPFR_RNDN);
        const Outcome fromDouble = FromDoubleUnder(value, AllMasked);
        Compare(
            mismatches, "from double", [&] { return std::to_string(bits); }, {GetExtended(x.Get()), 0, true},
            fromDouble.value, fromDouble.flags);
        return true;
    });
}

TEST(ExtendedAgainstMpfr, Comparisons) {
    RunKind(7, Count(), [](Draw& draw, Mismatches& mismatches) {
        const OperandPair pair = test::ComparisonOperands(draw);
        if (!Finite(pair.a) || !Finite(pair.b)) return false;
        Number x(64), y(64);
        SetExtended(x.Get(), pair.a);
        SetExtended(y.Get(), pair.b);
        const int order = mpfr_cmp(x.Get(), y.Get());
        const Ordering expected = order < 0 ? Ordering::Less : order == 0 ? Ordering::Equal : Ordering::Greater;
        if (CompareOrderedUnder(pair.a, pair.b, AllMasked).ordering != expected ||
            CompareQuietUnder(pair.a, pair.b, AllMasked).ordering != expected) {
            mismatches.Note("compare " + Hex(pair.a) + " " + Hex(pair.b) + ": MPFR " + std::to_string(order));
        }
        return true;
    });
}

}  // namespace
}  // namespace extended::soft
