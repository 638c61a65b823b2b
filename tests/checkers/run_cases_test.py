"""tests/cli/run_cases.py's judgement of one run: the output must be the
case's bytes exactly ({LOC} standing for a location's eight digits) and the
exit code the case's, each on its own; the trace, where the case gives one,
exactly too."""
import sys
import unittest
from pathlib import Path
from unittest import mock

ROOT = Path(__file__).resolve().parents[2]
sys.path[:0] = [str(ROOT / "tests" / "support"), str(ROOT / "tests" / "cli")]
import run_cases  # noqa: E402
from testkit import launch  # noqa: E402

ANSWER = {"name": "a crossing", "stdout": "Yes\r\n1.000,1.000", "exit": 0}
MESSAGE = {"name": "a malformed number", "stdout": "Runtime error 106 at {LOC}\u0000\r\n", "exit": 106}
BY_PLATFORM = {"name": "a code by platform", "stdout": "", "exit": {"win32": 3, "default": 0}}
TRACE = {**ANSWER, "stderr": "closing\n"}

# (what the run shows, the case, output, exit code, trace)
ACCEPTED = [
    ("the answer and its exit code", ANSWER, b"Yes\r\n1.000,1.000", 0, b""),
    ("a message with its location", MESSAGE, b"Runtime error 106 at 0040A1F3\x00\r\n", 106, b""),
    ("the default exit code of another platform's", BY_PLATFORM, b"", 0, b""),
    ("the trace the case gives", TRACE, b"Yes\r\n1.000,1.000", 0, b"closing\n"),
]
REJECTED = [
    ("the right output with a wrong exit code", ANSWER, b"Yes\r\n1.000,1.000", 1, b""),
    ("a wrong output with the right exit code", ANSWER, b"No\r\n", 0, b""),
    ("both wrong", ANSWER, b"No\r\n", 1, b""),
    ("a byte more than the answer", ANSWER, b"Yes\r\n1.000,1.000\n", 0, b""),
    ("the answer cut short", ANSWER, b"Yes\r\n1.000", 0, b""),
    ("a message of another number", MESSAGE, b"Runtime error 107 at 0040A1F3\x00\r\n", 106, b""),
    ("a location of seven digits", MESSAGE, b"Runtime error 106 at 040A1F3\x00\r\n", 106, b""),
    ("a location in lower case", MESSAGE, b"Runtime error 106 at 0040a1f3\x00\r\n", 106, b""),
    ("another platform's exit code", BY_PLATFORM, b"", 3, b""),
    ("a trace that differs", TRACE, b"Yes\r\n1.000,1.000", 0, b"closing\nagain\n"),
]


def problems(case, stdout, exit_code, stderr):
    with mock.patch.object(sys, "argv", ["run_cases.py", "--program", "segments", "cases.json"]):
        runner = run_cases.Runner(run_cases.parse_arguments())
    return runner.problems(case, "segments", launch.Outcome(stdout, stderr, exit_code))


class Problems(unittest.TestCase):
    def test_a_run_as_the_case_says_has_no_problem(self):
        for what, case, stdout, exit_code, stderr in ACCEPTED:
            with self.subTest(what):
                self.assertEqual(problems(case, stdout, exit_code, stderr), [])

    def test_a_wrong_output_exit_code_or_trace_alone_is_a_problem(self):
        for what, case, stdout, exit_code, stderr in REJECTED:
            with self.subTest(what):
                self.assertNotEqual(problems(case, stdout, exit_code, stderr), [])


if __name__ == "__main__":
    unittest.main()
