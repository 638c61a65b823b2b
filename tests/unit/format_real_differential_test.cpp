// FormatReal against an independent reference built on MPFR at a precision
// of 64 bits with rounding to nearest, ties to even: the same conversion
// steps (scaling by the three tables of powers of ten, each step rounded;
// times 10^17; rounded to an integer; half-up at digit n), with the tables
// computed here by MPFR from the exact powers, the digits derived with
// integer arithmetic and the text assembled on its own.
//
// The values cover the whole double range: random bit patterns, values near
// decimal ties x.xxx5 at every position, near powers of ten, integers near
// 2^53, 2^63 and 2^64, the boundaries of the fixed form (1, 10, 16, 2^120),
// subnormals and the largest doubles, plus random extended values that no
// double gives. Each value is formatted with 0 to 20 decimals, with a random
// count up to 216 and a random width, and in the exponent form.
//
// SEGMENTS_DIFFERENTIAL_VALUES sets the count of values (default 1000000),
// SEGMENTS_DIFFERENTIAL_SEED the seed of the generator.
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "tests/support/differential.h"
#include "tests/support/mpfr_number.h"
#include "textio/format_real.h"

namespace {

using extended::Extended;
using extended::ExtendedBits;

// An MPFR number at the precision of the extended format.
using Real = test_support::MpfrNumber;

// 10^n rounded to 64 bits, for the scale exponents the tables hold.
class ReferenceTables {
public:
    ReferenceTables() {
        for (unsigned i = 0; i < 32; ++i) mpfr_ui_pow_ui(low_[i].Get(), 10, i, MPFR_RNDN);
        for (unsigned j = 1; j < 16; ++j) mpfr_ui_pow_ui(mid_[j].Get(), 10, 32UL * j, MPFR_RNDN);
        for (unsigned j = 1; j < 10; ++j) mpfr_ui_pow_ui(high_[j].Get(), 10, 512UL * j, MPFR_RNDN);
    }

    // v := v x 10^s, one rounding per table step: low, mid, high.
    void Scale(Real& v, long s) const {
        if (s == 0) return;
        const long m = s > 0 ? s : -s;
        Step(v, low_[m % 32], s > 0);
        if ((m / 32) % 16 != 0) Step(v, mid_[(m / 32) % 16], s > 0);
        if (m / 512 != 0) Step(v, high_[m / 512], s > 0);
    }

private:
    static void Step(Real& v, const Real& power, bool multiply) {
        if (multiply) {
            mpfr_mul(v.Get(), v.Get(), power.Get(), MPFR_RNDN);
        } else {
            mpfr_div(v.Get(), v.Get(), power.Get(), MPFR_RNDN);
        }
    }

