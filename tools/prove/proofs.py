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


REFINEMENTS = 40


def _shown(model, show):
    return ", ".join(f"{term}={model.eval(term, model_completion=True)}" for term in show)


def check(name, facts, claim_fails, show=(), replay=None):
    """(name, passed, detail): passed when `facts` and `claim_fails` are
    unsatisfiable together.

    A query whose terms are all interpreted (bit-vector operations only) has
    models that are inputs: its counterexample is a real failing input. A
    query with an uninterpreted function (a product known only by its
    algebra) may have models no multiplication gives, so `replay(model)`
    runs the counterexample again with exact arithmetic and returns (real,
    detail, lemmas). When the failure is not real, the lemmas (the exact
    values of the products the model got wrong) are added and the solver
    asked again; a proof that ends that way is proven, as each lemma is true
    of the exact product. Only a replayed failure is reported as a real
    failing input."""
    solver = z3.Solver()
    solver.set("timeout", TIMEOUT_MS)
    solver.add(*facts)
    solver.add(claim_fails)
    detail = ""
    for _ in range(REFINEMENTS):
        verdict = solver.check()
        if verdict == z3.unsat:
            return (name, True, "")
        if verdict != z3.sat:
            return (name, False, f"solver gave {verdict} ({solver.reason_unknown()})")
        model = solver.model()
        if replay is None:
            return (name, False, f"real failing input: {_shown(model, show)}")
        real, detail, lemmas = replay(model)
        if real:
            return (name, False, f"real failing input: {detail}")
        if not lemmas:
            break
        solver.add(*lemmas)
    return (name, False, f"not proven, and no real failing input found: the last counterexample ({detail}) is spurious")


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


def no_undefined_behaviour(prefix, function, facts=(), show=(), replay=None):
    """No way into undefined behaviour that the IR spells out can happen,
    under `facts`. One query asks it of all obligations at once (usually
    much faster), and is one proof; only when it fails is each obligation
    asked on its own, to name the ones that can hold with a failing input
    (`check` says when a counterexample is real, through `replay`)."""
    if not function.obligations:
        return [(f"{prefix}: no undefined behaviour (no obligation in the IR)", True, "")]
    conditions = [condition for _, _, condition in function.obligations]
    count = len(conditions)
    joint = check(f"{prefix}: no undefined behaviour ({count} checks)", facts, z3.Or(*conditions), show, replay)
    if joint[1]:
        return [joint]
    return [
        check(f"{prefix}: no {kind}: {text}", facts, condition, show, replay)
        for kind, text, condition in function.obligations
    ]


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
exact_product = _EXACT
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

    def lemmas(self, model):
        """The exact products at the model's operands."""
        pairs = [[model.eval(term, model_completion=True).as_long() for term in pair] for pair in self.instances]
        return [_EXACT(x, y) == x * y for x, y in pairs]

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


def halves(value):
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

    def lemmas(self, model):
        pairs = [[model.eval(term, model_completion=True).as_long() for term in pair] for pair in self.instances]
        return [_PARTIAL(x, y) == x * y for x, y in pairs]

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
    replay = _product_replay(module, "ProveMultiplyFull", (a, b), {}, lambda x, y: x * y, (products, partials))
    results += no_undefined_behaviour(prefix, full, partials.bounds(), (a, b), replay)
    facts = partials.bounds() + products.bounds() + [full.returns]
    claim_fails = joined(full.result) != expected
    results.append(check(f"{prefix}: equals the exact product", facts, claim_fails, (a, b), replay))
    results.append(
        check_with_cvc5(f"{prefix}: equals the exact product (cvc5)", facts, joined(full.result) != expected)
    )

    kept = MULTIPLY_FULL[build]
    text = compile_ir.compile_harness("multiply.cpp", build, source_root, work_dir + "/kept", keep_calls=[kept])
    module = llvm_reader.Module(text)
    signed = module.function("ProveMultiplySigned64", calls={kept: lambda x, y: halves(products.unsigned(x, y))})
    a, b = (signed.values[parameter] for parameter, _ in signed.parameters)
    prefix = f"{build}: MultiplySigned64"
    domain = [a != z3.BitVecVal(-(2**63), 64), b != z3.BitVecVal(-(2**63), 64)]
    exact_full = {kept: lambda x, y: halves(z3.BitVecVal(z3.simplify(x).as_long() * z3.simplify(y).as_long(), 128))}
    signed_product = Products()
    expected = signed_product.signed(a, b)
    replay = _product_replay(
        module, "ProveMultiplySigned64", (a, b), exact_full, lambda x, y: x * y, (products, signed_product)
    )
    results += no_undefined_behaviour(prefix, signed, domain, (a, b), replay)
    facts = domain + products.bounds() + signed_product.bounds() + [signed.returns]
    claim_fails = joined(signed.result) != expected
    results.append(check(f"{prefix}: equals the exact product", facts, claim_fails, (a, b), replay))
    results.append(check_with_cvc5(f"{prefix}: equals the exact product (cvc5)", facts, claim_fails))
    return results


def _product_replay(module, name, parameters, calls, exact, tables):
    """A counterexample (a, b) of a product proof (`parameters`) run again on the IR's own
    arithmetic, with any kept call computed exactly: real when the code's
    value differs from the exact product or an obligation holds there. The
    lemmas give the uninterpreted products their exact values at the
    model's operands."""

    def replay(model):
        values = [model.eval(parameter, model_completion=True) for parameter in parameters]
        signed = name.endswith("Signed64")
        numbers = [value.as_signed_long() if signed else value.as_long() for value in values]
        concrete = module.function(name, arguments=values, calls=calls)
        computed = z3.simplify(joined(concrete.result)).as_long()
        wanted = exact(*numbers) % 2**128
        faults = [text for _, text, condition in concrete.obligations if z3.is_true(z3.simplify(condition))]
        detail = f"a={numbers[0]}, b={numbers[1]}: the code gives {computed}, exactly {wanted}"
        detail += f"; {faults[0]}" if faults else ""
        lemmas = []
        for table in tables:
            lemmas += table.lemmas(model)
        return computed != wanted or bool(faults), detail, lemmas

    return replay


# ------------------------------------------------------------- 128-bit helpers


def _leading_zeros(value):
    width = value.size()
    count = z3.BitVecVal(width, 32)
    for bit in range(width):
        count = z3.If(z3.Extract(bit, bit, value) == 1, z3.BitVecVal(width - 1 - bit, 32), count)
    return count


def ordering(less, equal):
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
    ("ProveSign128", "a", None, lambda a: ordering(a < 0, a == 0)),
    ("ProveCompareSigned128", "ab", None, lambda a, b: ordering(a < b, a == b)),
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
