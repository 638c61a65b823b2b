// The bytes of an input or an output as a test's message shows them: the
// printable ASCII bytes as they are, every other byte, the quote and the
// backslash as \xHH, so that two different byte strings never read alike
// and a message can put the text between quotes.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

std::string Printable(std::string_view bytes);

}  // namespace test_support
