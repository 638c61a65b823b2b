#!/usr/bin/env python3
"""Runs every benchmark of a build and prints one table of figures and ratios.

Google Benchmark executables (bench/*_bench) run with repetitions in random
interleaving; each figure is the median CPU time per item. A benchmark named
"Subject/case@baseline" is the plain code that "Subject/case" is compared with.
The whole-process comparison (bench/whole_process) starts the program and the
minimal static C program alternately; strace, where installed, counts the
system calls of one typical run of each.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

TYPICAL_INPUT = b"0 0 2 2\n0 2 2 0\n\n"

# Upper bounds that the figures must keep: ours / baseline.
TARGETS = {
    "FormatReal(x, 0, 3)/coordinates": 0.20,
    "FormatReal(x, 0, 3)/below ten": 0.20,
    "whole process, wall time": 1.10,
}


def run_json(command):
    result = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(result.stdout)


def google_benchmarks(build_dir, min_time, repetitions):
    """(name, nanoseconds per item) for every benchmark, in the order run."""
    figures = {}
    for executable in sorted(glob.glob(os.path.join(build_dir, "bench", "*_bench"))):
        # The figures come from the JSON file; the console output, which a
        # benchmark may extend with a reporter of its own, is not read.
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            subprocess.run([executable, f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                            f"--benchmark_min_time={min_time}",
                            f"--benchmark_repetitions={repetitions}",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"],
                           check=True, stdout=subprocess.DEVNULL)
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


def format_ns(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.3f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.1f} ns"


def syscall_count(program, work_dir):
    if shutil.which("strace") is None:
        return None
    input_path = os.path.join(work_dir, "typical_input.txt")
    with open(input_path, "wb") as f:
        f.write(TYPICAL_INPUT)
    trace = os.path.join(work_dir, "trace.txt")
    with open(input_path, "rb") as stdin, open(os.path.join(work_dir, "out.txt"), "wb") as stdout:
        subprocess.run(["strace", "-f", "-o", trace, program], stdin=stdin, stdout=stdout, check=True)
    with open(trace) as f:
        lines = [line for line in f if "(" in line and not line.startswith("+++")]
    return len(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/native")
    parser.add_argument("--runs", type=int, default=3000, help="whole-process runs of each program")
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per benchmark repetition")
    parser.add_argument("--repetitions", type=int, default=7)
    args = parser.parse_args()

    rows = []  # (figure, ours, baseline name, baseline figure, ratio text, target)

    figures = google_benchmarks(args.build_dir, args.min_time, args.repetitions)
    if not figures:
        print("no benchmark was built: Google Benchmark is missing (make deps)")
        return 1
    for name, ns in figures.items():
        if "@" in name:
            continue
        pairs = [(other.split("@", 1)[1], base) for other, base in figures.items() if other.startswith(name + "@")]
        if not pairs:
            rows.append((name, format_ns(ns), "", "", "", ""))
        for baseline, base_ns in pairs:
            target = TARGETS.get(name)
            rows.append((name + " (per item)", format_ns(ns), baseline, format_ns(base_ns), f"{ns / base_ns:.3f}",
                         f"<= {target:.2f}" if target else ""))

    whole = os.path.join(args.build_dir, "bench", "whole_process")
    program = os.path.join(args.build_dir, "segments")
    minimal = os.path.join(args.build_dir, "bench", "minimal_program")
    load_note = ""
    if os.path.exists(whole):
        with tempfile.TemporaryDirectory() as work_dir:
            result = run_json([whole, program, minimal, str(args.runs), work_dir])
            ours, base = result["subjects"]
            rows.append(("whole process, wall time", format_ns(ours["wall_median_ns"]), "minimal static C program",
                         format_ns(base["wall_median_ns"]), f"{result['wall_ratio_median']:.3f}",
                         f"<= {TARGETS['whole process, wall time']:.2f}"))
            rows.append(("whole process, CPU time", format_ns(ours["cpu_median_ns"]), "minimal static C program",
                         format_ns(base["cpu_median_ns"]), f"{result['cpu_ratio_median']:.3f}", ""))
            rows.append(("whole process, peak resident memory", f"{ours['peak_rss_kb']} KiB",
                         "minimal static C program", f"{base['peak_rss_kb']} KiB",
                         f"{ours['peak_rss_kb'] / base['peak_rss_kb']:.3f}", ""))
            ours_calls = syscall_count(program, work_dir)
            base_calls = syscall_count(minimal, work_dir)
            if ours_calls is not None:
                rows.append(("whole process, system calls", str(ours_calls), "minimal static C program",
                             str(base_calls), f"{ours_calls / base_calls:.3f}", ""))
            load_note = (f"load average {result['load_before']:.2f} before and {result['load_after']:.2f} after "
                         f"the whole-process runs ({result['runs']} runs of each, on {os.cpu_count()} cores)")

    header = ("figure", "ours", "baseline", "baseline figure", "ours / baseline", "target")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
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
