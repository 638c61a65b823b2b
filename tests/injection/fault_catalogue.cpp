// The error codes, the faults of each kind and their descriptions.
#include "tests/injection/fault_catalogue.h"

#include <cerrno>

namespace injection {

std::vector<int> ErrorCodes(InputKind input) {
    if (input != InputKind::File) return {EINTR, EIO, EBADF, EAGAIN, EISDIR, EMFILE, ENOSPC, EPIPE, 512, 1784};
    constexpr int LastLinuxErrno = 133;
    std::vector<int> codes;
    for (int code = 1; code <= LastLinuxErrno; ++code) codes.push_back(code);
    codes.push_back(512);
    codes.push_back(1784);
    return codes;
}

std::vector<Fault> FaultsOf(CallKind kind, const std::vector<int>& codes, bool transfers, bool canTakeNone) {
    std::vector<Fault> faults;
    for (const bool lasting : {false, true}) {
        for (const int code : codes) {
            if (!(lasting && code == EINTR)) faults.push_back({kind, 0, Misbehaviour::Fail, code, lasting});
        }
        if (transfers) faults.push_back({kind, 0, Misbehaviour::Short, 0, lasting});
        if (canTakeNone) faults.push_back({kind, 0, Misbehaviour::None, 0, lasting});
    }
    return faults;
}

std::vector<Fault> FailuresOf(CallKind kind, const std::vector<int>& codes) {
    std::vector<Fault> faults;
    faults.reserve(codes.size());
    for (const int code : codes) faults.push_back({kind, 0, Misbehaviour::Fail, code, false});
    return faults;
}

std::vector<Fault> WriteFaultsOfPairs() {
    return {
        {CallKind::Write, 0, Misbehaviour::Fail, ENOSPC, false},
        {CallKind::Write, 0, Misbehaviour::None, 0, false},
        {CallKind::Write, 0, Misbehaviour::Fail, EPIPE, true},
    };
}

std::string DescribeFaults(const std::vector<Fault>& faults) {
    static const char* const kinds[] = {"read", "write", "device query", "close", "duplicate"};
    std::string text;
    for (const Fault& fault : faults) {
        if (!text.empty()) text += "; and ";
        text += "call " + std::to_string(fault.callNumber) + " of kind " + kinds[static_cast<int>(fault.kind)];
        switch (fault.what) {
            case Misbehaviour::Nothing: text += " behaves"; break;
            case Misbehaviour::Fail: text += " fails with " + std::to_string(fault.errorCode); break;
            case Misbehaviour::Short: text += " moves half its bytes"; break;
            case Misbehaviour::None: text += " takes no byte"; break;
        }
        if (fault.lasting) text += ", and so does every later one";
    }
    return text;
}

}  // namespace injection
