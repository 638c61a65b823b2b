"""tools/check-format.sh in a small repository made here, with the project's
own script, source list and layout rules: it passes only where every tracked
C++ file is laid out as clang-format lays it out, and names each one that is
not. Untracked files and files outside the source folders are not its
business."""
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
COPIED = ["tools/check-format.sh", "tools/cpp-sources.sh", "tools/clang-tools-version", ".clang-format"]

LAID_OUT = "int Twice(int x) { return 2 * x; }\n"
DRIFTED = "int   Twice( int x ){return 2*x;}\n"

# (what the tree shows, its tracked files, its untracked ones, the files the check must name)
TREES = [
    ("every file laid out", {"app/a.cpp": LAID_OUT, "textio/b.h": LAID_OUT, "tests/c.c": LAID_OUT}, {}, []),
    (
        "one file of several drifted",
        {"app/a.cpp": LAID_OUT, "textio/b.h": DRIFTED, "bench/c.cpp": LAID_OUT},
        {},
        ["textio/b.h"],
    ),
    ("the only file drifted", {"platform/d.cpp": DRIFTED}, {}, ["platform/d.cpp"]),
    ("two files drifted", {"app/a.cpp": DRIFTED, "runtime/e.h": DRIFTED}, {}, ["app/a.cpp", "runtime/e.h"]),
    ("drift outside the sources", {"app/a.cpp": LAID_OUT, "web/f.cpp": DRIFTED}, {"extended/g.cpp": DRIFTED}, []),
]


def check(tracked, untracked):
    """(exit status, output) of the check in a repository of these files."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name in COPIED:
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(ROOT / name, root / name)
        for name, text in {**tracked, **untracked}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        subprocess.run(["git", "init", "-q", str(root)], check=True)
        subprocess.run(["git", "-C", str(root), "add", *tracked], check=True)
        run = subprocess.run(["bash", str(root / "tools/check-format.sh")], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


class CheckFormat(unittest.TestCase):
    def test_it_fails_exactly_when_a_tracked_source_drifted_and_names_it(self):
        for what, tracked, untracked, named in TREES:
            with self.subTest(what):
                status, output = check(tracked, untracked)
                self.assertEqual(status, 1 if named else 0, output)
                for name in {**tracked, **untracked}:
                    self.assertEqual(f"--- {name}\n" in output, name in named, output)
                if named:
                    self.assertIn(f"format: {len(named)} file(s) differ", output)


if __name__ == "__main__":
    unittest.main()
