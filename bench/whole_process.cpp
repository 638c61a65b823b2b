// The whole-process comparison: start the program and each baseline program
// in turn on the same input file, output to a file, many times, and report
// for each the median wall time (from just before the spawn to the return of
// wait4), the median CPU time the kernel charged to it, its peak resident
// memory, and for each baseline the median of the ratios of the program's
// run to that baseline's run in the same round. The order within a round
// rotates (A B C, B C A, C A B, ...) so that no program always follows
// another, and the runs of one round share the machine's load of the moment.
//
// The peak resident memory is VmHWM of the program's own address space, read
// while it is stopped at its exit under ptrace: the kernel's ru_maxrss would
// also count the address space that the spawning process had before exec.
//
// Prints one JSON object; bench/report.py turns it into table rows.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr char TypicalInput[] = "0 0 2 2\n0 2 2 0\n\n";
constexpr char TypicalAnswer[] = "Yes\r\n1.000,1.000";

struct Subject {
    std::string name;
    std::string path;
    std::vector<double> wallNs;
    std::vector<double> cpuNs;
    long peakResidentKb = 0;
};

double NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "whole_process: %s\n", what.c_str());
    std::exit(2);
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[256];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// One run: standard input from the input file, standard output to a fresh
// output file, standard error inherited. Checks the answer, records the time.
void RunOnce(Subject& subject, const std::string& input, const std::string& output, bool record) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {subject.path.data(), nullptr};

    const double start = NowNs();
    pid_t child = 0;
    if (posix_spawn(&child, subject.path.c_str(), &actions, nullptr, argv, environ) != 0) {
        Fail("cannot start " + subject.path);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) Fail("wait4 failed");
    const double end = NowNs();
    posix_spawn_file_actions_destroy(&actions);

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(subject.name + " did not exit with 0");
    if (ReadFile(output) != TypicalAnswer) Fail(subject.name + " wrote an unexpected answer");
    if (!record) return;
    subject.wallNs.push_back(end - start);
    const auto ns = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
    };
    subject.cpuNs.push_back(ns(usage.ru_utime) + ns(usage.ru_stime));
}

long ResidentHighWaterKb(pid_t child) {
    FILE* status = std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kb;
}

// One run under ptrace, stopped at its exit to read its peak resident memory.
void MeasurePeakResident(Subject& subject, const std::string& input, const std::string& output) {
    const pid_t child = fork();
    if (child < 0) Fail("fork failed");
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        char* argv[] = {subject.path.data(), nullptr};
        execv(subject.path.c_str(), argv);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped after exec
    if (!WIFSTOPPED(status)) Fail("cannot trace " + subject.path);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    for (;;) {
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) Fail(subject.name + " ended before its exit stop");
        if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) break;
        ptrace(PTRACE_CONT, child, nullptr, nullptr);  // pass over other stops
    }
    subject.peakResidentKb = std::max(subject.peakResidentKb, ResidentHighWaterKb(child));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(subject.name + " did not exit with 0 under ptrace");
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::llround(fraction * static_cast<double>(values.size() - 1)));
    return values[index];
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The ratios of each run of `a` to the run of `b` next to it.
std::vector<double> NeighbourRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
    return ratios;
}

// One subject's figures; for a baseline, also the median ratios of the
// program's runs to its runs.
void PrintSubject(const Subject& s, const Subject& program, bool last) {
    std::printf(
        "    {\"name\": \"%s\", \"path\": \"%s\", \"wall_median_ns\": %.0f, \"wall_p10_ns\": %.0f, "
        "\"wall_p90_ns\": %.0f, \"cpu_median_ns\": %.0f, \"peak_rss_kb\": %ld",
        s.name.c_str(), s.path.c_str(), Percentile(s.wallNs, 0.5), Percentile(s.wallNs, 0.1), Percentile(s.wallNs, 0.9),
        Percentile(s.cpuNs, 0.5), s.peakResidentKb);
    if (&s != &program) {
        std::printf(", \"wall_ratio_median\": %.4f, \"cpu_ratio_median\": %.4f",
                    Percentile(NeighbourRatios(program.wallNs, s.wallNs), 0.5),
                    Percentile(NeighbourRatios(program.cpuNs, s.cpuNs), 0.5));
    }
    std::printf("}%s\n", last ? "" : ",");
}

}  // namespace

// whole_process RUNS WORK_DIRECTORY NAME=PROGRAM NAME=BASELINE...
// The first program is the one measured; every other one is a baseline.
int main(int argc, char** argv) {
    if (argc < 5) Fail("usage: whole_process RUNS WORK_DIRECTORY NAME=PROGRAM NAME=BASELINE...");
    const int runs = std::atoi(argv[1]);
    const std::string directory = argv[2];
    std::vector<Subject> subjects;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) Fail("expected NAME=PATH, got " + argument);
        subjects.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}, {}, 0});
    }
    const std::string input = directory + "/whole_process_input.txt";
    const std::string output = directory + "/whole_process_output.txt";

    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr || std::fwrite(TypicalInput, 1, sizeof TypicalInput - 1, file) != sizeof TypicalInput - 1) {
        Fail("cannot write " + input);
    }
    std::fclose(file);

    const double loadBefore = LoadAverage();
    for (int i = 0; i < 50; ++i) {  // warm the page cache and the branch predictors
        for (Subject& subject : subjects) RunOnce(subject, input, output, false);
    }
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < subjects.size(); ++k) {
            RunOnce(subjects[(static_cast<std::size_t>(i) + k) % subjects.size()], input, output, true);
        }
    }
    const double loadAfter = LoadAverage();
    for (int i = 0; i < 5; ++i) {
        for (Subject& subject : subjects) MeasurePeakResident(subject, input, output);
    }

    std::printf("{\n  \"runs\": %d,\n  \"load_before\": %.2f,\n  \"load_after\": %.2f,\n  \"subjects\": [\n", runs,
                loadBefore, loadAfter);
    for (std::size_t k = 0; k < subjects.size(); ++k) PrintSubject(subjects[k], subjects[0], k + 1 == subjects.size());
    std::printf("  ]\n}\n");
    std::remove(input.c_str());
    std::remove(output.c_str());
    return 0;
}
