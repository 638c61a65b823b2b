// Why the classifier answers what it answers: the exact figures that
// ClassifySegments decides on, taken down by its own steps as it runs. The
// page's module exports them (app/explain_export.cpp).
#pragma once

#include <cstdint>

#include "app/classify_segments.h"

namespace app {

// An exact integer of the classifier, in two's complement on two halves.
struct WideFigure {
    std::uint64_t low;
    std::uint64_t high;
};

// Which rule decided. A point segment is a collinear answer whose deciding
// test is on the line through a segment whose end points coincide.
enum ExplainedRule : std::int32_t {
    NoRule = 0,
    CrossingRule = 1,
    OneLineRule = 2,
    PointSegmentRule = 3,
};

// `lineTests` holds the left and right products of the collinearity tests
// in the order they ran, `testsRun` of them (0 when the denominator is not
// 0). `paramT` and `paramU` are the two doubles of the range tests, set
// when the denominator is not 0; `x` and `y` the point of a crossing.
struct SegmentsExplanation {
    WideFigure denominator;
    WideFigure numeratorT;
    WideFigure numeratorU;
    WideFigure lineTests[4][2];
    double paramT;
    double paramU;
    double x;
    double y;
    std::int32_t relation;
    std::int32_t rule;
    std::uint32_t testsRun;
    std::uint32_t reserved;
};

const SegmentsExplanation& ExplainSegments(Point a, Point b, Point c, Point d);

}  // namespace app
