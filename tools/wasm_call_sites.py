#!/usr/bin/env python3
"""Gives each call site of a WebAssembly module its code location, in place.

WebAssembly code cannot read a return address, so a call that reports where
it was made takes a marker as its argument (platform/call_site.h): the
instruction `i32.const MARKER+line`, five bytes of immediate, just before
`call`. This step replaces each marker's immediate with the offset, counted
from the start of the code section's contents as the module's DWARF counts,
of the byte just after that call: the return address that native code would
read. The immediate keeps its five bytes (a padded LEB128), so no other
offset in the module moves and the debug information stays true.

A marker that is not followed at once by a call fails the step: the build
must not ship a location that says nothing. A module may have no marker (a
test program that reports no location).

  wasm_call_sites.py MODULE.wasm
"""
import sys

# Keep in step with platform/call_site.h.
MARKER = 0x7A5E0000
MARKER_LINES = 0x10000  # the marker plus a source line below this

CODE_SECTION = 10
I32_CONST = 0x41
CALL = 0x10
IMMEDIATE_SIZE = 5


def read_unsigned(data, at):
    """(value, position after it) of the unsigned LEB128 at `at`."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def padded_leb(value):
    """`value` (0 <= value < 2**31) as a signed LEB128 of exactly five bytes."""
    out = bytearray()
    for index in range(IMMEDIATE_SIZE):
        byte = (value >> (7 * index)) & 0x7F
        out.append(byte | 0x80 if index < IMMEDIATE_SIZE - 1 else byte)
    return bytes(out)


def code_section(data):
    """(start, end) of the code section's contents."""
    at = 8  # magic and version
    while at < len(data):
        section_id = data[at]
        size, contents = read_unsigned(data, at + 1)
        if section_id == CODE_SECTION:
            return contents, contents + size
        at = contents + size
    raise ValueError("the module has no code section")


def marker_at(data, at):
    """The source line of a marker whose immediate starts at `at`, or None."""
    immediate = data[at : at + IMMEDIATE_SIZE]
    if len(immediate) < IMMEDIATE_SIZE or any(b & 0x80 == 0 for b in immediate[:-1]) or immediate[-1] & 0x80:
        return None
    value = sum((b & 0x7F) << (7 * i) for i, b in enumerate(immediate))
    return value - MARKER if MARKER <= value < MARKER + MARKER_LINES else None


def patch(data):
    """Patches `data` (a bytearray) in place; returns the count of call sites."""
    start, end = code_section(data)
    patched = 0
    at = start
    while at < end:
        at = data.find(bytes([I32_CONST]), at, end)
        if at < 0:
            break
        line = marker_at(data, at + 1)
        if line is None:
            at += 1
            continue
        call = at + 1 + IMMEDIATE_SIZE
        if data[call] != CALL:
            raise ValueError(f"the marker of line {line} at code offset {at - start:#x} is not followed by a call")
        _, after = read_unsigned(data, call + 1)
        data[at + 1 : call] = padded_leb(after - start)
        patched += 1
        at = after
    return patched


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    try:
        count = patch(data)
    except ValueError as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {count} call sites located")
    return 0


if __name__ == "__main__":
    sys.exit(main())
