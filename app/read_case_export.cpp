// The module's second entry point, beside _start: the page calls it on a
// fresh instance whose standard input is the case's bytes, and reads the
// CaseReading (app/read_case.h) at the address it returns.
#include "app/read_case.h"

extern "C" [[clang::export_name("segments_read_case")]] const app::CaseReading* SegmentsReadCase() {
    return &app::ReadCase();
}
