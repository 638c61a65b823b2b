// The stream layer through driver functions installed on records: the
// rules of opening, closing and flushing, the codes 102 to 105, which
// records the rules single out, and the pending I/O result.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
// A WebAssembly instance under WASI runs a single thread, and its C++ library
// has no std::thread: the per-thread rule is skipped there.
#if !defined(__wasi__)
#include <thread>
#endif

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "textio/reader.h"
#include "textio/text_stream.h"

namespace textio {
namespace {

// Captured during dynamic initialisation, before any test touches the
// records, which are constant-initialised.
const TextStream InitialInput = StandardInput;
const TextStream InitialOutput = StandardOutput;
const TextStream InitialError = StandardError;

// These three codes differ from one another and from zero, so the code left pending tells which
// driver's failure was kept.
constexpr std::uint32_t WriteFailure = 28;
constexpr std::uint32_t CloseFailure = 9;
constexpr std::uint32_t OpenFailure = 2;

// What the recording drivers were asked to do, and what they answer.
struct Drivers {
    // One word per driver call, in call order. Comparing the whole string checks the order of the
    // calls and also that no further driver ran.
    std::string log;
    std::uint32_t openResult = 0;
    std::uint32_t transferResult = 0;
    std::uint32_t flushResult = 0;
    std::uint32_t closeResult = 0;
};
// The drivers are plain functions that receive only the stream, so their script and log have to
// live at namespace scope. Reset replaces the whole object around each StreamLayer test.
Drivers drivers;

const char* ModeName(std::uint16_t mode) {
    switch (mode) {
        case ModeClosed: return "closed";
        case ModeInput: return "input";
        case ModeOutput: return "output";
        case ModeInOut: return "inout";
        default: return "unprepared";
    }
}

void Log(const std::string& what) {
    // The space goes only between entries: no call leaves "", and two calls give "transfer close"
    // with nothing trailing.
    if (!drivers.log.empty()) drivers.log += ' ';
    drivers.log += what;
}

// Sees the mode that OpenStream set; a failing open leaves the record closed,
// as the default open driver does.
std::uint32_t RecordingOpen(TextStream& stream) {
    // Logged before a failure changes the mode, so a failing open for input still shows as
    // "open:input".
    Log(std::string("open:") + ModeName(stream.mode));
    if (drivers.openResult != 0) stream.mode = ModeClosed;
    return drivers.openResult;
}
std::uint32_t RecordingTransfer(TextStream& stream) {
    Log("transfer");
    // The position returns to zero whatever the result. For an output record the buffered bytes
    // then count as gone; an input record whose dataEnd is zero as well has nothing to read.
    stream.position = 0;
    return drivers.transferResult;
}
std::uint32_t RecordingFlush(TextStream&) {
    Log("flush");
    return drivers.flushResult;
}
std::uint32_t RecordingClose(TextStream&) {
    Log("close");
    return drivers.closeResult;
}

// Writes the mode straight into the record instead of going through OpenStream, so a test can
// start in any mode, even one that OpenStream refuses. Flags, position, dataEnd and name stay as
// they were; a test that needs special values there sets them itself.
void InstallRecordingDrivers(TextStream& stream, std::uint16_t mode) {
    stream.mode = mode;
    stream.openFunction = RecordingOpen;
    stream.transferFunction = RecordingTransfer;
    stream.flushFunction = RecordingFlush;
    stream.closeFunction = RecordingClose;
    stream.bufferSize = InlineBufferSize;
    // The buffer pointer refers into the record itself. Install the drivers on the record under
    // test and do not copy it afterwards, since a copy would still point into the first record's
    // inline buffer.
    stream.buffer = stream.inlineBuffer;
}

TextStream ClosedRecord() {
    // Everything but the mode comes from value-initialisation. The tests of the default open
    // driver count on the empty name and the absent open function that this gives.
    TextStream stream{};
    stream.mode = ModeClosed;
    return stream;
}

// Which record a row works on: the rules single out the standard ones.
enum class Record { Plain, Input, Output, Error };

const char* RecordName(Record r) {
    switch (r) {
        case Record::Plain: return "a plain record";
        case Record::Input: return "StandardInput";
        case Record::Output: return "StandardOutput";
        case Record::Error: return "StandardError";
    }
    // Reached only by a value outside the enumerators; the switch returns for each of the four.
    return "?";
}

class StreamLayer : public testing::Test {
protected:
    // Reset runs on both sides of a test because the standard records, the drivers and the pending
    // code are globals. Without the one in TearDown, a later test outside this fixture could meet
    // a standard record that still has recording drivers.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        StandardInput = ClosedRecord();
        StandardOutput = ClosedRecord();
        StandardError = ClosedRecord();
        drivers = Drivers{};
        SetIoResultCode(0);
    }

