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
must not ship a location that says nothing. So does a location that is not
where an instruction starts, just after a call: every function body is
decoded, instruction by instruction, and each location must be one of the
starts it finds, the one just after a call. A module may have no marker (a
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

# The immediates of each opcode, for the decoder: "u" an unsigned LEB128
# (an index, an alignment, an offset, a lane count), "s" a signed one (a
# constant: its bytes are skipped as an unsigned one's are), "b" a block
# type, "t" a br_table's labels, "vt" a vector of value types, "4" and "8"
# raw bytes. Opcodes 0x00-0xC4 of the core instructions with sign
# extension; 0xFC takes a sub-opcode (saturating truncations, bulk memory
# and tables).
NO_IMMEDIATE = ()
OPCODE_IMMEDIATES = {
    0x02: ("b",),
    0x03: ("b",),
    0x04: ("b",),
    0x0C: ("u",),
    0x0D: ("u",),
    0x0E: ("t",),
    0x10: ("u",),
    0x11: ("u", "u"),
    0x1C: ("vt",),
    0x20: ("u",),
    0x21: ("u",),
    0x22: ("u",),
    0x23: ("u",),
    0x24: ("u",),
    0x25: ("u",),
    0x26: ("u",),
    0x3F: ("u",),
    0x40: ("u",),
    0x41: ("s",),
    0x42: ("s",),
    0x43: ("4",),
    0x44: ("8",),
    0xD0: ("u",),
    0xD2: ("u",),
}
OPCODE_IMMEDIATES.update({op: ("u", "u") for op in range(0x28, 0x3F)})  # loads and stores: memarg
OPCODE_IMMEDIATES.update(
    {op: NO_IMMEDIATE for op in [0x00, 0x01, 0x05, 0x0B, 0x0F, 0x1A, 0x1B, 0xD1] + list(range(0x45, 0xC5))}
)
PREFIX_FC = 0xFC
PREFIX_FC_IMMEDIATES = {
    **{sub: NO_IMMEDIATE for sub in range(0, 8)},
    8: ("u", "u"),  # memory.init
    9: ("u",),  # data.drop
    10: ("u", "u"),  # memory.copy
    11: ("u",),  # memory.fill
    12: ("u", "u"),  # table.init
    13: ("u",),  # elem.drop
    14: ("u", "u"),  # table.copy
    15: ("u",),  # table.grow
    16: ("u",),  # table.size
    17: ("u",),  # table.fill
}
BLOCK_TYPE_EMPTY_OR_VALUE = 0x40  # and the value types 0x6F..0x7F: one byte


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


def skip_immediates(data, at, kinds):
    """The position after immediates of `kinds` that start at `at`."""
    for kind in kinds:
        if kind in ("u", "s"):
            _, at = read_unsigned(data, at)
        elif kind == "b":
            # One byte for no value or one value type, else a type index (a signed LEB128).
            at = at + 1 if data[at] == BLOCK_TYPE_EMPTY_OR_VALUE or data[at] >= 0x6F else read_unsigned(data, at)[1]
        elif kind == "t":
            count, at = read_unsigned(data, at)
            for _ in range(count + 1):
                _, at = read_unsigned(data, at)
        elif kind == "vt":
            count, at = read_unsigned(data, at)
            at += count
        else:
            at += int(kind)
    return at


def instruction_starts(data, start, end):
    """{offset: opcode of the instruction before it} for every instruction
    start in the code section's contents [start, end), and the offset just
    after each function's last instruction."""
    starts = {}
    count, at = read_unsigned(data, start)
    for _ in range(count):
        size, body = read_unsigned(data, at)
        body_end = body + size
        groups, at = read_unsigned(data, body)
        for _ in range(groups):  # the locals: a count and a type each
            _, at = read_unsigned(data, at)
            at += 1
        previous = None
        while at < body_end:
            starts[at] = previous
            opcode = data[at]
            if opcode == PREFIX_FC:
                sub, after = read_unsigned(data, at + 1)
                kinds = PREFIX_FC_IMMEDIATES.get(sub)
                immediates = after
            else:
                kinds = OPCODE_IMMEDIATES.get(opcode)
                immediates = at + 1
            if kinds is None:
                raise ValueError(
                    f"an instruction the decoder does not know, {opcode:#x}, at code offset {at - start:#x}"
                )
            previous = opcode
            at = skip_immediates(data, immediates, kinds)
        if at != body_end:
            raise ValueError(f"a function body decodes past its end at code offset {body_end - start:#x}")
        starts[at] = previous
    if at != end:
        raise ValueError("the code section's functions do not fill it")
    return starts


def check_location(starts, location, start, line):
    """Fails unless `location` (counted from `start`) starts an instruction just after a call."""
    if starts.get(start + location) != CALL:
        raise ValueError(f"the location {location:#x} of line {line} is not where an instruction starts after a call")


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
    starts = instruction_starts(data, start, end)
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
        location = after - start
        check_location(starts, location, start, line)
        data[at + 1 : call] = padded_leb(location)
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
