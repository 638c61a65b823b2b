// BrokenRule and the shape of a run-time error message.
#include "tests/injection/outcome_checks.h"

#include <cstddef>
#include <set>

#include "tests/injection/platform_codes.h"

namespace injection {
namespace {

// A standard input that cannot be opened leaves this code; an output that
// cannot be opened, or whose device type cannot be told, this one.
constexpr int InputNotOpen = 104;
constexpr int OutputNotOpen = 105;
// The message goes out in two writes whose results are not examined: its
// 30 bytes, then its CR LF.
constexpr std::uint32_t MessageWrites = 2;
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

// True when `text` is the whole message for `number`.
bool IsWholeMessage(const std::string& text, int number) {
    const std::string pattern = MessagePattern(number);
    if (text.size() != pattern.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (pattern[at] == '?' ? !IsLocationDigit(text[at]) : text[at] != pattern[at]) return false;
    }
    return text.compare(LocationStart, LocationDigits, std::string(LocationDigits, '0')) != 0;  // never 0
}

// The output of `run` without the message that ends it, if it has one.
std::string AnswerOf(const Outcome& run) {
    const std::size_t size = MessagePattern(run.exitCode).size();
    if (run.exitCode == 0 || run.output.size() < size) return run.output;
    const std::size_t start = run.output.size() - size;
    return IsWholeMessage(run.output.substr(start), run.exitCode) ? run.output.substr(0, start) : run.output;
}

// Some prefix of `answer`, then the whole message of `number`.
bool IsPrefixThenWholeMessage(const std::string& output, const std::string& answer, int number) {
    const std::size_t size = MessagePattern(number).size();
    if (output.size() < size) return false;
    const std::size_t split = output.size() - size;
    return split <= answer.size() && output.compare(0, split, answer, 0, split) == 0 &&
           IsWholeMessage(output.substr(split), number);
}

// Bytes of `answer` in their order, some of them left out, then the whole
// message of `number`.
bool IsPartThenWholeMessage(const std::string& output, const std::string& answer, int number) {
    const std::size_t size = MessagePattern(number).size();
    if (output.size() < size || !IsWholeMessage(output.substr(output.size() - size), number)) return false;
    std::size_t at = 0;
    for (std::size_t kept = 0; kept < output.size() - size; ++kept) {
        while (at < answer.size() && answer[at] != output[kept]) ++at;
        if (at == answer.size()) return false;
        ++at;
    }
    return true;
}

// The layer retries a read or write that a signal interrupted and goes on
// with the rest of a short one; where no duplicate of the output can be
// made, it closes the output itself.
bool ChangesNothing(const Fault& fault) {
    if (fault.what == Misbehaviour::Short || fault.kind == CallKind::Duplicate) return true;
    const bool transfer = fault.kind == CallKind::Read || fault.kind == CallKind::Write;
    const int interrupted = ThisPlatform().interrupted;
    return transfer && fault.what == Misbehaviour::Fail && interrupted != 0 && fault.errorCode == interrupted;
}

// The run-time error number that the fault gives when it ends the run.
int NumberOf(const Fault& fault) {
    if (fault.what == Misbehaviour::None) return ErrorNumberOf(ThisPlatform().noProgress);
    if (fault.kind == CallKind::DeviceQuery) return OutputNotOpen;
    return ErrorNumberOf(fault.errorCode);
}

// The fault's own number, or the error that the run without it ends with.
std::set<int> NumbersOf(const Fault& fault, const Outcome& reference) {
    std::set<int> numbers{NumberOf(fault)};
    if (reference.exitCode != 0) numbers.insert(reference.exitCode);
    return numbers;
}

std::string ExitCodeRule(const std::set<int>& allowed, const Outcome& faulty) {
    if (allowed.count(faulty.exitCode) != 0) return "";
    std::string text;
    for (const int code : allowed) text += (text.empty() ? "" : " or ") + std::to_string(code);
    return "the exit code is " + text;
}

std::string FailedRead(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    std::string rule = ExitCodeRule(NumbersOf(fault, reference), faulty);
    if (!rule.empty()) return rule;
    if (IsPrefixThenWholeMessage(faulty.output, AnswerOf(reference), faulty.exitCode)) return "";
    return "after a failed read the output is a prefix of the answer, then the whole message of its exit code";
}

std::string FailedWrite(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    const std::uint32_t writes = reference.calls[static_cast<std::size_t>(CallKind::Write)];
    const std::uint32_t number = fault.callNumber;
    if (number == 0 || number > writes) return "the failed write is not one of the run without it";
    if (reference.writeStarts.size() < writes) return "the run without the fault made more writes than are recorded";
    const std::size_t start = reference.writeStarts[number - 1];
    const std::size_t end = number < writes ? reference.writeStarts[number] : reference.output.size();
    if (faulty.output.size() < start || faulty.output.compare(0, start, reference.output, 0, start) != 0) {
        return "the output keeps exactly what the writes before the failed one took";
    }
    const std::string rest = faulty.output.substr(start);
    if (reference.exitCode != 0 && number + MessageWrites > writes) {
        if (faulty.exitCode != reference.exitCode) return "a failed write of the message keeps the run's exit code";
        if (rest == (fault.lasting ? "" : reference.output.substr(end))) return "";
        return fault.lasting ? "nothing follows a write that keeps failing"
                             : "a failed write of the message drops its own bytes and no others";
    }
    std::string rule = ExitCodeRule(NumbersOf(fault, reference), faulty);
    if (!rule.empty()) return rule;
    if (fault.lasting) return rest.empty() ? "" : "nothing follows a write that keeps failing, not even the message";
    if (IsWholeMessage(rest, faulty.exitCode)) return "";
    return "a failed write of the answer drops its bytes, and the whole message of the exit code follows";
}

std::string FailedClose(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    std::string rule = ExitCodeRule({NumberOf(fault)}, faulty);
    if (!rule.empty()) return rule;
    const std::size_t answer = reference.output.size();
    if (faulty.output.size() >= answer && faulty.output.compare(0, answer, reference.output) == 0 &&
        IsWholeMessage(faulty.output.substr(answer), faulty.exitCode)) {
        return "";
    }
    return "after a failed close the whole answer, then the whole message of its exit code";
}

std::string EndedInput(const Outcome* inputCut, const Outcome& faulty) {
    if (inputCut == nullptr) return "the run of the cut input is missing";
    return faulty == *inputCut ? "" : "a read that ends the input gives the run of the input cut there";
}

// Standard input asked for, and refused: nothing is read through it.
std::string RefusedInput(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    const int number = fault.what == Misbehaviour::None ? ErrorNumberOf(ThisPlatform().notOpen) : InputNotOpen;
    std::set<int> allowed{number};
    if (reference.exitCode != 0) allowed.insert(reference.exitCode);
    std::string rule = ExitCodeRule(allowed, faulty);
    if (!rule.empty()) return rule;
    const std::string answer = AnswerOf(reference);
    if (fault.lasting) {
        if (faulty.output.size() <= answer.size() && answer.compare(0, faulty.output.size(), faulty.output) == 0) {
            return "";
        }
        return "where no standard handle can be had, a prefix of the answer and no message";
    }
    if (IsPrefixThenWholeMessage(faulty.output, answer, faulty.exitCode)) return "";
    return "after a refused input a prefix of the answer, then the whole message of its exit code";
}

// Standard output asked for by its stream, and refused.
std::string RefusedOutput(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    std::set<int> allowed{OutputNotOpen};
    if (reference.exitCode != 0) allowed.insert(reference.exitCode);
    std::string rule = ExitCodeRule(allowed, faulty);
    if (!rule.empty()) return rule;
    if (fault.lasting) return faulty.output.empty() ? "" : "nothing reaches an output whose handle cannot be had";
    if (IsPartThenWholeMessage(faulty.output, AnswerOf(reference), faulty.exitCode)) return "";
    return "after a refused output some of the answer's bytes in their order, then the whole message of its exit code";
}

// A standard handle that cannot be had: which stream asked for it, and for
// what, tells the rule. The message's two writes ask for theirs last.
std::string RefusedHandle(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    const std::vector<platform::StandardStream>& asked = reference.handlesAsked;
    const std::size_t requests = asked.size();
    const std::uint32_t number = fault.callNumber;
    if (number == 0 || number > requests) return "the refused request is not one of the run without it";
    if (asked[number - 1] == platform::StandardStream::Input) return RefusedInput(fault, reference, faulty);
    if (reference.exitCode == 0 || number + MessageWrites <= requests) return RefusedOutput(fault, reference, faulty);
    // The write that takes the refused handle fails as on a handle that is not open.
    const std::uint32_t writes = reference.calls[static_cast<std::size_t>(CallKind::Write)];
    if (writes < requests - number + 1) return "the message's writes are not among the run's writes";
    const Fault write{CallKind::Write, writes - static_cast<std::uint32_t>(requests - number), Misbehaviour::Fail,
                      ThisPlatform().notOpen, fault.lasting};
    return FailedWrite(write, reference, faulty);
}

std::string JudgeOne(const Fault& fault, const Outcome& reference, const Outcome& faulty) {
    if (ChangesNothing(fault)) {
        if (!(faulty == reference)) return "a call that is completed, retried or done without changes nothing";
        const auto closes = [](const Outcome& run) { return run.calls[static_cast<std::size_t>(CallKind::Close)]; };
        if (fault.kind == CallKind::Duplicate && closes(faulty) != closes(reference)) {
            return "where no duplicate can be made the output itself is closed, so that its answer is still confirmed";
        }
        return "";
    }
    switch (fault.kind) {
        case CallKind::Read: return FailedRead(fault, reference, faulty);
        case CallKind::Write: return FailedWrite(fault, reference, faulty);
        case CallKind::DeviceQuery: {
            std::string rule = ExitCodeRule({OutputNotOpen}, faulty);
            if (!rule.empty()) return rule;
            return faulty.output.empty() ? "" : "nothing reaches an output whose device cannot be told";
        }
        case CallKind::Close: return FailedClose(fault, reference, faulty);
        case CallKind::Duplicate: break;
        case CallKind::StandardHandle: return RefusedHandle(fault, reference, faulty);
    }
    return "";
}

// The second of two faults, when both came.
std::string JudgeSecond(const Fault& first, const Fault& second, const Outcome& reference, const Outcome& faulty) {
    if (first.kind == CallKind::Duplicate && second.kind == CallKind::Close && !ChangesNothing(second)) {
        std::string rule = ExitCodeRule({NumberOf(second)}, faulty);
        if (!rule.empty()) return rule;
        return faulty.output == reference.output ? "" : "the whole answer and nothing more: the output is closed";
    }
    // Only a run about to end as a success asks at the close whether its
    // output was kept: a failed write has already decided the run.
    if (first.kind == CallKind::Write && second.kind == CallKind::Close && !ChangesNothing(first)) {
        return faulty == reference ? "" : "after a failed write the close's failure changes nothing: its error stands";
    }
    if (first.kind == CallKind::DeviceQuery && second.kind == CallKind::Close) {
        return faulty == reference ? "" : "the close of an output whose device cannot be told changes nothing";
    }
    return JudgeOne(second, reference, faulty);
}

// The world did to the fault's call what the fault asks, or every other
// rule would judge a run that never met it: a short read or write moved
// fewer bytes than it was offered, yet at least one (all of a single byte);
// one of no byte moved none.
std::string FaultAsAsked(const Fault& fault, bool fired, const Transfer& transfer) {
    const bool transfers = fault.kind == CallKind::Read || fault.kind == CallKind::Write;
    if (!fired || !transfers || fault.what == Misbehaviour::Fail) return "";
    if (!transfer.made) return "the fault's call came, and the world moved no bytes through it";
    const std::string figures =
        " (" + std::to_string(transfer.moved) + " of " + std::to_string(transfer.offered) + " bytes)";
    if (fault.what == Misbehaviour::None) {
        return transfer.moved == 0 ? "" : "a transfer of no byte moved some" + figures;
    }
    const bool shortened = transfer.offered <= 1 ? transfer.moved == transfer.offered
                                                 : transfer.moved > 0 && transfer.moved < transfer.offered;
    return shortened ? "" : "a short transfer moved fewer bytes than it was offered, and at least one" + figures;
}

}  // namespace

bool EndsTheInput(const Fault& fault) {
    if (fault.kind != CallKind::Read) return false;
    const int endOfInput = ThisPlatform().endOfInput;
    return fault.what == Misbehaviour::None ||
           (fault.what == Misbehaviour::Fail && endOfInput != 0 && fault.errorCode == endOfInput);
}

int ErrorNumberOf(int code) {
    const int low = code & 0xFF;
    return low != 0 ? low : 255;
}

std::string BrokenRule(const Outcome& clean, const Outcome& reference, const std::vector<Fault>& faults,
                       const Outcome& faulty, const Outcome* inputCut) {
    if (!faulty.ended) return "it must end by itself";
    for (std::size_t at = 0; at < faults.size() && at < MaxFaults; ++at) {
        std::string rule = FaultAsAsked(faults[at], faulty.fired[at], faulty.transferAtFault[at]);
        if (!rule.empty()) return "the fault did not happen as asked: " + rule;
    }
    const std::size_t last = faults.size() - 1;
    // A read that ends the input makes it another input, with an answer of
    // its own: the run of the cut input's.
    if (last == 0 && faulty.fired[0] && EndsTheInput(faults[0])) return EndedInput(inputCut, faulty);
    const Outcome& whole = last > 0 && EndsTheInput(faults[0]) ? reference : clean;
    if (faulty.exitCode == 0 && (faulty.output != whole.output || whole.exitCode != 0)) {
        return "it exits 0 although its output is not the whole answer";
    }
    if (!faulty.fired[last]) return faulty == reference ? "" : "a fault that no call reached changes nothing";
    // The last fault came first and ended the run before the other's call:
    // up to its call, `reference` made the calls of `clean`.
    if (last == 0 || !faulty.fired[0]) return JudgeOne(faults[last], clean, faulty);
    return JudgeSecond(faults[0], faults[last], reference, faulty);
}

}  // namespace injection
