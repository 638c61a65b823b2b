#!/usr/bin/env python3
"""Runs a dynamically linked build of the program under valgrind and checks
that no run allocates from the heap: a crossing, no common point, empty
input, a long discarded line, and a run that ends with a run-time error.
"""
import re
import sys

from testkit import launch, report

USAGE = re.compile(rb"total heap usage: ([\d,]+) allocs")

CASES = [
    ("crossing", b"0 0 2 2\n0 2 2 0\n\n", 0),
    ("no common point", b"0 0 1 0\n0 1 1 1\n\n", 0),
    ("empty input", b"", 0),
    ("a long discarded line", b"0 0 2 2\n0 2 2 0\n" + b"7 " * 400 + b"\n", 0),
    ("a malformed number", b"0 0 2 x\n", 106),
]


def main():
    args = report.required_options("program", "valgrind")
    failures = []
    for what, data, exit_code in CASES:
        run = launch.run_program(
            [args.valgrind, "--tool=memcheck", args.program], data, capture_stderr=True, deadline=120
        )
        usage = USAGE.search(run.stderr)
        if usage is None:
            failures.append(f"{what}: valgrind gave no heap summary:\n{run.stderr.decode(errors='replace')}")
        elif usage[1] != b"0":
            failures.append(f"{what}: {usage[1].decode()} heap allocations:\n{run.stderr.decode(errors='replace')}")
        if run.exit_code != exit_code:
            failures.append(f"{what}: exit code {run.exit_code}, expected {exit_code}")
    return report.conclude(failures, f"{len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())
