/*
 * Wraps Win32 files, pipes and standard handles for tests that see only the platform's Handle
 * type. Handles are converted at the public functions, while the helpers work on HANDLE. Failed
 * creation and setup calls go through Fail, which ends the process with code 99. Handles returned
 * to a test are the test's to close; those opened for internal reads and writes are closed here.
 */
#include "tests/support/win32/test_support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace platform::testing {
namespace {

HANDLE ToWin32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromWin32(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "test support: %s failed with error %lu\n", what, ::GetLastError());
    std::exit(99);
}

HANDLE Checked(HANDLE handle, const char* what) {
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, other calls as null, so both are
    // refused.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) Fail(what);
    return handle;
}

std::string ReadAll(HANDLE handle) {
    std::string text;
    char chunk[512];
    DWORD got = 0;
    while (::ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    return text;
}

HANDLE OpenFile(const std::string& path, DWORD access) {
    // Sharing every access lets a test hold several handles to one file, and lets the destructor
    // delete it while some are still open.
    return Checked(::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                   "CreateFileA");
}

}  // namespace

TemporaryFile::TemporaryFile(std::string_view content) {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    if (::GetTempPathA(MAX_PATH, directory) == 0) Fail("GetTempPathA");
    // With 0 as the unique number the call also creates the file, which OPEN_EXISTING then relies
    // on.
    if (::GetTempFileNameA(directory, "seg", 0, path) == 0) Fail("GetTempFileNameA");
    path_ = path;
    const HANDLE file = OpenFile(path_, GENERIC_WRITE);
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr)) Fail("WriteFile");
    ::CloseHandle(file);
}

TemporaryFile::~TemporaryFile() { ::DeleteFileA(path_.c_str()); }

Handle TemporaryFile::OpenForReading() const { return FromWin32(OpenFile(path_, GENERIC_READ)); }

Handle TemporaryFile::OpenForWriting() const { return FromWin32(OpenFile(path_, GENERIC_WRITE)); }

std::string TemporaryFile::Content() const {
    const HANDLE file = OpenFile(path_, GENERIC_READ);
    std::string text = ReadAll(file);
    ::CloseHandle(file);
    return text;
}

PipeEnds CreatePipeEnds() {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) Fail("CreatePipe");
    return {FromWin32(readEnd), FromWin32(writeEnd)};
}

PipeEnds CreateFullNoWaitPipe() {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 4096)) Fail("CreatePipe");
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!::SetNamedPipeHandleState(writeEnd, &mode, nullptr, nullptr)) Fail("SetNamedPipeHandleState");
    // Large pieces until one is refused, then single bytes for what is left.
    const char filler[512] = {};
    // A no-wait write that finds no room succeeds with put at 0, which ends each inner loop. Were
    // 100 bytes left after the 512-byte pieces, the second pass would fill them one by one.
    for (DWORD size : {DWORD{sizeof filler}, DWORD{1}}) {
        DWORD put = 0;
        do {
            if (!::WriteFile(writeEnd, filler, size, &put, nullptr)) Fail("WriteFile");
        } while (put > 0);
    }
    return {FromWin32(readEnd), FromWin32(writeEnd)};
}

Handle OpenNullDevice() {
    return FromWin32(Checked(::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr),
                             "CreateFileA NUL"));
}

// Windows may give the same value to the next handle opened, so use the result before opening
// anything else.
Handle ClosedHandle() {
    const Handle handle = OpenNullDevice();
    ::CloseHandle(ToWin32(handle));
    return handle;
}

Handle ReplaceStandardHandle(StandardStream which, Handle handle) {
    const DWORD number = which == StandardStream::Input    ? STD_INPUT_HANDLE
                         : which == StandardStream::Output ? STD_OUTPUT_HANDLE
                                                           : STD_ERROR_HANDLE;
    // Fetched before SetStdHandle overwrites it, so that the caller can put it back later.
    const HANDLE previous = ::GetStdHandle(number);
    if (!::SetStdHandle(number, ToWin32(handle))) Fail("SetStdHandle");
    return FromWin32(previous);
}

std::string ReadWhatIsWaiting(Handle pipeReadEnd) {
    std::string text;
    DWORD waiting = 0;
    // Peeking first keeps ReadFile from blocking on an empty pipe whose write end is still open. A
    // failed peek, as on a drained pipe whose writer has closed, also ends the loop.
    while (::PeekNamedPipe(ToWin32(pipeReadEnd), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        char chunk[512];
        DWORD got = 0;
        // Asks for no more than is waiting or fits: 700 waiting bytes are read as 512, then 188.
        if (!::ReadFile(ToWin32(pipeReadEnd), chunk, waiting < sizeof chunk ? waiting : sizeof chunk, &got, nullptr)) {
            break;
        }
        text.append(chunk, got);
    }
    return text;
}

}  // namespace platform::testing
