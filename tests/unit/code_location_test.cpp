// A code location is the link-time address of the code, whatever address the
// loader chose: addr2line on the program file must find the statement. The
// program's own file (its program headers) says where its code lies at link
// time, independent of the loader's list of objects, whose later entries
// (the kernel's vDSO, shared libraries) have biases of their own.
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct CodeRange {
    std::uint64_t start, end;
};

// The executable segments of the running program's file, and its type.
std::vector<CodeRange> CodeOfThisProgram(unsigned& type) {
    std::vector<CodeRange> ranges;
    std::FILE* file = std::fopen("/proc/self/exe", "rb");
    if (file == nullptr) return ranges;
    ElfW(Ehdr) header{};
    if (std::fread(&header, sizeof header, 1, file) == 1) {
        type = header.e_type;
        for (unsigned index = 0; index < header.e_phnum; ++index) {
            ElfW(Phdr) segment{};
            const long at = static_cast<long>(header.e_phoff + std::uint64_t{index} * header.e_phentsize);
            if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(&segment, sizeof segment, 1, file) != 1) break;
            if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
                ranges.push_back({segment.p_vaddr, segment.p_vaddr + segment.p_memsz});
            }
        }
    }
    std::fclose(file);
    return ranges;
}

void SomeCode() {}

TEST(CodeLocation, LiesInTheCodeThatTheProgramFilePlacesAtLinkTime) {
    unsigned type = 0;
    const std::vector<CodeRange> ranges = CodeOfThisProgram(type);
    ASSERT_FALSE(ranges.empty());
    const void* code = reinterpret_cast<const void*>(&SomeCode);
    const std::uint32_t location = platform::CodeLocation(code);
    bool inside = false;
    for (const CodeRange& range : ranges) {
        inside = inside || (location >= static_cast<std::uint32_t>(range.start) &&
                            location < static_cast<std::uint32_t>(range.end));
    }
    EXPECT_TRUE(inside) << std::hex << "location " << location << " of code at " << code;
    // A program that the loader cannot move runs at its link-time addresses.
    if (type == ET_EXEC) {
        EXPECT_EQ(location, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(code)));
    }
}

}  // namespace
