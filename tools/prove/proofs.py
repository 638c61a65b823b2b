"""The proofs: each job compiles one harness for one build, reads its IR and
discharges its obligations. A job returns (name, passed, detail) triples.

Every assumption a proof makes is written at the proof.
"""

import shutil
import subprocess

import z3

import compile_ir
import llvm_reader

TIMEOUT_MS = 300_000


def check(name, facts, claim_fails, show=()):
    """(name, passed, detail): passed when `facts` and `claim_fails` are
    unsatisfiable together; otherwise a counterexample of the `show` terms."""
    solver = z3.Solver()
    solver.set("timeout", TIMEOUT_MS)
    solver.add(*facts)
    solver.add(claim_fails)
    verdict = solver.check()
    if verdict == z3.unsat:
        return (name, True, "")
    if verdict == z3.sat:
        model = solver.model()
        values = ", ".join(f"{term}={model.eval(term, model_completion=True)}" for term in show)
        return (name, False, f"counterexample: {values}" if values else "counterexample found")
    return (name, False, f"solver gave {verdict} ({solver.reason_unknown()})")


def check_with_cvc5(name, facts, claim_fails):
    """The same query as `check`, given to cvc5 as SMT-LIB: a second solver
    with its own reasoning must also find no counterexample."""
    if shutil.which("cvc5") is None:
        return (name, False, "cvc5 is missing (make deps installs it)")
    solver = z3.Solver()
    solver.add(*facts)
    solver.add(claim_fails)
    query = solver.to_smt2()
    if "(set-logic" not in query:
        query = "(set-logic QF_UFBV)\n" + query
    done = subprocess.run(
        ["cvc5", "--lang", "smt2", f"--tlimit={TIMEOUT_MS}"], input=query, capture_output=True, text=True
    )
    verdict = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else done.stderr.strip()[-200:]
    return (name, verdict == "unsat", "" if verdict == "unsat" else f"cvc5 gave {verdict}")


def no_undefined_behaviour(prefix, function, facts=(), show=()):
    """One result per obligation the IR spells out: none can happen. One
    solver holds `facts`; it first asks whether any obligation can hold at
    all (one query for the lot, usually much faster), and only when one can
    does it ask obligation by obligation, to name each with its
    counterexample."""
    names = [f"{prefix}: no {kind}: {text}" for kind, text, _ in function.obligations]
    if not names:
        return [(f"{prefix}: no undefined behaviour (no obligation in the IR)", True, "")]
    solver = z3.Solver()
    solver.set("timeout", TIMEOUT_MS)
    solver.add(*facts)
    if solver.check(z3.Or(*[condition for _, _, condition in function.obligations])) == z3.unsat:
        return [(name, True, "") for name in names]
    results = []
    for name, (_, _, condition) in zip(names, function.obligations):
        solver.push()
        solver.add(condition)
        verdict = solver.check()
        if verdict == z3.unsat:
            results.append((name, True, ""))
        elif verdict == z3.sat:
            model = solver.model()
            values = ", ".join(f"{term}={model.eval(term, model_completion=True)}" for term in show)
            results.append((name, False, f"counterexample: {values}"))
        else:
            results.append((name, False, f"solver gave {verdict} ({solver.reason_unknown()})"))
        solver.pop()
    return results


# ------------------------------------------------------------- products

# The exact product of two 64-bit magnitudes, as a 128-bit value: an
# uninterpreted function. No solver shows two 64x64-bit multipliers equal
# in reasonable time, so the proofs never multiply: the relation proof
# uses only the product's bound, and the product proofs show, apart, that
# the code computes this function. Assumptions about it, true of the exact
# product of integers below 2^64 (which cannot wrap in 128 bits):
# - it is commutative: it is read through its ordered arguments, so
#   U(x, y) and U(y, x) are one term;
# - U(x, y) <= (2^32 - 1)^2 when x, y <= 2^32 - 1, and U(0, y) = 0
#   (`Products.bounds`).
_EXACT = z3.Function("ExactProduct", z3.BitVecSort(64), z3.BitVecSort(64), z3.BitVecSort(128))
MAGNITUDE_LIMIT = 2**32 - 1


