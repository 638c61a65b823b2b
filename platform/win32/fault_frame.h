// The outermost fault frame of the program's own, around everything the
// process runs (faults_x86.cpp on x86, faults_x64.cpp on x64). The process's
// entry point runs its whole work through RunInFaultFrame: the program's
// own entry (program_entry.cpp), or, in the programs that keep the C
// runtime, the C runtime's entry (c_runtime_entry.cpp).
#pragma once

namespace platform::win32 {

// Runs `body` with the outermost fault frame active, and gives its result.
int RunInFaultFrame(int (*body)());

}  // namespace platform::win32
