// The MPFR reference of FormatReal (see format_real_reference.h).
#include "tests/support/format_real_reference.h"

#include <cstdio>

#include <gmp.h>
#include <mpfr.h>

#include "tests/support/mpfr_number.h"

namespace test_support {

namespace {

// An MPFR number at the precision of the extended format.
using Real = MpfrNumber;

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

}  // namespace

FormatRealReference::FormatRealReference(const extended::ExtendedBits& bits) : negative_(bits.negative) {
    special_ = bits.biasedExponent == extended::SpecialExponent;
    if (special_) {
        nan_ = (bits.significand << 1) != 0;
        return;
    }
    Real v;
    SetExtendedValue(v.Get(), false, bits.biasedExponent, bits.significand);

    Real scaled;
    mpfr_set(scaled.Get(), v.Get(), MPFR_RNDN);
    scaledExponent_ = ReferenceDecimalExponent(scaled);
    scaledDigits_ = ReferenceDigitsOf(scaled);
    // The fixed form leaves magnitudes below 10 unscaled.
    belowTen_ = mpfr_cmp_ui(v.Get(), 10) < 0;
    unscaledDigits_ = belowTen_ ? ReferenceDigitsOf(v) : scaledDigits_;
}

std::string FormatRealReference::Text(int width, int decimals) const {
    if (width < 0) width = 0;
    if (special_) return PadTo(width, nan_ ? "Nan" : negative_ ? "-Inf" : "+Inf");
    if (decimals < 0) return ReferenceExponentForm(scaledDigits_, scaledExponent_, negative_, width);
    if (decimals > 216) decimals = 216;
    if (belowTen_) return ReferenceFixedForm(unscaledDigits_, 0, negative_, width, decimals);
    if (scaledExponent_ > 35) return ReferenceExponentForm(scaledDigits_, scaledExponent_, negative_, width);
    return ReferenceFixedForm(scaledDigits_, scaledExponent_, negative_, width, decimals);
}

}  // namespace test_support
