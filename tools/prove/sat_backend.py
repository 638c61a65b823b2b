"""A query bit-blasted by z3 and solved by CaDiCaL: floating-point terms
become bit-vectors (fpa2bv), uninterpreted functions their Ackermann
constraints, and the bit-vectors clauses. Used where z3's own search does
not finish in time. z3 writes its DIMACS header with one variable too few,
so the header is rewritten from the clauses."""

import re
import shutil
import subprocess

import z3

TACTIC = [
    "simplify",
    "fpa2bv",
    "simplify",
    "ackermannize_bv",
    "simplify",
    "propagate-values",
    "bit-blast",
    "tseitin-cnf",
]


def unsatisfiable(facts, claim_fails, timeout_s=600):
    """(True, "") when CaDiCaL finds the query unsatisfiable, else (False, detail)."""
    if shutil.which("cadical") is None:
        return False, "cadical is missing (make deps installs it)"
    goal = z3.Goal()
    goal.add(*facts)
    goal.add(claim_fails)
    tactic = z3.Then(*[z3.Tactic(name) for name in TACTIC])
    subgoals = tactic(goal)
    if len(subgoals) != 1:
        return False, f"bit-blasting gave {len(subgoals)} goals"
    subgoal = subgoals[0]
    if subgoal.inconsistent():
        return True, ""
    if len(subgoal) == 0:
        return False, "bit-blasting left no clause: satisfiable"
    text = subgoal.dimacs()
    body = [line for line in text.splitlines() if line and not line.startswith(("p ", "c "))]
    variables = max((abs(int(n)) for line in body for n in line.split()), default=0)
    dimacs = f"p cnf {variables} {len(body)}\n" + "\n".join(body) + "\n"
    done = subprocess.run(["cadical", "-q", "-n", "-t", str(timeout_s)], input=dimacs, capture_output=True, text=True)
    verdict = re.search(r"^s (.*)$", done.stdout, re.M)
    verdict = verdict.group(1) if verdict else f"no answer (exit {done.returncode})"
    return verdict == "UNSATISFIABLE", "" if verdict == "UNSATISFIABLE" else f"cadical gave {verdict}"
