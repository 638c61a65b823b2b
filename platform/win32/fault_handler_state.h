// What the outermost fault frame shares on either Windows processor: the
// installed handler, the process-wide filter that answers "handle it" while
// a handler is installed, the test whether the frame takes up a fault, and
// the ways a fault ends the run without a frame.
//
// While the handler is installed, the filter that the system's
// UnhandledExceptionFilter consults (when no debugger is attached) answers
// "handle it". UnhandledExceptionFilter then answers 0 only with a debugger
// attached, and starts neither a just-in-time debugger nor an error report
// on its way, which could use up what a stack overflow left of the stack.
#pragma once

#include <windows.h>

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

// Whether the outermost frame takes up the fault `record`: not while the
// stack unwinds (for this fault or a process exit; the frame has nothing to
// clean up), not without an installed handler, and not with a debugger
// attached (the system's UnhandledExceptionFilter, its last word, answers 0
// and the fault goes on to the debugger instead of becoming a run-time
// error). When it does, the FPU's pending exception is cleared first: the
// clean-up handlers of the frames being unwound must not meet it again.
bool TakesUpFault(EXCEPTION_RECORD& record, CONTEXT& context);

// Only a program linked without the layer's entry point gets here: it says
// so on standard error and ends with 255.
[[noreturn]] void ExitForMissingFaultFrame();

}  // namespace platform::win32
