"""The classifier's proofs: no undefined behaviour for any input, and its
relation equals the geometry for every input.

The reference is the plane geometry of two segments, written from the rules
with orientation tests, not from the code. Both it and the code's products
are read as exact integer products of coordinates: a product of two
differences of coordinates is expanded, by the distributive law, into
products of two coordinates, `CoordinateProduct(u, v)`, an uninterpreted
function with the algebra of the exact product of two 32-bit integers
(`Coordinates.facts`). Any two ways of writing one polynomial then become
one sum of the same terms, which the solver compares with adders alone:
the operands' order, the order of a difference, the choice of the corner
an orientation is measured from, and a test that the others imply do not
matter, as they do not in the geometry.

A counterexample is replayed with exact products (`replay`); a proof that
meets a spurious one learns the exact values it got wrong and asks again.
"""

import z3

import compile_ir
import llvm_reader
import proofs

NO_COMMON_POINT, COLLINEAR, SINGLE_CROSSING = (z3.BitVecVal(value, 32) for value in (-1, 0, 1))
MULTIPLY_SIGNED = "_ZN8extended16MultiplySigned64Ell"

# The 128-bit helpers the classifier's decisions go through, kept as calls in
# the relation proof (`Coordinates.helpers`). Each Int128 travels as its two
# halves, high first.
SUBTRACT_SIGNED = "_ZN8extended17SubtractSigned128ENS_6Int128ES0_"
SIGN = "_ZN8extended7Sign128ENS_6Int128E"
COMPARE_SIGNED = "_ZN8extended16CompareSigned128ENS_6Int128ES0_"
KEPT = [MULTIPLY_SIGNED, SUBTRACT_SIGNED, SIGN, COMPARE_SIGNED]
COORDINATE_NAMES = ("ax", "ay", "bx", "by", "cx", "cy", "dx", "dy")

_PRODUCT = z3.Function("CoordinateProduct", z3.BitVecSort(32), z3.BitVecSort(32), z3.IntSort())
_LIMIT = 2**62  # |u v| for 32-bit u and v


class Coordinates:
    """The eight coordinates, linear forms in them ({index: coefficient})
    and exact products of those forms."""

    def __init__(self, values):
        self.values = values
        self.index = {value.get_id(): i for i, value in enumerate(values) if not z3.is_bv_value(value)}
        self.pairs = set()
        self.meanings = {}  # id of a tracked term -> its exact integer
        self.ranges = []  # each tracked 128-bit result holds its exact value

    def point(self, number):
        return ({2 * number: 1}, {2 * number + 1: 1})

    def product(self, i, j):
        """u v for coordinates i and j, exactly, as an integer; commutative
        by the order of the values."""
        i, j = min(i, j), max(i, j)
        u, v = self.values[i], self.values[j]
        if z3.is_bv_value(u) and z3.is_bv_value(v):
            return z3.IntVal(u.as_signed_long() * v.as_signed_long())
        self.pairs.add((i, j))
        return _PRODUCT(z3.If(u <= v, u, v), z3.If(u <= v, v, u))

    def times(self, left, right):
        """The exact product of two linear forms, as an integer."""
        total = z3.IntVal(0)
        for i, p in sorted(left.items()):
            for j, q in sorted(right.items()):
                if p * q:
                    total = total + p * q * self.product(i, j)
        return total

    def linear(self, term):
        """{index: coefficient} when the 64-bit `term` equals a linear form in
        the coordinates (with no constant) for every input, else None. The
        form is read off the term's values at zero and at each unit vector,
        then proven equal to the term."""
        at_zero = self._value_at(term, {})
        if at_zero != 0:
            return None
        form = {}
        for i in range(len(self.values)):
            coefficient = self._value_at(term, {i: 1})
            if coefficient is None or abs(coefficient) > 2:
                return None
            if coefficient:
                form[i] = coefficient
        total = z3.BitVecVal(0, 64)
        for i, coefficient in form.items():
            total = total + z3.BitVecVal(coefficient, 64) * z3.SignExt(32, self.values[i])
        solver = z3.Solver()
        solver.add(term != total)
        return form if solver.check() == z3.unsat else None

    def _value_at(self, term, point):
        pairs = [(value, z3.BitVecVal(point.get(i, 0), 32)) for i, value in enumerate(self.values)]
        value = z3.simplify(z3.substitute(term, *pairs))
        return value.as_signed_long() if z3.is_bv_value(value) else None

    def track(self, value, width=128):
        """A fresh bit-vector standing for the exact integer `value`: the
        calls modelled here read it back through `meaning`."""
        term = z3.FreshConst(z3.BitVecSort(width), "exact")
        self.meanings[term.get_id()] = value
        return term

    def meaning(self, term):
        """The exact integer a tracked term stands for, or None."""
        return self.meanings.get(z3.simplify(term).get_id())

    def signed_product(self, x, y):
        """What MultiplySigned64(x, y) returns: the exact product, which the
        product proofs show it computes for x, y above -2^63. A product of
        differences of coordinates is expanded into products of coordinates;
        any other product is left unconstrained."""
        left, right = self.linear(x), self.linear(y)
        if left is None or right is None:
            return z3.FreshConst(z3.BitVecSort(128), "unknown_product")
        return self.track(self.times(left, right))

    def facts(self):
        """True of the exact product of two 32-bit integers u <= v: zero for
        a zero factor, the sign rule, and |u v| <= 2^62."""
        facts = []
        for i, j in sorted(self.pairs):
            u, v = self.values[i], self.values[j]
            lower, upper = z3.If(u <= v, u, v), z3.If(u <= v, v, u)
            value = _PRODUCT(lower, upper)
            zero = z3.Or(lower == 0, upper == 0)
            same_sign = z3.Or(z3.And(lower > 0, upper > 0), z3.And(lower < 0, upper < 0))
            facts.append(z3.If(zero, value == 0, z3.If(same_sign, value > 0, value < 0)))
            facts.append(z3.And(value >= -_LIMIT, value <= _LIMIT))
        return facts

    def lemmas(self, model):
        """The exact values of the products at the model's coordinates."""
        lemmas = []
        for i, j in sorted(self.pairs):
            u, v = (model.eval(self.values[k], model_completion=True).as_signed_long() for k in (i, j))
            lemmas.append(_PRODUCT(z3.BitVecVal(min(u, v), 32), z3.BitVecVal(max(u, v), 32)) == u * v)
        return lemmas

    def helpers(self):
        """Models of the 128-bit helpers the classifier's decisions go
        through, on tracked values: the exact operations, which the helper
        proofs show they are (a difference wraps only beyond 2^127, which
        each use obliges not to happen). On anything else, any value."""

        def joined(halves):
            return [z3.Concat(halves[i], halves[i + 1]) for i in range(0, len(halves), 2)]

        def subtract(*halves):
            a, b = (self.meaning(term) for term in joined(halves))
            if a is None or b is None:
                return proofs.halves(z3.FreshConst(z3.BitVecSort(128), "unknown_difference"))
            self.ranges.append(z3.And(a - b > -(2**127), a - b < 2**127))
            return proofs.halves(self.track(a - b))

        def compare(*halves):
            values = [self.meaning(term) for term in joined(halves)]
            if any(value is None for value in values):
                return z3.FreshConst(z3.BitVecSort(32), "unknown_comparison")
            a, b = values if len(values) == 2 else (values[0], z3.IntVal(0))
            return proofs.ordering(a < b, a == b)

        return {SUBTRACT_SIGNED: subtract, SIGN: compare, COMPARE_SIGNED: compare}


