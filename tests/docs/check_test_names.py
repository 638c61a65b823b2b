#!/usr/bin/env python3
"""Every CTest name that ARCHITECTURE.md gives must select a test, as
`ctest -N -R NAME` would for a maintainer who types it.

A table whose first two columns are "test" and "trees" gives, in each row,
its tests by their CTest names (in backquotes; a path or a file name is a
file, not a name) and the trees that run them. This tree checks the rows
that name it. A name in backquotes outside those tables (a word with a dot
that is not a file name, such as `cli.console`) is one of the native tree's.
In a name, <file> and the like stand for any word."""
import argparse
import os
import re
import subprocess
import sys

from testkit import report

QUOTED = re.compile(r"`([^`]+)`")
FILE_NAME = re.compile(r".*\.(cpp|h|c|py|mjs|js|json|md|cmake|css|html|txt|sh|in|png)$")
DOTTED = re.compile(r"[a-z][a-z0-9_]*\.[a-z0-9_.<>]+")
PLACEHOLDER = re.compile(r"<[a-z]+>")


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def is_name(token):
    return "/" not in token and " " not in token and not FILE_NAME.match(token)


def rows(text):
    """(names, trees) of each row of the tables with "test" and "trees" columns."""
    found, header = [], None
    for line in text.splitlines():
        if not line.strip().startswith("|"):
            header = None
            continue
        row = cells(line)
        if header is None:
            header = row
        elif header[:2] == ["test", "trees"] and not set(row[0]) <= set("-: "):
            found.append(([t for t in QUOTED.findall(row[0]) if is_name(t)], QUOTED.findall(row[1])))
    return found


def prose_names(text, in_tables):
    """The dotted CTest names of the document that no table row gives."""
    names = {t for t in QUOTED.findall(text) if DOTTED.fullmatch(t) and is_name(t)}
    return sorted(names - in_tables)


def selected(ctest, build_dir, name):
    """How many tests of the tree `ctest -N -R` selects for the name."""
    pattern = PLACEHOLDER.sub("[A-Za-z0-9_]+", re.escape(name))
    listing = subprocess.run(
        [ctest, "--test-dir", build_dir, "-N", "-R", pattern], capture_output=True, text=True
    ).stdout
    total = re.search(r"Total Tests: (\d+)", listing)
    return int(total[1]) if total else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--document", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--tree", required=True, help="this tree's preset name")
    parser.add_argument("--ctest", default="ctest")
    args = parser.parse_args()
    with open(args.document, encoding="utf-8") as f:
        text = f.read()
    checks = report.Checklist()

    table_rows = rows(text)
    checks.check(table_rows, f"{args.document} has no table of tests and trees")
    here = [name for names, trees in table_rows if args.tree in trees for name in names]
    if args.tree == "native":
        here += prose_names(text, {name for names, _ in table_rows for name in names})
    for name in here:
        checks.check(selected(args.ctest, args.build_dir, name) > 0, f"`{name}` selects no test in {args.tree}")
    document = os.path.basename(args.document)
    return checks.conclude(f"the {len(here)} test names that {document} gives for {args.tree}")


if __name__ == "__main__":
    sys.exit(main())
