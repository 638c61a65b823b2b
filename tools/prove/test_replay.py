"""The checker's own parts on small queries with known answers: when a
counterexample counts as a real failing input, and how a product of
coordinates is recognised."""

import unittest

import z3

import proofs
import relation

_SQUARE = z3.Function("Square", z3.BitVecSort(8), z3.BitVecSort(16))


class CheckTest(unittest.TestCase):
    """`check` on "x * x is never 9 for x in 1..2" with the square
    uninterpreted: every model is spurious until the exact squares are
    learned."""

    def setUp(self):
        self.x = z3.BitVec("x", 8)
        self.facts = [z3.ULE(1, self.x), z3.ULE(self.x, 2)]
        self.claim_fails = _SQUARE(self.x) == 9

    def replay(self, square):
        """Real when the exact square is `square`; teaches the exact one."""

        def run(model):
            value = model.eval(self.x, model_completion=True).as_long()
            return value * value == square, f"x={value}", [_SQUARE(value) == value * value]

        return run

    def test_spurious_counterexamples_are_refined_away(self):
        self.assertEqual(proofs.check("q", self.facts, self.claim_fails, replay=self.replay(9)), ("q", True, ""))

    def test_a_replayed_failure_is_real(self):
        _, passed, detail = proofs.check("q", self.facts, _SQUARE(self.x) == 4, replay=self.replay(4))
        self.assertFalse(passed)
        self.assertEqual(detail, "real failing input: x=2")

    def test_without_lemmas_a_spurious_failure_is_no_input(self):
        _, passed, detail = proofs.check("q", self.facts, self.claim_fails, replay=lambda m: (False, "x=?", []))
        self.assertFalse(passed)
        self.assertTrue(detail.startswith("not proven, and no real failing input found"), detail)

    def test_an_interpreted_query_shows_its_model(self):
        _, passed, detail = proofs.check("q", self.facts, self.x * self.x == 4, show=[self.x])
        self.assertFalse(passed)
        self.assertEqual(detail, "real failing input: x=2")


class LinearTest(unittest.TestCase):
    def setUp(self):
        self.values = [z3.BitVec(name, 32) for name in relation.COORDINATE_NAMES]
        self.coordinates = relation.Coordinates(self.values)

    def test_forms(self):
        ax, ay, bx = self.values[:3]
        wide = [z3.SignExt(32, value) for value in (ax, ay, bx)]
        cases = [
            ("a difference", wide[0] - wide[2], {0: 1, 2: -1}),
            ("a difference written through a double negation", -(wide[2] - wide[0]), {0: 1, 2: -1}),
            ("a coordinate", wide[1], {1: 1}),
            ("a difference taken in 32 bits", z3.SignExt(32, ax - bx), None),
            ("a difference with a constant", wide[0] - wide[2] + 1, None),
            ("a product", wide[0] * wide[1], None),
        ]
        for name, term, form in cases:
            with self.subTest(name):
                self.assertEqual(self.coordinates.linear(term), form)


if __name__ == "__main__":
    unittest.main()
