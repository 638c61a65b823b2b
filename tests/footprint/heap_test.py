#!/usr/bin/env python3
"""Runs a dynamically linked build of the program under valgrind and checks
that no run allocates from the heap: a crossing, no common point, empty
input, a long discarded line, and a run that ends with a run-time error.
"""
import argparse
import re
import subprocess
import sys

USAGE = re.compile(rb"total heap usage: ([\d,]+) allocs")

CASES = [
    ("crossing", b"0 0 2 2\n0 2 2 0\n\n", 0),
    ("no common point", b"0 0 1 0\n0 1 1 1\n\n", 0),
    ("empty input", b"", 0),
    ("a long discarded line", b"0 0 2 2\n0 2 2 0\n" + b"7 " * 400 + b"\n", 0),
    ("a malformed number", b"0 0 2 x\n", 106),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--valgrind", required=True)
    args = parser.parse_args()
    failures = []
    for what, data, exit_code in CASES:
        run = subprocess.run([args.valgrind, "--tool=memcheck", args.program], input=data,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        usage = USAGE.search(run.stderr)
        if usage is None:
            failures.append(f"{what}: valgrind gave no heap summary:\n{run.stderr.decode(errors='replace')}")
        elif usage[1] != b"0":
            failures.append(f"{what}: {usage[1].decode()} heap allocations:\n{run.stderr.decode(errors='replace')}")
        if run.returncode != exit_code:
            failures.append(f"{what}: exit code {run.returncode}, expected {exit_code}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
