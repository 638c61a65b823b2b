// Standard handles and byte I/O over the Win32 API, whose calls go through
// system_calls.h.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/system_calls.h"

namespace platform {
namespace {

HANDLE ToWin32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// A successful write that took no byte of a nonzero count (a pipe in
// no-wait mode whose buffer is full) says nothing of when it could go on;
// trying again would only spin, so it counts as a device that failed.
constexpr DWORD NoProgressCode = ERROR_WRITE_FAULT;

DWORD StandardHandleNumber(StandardStream which) {
    switch (which) {
        case StandardStream::Input: return STD_INPUT_HANDLE;
        case StandardStream::Output: return STD_OUTPUT_HANDLE;
        case StandardStream::Error: return STD_ERROR_HANDLE;
    }
    return STD_INPUT_HANDLE;
}

}  // namespace

// A read on a pipe whose writer has gone: the end of the input.
const std::uint32_t BrokenPipeCode = ERROR_BROKEN_PIPE;

// InvalidHandle is INVALID_HANDLE_VALUE itself, so a failing GetStdHandle
// needs no translation. A process without a standard handle gets a null
// one, which fails as an unknown device or at its first read.
static_assert(InvalidHandle == -1);

Handle StandardHandle(StandardStream which) {
    return reinterpret_cast<Handle>(win32::StandardHandleCall(StandardHandleNumber(which)));
}

bool ReadBytes(Handle handle, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    DWORD got = 0;
    const BOOL succeeded = win32::ReadFileCall(ToWin32(handle), buffer, capacity, &got);
    *count = succeeded ? got : 0;
    return succeeded != FALSE;
}

bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
    // Even a synchronous WriteFile may take fewer bytes than offered (a pipe
    // in no-wait mode): a reported success means every byte went out, so
    // the rest is offered again.
    while (count > 0) {
        DWORD put = 0;
        if (!win32::WriteFileCall(ToWin32(handle), bytes, count, &put)) return false;
        if (put == 0) {
            ::SetLastError(NoProgressCode);
            return false;
        }
        bytes += put;
        count -= put;
    }
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    switch (win32::FileTypeCall(ToWin32(handle))) {
        case FILE_TYPE_UNKNOWN: return DeviceType::Unknown;
        case FILE_TYPE_CHAR: return DeviceType::Character;
        default: return DeviceType::Other;
    }
}

bool CloseHandle(Handle handle) { return win32::CloseHandleCall(ToWin32(handle)) != FALSE; }

// Windows reports a failed write at WriteFile. A write-behind that fails
// later on a network share is reported by the system's redirector to the
// event log, not to any CloseHandle, so closing a handle has nothing more to
// tell; making sure would take FlushFileBuffers, a full sync of the file that
// a console or pipe refuses.
bool ConfirmWritten(Handle) { return true; }

// The thread's own last-error value, read right after the failing call.
std::uint32_t LastErrorCode() { return ::GetLastError(); }

void ExitProcess(std::uint32_t code) { win32::ExitProcessCall(code); }

}  // namespace platform