def _minus(p, q):
    return {k: p.get(k, 0) - q.get(k, 0) for k in set(p) | set(q)}


def reference_relation(coordinates, ends_count=True):
    """How segment AB relates to segment CD, from the geometry.

    orientation(p, q, r) = (q - p) x (r - p): positive when r lies left of
    the directed line pq, zero when on it. The directions are parallel (or a
    segment is a single point) when (B - A) x (D - C) = 0. Then the segments
    are collinear when an end point lies on the other segment's line (a
    single point's "line" holds every point); otherwise they have no common
    point. Lines that are not parallel meet in one point, which lies on both
    segments exactly when C and D are not strictly on one side of AB, and A
    and B not strictly on one side of CD. `ends_count` False is a wrong
    rule, for the control: a touching end point does not count.
    """
    a, b, c, d = (coordinates.point(number) for number in range(4))

    def cross(u, v):
        return coordinates.times(u[0], v[1]) - coordinates.times(u[1], v[0])

    def direction(p, q):
        return (_minus(q[0], p[0]), _minus(q[1], p[1]))

    def orientation(p, q, r):
        return cross(direction(p, q), direction(p, r))

    def apart(first, second):
        zero = 0
        touching = z3.Or(first == zero, second == zero) if not ends_count else z3.BoolVal(False)
        return z3.Or(touching, z3.And(first > zero, second > zero), z3.And(first < zero, second < zero))

    parallel = cross(direction(a, b), direction(c, d)) == 0
    on_a_line = z3.Or(*[orientation(p, q, r) == 0 for p, q, r in ((c, d, a), (c, d, b), (a, b, c), (a, b, d))])
    meet = z3.Not(
        z3.Or(apart(orientation(a, b, c), orientation(a, b, d)), apart(orientation(c, d, a), orientation(c, d, b)))
    )
    return z3.If(
        parallel,
        z3.If(on_a_line, COLLINEAR, NO_COMMON_POINT),
        z3.If(meet, SINGLE_CROSSING, NO_COMMON_POINT),
    )


def run_exactly(module, values):
    """The classifier's IR on concrete coordinates with exact products: its
    relation and whether any obligation holds there."""
    function = module.function(
        "ProveRelation",
        arguments=[z3.BitVecVal(value, 32) for value in values],
        calls={MULTIPLY_SIGNED: lambda x, y: _exact_signed(x, y)},
    )
    relation = z3.simplify(function.result).as_signed_long()
    faults = [text for _, text, condition in function.obligations if z3.is_true(z3.simplify(condition))]
    return relation, faults


