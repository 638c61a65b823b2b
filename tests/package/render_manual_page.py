#!/usr/bin/env python3
"""The manual page as a reader sees it: renders the configured page with
`mandoc -T ascii` and finds each of the program's three answers at the head
of its row in the OUTPUT section.

The linter cannot see a word that mdoc takes for a macro: `.It No CR LF`
calls the No macro, and the row loses its "No". Only the rendered text
shows it."""
import argparse
import re
import subprocess
import sys

from testkit import report

# Each answer and a few words of what it means: a row shows the answer, then
# at least two spaces, then its meaning.
ANSWERS = [
    ("No CR LF", "The segments do not meet"),
    ("Yes CR LF", "The segments lie on one line"),
    ("Yes CR LF x,y", "The segments cross at a single point"),
]


def rendered(page):
    """The page as plain text: mandoc's overstrikes (bold, underline) taken off."""
    text = subprocess.run(["mandoc", "-T", "ascii", page], capture_output=True, text=True, check=True).stdout
    return re.sub(".\b", "", text)


def section(text, name):
    """The lines of a section: from its heading to the next heading (a line that starts in column 1)."""
    lines = text.splitlines()
    if name not in lines:
        return []
    body = []
    for line in lines[lines.index(name) + 1 :]:
        if line[:1].isalpha():
            break
        body.append(line)
    return body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", help="the configured manual page")
    args = parser.parse_args()

    checks = report.Checklist()
    output = section(rendered(args.page), "OUTPUT")
    if checks.check(output, "the rendered page has no OUTPUT section"):
        for answer, meaning in ANSWERS:
            row = re.compile(r"\s+" + re.escape(answer) + r"\s{2,}" + re.escape(meaning))
            checks.check(any(row.match(line) for line in output), f"OUTPUT has no row {answer!r} then {meaning!r}")
        if checks.failures:
            print("the OUTPUT section as rendered:", *output, sep="\n")
    return checks.conclude("the manual page's answers")


if __name__ == "__main__":
    sys.exit(main())
