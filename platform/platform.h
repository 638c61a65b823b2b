// The operating-system layer: the only services the rest of the system needs,
// in its own terms. One implementation per operating system lives beside this
// header (posix/, win32/, wasi/), and the tests add one in memory
// (tests/memory_platform/); nothing outside platform/ includes a system header.
#pragma once

#include <cstdint>

namespace platform {

// An OS handle as the streams store it. Its meaning belongs to the
// implementation: a descriptor on POSIX and WASI, a HANDLE on Win32.
using Handle = std::intptr_t;

// Returned by StandardHandle when the OS cannot give one.
inline constexpr Handle InvalidHandle = -1;

enum class StandardStream : std::uint8_t { Input, Output, Error };

// What an output handle is: a console or other character device gets each
// statement written at once; anything else waits in the buffer.
enum class DeviceType : std::uint8_t { Unknown, Character, Other };

// The OS error code for a read on a pipe whose writer has gone, which the
// streams treat as the end of the input. 0 where the OS has no such code.
extern const std::uint32_t BrokenPipeCode;

Handle StandardHandle(StandardStream which);

// Reads up to `capacity` bytes; on success stores the count (0 at the end of
// the input) and returns true. On failure LastErrorCode() tells why.
bool ReadBytes(Handle handle, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count);

// Writes all `count` bytes; true only when every byte went out.
bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count);

DeviceType DeviceTypeOf(Handle handle);

bool CloseHandle(Handle handle);

// Asks the system, once, whether what was written through `handle` was kept:
// some file systems (network and user-space ones) report a failed write-back
// or a full quota only when a descriptor is closed, not at the write. The
// handle itself stays open, so that an error message can still follow. True
// when nothing was reported; on failure LastErrorCode() tells why.
bool ConfirmWritten(Handle handle);

// The error code of the last failing call of this layer, in the OS's own numbers.
std::uint32_t LastErrorCode();

[[noreturn]] void ExitProcess(std::uint32_t code);

// A code address as a developer turns it into a source line: the link-time
// address of the executable. Never 0 for an address inside the program.
std::uint32_t CodeLocation(const void* address);

}  // namespace platform
