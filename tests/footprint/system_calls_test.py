#!/usr/bin/env python3
"""Counts the program's reads of standard input and writes to standard output
with strace, for inputs of several sizes read from a file, with the output to
a file and to a pseudo-terminal.

Input from a file costs one read per 128 bytes, plus one read that finds the
end when the program is still waiting for bytes then; a byte 26 in the buffer
ends the input without another read. Output to a file is written once, at
the end; output to a terminal once per output statement.
"""
import os
import re
import sys
import tempfile

from testkit import launch, report, terminal

CALL = re.compile(r"^(read|write)\((\d+),.*\)\s+=\s+(-?\d+)")

CROSSING = b"0 0 2 2\n0 2 2 0\n"  # 16 bytes; the answer is "Yes", CR LF, "1.000,1.000"
APART = b"0 0 1 0\n0 1 1 1\n"  # 16 bytes; the answer is "No", CR LF


def traced_run(args, input_bytes, stdout):
    """The (call, byte count) of each read of descriptor 0 and write to descriptor 1."""
    with tempfile.TemporaryDirectory() as work:
        trace_path = os.path.join(work, "trace")
        command = [args.strace, "-qq", "-e", "trace=read,write", "-e", "signal=none", "-o", trace_path, args.program]
        run = launch.run_program(command, input_bytes, "file", stdout, work, capture_stderr=True)
        with open(trace_path) as f:
            calls = []
            for line in f:
                match = CALL.match(line)
                if match and (match[1], match[2]) in (("read", "0"), ("write", "1")):
                    calls.append((match[1], int(match[3])))
    return run.exit_code, calls


def to_file(args, input_bytes):
    with tempfile.TemporaryFile() as out:
        code, calls = traced_run(args, input_bytes, out)
        out.seek(0)
        return code, calls, out.read()


def to_terminal(args, input_bytes):
    with terminal.PseudoTerminal("default") as device:
        return traced_run(args, input_bytes, device.device)


def ceil_blocks(n):
    return (n + 127) // 128


def file_cases():
    """(what, input, expected read sizes, expected output)."""
    yes = b"Yes\r\n1.000,1.000"
    cases = [("empty input", b"", [0], b"Yes\r\n")]  # four zeros twice: one point, on its own line
    for n in (17, 127, 128, 129, 300):
        # The third line, which the program discards, fills the input to n bytes.
        ended = CROSSING + b"x" * (n - 17) + b"\n"
        unended = CROSSING + b"x" * (n - 16)
        sizes = [min(128, n - 128 * i) for i in range(ceil_blocks(n))]
        cases.append((f"{n} bytes, the last line ends at the last byte", ended, sizes, yes))
        cases.append((f"{n} bytes, the last line has no end", unended, sizes + [0], yes))
    cases.append(("300 bytes with a byte 26 after the second line", CROSSING + b"\x1a" + b"x" * 283, [128], yes))
    cases.append(("no common point", APART + b"\n", [17], b"No\r\n"))
    return cases


def main():
    args = report.required_options("program", "strace")
    failures = []

    for what, data, read_sizes, answer in file_cases():
        code, calls, output = to_file(args, data)
        reads = [count for call, count in calls if call == "read"]
        writes = [count for call, count in calls if call == "write"]
        if code != 0 or output != answer:
            failures.append(f"{what}: exit code {code}, output {output!r}, expected {answer!r}")
        if reads != read_sizes:
            failures.append(f"{what}: reads returned {reads}, expected {read_sizes}")
        if writes != [len(answer)]:
            failures.append(f"{what}: writes of {writes} bytes, expected one of {len(answer)}")

    for what, data, write_sizes in (
        ("crossing on a terminal", CROSSING + b"\n", [5, 11]),
        ("no common point on a terminal", APART + b"\n", [4]),
    ):
        code, calls = to_terminal(args, data)
        writes = [count for call, count in calls if call == "write"]
        if code != 0 or writes != write_sizes:
            failures.append(f"{what}: exit code {code}, writes of {writes} bytes, expected {write_sizes}")

    return report.conclude(failures, f"{len(failures)} failures")


if __name__ == "__main__":
    sys.exit(main())
