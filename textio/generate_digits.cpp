// GenerateDigits: 18 digits from one multiplication by 10^17 and one rounding
// to an integer (both in extended), then half-up rounding of that digit
// string at digit n. Only D[n+1] is looked at, so a value a hair below a
// halfway point that the integer rounding lifts onto it rounds up.
#include <cstring>

#include "textio/format_real.h"

namespace textio {
namespace {

constexpr std::int64_t TenToThe17 = 100000000000000000;
constexpr std::uint64_t TenToThe18 = 1000000000000000000U;
constexpr std::uint32_t TenToThe9 = 1000000000U;
constexpr std::int32_t GeneratedDigits = 18;

// "00" to "99": the digits are spelled two at a time, in 32-bit arithmetic,
// since the spelling is a large share of one conversion.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The nine digits of a value below 10^9 into to[0] to to[8].
void SpellNineDigits(std::uint32_t value, char* to) {
    to[8] = static_cast<char>('0' + value % 10);
    value /= 10;
    for (std::int32_t i = 6; i >= 0; i -= 2) {
        std::memcpy(to + i, DigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
}

// The 18 digits of t < 10^18 into D[1] to D[18].
void SpellEighteenDigits(std::uint64_t t, DigitString& d) {
    SpellNineDigits(static_cast<std::uint32_t>(t / TenToThe9), d.digit + 1);
    SpellNineDigits(static_cast<std::uint32_t>(t % TenToThe9), d.digit + 1 + 9);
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
        if (n > GeneratedDigits) std::memset(d.digit + GeneratedDigits + 1, '0', static_cast<std::size_t>(n - GeneratedDigits));
        return;
    }
    if (d.digit[n + 1] >= '5') RoundUpAt(n, d);
}

}  // namespace textio
