#!/usr/bin/env python3
"""Failing environments that the case files cannot express: a read-only file
as standard output, a directory as standard input, each fault signal sent
from outside (and where it is located), a flood of fault signals
sent while the program waits to write to a full pipe, stacks of a page or
two, and input streams far larger than memory should ever need (blanks
without end, a 64 MiB line, a 64 MiB token), streamed through a pipe without
holding them here. Every case checks the exact standard output and exit
code; the streams also check that the program's peak memory stays where it
was after 1 MiB.

Usage: environment_faults_test.py --program PATH [--emulator CMD;ARGS] [--launcher PATH] [--static ON]
The small stacks need the test launcher (tests/launcher) and a program linked
statically; elsewhere they are skipped.
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from testkit import elf, launch, messages, platforms

COMMAND = []
PROGRAM = []  # the program's own file
LIBC = ctypes.CDLL(None, use_errno=True)
LAUNCHER = []  # the test launcher, where the build has one
LINKED_STATICALLY = []  # True when the program is
EMULATOR = []  # the name of the emulator that runs the program, the tree's or the machine's, if any
DEADLINE = 300  # seconds; the program is killed after this, which fails the case
PIECE = 1 << 20  # bytes written to the pipe at a time
# Peak memory may exceed that after 1 MiB of input by this much, whatever the input size.
MEMORY_SLACK_KIB = 8 * 1024

YES_CROSSING = b"Yes\r\n1.000,1.000"
FLOOD = 200  # fault signals sent one by one
FLOOD_PAUSE = 0.001  # seconds between two of them, so that each arrives on its own
STORM_SENDERS = 3  # processes that send at once, each as fast as it can
STORM_SIGNALS = 200000  # fault signals from each
LAUNCHER_SET_UP_FAILED = 125
# Why the small stacks cannot be shown under qemu-user: the limit bounds the
# emulator's own stack, not the program's, which qemu allocates itself. In
# front of the emulator qemu dies by SIGSEGV on one or two pages; started by
# the kernel for the program, it runs every filler whole.
QEMU_STACK_LIMIT = (
    "under qemu-user the stack limit bounds the emulator's stack, not the program's, which qemu allocates"
)
STACK_STEP = 16  # bytes: the stack pointer's alignment, so the finest step that moves where the program starts


def finish(proc):
    """Waits for the program, killing it after DEADLINE; returns its exit code."""
    timer = threading.Timer(DEADLINE, proc.kill)
    timer.start()
    code = proc.wait()
    timer.cancel()
    return code


def peak_memory_kib(pid):
    """The peak resident memory of the process's current program. Unlike
    ru_maxrss, which keeps the peak of the forking interpreter across exec,
    VmHWM starts again with the program."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def stream(head, filler, size, tail=b""):
    """Sends head and `size` bytes made of `filler` repeated through a pipe,
    notes the program's peak memory while it waits for more, then sends tail
    and ends the input. Returns (output, exit code, peak KiB); `size` must
    exceed what the pipe holds, so that the program has surely read most of
    the stream when its memory is taken."""
    proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    piece = filler * (PIECE // len(filler) + 1)
    peak = None
    try:
        proc.stdin.write(head)
        left = size
        while left > 0:
            proc.stdin.write(piece[: min(left, PIECE)])
            left -= min(left, PIECE)
        proc.stdin.flush()
        peak = peak_memory_kib(proc.pid)
        proc.stdin.write(tail)
        proc.stdin.close()
    except BrokenPipeError:
        pass  # the program stopped reading early; its output and exit code tell why
    out = proc.stdout.read()
    proc.stdout.close()
    return out, finish(proc), peak


class OutputThatCannotBeWritten(unittest.TestCase):
    def test_read_only_file_as_standard_output(self):
        # The file opens, so output waits in the buffer; writing it out at the
        # end fails with EBADF 9, which ends the run instead of exit code 0.
        read_only = platforms.os_failure("read_only_output")
        cases = [
            ("crossing", b"0 0 2 2\n0 2 2 0\n\n", read_only),
            ("no common point", b"0 0 1 0\n0 1 1 1\n\n", read_only),
            ("malformed number: its own error comes first", b"0 0 abc 2\n0 2 2 0\n", 106),
        ]
        with tempfile.TemporaryDirectory() as workdir:
            path = os.path.join(workdir, "answer")
            for name, text, exit_code in cases:
                with self.subTest(name):
                    open(path, "wb").close()
                    with open(path, "rb") as read_only_file:
                        outcome = launch.run_program(COMMAND, text, stdout_to=read_only_file, deadline=DEADLINE)
                    self.assertEqual(outcome.exit_code, exit_code)
                    self.assertEqual(os.path.getsize(path), 0)

    def test_directory_as_standard_output(self):
        # A directory opens for reading only, so writing the answer out fails
        # with EBADF 9, as for any read-only descriptor.
        read_only = platforms.os_failure("read_only_output")
        with tempfile.TemporaryDirectory() as workdir:
            directory = os.open(workdir, os.O_RDONLY | os.O_DIRECTORY)
            try:
                outcome = launch.run_program(COMMAND, b"0 0 2 2\n0 2 2 0\n\n", stdout_to=directory, deadline=DEADLINE)
            finally:
                os.close(directory)
        self.assertEqual(outcome.exit_code, read_only)


class InputThatCannotBeRead(unittest.TestCase):
    def test_directory_as_standard_input(self):
        # A read on a directory fails with EISDIR 21; the first statement reports it.
        number = platforms.os_failure("directory_input")
        with tempfile.TemporaryDirectory() as workdir:
            directory = os.open(workdir, os.O_RDONLY | os.O_DIRECTORY)
            try:
                out, _, code = launch.run_program(COMMAND, stdin_from=directory, deadline=DEADLINE)
            finally:
                os.close(directory)
        self.assertRegex(out, messages.message_at_end(number))
        self.assertEqual(code, number)


def full_pipe():
    """(reader, writer, bytes held) of a pipe that holds all it can: a write
    of a single byte more must wait."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    held = 0
    for piece in (b"f" * 4096, b"f"):
        try:
            while True:
                held += os.write(writer, piece)
        except BlockingIOError:
            pass
    os.set_blocking(writer, True)  # the program's writes must wait, not fail
    return reader, writer, held


def wait_until_sleeping(pid):
    """Waits until the process sleeps in a system call (its state S in
    /proc); False when it has not within DEADLINE."""
    give_up = time.monotonic() + DEADLINE
    while time.monotonic() < give_up:
        with open(f"/proc/{pid}/stat") as stat:
            if stat.read().rsplit(")", 1)[1].split()[0] == "S":
                return True
        time.sleep(0.001)
    return False


def read_all(reader):
    chunks = []
    while chunk := os.read(reader, 1 << 16):
        chunks.append(chunk)
    return b"".join(chunks)


def answer_under_signals(send):
    """Runs the program on a crossing, its input from a file and its output
    to a full pipe, so that its one wait is the write of the answer at the
    end; calls send(pid) while it waits, then drains the pipe. Returns the
    output after what the pipe held, and the exit code."""
    reader, writer, held = full_pipe()
    with tempfile.TemporaryDirectory() as workdir:
        with launch.StandardDescriptors("file", writer, b"0 0 2 2\n0 2 2 0\n\n", workdir) as descriptors:
            proc = descriptors.start(COMMAND)
            os.close(writer)
            try:
                if not wait_until_sleeping(proc.pid):
                    proc.kill()
                    raise AssertionError("the program never waited for the pipe")
                send(proc.pid)
                out = read_all(reader)
            finally:
                os.close(reader)
            return out[held:], finish(proc)


def send_to_process(pid, number):
    os.kill(pid, number)


def send_to_main_thread(pid, number):
    if LIBC.tgkill(pid, pid, number) != 0:
        raise OSError(ctypes.get_errno(), "tgkill")


def send_fault_signal(pid, number):
    """Sends a fault signal to the program as another process would. Under
    qemu-user it goes to the thread that runs the program: a signal for the
    whole process goes to any thread that does not block it, qemu-user has a
    helper thread of its own, which takes the signal whenever the emulated
    thread has its signals blocked for a moment (qemu does so around its own
    signal handling), and qemu's handler, finding no emulated processor on
    that thread, dies there by SIGSEGV: the program never sees the signal."""
    (send_to_main_thread if EMULATOR else send_to_process)(pid, number)


def send_one_by_one(pid):
    for _ in range(FLOOD):
        send_fault_signal(pid, signal.SIGSEGV)
        time.sleep(FLOOD_PAUSE)


def send_from_senders_at_once(pid):
    senders = []
    for _ in range(STORM_SENDERS):
        sender = os.fork()
        if sender == 0:
            try:
                for _ in range(STORM_SIGNALS):
                    send_fault_signal(pid, signal.SIGSEGV)
            finally:
                os._exit(0)
        senders.append(sender)
    for sender in senders:
        os.waitpid(sender, 0)


class FaultSignalFlood(unittest.TestCase):
    # The first SIGSEGV sent is taken up as a fault (216), and its ending
    # waits on the same full pipe; no later signal may end the process.
    # A negative exit code is the signal that killed the program.

    def test_signals_one_by_one(self):
        # Each taken up inside the last, some twenty filled the handler's stack.
        out, code = answer_under_signals(send_one_by_one)
        self.assertEqual(code, 216)
        self.assertRegex(out, messages.message_at_end(216, YES_CROSSING))

    def test_signals_from_several_senders_at_once(self):
        # Faster than a handler returns: each signal that lands on the one
        # before must find the handler closed to it until that one returns.
        out, code = answer_under_signals(send_from_senders_at_once)
        self.assertEqual(code, 216)
        self.assertRegex(out, messages.message_at_end(216, YES_CROSSING))


# What a fault signal that another process sends is taken up as: the run-time
# error of its fault (a sent SIGFPE or SIGILL names no fault the table knows).
SENT_SIGNAL_ERRORS = [(signal.SIGSEGV, 216), (signal.SIGBUS, 216), (signal.SIGFPE, 255), (signal.SIGILL, 255)]


class SentFaultSignals(unittest.TestCase):
    # A fault signal sent from outside while the program waits in a system
    # call carries no fault address: the location is where the program was
    # interrupted, which lies in the program's own code (never the sender's
    # ids, nor the kernel's vDSO through which some processors make their
    # system calls), and is the same in every run.

    def test_each_fault_signal_is_located_in_the_program(self):
        senders = [("to the main thread", send_to_main_thread)]
        if not EMULATOR:
            senders.append(("to the process", send_to_process))  # see send_fault_signal
        ranges = elf.code_ranges(PROGRAM[0])
        found = set()
        for number, error in SENT_SIGNAL_ERRORS:
            for how, send in senders:
                with self.subTest(signal=number.name, sent=how):
                    out, code = answer_under_signals(lambda pid: send(pid, number))
                    self.assertEqual(code, error)
                    self.assertRegex(out, messages.message_at_end(error, YES_CROSSING))
                    location = int(messages.ANY_MESSAGE.search(out).group(2), 16)
                    where = ", ".join(f"{start:08X}..{end:08X}" for start, end in ranges)
                    self.assertTrue(
                        any(start <= location < end for start, end in ranges), f"{location:08X} not in {where}"
                    )
                    found.add(location)
        self.assertLessEqual(len(found), 1, f"the same wait located at {sorted(map(hex, found))}")


def stack_ending(outcome):
    """How a run on a small stack ended: "whole" (the answer, exit 0),
    "caught" (a stack overflow reported as error 202, after what output
    waited), "dead" (killed by a signal), "not started" (no room for the
    program's arguments), or what else it did."""
    if outcome.exit_code == 0 and outcome.stdout == YES_CROSSING:
        return "whole"
    # The output that waited when the stack ran out is some start of the
    # answer: how much depends on where the run needs the most stack, which
    # differs between the forms of the arithmetic.
    if outcome.exit_code == 202 and any(
        messages.message_at_end(202, YES_CROSSING[:end]).match(outcome.stdout) for end in range(len(YES_CROSSING) + 1)
    ):
        return "caught"
    if outcome.exit_code < 0:
        return "dead"
    if outcome.exit_code == LAUNCHER_SET_UP_FAILED:
        return "not started"
    return f"exit {outcome.exit_code}, output {outcome.stdout!r}"


def bands(endings):
    """The runs' endings in order, each run of equal ones as one band: [(ending, first filler, last filler)]."""
    found = []
    for filler, ending in endings:
        if found and found[-1][0] == ending:
            found[-1] = (ending, found[-1][1], filler)
        else:
            found.append((ending, filler, filler))
    return found


class SmallStack(unittest.TestCase):
    # A stack limit counts whole pages, and the arguments and environment at
    # the top of the stack take their share of them; the launcher turns off
    # address randomisation, which would move the start by up to 8 KiB from
    # run to run. So one environment variable, longer by 16 bytes each run,
    # slides the room left to the program from some 4 KiB down to nothing.
    # From the most room to the least, the runs must end whole, then caught
    # (the stack runs out after the fault handlers are in place), and only
    # then die: below that, the room cannot hold the start-up and the
    # system calls that register the handlers.

    def sweep(self, limit):
        endings = []
        page = os.sysconf("SC_PAGE_SIZE")
        with tempfile.TemporaryDirectory() as workdir:
            for filler in range(limit - page, limit, STACK_STEP):
                with launch.StandardDescriptors("file", "pipe", b"0 0 2 2\n0 2 2 0\n\n", workdir) as descriptors:
                    command = LAUNCHER + [f"stack-limit={limit}"] + COMMAND
                    proc = descriptors.start(command, env={"FILLER": "x" * filler})
                    endings.append((filler, stack_ending(descriptors.finish(proc, DEADLINE))))
        return endings

    def test_stack_limits_of_one_and_two_pages(self):
        if not LAUNCHER:
            self.skipTest("no launcher in this build")
        if not LINKED_STATICALLY[0]:
            self.skipTest("the program is not linked statically: its loader needs more than two pages of stack")
        if EMULATOR:
            self.skipTest(QEMU_STACK_LIMIT)
        page = os.sysconf("SC_PAGE_SIZE")
        for limit in (page, 2 * page):
            with self.subTest(limit=limit):
                found = bands(self.sweep(limit))
                summary = ", ".join(f"{ending} {first}..{last}" for ending, first, last in found)
                print(f"\n  stack limit {limit}, environment variable of: {summary}", file=sys.stderr)
                names = [ending for ending, _, _ in found]
                if names[0] == "not started":
                    self.skipTest("the launcher cannot set a small stack up here")
                self.assertEqual(names[0], "whole", summary)
                dead = names.index("dead") if "dead" in names else len(names)
                self.assertIn("caught", names[:dead], summary)
                self.assertLessEqual(set(names[:dead]), {"whole", "caught"}, summary)
                self.assertLessEqual(set(names[dead:]), {"dead", "not started"}, summary)


class InputLargerThanMemory(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The peak after the first mebibyte of blanks: start-up and the streams.
        _, _, cls.small_run_kib = stream(b"", b" ", 1 << 20)

    def assertMemoryFlat(self, peak_kib):
        print(f"\n  peak memory {peak_kib} KiB (after 1 MiB of input: {self.small_run_kib} KiB)", file=sys.stderr)
        self.assertIsNotNone(peak_kib)
        self.assertLessEqual(peak_kib, self.small_run_kib + MEMORY_SLACK_KIB)

    def test_blanks_without_end(self):
        # Every blank byte but 26 (which would end the input), 64 MiB of them:
        # the first number is still being looked for when the stream ends,
        # so all eight coordinates are 0.
        blanks = bytes(b for b in range(33) if b != 26)
        out, code, peak = stream(b"", blanks, 64 << 20)
        self.assertEqual((out, code), (b"Yes\r\n", 0))
        self.assertMemoryFlat(peak)

    def test_long_line_without_line_end(self):
        # The third line, which is discarded unread, is 64 MiB of text that
        # would be malformed numbers if it were parsed, and never ends.
        out, code, peak = stream(b"0 0 2 2\n0 2 2 0\n", b"x1 abc 99999999999 -$ ", 64 << 20)
        self.assertEqual((out, code), (YES_CROSSING, 0))
        self.assertMemoryFlat(peak)

    def test_token_of_64_mebibytes(self):
        # One run of 64 Mi digits where the third value stands: a malformed
        # number, reported when its statement ends.
        out, code, peak = stream(b"0 0 ", b"7", 64 << 20, b" 2\n0 2 2 0\n\n")
        self.assertRegex(out, messages.message_at_end(106))
        self.assertEqual(code, 106)
        self.assertMemoryFlat(peak)


def add_options(parser):
    parser.add_argument("--launcher", default="")
    parser.add_argument("--static", default="OFF", help="ON when the program is linked statically")


def use_arguments(args):
    PROGRAM[:] = [args.program]
    LAUNCHER[:] = [args.launcher] if args.launcher else []
    LINKED_STATICALLY[:] = [platforms.is_on(args.static)]
    EMULATOR[:] = [launch.emulator_name(args.emulator)] if launch.emulator_name(args.emulator) else []


if __name__ == "__main__":
    launch.run_unit_tests(COMMAND, add_options, use_arguments)
