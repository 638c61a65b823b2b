#!/usr/bin/env python3
"""When the program's output reaches the user, and when it waits for input.

The program runs with its standard input and output on a pseudo-terminal
(a character device, so that each output statement is written when it ends)
or on a pipe or file (where output waits until the end of the run). Input is
typed a piece at a time; after each piece the test waits until the program
has taken everything typed and is blocked reading standard input again, then
looks at what has been written so far.

"Blocked reading standard input" is read from /proc/<pid>/syscall: the read
system call on descriptor 0, with no byte left unread on the terminal or
pipe, seen on a few samples in a row. Where that file cannot be read, or
cannot tell, the test waits until every byte typed has been taken and then
for a short quiet period.

The Windows program under Wine (--console wine) sees a terminal as a Windows
console, which Wine keeps on it: the console takes a line when Enter (CR)
is typed, echoes it, and wraps each write in cursor escapes. Its reads go
through Wine's server, not a read on descriptor 0, so the quiet period tells
when it waits.

  console_test.py --program build/native/segments [--emulator "qemu-aarch64;-L;..."]
  console_test.py --program build/win32/segments.exe --emulator "tools/wine-run.sh;PREFIX" --console wine
"""
import fcntl
import os
import re
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from testkit import launch, messages, platforms, terminal

PROGRAM = []  # the command that runs the program, set from the arguments
CONSOLE = ["terminal"]  # "terminal", or "wine" for a Windows console on the terminal

# How long something that must happen may take; the tests go on as soon as it
# has. Generous, since under Wine in a fully emulated test machine on a busy
# host a single statement can take many seconds.
DEADLINE = 90.0
POLL_INTERVAL = 0.01
STABLE_SAMPLES = 3  # consecutive samples that must agree that the program waits
QUIET_PERIOD = 0.3  # only where /proc/<pid>/syscall is not available

# Set from the program and its emulator once the arguments are read.
READ_SYSCALL = [None]

ERROR_106 = messages.message_at_end(106)


