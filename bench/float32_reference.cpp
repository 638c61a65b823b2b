// The exact reference of FormatReal(x, 0, 3) for float32 values. A float32
// is m x 2^q with m below 2^24 and q from -149 to 104; the magnitudes reach
// 2^128, so every scaling pass divides by 10^k with k at most 38, which the
// powers 10^1 to 10^31 and 10^32 cover, and every exact intermediate fits
// 128 bits.
#include "bench/float32_reference.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace exhaustive {

namespace {

__extension__ typedef unsigned __int128 Wide;

// significand x 2^exponent, exactly.
struct Dyadic {
    Wide significand;
    int exponent;
};

constexpr int KeptBits = 64;

constexpr int BitLength(Wide n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// (quotient + remainder / divisor) x 2^exponent to 64 significant bits,
// nearest, ties to even. A nonzero remainder comes with a quotient of at
// least 64 bits, so that the remainder lies wholly below the kept bits.
constexpr Dyadic Rounded(Wide quotient, Wide remainder, Wide divisor, int exponent) {
    const int length = BitLength(quotient);
    if (length < KeptBits || (length == KeptBits && remainder == 0)) return {quotient, exponent};
    const int shift = length - KeptBits;
    const Wide kept = quotient >> shift;
    bool up = false;
    if (shift == 0) {
        // What lies below is remainder / divisor, compared with one half.
        up = 2 * remainder > divisor || (2 * remainder == divisor && (kept & 1) != 0);
    } else {
        const Wide below = quotient & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        up = below > half || (below == half && (remainder != 0 || (kept & 1) != 0));
    }
    const Wide result = kept + (up ? 1 : 0);
    // Rounding 2^64 - 1 up gives 2^64: one bit more, 2^63 x 2.
    if (BitLength(result) > KeptBits) return {result >> 1, exponent + shift + 1};
    return {result, exponent + shift};
}

constexpr Dyadic Exact(Wide n) { return Rounded(n, 0, 1, 0); }

Dyadic Multiply(Dyadic a, Dyadic b) { return Rounded(a.significand * b.significand, 0, 1, a.exponent + b.exponent); }

// a / b: a's significand moved to the top of 64 bits and 64 more below it,
// so that the quotient by a divisor below 2^64 has 64 bits or more.
Dyadic Divide(Dyadic a, Dyadic b) {
    const int shift = KeptBits - BitLength(a.significand);
    const Wide numerator = (a.significand << shift) << KeptBits;
    return Rounded(numerator / b.significand, numerator % b.significand, b.significand,
                   a.exponent - shift - KeptBits - b.exponent);
}

constexpr Wide TenTo(int n) {
    Wide power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return power;
}

// 10^i, i = 0 to 31, rounded to 64 bits (exact up to 10^27), and 10^32.
constexpr int LowPowers = 32;
constexpr std::array<Dyadic, LowPowers> LowPowersOfTen = [] {
    std::array<Dyadic, LowPowers> table{};
    for (int i = 0; i < LowPowers; ++i) table[static_cast<std::size_t>(i)] = Exact(TenTo(i));
    return table;
}();
constexpr Dyadic TenTo32 = Exact(TenTo(32));
constexpr Dyadic TenTo17 = Exact(TenTo(17));

void Unreachable(const char* what) {
    std::fprintf(stderr, "float32 reference: %s\n", what);
    std::abort();
}

// v x 10^s: the low power first, then 10^32, each step rounded.
Dyadic ScaleByPowerOfTen(Dyadic v, int s) {
    const int m = s < 0 ? -s : s;
    if (m >= 2 * LowPowers) Unreachable("a scale beyond 10^63 needs powers this reference does not hold");
    auto step = [s](Dyadic x, Dyadic power) { return s > 0 ? Multiply(x, power) : Divide(x, power); };
    if (m % LowPowers != 0) v = step(v, LowPowersOfTen[static_cast<std::size_t>(m % LowPowers)]);
    if (m >= LowPowers) v = step(v, TenTo32);
    return v;
}

int FloorDivide(int numerator, int denominator) {
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// Brings a magnitude of 10 or more into [1, 16); returns the decimal exponent taken out.
int TakeOutDecimalExponent(Dyadic& v) {
    int exponent = 0;
    for (;;) {
        const int binaryExponent = BitLength(v.significand) - 1 + v.exponent;
        const int k = FloorDivide(binaryExponent * 19728, 65536);
        if (k == 0) return exponent;
        v = ScaleByPowerOfTen(v, -k);
        exponent += k;
    }
}

std::uint64_t RoundToInteger(Dyadic v) {
    if (v.exponent >= 0) {
        if (BitLength(v.significand) + v.exponent > KeptBits) Unreachable("an integer of more than 64 bits");
        return static_cast<std::uint64_t>(v.significand << v.exponent);
    }
    const int shift = -v.exponent;
    if (shift > KeptBits) return 0;  // below 2^64 x 2^-65, one half
    const Wide kept = v.significand >> shift;
    const Wide below = v.significand & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    const bool up = below > half || (below == half && (kept & 1) != 0);
    return static_cast<std::uint64_t>(kept) + (up ? 1 : 0);
}

constexpr int DigitCount = 18;
constexpr std::uint64_t TenTo18 = 1000000000000000000U;

// D[0] the carry digit, D[1] to D[18] the digits of round(v x 10^17), and
// then zeros up to D[n], or the string rounded half up at D[n].
struct Digits {
    char d[64];
};

Digits DigitsOf(Dyadic v, int n) {
    std::uint64_t t = RoundToInteger(Multiply(v, TenTo17));
    Digits digits{};
    digits.d[0] = t >= TenTo18 ? '1' : '0';
    if (t >= TenTo18) t -= TenTo18;
    for (int i = DigitCount; i >= 1; --i, t /= 10) digits.d[i] = static_cast<char>('0' + t % 10);
    if (n >= DigitCount) {
        for (int i = DigitCount + 1; i <= n; ++i) digits.d[i] = '0';
        return digits;
    }
    if (digits.d[n + 1] < '5') return digits;
    for (int i = n; i >= 0; --i) {
        if (digits.d[i] != '9') {
            ++digits.d[i];
            return digits;
        }
        digits.d[i] = '0';
    }
    Unreachable("a carry out of the carry digit");
    return digits;
}

class Text {
public:
    explicit Text(ReferenceText& out) : out_(out) { out_.length = 0; }
    void Put(char c) { out_.text[out_.length++] = c; }
    void Put(const char* from, int count) {
        for (int i = 0; i < count; ++i) Put(from[i]);
    }

private:
    ReferenceText& out_;
};

constexpr int Decimals = 3;
constexpr int LargestFixedExponent = 35;

void FixedForm(Dyadic v, int k, bool negative, ReferenceText& out) {
    const Digits digits = DigitsOf(v, k + 1 + Decimals);
    const bool carried = digits.d[0] == '1';
    const int start = carried ? 0 : 1;
    const int integerDigits = k + 1 + (carried ? 1 : 0);
    Text text(out);
    if (negative) text.Put('-');
    text.Put(digits.d + start, integerDigits);
    text.Put('.');
    text.Put(digits.d + start + integerDigits, Decimals);
}

// Width 0 asks for the exponent form's fewest digits, two.
void ExponentForm(Dyadic v, int k, bool negative, ReferenceText& out) {
    constexpr int Shown = 2;
    const Digits digits = DigitsOf(v, Shown);
    const bool carried = digits.d[0] == '1';
    const int start = carried ? 0 : 1;
    if (carried) ++k;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "%c%04d", k >= 0 ? '+' : '-', k >= 0 ? k : -k);
    Text text(out);
    text.Put(negative ? '-' : ' ');
    text.Put(digits.d[start]);
    text.Put('.');
    text.Put(digits.d + start + 1, Shown - 1);
    text.Put('E');
    text.Put(exponent, 5);
}

bool BelowTen(Dyadic v) {
    if (v.significand == 0) return true;
    const int binaryExponent = BitLength(v.significand) - 1 + v.exponent;
    if (binaryExponent != 3) return binaryExponent < 3;
    // From 8 up to 16: the exponent lies between -20 and 3.
    if (v.exponent >= 0) return (v.significand << v.exponent) < 10;
    return v.significand < (Wide{10} << -v.exponent);
}

}  // namespace

void ThreeDecimalsOfFloat32(std::uint32_t bits, ReferenceText& out) {
    constexpr int FractionBits = 23;
    constexpr std::uint32_t FractionMask = (1U << FractionBits) - 1;
    constexpr int ExponentBias = 127;
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t exponentField = (bits >> FractionBits) & 0xFF;
    const std::uint32_t fraction = bits & FractionMask;
    // A subnormal float32 has the scale of the smallest normal one.
    const Dyadic magnitude = exponentField == 0 ? Dyadic{fraction, 1 - ExponentBias - FractionBits}
                                                : Dyadic{fraction | (1U << FractionBits),
                                                         static_cast<int>(exponentField) - ExponentBias - FractionBits};
    if (BelowTen(magnitude)) return FixedForm(magnitude, 0, negative, out);
    Dyadic scaled = magnitude;
    const int k = TakeOutDecimalExponent(scaled);
    if (k > LargestFixedExponent) return ExponentForm(scaled, k, negative, out);
    FixedForm(scaled, k, negative, out);
}

}  // namespace exhaustive
