// The error numbers of the POSIX layer, as Linux gives them.
#include <cerrno>

#include "tests/injection/platform_codes.h"

namespace injection {

// Every number Linux defines, and two above 255: 512, whose low 8 bits are
// 0, and 1784. For a pipe or a terminal: the interruption, the failing
// device, a number that has its own meaning in the program (EBADF 9,
// EISDIR 21, EPIPE 32), and the two large ones.
PlatformCodes LayerCodes() {
    constexpr int LastLinuxErrno = 133;
    PlatformCodes codes{};
    for (int code = 1; code <= LastLinuxErrno; ++code) codes.allCodes.push_back(code);
    codes.allCodes.push_back(512);
    codes.allCodes.push_back(1784);
    codes.someCodes = {EINTR, EIO, EBADF, EAGAIN, EISDIR, EMFILE, ENOSPC, EPIPE, 512, 1784};
    codes.interrupted = EINTR;
    codes.endOfInput = 0;  // POSIX reports the end of a pipe as a read of 0 bytes
    codes.noProgress = EIO;
    codes.notOpen = EBADF;
    codes.deviceFailure = EIO;
    codes.fullDevice = ENOSPC;
    codes.readerGone = EPIPE;
    codes.noDescriptor = EMFILE;
    codes.kindsNeverMade = {CallKind::StandardHandle};  // descriptors 0, 1 and 2 are there from the start
    return codes;
}

}  // namespace injection
