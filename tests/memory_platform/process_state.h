// The runtime's process-wide state put back as a freshly loaded process has
// it, so that many runs of the whole program can share one process: the
// in-memory backend's runs (whole_program_run.h) and the fault injection's
// runs under the Win32 layer.
#pragma once

namespace memory_platform {

// A new piece of process-wide state must be added here, or one run leaks
// into the next.
void ResetProcessState();

}  // namespace memory_platform
