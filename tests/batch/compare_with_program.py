#!/usr/bin/env python3
"""Runs every black-box case two ways and compares them: the built program
once per case, and all cases through the batch runner in one process. The
standard output bytes (the eight digits of a code location masked) and the
exit codes must be the same.

A case whose setup a record cannot express is left out: standard input or
output that is not a pipe, a launcher, a file-size limit, or a platform the
case cannot be set up on. The case format is described in tests/cli/run_cases.py.
"""
import argparse
import os
import re
import subprocess
import sys

from testkit import cases, launch, messages, report

BATCH_DEADLINE = 900  # seconds the whole batch may take
LOCATION = re.compile(rb" at " + messages.LOCATION_DIGITS)


def masked(output):
    return LOCATION.sub(b" at {LOC}", output)


def left_out_because(case, platform):
    """Why a record cannot express the case's setup, or None."""
    if case.get("stdin_from", "pipe") != "pipe":
        return f"standard input from {case['stdin_from']}"
    if case.get("stdout_to", "pipe") != "pipe":
        return f"standard output to {case['stdout_to']}"
    if "launch_with" in case:
        return "a launcher"
    if "file_size_limit" in case:
        return "a file-size limit"
    if platform in case.get("skip_on", {}):
        return f"not set up on {platform}"
    return None


def read_number(answers, at):
    end = answers.index(b"\n", at)
    return int(answers[at:end]), end + 1


def run_batch(command, stdin_list):
    """Each input as one record through the batch runner; its (output, exit code) per record."""
    records = b"".join(b"%d\n" % len(data) + data for data in stdin_list)
    done = subprocess.run(
        command, input=records, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=BATCH_DEADLINE
    )
    if done.returncode != 0:
        sys.exit(f"the batch runner failed with exit code {done.returncode}: {done.stderr!r}")
    answers, at, results = done.stdout, 0, []
    while at < len(answers):
        length, at = read_number(answers, at)
        end = at + length
        output, at = answers[at:end], end
        code, at = read_number(answers, at)
        results.append((output, code))
    if len(results) != len(stdin_list):
        sys.exit(f"the batch runner answered {len(results)} records of {len(stdin_list)}")
    return results


def collect_runs(case_files, platform):
    """(name, input bytes) of every run a record can express, and the count of cases left out by reason."""
    runs, left_out = [], {}
    for path in case_files:
        for case in cases.load_cases(path):
            reason = left_out_because(case, platform)
            if reason is not None:
                left_out[reason] = left_out.get(reason, 0) + 1
                continue
            for label, text in cases.input_variants(case):
                runs.append((f"{os.path.basename(path)}: {case['name']}{label}", cases.to_bytes(text)))
    return runs, left_out


def main():
    parser = argparse.ArgumentParser()
    launch.add_program_options(parser)
    parser.add_argument(
        "--batch-command", required=True, help="the batch runner with its emulator or host, ';'-separated"
    )
    parser.add_argument("--platform", default="native")
    parser.add_argument("case_files", nargs="+")
    args = parser.parse_args()
    emulator = launch.split_emulator(args.emulator)

    runs, left_out = collect_runs(args.case_files, args.platform)
    batch = run_batch(launch.split_emulator(args.batch_command), [stdin_bytes for _, stdin_bytes in runs])
    failures = []
    for (name, stdin_bytes), (batch_out, batch_code) in zip(runs, batch):
        run = launch.run_program(launch.program_command(args), stdin_bytes)
        if masked(run.stdout) != masked(batch_out) or run.exit_code != batch_code:
            failures.append(
                f"{name}\n  program: exit {run.exit_code}, output {run.stdout!r}"
                f"\n  batch:   exit {batch_code}, output {batch_out!r}"
            )
    skipped = [f"{count} cases with {reason}" for reason, count in sorted(left_out.items())]
    summary = f"{len(runs)} runs compared, {len(failures)} differ; {sum(left_out.values())} cases left out"
    return report.conclude(failures, summary, skipped) if runs else report.conclude(["no run to compare"], summary)


if __name__ == "__main__":
    sys.exit(main())
