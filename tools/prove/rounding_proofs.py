"""The rounding steps of the software multiplication and division equal
IEEE 754's rounding of the exact intermediate, for every operand encoding
the theory has a value for and every control word.

The exact product of the two significands is kept as a call, an
uninterpreted function P(x, y) of 128 bits known only to be at least 2^126
for significands of at least 2^63 (the product proofs show the code's
product exact): the claim is that the result is the exact value
P(x, y) x 2^(ea + eb - 126), written in a wide format that holds it without
rounding, rounded to nearest, ties to even, into FP(15, 64). With
P(x, y) = x y, the exact value is the product of the operands, so the
result is fp.mul's (the lemma that joins the pieces is in doc/proofs.md).
Zero, infinite and NaN operands give IEEE 754's special results directly.

The division keeps its quotient and remainder likewise (`divide`). The
claims are bit-blasted by z3 and solved by CaDiCaL (sat_backend.py). The
control is the same query against rounding toward zero; it must fail with
a real input (`_control`).
"""

import z3

import compile_ir
import ieee_proofs
import llvm_reader
import proofs
import sat_backend

# The wide format: 17 exponent bits hold every exponent a product or
# quotient of two extended values can have, 128 significand bits every
# exact product of two 64-bit significands.
WIDE_EXPONENT_BITS = 17
WIDE_BIAS = 2 ** (WIDE_EXPONENT_BITS - 1) - 1
EXTENDED_BIAS = 16383


def normalized(significand, sign_exponent):
    """(significand with bit 63 set, unbiased exponent as 32 bits) of a finite
    non-zero canonical operand: value = significand x 2^(exponent - 63)."""
    biased = z3.ZeroExt(17, z3.Extract(14, 0, sign_exponent))
    exponent = z3.If(biased == 0, z3.BitVecVal(1, 32), biased) - EXTENDED_BIAS
    for width in (32, 16, 8, 4, 2, 1):
        empty = z3.Extract(63, 64 - width, significand) == 0
        significand = z3.If(empty, significand << width, significand)
        exponent = z3.If(empty, exponent - width, exponent)
    return significand, exponent


def exact_value(negative, significand, exponent):
    """The value significand x 2^(exponent - 127) in the wide format, for a
    128-bit significand whose bit 127 or 126 is set: exact there."""
    top = z3.Extract(127, 127, significand) == 1
    shifted = z3.If(top, significand, significand << 1)
    exponent = z3.If(top, exponent, exponent - 1)
    biased = z3.Extract(WIDE_EXPONENT_BITS - 1, 0, exponent + WIDE_BIAS)
    return z3.fpFP(z3.If(negative, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1)), biased, z3.Extract(126, 0, shifted))


def _operands(function):
    a_significand, a_sign_exponent, b_significand, b_sign_exponent, control_word = (
        function.values[name] for name, _ in function.parameters
    )
    a = ieee_proofs.extended_value(a_significand, a_sign_exponent)
    b = ieee_proofs.extended_value(b_significand, b_sign_exponent)
    facts = [
        ieee_proofs.canonical(a_significand, a_sign_exponent),
        ieee_proofs.canonical(b_significand, b_sign_exponent),
    ]
    shown = [a_significand, a_sign_exponent, b_significand, b_sign_exponent, control_word]
    return (a_significand, a_sign_exponent), (b_significand, b_sign_exponent), a, b, facts, shown


def _read(name, kept, call, build, source_root, work_dir):
    """The harness function `name` with the call `kept` modelled by `call`."""
    text = compile_ir.compile_harness("soft_rounding.cpp", build, source_root, work_dir, keep_calls=[kept])
    function = llvm_reader.Module(text).function(name, calls={kept: call})
    if function.unconstrained_calls:
        raise llvm_reader.ReaderError(f"{name} calls {sorted(set(function.unconstrained_calls))}")
    return function


def _specials(negative, invalid, infinite, zero):
    """IEEE 754's results for the operands that are not both finite and
    non-zero: a NaN for a NaN operand or an `invalid` pair, else the signed
    infinity when `infinite`, else the signed zero when `zero`."""
    extended = ieee_proofs.EXTENDED
    infinity = z3.If(negative, z3.fpMinusInfinity(extended), z3.fpPlusInfinity(extended))
    signed_zero = z3.If(negative, z3.fpMinusZero(extended), z3.fpPlusZero(extended))
    return invalid, z3.Or(infinite, zero), z3.If(infinite, infinity, signed_zero)


