#!/usr/bin/env python3
"""Runs the example commands of the project's Markdown documents and compares
what they print with the output that the documents show, line by line.

The documents are every Markdown file at the project's root and under doc/,
found when the check runs, so that a new document's examples are run too.
An example is a fenced block of shell (opened by ``` or ```sh; a block of
another language, such as ```text for a picture of a terminal, is never run)
with lines that start with "$ ": each such line
begins a command, the lines after it continue the command while bash cannot
parse it yet, and the lines after those are what the command prints. The
commands of one block run in order in one bash, from the project's root, so
that a variable that one command sets is there for the next; each must end
with status 0.

A block names the build folder it needs (build/native/..., build/win32/...),
or none: then it is an example of the installed program, which it calls by
its name (`segments`), and it runs in the tree given --installed-program-dir,
with that folder first on the PATH. A block that names a build folder runs
in the tree of that folder (--build-folder); where the tree's build folder
is elsewhere than build/NAME under the project's root, its path takes
the place of build/NAME in the commands. A block of another tree is parsed
and checked here for what can be checked without its build: each source place
that it shows (a line that ends in ":" and a line number) must be one that a
block run here printed, as every recipe resolves the location of the same
statement.

Only what depends on the build is masked, and the documents write the masks
themselves: "..." stands for any text (the leading folders of a path), and in
an eight-digit code location ("0040xxxx") each "x" for one hexadecimal digit.
Everything else, the line numbers included, must be printed exactly.
"""
import argparse
import collections
import os
import re
import shlex
import subprocess
import sys
import tempfile

from testkit import report

DEADLINE = 120  # seconds for all the commands of one block

# A command: its text, the lines it is shown to print and the document's line of the first of them.
Step = collections.namedtuple("Step", "command shown first_line")
# A block: its document, the line of its fence, its build folder's name and its steps.
Block = collections.namedtuple("Block", "document line build steps")

PROMPT = "$ "
INSTALLED = ""  # the build of a block that names no build folder: the installed program
BUILD_FOLDER = re.compile(r"\bbuild/([A-Za-z0-9_-]+)/")
MASK = re.compile(r"\.\.\.|\b(?=[0-9A-Fx]{8}\b)[0-9A-F]*x[0-9A-Fx]*\b")
SOURCE_PLACE = re.compile(r".*:[0-9]+")


SHELL_FENCES = ("", "sh", "shell", "bash", "console")


def fenced_blocks(path):
    """(line number of the opening fence, lines) of each fenced shell block of a Markdown file."""
    blocks, lines, start, shell = [], None, 0, False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f.read().splitlines(), start=1):
            if line.startswith("```"):
                if lines is None:
                    lines, start, shell = [], number, line[3:].strip() in SHELL_FENCES
                else:
                    if shell:
                        blocks.append((start, lines))
                    lines = None
            elif lines is not None:
                lines.append(line)
    return blocks


def documents(source_dir):
    """The project's Markdown documents: those at its root and under doc/, relative to the root."""
    found = sorted(name for name in os.listdir(source_dir) if name.endswith(".md"))
    doc = os.path.join(source_dir, "doc")
    if os.path.isdir(doc):
        for folder, _, names in sorted(os.walk(doc)):
            relative = os.path.relpath(folder, source_dir)
            found += sorted(os.path.join(relative, name) for name in names if name.endswith(".md"))
    return found


def parses(command):
    return subprocess.run(["bash", "-n", "-c", command], capture_output=True).returncode == 0


def steps_of(where, start, lines):
    """The commands of a block whose fence is on line `start`, and their shown
    output; raises ValueError for a block that is not one."""
    steps = []
    rest = enumerate(lines, start=start + 1)
    for number, line in rest:
        if line.startswith(PROMPT):
            command = line[len(PROMPT) :]
            while not parses(command):
                number, following = next(rest, (number, None))
                if following is None:
                    raise ValueError(f"{where}: the last command is incomplete: {command!r}")
                command += "\n" + following
            steps.append(Step(command, [], number + 1))
        elif not steps:
            raise ValueError(f"{where}: output before the first command: {line!r}")
        else:
            steps[-1].shown.append(line)
    return steps


def examples(source_dir, document, checks):
    """The example blocks of a Markdown file; a block that is not one fails a check."""
    found = []
    for start, lines in fenced_blocks(os.path.join(source_dir, document)):
        if not any(line.startswith(PROMPT) for line in lines):
            continue
        where = f"{document}:{start}"
        try:
            steps = steps_of(where, start, lines)
        except ValueError as error:
            checks.check(False, str(error))
            continue
        builds = {name for step in steps for name in BUILD_FOLDER.findall(step.command)}
        if checks.check(len(builds) <= 1, f"{where}: the commands name the build folders {sorted(builds)}, not one"):
            found.append(Block(document, start, builds.pop() if builds else INSTALLED, steps))
    return found


