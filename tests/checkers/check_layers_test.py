"""tools/check_layers.py on a small tree made here: every file of the layers
is read, headers and C sources as well as .cpp, and an include is one however
it is indented or spaced; what sits outside the layers is never read."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import check_layers  # noqa: E402

# path: (its text, the problem found on each of its lines that has one)
TREE = {
    # Rejected.
    "textio/stream.h": ('#include "app/main_flow.h"\n', {1: 'textio/ includes "app/main_flow.h", a layer above it'}),
    "extended/round.cpp": (
        "#include <cstdint>\n  #  include <unistd.h>\n",
        {2: "<unistd.h> is an OS header; only platform/ has those"},
    ),
    "runtime/start.c": (
        '#include "tests/support/printable.h"\n',
        {1: 'product code includes "tests/support/printable.h" from tests/'},
    ),
    "app/flow.h": ("#include <sys/mman.h>\n", {1: "<sys/mman.h> is an OS header; only platform/ has those"}),
    "textio/deep/writer.cpp": (
        '\t#include\t"runtime/run_error.h"\n',
        {1: 'textio/ includes "runtime/run_error.h", a layer above it'},
    ),
    "platform/posix/clock.h": (
        '#include "extended/uint128.h"\n',
        {1: 'platform/ includes "extended/uint128.h", a layer above it'},
    ),
    "extended/console.h": ("#include <Windows.h>\n", {1: "<Windows.h> is an OS header; only platform/ has those"}),
    # Accepted.
    "platform/posix/handles.cpp": ("#include <unistd.h>\n#include <sys/stat.h>\n", {}),
    "app/main.cpp": ('#include "textio/stream.h"\n#include "runtime/start.h"\n#include <cstdio>\n', {}),
    "runtime/errors.h": ('#include "extended/uint128.h"\n#include "platform/platform.h"\n', {}),
    "textio/notes.txt": ('#include "app/main_flow.h"\n', {}),
    "textio/commented.cpp": ('// #include "app/main_flow.h"\n', {}),
    "tests/unit/flow_test.cpp": ('#include "app/main_flow.h"\n#include <unistd.h>\n', {}),
    "bench/flow_bench.cpp": ('#include "app/main_flow.h"\n', {}),
}


class Layers(unittest.TestCase):
    def test_each_include_that_breaks_a_rule_is_found_and_no_other(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            for name, (text, _) in TREE.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            found = sorted(check_layers.violations(root))
        expected = sorted(
            f"{name}:{number}: {problem}"
            for name, (_, problems) in TREE.items()
            for number, problem in problems.items()
        )
        self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
