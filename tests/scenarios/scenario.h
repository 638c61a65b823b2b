// What every scenario program shares: starting the runtime the way the program
// does, a stand-in machine for the keyboard type and the configuration
// value, and a trace on standard error that shows the order of events
// without touching standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/unit_table.h"

namespace scenario {

// Sets ConsoleApplication and starts the runtime with `table`, on the real
// machine's answers.
void Start(const runtime::UnitTable& table = runtime::ProgramUnitTable);

// The same on a machine with keyboard type 7, subtype 0x0D00 and the
// configuration value `fpuMaskValue`.
void StartWithFpuMaskValue(std::uint32_t fpuMaskValue);

// Only the stand-in machine, for a program that starts the runtime itself:
// that keyboard and the configuration value `fpuMaskValue`, or the machine's
// own configuration value (on Windows the registry's).
void UseFpuMaskValue(std::uint32_t fpuMaskValue);
void UseMachineFpuMaskValue();

// Writes `text` straight to the standard error handle.
void Trace(std::string_view text);

// Processor faults raised on purpose. Each faulting instruction stands on
// the line that carries the comment "fault:" and the fault's name, which is
// where its run-time error must be reported.
void WriteThroughNull();
void DivideIntegerByZero();
void RecurseWithoutEnd();
void RecurseThroughLargeFrames();
void RunPrivilegedInstruction();

// x87 instructions of their own, under the control word that start-up
// loaded: 1 / 0 and the inexact 2 / 3. The fault of an unmasked exception
// arrives at the wait that follows; its run-time error must name the
// division, the only one of its function, which the x87 records. Elsewhere
// than on x86 they do nothing.
void DivideOneByZeroOnX87();
void DivideTwoByThreeOnX87();

}  // namespace scenario
