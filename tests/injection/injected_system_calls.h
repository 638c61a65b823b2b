// The run of the whole program over the POSIX layer's system calls
// (platform/posix/system_calls.h) served by an injected world
// (injected_world.h): descriptor 0 is the world's input, descriptor 1 its
// output, a file or a character device.
//
// The run is a child process that ends through the real process exit, from
// a fresh copy of the runtime's state: either a fork of the test itself or
// the musl program, which execs with the shared record at WorldDescriptor.
#pragma once

#include <cstdint>

#include "tests/injection/injected_world.h"

namespace injection {

inline constexpr std::uint32_t SharedRunMagic = 0x6A6E6921;

// The record that the parent and the run share.
struct SharedRun {
    std::uint32_t magic;  // SharedRunMagic, and `size` sizeof(SharedRun):
    std::uint32_t size;   // the run was built from this very layout
    World world;
    SharedReport report;
};

// The descriptor at which the musl program finds the shared record: above
// the standard three and the duplicate that the world hands out, so no
// descriptor that the program names is the world's.
inline constexpr int WorldDescriptor = 9;

// A run that neither ends nor reaches the call budget (a loop that makes no
// call) is ended by this alarm; no run of the program takes a fraction of it.
inline constexpr unsigned AlarmSeconds = 20;

// The run itself, in the process that it ends: serves the record's world
// and runs the whole program over it.
[[noreturn]] void RunServed(SharedRun& run);

}  // namespace injection
