// The FPU of the software extended arithmetic: it has no
// registers to reset, only the control word, which the arithmetic reads to
// know which exceptions fault.
#include "platform/fpu.h"
#include "platform/thread_block.h"

namespace platform {

void ResetFpu(std::uint16_t controlWord) { CurrentThreadBlock().fpuControlWord = controlWord; }

std::uint16_t LoadedFpuControlWord() { return CurrentThreadBlock().fpuControlWord; }

}  // namespace platform
