// RunError, RunErrorOfKind and CheckIo: where every run-time error starts.
#include "runtime/run_error.h"

#include "platform/platform.h"
#include "textio/text_stream.h"

namespace runtime {

std::uint8_t ConsoleApplication = 0;
std::int32_t ExitCode = 0;
std::uint32_t ErrorAddress = 0;

namespace {
// A run-time error must never look like success: a number whose low 8 bits
// are 0 (a pending code such as 512, or error kind 22) is reported as 255.
constexpr std::uint32_t NumberForZero = 255;
// An error number, and so the exit code, is one byte; a kind is 7 bits.
constexpr std::uint32_t NumberMask = 0xFF;
constexpr std::uint32_t KindMask = 0x7F;
}  // namespace

void RunError(std::uint32_t number, std::uint32_t location) {
    number &= NumberMask;
    ErrorAddress = location;
    ExitCode = static_cast<std::int32_t>(number != 0 ? number : NumberForZero);
    EndProgram();
}

void RunErrorOfKind(std::uint32_t kind, std::uint32_t location) {
    kind &= KindMask;
    std::uint32_t number = kind;
    if (kind == KindPendingIo) {
        number = textio::IoResultCode() & NumberMask;
    } else if (kind < ErrorKindCount) {
        number = ErrorKindTable[kind];
    }
    RunError(number, location);
}

// Not inlined, so that its return address is the statement's own location.
[[gnu::noinline]] void CheckIo([[maybe_unused]] platform::CallSite site) {
    if (textio::IoResultCode() == 0) return;
    RunErrorOfKind(KindPendingIo, platform::CodeLocation(SEGMENTS_CALLER_ADDRESS(site)));
}

}  // namespace runtime
