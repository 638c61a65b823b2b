// The main flow: six I/O statements, each ended by exactly one CheckIo, and
// one classification. Each CheckIo is its own call site, so that an error
// message names the statement that failed.
#include "app/main_flow.h"

#include "app/classify_segments.h"
#include "extended/extended.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "textio/reader.h"
#include "textio/writer.h"

namespace app {
namespace {

using runtime::CheckIo;
using textio::StandardInput;
using textio::StandardOutput;

// The points live for the whole run and are 0 until read.
Point pointA, pointB, pointC, pointD;
Classification verdict;

void ReadPoint(Point& point) {
    point.x = textio::ReadInteger(StandardInput);
    point.y = textio::ReadInteger(StandardInput);
}

}  // namespace

void RunMainFlow() {
    runtime::ConsoleApplication = 1;
    runtime::StartProgram(runtime::ProgramUnitTable);

    ReadPoint(pointA);
    ReadPoint(pointB);
    textio::ReadLineEnd(StandardInput);
    CheckIo();

    ReadPoint(pointC);
    ReadPoint(pointD);
    textio::ReadLineEnd(StandardInput);
    CheckIo();

    verdict = ClassifySegments(pointA, pointB, pointC, pointD);

    // Three guarded statements, tested one after another.
    if (verdict.relation == NoCommonPoint) {
        textio::WriteLineEnd(textio::WriteString(StandardOutput, "No", 0));
        CheckIo();
    }
    if (verdict.relation == SingleCrossing || verdict.relation == Collinear) {
        textio::WriteLineEnd(textio::WriteString(StandardOutput, "Yes", 0));
        CheckIo();
    }
    if (verdict.relation == SingleCrossing) {
        textio::TextStream& out = textio::WriteReal(StandardOutput, extended::ExtendedFromDouble(verdict.x), 0, 3);
        textio::FlushStream(
            textio::WriteReal(textio::WriteChar(out, ','), extended::ExtendedFromDouble(verdict.y), 0, 3));
        CheckIo();
    }

    textio::ReadLineEnd(StandardInput);
    CheckIo();
    runtime::EndProgram();
}

}  // namespace app
