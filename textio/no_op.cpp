// NoOp, the driver that does nothing: a standard stream's close, which never
// closes its OS handle, and a file's or pipe's flush, where output waits.
#include "textio/text_stream.h"

namespace textio {

std::uint32_t NoOp(TextStream&) { return 0; }

}  // namespace textio
