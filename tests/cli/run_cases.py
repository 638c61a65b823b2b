#!/usr/bin/env python3
"""Case runner: starts a built program once per case (through the target's
emulator) and checks the exact bytes of its standard output, its exit code,
and where asked the trace on standard error and the place of the reported
code location. The whole program's cases are in tests/cli/cases, the
scenario programs' (test-only programs built on the runtime) in
tests/scenarios/cases.

A case file is a JSON list of cases:
  name        what the case shows
  program     the scenario program that runs, by its name (as given to
              --test-program); without it, the program given as --program
  args        the program's arguments (default: none)
  stdin       the input bytes (each character a byte: "\\u00e9" is byte 0xE9);
              without it, standard input is /dev/null
  stdout      the exact output; {LOC} stands for the eight hexadecimal digits
              of a code location, which depend on the build
  stderr      the exact bytes on standard error (not checked when absent)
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
              ("output-takes-nothing", "close-fails-eio", "descriptor-limit=3",
              ...), or several separated by commas; tests/launcher/launcher.cpp
              lists them. Without a launcher in the build the case is skipped
  location    where the first {LOC} of the output must point (checked where
              --addr2line is given), or a list of such rules, one for each
              {LOC} in turn; a rule is one of:
              {"rule": "line", "file": F, "marker": M}: on the source line of
                F (relative to the source tree) that carries the text M; with
                "occurrence": N, only on the N-th such line (0 for the first);
                without "marker", anywhere in F
              {"rule": "after", "file": F, "marker": M}: the return address of
                a call on that line: location - 1 is on it, the location
                itself still in F ("occurrence" and "marker" as for "line")
              {"rule": "in", "function": NAME}: inside the function NAME
              with "line" or "in", "instruction": MNEMONIC asks more: on x86
                the instruction at the location starts with MNEMONIC (the
                faulting instruction itself, not a later one); an object
                {"x86": M, "s390x": M} names the instruction of each
                processor family whose code the case writes out
              {"rule": "extended", "function": NAME, "instruction": MNEMONIC,
                "calling_file": F}: an extended operation's fault: with the x87
                form as "in"; with the software form the call of the
                operation, in F (the optimizer may merge the calls of several
                lines into one)
  x86_only    true: the case runs only where the program runs on an x86
              processor
  divide_traps
              true: the case runs only where an integer division by zero
              faults (x86, IBM Z); elsewhere the processor gives a result
  emulator_cannot
              the reason why the case cannot run under an emulator: the
              emulator itself cannot survive the environment (it is skipped
              there, with that reason); an object {"qemu-arm": "why"} names
              the emulators, by their command without "-static", that cannot.
              Where the machine runs every program under an emulator
              (SEGMENTS_MACHINE_EMULATOR), the launcher runs under it too, and
              the cases of a system-call filter are skipped there
  static_only true: the case runs only where the program is linked
              statically; a dynamic loader would meet the launcher's
              environment (a failing close, a descriptor limit) first
  x87_code    true: the case runs x87 instructions of its own under the
              control word that start-up loads; skipped where the build's
              extended arithmetic is the software form, which loads nothing
              into the x87
  x87_fault   true: the case needs the x87 itself to raise an
              exception; skipped where the x87 is emulated (the win32 tests
              in a virtual machine under full emulation, the i386 ones
              under qemu-user) and the build computes on it
  x87_fault_address
              true: the case locates an x87 fault by the faulting
              instruction that the x87 records; skipped where the x87 is
              emulated, as for x87_fault
  skip_on     an object naming the platforms (or targets, where a target
              shares its platform's numbers but not all its behaviour) where
              the case cannot be set up or shown, each with the reason:
              {"win32": "why"}
Any of stdout and exit may instead be an object keyed by platform
("native", "win32", ...) with a "default" entry.

--case TEXT runs only the cases whose name contains TEXT (repeat it for
several); SEGMENTS_CASE=TEXT does the same for a run that CTest starts. A
filter that matches no case of the files given fails, so that a mistyped
name is never a pass.
"""
import argparse
import os
import sys
import tempfile

from testkit import cases, elf, launch, locations, messages, platforms

# The win32 tests may run in a virtual machine under full emulation
# (SEGMENTS_VM_ACCEL=tcg), and the i386 ones under qemu-user, whose emulated
# x87 is not the processor's: what it does not reproduce, by the marker of
# the cases that need it.
EMULATED_X87_LIMITS = {
    "x87_fault": "the emulated x87 does not raise an unmasked exception at the next x87 "
    "instruction as the processor does, so the fault never comes",
    "x87_fault_address": "the emulated x87 does not record the address of the faulting x87 "
    "instruction, which the system reports as the fault's location",
}


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="", help="the program of the cases that name none")
    parser.add_argument("--test-program", action="append", default=[], help="name=path of a built scenario program")
    parser.add_argument("--emulator", default="", help="command that runs a program, ';'-separated")
    parser.add_argument("--platform", default="native")
    parser.add_argument("--target", default="", help="the build's target, when its limits differ from the platform's")
    parser.add_argument("--launcher", default="", help="the test launcher, where the build has one")
    parser.add_argument("--x86", default="OFF", help="ON when the programs run on an x86 processor")
    parser.add_argument("--static", default="OFF", help="ON when the programs are linked statically")
    parser.add_argument("--extended-form", default="native", help="native (x87) or soft (the emulation)")
    parser.add_argument("--addr2line", default="", help="checks the cases' locations, where given")
    parser.add_argument("--objdump", default="")
    parser.add_argument("--source-dir", default="")
    parser.add_argument(
        "--case",
        action="append",
        default=[os.environ["SEGMENTS_CASE"]] if os.environ.get("SEGMENTS_CASE") else [],
        help="runs only the cases whose name contains this text (default: SEGMENTS_CASE)",
    )
    parser.add_argument("case_files", nargs="+")
    return parser.parse_args()


