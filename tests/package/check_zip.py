#!/usr/bin/env python3
"""What a Windows user unpacks: builds the build tree's zip and checks its
name and its one folder (segments.exe, README.md, LICENSE.txt with the MIT
licence), then runs the unpacked program on the black-box cases through the
target's emulator (Wine)."""
import argparse
import os
import sys
import zipfile

from package_build import build_packages, run_cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--system", required=True, help="win32 or win64")
    parser.add_argument("--version", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--platform", default="win32")
    parser.add_argument("--run-cases", required=True)
    parser.add_argument("--cases-dir", required=True)
    args = parser.parse_args()

    failures = []
    folder = f"segments-{args.version}-{args.system}"
    scratch = os.path.join(args.build_dir, "package-test")
    package = build_packages(args.build_dir, os.path.join(scratch, "zip"), "*.zip")
    if os.path.basename(package) != folder + ".zip":
        failures.append(f"file name {folder}.zip, not {os.path.basename(package)}")
    root = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(package) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        expected = sorted(f"{folder}/{n}" for n in ("segments.exe", "README.md", "LICENSE.txt"))
        if names != expected:
            failures.append(f"contents {names}, not {expected}")
        archive.extractall(root)
    with open(os.path.join(root, folder, "LICENSE.txt"), encoding="utf-8") as f:
        licence = f.read()
    if "MIT License" not in licence or "the segments authors" not in licence:
        failures.append("LICENSE.txt holds the MIT licence of the segments authors")
    if not run_cases(args.run_cases, os.path.join(root, folder, "segments.exe"), args.emulator, args.platform, "",
                     args.cases_dir):
        failures.append("the unpacked program passes the black-box cases")

    for failure in failures:
        print(f"FAIL {failure}")
    print("package checks: " + ("all passed" if not failures else f"{len(failures)} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
