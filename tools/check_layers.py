#!/usr/bin/env python3
"""Fails when an #include breaks the one-way dependencies between the layers.

Layers, lowest first; a file may include its own layer and any layer ranked
below it, never one above:

    rank 0  platform/   the operating-system layer
    rank 1  extended/   the extended arithmetic
    rank 2  textio/     text streams, reader, writers, formatter
    rank 3  runtime/    start-up, run-time errors, termination
    rank 4  app/        the main flow and the classifier

That is app -> textio -> extended -> platform, app -> runtime -> textio and
app -> extended; nothing in these layers includes app/ but app/ itself.
tests/ and bench/ sit outside the layers and may include any of them.

Besides, in product code (the five layers):
  - only platform/ includes operating-system headers (listed below);
    C and C++ standard headers are fine everywhere;
  - nothing includes tests/ or bench/.

Usage: check_layers.py [ROOT]   (ROOT: the tree this file is in)
"""

import re
import sys
from pathlib import Path

LAYER_RANK = {
    "platform": 0,
    "extended": 1,
    "textio": 2,
    "runtime": 3,
    "app": 4,
}
TEST_FOLDERS = ("tests", "bench")
SOURCE_SUFFIXES = (".cpp", ".h", ".c")

# Headers of POSIX, Linux and Windows: every header in these folders, and
# these names with ".h". <signal.h> counts: the layers above platform/ have
# no use for signals.
OS_HEADER_FOLDERS = "sys linux asm bits arpa netinet net".split()
OS_HEADERS = """
    unistd fcntl signal spawn ucontext link dlfcn pthread poll termios
    dirent sched syslog pwd grp
    windows winbase windef winnt winternl winerror winuser winreg ntstatus
    ntdef excpt io process direct psapi dbghelp tlhelp32 shellapi conio
    fileapi handleapi processthreadsapi synchapi errhandlingapi
""".split()

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_os_header(name):
    name = name.lower()
    folder, _, rest = name.partition("/")
    if rest:
        return folder in OS_HEADER_FOLDERS
    return name.endswith(".h") and name[: -len(".h")] in OS_HEADERS


def include_problem(layer, delimiter, name):
    """What is wrong with this include in this layer, or None."""
    if delimiter == "<":
        if layer != "platform" and is_os_header(name):
            return f"<{name}> is an OS header; only platform/ has those"
        return None
    target = name.split("/", 1)[0]
    if target in TEST_FOLDERS:
        return f'product code includes "{name}" from {target}/'
    if target in LAYER_RANK and LAYER_RANK[target] > LAYER_RANK[layer]:
        return f'{layer}/ includes "{name}", a layer above it'
    return None


def violations(root):
    for layer in LAYER_RANK:
        for path in sorted((root / layer).rglob("*")):
            if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                problem = match and include_problem(layer, *match.groups())
                if problem:
                    yield f"{path.relative_to(root)}:{number}: {problem}"


def main():
    here = Path(__file__).resolve().parent.parent
    root = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else here
    found = list(violations(root))
    for message in found:
        print(message)
    if found:
        print(f"layering: {len(found)} include(s) break the rules in")
        print("tools/check_layers.py's opening comment")
        return 1
    print("layering: every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
