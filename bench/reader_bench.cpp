// The integer reader: TextToInteger on single tokens beside strtol, and
// ReadInteger over a large in-memory input (a stream whose transfer driver
// serves the next 128 bytes of a buffer) beside strtol over the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "textio/reader.h"
#include "textio/text_stream.h"

namespace {

// The fixed seed gives the same 4096 tokens on each call, so both converters are timed on
// identical text.
std::vector<std::string> Tokens(bool hexadecimal) {
    std::mt19937 random(11);
    std::vector<std::string> tokens;
    char text[32];
    for (int i = 0; i < 4096; ++i) {
        const auto value = static_cast<std::int32_t>(random());
        if (hexadecimal) {
            // Clearing the top bit keeps the value within a positive int32: 0xFFFFFFFF becomes
            // 0x7FFFFFFF.
            std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value) & 0x7FFFFFFFU);
        } else {
            std::snprintf(text, sizeof text, "%d", value);
        }
        tokens.emplace_back(text);
    }
    return tokens;
}

// The tokens are built before the timed loop, so only the conversion and the index step are
// measured.
template <typename Convert>
void ConvertTokens(benchmark::State& state, bool hexadecimal, Convert convert) {
    const std::vector<std::string> tokens = Tokens(hexadecimal);
    std::size_t next = 0;
    for (auto _ : state) {
        auto value = convert(tokens[next].c_str());
        benchmark::DoNotOptimize(value);
        // Wrapping by comparison keeps a division out of the timed loop.
        if (++next == tokens.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

textio::IntegerConversion Ours(const char* text) { return textio::TextToInteger(text); }
// Base 0 lets strtol recognise the 0x prefix, so one function serves both token sets; "%d" writes
// no leading zeros that would turn a decimal into octal.
long Strtol(const char* text) { return std::strtol(text, nullptr, 0); }

// One MiB of numbers, eight to a line, lines ended by CR LF.
std::string LargeInput() {
    std::mt19937 random(12);
    std::string text;
    char number[16];
    for (int i = 0; text.size() < (1U << 20); ++i) {
        // The divisor runs from 1 to 2^30, which varies the digit counts; the longest text,
        // "-2147483648", takes 12 bytes with its terminator.
        std::snprintf(number, sizeof number, "%d", static_cast<std::int32_t>(random()) / (1 << (random() % 31)));
        text += number;
        text += i % 8 == 7 ? "\r\n" : " ";
    }
    return text;
}

// Shared with the driver through globals, as it receives only the stream. The string is not owned
// and must outlive the reads.
const std::string* served = nullptr;
std::size_t servedOffset = 0;

// The transfer driver: the next 128 bytes of the buffer, then the end.
std::uint32_t ServeNextBlock(textio::TextStream& stream) {
    // After the last byte the difference is 0, so the block is empty and dataEnd becomes 0. With
    // 300 bytes left and a 128-byte buffer, the blocks are 128, 128, 44, then 0.
    const std::size_t count = std::min<std::size_t>(stream.bufferSize, served->size() - servedOffset);
    std::memcpy(stream.buffer, served->data() + servedOffset, count);
    servedOffset += count;
    stream.position = 0;
    stream.dataEnd = static_cast<std::uint32_t>(count);
    return 0;
}

void ReadIntegerOverLargeInput(benchmark::State& state) {
    const std::string input = LargeInput();
    served = &input;
    std::int64_t numbers = 0;
    for (auto _ : state) {
        servedOffset = 0;
        textio::TextStream stream{};
        stream.mode = textio::ModeInput;
        stream.flags = textio::CrLfFlag;
        stream.bufferSize = textio::InlineBufferSize;
        // The stream points into itself, so a copy would still refer to this object's buffer.
        stream.buffer = stream.inlineBuffer;
        stream.transferFunction = ServeNextBlock;
        // At two bytes or more per number, a pass adds about 2^19 values of magnitude up to 2^31,
        // near 2^50 at most, which needs 64 bits.
        std::int64_t sum = 0;
        while (!textio::SkipToToken(stream)) {
            sum += textio::ReadInteger(stream);
            ++numbers;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (textio::IoResultCode() != 0) state.SkipWithError("a number was malformed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    // The count already spans all iterations, whereas the byte size above is for one pass and is
    // multiplied.
    state.SetItemsProcessed(numbers);
}

void StrtolOverLargeInput(benchmark::State& state) {
    const std::string input = LargeInput();
    std::int64_t numbers = 0;
    for (auto _ : state) {
        const char* at = input.c_str();
        char* end = nullptr;
        std::int64_t sum = 0;
        // strtol skips the blanks and CR LF itself, and leaves end equal to at when no number
        // remains, which stops the loop.
        for (long value = std::strtol(at, &end, 10); end != at; value = std::strtol(at, &end, 10)) {
            sum += value;
            at = end;
            ++numbers;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.SetItemsProcessed(numbers);
}

// Initialising this constant runs the registrations before main starts.
const bool Registered = [] {
    benchmark::RegisterBenchmark("TextToInteger/decimal", [](benchmark::State& s) { ConvertTokens(s, false, Ours); });
    benchmark::RegisterBenchmark("TextToInteger/decimal@strtol",
                                 [](benchmark::State& s) { ConvertTokens(s, false, Strtol); });
    benchmark::RegisterBenchmark("TextToInteger/hexadecimal",
                                 [](benchmark::State& s) { ConvertTokens(s, true, Ours); });
    benchmark::RegisterBenchmark("TextToInteger/hexadecimal@strtol",
                                 [](benchmark::State& s) { ConvertTokens(s, true, Strtol); });
    benchmark::RegisterBenchmark("ReadInteger/1 MiB in memory", ReadIntegerOverLargeInput);
    benchmark::RegisterBenchmark("ReadInteger/1 MiB in memory@strtol", StrtolOverLargeInput);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
