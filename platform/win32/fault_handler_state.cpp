/*
 * Holds the process's one fault handler and swaps the system's unhandled-exception filter while it
 * is installed. A frame asks TakesUpFault before it unwinds, then runs the handler stored here;
 * RaiseFault calls that handler directly, without raising an exception first.
 */
#include "platform/win32/fault_handler_state.h"

#include <windows.h>

#include "platform/fpu.h"
#include "platform/platform.h"

namespace platform {
namespace {

FaultHandler installedHandler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
bool installed = false;

LONG WINAPI AnswerHandleIt(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

}  // namespace

namespace win32 {

FaultHandler InstalledFaultHandler() { return installedHandler; }

bool BeginFaultHandling(FaultHandler handler) {
    installedHandler = handler;
    // A second call only replaces the handler: saving the filter again would put AnswerHandleIt in
    // previousFilter and lose the one to restore.
    if (installed) return false;
    previousFilter = ::SetUnhandledExceptionFilter(AnswerHandleIt);
    installed = true;
    return true;
}

bool EndFaultHandling() {
    installedHandler = nullptr;
    if (!installed) return false;
    ::SetUnhandledExceptionFilter(previousFilter);
    installed = false;
    return true;
}

bool TakesUpFault(EXCEPTION_RECORD& record, CONTEXT& context) {
    if ((record.ExceptionFlags & EXCEPTION_UNWIND) != 0 || installedHandler == nullptr) return false;
    EXCEPTION_POINTERS pointers{&record, &context};
    // AnswerHandleIt's EXCEPTION_EXECUTE_HANDLER, 1, comes back through this call; 0 is
    // EXCEPTION_CONTINUE_SEARCH.
    if (::UnhandledExceptionFilter(&pointers) == 0) return false;
    ResetFpu(LoadedFpuControlWord());
    return true;
}

void ExitForMissingFaultFrame() {
    static constexpr char Complaint[] = "fault handler: the process did not start inside the outermost fault frame\r\n";
    constexpr UINT ExitStatus = 255;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), Complaint, sizeof Complaint - 1, &written, nullptr);
    ExitProcess(ExitStatus);
}

}  // namespace win32

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    // Without a handler the system ends the process as it ends faulting ones.
    ::RaiseException(faultCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // Reached only should RaiseException return; inside this namespace the name means platform's
    // ExitProcess, not the Win32 one.
    ExitProcess(faultCode);
}

}  // namespace platform
