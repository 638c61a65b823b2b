// The software extended arithmetic against the x87 unit, bit for bit, over
// millions of random operations per kind, drawn to hit what is hard to get
// right: ties and near-ties at every rounding position, carries out of the
// significand, cancellation, results that overflow or underflow into
// denormals, integers near 2^63 and 2^64, zeros of both signs, NaNs and the
// encodings the unit refuses.
//
// Each operation runs twice on each side. Under 0x133F (the program's word
// with every exception masked) the results and the raised flags must agree.
// Under the program's precision and rounding with random exception masks,
// the flags must agree as well: they decide which fault an unmasked
// exception raises.
//
// SEGMENTS_DIFFERENTIAL_COUNT sets the operations per kind (default ten
// million), SEGMENTS_DIFFERENTIAL_SEED the first seed.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/extended_draw.h"
#include "extended/soft_core.h"

namespace extended::soft {
namespace {

using test::Draw;
using test::OperandPair;

constexpr std::uint16_t AllMasked = 0x133F;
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
#define SEGMENTS_X87_EMPTY \
    "ffree %%st(0)\n\tffree %%st(1)\n\tffree %%st(2)\n\tffree %%st(3)\n\t" \
    "ffree %%st(4)\n\tffree %%st(5)\n\tffree %%st(6)\n\tffree %%st(7)\n\tfldcw %[masked]"
#define SEGMENTS_X87_CLOBBERS "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "memory"

#define SEGMENTS_X87_BINARY(name, instruction)                                                          \
    X87Result name(long double a, long double b, std::uint16_t controlWord) {                         \
        X87Result out{0.0L, 0};                                                                        \
        __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[a]\n\tfldt %[b]\n\t" instruction             \
                         "\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY                          \
                         : [r] "=m"(out.value), [sw] "=m"(out.status)                                  \
                         : [a] "m"(a), [b] "m"(b), [cw] "m"(controlWord), [masked] "m"(AllMasked) \
                         : SEGMENTS_X87_CLOBBERS);                                                     \
        return out;                                                                                    \
    }

// The same instructions as the native form: st(1) op st(0) into st(1), popped.
SEGMENTS_X87_BINARY(X87Multiply, "fmulp %%st, %%st(1)")
SEGMENTS_X87_BINARY(X87Divide, ".byte 0xDE, 0xF9")  // fdivp st(1), st: st(1) / st(0)
SEGMENTS_X87_BINARY(X87Add, "faddp %%st, %%st(1)")

X87Result X87RoundToInteger(long double a, std::uint16_t controlWord) {
    X87Result out{0.0L, 0};
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[a]\n\tfrndint\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY
                     : [r] "=m"(out.value), [sw] "=m"(out.status)
                     : [a] "m"(a), [cw] "m"(controlWord), [masked] "m"(AllMasked)
                     : SEGMENTS_X87_CLOBBERS);
    return out;
}

X87Result X87FromInt64(std::int64_t a, std::uint16_t controlWord) {
    X87Result out{0.0L, 0};
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfildll %[a]\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY
                     : [r] "=m"(out.value), [sw] "=m"(out.status)
                     : [a] "m"(a), [cw] "m"(controlWord), [masked] "m"(AllMasked)
                     : SEGMENTS_X87_CLOBBERS);
    return out;
}

X87Result X87FromDouble(double a, std::uint16_t controlWord) {
    X87Result out{0.0L, 0};
    __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldl %[a]\n\tfnstsw %[sw]\n\tfnclex\n\tfstpt %[r]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY
                     : [r] "=m"(out.value), [sw] "=m"(out.status)
                     : [a] "m"(a), [cw] "m"(controlWord), [masked] "m"(AllMasked)
                     : SEGMENTS_X87_CLOBBERS);
    return out;
}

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
#define SEGMENTS_X87_COMPARE(name, instruction)                                                        \
    X87Ordering name(long double a, long double b, std::uint16_t controlWord) {                       \
        std::uint16_t status = 0;                                                                      \
        bool carry = false, zero = false, parity = false;                                              \
        __asm__ volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" instruction             \
                         "\n\tfnstsw %[sw]\n\tfnclex\n\t" SEGMENTS_X87_EMPTY                                        \
                         : [sw] "=m"(status), "=@ccc"(carry), "=@ccz"(zero), "=@ccp"(parity)           \
                         : [a] "m"(a), [b] "m"(b), [cw] "m"(controlWord), [masked] "m"(AllMasked) \
                         : SEGMENTS_X87_CLOBBERS);                                                     \
        const Ordering ordering = parity ? Ordering::Unordered                                         \
                                  : zero ? Ordering::Equal                                             \
                                  : carry ? Ordering::Less                                             \
                                          : Ordering::Greater;                                         \
        return {ordering, status};                                                                     \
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

std::uint64_t DoubleBits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    return bits;
}

