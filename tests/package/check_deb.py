#!/usr/bin/env python3
"""What a Debian user installs: builds the build tree's .deb twice and
requires the same bytes, then extracts it into a scratch root and checks its
file name, file list, control fields, that its Architecture matches the ELF
machine of the program inside, that Debian's checker finds nothing, that
man renders the page, and that the installed program passes the black-box
cases (through the target's emulator)."""
import argparse
import filecmp
import os
import subprocess
import sys

from package_build import add_package_options, build_packages, run_cases

from testkit import elf, report

# The Debian architecture of each ELF form: (e_machine, 32 or 64 bits, byte
# order). One machine number can stand for several architectures (POWER in
# either byte order, 31- and 64-bit IBM Z), which the class and the byte
# order tell apart.
ELF_ARCHITECTURES = {
    (elf.EM_X86_64, 64, "little"): "amd64",
    (elf.EM_AARCH64, 64, "little"): "arm64",
    (elf.EM_ARM, 32, "little"): "armhf",
    (elf.EM_386, 32, "little"): "i386",
    (elf.EM_RISCV, 64, "little"): "riscv64",
    (elf.EM_PPC64, 64, "little"): "ppc64el",
    (elf.EM_S390, 64, "big"): "s390x",
}

EXPECTED_FILES = [
    "usr/bin/segments",
    "usr/share/doc/segments/README.md",
    "usr/share/doc/segments/changelog.gz",
    "usr/share/doc/segments/copyright",
    "usr/share/lintian/overrides/segments",
    "usr/share/man/man1/segments.1.gz",
]

checks = report.Checklist()
check = checks.check


def control_fields(deb):
    text = subprocess.run(["dpkg-deb", "-f", deb], capture_output=True, text=True, check=True).stdout
    fields = {}
    for line in text.splitlines():
        if line and not line[0].isspace() and ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    return fields


def elf_form(path):
    found = elf.form(path)
    check(found is not None, f"{path} is an ELF program")
    return found


def installed_files(root):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in files]
    return sorted(found)


def check_control(deb, arch, version):
    fields = control_fields(deb)
    expected = {
        "Package": "segments",
        "Version": version,
        "Architecture": arch,
        "Section": "math",
        "Priority": "optional",
    }
    for name, value in expected.items():
        check(fields.get(name) == value, f"control field {name} is {value!r}, not {fields.get(name)!r}")
    check("Depends" not in fields and "Pre-Depends" not in fields, f"no Depends for a static program: {fields}")
    check("@" in fields.get("Maintainer", ""), f"a Maintainer with an address: {fields.get('Maintainer')!r}")
    description = subprocess.run(["dpkg-deb", "-f", deb, "Description"], capture_output=True, text=True).stdout
    check(len(description.splitlines()) >= 2, f"a summary and a long description: {description!r}")


def check_root(root, arch, version):
    check(installed_files(root) == EXPECTED_FILES, f"file list {installed_files(root)}")
    program = os.path.join(root, "usr/bin/segments")
    form = elf_form(program)
    check(ELF_ARCHITECTURES.get(form) == arch, f"Architecture {arch} but the program's ELF form is {form}")
    check(os.stat(program).st_mode & 0o777 == 0o755, "the program is mode 0755")
    with open(os.path.join(root, "usr/share/doc/segments/copyright"), encoding="utf-8") as f:
        copyright_text = f.read()
    check(
        "the segments authors" in copyright_text and "License: Expat" in copyright_text,
        "the copyright file names the holder and the MIT (Expat) licence",
    )
    page = subprocess.run(
        ["man", "-l", os.path.join(root, "usr/share/man/man1/segments.1.gz")],
        capture_output=True,
        text=True,
        env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"),
    )
    check(
        page.returncode == 0 and "EXIT STATUS" in page.stdout and f"segments {version}" in page.stdout,
        f"man -l renders the page with its version: {page.stderr}",
    )


def check_lintian(deb):
    result = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True, text=True)
    tags = [line for line in result.stdout.splitlines() if line.strip()]
    check(result.returncode == 0 and not tags, f"lintian reports nothing: {tags} {result.stderr}")


def main():
    parser = argparse.ArgumentParser()
    add_package_options(parser, default_platform="native")
    parser.add_argument("--program", required=True, help="the built program, whose ELF machine names the architecture")
    parser.add_argument("--launcher", default="")
    args = parser.parse_args()

    args.arch = ELF_ARCHITECTURES.get(elf_form(args.program), "unknown")
    scratch = os.path.join(args.build_dir, "package-test")
    name = f"segments_{args.version}_{args.arch}.deb"
    first = build_packages(args.build_dir, os.path.join(scratch, "first"), "*.deb")
    second = build_packages(args.build_dir, os.path.join(scratch, "second"), "*.deb")
    check(os.path.basename(first) == name, f"file name {name}, not {os.path.basename(first)}")
    check(filecmp.cmp(first, second, shallow=False), "two builds of one commit give the same bytes")

    check_control(first, args.arch, args.version)
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", first, root], check=True)
    check_root(root, args.arch, args.version)
    check_lintian(first)
    check(
        run_cases(
            args.run_cases,
            os.path.join(root, "usr/bin/segments"),
            args.emulator,
            args.platform,
            args.launcher,
            args.cases_dir,
            linked_statically=True,  # a .deb carries a static program
        ),
        "the installed program passes the black-box cases",
    )

    return checks.conclude("package checks")


if __name__ == "__main__":
    sys.exit(main())
