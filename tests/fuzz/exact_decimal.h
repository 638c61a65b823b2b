// Exact arithmetic for checking decimal texts against binary values:
// numbers of the form mantissa x 10^decimalExponent x 2^binaryExponent,
// compared exactly.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/support/big_natural.h"

namespace fuzz {

using test_support::BigNatural;

// mantissa x 10^decimalExponent x 2^binaryExponent.
struct ExactNumber {
    BigNatural mantissa;
    int decimalExponent = 0;
    int binaryExponent = 0;
};

// The mantissas of all the numbers brought to one common scale, so that
// integers compare and add as the numbers do.
inline std::vector<BigNatural> OnCommonScale(const std::vector<ExactNumber>& numbers) {
    int lowestDecimal = 0, lowestBinary = 0;
    for (const ExactNumber& n : numbers) {
        lowestDecimal = std::min(lowestDecimal, n.decimalExponent);
        lowestBinary = std::min(lowestBinary, n.binaryExponent);
    }
    std::vector<BigNatural> scaled;
    for (const ExactNumber& n : numbers) {
        BigNatural m = n.mantissa;
        m.MultiplyByPowerOfTen(n.decimalExponent - lowestDecimal);
        m.ShiftLeft(n.binaryExponent - lowestBinary);
        scaled.push_back(std::move(m));
    }
    return scaled;
}

// |a - b| <= tolerance1 + tolerance2, all non-negative.
inline bool WithinTolerance(const ExactNumber& a, const ExactNumber& b, const ExactNumber& tolerance1,
                            const ExactNumber& tolerance2) {
    std::vector<BigNatural> s = OnCommonScale({a, b, tolerance1, tolerance2});
    BigNatural difference = Compare(s[0], s[1]) >= 0 ? s[0] : s[1];
    difference.Subtract(Compare(s[0], s[1]) >= 0 ? s[1] : s[0]);
    BigNatural tolerance = s[2];
    tolerance.Add(s[3]);
    return Compare(difference, tolerance) <= 0;
}

}  // namespace fuzz
