"""The crossing point's parameters never fault under the program's default
control word: no step of their division and rounding raises an exception
that the word leaves unmasked (invalid operation, division by zero,
overflow), for every pair of cross products the classifier can pass. (A
coordinate's product, sum and rounding are not proven yet: in a harness
that chains them, opt leaves the addition's inner step out of line,
which the reader refuses.) The steps run on the software operations
themselves (`harness/soft_chain.cpp`); the builtin
form's 128-bit quotient and product are unconstrained (`soft_proofs`), so
the claim holds whatever values they give.

The classifier's cross products are differences of two products of 33-bit
differences: below 2^65 in magnitude. The quotient is taken for both
parameters once the denominator is known not to be zero, whatever the
numerator. The control must fail: with the divisor allowed to be zero (as
with the operands swapped, when the numerator is zero), the division
faults.
"""

import z3

import compile_ir
import ieee_proofs
import llvm_reader
import proofs
import soft_proofs

LIMIT = 2**65


def _within(value):
    return z3.And(value > -LIMIT, value < LIMIT)


def _read(module, name):
    function = module.function(
        name,
        calls=ieee_proofs.wrappers(module),
        multiply={128: soft_proofs.any_product},
        divide={128: soft_proofs.any_division},
    )
    if function.unconstrained_calls:
        raise llvm_reader.ReaderError(f"{name} calls {sorted(set(function.unconstrained_calls))}")
    return function, [function.values[parameter] for parameter, _ in function.parameters]


def chain_proofs(build, source_root, work_dir):
    module = llvm_reader.Module(compile_ir.compile_harness("soft_chain.cpp", build, source_root, work_dir))
    replay = None if build == "portable" else soft_proofs.unreplayed
    results = []

    function, values = _read(module, "ParameterFaults")
    numerator, denominator = z3.Concat(values[1], values[0]), z3.Concat(values[3], values[2])
    facts = [_within(numerator), _within(denominator), denominator != 0, function.returns]
    name = f"{build}: the parameters' division and rounding never fault under the default control word"
    results.append(proofs.check(name, facts, function.result != 0, [numerator, denominator], replay))
    # The control's model is an input on both builds: a zero divisor is
    # caught before any 128-bit division.
    control = proofs.check(
        name, [function.returns, _within(numerator), denominator == 0], function.result != 0, [numerator]
    )
    refuted = not control[1] and control[2].startswith("real failing input")
    results.append((f"{name}: control: a zero divisor faults", refuted, control[2]))

    return results
