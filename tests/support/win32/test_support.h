// Windows objects for the tests of the Win32 layer: files, pipes, the null
// device, standard handles, and for the scenario program of processor
// faults an attached debugger's flag and an inner exception frame, so that
// the tests themselves need no system header. Every failure here ends the test program with a message, as a
// test cannot go on without its object.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::testing {

// A file in the temporary directory, deleted with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view content);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Handle OpenForReading() const;
    Handle OpenForWriting() const;  // at the start, keeping what follows
    std::string Content() const;

private:
    std::string path_;
};

struct PipeEnds {
    Handle readEnd;
    Handle writeEnd;
};
PipeEnds CreatePipeEnds();

// A pipe whose write end is in no-wait mode and whose buffer is full: a
// write then returns at once, successful, having taken nothing.
PipeEnds CreateFullNoWaitPipe();

// The system's null device, a character device.
Handle OpenNullDevice();

// A handle value that was valid and has been closed.
Handle ClosedHandle();

// Makes `handle` this process's standard handle `which`; gives the one it replaces.
Handle ReplaceStandardHandle(StandardStream which, Handle handle);

// The bytes waiting in a pipe, read without waiting for more.
std::string ReadWhatIsWaiting(Handle pipeReadEnd);

// Makes this process look as if a debugger were attached to it, as the
// system's unhandled-fault filter sees it.
void PretendADebuggerIsAttached();

// Runs `body` inside an exception frame of its own, which takes no fault but
// runs `cleanup` when the stack is unwound past it.
void RunInsideCleanupFrame(void (*body)(), void (*cleanup)());

}  // namespace platform::testing
