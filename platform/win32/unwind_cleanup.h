// A structured exception frame that takes no fault but cleans up when the
// stack is unwound past it, on either Windows processor: on x86 a record in
// the FS:[0] chain, on x64 a function whose unwind table names a handler.
#pragma once

namespace platform::win32 {

// Calls body(context). Should a fault unwind the stack through that call,
// cleanup(context) runs on the way, before the frames outside it are left.
void CallWithUnwindCleanup(void (*body)(void*), void (*cleanup)(void*), void* context);

}  // namespace platform::win32
