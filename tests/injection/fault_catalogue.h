// Which faults the injection makes: the error codes, the misbehaviours of
// each kind of call, and the pairs of faults in one run. A fault's call
// number is left 0 here; the runner gives it every call number of its kind.
#pragma once

#include <string>
#include <vector>

#include "tests/injection/injected_system_calls.h"

namespace injection {

// For input from a file, every error number Linux defines (1 to 133),
// whether or not the call is documented to give it, since the layer passes
// on whatever it gets, and two codes above 255 such as another system
// gives: 512, whose low 8 bits are 0, and 1784. For a pipe or a terminal,
// whose reads come in more and smaller pieces, a few of each sort: the
// interruption, the failing device, a code whose number has its own
// meaning in the program (EBADF 9, EISDIR 21, EPIPE 32), and the two large
// ones; the path of a code through the layer does not hang on the input.
std::vector<int> ErrorCodes(InputKind input);

// Each error once and from then on (an interruption never lasts); a short
// transfer once and from then on where the call moves bytes (`transfers`);
// and, where the call can (`canTakeNone`), a write that takes none.
std::vector<Fault> FaultsOf(CallKind kind, const std::vector<int>& codes, bool transfers, bool canTakeNone);

// Each error once: a call that comes once in a run.
std::vector<Fault> FailuresOf(CallKind kind, const std::vector<int>& codes);

// The second faults of a pair that meet the writes of a run: a failing
// write and one that takes nothing, once, and a write that keeps failing.
std::vector<Fault> WriteFaultsOfPairs();

// "call 3 of kind read fails with 5, and so does every later one"; a pair
// joined by "; and ".
std::string DescribeFaults(const std::vector<Fault>& faults);

}  // namespace injection
