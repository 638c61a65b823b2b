// The parts of the Windows test support that the scenario program of
// processor faults uses (tests/scenarios/processor_fault.cpp), in an object
// of their own: built as the program is, that program has no C library.
#include <windows.h>

#include "platform/win32/unwind_cleanup.h"
#include "tests/support/win32/test_support.h"

namespace platform::testing {

void PretendADebuggerIsAttached() {
    // The process environment block's BeingDebugged byte (offset 2), which
    // IsDebuggerPresent reads; the block's address is in the thread's
    // information block, at FS:0x30 on x86 and GS:0x60 on x64.
    unsigned char* block = nullptr;
#if defined(__x86_64__)
    __asm__("movq %%gs:0x60, %0" : "=r"(block));
#else
    __asm__("movl %%fs:0x30, %0" : "=r"(block));
#endif
    block[2] = 1;
    if (::IsDebuggerPresent()) return;
    static constexpr char Complaint[] = "test support: PretendADebuggerIsAttached failed\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), Complaint, sizeof Complaint - 1, &written, nullptr);
    ::ExitProcess(99);
}

void RunInsideCleanupFrame(void (*body)(), void (*cleanup)()) {
    struct Calls {
        void (*body)();
        void (*cleanup)();
    } calls{body, cleanup};
    win32::CallWithUnwindCleanup([](void* c) { static_cast<Calls*>(c)->body(); },
                                 [](void* c) { static_cast<Calls*>(c)->cleanup(); }, &calls);
}

}  // namespace platform::testing
