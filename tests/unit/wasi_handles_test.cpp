// The WASI layer's byte I/O, device query and close over calls of this
// test's own in place of the host's (platform/wasi/system_calls.h): each
// call gives the next answer of a script, so that every loop of the layer
// meets the answers a host may give, and the test sees exactly what the
// layer asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/wasi/system_calls.h"

namespace {

// WASI's numbers, and Linux's for the same errors.
constexpr std::uint16_t WasiBadDescriptor = 8;
constexpr std::uint16_t WasiInterrupted = 27;
constexpr std::uint16_t WasiNotCapable = 76;
constexpr std::uint32_t LinuxBadDescriptor = 9;
constexpr std::uint32_t LinuxAccessDenied = 13;
constexpr std::uint32_t LinuxIsDirectory = 21;
constexpr std::uint32_t LinuxIo = 5;
// Serves as a type that is neither a directory nor a character device, the two that these tests
// tell apart.
constexpr std::uint8_t FileTypeRegularFile = 4;

// One call's answer: its error, and how many bytes it moves (a read
// delivers them from the input, a write takes them from what it is offered).
struct Answer {
    // In WASI's numbering, with zero for success; the layer has to turn it into Linux's number.
    std::uint16_t error;
    std::uint32_t count;
};

// What the calls answer and what they were asked.
struct Host {
    std::vector<Answer> answers;
    std::size_t next = 0;
    std::string input;
    // Runs on over successive reads, so a second successful read gets the bytes after those of the
    // first.
    std::size_t inputTaken = 0;
    std::string written;
    std::vector<std::uint32_t> offered;  // each call's count: a read's capacity, a write's bytes
    std::vector<int> descriptors;
    // The file type query and the close have no script: each gives the same standing answer until
    // a test changes it.
    std::uint16_t fileTypeError = 0;
    std::uint8_t fileType = FileTypeRegularFile;
    std::uint16_t closeError = 0;
};

// The calls below have fixed signatures without room for a context, so their script and record are
// shared here. SetUp replaces the object before each test.
Host host;

Answer NextAnswer(int descriptor, std::uint32_t offered) {
    host.descriptors.push_back(descriptor);
    host.offered.push_back(offered);
    // Also ends a loop that would otherwise never stop, such as one that repeats a write after the
    // host has taken nothing.
    if (host.next >= host.answers.size()) std::abort();  // the layer asked more than the script says
    return host.answers[host.next++];
}

}  // namespace

namespace platform::wasi {

// These definitions must stay outside the unnamed namespace: the layer reaches them by linking to
// the names declared in system_calls.h.
std::uint16_t ReadCall(int descriptor, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    const Answer answer = NextAnswer(descriptor, capacity);
    *count = answer.count;  // what a host leaves there, even when the call fails
    // A failed call neither fills the buffer nor uses up input. After an interrupted call with
    // count 2, a retry for 3 bytes therefore still starts at the first byte and gives "12 ".
    if (answer.error == 0) {
        for (std::uint32_t i = 0; i < answer.count; ++i) {
            // Relies on the script: the counts of successful reads must fit the buffer and
            // together not exceed the input.
            buffer[i] = static_cast<std::uint8_t>(host.input[host.inputTaken++]);
        }
    }
    return answer.error;
}

std::uint16_t WriteCall(int descriptor, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* written) {
    const Answer answer = NextAnswer(descriptor, count);
    *written = answer.error == 0 ? answer.count : 0;
    // The count is zero after an error, so only bytes that a successful call accepted are added.
    host.written.append(reinterpret_cast<const char*>(bytes), *written);
    return answer.error;
}

std::uint16_t FileTypeCall(int descriptor, std::uint8_t* fileType) {
    host.descriptors.push_back(descriptor);
    *fileType = host.fileType;
    // The type is stored even when the query fails, so a layer that overlooked the error would
    // report that type.
    return host.fileTypeError;
}

std::uint16_t CloseCall(int descriptor) {
    host.descriptors.push_back(descriptor);
    return host.closeError;
}

// No test here leads to an exit, so a call ends the run at once.
void ExitCall(std::uint32_t) { std::abort(); }

}  // namespace platform::wasi