double DoubleFrom(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

// ----------------------------------------------------------------------------
// Comparing and reporting.

std::uint64_t Count() {
    const char* text = std::getenv("SEGMENTS_DIFFERENTIAL_COUNT");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 10000000U;
}

std::uint64_t Seed(std::uint64_t kind) {
    const char* text = std::getenv("SEGMENTS_DIFFERENTIAL_SEED");
    return (text != nullptr ? std::strtoull(text, nullptr, 10) : 20240601U) * 16 + kind;
}

std::string Hex(Extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.signExponent, x.significand);
    return text;
}

std::string Hex(double x) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIX64, DoubleBits(x));
    return text;
}

class Mismatches {
public:
    void Note(const std::string& what) {
        if (++count_ <= 12) ADD_FAILURE() << what;
    }
    std::uint64_t Count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

// A control word with the program's precision and rounding and random masks.
std::uint16_t RandomMasks(Draw& draw) {
    return static_cast<std::uint16_t>(ProgramWordWithoutMasks | draw.Below(64));
}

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

// Runs Count() operations of one kind; `one(draw, mismatches)` draws and checks one.
template <typename One>
void RunKind(std::uint64_t kind, One one) {
    Draw draw(Seed(kind));
    Mismatches mismatches;
    const std::uint64_t count = Count();
    for (std::uint64_t i = 0; i < count && mismatches.Count() < 1000; ++i) one(draw, mismatches);
    EXPECT_EQ(mismatches.Count(), 0U) << "of " << count << " operations";
}

template <typename Describe>
void CheckValue(Mismatches& mismatches, const char* kind, Describe describe, Extended expected, Extended got) {
    if (expected.significand == got.significand && expected.signExponent == got.signExponent) return;
    mismatches.Note(std::string(kind) + " " + describe() + ": x87 " + Hex(expected) + ", software " + Hex(got));
}

using SoftBinary = Outcome (*)(Extended, Extended, std::uint16_t);
using X87Binary = X87Result (*)(long double, long double, std::uint16_t);

void CheckBinary(const char* kind, Mismatches& mismatches, Draw& draw, Extended a, Extended b, SoftBinary soft,
                 X87Binary x87) {
    const auto operands = [&] { return Hex(a) + " " + Hex(b); };
    const X87Result hardware = x87(ToLongDouble(a), ToLongDouble(b), AllMasked);
    const Outcome software = soft(a, b, AllMasked);
    CheckValue(mismatches, kind, operands, FromLongDouble(hardware.value), software.value);
    CheckFlags(mismatches, kind, operands, AllMasked, hardware.status, software.flags);
    const std::uint16_t word = RandomMasks(draw);
    CheckFlags(mismatches, kind, operands, word, x87(ToLongDouble(a), ToLongDouble(b), word).status,
               soft(a, b, word).flags);
}

// ----------------------------------------------------------------------------
// The kinds.

TEST(ExtendedAgainstX87, Multiply) {
    RunKind(1, [](Draw& draw, Mismatches& mismatches) {
        const OperandPair x = MultiplyOperands(draw);
        CheckBinary("multiply", mismatches, draw, x.a, x.b, MultiplyUnder, X87Multiply);
    });
}

TEST(ExtendedAgainstX87, Divide) {
    RunKind(2, [](Draw& draw, Mismatches& mismatches) {
        const OperandPair x = DivideOperands(draw);
        CheckBinary("divide", mismatches, draw, x.a, x.b, DivideUnder, X87Divide);
    });
}

TEST(ExtendedAgainstX87, Add) {
    RunKind(3, [](Draw& draw, Mismatches& mismatches) {
        const OperandPair x = AddOperands(draw);
        CheckBinary("add", mismatches, draw, x.a, x.b, AddUnder, X87Add);
    });
}

TEST(ExtendedAgainstX87, RoundToDouble) {
    RunKind(4, [](Draw& draw, Mismatches& mismatches) {
        const Extended a = ToDoubleOperand(draw);
        const auto operand = [&] { return Hex(a); };
        const X87DoubleResult hardware = X87ToDouble(ToLongDouble(a), AllMasked);
        const DoubleOutcome software = ToDoubleUnder(a, AllMasked);
        if (DoubleBits(hardware.value) != DoubleBits(software.value)) {
            mismatches.Note("to double " + operand() + ": x87 " + Hex(hardware.value) + ", software " +
                            Hex(software.value));
        }
        CheckFlags(mismatches, "to double", operand, AllMasked, hardware.status, software.flags);
        const std::uint16_t word = RandomMasks(draw);
        CheckFlags(mismatches, "to double", operand, word, X87ToDouble(ToLongDouble(a), word).status,
                   ToDoubleUnder(a, word).flags);
    });
}

TEST(ExtendedAgainstX87, RoundToInteger) {
    RunKind(5, [](Draw& draw, Mismatches& mismatches) {
        const Extended a = RoundToIntegerOperand(draw);
        const auto operand = [&] { return Hex(a); };
        const X87Result hardware = X87RoundToInteger(ToLongDouble(a), AllMasked);
        const Outcome software = RoundToIntegerUnder(a, AllMasked);
        CheckValue(mismatches, "round to integer", operand, FromLongDouble(hardware.value), software.value);
        CheckFlags(mismatches, "round to integer", operand, AllMasked, hardware.status, software.flags);
        const std::uint16_t word = RandomMasks(draw);
        CheckFlags(mismatches, "round to integer", operand, word, X87RoundToInteger(ToLongDouble(a), word).status,
                   RoundToIntegerUnder(a, word).flags);
    });
}

TEST(ExtendedAgainstX87, FromInt64) {
    RunKind(6, [](Draw& draw, Mismatches& mismatches) {
        const std::int64_t value = Int64Operand(draw);
        const auto operand = [&] { return std::to_string(value); };
        const X87Result hardware = X87FromInt64(value, AllMasked);
        const Outcome software = FromInt64Under(value);
        CheckValue(mismatches, "from int64", operand, FromLongDouble(hardware.value), software.value);
        CheckFlags(mismatches, "from int64", operand, AllMasked, hardware.status, software.flags);
    });
}

TEST(ExtendedAgainstX87, FromDouble) {
    RunKind(7, [](Draw& draw, Mismatches& mismatches) {
        const double value = DoubleFrom(DoubleOperandBits(draw));
        const auto operand = [&] { return Hex(value); };
        const X87Result hardware = X87FromDouble(value, AllMasked);
        const Outcome software = FromDoubleUnder(value, AllMasked);
        CheckValue(mismatches, "from double", operand, FromLongDouble(hardware.value), software.value);
        CheckFlags(mismatches, "from double", operand, AllMasked, hardware.status, software.flags);
        const std::uint16_t word = RandomMasks(draw);
        CheckFlags(mismatches, "from double", operand, word, X87FromDouble(value, word).status,
                   FromDoubleUnder(value, word).flags);
    });
}

using SoftCompare = CompareOutcome (*)(Extended, Extended, std::uint16_t);
using X87Compare = X87Ordering (*)(long double, long double, std::uint16_t);

void CheckComparison(const char* kind, Mismatches& mismatches, Draw& draw, Extended a, Extended b, SoftCompare soft,
                     X87Compare x87) {
    const auto operands = [&] { return Hex(a) + " " + Hex(b); };
    const X87Ordering hardware = x87(ToLongDouble(a), ToLongDouble(b), AllMasked);
    const CompareOutcome software = soft(a, b, AllMasked);
    if (hardware.ordering != software.ordering) {
        mismatches.Note(std::string(kind) + " " + operands() + ": x87 ordering " +
                        std::to_string(static_cast<int>(hardware.ordering)) + ", software " +
                        std::to_string(static_cast<int>(software.ordering)));
    }
    CheckFlags(mismatches, kind, operands, AllMasked, hardware.status, software.flags);
    const std::uint16_t word = RandomMasks(draw);
    CheckFlags(mismatches, kind, operands, word, x87(ToLongDouble(a), ToLongDouble(b), word).status,
               soft(a, b, word).flags);
}

TEST(ExtendedAgainstX87, Comparisons) {
    RunKind(8, [](Draw& draw, Mismatches& mismatches) {
        const OperandPair x = ComparisonOperands(draw);
        CheckComparison("ordered compare", mismatches, draw, x.a, x.b, CompareOrderedUnder, X87CompareOrdered);
        CheckComparison("quiet compare", mismatches, draw, x.a, x.b, CompareQuietUnder, X87CompareQuiet);
    });
}

}  // namespace
}  // namespace extended::soft
