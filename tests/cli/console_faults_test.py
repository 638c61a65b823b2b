#!/usr/bin/env python3
"""The program on a terminal that ends the input or goes away: a
pseudo-terminal is both its standard input and its standard output, with
echo and output processing off so that the bytes read back are the
program's own. The end-of-input key ends the run normally; a terminal that
hangs up is a read or write error (EIO 5) for the program, never a silent
success after lost output. (When each statement's output reaches the
terminal is console_test.py's subject.)

Usage: console_faults_test.py --program PATH [--emulator CMD;ARGS]
"""
import argparse
import os
import pty
import select
import subprocess
import sys
import termios
import time
import unittest

COMMAND = []
# How long to wait for output that is due at once. It only bounds a failing
# case: a passing one goes on as soon as the bytes arrive.
PATIENCE = 20


class Terminal:
    def __init__(self):
        self.master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST  # no LF -> CR LF on output: the bytes as written
        attrs[3] &= ~termios.ECHO   # typed input is not shown back
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.proc = subprocess.Popen(COMMAND, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
        os.close(slave)
        self.shown = b""

    def type(self, text):
        os.write(self.master, text)

    def _read_once(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 4096)
        except OSError:  # EIO: every holder of the terminal's other end has closed it
            return False
        self.shown += data
        return bool(data)

    def wait_until_shown(self, expected):
        """Reads until the terminal shows at least len(expected) bytes, or PATIENCE runs out."""
        deadline = time.monotonic() + PATIENCE
        while len(self.shown) < len(expected) and time.monotonic() < deadline:
            if not self._read_once(0.05):
                break
        return self.shown

    def exit_code(self):
        """Waits for the program's end and takes whatever it showed until then."""
        code = self.proc.wait(timeout=PATIENCE)
        while self._read_once(0.05):
            pass
        return code

    def hang_up(self):
        os.close(self.master)
        self.master = None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.master is not None:
            os.close(self.master)


class TerminalEndsTheInput(unittest.TestCase):
    def test_end_of_input_key_as_the_third_line(self):
        t = Terminal()
        try:
            t.type(b"0 0 1 0\n0 1 1 1\n")
            self.assertEqual(t.wait_until_shown(b"No\r\n"), b"No\r\n")
            t.type(bytes([termios.tcgetattr(t.master)[6][termios.VEOF][0]]))  # at the start of a line
            self.assertEqual(t.exit_code(), 0)
            self.assertEqual(t.shown, b"No\r\n")
        finally:
            t.close()


class TerminalThatHangsUp(unittest.TestCase):
    def test_hang_up_while_waiting_for_the_third_line(self):
        # The verdict is already on the terminal, so nothing is lost. A read
        # that is waiting when the terminal hangs up fails with EIO 5 (whose
        # message cannot reach a terminal that has gone); one that comes
        # after the hang-up is complete reads the end of the input.
        t = Terminal()
        try:
            t.type(b"0 0 2 2\n0 2 2 0\n")
            self.assertEqual(t.wait_until_shown(b"Yes\r\n1.000,1.000"), b"Yes\r\n1.000,1.000")
            t.hang_up()
            self.assertIn(t.proc.wait(timeout=PATIENCE), (0, 5))
        finally:
            t.close()

    def test_hang_up_before_any_input(self):
        # Whether the first read fails with EIO or finds the end of the
        # input (then the verdict's write fails with EIO), the run ends with 5.
        t = Terminal()
        try:
            t.hang_up()
            self.assertEqual(t.proc.wait(timeout=PATIENCE), 5)
        finally:
            t.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="", help="command that runs the program, ';'-separated")
    args, rest = parser.parse_known_args()
    COMMAND.extend([c for c in args.emulator.split(";") if c] + [args.program])
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
