"""Harness -> loop-free LLVM IR, with undefined behaviour spelled out.

clang compiles a harness (which includes the project's sources
unchanged) with no optimisation passes, and with the sanitizer checks on
as traps, so that every signed overflow, bad shift, out-of-bounds index,
division by zero and reached `unreachable` becomes an explicit branch to a
trap that the reader turns into an obligation. Assertions stay on (no
NDEBUG): a failed precondition is an obligation too. Then opt only
inlines, promotes to SSA and unrolls loops fully. The unrolling needs
simplifycfg and indvars first: the sanitizer's overflow check on a loop
counter hides the trip count from the unroller until they have run.
"""

import hashlib
import os
import re
import subprocess

# LLVM's major version, written once for the project; the reader of the IR
# (llvm_reader.py) reads the text form of that version.
with open(os.path.join(os.path.dirname(__file__), "..", "llvm-version"), encoding="ascii") as version_file:
    LLVM_VERSION = version_file.read().strip()
CLANG = f"clang++-{LLVM_VERSION}"
OPT = f"opt-{LLVM_VERSION}"
EXTRACT = f"llvm-extract-{LLVM_VERSION}"

SANITIZE = "signed-integer-overflow,shift,bounds,integer-divide-by-zero,unreachable,return,builtin"

# The three builds the proofs cover: the x87 form, the software form, and the
# software form with the portable 128-bit integer.
BUILDS = {
    "x87": [],
    "soft": ["-DSEGMENTS_SOFT_EXTENDED"],
    "portable": ["-DSEGMENTS_SOFT_EXTENDED", "-DSEGMENTS_PORTABLE_UINT128"],
}

PASSES = "sroa,mem2reg,simplifycfg,loop-simplify,lcssa,loop-rotate,indvars,loop-unroll-full"

HERE = os.path.dirname(os.path.abspath(__file__))

# Digests of the IR this process compiled, in order: two jobs that read the
# same IR prove the same thing once (prove.py counts them once).
compiled = []
HARNESS = os.path.join(HERE, "harness")


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed:\n{done.stderr}")


def compile_harness(harness, build, source_root, work_dir, keep_calls=()):
    """The IR file of `harness` for `build`; `keep_calls` names functions
    whose bodies are removed before inlining, so that their calls stay calls
    (the proofs model them and prove the model apart)."""
    os.makedirs(work_dir, exist_ok=True)
    stem = os.path.join(work_dir, f"{os.path.splitext(harness)[0]}-{build}")
    raw = stem + ".ll"
    run(
        [CLANG, "-std=c++20", "-I", source_root, *BUILDS[build], "-O1", "-Xclang", "-disable-llvm-passes"]
        + [f"-fsanitize={SANITIZE}", "-fsanitize-trap=all", "-S", "-emit-llvm"]
        + [os.path.join(HARNESS, harness), "-o", raw]
    )
    if keep_calls:
        kept = stem + "-kept.ll"
        run([EXTRACT, "-S", "--delete", *[f"--func={name}" for name in keep_calls], raw, "-o", kept])
        raw = kept
    final = stem + "-final.ll"
    run(
        [OPT, "-S", "-inline-threshold=1000000", "-unroll-threshold=1000000"]
        + ["-passes=inline,function(" + PASSES + ")", raw, "-o", final]
    )
    with open(final) as text:
        ir = text.read()
    # The IR names the source file and the build's directories: digest the functions alone.
    compiled.append(hashlib.sha256("\n".join(re.findall(r"(?ms)^define .*?^}", ir)).encode()).hexdigest())
    return ir
