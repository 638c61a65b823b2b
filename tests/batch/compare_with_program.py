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
import json
import os
import re
import subprocess
import sys

DEADLINE = 60  # seconds one program run may take
BATCH_DEADLINE = 900  # seconds the whole batch may take
LOCATION = re.compile(rb" at [0-9A-F]{8}")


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


def inputs(case):
    """The input bytes: as given, and with CR LF line ends unless the case says not."""
    text = case["stdin"]
    yield "", text.encode("latin-1")
    if case.get("line_ends", "both") == "both" and "\n" in text:
        yield " [CR LF]", text.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1")


def run_program(command, stdin_bytes):
    done = subprocess.run(
        command, input=stdin_bytes, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=DEADLINE
    )
    return done.stdout, done.returncode


def read_number(answers, at):
    end = answers.index(b"\n", at)
    return int(answers[at:end]), end + 1


def run_batch(command, stdin_list):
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--batch-runner", required=True)
    parser.add_argument("--emulator", default="", help="command that runs the programs, ';'-separated")
    parser.add_argument("--platform", default="native")
    parser.add_argument("case_files", nargs="+")
    args = parser.parse_args()
    emulator = [c for c in args.emulator.split(";") if c]

    runs, left_out = [], {}
    for path in args.case_files:
        with open(path, encoding="utf-8") as f:
            for case in json.load(f):
                reason = left_out_because(case, args.platform)
                if reason is not None:
                    left_out[reason] = left_out.get(reason, 0) + 1
                    continue
                for label, stdin_bytes in inputs(case):
                    runs.append((f"{os.path.basename(path)}: {case['name']}{label}", stdin_bytes))

    batch = run_batch(emulator + [args.batch_runner], [stdin_bytes for _, stdin_bytes in runs])
    failed = 0
    for (name, stdin_bytes), (batch_out, batch_code) in zip(runs, batch):
        out, code = run_program(emulator + [args.program], stdin_bytes)
        if masked(out) == masked(batch_out) and code == batch_code:
            continue
        failed += 1
        print(
            f"DIFFER {name}\n  program: exit {code}, output {out!r}\n  batch:   exit {batch_code}, output {batch_out!r}"
        )

    print(f"{len(runs)} runs compared, {failed} differ; {sum(left_out.values())} cases left out")
    for reason, count in sorted(left_out.items()):
        print(f"  left out: {count} with {reason}")
    return 1 if failed or not runs else 0


if __name__ == "__main__":
    sys.exit(main())
