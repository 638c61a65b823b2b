// The WASI calls of the handle layer, made as they are.
#include "platform/wasi/system_calls.h"

#include <wasi/api.h>

namespace platform::wasi {

// Makes one host call per function and, except in ExitCall, returns the WASI error number itself,
// 0 for success, with errno left out of it; the handle layer translates failures to Linux's
// numbers.
std::uint16_t ReadCall(int descriptor, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    const __wasi_iovec_t vector{buffer, capacity};
    __wasi_size_t got = 0;
    const __wasi_errno_t error = __wasi_fd_read(static_cast<__wasi_fd_t>(descriptor), &vector, 1, &got);
    *count = got;
    return error;
}

std::uint16_t WriteCall(int descriptor, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* written) {
    // A short write is no error: 3 of 10 bytes taken gives 0 with put at 3, and WriteBytes sends
    // the other 7.
    const __wasi_ciovec_t vector{bytes, count};
    __wasi_size_t put = 0;
    const __wasi_errno_t error = __wasi_fd_write(static_cast<__wasi_fd_t>(descriptor), &vector, 1, &put);
    *written = put;
    return error;
}

std::uint16_t FileTypeCall(int descriptor, std::uint8_t* fileType) {
    __wasi_fdstat_t status{};
    const __wasi_errno_t error = __wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(descriptor), &status);
    *fileType = status.fs_filetype;
    return error;
}

std::uint16_t CloseCall(int descriptor) { return __wasi_fd_close(static_cast<__wasi_fd_t>(descriptor)); }

// Never returns, which SegmentsEndAfterTrap relies on: with no handler installed it would
// otherwise go on to call a null one.
void ExitCall(std::uint32_t code) { __wasi_proc_exit(code); }

}  // namespace platform::wasi
