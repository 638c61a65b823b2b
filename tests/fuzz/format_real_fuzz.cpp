// FormatReal on every encoding of the extended format and every width and
// count of decimals. The conversion runs under the program's own control
// word, so a floating-point fault that start-up leaves unmasked (invalid
// operation, division by zero, overflow) kills the target as it would end
// the program. Checked: 1 to 255 characters, the width filled, the exact
// shape of the form the value calls for, and for canonical values the
// digits, compared exactly with the value: within half a unit of the last
// digit shown (a whole unit in the exponent form, see there) plus two units
// of the 18th significant digit, the most that 18 digits from one rounding
// of a value scaled by rounded powers of ten can be off.
//
// Input layout (little-endian, missing bytes are 0): 8 bytes significand,
// 2 bytes sign and exponent, 4 bytes width, 4 bytes decimals.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fpu.h"
#include "runtime/start_program.h"
#include "tests/fuzz/exact_decimal.h"
#include "tests/fuzz/fuzz_check.h"
#include "textio/format_real.h"

namespace {

using fuzz::ExactNumber;
using test_support::BigNatural;

constexpr std::uint16_t AllExceptionsMasked = 0x037F;
using extended::IntegerBit;
constexpr int LargestWidth = 255;
constexpr int LargestDecimals = 216;
constexpr int FixedFormExponentLimit = 16383 + 120;  // magnitudes of 2^120 and more take the exponent form

struct Request {
    extended::ExtendedBits bits;
    std::int32_t width;
    std::int32_t decimals;
};

Request Decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[18] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    Request r{};
    std::uint16_t signExponent = 0;
    std::memcpy(&r.bits.significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    std::memcpy(&r.width, bytes + 10, 4);
    std::memcpy(&r.decimals, bytes + 14, 4);
    r.bits.negative = (signExponent & 0x8000U) != 0;
    r.bits.biasedExponent = static_cast<std::uint16_t>(signExponent & 0x7FFFU);
    return r;
}

// The exact value of a canonical or zero encoding.
ExactNumber ExactValue(const extended::ExtendedBits& bits) {
    const int exponent = std::max<int>(bits.biasedExponent, 1) - 16383 - 63;
    return {BigNatural(bits.significand), 0, exponent};
}

ExactNumber Decimal(std::uint64_t mantissa, int decimalExponent) { return {BigNatural(mantissa), decimalExponent, 0}; }

// The number of the highest nonzero decimal place of a value of 1 or more, else 0.
int DecimalExponentOf(const extended::ExtendedBits& bits) {
    if (bits.biasedExponent < 16383) return 0;
    const ExactNumber value = ExactValue(bits);
    int k = 0;
    for (;;) {
        const std::vector<BigNatural> s = fuzz::OnCommonScale({value, Decimal(1, k + 1)});
        if (Compare(s[0], s[1]) < 0) return k;
        ++k;
    }
}

class TextReader {
public:
    explicit TextReader(const std::string& text) : text_(text) {}
    std::size_t Spaces() {
        std::size_t count = 0;
        while (at_ < text_.size() && text_[at_] == ' ') ++at_, ++count;
        return count;
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // Appends the digits to `mantissa` (as decimal digits) and counts them.
    std::size_t Digits(BigNatural& mantissa, std::string& digits) {
        std::size_t count = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            mantissa.MultiplyBy(10);
            mantissa.Add(BigNatural(static_cast<std::uint64_t>(text_[at_] - '0')));
            digits += text_[at_++];
            ++count;
        }
        return count;
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

void CheckWord(const Request& r, int width, const std::string& text, const std::string& shown) {
    const bool infinity = (r.bits.significand & ~IntegerBit) == 0;
    const std::string word = !infinity ? "Nan" : r.bits.negative ? "-Inf" : "+Inf";
    const std::size_t spaces =
        width > static_cast<int>(word.size()) ? static_cast<std::size_t>(width) - word.size() : 0;
    fuzz::Check(text == std::string(spaces, ' ') + word, "infinities and NaNs give their word", shown);
}

void CheckFixed(const Request& r, int width, bool checkValue, const std::string& text, const std::string& shown) {
    const int decimals = std::min(r.decimals, LargestDecimals);
    TextReader read(text);
    const std::size_t spaces = read.Spaces();
    fuzz::Check(read.Take('-') == r.bits.negative, "fixed form: a minus sign exactly for the sign bit", shown);
    BigNatural mantissa;
    std::string integerDigits, decimalDigits;
    fuzz::Check(read.Digits(mantissa, integerDigits) >= 1, "fixed form: at least one integer digit", shown);
    fuzz::Check(integerDigits == "0" || integerDigits[0] != '0', "fixed form: no leading zero", shown);
    if (decimals > 0) {
        fuzz::Check(read.Take('.'), "fixed form: a point before the decimals", shown);
        fuzz::Check(read.Digits(mantissa, decimalDigits) == static_cast<std::size_t>(decimals),
                    "fixed form: exactly the decimals asked for (at most 216)", shown);
    }
    fuzz::Check(read.AtEnd(), "fixed form: nothing after the digits", shown);
    fuzz::Check(spaces == 0 || static_cast<int>(text.size()) == width, "fixed form: spaces only to fill the width",
                shown);
    if (!checkValue) return;
    const ExactNumber shownValue{mantissa, -decimals, 0};
    const ExactNumber halfLastDigit = Decimal(5, -decimals - 1);
    const ExactNumber eighteenDigitLimit = Decimal(2, DecimalExponentOf(r.bits) - 17);
    fuzz::Check(fuzz::WithinTolerance(shownValue, ExactValue(r.bits), halfLastDigit, eighteenDigitLimit),
                "fixed form: the digits are the value's, to half a unit of the last digit and 18 digits", shown);
}

void CheckExponentForm(const Request& r, int width, bool checkValue, const std::string& text,
                       const std::string& shown) {
    const int n = std::clamp(width - 8, 2, 18);
    TextReader read(text);
    const std::size_t spaces = read.Spaces();
    // The spaces that fill the width, then a minus sign or a blank in its place.
    const auto fill = static_cast<std::size_t>(std::max(0, width - (n + 8)));
    if (r.bits.negative) {
        fuzz::Check(spaces == fill && read.Take('-'), "exponent form: the width filled, then a minus sign", shown);
    } else {
        fuzz::Check(spaces == fill + 1, "exponent form: the width filled, then a blank for the plus sign", shown);
    }
    BigNatural mantissa, exponentValue;
    std::string digits;
    fuzz::Check(read.Digits(mantissa, digits) == 1 && read.Take('.') &&
                    read.Digits(mantissa, digits) == std::size_t(n - 1),
                "exponent form: one digit, a point and the other digits", shown);
    fuzz::Check(read.Take('E'), "exponent form: E after the digits", shown);
    const bool negativeExponent = read.Take('-');
    fuzz::Check(negativeExponent || read.Take('+'), "exponent form: the exponent's sign", shown);
    std::string exponentDigits;
    fuzz::Check(read.Digits(exponentValue, exponentDigits) == 4 && read.AtEnd(), "exponent form: four exponent digits",
                shown);
    if (!checkValue) return;
    const int magnitude = std::stoi(exponentDigits);
    const int k = negativeExponent ? -magnitude : magnitude;
    const ExactNumber shownValue{mantissa, k - (n - 1), 0};
    // When the scaled value lies from 10 to 16 its digit string starts with
    // the carry digit, and the form shows D[0] to D[n-1]: the string was
    // rounded at D[n], which is then dropped. So a whole unit of the last
    // digit shown, not half.
    fuzz::Check(fuzz::WithinTolerance(shownValue, ExactValue(r.bits), Decimal(1, k - (n - 1)), Decimal(2, k - 17)),
                "exponent form: the digits are the value's, to a unit of the last digit and 18 digits", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Request r = Decode(data, size);
    textio::RealText out;
    platform::ResetFpu(runtime::DefaultFpuControlWord);
    textio::FormatReal(extended::ExtendedFromBits(r.bits), r.width, r.decimals, out);
    platform::ResetFpu(AllExceptionsMasked);

    fuzz::Check(out.length >= 1 && out.length <= static_cast<std::uint32_t>(LargestWidth), "1 to 255 characters");
    const std::string text(out.text, out.length);
    // The width as it acts: at most 255, and nothing below 0 asks for spaces.
    const int width = std::clamp(r.width, 0, LargestWidth);
    char request[128];
    std::snprintf(request, sizeof request, "sign %d exponent %u significand %016llX width %d decimals %d\n",
                  r.bits.negative ? 1 : 0, r.bits.biasedExponent, static_cast<unsigned long long>(r.bits.significand),
                  r.width, r.decimals);
    const std::string shown = request + ("text \"" + text + "\"");
    fuzz::Check(static_cast<int>(text.size()) >= width, "the width is filled", shown);

    const bool integerBit = (r.bits.significand & IntegerBit) != 0;
    if (r.bits.biasedExponent == extended::SpecialExponent && integerBit) return CheckWord(r, width, text, shown), 0;
    const bool unnormal = r.bits.biasedExponent != 0 && !integerBit;  // no canonical value: any text will do
    if (unnormal || r.bits.biasedExponent == extended::SpecialExponent) return 0;
    // Denormals are no canonical value either; their shape is still checked.
    const bool checkValue = r.bits.biasedExponent != 0 || r.bits.significand == 0;
    if (r.decimals < 0 || r.bits.biasedExponent >= FixedFormExponentLimit) {
        CheckExponentForm(r, width, checkValue, text, shown);
    } else {
        CheckFixed(r, width, checkValue, text, shown);
    }
    return 0;
}
