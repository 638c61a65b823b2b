// ReadCase: the main flow's two statements read from standard input with
// the program's own reader, each token's place counted in bytes. The count
// is kept by the stream's transfer function: a refill comes only when the
// buffer is used up, so the bytes before it are those of every earlier fill.
#include "app/read_case.h"

#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "textio/reader.h"

namespace app {
namespace {

using textio::StandardInput;
using textio::TextStream;

CaseReading reading;
std::uint32_t earlierFills = 0;

std::uint32_t CountingRead(TextStream& stream) {
    earlierFills += stream.dataEnd;
    return textio::DefaultRead(stream);
}

std::uint32_t Offset() { return earlierFills + StandardInput.position; }

// Reads value `index`: false where the read left a code.
bool ReadValue(std::uint32_t index) {
    const bool ended = textio::SkipToToken(StandardInput);
    const std::uint32_t start = Offset();
    reading.values[index] = textio::ReadInteger(StandardInput);
    reading.starts[index] = ended ? NoToken : start;
    reading.ends[index] = ended ? NoToken : Offset();
    if (textio::IoResultCode() == 0) return true;
    reading.failedValue = index;
    return false;
}

// Reads statement 1 or 2: its four values and its line end.
bool ReadStatement(std::uint32_t statement) {
    const std::uint32_t first = (statement - 1) * 4;
    for (std::uint32_t index = first; index < first + 4; ++index) {
        if (!ReadValue(index)) {
            reading.failedStatement = statement;
            reading.code = textio::IoResultCode();
            return false;
        }
    }
    textio::ReadLineEnd(StandardInput);
    if (textio::IoResultCode() == 0) return true;
    reading.failedStatement = statement;
    reading.failedValue = LineEndValue;
    reading.code = textio::IoResultCode();
    return false;
}

}  // namespace

const CaseReading& ReadCase() {
    runtime::StartProgram(runtime::ProgramUnitTable);
    for (std::uint32_t index = 0; index < 8; ++index) {
        reading.values[index] = 0;
        reading.starts[index] = NoToken;
        reading.ends[index] = NoToken;
    }
    if (textio::EnsureInputOpen(StandardInput)) StandardInput.transferFunction = CountingRead;
    if (textio::IoResultCode() != 0) {
        reading.failedStatement = 1;
        reading.failedValue = 0;
        reading.code = textio::IoResultCode();
        return reading;
    }
    if (ReadStatement(1)) ReadStatement(2);
    return reading;
}

}  // namespace app
