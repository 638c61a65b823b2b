#!/usr/bin/env python3
"""Runs the whole-program case files on one processor model of qemu-user.

  run_on_oldest.py --emulator qemu-s390x --cpu z196-base -- <run_cases.py arguments>

qemu-s390x can't offer some facilities of an IBM Z model, which it does not
emulate (the cryptographic functions of the message-security assist,
decimal and hexadecimal floating point and a few more), and refuses the
model until they are turned off. The program's code uses none of them, so
each one that qemu names is turned off here, and the model keeps every
instruction the compiler emits for it. Any other refusal ends the test.
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

RUN_CASES = Path(__file__).resolve().parents[1] / "cli" / "run_cases.py"
UNAVAILABLE = re.compile(r"Some features requested in the CPU model are not available in the configuration: (.*)")


def cpu_option(emulator, cpu):
    """The -cpu value that this qemu accepts for the model `cpu`."""
    # qemu checks the model before it reads the program, so any file will do.
    probe = subprocess.run([emulator, "-cpu", cpu, os.devnull], capture_output=True, text=True)
    match = UNAVAILABLE.search(probe.stderr)
    if not match:
        return cpu
    return cpu + "".join(f",{feature}=off" for feature in match.group(1).split())


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--cpu", required=True)
    parser.add_argument("run_cases", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    rest = args.run_cases[1:] if args.run_cases[:1] == ["--"] else args.run_cases
    option = cpu_option(args.emulator, args.cpu)
    print(f"on {args.emulator} -cpu {option}", flush=True)
    command = [sys.executable, str(RUN_CASES), "--emulator", f"{args.emulator};-cpu;{option}", *rest]
    return subprocess.run(command).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
