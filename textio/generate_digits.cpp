// GenerateDigits: 18 digits from one multiplication by 10^17 and one rounding
// to an integer (both rounded as in extended), then half-up rounding of that digit
// string at digit n. Only D[n+1] is looked at, so a value a hair below a
// halfway point that the integer rounding lifts onto it rounds up.
#include <bit>
#include <cstdint>
#include <cstring>

#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

namespace {

constexpr std::uint64_t TenToThe18 = 1000000000000000000U;

// "00" to "99": the digits are spelled two at a time, since the spelling is
// a large share of one conversion.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits, "00" to "99", as the two bytes of a 16-bit word.
std::uint64_t DigitPair(std::uint32_t value) {
    std::uint16_t pair = 0;
    std::memcpy(&pair, DigitPairs + std::size_t{2} * value, 2);
    return pair;
}

// The eight digits of v < 10^8 as a 64-bit word whose bytes, in memory
// order, are the digits: four pairs from independent divisions by constants,
// put together in a register and stored at once. Inline, as are its callers
// here: the conversion is short enough for calls to count.
inline std::uint64_t EightDigits(std::uint32_t v) {
    const std::uint32_t high = v / 10000;
    const std::uint32_t low = v % 10000;
    const std::uint64_t p0 = DigitPair(high / 100), p1 = DigitPair(high % 100);
    const std::uint64_t p2 = DigitPair(low / 100), p3 = DigitPair(low % 100);
    constexpr int PairBits = 16;
    if constexpr (std::endian::native == std::endian::little) {
        return p0 | p1 << PairBits | p2 << (2 * PairBits) | p3 << (3 * PairBits);
    }
    return p0 << (3 * PairBits) | p1 << (2 * PairBits) | p2 << PairBits | p3;
}

// The `count` (1 to 8) digits of v < 10^count into to[0] onwards. Eight bytes
// are written: after the digits come zero bytes, up to to[7].
inline void SpellShortDigits(std::uint32_t v, std::int32_t count, char* to) {
    // The leading zeros of the eight are shifted out.
    const auto zeros = static_cast<unsigned>(8 * (8 - count));
    std::uint64_t digits = EightDigits(v);
    if constexpr (std::endian::native == std::endian::little) {
        digits >>= zeros;
    } else {
        digits <<= zeros;
    }
    std::memcpy(to, &digits, 8);
}

// The last `count` (1 to 18) digits of value, leading zeros included, into
// to[0] to to[count - 1], in blocks of eight from the right. The leftmost
// block, which may be shorter and writes past its end, goes first.
void SpellLastDigits(std::uint64_t value, std::int32_t count, char* to) {
    constexpr std::uint64_t TenToThe8 = 100000000U;
    if (count <= 8) return SpellShortDigits(static_cast<std::uint32_t>(value), count, to);
    SpellLastDigits(value / TenToThe8, count - 8, to);
    const std::uint64_t low = EightDigits(static_cast<std::uint32_t>(value % TenToThe8));
    std::memcpy(to + count - 8, &low, 8);
}

// The 18 digits of t < 10^18 into D[1] to D[18].
void SpellEighteenDigits(std::uint64_t t, DigitString& d) { SpellLastDigits(t, GeneratedDigits, d.digit + 1); }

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

void SpellDigits(std::uint64_t t, std::int32_t n, DigitString& d) {
    d.digit[0] = '0';
    if (t >= TenToThe18) {
        d.digit[0] = '1';
        t -= TenToThe18;
    }
    SpellEighteenDigits(t, d);
    if (n >= GeneratedDigits) {
        if (n > GeneratedDigits) {
            std::memset(d.digit + GeneratedDigits + 1, '0', static_cast<std::size_t>(n - GeneratedDigits));
        }
        return;
    }
    if (d.digit[n + 1] >= '5') RoundUpAt(n, d);
}

void GenerateDigits(extended::Extended v, std::int32_t n, DigitString& d) {
    ExtendedSteps steps;
    GenerateDigitsWith(steps, v, n, d);
}

}  // namespace textio