def _holds(function, a, b, specials, rounded):
    """The result is IEEE 754's: a NaN when either operand is one or the
    pair is invalid, the special value for the other special pairs, else
    `rounded`."""
    significand, sign_exponent = ieee_proofs._result(function)
    result = ieee_proofs.extended_value(significand, sign_exponent)
    invalid, special, value = specials
    same = ieee_proofs._same_extended(function, z3.If(special, value, rounded))
    return z3.If(z3.Or(z3.fpIsNaN(a), z3.fpIsNaN(b), invalid), z3.fpIsNaN(result), same)


class ExactCall:
    """A kept call (x, y) -> 128 bits as an uninterpreted function, with
    its facts and its applications."""

    def __init__(self, name, facts):
        self.function = z3.Function(name, z3.BitVecSort(64), z3.BitVecSort(64), z3.BitVecSort(128))
        self.facts_of = facts
        self.facts = []
        self.applied = []

    def lemmas(self, model):
        """The exact product at each application's values."""
        lemmas = []
        for x, y, _ in self.applied:
            numbers = [model.eval(term, model_completion=True).as_long() for term in (x, y)]
            lemmas.append(self.function(*[z3.BitVecVal(n, 64) for n in numbers]) == numbers[0] * numbers[1])
        return lemmas

    def __call__(self, x, y):
        value = self.function(x, y)
        self.facts += self.facts_of(x, y, value)
        self.applied.append((x, y, value))
        return proofs.halves(value)


def _control(name, facts, control_holds, show, call):
    """The control fails with a real input: with the significands of a
    counterexample fixed, and the kept call made exact at the arguments
    they lead to, some exponents, signs and control word still fail. The
    significands alone decide those arguments (an encoding's integer bit
    agrees with its exponent), so such a model is an input."""
    solver = z3.Solver()
    solver.set("timeout", proofs.TIMEOUT_MS)
    solver.add(*facts, z3.Not(control_holds))
    name = f"{name}: control: against rounding toward zero it fails"
    for _ in range(proofs.REFINEMENTS):
        if solver.check() != z3.sat:
            break
        model = solver.model()
        significands = [term == model.eval(term, model_completion=True) for term in show[0:3:2]]
        lemmas = call.lemmas(model)
        concrete = z3.Solver()
        concrete.set("timeout", proofs.TIMEOUT_MS)
        concrete.add(*facts, *significands, *lemmas, z3.Not(control_holds))
        if concrete.check() == z3.sat:
            return (name, True, f"real failing input: {proofs._shown(concrete.model(), show)}")
        solver.add(*lemmas)
    return (name, False, "no real failing input found")


def _claim(name, facts, holds, control_holds, show, call):
    return [(name, *sat_backend.unsatisfiable(facts, z3.Not(holds))), _control(name, facts, control_holds, show, call)]


def multiply(build, source_root, work_dir):
    kept = proofs.MULTIPLY_FULL[build]

    def bounds(x, y, value):
        both_normal = z3.And(z3.Extract(63, 63, x) == 1, z3.Extract(63, 63, y) == 1)
        return [z3.Implies(both_normal, z3.UGE(value, z3.BitVecVal(2**126, 128)))]

    call = ExactCall("ExactProduct", bounds)
    function = _read("RoundedProduct", kept, call, build, source_root, work_dir)
    (a_sig, a_se), (b_sig, b_se), a, b, facts, shown = _operands(function)
    negative = z3.Xor(z3.fpIsNegative(a), z3.fpIsNegative(b))
    any_infinity = z3.Or(z3.fpIsInf(a), z3.fpIsInf(b))
    any_zero = z3.Or(z3.fpIsZero(a), z3.fpIsZero(b))
    specials = _specials(negative, z3.And(any_infinity, any_zero), any_infinity, any_zero)
    x, ea = normalized(a_sig, a_se)
    y, eb = normalized(b_sig, b_se)
    # value = P x 2^(ea + eb - 126) = P x 2^((ea + eb + 1) - 127)
    product = call.function(x, y)
    call.applied.append((x, y, product))  # the control's replay makes it exact too
    wide = exact_value(negative, product, ea + eb + 1)

    def holds(mode):
        rounded = z3.fpToFP(mode, wide, ieee_proofs.EXTENDED)
        return _holds(function, a, b, specials, rounded)

    facts = facts + call.facts + [function.returns]
    name = f"{build}: MultiplyUnder rounds the exact product to nearest in FP(15,64)"
    return _claim(name, facts, holds(ieee_proofs.NEAREST), holds(ieee_proofs.TOWARD_ZERO), shown, call)


DIVIDE = {
    "soft": "_ZN8extended12builtin_wide6DivideENS_7Uint128Em",
    "portable": "_ZN8extended13portable_wide6DivideENS_7Uint128Em",
}


