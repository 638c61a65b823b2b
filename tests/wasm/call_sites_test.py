#!/usr/bin/env python3
"""tools/wasm_call_sites.py on modules made here, byte by byte: a marker
just before its call gets the offset of the byte after that call, counted
from the code section's contents; a marker followed by anything else, a
location that is not after a call, and an instruction the decoder does not
know each fail the step, and leave the module as it was.

Usage: call_sites_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "wasm_call_sites.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import wasm_call_sites  # noqa: E402

MARKER = wasm_call_sites.MARKER
LINE = 42


def uleb(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def section(section_id, contents):
    return bytes([section_id]) + uleb(len(contents)) + contents


def marker(line):
    """i32.const MARKER+line, as a padded five-byte LEB128."""
    return bytes([0x41]) + wasm_call_sites.padded_leb(MARKER + line)


def module(*bodies):
    """A module of functions of type (i32) -> () with these bodies (their
    code, without locals and end); function 0 is the one they call."""
    types = section(1, b"\x01\x60\x01\x7f\x00")
    functions = section(3, uleb(len(bodies)) + b"\x00" * len(bodies))
    code = uleb(len(bodies))
    for body in bodies:
        full = b"\x00" + body + b"\x0b"
        code += uleb(len(full)) + full
    return b"\x00asm\x01\x00\x00\x00" + types + functions + section(10, code)


def code_start(data):
    return wasm_call_sites.code_section(data)[0]


def run_script(data):
    """(exit code, stderr, the module's bytes after the step)."""
    with tempfile.TemporaryDirectory() as workdir:
        path = os.path.join(workdir, "module.wasm")
        with open(path, "wb") as f:
            f.write(data)
        run = subprocess.run([sys.executable, SCRIPT, path], capture_output=True, text=True)
        with open(path, "rb") as f:
            return run.returncode, run.stderr, f.read()


CALL_0 = b"\x10\x00"
DROP = b"\x1a"
F64_CONST = b"\x44"  # eight bytes of immediate follow


class CallSites(unittest.TestCase):
    def test_a_marker_gets_the_offset_after_its_call(self):
        # The second function, after a block, so that the offset is not the first one.
        data = module(b"\x0f", b"\x02\x40\x0b" + marker(LINE) + CALL_0 + b"\x01")
        code, err, patched = run_script(data)
        self.assertEqual(code, 0, err)
        at = data.index(marker(LINE))
        after_call = at + len(marker(LINE)) + len(CALL_0)
        self.assertEqual(patched[at + 1 : at + 6], wasm_call_sites.padded_leb(after_call - code_start(data)))
        self.assertEqual(len(patched), len(data))
        self.assertEqual(patched[after_call:], data[after_call:])

    def test_a_marker_not_followed_by_its_call_fails(self):
        data = module(marker(LINE) + DROP)
        code, err, patched = run_script(data)
        self.assertEqual(code, 1)
        self.assertIn(f"the marker of line {LINE} at code offset", err)
        self.assertIn("is not followed by a call", err)
        self.assertEqual(patched, data)

    def test_a_module_without_markers_is_left_as_it_is(self):
        data = module(b"\x41\x05" + CALL_0)
        code, err, patched = run_script(data)
        self.assertEqual((code, patched), (0, data), err)

    def test_an_instruction_the_decoder_does_not_know_fails(self):
        data = module(b"\xfd\x0c" + bytes(16) + DROP)  # a SIMD constant
        code, err, patched = run_script(data)
        self.assertEqual(code, 1)
        self.assertIn("an instruction the decoder does not know", err)
        self.assertEqual(patched, data)

    def test_a_marker_and_call_inside_another_instruction_are_not_a_call_site(self):
        # The eight bytes of an f64.const spell a marker and `call 0`: the
        # location after them starts an instruction, but not after a call.
        data = module(F64_CONST + marker(LINE) + CALL_0 + DROP)
        code, err, patched = run_script(data)
        self.assertEqual(code, 1)
        self.assertIn(f"of line {LINE} is not where an instruction starts after a call", err)
        self.assertEqual(patched, data)

    def test_only_the_start_of_an_instruction_just_after_a_call_is_a_location(self):
        data = module(marker(LINE) + CALL_0 + DROP)
        start, end = wasm_call_sites.code_section(data)
        starts = wasm_call_sites.instruction_starts(data, start, end)
        after_call = data.index(marker(LINE)) + len(marker(LINE)) + len(CALL_0) - start
        wasm_call_sites.check_location(starts, after_call, start, LINE)
        for wrong in (after_call - 1, after_call + 1, after_call - len(CALL_0)):
            with self.subTest(location=wrong), self.assertRaisesRegex(ValueError, "not where an instruction starts"):
                wasm_call_sites.check_location(starts, wrong, start, LINE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