def _exact_signed(x, y):
    value = z3.simplify(x).as_signed_long() * z3.simplify(y).as_signed_long()
    return proofs.halves(z3.BitVecVal(value % 2**128, 128))


def exact_reference(values, ends_count=True):
    coordinates = Coordinates([z3.BitVecVal(value, 32) for value in values])
    return z3.simplify(reference_relation(coordinates, ends_count)).as_signed_long()


def _model_coordinates(model, coordinates):
    return [model.eval(value, model_completion=True).as_signed_long() for value in coordinates.values]


def relation_replay(module, coordinates, ends_count=True):
    def replay(model):
        values = _model_coordinates(model, coordinates)
        computed, _ = run_exactly(module, values)
        expected = exact_reference(values, ends_count)
        detail = f"{_named(values)}: the code gives {computed}, the geometry {expected}"
        return computed != expected, detail, coordinates.lemmas(model)

    return replay


def fault_replay(module, coordinates):
    def replay(model):
        values = _model_coordinates(model, coordinates)
        _, faults = run_exactly(module, values)
        detail = f"{_named(values)}: {'; '.join(faults) if faults else 'no fault with exact products'}"
        return bool(faults), detail, coordinates.lemmas(model)

    return replay


def _named(values):
    return ", ".join(f"{name}={value}" for name, value in zip(COORDINATE_NAMES, values))


def classifier_proofs(build, source_root, work_dir, relation=True):
    """(a) no undefined behaviour in the classifier for any input, and (b)
    its relation is the reference relation for every input.

    The IR keeps MultiplySigned64 as a call (product_proofs shows it exact).
    Assumptions:
    - the extended operations (other translation units: ExtendedFromBits,
      Divide, RoundToDouble, ...) are calls whose results are unconstrained;
      they get their arguments by value (the x87 form's through byval
      copies), so they cannot change the classifier's values; in the
      software form they return (a fault ends the program, and none is
      unmasked by the default control word: the soft proofs);
    - a call that the IR marks as not returning does not return;
    - (a) holds with the product entirely unconstrained;
    - (b) reads the product as the exact one, through `Coordinates`.
    """
    text = compile_ir.compile_harness("classifier.cpp", build, source_root, work_dir, keep_calls=[MULTIPLY_SIGNED])
    module = llvm_reader.Module(text)
    values = [z3.BitVec(name, 32) for name in COORDINATE_NAMES]
    prefix = f"{build}: classifier"

    free = z3.Function("AnyProduct", z3.BitVecSort(64), z3.BitVecSort(64), z3.BitVecSort(128))
    unconstrained = module.function(
        "ProveRelation", arguments=values, calls={MULTIPLY_SIGNED: lambda a, b: proofs.halves(free(a, b))}
    )
    replay = fault_replay(module, Coordinates(values))
    results = proofs.no_undefined_behaviour(prefix, unconstrained, show=values, replay=replay)
    if relation:
        kept = compile_ir.compile_harness("classifier.cpp", build, source_root, work_dir + "/kept", keep_calls=KEPT)
        decisions = llvm_reader.Module(kept)
        results.append(relation_proof(prefix, decisions, module, values))
        control = relation_proof(prefix, decisions, module, values, ends_count=False)
        refuted = not control[1] and control[2].startswith("real failing input")
        name = f"{prefix}: control: against a rule where touching end points do not count, the proof fails"
        results.append((name, refuted, control[2]))
    return results


def relation_proof(prefix, module, whole, values, ends_count=True):
    """returns => relation = reference, for every input, on `module` (the
    IR with the products and the helpers kept as calls); counterexamples
    are replayed on `whole` (only the products kept)."""
    coordinates = Coordinates(values)
    calls = coordinates.helpers()
    calls[MULTIPLY_SIGNED] = lambda x, y: proofs.halves(coordinates.signed_product(x, y))
    function = module.function("ProveRelation", arguments=values, calls=calls)
    expected = reference_relation(coordinates, ends_count)
    facts = [function.returns] + coordinates.facts()
    claim_fails = z3.Or(function.result != expected, z3.Not(z3.And(*coordinates.ranges)))
    name = f"{prefix}: relation equals the geometry"
    replay = relation_replay(whole, coordinates, ends_count)
    result = proofs.check(name, facts, claim_fails, values, replay)
    # Not proven, with no real failing input yet: the solver's products may
    # stay unlike any multiplication's. On small coordinates the exact values
    # it learns soon cover every product, so a real failing input is looked
    # for there, widening step by step.
    for limit in SEARCH_LIMITS:
        if result[1] or result[2].startswith("real failing input"):
            return result
        small = [z3.And(value >= -limit, value <= limit) for value in values]
        found = proofs.check(name, facts + small, claim_fails, values, replay)
        result = found if not found[1] else result
    return result


SEARCH_LIMITS = (3, 255, 2**16)
