// The whole program over system calls that misbehave: for a handful of
// inputs, each from a file, a pipe and a terminal, to a file and to a
// character device, the k-th call of one kind (read, write, device query,
// close, duplicate, standard handle) fails with each error code a system
// gives, delivers or takes only part of its bytes, or moves none (a
// standard handle: gives a null one); once, or from then on. k runs over
// every call of that kind that the run without the fault makes. Pairs of
// faults follow: a read that misbehaves and then a write, a write that
// misbehaves and then the close, a failed close and then a write of its
// message, a duplicate that fails and then the close of the output itself,
// a device query that fails and then its close. Each run is judged by
// BrokenRule against the run without a fault, whose answer is checked
// first. A kind of call that the layer under test never makes in a run
// without a fault (PlatformCodes::kindsNeverMade) may give no run, and a
// test that meets none of those alone says so and is skipped; any other
// kind that no run faulted fails the test.
//
// The same tests run over either layer, in its own codes (platform_codes.h).
// On POSIX every run is a fork of this process and, where the tree names it
// (native-glibc), again the musl program that the native tree builds: the
// form that ships. On Windows every run is made in this process.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/injection/fault_catalogue.h"
#include "tests/injection/injected_world.h"
#include "tests/injection/outcome_checks.h"
#include "tests/injection/platform_codes.h"
#include "tests/injection/program_run.h"

namespace injection {

// The form in a test's name and in CTest's list.
void PrintTo(Form form, std::ostream* out) { *out << (form == Form::InProcess ? "InProcess" : "MuslProgram"); }

namespace {

struct Case {
    const char* name;
    std::string input;
    std::string answer;  // on standard output, for a file and a character device alike
    int exitCode;
};

// The message of a malformed number on the first line, up to its location.
const std::string MalformedStart = "Runtime error 106 at ";

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"a crossing", "0 0 2 2\n0 2 2 0\n\n", "Yes\r\n1.000,1.000", 0},
        {"a crossing with CR LF line ends", "0 0 2 2\r\n0 2 2 0\r\n\r\n", "Yes\r\n1.000,1.000", 0},
        {"No", "0 0 1 0\n0 1 1 1\n\n", "No\r\n", 0},
        {"a malformed number", "0 0 abc 2\n0 2 2 0\n\n", MalformedStart, 106},
        {"no final line end", "-3 -1 1 1\n-3 1 1 -1", "Yes\r\n-1.000,0.000", 0},
        // Several refills of the 128-byte buffer, and a last line longer than one.
        {"long lines", std::string(300, ' ') + "0 0 2 2\n0 2 2 0\n" + std::string(200, 'x') + "\n",
         "Yes\r\n1.000,1.000", 0},
    };
    return cases;
}

// A world without its faults: a case, what standard input is, what standard output is.
struct Setting {
    const Case* input;
    InputKind inputKind;
    bool character;
};

std::vector<Setting> Settings() {
    std::vector<Setting> settings;
    for (const Case& c : Cases()) {
        for (const InputKind kind : {InputKind::File, InputKind::Pipe, InputKind::Terminal}) {
            for (const bool character : {false, true}) settings.push_back({&c, kind, character});
        }
    }
    return settings;
}

std::string DescribeSetting(const Setting& setting) {
    static const char* const inputs[] = {"a file", "a pipe", "a terminal"};
    return std::string(setting.input->name) + ", from " + inputs[static_cast<int>(setting.inputKind)] + " to " +
           (setting.character ? "a character device" : "a file");
}

// The world of `setting` with `faults`, its input cut after `inputSize` bytes.
World WorldOf(const Setting& setting, const std::vector<Fault>& faults, std::size_t inputSize) {
    World world;
    const std::string input = setting.input->input.substr(0, inputSize);
    world.inputSize = static_cast<std::uint32_t>(input.size());
    std::memcpy(world.input, input.data(), input.size());
    world.inputKind = setting.inputKind;
    world.outputIsCharacterDevice = setting.character;
    world.faultCount = static_cast<std::uint32_t>(faults.size());
    for (std::size_t at = 0; at < faults.size(); ++at) world.faults[at] = faults[at];
    return world;
}

std::uint32_t CallsOf(const Outcome& run, CallKind kind) { return run.calls[static_cast<std::size_t>(kind)]; }

bool LayerNeverMakes(CallKind kind) {
    const std::vector<CallKind>& never = ThisPlatform().kindsNeverMade;
    return std::find(never.begin(), never.end(), kind) != never.end();
}

using FaultsForInput = std::vector<Fault> (*)(InputKind input);

