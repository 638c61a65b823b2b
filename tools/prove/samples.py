"""A check of the checker: the IR model of the classifier, read by the
reader with the products computed exactly, gives on sample inputs the
relation of a plain exact model in Python's rational numbers. A reader
fault that made the terms mean something else would show here as a wrong
value, not only as a proof that cannot close."""

import random
from fractions import Fraction

import compile_ir
import llvm_reader
import relation

SAMPLE_COUNT = 60
LIMIT = 2**31 - 1


def exact_relation(a, b, c, d):
    """-1, 0 or 1, by rational arithmetic on Python's integers."""

    def cross(p, q):
        return p[0] * q[1] - p[1] * q[0]

    def minus(p, q):
        return (p[0] - q[0], p[1] - q[1])

    r, s, w = minus(b, a), minus(d, c), minus(c, a)
    denominator = cross(r, s)
    if denominator == 0:
        on = cross(minus(a, c), s) == 0 or cross(minus(b, c), s) == 0
        on = on or cross(minus(c, a), r) == 0 or cross(minus(d, a), r) == 0
        return 0 if on else -1
    t, u = Fraction(cross(w, s), denominator), Fraction(cross(w, r), denominator)
    return 1 if 0 <= t <= 1 and 0 <= u <= 1 else -1


def samples(seed=32):
    chooser = random.Random(seed)
    cases = [
        ((0, 0), (4, 4), (0, 4), (4, 0)),  # crossing
        ((0, 0), (4, 4), (4, 4), (8, 0)),  # touching at an end point
        ((0, 0), (2, 0), (4, 0), (6, 0)),  # collinear, apart
        ((0, 0), (2, 0), (0, 1), (2, 1)),  # parallel
        ((0, 0), (0, 0), (0, 0), (0, 0)),  # all one point
        ((-LIMIT - 1, -LIMIT - 1), (LIMIT, LIMIT), (-LIMIT - 1, LIMIT), (LIMIT, -LIMIT - 1)),
        ((LIMIT, -LIMIT - 1), (-LIMIT - 1, LIMIT), (LIMIT, LIMIT), (-LIMIT - 1, -LIMIT - 1)),
    ]
    while len(cases) < SAMPLE_COUNT:
        span = chooser.choice([4, 1000, LIMIT])
        cases.append(tuple((chooser.randint(-span, span), chooser.randint(-span, span)) for _ in range(4)))
    return cases


def sample_proofs(build, source_root, work_dir):
    keep = [relation.MULTIPLY_SIGNED]
    module = llvm_reader.Module(compile_ir.compile_harness("classifier.cpp", build, source_root, work_dir, keep))
    code, reference = [], []
    for case in samples():
        values = [value for point in case for value in point]
        computed, faults = relation.run_exactly(module, values)
        expected = exact_relation(*case)
        if computed != expected or faults:
            code.append(f"{case}: IR {computed}{' with ' + faults[0] if faults else ''}, exact {expected}")
        if relation.exact_reference(values) != expected:
            reference.append(f"{case}: the proofs' reference {relation.exact_reference(values)}, exact {expected}")
    count = len(samples())
    return [
        (
            f"{build}: classifier's IR model agrees with the exact model on {count} inputs",
            not code,
            "; ".join(code[:3]),
        ),
        (
            f"{build}: the proofs' reference agrees with the exact model on {count} inputs",
            not reference,
            "; ".join(reference[:3]),
        ),
    ]