class Products:
    """The exact products a proof names, with their bounds."""

    def __init__(self):
        self.instances = []

    def unsigned(self, x, y):
        lower, upper = z3.If(z3.ULE(x, y), x, y), z3.If(z3.ULE(x, y), y, x)
        self.instances.append((lower, upper))
        return _EXACT(lower, upper)

    def signed(self, a, b):
        """The exact signed product of two 64-bit values below 2^63 in
        magnitude, from the sign rule a x b = sign(a) sign(b) |a| |b|."""
        magnitude = self.unsigned(_magnitude(a), _magnitude(b))
        return z3.If((a < 0) != (b < 0), -magnitude, magnitude)

    def bounds(self):
        limit = z3.BitVecVal(MAGNITUDE_LIMIT, 64)
        product_limit = z3.BitVecVal(MAGNITUDE_LIMIT**2, 128)
        facts = []
        for lower, upper in self.instances:
            small = z3.And(z3.ULE(lower, limit), z3.ULE(upper, limit))
            facts.append(z3.Implies(small, z3.ULE(_EXACT(lower, upper), product_limit)))
            facts.append(z3.Implies(lower == 0, _EXACT(lower, upper) == 0))
        return facts


def _magnitude(value):
    """|value| of a 64-bit two's complement value, computed in 65 bits."""
    wide = z3.SignExt(1, value)
    return z3.Extract(63, 0, z3.If(wide < 0, -wide, wide))


def joined(value):
    """An unsigned __int128 result, which the x86-64 calling convention
    returns as the pair {low, high}."""
    return z3.Concat(value[1], value[0]) if isinstance(value, tuple) else value


def _halves(value):
    return (z3.Extract(127, 64, value), z3.Extract(63, 0, value))


# 32x32-bit partial products, the portable form's only multiplication:
# another uninterpreted function, commutative and bounded like the exact
# product. The IR's `mul i64` is exact when both operands are below 2^32,
# which each use obliges.
_PARTIAL = z3.Function("PartialProduct", z3.BitVecSort(32), z3.BitVecSort(32), z3.BitVecSort(64))


class Partials:
    def __init__(self):
        self.instances = []

    def product(self, x, y):
        lower, upper = z3.If(z3.ULE(x, y), x, y), z3.If(z3.ULE(x, y), y, x)
        self.instances.append((lower, upper))
        return _PARTIAL(lower, upper)

    def model(self, function, a, b):
        small = z3.BitVecVal(2**32, 64)
        function._oblige("wrap", "mul i64 of an operand of 2^32 or more", z3.Or(z3.UGE(a, small), z3.UGE(b, small)))
        return self.product(z3.Extract(31, 0, a), z3.Extract(31, 0, b))

    def bounds(self):
        """(2^32 - 1)^2 at most, and 0 for a zero operand: true of every
        exact 32x32-bit product, and what keeps counterexamples real."""
        limit = z3.BitVecVal(MAGNITUDE_LIMIT**2, 64)
        facts = []
        for lower, upper in self.instances:
            facts.append(z3.ULE(_PARTIAL(lower, upper), limit))
            facts.append(z3.Implies(lower == 0, _PARTIAL(lower, upper) == 0))
        return facts

    def full(self, a, b):
        """a x b from the ring identity (2^32 aH + aL)(2^32 bH + bL) =
        2^64 aH bH + 2^32 (aL bH + aH bL) + aL bL, in 128 bits."""
        a_high, a_low = z3.Extract(63, 32, a), z3.Extract(31, 0, a)
        b_high, b_low = z3.Extract(63, 32, b), z3.Extract(31, 0, b)

        def wide(x, y):
            return z3.ZeroExt(64, self.product(x, y))

        return (wide(a_high, b_high) << 64) + ((wide(a_low, b_high) + wide(a_high, b_low)) << 32) + wide(a_low, b_low)


MULTIPLY_FULL = {
    "x87": "_ZN8extended12builtin_wide12MultiplyFullEmm",
    "soft": "_ZN8extended12builtin_wide12MultiplyFullEmm",
    "portable": "_ZN8extended13portable_wide12MultiplyFullEmm",
}


