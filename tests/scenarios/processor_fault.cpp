// A processor fault in the middle of a run, after a verdict already waits in
// the buffer of StandardOutput: processor_fault FAULT [MASK [ENDING-FAULT]].
// FAULT is one of the names in Faults below ("none" or any other name: no
// fault). MASK is "default" (the real machine's answers), "machine" (the
// machine's own configuration value; on Windows the registry's) or a
// configuration value for the exception masks. ENDING-FAULT, when given, is
// raised by a unit's finalise procedure while the run ends, after FAULT.

#include "runtime/run_error.h"
#include "runtime/unit_table.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/writer.h"

#if defined(_WIN32)
#include "tests/support/win32/test_support.h"
#endif

namespace {

using test_support::ArgumentIs;

#if defined(_WIN32)
void SayCleanedUp() { textio::WriteString(textio::StandardOutput, "cleaned up;", 0); }

// The frame inside the handler's must be unwound, running its cleanup,
// before the run ends.
void NullWriteInsideCleanupFrame() {
    platform::testing::RunInsideCleanupFrame(scenario::WriteThroughNull, SayCleanedUp);
}

// With a debugger attached the system's unhandled-fault filter answers 0:
// the fault is the debugger's, not a run-time error.
void NullWriteUnderDebugger() {
    platform::testing::PretendADebuggerIsAttached();
    scenario::WriteThroughNull();
}
#endif

struct NamedFault {
    const char* name;
    void (*raise)();
};

constexpr NamedFault Faults[] = {
    {"null-write", scenario::WriteThroughNull},
    {"integer-divide", scenario::DivideIntegerByZero},
    {"stack-overflow", scenario::RecurseWithoutEnd},
    {"stack-overflow-large-frames", scenario::RecurseThroughLargeFrames},
    {"privileged-instruction", scenario::RunPrivilegedInstruction},
    {"x87-divide", scenario::DivideOneByZeroOnX87},
    {"x87-inexact", scenario::DivideTwoByThreeOnX87},
#if defined(_WIN32)
    {"null-write-inside-cleanup-frame", NullWriteInsideCleanupFrame},
    {"null-write-under-debugger", NullWriteUnderDebugger},
#endif
};

void Raise(const char* name) {
    for (const NamedFault& fault : Faults) {
        if (ArgumentIs(name, fault.name)) fault.raise();
    }
}

const char* endingFault = "none";
void RaiseEndingFault() { Raise(endingFault); }

// The runtime's unit, then one whose finalisation, the first to run, faults.
constexpr runtime::UnitEntry UnitsWithFaultingEnd[] = {
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {nullptr, RaiseEndingFault},
};
constexpr runtime::UnitTable FaultingEndTable{2, UnitsWithFaultingEnd};

void UseMask(const char* mask) {
    if (ArgumentIs(mask, "machine")) {
        scenario::UseMachineFpuMaskValue();
    } else if (!ArgumentIs(mask, "default")) {
        scenario::UseFpuMaskValue(test_support::NumberIn(mask));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) UseMask(argv[2]);
    if (argc > 3) endingFault = argv[3];
    scenario::Start(argc > 3 ? FaultingEndTable : runtime::ProgramUnitTable);
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    Raise(argc > 1 ? argv[1] : "none");
    runtime::EndProgram();
}
