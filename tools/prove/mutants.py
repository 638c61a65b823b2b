"""Seeded faults: the proofs' own tests. Each mutant is one small edit to a
copy of the sources; the proof that covers the edited code then runs on
the copy. A fault must be refuted: some result fails with a real failing
input (a counterexample replayed with exact arithmetic). A harmless edit,
which changes no value the proofs speak of, must still pass. An edit that
hides code from the reader must make it refuse. The real sources are never
touched."""

import os
import shutil
from dataclasses import dataclass

import ieee_proofs
import proofs
import relation


@dataclass
class Mutant:
    name: str
    path: str  # relative to the source root
    before: str
    after: str
    proof: str  # "classifier", "products" or "helpers"
    build: str
    harmless: bool = False
    refused: bool = False  # the proof must refuse to read the result


MUTANTS = [
    Mutant(
        "fault: differences in 32 bits",
        "app/classify_steps.h",
        "return std::int64_t{a} - std::int64_t{b};",
        "return std::int64_t{a - b};",
        "classifier",
        "soft",
    ),
    Mutant(
        "fault: the far end point of a segment excluded",
        "app/classify_steps.h",
        "return Sign128(numerator) >= 0 && CompareSigned128(numerator, denominator) <= 0;",
        "return Sign128(numerator) >= 0 && CompareSigned128(numerator, denominator) < 0;",
        "classifier",
        "soft",
    ),
    Mutant(
        "fault: the near end point of a segment excluded",
        "app/classify_steps.h",
        "return Sign128(numerator) >= 0 && CompareSigned128(numerator, denominator) <= 0;",
        "return Sign128(numerator) > 0 && CompareSigned128(numerator, denominator) <= 0;",
        "classifier",
        "x87",
    ),
    Mutant(
        "fault: a wrong coordinate in the denominator",
        "app/classify_steps.h",
        "SubtractSigned128(Product(a.x, b.x, d.y, c.y), Product(a.y, b.y, d.x, c.x));",
        "SubtractSigned128(Product(a.x, b.x, d.y, c.y), Product(a.y, b.y, d.x, c.y));",
        "classifier",
        "portable",
    ),
    Mutant(
        "fault: normalizing one place too far",
        "extended/int128_to_extended.cpp",
        "const Uint128 normalized = ShiftLeft(magnitude, zeros);",
        "const Uint128 normalized = ShiftLeft(magnitude, zeros + 1);",
        "classifier",
        "soft",
    ),
    Mutant(
        "fault: a borrow taken on equal low halves",
        "extended/uint128.h",
        "return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};",
        "return {a.high - b.high - (a.low <= b.low ? 1U : 0U), a.low - b.low};",
        "helpers",
        "soft",
    ),
    Mutant(
        "fault: a half shifted by 64",
        "extended/uint128.h",
        "const std::uint64_t dropped = inner == 0 ? 0 : value.high << (64 - inner);",
        "const std::uint64_t dropped = value.high << (64 - inner);",
        "helpers",
        "soft",
    ),
    Mutant(
        "fault: zero judged by the low half alone",
        "extended/int128.h",
        "return value.bits.high == 0 && value.bits.low == 0 ? 0 : 1;",
        "return value.bits.low == 0 ? 0 : 1;",
        "helpers",
        "x87",
    ),
    Mutant(
        "fault: leading zeros of the low half one short",
        "extended/uint128.h",
        "return value.high != 0 ? LeadingZeros64(value.high) : 64 + LeadingZeros64(value.low);",
        "return value.high != 0 ? LeadingZeros64(value.high) : 63 + LeadingZeros64(value.low);",
        "helpers",
        "portable",
    ),
    Mutant(
        "fault: a partial product's high half added in the middle",
        "extended/uint128.h",
        "(lowHigh & LowHalfMask) + (highLow & LowHalfMask);",
        "(lowHigh & LowHalfMask) + (highLow >> 32);",
        "products",
        "portable",
    ),
    Mutant(
        "fault: the product's sign from one operand",
        "extended/int128.h",
        "return (a < 0) != (b < 0) ? Negate128(product) : product;",
        "return a < 0 ? Negate128(product) : product;",
        "products",
        "soft",
    ),
    Mutant(
        "fault: a shift by 64 in the portable product",
        "extended/uint128.h",
        "const std::uint64_t bLow = b & LowHalfMask, bHigh = b >> 32;",
        "const std::uint64_t bLow = b & LowHalfMask, bHigh = b >> (32 + (a >> 63) * 32);",
        "products",
        "portable",
    ),
    Mutant(
        "fault: ties rounded away from the even neighbour",
        "extended/round_nearest_even.h",
        "(static_cast<std::uint64_t>(below == Half) & (kept & 1));",
        "(static_cast<std::uint64_t>(below == Half) & (~kept & 1));",
        "ieee",
        "soft",
    ),
    Mutant(
        "fault: an integer converted one binade too high",
        "extended/soft_convert.cpp",
        "return Finite(negative, 63 - shift, magnitude << shift, 0, 0);",
        "return Finite(negative, 64 - shift, magnitude << shift, 0, 0);",
        "ieee",
        "portable",
    ),
    Mutant(
        "refused: the conversion of the cross products kept out of line, its body unread",
        "extended/int128_to_extended.cpp",
        "extended::Extended extended::ExtendedFromInt128(Int128 value) {",
        "[[gnu::noinline]] extended::Extended extended::ExtendedFromInt128(Int128 value) {",
        "classifier",
        "soft",
        refused=True,
    ),
    Mutant(
        "harmless: differences taken the other way round (both factors change sign)",
        "app/classify_steps.h",
        "return extended::MultiplySigned64(Difference(p1, q1), Difference(p2, q2));",
        "return extended::MultiplySigned64(Difference(q1, p1), Difference(q2, p2));",
        "classifier",
        "soft",
        harmless=True,
    ),
    Mutant(
        "harmless: the factors of each product commuted",
        "app/classify_steps.h",
        "return extended::MultiplySigned64(Difference(p1, q1), Difference(p2, q2));",
        "return extended::MultiplySigned64(Difference(p2, q2), Difference(p1, q1));",
        "classifier",
        "portable",
        harmless=True,
    ),
    Mutant(
        "harmless: the on-line test measured from r, as (p - r) x (q - r)",
        "app/classify_steps.h",
        "return Notes::LineTest(Product(p.x, q.x, r.y, q.y), Product(p.y, q.y, r.x, q.x)) == 0;",
        "return Notes::LineTest(Product(p.x, r.x, q.y, r.y), Product(p.y, r.y, q.x, r.x)) == 0;",
        "classifier",
        "x87",
        harmless=True,
    ),
    Mutant(
        "harmless: the second collinearity test dropped (the first implies it for parallel segments)",
        "app/classify_steps.h",
        "LiesOnLine<Notes>(a, c, d) || LiesOnLine<Notes>(b, c, d) || ",
        "LiesOnLine<Notes>(a, c, d) || ",
        "classifier",
        "soft",
        harmless=True,
    ),
    Mutant(
        "harmless: the denominator's sign tested with <= (it is never zero there)",
        "app/classify_steps.h",
        "if (Sign128(denominator) < 0) {",
        "if (Sign128(denominator) <= 0) {",
        "classifier",
        "soft",
        harmless=True,
    ),
    Mutant(
        "harmless: the carry detected against the other operand",
        "extended/uint128.h",
        "return {a.high + b.high + (low < a.low ? 1U : 0U), low};",
        "return {a.high + b.high + (low < b.low ? 1U : 0U), low};",
        "helpers",
        "soft",
        harmless=True,
    ),
    Mutant(
        "harmless: low halves compared with <= where they differ",
        "extended/int128.h",
        "if (a.bits.low != b.bits.low) return a.bits.low < b.bits.low ? -1 : 1;",
        "if (a.bits.low != b.bits.low) return a.bits.low <= b.bits.low ? -1 : 1;",
        "helpers",
        "soft",
        harmless=True,
    ),
]

