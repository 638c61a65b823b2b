// What the catalogue of faults and the judge of their runs need to know of
// the layer under test: its error codes, and the few of them that the layer
// treats in a way of its own. One definition per layer is linked into the
// test: posix_codes.cpp, win32_codes.cpp.
#pragma once

#include <vector>

#include "tests/injection/injected_world.h"

namespace injection {

struct PlatformCodes {
    // Every code that a read, write or device query fails with when the
    // input is a file; since the layer passes on whatever it gets, more than
    // the calls are documented to give, and codes above 255 such as another
    // system gives, one of them with 0 for its low 8 bits.
    std::vector<int> allCodes;
    // A few of each sort for a pipe or a terminal, whose reads come in more
    // and smaller pieces: the path of a code through the layer does not hang
    // on the input.
    std::vector<int> someCodes;
    // A read or write that fails with it is made again (EINTR); 0 where the
    // layer has no such code.
    int interrupted;
    // A read that fails with it is the end of the input (a pipe whose writer
    // has gone, on Windows); 0 where the layer has no such code.
    int endOfInput;
    // The code that a write taking no byte ends the run with: it says
    // nothing of why, so the layer reports a device that failed.
    int noProgress;
    // What a call on a handle or descriptor that is not open fails with.
    int notOpen;
    // A device that fails (a read, a close); a full disk; the reader of a
    // pipe gone (a write); no descriptor left for a duplicate.
    int deviceFailure;
    int fullDevice;
    int readerGone;
    int noDescriptor;
    // The kinds of call that a run without a fault never makes: a fault of
    // such a kind meets only a call that another fault brings about. A test
    // whose faults meet no call of these kinds alone says so and is skipped;
    // one whose faults meet no call of another kind fails, and so does a
    // run without a fault that makes one of these.
    std::vector<CallKind> kindsNeverMade;
};

// The codes of the layer linked into the test, one definition per layer.
PlatformCodes LayerCodes();

// The same, made once for the whole test.
inline const PlatformCodes& ThisPlatform() {
    static const PlatformCodes codes = LayerCodes();
    return codes;
}

}  // namespace injection
