// FormatReal: the fixed form, the exponent form (negative decimals, or
// magnitudes of 2^120 and more) and the words for infinities and NaNs.
// The minus sign comes from the sign bit alone, so -0.0 gives -0.000.
// The longest text is 255 characters: "-", 37 integer digits, ".", 216 decimals.
#include <cstring>

#include "textio/format_real.h"

namespace textio {
namespace {

constexpr std::int32_t LargestFixedExponent = 35;
constexpr std::int32_t ExponentFormOverhead = 8;  // sign, ".", "E", exponent sign, 4 digits
constexpr std::int32_t FewestExponentDigits = 2;
constexpr std::int32_t MostExponentDigits = 18;
constexpr std::uint64_t IntegerBit = 0x8000000000000000U;

class TextBuilder {
public:
    explicit TextBuilder(RealText& out) : out_(out) { out_.length = 0; }
    void Put(char c) { out_.text[out_.length++] = c; }
    void Put(const char* from, std::int32_t count) {
        std::memcpy(out_.text + out_.length, from, static_cast<std::size_t>(count));
        out_.length += static_cast<std::uint32_t>(count);
    }
    void Spaces(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) Put(' ');
    }

private:
    RealText& out_;
};

void PutWord(const char* word, std::int32_t width, RealText& out) {
    const auto length = static_cast<std::int32_t>(std::strlen(word));
    TextBuilder text(out);
    text.Spaces(width - length);
    text.Put(word, length);
}

void PutExponentForm(Extended v, std::int32_t k, bool negative, std::int32_t width, RealText& out) {
    std::int32_t n = width - ExponentFormOverhead;
    if (n < FewestExponentDigits) n = FewestExponentDigits;
    if (n > MostExponentDigits) n = MostExponentDigits;
    DigitString d;
    GenerateDigits(v, n, d);
    std::int32_t start = 1;
    if (d.digit[0] == '1') {
        k += 1;
        start = 0;
    }
    TextBuilder text(out);
    text.Spaces(width - (n + ExponentFormOverhead));
    text.Put(negative ? '-' : ' ');
    text.Put(d.digit[start]);
    text.Put('.');
    text.Put(d.digit + start + 1, n - 1);
    text.Put('E');
    text.Put(k >= 0 ? '+' : '-');
    const std::int32_t magnitude = k >= 0 ? k : -k;
    for (std::int32_t scale = 1000; scale >= 1; scale /= 10) text.Put(static_cast<char>('0' + magnitude / scale % 10));
}

void PutFixedForm(Extended v, std::int32_t k, bool negative, std::int32_t width, std::int32_t decimals,
                  RealText& out) {
    std::int32_t intDigits = k + 1;
    DigitString d;
    GenerateDigits(v, intDigits + decimals, d);
    std::int32_t start = 1;
    if (d.digit[0] == '1') {
        intDigits += 1;
        start = 0;
    }
    const std::int32_t needed = intDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
    TextBuilder text(out);
    text.Spaces(width - needed);
    if (negative) text.Put('-');
    text.Put(d.digit + start, intDigits);
    if (decimals > 0) {
        text.Put('.');
        text.Put(d.digit + start + intDigits, decimals);
    }
}

// An exponent of all ones is an infinity or a NaN; so is, for this purpose,
// an unnormal (exponent set, integer bit clear), which no double widens to
// and on which the arithmetic would fault.
const char* SpecialWord(const ExtendedBits& bits) {
    const bool unnormal = bits.biasedExponent != 0 && (bits.significand & IntegerBit) == 0;
    if (unnormal) return "Nan";
    if (bits.biasedExponent != ExtendedSpecialExponent) return nullptr;
    if ((bits.significand & ~IntegerBit) != 0) return "Nan";
    return bits.negative ? "-Inf" : "+Inf";
}

}  // namespace

void FormatReal(Extended value, std::int32_t width, std::int32_t decimals, RealText& out) {
    // A width of 0 or less asks for no spaces, in every form; taking it as 0
    // keeps every "width minus length" below in range.
    if (width < 0) width = 0;
    if (width > MaxRealTextLength) width = MaxRealTextLength;
    ExtendedBits bits = BitsOf(value);
    if (const char* word = SpecialWord(bits)) return PutWord(word, width, out);
    const bool negative = bits.negative;
    bits.negative = false;
    const Extended v = ExtendedFromBits(bits);

    if (decimals < 0) {
        const ScaledReal scaled = FindDecimalExponent(v);
        return PutExponentForm(scaled.scaled, scaled.exponent, negative, width, out);
    }
    if (decimals > MaxDecimals) decimals = MaxDecimals;
    ScaledReal scaled{v, 0};
    if (!IsLess(v, ExtendedFromInt64(10))) {
        scaled = FindDecimalExponent(v);
        if (scaled.exponent > LargestFixedExponent)
            return PutExponentForm(scaled.scaled, scaled.exponent, negative, width, out);
    }
    PutFixedForm(scaled.scaled, scaled.exponent, negative, width, decimals, out);
}

}  // namespace textio
