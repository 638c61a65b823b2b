// The clean-up frame on x64, where exception frames are not linked at run
// time: the system finds a function's handler in the unwind table of the
// code. RunInCleanupFrame is written in assembly so that its table entry can
// name CleanUpOnUnwind as the handler to call while unwinding, and so that
// its stack frame has a known slot for the clean-up to run.
#include <windows.h>

#include "platform/win32/unwind_cleanup.h"

namespace {

struct Cleanup {
    void (*run)(void*);
    void* context;
};

// Where RunInCleanupFrame keeps its Cleanup pointer: just above the 32 bytes
// of argument space that it gives the body, from the frame's stack pointer
// (which the system hands the handler as the establisher frame).
constexpr unsigned CleanupSlotOffset = 32;

}  // namespace

extern "C" {
void RunInCleanupFrame(void (*body)(void*), void* context, const Cleanup* cleanup);

EXCEPTION_DISPOSITION CleanUpOnUnwind(EXCEPTION_RECORD* record, void* establisherFrame, CONTEXT*, void*) {
    if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0) {
        const Cleanup* cleanup = nullptr;
        // The slot holds the pointer itself, so its size is the pointer's.
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        __builtin_memcpy(&cleanup, static_cast<const char*>(establisherFrame) + CleanupSlotOffset, sizeof cleanup);
        cleanup->run(cleanup->context);
    }
    return ExceptionContinueSearch;
}
}

// rcx: body, rdx: its context, r8: the Cleanup. The stack pointer is 8 past
// a multiple of 16 on entry; 56 more bytes align it for the call and hold
// the argument space and the slot. The nop keeps the return address out of
// what the unwinder would take for the epilogue, in which it calls no handler.
__asm__(
    "    .text\n"
    "    .globl RunInCleanupFrame\n"
    "    .def RunInCleanupFrame; .scl 2; .type 32; .endef\n"
    "    .seh_proc RunInCleanupFrame\n"
    "    .seh_handler CleanUpOnUnwind, @unwind\n"
    "RunInCleanupFrame:\n"
    "    subq $56, %rsp\n"
    "    .seh_stackalloc 56\n"
    "    .seh_endprologue\n"
    "    movq %r8, 32(%rsp)\n"
    "    movq %rcx, %rax\n"
    "    movq %rdx, %rcx\n"
    "    call *%rax\n"
    "    nop\n"
    "    addq $56, %rsp\n"
    "    ret\n"
    "    .seh_endproc\n");

namespace platform::win32 {

void CallWithUnwindCleanup(void (*body)(void*), void (*cleanup)(void*), void* context) {
    const Cleanup record{cleanup, context};
    RunInCleanupFrame(body, context, &record);
}

}  // namespace platform::win32
