// One run of the whole program in a child process over an injected world:
// the child starts from a copy of this process, in which the program has
// never run, and ends through the program's own process exit.
#pragma once

#include <cstdint>
#include <string>

#include "tests/injection/injected_system_calls.h"

namespace injection {

struct Outcome {
    std::string output;      // the bytes that reached standard output
    int exitCode = -1;       // -1 when the child did not exit by itself
    bool ended = false;      // false: it reached the call budget, or a signal ended it
    std::string howItEnded;  // for a run that did not end: why
    std::uint32_t calls[CallKindCount] = {};
    bool operator==(const Outcome& other) const {
        return output == other.output && exitCode == other.exitCode && ended == other.ended;
    }
};

Outcome RunProgram(const World& world);

// The bytes shown with their control characters escaped, and the exit code.
std::string Describe(const Outcome& outcome);

}  // namespace injection