def unread_bytes(fd):
    """Bytes written to the terminal or pipe that nobody has read yet."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def blocked_reading_stdin(pid):
    """True or False; None when the kernel does not tell."""
    if READ_SYSCALL[0] is None or CONSOLE[0] == "wine":
        return None
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return None
    if not fields or fields[0] == "running":
        return False
    return len(fields) > 1 and fields[0] == str(READ_SYSCALL[0]) and int(fields[1], 16) == 0


class Run:
    """One run of the program; `stdin` and `stdout` are "pty", "pipe" or "file"."""

    def __init__(self, stdin, stdout):
        self.terminal = terminal.PseudoTerminal("raw") if "pty" in (stdin, stdout) else None
        self.output = b""
        self.out_file = None
        stdin_arg = self.terminal.device if stdin == "pty" else subprocess.PIPE
        if stdout == "pty":
            stdout_arg = self.terminal.device
        elif stdout == "file":
            self.out_file = tempfile.TemporaryFile()
            stdout_arg = self.out_file
        else:
            stdout_arg = subprocess.PIPE
        self.proc = subprocess.Popen(
            PROGRAM, stdin=stdin_arg, stdout=stdout_arg, stderr=subprocess.DEVNULL, start_new_session=True
        )
        self.input_fd = self.terminal.controller if stdin == "pty" else self.proc.stdin.fileno()
        self.unread_fd = self.terminal.device if stdin == "pty" else self.input_fd
        self.output_fd = (
            self.terminal.controller if stdout == "pty" else (self.proc.stdout.fileno() if stdout == "pipe" else None)
        )

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.out_file, self.terminal):
            if f is not None:
                f.close()

    def type(self, data):
        os.write(self.input_fd, data)

    def take_output(self, timeout=0.0):
        """Adds what the output holds now (waiting up to `timeout` for a first byte)."""
        if self.out_file is not None:
            self.out_file.seek(0)
            self.output = self.out_file.read()
            return
        while True:
            chunk = terminal.read_ready(self.output_fd, timeout)
            if not chunk:
                return
            self.output += chunk
            timeout = 0.0

    def wait_for_output(self, expected):
        deadline = time.monotonic() + DEADLINE
        while self.output != expected and time.monotonic() < deadline:
            if len(self.output) >= len(expected):
                break
            self.take_output(POLL_INTERVAL)
        return self.output

    def wait_until_waiting_for_input(self):
        """Fails unless the program comes to wait for more input without ending."""
        deadline = time.monotonic() + DEADLINE
        agreeing = 0
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"the program ended (exit {self.proc.returncode}) while it should wait for input")
            blocked = blocked_reading_stdin(self.proc.pid)
            if blocked is None:
                if unread_bytes(self.unread_fd) != 0:
                    time.sleep(POLL_INTERVAL)
                    continue
                time.sleep(QUIET_PERIOD)
                if self.proc.poll() is not None:
                    raise AssertionError(f"the program ended (exit {self.proc.returncode}) while it should wait")
                return
            agreeing = agreeing + 1 if blocked and unread_bytes(self.unread_fd) == 0 else 0
            if agreeing >= STABLE_SAMPLES:
                return
            time.sleep(POLL_INTERVAL)
        raise AssertionError("the program did not come to wait for input")

    def wait_for_exit(self):
        code = self.proc.wait(timeout=DEADLINE)
        if self.terminal is not None:
            self.terminal.release_device()
        if self.out_file is not None:
            self.take_output()
        elif self.output_fd is not None:
            while True:
                before = len(self.output)
                self.take_output(DEADLINE)
                if len(self.output) == before:
                    break
        return code


class Console(unittest.TestCase):
    """Standard input and output on a terminal."""

    def setUp(self):
        if CONSOLE[0] != "terminal":
            self.skipTest("the terminal is a Windows console here")
        self.run_ = Run(stdin="pty", stdout="pty")
        self.addCleanup(self.run_.close)

    def check_verdict_shown_before_the_third_line(self, pieces, verdict, third_line):
        """Types the pieces, waiting for the program to wait for input after
        each but the last; the verdict must then be on the terminal."""
        run = self.run_
        for piece in pieces[:-1]:
            run.type(piece)
            run.wait_until_waiting_for_input()
        run.type(pieces[-1])
        self.assertEqual(run.wait_for_output(verdict), verdict)
        run.wait_until_waiting_for_input()
        run.type(third_line)
        self.assertEqual(run.wait_for_exit(), 0)
        self.assertEqual(run.output, verdict)

    def test_each_statement_reaches_the_terminal_before_the_third_line(self):
        self.check_verdict_shown_before_the_third_line([b"0 0 2 2\n", b"0 2 2 0\n"], b"Yes\r\n1.000,1.000", b"\n")

    def test_no_reaches_the_terminal_before_the_third_line(self):
        self.check_verdict_shown_before_the_third_line([b"0 0 1 0\r\n0 1 1 1\r\n"], b"No\r\n", b"anything at all\r\n")

    def test_a_malformed_first_token_waits_for_the_rest_of_its_statement(self):
        run = self.run_
        for piece in (b"abc\n", b"1 2\n", b"3"):
            run.type(piece)
            run.wait_until_waiting_for_input()
        run.type(b"\n")
        self.assertEqual(run.wait_for_exit(), 106)
        self.assertRegex(run.output, ERROR_106)

    def test_an_over_long_token_waits_for_the_end_of_its_run(self):
        run = self.run_
        run.type(b"1" * 40)
        run.wait_until_waiting_for_input()  # the run may go on in the next piece
        run.type(b"2" * 10 + b" 0 0\n")
        run.wait_until_waiting_for_input()  # one value still missing
        run.type(b"0\n")
        self.assertEqual(run.wait_for_exit(), 106)
        self.assertRegex(run.output, ERROR_106)


# What a Windows console under Wine adds around the program's bytes.
CURSOR_ESCAPES = re.compile(rb"\x1b\[\?25[lh]")


class WindowsConsole(unittest.TestCase):
    """Standard input and output on a Windows console that Wine keeps on a
    terminal: what the console shows is the typed lines and the program's
    writes, each statement's as soon as the statement ends."""

    def setUp(self):
        if CONSOLE[0] != "wine":
            self.skipTest("no Windows console here")
        self.run_ = Run(stdin="pty", stdout="pty")
        self.addCleanup(self.run_.close)

    def shown(self):
        return CURSOR_ESCAPES.sub(b"", self.run_.output)

    def wait_until_shown(self, expected):
        deadline = time.monotonic() + DEADLINE
        while not self.shown().endswith(expected) and time.monotonic() < deadline:
            self.run_.take_output(POLL_INTERVAL)
        self.assertEqual(self.shown()[-len(expected) :], expected)

    def check_verdict_shown_before_the_third_line(self, lines, verdict):
        run = self.run_
        run.type(lines)
        self.wait_until_shown(lines.replace(b"\r", b"\r\n") + verdict)
        run.wait_until_waiting_for_input()
        run.type(b"\r")
        self.assertEqual(run.wait_for_exit(), 0)
        self.assertEqual(self.shown(), lines.replace(b"\r", b"\r\n") + verdict + b"\r\n")

    def test_crossing_point_is_shown_before_the_third_line(self):
        self.check_verdict_shown_before_the_third_line(b"0 0 2 2\r0 2 2 0\r", b"Yes\r\n1.000,1.000")

    def test_no_is_shown_before_the_third_line(self):
        self.check_verdict_shown_before_the_third_line(b"0 0 1 0\r0 1 1 1\r", b"No\r\n")

    def test_a_malformed_value_ends_the_run_once_its_statement_ends(self):
        run = self.run_
        run.type(b"abc 1\r")
        run.wait_until_waiting_for_input()  # two values of the statement still missing
        run.type(b"2 3\r")
        self.assertEqual(run.wait_for_exit(), 106)
        # The console shows the message's zero byte as it shows any character.
        self.assertRegex(self.shown(), messages.message_at_end(106, before=b"abc 1\r\n2 3\r\n", zero_byte=b"."))