def product_proofs(build, source_root, work_dir):
    """The code's products are the exact products, in two steps.

    1. MultiplyFull(a, b) = U(a, b). Builtin 128-bit integer: the IR
       multiplies two zero-extended 64-bit values in 128 bits, which cannot
       wrap, so that `mul i128` is U itself (each use obliges that both
       operands are zero-extended). Portable form: the product is built from
       four 32x32-bit partial products; the proof shows that the code's sums
       and carries equal the ring identity of `Partials.full`.
    2. MultiplySigned64(a, b) = sign(a) sign(b) U(|a|, |b|) for a, b above
       -2^63 (its stated domain), with MultiplyFull kept as a call that
       step 1 proved to be U.
    """
    results = []
    products, partials = Products(), Partials()

    def exact_mul128(function, a, b):
        high_zero = z3.And(z3.Extract(127, 64, a) == 0, z3.Extract(127, 64, b) == 0)
        function._oblige("wrap", "mul i128 of operands wider than 64 bits", z3.Not(high_zero))
        return products.unsigned(z3.Extract(63, 0, a), z3.Extract(63, 0, b))

    module = llvm_reader.Module(compile_ir.compile_harness("multiply.cpp", build, source_root, work_dir))
    portable = build == "portable"
    full = module.function("ProveMultiplyFull", multiply={64: partials.model} if portable else {128: exact_mul128})
    a, b = (full.values[parameter] for parameter, _ in full.parameters)
    prefix = f"{build}: MultiplyFull"
    expected = partials.full(a, b) if portable else products.unsigned(a, b)
    results += no_undefined_behaviour(prefix, full, partials.bounds(), (a, b))
    facts = partials.bounds() + products.bounds() + [full.returns]
    results.append(check(f"{prefix}: equals the exact product", facts, joined(full.result) != expected, (a, b)))
    results.append(
        check_with_cvc5(f"{prefix}: equals the exact product (cvc5)", facts, joined(full.result) != expected)
    )

    kept = MULTIPLY_FULL[build]
    text = compile_ir.compile_harness("multiply.cpp", build, source_root, work_dir + "/kept", keep_calls=[kept])
    module = llvm_reader.Module(text)
    signed = module.function("ProveMultiplySigned64", calls={kept: lambda x, y: _halves(products.unsigned(x, y))})
    a, b = (signed.values[parameter] for parameter, _ in signed.parameters)
    prefix = f"{build}: MultiplySigned64"
    domain = [a != z3.BitVecVal(-(2**63), 64), b != z3.BitVecVal(-(2**63), 64)]
    results += no_undefined_behaviour(prefix, signed, domain, (a, b))
    expected = Products().signed(a, b)
    facts = domain + products.bounds() + [signed.returns]
    results.append(check(f"{prefix}: equals the exact product", facts, joined(signed.result) != expected, (a, b)))
    claim_fails = joined(signed.result) != expected
    results.append(check_with_cvc5(f"{prefix}: equals the exact product (cvc5)", facts, claim_fails))
    return results


# ------------------------------------------------------------- classifier

# The relation as the classifier's enum encodes it.
NO_COMMON_POINT, COLLINEAR, SINGLE_CROSSING = (z3.BitVecVal(value, 32) for value in (-1, 0, 1))
WIDE = 140  # bits of the reference's integers: cross products need 67


def reference_relation(product, a, b, c, d):
    """How segment ab relates to segment cd, from the exact rational tests.

    Write p x q for the cross product px qy - py qx. The lines meet where
    a + t (b - a) = c + u (d - c). Crossing both sides with d - c, and then
    with b - a, gives

        t = ((a - c) x (d - c)) / ((a - b) x (d - c)),
        u = ((a - b) x (a - c)) / ((a - b) x (d - c)).

    The segments share one point when the denominator is not zero and both
    t and u lie in [0, 1]. With a zero denominator the segments are
    parallel; they are collinear when an end point of one lies on the
    other's line (p on the line through q and r: (p - q) x (r - q) = 0), and
    have no common point otherwise.

    Every value is exact: coordinates take 32 bits, differences 33,
    products 66 (`product`, the exact signed product of two differences),
    cross products 67, all held in WIDE bits.
    """

    def minus(p, q):
        return tuple(z3.SignExt(32, p[i]) - z3.SignExt(32, q[i]) for i in range(2))

    def cross(u, v):
        return z3.SignExt(WIDE - 128, product(u[0], v[1])) - z3.SignExt(WIDE - 128, product(u[1], v[0]))

    def within(numerator, denominator):
        zero = z3.BitVecVal(0, WIDE)
        return z3.If(
            denominator > 0,
            z3.And(zero <= numerator, numerator <= denominator),
            z3.And(denominator <= numerator, numerator <= zero),
        )

    def on_line(p, q, r):
        return cross(minus(p, q), minus(r, q)) == 0

    denominator = cross(minus(a, b), minus(d, c))
    t = cross(minus(a, c), minus(d, c))
    u = cross(minus(a, b), minus(a, c))
    collinear = z3.Or(on_line(a, c, d), on_line(b, c, d), on_line(c, a, b), on_line(d, a, b))
    parallel = z3.If(collinear, COLLINEAR, NO_COMMON_POINT)
    crossing = z3.If(z3.And(within(t, denominator), within(u, denominator)), SINGLE_CROSSING, NO_COMMON_POINT)
    return z3.If(denominator == 0, parallel, crossing)


