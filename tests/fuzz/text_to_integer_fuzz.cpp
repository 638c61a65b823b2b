// TextToInteger on arbitrary texts. The text sits in a heap block of exactly
// its length plus the NUL, so ASan stops any read past the terminator. Every
// result is compared with a conversion written here from the rules alone:
// exact magnitudes in 64 bits (saturated), range decided at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/printable.h"
#include "textio/reader.h"

namespace {

constexpr std::uint64_t Saturated = std::uint64_t{1} << 40;  // beyond every accepted magnitude

int DigitValue(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The accepted value, or nothing for a refused text.
std::optional<std::int32_t> ExpectedValue(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    unsigned base = 10;
    if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        base = 16;
        at += 1;
    } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == text.size()) return std::nullopt;  // no digit at all
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > Saturated) magnitude = Saturated;
    }
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFU : negative ? 2147483648U : 2147483647U;
    if (magnitude > limit) return std::nullopt;
    const auto pattern = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    return static_cast<std::int32_t>(pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exactly sized, NUL-terminated copy; a NUL inside the data ends the text there.
    const auto block = std::make_unique<char[]>(size + 1);
    std::memcpy(block.get(), data, size);
    block[size] = '\0';
    const std::string text(block.get());

    const textio::IntegerConversion got = textio::TextToInteger(block.get());
    const std::optional<std::int32_t> expected = ExpectedValue(text);
    const std::string shown = "text \"" + test_support::Printable(text) + "\": value " + std::to_string(got.value) +
                              ", error position " + std::to_string(got.errorPosition) + ", expected " +
                              (expected ? std::to_string(*expected) : std::string("refusal"));
    fuzz::Check(expected.has_value() == (got.errorPosition == 0), "accepts exactly the texts whose value fits", shown);
    if (expected) fuzz::Check(got.value == *expected, "an accepted text has its exact value", shown);
    // A refusal names a byte of the text, or a place just past its end.
    if (!expected) fuzz::Check(got.errorPosition <= text.size() + 2, "error position within reach of the text", shown);
    return 0;
}
