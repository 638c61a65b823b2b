// The error codes of the Win32 layer.
#include <windows.h>

#include "tests/injection/platform_codes.h"

namespace injection {

// Every code from 1 to 255, one for each number that a run-time error can
// carry, and some above: ERROR_OPERATION_ABORTED (995, a cancelled
// synchronous read or write), ERROR_INVALID_USER_BUFFER (1784),
// ERROR_NOT_ENOUGH_QUOTA (1816) and 1280, whose low 8 bits are 0. For a pipe
// or a terminal: access, handle, write fault, the disk-full pair, the pipe
// family (broken, no data, not connected) and the large ones.
PlatformCodes LayerCodes() {
    constexpr int LastOneByteCode = 255;
    constexpr int LowByteZero = 1280;
    PlatformCodes codes{};
    for (int code = 1; code <= LastOneByteCode; ++code) codes.allCodes.push_back(code);
    for (const long code : {ERROR_OPERATION_ABORTED, ERROR_INVALID_USER_BUFFER, ERROR_NOT_ENOUGH_QUOTA}) {
        codes.allCodes.push_back(static_cast<int>(code));
    }
    codes.allCodes.push_back(LowByteZero);
    codes.someCodes = {ERROR_ACCESS_DENIED,
                       ERROR_INVALID_HANDLE,
                       ERROR_WRITE_FAULT,
                       ERROR_HANDLE_DISK_FULL,
                       ERROR_BROKEN_PIPE,
                       ERROR_DISK_FULL,
                       ERROR_NO_DATA,
                       ERROR_PIPE_NOT_CONNECTED,
                       ERROR_OPERATION_ABORTED,
                       LowByteZero,
                       ERROR_INVALID_USER_BUFFER,
                       ERROR_NOT_ENOUGH_QUOTA};
    codes.interrupted = 0;  // a synchronous ReadFile or WriteFile is not interrupted
    codes.endOfInput = ERROR_BROKEN_PIPE;
    codes.noProgress = ERROR_WRITE_FAULT;
    codes.notOpen = ERROR_INVALID_HANDLE;
    codes.deviceFailure = ERROR_GEN_FAILURE;
    codes.fullDevice = ERROR_DISK_FULL;
    codes.readerGone = ERROR_NO_DATA;
    codes.noDescriptor = ERROR_TOO_MANY_OPEN_FILES;
    // The written output is confirmed without a duplicate or a close; the
    // output is closed only after its device query failed.
    codes.kindsNeverMade = {CallKind::Duplicate, CallKind::Close};
    return codes;
}

}  // namespace injection
