// MPFR numbers for the differential tests, whose exact reference MPFR is:
// one that clears itself, and the exact value of an extended encoding.
#pragma once

#include <cstdint>

#include <mpfr.h>

namespace test_support {

class MpfrNumber {
public:
    explicit MpfrNumber(mpfr_prec_t precision = 64) { mpfr_init2(value_, precision); }
    ~MpfrNumber() { mpfr_clear(value_); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    mpfr_ptr Get() { return value_; }
    mpfr_srcptr Get() const { return value_; }

private:
    mpfr_t value_;
};

// out := the value of a finite encoding, exactly: 64 bits fit at 64 bits of
// precision. An exponent field of 0 (a denormal) has the scale of 1.
inline void SetExtendedValue(mpfr_ptr out, bool negative, std::uint16_t biasedExponent, std::uint64_t significand) {
    const long scale = static_cast<long>(biasedExponent == 0 ? 1 : biasedExponent) - 16383 - 63;
    mpfr_set_uj_2exp(out, significand, scale, MPFR_RNDN);
    if (negative) mpfr_neg(out, out, MPFR_RNDN);  // -0 too
}

}  // namespace test_support
