"""No undefined behaviour in the software extended operations that the
classifier calls, for every argument bit pattern and every control word:
each harness function's parameters are unconstrained, so every obligation
is checked over all of them. The operations are computed as their `...Under`
functions (soft_core.h); the thin wrappers of soft_form.cpp, which read the
loaded control word from the platform and raise the fault, are platform code
and not read here."""

import z3

import compile_ir
import llvm_reader
import proofs

# The builtin form's 128-bit multiply and divide are uninterpreted here:
# their results are unconstrained, so the proof holds whatever product,
# quotient and remainder they give (a division by zero is still an
# obligation). Solvers cannot work through a 128-bit divider in time, and
# no obligation needs its value. The portable form's 64-bit steps are read
# as they are.
_WIDE_PRODUCT = z3.Function("AnyWideProduct", z3.BitVecSort(128), z3.BitVecSort(128), z3.BitVecSort(128))
_WIDE_QUOTIENT = z3.Function("AnyWideQuotient", z3.BitVecSort(128), z3.BitVecSort(128), z3.BitVecSort(128))
_WIDE_REMAINDER = z3.Function("AnyWideRemainder", z3.BitVecSort(128), z3.BitVecSort(128), z3.BitVecSort(128))


def any_product(function, a, b):
    return _WIDE_PRODUCT(a, b)


def any_division(function, kind, a, b):
    return (_WIDE_REMAINDER if kind.endswith("rem") else _WIDE_QUOTIENT)(a, b)


def unreplayed(model):
    """The builtin form's counterexamples go through the uninterpreted
    128-bit product and quotient: not shown to be inputs."""
    return False, "through an uninterpreted 128-bit product or quotient, not replayed", []


OPERATIONS = {
    "multiply": ("soft_multiply.cpp", ["ProveMultiply"]),
    "divide": ("soft_divide.cpp", ["ProveDivide"]),
    "add": ("soft_add.cpp", ["ProveAdd"]),
    "convert": (
        "soft_convert.cpp",
        ["ProveFromInt64", "ProveFromDouble", "ProveToDouble", "ProvePack", "ProveFaultCode"],
    ),
}


def operation_proofs(build, operation, source_root, work_dir):
    harness, names = OPERATIONS[operation]
    module = llvm_reader.Module(compile_ir.compile_harness(harness, build, source_root, work_dir))
    results = []
    for name in names:
        function = module.function(name, multiply={128: any_product}, divide={128: any_division})
        if function.unconstrained_calls:
            raise llvm_reader.ReaderError(f"{name} calls {sorted(set(function.unconstrained_calls))}")
        shown = [function.values[parameter] for parameter, _ in function.parameters]
        prefix = f"{build}: soft {name[len('Prove'):]}"
        results += proofs.no_undefined_behaviour(
            prefix, function, (), shown, None if build == "portable" else unreplayed
        )
    return results
