// Processor faults on x64 Windows: the outermost frame of the program's own,
// found through the unwind tables, catches every fault of the main thread
// that no inner frame takes.
//
// x64 has no chain of frames linked at run time; a frame is a function whose
// unwind table entry names a handler, active while the function is. So the
// process's entry point runs everything through RunInFaultFrame, and so
// inside the frame of CallInFaultFrame (written in assembly for its table
// entry). The system offers that frame's handler a fault exactly when
// every inner frame has declined it, as on x86; a vectored handler would see
// each exception first, before frames that mean to handle it, and the
// unhandled-exception filter would run on whatever stack a fault left and
// without unwinding the inner frames first.
//
// The handler takes the fault up as on x86 (fault_handler_state.h: a
// handler installed, no debugger attached). It then unwinds the stack to its own frame, so that the inner
// frames' clean-up runs, and resumes at ResumeAfterFault in that frame, where
// the installed handler runs on the stack the program started with: a stack
// overflow leaves it whole. A fault inside the installed handler comes back
// here the same way.
#include <windows.h>

#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/platform.h"
#include "platform/win32/fault_frame.h"
#include "platform/win32/fault_handler_state.h"

extern "C" {
int CallInFaultFrame(int (*body)());
[[noreturn]] void TakeUpFault();
EXCEPTION_DISPOSITION OnOutermostFault(EXCEPTION_RECORD*, void*, CONTEXT*, DISPATCHER_CONTEXT*);
extern const char ResumeAfterFault[];
}

// Calls `body` (in rcx) inside the frame. The stack pointer is 8 past a
// multiple of 16 on entry; 40 bytes align it and give the callee its
// argument space. The nop keeps the return address of the call out of what
// the unwinder would take for the epilogue, where it calls no handler.
__asm__(
    "    .text\n"
    "    .globl CallInFaultFrame\n"
    "    .def CallInFaultFrame; .scl 2; .type 32; .endef\n"
    "    .seh_proc CallInFaultFrame\n"
    "    .seh_handler OnOutermostFault, @except\n"
    "CallInFaultFrame:\n"
    "    subq $40, %rsp\n"
    "    .seh_stackalloc 40\n"
    "    .seh_endprologue\n"
    "    call *%rcx\n"
    "    nop\n"
    "    addq $40, %rsp\n"
    "    ret\n"
    "ResumeAfterFault:\n"
    "    call TakeUpFault\n"
    "    int3\n"
    "    .seh_endproc\n");

namespace platform {
namespace {

bool startedInFaultFrame = false;

// The fault that ResumeAfterFault hands on, taken before the unwinding.
std::uint32_t pendingFaultCode = 0;
std::uint32_t pendingLocation = 0;

bool IsFloatFault(std::uint32_t code) { return code >= FaultFloatDenormalOperand && code <= FaultFloatUnderflow; }

// The faulting instruction. An x87 exception is raised at the next x87
// instruction that waits, which is where the system reports it; the x87's
// own saved instruction pointer names the instruction that caused it. The
// program lies below 4 GiB (fixed image base), so its low 32 bits, which the
// save area always holds, are the whole address.
const void* FaultingInstruction(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    constexpr WORD X87ExceptionSummary = 0x0080;
    const bool hasFpuState = (context.ContextFlags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT;
    if (IsFloatFault(record.ExceptionCode) && hasFpuState && (context.FltSave.StatusWord & X87ExceptionSummary) != 0) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(context.FltSave.ErrorOffset));
    }
    return record.ExceptionAddress;
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
    if (!startedInFaultFrame) win32::ExitForMissingFaultFrame();
    win32::BeginFaultHandling(handler);
}

void RemoveFaultHandler() { win32::EndFaultHandling(); }

}  // namespace platform

int platform::win32::RunInFaultFrame(int (*body)()) {
    // A stack overflow is raised on the stack that overflowed, and the
    // system's search for a handler, the unwinding and the handler's own
    // test need more of it than a single guard page leaves (Wine then ends
    // the process at once). This much stays free for them.
    ULONG stackForOverflow = 64 * 1024;
    ::SetThreadStackGuarantee(&stackForOverflow);
    startedInFaultFrame = true;
    const int result = CallInFaultFrame(body);
    RemoveFaultHandler();
    startedInFaultFrame = false;
    return result;
}

EXCEPTION_DISPOSITION OnOutermostFault(EXCEPTION_RECORD* record, void* establisherFrame, CONTEXT* context,
                                       DISPATCHER_CONTEXT* dispatch) {
    using namespace platform;
    if (!win32::TakesUpFault(*record, *context)) return ExceptionContinueSearch;
    pendingFaultCode = record->ExceptionCode;
    pendingLocation = CodeLocation(FaultingInstruction(*record, *context));
    ::RtlUnwindEx(establisherFrame, const_cast<char*>(ResumeAfterFault), record, nullptr, dispatch->ContextRecord,
                  dispatch->HistoryTable);
    // RtlUnwindEx resumes at ResumeAfterFault and does not come back.
    platform::ExitProcess(pendingFaultCode);
}

void TakeUpFault() {
    using namespace platform;
    // The unwinding may have restored the FPU's state of the moment it
    // started; the handler must not meet the pending exception either.
    ResetFpu(LoadedFpuControlWord());
    if (const FaultHandler handler = win32::InstalledFaultHandler(); handler != nullptr) {
        handler(pendingFaultCode, pendingLocation);
    }
    // A fault handler ends the process; should it return, the fault does.
    platform::ExitProcess(pendingFaultCode);
}
