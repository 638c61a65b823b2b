// WideInteger arithmetic on 64-bit halves.
#include "app/wide_integer.h"

#include <bit>

#include "extended/uint128.h"

namespace app {
namespace {

constexpr std::uint64_t SignBit = 0x8000000000000000U;

bool IsNegative(WideInteger value) { return (value.high & SignBit) != 0; }

WideInteger Negate(WideInteger value) {
    const std::uint64_t low = ~value.low + 1;
    const std::uint64_t high = ~value.high + (low == 0 ? 1 : 0);
    return {high, low};
}

std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The full 128-bit product of two 64-bit unsigned values.
WideInteger MultiplyUnsigned(std::uint64_t a, std::uint64_t b) {
    const extended::Uint128 product = extended::wide::MultiplyFull(a, b);
    return {product.high, product.low};
}

// The position of the highest set bit of a non-zero value.
int LeadingBitIndex(std::uint64_t value) { return 63 - std::countl_zero(value); }

}  // namespace

WideInteger WideFromInt64(std::int64_t value) {
    const auto low = static_cast<std::uint64_t>(value);
    return {value < 0 ? ~std::uint64_t{0} : 0, low};
}

WideInteger WideSubtract(WideInteger a, WideInteger b) {
    const std::uint64_t low = a.low - b.low;
    const std::uint64_t high = a.high - b.high - (a.low < b.low ? 1 : 0);
    return {high, low};
}

WideInteger WideMultiply(std::int64_t a, std::int64_t b) {
    const WideInteger product = MultiplyUnsigned(Magnitude(a), Magnitude(b));
    return (a < 0) != (b < 0) ? Negate(product) : product;
}

int WideSign(WideInteger value) {
    if (IsNegative(value)) return -1;
    return value.high == 0 && value.low == 0 ? 0 : 1;
}

int WideCompare(WideInteger a, WideInteger b) {
    if (IsNegative(a) != IsNegative(b)) return IsNegative(a) ? -1 : 1;
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return 0;
}

extended::Extended WideToExtended(WideInteger value) {
    const bool negative = IsNegative(value);
    const WideInteger magnitude = negative ? Negate(value) : value;
    if (magnitude.high == 0 && magnitude.low == 0) return extended::ExtendedFromInt64(0);
    if (magnitude.high == 0) {
        const int lead = LeadingBitIndex(magnitude.low);
        return extended::ExtendedFromBits(
            {negative, static_cast<std::uint16_t>(extended::ExponentBias + lead), magnitude.low << (63 - lead)});
    }
    // More than 64 significant bits: keep the top 64 and round the rest to
    // nearest, ties to even. Here the magnitude is below 2^127, so shift < 64.
    const int shift = LeadingBitIndex(magnitude.high) + 1;
    std::uint64_t significand = (magnitude.high << (64 - shift)) | (magnitude.low >> shift);
    const std::uint64_t dropped = magnitude.low << (64 - shift);  // the bits below the significand, left-aligned
    int exponent = 63 + shift;
    const bool above = dropped > SignBit;
    const bool tie = dropped == SignBit;
    if (above || (tie && (significand & 1) != 0)) {
        significand += 1;
        if (significand == 0) {  // carried out of the top bit: 2^64 = 1.0 x 2^(exponent + 1)
            significand = SignBit;
            exponent += 1;
        }
    }
    return extended::ExtendedFromBits(
        {negative, static_cast<std::uint16_t>(extended::ExponentBias + exponent), significand});
}

}  // namespace app
