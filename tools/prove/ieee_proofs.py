"""Each software conversion equals the IEEE 754 operation of SMT-LIB's
floating-point theory, for every operand encoding and every control word:
FP(15, 64) is the extended format (its significand counts the integer bit,
which the extended encoding stores and the theory does not), FP(11, 53)
the double. Each claim has a control that must fail: the same query against
an operation that rounds toward zero (for an exact conversion, one that
first rounds toward zero to a narrower format), which shows that the
rounding is really checked.

The theory has one NaN, so a NaN result is checked to be a NaN; its payload
and the exception flags are the x87's rules, not IEEE 754's, and are not
compared here. Operand encodings that the theory has no value for (an
integer bit that disagrees with the exponent) are left out, with the claim
about them stated where it is made.
"""

import z3

import compile_ir
import llvm_reader
import proofs

EXTENDED = z3.FPSort(15, 64)
DOUBLE = z3.FPSort(11, 53)
NEAREST, TOWARD_ZERO = z3.RNE(), z3.RTZ()


def extended_value(significand, sign_exponent):
    """The value of an extended encoding whose integer bit agrees with its
    exponent (set exactly when the exponent is not 0)."""
    return z3.fpFP(z3.Extract(15, 15, sign_exponent), z3.Extract(14, 0, sign_exponent), z3.Extract(62, 0, significand))


def canonical(significand, sign_exponent):
    """The encoding is one the theory has a value for."""
    integer_bit = z3.Extract(63, 63, significand) == 1
    return integer_bit == (z3.Extract(14, 0, sign_exponent) != 0)


def extended_encoding(value):
    """(significand, sign and exponent) of a value that is not a NaN."""
    bits = z3.fpToIEEEBV(value)
    exponent = z3.Extract(77, 63, bits)
    integer_bit = z3.If(exponent == 0, z3.BitVecVal(0, 1), z3.BitVecVal(1, 1))
    return z3.Concat(integer_bit, z3.Extract(62, 0, bits)), z3.Extract(78, 63, bits)


def _result(function):
    whole = proofs.joined(function.result)
    return z3.Extract(63, 0, whole), z3.Extract(79, 64, whole)


def _same_extended(function, expected):
    significand, sign_exponent = _result(function)
    wanted_significand, wanted_sign_exponent = extended_encoding(expected)
    return z3.And(significand == wanted_significand, sign_exponent == wanted_sign_exponent)


def _claim(name, function, facts, holds, control_holds, show):
    """The claim and its control, as two results."""
    results = [proofs.check(name, facts + [function.returns], z3.Not(holds), show)]
    control = proofs.check(name, facts + [function.returns], z3.Not(control_holds), show)
    refuted = not control[1] and control[2].startswith("real failing input")
    results.append((f"{name}: control: against rounding toward zero it fails", refuted, control[2]))
    return results


def from_int64(module, build):
    function = module.function("ExactFromInt64")
    (value,) = [function.values[name] for name, _ in function.parameters]
    exact = z3.fpToFP(NEAREST, value, EXTENDED)
    narrowed = z3.fpToFP(TOWARD_ZERO, z3.fpToFP(TOWARD_ZERO, value, DOUBLE), EXTENDED)
    name = f"{build}: FromInt64Under is the conversion to FP(15,64)"
    return _claim(name, function, [], _same_extended(function, exact), _same_extended(function, narrowed), [value])


def from_double(module, build):
    function = module.function("ExactFromDouble")
    bits, control_word = (function.values[name] for name, _ in function.parameters)
    double = z3.fpBVToFP(bits, DOUBLE)
    exact = z3.fpToFP(NEAREST, double, EXTENDED)
    narrowed = z3.fpToFP(TOWARD_ZERO, z3.fpToFP(TOWARD_ZERO, double, z3.FPSort(8, 24)), EXTENDED)
    significand, sign_exponent = _result(function)
    nan = z3.fpIsNaN(extended_value(significand, sign_exponent))
    quiet_nan = z3.And(z3.Extract(14, 0, sign_exponent) == 0x7FFF, z3.Extract(62, 62, significand) == 1, nan)

    def holds(wanted):
        return z3.If(z3.fpIsNaN(double), quiet_nan, _same_extended(function, wanted))

    name = f"{build}: FromDoubleUnder is the conversion to FP(15,64)"
    return _claim(name, function, [], holds(exact), holds(narrowed), [bits, control_word])


def to_double(module, build):
    function = module.function("ExactToDouble")
    significand, sign_exponent, control_word = (function.values[name] for name, _ in function.parameters)
    value = extended_value(significand, sign_exponent)
    bits = z3.Extract(63, 0, proofs.joined(function.result))
    result = z3.fpBVToFP(bits, DOUBLE)

    def holds(mode):
        wanted = z3.fpToFP(mode, value, DOUBLE)
        return z3.If(z3.fpIsNaN(value), z3.fpIsNaN(result), bits == z3.fpToIEEEBV(wanted))

    name = f"{build}: ToDoubleUnder is the rounding to FP(11,53), for operands the theory has"
    facts = [canonical(significand, sign_exponent)]
    show = [significand, sign_exponent, control_word]
    return _claim(name, function, facts, holds(NEAREST), holds(TOWARD_ZERO), show)


FROM_BITS = "_ZN8extended13software_form16ExtendedFromBitsENS_12ExtendedBitsE"
FROM_INT64 = "_ZN8extended13software_form17ExtendedFromInt64El"


def from_int128(module, build):
    """ExtendedFromInt128 calls two one-line wrappers of the software form
    (platform-facing code the proofs do not read): ExtendedFromBits, which
    forwards to Pack, and ExtendedFromInt64, which forwards to
    FromInt64Under. Each is modelled by the function it forwards to, read
    from the same IR. The ExtendedBits record travels as its first eight
    bytes (the flag in byte 0, the biased exponent in bytes 2 and 3) and
    its significand."""

    function = module.function("ExactFromInt128", calls=wrappers(module))
    low, high = [function.values[name] for name, _ in function.parameters]  # an __int128 travels low half first
    value = z3.Concat(high, low)

    def holds(mode):
        return _same_extended(function, z3.fpToFP(mode, value, EXTENDED))

    name = f"{build}: ExtendedFromInt128 is the rounding to FP(15,64)"
    return _claim(name, function, [], holds(NEAREST), holds(TOWARD_ZERO), [value])


def wrappers(module):
    """Models of the two wrappers ExtendedFromInt128 calls, by the harness
    functions that run what they forward to."""

    def fields(function):
        whole = proofs.joined(function.result)
        return (z3.Extract(63, 0, whole), z3.Extract(79, 64, whole))

    def from_bits(packed, significand):
        arguments = [z3.Extract(0, 0, packed), z3.ZeroExt(16, z3.Extract(31, 16, packed)), significand]
        return fields(module.function("ExactPack", arguments=arguments))

    def from_int64(value):
        return fields(module.function("ExactFromInt64", arguments=[value]))

    return {FROM_BITS: from_bits, FROM_INT64: from_int64}


def conversion_proofs(build, source_root, work_dir):
    module = llvm_reader.Module(compile_ir.compile_harness("soft_ieee.cpp", build, source_root, work_dir))
    results = from_int64(module, build) + from_double(module, build) + to_double(module, build)
    return results + from_int128(module, build)
