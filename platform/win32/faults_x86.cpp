// Processor faults on Win32: one structured exception frame, the outermost
// of the program's own, catches every fault of the main thread that no
// inner frame takes.
//
// A frame must be a record on the stack of a function that is still active
// whenever a fault can happen, and outer frames must lie at higher stack
// addresses than inner ones. InstallFaultHandler returns to its caller, so
// its own stack cannot hold the frame; the process's entry point therefore
// runs everything through RunInFaultFrame, which keeps the record in its
// stack frame above everything the program runs, and InstallFaultHandler
// links that record into the chain (RemoveFaultHandler unlinks it). Unlike a vectored handler, which
// would see every fault before the frames inside it, a frame is offered the
// fault exactly when no inner frame handled it. What both processors share
// (the installed handler, the filter, whether the frame takes up a fault)
// is in fault_handler_state.h.
#include <windows.h>

#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/win32/exception_chain_x86.h"
#include "platform/win32/fault_frame.h"
#include "platform/win32/fault_handler_state.h"

namespace platform {
namespace {

EXCEPTION_REGISTRATION_RECORD* outermostFrame = nullptr;  // in RunInFaultFrame's stack frame

EXCEPTION_DISPOSITION NTAPI OnFault(EXCEPTION_RECORD* record, void*, CONTEXT* context, void*) {
    if (!win32::TakesUpFault(*record, *context)) return ExceptionContinueSearch;
    const FaultHandler handler = win32::InstalledFaultHandler();
    const std::uint32_t faultCode = record->ExceptionCode;
    const std::uint32_t location = CodeLocation(record->ExceptionAddress);
    win32::UnwindTo(*outermostFrame, *record);
    handler(faultCode, location);
    // A fault handler ends the process; the frames it would return to are gone.
    ExitProcess(faultCode);
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
    if (outermostFrame == nullptr) win32::ExitForMissingFaultFrame();
    if (win32::BeginFaultHandling(handler)) win32::LinkFrame(*outermostFrame);
}

void RemoveFaultHandler() {
    if (win32::EndFaultHandling()) win32::UnlinkFrame(*outermostFrame);
}

int win32::RunInFaultFrame(int (*body)()) {
    EXCEPTION_REGISTRATION_RECORD frame{};
    frame.Handler = OnFault;
    outermostFrame = &frame;
    const int result = body();
    RemoveFaultHandler();
    outermostFrame = nullptr;
    return result;
}

}  // namespace platform
