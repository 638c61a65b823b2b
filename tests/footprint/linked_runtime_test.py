#!/usr/bin/env python3
"""Checks with nm what the program's own code asks of the runtime libraries,
and what the static program links.

Our objects call no allocator (the C library's or the system's heap), no
lock, no stdio, nothing of the C++ exception, type-information or stream
runtime, and never emulated thread-local storage, which takes a lock and
allocates on a thread's first access. The static program then contains none
of the C++ runtime pieces that would run or allocate at start-up (the
exception runtime with its emergency pool, the stream initialiser, the
stdio-based terminate handler) and no emulated thread-local storage. A
Windows program contains no C runtime start-up either, and imports none of
the calls above from a DLL.

It reads symbol tables only, so it holds for a program that cannot run
here. Names are compared as the C and C++ compilers write them: a target
whose symbols carry a prefix (32-bit Windows: "_") names it with
--symbol-prefix, and an import's "__imp_" and a stdcall "@N" are taken off.
"""
import argparse
import re
import subprocess
import sys

from testkit import report

# Undefined in our objects: calls our code must not make.
FORBIDDEN_CALLS = re.compile(
    r"^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|valloc|strdup"
    r"|_Znw.*|_Zna.*|_Zdl.*|_Zda.*"  # operator new and delete
    r"|_IO_.*|stdin|stdout|stderr|f?open|fclose|fflush|fwrite|fread|fputs|fputc|puts|putchar|perror"
    r"|v?[fs]?n?printf|__.*printf_chk"  # stdio
    r"|__cxa_.*|__gxx_personality_v0|_Unwind_.*|__dynamic_cast|_ZTI.*"  # exceptions and RTTI
    r"|_ZNSt.*|_ZSt.*"  # the standard library's compiled parts
    r"|__emutls_get_address|__tls_get_addr"  # thread-local storage that allocates
    r"|pthread_.*|EnterCriticalSection|AcquireSRWLock.*|InitOnceExecuteOnce"  # locks
    r"|_aligned_malloc|HeapAlloc|HeapReAlloc|HeapCreate|LocalAlloc|LocalReAlloc|GlobalAlloc|GlobalReAlloc"
    r"|RtlAllocateHeap|VirtualAlloc|CoTaskMemAlloc)$"
)  # the system's allocators

# Defined in the static program: C++ runtime pieces it must not contain.
FORBIDDEN_PIECES = re.compile(
    r"^(__gxx_personality_v0|__cxa_allocate_exception|__cxa_throw|__cxa_begin_catch|__cxa_guard_acquire"
    r"|__cxa_demangle|_ZSt9terminatev|_ZNSt8ios_base4InitC1Ev|_Znwm|_Znwj|_ZdlPv|_ZN12_GLOBAL__N_114emergency_poolE"
    r"|__emutls_get_address"
    r"|mainCRTStartup|WinMainCRTStartup|__tmainCRTStartup|__getmainargs|_initterm)$"  # Windows C runtime start-up
)


def plain_name(name, prefix):
    """The name as the compiler wrote it: without an import's "__imp_", the
    target's symbol prefix and a stdcall "@N"."""
    if name.startswith("__imp_"):
        name = name[len("__imp_") :]
    if prefix and name.startswith(prefix):
        name = name[len(prefix) :]
    return re.sub(r"@\d+$", "", name)


def raw_symbols(nm, path, undefined):
    command = [nm, "--format=posix"] + (["--undefined-only"] if undefined else ["--defined-only"]) + [path]
    output = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    names = set()
    for line in output.splitlines():
        parts = line.split()
        # "name type [value size]"; archive member headers end with ':'.
        if len(parts) >= 2 and not parts[0].endswith(":") and not parts[0].endswith("]:"):
            names.add(parts[0])
    return names


def symbols(nm, path, undefined, prefix):
    return {plain_name(name, prefix) for name in raw_symbols(nm, path, undefined)}


def linked_and_imported(nm, path, prefix):
    """What a static program contains, and what it takes from DLLs (on
    Windows, each import has a slot named "__imp_" and the name)."""
    names = raw_symbols(nm, path, False)
    linked = {plain_name(name, prefix) for name in names if not name.startswith("__imp_")}
    imported = {plain_name(name, prefix) for name in names if name.startswith("__imp_")}
    return linked, imported


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--object", action="extend", nargs="+", default=[])
    parser.add_argument("--static-program")
    parser.add_argument("--symbol-prefix", default="", help="what the target puts before every C name")
    args = parser.parse_args()
    failures = []
    for path in args.library + args.object:
        bad = sorted(name for name in symbols(args.nm, path, True, args.symbol_prefix) if FORBIDDEN_CALLS.match(name))
        if bad:
            failures.append(f"{path} calls {', '.join(bad)}")
    if args.static_program:
        linked, imported = linked_and_imported(args.nm, args.static_program, args.symbol_prefix)
        bad = sorted(name for name in linked if FORBIDDEN_PIECES.match(name))
        if bad:
            failures.append(f"{args.static_program} links {', '.join(bad)}")
        bad = sorted(name for name in imported if FORBIDDEN_CALLS.match(name) or FORBIDDEN_PIECES.match(name))
        if bad:
            failures.append(f"{args.static_program} imports {', '.join(bad)}")
    checked = len(args.library) + len(args.object)
    return report.conclude(failures, f"{len(failures)} failures, {checked} objects checked")


if __name__ == "__main__":
    sys.exit(main())
