"""How a checking script takes its options and how it ends: each failure on
a line of its own, then a summary."""
import argparse


def required_options(*names):
    """The options of a script that takes only required ones, each with one
    value: required_options("program", "strace") parses --program and --strace."""
    parser = argparse.ArgumentParser()
    for name in names:
        parser.add_argument(f"--{name}", required=True)
    return parser.parse_args()


def conclude(failures, summary, skipped=()):
    """Prints the skipped checks, the failures and the summary; returns the script's exit code."""
    for what in skipped:
        print(f"SKIP {what}")
    for failure in failures:
        print(f"FAIL {failure}")
    print(summary)
    return 1 if failures else 0


class Checklist:
    """Checks that report each failure as it is found."""

    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print(f"FAIL {message}")
        return condition

    def conclude(self, what):
        """Prints the summary of the checks of `what`; returns the script's exit code."""
        print(f"{what}: " + ("all passed" if not self.failures else f"{len(self.failures)} failed"))
        return 1 if self.failures else 0
