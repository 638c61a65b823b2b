// What a run with misbehaving system calls may give, judged against the
// runs of the same world without them.
#pragma once

#include <string>
#include <vector>

#include "tests/injection/injected_world.h"
#include "tests/injection/program_run.h"

namespace injection {

// The run-time error number, and so the exit code, that an OS error code
// gives: its low 8 bits, and 255 where those are 0.
int ErrorNumberOf(int code);

// A read that ends the input: one that delivers no byte, or fails with the
// code that the layer takes for the end of the input (PlatformCodes).
bool EndsTheInput(const Fault& fault);

// Empty when `faulty`, the run with `faults`, keeps every rule; otherwise
// the rule it breaks. `faults` holds one fault, or two whose first is not a
// write, or a write and then a close; `clean` is the run without a fault, and `reference` the run with
// every fault but the last (`clean` itself for one fault), whose calls the
// last fault's number counts. Where the last fault ends the input,
// `inputCut` is the run without a fault on the input cut where that read
// began. A fault whose call never came (the other one ended the run first)
// is left out. Where two errors meet, the exit code may be either's number:
// the rules do not say which came first. The codes are the layer's
// (platform_codes.h): "interrupted", "no progress" and the others below.
//
//   Every run ends by itself, and exits 0 only with the whole answer.
//   Every fault that came happened as asked: a short read or write moved
//   fewer bytes than it was offered, but at least one; one of no byte moved
//   none.
//   A call that the layer completes or retries (a short read or write, an
//   interrupted read or write) or does without (a duplicate of the output:
//   the layer closes the output itself, as many closes as before) changes
//   nothing.
//   A read that ends the input: the run is that of the input cut there.
//   A failed read: a prefix of the answer, then the whole run-time error
//   message of the exit code, which is the read's number (or the error
//   that `reference` ends with).
//   A failed write, or one that takes no byte (the "no progress" number):
//   its bytes are dropped, never written again. The output is exactly what
//   the writes before it took, and then: once, at a write of the answer, the
//   whole message (the exit code the write's number, or `reference`'s
//   error); once, at a write of the message, the rest of the message as
//   `reference` wrote it (its exit code); from then on, nothing.
//   A failed device query of the output: the output is closed, nothing
//   reaches it; exit code 105.
//   A failed close at the end of a successful run: the whole answer, then
//   the whole message of the close's number, which is the exit code.
//   After a duplicate that failed, a failed close of the output itself: the
//   whole answer and nothing more; the close's number.
//   After a failed device query, a failed close of that output: as without
//   the close's failure.
//   After a write that failed or took no byte, a failed close: as without
//   the close's failure, whose error would hide the write's.
//   A standard handle that cannot be had (the request fails, or gives a
//   null handle, which every later call on it refuses as not open):
//   - for standard input: the exit code is 104 (not open for input; for a
//     null handle the "not open" number of the reads on it) or
//     `reference`'s; a prefix of the answer, then, once, the whole message,
//     and from then on nothing more, as the message's own handle cannot be
//     had either;
//   - for the output that the answer goes to: the exit code is 105 or
//     `reference`'s; once, the stream is opened again at the next write of
//     the statement: some of the answer's bytes in their order, then the
//     whole message; from then on, nothing;
//   - for a write of the message: as a write of the message that fails.
// A whole message is "Runtime error NNN at LLLLLLLL", a zero byte and CR LF:
// NNN the exit code right-aligned in four places, LLLLLLLL eight
// upper-case hexadecimal digits, not all 0.
std::string BrokenRule(const Outcome& clean, const Outcome& reference, const std::vector<Fault>& faults,
                       const Outcome& faulty, const Outcome* inputCut = nullptr);

}  // namespace injection
