#!/usr/bin/env python3
"""Checks which C library a static program contains, from its symbols and
its ELF program headers.

--expect musl: the program is statically linked (no interpreter, no dynamic
section) and contains none of the glibc-only symbols below, so that no part
of glibc reached it through a stray library or a default link line; with
--no-allocator it also contains no heap allocator at all, so no run of it can
allocate from the heap.
--expect glibc: the same symbols are found in a static glibc program, which
shows that the check above still recognises glibc.
"""
import argparse
import struct
import subprocess
import sys

from testkit import report

# Defined in every static glibc program by its start-up code, and by no
# other C library: the static thread-local storage set-up and the reader of
# the auxiliary vector.
GLIBC_ONLY = ("__libc_setup_tls", "_dl_aux_init")

ALLOCATOR = (
    "malloc",
    "calloc",
    "realloc",
    "free",
    "aligned_alloc",
    "posix_memalign",
    "memalign",
    "__libc_malloc",
    "__libc_calloc",
    "__libc_free",
    "__malloc_donate",
    "__simple_malloc",
)

PT_DYNAMIC, PT_INTERP = 2, 3


def defined_symbols(nm, path):
    output = subprocess.run(
        [nm, "--format=posix", "--defined-only", path], check=True, stdout=subprocess.PIPE, text=True
    ).stdout
    return {line.split()[0] for line in output.splitlines() if line.split()}


def program_header_types(path):
    """The p_type of each program header of a 32- or 64-bit ELF file of either byte order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[5] not in (1, 2):
        raise ValueError(f"{path} is not an ELF file")
    order = "<" if data[5] == 1 else ">"
    if data[4] == 2:
        (phoff,) = struct.unpack_from(order + "Q", data, 0x20)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 0x36)
    else:
        (phoff,) = struct.unpack_from(order + "I", data, 0x1C)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 0x2A)
    return [struct.unpack_from(order + "I", data, phoff + i * phentsize)[0] for i in range(phnum)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--expect", choices=("musl", "glibc"), required=True)
    parser.add_argument("--no-allocator", action="store_true")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    failures = []
    for program in args.programs:
        names = defined_symbols(args.nm, program)
        glibc = sorted(names.intersection(GLIBC_ONLY))
        if args.expect == "musl":
            if glibc:
                failures.append(f"{program} contains glibc: it defines {', '.join(glibc)}")
            types = program_header_types(program)
            if PT_INTERP in types or PT_DYNAMIC in types:
                failures.append(f"{program} is not statically linked: it has an interpreter or a dynamic section")
        elif len(glibc) != len(GLIBC_ONLY):
            missing = sorted(set(GLIBC_ONLY) - set(glibc))
            failures.append(
                f"{program} is a static glibc program but does not define {', '.join(missing)}: "
                "the glibc check no longer recognises glibc"
            )
        if args.no_allocator:
            allocator = sorted(names.intersection(ALLOCATOR))
            if allocator:
                failures.append(f"{program} contains a heap allocator: {', '.join(allocator)}")
    return report.conclude(failures, f"{len(failures)} failures, {len(args.programs)} programs checked")


if __name__ == "__main__":
    sys.exit(main())
