// POSIX form of the capture: dup/dup2 onto descriptor 1, and a read end
// that never blocks. Win32 form: the process's standard output handle is
// replaced by a pipe, which the streams take when they open. Elsewhere the
// capture stays inactive.
#include "tests/unit/standard_output_capture.h"

#include <cstdio>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>

StandardOutputCapture::StandardOutputCapture() {
    std::fflush(stdout);  // the test framework's own output goes out first
    int ends[2];
    if (::pipe(ends) != 0) return;
    savedOutput_ = ::dup(STDOUT_FILENO);
    if (savedOutput_ < 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    ::close(ends[1]);
    pipeReader_ = ends[0];
    ::fcntl(pipeReader_, F_SETFL, ::fcntl(pipeReader_, F_GETFL) | O_NONBLOCK);
    active_ = true;
}

StandardOutputCapture::~StandardOutputCapture() {
    std::fflush(stdout);
    if (savedOutput_ >= 0) {
        ::dup2(savedOutput_, STDOUT_FILENO);
        ::close(savedOutput_);
    }
    if (pipeReader_ >= 0) ::close(pipeReader_);
}

std::string StandardOutputCapture::Drain() {
    std::string bytes;
    char chunk[512];
    for (;;) {
        const ssize_t got = ::read(pipeReader_, chunk, sizeof chunk);
        if (got <= 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

#elif defined(_WIN32)
#include "tests/support/win32/test_support.h"

namespace {
// One capture at a time: the handles it replaced and reads from.
platform::Handle savedOutputHandle = platform::InvalidHandle;
platform::Handle captureReader = platform::InvalidHandle;
}  // namespace

StandardOutputCapture::StandardOutputCapture() {
    std::fflush(stdout);
    const platform::testing::PipeEnds pipe = platform::testing::CreatePipeEnds();
    savedOutputHandle = platform::testing::ReplaceStandardHandle(platform::StandardStream::Output, pipe.writeEnd);
    captureReader = pipe.readEnd;
    active_ = true;
}

StandardOutputCapture::~StandardOutputCapture() {
    const platform::Handle writer =
        platform::testing::ReplaceStandardHandle(platform::StandardStream::Output, savedOutputHandle);
    platform::CloseHandle(writer);
    platform::CloseHandle(captureReader);
}

std::string StandardOutputCapture::Drain() { return platform::testing::ReadWhatIsWaiting(captureReader); }

#else

StandardOutputCapture::StandardOutputCapture() = default;
StandardOutputCapture::~StandardOutputCapture() = default;
std::string StandardOutputCapture::Drain() { return {}; }

#endif
