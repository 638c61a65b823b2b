// ExplainSegments: the classifier's own steps (app/classify_steps.h), run
// once more with notes taken at each exact figure.
#include "app/explain_segments.h"

#include <cstring>

#include "app/classify_steps.h"

namespace app {
namespace {

SegmentsExplanation explanation;

WideFigure Wide(Int128 value) { return {value.bits.low, value.bits.high}; }

struct TakenNotes {
    static void CrossProducts(Int128 denominator, Int128 numeratorT, Int128 numeratorU) {
        explanation.denominator = Wide(denominator);
        explanation.numeratorT = Wide(numeratorT);
        explanation.numeratorU = Wide(numeratorU);
    }
    static int LineTest(Int128 left, Int128 right) {
        explanation.lineTests[explanation.testsRun][0] = Wide(left);
        explanation.lineTests[explanation.testsRun][1] = Wide(right);
        ++explanation.testsRun;
        return CompareSigned128(left, right);
    }
    static void Parameters(double paramT, double paramU) {
        explanation.paramT = paramT;
        explanation.paramU = paramU;
    }
};

bool SamePoint(Point p, Point q) { return p.x == q.x && p.y == q.y; }

// Tests 1 and 2 are on the line through C and D, 3 and 4 on that through A and B.
ExplainedRule RuleOf(const Classification& result, Point a, Point b, Point c, Point d) {
    if (result.relation == SingleCrossing) return CrossingRule;
    if (result.relation == NoCommonPoint) return NoRule;
    const bool onLineCD = explanation.testsRun <= 2;
    return (onLineCD ? SamePoint(c, d) : SamePoint(a, b)) ? PointSegmentRule : OneLineRule;
}

}  // namespace

const SegmentsExplanation& ExplainSegments(Point a, Point b, Point c, Point d) {
    std::memset(&explanation, 0, sizeof explanation);
    const Classification result = Classify<TakenNotes>(a, b, c, d);
    explanation.relation = result.relation;
    explanation.rule = RuleOf(result, a, b, c, d);
    if (result.relation == SingleCrossing) {
        explanation.x = result.x;
        explanation.y = result.y;
    }
    return explanation;
}

}  // namespace app
