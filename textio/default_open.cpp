// DefaultOpen: binds a stream to its standard handle and installs the
// driver functions that fit its mode and device.
#include "textio/text_stream.h"

namespace textio {
namespace {

platform::StandardStream StandardStreamOf(const TextStream& stream) {
    if (stream.mode != ModeOutput) return platform::StandardStream::Input;
    return &stream == &StandardError ? platform::StandardStream::Error : platform::StandardStream::Output;
}

std::uint32_t Refuse(TextStream& stream, std::uint32_t code) {
    stream.mode = ModeClosed;
    return code;
}

// Output to a console or other character device is written at the end of
// every statement; to a file or pipe it waits in the buffer.
std::uint32_t ChooseFlushPolicy(TextStream& stream) {
    switch (platform::DeviceTypeOf(stream.handle)) {
        case platform::DeviceType::Unknown:
            platform::CloseHandle(stream.handle);
            return Refuse(stream, CodeNotOpenForOutput);
        case platform::DeviceType::Character: stream.flushFunction = DefaultWrite; return 0;
        case platform::DeviceType::Other: return 0;
    }
    return 0;
}

}  // namespace

std::uint32_t DefaultOpen(TextStream& stream) {
    stream.position = 0;
    stream.dataEnd = 0;
    stream.transferFunction = stream.mode == ModeInput ? DefaultRead : DefaultWrite;
    stream.flushFunction = NoOp;
    stream.closeFunction = NoOp;  // closing a standard stream never closes its OS handle
    // This system opens no named file: only the standard streams exist.
    if (stream.name[0] != '\0') return Refuse(stream, CodeNotPrepared);

    stream.bufferSize = InlineBufferSize;
    stream.buffer = stream.inlineBuffer;
    const platform::Handle handle = platform::StandardHandle(StandardStreamOf(stream));
    if (handle == platform::InvalidHandle) return Refuse(stream, platform::LastErrorCode());
    stream.handle = handle;

    if (stream.mode == ModeInput) return 0;  // an input handle's device type is not examined
    return ChooseFlushPolicy(stream);
}

}  // namespace textio
