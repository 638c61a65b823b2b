#!/usr/bin/env python3
"""Makes the program fail at each check of its main flow that a run can reach
deterministically, and resolves the reported location with addr2line.

A check reports the location just after its call: location - 1 must lie on
the line of that CheckIo() call in app/main_flow.cpp, and the location itself
in the same file. Runs that fail at the same check report the same location;
different checks report different ones.

When standard output is closed or has no reader, the message is lost on its
way out. On x86-64 Linux the script then follows the program's system calls
(ptrace) and reads the bytes of every write it attempts on descriptor 1;
where that is not possible those runs are skipped.

The check after the crossing point is not covered: its write fails only
when a character device accepts the Yes statement and then refuses the next
write, which no device does on demand.
"""
import argparse
import ctypes
import os
import platform
import struct
import sys
import tempfile

from testkit import launch, locations, messages, platforms, report

LINE_ONE_MALFORMED = b"0 0 x 2\n0 2 2 0\n\n"

# (what, stdin, stdin_from, stdout_to, exit code, where: a CheckIo of the
# main flow counted from 0, or "finalisation" for output that could not be
# written out when the units were finalised). An exit code that depends on
# the platform is an object keyed by platform; a run that a platform cannot
# set up has None there.
RUNS = [
    ("malformed value on line one", LINE_ONE_MALFORMED, "pipe", "file", 106, 0),
    ("closed standard input", b"", "closed", "file", platforms.OS_FAILURE["closed_input"], 0),
    ("malformed value on line two", b"0 0 2 2\n0 x 2 0\n\n", "pipe", "file", 106, 1),
    ("closed standard output, No", b"0 0 1 0\n0 1 1 1\n\n", "pipe", "closed", 105, 2),
    ("closed standard output, Yes without a point", b"0 0 4 0\n2 0 6 0\n\n", "pipe", "closed", 105, 3),
    ("closed standard output, Yes with a point", b"0 0 2 2\n0 2 2 0\n\n", "pipe", "closed", 105, 3),
    # A read that fails with EAGAIN: a non-blocking POSIX descriptor.
    (
        "input that ends without its last line",
        b"0 0 1 0\n0 1 1 1\n",
        "open_pipe",
        "file",
        platforms.OS_FAILURE["input_would_block"],
        5,
    ),
    ("closed standard output, malformed value on line one", LINE_ONE_MALFORMED, "pipe", "closed", 106, 0),
    (
        "a pipe without a reader: the verdict is lost at the end",
        b"0 0 2 2\n0 2 2 0\n\n",
        "pipe",
        "broken_pipe",
        platforms.OS_FAILURE["broken_pipe"],
        "finalisation",
    ),
]


class Tracer:
    """Runs a program under ptrace and collects the bytes of each write(1, ...)
    it attempts, whether or not the write succeeds. x86-64 Linux only, for
    64-bit programs and 32-bit x86 ones."""

    TRACEME, PEEKDATA, GETREGS, SYSCALL, SETOPTIONS = 0, 2, 12, 24, 0x4200
    TRACESYSGOOD, EXITKILL = 0x1, 0x100000
    # A 64-bit tracer sees the 64-bit registers of either kind of program;
    # the code segment tells which calls the program makes: (write's number,
    # the registers of its descriptor, buffer and count).
    CALLS_BY_CODE_SEGMENT = {
        0x33: (1, "rdi", "rsi", "rdx"),  # 64-bit code
        0x23: (4, "rbx", "rcx", "rdx"),  # 32-bit code, whose calls are the i386 ones
    }
    REGISTERS = (
        "r15 r14 r13 r12 rbp rbx r11 r10 r9 r8 rax rcx rdx rsi rdi orig_rax rip cs eflags rsp ss "
        "fs_base gs_base ds es fs gs"
    ).split()

    class Registers(ctypes.Structure):
        pass

    def __init__(self):
        self.Registers._fields_ = [(name, ctypes.c_ulonglong) for name in self.REGISTERS]
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.ptrace.restype = ctypes.c_long
        self.libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]

    @staticmethod
    def available():
        return sys.platform.startswith("linux") and platform.machine() == "x86_64"

    def ptrace(self, request, pid, address=None, data=None):
        return self.libc.ptrace(request, pid, address, data)

    def peek(self, pid, address, count):
        data = b""
        for offset in range(0, count, 8):
            word = self.ptrace(self.PEEKDATA, pid, ctypes.c_void_p(address + offset))
            data += struct.pack("<q", word)
        return data[:count]

    def run(self, command, stdin_bytes, stdin_from, stdout_to, workdir):
        """Returns (bytes attempted on descriptor 1, exit code), or None when
        the system does not let this process follow its child."""
        with launch.StandardDescriptors(stdin_from, stdout_to, stdin_bytes, workdir) as descriptors:
            proc = descriptors.start(command, before_exec=self.trace_me)
            if proc.stdin is not None:
                # The program waits at its start: the input fits in the pipe.
                proc.stdin.write(stdin_bytes)
                proc.stdin.close()
            try:
                return self.follow(proc.pid)
            finally:
                proc.returncode = -1  # reaped here, not by subprocess

    def written_to_output(self, child, registers):
        """The bytes of a write to descriptor 1 that the stopped child is entering, else b""."""
        calls = self.CALLS_BY_CODE_SEGMENT.get(registers.cs)
        if calls is None:
            raise RuntimeError(f"a program running in code segment {registers.cs:#x}: which system calls?")
        write, descriptor, buffer, count = calls
        if registers.orig_rax != write or getattr(registers, descriptor) != 1:
            return b""
        return self.peek(child, getattr(registers, buffer), getattr(registers, count))

    def trace_me(self):
        if self.ptrace(self.TRACEME, 0) != 0:
            os._exit(126)

    def follow(self, child):
        attempted = b""
        _, status = os.waitpid(child, 0)
        if os.WIFEXITED(status):
            return None  # never stopped at its start: not traced
        self.ptrace(self.SETOPTIONS, child, None, ctypes.c_void_p(self.TRACESYSGOOD | self.EXITKILL))
        entering, signal = True, 0
        while True:
            self.ptrace(self.SYSCALL, child, None, ctypes.c_void_p(signal))
            _, status = os.waitpid(child, 0)
            if os.WIFEXITED(status):
                return attempted, os.WEXITSTATUS(status)
            if os.WIFSIGNALED(status):
                return attempted, -os.WTERMSIG(status)
            stop = os.WSTOPSIG(status)
            if stop != (0x80 | 5):
                signal = stop  # a signal of the program's own: deliver it
                continue
            signal = 0
            if entering:
                registers = self.Registers()
                self.ptrace(self.GETREGS, child, None, ctypes.byref(registers))
                attempted += self.written_to_output(child, registers)
            entering = not entering


