// The Win32 calls of the handle layer, made as they are.
#include "platform/win32/system_calls.h"

namespace platform::win32 {

HANDLE StandardHandleCall(DWORD which) { return ::GetStdHandle(which); }

BOOL ReadFileCall(HANDLE file, void* buffer, DWORD capacity, DWORD* count) {
    return ::ReadFile(file, buffer, capacity, count, nullptr);
}

BOOL WriteFileCall(HANDLE file, const void* bytes, DWORD count, DWORD* written) {
    return ::WriteFile(file, bytes, count, written, nullptr);
}

DWORD FileTypeCall(HANDLE file) { return ::GetFileType(file); }

BOOL CloseHandleCall(HANDLE handle) { return ::CloseHandle(handle); }

void ExitProcessCall(UINT code) { ::ExitProcess(code); }

}  // namespace platform::win32
