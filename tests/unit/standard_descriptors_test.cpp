// The standard streams over real POSIX descriptors: descriptors 0, 1 and 2
// are pointed at pipes, files, character devices or nothing for the length
// of one test, to see how the default drivers classify and use them.
// Descriptors are restored before any assertion runs, so that failure
// messages reach the test's own output.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/reader.h"
#include "textio/text_stream.h"
#include "textio/writer.h"

namespace textio {
namespace {

constexpr int StandardDescriptors = 3;

// The state before first use: all fields zero except the mode, which marks the record as closed so
// that the first read or write opens it.
TextStream ClosedRecord() {
    TextStream stream{};
    stream.mode = ModeClosed;
    return stream;
}

// The standard streams are globals, and CloseStream leaves them open with their buffers.
// Overwriting the records is what keeps one test's mode, handle and buffered bytes from the next;
// bytes still waiting are discarded, not written.
void ResetStandardStreams() {
    StandardInput = ClosedRecord();
    StandardOutput = ClosedRecord();
    StandardError = ClosedRecord();
    SetIoResultCode(0);
}

// Reading the descriptor flags changes nothing and fails when the number is not open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A test points 0, 1 and 2 at its own objects, runs the streams and copies what it wants to check
// into locals. It then calls RestoreDescriptors and asserts afterwards. TearDown covers a test
// that did not get that far.
class Descriptors : public testing::Test {
protected:
    void SetUp() override {
        // Text still buffered by stdio has to reach the real output now, or it could end up in a
        // test's pipe or file.
        std::fflush(stdout);
        std::fflush(stderr);
        // A standard descriptor that is closed is first taken by /dev/null
        // (the lowest free number is the one just found closed), so that no
        // descriptor this test opens lands on 0, 1 or 2. Tests that close one
        // open everything they need before.
        for (int fd = 0; fd < StandardDescriptors; ++fd) {
            wasClosed_[fd] = !IsOpen(fd);
            if (wasClosed_[fd] && ::open("/dev/null", O_RDWR) != fd) std::abort();
        }
        // The copies get numbers from 10 up, clear of the standard ones, and do not pass to an
        // executed program. This runs once all three numbers are open, so there is something to
        // copy even for one that began closed.
        for (int fd = 0; fd < StandardDescriptors; ++fd) saved_[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ResetStandardStreams();
    }

    // Restoring comes before the closing loop, so 0, 1 and 2 no longer refer to the test's objects
    // when those are closed.
    void TearDown() override {
        RestoreDescriptors();
        for (const int fd : opened_) ::close(fd);
        ResetStandardStreams();
    }

    // Puts 0, 1 and 2 back as they were; run it before asserting.
    void RestoreDescriptors() {
        // A second run would use the saved numbers after they were closed, when they may already
        // stand for something else. The flag lets both the test and TearDown call this.
        if (restored_) return;
        restored_ = true;
        for (int fd = 0; fd < StandardDescriptors; ++fd) {
            ::dup2(saved_[fd], fd);
            ::close(saved_[fd]);
            // It was opened on /dev/null just to hold the number, so it goes back to being closed.
            if (wasClosed_[fd]) ::close(fd);
        }
    }

    // Registers a descriptor for closing in TearDown and hands it back, so calls can be nested. A
    // negative result is passed through unregistered.
    int Keep(int fd) {
        if (fd >= 0) opened_.push_back(fd);
        return fd;
    }

    struct Pipe {
        int read, write;
    };
    Pipe NewPipe() {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);  // draining it never waits
        // Both ends stay open until TearDown unless a test closes one itself, so writing to the
        // pipe finds a reader.
        return {Keep(ends[0]), Keep(ends[1])};
    }

    // A pipe that holds `bytes` and whose writer has gone.
    int FilledPipe(const std::string& bytes) {
        const Pipe pipe = NewPipe();
        // Nobody reads yet, so the bytes must fit in the pipe's own buffer, or this write would
        // wait forever.
        WriteAll(pipe.write, bytes);
        ::close(pipe.write);
        // The number is free again and may be reused, so TearDown must not close it a second time.
        // The reading end then goes back to blocking mode, as an ordinary standard input would be.
        opened_.erase(std::find(opened_.begin(), opened_.end(), pipe.write));
        ::fcntl(pipe.read, F_SETFL, 0);
        return pipe.read;
    }

