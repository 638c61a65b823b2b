// The keyboard type and the runtime's per-machine registry value on Win32.
#include <windows.h>

#include "platform/machine_config.h"
#include "platform/win32/unwind_cleanup.h"

namespace platform {
namespace {

std::uint32_t KeyboardType(int which) { return static_cast<std::uint32_t>(::GetKeyboardType(which)); }

struct ValueQuery {
    HKEY key;
    const char* valueName;
    DWORD buffer;
    DWORD size;
    LONG result;
};

void QueryValue(void* query) {
    auto& q = *static_cast<ValueQuery*>(query);
    // The value's type is not asked: any value of exactly four bytes counts.
    q.result = ::RegQueryValueExA(q.key, q.valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&q.buffer), &q.size);
}

void CloseKey(void* query) { ::RegCloseKey(static_cast<ValueQuery*>(query)->key); }

bool ReadMachineDword(const char* keyPath, const char* valueName, std::uint32_t* value) {
    // The 32-bit view of the registry, where a 32-bit program finds its
    // settings: the 64-bit program reads the same value, so that one setting
    // governs both. Ignored where there is only one view.
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
        return false;
    }
    ValueQuery query{key, valueName, 0, sizeof(DWORD), ERROR_SUCCESS};
    // Should the query fault, the unwinding on the way to the fault handler
    // still closes the key.
    win32::CallWithUnwindCleanup(QueryValue, CloseKey, &query);
    ::RegCloseKey(key);
    if (query.result != ERROR_SUCCESS || query.size != sizeof query.buffer) return false;
    *value = query.buffer;
    return true;
}

}  // namespace

const MachineQueries& SystemMachineQueries() {
    static const MachineQueries queries{KeyboardType, ReadMachineDword};
    return queries;
}

}  // namespace platform
