// Which run-time error number each source of an error gives: the pending I/O
// code, the runtime's error kinds and the processor's fault codes. Whatever
// ends the process runs in a child process.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/faults.h"
#include "runtime/run_error.h"
#include "textio/text_stream.h"

#if GTEST_HAS_DEATH_TEST && __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace runtime {
namespace {

#if GTEST_HAS_DEATH_TEST

// The message goes to standard output; the child sends it to standard error
// instead, where the death test can read it.
void MessageToStandardError() {
#if __has_include(<unistd.h>)
    static_cast<void>(dup2(2, 1));
#endif
}

std::string MessagePattern(std::uint32_t number, const char* location) {
    std::string digits = std::to_string(number);
    return "Runtime error " + std::string(3 - digits.size(), ' ') + digits + " at " + location;
}

constexpr std::uint32_t SomeLocation = 0x1A2B3C;

TEST(RunErrorOfKindDeathTest, PendingIoCodeGivesItsLow8Bits) {
    struct Row {
        std::uint32_t pending;
        std::uint32_t number;
    };
    const Row rows[] = {
        {106, 106},     {2, 2}, {995, 227}, {0x1FF, 255}, {512, 255},  // low 8 bits 0: an error never ends with 0
        {0x10000, 255},
    };
    for (const Row& row : rows) {
        EXPECT_EXIT(
            {
                MessageToStandardError();
                textio::SetIoResultCode(row.pending);
                RunErrorOfKind(KindPendingIo, SomeLocation);
            },
            testing::ExitedWithCode(static_cast<int>(row.number)), MessagePattern(row.number, "001A2B3C"))
            << "pending code " << row.pending;
    }
}

TEST(RunErrorOfKindDeathTest, KindsGiveTheirTableNumberOrThemselves) {
    // Kinds 1 to 24 by the runtime's table; 22 has the number 0, which an
    // error never ends with. Kinds 25 and above are their own number.
    const std::uint32_t numberOfKind[25] = {
        0,   203, 204, 200, 201, 215, 207, 200, 205, 206, 219, 216, 218,
        217, 202, 220, 221, 222, 223, 224, 225, 227, 255, 228, 229,
    };
    struct Row {
        std::uint32_t kind;
        std::uint32_t number;
    };
    std::vector<Row> rows;
    for (std::uint32_t kind = 1; kind < 25; ++kind) rows.push_back({kind, numberOfKind[kind]});
    rows.insert(rows.end(), {{25, 25},
                             {100, 100},
                             {127, 127},
                             // Only the low 7 bits of a kind count.
                             {128 + 1, 203},
                             {128 + 14, 202},
                             {128 + 25, 25},
                             {255, 127},
                             {0xFFFFFF80 + 21, 227}});
    for (const Row& row : rows) {
        EXPECT_EXIT(RunErrorOfKind(row.kind, SomeLocation), testing::ExitedWithCode(static_cast<int>(row.number)), "")
            << "kind " << row.kind;
    }
}

TEST(RunErrorOfKindDeathTest, KindWhoseLow7BitsAre0TakesThePendingCode) {
    EXPECT_EXIT(
        {
            textio::SetIoResultCode(17);
            RunErrorOfKind(128, SomeLocation);
        },
        testing::ExitedWithCode(17), "");
}

TEST(RunErrorDeathTest, RecordsNumberAndLocationAndWritesTheMessage) {
    EXPECT_EXIT(
        {
            MessageToStandardError();
            RunError(42, 0xFEDCBA98);
        },
        testing::ExitedWithCode(42), MessagePattern(42, "FEDCBA98"));
}

TEST(CheckIoDeathTest, EndsTheRunOnlyWhenACodeIsPending) {
    EXPECT_EXIT(
        {
            CheckIo();
            textio::SetIoResultCode(105);
            CheckIo();
        },
        testing::ExitedWithCode(105), "");
}
#else
// Each of these runs ends the process, which here is a child process of the
// test; a WebAssembly instance under WASI has no process to fork. There the
// scenario program pending_code shows the pending code's number, one run of
// its module each.
TEST(RunErrorDeathTest, KindsPendingCodesAndMessages) {
    GTEST_SKIP() << "no death tests: WASI has no child process to end (5 tests of error numbers left out)";
}
#endif

TEST(FaultErrorNumber, MapsEveryRowOfTheFaultTable) {
    struct Row {
        std::uint32_t code;
        std::uint32_t number;
    };
    const Row rows[] = {
        {0xC0000005, 216},
        {0xC000008C, 201},
        {0xC000008D, 206},
        {0xC000008E, 200},
        {0xC000008F, 207},
        {0xC0000090, 207},
        {0xC0000091, 205},
        {0xC0000092, 207},
        {0xC0000093, 206},
        {0xC0000094, 200},
        {0xC0000095, 215},
        {0xC0000096, 218},
        {0xC00000FD, 202},
        {0xC000013A, 217},
        // Codes without a row.
        {0, 255},
        {platform::FaultIllegalInstruction, 255},
        {0xC0000006, 255},
        {0x80000003, 255},
        {0xC000008B, 255},
        {0xC0000097, 255},
        {0xFFFFFFFF, 255},
    };
    for (const Row& row : rows) EXPECT_EQ(FaultErrorNumber(row.code), row.number) << std::hex << row.code;
}

}  // namespace
}  // namespace runtime