    Real low_[32];
    Real mid_[16];
    Real high_[10];
};

const ReferenceTables& Tables() {
    static const ReferenceTables tables;
    return tables;
}

long FloorDiv(long numerator, long denominator) {
    long quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return quotient;
}

// Scales a positive v into [1, 16) and returns the decimal exponent taken out.
long ReferenceDecimalExponent(Real& v) {
    long exponent = 0;
    if (mpfr_zero_p(v.Get())) return 0;
    for (;;) {
        const long e = mpfr_get_exp(v.Get()) - 1;  // MPFR's significand lies in [1/2, 1)
        const long k = FloorDiv(e * 19728, 65536);
        if (k == 0) return exponent;
        Tables().Scale(v, -k);
        exponent += k;
    }
}

// The 19-digit integer D[0] D[1] ... D[18]: the carry digit and the 18 digits
// of v x 10^17 rounded, both steps to nearest with ties to even.
std::uint64_t ReferenceDigitsOf(const Real& v) {
    Real p;
    mpfr_set_uj(p.Get(), 100000000000000000U, MPFR_RNDN);
    mpfr_mul(p.Get(), v.Get(), p.Get(), MPFR_RNDN);
    mpfr_rint(p.Get(), p.Get(), MPFR_RNDN);
    return mpfr_get_uj(p.Get(), MPFR_RNDN);
}

std::string ZeroPadded(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return text;
}

std::uint64_t PowerOfTen(int n) {
    std::uint64_t power = 1;
    while (n-- > 0) power *= 10;
    return power;
}

// D[0] to D[n], with half-up rounding at digit n when n is below 18.
std::string ReferenceDigitString(std::uint64_t all19, int n) {
    if (n >= 18) return ZeroPadded(all19, 19) + std::string(static_cast<std::size_t>(n - 18), '0');
    const std::uint64_t dropped = PowerOfTen(18 - n);
    const std::uint64_t nextDigit = all19 / (dropped / 10) % 10;
    const std::uint64_t kept = all19 / dropped + (nextDigit >= 5 ? 1 : 0);
    return ZeroPadded(kept, n + 1);
}

std::string PadTo(int width, const std::string& text) {
    if (width > 255) width = 255;
    const int spaces = width - static_cast<int>(text.size());
    return spaces > 0 ? std::string(static_cast<std::size_t>(spaces), ' ') + text : text;
}

std::string ReferenceExponentForm(std::uint64_t all19, long k, bool negative, int width) {
    int n = (width > 255 ? 255 : width) - 8;
    if (n < 2) n = 2;
    if (n > 18) n = 18;
    const std::string d = ReferenceDigitString(all19, n);
    std::string shown = d.substr(1);
    if (d[0] == '1') {
        k += 1;
        shown = d.substr(0, static_cast<std::size_t>(n));
    }
    char exponent[24];
    std::snprintf(exponent, sizeof exponent, "%c%04ld", k >= 0 ? '+' : '-', k >= 0 ? k : -k);
    return PadTo(width, std::string(negative ? "-" : " ") + shown[0] + "." + shown.substr(1) + "E" + exponent);
}

std::string ReferenceFixedForm(std::uint64_t all19, long k, bool negative, int width, int decimals) {
    const int intDigits = static_cast<int>(k) + 1;
    const std::string d = ReferenceDigitString(all19, intDigits + decimals);
    // With a carry the integer part is one digit longer and starts at D[0].
    const std::string shown = d[0] == '1' ? d : d.substr(1);
    const auto integerLength = static_cast<std::size_t>(intDigits) + (d[0] == '1' ? 1U : 0U);
    std::string text = (negative ? "-" : "") + shown.substr(0, integerLength);
    if (decimals > 0) text += "." + shown.substr(integerLength, static_cast<std::size_t>(decimals));
    return PadTo(width, text);
}

// Both digit sources of one value, computed once for all its decimals.
class Reference {
public:
    explicit Reference(const ExtendedBits& bits) : negative_(bits.negative) {
        special_ = bits.biasedExponent == extended::SpecialExponent;
        if (special_) {
            nan_ = (bits.significand << 1) != 0;
            return;
        }
        Real v;
        test_support::SetExtendedValue(v.Get(), false, bits.biasedExponent, bits.significand);

        Real scaled;
        mpfr_set(scaled.Get(), v.Get(), MPFR_RNDN);
        scaledExponent_ = ReferenceDecimalExponent(scaled);
        scaledDigits_ = ReferenceDigitsOf(scaled);
        // The fixed form leaves magnitudes below 10 unscaled.
        belowTen_ = mpfr_cmp_ui(v.Get(), 10) < 0;
        unscaledDigits_ = belowTen_ ? ReferenceDigitsOf(v) : scaledDigits_;
    }

