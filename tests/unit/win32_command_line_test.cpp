// main's arguments as the program's own start splits them from the command
// line, without the C runtime: blanks, quotes and the backslashes before a
// quote, and the program's name, which keeps its backslashes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/command_line.h"

namespace {

struct SplitCase {
    const char* name;
    const char* commandLine;
    std::vector<std::string> arguments;
};

void PrintTo(const SplitCase& testCase, std::ostream* out) { *out << testCase.commandLine; }

class Win32CommandLine : public ::testing::TestWithParam<SplitCase> {};

// Splits into exactly the space that the measure asks for, with a guard
// byte after the text and a guard entry after the arguments' null.
TEST_P(Win32CommandLine, SplitsIntoTheMeasuredSpace) {
    const char* const line = GetParam().commandLine;
    const platform::win32::ArgumentSpace space = platform::win32::MeasureArguments(line);
    constexpr char Guard = '\x7F';
    std::vector<char> text(space.textBytes + 1, Guard);
    char guardEntry = 0;
    std::vector<char*> arguments(space.count + 2, &guardEntry);
    platform::win32::SplitArguments(line, text.data(), arguments.data());

    std::vector<std::string> split;
    for (std::uint32_t i = 0; i < space.count; ++i) split.emplace_back(arguments[i]);
    EXPECT_EQ(split, GetParam().arguments);
    EXPECT_EQ(arguments[space.count], nullptr);
    EXPECT_EQ(arguments[space.count + 1], &guardEntry);
    EXPECT_EQ(text[space.textBytes], Guard);
    EXPECT_EQ(text[space.textBytes - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Win32CommandLine,
    ::testing::Values(SplitCase{"NameAlone", "segments.exe", {"segments.exe"}}, SplitCase{"Empty", "", {""}},
                      SplitCase{"BlanksAndTabs", "p  a\tb \t c  ", {"p", "a", "b", "c"}},
                      SplitCase{"QuotedName", "\"C:\\Program Files\\p.exe\" a", {"C:\\Program Files\\p.exe", "a"}},
                      // In the name a backslash is itself, even before a quote.
                      SplitCase{"NameBackslashBeforeQuote", "\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
                      SplitCase{"QuotedBlanks", "p \"a b\" c", {"p", "a b", "c"}},
                      SplitCase{"QuotesInsideAnArgument", "p a\"b c\"d", {"p", "ab cd"}},
                      SplitCase{"EmptyQuotes", "p \"\" a", {"p", "", "a"}},
                      SplitCase{"DoubledQuoteInsideQuotes", "p \"a\"\"b c\"", {"p", "a\"b c"}},
                      SplitCase{"DoubledQuoteOutsideQuotes", "p a\"\"b", {"p", "ab"}},
                      SplitCase{"UnclosedQuote", "p \"a b", {"p", "a b"}},
                      SplitCase{"BackslashesAlone", "p a\\\\b c\\", {"p", "a\\\\b", "c\\"}},
                      SplitCase{"EvenBackslashesBeforeQuote", "p a\\\\\"b c\"", {"p", "a\\b c"}},
                      SplitCase{"OddBackslashesBeforeQuote", "p a\\\\\\\"b c", {"p", "a\\\"b", "c"}},
                      SplitCase{"EscapedQuoteInsideQuotes", "p \"a\\\" b\"", {"p", "a\" b"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
