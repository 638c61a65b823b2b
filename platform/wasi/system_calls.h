// The five WASI calls that the WASI handle layer makes, behind one seam.
// The module links system_calls.cpp, which makes the calls themselves; the
// layer's unit test (tests/unit/wasi_handles_test.cpp) links its own
// definitions in their place, so that the layer's own loops (the rest of a
// partial write, a write that takes nothing) run against every answer a
// host can give. Each returns the host's WASI error
// number (0 for success), as the call it stands for does.
#pragma once

#include <cstdint>

namespace platform::wasi {

// The kinds of file a WASI host reports that matter here.
inline constexpr std::uint8_t FileTypeCharacterDevice = 2;
inline constexpr std::uint8_t FileTypeDirectory = 3;

std::uint16_t ReadCall(int descriptor, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count);
std::uint16_t WriteCall(int descriptor, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* written);
// The descriptor's file type (one of the host's __WASI_FILETYPE_ numbers).
std::uint16_t FileTypeCall(int descriptor, std::uint8_t* fileType);
std::uint16_t CloseCall(int descriptor);
[[noreturn]] void ExitCall(std::uint32_t code);

}  // namespace platform::wasi
