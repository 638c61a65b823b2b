// The Win32 layer's byte I/O and device classification on real handles, and
// the stream drivers over them where the layer's codes decide what they do.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/platform.h"
#include "tests/support/win32/test_support.h"
#include "textio/text_stream.h"

namespace {

using platform::DeviceType;
using platform::Handle;
namespace testing = platform::testing;

// System error numbers written out here, so that the comparison with platform::BrokenPipeCode
// below checks the layer's constant against an independent value.
constexpr std::uint32_t ErrorAccessDenied = 5;
constexpr std::uint32_t ErrorInvalidHandle = 6;
constexpr std::uint32_t ErrorWriteFault = 29;
constexpr std::uint32_t ErrorBrokenPipe = 109;
constexpr std::uint32_t ErrorNoData = 232;

// Views the characters in place, without copying or measuring them: callers pass the length
// themselves and leave out the terminating zero.
const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

// Makes one ReadBytes call and returns what arrived. The capacity must stay within the 256 bytes
// of the buffer.
std::string Read(Handle handle, std::uint32_t capacity, bool* succeeded) {
    std::uint8_t buffer[256] = {};
    // A value no read here can produce, so a count that ReadBytes fails to store can't pass for a
    // real one.
    std::uint32_t count = 12345;
    *succeeded = platform::ReadBytes(handle, buffer, capacity, &count);
    // The count is used after a failed read too, so ReadBytes must store one either way; the
    // broken pipe test expects it to be 0 then.
    return std::string(reinterpret_cast<const char*>(buffer), count);
}

TEST(Win32DeviceType, FileAndPipeAreOtherNullDeviceIsCharacterMissingHandleIsUnknown) {
    testing::TemporaryFile file("x");
    const testing::PipeEnds pipe = testing::CreatePipeEnds();
    const Handle nullDevice = testing::OpenNullDevice();
    const Handle fileHandle = file.OpenForWriting();

    EXPECT_EQ(platform::DeviceTypeOf(fileHandle), DeviceType::Other);
    EXPECT_EQ(platform::DeviceTypeOf(pipe.writeEnd), DeviceType::Other);
    EXPECT_EQ(platform::DeviceTypeOf(pipe.readEnd), DeviceType::Other);
    EXPECT_EQ(platform::DeviceTypeOf(nullDevice), DeviceType::Character);
    // A process without a standard handle gets a null one.
    EXPECT_EQ(platform::DeviceTypeOf(0), DeviceType::Unknown);
    EXPECT_EQ(platform::DeviceTypeOf(platform::InvalidHandle), DeviceType::Unknown);
    EXPECT_EQ(platform::DeviceTypeOf(testing::ClosedHandle()), DeviceType::Unknown);

    // Asking for the type must leave the handles open: each one still has to close successfully.
    for (Handle handle : {fileHandle, pipe.writeEnd, pipe.readEnd, nullDevice}) {
        EXPECT_TRUE(platform::CloseHandle(handle));
    }
}

TEST(Win32Read, FileGivesItsBytesThenZeroAtTheEnd) {
    testing::TemporaryFile file("12 34\r\n");
    const Handle handle = file.OpenForReading();
    bool succeeded = false;
    // Seven bytes in the file: a read of 4 takes "12 3", and a read of 128 then gets the remaining
    // 3, which is a success although short. The carriage return and line feed come through
    // unchanged.
    EXPECT_EQ(Read(handle, 4, &succeeded), "12 3");
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(Read(handle, 128, &succeeded), "4\r\n");
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(Read(handle, 128, &succeeded), "");
    EXPECT_TRUE(succeeded);
    platform::CloseHandle(handle);
}

TEST(Win32Read, PipeWhoseWriterHasGoneFailsWithTheBrokenPipeCode) {
    const testing::PipeEnds pipe = testing::CreatePipeEnds();
    ASSERT_TRUE(platform::WriteBytes(pipe.writeEnd, Bytes("7 8"), 3));
    // The bytes already written stay readable after this close. With the write end still open, the
    // second read would wait for more data instead of failing.
    platform::CloseHandle(pipe.writeEnd);
    bool succeeded = false;
    EXPECT_EQ(Read(pipe.readEnd, 128, &succeeded), "7 8");
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(Read(pipe.readEnd, 128, &succeeded), "");
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(platform::LastErrorCode(), ErrorBrokenPipe);
    EXPECT_EQ(platform::BrokenPipeCode, ErrorBrokenPipe);
    platform::CloseHandle(pipe.readEnd);
}

TEST(Win32Read, FailuresGiveTheSystemsCode) {
    testing::TemporaryFile file("abc");
    const Handle writeOnly = file.OpenForWriting();
    bool succeeded = true;
    Read(writeOnly, 128, &succeeded);
    EXPECT_FALSE(succeeded);
    // Checked before the handle is closed, since a later system call may replace the last error.
    EXPECT_EQ(platform::LastErrorCode(), ErrorAccessDenied);
    platform::CloseHandle(writeOnly);

    Read(testing::ClosedHandle(), 128, &succeeded);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(platform::LastErrorCode(), ErrorInvalidHandle);
}

// The input driver over a pipe: its data, then the broken pipe read as the
// end of the input, with no code left for the statement.
TEST(Win32Read, StreamDriverTakesABrokenPipeAsTheEndOfTheInput) {
    const testing::PipeEnds pipe = testing::CreatePipeEnds();
    ASSERT_TRUE(platform::WriteBytes(pipe.writeEnd, Bytes("1 2\n"), 4));
    platform::CloseHandle(pipe.writeEnd);
    // The stream is set up by hand with just the fields given here, the rest being zero; its
    // buffer is the one inside itself, so it must not be copied or moved.
    textio::TextStream stream{};
    stream.handle = pipe.readEnd;
    stream.mode = textio::ModeInput;
    stream.bufferSize = textio::InlineBufferSize;
    stream.buffer = stream.inlineBuffer;

    EXPECT_EQ(textio::DefaultRead(stream), 0u);
    // The first call leaves the 4 bytes of "1 2\n" in the buffer. The second also returns 0 but
    // leaves dataEnd at 0, and that empty buffer is what marks the end.
    EXPECT_EQ(stream.dataEnd, 4u);
    EXPECT_EQ(textio::DefaultRead(stream), 0u);
    EXPECT_EQ(stream.dataEnd, 0u);
    EXPECT_EQ(stream.position, 0u);
    platform::CloseHandle(pipe.readEnd);
}

TEST(Win32Write, FileReceivesEveryByte) {
    testing::TemporaryFile file("");
    const Handle handle = file.OpenForWriting();
    // The second write must continue where the first stopped, giving 305 bytes in all.
    const std::string text(300, 'y');
    EXPECT_TRUE(platform::WriteBytes(handle, Bytes(text.c_str()), static_cast<std::uint32_t>(text.size())));
    EXPECT_TRUE(platform::WriteBytes(handle, Bytes("Yes\r\n"), 5));
    platform::CloseHandle(handle);
    EXPECT_EQ(file.Content(), text + "Yes\r\n");
}

struct WriteFailure {
    const char* name;
    // Gets the test's temporary file, which only the read-only case uses, and returns a handle on
    // which every write must fail.
    Handle (*open)(const testing::TemporaryFile& file);
    std::uint32_t code;
};

void PrintTo(const WriteFailure& testCase, std::ostream* out) { *out << testCase.name; }

class Win32WriteFailure : public ::testing::TestWithParam<WriteFailure> {};

// Checks each handle twice, through the stream driver and then by a direct write, and expects the
// same code from both.
TEST_P(Win32WriteFailure, GivesTheSystemsCodeAndTheStreamDropsItsBytes) {
    testing::TemporaryFile file("");
    const Handle handle = GetParam().open(file);
    textio::TextStream stream{};
    stream.handle = handle;
    stream.mode = textio::ModeOutput;
    stream.bufferSize = textio::InlineBufferSize;
    stream.buffer = stream.inlineBuffer;
    // Three bytes are waiting in the buffer. After the failed write the position must be 0, so
    // they are not sent again by a later flush.
    stream.position = 3;

    EXPECT_EQ(textio::DefaultWrite(stream), GetParam().code);
    EXPECT_EQ(stream.position, 0u);
    EXPECT_FALSE(platform::WriteBytes(handle, Bytes("No"), 2));
    EXPECT_EQ(platform::LastErrorCode(), GetParam().code);
    // The result is not checked, because in the ClosedHandle case the handle is closed already.
    platform::CloseHandle(handle);
}

Handle ReadOnlyFile(const testing::TemporaryFile& file) { return file.OpenForReading(); }
// Writing to a pipe whose read end is closed gives code 232, unlike reading from one whose write
// end is closed, which gives 109.
Handle PipeWithoutReader(const testing::TemporaryFile&) {
    const testing::PipeEnds pipe = testing::CreatePipeEnds();
    platform::CloseHandle(pipe.readEnd);
    return pipe.writeEnd;
}
Handle Closed(const testing::TemporaryFile&) { return testing::ClosedHandle(); }
// Its read end stays open, unread, for the rest of the test program.
Handle FullNoWaitPipe(const testing::TemporaryFile&) { return testing::CreateFullNoWaitPipe().writeEnd; }

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Handles, Win32WriteFailure,
                         ::testing::Values(WriteFailure{"ReadOnlyFile", ReadOnlyFile, ErrorAccessDenied},
                                           WriteFailure{"PipeWithoutReader", PipeWithoutReader, ErrorNoData},
                                           WriteFailure{"ClosedHandle", Closed, ErrorInvalidHandle},
                                           // Taking nothing is a failure, never a success or a loop.
                                           WriteFailure{"FullNoWaitPipe", FullNoWaitPipe, ErrorWriteFault}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
