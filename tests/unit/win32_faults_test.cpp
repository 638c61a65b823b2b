// Processor faults on Win32, end to end: a test program starts the runtime
// as the real program does and faults; the fault must end it with the
// run-time error's message at the faulting instruction and its number as
// the exit code, after the output that was waiting.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/win32/test_support.h"

namespace {

using platform::testing::RunProgramBeside;

constexpr char FaultProgram[] = "win32_fault_program.exe";

std::string Message(const char* number, const std::string& location) {
    return std::string("Runtime error ") + number + " at " + location + std::string(1, '\0') + "\r\n";
}

struct FaultCase {
    const char* scenario;
    std::uint32_t exitCode;
    const char* number;       // as the message shows it
    const char* outputFirst;  // written before the fault, waiting in the buffer
};

// Names the case in the test's name rather than its bytes.
void PrintTo(const FaultCase& testCase, std::ostream* out) { *out << testCase.scenario; }

class Win32Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Win32Fault, EndsTheRunWithItsErrorAtTheFaultingInstruction) {
    const auto run = RunProgramBeside(FaultProgram, GetParam().scenario);
    ASSERT_EQ(run.errors.size(), 8u) << "the program names the fault's location first: " << run.errors;
    EXPECT_EQ(run.output, GetParam().outputFirst + Message(GetParam().number, run.errors));
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Win32Fault,
                         ::testing::Values(FaultCase{"access-violation", 216, "216", "waiting output"},
                                           // The frames inside the handler's are unwound before the run ends.
                                           FaultCase{"fault-inside-inner-frame", 216, "216", "cleaned up;"},
                                           FaultCase{"x87-divide-by-zero", 200, "200", ""},
                                           // Mask 0 from the machine's configuration: every x87 exception faults.
                                           FaultCase{"inexact-unmasked", 207, "207", ""},
                                           // The same mask read from the registry value the fixture set.
                                           FaultCase{"registry-mask", 207, "207", ""},
                                           FaultCase{"integer-divide-by-zero", 200, "200", ""},
                                           FaultCase{"privileged-instruction", 218, "218", ""}),
                         [](const auto& testCase) {
                             std::string name = testCase.param.scenario;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST(Win32Fault, AllExceptionsMaskedGiveNoFault) {
    const auto run = RunProgramBeside(FaultProgram, "all-masked");
    EXPECT_EQ(run.output, "no fault");
    EXPECT_EQ(run.exitCode, 0u);
}

// With a debugger attached the system's unhandled-fault filter answers 0:
// the fault is the debugger's, not a run-time error, and the system ends
// the process as a faulting one (with the fault code, which Wine cuts to
// its low 8 bits); nothing is written out.
TEST(Win32Fault, WithADebuggerAttachedTheFaultIsNotARunTimeError) {
    const auto run = RunProgramBeside(FaultProgram, "debugger-attached");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode & 0xFFu, 0x05u);
}

// The first fault's message, then a fault in a unit's finalisation: the
// handler takes it up again and the run ends with the second number.
TEST(Win32Fault, FaultWhileEndingStartsTheEndOverWithTheNewError) {
    const auto run = RunProgramBeside(FaultProgram, "fault-while-finalising");
    ASSERT_EQ(run.errors.size(), 16u) << run.errors;
    EXPECT_EQ(run.output,
              "waiting output" + Message("216", run.errors.substr(0, 8)) + Message("200", run.errors.substr(8)));
    EXPECT_EQ(run.exitCode, 200u);
}

}  // namespace
