// FormatReal: the fixed form, the exponent form (negative decimals, or
// magnitudes of 2^120 and more) and the words for infinities and NaNs.
// The minus sign comes from the sign bit alone, so -0.0 gives -0.000.
// The longest text is 255 characters: "-", 37 integer digits, ".", 216 decimals.
#include <cstring>

#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

using extended::BitsOf;
using extended::ExponentBias;
using extended::Extended;
using extended::ExtendedBits;
using extended::ExtendedFromBits;
using extended::IntegerBit;
using extended::SpecialExponent;

namespace {

constexpr std::int32_t LargestFixedExponent = 35;
constexpr std::int32_t ExponentFormOverhead = 8;  // sign, ".", "E", exponent sign, 4 digits
constexpr std::int32_t FewestExponentDigits = 2;
constexpr std::int32_t MostExponentDigits = 18;
constexpr std::int32_t FirstExponentDigitScale = 1000;  // the exponent has 4 digits

// Appends to the caller's area. The length lives in the builder until it
// goes out of scope: kept in the area, every byte stored would make the
// compiler read the length back from memory.
class TextBuilder {
public:
    explicit TextBuilder(RealText& out) : out_(out) {}
    ~TextBuilder() { out_.length = length_; }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void Put(char c) { out_.text[length_++] = c; }
    // The sign of a value is as likely one way as the other: stored always,
    // counted only when wanted, so that no branch guesses wrong.
    void PutWhen(bool wanted, char c) {
        out_.text[length_] = c;
        length_ += wanted ? 1 : 0;
    }
    void Put(const char* from, std::int32_t count) {
        std::memcpy(out_.text + length_, from, static_cast<std::size_t>(count));
        length_ += static_cast<std::uint32_t>(count);
    }
    // Digits from d.digit[from] on. A short run, the usual case, goes as one
    // copy of a fixed 16 bytes where both areas have room for it: the bytes
    // past the run are overwritten next or lie beyond the length.
    void PutDigits(const DigitString& d, std::int32_t from, std::int32_t count) {
        constexpr std::int32_t Chunk = 16;
        const bool roomy = count <= Chunk && from + Chunk <= DigitAreaSize &&
                           length_ + Chunk <= static_cast<std::uint32_t>(MaxRealTextLength);
        if (!roomy) return Put(d.digit + from, count);
        std::memcpy(out_.text + length_, d.digit + from, Chunk);
        length_ += static_cast<std::uint32_t>(count);
    }
    void Spaces(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) Put(' ');
    }

private:
    RealText& out_;
    std::uint32_t length_ = 0;
};

// Where the shown digits start: at the carry digit D[0] when rounding
// carried into it, which gives the number one more leading digit, at D[1]
// otherwise.
std::int32_t FirstShownDigit(const DigitString& d) { return d.digit[0] == '1' ? 0 : 1; }

void PutWord(const char* word, std::int32_t width, RealText& out) {
    const auto length = static_cast<std::int32_t>(std::strlen(word));
    TextBuilder text(out);
    text.Spaces(width - length);
    text.Put(word, length);
}

template <typename Steps>
void PutExponentForm(Steps& steps, typename Steps::Value v, std::int32_t k, bool negative, std::int32_t width,
                     RealText& out) {
    std::int32_t n = width - ExponentFormOverhead;
    if (n < FewestExponentDigits) n = FewestExponentDigits;
    if (n > MostExponentDigits) n = MostExponentDigits;
    DigitString d;
    GenerateDigitsWith(steps, v, n, d);
    const std::int32_t start = FirstShownDigit(d);
    k += 1 - start;
    TextBuilder text(out);
    text.Spaces(width - (n + ExponentFormOverhead));
    text.Put(negative ? '-' : ' ');
    text.Put(d.digit[start]);
    text.Put('.');
    text.Put(d.digit + start + 1, n - 1);
    text.Put('E');
    text.Put(k >= 0 ? '+' : '-');
    const std::int32_t magnitude = k >= 0 ? k : -k;
    for (std::int32_t scale = FirstExponentDigitScale; scale >= 1; scale /= 10) {
        text.Put(static_cast<char>('0' + magnitude / scale % 10));
    }
}