    int NewFile(const std::string& bytes = "") {
        // mkstemp writes the chosen name over the X's, so this must be a writable array. The name
        // is removed at once, and the file lives on until its last descriptor is closed.
        char path[] = "/tmp/segments-descriptors-XXXXXX";
        const int fd = Keep(::mkstemp(path));
        ::unlink(path);
        // Writing moves the offset, which duplicated descriptors share. It is set back to 0
        // afterwards so that standard input starts at the first byte.
        WriteAll(fd, bytes);
        ::lseek(fd, 0, SEEK_SET);
        return fd;
    }

    int Device(const char* path) { return Keep(::open(path, O_RDWR)); }

    int Socket() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
        // The other end is kept as well, so the socket has a peer for the length of the test.
        Keep(ends[1]);
        return Keep(ends[0]);
    }

    static void WriteAll(int fd, const std::string& bytes) {
        // A short write aborts as well, because a test on half its input would mislead.
        if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
    }

    // Whatever a pipe holds right now.
    static std::string Drain(int fd) {
        std::string got;
        char chunk[256];
        // Stops at 0 or at an error. On a pipe from NewPipe the reading end does not block, so an
        // empty pipe with a live writer gives an error here instead of a wait.
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
        return got;
    }

    static std::string FileContents(int fd) {
        std::string got;
        char chunk[256];
        off_t at = 0;
        // pread takes its own offset and leaves the shared one alone, so looking at the file
        // between writes does not move where the stream writes next.
        for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, at)) > 0; at += n) {
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

    // The arguments are the other way round from dup2: first the standard number to replace, then
    // what it should refer to. `target` itself stays open.
    static void Point(int fd, int target) { ::dup2(target, fd); }

private:
    bool wasClosed_[StandardDescriptors] = {};
    // Copies of the original 0, 1 and 2, valid from SetUp until RestoreDescriptors closes them.
    int saved_[StandardDescriptors] = {-1, -1, -1};
    bool restored_ = false;
    // Descriptors that TearDown still has to close.
    std::vector<int> opened_;
};

// ---------------------------------------------------------------------------
// Output: how the device type chooses the flush policy.

enum class Target { Pipe, File, DevNull, DevFull, Socket, Closed };

const char* TargetName(Target t) {
    switch (t) {
        case Target::Pipe: return "a pipe";
        case Target::File: return "a regular file";
        case Target::DevNull: return "/dev/null";
        case Target::DevFull: return "/dev/full";
        case Target::Socket: return "a socket";
        case Target::Closed: return "a closed descriptor";
    }
    return "?";
}

struct OutputCase {
    Target target;
    std::uint16_t mode;
    std::uint32_t code;
    // Compared only for a stream that opened, so the closed row can hold nullptr.
    DriverFunction flushFunction;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << "standard output on " << TargetName(c.target); }

class OutputDevices : public Descriptors, public testing::WithParamInterface<OutputCase> {
protected:
    void PointStandardOutputAt(Target target) {
        switch (target) {
            case Target::Pipe: Point(1, NewPipe().write); return;
            case Target::File: Point(1, NewFile()); return;
            case Target::DevNull: Point(1, Device("/dev/null")); return;
            case Target::DevFull: Point(1, Device("/dev/full")); return;
            case Target::Socket: Point(1, Socket()); return;
            // Nothing takes the place of descriptor 1, so opening the stream finds no descriptor
            // behind it.
            case Target::Closed: ::close(1); return;
        }
    }
};

TEST_P(OutputDevices, ChooseTheFlushPolicy) {
    const OutputCase& c = GetParam();
    PointStandardOutputAt(c.target);
    // Opening is what examines the device, so it has to happen while descriptor 1 still points at
    // the target.
    const bool opened = EnsureOutputOpen(StandardOutput);
    RestoreDescriptors();
    EXPECT_EQ(opened, c.mode == ModeOutput);
    EXPECT_EQ(StandardOutput.mode, c.mode);
    EXPECT_EQ(IoResultCode(), c.code);
    if (c.mode == ModeOutput) {
        EXPECT_EQ(StandardOutput.flushFunction, c.flushFunction);
        EXPECT_EQ(StandardOutput.handle, 1);
        EXPECT_EQ(StandardOutput.flags, CrLfFlag);
    }
}

