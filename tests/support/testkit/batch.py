"""The batch runner's records (tests/batch/batch_runner.cpp documents the
format) and the black-box runs that a record can express, for the batch
comparison and the batch benchmark (bench/batch_rate.py)."""
import os
import re
import subprocess

from testkit import cases, messages

LOCATION = re.compile(rb" at " + messages.LOCATION_DIGITS)


def masked(output):
    """The output with the eight digits of each code location hidden."""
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


def records(inputs):
    """The records of the runs of `inputs` (bytes each), as one stream."""
    return b"".join(b"%d\n" % len(data) + data for data in inputs)


def read_number(answers, at):
    end = answers.index(b"\n", at)
    return int(answers[at:end]), end + 1


def answers(stream):
    """(output, exit code) of each answer of the runner's output stream."""
    at, results = 0, []
    while at < len(stream):
        length, at = read_number(stream, at)
        end = at + length
        output, at = stream[at:end], end
        code, at = read_number(stream, at)
        results.append((output, code))
    return results


def run_batch(command, inputs, deadline):
    """Each input as one record through the batch runner `command`: (output,
    exit code) per record. Raises RuntimeError when the runner fails or
    answers another number of records."""
    done = subprocess.run(
        command, input=records(inputs), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=deadline
    )
    if done.returncode != 0:
        raise RuntimeError(f"the batch runner failed with exit code {done.returncode}: {done.stderr!r}")
    results = answers(done.stdout)
    if len(results) != len(inputs):
        raise RuntimeError(f"the batch runner answered {len(results)} records of {len(inputs)}")
    return results
