/*
 * Matches and parses zero-terminated arguments one character at a time, without allocating or
 * calling a library.
 */
#include "tests/support/program_arguments.h"

namespace test_support {
namespace {

constexpr std::uint32_t Decimal = 10;
constexpr std::uint32_t Hexadecimal = 16;

// The value of a hexadecimal digit, and Hexadecimal for any other character.
std::uint32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a') + Decimal;
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A') + Decimal;
    return Hexadecimal;
}

}  // namespace

bool ArgumentIs(const char* argument, const char* name) {
    for (; *name != '\0'; ++name, ++argument) {
        // A shorter argument stops here too, as its terminator differs from the name's character.
        if (*argument != *name) return false;
    }
    return *argument == '\0';
}

std::uint32_t NumberIn(const char* argument) {
    std::uint32_t base = Decimal;
    // The second character is read only after a '0', so an empty argument is not read past its
    // end.
    if (argument[0] == '0' && (argument[1] == 'x' || argument[1] == 'X')) {
        base = Hexadecimal;
        argument += 2;
    }
    std::uint32_t value = 0;
    // DigitValue gives 16 for the terminator, which is below neither base, so the loop cannot run
    // past it.
    for (std::uint32_t digit = DigitValue(*argument); digit < base; digit = DigitValue(*++argument)) {
        value = value * base + digit;
    }
    return value;
}

}  // namespace test_support
