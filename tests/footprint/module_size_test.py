#!/usr/bin/env python3
"""The WebAssembly module's size once its debug information is stripped:
what a web page downloads. Strips a copy (the build keeps the module with
its DWARF, which turns code locations into source lines), prints both
sizes, and fails above the limit.

  module_size_test.py --module build/wasm/segments.wasm --strip llvm-strip-$(cat tools/llvm-version)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from testkit import report

LIMIT = 64 * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--module", required=True)
    parser.add_argument("--strip", required=True)
    parser.add_argument("--limit", type=int, default=LIMIT)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        stripped = os.path.join(workdir, "stripped.wasm")
        shutil.copyfile(args.module, stripped)
        subprocess.run([args.strip, "--strip-debug", stripped], check=True)
        size = os.path.getsize(stripped)
    full = os.path.getsize(args.module)
    failures = [] if size <= args.limit else [f"the stripped module takes {size} bytes, more than {args.limit}"]
    summary = f"module: {size} bytes stripped of debug information ({full} with it), limit {args.limit}"
    return report.conclude(failures, summary)


if __name__ == "__main__":
    sys.exit(main())