def pattern(shown):
    """What a shown line matches: its text, with the masks in it widened."""
    parts, position = [], 0
    for mask in MASK.finditer(shown):
        parts.append(re.escape(shown[position : mask.start()]))
        token = mask.group()
        parts.append(".*" if token == "..." else "".join("[0-9A-F]" if c == "x" else c for c in token))
        position = mask.end()
    parts.append(re.escape(shown[position:]))
    return re.compile("".join(parts))


def in_tree(command, build, build_dir, source_dir):
    """The command with build/NAME replaced by the tree's build folder where that is elsewhere."""
    if build == INSTALLED or os.path.realpath(build_dir) == os.path.realpath(os.path.join(source_dir, "build", build)):
        return command
    return re.sub(r"(\$PWD/|\./)?\bbuild/" + re.escape(build) + r"(?=/)", lambda _: shlex.quote(build_dir), command)


def run(block, build_dir, source_dir, installed_program_dir):
    """(stdout lines, stderr, exit status) of each command of a block, run in
    one bash; a command that did not end in time has an empty status."""
    environment = dict(os.environ)
    if block.build == INSTALLED:
        environment["PATH"] = os.pathsep.join([installed_program_dir, environment.get("PATH", "")])
    with tempfile.TemporaryDirectory() as scratch:
        script = []
        for n, step in enumerate(block.steps):
            out, err, status = (os.path.join(scratch, f"{kind}.{n}") for kind in ("out", "err", "status"))
            # A group, not a subshell: what a command sets stays for the next.
            script.append(f"{{ {in_tree(step.command, block.build, build_dir, source_dir)}\n}} >'{out}' 2>'{err}'")
            script.append(f"echo $? >'{status}'")
        try:
            subprocess.run(
                ["bash", "-c", "\n".join(script)],
                cwd=source_dir,
                env=environment,
                timeout=DEADLINE,
                stdin=subprocess.DEVNULL,
            )
        except subprocess.TimeoutExpired:
            pass
        results = []
        for n in range(len(block.steps)):
            out, err, status = (read(os.path.join(scratch, f"{kind}.{n}")) for kind in ("out", "err", "status"))
            results.append((out.removesuffix("\n").split("\n") if out else [], err, status.strip()))
        return results


def read(path):
    """A file's text, or "" when a command never got to write it."""
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def compare(block, step, printed, err, status, checks):
    """Checks one command's exit status and what it printed against what its block shows."""
    head = f"{block.document}:{block.line}: $ {step.command.splitlines()[0]}"
    ended = f"exit status {status}" if status else f"no end within {DEADLINE} s"
    checks.check(status == "0", f"{head}: {ended}; its standard error:\n{err}")
    differences = [
        f"  {block.document}:{step.first_line + n}: shown {shown!r}, printed {line!r}"
        for n, (shown, line) in enumerate(zip(step.shown, printed))
        if not pattern(shown).fullmatch(line)
    ]
    if len(step.shown) != len(printed):
        differences.append(f"  {len(step.shown)} lines shown, {len(printed)} printed: {printed!r}")
    checks.check(not differences, f"{head}: the output differs from the document\n" + "\n".join(differences))


def where_it_runs(block):
    return "the installed program" if block.build == INSTALLED else f"build/{block.build}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True, help="the project's root, where the commands run")
    parser.add_argument("--build-dir", required=True, help="this tree's build folder")
    parser.add_argument("--build-folder", required=True, help="the NAME of build/NAME that this tree's examples name")
    parser.add_argument(
        "--installed-program-dir",
        help="a folder holding the program as `segments`: run the examples of the installed program with it",
    )
    parser.add_argument(
        "documents", nargs="*", help="Markdown files, relative to the project's root; by default every document"
    )
    args = parser.parse_args()

    checks = report.Checklist()
    names = args.documents or documents(args.source_dir)
    blocks = []
    for document in names:
        blocks += examples(args.source_dir, document, checks)
    installed_here = bool(args.installed_program_dir)

    def runs_here(block):
        return block.build == args.build_folder or (block.build == INSTALLED and installed_here)

    here = [block for block in blocks if runs_here(block)]
    checks.check(here, f"no example names build/{args.build_folder}/ in {', '.join(names)}")

    printed = []
    for block in here:
        results = run(block, args.build_dir, args.source_dir, args.installed_program_dir)
        for step, (lines, err, status) in zip(block.steps, results):
            compare(block, step, lines, err, status, checks)
            printed += lines
        print(f"ran {block.document}:{block.line} ({where_it_runs(block)})")
    for block in blocks:
        if runs_here(block):
            continue
        print(f"SKIP running {block.document}:{block.line}: it needs {where_it_runs(block)}; its source places checked")
        for step in block.steps:
            for n, shown in enumerate(step.shown):
                checks.check(
                    not SOURCE_PLACE.fullmatch(shown) or any(pattern(shown).fullmatch(line) for line in printed),
                    f"{block.document}:{step.first_line + n}: shows {shown!r}, which no example run here printed",
                )
    return checks.conclude(f"the examples of {', '.join(names)}")


if __name__ == "__main__":
    sys.exit(main())