// The digits of a magnitude scaled by 10^-k, rounded at decimal `decimals`.
template <typename Steps>
void PutFixedForm(Steps& steps, typename Steps::Value v, std::int32_t k, bool negative, std::int32_t width,
                  std::int32_t decimals, RealText& out) {
    DigitString d;
    GenerateDigitsWith(steps, v, k + 1 + decimals, d);
    const std::int32_t start = FirstShownDigit(d);
    const std::int32_t intDigits = k + 2 - start;
    const std::int32_t needed = intDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
    TextBuilder text(out);
    text.Spaces(width - needed);
    text.PutWhen(negative, '-');
    text.PutDigits(d, start, intDigits);
    if (decimals > 0) {
        text.Put('.');
        text.PutDigits(d, start + intDigits, decimals);
    }
}

// Decided on the fields that are at hand: the magnitude is finite and
// normal or denormal here, and 10 is 1.25 x 2^3.
bool IsTenOrMore(std::uint16_t biasedExponent, std::uint64_t significand) {
    constexpr std::uint16_t TenExponent = ExponentBias + 3;
    constexpr std::uint64_t TenSignificand = 0xA000000000000000U;
    return biasedExponent > TenExponent || (biasedExponent == TenExponent && significand >= TenSignificand);
}

// An exponent of all ones is an infinity or a NaN; so is, for this purpose,
// an unnormal (exponent set, integer bit clear), which no double widens to
// and on which the arithmetic would fault.
const char* SpecialWord(const ExtendedBits& bits) {
    const bool unnormal = bits.biasedExponent != 0 && (bits.significand & IntegerBit) == 0;
    if (unnormal) return "Nan";
    if (bits.biasedExponent != SpecialExponent) return nullptr;
    if ((bits.significand & ~IntegerBit) != 0) return "Nan";
    return bits.negative ? "-Inf" : "+Inf";
}

// The fixed form for decimals of 0 or more and magnitudes below 10^36, the
// exponent form otherwise. `bits` are v's fields.
template <typename Steps>
void PutNumber(Steps& steps, typename Steps::Value v, const ExtendedBits& bits, bool negative, std::int32_t width,
               std::int32_t decimals, RealText& out) {
    if (decimals < 0) {
        const Scaled<Steps> scaled = FindDecimalExponentWith(steps, v, bits);
        return PutExponentForm(steps, scaled.scaled, scaled.exponent, negative, width, out);
    }
    Scaled<Steps> scaled{v, 0};
    if (IsTenOrMore(bits.biasedExponent, bits.significand)) {
        scaled = FindDecimalExponentWith(steps, v, bits);
        if (scaled.exponent > LargestFixedExponent) {
            return PutExponentForm(steps, scaled.scaled, scaled.exponent, negative, width, out);
        }
    }
    PutFixedForm(steps, scaled.scaled, scaled.exponent, negative, width, decimals, out);
}

}  // namespace

void FormatReal(Extended value, std::int32_t width, std::int32_t decimals, RealText& out) {
    // A width of 0 or less asks for no spaces, in every form; taking it as 0
    // keeps every "width minus length" below in range.
    if (width < 0) width = 0;
    if (width > MaxRealTextLength) width = MaxRealTextLength;
    const ExtendedBits fields = BitsOf(value);
    if (const char* word = SpecialWord(fields)) return PutWord(word, width, out);
    const bool negative = fields.negative;
    if (decimals > MaxDecimals) decimals = MaxDecimals;
    const ExtendedBits bits{false, fields.biasedExponent, fields.significand};
    // On the fields where they give the extended operations' bits; else, or
    // when a result left the normal range, on the operations themselves,
    // which raise what the control word leaves unmasked.
    if (FieldSteps::Apply(bits)) {
        FieldSteps steps;
        PutNumber(steps, FieldSteps::ValueOf(bits), bits, negative, width, decimals, out);
        if (!steps.Spoilt()) return;
    }
    ExtendedSteps steps;
    PutNumber(steps, negative ? ExtendedFromBits(bits) : value, bits, negative, width, decimals, out);
}

}  // namespace textio
