"""Source places of code locations, through the target's addr2line (and its
objdump for the instruction at a location), and the check of a case's
location rule ("location" in the case format of tests/cli/run_cases.py).
"""
import os
import re
import subprocess

from testkit import elf, platforms


class Resolver:
    def __init__(self, addr2line, source_dir, objdump=""):
        self.addr2line, self.source_dir, self.objdump = addr2line, source_dir, objdump

    def source_path(self, relative):
        return os.path.realpath(os.path.join(self.source_dir, relative))

    def marker_lines(self, relative, marker, occurrence=None):
        """The lines of a source file that carry `marker` (one per branch of the preprocessor),
        or only the one at `occurrence` (0 for the first) among them."""
        with open(self.source_path(relative), encoding="utf-8") as f:
            lines = [n for n, text in enumerate(f, start=1) if marker in text]
        if not lines:
            raise RuntimeError(f"marker {marker!r} not found in {relative}")
        if occurrence is None:
            return set(lines)
        if occurrence >= len(lines):
            raise RuntimeError(f"marker {marker!r} is in {relative} {len(lines)} times, not {occurrence + 1}")
        return {lines[occurrence]}

    def resolve(self, program, address):
        """(function, real path of the file, line) of `address` in `program`."""
        text = subprocess.run(
            [self.addr2line, "-f", "-C", "-e", program, hex(address)], capture_output=True, text=True, check=True
        ).stdout.splitlines()
        function, place = text[0], text[1]
        if re.match(r"Z[NL0-9]", function):
            # The tools of a target whose symbols carry a leading "_" (32-bit
            # Windows) take it off the name from the debug information too,
            # and then cannot demangle what is left.
            function = subprocess.run(
                ["c++filt", "_" + function], capture_output=True, text=True, check=True
            ).stdout.strip()
        path, _, line = place.rpartition(":")
        line = line.split(" ")[0]
        return function, os.path.realpath(path), int(line) if line.isdigit() else 0

    def first_instruction(self, program, address):
        text = subprocess.run(
            [
                self.objdump,
                "-d",
                "--no-show-raw-insn",
                f"--start-address={hex(address)}",
                f"--stop-address={hex(address + 16)}",
                program,
            ],
            capture_output=True,
            text=True,
            check=True,
        ).stdout
        for row in text.splitlines():
            match = re.match(r"\s*([0-9a-f]+):\s+(\S+)", row)
            if match and int(match.group(1), 16) == address:
                return match.group(2)
        return ""

    def check(self, program, location, rule, x86, extended_form, platform_name="native"):
        """An empty string when `location` satisfies `rule`, else why not."""
        kind = rule["rule"]
        if kind == "extended":
            if extended_form != "soft":
                return self.check(program, location, dict(rule, rule="in"), x86, extended_form)
            # The calling file, or a list of them where the call is inlined
            # from a header and a compiler may give either place.
            calling = rule["calling_file"]
            want_files = platforms.OPERATION_CHECK_FILE.get(platform_name, calling)
            if isinstance(want_files, str):
                want_files = [want_files]
            _, path, _ = self.resolve(program, location)
            if any(path == self.source_path(name) for name in want_files):
                return ""
            return f"{hex(location)} resolves to {path}, not {' or '.join(want_files)}"
        if kind in ("line", "after"):
            why = self.check_line(program, location, rule)
        else:
            found = self.resolve(program, location)[0]
            why = "" if rule["function"] in found else f"{hex(location)} lies in {found}, not in {rule['function']}"
        mnemonic = rule.get("instruction")
        if isinstance(mnemonic, dict):
            mnemonic = mnemonic.get(elf.family(program))
        elif not x86:
            mnemonic = None
        if why or not (mnemonic and self.objdump):
            return why
        instruction = self.first_instruction(program, location)
        if not instruction.startswith(mnemonic):
            return f"the instruction at {hex(location)} is {instruction!r}, not {mnemonic}"
        return ""

    def check_line(self, program, location, rule):
        """The "line" and "after" rules: why `location` is not on the rule's line, or ""."""
        kind, relative = rule["rule"], rule["file"]
        want_path = self.source_path(relative)
        asked = location - 1 if kind == "after" else location
        _, path, line = self.resolve(program, asked)
        if "marker" in rule:
            want_lines = self.marker_lines(relative, rule["marker"], rule.get("occurrence"))
            if path != want_path or line not in want_lines:
                return f"{hex(asked)} resolves to {path}:{line}, not {relative} line {sorted(want_lines)}"
        elif path != want_path:
            return f"{hex(asked)} resolves to {path}:{line}, not {relative}"
        if kind == "after" and self.resolve(program, location)[1] != want_path:
            return f"{hex(location)} lies outside {relative}"
        return ""
