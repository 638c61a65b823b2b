// An independent reference of FormatReal built on MPFR at a precision of 64
// bits with rounding to nearest, ties to even: the same conversion steps
// (scaling by the three tables of powers of ten, each step rounded; times
// 10^17; rounded to an integer; half-up at digit n), with the tables
// computed by MPFR from the exact powers, the digits derived with integer
// arithmetic and the text assembled on its own. The formatter's differential
// test and the exhaustive float32 sweep's self-check compare with it.
#pragma once

#include <cstdint>
#include <string>

#include "extended/extended.h"

namespace test_support {

// Both digit sources of one value, computed once for all its widths and decimals.
class FormatRealReference {
public:
    explicit FormatRealReference(const extended::ExtendedBits& bits);

    // The text FormatReal(value, width, decimals) gives.
    std::string Text(int width, int decimals) const;

private:
    bool negative_;
    bool special_ = false;
    bool nan_ = false;
    bool belowTen_ = false;
    long scaledExponent_ = 0;
    std::uint64_t scaledDigits_ = 0;
    std::uint64_t unscaledDigits_ = 0;
};

}  // namespace test_support
