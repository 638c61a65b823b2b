// The floating-point unit of the software extended arithmetic: it has no
// registers to reset, only the control word, which the arithmetic reads to
// know which exceptions fault.
#include "platform/fpu.h"

namespace platform {
namespace {
// What a reset unit holds before the runtime loads its own word: everything masked.
thread_local std::uint16_t loadedControlWord = 0x037F;
}  // namespace

void ResetFpu(std::uint16_t controlWord) { loadedControlWord = controlWord; }

std::uint16_t LoadedFpuControlWord() { return loadedControlWord; }

}  // namespace platform
