"""What differs between the platforms the tests run on.

A platform is the set of expected values a build uses ("native" for Linux,
"win32" for both Windows processors, whose OS error numbers are the same,
"wasm" for the WebAssembly module under Node's WASI, which reports the host's
errors in Linux's numbers); a target names a build where its limits differ
from its platform's ("win64").
"""
import platform

from testkit import elf

# The number of the read system call, by processor, as /proc/<pid>/syscall
# shows it: by the host's name for it, and by a program's ELF machine.
READ_SYSCALL_BY_MACHINE = {"x86_64": 0, "amd64": 0, "i386": 3, "i686": 3, "aarch64": 63, "arm64": 63}
READ_SYSCALL_BY_ELF_MACHINE = {
    elf.EM_X86_64: 0,
    elf.EM_386: 3,
    elf.EM_AARCH64: 63,
    elf.EM_ARM: 3,
    elf.EM_RISCV: 63,
    elf.EM_PPC64: 3,
    elf.EM_S390: 3,
}

# The exit code of a failure that a script sets up itself, by platform: the
# low 8 bits of the system's error code (errno on Linux, the Win32 error code
# on Windows). None: the platform cannot set the failure up.
OS_FAILURE = {
    "closed_input": {"default": 9, "win32": 1},
    "input_would_block": {"default": 11, "win32": None},
    "broken_pipe": {"default": 32, "win32": 233},
    "read_only_output": {"default": 9},
    "directory_input": {"default": 21},
}


# A platform whose values are another's where a case names no value of its own.
SAME_NUMBERS_AS = {"wasm": "native"}


# Platforms whose code cannot read a return address (WebAssembly): there the
# software arithmetic locates a fault at the operation's own check, in this
# file, not at the statement that called the operation.
OPERATION_CHECK_FILE = {"wasm": "extended/soft_form.cpp"}


def for_platform(value, platform_name):
    """A value that may be an object keyed by platform, with a "default" entry."""
    if isinstance(value, dict):
        for name in (platform_name, SAME_NUMBERS_AS.get(platform_name)):
            if name in value:
                return value[name]
        return value.get("default")
    return value


def os_failure(situation, platform_name="native"):
    return for_platform(OS_FAILURE[situation], platform_name)


def skip_reason(skip_on, *places):
    """(place, reason) for the first of `places` (a target, then a platform)
    that `skip_on` names, or None."""
    for place in places:
        if place and place in skip_on:
            return place, skip_on[place]
    return None


def read_syscall_number(program=None, emulated=False):
    """The read system call's number in /proc/<pid>/syscall of a run of
    `program`, or None when unknown. Under an emulator the process is the
    emulator's, which makes the host's calls; run directly, it is the
    program's own processor's, which need not be the host's (a 32-bit x86
    program on x86-64)."""
    if program is None or emulated:
        return READ_SYSCALL_BY_MACHINE.get(platform.machine())
    found = elf.form(program)
    return READ_SYSCALL_BY_ELF_MACHINE.get(found[0]) if found else None


def is_on(switch):
    """A CMake boolean as a script receives it."""
    return switch.upper() in ("ON", "1", "TRUE", "YES")
