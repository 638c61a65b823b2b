// The reader over scripted input: a stream whose transfer driver answers
// each refill with the next scripted chunk or failure, and counts how often
// it was asked. Tokens and CR LF pairs split across refills, where the input
// ends, and which code a statement leaves pending.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/printable.h"
#include "textio/reader.h"
#include "textio/text_stream.h"

namespace textio {
namespace {

using namespace std::string_literals;
using test_support::Printable;

constexpr std::uint32_t ReadFailure = 5;  // an OS code a failing read might give
// A second, different code lets a test with two failures tell which of them is pending.
constexpr std::uint32_t OtherReadFailure = 6;

// One answer to a refill: bytes (none means "nothing to read now"), or a failure code.
struct Answer {
    std::string bytes;
    // Any value but 0 wins over `bytes`: the driver returns it before it copies anything.
    std::uint32_t failure = 0;
};

Answer Failure(std::uint32_t code) { return {"", code}; }

// Cuts the text into pieces of `size` bytes, the last one shorter where it does not divide evenly:
// "12 3" in threes gives "12 " and "3". An empty text gives no answers at all, so the first refill
// already finds the script used up. `size` must not be 0, or the loop would not advance.
std::vector<Answer> Chunks(const std::string& text, std::size_t size) {
    std::vector<Answer> answers;
    for (std::size_t at = 0; at < text.size(); at += size) answers.push_back({text.substr(at, size)});
    return answers;
}

// The scripted OS behind the stream. After the script runs out every refill
// finds nothing, as at the end of a file.
struct Script {
    std::vector<Answer> answers;
    std::size_t next = 0;
    // Counts refills past the end of the script too, so a test can show that the end was not asked
    // for twice.
    int refills = 0;
};

// The driver is a plain function that receives just the stream, so it finds its script through
// this pointer. The fixture sets it before each test and clears it afterwards.
Script* script = nullptr;

// Behaves as the default read driver does: resets the buffer, then fills it.
std::uint32_t ScriptedRead(TextStream& stream) {
    // Emptying the buffer comes first, so that a failure or a used-up script leaves no old bytes
    // to be read again.
    stream.position = 0;
    stream.dataEnd = 0;
    ++script->refills;
    if (script->next >= script->answers.size()) return 0;
    // The index moves on before the failure check, so a scripted failure happens once and the
    // following refill gets the answer after it.
    const Answer& answer = script->answers[script->next++];
    if (answer.failure != 0) return answer.failure;
    // An answer longer than the buffer is cut here and its tail is dropped, not kept for the next
    // refill. The chunk sizes used below therefore stop at InlineBufferSize.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(answer.bytes.size(), stream.bufferSize));
    std::memcpy(stream.buffer, answer.bytes.data(), count);
    stream.dataEnd = count;
    return 0;
}

// Sets up the stream record by hand instead of opening it, so that no descriptor is involved. A
// test feeds its script, calls ReadInteger and ReadLineEnd on the stream, then looks at the
// pending code, the refill count or what is left over.
class Reader : public testing::Test {
protected:
    void SetUp() override {
        script = &input;
        // The pending code lives outside the stream, so one left by an earlier test would still be
        // there.
        SetIoResultCode(0);
        stream.mode = ModeInput;
        // With this flag byte 26 ends the input and an end is remembered. One test below clears it
        // to show the other behaviour.
        stream.flags = CrLfFlag;
        stream.bufferSize = InlineBufferSize;
        // The buffer pointer points into the record itself, so a copy of this stream would still
        // read from the original's bytes.
        stream.buffer = stream.inlineBuffer;
        stream.transferFunction = ScriptedRead;
    }
    void TearDown() override { script = nullptr; }

    // Replaces the answers but leaves the position in the script and the refill count as they are,
    // so it belongs before the first read.
    void Feed(std::vector<Answer> answers) { input.answers = std::move(answers); }
    void Feed(const std::string& text, std::size_t chunkSize) { Feed(Chunks(text, chunkSize)); }

