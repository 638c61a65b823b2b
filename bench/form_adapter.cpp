// The classifier and the formatter behind the plain functions of
// extended_forms.h. Compiled twice: once with the build's form, and once,
// with SEGMENTS_BENCH_SOFTWARE_FORM, over the software build of the
// arithmetic and beside a second copy of the formatter and the classifier
// whose namespaces the build renames, so that the two copies do not collide.
#include <vector>

#include "app/classify_segments.h"
#include "bench/extended_forms.h"
#include "extended/extended.h"
#include "textio/format_real.h"

namespace bench_forms {
namespace {

std::vector<extended::Extended> prepared;

void Prepare(const double* values, std::size_t count) {
    prepared.clear();
    for (std::size_t i = 0; i < count; ++i) prepared.push_back(extended::ExtendedFromDouble(values[i]));
}

std::size_t Format(std::size_t index) {
    textio::RealText text;
    textio::FormatReal(prepared[index], 0, 3, text);
    return text.length;
}

int Classify(const std::int32_t* c, double* sink) {
    const app::Classification result = app::ClassifySegments({c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]});
    if (result.relation == app::SingleCrossing) *sink += result.x + result.y;
    return static_cast<int>(result.relation);
}

}  // namespace

#if defined(SEGMENTS_BENCH_SOFTWARE_FORM)
Form SoftwareForm() { return {"software", Prepare, Format, Classify}; }
#else
Form NativeForm() { return {"x87", Prepare, Format, Classify}; }
#endif

}  // namespace bench_forms
