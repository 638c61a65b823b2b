"""tests/docs/check_examples.py's judgement of one command: what it printed
must match what the document shows line for line and whole, masks aside,
with as many lines, and the command must end with status 0."""
import contextlib
import io
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path[:0] = [str(ROOT / "tests" / "support"), str(ROOT / "tests" / "docs")]
import check_examples  # noqa: E402
from testkit import report  # noqa: E402

# (what the case shows, the lines shown, the lines printed, the exit status:
# "" for a command that did not end in time)
ACCEPTED = [
    ("the very lines", ["Yes", "1.000,1.000"], ["Yes", "1.000,1.000"], "0"),
    ("no output", [], [], "0"),
    ("a location's masked digits", ["Runtime error 200 at 0040xxxx"], ["Runtime error 200 at 00401A2F"], "0"),
    ("a path's leading folders", [".../segments.exe:12"], ["/home/me/build/native/segments.exe:12"], "0"),
]
REJECTED = [
    ("a status other than 0", ["Yes"], ["Yes"], "1"),
    ("no end in time", ["Yes"], ["Yes"], ""),
    ("a line more than shown", ["Yes"], ["Yes", "1.000,1.000"], "0"),
    ("a line fewer than shown", ["Yes", "1.000,1.000"], ["Yes"], "0"),
    ("output where none is shown", [], ["Yes"], "0"),
    ("more after the shown text", ["Yes"], ["Yes!"], "0"),
    ("more before the shown text", ["Yes"], ["No, Yes"], "0"),
    ("lower-case digits for a masked location", ["at 0040xxxx"], ["at 00401a2f"], "0"),
    ("a digit that is not masked", ["at 0040xxxx"], ["at 00501A2F"], "0"),
    ("text around a path's mask", [".../segments.exe:12"], ["/build/segments.exe:13"], "0"),
]


def failures(shown, printed, status):
    """The failures that compare() records for one command."""
    step = check_examples.Step("build/native/segments < input.txt", shown, 3)
    block = check_examples.Block("README.md", 1, "native", [step])
    checks = report.Checklist()
    with contextlib.redirect_stdout(io.StringIO()):
        check_examples.compare(block, step, printed, "", status, checks)
    return checks.failures


class Compare(unittest.TestCase):
    def test_output_as_shown_that_ends_with_status_0_passes(self):
        for what, shown, printed, status in ACCEPTED:
            with self.subTest(what):
                self.assertEqual(failures(shown, printed, status), [])

    def test_any_difference_or_a_bad_end_fails(self):
        for what, shown, printed, status in REJECTED:
            with self.subTest(what):
                self.assertNotEqual(failures(shown, printed, status), [])


if __name__ == "__main__":
    unittest.main()
