// The keyboard type and the runtime's per-machine registry value on Win32.
#include <windows.h>

#include "platform/machine_config.h"
#include "platform/win32/exception_chain.h"

namespace platform {
namespace {

std::uint32_t KeyboardType(int which) { return static_cast<std::uint32_t>(::GetKeyboardType(which)); }

// A frame around the value's query: should the query fault, the unwinding
// on the way to the fault handler still closes the key.
struct KeyClosingFrame {
    EXCEPTION_REGISTRATION_RECORD record;  // first, so that the chain's pointer is the frame's
    HKEY key;
};

EXCEPTION_DISPOSITION NTAPI CloseKeyOnUnwind(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
    if ((record->ExceptionFlags & EXCEPTION_UNWIND) != 0)
        ::RegCloseKey(reinterpret_cast<KeyClosingFrame*>(frame)->key);
    return ExceptionContinueSearch;
}

bool ReadMachineDword(const char* keyPath, const char* valueName, std::uint32_t* value) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    KeyClosingFrame frame{};
    frame.record.Handler = CloseKeyOnUnwind;
    frame.key = key;
    win32::LinkFrame(frame.record);
    // The value's type is not asked: any value of exactly four bytes counts.
    DWORD buffer = 0;
    DWORD size = sizeof buffer;
    const LONG queried = ::RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&buffer), &size);
    win32::UnlinkFrame(frame.record);
    ::RegCloseKey(key);
    if (queried != ERROR_SUCCESS || size != sizeof buffer) return false;
    *value = buffer;
    return true;
}

}  // namespace

const MachineQueries& SystemMachineQueries() {
    static const MachineQueries queries{KeyboardType, ReadMachineDword};
    return queries;
}

}  // namespace platform
