#!/usr/bin/env python3
"""Runs every benchmark of a build and prints one table of figures and ratios.

Google Benchmark executables (bench/*_bench) run with repetitions in random
interleaving; each figure is the median CPU time per item. A benchmark named
"Subject/case@baseline" is the plain code that "Subject/case" is compared with.
The benchmark of the extended arithmetic's two forms runs in the main tree
(the x87 form) and again in the tree given as --software-build-dir (the
software form); its software figures stand beside the x87 ones.
The whole-process comparison (bench/whole_process) starts the program and
three baselines in turn: the minimal static C program on glibc, the same on
musl, and a program of raw system calls with no C library, the limit.
strace, where installed, counts the system calls of one typical run of each,
and callgrind the instructions of one whole run, a figure that the machine's
load does not move.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from testkit import launch  # noqa: E402

TYPICAL_INPUT = b"0 0 2 2\n0 2 2 0\n\n"

# Upper bounds that the figures must keep: ours / baseline, by (figure, baseline).
# The formatter's bounds are those of its one pipeline over the extended
# arithmetic (textio/format_steps.h): a coordinate takes about as long as
# std::to_chars, and a value below ten under a third of snprintf's time.
TARGETS = {
    ("FormatReal(x, 0, 3)/coordinates", "std::to_chars fixed 3"): 1.0,
    ("FormatReal(x, 0, 3)/below ten", "std::to_chars fixed 3"): 0.75,
    ("FormatReal(x, 0, 3)/coordinates", "snprintf %.3f"): 0.20,
    ("FormatReal(x, 0, 3)/below ten", "snprintf %.3f"): 0.30,
    ("whole process, wall time", "minimal static glibc program"): 0.75,
    ("whole process, wall time", "raw system calls"): 1.25,
}

# The whole-process baselines: name and file in the benchmark folder.
BASELINES = (
    ("minimal static glibc program", "minimal_program"),
    ("minimal static musl program", "minimal_program_musl"),
    ("raw system calls", "raw_program"),
)
COLLECTED = re.compile(r"Collected : (\d+)")

# The benchmark that each tree runs in its own form of the extended
# arithmetic, and the prefix of its figures' names.
FORMS_BENCHMARK, FORM_PREFIX = "extended_forms_bench", "ExtendedForm/"


def run_json(command):
    result = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(result.stdout)


def google_benchmarks(executables, min_time, repetitions):
    """(name, nanoseconds per item) for every benchmark of the executables, sorted by name."""
    figures = {}
    for executable in executables:
        # The figures come from the JSON file; the console output, which a
        # benchmark may extend with a reporter of its own, is not read.
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            subprocess.run(
                [
                    executable,
                    f"--benchmark_out={out.name}",
                    "--benchmark_out_format=json",
                    f"--benchmark_min_time={min_time}",
                    f"--benchmark_repetitions={repetitions}",
                    "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true",
                ],
                check=True,
                stdout=subprocess.DEVNULL,
            )
            report = json.load(out)
        for entry in report["benchmarks"]:
            if entry.get("aggregate_name") != "median":
                continue
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
            # Per item where the benchmark counts items (a number read, a
            # value formatted), else per iteration.
            items = entry.get("items_per_second")
            figures[entry["run_name"]] = 1e9 / items if items else entry["cpu_time"] * scale
    # Interleaving shuffles the order of the report; the table keeps one.
    return dict(sorted(figures.items()))


def form_rows(x87_figures, software_figures):
    """The rows of the benchmark that runs in both forms of the extended
    arithmetic: the software form's figure with the x87 form's as its baseline."""
    rows = []
    for name, x87_ns in x87_figures.items():
        subject = name[len(FORM_PREFIX) :]
        software_ns = software_figures.get(name)
        if software_ns is None:
            rows.append((f"{subject}, x87 form (per item)", format_ns(x87_ns), "", "", "", ""))
            continue
        figure = f"{subject}, software form (per item)"
        rows.append((figure, format_ns(software_ns), "x87 form", format_ns(x87_ns), f"{software_ns / x87_ns:.3f}", ""))
    return rows


def format_ns(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.3f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.1f} ns"


def typical_run(command, work_dir, stdout_to):
    """One run of `command` on the typical input from a file; its Outcome, standard error kept."""
    run = launch.run_program(command, TYPICAL_INPUT, "file", stdout_to, work_dir, capture_stderr=True, deadline=None)
    if run.exit_code != 0:
        raise RuntimeError(f"{command} ended with exit code {run.exit_code}: {run.stderr.decode(errors='replace')}")
    return run


def syscall_count(program, work_dir):
    if shutil.which("strace") is None:
        return None
    trace = os.path.join(work_dir, "trace.txt")
    typical_run(["strace", "-f", "-o", trace, program], work_dir, "file")
    with open(trace) as f:
        lines = [line for line in f if "(" in line and not line.startswith("+++")]
    return len(lines)


def instruction_count(program, work_dir):
    """Instructions of one typical run, counted by callgrind, or None without valgrind."""
    if shutil.which("valgrind") is None:
        return None
    run = typical_run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={work_dir}/callgrind.out", program], work_dir, "null"
    )
    match = COLLECTED.search(run.stderr.decode(errors="replace"))
    return int(match[1]) if match else None


def target_text(figure, baseline):
    target = TARGETS.get((figure, baseline))
    return f"<= {target:.2f}" if target else ""


def ratio_row(figure, ours_text, base, base_text, ratio, target=""):
    return (figure, ours_text, base["name"], base_text, f"{ratio:.3f}", target)


def whole_process_rows(ours, others, our_counts, counts):
    """The rows of the whole-process comparison: ours against each baseline,
    figure by figure. `counts` holds (system calls, instructions) by path."""
    wall = "whole process, wall time"
    rows = [
        ratio_row(
            wall,
            format_ns(ours["wall_median_ns"]),
            base,
            format_ns(base["wall_median_ns"]),
            base["wall_ratio_median"],
            target_text(wall, base["name"]),
        )
        for base in others
    ]
    rows += [
        ratio_row(
            "whole process, CPU time",
            format_ns(ours["cpu_median_ns"]),
            base,
            format_ns(base["cpu_median_ns"]),
            base["cpu_ratio_median"],
        )
        for base in others
    ]
    for index, figure in (
        (1, "whole process, instructions of one run (callgrind)"),
        (0, "whole process, system calls"),
    ):
        mine = our_counts[index]
        for base in others:
            theirs = counts[base["path"]][index]
            if mine is not None and theirs is not None:
                rows.append(ratio_row(figure, str(mine), base, str(theirs), mine / theirs))
    rows += [
        ratio_row(
            "whole process, peak resident memory",
            f"{ours['peak_rss_kb']} KiB",
            base,
            f"{base['peak_rss_kb']} KiB",
            ours["peak_rss_kb"] / base["peak_rss_kb"],
        )
        for base in others
    ]
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/native-glibc", help="the tree with the benchmarks")
    parser.add_argument(
        "--software-build-dir",
        help="the tree whose extended arithmetic is the software form (build/native-soft), "
        f"where {FORMS_BENCHMARK} runs too",
    )
    parser.add_argument("--program", help="the program measured as a whole (default: the build's own)")
    parser.add_argument("--runs", type=int, default=3000, help="whole-process runs of each program")
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per benchmark repetition")
    parser.add_argument("--repetitions", type=int, default=7)
    args = parser.parse_args()

    rows = []  # (figure, ours, baseline name, baseline figure, ratio text, target)

    figures = google_benchmarks(
        sorted(glob.glob(os.path.join(args.build_dir, "bench", "*_bench"))), args.min_time, args.repetitions
    )
    if not figures:
        print("no benchmark was built: Google Benchmark is missing (make deps)")
        return 1
    software_figures = {}
    if args.software_build_dir:
        software_figures = google_benchmarks(
            [os.path.join(args.software_build_dir, "bench", FORMS_BENCHMARK)], args.min_time, args.repetitions
        )
    x87_figures = {name: ns for name, ns in figures.items() if name.startswith(FORM_PREFIX)}
    rows += form_rows(x87_figures, software_figures)
    for name, ns in figures.items():
        if "@" in name or name in x87_figures:
            continue
        pairs = [(other.split("@", 1)[1], base) for other, base in figures.items() if other.startswith(name + "@")]
        if not pairs:
            rows.append((name, format_ns(ns), "", "", "", ""))
        for baseline, base_ns in pairs:
            rows.append(
                (
                    name + " (per item)",
                    format_ns(ns),
                    baseline,
                    format_ns(base_ns),
                    f"{ns / base_ns:.3f}",
                    target_text(name, baseline),
                )
            )

    rows.sort(key=lambda row: row[0])  # by figure; the baselines of one figure keep their order

    whole = os.path.join(args.build_dir, "bench", "whole_process")
    program = args.program or os.path.join(args.build_dir, "segments")
    baselines = [
        (name, os.path.join(args.build_dir, "bench", file))
        for name, file in BASELINES
        if os.path.exists(os.path.join(args.build_dir, "bench", file))
    ]
    load_note = ""
    if os.path.exists(whole):
        with tempfile.TemporaryDirectory() as work_dir:
            subjects = [f"ours={program}"] + [f"{name}={path}" for name, path in baselines]
            result = run_json([whole, str(args.runs), work_dir] + subjects)
            ours, others = result["subjects"][0], result["subjects"][1:]
            counts = {
                path: (syscall_count(path, work_dir), instruction_count(path, work_dir))
                for path in [program] + [path for _, path in baselines]
            }
            rows += whole_process_rows(ours, others, counts[program], counts)
            load_note = (
                f"load average {result['load_before']:.2f} before and {result['load_after']:.2f} after "
                f"the whole-process runs ({result['runs']} runs of each, on {os.cpu_count()} cores)"
            )

    header = ("figure", "ours", "baseline", "baseline figure", "ours / baseline", "target")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))
    if load_note:
        print(load_note)

    # A missed target is reported, not failed: on a loaded machine a figure
    # can stray for one run, and the table is what a reader should judge.
    missed = [row[0] for row in rows if row[5] and float(row[4]) > float(row[5].split()[1])]
    print("above target: " + ", ".join(missed) if missed else "every figure within its target")
    return 0


if __name__ == "__main__":
    sys.exit(main())
