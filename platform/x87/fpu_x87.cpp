// The x87 of an x86 processor, where the native extended type computes;
// the same instructions on every operating system.
#include "platform/fpu.h"
#include "platform/thread_block.h"

namespace platform {

void ResetFpu(std::uint16_t controlWord) {
    // fninit drops pending exceptions and empties the register stack; fldcw
    // then sets the masks, precision and rounding for everything that follows.
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(controlWord));
    CurrentThreadBlock().fpuControlWord = controlWord;
}

std::uint16_t LoadedFpuControlWord() { return CurrentThreadBlock().fpuControlWord; }

}  // namespace platform
