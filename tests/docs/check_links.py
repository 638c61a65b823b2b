#!/usr/bin/env python3
"""Every link of the project's Markdown documents (those tracked by git)
leads to a file of the source tree, and a #fragment to a heading of it."""
import argparse
import os
import sys

from testkit import markdown_links, report


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    listed = markdown_links.tracked_documents(args.source_dir)
    checks = report.Checklist()
    checks.check(listed, f"no Markdown document found in {args.source_dir}")
    for document in listed:
        dead = markdown_links.dead_links(os.path.join(args.source_dir, document), args.source_dir)
        checks.check(not dead, f"{document} links to what the source tree does not hold: {dead}")
    return checks.conclude(f"the links of {len(listed)} documents")


if __name__ == "__main__":
    sys.exit(main())