class FaultInjection : public testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        if (GetParam() == Form::MuslProgram && !MuslProgramExists()) {
            GTEST_SKIP() << "no musl program at '" << MuslProgramPath()
                         << "': build the native preset first (SEGMENTS_INJECTION_MUSL_PROGRAM names it)";
        }
        start_ = std::chrono::steady_clock::now();
    }

    Outcome Run(const Setting& setting, const std::vector<Fault>& faults, std::size_t inputSize = InputCapacity) {
        ++runs_;
        for (const Fault& fault : faults) ++faultyRunsOf_[static_cast<std::size_t>(fault.kind)];
        Outcome outcome = RunProgram(WorldOf(setting, faults, inputSize), GetParam());
        if (faults.empty()) {
            for (const CallKind kind : ThisPlatform().kindsNeverMade) {
                EXPECT_EQ(CallsOf(outcome, kind), 0U) << DescribeSetting(setting) << ": a run without a fault made a "
                                                      << DescribeKind(kind) << ", which the layer says it never makes";
            }
        }
        return outcome;
    }

    // Where the last fault ended the input, the run without a fault on the
    // input cut there is what the faulty run must equal.
    void Judge(const Setting& setting, const Outcome& clean, const Outcome& reference, const std::vector<Fault>& faults,
               const Outcome& faulty) {
        const std::size_t last = faults.size() - 1;
        const bool endedInput = EndsTheInput(faults[last]) && faulty.fired[last];
        const Outcome inputCut = endedInput ? Run(setting, {}, faulty.inputAtFault[last]) : Outcome{};
        const std::string rule = BrokenRule(clean, reference, faults, faulty, endedInput ? &inputCut : nullptr);
        if (rule.empty()) return;
        broken_.push_back(DescribeSetting(setting) + ": " + DescribeFaults(faults) + ": " + rule +
                          "; without the faults " + Describe(clean) + ", with them " + Describe(faulty));
    }

    // Every fault of `faultsFor` at every call number of its kind, alone.
    void RunSingles(FaultsForInput faultsFor) {
        for (const Setting& setting : Settings()) {
            const Outcome clean = Run(setting, {});
            for (Fault fault : faultsFor(setting.inputKind)) {
                Aim(fault);
                for (fault.callNumber = 1; fault.callNumber <= CallsOf(clean, fault.kind); ++fault.callNumber) {
                    Judge(setting, clean, clean, {fault}, Run(setting, {fault}));
                }
            }
        }
    }

    // Every fault of `firsts` at every call number of its kind, and with it
    // every fault of `seconds` at every call of its kind that the run with
    // the first fault alone makes.
    void RunPairs(FaultsForInput firsts, FaultsForInput seconds) {
        for (const Setting& setting : Settings()) {
            const Outcome clean = Run(setting, {});
            for (Fault first : firsts(setting.inputKind)) {
                Aim(first);
                for (first.callNumber = 1; first.callNumber <= CallsOf(clean, first.kind); ++first.callNumber) {
                    const Outcome reference = Run(setting, {first});
                    Judge(setting, clean, clean, {first}, reference);
                    for (Fault second : seconds(setting.inputKind)) {
                        Aim(second);
                        const std::uint32_t calls = CallsOf(reference, second.kind);
                        for (second.callNumber = 1; second.callNumber <= calls; ++second.callNumber) {
                            Judge(setting, clean, reference, {first, second}, Run(setting, {first, second}));
                        }
                    }
                }
            }
        }
    }

    // The figures, and each broken rule as a failure. A kind that the test
    // faults and no run met fails it, unless a run without a fault never
    // makes such a call; a test that met no call, of those kinds only, is
    // skipped.
    void Report() {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::printf("[  figures ] %u runs in %.2f s, %zu broke a rule\n", runs_, seconds, broken_.size());
        std::string unmet;
        bool anyMet = false;
        for (std::size_t kind = 0; kind < CallKindCount; ++kind) {
            if (!aimed_[kind]) continue;
            const auto callKind = static_cast<CallKind>(kind);
            if (faultyRunsOf_[kind] > 0) {
                anyMet = true;
            } else {
                EXPECT_TRUE(LayerNeverMakes(callKind))
                    << "no run faulted a call of kind " << DescribeKind(callKind) << ", which the layer makes";
                unmet += std::string(unmet.empty() ? "" : ", ") + DescribeKind(callKind);
            }
        }
        if (!anyMet) {
            GTEST_SKIP() << "a run of the layer under test without a fault makes no call of these kinds: " << unmet;
        }
        constexpr std::size_t Shown = 25;
        for (std::size_t at = 0; at < broken_.size() && at < Shown; ++at) ADD_FAILURE() << broken_[at];
        EXPECT_TRUE(broken_.empty()) << broken_.size() << " runs broke a rule (the first " << Shown << " are shown)";
    }

