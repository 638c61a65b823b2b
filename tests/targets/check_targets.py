#!/usr/bin/env python3
"""Holds CMakePresets.json and the README's lists of platforms to the table
of targets (tools/targets.tsv), and says each disagreement on its own line.

- Every row that is a CMake tree (runner cmake, win32 or win64) is a visible
  configure preset with the row's toolchain file, and no other preset is
  visible. Each has a build preset and a test preset of its name, which name
  that configure preset and nothing else of their own, so that
  `cmake --build --preset X` and `ctest --preset X` work for every row.
- A toolchain file exists, and a cross toolchain's file (one that includes
  linux-cross.cmake) or one that it includes names the row's emulator.
- doc/platforms.md's section "The oldest processor of each program" has a
  row for each table row with an oldest processor: the README's name of
  its platform first, qemu's model of it in backquotes after.
- The README's "runs on Linux (...)" names each Linux platform of the table
  once, its "Debian and Ubuntu (...)" each .deb architecture once, and it
  names each Windows package's .zip.

Exits 0 when all agree, 1 otherwise. The paths default to the repository's
own files; the tests give fixtures instead.
"""

import argparse
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
COLUMNS = ["name", "runner", "toolchain", "platform", "package", "emulator", "oldest", "libc", "units", "needs"]
PRESET_RUNNERS = {"cmake", "win32", "win64"}
WINDOWS_PACKAGES = {"win32", "win64"}
# What a build or test preset may hold and still only name its configure preset.
PLAIN_PRESET_KEYS = {"name", "configurePreset", "inherits"}


def read_table(path):
    rows = []
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != len(COLUMNS):
            raise ValueError(f"{path}:{number}: {len(fields)} columns, not {len(COLUMNS)}")
        rows.append({column: (None if value == "-" else value) for column, value in zip(COLUMNS, fields)})
    return rows


def visible(presets):
    return {preset["name"]: preset for preset in presets if not preset.get("hidden")}


def toolchain_of(name, configure):
    """The toolchain file of a configure preset, through its inherits."""
    preset = configure.get(name, {})
    if "toolchainFile" in preset:
        return preset["toolchainFile"]
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        found = toolchain_of(parent, configure)
        if found:
            return found
    return None


def check_presets(rows, presets):
    problems = []
    configure_all = {preset["name"]: preset for preset in presets.get("configurePresets", [])}
    configure = visible(presets.get("configurePresets", []))
    wanted = {row["name"]: row for row in rows if row["runner"] in PRESET_RUNNERS}
    for name in sorted(set(configure) - set(wanted)):
        problems.append(f"configure preset '{name}' is no row of the table")
    for name, row in wanted.items():
        if name not in configure:
            problems.append(f"row '{name}' has no configure preset")
            continue
        expected = "${sourceDir}/" + row["toolchain"] if row["toolchain"] else None
        found = toolchain_of(name, configure_all)
        if found != expected:
            problems.append(f"configure preset '{name}' has toolchain {found}, the table {expected}")
    for kind in ("buildPresets", "testPresets"):
        named = visible(presets.get(kind, []))
        for name in sorted(set(named) - set(wanted)):
            problems.append(f"{kind} '{name}' is no row of the table")
        for name in wanted:
            preset = named.get(name)
            if preset is None:
                problems.append(f"row '{name}' has no entry in {kind}")
            elif preset.get("configurePreset") != name or set(preset) - PLAIN_PRESET_KEYS:
                problems.append(f"{kind} '{name}' should only name configure preset '{name}'")
    return problems


def included_text(path, seen=None):
    """A toolchain file's text and the text of the files it includes."""
    seen = seen if seen is not None else set()
    if path in seen or not path.exists():
        return ""
    seen.add(path)
    text = path.read_text()
    for included in re.findall(r"include\(\$\{CMAKE_CURRENT_LIST_DIR\}/([^)]+)\)", text):
        text += included_text(path.parent / included, seen)
    return text


