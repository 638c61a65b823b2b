// The exception chain lives in the thread's information block; its end is
// marked by the address 0xFFFFFFFF.
#include "platform/win32/exception_chain_x86.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::win32 {
namespace {

EXCEPTION_REGISTRATION_RECORD* const ChainEnd = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(~std::uintptr_t{0});

// The thread's information block lies at FS:0; its Self field holds its
// ordinary address, through which the chain's head is read and written.
NT_TIB& ThreadInformationBlock() {
    NT_TIB* self = nullptr;
    __asm__("movl %%fs:%c1, %0" : "=r"(self) : "i"(offsetof(NT_TIB, Self)));
    return *self;
}

EXCEPTION_REGISTRATION_RECORD*& ChainHead() { return ThreadInformationBlock().ExceptionList; }

}  // namespace

void LinkFrame(EXCEPTION_REGISTRATION_RECORD& frame) {
    EXCEPTION_REGISTRATION_RECORD** link = &ChainHead();
    while (*link != ChainEnd && *link != nullptr && std::less<>{}(*link, &frame)) link = &(*link)->Next;
    frame.Next = *link;
    *link = &frame;
}

void UnlinkFrame(EXCEPTION_REGISTRATION_RECORD& frame) {
    for (EXCEPTION_REGISTRATION_RECORD** link = &ChainHead(); *link != ChainEnd && *link != nullptr;
         link = &(*link)->Next) {
        if (*link == &frame) {
            *link = frame.Next;
            return;
        }
    }
}

void UnwindTo(EXCEPTION_REGISTRATION_RECORD& frame, EXCEPTION_RECORD& record) {
    // RtlUnwind on x86 does not keep ebx, esi, edi and ebp for its caller,
    // so they are saved around the call here. Its four arguments: the
    // target frame, a resume address (none: it returns normally), the fault,
    // and a return value (none).
    void* target = &frame;
    void* fault = &record;
    void* unwind = reinterpret_cast<void*>(&::RtlUnwind);
    __asm__ volatile(
        "pushl %%ebp\n\t"
        "pushl %%ebx\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl $0\n\t"
        "pushl %1\n\t"
        "pushl $0\n\t"
        "pushl %0\n\t"
        "call *%2\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebx\n\t"
        "popl %%ebp"
        : "+a"(target), "+c"(fault), "+d"(unwind)
        :
        : "memory", "cc");
}

}  // namespace platform::win32
