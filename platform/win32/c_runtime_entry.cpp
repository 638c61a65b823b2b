// The entry point of the programs that keep the C runtime (the GoogleTest
// programs): the C runtime's own entry, run inside the outermost fault frame.
// The linker is told so for every program on this backend that
// segments_link_program did not make a program without the C runtime.
#include "platform/win32/fault_frame.h"

extern "C" {
// The C runtime's name.
int mainCRTStartup();  // NOLINT(readability-identifier-naming)

// The system may start a 32-bit process with its stack aligned to 4 bytes only.
[[gnu::force_align_arg_pointer]] int CRuntimeEntryWithFaultFrame() {
    return platform::win32::RunInFaultFrame(mainCRTStartup);
}
}
