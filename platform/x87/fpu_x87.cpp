// The x87 unit of an x86 processor, where the native extended type computes;
// the same instructions on every operating system.
#include "platform/fpu.h"

namespace platform {
namespace {
thread_local std::uint16_t loadedControlWord = 0x037F;
}

void ResetFpu(std::uint16_t controlWord) {
    // fninit drops pending exceptions and empties the register stack; fldcw
    // then sets the masks, precision and rounding for everything that follows.
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(controlWord));
    loadedControlWord = controlWord;
}

std::uint16_t LoadedFpuControlWord() { return loadedControlWord; }

}  // namespace platform