// Pipes, files and sockets get NoOp as their flush function, so output collects until the buffer
// has to be written. The two character devices get DefaultWrite, which hands the bytes over at
// each flush.
INSTANTIATE_TEST_SUITE_P(Table, OutputDevices,
                         testing::Values(OutputCase{Target::Pipe, ModeOutput, 0, NoOp},
                                         OutputCase{Target::File, ModeOutput, 0, NoOp},
                                         OutputCase{Target::Socket, ModeOutput, 0, NoOp},
                                         OutputCase{Target::DevNull, ModeOutput, 0, DefaultWrite},
                                         OutputCase{Target::DevFull, ModeOutput, 0, DefaultWrite},
                                         OutputCase{Target::Closed, ModeClosed, CodeNotOpenForOutput, nullptr}));

TEST_F(Descriptors, OutputToAPipeWaitsUntilTheStreamIsClosed) {
    const Pipe pipe = NewPipe();
    Point(1, pipe.write);
    WriteLineEnd(WriteString(StandardOutput, "Yes", 0));
    // The explicit flush runs NoOp here, so even after it the pipe is expected to be empty.
    FlushStream(WriteChar(StandardOutput, '!'));
    const std::string beforeClose = Drain(pipe.read);
    CloseStream(StandardOutput);
    const std::string afterClose = Drain(pipe.read);
    // Has to be asked before the restore, which would make descriptor 1 open in any case.
    const bool stillOpen = IsOpen(1);
    RestoreDescriptors();
    EXPECT_EQ(beforeClose, "");
    EXPECT_EQ(afterClose, "Yes\r\n!");
    EXPECT_EQ(StandardOutput.mode, ModeOutput) << "closing a standard stream leaves it open";
    EXPECT_TRUE(stillOpen) << "and never closes its descriptor";
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(Descriptors, OutputToAFileWaitsUntilTheStreamIsClosed) {
    const int file = NewFile();
    Point(1, file);
    WriteLineEnd(WriteString(StandardOutput, "No", 0));
    const std::string beforeClose = FileContents(file);
    CloseStream(StandardOutput);
    const std::string afterClose = FileContents(file);
    // The first close emptied the buffer. Had it kept the bytes, this one would append "No" to the
    // file a second time.
    CloseStream(StandardOutput);
    const std::string afterSecondClose = FileContents(file);
    RestoreDescriptors();
    EXPECT_EQ(beforeClose, "");
    EXPECT_EQ(afterClose, "No\r\n");
    EXPECT_EQ(afterSecondClose, "No\r\n");
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(Descriptors, ACharacterDeviceGetsEachStatementAtItsEnd) {
    // /dev/full refuses every write: the failure shows exactly when the
    // stream hands its bytes to the device.
    Point(1, Device("/dev/full"));
    // This fills the buffer without a flush, so the device has refused nothing yet and the code is
    // still 0.
    WriteString(StandardOutput, "Yes", 0);
    const std::uint32_t codeBeforeLineEnd = IoResultCode();
    WriteLineEnd(StandardOutput);
    const std::uint32_t codeAfterLineEnd = IoResultCode();
    // For an output stream the position is the number of bytes waiting in the buffer.
    const std::uint32_t waitingAfterLineEnd = StandardOutput.position;
    // Cleared so that the second ENOSPC can come only from the flush below, which shows that a
    // flush without a line end writes too.
    SetIoResultCode(0);
    FlushStream(WriteChar(StandardOutput, ','));
    const std::uint32_t codeAfterFlush = IoResultCode();
    RestoreDescriptors();
    EXPECT_EQ(codeBeforeLineEnd, 0U);
    EXPECT_EQ(codeAfterLineEnd, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_EQ(waitingAfterLineEnd, 0U) << "a failed write drops the waiting bytes";
    EXPECT_EQ(codeAfterFlush, static_cast<std::uint32_t>(ENOSPC));
    EXPECT_EQ(StandardOutput.mode, ModeOutput) << "the stream stays open";
}

TEST_F(Descriptors, AMissingStandardOutputGives105AndEachWriteTriesAgain) {
    // Opened while descriptor 1 is still in use, so neither end of the pipe can land on the number
    // closed next.
    const Pipe pipe = NewPipe();
    ::close(1);
    WriteLineEnd(WriteString(StandardOutput, "No", 0));
    const std::uint32_t codeWhileMissing = IoResultCode();
    const std::uint16_t modeWhileMissing = StandardOutput.mode;
    Point(1, pipe.write);
    SetIoResultCode(0);
    // The stream is still closed, so this write tries to open it again and now succeeds. The
    // earlier "No" was not kept, which is why the pipe receives "Yes" alone.
    WriteString(StandardOutput, "Yes", 0);
    CloseStream(StandardOutput);
    const std::string written = Drain(pipe.read);
    RestoreDescriptors();
    EXPECT_EQ(codeWhileMissing, CodeNotOpenForOutput);
    EXPECT_EQ(modeWhileMissing, ModeClosed);
    EXPECT_EQ(written, "Yes");
    EXPECT_EQ(IoResultCode(), 0U);
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. Reaching
// the assertions at all is part of the result; the error arrives as EPIPE when the close writes
// the buffer.
TEST_F(Descriptors, AVanishedReaderIsAnErrorCodeNotTheEndOfTheProcess) {
    const Pipe pipe = NewPipe();
    Point(1, pipe.write);
    ::close(pipe.read);
    WriteString(StandardOutput, "Yes", 0);
    CloseStream(StandardOutput);
    const std::uint32_t waiting = StandardOutput.position;
    RestoreDescriptors();
    EXPECT_EQ(IoResultCode(), static_cast<std::uint32_t>(EPIPE));
    EXPECT_EQ(waiting, 0U);
}

// ---------------------------------------------------------------------------
// Which descriptor each record gets.

enum class Record { Plain, Input, Output, Error };

struct HandleCase {
    Record record;
    std::uint16_t mode;
    int descriptor;
};

void PrintTo(const HandleCase& c, std::ostream* os) {
    // Indexed by the enumerator's value, so the names must stay in the order of Record.
    static const char* const names[] = {"a plain record", "StandardInput", "StandardOutput", "StandardError"};
    *os << names[static_cast<int>(c.record)] << " opened in mode " << std::hex << c.mode;
}

class Handles : public Descriptors, public testing::WithParamInterface<HandleCase> {};

TEST_P(Handles, FollowTheRecordAndTheMode) {
    const HandleCase& c = GetParam();
    // Each standard number gets a pipe of its own, so every handle a case may expect is open and
    // usable.
    Point(0, NewPipe().read);
    Point(1, NewPipe().write);
    Point(2, NewPipe().write);
    TextStream plain = ClosedRecord();
    // Binds to the record itself, since a global and a copy of it would not be the same record to
    // OpenStream.
    TextStream& stream = c.record == Record::Input    ? StandardInput
                         : c.record == Record::Output ? StandardOutput
                         : c.record == Record::Error  ? StandardError
                                                      : plain;
    OpenStream(stream, c.mode);
    RestoreDescriptors();
    EXPECT_EQ(IoResultCode(), 0U);
    EXPECT_EQ(stream.mode, c.mode);
    EXPECT_EQ(stream.handle, c.descriptor);
}

// The mode decides first: reading, or reading and writing, gives 0 even for StandardOutput and
// StandardError. For output, StandardError gets 2, and both StandardOutput and a plain record get
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Handles,
    testing::Values(HandleCase{Record::Input, ModeInput, 0}, HandleCase{Record::Output, ModeOutput, 1},
                    HandleCase{Record::Error, ModeOutput, 2}, HandleCase{Record::Plain, ModeOutput, 1},
                    HandleCase{Record::Error, ModeInput, 0}, HandleCase{Record::Output, ModeInput, 0},
                    HandleCase{Record::Output, ModeInOut, 0}));

// ---------------------------------------------------------------------------
// Input: reads from every kind of source; the device type is never asked.

enum class Source { Pipe, File, DevNull, Socket };

struct InputCase {
    Source source;
    std::string bytes;
    // The bytes may hold more numbers than this: what follows a byte 26 is not delivered.
    std::vector<std::int32_t> values;  // then 0 at the end
};

void PrintTo(const InputCase& c, std::ostream* os) {
    static const char* const names[] = {"a pipe", "a regular file", "/dev/null", "a socket"};
    *os << "standard input from " << names[static_cast<int>(c.source)];
}

class InputSources : public Descriptors, public testing::WithParamInterface<InputCase> {};

TEST_P(InputSources, DeliverTheirNumbers) {
    const InputCase& c = GetParam();
    switch (c.source) {
        case Source::Pipe: Point(0, FilledPipe(c.bytes)); break;
        case Source::File: Point(0, NewFile(c.bytes)); break;
        case Source::DevNull: Point(0, Device("/dev/null")); break;
        case Source::Socket: {
            // Built here and not with Socket, because the writing end must be closed for the
            // reader to see an end. Bytes sent before the close are still delivered.
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
            WriteAll(ends[1], c.bytes);
            ::close(ends[1]);
            Point(0, Keep(ends[0]));
            break;
        }
    }
    std::vector<std::int32_t> got;
    // Reads one time more than there are values; the extra read meets the end of the input and
    // gives the 0 appended to `expected`.
    for (std::size_t i = 0; i <= c.values.size(); ++i) got.push_back(ReadInteger(StandardInput));
    ReadLineEnd(StandardInput);
    RestoreDescriptors();
    std::vector<std::int32_t> expected = c.values;
    expected.push_back(0);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(IoResultCode(), 0U);
    EXPECT_EQ(StandardInput.mode, ModeInput);
    EXPECT_EQ(StandardInput.flags, CrLfFlag);
    EXPECT_EQ(StandardInput.handle, 0);
}

// Makes 606 bytes, 1001 to 100100, with a CR LF after every seventh number and a blank after the
// others, so 7007 is followed by a line end and 8008 by a blank. ManyValues must use the same
// formula.
std::string ManyNumbers() {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += std::to_string(i * 1001) + (i % 7 == 0 ? "\r\n" : " ");
    return text;
}

std::vector<std::int32_t> ManyValues() {
    std::vector<std::int32_t> values;
    for (int i = 1; i <= 100; ++i) values.push_back(i * 1001);
    return values;
}

// The same text comes from a pipe, a file and a socket and must give the same numbers. An empty
// source gives a single 0 and no code, and in "1\x1a 2" the 2 stays unread.
INSTANTIATE_TEST_SUITE_P(Table, InputSources,
                         testing::Values(InputCase{Source::Pipe, "12 -3\r\n$1F", {12, -3, 31}},
                                         InputCase{Source::File, "12 -3\r\n$1F", {12, -3, 31}},
                                         InputCase{Source::Socket, "12 -3\r\n$1F", {12, -3, 31}},
                                         InputCase{Source::DevNull, "", {}}, InputCase{Source::Pipe, "", {}},
                                         InputCase{Source::Pipe, "1\x1a 2", {1}},
                                         InputCase{Source::File,
                                                   "1 2\x1a"
                                                   "3",
                                                   {1, 2}},
                                         InputCase{Source::Pipe, ManyNumbers(), ManyValues()},
                                         InputCase{Source::File, ManyNumbers(), ManyValues()}));

TEST_F(Descriptors, AClosedStandardInputFailsEachReadWithItsOsCode) {
    // Prepared before descriptor 0 is closed, since a pipe opened afterwards would take the free
    // number 0 and the read would not fail.
    const int laterInput = FilledPipe("5\n");
    ::close(0);
    const bool opened = EnsureInputOpen(StandardInput);
    const std::int32_t first = ReadInteger(StandardInput);
    const std::uint32_t firstCode = IoResultCode();
    // Nothing marks the end after a failure: once descriptor 0 reads, the
    // next read gets its bytes.
    Point(0, laterInput);
    SetIoResultCode(0);
    // The stream stayed open through the failure, so this goes straight to a refill, which now
    // reaches the pipe.
    const std::int32_t second = ReadInteger(StandardInput);
    RestoreDescriptors();
    EXPECT_TRUE(opened) << "an input descriptor is not examined when it is opened";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(firstCode, static_cast<std::uint32_t>(EBADF));
    EXPECT_EQ(second, 5);
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(Descriptors, ClosingStandardInputLeavesItsDescriptorAlone) {
    Point(0, FilledPipe("1 2"));
    const std::int32_t first = ReadInteger(StandardInput);
    CloseStream(StandardInput);
    const bool stillOpen = IsOpen(0);
    // The first read took all of "1 2" out of the pipe, so the 2 can come only from the stream's
    // buffer. If the close had emptied it, this would give 0.
    const std::int32_t second = ReadInteger(StandardInput);
    RestoreDescriptors();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(StandardInput.mode, ModeInput);
    EXPECT_EQ(second, 2) << "the buffer survives the close";
    EXPECT_EQ(IoResultCode(), 0U);
}

}  // namespace
}  // namespace textio
