// One form of the extended arithmetic as the benchmark drives it: the
// classifier and the formatter of that form behind plain functions, so that
// both forms, each with its own Extended, link into one program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench_forms {

struct Form {
    const char* name;
    // Widens `count` doubles to this form's Extended, kept for `format`.
    void (*prepare)(const double* values, std::size_t count);
    // FormatReal(prepared[index], 0, 3); returns the length of the text.
    std::size_t (*format)(std::size_t index);
    // ClassifySegments on A, B, C, D given as eight coordinates; returns
    // the relation and adds the crossing point's coordinates to `sink`.
    int (*classify)(const std::int32_t* coordinates, double* sink);
};

Form NativeForm();    // the build's x87 form
Form SoftwareForm();  // the software build of the arithmetic

}  // namespace bench_forms
