// One run of the whole program in a child process over an injected world:
// either a fork of this process, in which the program has never run, or the
// musl program (injected_program.cpp) started in a fork; either way the run
// ends through the program's own process exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/injection/injected_system_calls.h"

namespace injection {

// How the program runs: linked into this test (the C library of this
// tree), or as the musl program that the native tree builds, the form that
// ships.
enum class Form : std::uint8_t { InProcess, MuslProgram };

struct Outcome {
    std::string output;      // the bytes that reached standard output
    int exitCode = -1;       // -1 when the child did not exit by itself
    bool ended = false;      // false: it reached the call budget, or a signal ended it
    std::string howItEnded;  // for a run that did not end: why
    std::uint32_t calls[CallKindCount] = {};
    bool fired[MaxFaults] = {};
    std::vector<std::uint32_t> writeStarts;  // the output's size when each write began
    bool operator==(const Outcome& other) const {
        return output == other.output && exitCode == other.exitCode && ended == other.ended;
    }
};

Outcome RunProgram(const World& world, Form form);

// Where the musl program is expected, and whether it is there.
const char* MuslProgramPath();
bool MuslProgramExists();

// The bytes shown with their control characters escaped, and the exit code.
std::string Describe(const Outcome& outcome);

}  // namespace injection
