#!/usr/bin/env python3
"""Holds every list of exit codes to the one table of them, the table
"Every failure and its number" of doc/errors.md: the manual page's EXIT
STATUS must name the same numbers, the README only numbers of the table,
and each number of the table from 200 up must be one that the runtime
gives (a row of the error kinds or a processor fault's number); below 200
the numbers are the stream layer's codes and the system's own error
numbers."""
import argparse
import glob
import os
import re
import sys

from testkit import report

NUMBER = re.compile(r"\b\d+\b")


def section(text, start, end):
    """The text from the line that matches `start` to the next that matches `end`."""
    found = re.search(start + r".*?(?=" + end + r"|\Z)", text, re.MULTILINE | re.DOTALL)
    return found.group() if found else ""


def table_numbers(errors_document):
    """The exit codes of the table: every number of its last column."""
    rows = section(errors_document, r"^## Every failure and its number", r"^#").splitlines()
    numbers = set()
    for row in rows:
        cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
        if len(cells) >= 3 and not set(cells[-1]) <= set("-: "):
            numbers |= {int(n) for n in NUMBER.findall(cells[-1])}
    return numbers


def manual_numbers(page):
    """The numbers of the manual page's EXIT STATUS: each item's, and those in parentheses ("29 on Windows")."""
    status = section(page, r"^\.Sh EXIT STATUS", r"^\.Sh ")
    items = {int(n) for n in re.findall(r"^\.It (\d+)$", status, re.MULTILINE)}
    return items | {int(n) for n in re.findall(r"\((\d+) on Windows\)", status)}


def readme_numbers(readme):
    """The numbers the README gives as errors or exit codes."""
    return {int(n) for n in re.findall(r"\b(?:error|exit code is|exit code) (\d+)\b", readme)}


def runtime_numbers(source_dir):
    """The numbers that the runtime itself gives: the stream layer's codes,
    the rows of the error kinds and the processor faults' numbers."""
    numbers = set()
    for path in glob.glob(os.path.join(source_dir, "textio", "*.h")):
        numbers |= {int(n) for n in re.findall(r"\bCode\w+ = (\d+);", read(path))}
    for path in glob.glob(os.path.join(source_dir, "runtime", "*.cpp")):
        text = read(path)
        numbers |= {int(n) for n in re.findall(r"\breturn (\d+);", text)}
        kinds = re.search(r"ErrorKindTable\[\w*\] = \{(.*?)\};", text, re.DOTALL)
        if kinds:
            numbers |= {int(n) for n in NUMBER.findall(kinds.group(1))}
    return numbers


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    source = args.source_dir
    checks = report.Checklist()

    table = table_numbers(read(os.path.join(source, "doc", "errors.md")))
    checks.check(
        {0, 106, 200, 202, 207, 216} <= table, f"the table of doc/errors.md has its main rows: {sorted(table)}"
    )
    manual = manual_numbers(read(os.path.join(source, "doc", "segments.1.in")))
    checks.check(
        manual == table,
        f"the manual page's EXIT STATUS names {sorted(manual)}, the table of doc/errors.md "
        f"{sorted(table)}: only in the page {sorted(manual - table)}, only in the table {sorted(table - manual)}",
    )
    readme = readme_numbers(read(os.path.join(source, "README.md")))
    checks.check(readme and readme <= table, f"the README's numbers {sorted(readme)} are in the table {sorted(table)}")
    known = runtime_numbers(source)
    own = {n for n in table if n >= 200}
    checks.check(
        own <= known,
        f"the table's numbers {sorted(own - known)} are none that the runtime gives ({sorted(known)})",
    )
    return checks.conclude("the exit codes of the documents")


if __name__ == "__main__":
    sys.exit(main())
