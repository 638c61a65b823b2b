"""The form of an ELF program, read from its header: which processor it is
for, its word size and its byte order."""

# e_machine values of the processors the tests meet.
EM_386, EM_PPC64, EM_S390, EM_ARM, EM_X86_64, EM_AARCH64, EM_RISCV = 3, 21, 22, 40, 62, 183, 243


def form(path):
    """(e_machine, 32 or 64 bits, "little" or "big"), or None for a file that is no ELF file."""
    with open(path, "rb") as f:
        header = f.read(20)
    if len(header) < 20 or header[:4] != b"\x7fELF":
        return None
    order = "little" if header[5] == 1 else "big"
    return int.from_bytes(header[18:20], order), 64 if header[4] == 2 else 32, order
