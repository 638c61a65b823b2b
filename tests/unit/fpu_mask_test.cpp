// The floating-point control word that start-up arrives at on machines of
// every keyboard type and with every state of the configuration value, on a
// stand-in machine.
#include <cstdint>
#include <cstring>
// A WebAssembly instance under WASI runs a single thread, and its C++ library
// has no std::thread: the per-thread rule is skipped there.
#if !defined(__wasi__)
#include <thread>
#endif

#include <gtest/gtest.h>

#include "platform/fpu.h"
#include "platform/machine_config.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"

namespace runtime {
namespace {

enum class Stored { NoKey, NoValue, Value, WrongSize };

// The stand-in machine: a keyboard, and one configuration value that may be
// missing, or present with a size other than four bytes.
struct FakeMachine {
    std::uint32_t keyboardType = 4;
    std::uint32_t subtype = 0;
    Stored stored = Stored::NoKey;
    std::uint32_t value = 0;
    int subtypeQueries = 0;
    int valueQueries = 0;
};

FakeMachine fake;

std::uint32_t FakeKeyboardType(int which) {
    if (which == 0) return fake.keyboardType;
    ++fake.subtypeQueries;
    return fake.subtype;
}

bool FakeReadMachineDword(const char*, const char* valueName, std::uint32_t* value) {
    ++fake.valueQueries;
    if (fake.stored == Stored::NoKey) return false;
    if (fake.stored == Stored::NoValue || std::strcmp(valueName, "FPUMaskValue") != 0) return false;
    if (fake.stored == Stored::WrongSize) {
        *value = 0;  // what a short value may leave behind; the failure decides
        return false;
    }
    *value = fake.value;
    return true;
}

const platform::MachineQueries FakeQueries{FakeKeyboardType, FakeReadMachineDword};

// The control word that the process runs under outside these tests.
constexpr std::uint16_t ProcessControlWord = 0x037F;

class FpuMaskTest : public testing::Test {
protected:
    void SetUp() override {
        fake = FakeMachine{};
        FpuControlWord = DefaultFpuControlWord;
        UseMachineQueries(FakeQueries);
    }
    void TearDown() override {
        UseMachineQueries(platform::SystemMachineQueries());
        FpuControlWord = DefaultFpuControlWord;
        platform::ResetFpu(ProcessControlWord);
    }
};

TEST_F(FpuMaskTest, StartupWordByKeyboardAndValue) {
    struct Row {
        const char* what;
        std::uint32_t keyboardType, subtype;
        Stored stored;
        std::uint32_t value;
        bool usesValue;
        std::uint16_t word;
    };
    const Row rows[] = {
        {"enhanced keyboard", 4, 0x0D00, Stored::Value, 0, false, 0x1332},
        {"type 7, subtype 0x0D00, value 0x3F", 7, 0x0D00, Stored::Value, 0x3F, true, 0x133F},
        {"type 7, subtype 0x0400, value 0", 7, 0x0400, Stored::Value, 0, true, 0x1300},
        {"value 0xFFFF counts with its low 6 bits", 7, 0x0D00, Stored::Value, 0xFFFF, true, 0x133F},
        {"value 0x15 replaces the six masks", 7, 0x0400, Stored::Value, 0x15, true, 0x1315},
        {"low byte of the subtype does not count", 7, 0x0D2A, Stored::Value, 0, true, 0x1300},
        {"bits above 15 of the subtype do not count", 7, 0x70400, Stored::Value, 0, true, 0x1300},
        {"type 7 without the key", 7, 0x0D00, Stored::NoKey, 0, true, 0x1332},
        {"type 7 without the value", 7, 0x0400, Stored::NoValue, 0, true, 0x1332},
        {"type 7, value of the wrong size", 7, 0x0D00, Stored::WrongSize, 0, true, 0x1332},
        {"type 7 with another subtype", 7, 0x0E00, Stored::Value, 0, false, 0x1332},
        {"subtype 13 in the low byte", 7, 0x000D, Stored::Value, 0, false, 0x1332},
        {"subtype 0x0D00 with keyboard type 3", 3, 0x0D00, Stored::Value, 0, false, 0x1332},
        {"keyboard type 0x107", 0x107, 0x0D00, Stored::Value, 0, false, 0x1332},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fake = FakeMachine{row.keyboardType, row.subtype, row.stored, row.value};
        FpuControlWord = DefaultFpuControlWord;
        EXPECT_EQ(UsesRegistryFpuMask(), row.usesValue);
        // The subtype is asked only of a keyboard of type 7.
        EXPECT_EQ(fake.subtypeQueries, row.keyboardType == 7 ? 1 : 0);

        fake.valueQueries = 0;
        RuntimeInitialisation();
        EXPECT_EQ(fake.valueQueries, row.usesValue ? 1 : 0);
        EXPECT_EQ(FpuControlWord, row.word);
        EXPECT_EQ(platform::LoadedFpuControlWord(), row.word);
        platform::ResetFpu(ProcessControlWord);
    }
}

TEST_F(FpuMaskTest, ValueReplacesTheMasksOfTheCurrentWordOrLeavesIt) {
    struct Row {
        std::uint16_t before;
        Stored stored;
        std::uint32_t value;
        std::uint16_t after;
    };
    const Row rows[] = {
        {0x133F, Stored::Value, 0, 0x1300},          {0x1300, Stored::Value, 0x3F, 0x133F},
        {0x1300, Stored::Value, 0xFFFFFFC0, 0x1300}, {0x133F, Stored::NoKey, 0, 0x133F},
        {0x1315, Stored::NoValue, 0, 0x1315},        {0x133F, Stored::WrongSize, 0, 0x133F},
    };
    for (const Row& row : rows) {
        fake.stored = row.stored;
        fake.value = row.value;
        FpuControlWord = row.before;
        ApplyRegistryFpuMask();
        EXPECT_EQ(FpuControlWord, row.after) << std::hex << row.before << " with " << row.value;
    }
}

// The loaded word is the thread's own: a new thread starts with the word of
// a reset FPU, whatever another thread loaded, and leaves that one alone.
TEST_F(FpuMaskTest, LoadedWordBelongsToItsThread) {
#if defined(__wasi__)
    GTEST_SKIP() << "WASI runs a single thread: no second thread to start";
#else
    constexpr std::uint16_t MainThreadWord = 0x133F;
    constexpr std::uint16_t OtherThreadWord = 0x1332;
    platform::ResetFpu(MainThreadWord);
    std::uint16_t seenByNewThread = 0;
    std::thread other([&] {
        seenByNewThread = platform::LoadedFpuControlWord();
        platform::ResetFpu(OtherThreadWord);
    });
    other.join();
    EXPECT_EQ(seenByNewThread, ProcessControlWord);
    EXPECT_EQ(platform::LoadedFpuControlWord(), MainThreadWord);
    platform::ResetFpu(ProcessControlWord);
#endif
}

}  // namespace
}  // namespace runtime
