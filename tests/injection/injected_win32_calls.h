// The run of the whole program over the Win32 layer's calls
// (platform/win32/system_calls.h) served by an injected world
// (injected_world.h), in this very process: the standard handles are the
// world's input and output, and the process exit comes back here. There is
// no fork on Windows, and a process start under Wine is slow, so many runs
// share one process, each from the runtime's state as a freshly loaded
// process has it.
#pragma once

#include "tests/injection/injected_world.h"

namespace injection {

// How a run in this process ended: the code that it passed to the process
// exit, or its main flow returned without one.
struct RunEnding {
    int exitCode;
    bool returned;
};

// Runs the whole program over `world`, filling `report`.
RunEnding RunInThisProcess(const World& world, SharedReport& report);

}  // namespace injection
