// The classifier's steps: ClassifySegments (app/classify_segments.cpp)
// runs them taking no notes, and the page's explanation
// (app/explain_segments.cpp) runs them again taking down each exact figure.
// Everything here is internal to the file that includes it, so that each
// copy is compiled and inlined into its one caller as a body of that file's
// own: the program's code is the same as when these steps were written in
// ClassifySegments' file.
//
// All integer geometry is exact: differences take 33 bits,
// products and cross products up to 66, held in extended::Int128, so no segment
// pair is misjudged through wrap-around. Wherever the 32-bit values would
// not have wrapped, every result, to the last bit of the crossing point, is
// the same as 32-bit arithmetic gives.
//
// The parameters are quotients rounded first to extended and then to a
// double, and the crossing point is (B - A) x ParamT + A computed in
// extended and rounded to a double: the double ParamT, not the exact
// quotient, so a crossing at (0, -1) can come out as -1.7e-16.
#pragma once

#include "app/classify_segments.h"
#include "extended/extended.h"

namespace app {
namespace {

using extended::CompareSigned128;
using extended::Extended;
using extended::Int128;
using extended::Sign128;
using extended::SubtractSigned128;

std::int64_t Difference(std::int32_t a, std::int32_t b) { return std::int64_t{a} - std::int64_t{b}; }

// (p1 - q1) x (p2 - q2), exactly.
Int128 Product(std::int32_t p1, std::int32_t q1, std::int32_t p2, std::int32_t q2) {
    return extended::MultiplySigned64(Difference(p1, q1), Difference(p2, q2));
}

// Whether p lies on the line through q and r: (p - q) x (r - q) is zero.
template <typename Notes>
bool LiesOnLine(Point p, Point q, Point r) {
    return Notes::LineTest(Product(p.x, q.x, r.y, q.y), Product(p.y, q.y, r.x, q.x)) == 0;
}

// The quotient rounded to extended and then to a double.
double Parameter(Int128 numerator, Int128 denominator) {
    return extended::RoundToDouble(
        extended::Divide(extended::ExtendedFromInt128(numerator), extended::ExtendedFromInt128(denominator)));
}

// 0 <= numerator / denominator <= 1, decided on the integers.
bool WithinSegment(Int128 numerator, Int128 denominator) {
    if (Sign128(denominator) < 0) {
        return Sign128(numerator) <= 0 && CompareSigned128(numerator, denominator) >= 0;
    }
    return Sign128(numerator) >= 0 && CompareSigned128(numerator, denominator) <= 0;
}

// from + (to - from) x parameter, each step rounded in extended, then to a double.
double Along(std::int32_t from, std::int32_t to, double parameter) {
    const Extended step =
        extended::Multiply(extended::ExtendedFromInt64(Difference(to, from)), extended::ExtendedFromDouble(parameter));
    return extended::RoundToDouble(extended::Add(step, extended::ExtendedFromInt64(from)));
}

template <typename Notes>
Classification ParallelCase(Point a, Point b, Point c, Point d) {
    const bool collinear = LiesOnLine<Notes>(a, c, d) || LiesOnLine<Notes>(b, c, d) || LiesOnLine<Notes>(c, a, b) ||
                           LiesOnLine<Notes>(d, a, b);
    return {collinear ? Collinear : NoCommonPoint, 0.0, 0.0};
}

// The steps, told to `Notes` as they go: CrossProducts(denominator,
// numeratorT, numeratorU) once the three cross products are known,
// LineTest(left, right) for each collinearity test, whose comparison of the
// two products it returns (so that the program's test stays the one
// expression it always was), and Parameters(paramT, paramU) once both
// quotients are rounded. The end points come by reference, so that
// ClassifySegments' code reads them where they were passed, as when this
// was its own body.
template <typename Notes>
Classification Classify(const Point& a, const Point& b, const Point& c, const Point& d) {
    const Int128 denominator = SubtractSigned128(Product(a.x, b.x, d.y, c.y), Product(a.y, b.y, d.x, c.x));
    const Int128 numeratorT = SubtractSigned128(Product(a.x, c.x, d.y, c.y), Product(a.y, c.y, d.x, c.x));
    const Int128 numeratorU = SubtractSigned128(Product(a.x, b.x, a.y, c.y), Product(a.y, b.y, a.x, c.x));
    Notes::CrossProducts(denominator, numeratorT, numeratorU);
    if (Sign128(denominator) == 0) return ParallelCase<Notes>(a, b, c, d);

    // Both quotients are computed, as their floating-point faults (under an
    // unmasked precision exception) are part of the behaviour.
    const double paramT = Parameter(numeratorT, denominator);
    const double paramU = Parameter(numeratorU, denominator);
    Notes::Parameters(paramT, paramU);
    if (!WithinSegment(numeratorT, denominator) || !WithinSegment(numeratorU, denominator)) {
        return {NoCommonPoint, 0.0, 0.0};
    }
    return {SingleCrossing, Along(a.x, b.x, paramT), Along(a.y, b.y, paramT)};
}

}  // namespace
}  // namespace app
