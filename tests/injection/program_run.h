// One run of the whole program over an injected world, and what it gave.
// On POSIX each run is a child process: a fork of this process, in which the
// program has never run, or the musl program started in a fork; either way
// the run ends through the program's own process exit
// (program_run_posix.cpp). On Windows it runs in this process, from a fresh
// runtime state, and its exit comes back here (program_run_win32.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/injection/injected_world.h"

namespace injection {

// How the program runs: linked into this test (the C library of this
// tree), or as the musl program that the native tree builds, the form that
// ships.
enum class Form : std::uint8_t { InProcess, MuslProgram };

struct Outcome {
    std::string output;      // the bytes that reached standard output
    int exitCode = -1;       // -1 when the run did not end by itself
    bool ended = false;      // false: it reached the call budget, or a signal ended it
    std::string howItEnded;  // for a run that did not end: why
    std::uint32_t calls[CallKindCount] = {};
    bool fired[MaxFaults] = {};
    std::uint32_t inputAtFault[MaxFaults] = {};          // the bytes of input served when the fault came
    Transfer transferAtFault[MaxFaults] = {};            // the first read or write that the fault changed
    std::vector<std::uint32_t> writeStarts;              // the output's size when each write began
    std::vector<platform::StandardStream> handlesAsked;  // the stream of each request for a standard handle
    bool operator==(const Outcome& other) const {
        return output == other.output && exitCode == other.exitCode && ended == other.ended;
    }
};

Outcome RunProgram(const World& world, Form form);

// Where the musl program is expected, and whether it is there.
const char* MuslProgramPath();
bool MuslProgramExists();

// What the report of a run that ended with `exitCode` says; `ended` and
// `howItEnded` as the way it ended tells, or as the report overrides.
Outcome OutcomeOf(const SharedReport& report, int exitCode, bool ended, const std::string& howItEnded);

// The bytes shown with their control characters escaped, and the exit code.
std::string Describe(const Outcome& outcome);

}  // namespace injection
