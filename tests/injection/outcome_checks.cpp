// BrokenRule and the shape of a run-time error message.
#include "tests/injection/outcome_checks.h"

#include <cerrno>
#include <cstddef>
#include <set>

namespace injection {
namespace {

// An output whose device type cannot be told is refused with this code.
constexpr int OutputNotOpen = 105;
constexpr std::size_t LocationStart = 21;
constexpr std::size_t LocationDigits = 8;

// "Runtime error NNN at LLLLLLLL", a zero byte, CR LF: '?' stands for any
// upper-case hexadecimal digit of the location.
std::string MessagePattern(int number) {
    std::string digits = std::to_string(number);
    std::string pattern = "Runtime error" + std::string(4 - digits.size(), ' ') + digits + " at ";
    pattern += std::string(LocationDigits, '?');
    pattern += std::string("\0\r\n", 3);
    return pattern;
}

bool IsLocationDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True when `text` is the start of (or all of) the message for `number`.
bool IsMessageStart(const std::string& text, int number) {
    const std::string pattern = MessagePattern(number);
    if (text.size() > pattern.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (pattern[at] == '?' ? !IsLocationDigit(text[at]) : text[at] != pattern[at]) return false;
    }
    if (text.size() >= LocationStart + LocationDigits &&
        text.compare(LocationStart, LocationDigits, std::string(LocationDigits, '0')) == 0) {
        return false;  // a location is never 0
    }
    return true;
}

// The output is some prefix of `clean`, then some start of the message. The
// message goes out in two writes whose results are not examined, its 30
// bytes and then its CR LF, so the CR LF may also stand alone.
bool IsPrefixThenMessage(const std::string& output, const std::string& clean, int number) {
    for (std::size_t split = 0; split <= output.size() && split <= clean.size(); ++split) {
        if (output.compare(0, split, clean, 0, split) != 0) break;
        const std::string rest = output.substr(split);
        if (IsMessageStart(rest, number) || rest == "\r\n") return true;
    }
    return false;
}

// The layer retries a read or write that a signal interrupted; a device
// query that fails, for whatever reason, leaves the device untold.
bool IsTransient(const Fault& fault) {
    if (fault.what == Misbehaviour::Short) return true;
    const bool transfer = fault.kind == CallKind::Read || fault.kind == CallKind::Write;
    return transfer && fault.what == Misbehaviour::Fail && fault.errorCode == EINTR;
}

std::set<int> AllowedExitCodes(const Outcome& clean, const Fault& fault) {
    std::set<int> allowed;
    if (clean.exitCode != 0) allowed.insert(clean.exitCode);
    if (fault.what == Misbehaviour::Fail) {
        allowed.insert(fault.kind == CallKind::DeviceQuery ? OutputNotOpen : ErrorNumberOf(fault.errorCode));
    }
    return allowed;
}

std::string Listed(const std::set<int>& codes) {
    std::string text;
    for (const int code : codes) text += (text.empty() ? "" : " or ") + std::to_string(code);
    return text;
}

}  // namespace

int ErrorNumberOf(int code) {
    const int low = code & 0xFF;
    return low != 0 ? low : 255;
}

std::string BrokenRule(const Outcome& clean, const Fault& fault, const Outcome& faulty) {
    if (!faulty.ended) return "it must end by itself";
    if (faulty.calls[static_cast<std::size_t>(fault.kind)] < fault.callNumber) {
        return faulty == clean ? "" : "a fault that no call reached changes nothing";
    }
    if (faulty.exitCode == 0 && (faulty.output != clean.output || clean.exitCode != 0)) {
        return "it exits 0 although its output is not the whole answer";
    }
    if (IsTransient(fault)) return faulty == clean ? "" : "a call that is completed or retried changes nothing";
    // A write that takes nothing may be retried to completion, or end the run as a failure.
    if (fault.what == Misbehaviour::None && faulty == clean) return "";
    if (faulty.exitCode == 0) return "a failure exits with a number other than 0";
    if (!IsPrefixThenMessage(faulty.output, clean.output, faulty.exitCode)) {
        return "after a failure the output is a prefix of the answer, then at most the message of its exit code";
    }
    if (fault.what == Misbehaviour::None) return "";  // the layer chooses the code of a write that makes no progress
    const std::set<int> allowed = AllowedExitCodes(clean, fault);
    if (allowed.count(faulty.exitCode) == 0) return "the exit code is " + Listed(allowed);
    return "";
}

}  // namespace injection