def check_toolchains(rows, root):
    problems = []
    for row in rows:
        if not row["toolchain"]:
            continue
        path = root / row["toolchain"]
        if not path.exists():
            problems.append(f"row '{row['name']}': toolchain file {row['toolchain']} does not exist")
            continue
        text = included_text(path)
        cross = "linux-cross.cmake" in text
        if cross and row["emulator"] and not re.search(rf"\b{re.escape(row['emulator'])}\b", text):
            problems.append(f"row '{row['name']}': {row['toolchain']} never names the emulator {row['emulator']}")
    return problems


def parenthesised_list(text, lead):
    """The items of the list in parentheses after `lead`, or None."""
    match = re.search(re.escape(lead) + r"\s*\(([^)]*)\)", " ".join(text.split()))
    if not match:
        return None
    return [item.strip() for item in re.split(r",\s*(?:and\s+)?|\s+and\s+", match.group(1)) if item.strip()]


def check_same(what, listed, expected, matches):
    problems = []
    for name in expected:
        count = sum(1 for item in listed if matches(item, name))
        if count != 1:
            problems.append(f"README: {what} names '{name}' {count} times, not once")
    for item in listed:
        if not any(matches(item, name) for name in expected):
            problems.append(f"README: {what} names '{item}', which no row of the table has")
    return problems


def check_readme(rows, text):
    problems = []
    shipped = [row for row in rows if row["package"]]
    linux = [row["platform"] for row in shipped if row["package"] not in WINDOWS_PACKAGES]
    debian = [row["package"] for row in shipped if row["package"] not in WINDOWS_PACKAGES]
    platforms = parenthesised_list(text, "It runs on Linux")
    if platforms is None:
        problems.append("README: no list 'It runs on Linux (...)'")
    else:
        # An item may go on after the name ("32-bit ARM as on ...").
        problems += check_same(
            "the Linux list", platforms, linux, lambda item, name: item == name or item.startswith(name + " ")
        )
    architectures = parenthesised_list(text, "**Debian and Ubuntu**")
    if architectures is None:
        problems.append("README: no list '**Debian and Ubuntu** (...)'")
    else:
        problems += check_same("the Debian list", architectures, debian, lambda item, name: item == name)
    for row in shipped:
        if row["package"] in WINDOWS_PACKAGES and f"-{row['package']}.zip" not in text:
            problems.append(f"README: no package '...-{row['package']}.zip' for row '{row['name']}'")
    return problems


def check_platforms_document(rows, text):
    section = re.search(r"^## The oldest processor of each program\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        return ["doc/platforms.md: no section 'The oldest processor of each program'"]
    lines = [line for line in section.group(1).splitlines() if line.startswith("| ")]
    problems = []
    for row in rows:
        if not row["oldest"]:
            continue
        cells = [line.split("|") for line in lines if line.split("|")[1].strip() == row["platform"]]
        if len(cells) != 1 or f"`{row['oldest']}`" not in cells[0][-2]:
            problems.append(
                f"doc/platforms.md: no row '{row['platform']}' whose last column is qemu's `{row['oldest']}`"
            )
    return problems


def problems_of(table, presets, readme, root, platforms=None):
    rows = read_table(table)
    platforms = Path(root) / "doc/platforms.md" if platforms is None else platforms
    return (
        check_presets(rows, json.loads(Path(presets).read_text()))
        + check_toolchains(rows, Path(root))
        + check_readme(rows, Path(readme).read_text())
        + check_platforms_document(rows, Path(platforms).read_text())
    )


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", default=ROOT / "tools/targets.tsv")
    parser.add_argument("--presets", default=ROOT / "CMakePresets.json")
    parser.add_argument("--readme", default=ROOT / "README.md")
    parser.add_argument("--platforms", default=ROOT / "doc/platforms.md")
    parser.add_argument("--root", default=ROOT, help="where the toolchain files' paths start")
    args = parser.parse_args(argv)
    problems = problems_of(args.table, args.presets, args.readme, args.root, args.platforms)
    for problem in problems:
        print(f"targets: {problem}")
    if not problems:
        print("targets: presets, toolchain files, the README and doc/platforms.md agree with tools/targets.tsv")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
