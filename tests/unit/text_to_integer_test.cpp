// TextToInteger: which texts are numbers, their values, and where a refused
// text stops the conversion.
#include <cstdint>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/printable.h"
#include "textio/reader.h"

namespace textio {
namespace {

constexpr std::uint32_t Accepted = 0;

struct Case {
    const char* text;
    std::int32_t value;  // checked only when the text is accepted
    std::uint32_t errorPosition;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << test_support::Printable(c.text) << '"'; }

class TextToIntegerTable : public testing::TestWithParam<Case> {};

TEST_P(TextToIntegerTable, GivesValueOrErrorPosition) {
    const Case& c = GetParam();
    const IntegerConversion got = TextToInteger(c.text);
    EXPECT_EQ(got.errorPosition, c.errorPosition);
    if (c.errorPosition == Accepted) {
        EXPECT_EQ(got.value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextToIntegerTable,
    testing::Values(
        // Zero in every spelling; a leading 0 is an ordinary decimal digit.
        Case{"0", 0, Accepted}, Case{"00", 0, Accepted}, Case{"-0", 0, Accepted}, Case{"+0", 0, Accepted},
        Case{"-00", 0, Accepted}, Case{"007", 7, Accepted}, Case{"+5", 5, Accepted}, Case{"-7", -7, Accepted},
        // Every hexadecimal prefix, digits of either case.
        Case{"$1F", 31, Accepted}, Case{"$1f", 31, Accepted}, Case{"x1F", 31, Accepted}, Case{"X1f", 31, Accepted},
        Case{"0x1F", 31, Accepted}, Case{"0X1f", 31, Accepted}, Case{"+$1F", 31, Accepted},
        Case{"$aBcDeF", 0xABCDEF, Accepted}, Case{"$0", 0, Accepted}, Case{"0x0", 0, Accepted},
        // Hexadecimal reaches every 32-bit pattern; a minus sign negates it.
        Case{"-x10", -16, Accepted}, Case{"-0x10", -16, Accepted}, Case{"$FFFFFFFF", -1, Accepted},
        Case{"$ffffffff", -1, Accepted}, Case{"-$1", -1, Accepted}, Case{"$80000000", INT32_MIN, Accepted},
        Case{"$7FFFFFFF", INT32_MAX, Accepted}, Case{"-$80000000", INT32_MIN, Accepted},
        Case{"-$FFFFFFFF", 1, Accepted},
        // The limit is on the value, not on the count of digits.
        Case{"$0000000000FF", 255, Accepted}, Case{"0000000000002147483647", INT32_MAX, Accepted},
        Case{"-0000000000002147483648", INT32_MIN, Accepted},
        // Decimal accepts exactly the 32-bit range.
        Case{"2147483647", INT32_MAX, Accepted}, Case{"-2147483648", INT32_MIN, Accepted}, Case{"2147483648", 0, 11},
        Case{"-2147483649", 0, 12}, Case{"2147483650", 0, 10}, Case{"4294967296", 0, 10}, Case{"21474836470", 0, 11},
        Case{"99999999999", 0, 10},
        // Only spaces are skipped in front, and only before the sign.
        Case{"  42", 42, Accepted}, Case{" -7", -7, Accepted}, Case{"\t5", 0, 1}, Case{"- 5", 0, 2},
        // Bytes that are no digit stop the conversion where they stand.
        Case{"12abc", 0, 3}, Case{"1.5", 0, 2}, Case{"1e3", 0, 2}, Case{"0a", 0, 2}, Case{"5,6", 0, 2},
        Case{"5-", 0, 2}, Case{"00x1", 0, 3}, Case{"1\xE9", 0, 2}, Case{"\xE9", 0, 1}, Case{"12 ", 0, 3},
        Case{"0 ", 0, 2}, Case{"0x1F ", 0, 5},
        // Hexadecimal: bad digits, and a ninth significant digit.
        Case{"$100000000", 0, 10}, Case{"$123456789", 0, 10}, Case{"$FFFFFFFF0", 0, 10}, Case{"$G", 0, 2},
        Case{"$1G", 0, 3}, Case{"0xg", 0, 3}, Case{"$-1", 0, 2},
        // Nothing where digits must be: the position lies past the text.
        Case{"", 0, 1}, Case{"-", 0, 2}, Case{"+", 0, 2}, Case{"   ", 0, 4}, Case{"$", 0, 3}, Case{"x", 0, 3},
        Case{"X", 0, 3}, Case{"0x", 0, 4}, Case{"0X", 0, 4}, Case{"-$", 0, 4}, Case{"-0x", 0, 5},
        // At most one sign.
        Case{"-+5", 0, 2}, Case{"+-5", 0, 2}, Case{"--5", 0, 2}, Case{"++5", 0, 2}));

TEST(TextToInteger, AbsentTextIsRefusedAtPositionOne) {
    const IntegerConversion got = TextToInteger(nullptr);
    EXPECT_EQ(got.value, 0);
    EXPECT_EQ(got.errorPosition, 1U);
}

}  // namespace
}  // namespace textio
