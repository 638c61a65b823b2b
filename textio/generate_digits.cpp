// GenerateDigits: 18 digits from one multiplication by 10^17 and one rounding
// to an integer (both in extended), then half-up rounding of that digit
// string at digit n. Only D[n+1] is looked at, so a value a hair below a
// halfway point that the integer rounding lifts onto it rounds up.
#include "textio/format_real.h"

namespace textio {
namespace {

constexpr std::int64_t TenToThe17 = 100000000000000000;
constexpr std::uint64_t TenToThe18 = 1000000000000000000U;
constexpr std::int32_t GeneratedDigits = 18;

void SpellEighteenDigits(std::uint64_t t, DigitString& d) {
    for (std::int32_t i = GeneratedDigits; i >= 1; --i) {
        d.digit[i] = static_cast<char>('0' + t % 10);
        t /= 10;
    }
}

// Adds 1 at digit n; a digit that passes 9 becomes 0 and carries left, at
// most into the carry digit D[0], which is "0" whenever a carry can reach it.
void RoundUpAt(std::int32_t n, DigitString& d) {
    for (std::int32_t i = n;; --i) {
        if (d.digit[i] != '9') {
            d.digit[i] = static_cast<char>(d.digit[i] + 1);
            return;
        }
        d.digit[i] = '0';
    }
}

}  // namespace

void GenerateDigits(Extended v, std::int32_t n, DigitString& d) {
    const Extended p = Multiply(v, ExtendedFromInt64(TenToThe17));
    // v < 16 makes t < 1.6 x 10^18, well inside 64 bits.
    std::uint64_t t = IntegerToUint64(RoundToInteger(p));
    d.digit[0] = '0';
    if (t >= TenToThe18) {
        d.digit[0] = '1';
        t -= TenToThe18;
    }
    SpellEighteenDigits(t, d);
    if (n >= GeneratedDigits) {
        for (std::int32_t i = GeneratedDigits + 1; i <= n; ++i) d.digit[i] = '0';
        return;
    }
    if (d.digit[n + 1] >= '5') RoundUpAt(n, d);
}

}  // namespace textio
