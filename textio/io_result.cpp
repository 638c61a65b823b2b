// IoResultCode: one per thread, zero when the thread starts, never reset.
#include "platform/thread_block.h"
#include "textio/text_stream.h"

namespace textio {

std::uint32_t IoResultCode() { return platform::CurrentThreadBlock().pendingIoCode; }

void SetIoResultCode(std::uint32_t code) { platform::CurrentThreadBlock().pendingIoCode = code; }

}  // namespace textio
