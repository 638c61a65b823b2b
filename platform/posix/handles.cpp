// Standard handles and byte I/O on POSIX descriptors.
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/system_calls.h"

namespace platform {
namespace {

thread_local std::uint32_t lastError = 0;

bool Fail() {
    lastError = static_cast<std::uint32_t>(errno);
    return false;
}

bool FailWith(int code) {
    lastError = static_cast<std::uint32_t>(code);
    return false;
}

// A write that takes no byte of a nonzero count says nothing of why, and
// trying again would only loop; it counts as a device that failed, EIO.
constexpr int NoProgressCode = EIO;

// A reader that has gone must give EPIPE on the next write, and a file-size
// limit EFBIG, never a killed process; this runs before main so that even
// the first write is covered.
[[maybe_unused]] const bool WriteSignalsIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}();

}  // namespace

// POSIX reports the end of a pipe as a read of 0 bytes: no code stands for it.
const std::uint32_t BrokenPipeCode = 0;

Handle StandardHandle(StandardStream which) {
    // Descriptors 0, 1 and 2 always exist as numbers; one that is not open is
    // a missing handle that fails at its first use.
    switch (which) {
        case StandardStream::Input: return STDIN_FILENO;
        case StandardStream::Output: return STDOUT_FILENO;
        case StandardStream::Error: return STDERR_FILENO;
    }
    return InvalidHandle;
}

bool ReadBytes(Handle handle, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    for (;;) {
        const ssize_t got = posix::ReadCall(static_cast<int>(handle), buffer, capacity);
        if (got >= 0) {
            *count = static_cast<std::uint32_t>(got);
            return true;
        }
        if (errno != EINTR) {
            *count = 0;
            return Fail();
        }
    }
}

bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
    // A reported success means every byte went out: partial writes go on,
    // and a write that takes nothing ends the loop as a failure.
    while (count > 0) {
        const ssize_t put = posix::WriteCall(static_cast<int>(handle), bytes, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        if (put == 0) return FailWith(NoProgressCode);
        bytes += put;
        count -= static_cast<std::uint32_t>(put);
    }
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    struct stat info {};
    if (posix::FileStatusCall(static_cast<int>(handle), &info) != 0) {
        Fail();
        return DeviceType::Unknown;
    }
    return S_ISCHR(info.st_mode) ? DeviceType::Character : DeviceType::Other;
}

bool CloseHandle(Handle handle) { return posix::CloseCall(static_cast<int>(handle)) == 0 || Fail(); }

bool ConfirmWritten(Handle handle) {
    // Every close of a descriptor, not only the last, makes the file system
    // write back and report; closing a duplicate leaves the handle open for a
    // message. It is never the last close of a terminal either, so it never
    // waits for a slow line to drain, and a pipe's reader sees no early end.
    // Where no descriptor is left for a duplicate (a tiny descriptor limit),
    // the handle itself is closed: its answer matters more than a message.
    const int duplicate = posix::DuplicateCall(static_cast<int>(handle));
    return CloseHandle(duplicate >= 0 ? duplicate : handle);
}

std::uint32_t LastErrorCode() { return lastError; }

void ExitProcess(std::uint32_t code) { ::_exit(static_cast<int>(code)); }

}  // namespace platform
