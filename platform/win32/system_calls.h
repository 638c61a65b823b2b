// The Win32 calls that the handle layer makes, behind one seam. The program
// links system_calls.cpp, which makes the calls themselves; the
// fault-injection test links its own definitions in their place, so that the
// layer's own paths (the rest of a partial write, a write that takes
// nothing, a read that ends the input) run against every answer a system can
// give, and so that the process exit comes back to the test. Each behaves as
// the call it stands for: a failure leaves its reason in the thread's
// last-error value.
#pragma once

#include <windows.h>

namespace platform::win32 {

HANDLE StandardHandleCall(DWORD which);
BOOL ReadFileCall(HANDLE file, void* buffer, DWORD capacity, DWORD* count);
BOOL WriteFileCall(HANDLE file, const void* bytes, DWORD count, DWORD* written);
DWORD FileTypeCall(HANDLE file);
BOOL CloseHandleCall(HANDLE handle);
[[noreturn]] void ExitProcessCall(UINT code);

}  // namespace platform::win32
