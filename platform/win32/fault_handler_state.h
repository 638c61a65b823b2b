// What the outermost fault frame shares on either Windows processor: the
// installed handler, the process-wide filter that answers "handle it" while
// a handler is installed, and the ways a fault ends the run without a frame.
//
// While the handler is installed, the filter that the system's
// UnhandledExceptionFilter consults (when no debugger is attached) answers
// "handle it". UnhandledExceptionFilter then answers 0 only with a debugger
// attached, and starts neither a just-in-time debugger nor an error report
// on its way, which could use up what a stack overflow left of the stack.
#pragma once

#include "platform/faults.h"

namespace platform::win32 {

// The run-time's handler while one is installed, else null.
FaultHandler InstalledFaultHandler();

// Records the handler. Returns true when none was installed before: the
// filter now answers "handle it", and the caller puts its frame in place.
bool BeginFaultHandling(FaultHandler handler);

// Forgets the handler. Returns true when one was installed: the filter is
// the one from before, and the caller takes its frame away.
bool EndFaultHandling();

// Only a program linked without the layer's entry point gets here: it says
// so on standard error and ends with 255.
[[noreturn]] void ExitForMissingFaultFrame();

}  // namespace platform::win32