MAIN_FLOW, CHECK_MARKER, FINALISATION = "app/main_flow.cpp", "CheckIo();", "runtime/unit_table.cpp"


def location_rule(where):
    """The toolkit's location rule for a run that fails at `where`: the return
    address of that CheckIo() call, or one of the finalisation's calls."""
    if where == "finalisation":
        return {"rule": "after", "file": FINALISATION}
    return {"rule": "after", "file": MAIN_FLOW, "marker": CHECK_MARKER, "occurrence": where}


def run_once(command, tracer, run, workdir):
    """(output, exit code) of one run, or None where its lost output cannot be read."""
    _, stdin, stdin_from, stdout_to, _, _ = run
    if stdout_to == "file":
        out, _, code = launch.run_program(command, stdin, stdin_from, stdout_to, workdir)
        return out, code
    return tracer.run(command, stdin, stdin_from, stdout_to, workdir) if tracer else None


def main():
    parser = argparse.ArgumentParser()
    launch.add_program_options(parser)
    parser.add_argument("--addr2line", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--platform", default="native")
    args = parser.parse_args()
    command = launch.program_command(args)
    resolver = locations.Resolver(args.addr2line, args.source_dir)
    checks = resolver.marker_lines(MAIN_FLOW, CHECK_MARKER)
    if len(checks) != 6:
        print(f"expected six CheckIo() calls in {MAIN_FLOW}, found {len(checks)}")
        return 1
    tracer = Tracer() if Tracer.available() and not launch.split_emulator(args.emulator) else None

    failures, skipped, unsupported = [], [], []
    location_of = {}
    with tempfile.TemporaryDirectory() as workdir:
        for run in RUNS:
            what, exit_code, where = run[0], platforms.for_platform(run[4], args.platform), run[5]
            if exit_code is None:
                unsupported.append(what)
                continue
            ran = run_once(command, tracer, run, workdir)
            if ran is None:
                skipped.append(what)
                continue
            out, code = ran
            if code != exit_code:
                failures.append(f"{what}: exit code {code}, expected {exit_code}")
            match = messages.ANY_MESSAGE.search(out)
            if not match:
                failures.append(f"{what}: no message among {out!r}")
                continue
            number, location = int(match.group(1)), int(match.group(2), 16)
            if number != exit_code:
                failures.append(f"{what}: message with number {number}, expected {exit_code}")
            broken = resolver.check(args.program, location, location_rule(where), x86=True, extended_form="")
            if broken:
                failures.append(f"{what}: {broken}")
            earlier = location_of.setdefault(where, location)
            if earlier != location:
                failures.append(f"{what}: location {location:08X}, an earlier run of the same check gave {earlier:08X}")
            _, path, line = resolver.resolve(args.program, location - 1)
            print(f"{what}: {number} at {location:08X} ({os.path.basename(path)}:{line})")

    if len(set(location_of.values())) != len(location_of):
        failures.append(f"different checks share a location: {location_of}")
    skipped = [f"{what}: the lost message cannot be read here" for what in skipped]
    skipped += [f"{what}: {args.platform} cannot set this run up" for what in unsupported]
    return report.conclude(failures, f"{len(location_of)} checks located, {len(failures)} failures", skipped)


if __name__ == "__main__":
    sys.exit(main())
