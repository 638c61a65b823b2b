/*
 * Copies plain characters through and spells each remaining byte as two uppercase hex digits.
 */
#include "tests/support/printable.h"

namespace test_support {

std::string Printable(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and index Hex out
        // of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
    return out;
}

}  // namespace test_support