MULTIPLY_SIGNED = "_ZN8extended16MultiplySigned64Ell"


def classifier_proofs(build, source_root, work_dir, relation=True):
    """(a) no undefined behaviour in the classifier for any input, and (b)
    its relation is the reference relation for every input.

    The IR keeps MultiplySigned64 as a call (product_proofs shows it exact).
    Assumptions:
    - the extended operations (other translation units: ExtendedFromBits,
      Divide, RoundToDouble, ...) are calls whose results are unconstrained;
      they get their arguments by value (the x87 form's through byval
      copies), so they cannot change the classifier's values;
    - a call that the IR marks as not returning does not return;
    - (a) holds with the product entirely unconstrained: no bound is used;
    - (b) reads the product through SignedProducts (its bound only).
    """
    text = compile_ir.compile_harness("classifier.cpp", build, source_root, work_dir, keep_calls=[MULTIPLY_SIGNED])
    module = llvm_reader.Module(text)
    coordinates = [z3.BitVec(name, 32) for name in ("ax", "ay", "bx", "by", "cx", "cy", "dx", "dy")]
    prefix = f"{build}: classifier"

    free = z3.Function("AnyProduct", z3.BitVecSort(64), z3.BitVecSort(64), z3.BitVecSort(128))
    unconstrained = module.function(
        "ProveRelation", arguments=coordinates, calls={MULTIPLY_SIGNED: lambda a, b: _halves(free(a, b))}
    )
    results = no_undefined_behaviour(prefix, unconstrained, show=coordinates)
    if unconstrained.unconstrained_calls:
        names = sorted(set(unconstrained.unconstrained_calls))
        results.append((f"{prefix}: calls left unconstrained: {len(names)} functions", True, ""))
    if relation:
        results.append(relation_proof(prefix, module, coordinates))
        control = relation_proof(prefix, module, coordinates, bounded=False)
        refuted = not control[1] and control[2].startswith("counterexample")
        results.append(
            (f"{prefix}: control: without the product's bound the relation proof fails", refuted, control[2])
        )
    return results


# The signed product of two 64-bit values, as the relation proof sees it:
# an uninterpreted function whose one property is its bound,
# |S(x, y)| <= (2^32 - 1)^2 for |x|, |y| <= 2^32 - 1. The product proofs show
# that MultiplySigned64 is the exact product, which has that bound; the
# reference reads S as the exact product, so the relation proven is the
# exact one.
_SIGNED = z3.Function("SignedProduct", z3.BitVecSort(64), z3.BitVecSort(64), z3.BitVecSort(128))


class SignedProducts:
    def __init__(self):
        self.instances = []

    def __call__(self, x, y):
        self.instances.append((x, y))
        return _SIGNED(x, y)

    def bounds(self):
        facts = []
        limit = MAGNITUDE_LIMIT
        for x, y in self.instances:
            small = z3.And(x >= -limit, x <= limit, y >= -limit, y <= limit)
            value = _SIGNED(x, y)
            facts.append(z3.Implies(small, z3.And(value >= -(limit**2), value <= limit**2)))
        return facts