PROOFS = {
    "classifier": relation.classifier_proofs,
    "products": proofs.product_proofs,
    "helpers": proofs.helper_proofs,
    "ieee": ieee_proofs.conversion_proofs,
}

COPIED = ("app", "extended", "platform")


def run(mutant, source_root, work_root):
    """(name, passed, detail) for one mutant."""
    root = os.path.join(work_root, "mutant-" + "".join(c if c.isalnum() else "-" for c in mutant.name))
    for directory in COPIED:
        shutil.copytree(os.path.join(source_root, directory), os.path.join(root, directory), dirs_exist_ok=True)
    path = os.path.join(root, mutant.path)
    with open(path) as source:
        text = source.read()
    if text.count(mutant.before) != 1:
        return (mutant.name, False, f"the edit's text is not found once in {mutant.path}")
    with open(path, "w") as source:
        source.write(text.replace(mutant.before, mutant.after))
    try:
        results = PROOFS[mutant.proof](mutant.build, root, os.path.join(root, "ir"))
    except Exception as error:
        detail = f"{type(error).__name__}: {error}"
        return (mutant.name, mutant.refused, f"{'refused' if mutant.refused else 'the proof could not run'}: {detail}")
    if mutant.refused:
        return (mutant.name, False, f"read without complaint ({len(results)} results)")
    failures = [(name, detail) for name, ok, detail in results if not ok]
    if mutant.harmless:
        if failures:
            return (mutant.name, False, f"a harmless edit failed: {failures[0][0]}: {failures[0][1]}")
        return (mutant.name, True, f"still proven ({len(results)} results)")
    refuted = [(name, detail) for name, detail in failures if detail.startswith("real failing input")]
    if refuted:
        return (mutant.name, True, f"refuted by {refuted[0][0]}: {refuted[0][1]}")
    if failures:
        return (mutant.name, False, f"failed without a real failing input: {failures[0][0]}: {failures[0][1]}")
    return (mutant.name, False, "the fault was not caught")
