#!/usr/bin/env python3
"""What a Debian user installs: builds the build tree's .deb twice and
requires the same bytes, then extracts it into a scratch root and checks its
file name, file list, control fields, that its Architecture matches the ELF
machine of the program inside, that every link of its documents leads to a
file it holds, that Debian's checker finds nothing, that man renders the
page, and that the installed program passes the black-box cases (through the
target's emulator). The debug-symbols package beside it must hold the
program's debug information under its build id, and the recipe of the shipped
doc/errors.md must turn a location that the installed program prints into its
source line."""
import argparse
import filecmp
import os
import re
import shlex
import shutil
import subprocess
import sys

from package_build import add_package_options, build_packages, run_cases

from testkit import elf, launch, markdown_links, report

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
    "usr/share/doc/segments/doc/errors.md",
    "usr/share/doc/segments/doc/page.png",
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


def check_links(root):
    """Every link of every shipped document leads to a shipped file."""
    doc = os.path.join(root, "usr/share/doc/segments")
    for path in installed_files(doc):
        if path.endswith(".md"):
            dead = markdown_links.dead_links(os.path.join(doc, path), doc)
            check(not dead, f"the shipped {path} links to what the package does not hold: {dead}")


def debug_file(root, program, readelf):
    """The debug information of `program` under root, as its build id names it."""
    notes = subprocess.run([readelf, "-n", program], capture_output=True, text=True).stdout
    found = re.search(r"Build ID: ([0-9a-f]{2})([0-9a-f]+)", notes)
    check(found is not None, f"the program carries a build id: {notes!r}")
    return os.path.join(root, "usr/lib/debug/.build-id", found[1], found[2] + ".debug") if found else ""


def recipe_of(errors_document):
    """(commands, shown output) of the shipped document's recipe for the
    installed program: the block that names /usr/lib/debug/.build-id."""
    with open(errors_document, encoding="utf-8") as f:
        blocks = re.findall(r"^```[a-z]*\n(.*?)^```", f.read(), re.MULTILINE | re.DOTALL)
    recipe = [block for block in blocks if "/usr/lib/debug/.build-id" in block]
    check(len(recipe) == 1, f"one recipe names /usr/lib/debug/.build-id in {errors_document}, not {len(recipe)}")
    lines = recipe[0].splitlines() if recipe else []
    commands = [line[2:] for line in lines if line.startswith("$ ")]
    shown = [line for line in lines if line and not line.startswith("$ ")]
    return commands, shown


def check_location_recipe(root, emulator, addr2line, readelf):
    """The documented recipe, run as written on the unpacked packages: the
    root stands for /, the program runs through the target's emulator, and the
    target's binutils read it. Installing is the unpacking itself."""
    commands, shown = recipe_of(os.path.join(root, "usr/share/doc/segments/doc/errors.md"))
    installs = [c for c in commands if " install " in c]
    check(len(installs) == 1 and "segments-dbgsym" in installs[0], f"the recipe installs the debug symbols: {installs}")
    program = " ".join(shlex.quote(part) for part in launch.split_emulator(emulator) + [f"{root}/usr/bin/segments"])
    script = [
        f'segments() {{ {program} "$@"; }}',
        f'addr2line() {{ {shlex.quote(addr2line)} "$@"; }}',
        f'readelf() {{ {shlex.quote(readelf)} "$@"; }}',
        "set -e",
    ] + [c.replace("/usr/", f"{root}/usr/") for c in commands if c not in installs]
    result = subprocess.run(["bash", "-c", "\n".join(script)], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    printed = result.stdout.splitlines()
    matches = len(printed) == len(shown) and all(
        re.fullmatch(".*".join(re.escape(part) for part in want.split("...")), got) for want, got in zip(shown, printed)
    )
    check(
        result.returncode != 0 or matches,
        f"the location recipe prints {printed}, where the document shows {shown}",
    )
    check(result.returncode == 0, f"the location recipe ends with {result.returncode}: {result.stderr}")


def check_debug_symbols(deb, root, version, arch, readelf):
    """The debug-symbols package: its name and control fields, and the debug
    information of the installed program where its build id says."""
    name = f"segments-dbgsym_{version}_{arch}.ddeb"
    dbgsym = os.path.join(os.path.dirname(deb), name)
    if not check(os.path.isfile(dbgsym), f"the debug symbols {name} beside {os.path.basename(deb)}"):
        return False
    fields = control_fields(dbgsym)
    check(fields.get("Package") == "segments-dbgsym", f"the debug symbols' package name: {fields.get('Package')!r}")
    check(fields.get("Depends") == f"segments (= {version})", f"they depend on the program: {fields.get('Depends')!r}")
    subprocess.run(["dpkg-deb", "-x", dbgsym, root], check=True)
    program = os.path.join(root, "usr/bin/segments")
    stripped = subprocess.run(["file", "-b", program], capture_output=True, text=True).stdout
    check(", stripped" in stripped, f"the installed program is stripped: {stripped.strip()}")
    return check(os.path.isfile(debug_file(root, program, readelf)), "the debug information is found by the build id")


def check_lintian(deb):
    result = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True, text=True)
    tags = [line for line in result.stdout.splitlines() if line.strip()]
    check(result.returncode == 0 and not tags, f"lintian reports nothing: {tags} {result.stderr}")


def main():
    parser = argparse.ArgumentParser()
    add_package_options(parser, default_platform="native")
    parser.add_argument("--program", required=True, help="the built program, whose ELF machine names the architecture")
    parser.add_argument("--launcher", default="")
    parser.add_argument("--addr2line", required=True, help="the target's addr2line")
    parser.add_argument("--readelf", required=True, help="the target's readelf")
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
    shutil.rmtree(root, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", first, root], check=True)
    check_root(root, args.arch, args.version)
    check_links(root)
    check_lintian(first)
    if check_debug_symbols(first, root, args.version, args.arch, args.readelf):
        check_location_recipe(root, args.emulator, args.addr2line, args.readelf)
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