    // Everything still to be delivered, up to the end of the input.
    std::string Rest() {
        std::string rest;
        // Goes through NextChar, so it refills as the reader does and uses the input up. Call it
        // last. A read failure would also stop it, since that looks like an end.
        for (InputChar c = NextChar(stream); !c.atEnd; c = NextChar(stream)) rest += static_cast<char>(c.byte);
        return rest;
    }

    TextStream stream{};
    Script input;
};

// ---------------------------------------------------------------------------
// ReadInteger, token by token, over every chunking of the same input.

struct Read {
    std::int32_t value;  // not checked when code is 106
    std::uint32_t code;  // the code left pending by this read alone
};

// The 0 is a filler: the value of a read is compared only when its code is 0.
constexpr Read Malformed{0, CodeMalformedNumber};

struct TokenCase {
    const char* what;
    std::string input;
    std::vector<Read> reads;  // then one more read at the end gives 0, no code
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.what << ": \"" << Printable(c.input) << '"'; }

// Each parameter pairs one input with one chunk size. The expected reads do not depend on the
// size, so a token handled differently across a refill shows up as a mismatch.
class Tokens : public Reader, public testing::WithParamInterface<std::tuple<TokenCase, std::size_t>> {};

TEST_P(Tokens, ReadTheSameInEveryChunking) {
    const auto& [c, chunkSize] = GetParam();
    Feed(c.input, chunkSize);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        // A good number does not clear the pending code. Without this reset, the 1 that follows
        // two malformed tokens would seem to fail as well.
        SetIoResultCode(0);
        const std::int32_t value = ReadInteger(stream);
        EXPECT_EQ(IoResultCode(), c.reads[i].code) << "read " << i;
        if (c.reads[i].code == 0) {
            EXPECT_EQ(value, c.reads[i].value) << "read " << i;
        }
    }
    // One read more than the case lists: running out of input is no error, it gives 0 and leaves
    // the code alone.
    SetIoResultCode(0);
    EXPECT_EQ(ReadInteger(stream), 0) << "past the last token";
    EXPECT_EQ(IoResultCode(), 0U);
}

// One more character makes a token of exactly 32 bytes, the longest the reader takes. It is
// defined ahead of the table because objects in one file are initialized in order of definition.
const std::string Zeros31 = std::string(31, '0');

// Hexadecimal tokens may use all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648 is
// malformed. Leading zeros count towards the length: 38 zeros and "12" make 40 bytes, over the
// limit of 32, although the value would fit. Literals are split after escapes such as \x1a because
// a following digit would be taken as part of the escape, and the `s` suffix keeps text after a
// NUL.
const TokenCase TokenCases[] = {
    {"every spelling the reader accepts",
     "+5 -0 $1F 0x10 x1f $FFFFFFFF 007",
     {{5, 0}, {0, 0}, {31, 0}, {16, 0}, {31, 0}, {-1, 0}, {7, 0}}},
    {"the ends of the 32-bit range", "2147483647 -2147483648", {{INT32_MAX, 0}, {INT32_MIN, 0}}},
    {"just outside the range", "2147483648 -2147483649 1", {Malformed, Malformed, {1, 0}}},
    {"blanks of every kind between tokens",
     "\n\n\t 3\t\t4\r\n\r\n\x01\x1f 5\x00"
     "6 \r7"s,
     {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
    {"a malformed token is one token and reading goes on",
     "12abc 1.5 5,6 -- $ 0x 8",
     {Malformed, Malformed, Malformed, Malformed, Malformed, Malformed, {8, 0}}},
    {"bytes above 127 and DEL are no blanks",
     "1\xE9"
     "2 \xA0 \x7F 9",
     {Malformed, Malformed, Malformed, {9, 0}}},
    {"a token of exactly 32 bytes",
     Zeros31 + "5 -" + std::string(30, '0') + "1 $" + std::string(23, '0') + "FFFFFFFF",
     {{5, 0}, {-1, 0}, {-1, 0}}},
    {"a malformed token of exactly 32 bytes", Zeros31 + "a 4", {Malformed, {4, 0}}},
    {"33 bytes are one over-long token", std::string(33, '1') + " 7", {Malformed, {7, 0}}},
    {"40 digits are one over-long token",
     "1234567890123456789012345678901234567890 12345678\n9",
     {Malformed, {12345678, 0}, {9, 0}}},
    {"38 zeros then 12 are one over-long token", std::string(38, '0') + "12\n9", {Malformed, {9, 0}}},
    {"an over-long hexadecimal token", "$" + std::string(24, '0') + "FFFFFFFF 3", {Malformed, {3, 0}}},
    {"an over-long token up to the end of the input", std::string(50, '9'), {Malformed}},
    {"an over-long token ended by a CR LF", std::string(35, '1') + "\r\n8", {Malformed, {8, 0}}},
    {"an over-long token ended by a NUL",
     std::string(33, '1') + "\x00"
                            "4"s,
     {Malformed, {4, 0}}},
    {"an over-long token ended by byte 26, which ends the input",
     std::string(40, '9') + "\x1a"
                            "5",
     {Malformed}},
    {"a number ended by byte 26",
     "1 2\x1a"
     "3 4",
     {{1, 0}, {2, 0}}},
    {"byte 26 inside a token ends it and the input",
     "12\x1a"
     "34",
     {{12, 0}}},
    {"nothing but blanks", " \t\r\n\r\n ", {}},
    {"no input at all", "", {}},
};

// Size 1 puts a refill between every two bytes. Sizes 32 and 33 put the boundary right at and just
// after the longest accepted token, and the last size delivers as much as one buffer holds.
INSTANTIATE_TEST_SUITE_P(Table, Tokens,
                         testing::Combine(testing::ValuesIn(TokenCases),
                                          testing::Values<std::size_t>(1, 2, 5, 32, 33, InlineBufferSize)));

// ---------------------------------------------------------------------------
// ReadLineEnd: what one call leaves in the input, over every chunking.

struct LineEndCase {
    const char* what;
    std::string input;
    // What NextChar still delivers after a single ReadLineEnd.
    std::string rest;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.what << ": \"" << Printable(c.input) << '"'; }

class LineEnds : public Reader, public testing::WithParamInterface<std::tuple<LineEndCase, std::size_t>> {};

TEST_P(LineEnds, ConsumeThroughTheFirstLineEnd) {
    const auto& [c, chunkSize] = GetParam();
    Feed(c.input, chunkSize);
    ReadLineEnd(stream);
    // Both sides are compared in printable form, so a failure message shows control bytes legibly.
    EXPECT_EQ(Printable(Rest()), Printable(c.rest));
    EXPECT_EQ(IoResultCode(), 0U);
}

// A CR counts only together with a following LF. In "a\r7\n8" the CR and the 7 are skipped like
// other bytes and the line ends at the LF, which leaves "8". Byte 26 is not passed, so the LF
// after it is never reached and nothing is left to deliver.
const LineEndCase LineEndCases[] = {
    {"LF", "skip 1 2\n7 8", "7 8"},
    {"only the first of two line ends", "x\n\n7", "\n7"},
    {"CR LF is one line end", "a\r\n7", "7"},
    {"CR alone is no line end", "a\r7\n8", "8"},
    {"CR CR LF is one line end", "\r\r\n7", "7"},
    {"a run of CRs before LF", "\r\r\r\n7", "7"},
    {"LF then CR LF: only the LF", "\n\r\n", "\r\n"},
    {"a NUL is an ordinary byte", "\x00\n7"s, "7"},
    {"byte 26 ends the line and the input", "a\x1a\nb", ""},
    {"byte 26 after a CR", "\r\x1a\n7", ""},
    {"a CR at the end of the input", "\r", ""},
    {"no line end at all", "abc", ""},
    {"an empty input", "", ""},
};

// The small sizes move the refill boundary through the CR LF pairs: "a\r\n7" in twos arrives as
// "a\r" and "\n7", and "\r\r\r\n7" in threes has its LF at the start of the second refill.
INSTANTIATE_TEST_SUITE_P(Table, LineEnds,
                         testing::Combine(testing::ValuesIn(LineEndCases),
                                          testing::Values<std::size_t>(1, 2, 3, InlineBufferSize)));

// ReadInteger stops at the CR and leaves it. ReadLineEnd then has the last byte of the buffer in
// hand and must refill to learn that an LF follows.
TEST_F(Reader, CrAtTheEndOfOneRefillPairsWithLfAtTheStartOfTheNext) {
    Feed({{"1\r"}, {"\n2"}});
    EXPECT_EQ(ReadInteger(stream), 1);
    ReadLineEnd(stream);
    EXPECT_EQ(Rest(), "2");
}

TEST_F(Reader, ByteAfterACrIsExaminedAgainAfterARefill) {
    // The second CR arrives in a refill of its own and is stepped back over.
    Feed({{"a\r"}, {"\r"}, {"\n7"}});
    ReadLineEnd(stream);
    EXPECT_EQ(Rest(), "7");
}

// ---------------------------------------------------------------------------
// Input statements as the program runs them: four numbers, then the line end.

struct Statement {
    std::array<std::int32_t, 4> values;
    std::uint32_t code;
};

bool operator==(const Statement& a, const Statement& b) {
    if (a.code != b.code) return false;
    // The value that comes with 106 has no meaning; compare the others.
    return a.code == CodeMalformedNumber || a.values == b.values;
}

// GoogleTest finds this by argument type, so a mismatch prints the four numbers and the code.
void PrintTo(const Statement& s, std::ostream* os) {
    *os << '{' << s.values[0] << ' ' << s.values[1] << ' ' << s.values[2] << ' ' << s.values[3] << "} code " << s.code;
}

// Two statements run back to back on one stream, so `second` depends on where the first one
// stopped.
struct StatementCase {
    const char* what;
    std::string input;
    Statement first, second;
    std::string rest;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.what; }

class Statements : public Reader, public testing::WithParamInterface<std::tuple<StatementCase, std::size_t>> {
protected:
    // The code is taken after the line end, so it covers all five calls. It is cleared once at the
    // start and not between reads, so a malformed token stays visible although good numbers follow
    // it.
    Statement ReadStatement() {
        SetIoResultCode(0);
        Statement s{};
        for (std::int32_t& value : s.values) value = ReadInteger(stream);
        ReadLineEnd(stream);
        s.code = IoResultCode();
        return s;
    }
};

TEST_P(Statements, ReadTwoPointsAndTheirLineEnds) {
    const auto& [c, chunkSize] = GetParam();
    Feed(c.input, chunkSize);
    EXPECT_EQ(ReadStatement(), c.first);
    EXPECT_EQ(ReadStatement(), c.second);
    EXPECT_EQ(Printable(Rest()), Printable(c.rest));
}

// Line ends are mere blanks to ReadInteger, so four numbers may span lines, but ReadLineEnd drops
// the rest of the current line. With all eight on one line, 5 to 8 are dropped and the second
// statement reads zeros. With CR alone the CRs separate numbers without ending a line, so
// everything after the 4 is lost. In "abc 1 2\n3 4 5\n" the malformed token uses up one read, the
// fourth read takes the 3, and " 4 5" goes with the line.
const StatementCase StatementCases[] = {
    {"two lines with CR LF", "1 2 3 4\r\n5 6 7 8\r\n9", {{1, 2, 3, 4}, 0}, {{5, 6, 7, 8}, 0}, "9"},
    {"all eight on one line", "1 2 3 4 5 6 7 8\n", {{1, 2, 3, 4}, 0}, {{0, 0, 0, 0}, 0}, ""},
    {"one number per line", "1\n2\n3\n4\n5 6\n7\n8\n9\n", {{1, 2, 3, 4}, 0}, {{5, 6, 7, 8}, 0}, "9\n"},
    {"lines ended by CR alone", "1 2 3 4\r5 6 7 8\r9\r", {{1, 2, 3, 4}, 0}, {{0, 0, 0, 0}, 0}, ""},
    {"empty lines and tabs", "\n\n\t1\t2\n\n3 4 x\n\t5\t6 7 8", {{1, 2, 3, 4}, 0}, {{5, 6, 7, 8}, 0}, ""},
    {"byte 26 after two numbers",
     "1 2\x1a"
     "3 4\n5 6 7 8\n",
     {{1, 2, 0, 0}, 0},
     {{0, 0, 0, 0}, 0},
     ""},
    {"no line end after the last number", "1 2 3 4\n5 6 7 8", {{1, 2, 3, 4}, 0}, {{5, 6, 7, 8}, 0}, ""},
    {"empty input", "", {{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}, ""},
    {"a malformed token: the statement reads on across lines",
     "abc 1 2\n3 4 5\n6 7 8 9\n\n",
     {{0, 1, 2, 3}, CodeMalformedNumber},
     {{6, 7, 8, 9}, 0},
     "\n"},
    {"an over-long token: the statement reads on",
     std::string(40, '7') + " 1 2 3 x\n5 6 7 8\n",
     {{0, 1, 2, 3}, CodeMalformedNumber},
     {{5, 6, 7, 8}, 0},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Table, Statements,
                         testing::Combine(testing::ValuesIn(StatementCases),
                                          testing::Values<std::size_t>(1, 3, InlineBufferSize)));

// ---------------------------------------------------------------------------
// Where the input ends, and how often the OS is asked.

TEST_F(Reader, AsksForMoreOnlyWhenTheBufferIsUsedUp) {
    Feed({{"1 2 3 4\n"}, {"5 6 7 8\n"}});
    for (int expected = 1; expected <= 4; ++expected) EXPECT_EQ(ReadInteger(stream), expected);
    ReadLineEnd(stream);
    // The LF was the last buffered byte, and taking it does not cause a refill. The next chunk is
    // fetched when the 5 is wanted.
    EXPECT_EQ(input.refills, 1);
    EXPECT_EQ(ReadInteger(stream), 5);
    EXPECT_EQ(input.refills, 2);
}

TEST_F(Reader, EmptyInputAsksTheOsOnce) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadInteger(stream), 0);
    for (int i = 0; i < 3; ++i) ReadLineEnd(stream);
    // The first read meets the end, and all the later calls see it without a refill of their own.
    EXPECT_EQ(input.refills, 1);
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(Reader, EndOfInputStaysEvenWhenMoreWouldCome) {
    // A terminal can report an end and then deliver more; with CR LF line
    // ends the first end is final and the OS is not asked again.
    Feed({{"7"}, {""}, {"8\n"}});
    EXPECT_EQ(ReadInteger(stream), 7);
    // Two refills so far: the first brought the 7, the second was needed to see whether more
    // digits follow and found nothing.
    const int refillsAtEnd = input.refills;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadInteger(stream), 0);
    for (int i = 0; i < 3; ++i) ReadLineEnd(stream);
    EXPECT_EQ(input.refills, refillsAtEnd);
    EXPECT_EQ(refillsAtEnd, 2);
    EXPECT_EQ(IoResultCode(), 0U);
}

TEST_F(Reader, Byte26EndsTheInputForGood) {
    Feed({{"1 2\x1a"
           "3"},
          {"4\n5 6 7 8\n"}});
    EXPECT_EQ(ReadInteger(stream), 1);
    EXPECT_EQ(ReadInteger(stream), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadInteger(stream), 0);
    ReadLineEnd(stream);
    ReadLineEnd(stream);
    EXPECT_EQ(input.refills, 1) << "nothing after the 26 is ever read";
    // The position stays at index 3 of "1 2\x1a3", so each later read meets the same byte and
    // stops there again.
    EXPECT_EQ(stream.buffer[stream.position], 26) << "the 26 is never consumed";
    EXPECT_EQ(IoResultCode(), 0U);
}

// The 2 needs a second refill to find its end, and the empty answer provides it. The next read
// asks a third time and gets the 3.
TEST_F(Reader, WithoutCrLfFlagByte26IsABlankAndEveryCallAsksAgain) {
    stream.flags = 0;
    Feed({{"1\x1a"
           "2"},
          {""},
          {"3\n"}});
    EXPECT_EQ(ReadInteger(stream), 1);
    EXPECT_EQ(ReadInteger(stream), 2);
    EXPECT_EQ(ReadInteger(stream), 3) << "an end of the input is not remembered";
    // From here ReadInteger skips the LF and asks once, and ReadLineEnd asks once more, which
    // makes the two extra refills.
    const int refills = input.refills;
    EXPECT_EQ(ReadInteger(stream), 0);
    ReadLineEnd(stream);
    EXPECT_EQ(input.refills, refills + 2);
}

TEST_F(Reader, FailingReadStoresItsCodeLooksLikeTheEndAndIsAskedAgain) {
    Feed({{"1 "}, Failure(ReadFailure), {"2\n"}});
    EXPECT_EQ(ReadInteger(stream), 1);
    // The blank after the 1 ends the token inside the buffer, so the failing refill has not been
    // asked for yet.
    EXPECT_EQ(IoResultCode(), 0U);
    EXPECT_EQ(ReadInteger(stream), 0);
    EXPECT_EQ(IoResultCode(), ReadFailure);
    // The failure's code is still pending here and does not keep the read from going ahead.
    EXPECT_EQ(ReadInteger(stream), 2) << "nothing was planted: the next read asks the OS again";
    EXPECT_EQ(input.refills, 3);
}

// The failure after "12" ends the token, which is still delivered as a good number alongside the
// code. The second failure comes while ReadLineEnd is skipping " x", and ends that line without an
// LF, so "y" is left for the next reader.
TEST_F(Reader, FailingReadEndsATokenAndALine) {
    Feed({{"12"}, Failure(ReadFailure), {"34 x"}, Failure(OtherReadFailure), {"y\n9"}});
    EXPECT_EQ(ReadInteger(stream), 12);
    EXPECT_EQ(IoResultCode(), ReadFailure);
    EXPECT_EQ(ReadInteger(stream), 34);
    ReadLineEnd(stream);
    EXPECT_EQ(IoResultCode(), OtherReadFailure);
    EXPECT_EQ(Rest(), "y\n9");
}

// The codes go 106, then 5 from the failed refill, then 106 again for "def". Between them "x1"
// reads as hexadecimal 1 and leaves the 5 in place.
TEST_F(Reader, TheCodeStoredLastIsPending) {
    Feed({{"abc "}, Failure(ReadFailure), {"x1 def\n"}});
    ReadInteger(stream);
    EXPECT_EQ(IoResultCode(), CodeMalformedNumber);
    ReadInteger(stream);
    EXPECT_EQ(IoResultCode(), ReadFailure);
    EXPECT_EQ(ReadInteger(stream), 1);
    EXPECT_EQ(IoResultCode(), ReadFailure) << "a good number stores nothing";
    ReadInteger(stream);
    EXPECT_EQ(IoResultCode(), CodeMalformedNumber);
}

TEST_F(Reader, AStreamNotOpenForInputGives104AndIsNeverRead) {
    for (const std::uint16_t mode : {std::uint16_t{ModeClosed}, std::uint16_t{ModeOutput}, std::uint16_t{0}}) {
        stream.mode = mode;
        Feed({{"5\n"}});
        SetIoResultCode(0);
        EXPECT_EQ(ReadInteger(stream), 0) << std::hex << mode;
        EXPECT_EQ(IoResultCode(), CodeNotOpenForInput);
        SetIoResultCode(0);
        ReadLineEnd(stream);
        EXPECT_EQ(IoResultCode(), CodeNotOpenForInput);
        // Reading neither opens the stream nor changes its mode, and because no refill happens the
        // script is still at its start for the next mode.
        EXPECT_EQ(stream.mode, mode);
        EXPECT_EQ(input.refills, 0);
    }
}

}  // namespace
}  // namespace textio