def relation_proof(prefix, module, coordinates, bounded=True, solver="z3"):
    """(b) returns => relation = reference, for every input. `bounded`
    False is the control run: without the product's bound the proof must
    fail (the 128-bit code could wrap where the reference does not)."""
    product = SignedProducts()
    function = module.function(
        "ProveRelation", arguments=coordinates, calls={MULTIPLY_SIGNED: lambda x, y: _halves(product(x, y))}
    )
    a, b, c, d = (tuple(coordinates[i : i + 2]) for i in range(0, 8, 2))
    expected = reference_relation(product, a, b, c, d)
    facts = [function.returns] + (product.bounds() if bounded else [])
    name = f"{prefix}: relation equals the exact reference"
    if solver == "cvc5":
        return check_with_cvc5(name + " (cvc5)", facts, function.result != expected)
    return check(name, facts, function.result != expected, coordinates)


# ------------------------------------------------------------- 128-bit helpers


def _leading_zeros(value):
    width = value.size()
    count = z3.BitVecVal(width, 32)
    for bit in range(width):
        count = z3.If(z3.Extract(bit, bit, value) == 1, z3.BitVecVal(width - 1 - bit, 32), count)
    return count


def _ordering(less, equal):
    return z3.If(less, z3.BitVecVal(-1, 32), z3.If(equal, z3.BitVecVal(0, 32), z3.BitVecVal(1, 32)))


def _flag(condition):
    return z3.If(condition, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))


def _sticky_shift(value, count):
    """value >> count, with a 1 in bit 0 when any 1 bit is shifted out."""
    wide_count = z3.ZeroExt(96, count)
    lost = value & ((z3.BitVecVal(1, 128) << wide_count) - 1)
    return z3.LShR(value, wide_count) | z3.ZeroExt(127, _flag(lost != 0))


# harness function, its arguments (128-bit "a", "b" or a 32-bit "c" count),
# the precondition it states, and the exact value, on 128-bit integers.
HELPERS = [
    ("ProveAdd128", "ab", None, lambda a, b: a + b),
    ("ProveSubtractModular", "ab", None, lambda a, b: a - b),
    ("ProveSubtract128", "ab", z3.UGE, lambda a, b: a - b),
    ("ProveSubtractSigned128", "ab", None, lambda a, b: a - b),
    ("ProveNegate128", "a", None, lambda a: -a),
    ("ProveMagnitude128", "a", lambda a: a != z3.BitVecVal(1 << 127, 128), lambda a: z3.If(a < 0, -a, a)),
    ("ProveIsBelow128", "ab", None, lambda a, b: _flag(z3.ULT(a, b))),
    ("ProveIsNegative128", "a", None, lambda a: _flag(a < 0)),
    ("ProveSign128", "a", None, lambda a: _ordering(a < 0, a == 0)),
    ("ProveCompareSigned128", "ab", None, lambda a, b: _ordering(a < b, a == b)),
    ("ProveLeadingZeros128", "a", None, _leading_zeros),
    (
        "ProveShiftLeft",
        "ac",
        lambda a, c: z3.And(z3.ULT(c, 128), z3.ULE(c, _leading_zeros(a))),
        lambda a, c: a << z3.ZeroExt(96, c),
    ),
    ("ProveShiftRightSticky", "ac", None, _sticky_shift),
]


def helper_proofs(build, source_root, work_dir):
    """(c) Each 128-bit helper equals exact integer arithmetic on 128-bit
    values for every argument that meets its stated precondition, and
    nothing in it is undefined there. Outside its precondition its assertion
    fires, as it should: that is not an obligation."""
    module = llvm_reader.Module(compile_ir.compile_harness("helpers.cpp", build, source_root, work_dir))
    results = []
    for name, shape, precondition, exact in HELPERS:
        values = [z3.BitVec(letter, 32 if letter == "c" else 128) for letter in shape]
        arguments = []
        for value in values:
            arguments += [value] if value.size() == 32 else [z3.Extract(63, 0, value), z3.Extract(127, 64, value)]
        function = module.function(name, arguments=arguments)
        facts = [precondition(*values)] if precondition else []
        prefix = f"{build}: {name[len('Prove'):]}"
        results += no_undefined_behaviour(prefix, function, facts, values)
        claim_fails = joined(function.result) != exact(*values)
        results.append(check(f"{prefix}: equals exact arithmetic", facts + [function.returns], claim_fails, values))
        # cvc5 checks the same claim on its own; it is cheap here. (On the
        # relation it is not: it does not finish within TIMEOUT_MS.)
        name = f"{prefix}: equals exact arithmetic (cvc5)"
        results.append(check_with_cvc5(name, facts + [function.returns], claim_fails))
    return results
