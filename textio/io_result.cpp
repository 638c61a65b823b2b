// IoResultCode: one per thread, zero when the thread starts, never reset;
// CallDriver, through which a driver's failure becomes that code.
#include "platform/thread_block.h"
#include "textio/text_stream.h"

namespace textio {

std::uint32_t IoResultCode() { return platform::CurrentThreadBlock().pendingIoCode; }

void SetIoResultCode(std::uint32_t code) { platform::CurrentThreadBlock().pendingIoCode = code; }

std::uint32_t CallDriver(DriverFunction driver, TextStream& stream) {
    const std::uint32_t result = driver(stream);
    if (result != 0) SetIoResultCode(result);
    return result;
}

}  // namespace textio
