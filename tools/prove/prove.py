"""`make prove`: every proof, in parallel jobs, then one line
`N passed, M failed`.

  PROVE_JOBS=4     how many jobs run at once (default: the CPUs it may use, at most 4)
  PROVE_MUTANTS=1  run the seeded faults instead (mutants.py): each fault
                   must be refuted with a real failing input, each harmless
                   edit must still pass
  PROVE_ONLY=name  only the jobs whose name contains `name`
"""

import concurrent.futures
import os
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import chain_proofs  # noqa: E402
import compile_ir  # noqa: E402
import ieee_proofs  # noqa: E402
import mutants  # noqa: E402
import proofs  # noqa: E402
import relation  # noqa: E402
import rounding_proofs  # noqa: E402
import samples  # noqa: E402
import soft_proofs  # noqa: E402

SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))


def reader_tests(_build, _source_root, _work_dir):
    """The reader's own tests, as one result per test case."""
    suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py")
    tests = list(_tests(suite))  # a suite lets go of its tests as they run
    outcome = unittest.TestResult()
    suite.run(outcome)
    results = []
    broken = {str(test): detail for test, detail in outcome.failures + outcome.errors}
    for test in tests:
        detail = broken.get(str(test), "")
        results.append((f"reader test {test.id()}", not detail, detail.strip().splitlines()[-1] if detail else ""))
    return results


def _tests(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _tests(item)
        else:
            yield item


def proof_jobs():
    """Every job, the longest first, so that the pool ends them together."""
    jobs = []
    for build in ("portable", "soft"):
        jobs.append((f"{build} the point's division never faults", chain_proofs.chain_proofs, build))
    for build in ("portable", "soft"):
        for operation in ("multiply", "divide", "add"):
            jobs.append((f"{build} soft {operation}", soft_proofs.operation_proofs, (build, operation)))
    for build in compile_ir.BUILDS:
        jobs.append((f"{build} classifier", relation.classifier_proofs, build))
    for build in compile_ir.BUILDS:
        jobs.append((f"{build} 128-bit helpers", proofs.helper_proofs, build))
        jobs.append((f"{build} products", proofs.product_proofs, build))
        jobs.append((f"{build} classifier samples", samples.sample_proofs, build))
    for build in ("portable", "soft"):
        jobs.append((f"{build} soft convert", soft_proofs.operation_proofs, (build, "convert")))
        jobs.append((f"{build} conversions are IEEE 754", ieee_proofs.conversion_proofs, build))
        jobs.append((f"{build} multiply rounds as IEEE 754", rounding_proofs.multiply, build))
        jobs.append((f"{build} divide rounds as IEEE 754", rounding_proofs.divide, build))
    jobs.append(("reader tests", reader_tests, None))
    return jobs


def run_job(job, work_root):
    name, prove, argument = job
    started = time.monotonic()
    compile_ir.compiled.clear()
    work_dir = os.path.join(work_root, name.replace(" ", "-"))
    try:
        if isinstance(argument, tuple):
            results = prove(*argument, SOURCE_ROOT, work_dir)
        else:
            results = prove(argument, SOURCE_ROOT, work_dir)
    except Exception as error:  # a job that cannot run is a failure, named
        results = [(f"{name}: could not run", False, f"{type(error).__name__}: {error}")]
    return name, results, time.monotonic() - started, tuple(compile_ir.compiled)


def run_mutant(mutant, work_root):
    started = time.monotonic()
    return mutant.name, [mutants.run(mutant, SOURCE_ROOT, work_root)], time.monotonic() - started, ()


def main():
    started = time.monotonic()
    workers = int(os.environ.get("PROVE_JOBS", min(len(os.sched_getaffinity(0)), 4)))
    only = os.environ.get("PROVE_ONLY", "")
    seeded = os.environ.get("PROVE_MUTANTS") == "1"
    items = mutants.MUTANTS if seeded else proof_jobs()
    items = [item for item in items if only in (item.name if seeded else item[0])]
    passed = failed = 0
    proven = {}  # (what a job proves, the digests of its IR) -> the job that proved it
    with tempfile.TemporaryDirectory(prefix="prove-") as work_root:
        with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
            runner = run_mutant if seeded else run_job
            futures = [pool.submit(runner, item, work_root) for item in items]
            for future in concurrent.futures.as_completed(futures):
                name, results, seconds, digests = future.result()
                good = sum(1 for _, ok, _ in results if ok)
                same = proven.setdefault((name.split(" ", 1)[-1], digests), name) if digests else name
                counted = "" if same == name else f", the IR of {same}: counted once"
                print(f"{name}: {good} of {len(results)} passed ({seconds:.1f} s{counted})", flush=True)
                for result_name, ok, detail in results:
                    if not ok or (seeded and detail):
                        print(f"  {'PASS' if ok else 'FAIL'} {result_name}: {detail}", flush=True)
                passed += good if same == name else 0
                failed += len(results) - good
    print(f"prove: {time.monotonic() - started:.0f} s wall time on {workers} jobs")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