    std::string Text(int width, int decimals) const {
        if (width < 0) width = 0;
        if (special_) return PadTo(width, nan_ ? "Nan" : negative_ ? "-Inf" : "+Inf");
        if (decimals < 0) return ReferenceExponentForm(scaledDigits_, scaledExponent_, negative_, width);
        if (decimals > 216) decimals = 216;
        if (belowTen_) return ReferenceFixedForm(unscaledDigits_, 0, negative_, width, decimals);
        if (scaledExponent_ > 35) return ReferenceExponentForm(scaledDigits_, scaledExponent_, negative_, width);
        return ReferenceFixedForm(scaledDigits_, scaledExponent_, negative_, width, decimals);
    }

private:
    bool negative_;
    bool special_ = false;
    bool nan_ = false;
    bool belowTen_ = false;
    long scaledExponent_ = 0;
    std::uint64_t scaledDigits_ = 0;
    std::uint64_t unscaledDigits_ = 0;
};

// ---- the values ---------------------------------------------------------

// Moves a finite double by a few units in the last place either way.
double Nudge(double value, int units) {
    for (; units > 0; --units) value = std::nextafter(value, HUGE_VAL);
    for (; units < 0; ++units) value = std::nextafter(value, -HUGE_VAL);
    return value;
}

class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed) : random_(seed) {}

    // A value of one of the kinds, in turn, as extended bits.
    ExtendedBits Next(std::uint64_t index) {
        switch (index % 8) {
            case 0: return Widen(std::bit_cast<double>(random_()));
            case 1: return Widen(NearDecimalTie());
            case 2: return Widen(NearPowerOfTen());
            case 3: return Widen(NearIntegerBoundary());
            case 4: return Widen(TinyOrHuge());
            case 5: return Widen(NearFormBoundary());
            case 6: return Widen(std::bit_cast<double>(random_()));
            default: return ExtendedOnly();
        }
    }

private:
    std::uint64_t Below(std::uint64_t bound) { return random_() % bound; }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low) + 1)); }
    double Signed(double value) { return (random_() & 1U) != 0 ? -value : value; }

    static ExtendedBits Widen(double value) { return extended::BitsOf(extended::ExtendedFromDouble(value)); }

    // "I.FFF5" with the 5 at a random decimal position, up to 19 decimals,
    // read as the nearest double and moved by up to 2 units.
    double NearDecimalTie() {
        const int integerDigits = Between(0, 12);
        const int decimals = Between(0, 19);
        std::string text;
        for (int i = 0; i < integerDigits; ++i) text += static_cast<char>('0' + Below(10));
        if (text.empty()) text = "0";
        text += ".";
        for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + Below(10));
        text += "5";
        return Signed(Nudge(std::strtod(text.c_str(), nullptr), Between(-2, 2)));
    }

    // 10^k, or 9.99...95 x 10^k, for k over the whole range.
    double NearPowerOfTen() {
        char text[48];
        const int k = Between(-325, 308);
        if ((random_() & 1U) != 0) {
            std::snprintf(text, sizeof text, "1e%d", k);
        } else {
            std::snprintf(text, sizeof text, "9.%.*s5e%d", Between(0, 17), "99999999999999999", k);
        }
        const double value = std::strtod(text, nullptr);
        if (!std::isfinite(value) || value == 0) return Signed(1.0);
        return Signed(Nudge(value, Between(-3, 3)));
    }

    double NearIntegerBoundary() {
        static const double boundaries[] = {0x1p53, 0x1p63, 0x1p64, 1e18, 1e17, 1e19};
        const double boundary = boundaries[Below(6)];
        if ((random_() & 3U) == 0) return Signed(static_cast<double>(random_() >> Below(64)));
        return Signed(Nudge(boundary, Between(-40, 40)));
    }

    double TinyOrHuge() {
        switch (Below(4)) {
            case 0: return Signed(std::bit_cast<double>(random_() & 0x000FFFFFFFFFFFFFU));  // subnormal
            case 1: return Signed(Nudge(DBL_MIN, Between(-5, 5)));
            case 2: return Signed(Nudge(DBL_MAX, -Between(0, 20)));
            default:
                return Signed(std::ldexp(1.0 + static_cast<double>(Below(1U << 20)) / 0x1p20,
                                         (random_() & 1U) != 0 ? Between(900, 1023) : -Between(900, 1074)));
        }
    }

    // Where the form or the scaling changes: 1, 10, 16, 2^120, 10^36.
    double NearFormBoundary() {
        static const double boundaries[] = {1.0, 10.0, 16.0, 0x1p120, 1e36, 1e35, 0.1};
        return Signed(Nudge(boundaries[Below(7)], Between(-6, 6)));
    }

    // Normal extended values with a full 64-bit significand and any exponent.
    ExtendedBits ExtendedOnly() {
        const bool negative = (random_() & 1U) != 0;
        const auto exponent = static_cast<std::uint16_t>(1 + Below(32766));
        return {negative, exponent, random_() | 0x8000000000000000U};
    }

    std::mt19937_64 random_;
};

