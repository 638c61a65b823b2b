#!/usr/bin/env python3
"""What a Windows user unpacks: builds the build tree's zip and checks its
name and its one folder (segments.exe, README.md and the documents it links
to, the manual page as HTML, LICENSE.txt with the MIT licence), that every
link of its documents leads to a file it holds, and that its program is the
build's own, debug information and all, on which the location recipes of
doc/errors.md are run (docs.examples); then runs the unpacked program on the
black-box cases through the target's emulator (Wine)."""
import argparse
import filecmp
import os
import sys
import zipfile

from package_build import add_package_options, build_packages, run_cases

from testkit import markdown_links, report

CONTENTS = ("segments.exe", "README.md", "doc/errors.md", "doc/page.png", "segments.html", "LICENSE.txt")


def main():
    parser = argparse.ArgumentParser()
    add_package_options(parser, default_platform="win32")
    parser.add_argument("--system", required=True, help="win32 or win64")
    args = parser.parse_args()

    checks = report.Checklist()
    folder = f"segments-{args.version}-{args.system}"
    scratch = os.path.join(args.build_dir, "package-test")
    package = build_packages(args.build_dir, os.path.join(scratch, "zip"), "*.zip")
    name = os.path.basename(package)
    checks.check(name == folder + ".zip", f"file name {folder}.zip, not {name}")
    root = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(package) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        expected = sorted(f"{folder}/{n}" for n in CONTENTS)
        checks.check(names == expected, f"contents {names}, not {expected}")
        archive.extractall(root)
    with open(os.path.join(root, folder, "LICENSE.txt"), encoding="utf-8") as f:
        licence = f.read()
    checks.check(
        "MIT License" in licence and "the segments authors" in licence,
        "LICENSE.txt holds the MIT licence of the segments authors",
    )
    for document in (n for n in CONTENTS if n.endswith(".md")):
        dead = markdown_links.dead_links(os.path.join(root, folder, document), os.path.join(root, folder))
        checks.check(not dead, f"the shipped {document} links to what the zip does not hold: {dead}")
    with open(os.path.join(root, folder, "segments.html"), encoding="utf-8") as f:
        manual = f.read()
    checks.check(
        'id="EXIT_STATUS"' in manual and f"segments {args.version}" in manual,
        "segments.html is the manual page with its version",
    )
    program = os.path.join(root, folder, "segments.exe")
    checks.check(
        filecmp.cmp(program, os.path.join(args.build_dir, "segments.exe"), shallow=False),
        "the zip's segments.exe is the build's, with its debug information",
    )
    checks.check(
        run_cases(args.run_cases, program, args.emulator, args.platform, "", args.cases_dir),
        "the unpacked program passes the black-box cases",
    )
    return checks.conclude("package checks")


if __name__ == "__main__":
    sys.exit(main())
