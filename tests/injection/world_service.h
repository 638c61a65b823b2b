// The world's side of every injected call, whatever the layer: counting the
// calls and finding the fault that each one meets, serving input as its
// kind delivers it, taking output, and whether the output is still open.
// Each layer's own definitions of its calls (injected_system_calls.cpp for
// POSIX, injected_win32_calls.cpp for Win32) turn these into the answers of
// its calls. Nothing of the C++ library is used but its headers, as the musl
// program links none of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "tests/injection/injected_world.h"

namespace injection {

// How a run ends at once: the layer's process exit with this code.
using RunEnd = void (*)(int exitCode);

// Installs the world that the calls serve from now on, with the report they
// fill (both must outlive the run), and the end of a run that reaches the
// call budget.
void ServeWorld(const World& world, SharedReport& report, RunEnd runEnd);

const World& ServedWorld();

// Counts a call of `kind` and gives the fault that it meets, if any; a run
// that exceeds the call budget ends here.
const Fault* NextCall(CallKind kind);

inline bool Is(const Fault* fault, Misbehaviour what) { return fault != nullptr && fault->what == what; }

// A read of up to `capacity` bytes that did not fail: copies what the input
// delivers now (less where `fault` says so) and returns the count, 0 at the
// end of the input.
// It and TakeOutput record, for the first call that a fault changes, what
// that call was offered and moved (SharedReport::transferAtFault).
std::size_t DeliverInput(void* buffer, std::size_t capacity, const Fault* fault);

// Records where the output stood when this write began; call it right after
// the write's NextCall.
void RecordWriteStart();

// A write of `count` bytes that did not fail: keeps what `fault` lets it
// take and returns that count.
std::size_t TakeOutput(const void* bytes, std::size_t count, const Fault* fault);

// Records which stream this request for a standard handle asks for; call it
// right after the request's NextCall.
void RecordHandleRequest(platform::StandardStream which);

bool OutputClosed();
void CloseOutput();

}  // namespace injection
