"""The checks around the table of targets, each on inputs it must reject and
accept: tests/targets/check_targets.py, the unit-suite choices and the
verdict of tools/targets.sh, and CI's call of `make test`.

Run from the repository's root: python3 -m unittest discover -s tests/targets -p '*_test.py'
"""

import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(Path(__file__).resolve().parent))

import check_targets  # noqa: E402

X87_LIMIT = "ExtendedAgainstX87"
FAULT_INJECTION = "Program/FaultInjection"


def bash(script, **env):
    """Runs `script` at the root after sourcing tools/targets.sh."""
    environment = {key: value for key, value in os.environ.items() if key not in ("UNITS", "TARGETS", "STRICT")}
    environment.update(env)
    return subprocess.run(
        ["bash", "-c", ". tools/targets.sh\n" + script], cwd=ROOT, env=environment, capture_output=True, text=True
    )


class UnitSelection(unittest.TestCase):
    """Which cases a tree's unit suite leaves out, by the row and the machine."""

    def selection(self, name, runs_32_bit, **env):
        probe = "true" if runs_32_bit else "false"
        result = bash(f"runs_32_bit_programs() {{ {probe}; }}\nunit_selection {name}", **env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_the_x87_cases_are_left_out_only_under_qemu_i386(self):
        cases = [
            # name, the kernel runs 32-bit programs, UNITS, leaves out the x87 cases, leaves out fault injection
            ("i386-glibc", False, "all", True, False),
            ("i386-glibc", True, "all", False, False),
            ("i386-glibc", False, "ci", True, True),
            ("i386-glibc", True, "ci", False, True),
            ("armhf-glibc", False, "all", False, False),
            ("armhf-glibc", False, "ci", False, True),
            ("native-glibc", False, "ci", False, False),
            ("i386", False, "all", False, False),
        ]
        for name, runs_32_bit, units, x87, injection in cases:
            with self.subTest(name=name, runs_32_bit=runs_32_bit, units=units):
                options = self.selection(name, runs_32_bit, UNITS=units)
                self.assertEqual(X87_LIMIT in options, x87, options)
                self.assertEqual(FAULT_INJECTION in options, injection, options)
                self.assertEqual(options.startswith("-E "), x87 or injection, options)

    def test_units_default_to_all_when_targets_are_named(self):
        self.assertNotIn(FAULT_INJECTION, self.selection("s390x-glibc", True, TARGETS="s390x-glibc"))
        self.assertIn(FAULT_INJECTION, self.selection("s390x-glibc", True))


class MissingNeeds(unittest.TestCase):
    """What a row needs and this machine lacks: a row with a gap is skipped, not run."""

    def test_needs(self):
        cases = [
            # needs, what is missing
            ("sh", ""),
            ("no-such-command-here", " no-such-command-here"),
            # A folder of the tree by the name of a command is no command.
            ("tools", " tools"),
            ("tools/targets.tsv", ""),
            ("tools/*.tsv", ""),
            ("tools/no-such-*.tsv", " tools/no-such-*.tsv"),
            ("tools/{llvm}-version", " tools/" + (ROOT / "tools/llvm-version").read_text().strip() + "-version"),
            ("sh tools no-such-command-here", " tools no-such-command-here"),
        ]
        for needs, missing in cases:
            with self.subTest(needs=needs):
                result = bash(f"missing_needs '{needs}'")
                self.assertEqual(result.stdout, missing + "\n", result.stderr)


class Verdict(unittest.TestCase):
    """The closing verdict of a run over rows: a skipped row fails only where STRICT=1."""

    def test_verdicts(self):
        cases = [
            # failed, skipped, STRICT, status
            ("", "", "1", 0),
            ("", "", "0", 0),
            ("", "armhf (missing: qemu-arm)", "0", 0),
            ("", "armhf (missing: qemu-arm)", "1", 1),
            ("s390x", "", "0", 1),
            ("s390x", "armhf (missing: qemu-arm)", "0", 1),
        ]
        for failed, skipped, strict, status in cases:
            with self.subTest(failed=failed, skipped=skipped, strict=strict):
                script = ""
                if failed:
                    script += f"failed+=('{failed}')\n"
                if skipped:
                    script += f"skipped+=('{skipped}')\n"
                result = bash(script + "report_rows", STRICT=strict)
                self.assertEqual(result.returncode, status, result.stdout)
                if skipped:
                    self.assertIn(f"skipped target: {skipped}", result.stdout)


class ContinuousIntegration(unittest.TestCase):
    """.ci/run calls `make test` with STRICT=1, so that a skipped row fails CI."""

    def test_make_test_runs_strict(self):
        with tempfile.TemporaryDirectory() as scratch:
            log = Path(scratch) / "calls"
            make = Path(scratch) / "make"
            # A stand-in for make that notes each call and its STRICT.
            make.write_text(f'#!/bin/sh\necho "$* STRICT=${{STRICT:-}}" >>{log}\n')
            make.chmod(0o755)
            env = dict(os.environ, PATH=f"{scratch}:{os.environ['PATH']}")
            env.pop("STRICT", None)
            result = subprocess.run(["bash", ".ci/run"], cwd=ROOT, env=env, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            calls = log.read_text().splitlines()
        self.assertIn("test STRICT=1", calls)


class CheckTargets(unittest.TestCase):
    """check_targets.py accepts the repository's files and rejects each kind of disagreement."""

    @classmethod
    def setUpClass(cls):
        cls.table = (ROOT / "tools/targets.tsv").read_text()
        cls.presets = json.loads((ROOT / "CMakePresets.json").read_text())
        cls.readme = (ROOT / "README.md").read_text()
        cls.platforms = (ROOT / "doc/platforms.md").read_text()

    def problems(self, table=None, presets=None, readme=None, platforms=None):
        with tempfile.TemporaryDirectory() as scratch:
            names = ("targets.tsv", "presets.json", "README.md", "platforms.md")
            paths = {name: Path(scratch) / name for name in names}
            paths["targets.tsv"].write_text(self.table if table is None else table)
            paths["presets.json"].write_text(json.dumps(self.presets if presets is None else presets))
            paths["README.md"].write_text(self.readme if readme is None else readme)
            paths["platforms.md"].write_text(self.platforms if platforms is None else platforms)
            return check_targets.problems_of(*(paths[name] for name in names[:3]), ROOT, paths["platforms.md"])

    def edited_presets(self, edit):
        presets = copy.deepcopy(self.presets)
        edit(presets)
        return presets

    def test_the_repository_agrees(self):
        self.assertEqual(self.problems(), [])

    def test_disagreements_are_found(self):
        def drop(kind, name):
            return lambda presets: presets.__setitem__(
                kind, [preset for preset in presets[kind] if preset["name"] != name]
            )

        def retarget(presets):
            for preset in presets["configurePresets"]:
                if preset["name"] == "armhf":
                    preset["toolchainFile"] = "${sourceDir}/cmake/arm-linux-gnueabihf.cmake"

        def test_preset_of_its_own(presets):
            for preset in presets["testPresets"]:
                if preset["name"] == "s390x":
                    preset["filter"] = {"exclude": {"name": "x"}}

        armhf_row = next(line for line in self.table.splitlines() if line.startswith("armhf\t"))
        preset_cases = [
            # what, the edit of the presets, a name the problem gives
            ("a row without its configure preset", drop("configurePresets", "riscv64"), "riscv64"),
            ("a row without its build preset", drop("buildPresets", "i386"), "i386"),
            ("a row without its test preset", drop("testPresets", "wasm"), "wasm"),
            ("a preset with another toolchain", retarget, "armhf"),
            ("a test preset that does more", test_preset_of_its_own, "s390x"),
        ]
        for what, edit, named in preset_cases:
            with self.subTest(what):
                self.assertFound(self.problems(presets=self.edited_presets(edit)), named)
        text_cases = [
            # what, the file, the text in it, what it becomes, a name the problem gives
            ("a preset that is no row", "table", armhf_row + "\n", "", "armhf"),
            ("a missing toolchain file", "table", "cmake/arm-linux-musleabi.cmake", "cmake/none.cmake", "none.cmake"),
            (
                "an emulator the toolchain never names",
                "table",
                "\tqemu-s390x\tz196",
                "\tqemu-sparc\tz196",
                "qemu-sparc",
            ),
            ("an oldest processor the document does not name", "table", "\tpower8\t", "\tpower9\t", "power9"),
            ("a platform the README leaves out", "readme", "POWER and IBM Z", "and IBM Z", "POWER"),
            ("a platform the table does not have", "readme", "IBM Z)", "IBM Z, MIPS)", "MIPS"),
            ("a Debian architecture left out", "readme", "ppc64el,", "", "ppc64el"),
            ("no Linux list at all", "readme", "It runs on Linux", "It runs on", "It runs on Linux"),
            ("a .zip the README does not name", "readme", "-win64.zip", ".zip", "win64"),
            (
                "a platform without its oldest processor",
                "platforms",
                "| 64-bit RISC-V |",
                "| RISC-V |",
                "64-bit RISC-V",
            ),
        ]
        for what, file, old, new, named in text_cases:
            with self.subTest(what):
                text = getattr(self, file)
                self.assertIn(old, text)
                self.assertFound(self.problems(**{file: text.replace(old, new)}), named)

    def assertFound(self, problems, named):
        self.assertTrue(problems, "accepted")
        self.assertTrue(any(named in problem for problem in problems), problems)


if __name__ == "__main__":
    unittest.main()
