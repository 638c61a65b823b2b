// The error codes, the faults of each kind and their descriptions.
#include "tests/injection/fault_catalogue.h"

#include "tests/injection/platform_codes.h"

namespace injection {

// Builds the lists of faults that the tests run one at a time or in pairs, and turns such a list
// into text for a failure message. The error codes come from ThisPlatform(), so the same builders
// serve either layer. The builders hold no state: a caller gets a fresh list and sets the call
// numbers in its own copies.
std::vector<int> ErrorCodes(InputKind input) {
    return input == InputKind::File ? ThisPlatform().allCodes : ThisPlatform().someCodes;
}

// With two codes, one of them the interruption, and both flags set, the first pass gives four
// faults and the lasting pass three, seven in all.
std::vector<Fault> FaultsOf(CallKind kind, const std::vector<int>& codes, bool transfers, bool canGiveNone) {
    std::vector<Fault> faults;
    for (const bool lasting : {false, true}) {
        for (const int code : codes) {
            // An interrupted call that is simply repeated would never get through if every later
            // one were interrupted too.
            if (!(lasting && code == ThisPlatform().interrupted)) {
                faults.push_back({kind, 0, Misbehaviour::Fail, code, lasting});
            }
        }
        if (transfers) faults.push_back({kind, 0, Misbehaviour::Short, 0, lasting});
        if (canGiveNone) faults.push_back({kind, 0, Misbehaviour::None, 0, lasting});
    }
    return faults;
}

std::vector<Fault> FailuresOf(CallKind kind, const std::vector<int>& codes) {
    std::vector<Fault> faults;
    faults.reserve(codes.size());
    for (const int code : codes) faults.push_back({kind, 0, Misbehaviour::Fail, code, false});
    return faults;
}

std::vector<Fault> ReadFaultsOfPairs() {
    const PlatformCodes& codes = ThisPlatform();
    std::vector<Fault> faults{{CallKind::Read, 0, Misbehaviour::Short, 0, false}};
    for (const int code : {codes.interrupted, codes.endOfInput, codes.deviceFailure}) {
        // A code of 0 marks an error that the platform lacks; without this test the list would
        // hold a failure with no error.
        if (code != 0) faults.push_back({CallKind::Read, 0, Misbehaviour::Fail, code, false});
    }
    return faults;
}

std::vector<Fault> WriteFaultsOfPairs() {
    // Both codes are used without a test for 0, so each platform has to supply them.
    return {
        {CallKind::Write, 0, Misbehaviour::Fail, ThisPlatform().fullDevice, false},
        {CallKind::Write, 0, Misbehaviour::None, 0, false},
        {CallKind::Write, 0, Misbehaviour::Fail, ThisPlatform().readerGone, true},
    };
}

std::vector<Fault> WriteFaultsBeforeAClose() {
    std::vector<Fault> faults = WriteFaultsOfPairs();
    faults.push_back({CallKind::Write, 0, Misbehaviour::Short, 0, false});
    const int interrupted = ThisPlatform().interrupted;
    if (interrupted != 0) faults.push_back({CallKind::Write, 0, Misbehaviour::Fail, interrupted, false});
    return faults;
}

const char* DescribeKind(CallKind kind) {
    static const char* const kinds[] = {"read", "write", "device query", "close", "duplicate", "standard handle"};
    // The value of the kind is the index, unchecked: the names must keep the order of CallKind,
    // and a new kind needs its name here.
    return kinds[static_cast<int>(kind)];
}

std::string DescribeFaults(const std::vector<Fault>& faults) {
    std::string text;
    for (const Fault& fault : faults) {
        // The text is empty only before the first fault, so an empty list gives an empty string.
        if (!text.empty()) text += "; and ";
        text += "call " + std::to_string(fault.callNumber) + " of kind " + DescribeKind(fault.kind);
        switch (fault.what) {
            case Misbehaviour::Nothing: text += " behaves"; break;
            case Misbehaviour::Fail: text += " fails with " + std::to_string(fault.errorCode); break;
            case Misbehaviour::Short: text += " moves half its bytes"; break;
            case Misbehaviour::None:
                text += fault.kind == CallKind::StandardHandle ? " gives a null handle" : " moves no byte";
                break;
        }
        if (fault.lasting) text += ", and so does every later one";
    }
    return text;
}

}  // namespace injection
