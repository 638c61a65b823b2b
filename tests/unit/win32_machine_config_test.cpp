// The registry value that start-up reads, against values that the test's
// fixture put under HKEY_LOCAL_MACHINE\SOFTWARE\segments\unit-tests in the
// registry's 32-bit view. On 64-bit Windows the fixture gives the 64-bit
// view other values under the same names, which must not be read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/machine_config.h"

namespace {

constexpr char TestKey[] = "SOFTWARE\\segments\\unit-tests";

struct RegistryCase {
    const char* valueName;
    bool found;
    std::uint32_t value;
};

void PrintTo(const RegistryCase& testCase, std::ostream* out) { *out << testCase.valueName; }

class Win32MachineDword : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(Win32MachineDword, IsTakenOnlyWhenTheValueHoldsExactlyFourBytes) {
    std::uint32_t value = 0x1332;
    const bool found = platform::SystemMachineQueries().readMachineDword(TestKey, GetParam().valueName, &value);
    EXPECT_EQ(found, GetParam().found);
    EXPECT_EQ(value, GetParam().found ? GetParam().value : 0x1332u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Win32MachineDword,
    ::testing::Values(RegistryCase{"Dword", true, 63}, RegistryCase{"AllBits", true, 0xFFFFFFFF},
                      // The type is not asked: three characters and their terminator are four bytes.
                      RegistryCase{"ThreeLetters", true, 0x00636261}, RegistryCase{"Qword", false, 0},
                      RegistryCase{"TwoBytes", false, 0}, RegistryCase{"Missing", false, 0},
                      RegistryCase{"OnlyIn64BitView", false, 0}),
    [](const auto& testCase) { return std::string(testCase.param.valueName); });

TEST(Win32MachineDword, MissingKeyLeavesTheValueAlone) {
    std::uint32_t value = 0x1332;
    EXPECT_FALSE(platform::SystemMachineQueries().readMachineDword("SOFTWARE\\segments\\no-such-key", "Dword", &value));
    EXPECT_EQ(value, 0x1332u);
}

TEST(Win32MachineDword, KeyOnlyInThe64BitViewIsMissing) {
    std::uint32_t value = 0x1332;
    EXPECT_FALSE(
        platform::SystemMachineQueries().readMachineDword("SOFTWARE\\segments\\only-in-64-bit-view", "Dword", &value));
    EXPECT_EQ(value, 0x1332u);
}

}  // namespace
