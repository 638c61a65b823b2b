// The reader over input that arrives in pieces. A driver function serves the
// fuzz input to a stream record in refills of the sizes the input's trailer
// asks for; the main flow's reading (statements of four ReadInteger and one
// ReadLineEnd) must give the same values, the same pending codes and stop at
// the same byte whether the input comes in those pieces, one byte at a time,
// or as much as the buffer holds.
//
// Input layout, read from the end: the last byte gives the count of chunk
// sizes (1 to 16), the byte before it whether the stream runs with CrLfFlag
// (bit 0), and the bytes before that the chunk sizes (1 to 128 each), used
// in turn and over again. Everything in front of them is the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/printable.h"
#include "textio/reader.h"

namespace {

constexpr int Statements = 8;
constexpr int ReadsPerStatement = 4;

// Where a refill takes its bytes from. One source serves one stream at a time.
struct ChunkedSource {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::size_t served = 0;
    std::vector<std::uint32_t> chunkSizes;
    std::size_t nextChunk = 0;
    bool endReported = false;  // a refill found nothing left
};

ChunkedSource* activeSource = nullptr;

std::uint32_t ServeChunk(textio::TextStream& stream) {
    ChunkedSource& source = *activeSource;
    stream.position = 0;
    stream.dataEnd = 0;
    std::uint32_t chunk = source.chunkSizes[source.nextChunk];
    source.nextChunk = (source.nextChunk + 1) % source.chunkSizes.size();
    chunk = std::min<std::uint32_t>(chunk, stream.bufferSize);
    chunk = static_cast<std::uint32_t>(std::min<std::size_t>(chunk, source.size - source.served));
    std::memcpy(stream.buffer, source.bytes + source.served, chunk);
    source.served += chunk;
    stream.dataEnd = chunk;
    if (chunk == 0) source.endReported = true;
    return 0;
}

// What one reading of the input shows: each value and code, and after each
// statement how many input bytes lie behind the reading position.
struct Observation {
    std::vector<std::int64_t> events;
    bool operator==(const Observation&) const = default;
};

void CheckRecord(const textio::TextStream& stream) {
    fuzz::Check(stream.position <= stream.dataEnd && stream.dataEnd <= stream.bufferSize,
                "position <= dataEnd <= bufferSize after every call");
}

std::size_t BytesBehind(const textio::TextStream& stream, const ChunkedSource& source) {
    // Once a refill has found the end, the stream holds at most the planted end mark.
    if (source.endReported) return source.size;
    return source.served - (stream.dataEnd - stream.position);
}

Observation ReadAll(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint32_t> chunkSizes, bool crLf) {
    ChunkedSource source;
    source.bytes = bytes;
    source.size = size;
    source.chunkSizes = std::move(chunkSizes);
    activeSource = &source;

    textio::TextStream stream{};
    stream.mode = textio::ModeInput;
    stream.flags = crLf ? textio::CrLfFlag : 0;
    stream.bufferSize = textio::InlineBufferSize;
    stream.buffer = stream.inlineBuffer;
    stream.transferFunction = ServeChunk;
    textio::SetIoResultCode(0);

    Observation seen;
    for (int statement = 0; statement < Statements; ++statement) {
        for (int read = 0; read < ReadsPerStatement; ++read) {
            seen.events.push_back(textio::ReadInteger(stream));
            seen.events.push_back(textio::IoResultCode());
            CheckRecord(stream);
        }
        textio::ReadLineEnd(stream);
        seen.events.push_back(textio::IoResultCode());
        seen.events.push_back(static_cast<std::int64_t>(BytesBehind(stream, source)));
        CheckRecord(stream);
    }
    activeSource = nullptr;
    return seen;
}

std::string Describe(const Observation& seen) {
    std::string out;
    for (const std::int64_t event : seen.events) out += std::to_string(event) + " ";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::size_t end = size;
    const std::size_t count = 1 + data[--end] % 16u;
    const bool crLf = (data[--end] & 1u) != 0;
    if (end < count) return 0;
    std::vector<std::uint32_t> chunks;
    for (std::size_t i = 0; i < count; ++i) chunks.push_back(1 + data[--end] % 128u);

    const Observation chunked = ReadAll(data, end, chunks, crLf);
    const Observation byteByByte = ReadAll(data, end, {1}, crLf);
    const Observation wholeBuffer = ReadAll(data, end, {textio::InlineBufferSize}, crLf);
    const std::string input = "input \"" + test_support::Printable(std::string(data, data + end)) + "\"\n";
    fuzz::Check(chunked == byteByByte, "chunked reading equals byte-by-byte reading",
                input + "chunked:      " + Describe(chunked) + "\nbyte by byte: " + Describe(byteByByte));
    fuzz::Check(wholeBuffer == byteByByte, "whole-buffer reading equals byte-by-byte reading",
                input + "whole buffer: " + Describe(wholeBuffer) + "\nbyte by byte: " + Describe(byteByByte));
    return 0;
}