namespace {

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

class WasiHandles : public testing::Test {
protected:
    void SetUp() override { host = Host{}; }
};

struct WriteCase {
    const char* what;
    std::vector<Answer> answers;
    bool succeeds;
    std::uint32_t code;  // the layer's last error, when it fails
    std::string written;
    // Its length is also the expected number of calls.
    std::vector<std::uint32_t> offered;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class WasiWrites : public WasiHandles, public testing::WithParamInterface<WriteCase> {};

TEST_P(WasiWrites, GoOnWithTheRestUntilEveryByteIsTaken) {
    const WriteCase& c = GetParam();
    host.answers = c.answers;
    // Ten different digits, so a byte skipped or sent twice after a short write shows in the text
    // that arrives.
    const bool succeeded = platform::WriteBytes(1, Bytes("0123456789"), 10);
    EXPECT_EQ(succeeded, c.succeeds);
    // The last error is looked at only after a failure; a success promises nothing about it here.
    if (!c.succeeds) {
        EXPECT_EQ(platform::LastErrorCode(), c.code);
    }
    EXPECT_EQ(host.written, c.written);
    EXPECT_EQ(host.offered, c.offered);
    EXPECT_EQ(host.descriptors, std::vector<int>(c.offered.size(), 1));
}

// Short writes of 3, 3 and 4 bytes make the layer offer 10, 7 and 4. An interrupted call moves
// nothing, so all 10 are offered again. A call that succeeds but takes nothing is an error and not
// a reason to repeat: after 4 bytes the layer offers 6, gets 0 and fails with LinuxIo, while
// "0123" stays written.
INSTANTIATE_TEST_SUITE_P(
    Table, WasiWrites,
    testing::Values(
        WriteCase{"every byte at once", {{0, 10}}, true, 0, "0123456789", {10}},
        WriteCase{"three short writes", {{0, 3}, {0, 3}, {0, 4}}, true, 0, "0123456789", {10, 7, 4}},
        WriteCase{"interrupted, then made again", {{WasiInterrupted, 0}, {0, 10}}, true, 0, "0123456789", {10, 10}},
        WriteCase{"a short write, then one that takes nothing: EIO", {{0, 4}, {0, 0}}, false, LinuxIo, "0123", {10, 6}},
        WriteCase{
            "a bad descriptor, in Linux's number", {{WasiBadDescriptor, 0}}, false, LinuxBadDescriptor, "", {10}}));

struct ReadCase {
    const char* what;
    std::vector<Answer> answers;
    std::uint8_t fileType;
    bool succeeds;
    std::uint32_t code;  // the layer's last error, when it fails
    std::string delivered;
    std::size_t calls;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class WasiReads : public WasiHandles, public testing::WithParamInterface<ReadCase> {};

TEST_P(WasiReads, DeliverWhatTheHostGaveOrNothingOnAFailure) {
    const ReadCase& c = GetParam();
    host.answers = c.answers;
    host.input = "12 -3\n45";
    host.fileType = c.fileType;
    std::uint8_t buffer[8] = {};
    // Far from every expected count, so the zero wanted after a failure has to be stored by the
    // layer.
    std::uint32_t count = 12345;
    const bool succeeded = platform::ReadBytes(0, buffer, sizeof buffer, &count);
    EXPECT_EQ(succeeded, c.succeeds);
    if (!c.succeeds) {
        EXPECT_EQ(platform::LastErrorCode(), c.code);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), count), c.delivered);
    // Each call offers the whole buffer. Unlike a write, a short read is not continued: 5 bytes of
    // 8 are returned after one call.
    EXPECT_EQ(host.offered, std::vector<std::uint32_t>(c.calls, sizeof buffer));
}

// The same WasiNotCapable becomes LinuxIsDirectory or LinuxAccessDenied depending on the file
// type. The failing rows carry counts of 3 or 4, which must not reach the caller, and the 2 of the
// interrupted call is not added to the 3 that follow.
INSTANTIATE_TEST_SUITE_P(
    Table, WasiReads,
    testing::Values(
        ReadCase{"what the host delivers", {{0, 5}}, FileTypeRegularFile, true, 0, "12 -3", 1},
        ReadCase{
            "interrupted, then made again", {{WasiInterrupted, 2}, {0, 3}}, FileTypeRegularFile, true, 0, "12 ", 2},
        ReadCase{"nothing: the end of the input", {{0, 0}}, FileTypeRegularFile, true, 0, "", 1},
        ReadCase{"not capable on a directory: EISDIR",
                 {{WasiNotCapable, 3}},
                 platform::wasi::FileTypeDirectory,
                 false,
                 LinuxIsDirectory,
                 "",
                 1},
        ReadCase{"not capable on a file: EACCES",
                 {{WasiNotCapable, 3}},
                 FileTypeRegularFile,
                 false,
                 LinuxAccessDenied,
                 "",
                 1},
        ReadCase{"a bad descriptor, whatever count the host left",
                 {{WasiBadDescriptor, 4}},
                 FileTypeRegularFile,
                 false,
                 LinuxBadDescriptor,
                 "",
                 1}));

TEST_F(WasiHandles, TheFileTypeTellsACharacterDeviceAFailedQueryIsUnknown) {
    struct Row {
        std::uint16_t error;
        std::uint8_t fileType;
        platform::DeviceType type;
    };
    const Row rows[] = {
        {0, platform::wasi::FileTypeCharacterDevice, platform::DeviceType::Character},
        {0, FileTypeRegularFile, platform::DeviceType::Other},
        {0, platform::wasi::FileTypeDirectory, platform::DeviceType::Other},
        {WasiBadDescriptor, platform::wasi::FileTypeCharacterDevice, platform::DeviceType::Unknown},
    };
    for (const Row& row : rows) {
        host.fileTypeError = row.error;
        host.fileType = row.fileType;
        EXPECT_EQ(platform::DeviceTypeOf(2), row.type) << "error " << row.error << ", file type " << int{row.fileType};
    }
    // The failing row has to stay last in the table, so that the code read after the loop belongs
    // to its query.
    EXPECT_EQ(platform::LastErrorCode(), LinuxBadDescriptor);
    // Four rows, one query each, all for descriptor 2.
    EXPECT_EQ(host.descriptors, std::vector<int>(4, 2));
}

TEST_F(WasiHandles, ACloseFailsWithTheHostsErrorInLinuxsNumber) {
    EXPECT_TRUE(platform::CloseHandle(1));
    host.closeError = WasiBadDescriptor;
    EXPECT_FALSE(platform::CloseHandle(2));
    EXPECT_EQ(platform::LastErrorCode(), LinuxBadDescriptor);
    // Each close reaches the host exactly once; the failed one is not repeated.
    EXPECT_EQ(host.descriptors, (std::vector<int>{1, 2}));
}

}  // namespace