class Redirected(unittest.TestCase):
    """Standard output on a pipe or a file: written only at the end of the run."""

    def check_output_waits_for_the_end(self, stdout):
        run = Run(stdin="pipe", stdout=stdout)
        self.addCleanup(run.close)
        run.type(b"0 0 2 2\n0 2 2 0\n")
        run.wait_until_waiting_for_input()
        # Blocked in its read, the program has written whatever it was going to.
        run.take_output()
        self.assertEqual(run.output, b"")
        run.type(b"\n")
        self.assertEqual(run.wait_for_exit(), 0)
        self.assertEqual(run.output, b"Yes\r\n1.000,1.000")

    def test_pipe(self):
        self.check_output_waits_for_the_end("pipe")

    def test_file(self):
        self.check_output_waits_for_the_end("file")


def use_arguments(args):
    CONSOLE[0] = args.console
    READ_SYSCALL[0] = platforms.read_syscall_number(args.program, bool(launch.split_emulator(args.emulator)))
    if os.environ.get(launch.MACHINE_EMULATOR_VARIABLE):
        # The kernel records the emulator's calls, of a processor unknown here.
        READ_SYSCALL[0] = None
    if READ_SYSCALL[0] is None:
        print(f"note: no read system call number known for {args.program}; using quiet periods")


if __name__ == "__main__":
    launch.run_unit_tests(
        PROGRAM,
        add_options=lambda parser: parser.add_argument(
            "--console", choices=["terminal", "wine"], default="terminal", help="what the program sees on a terminal"
        ),
        use_arguments=use_arguments,
    )
