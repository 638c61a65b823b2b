// The software extended arithmetic against the x87, bit for bit, over
// millions of random operations per kind, drawn to hit what is hard to get
// right: ties and near-ties at every rounding position, carries out of the
// significand, cancellation, results that overflow or underflow into
// denormals, integers near 2^63 and 2^64, zeros of both signs, NaNs and the
// encodings the x87 refuses.
//
// Each operation runs twice on each side. Under 0x133F (the program's word
// with every exception masked) the results and the raised flags must agree.
// Under the program's precision and rounding with random exception masks,
// the flags must agree as well: they decide which fault an unmasked
// exception raises.
//
// SEGMENTS_DIFFERENTIAL_COUNT sets the operations per kind (default ten
// million), SEGMENTS_DIFFERENTIAL_SEED the first seed.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "extended/soft_core.h"
#include "tests/support/differential.h"
#include "tests/support/extended_differential.h"

namespace extended::soft {
namespace {

using namespace test;

constexpr std::uint16_t ProgramWordWithoutMasks = 0x1300;

// ----------------------------------------------------------------------------
// The x87 side. Every operation is one asm block that loads the control
// word, clears the flags, runs the instruction the native Extended uses,
// reads the status word, clears any pending exception (so that an unmasked
// one never faults) and stores the result, clearing again what a store from
// an empty register raises; it then marks every register empty, whatever an
// unmasked exception left on the stack.

struct X87Result {
    long double value;
    std::uint16_t status;
};

// Marks every register empty, whatever an unmasked exception left in them,
// and loads the all-masked word again: on 32-bit x86 the harness's own
// doubles pass through the x87 registers (a double is returned in st(0)),
// where a signaling NaN under the random masks of the last check would fault.
#define SEGMENTS_X87_EMPTY                                                 \
    "ffree %%st(0)\n\tffree %%st(1)\n\tffree %%st(2)\n\tffree %%st(3)\n\t" \
    "ffree %%st(4)\n\tffree %%st(5)\n\tffree %%st(6)\n\tffree %%st(7)\n\tfldcw %[masked]"
#define SEGMENTS_X87_CLOBBERS "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "memory"

#define SEGMENTS_X87_BINARY(name, instruction)                                                       \
    X87Result name(long double a, long double b, std::uint16_t controlWord) {                        \
        X87Result out{0.0L, 0};                                                                      \
        __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[a]\n\tfldt %[b]\n\t" instruction           \
                         "\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY \
                         : [r] "=m"(out.value), [sw] "=m"(out.status)                                \
                         : [a] "m"(a), [b] "m"(b), [cw] "m"(controlWord), [masked] "m"(AllMasked)    \
                         : SEGMENTS_X87_CLOBBERS);                                                   \
        return out;                                                                                  \
    }

// The same instructions as the native form: st(1) op st(0) into st(1), popped.
SEGMENTS_X87_BINARY(X87Multiply, "fmulp %%st, %%st(1)")
SEGMENTS_X87_BINARY(X87Divide, ".byte 0xDE, 0xF9")  // fdivp st(1), st: st(1) / st(0)
SEGMENTS_X87_BINARY(X87Add, "faddp %%st, %%st(1)")

// One operand loaded by `load`, then `instruction` on st(0); an empty
// instruction leaves the loaded value as it is.
#define SEGMENTS_X87_UNARY(name, Operand, load)                                                      \
    X87Result name(Operand a, std::uint16_t controlWord) {                                           \
        X87Result out{0.0L, 0};                                                                      \
        __asm__ volatile("fldcw %[cw]\n\tfnclex\n\t" load                                            \
                         "\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY \
                         : [r] "=m"(out.value), [sw] "=m"(out.status)                                \
                         : [a] "m"(a), [cw] "m"(controlWord), [masked] "m"(AllMasked)                \
                         : SEGMENTS_X87_CLOBBERS);                                                   \
        return out;                                                                                  \
    }

SEGMENTS_X87_UNARY(X87RoundToInteger, long double, "fldt %[a]\n\tfrndint")
SEGMENTS_X87_UNARY(X87FromInt64, std::int64_t, "fildll %[a]")
SEGMENTS_X87_UNARY(X87FromDouble, double, "fldl %[a]")

struct X87DoubleResult {
    double value;
    std::uint16_t status;
};

X87DoubleResult X87ToDouble(long double a, std::uint16_t controlWord) {
    X87DoubleResult out{0.0, 0};
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[a]\n\tfstpl %[r]\n\tfnstsw %[sw]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY
                     : [r] "=m"(out.value), [sw] "=m"(out.status)
                     : [a] "m"(a), [cw] "m"(controlWord), [masked] "m"(AllMasked)
                     : SEGMENTS_X87_CLOBBERS);
    return out;
}

struct X87Ordering {
    Ordering ordering;
    std::uint16_t status;
};

// fcomip / fucomip with a in st(0) and b in st(1): CF, ZF and PF give the order.
#define SEGMENTS_X87_COMPARE(name, instruction)                                                   \
    X87Ordering name(long double a, long double b, std::uint16_t controlWord) {                   \
        std::uint16_t status = 0;                                                                 \
        bool carry = false, zero = false, parity = false;                                         \
        __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" instruction        \
                         "\n\tfnstsw %[sw]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY                      \
                         : [sw] "=m"(status), "=@ccc"(carry), "=@ccz"(zero), "=@ccp"(parity)      \
                         : [a] "m"(a), [b] "m"(b), [cw] "m"(controlWord), [masked] "m"(AllMasked) \
                         : SEGMENTS_X87_CLOBBERS);                                                \
        const Ordering ordering = parity  ? Ordering::Unordered                                   \
                                  : zero  ? Ordering::Equal                                       \
                                  : carry ? Ordering::Less                                        \
                                          : Ordering::Greater;                                    \
        return {ordering, status};                                                                \
    }

SEGMENTS_X87_COMPARE(X87CompareOrdered, "fcomip %%st(1), %%st")
SEGMENTS_X87_COMPARE(X87CompareQuiet, "fucomip %%st(1), %%st")

long double ToLongDouble(Extended value) {
    long double out = 0.0L;
    std::memcpy(&out, &value.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&out) + 8, &value.signExponent, 2);
    return out;
}

