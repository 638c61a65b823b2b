// The module's third entry point: the page calls it on a fresh instance
// with the eight values the program read, in input order, and reads the
// SegmentsExplanation (app/explain_segments.h) at the address it returns.
// The program's start-up runs first, so that the arithmetic runs under the
// floating-point environment the program's own run has.
#include <cstddef>

#include "app/explain_segments.h"
#include "runtime/start_program.h"

// web/src/explain.js reads the record at these offsets.
constexpr std::size_t RecordSize = 224;
constexpr std::size_t ParamTOffset = 176;
constexpr std::size_t RelationOffset = 208;
static_assert(sizeof(app::SegmentsExplanation) == RecordSize &&
              offsetof(app::SegmentsExplanation, paramT) == ParamTOffset &&
              offsetof(app::SegmentsExplanation, relation) == RelationOffset);

extern "C" [[clang::export_name("segments_explain")]] const app::SegmentsExplanation* SegmentsExplain(
    std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t cx, std::int32_t cy,
    std::int32_t dx, std::int32_t dy) {
    runtime::StartProgram(runtime::ProgramUnitTable);
    return &app::ExplainSegments({ax, ay}, {bx, by}, {cx, cy}, {dx, dy});
}
