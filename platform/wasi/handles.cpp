// Standard handles and byte I/O on WASI descriptors.
#include "platform/platform.h"
#include "platform/wasi/error_numbers.h"
#include "platform/wasi/system_calls.h"

namespace platform {
namespace {

std::uint32_t lastError = 0;

bool FailWith(std::uint32_t code) {
    lastError = code;
    return false;
}

// Records a host's failure, in Linux's numbers.
bool Fail(std::uint16_t wasiError) { return FailWith(wasi::LinuxErrorNumber(wasiError)); }

// WASI's "interrupted" asks for the same call again, as EINTR does.
constexpr std::uint16_t WasiInterrupted = 27;

// A host gives a directory no right to be read, and refuses the read as
// "not capable" (which alone stands for EACCES), where Linux's read says
// EISDIR: the descriptor's file type tells the two apart.
constexpr std::uint16_t WasiNotCapable = 76;
constexpr std::uint32_t IsDirectoryCode = 21;

bool IsDirectory(Handle handle) {
    std::uint8_t fileType = 0;
    return wasi::FileTypeCall(static_cast<int>(handle), &fileType) == 0 && fileType == wasi::FileTypeDirectory;
}

// A directory opens for reading only, so Linux refuses a write on it with
// EBADF, where a host refuses it as "not capable".
constexpr std::uint32_t BadDescriptorCode = 9;

// A write that takes no byte of a nonzero count says nothing of why, and
// trying again would only loop; it counts as a device that failed (EIO, as
// on Linux).
constexpr std::uint32_t NoProgressCode = 5;

}  // namespace

// WASI reports the end of a pipe as a read of 0 bytes: no code stands for it.
const std::uint32_t BrokenPipeCode = 0;

Handle StandardHandle(StandardStream which) {
    // Descriptors 0, 1 and 2 are the standard streams of every WASI program;
    // one that the host did not open fails at its first use.
    switch (which) {
        case StandardStream::Input: return 0;
        case StandardStream::Output: return 1;
        case StandardStream::Error: return 2;
    }
    return InvalidHandle;
}

bool ReadBytes(Handle handle, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    for (;;) {
        const std::uint16_t error = wasi::ReadCall(static_cast<int>(handle), buffer, capacity, count);
        if (error == 0) return true;
        if (error != WasiInterrupted) {
            *count = 0;
            if (error == WasiNotCapable && IsDirectory(handle)) return FailWith(IsDirectoryCode);
            return Fail(error);
        }
    }
}

bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
    // A reported success means every byte went out: partial writes go on,
    // and a write that takes nothing ends the loop as a failure.
    while (count > 0) {
        std::uint32_t put = 0;
        const std::uint16_t error = wasi::WriteCall(static_cast<int>(handle), bytes, count, &put);
        if (error == WasiInterrupted) continue;
        if (error == WasiNotCapable && IsDirectory(handle)) return FailWith(BadDescriptorCode);
        if (error != 0) return Fail(error);
        if (put == 0) return FailWith(NoProgressCode);
        bytes += put;
        count -= put;
    }
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    std::uint8_t fileType = 0;
    const std::uint16_t error = wasi::FileTypeCall(static_cast<int>(handle), &fileType);
    if (error != 0) {
        Fail(error);
        return DeviceType::Unknown;
    }
    return fileType == wasi::FileTypeCharacterDevice ? DeviceType::Character : DeviceType::Other;
}

bool CloseHandle(Handle handle) {
    const std::uint16_t error = wasi::CloseCall(static_cast<int>(handle));
    return error == 0 || Fail(error);
}

// WASI has no duplicate of a descriptor to close while keeping the handle,
// and a host reports a failed write at the write itself: nothing to ask.
bool ConfirmWritten(Handle) { return true; }

std::uint32_t LastErrorCode() { return lastError; }

void ExitProcess(std::uint32_t code) { wasi::ExitCall(code); }

}  // namespace platform
