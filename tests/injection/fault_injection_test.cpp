// The whole program over system calls that misbehave: for a handful of
// inputs, to a file and to a character device, the k-th call of one kind
// (read, write, device query) fails with each error code a system gives,
// delivers or takes only part of its bytes, or (a write) takes none; once,
// or from then on. k runs over every call of that kind that the run without
// a fault makes. Each run is judged by BrokenRule against the run without a
// fault, whose answer is checked first.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/injection/injected_system_calls.h"
#include "tests/injection/outcome_checks.h"
#include "tests/injection/program_run.h"

namespace injection {
namespace {

struct Case {
    const char* name;
    std::string input;
    std::string answer;  // on standard output, for a file and a character device alike
    int exitCode;
};

// The message of a malformed number on the first line, up to its location.
const std::string MalformedStart = "Runtime error 106 at ";

std::vector<Case> Cases() {
    return {
        {"a crossing", "0 0 2 2\n0 2 2 0\n\n", "Yes\r\n1.000,1.000", 0},
        {"a crossing with CR LF line ends", "0 0 2 2\r\n0 2 2 0\r\n\r\n", "Yes\r\n1.000,1.000", 0},
        {"No", "0 0 1 0\n0 1 1 1\n\n", "No\r\n", 0},
        {"a malformed number", "0 0 abc 2\n0 2 2 0\n\n", MalformedStart, 106},
        {"no final line end", "-3 -1 1 1\n-3 1 1 -1", "Yes\r\n-1.000,0.000", 0},
        // Several refills of the 128-byte buffer, and a last line longer than one.
        {"long lines", std::string(300, ' ') + "0 0 2 2\n0 2 2 0\n" + std::string(200, 'x') + "\n",
         "Yes\r\n1.000,1.000", 0},
    };
}

// Every error number Linux defines (1 to 133), whether or not the call is
// documented to give it, since the layer passes on whatever it gets; and
// two codes above 255 such as another system gives: 512, whose low 8 bits
// are 0, and 1784.
std::vector<int> ErrorCodes() {
    constexpr int LastLinuxErrno = 133;
    std::vector<int> codes;
    for (int code = 1; code <= LastLinuxErrno; ++code) codes.push_back(code);
    codes.push_back(512);
    codes.push_back(1784);
    return codes;
}

World WorldOf(const Case& c, bool character, const Fault& fault) {
    World world;
    world.input = reinterpret_cast<const std::uint8_t*>(c.input.data());
    world.inputSize = c.input.size();
    world.outputIsCharacterDevice = character;
    world.fault = fault;
    return world;
}

std::string DescribeFault(const Fault& fault) {
    static const char* const kinds[] = {"read", "write", "device query", "close"};
    std::string text = "call " + std::to_string(fault.callNumber) + " of kind " + kinds[static_cast<int>(fault.kind)];
    switch (fault.what) {
        case Misbehaviour::Nothing: text += " behaves"; break;
        case Misbehaviour::Fail: text += " fails with " + std::to_string(fault.errorCode); break;
        case Misbehaviour::Short: text += " moves half its bytes"; break;
        case Misbehaviour::None: text += " takes no byte"; break;
    }
    return text + (fault.lasting ? ", and so does every later one" : "");
}

// The misbehaviours of one kind of call: each error once and lasting (an
// interruption never lasts), a short transfer once and lasting, and for a
// write none taken, once and lasting.
std::vector<Fault> FaultsOf(CallKind kind, const std::vector<int>& errors, bool canTakeNone) {
    std::vector<Fault> faults;
    for (const bool lasting : {false, true}) {
        for (const int code : errors) {
            if (!(lasting && code == EINTR)) faults.push_back({kind, 0, Misbehaviour::Fail, code, lasting});
        }
        if (kind != CallKind::DeviceQuery) faults.push_back({kind, 0, Misbehaviour::Short, 0, lasting});
        if (canTakeNone) faults.push_back({kind, 0, Misbehaviour::None, 0, lasting});
    }
    return faults;
}

class FaultInjection : public testing::Test {
protected:
    // Runs every fault of `faults` at every call number of its kind, for
    // every case and device, and reports each broken rule.
    void RunAll(const std::vector<Fault>& faults) {
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t runs = 0;
        std::vector<std::string> broken;
        for (const Case& c : Cases()) {
            for (const bool character : {false, true}) {
                const Outcome clean = RunProgram(WorldOf(c, character, Fault{}));
                ++runs;
                for (Fault fault : faults) {
                    const std::uint32_t calls = clean.calls[static_cast<std::size_t>(fault.kind)];
                    for (fault.callNumber = 1; fault.callNumber <= calls; ++fault.callNumber) {
                        const Outcome faulty = RunProgram(WorldOf(c, character, fault));
                        ++runs;
                        const std::string rule = BrokenRule(clean, fault, faulty);
                        if (rule.empty()) continue;
                        broken.push_back(std::string(c.name) + (character ? ", to a character device" : ", to a file") +
                                         ": " + DescribeFault(fault) + ": " + rule + "; without the fault " +
                                         Describe(clean) + ", with it " + Describe(faulty));
                    }
                }
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[  figures ] %u runs in %.2f s, %zu broke a rule\n", runs, seconds, broken.size());
        constexpr std::size_t Shown = 25;
        for (std::size_t at = 0; at < broken.size() && at < Shown; ++at) ADD_FAILURE() << broken[at];
        EXPECT_TRUE(broken.empty()) << broken.size() << " runs broke a rule (the first " << Shown << " are shown)";
    }
};

TEST_F(FaultInjection, RunsWithoutAFaultGiveTheKnownAnswers) {
    for (const Case& c : Cases()) {
        for (const bool character : {false, true}) {
            const Outcome clean = RunProgram(WorldOf(c, character, Fault{}));
            SCOPED_TRACE(std::string(c.name) + (character ? ", to a character device" : ", to a file"));
            EXPECT_TRUE(clean.ended) << clean.howItEnded;
            EXPECT_EQ(clean.exitCode, c.exitCode);
            if (c.exitCode == 0) {
                EXPECT_EQ(clean.output, c.answer);
            } else {
                EXPECT_EQ(clean.output.substr(0, c.answer.size()), c.answer);
            }
        }
    }
}

TEST_F(FaultInjection, ReadsThatFailOrDeliverPart) { RunAll(FaultsOf(CallKind::Read, ErrorCodes(), false)); }

TEST_F(FaultInjection, WritesThatFailTakePartOrTakeNone) { RunAll(FaultsOf(CallKind::Write, ErrorCodes(), true)); }

TEST_F(FaultInjection, DeviceQueriesThatFail) { RunAll(FaultsOf(CallKind::DeviceQuery, ErrorCodes(), false)); }

}  // namespace
}  // namespace injection
