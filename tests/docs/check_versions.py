#!/usr/bin/env python3
"""The project's version is written once, in CMakeLists.txt's project();
every copy must say the same: package.json's "version", and each package
file name in the Markdown documents (segments_1.0.0_amd64.deb,
segments-1.0.0-win32.zip, ...)."""
import argparse
import json
import os
import re
import sys

from testkit import markdown_links, report

PACKAGE_FILE = re.compile(r"\bsegments(?:-dbgsym)?[_-](\d+\.\d+\.\d+)[_-]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--version", required=True, help="the version that CMakeLists.txt's project() gives")
    args = parser.parse_args()
    checks = report.Checklist()

    with open(os.path.join(args.source_dir, "package.json"), encoding="utf-8") as f:
        package = json.load(f).get("version")
    checks.check(package == args.version, f"package.json's version is {package}, not {args.version}")

    documents = markdown_links.tracked_documents(args.source_dir)
    found = 0
    for document in documents:
        with open(os.path.join(args.source_dir, document), encoding="utf-8") as f:
            for number, line in enumerate(f, start=1):
                for version in PACKAGE_FILE.findall(line):
                    found += 1
                    checks.check(version == args.version, f"{document}:{number}: version {version}, not {args.version}")
    checks.check(found, "the documents name the package files")
    return checks.conclude(f"the version {args.version} in package.json and {found} package names")


if __name__ == "__main__":
    sys.exit(main())
