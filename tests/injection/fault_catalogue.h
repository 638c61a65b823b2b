// Which faults the injection makes: the error codes, the misbehaviours of
// each kind of call, and the pairs of faults in one run, in the codes of the
// layer under test (platform_codes.h). A fault's call number is left 0
// here; the runner gives it every call number of its kind.
#pragma once

#include <string>
#include <vector>

#include "tests/injection/injected_world.h"

namespace injection {

// Every code for input from a file, a few for a pipe or a terminal: see
// PlatformCodes.
std::vector<int> ErrorCodes(InputKind input);

// Each error once and from then on (an interruption never lasts); a short
// transfer once and from then on where the call moves bytes (`transfers`);
// and, where the call can (`canGiveNone`), a write that takes no byte, a
// read that delivers none, a standard handle that is a null one.
std::vector<Fault> FaultsOf(CallKind kind, const std::vector<int>& codes, bool transfers, bool canGiveNone);

// Each error once: a call that comes once in a run.
std::vector<Fault> FailuresOf(CallKind kind, const std::vector<int>& codes);

// The first faults of a pair that meet the reads of a run: a short read, an
// interrupted one, one that ends the input with an error code (where the
// layer has those), and one that fails.
std::vector<Fault> ReadFaultsOfPairs();

// The second faults of a pair that meet the writes of a run: a failing
// write and one that takes nothing, once, and a write that keeps failing.
std::vector<Fault> WriteFaultsOfPairs();

// The first faults of a pair that meet the writes of a run before its close:
// those of WriteFaultsOfPairs, and a write that is interrupted or takes part
// of its bytes, which the layer completes before the close.
std::vector<Fault> WriteFaultsBeforeAClose();

// "read", "device query", ...: a kind of call as the descriptions name it.
const char* DescribeKind(CallKind kind);

// "call 3 of kind read fails with 5, and so does every later one"; a pair
// joined by "; and ".
std::string DescribeFaults(const std::vector<Fault>& faults);

}  // namespace injection
