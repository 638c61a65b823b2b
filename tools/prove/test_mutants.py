"""The seeded faults against the real sources, in a moment rather than a
mutant run: each edit's text must be found exactly once in the file it
names, so that a change to that file which moves or rewrites the text is
seen at once and not as a mutant that can no longer be applied."""

import os
import unittest

import mutants

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class SeededFaultTextTest(unittest.TestCase):
    def test_each_edit_is_found_once_and_changes_the_text(self):
        misses = []
        for mutant in mutants.MUTANTS:
            with open(os.path.join(SOURCE_ROOT, mutant.path), encoding="utf-8") as source:
                found = source.read().count(mutant.before)
            if found != 1 or mutant.before == mutant.after:
                misses.append(f"{mutant.name}: its text is found {found} times in {mutant.path}")
        self.assertEqual(misses, [])


if __name__ == "__main__":
    unittest.main()
