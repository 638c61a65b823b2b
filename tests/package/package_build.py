"""Shared by the package tests: their common options, building a build
tree's packages with CPack into a scratch folder, and running the black-box
cases against an installed program."""
import glob
import os
import shutil
import subprocess
import sys


def add_package_options(parser, default_platform):
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--platform", default=default_platform)
    parser.add_argument("--run-cases", required=True)
    parser.add_argument("--cases-dir", required=True)


def build_packages(build_dir, scratch, pattern):
    """Runs CPack on build_dir's configuration into scratch (made anew) and
    returns the one package file that matches pattern."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    result = subprocess.run(
        ["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", scratch],
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        sys.exit(f"cpack failed:\n{result.stdout}{result.stderr}")
    found = glob.glob(os.path.join(scratch, pattern))
    if len(found) != 1:
        sys.exit(f"expected one package {pattern} in {scratch}, found {found}")
    return found[0]


def run_cases(run_cases_script, program, emulator, platform, launcher, cases_dir, linked_statically=False):
    """The installed program on every black-box case file; True when all pass."""
    case_files = sorted(glob.glob(os.path.join(cases_dir, "*.json")))
    result = subprocess.run(
        [
            sys.executable,
            run_cases_script,
            "--program",
            program,
            "--emulator",
            emulator,
            "--platform",
            platform,
            "--launcher",
            launcher,
            "--static",
            "ON" if linked_statically else "OFF",
        ]
        + case_files,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
    )
    print(result.stdout.strip().splitlines()[-1] if result.stdout.strip() else "(no output from the cases)")
    if result.returncode != 0:
        print(result.stdout + result.stderr)
        return False
    return True
