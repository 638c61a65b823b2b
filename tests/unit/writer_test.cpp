// The writers on a fixture record whose transfer driver records every buffer
// it is handed and can refuse it with a code, as a failing write would; and
// on the real StandardOutput, with descriptor 1 sent into a pipe.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "tests/unit/standard_output_capture.h"
#include "textio/text_stream.h"
#include "textio/writer.h"

namespace textio {

using extended::ExtendedFromDouble;

namespace {

// What the fixture's drivers saw. Driver functions are plain function
// pointers, so this is global and reset before every test.
struct DriverLog {
    std::vector<std::string> handedOver;      // one entry per transfer call
    std::uint32_t refuseWith = 0;             // returned by every transfer when not 0
    std::uint32_t refuseFromCall = 0;         // index of the first transfer refused
    std::uint32_t markFromCall = UINT32_MAX;  // from this transfer on, leave a code pending but succeed
    std::uint32_t flushes = 0;
};
DriverLog driverLog;

constexpr std::uint32_t RefusalCode = 28;
constexpr std::uint32_t MarkCode = 77;

// Like DefaultWrite: hands the waiting bytes on and empties the buffer,
// whether or not the write succeeds.
std::uint32_t RecordingTransfer(TextStream& stream) {
    const auto call = static_cast<std::uint32_t>(driverLog.handedOver.size());
    driverLog.handedOver.emplace_back(reinterpret_cast<const char*>(stream.buffer), stream.position);
    stream.position = 0;
    if (call >= driverLog.markFromCall) SetIoResultCode(MarkCode);
    if (driverLog.refuseWith != 0 && call >= driverLog.refuseFromCall) return driverLog.refuseWith;
    return 0;
}

std::uint32_t CountingFlush(TextStream&) {
    ++driverLog.flushes;
    return 0;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        driverLog = DriverLog{};
        SetIoResultCode(0);
        stream_ = TextStream{};
        stream_.mode = ModeOutput;
        stream_.flags = CrLfFlag;
        UseBufferOf(InlineBufferSize);
        stream_.transferFunction = RecordingTransfer;
        stream_.flushFunction = CountingFlush;
        stream_.closeFunction = NoOp;
    }

    // A buffer of another size, to place the hand-overs inside a field.
    void UseBufferOf(std::uint32_t size) {
        stream_.bufferSize = size;
        stream_.buffer = size <= InlineBufferSize ? stream_.inlineBuffer : largeBuffer_;
    }

    std::string Waiting() const { return std::string(reinterpret_cast<const char*>(stream_.buffer), stream_.position); }

    // Everything handed over, then what still waits.
    std::string AllWritten() const {
        std::string all;
        for (const std::string& piece : driverLog.handedOver) all += piece;
        return all + Waiting();
    }

    void WriteBytes(std::size_t count, char fill) {
        const std::string bytes(count, fill);
        WriteChars(stream_, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(count));
    }

