#!/usr/bin/env python3
"""Runs the test-only programs built on the runtime and checks, for each
case, the exact bytes of standard output, the trace on standard error where
one is expected, the exit code, and where the reported code location points.

Expected output may contain {LOC}, eight upper-case hexadecimal digits. A
location check resolves that location in the program with addr2line:
  ("line", file, marker)    the location is on the source line of `file`
                            that carries `marker`
  ("after", file, marker)   the location is the return address of a call on
                            that line: location - 1 is on it
  ("in", function, mnemonic) the location is inside `function`; on x86 the
                            instruction there starts with `mnemonic` (the
                            faulting instruction itself, not a later one)
  ("extended", function, mnemonic)
                            an extended operation's fault: with the x87 form
                            as "in" (the faulting instruction); with the
                            software form the call of the operation, in
                            extended_fault.cpp (the optimizer may merge the
                            calls of several lines into one)
Without addr2line the location checks are skipped.

A case with "launch_with" runs the program through the test launcher in
that environment ("block-fault-signals"); without a launcher in the build
it is skipped.

An exit code that depends on the platform (the OS's own error numbers) is an
object keyed by platform with a "default" entry; "skip_on" names the
platforms (or targets, where a target shares its platform's numbers but not
all its behaviour) where a case cannot be set up or shown, each with the
reason.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

NULL_WRITE = ("line", "tests/programs/scenario.cpp", "fault: null write")
MESSAGE = "Runtime error {} at {{LOC}}\0\r\n"


def message(number):
    return MESSAGE.format(f"{number:>3}")


CASES = [
    # Processor faults after a verdict waits in the buffer: the verdict comes first.
    dict(name="null write, standard output a file", program="processor_fault", args=["null-write"],
         stdout_to="file", stdout="Yes\r\n" + message(216), exit=216, location=NULL_WRITE),
    dict(name="null write, standard output a pipe", program="processor_fault", args=["null-write"],
         stdout="Yes\r\n" + message(216), exit=216, location=NULL_WRITE),
    dict(name="integer division by zero", program="processor_fault", args=["integer-divide"], x86=True,
         stdout="Yes\r\n" + message(200), exit=200,
         location=("line", "tests/programs/scenario.cpp", "fault: integer divide")),
    dict(name="recursion without end: stack overflow caught on the alternate stack", program="processor_fault",
         args=["stack-overflow"], stdout="Yes\r\n" + message(202), exit=202, location=("in", "NextLevel", None),
         skip_on={"win64": "Wine limitation: 64-bit Wine raises the overflow two pages above the end of the stack, "
                           "ignoring the stack guarantee that the program asks for, and ends the process with exit "
                           "code 1 when its own search for a handler runs out of that room, before any handler runs"}),
    dict(name="no fault: the verdict alone", program="processor_fault", args=["none"], stdout="Yes\r\n", exit=0),
    # A parent may start the program with the fault signals blocked.
    dict(name="null write with the fault signals blocked at start", program="processor_fault", args=["null-write"],
         launch_with="block-fault-signals", stdout="Yes\r\n" + message(216), exit=216, location=NULL_WRITE),
    dict(name="integer division by zero with the fault signals blocked at start", program="processor_fault",
         args=["integer-divide"], x86=True, launch_with="block-fault-signals", stdout="Yes\r\n" + message(200),
         exit=200),

    # A pending I/O code at CheckIo: its low 8 bits, never 0, reported just after the call.
    dict(name="code 106 after a waiting verdict", program="pending_code", args=["106"], stdout_to="file",
         stdout="Yes\r\n" + message(106), exit=106,
         location=("after", "tests/programs/pending_code.cpp", "check: pending code")),
    dict(name="code 995 gives 227", program="pending_code", args=["995"], stdout="Yes\r\n" + message(227), exit=227),
    dict(name="code 512 has low bits 0 and gives 255", program="pending_code", args=["512"],
         stdout="Yes\r\n" + message(255), exit=255),
    dict(name="one digit stands after three blanks", program="pending_code", args=["0x10007"],
         stdout="Yes\r\nRuntime error   7 at {LOC}\0\r\n", exit=7),
    dict(name="two digits stand after two blanks", program="pending_code", args=["42"],
         stdout="Yes\r\nRuntime error  42 at {LOC}\0\r\n", exit=42),
    dict(name="no pending code: a normal end", program="pending_code", args=["0"], stdout="Yes\r\n", exit=0),

    # The x87 control word after start-up, with and without a configuration value.
    dict(name="default word: 1/0 faults with 200", program="extended_fault", args=["default", "1/0"],
         stdout=message(200), exit=200, location=("extended", "extended::x87_form::Divide", "fdiv")),
    dict(name="default word: 0/0 is invalid, 207", program="extended_fault", args=["default", "0/0"],
         stdout=message(207), exit=207, location=("extended", "extended::x87_form::Divide", "fdiv")),
    dict(name="default word: overflow faults with 205", program="extended_fault", args=["default", "overflow"],
         stdout=message(205), exit=205, location=("extended", "extended::x87_form::Multiply", "fmul")),
    dict(name="default word: 2/3 is rounded without a fault", program="extended_fault", args=["default", "2/3"],
         stdout="finite\r\n", exit=0),
    dict(name="default word: underflow gives zero without a fault", program="extended_fault",
         args=["default", "underflow"], stdout="zero\r\n", exit=0),
    dict(name="mask value 0 (0x1300): the inexact 2/3 faults with 207", program="extended_fault", args=["0", "2/3"],
         stdout=message(207), exit=207, location=("extended", "extended::x87_form::Divide", "fdiv")),
    dict(name="mask value 0 (0x1300): underflow faults with 206", program="extended_fault", args=["0", "underflow"],
         stdout=message(206), exit=206, location=("extended", "extended::x87_form::Multiply", "fmul")),
    dict(name="mask value 0x3F (0x133F): 1/0 gives an infinity", program="extended_fault", args=["0x3F", "1/0"],
         stdout="infinity\r\n", exit=0),
    dict(name="mask value 0x3F (0x133F): 0/0 gives a NaN", program="extended_fault", args=["0x3F", "0/0"],
         stdout="nan\r\n", exit=0),
    dict(name="mask value 0x3F (0x133F): overflow gives an infinity", program="extended_fault",
         args=["0x3F", "overflow"], stdout="infinity\r\n", exit=0),
    dict(name="mask value 0xFFFF counts with its low 6 bits only", program="extended_fault", args=["0xFFFF", "1/0"],
         stdout="infinity\r\n", exit=0),
    dict(name="mask value 0x15 replaces the masks: zero divide masked", program="extended_fault",
         args=["0x15", "1/0"], stdout="infinity\r\n", exit=0),
    dict(name="mask value 0x15 replaces the masks: precision unmasked", program="extended_fault",
         args=["0x15", "2/3"], stdout=message(207), exit=207),

    # Units: initialised in order, finalised in reverse, each at most once.
    dict(name="units in order, finalised in reverse; finalisation writes out late output", program="unit_order",
         args=["none"], stdout_to="file", stdout="main\r\nlate\r\n", stderr="i0 i2 i3 f3 f2 f0 ", exit=0),
    dict(name="fault in a finalise procedure: message, then the units not yet finalised", program="unit_order",
         args=["final"], stdout_to="file", stdout="main\r\nlate\r\n" + message(216),
         stderr="i0 i2 i3 f3 f2 f0 ", exit=216, location=NULL_WRITE),
    dict(name="fault in an initialise procedure: the units whose initialisation began", program="unit_order",
         args=["init"], stdout_to="file", stdout=message(216), stderr="i0 i2 f2 f0 ", exit=216,
         location=NULL_WRITE),

    # Output still waiting when the units are finalised.
    dict(name="late output follows the message", program="late_output", args=["error"], stdout_to="file",
         stdout="Runtime error 203 at 00ABCDEF\0\r\nlate", exit=203),
    dict(name="late output lost after an error: the error keeps its number", program="late_output",
         args=["error"], stdout_to="broken_pipe", stdout="", exit=203),
    dict(name="late output of a normal run", program="late_output", args=["none"], stdout_to="file",
         stdout="late", exit=0),
    dict(name="late output lost on a pipe without reader: EPIPE ends the run", program="late_output",
         args=["none"], stdout_to="broken_pipe", stdout="", exit={"default": 32, "win32": 233}),
    dict(name="late output lost on a full device: ENOSPC ends the run", program="late_output", args=["none"],
         stdout_to="full", stdout="", exit={"default": 28, "win32": 112}),
    # A failing last write's code goes straight to the run-time error, which keeps its low 8 bits.
    dict(name="last write fails with code 1784: error 248", program="late_output", args=["final-write-fails", "1784"],
         stdout_to="file", stdout=message(248), exit=248),
    dict(name="last write fails with code 0x1FF: error 255", program="late_output",
         args=["final-write-fails", "0x1FF"], stdout_to="file", stdout=message(255), exit=255),
    dict(name="last write fails with code 0x100: low bits 0 give 255", program="late_output",
         args=["final-write-fails", "0x100"], stdout_to="file", stdout=message(255), exit=255),
]


def run(command, stdout_to, workdir):
    """Returns (stdout bytes, stderr bytes, exit code)."""
    out_path = os.path.join(workdir, "stdout")
    closers = []
    if stdout_to == "file":
        target = open(out_path, "wb")
        closers.append(target)
    elif stdout_to == "full":
        target = open("/dev/full", "wb")
        closers.append(target)
    elif stdout_to == "broken_pipe":
        reader, writer = os.pipe()
        os.close(reader)
        target = os.fdopen(writer, "wb")
        closers.append(target)
    else:
        target = subprocess.PIPE
    proc = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=target, stderr=subprocess.PIPE, timeout=60)
    for c in closers:
        c.close()
    out = proc.stdout if stdout_to == "pipe" else b""
    if stdout_to == "file":
        with open(out_path, "rb") as f:
            out = f.read()
    return out, proc.stderr, proc.returncode


def output_pattern(expected):
    parts = [re.escape(piece.encode("latin-1")) for piece in expected.split("{LOC}")]
    return re.compile(b"([0-9A-F]{8})".join(parts) + b"\\Z", re.S)


class Locator:
    def __init__(self, addr2line, objdump, source_dir, x86, extended_form):
        self.addr2line, self.objdump, self.source_dir, self.x86 = addr2line, objdump, source_dir, x86
        self.extended_form = extended_form

    def marker_lines(self, relative, marker):
        """The lines that carry `marker` (one per branch of the preprocessor)."""
        with open(os.path.join(self.source_dir, relative), encoding="utf-8") as f:
            lines = {n for n, text in enumerate(f, start=1) if marker in text}
        if not lines:
            raise RuntimeError(f"marker {marker!r} not found in {relative}")
        return lines

    def resolve(self, program, address):
        """(function, file, line) that addr2line gives for `address`."""
        text = subprocess.run([self.addr2line, "-f", "-C", "-e", program, hex(address)],
                              capture_output=True, text=True, check=True).stdout.splitlines()
        function, place = text[0], text[1]
        if re.match(r"Z[NL0-9]", function):
            # The tools of a target whose symbols carry a leading "_" (32-bit
            # Windows) take it off the name from the debug information too,
            # and then cannot demangle what is left.
            function = subprocess.run(["c++filt", "_" + function], capture_output=True, text=True,
                                      check=True).stdout.strip()
        path, _, line = place.rpartition(":")
        line = line.split(" ")[0]
        return function, os.path.realpath(path), int(line) if line.isdigit() else 0

    def first_instruction(self, program, address):
        text = subprocess.run([self.objdump, "-d", "--no-show-raw-insn", f"--start-address={hex(address)}",
                               f"--stop-address={hex(address + 16)}", program],
                              capture_output=True, text=True, check=True).stdout
        for row in text.splitlines():
            match = re.match(r"\s*([0-9a-f]+):\s+(\S+)", row)
            if match and int(match.group(1), 16) == address:
                return match.group(2)
        return ""

    def check(self, program, location, rule):
        """An empty string when the location satisfies the rule, else why not."""
        kind = rule[0]
        if kind == "extended":
            if self.extended_form != "soft":
                return self.check(program, location, ("in", rule[1], rule[2]))
            want_path = os.path.realpath(os.path.join(self.source_dir, "tests/programs/extended_fault.cpp"))
            _, path, _ = self.resolve(program, location)
            return "" if path == want_path else f"{hex(location)} resolves to {path}, not the calling file"
        if kind in ("line", "after"):
            relative, marker = rule[1], rule[2]
            want_path = os.path.realpath(os.path.join(self.source_dir, relative))
            want_lines = self.marker_lines(relative, marker)
            asked = location - 1 if kind == "after" else location
            _, path, line = self.resolve(program, asked)
            if path != want_path or line not in want_lines:
                return f"{hex(asked)} resolves to {path}:{line}, not {relative} line {sorted(want_lines)}"
            if kind == "after" and self.resolve(program, location)[1] != want_path:
                return f"{hex(location)} lies outside {relative}"
            return ""
        function, mnemonic = rule[1], rule[2]
        found = self.resolve(program, location)[0]
        if function not in found:
            return f"{hex(location)} lies in {found}, not in {function}"
        if mnemonic and self.x86 and self.objdump:
            instruction = self.first_instruction(program, location)
            if not instruction.startswith(mnemonic):
                return f"the instruction at {hex(location)} is {instruction!r}, not {mnemonic}"
        return ""


# The win32 tests may run in a virtual machine under full emulation
# (SEGMENTS_VM_ACCEL=tcg), whose emulated x87 unit is not the processor's.
EMULATED_X87_LIMIT = ("the emulated x87 unit does not raise an unmasked exception at the next x87 "
                      "instruction as the processor does, so the fault never comes")


def emulated_x87_fault(case, extended_form):
    """A case that needs the x87 unit itself to raise an exception, where that unit is emulated."""
    return (os.environ.get("SEGMENTS_VM_ACCEL") == "tcg" and extended_form == "native"
            and case["program"] == "extended_fault" and case["exit"] != 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", action="append", default=[], help="name=path of a built test program")
    parser.add_argument("--emulator", default="", help="command that runs a program, ';'-separated")
    parser.add_argument("--x86", default="OFF", help="ON when the programs run on an x86 processor")
    parser.add_argument("--addr2line", default="")
    parser.add_argument("--objdump", default="")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--extended-form", default="native", help="native (x87) or soft (the emulation)")
    parser.add_argument("--platform", default="native")
    parser.add_argument("--target", default="", help="the build's target, when its limits differ from the platform's")
    parser.add_argument("--launcher", default="", help="the test launcher, where the build has one")
    args = parser.parse_args()
    programs = dict(item.split("=", 1) for item in args.program)
    emulator = [c for c in args.emulator.split(";") if c]
    x86 = args.x86.upper() in ("ON", "1", "TRUE", "YES")
    locator = (Locator(args.addr2line, args.objdump, args.source_dir, x86, args.extended_form)
               if args.addr2line else None)

    passed = failed = skipped = 0
    with tempfile.TemporaryDirectory() as workdir:
        for case in CASES:
            if case.get("x86") and not x86:
                skipped += 1
                continue
            where = next((w for w in (args.target, args.platform) if w in case.get("skip_on", {})), None)
            if where is not None:
                skipped += 1
                print(f"SKIP {case['name']} ({where}: {case['skip_on'][where]})")
                continue
            if emulated_x87_fault(case, args.extended_form):
                skipped += 1
                print(f"SKIP {case['name']} (full emulation: {EMULATED_X87_LIMIT})")
                continue
            launch = []
            if "launch_with" in case:
                if not args.launcher:
                    skipped += 1
                    print(f"SKIP {case['name']} (no launcher in this build)")
                    continue
                launch = [args.launcher, case["launch_with"]]
            expected_exit = case["exit"]
            if isinstance(expected_exit, dict):
                expected_exit = expected_exit.get(args.platform, expected_exit["default"])
            program = programs[case["program"]]
            out, err, code = run(launch + emulator + [program] + case["args"], case.get("stdout_to", "pipe"), workdir)
            problems = []
            match = output_pattern(case["stdout"]).match(out)
            if not match:
                problems.append(f"output {out!r}, expected {case['stdout'].encode('latin-1')!r}")
            if code != expected_exit:
                problems.append(f"exit code {code}, expected {expected_exit}")
            if "stderr" in case and err != case["stderr"].encode("latin-1"):
                problems.append(f"trace {err!r}, expected {case['stderr']!r}")
            if match and "location" in case and locator:
                why = locator.check(program, int(match.group(1), 16), case["location"])
                if why:
                    problems.append(why)
            if problems:
                failed += 1
                print(f"FAIL {case['name']} ({case['program']} {' '.join(case['args'])})")
                for p in problems:
                    print(f"  {p}")
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
