#!/usr/bin/env python3
"""Checks with nm what the program's own code asks of the runtime libraries,
and what the static program links.

Our objects call no allocator, no stdio and nothing of the C++ exception,
type-information or stream runtime. The static program then contains none
of the C++ runtime pieces that would run or allocate at start-up (the
exception runtime with its emergency pool, the stream initialiser, the
stdio-based terminate handler).
"""
import argparse
import re
import subprocess
import sys

# Undefined in our objects: calls our code must not make.
FORBIDDEN_CALLS = re.compile(
    r"^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|valloc|strdup"
    r"|_Znw.*|_Zna.*|_Zdl.*|_Zda.*"                                      # operator new and delete
    r"|_IO_.*|stdin|stdout|stderr|f?open|fclose|fflush|fwrite|fread|fputs|fputc|puts|putchar|perror"
    r"|v?[fs]?n?printf|__.*printf_chk"                                    # stdio
    r"|__cxa_.*|__gxx_personality_v0|_Unwind_.*|__dynamic_cast|_ZTI.*"    # exceptions and RTTI
    r"|_ZNSt.*|_ZSt.*)$")                                                 # the standard library's compiled parts

# Defined in the static program: C++ runtime pieces it must not contain.
FORBIDDEN_PIECES = re.compile(
    r"^(__gxx_personality_v0|__cxa_allocate_exception|__cxa_throw|__cxa_begin_catch|__cxa_guard_acquire"
    r"|__cxa_demangle|_ZSt9terminatev|_ZNSt8ios_base4InitC1Ev|_Znwm|_ZdlPv|_ZN12_GLOBAL__N_114emergency_poolE)$")


def symbols(nm, path, undefined):
    command = [nm, "--format=posix"] + (["--undefined-only"] if undefined else ["--defined-only"]) + [path]
    output = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    names = set()
    for line in output.splitlines():
        parts = line.split()
        # "name type [value size]"; archive member headers end with ':'.
        if len(parts) >= 2 and not parts[0].endswith(":") and not parts[0].endswith("]:"):
            names.add(parts[0])
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--object", action="append", default=[])
    parser.add_argument("--static-program")
    args = parser.parse_args()
    failures = []
    for path in args.library + args.object:
        bad = sorted(name for name in symbols(args.nm, path, True) if FORBIDDEN_CALLS.match(name))
        if bad:
            failures.append(f"{path} calls {', '.join(bad)}")
    if args.static_program:
        bad = sorted(name for name in symbols(args.nm, args.static_program, False) if FORBIDDEN_PIECES.match(name))
        if bad:
            failures.append(f"{args.static_program} links {', '.join(bad)}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures, {len(args.library) + len(args.object)} objects checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