    TextStream stream_{};
    std::uint8_t largeBuffer_[256] = {};
};

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

TEST_F(WriterTest, ExactlyFullBufferIsHandedOverAtOnce) {
    WriteBytes(128, 'a');
    ASSERT_EQ(driverLog.handedOver.size(), 1U);
    EXPECT_EQ(driverLog.handedOver[0], std::string(128, 'a'));
    EXPECT_EQ(stream_.position, 0U);
}

TEST_F(WriterTest, OverfullRunLeavesTheRestWaiting) {
    WriteBytes(100, 'a');
    WriteBytes(30, 'b');
    ASSERT_EQ(driverLog.handedOver.size(), 1U);
    EXPECT_EQ(driverLog.handedOver[0], std::string(100, 'a') + std::string(28, 'b'));
    EXPECT_EQ(Waiting(), "bb");
}

TEST_F(WriterTest, LongRunIsHandedOverInFullBuffers) {
    WriteBytes(300, 'x');
    ASSERT_EQ(driverLog.handedOver.size(), 2U);
    EXPECT_EQ(driverLog.handedOver[1].size(), 128U);
    EXPECT_EQ(stream_.position, 44U);
}

TEST_F(WriterTest, WriteCharLeavesTheBufferFullUntilTheNextWrite) {
    WriteBytes(127, 'a');
    WriteChar(stream_, 'b');
    EXPECT_TRUE(driverLog.handedOver.empty());
    EXPECT_EQ(stream_.position, 128U);

    WriteChar(stream_, 'c');
    ASSERT_EQ(driverLog.handedOver.size(), 1U);
    EXPECT_EQ(driverLog.handedOver[0], std::string(127, 'a') + "b");
    EXPECT_EQ(Waiting(), "c");
}

TEST_F(WriterTest, EmptyRunHandsOverABufferThatWriteCharFilled) {
    WriteBytes(127, 'a');
    WriteChar(stream_, 'b');
    WriteChars(stream_, nullptr, 0);
    EXPECT_EQ(driverLog.handedOver.size(), 1U);
    EXPECT_EQ(stream_.position, 0U);
}

TEST_F(WriterTest, StringFieldsRightAlignAndNeverCut) {
    struct Row {
        const char* text;
        std::int32_t width;
        std::string expected;
    };
    const Row rows[] = {
        {"Yes", 0, "Yes"},
        {"Yes", 5, "  Yes"},
        {"Yes", 2, "Yes"},
        {"Yes", -5, "Yes"},
        {"Yes", INT32_MIN, "Yes"},
        {"", 3, "   "},
        {"", 0, ""},
        {"No", 64 + 2, Spaces(64) + "No"},
        {"No", 200, Spaces(198) + "No"},
    };
    for (const Row& row : rows) {
        SetUp();
        WriteString(stream_, row.text, static_cast<std::int32_t>(std::string(row.text).size()), row.width);
        EXPECT_EQ(AllWritten(), row.expected) << '"' << row.text << "\" width " << row.width;
        EXPECT_EQ(IoResultCode(), 0U);
    }
}

TEST_F(WriterTest, RealFieldsRightAlignAndFillBeyond255) {
    struct Row {
        double value;
        std::int32_t width;
        std::int32_t decimals;
        std::string expected;
    };
    const Row rows[] = {
        {2.0 / 3.0, 0, 3, "0.667"},
        {2.0 / 3.0, 8, 3, "   0.667"},
        {-1.5, 3, 3, "-1.500"},
        {1.5, 200, 3, Spaces(195) + "1.500"},
        {1.5, 300, 3, Spaces(295) + "1.500"},  // 45 from the writer, 250 in the
                                               // text
        {1.5, INT32_MIN, 3, "1.500"},
        {129.0, 12, -1, " 1.290E+0002"},
    };
    for (const Row& row : rows) {
        SetUp();
        WriteReal(stream_, ExtendedFromDouble(row.value), row.width, row.decimals);
        EXPECT_EQ(AllWritten(), row.expected) << row.value << " width " << row.width;
    }
}

// Spaces go out in pieces of at most 64, and a code that becomes pending
// during a piece stops the field at the end of that piece. The transfer
// driver leaves a code pending (but succeeds) at the first hand-over, so the
// count of spaces written shows where the piece ended.
TEST_F(WriterTest, SpacesStopAtTheEndOfThePieceDuringWhichACodeAppeared) {
    struct Row {
        std::uint32_t bufferSize;  // the first hand-over comes after this many spaces
        std::int32_t count;
        std::size_t spacesWritten;
    };
    const Row rows[] = {
        {50, 200, 64},    // during the first piece
        {64, 200, 64},    // at the exact end of the first piece
        {65, 200, 128},   // during the second
        {150, 200, 192},  // during the third
        {193, 200, 200},  // during the last piece, of 8
        {150, 198, 192},  // 198 spaces: 64, 64, 64 and 6
        {200, 300, 256},  // 300 spaces: 64 x 4 and 44; hand-over in the fourth piece
    };
    for (const Row& row : rows) {
        SetUp();
        UseBufferOf(row.bufferSize);
        driverLog.markFromCall = 0;
        WriteSpaces(stream_, row.count);
        EXPECT_EQ(AllWritten(), Spaces(row.spacesWritten)) << "buffer " << row.bufferSize << ", " << row.count;
    }
}

TEST_F(WriterTest, PendingCodeCutsAFieldAfterOnePieceButTheTextFollows) {
    SetIoResultCode(MarkCode);
    WriteString(stream_, "No", 100);
    EXPECT_EQ(AllWritten(), Spaces(64) + "No");
    EXPECT_EQ(IoResultCode(), MarkCode);
}

TEST_F(WriterTest, SixtyFourSpacesOrFewerAreOnePieceEvenWithACodePending) {
    SetIoResultCode(MarkCode);
    WriteString(stream_, "No", 66);
    WriteReal(stream_, ExtendedFromDouble(1.5), 300, 3);  // 45 spaces, then 255 characters
    EXPECT_EQ(AllWritten(), Spaces(64) + "No" + Spaces(295) + "1.500");
}

TEST_F(WriterTest, NonPositiveSpaceCountsDoNotTouchTheStream) {
    stream_.mode = ModeClosed;  // any look at the stream would store 105
    WriteSpaces(stream_, 0);
    WriteSpaces(stream_, -7);
    WriteSpaces(stream_, INT32_MIN);
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(WriterTest, LineEndFollowsTheFlagAndFlushes) {
    WriteLineEnd(stream_);
    EXPECT_EQ(Waiting(), "\r\n");
    EXPECT_EQ(driverLog.flushes, 1U);

    stream_.flags = 0;
    WriteLineEnd(stream_);
    EXPECT_EQ(Waiting(), "\r\n\n");
    EXPECT_EQ(driverLog.flushes, 2U);
}

TEST_F(WriterTest, RefusedFullBufferLeavesItsCodeDropsTheRestAndEmptiesTheBuffer) {
    driverLog.refuseWith = RefusalCode;
    WriteBytes(130, 'a');
    ASSERT_EQ(driverLog.handedOver.size(), 1U);
    EXPECT_EQ(driverLog.handedOver[0].size(), 128U);
    EXPECT_EQ(IoResultCode(), RefusalCode);
    EXPECT_EQ(stream_.position, 0U);  // the last 2 bytes were dropped, not kept
    EXPECT_EQ(stream_.mode, ModeOutput);
}

TEST_F(WriterTest, RefusedHandOverInWriteCharDropsTheCharacter) {
    WriteBytes(127, 'a');
    WriteChar(stream_, 'b');
    driverLog.refuseWith = RefusalCode;
    WriteChar(stream_, 'c');
    EXPECT_EQ(IoResultCode(), RefusalCode);
    EXPECT_EQ(stream_.position, 0U);
}

TEST_F(WriterTest, WritesGoOnAfterAFailureAndTheLastCodeStays) {
    driverLog.refuseWith = RefusalCode;
    WriteBytes(128, 'a');  // refused
    driverLog.refuseWith = 0;
    WriteString(stream_, "Yes", 0);
    EXPECT_EQ(Waiting(), "Yes");
    EXPECT_EQ(IoResultCode(), RefusalCode);  // nothing clears it

    driverLog.refuseWith = 5;
    WriteBytes(125, 'b');  // fills, refused with a new code
    EXPECT_EQ(IoResultCode(), 5U);
}

TEST_F(WriterTest, RefusalInsideAFieldSkipsTheRestOfItsSpaces) {
    driverLog.refuseWith = RefusalCode;
    WriteString(stream_, "No", 300);
    ASSERT_EQ(driverLog.handedOver.size(), 1U);  // the first 128 spaces, refused
    EXPECT_EQ(Waiting(), "No");
    EXPECT_EQ(IoResultCode(), RefusalCode);
}

TEST_F(WriterTest, ClosedRecordThatIsNoStandardStream) {
    stream_.mode = ModeClosed;
    WriteString(stream_, "Yes", 5);
    EXPECT_EQ(IoResultCode(), CodeNotOpenForOutput);
    WriteChar(stream_, 'x');
    EXPECT_EQ(IoResultCode(), CodeNotOpenForOutput);
    // The line end stores 105, then its flush stores 103, which stays.
    WriteLineEnd(stream_);
    EXPECT_EQ(IoResultCode(), CodeNotOpen);
    EXPECT_TRUE(driverLog.handedOver.empty());
    EXPECT_EQ(stream_.position, 0U);
    EXPECT_EQ(stream_.mode, ModeClosed);
}

// StandardInput and StandardOutput are process-wide: each test starts them
// closed and leaves them closed.
class StandardStreamWriterTest : public ::testing::Test {
protected:
    static void ResetStandardStreams() {
        for (TextStream* stream : {&StandardInput, &StandardOutput}) {
            *stream = TextStream{};
            stream->mode = ModeClosed;
        }
    }
    void SetUp() override {
        ResetStandardStreams();
        SetIoResultCode(0);
    }
    void TearDown() override { ResetStandardStreams(); }
};

TEST_F(StandardStreamWriterTest, WritingToStandardInputStores105) {
    for (const std::uint16_t mode : {std::uint16_t{ModeClosed}, std::uint16_t{ModeInput}}) {
        SetUp();
        StandardInput.mode = mode;
        WriteString(StandardInput, "Yes", 0);
        EXPECT_EQ(IoResultCode(), CodeNotOpenForOutput);
        SetIoResultCode(0);
        WriteChar(StandardInput, ',');
        EXPECT_EQ(IoResultCode(), CodeNotOpenForOutput);
        EXPECT_EQ(StandardInput.mode, mode);
        EXPECT_EQ(StandardInput.position, 0U);
    }
}

TEST_F(StandardStreamWriterTest, FirstLineEndOnUnopenedStandardOutputIsLineFeedAlone) {
    StandardOutputCapture capture;
    if (!capture.Active()) GTEST_SKIP() << "descriptor 1 cannot be sent into a pipe on this platform";

    WriteLineEnd(StandardOutput);  // chosen from flags 0, before the lazy open
    EXPECT_EQ(StandardOutput.mode, ModeOutput);
    EXPECT_EQ(StandardOutput.flags, CrLfFlag);
    WriteString(StandardOutput, "Yes", 0);
    WriteLineEnd(StandardOutput);
    // A pipe keeps output in the buffer until the stream is closed.
    EXPECT_EQ(capture.Drain(), "");
    CloseStream(StandardOutput);
    EXPECT_EQ(IoResultCode(), 0U);
    EXPECT_EQ(capture.Drain(), "\nYes\r\n");
}

TEST_F(StandardStreamWriterTest, FullBufferOfStandardOutputReachesThePipeAtOnce) {
    StandardOutputCapture capture;
    if (!capture.Active()) GTEST_SKIP() << "descriptor 1 cannot be sent into a pipe on this platform";

    WriteString(StandardOutput, "No", 130);
    EXPECT_EQ(capture.Drain(), Spaces(128));
    CloseStream(StandardOutput);
    EXPECT_EQ(capture.Drain(), "No");
}

}  // namespace
}  // namespace textio