Extended FromLongDouble(long double value) {
    Extended out{0, 0};
    std::memcpy(&out.significand, &value, 8);
    std::memcpy(&out.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return out;
}

// ----------------------------------------------------------------------------
// Comparing and reporting.

std::uint64_t Count() { return test_support::NumberFromEnvironment("SEGMENTS_DIFFERENTIAL_COUNT", 10000000U); }

// A control word with the program's precision and rounding and random masks.
std::uint16_t RandomMasks(Draw& draw) { return static_cast<std::uint16_t>(ProgramWordWithoutMasks | draw.Below(64)); }

std::string Flags(std::uint16_t status) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", status & AllFlags);
    return text;
}

// `describe()` names the operands; it runs only for a mismatch.
template <typename Describe>
void CheckFlags(Mismatches& mismatches, const char* kind, Describe describe, std::uint16_t controlWord,
                std::uint16_t x87Status, std::uint8_t softFlags) {
    if ((x87Status & AllFlags) == softFlags) return;
    mismatches.Note(std::string(kind) + " " + describe() + " cw " + Flags(controlWord) + ": x87 flags " +
                    Flags(x87Status) + ", software " + Flags(softFlags));
}

// The results of the two sides, compared: an extended value, a double, or
// an ordering.
template <typename Describe>
void CheckResult(Mismatches& mismatches, const char* kind, Describe describe, const X87Result& x87,
                 const Outcome& software) {
    const Extended expected = FromLongDouble(x87.value);
    if (expected.significand == software.value.significand && expected.signExponent == software.value.signExponent) {
        return;
    }
    mismatches.Note(std::string(kind) + " " + describe() + ": x87 " + Hex(expected) + ", software " +
                    Hex(software.value));
}

template <typename Describe>
void CheckResult(Mismatches& mismatches, const char* kind, Describe describe, const X87DoubleResult& x87,
                 const DoubleOutcome& software) {
    if (std::bit_cast<std::uint64_t>(x87.value) == std::bit_cast<std::uint64_t>(software.value)) return;
    mismatches.Note(std::string(kind) + " " + describe() + ": x87 " + Hex(x87.value) + ", software " +
                    Hex(software.value));
}

template <typename Describe>
void CheckResult(Mismatches& mismatches, const char* kind, Describe describe, const X87Ordering& x87,
                 const CompareOutcome& software) {
    if (x87.ordering == software.ordering) return;
    mismatches.Note(std::string(kind) + " " + describe() + ": x87 ordering " +
                    std::to_string(static_cast<int>(x87.ordering)) + ", software " +
                    std::to_string(static_cast<int>(software.ordering)));
}

