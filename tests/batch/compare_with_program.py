#!/usr/bin/env python3
"""Runs every black-box case two ways and compares them: the built program
once per case, and all cases through the batch runner in one process (on
WebAssembly, one host process). The standard output bytes (the eight digits
of a code location masked) and the exit codes must be the same.

A case whose setup a record cannot express is left out: standard input or
output that is not a pipe, a launcher, a file-size limit, or a platform the
case cannot be set up on. The case format is described in tests/cli/run_cases.py.
"""
import argparse
import sys

from testkit import batch, launch, report

BATCH_DEADLINE = 900  # seconds the whole batch may take


def main():
    parser = argparse.ArgumentParser()
    launch.add_program_options(parser)
    parser.add_argument(
        "--batch-command", required=True, help="the batch runner with its emulator or host, ';'-separated"
    )
    parser.add_argument("--platform", default="native")
    parser.add_argument("case_files", nargs="+")
    args = parser.parse_args()

    runs, left_out = batch.collect_runs(args.case_files, args.platform)
    try:
        results = batch.run_batch(
            launch.split_emulator(args.batch_command), [stdin_bytes for _, stdin_bytes in runs], BATCH_DEADLINE
        )
    except RuntimeError as error:
        sys.exit(str(error))
    failures = []
    for (name, stdin_bytes), (batch_out, batch_code) in zip(runs, results):
        run = launch.run_program(launch.program_command(args), stdin_bytes)
        if batch.masked(run.stdout) != batch.masked(batch_out) or run.exit_code != batch_code:
            failures.append(
                f"{name}\n  program: exit {run.exit_code}, output {run.stdout!r}"
                f"\n  batch:   exit {batch_code}, output {batch_out!r}"
            )
    skipped = [f"{count} cases with {reason}" for reason, count in sorted(left_out.items())]
    summary = f"{len(runs)} runs compared, {len(failures)} differ; {sum(left_out.values())} cases left out"
    return report.conclude(failures, summary, skipped) if runs else report.conclude(["no run to compare"], summary)


if __name__ == "__main__":
    sys.exit(main())
