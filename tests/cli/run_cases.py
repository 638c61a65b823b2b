#!/usr/bin/env python3
"""Black-box runner: starts the built program once per case with the case's
standard input and checks the exact bytes of its standard output and its
exit code.

A case file is a JSON list of cases:
  name        what the case shows
  stdin       the input bytes (each character a byte: "\\u00e9" is byte 0xE9)
  stdout      the exact output; {LOC} stands for the eight hexadecimal digits
              of a code location, which depend on the build
  exit        the exit code
  line_ends   "both" (default): run as given and again with every LF of the
              input turned into CR LF, expecting the same output;
              "as_given": run only as given
  stdin_from  "pipe" (default), "file", "closed", "open_pipe" (a pipe that
              holds the input and whose writer stays open, read without
              waiting: a read past the input fails with EAGAIN)
  stdout_to   "pipe" (default), "file", "closed", "full" (/dev/full),
              "broken_pipe" (a pipe whose reader has gone)
  file_size_limit
              the largest file, in bytes, that the program may write, as
              `ulimit -f` sets it (POSIX only)
  launch_with an environment the test launcher imposes on the program
              ("output-takes-nothing", "block-fault-signals"); without a
              launcher in the build the case is skipped
  skip_on     an object naming the platforms where the case cannot be set
              up, each with the reason: {"win32": "why"}
Any of stdout and exit may instead be an object keyed by platform
("native", "win32", ...) with a "default" entry.
"""
import argparse
import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import threading

DEADLINE = 60  # seconds a case may run


def by_platform(value, platform):
    if isinstance(value, dict):
        return value.get(platform, value.get("default"))
    return value


def to_bytes(text):
    return text.encode("latin-1")


def output_pattern(expected):
    parts = [re.escape(to_bytes(piece)) for piece in expected.split("{LOC}")]
    return re.compile(b"[0-9A-F]{8}".join(parts) + b"\\Z", re.S)


def run_program(command, stdin_bytes, stdin_from, stdout_to, workdir, file_size_limit=None):
    """Returns (stdout bytes, exit code)."""
    stdin_arg, stdout_arg, pass_fds, closers = subprocess.PIPE, subprocess.PIPE, (), []
    out_path = os.path.join(workdir, "stdout")
    if stdin_from == "file":
        in_path = os.path.join(workdir, "stdin")
        with open(in_path, "wb") as f:
            f.write(stdin_bytes)
        stdin_arg = open(in_path, "rb")
        closers.append(stdin_arg)
    elif stdin_from == "closed":
        stdin_arg = None
    elif stdin_from == "open_pipe":
        reader, writer = os.pipe()
        os.write(writer, stdin_bytes)
        os.set_blocking(reader, False)
        stdin_arg = reader
        closers += [os.fdopen(reader, "rb"), os.fdopen(writer, "wb")]
    if stdout_to == "file":
        stdout_arg = open(out_path, "wb")
        closers.append(stdout_arg)
    elif stdout_to == "full":
        stdout_arg = open("/dev/full", "wb")
        closers.append(stdout_arg)
    elif stdout_to == "closed":
        stdout_arg = None
    elif stdout_to == "broken_pipe":
        reader, writer = os.pipe()
        os.close(reader)
        stdout_arg = writer
        closers.append(os.fdopen(writer, "wb"))

    def prepare_child():
        # A descriptor that is not open must reach the program as missing.
        if stdin_from == "closed":
            os.close(0)
        if stdout_to == "closed":
            os.close(1)
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

    needs_preparing = stdin_from == "closed" or stdout_to == "closed" or file_size_limit is not None
    proc = subprocess.Popen(
        command,
        stdin=stdin_arg if stdin_from != "closed" else subprocess.DEVNULL,
        stdout=stdout_arg if stdout_to != "closed" else subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        preexec_fn=prepare_child if needs_preparing else None,
    )
    # A program that never ends is killed, and fails its case with the exit
    # code of the kill.
    deadline = threading.Timer(DEADLINE, proc.kill)
    deadline.start()
    out = b""
    if stdin_from == "pipe":
        try:
            proc.stdin.write(stdin_bytes)
        except BrokenPipeError:
            pass
        proc.stdin.close()
    if stdout_to == "pipe":
        out = proc.stdout.read()
        proc.stdout.close()
    code = proc.wait()
    deadline.cancel()
    for c in closers:
        c.close()
    if stdout_to == "file":
        with open(out_path, "rb") as f:
            out = f.read()
    return out, code


def variants(case):
    yield "", case["stdin"]
    if case.get("line_ends", "both") == "both" and "\n" in case["stdin"]:
        yield " [CR LF]", case["stdin"].replace("\r\n", "\n").replace("\n", "\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="", help="command that runs the program, ';'-separated")
    parser.add_argument("--platform", default="native")
    parser.add_argument("--launcher", default="", help="the test launcher, where the build has one")
    parser.add_argument("case_files", nargs="+")
    args = parser.parse_args()
    command = [c for c in args.emulator.split(";") if c] + [args.program]

    passed = failed = skipped = 0
    with tempfile.TemporaryDirectory() as workdir:
        for path in args.case_files:
            with open(path, encoding="utf-8") as f:
                cases = json.load(f)
            for case in cases:
                reason = case.get("skip_on", {}).get(args.platform)
                if reason is not None:
                    skipped += 1
                    print(f"SKIP {os.path.basename(path)}: {case['name']} ({args.platform}: {reason})")
                    continue
                launch = []
                if "launch_with" in case:
                    if not args.launcher:
                        skipped += 1
                        print(f"SKIP {os.path.basename(path)}: {case['name']} (no launcher in this build)")
                        continue
                    launch = [args.launcher, case["launch_with"]]
                expected_out = by_platform(case["stdout"], args.platform)
                expected_exit = by_platform(case["exit"], args.platform)
                pattern = output_pattern(expected_out)
                for label, stdin_text in variants(case):
                    out, code = run_program(launch + command, to_bytes(stdin_text), case.get("stdin_from", "pipe"),
                                            case.get("stdout_to", "pipe"), workdir, case.get("file_size_limit"))
                    if pattern.match(out) and code == expected_exit:
                        passed += 1
                        continue
                    failed += 1
                    print(f"FAIL {os.path.basename(path)}: {case['name']}{label}")
                    print(f"  expected exit {expected_exit}, output {to_bytes(expected_out)!r}")
                    print(f"  got      exit {code}, output {out!r}")
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
