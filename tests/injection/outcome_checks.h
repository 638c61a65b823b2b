// What a run with one misbehaving system call may give, judged against the
// run of the same input without a fault.
#pragma once

#include <string>

#include "tests/injection/injected_system_calls.h"
#include "tests/injection/program_run.h"

namespace injection {

// The run-time error number, and so the exit code, that an OS error code
// gives: its low 8 bits, and 255 where those are 0.
int ErrorNumberOf(int code);

// Empty when `faulty`, the run with `fault`, keeps every rule; otherwise
// the rule it breaks.
//   It ends by itself, and never exits 0 unless every byte of `clean` came out.
//   A short read or write, or an interrupted call, that the layer then
//   completes changes nothing: the same bytes and exit code as `clean`.
//   After a failure the output is a prefix of `clean`'s, then at most the
//   run-time error message (or its CR LF alone: the message is two writes,
//   each unchecked), whose number is the exit code; the exit code is
//   the failure's own number (105 for an output whose device cannot be
//   told), or the error `clean` ends with, when that comes first.
std::string BrokenRule(const Outcome& clean, const Fault& fault, const Outcome& faulty);

}  // namespace injection
