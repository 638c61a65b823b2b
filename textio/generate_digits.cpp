// GenerateDigits: 18 digits from one multiplication by 10^17 and one rounding
// to an integer (both rounded as in extended), then half-up rounding of that digit
// string at digit n. Only D[n+1] is looked at, so a value a hair below a
// halfway point that the integer rounding lifts onto it rounds up. The
// rounding is done on the integer, and only the digits up to D[n] are spelled.
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

namespace {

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

// The last `count` (1 to 19) digits of value, leading zeros included, into
// to[0] to to[count - 1], in blocks of eight from the right. The leftmost
// block, which may be shorter and writes past its end, is stored first.
inline void SpellLastDigits(std::uint64_t value, std::int32_t count, char* to) {
    constexpr std::uint64_t TenToThe8 = 100000000U;
    constexpr std::int32_t MostFullBlocks = 2;
    std::uint64_t blocks[MostFullBlocks];
    std::int32_t full = 0;
    for (; count > 8; count -= 8) {
        blocks[full++] = EightDigits(static_cast<std::uint32_t>(value % TenToThe8));
        value /= TenToThe8;
    }
    SpellShortDigits(static_cast<std::uint32_t>(value), count, to);
    for (to += count; full > 0; to += 8) std::memcpy(to, &blocks[--full], 8);
}

// 10^i for i = 0 to 17: the place values of D[18] up to D[1].
constexpr auto PlaceValues = [] {
    std::array<std::uint64_t, GeneratedDigits> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

}  // namespace

void SpellDigits(std::uint64_t t, std::int32_t n, DigitString& d) {
    // t < 1.6 x 10^18: D[0] to D[18] are t's 19 digits, D[0] the carry digit.
    if (n >= GeneratedDigits) {
        SpellLastDigits(t, GeneratedDigits + 1, d.digit);
        if (n > GeneratedDigits) {
            std::memset(d.digit + GeneratedDigits + 1, '0', static_cast<std::size_t>(n - GeneratedDigits));
        }
        return;
    }
    assert(n >= 0);
    // Half up at digit n, looking at D[n+1] alone: D[0] to D[n + 1] as one
    // number, its last digit dropped, plus one when that digit is 5 or more.
    // The addition carries as far left as it must, at most into D[0]: the
    // rounded number is below 1.6 x 10^n + 1, so it still has n + 1 digits.
    // Only those are spelled.
    const std::uint64_t throughNext = t / PlaceValues[static_cast<std::size_t>(GeneratedDigits - 1 - n)];
    const std::uint64_t shown = throughNext / 10 + (throughNext % 10 >= 5 ? 1 : 0);
    SpellLastDigits(shown, n + 1, d.digit);
}

void GenerateDigits(extended::Extended v, std::int32_t n, DigitString& d) {
    ExtendedSteps steps;
    GenerateDigitsWith(steps, v, n, d);
}

}  // namespace textio
