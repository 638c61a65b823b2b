// ClassifySegments: the classifier's steps (app/classify_steps.h), taking
// no notes.
#include "app/classify_segments.h"

#include "app/classify_steps.h"

namespace app {
namespace {

// The page's explanation (app/explain_segments.cpp) is told every exact
// figure the decision is made on; the program is told nothing.
struct NoNotes {
    static void CrossProducts(Int128 /*denominator*/, Int128 /*numeratorT*/, Int128 /*numeratorU*/) {}
    static int LineTest(Int128 left, Int128 right) { return CompareSigned128(left, right); }
    static void Parameters(double /*paramT*/, double /*paramU*/) {}
};

}  // namespace

Classification ClassifySegments(Point a, Point b, Point c, Point d) { return Classify<NoNotes>(a, b, c, d); }

}  // namespace app
