// The calling thread's chain of structured exception frames (the list that
// FS:[0] heads on x86). When a fault happens the system offers it to each
// frame's handler, innermost first; a frame is a record on the stack of a
// function that stays active as long as the frame is linked.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Links `frame` where its stack address puts it: inner frames live at lower
// addresses, so the chain stays ordered from innermost to outermost.
void LinkFrame(EXCEPTION_REGISTRATION_RECORD& frame);

// Takes `frame` out of the chain wherever it stands; nothing when it is not linked.
void UnlinkFrame(EXCEPTION_REGISTRATION_RECORD& frame);

// Unwinds every frame inside `frame` for the fault `record` (their handlers
// are called to clean up) and leaves `frame` at the head of the chain.
void UnwindTo(EXCEPTION_REGISTRATION_RECORD& frame, EXCEPTION_RECORD& record);

}  // namespace platform::win32
