#!/usr/bin/env python3
"""Runs per second of the batch runners: the native one (the whole program
many times in one process, tests/batch/batch_runner.cpp) and the WebAssembly
one under Node (a fresh instance of the program's module per record,
tests/batch/batch_runner.mjs), on the same records: the black-box cases'
inputs that a record can express, repeated up to --records. Each runner
takes the whole stream --repetitions times; the figure is the median of the
wall times, from the start of the runner's process to its end, so Node's
start and the module's one compilation are in it. The native runner takes
the stream --native-rounds times over in each pass, so that its pass lasts
long enough to be timed on a busy machine. Both runners' answers
must agree (code locations masked), or the figures would not be of the same
work. Prints the two figures and their ratio.
"""
import argparse
import glob
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from testkit import batch  # noqa: E402

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DEADLINE = 1800  # seconds one pass of the records may take


def timed_pass(command, inputs):
    start = time.perf_counter()
    results = batch.run_batch(command, inputs, DEADLINE)
    return time.perf_counter() - start, results


def rate(name, command, inputs, repetitions):
    """(median runs per second, the answers of the last pass)."""
    seconds, results = [], None
    for _ in range(repetitions):
        took, results = timed_pass(command, inputs)
        seconds.append(took)
        print(f"  {name}: {len(inputs)} runs in {took:.3f} s", file=sys.stderr)
    return len(inputs) / statistics.median(seconds), results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native-runner", required=True, help="the native batch_runner")
    parser.add_argument("--module", required=True, help="the program's WebAssembly module")
    parser.add_argument("--records", type=int, default=20000)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--native-rounds", type=int, default=20)
    args = parser.parse_args()

    case_files = sorted(glob.glob(os.path.join(SOURCE_DIR, "tests", "cli", "cases", "*.json")))
    runs, _ = batch.collect_runs(case_files, "native")
    distinct = [stdin_bytes for _, stdin_bytes in runs]
    inputs = [distinct[i % len(distinct)] for i in range(args.records)]
    wasm_command = ["node", os.path.join(SOURCE_DIR, "tests", "batch", "batch_runner.mjs"), args.module]

    native_rate, native_answers = rate("native", [args.native_runner], inputs * args.native_rounds, args.repetitions)
    wasm_rate, wasm_answers = rate("wasm", wasm_command, inputs, args.repetitions)
    differ = sum(
        1
        for (native_out, native_code), (wasm_out, wasm_code) in zip(native_answers, wasm_answers)
        if batch.masked(native_out) != batch.masked(wasm_out) or native_code != wasm_code
    )
    if differ:
        print(f"the runners' answers differ in {differ} of {len(inputs)} runs", file=sys.stderr)
        return 1

    print(
        f"batch runs, {len(inputs)} records ({len(distinct)} distinct black-box inputs; native: {args.native_rounds}"
        f" times over), median of {args.repetitions} passes"
    )
    print("| runner | runs/s | ratio to native |")
    print("|---|---|---|")
    print(f"| native batch_runner ({os.path.relpath(args.native_runner, SOURCE_DIR)}) | {native_rate:,.0f} | 1 |")
    print(f"| wasm batch_runner.mjs under Node | {wasm_rate:,.0f} | {wasm_rate / native_rate:.4f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
