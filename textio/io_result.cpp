// IoResultCode: one per thread, zero when the thread starts, never reset.
#include "textio/text_stream.h"

namespace textio {
namespace {
thread_local std::uint32_t pendingCode = 0;
}

std::uint32_t IoResultCode() { return pendingCode; }

void SetIoResultCode(std::uint32_t code) { pendingCode = code; }

}  // namespace textio
