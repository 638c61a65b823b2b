#!/usr/bin/env python3
"""Checks that the program does its Extended arithmetic on the x87: the
program's own functions (in the app, textio, extended, runtime and platform
namespaces) hold no SSE or AVX floating-point computation (arithmetic,
conversion, comparison, rounding), only moves of bits, and each Extended
operation holds its x87 instruction. A compiler that moved a step to SSE
would round it differently from the control word the runtime loads.

  x87_only_check.py --objdump OBJDUMP --program PROGRAM
"""
import re
import subprocess
import sys

from testkit import report

OWN_CODE = re.compile(r"^(app|textio|extended|runtime|platform)::")
# Scalar and packed floating-point computation, SSE or AVX (with the v prefix).
SSE_COMPUTATION = re.compile(
    r"^v?(add|sub|mul|div|sqrt|min|max|round|rcp|rsqrt|hadd|hsub|dp|fn?m(add|sub)\d*)[sp][sd]$"
    r"|^v?cvt\w+$|^v?u?comis[sd]$|^v?cmp\w*[sp][sd]$"
)
# Each Extended operation and the x87 instruction it must hold.
X87_OPERATIONS = {
    "extended::x87_form::Multiply": "fmul",
    "extended::x87_form::Divide": "fdiv",
    "extended::x87_form::Add": "fadd",
    "extended::x87_form::ExtendedFromInt64": "fild",
    "extended::x87_form::ExtendedFromDouble": "fld",
    "extended::x87_form::RoundToDouble": "fstpl",
    "extended::x87_form::RoundToInteger": "frndint",
    "extended::x87_form::IsLess": "fcom",
    "extended::x87_form::IsEqual": "fucom",
}


def functions(objdump, program):
    """{demangled function name: [mnemonic, ...]} of the program's code."""
    text = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", program], capture_output=True, text=True, check=True
    ).stdout
    found, current = {}, None
    for line in text.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if header:
            current = found.setdefault(header.group(1), [])
            continue
        row = re.match(r"^\s+[0-9a-f]+:\s+(?:(?:data16|cs|rex\.?\w*|lock|rep\w*)\s+)*([a-z][a-z0-9.]*)", line)
        if row and current is not None:
            current.append(row.group(1))
    return found


def main():
    args = report.required_options("objdump", "program")
    code = functions(args.objdump, args.program)
    problems = []
    for name, mnemonics in code.items():
        if not OWN_CODE.match(name):
            continue
        sse = sorted({m for m in mnemonics if SSE_COMPUTATION.match(m)})
        if sse:
            problems.append(f"{name} computes on SSE: {' '.join(sse)}")
    for operation, x87 in X87_OPERATIONS.items():
        bodies = [m for name, m in code.items() if name.startswith(operation + "(")]
        if not bodies:
            problems.append(f"{operation} is not in the program")
        elif not all(any(m.startswith(x87) for m in body) for body in bodies):
            problems.append(f"{operation} holds no {x87}")
    own = sum(1 for name in code if OWN_CODE.match(name))
    if own == 0:
        problems.append("no function of the program's own found")
    return report.conclude(problems, f"{own} functions of the program's own checked, {len(problems)} problems")


if __name__ == "__main__":
    sys.exit(main())