class Runner:
    def __init__(self, args):
        self.args = args
        self.programs = dict(item.split("=", 1) for item in args.test_program)
        self.x86 = platforms.is_on(args.x86)
        self.static = platforms.is_on(args.static)
        self.resolver = locations.Resolver(args.addr2line, args.source_dir, args.objdump) if args.addr2line else None
        self.passed = self.failed = self.skipped = self.chosen = 0

    def chooses(self, case):
        """Whether the --case filter, if any, picks this case."""
        return not self.args.case or any(text in case["name"] for text in self.args.case)

    def skip_reason(self, case):
        """Why the case cannot run in this build, or None."""
        args = self.args
        skip = platforms.skip_reason(case.get("skip_on", {}), args.target, args.platform)
        if skip is not None:
            return f"{skip[0]}: {skip[1]}"
        if case.get("x86_only") and not self.x86:
            return "the programs do not run on an x86 processor here"
        if case.get("divide_traps") and elf.family(self.command(case)[1]) not in elf.INTEGER_DIVIDE_TRAPS:
            return "this processor gives a result for an integer division by zero, not a fault"
        emulator = launch.emulator_name(args.emulator)
        cannot = case.get("emulator_cannot") if emulator else None
        reason = cannot if isinstance(cannot, str) else (cannot or {}).get(emulator)
        if reason:
            return f"under {emulator}: {reason}"
        if os.environ.get(launch.MACHINE_EMULATOR_VARIABLE) and "launch_with" in case:
            if launch.FILTER_ENVIRONMENTS & set(case["launch_with"].split(",")):
                return (
                    f"under {emulator}: the launcher runs under it too, and it refuses the "
                    "system-call filter of the program it runs (prctl answers EINVAL)"
                )
        if case.get("static_only") and not self.static:
            return "the program is not linked statically: its dynamic loader meets the environment first"
        if case.get("x87_code") and args.extended_form != "native":
            return "the extended arithmetic is the software form: start-up loads no control word into the x87"
        if args.extended_form == "native":
            # qemu-user (qemu-i386 where the kernel refuses 32-bit programs)
            # emulates the x87 as the test machine's full emulation does.
            emulation = "full emulation" if os.environ.get("SEGMENTS_VM_ACCEL") == "tcg" else None
            if launch.split_emulator(args.emulator) and args.platform != "win32":
                emulation = "qemu-user"
            for marker, limit in EMULATED_X87_LIMITS.items():
                if emulation and case.get(marker):
                    return f"{emulation}: {limit}"
        if "launch_with" in case and not args.launcher:
            return "no launcher in this build"
        return None

    def command(self, case):
        launch_with = [self.args.launcher, case["launch_with"]] if "launch_with" in case else []
        program = self.programs[case["program"]] if "program" in case else self.args.program
        return launch_with + launch.split_emulator(self.args.emulator) + [program] + case.get("args", []), program

    def problems(self, case, program, outcome):
        """What differs from the case's expectations in one run's Outcome."""
        expected_out = platforms.for_platform(case["stdout"], self.args.platform)
        expected_exit = platforms.for_platform(case["exit"], self.args.platform)
        found = []
        match = messages.expected_output(expected_out).match(outcome.stdout)
        if not match or outcome.exit_code != expected_exit:
            found.append(f"expected exit {expected_exit}, output {cases.to_bytes(expected_out)!r}")
            found.append(f"got      exit {outcome.exit_code}, output {outcome.stdout!r}")
        if "stderr" in case and outcome.stderr != cases.to_bytes(case["stderr"]):
            found.append(f"trace {outcome.stderr!r}, expected {cases.to_bytes(case['stderr'])!r}")
        if match and "location" in case and self.resolver:
            rules = case["location"] if isinstance(case["location"], list) else [case["location"]]
            for digits, rule in zip(match.groups(), rules):
                why = self.resolver.check(
                    program, int(digits, 16), rule, self.x86, self.args.extended_form, self.args.platform
                )
                if why:
                    found.append(why)
        return found

    def run_file(self, path, workdir):
        file_name = os.path.basename(path)
        for case in cases.load_cases(path):
            if not self.chooses(case):
                continue
            self.chosen += 1
            reason = self.skip_reason(case)
            if reason is not None:
                self.skipped += 1
                print(f"SKIP {file_name}: {case['name']} ({reason})")
                continue
            command, program = self.command(case)
            for label, stdin_text in cases.input_variants(case):
                outcome = launch.run_program(
                    command,
                    cases.to_bytes(stdin_text),
                    case.get("stdin_from", "pipe" if "stdin" in case else "null"),
                    case.get("stdout_to", "pipe"),
                    workdir,
                    case.get("file_size_limit"),
                    capture_stderr="stderr" in case,
                )
                found = self.problems(case, program, outcome)
                if not found:
                    self.passed += 1
                    continue
                self.failed += 1
                print(f"FAIL {file_name}: {case['name']}{label}")
                for problem in found:
                    print(f"  {problem}")


def main():
    args = parse_arguments()
    runner = Runner(args)
    with tempfile.TemporaryDirectory() as workdir:
        for path in args.case_files:
            runner.run_file(path, workdir)
    if args.case and not runner.chosen:
        print(f"FAIL no case of {', '.join(args.case_files)} has a name containing {' or '.join(map(repr, args.case))}")
        return 1
    skipped = f", {runner.skipped} skipped" if runner.skipped else ""
    print(f"{runner.passed} passed, {runner.failed} failed{skipped}")
    return 1 if runner.failed else 0


if __name__ == "__main__":
    sys.exit(main())
