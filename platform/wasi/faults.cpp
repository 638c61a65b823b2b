// Processor faults on WASI. WebAssembly has no signals: a fault is a trap,
// which ends the instance's running call at once, with nothing of the
// module's own code in between. The host catches it, names its fault code
// and location, and calls segments_end_after_trap on the same instance,
// whose memory still holds the run's state and its buffered output; the
// installed handler then ends the run as after a native fault.
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/wasi/shadow_stack.h"
#include "platform/wasi/system_calls.h"

namespace platform {
namespace {

FaultHandler installedHandler = nullptr;
// The stack pointer when the handler was installed: every frame below it
// belongs to code that a trap has ended.
std::uint32_t stackTop = 0;

// The exit code of a trap that comes with no handler installed: the end of
// a faulting process that no one handles, 128 + SIGABRT's number.
constexpr std::uint32_t UnhandledTrapExitCode = 134;

// The stack grows down from stackTop towards address 0, and the prologue of
// the function that ran out of it has already lowered the pointer when its
// first store leaves memory: below 0 it wraps round above stackTop.
bool StackRanOut(std::uint32_t stackPointer) { return stackPointer > stackTop; }

[[gnu::noinline]] void EndWithHandler(std::uint32_t faultCode, std::uint32_t location) {
    installedHandler(faultCode, CodeLocation(reinterpret_cast<const void*>(location)));
    wasi::ExitCall(UnhandledTrapExitCode);
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
    installedHandler = handler;
    stackTop = wasi::StackPointer();
}

void RemoveFaultHandler() { installedHandler = nullptr; }

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    // As a faulting process ends where no one handles it: a trap.
    __builtin_trap();
}

}  // namespace platform

// The host's way back in after a trap. `faultCode` is the code of the
// fault table (faults.h) that the trap stands for, 0 for one it cannot
// name; `location` is the trapping instruction's offset in the code section.
// The shadow stack pointer is put back first, before anything needs the
// stack: after a trap it stays where the trapped code left it, which may
// be past the stack's end. So this function must keep nothing in memory
// (no local whose address is taken): its own frame would come before that.
extern "C" [[clang::export_name("segments_end_after_trap")]] void SegmentsEndAfterTrap(std::uint32_t faultCode,
                                                                                       std::uint32_t location) {
    if (platform::installedHandler == nullptr) platform::wasi::ExitCall(platform::UnhandledTrapExitCode);
    const std::uint32_t stackPointer = platform::wasi::StackPointer();
    platform::wasi::SetStackPointer(platform::stackTop);
    if (faultCode == platform::FaultAccessViolation && platform::StackRanOut(stackPointer)) {
        faultCode = platform::FaultStackOverflow;
    }
    platform::EndWithHandler(faultCode, location);
}