class ExactDivision:
    """The kept 128-by-64-bit division as two uninterpreted functions, the
    quotient q and the remainder r, known only by r < d and, for a
    dividend n with 2^63 d <= n < 2^64 d, q >= 2^63."""

    def __init__(self):
        sorts = [z3.BitVecSort(64)] * 3 + [z3.BitVecSort(64)]
        self.quotient = z3.Function("ExactQuotient", *sorts)
        self.remainder = z3.Function("ExactRemainder", *sorts)
        self.facts = []
        self.applied = []

    def __call__(self, high, low, divisor):
        q, r = self.quotient(high, low, divisor), self.remainder(high, low, divisor)
        dividend = z3.Concat(high, low)
        placed = z3.And(z3.ULT(high, divisor), z3.UGE(dividend, z3.ZeroExt(64, divisor) << 63))
        self.facts += [z3.Implies(divisor != 0, z3.ULT(r, divisor)), z3.Implies(placed, z3.UGE(q, 2**63))]
        self.applied.append((high, low, divisor))
        return (q, r)

    def lemmas(self, model):
        """The exact quotient and remainder at each application's values."""
        lemmas = []
        for terms in self.applied:
            high, low, divisor = (model.eval(term, model_completion=True).as_long() for term in terms)
            if divisor == 0:
                continue
            values = [z3.BitVecVal(v, 64) for v in (high, low, divisor)]
            q, r = divmod(high * 2**64 + low, divisor)
            lemmas += [self.quotient(*values) == q % 2**64, self.remainder(*values) == r]
        return lemmas


def divide(build, source_root, work_dir):
    """The quotient's value is (q + r/d) x 2^(ea - eb - 63) when the dividend's
    significand is at least the divisor's (the dividend placed as sa x 2^63),
    else (q + r/d) x 2^(ea - eb - 64) (placed as sa x 2^64). Its rounding to
    at most 64 bits depends on r/d only through its class: 0, below a half,
    a half, above a half; so q followed by two bits for the class (00, 01,
    10, 11) is a wide value that rounds the same (doc/proofs.md)."""
    kept = DIVIDE[build]
    call = ExactDivision()
    function = _read("RoundedQuotient", kept, call, build, source_root, work_dir)
    (a_sig, a_se), (b_sig, b_se), a, b, facts, shown = _operands(function)
    negative = z3.Xor(z3.fpIsNegative(a), z3.fpIsNegative(b))
    nan = z3.Or(z3.And(z3.fpIsZero(a), z3.fpIsZero(b)), z3.And(z3.fpIsInf(a), z3.fpIsInf(b)))
    infinite = z3.Or(z3.fpIsInf(a), z3.fpIsZero(b))
    specials = _specials(negative, nan, infinite, z3.Or(z3.fpIsZero(a), z3.fpIsInf(b)))
    x, ea = normalized(a_sig, a_se)
    y, eb = normalized(b_sig, b_se)
    at_least = z3.UGE(x, y)
    high = z3.If(at_least, z3.LShR(x, 1), x)
    low = z3.If(at_least, x << 63, z3.BitVecVal(0, 64))
    q, r = call(high, low, y)
    twice, whole = z3.ZeroExt(1, r) << 1, z3.ZeroExt(1, y)
    fraction = z3.If(
        r == 0,
        z3.BitVecVal(0, 2),
        z3.If(z3.ULT(twice, whole), z3.BitVecVal(1, 2), z3.If(twice == whole, z3.BitVecVal(2, 2), z3.BitVecVal(3, 2))),
    )
    exponent = ea - eb - z3.If(at_least, z3.BitVecVal(0, 32), z3.BitVecVal(1, 32))
    biased = z3.Extract(WIDE_EXPONENT_BITS - 1, 0, exponent + WIDE_BIAS)
    sign = z3.If(negative, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))
    wide = z3.fpFP(sign, biased, z3.Concat(z3.Extract(62, 0, q), fraction))  # bit 63 of q is the integer bit

    def holds(mode):
        rounded = z3.fpToFP(mode, wide, ieee_proofs.EXTENDED)
        return _holds(function, a, b, specials, rounded)

    facts = facts + call.facts + [function.returns]
    name = f"{build}: DivideUnder rounds the exact quotient to nearest in FP(15,64)"
    return [
        (name, *sat_backend.unsatisfiable(facts, z3.Not(holds(ieee_proofs.NEAREST)))),
        _control(name, facts, holds(ieee_proofs.TOWARD_ZERO), shown, call),
    ]
