#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one directory per target
under --out, from the standard input of every black-box case (as given and
with CR LF line ends) and from a few values of the formatter's own cases."""
import argparse
import hashlib
import math
import os
import re
import struct

from testkit import cases

# Texts at the edges of the integer conversion: signs, prefixes, range limits.
INTEGER_TEXTS = [
    "0",
    "00",
    "-0",
    "007",
    "+5",
    "$1F",
    "$1f",
    "x1F",
    "X1f",
    "0x1F",
    "0X1f",
    "-x10",
    "$FFFFFFFF",
    "-$1",
    "$80000000",
    "2147483647",
    "-2147483648",
    "2147483648",
    "-2147483649",
    "12abc",
    "1.5",
    "1e3",
    "0a",
    "$100000000",
    "",
    "-",
    "+",
    "$",
    "0x",
    "-+5",
    "+-5",
    "--5",
    "12 ",
    "   42",
    "$0000000000000001",
    "0000000000000000000000000000000012",
    "214748364",
    "2147483640",
    "99999999999",
]

# Doubles whose text shows a rounding rule, a carry, a scaling pass or a form.
REAL_VALUES = [
    0.0,
    -0.0,
    0.5,
    -0.5,
    1.0005,
    0.0625,
    -0.0625,
    0.1235,
    2.675,
    1 / 3,
    2 / 3,
    -1 / 3,
    -0.0004,
    9.9996,
    99.9996,
    16383.5,
    123456789.123,
    493073056.6505,
    686730936.3125,
    1e17,
    1e18,
    2.0**63,
    1e-20,
    2.0**120,
    math.nextafter(2.0**120, 0.0),
    1e300,
    5e-324,
    math.inf,
    -math.inf,
    math.nan,
]
WIDTHS_AND_DECIMALS = [(0, 3), (8, 3), (300, 3), (0, 0), (0, 20), (10, -1), (0, 216), (-5, 2), (26, -1)]


def extended_bytes(x):
    """The ten bytes of x widened exactly to the extended format."""
    negative = math.copysign(1.0, x) < 0
    if math.isnan(x):
        significand, exponent, negative = 0xC000000000000000, 0x7FFF, False
    elif math.isinf(x):
        significand, exponent = 0x8000000000000000, 0x7FFF
    elif x == 0:
        significand, exponent = 0, 0
    else:
        m, e = math.frexp(abs(x))  # abs(x) = m x 2^e, 0.5 <= m < 1, exact
        significand, exponent = int(m * 2.0**64), e - 1 + 16383
    return struct.pack("<QH", significand, exponent | (0x8000 if negative else 0))


def write_seed(directory, data):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def case_inputs(case_files):
    """Each case's input as given and, whatever the case runs, with CR LF line ends."""
    for path in case_files:
        for case in cases.load_cases(path):
            text = case.get("stdin", "")
            yield cases.to_bytes(text)
            if "\n" in text:
                yield cases.to_bytes(cases.crlf(text))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("case_files", nargs="*")
    args = parser.parse_args()

    inputs = sorted(set(case_inputs(args.case_files)))
    tokens = set(t.encode("latin-1") for t in INTEGER_TEXTS)
    for data in inputs:
        write_seed(os.path.join(args.out, "program"), data)
        # Reader trailer: chunk sizes 5, 3 and 17, CrLfFlag set, three sizes.
        write_seed(os.path.join(args.out, "reader"), data + bytes([16, 2, 4, 1, 2]))
        tokens.update(t for t in re.split(rb"[\x00-\x20]+", data) if t)
    for token in tokens:
        write_seed(os.path.join(args.out, "text_to_integer"), token)
    for value in REAL_VALUES:
        for width, decimals in WIDTHS_AND_DECIMALS:
            write_seed(
                os.path.join(args.out, "format_real"), extended_bytes(value) + struct.pack("<ii", width, decimals)
            )


if __name__ == "__main__":
    main()