// Runs one operation on both sides, `x87(word)` and `software(word)`: under
// the all-masked word the results and flags must agree; then, where `draw`
// is given, under a word with random masks, the flags again.
template <typename Describe, typename X87, typename Software>
void CheckOperation(Mismatches& mismatches, const char* kind, Describe describe, Draw* draw, X87 x87,
                    Software software) {
    const auto hardwareResult = x87(AllMasked);
    const auto softwareResult = software(AllMasked);
    CheckResult(mismatches, kind, describe, hardwareResult, softwareResult);
    CheckFlags(mismatches, kind, describe, AllMasked, hardwareResult.status, softwareResult.flags);
    if (draw == nullptr) return;
    const std::uint16_t word = RandomMasks(*draw);
    CheckFlags(mismatches, kind, describe, word, x87(word).status, software(word).flags);
}

template <typename Software, typename X87>
void CheckBinary(Mismatches& mismatches, const char* name, Draw& draw, OperandPair x, Software soft, X87 x87) {
    CheckOperation(
        mismatches, name, [&] { return Hex(x.a) + " " + Hex(x.b); }, &draw,
        [&](std::uint16_t word) { return x87(ToLongDouble(x.a), ToLongDouble(x.b), word); },
        [&](std::uint16_t word) { return soft(x.a, x.b, word); });
}

// Runs Count() operations of one kind on operands from `operands(draw)`.
template <typename Operands, typename Software, typename X87>
void RunBinaryKind(std::uint64_t kind, const char* name, Operands operands, Software soft, X87 x87) {
    RunKind(kind, Count(), [&](Draw& draw, Mismatches& mismatches) {
        CheckBinary(mismatches, name, draw, operands(draw), soft, x87);
    });
}

template <typename Operand, typename Software, typename X87>
void RunUnaryKind(std::uint64_t kind, const char* name, Operand operand, Software soft, X87 x87) {
    RunKind(kind, Count(), [&](Draw& draw, Mismatches& mismatches) {
        const Extended a = operand(draw);
        CheckOperation(
            mismatches, name, [&] { return Hex(a); }, &draw,
            [&](std::uint16_t word) { return x87(ToLongDouble(a), word); },
            [&](std::uint16_t word) { return soft(a, word); });
    });
}

// ----------------------------------------------------------------------------
// The kinds.

TEST(ExtendedAgainstX87, Multiply) { RunBinaryKind(1, "multiply", MultiplyOperands, MultiplyUnder, X87Multiply); }
TEST(ExtendedAgainstX87, Divide) { RunBinaryKind(2, "divide", DivideOperands, DivideUnder, X87Divide); }
TEST(ExtendedAgainstX87, Add) { RunBinaryKind(3, "add", AddOperands, AddUnder, X87Add); }

TEST(ExtendedAgainstX87, RoundToDouble) { RunUnaryKind(4, "to double", ToDoubleOperand, ToDoubleUnder, X87ToDouble); }

TEST(ExtendedAgainstX87, RoundToInteger) {
    RunUnaryKind(5, "round to integer", RoundToIntegerOperand, RoundToIntegerUnder, X87RoundToInteger);
}

// A conversion from an integer is exact under any word: the masks are not varied.
TEST(ExtendedAgainstX87, FromInt64) {
    RunKind(6, Count(), [](Draw& draw, Mismatches& mismatches) {
        const std::int64_t value = Int64Operand(draw);
        CheckOperation(
            mismatches, "from int64", [&] { return std::to_string(value); }, nullptr,
            [&](std::uint16_t word) { return X87FromInt64(value, word); },
            [&](std::uint16_t) { return FromInt64Under(value); });
    });
}

TEST(ExtendedAgainstX87, FromDouble) {
    RunKind(7, Count(), [](Draw& draw, Mismatches& mismatches) {
        const auto value = std::bit_cast<double>(DoubleOperandBits(draw));
        CheckOperation(
            mismatches, "from double", [&] { return Hex(value); }, &draw,
            [&](std::uint16_t word) { return X87FromDouble(value, word); },
            [&](std::uint16_t word) { return FromDoubleUnder(value, word); });
    });
}

// Both comparisons on each pair of operands.
TEST(ExtendedAgainstX87, Comparisons) {
    RunKind(8, Count(), [](Draw& draw, Mismatches& mismatches) {
        const OperandPair x = ComparisonOperands(draw);
        CheckBinary(mismatches, "ordered compare", draw, x, CompareOrderedUnder, X87CompareOrdered);
        CheckBinary(mismatches, "quiet compare", draw, x, CompareQuietUnder, X87CompareQuiet);
    });
}

}  // namespace
}  // namespace extended::soft
