// How two segments of the integer plane relate: no common point, parallel
// with an end point on the other's line, or one crossing point.
#pragma once

#include <cstdint>

namespace app {

struct Point {
    std::int32_t x;
    std::int32_t y;
};

enum SegmentRelation : std::int32_t {
    NoCommonPoint = -1,
    Collinear = 0,
    SingleCrossing = 1,
};

// `x` and `y` are set only for SingleCrossing.
struct Classification {
    SegmentRelation relation;
    double x;
    double y;
};

// The first segment runs from a to b, the second from c to d. The crossing
// point is measured from a towards b.
Classification ClassifySegments(Point a, Point b, Point c, Point d);

}  // namespace app
