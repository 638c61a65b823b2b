// Run-time errors: every failure that ends the program goes through RunError,
// which records the error number and the code location and ends the run.
#pragma once

#include <cstdint>

#include "platform/call_site.h"

namespace runtime {

// Set by the main flow before start-up: the error message goes to standard output.
extern std::uint8_t ConsoleApplication;

// 0 until a run-time error records its number; the process's exit code.
extern std::int32_t ExitCode;
// 0 while no error message waits to be written; else the error's code location.
extern std::uint32_t ErrorAddress;

// The run-time error number of each kind below 25 (kinds 25 to 127 are their
// own number). Fixed, not tunable: users and their scripts read these
// numbers in the error message and the exit code, so each kind keeps its
// number, and the table keeps every row though this program raises only
// KindPendingIo.
inline constexpr std::uint32_t ErrorKindCount = 25;
extern const std::uint8_t ErrorKindTable[ErrorKindCount];

// The one kind that the runtime raises (CheckIo): it takes the number from
// the pending I/O code.
inline constexpr std::uint32_t KindPendingIo = 0;
// Row 1 (203). This program allocates nothing, so nothing here raises it;
// the test programs that end a run through a row of the table name it.
inline constexpr std::uint32_t KindOutOfMemory = 1;

[[noreturn]] void RunError(std::uint32_t number, std::uint32_t location);
[[noreturn]] void RunErrorOfKind(std::uint32_t kind, std::uint32_t location);

// Ends every run: the message when an error is recorded, the units'
// finalisation in reverse order, then the process exit with ExitCode.
[[noreturn]] void EndProgram();

// Ends the statement: a pending I/O code ends the program with its low 8
// bits as the number, reported at the location just after this call.
// `site` is where CheckIo was called, for a target whose code cannot tell.
void CheckIo(platform::CallSite site = SEGMENTS_CALL_SITE());

// The number that a fault code of the platform's table maps to (255 for any
// code without a row).
std::uint32_t FaultErrorNumber(std::uint32_t faultCode);

// The 29 characters of the message (error_message.cpp) and a zero byte,
// written afresh by each FormatErrorMessage.
inline constexpr std::uint32_t ErrorMessageSize = 30;
extern char ErrorMessage[ErrorMessageSize];
void FormatErrorMessage();
void WriteErrorMessage();

// The platform's fault handler: resets the FPU and ends the
// run with the fault's number at the faulting instruction.
void OutermostFaultHandler(std::uint32_t faultCode, std::uint32_t location);

}  // namespace runtime
