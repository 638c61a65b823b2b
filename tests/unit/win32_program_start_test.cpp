// What the start of a program without the C runtime gives it, called
// directly: its static constructors run the last first, and its memmove
// copies an overlap with the destination above the source from the last
// byte down. No program of ours has a static constructor or calls memmove
// today, so only these tests reach them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/byte_copies.h"
#include "platform/win32/static_constructors.h"

namespace {

using platform::win32::Constructor;

std::string constructed;

void ConstructA() { constructed += 'a'; }
void ConstructB() { constructed += 'b'; }
void ConstructC() { constructed += 'c'; }

// The linker's first word: all ones.
const Constructor ListStart = reinterpret_cast<Constructor>(~std::uintptr_t{0});

TEST(Win32StaticConstructors, RunTheLastFirst) {
    const Constructor list[] = {ListStart, ConstructA, ConstructB, ConstructC, nullptr};
    constructed.clear();
    platform::win32::RunStaticConstructors(list);
    EXPECT_EQ(constructed, "cba");
}

TEST(Win32StaticConstructors, AnEmptyListRunsNothing) {
    const Constructor list[] = {ListStart, nullptr};
    constructed.clear();
    platform::win32::RunStaticConstructors(list);
    EXPECT_EQ(constructed, "");
}

struct MoveCase {
    const char* name;
    std::size_t to;
    std::size_t from;
    std::size_t count;
};

void PrintTo(const MoveCase& testCase, std::ostream* out) { *out << testCase.name; }

class Win32MoveBytes : public ::testing::TestWithParam<MoveCase> {};

bool DirectionFlagSet() {
    std::uintptr_t flags = 0;
    __asm__ volatile("pushf\n\tpop %0" : "=r"(flags));
    constexpr std::uintptr_t DirectionFlag = 0x400;
    return (flags & DirectionFlag) != 0;
}

// Within one buffer of distinct bytes: the destination ends up with the
// source's bytes as they were before the move, every other byte as it was,
// and the direction flag is clear again.
TEST_P(Win32MoveBytes, GivesTheSourceAsItWasBefore) {
    const MoveCase& c = GetParam();
    constexpr std::size_t Size = 64;
    std::vector<unsigned char> buffer(Size);
    std::iota(buffer.begin(), buffer.end(), static_cast<unsigned char>(1));
    std::vector<unsigned char> expected = buffer;
    const std::vector<unsigned char> source(buffer.begin() + static_cast<std::ptrdiff_t>(c.from),
                                            buffer.begin() + static_cast<std::ptrdiff_t>(c.from + c.count));
    for (std::size_t at = 0; at < c.count; ++at) expected[c.to + at] = source[at];

    platform::win32::MoveBytes(buffer.data() + c.to, buffer.data() + c.from, c.count);
    EXPECT_EQ(buffer, expected);
    EXPECT_FALSE(DirectionFlagSet());
}

INSTANTIATE_TEST_SUITE_P(Overlaps, Win32MoveBytes,
                         ::testing::Values(MoveCase{"destination above the source, overlapping", 8, 3, 20},
                                           MoveCase{"destination one byte above the source", 11, 10, 30},
                                           MoveCase{"destination below the source, overlapping", 3, 8, 20},
                                           MoveCase{"destination just past the source's end", 30, 10, 20},
                                           MoveCase{"apart", 40, 2, 10}, MoveCase{"onto itself", 5, 5, 12},
                                           MoveCase{"no byte", 9, 4, 0},
                                           MoveCase{"one byte, overlapping nothing", 6, 5, 1}));

}  // namespace
