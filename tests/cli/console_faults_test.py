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
import subprocess
import unittest

from testkit import launch, terminal

COMMAND = []
# How long to wait for output that is due at once. It only bounds a failing
# case: a passing one goes on as soon as the bytes arrive.
PATIENCE = 20


class Terminal(terminal.PseudoTerminal):
    """The program with its standard input and output on a terminal whose
    line editing works, so that the end-of-input key ends the input."""

    def __init__(self):
        super().__init__(mode="lines")
        self.proc = subprocess.Popen(COMMAND, stdin=self.device, stdout=self.device, stderr=subprocess.DEVNULL)
        self.release_device()

    def wait_until_shown(self, expected):
        return self.read_until(len(expected), PATIENCE)

    def exit_code(self):
        """Waits for the program's end and takes whatever it showed until then."""
        code = self.proc.wait(timeout=PATIENCE)
        self.read_to_end()
        return code

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        super().close()


class TerminalEndsTheInput(unittest.TestCase):
    def test_end_of_input_key_as_the_third_line(self):
        with Terminal() as t:
            t.type(b"0 0 1 0\n0 1 1 1\n")
            self.assertEqual(t.wait_until_shown(b"No\r\n"), b"No\r\n")
            t.type(t.end_of_input_key())  # at the start of a line
            self.assertEqual(t.exit_code(), 0)
            self.assertEqual(t.shown, b"No\r\n")


class TerminalThatHangsUp(unittest.TestCase):
    def test_hang_up_while_waiting_for_the_third_line(self):
        # The verdict is already on the terminal, so nothing is lost. A read
        # that is waiting when the terminal hangs up fails with EIO 5 (whose
        # message cannot reach a terminal that has gone); one that comes
        # after the hang-up is complete reads the end of the input.
        with Terminal() as t:
            t.type(b"0 0 2 2\n0 2 2 0\n")
            self.assertEqual(t.wait_until_shown(b"Yes\r\n1.000,1.000"), b"Yes\r\n1.000,1.000")
            t.hang_up()
            self.assertIn(t.proc.wait(timeout=PATIENCE), (0, 5))

    def test_hang_up_before_any_input(self):
        # Whether the first read fails with EIO or finds the end of the
        # input (then the verdict's write fails with EIO), the run ends with 5.
        with Terminal() as t:
            t.hang_up()
            self.assertEqual(t.proc.wait(timeout=PATIENCE), 5)


if __name__ == "__main__":
    launch.run_unit_tests(COMMAND)
