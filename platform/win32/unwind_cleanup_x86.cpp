// The clean-up frame on x86: a record linked into the thread's exception chain
// for as long as the body runs.
#include "platform/win32/unwind_cleanup.h"

#include "platform/win32/exception_chain_x86.h"

namespace platform::win32 {
namespace {

struct CleanupFrame {
    EXCEPTION_REGISTRATION_RECORD record;  // first, so that the chain's pointer is the frame's
    void (*cleanup)(void*);
    void* context;
};

EXCEPTION_DISPOSITION NTAPI CleanUpOnUnwind(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
    if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0) {
        auto* cleanupFrame = reinterpret_cast<CleanupFrame*>(frame);
        cleanupFrame->cleanup(cleanupFrame->context);
    }
    return ExceptionContinueSearch;
}

}  // namespace

void CallWithUnwindCleanup(void (*body)(void*), void (*cleanup)(void*), void* context) {
    CleanupFrame frame{};
    frame.record.Handler = CleanUpOnUnwind;
    frame.cleanup = cleanup;
    frame.context = context;
    LinkFrame(frame.record);
    body(context);
    UnlinkFrame(frame.record);
}

}  // namespace platform::win32
