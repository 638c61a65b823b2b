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


# The processor families whose instructions a case may name, by e_machine.
FAMILIES = {EM_386: "x86", EM_X86_64: "x86", EM_S390: "s390x"}


def family(path):
    """The processor family of the program ("x86", "s390x"), or "" for another."""
    found = form(path)
    return FAMILIES.get(found[0], "") if found else ""


# Processors on which an integer division by zero faults; the others give a result.
INTEGER_DIVIDE_TRAPS = {"x86", "s390x"}


PT_LOAD, PF_X = 1, 1


def code_ranges(path):
    """The link-time address ranges [start, end) of the program's executable
    segments, from its program headers: where a location in its own code lies."""
    with open(path, "rb") as f:
        data = f.read()
    _, bits, order = form(path)

    def number(at, size):
        return int.from_bytes(data[at : at + size], order)

    word = bits // 8
    if bits == 64:
        table, entry_size, count = number(32, 8), number(54, 2), number(56, 2)
        flags_at, address_at, size_at = 4, 16, 40
    else:
        table, entry_size, count = number(28, 4), number(42, 2), number(44, 2)
        flags_at, address_at, size_at = 24, 8, 20
    ranges = []
    for index in range(count):
        entry = table + index * entry_size
        if number(entry, 4) == PT_LOAD and number(entry + flags_at, 4) & PF_X:
            start = number(entry + address_at, word)
            ranges.append((start, start + number(entry + size_at, word)))
    return ranges
