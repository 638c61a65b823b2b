// The 30 bytes of the run-time error message for numbers and locations of
// every width, built afresh for each error.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "runtime/run_error.h"

namespace runtime {
namespace {

// Passes its inputs through the globals the formatter reads, and copies the buffer by size, not up
// to the first zero, so the closing zero byte is compared too.
std::string Formatted(std::int32_t number, std::uint32_t location) {
    ExitCode = number;
    ErrorAddress = location;
    FormatErrorMessage();
    return std::string(ErrorMessage, ErrorMessageSize);
}

class ErrorMessageTest : public testing::Test {
protected:
    // ErrorMessage keeps its last text; only the two inputs are reset between tests.
    void TearDown() override {
        ExitCode = 0;
        ErrorAddress = 0;
    }
};

TEST_F(ErrorMessageTest, PlacesNumberAndLocation) {
    struct Row {
        std::int32_t number;
        std::uint32_t location;
        const char* text;  // the 29 characters; the zero byte follows
    };
    // Numbers are padded with spaces to three columns, locations with zeros to eight uppercase hex
    // digits: 42 and 0xABC give " 42" and "00000ABC".
    const Row rows[] = {
        {0, 0x1, "Runtime error   0 at 00000001"},          {7, 0x401000, "Runtime error   7 at 00401000"},
        {42, 0xABC, "Runtime error  42 at 00000ABC"},       {106, 0x1A2B3C, "Runtime error 106 at 001A2B3C"},
        {255, 0x10000000, "Runtime error 255 at 10000000"}, {216, 0xDEADBEEF, "Runtime error 216 at DEADBEEF"},
        {200, 0xFFFFFFFF, "Runtime error 200 at FFFFFFFF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Formatted(row.number, row.location), std::string(row.text) + '\0')
            << row.number << " at " << std::hex << row.location;
    }
}

TEST_F(ErrorMessageTest, LeavesNoDigitOfAnEarlierMessage) {
    // Fills every digit position first; if the next call wrote only significant digits, 3 and 0x5
    // would read 253 and FFFFFFF5.
    Formatted(255, 0xFFFFFFFF);
    EXPECT_EQ(Formatted(3, 0x5), std::string("Runtime error   3 at 00000005") + '\0');
    Formatted(188, 0x88888888);
    EXPECT_EQ(Formatted(21, 0x40), std::string("Runtime error  21 at 00000040") + '\0');
}

}  // namespace
}  // namespace runtime