private:
    // A kind that the test means to fault, whether or not a run meets it.
    void Aim(const Fault& fault) { aimed_[static_cast<std::size_t>(fault.kind)] = true; }

    std::chrono::steady_clock::time_point start_;
    std::uint32_t runs_ = 0;
    std::array<bool, CallKindCount> aimed_{};
    std::array<std::uint32_t, CallKindCount> faultyRunsOf_{};
    std::vector<std::string> broken_;
};

TEST_P(FaultInjection, RunsWithoutAFaultGiveTheKnownAnswers) {
    for (const Setting& setting : Settings()) {
        const Outcome clean = Run(setting, {});
        SCOPED_TRACE(DescribeSetting(setting));
        const Case& c = *setting.input;
        EXPECT_TRUE(clean.ended) << clean.howItEnded;
        EXPECT_EQ(clean.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(clean.output, c.answer);
        } else {
            EXPECT_EQ(clean.output.substr(0, c.answer.size()), c.answer);
        }
    }
}

TEST_P(FaultInjection, ReadsThatFailOrDeliverPart) {
    RunSingles([](InputKind input) { return FaultsOf(CallKind::Read, ErrorCodes(input), true, true); });
    Report();
}

TEST_P(FaultInjection, WritesThatFailTakePartOrTakeNone) {
    RunSingles([](InputKind input) { return FaultsOf(CallKind::Write, ErrorCodes(input), true, true); });
    Report();
}

TEST_P(FaultInjection, DeviceQueriesThatFail) {
    RunSingles([](InputKind input) { return FaultsOf(CallKind::DeviceQuery, ErrorCodes(input), false, false); });
    Report();
}

TEST_P(FaultInjection, ClosesAndDuplicatesThatFail) {
    RunSingles([](InputKind input) {
        std::vector<Fault> faults = FailuresOf(CallKind::Close, ErrorCodes(input));
        const std::vector<Fault> duplicates = FailuresOf(CallKind::Duplicate, ErrorCodes(input));
        faults.insert(faults.end(), duplicates.begin(), duplicates.end());
        return faults;
    });
    Report();
}

// The Win32 layer asks for a standard handle when a stream opens and for
// each write of the message; POSIX descriptors need no call.
TEST_P(FaultInjection, StandardHandlesThatFailOrAreNull) {
    RunSingles([](InputKind input) { return FaultsOf(CallKind::StandardHandle, ErrorCodes(input), false, true); });
    Report();
}

// A short, interrupted, ending or failed read, and then a write that fails,
// takes nothing or keeps failing: the writes of the answer and of the
// message.
TEST_P(FaultInjection, AReadThenAWriteMisbehave) {
    RunPairs([](InputKind) { return ReadFaultsOfPairs(); }, [](InputKind) { return WriteFaultsOfPairs(); });
    Report();
}

// The close at the end fails, and then a write of its message.
TEST_P(FaultInjection, ACloseThenAWriteOfItsMessageFail) {
    RunPairs([](InputKind) { return FailuresOf(CallKind::Close, {ThisPlatform().deviceFailure}); },
             [](InputKind) { return WriteFaultsOfPairs(); });
    Report();
}

// A write that fails, takes nothing or keeps failing, and then the close at
// the end: the write's error stands. After a write that the layer
// completes (interrupted, short) the close fails as it does alone.
TEST_P(FaultInjection, AWriteThenTheCloseFail) {
    RunPairs([](InputKind) { return WriteFaultsBeforeAClose(); },
             [](InputKind) { return FailuresOf(CallKind::Close, {ThisPlatform().deviceFailure}); });
    Report();
}

// Without a duplicate the output itself is closed, and that close fails
// with each code; a close after a failed device query fails too.
TEST_P(FaultInjection, ClosesAfterAFailedDuplicateOrDeviceQuery) {
    RunPairs([](InputKind) { return FailuresOf(CallKind::Duplicate, {ThisPlatform().noDescriptor}); },
             [](InputKind input) { return FailuresOf(CallKind::Close, ErrorCodes(input)); });
    RunPairs([](InputKind) { return FailuresOf(CallKind::DeviceQuery, {ThisPlatform().deviceFailure}); },
             [](InputKind) { return FailuresOf(CallKind::Close, {ThisPlatform().deviceFailure}); });
    Report();
}

std::string FormName(const testing::TestParamInfo<Form>& form) {
    return form.param == Form::InProcess ? "InProcess" : "MuslProgram";
}

// The musl form where this tree names a musl program; it is skipped, and
// says so, where that program is missing.
std::vector<Form> Forms() {
    if (MuslProgramPath()[0] == '\0') return {Form::InProcess};
    return {Form::InProcess, Form::MuslProgram};
}

INSTANTIATE_TEST_SUITE_P(Program, FaultInjection, testing::ValuesIn(Forms()), FormName);

}  // namespace
}  // namespace injection