    // Returns a reference, so that mode and drivers are set on the very record that the stream
    // layer is then given.
    TextStream& RecordFor(Record r) {
        switch (r) {
            case Record::Plain: return plain;
            case Record::Input: return StandardInput;
            case Record::Output: return StandardOutput;
            case Record::Error: return StandardError;
        }
        return plain;
    }

    // Needs no part in Reset: the framework builds a new fixture object for each test.
    TextStream plain = ClosedRecord();
};

bool AllZero(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

TEST(StandardStreams, StartAllZeroButClosed) {
    // Looks at the copies taken at start-up, not at the records themselves, which Reset
    // overwrites. The result therefore does not depend on which tests ran before.
    for (const TextStream* s : {&InitialInput, &InitialOutput, &InitialError}) {
        EXPECT_EQ(s->mode, ModeClosed);
        EXPECT_EQ(s->handle, 0);
        EXPECT_EQ(s->flags, 0);
        EXPECT_EQ(s->bufferSize, 0U);
        EXPECT_EQ(s->position, 0U);
        EXPECT_EQ(s->dataEnd, 0U);
        EXPECT_EQ(s->buffer, nullptr);
        EXPECT_EQ(s->openFunction, nullptr);
        EXPECT_EQ(s->transferFunction, nullptr);
        EXPECT_EQ(s->flushFunction, nullptr);
        EXPECT_EQ(s->closeFunction, nullptr);
        EXPECT_TRUE(AllZero(s->name, sizeof s->name));
        EXPECT_TRUE(AllZero(s->inlineBuffer, sizeof s->inlineBuffer));
    }
}

TEST(StandardStreams, OpenWithCrLfLineEnds) { EXPECT_EQ(DefaultLineEndStyle, CrLfFlag); }

TEST(IoResult, LastCodeWinsAndEachThreadHasItsOwn) {
    SetIoResultCode(CodeNotOpen);
    SetIoResultCode(WriteFailure);
    EXPECT_EQ(IoResultCode(), WriteFailure);
#if defined(__wasi__)
    // This test has no fixture to clear the code, so it does so itself, and before the skip, which
    // returns from the test at once.
    SetIoResultCode(0);
    GTEST_SKIP() << "WASI runs a single thread: no second thread to start";
#else
    // Both variables start at values the checks below would reject, so they pass only if the
    // thread really stored its readings.
    std::uint32_t seenByNewThread = 1;
    std::uint32_t leftByNewThread = 0;
    std::thread other([&] {
        seenByNewThread = IoResultCode();
        SetIoResultCode(CodeMalformedNumber);
        leftByNewThread = IoResultCode();
    });
    // The thread writes to locals captured by reference, so they may be read only after the join.
    other.join();
    EXPECT_EQ(seenByNewThread, 0U);
    EXPECT_EQ(leftByNewThread, CodeMalformedNumber);
    // Still the code set before the thread began: neither the earlier reading nor the other
    // thread's own code has changed it.
    EXPECT_EQ(IoResultCode(), WriteFailure);
    SetIoResultCode(0);
#endif
}

// ---------------------------------------------------------------------------
// OpenStream

TEST_F(StreamLayer, OpenRefusesARecordThatWasNeverPrepared) {
    // Zero, and the neighbours just outside the span from ModeClosed to ModeInOut. A check for
    // zero alone would let the other two through.
    for (const std::uint16_t mode : {std::uint16_t{0}, std::uint16_t{ModeClosed - 1}, std::uint16_t{ModeInOut + 1}}) {
        InstallRecordingDrivers(plain, mode);
        // Cleared in each round; otherwise the code left by the round before could satisfy the
        // check.
        SetIoResultCode(0);
        OpenStream(plain, ModeInput);
        EXPECT_EQ(IoResultCode(), CodeNotPrepared) << std::hex << mode;
        EXPECT_EQ(plain.mode, mode);
    }
    // The log is not cleared between rounds, so this one check covers all three modes: a refused
    // record's open driver is never called.
    EXPECT_EQ(drivers.log, "");
}

TEST_F(StreamLayer, OpenSetsTheModeBeforeItsDriverRuns) {
    InstallRecordingDrivers(plain, ModeClosed);
    OpenForOutput(plain);
    // The word "output" is the mode that the driver itself found in the record, which shows that
    // it was set before the call.
    EXPECT_EQ(drivers.log, "open:output");
    EXPECT_EQ(plain.mode, ModeOutput);
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(StreamLayer, FailingOpenLeavesItsCode) {
    InstallRecordingDrivers(plain, ModeClosed);
    drivers.openResult = OpenFailure;
    OpenForInput(plain);
    EXPECT_EQ(IoResultCode(), OpenFailure);
    // The recording driver put the mode back to closed; the layer must not set it to input again
    // after the failure.
    EXPECT_EQ(plain.mode, ModeClosed);
}

TEST_F(StreamLayer, OpeningAnOpenStreamClosesItFirst) {
    InstallRecordingDrivers(plain, ModeOutput);
    // Stands for three bytes waiting in the buffer. They have to be written out before the record
    // is reused for input.
    plain.position = 3;
    OpenForInput(plain);
    EXPECT_EQ(drivers.log, "transfer close open:input");
    EXPECT_EQ(plain.mode, ModeInput);

    // The second half starts from the input mode that the first half left, so this close has no
    // transfer in front of it.
    drivers.log.clear();
    OpenForOutput(plain);
    EXPECT_EQ(drivers.log, "close open:output") << "an input stream has nothing to write out";
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(StreamLayer, AFailingCloseDoesNotStopTheOpen) {
    InstallRecordingDrivers(plain, ModeOutput);
    plain.position = 3;
    drivers.transferResult = WriteFailure;
    OpenForOutput(plain);
    // The failed transfer ends the close early, so "close" is missing from the log, yet the open
    // driver still runs.
    EXPECT_EQ(drivers.log, "transfer open:output");
    EXPECT_EQ(plain.mode, ModeOutput);
    EXPECT_EQ(IoResultCode(), WriteFailure) << "the close's code stays pending";
}

TEST_F(StreamLayer, AnUnnamedRecordWithoutOpenDriverGetsTheDefaultOne) {
    // Left-over values, so that the zeros checked below can only come from the open. With 7 and 9
    // kept, the new stream would seem to hold two unread bytes.
    plain.position = 7;
    plain.dataEnd = 9;
    OpenForInput(plain);
    EXPECT_EQ(IoResultCode(), 0U);
    EXPECT_EQ(plain.mode, ModeInput);
    EXPECT_EQ(plain.openFunction, &DefaultOpen);
    EXPECT_EQ(plain.transferFunction, &DefaultRead);
    EXPECT_EQ(plain.flushFunction, &NoOp);
    EXPECT_EQ(plain.closeFunction, &NoOp) << "closing an unnamed stream never closes its handle";
    EXPECT_EQ(plain.bufferSize, InlineBufferSize);
    EXPECT_EQ(plain.buffer, plain.inlineBuffer);
    EXPECT_EQ(plain.position, 0U);
    EXPECT_EQ(plain.dataEnd, 0U);
    EXPECT_EQ(plain.handle, platform::StandardHandle(platform::StandardStream::Input));
}

TEST_F(StreamLayer, ANamedRecordIsNeverOpened) {
    // No stream of this system has a name; such a record is refused, never crashes.
    std::strcpy(plain.name, "data.txt");
    // The first attempt has no open driver at all; the second has DefaultOpen already in place.
    // Both ways must end in a refusal.
    OpenForInput(plain);
    EXPECT_EQ(plain.mode, ModeClosed);
    // Only a code other than zero is required, not a particular one.
    EXPECT_NE(IoResultCode(), 0U);

    // Without this the second check would be met by the code of the first attempt.
    SetIoResultCode(0);
    plain.openFunction = DefaultOpen;
    OpenForOutput(plain);
    EXPECT_EQ(plain.mode, ModeClosed);
    EXPECT_NE(IoResultCode(), 0U);
}

// ---------------------------------------------------------------------------
// CloseStream and FlushStream, per mode and per record.

struct EndCase {
    Record record;
    std::uint16_t mode;
    // What the recording drivers return. A result counts only if its driver is reached: after a
    // failing transfer the close result is never asked for.
    std::uint32_t transferResult, flushResult, closeResult;
    const char* log;
    std::uint32_t code;
};

// The test framework finds this overload through the namespace of EndCase and uses it to name the
// row in a failure message.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << RecordName(c.record) << " in mode " << ModeName(c.mode) << " (transfer " << c.transferResult << ", flush "
        << c.flushResult << ", close " << c.closeResult << ')';
}

// Runs `end` on the case's record, whose recording drivers give the case's
// results, and checks what the drivers were asked to do and the code left.
// The drivers alone decide the mode, and these change none.
class EndRules : public StreamLayer, public testing::WithParamInterface<EndCase> {
protected:
    // Takes the function under test as a pointer, so closing and flushing share one check. The
    // results are set after the installation, which is early enough because the drivers read them
    // only when called.
    void RunAndCheck(void (*end)(TextStream&)) {
        const EndCase& c = GetParam();
        TextStream& stream = RecordFor(c.record);
        InstallRecordingDrivers(stream, c.mode);
        drivers.transferResult = c.transferResult;
        drivers.flushResult = c.flushResult;
        drivers.closeResult = c.closeResult;
        end(stream);
        EXPECT_EQ(drivers.log, c.log);
        EXPECT_EQ(IoResultCode(), c.code);
        EXPECT_EQ(stream.mode, c.mode);
    }
};

// Adds nothing to EndRules but a suite name of its own, which ties the table below to the closing
// test only.
class CloseRules : public EndRules {};

TEST_P(CloseRules, WriteOutThenClose) { RunAndCheck(CloseStream); }

// Input records go straight to the close driver; output and in-out records transfer first. A
// failing transfer stops there: with WriteFailure the log is "transfer" and that code stays. For a
// record that is not open no driver runs and CodeNotOpen is left, except for StandardInput, where
// closing is silently accepted both in ModeClosed and in mode 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CloseRules,
    testing::Values(EndCase{Record::Plain, ModeInput, 0, 0, 0, "close", 0},
                    EndCase{Record::Plain, ModeOutput, 0, 0, 0, "transfer close", 0},
                    EndCase{Record::Plain, ModeInOut, 0, 0, 0, "transfer close", 0},
                    EndCase{Record::Plain, ModeOutput, WriteFailure, 0, 0, "transfer", WriteFailure},
                    EndCase{Record::Plain, ModeOutput, 0, 0, CloseFailure, "transfer close", CloseFailure},
                    EndCase{Record::Plain, ModeInput, 0, 0, CloseFailure, "close", CloseFailure},
                    EndCase{Record::Output, ModeOutput, 0, 0, 0, "transfer close", 0},
                    EndCase{Record::Plain, ModeClosed, 0, 0, 0, "", CodeNotOpen},
                    EndCase{Record::Plain, 0, 0, 0, 0, "", CodeNotOpen},
                    EndCase{Record::Input, ModeClosed, 0, 0, 0, "", 0}, EndCase{Record::Input, 0, 0, 0, 0, "", 0},
                    EndCase{Record::Output, ModeClosed, 0, 0, 0, "", CodeNotOpen},
                    EndCase{Record::Error, ModeClosed, 0, 0, 0, "", CodeNotOpen}));

class FlushRules : public EndRules {};

TEST_P(FlushRules, RunTheFlushDriverOfAnOutputStream) { RunAndCheck(FlushStream); }

// The exceptions are the reverse of those for closing. Flushing a StandardOutput or StandardError
// that is not open leaves no code, while a closed StandardInput gives CodeNotOpen like a plain
// record. An input record that is open is accepted without any driver call.
INSTANTIATE_TEST_SUITE_P(Table, FlushRules,
                         testing::Values(EndCase{Record::Plain, ModeInput, 0, 0, 0, "", 0},
                                         EndCase{Record::Input, ModeInput, 0, 0, 0, "", 0},
                                         EndCase{Record::Plain, ModeOutput, 0, 0, 0, "flush", 0},
                                         EndCase{Record::Plain, ModeInOut, 0, 0, 0, "flush", 0},
                                         EndCase{Record::Output, ModeOutput, 0, WriteFailure, 0, "flush", WriteFailure},
                                         EndCase{Record::Plain, ModeClosed, 0, 0, 0, "", CodeNotOpen},
                                         EndCase{Record::Plain, 0, 0, 0, 0, "", CodeNotOpen},
                                         EndCase{Record::Input, ModeClosed, 0, 0, 0, "", CodeNotOpen},
                                         EndCase{Record::Output, ModeClosed, 0, 0, 0, "", 0},
                                         EndCase{Record::Error, ModeClosed, 0, 0, 0, "", 0},
                                         EndCase{Record::Output, 0, 0, 0, 0, "", 0}));

// ---------------------------------------------------------------------------
// The lazy opening run by reads and writes.

enum class Direction { Input, Output };

struct EnsureCase {
    Direction direction;
    Record record;
    std::uint16_t mode;  // before
    // Matters only if the open driver runs. The rows that pair OpenFailure with a record already
    // in the right mode show that it does not run there.
    std::uint32_t openResult;
    bool opened;  // the result
    std::uint16_t modeAfter;
    const char* log;
    std::uint32_t code;
};

void PrintTo(const EnsureCase& c, std::ostream* os) {
    *os << (c.direction == Direction::Input ? "for input, " : "for output, ") << RecordName(c.record) << " in mode "
        << ModeName(c.mode) << ", open gives " << c.openResult;
}

// Has to differ from CrLfFlag, or the check of the flags could not tell a changed record from an
// untouched one.
constexpr std::uint16_t UntouchedFlags = 0xFFF0;

// The standard records that each direction opens on first use, unless they
// are in its mode already; every other record keeps its flags.
bool OpensOnFirstUse(const EnsureCase& c) {
    // Also true for mode 0 and for an open that fails: the flags are expected to change even
    // though the record does not end up open.
    if (c.direction == Direction::Input) return c.record == Record::Input && c.mode != ModeInput;
    return (c.record == Record::Output || c.record == Record::Error) && c.mode != ModeOutput;
}

class EnsureOpen : public StreamLayer, public testing::WithParamInterface<EnsureCase> {};

TEST_P(EnsureOpen, OpensOnlyTheStandardRecordsOfItsDirectionThatAreNotInIt) {
    const EnsureCase& c = GetParam();
    TextStream& stream = RecordFor(c.record);
    InstallRecordingDrivers(stream, c.mode);
    // Comes after the installation and before the call, so any other value found later was stored
    // by the call.
    stream.flags = UntouchedFlags;
    drivers.openResult = c.openResult;
    const bool opened = c.direction == Direction::Input ? EnsureInputOpen(stream) : EnsureOutputOpen(stream);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(stream.mode, c.modeAfter);
    EXPECT_EQ(drivers.log, c.log);
    // On failure this is the code of the direction, not the open driver's: OpenFailure from the
    // driver ends as CodeNotOpenForInput or CodeNotOpenForOutput.
    EXPECT_EQ(IoResultCode(), c.code);
    EXPECT_EQ(stream.flags, OpensOnFirstUse(c) ? CrLfFlag : UntouchedFlags);
}

constexpr Direction In = Direction::Input;
constexpr Direction Out = Direction::Output;

// Take StandardInput, closed, with an open that fails: the driver is logged, the mode is closed
// again, the result is false and CodeNotOpenForInput is pending. In mode 0 the log stays empty,
// since OpenStream refuses such a record before its driver, and the mode remains 0. Plain records
// and the standard records of the other direction are never opened here; they succeed only if
// already in the right mode.
INSTANTIATE_TEST_SUITE_P(
    Table, EnsureOpen,
    testing::Values(EnsureCase{In, Record::Input, ModeClosed, 0, true, ModeInput, "open:input", 0},
                    EnsureCase{In, Record::Input, ModeInput, OpenFailure, true, ModeInput, "", 0},
                    EnsureCase{In, Record::Plain, ModeInput, 0, true, ModeInput, "", 0},
                    EnsureCase{In, Record::Input, ModeClosed, OpenFailure, false, ModeClosed, "open:input",
                               CodeNotOpenForInput},
                    EnsureCase{In, Record::Input, 0, 0, false, 0, "", CodeNotOpenForInput},
                    EnsureCase{In, Record::Plain, ModeClosed, 0, false, ModeClosed, "", CodeNotOpenForInput},
                    EnsureCase{In, Record::Output, ModeOutput, 0, false, ModeOutput, "", CodeNotOpenForInput},
                    EnsureCase{In, Record::Error, ModeClosed, 0, false, ModeClosed, "", CodeNotOpenForInput},
                    EnsureCase{Out, Record::Output, ModeClosed, 0, true, ModeOutput, "open:output", 0},
                    EnsureCase{Out, Record::Error, ModeOutput, OpenFailure, true, ModeOutput, "", 0},
                    EnsureCase{Out, Record::Plain, ModeOutput, 0, true, ModeOutput, "", 0},
                    EnsureCase{Out, Record::Error, ModeClosed, 0, true, ModeOutput, "open:output", 0},
                    EnsureCase{Out, Record::Output, ModeClosed, OpenFailure, false, ModeClosed, "open:output",
                               CodeNotOpenForOutput},
                    EnsureCase{Out, Record::Error, 0, 0, false, 0, "", CodeNotOpenForOutput},
                    EnsureCase{Out, Record::Plain, ModeClosed, 0, false, ModeClosed, "", CodeNotOpenForOutput},
                    EnsureCase{Out, Record::Input, ModeInput, 0, false, ModeInput, "", CodeNotOpenForOutput}));

TEST_F(StreamLayer, AFailedLazyOpenIsTriedAgainByTheNextRead) {
    InstallRecordingDrivers(StandardInput, ModeClosed);
    drivers.openResult = OpenFailure;
    // A read that cannot open its stream yields 0, the same value as a read without input; only
    // the pending code tells them apart.
    EXPECT_EQ(ReadInteger(StandardInput), 0);
    EXPECT_EQ(IoResultCode(), CodeNotOpenForInput);
    EXPECT_EQ(drivers.log, "open:input");

    // The open now succeeds; the record's transfer driver finds no input.
    drivers.openResult = 0;
    // Cleared so that the zero checked at the end speaks for the second read alone.
    SetIoResultCode(0);
    EXPECT_EQ(ReadInteger(StandardInput), 0);
    // The log runs on over both reads: the second "open:input" is the new attempt, and the
    // transfer follows only once that has succeeded.
    EXPECT_EQ(drivers.log, "open:input open:input transfer");
    EXPECT_EQ(StandardInput.mode, ModeInput);
    EXPECT_EQ(IoResultCode(), 0U);
}

}  // namespace
}  // namespace textio
