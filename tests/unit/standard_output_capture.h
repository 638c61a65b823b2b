// Sends descriptor 1 into a pipe for the lifetime of the object, so that a
// test can see exactly which bytes the real standard output stream writes
// and when. Restores descriptor 1 when it goes.
#pragma once

#include <string>

class StandardOutputCapture {
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    // False where descriptor 1 could not be redirected (or the platform has
    // no such descriptors); the test then has nothing to look at.
    bool Active() const { return active_; }

    // The bytes written to descriptor 1 since the last call, without waiting.
    std::string Drain();

private:
    bool active_ = false;
#if defined(__unix__)
    // The POSIX form's descriptors; the Win32 form keeps its handles in its
    // own file.
    int savedOutput_ = -1;
    int pipeReader_ = -1;
#endif
};