std::string Describe(const ExtendedBits& bits, int width, int decimals) {
    char text[160];
    std::snprintf(text, sizeof text, "sign %d exponent %u significand 0x%016llX width %d decimals %d",
                  bits.negative ? 1 : 0, static_cast<unsigned>(bits.biasedExponent),
                  static_cast<unsigned long long>(bits.significand), width, decimals);
    return text;
}

TEST(FormatRealDifferential, MatchesTheExactReferenceOverTheWholeRange) {
    const std::uint64_t count = test_support::NumberFromEnvironment("SEGMENTS_DIFFERENTIAL_VALUES", 1000000);
    const std::uint64_t seed = test_support::DifferentialSeed();
    ValueSource values(seed);
    std::mt19937_64 shapes(seed ^ 0x5DEECE66DU);

    std::uint64_t compared = 0;
    test_support::Mismatches mismatches(10);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < count; ++i) {
        const ExtendedBits bits = values.Next(i);
        const Reference reference(bits);
        const Extended value = extended::ExtendedFromBits(bits);

        auto check = [&](int width, int decimals) {
            textio::RealText out;
            textio::FormatReal(value, width, decimals, out);
            ++compared;
            const std::string got(out.text, out.length);
            const std::string want = reference.Text(width, decimals);
            if (got == want) return;
            std::string what = Describe(bits, width, decimals);
            what.append("\n  got  \"").append(got).append("\"\n  want \"").append(want).append("\"");
            mismatches.Note(what);
        };
        for (int decimals = 0; decimals <= 20; ++decimals) check(0, decimals);
        check(static_cast<int>(shapes() % 31), -1 - static_cast<int>(shapes() % 5));
        check(static_cast<int>(shapes() % 300), static_cast<int>(shapes() % 240));
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("compared %llu texts of %llu values in %.1f s (seed %llu)\n", static_cast<unsigned long long>(compared),
                static_cast<unsigned long long>(count), seconds.count(), static_cast<unsigned long long>(seed));
    EXPECT_EQ(mismatches.Count(), 0U);
}

// The reference itself, on rows whose texts are known independently.
TEST(FormatRealDifferential, ReferenceAgreesWithKnownTexts) {
    struct Row {
        double value;
        int width;
        int decimals;
        const char* text;
    };
    const Row rows[] = {
        {0.0625, 0, 3, "0.063"},
        {0.1235, 0, 3, "0.124"},
        {1.0005, 0, 3, "1.000"},
        {-0.0, 0, 3, "-0.000"},
        {9.9996, 0, 3, "10.000"},
        {16383.5, 0, 3, "16383.500"},
        {0x1p63, 0, 3, "9223372036854775810.000"},
        {0x1p120, 0, 3, " 1.3E+0036"},
        {129.0, 10, -1, " 1.3E+0002"},
        {1.0 / 3.0, 0, 20, "0.33333333333333331000"},
    };
    for (const Row& row : rows) {
        const Reference reference(extended::BitsOf(extended::ExtendedFromDouble(row.value)));
        EXPECT_EQ(reference.Text(row.width, row.decimals), row.text) << row.value;
    }
}

}  // namespace
