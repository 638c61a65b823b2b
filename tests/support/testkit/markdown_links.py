"""The links of Markdown documents, and which of them lead nowhere: a link or
a picture whose file is missing beside the document, or whose #fragment names
no heading of the document it points at."""
import os
import re
import subprocess

# [text](target) and ![alt](target); a title after the target is not used here.
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?[^)]*\)")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"`+[^`]*`+")
EXTERNAL = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)


def prose_lines(text):
    """The lines of a document outside its fenced blocks, with inline code blanked."""
    inside = False
    for line in text.splitlines():
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield INLINE_CODE.sub("", line)


def links(text):
    """The targets of every link and picture of a document, in order."""
    return [match.group(1) for line in prose_lines(text) for match in LINK.finditer(line)]


def anchor(heading):
    """The fragment that names a heading, as Markdown renderers make it: lower
    case, punctuation dropped, each space a hyphen."""
    text = INLINE_CODE.sub(lambda m: m.group().strip("`"), heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(text):
    return {anchor(line.lstrip("#")) for line in prose_lines(text) if re.match(r"#{1,6} ", line)}


def dead_links(path, root):
    """The links of the document at `path` that lead to no file under `root`,
    or to no heading of their document, as "target (why)" strings. A link to
    an address elsewhere (https:, mailto:) is not followed."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    dead = []
    for target in links(text):
        if EXTERNAL.match(target):
            continue
        file_part, _, fragment = target.partition("#")
        destination = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
        inside = os.path.commonpath([os.path.realpath(root), os.path.realpath(destination)]) == os.path.realpath(root)
        if not inside or not os.path.isfile(destination):
            dead.append(f"{target} (no file {os.path.relpath(destination, root)})")
            continue
        if fragment and destination.endswith(".md"):
            with open(destination, encoding="utf-8") as f:
                if fragment not in anchors(f.read()):
                    dead.append(f"{target} (no heading #{fragment})")
    return dead


def tracked_documents(source_dir):
    """The Markdown documents of a checkout that git tracks or would (new, not ignored), relative to it.

    A tree that is no git checkout (a copy or an unpacked source archive, as
    a Debian root gets) has every document below it but the build trees'
    and the npm packages'."""
    try:
        listed = subprocess.run(
            ["git", "-C", source_dir, "ls-files", "--cached", "--others", "--exclude-standard", "*.md"],
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        listed = documents_below(source_dir)
    return [name for name in listed if os.path.isfile(os.path.join(source_dir, name))]


def documents_below(source_dir):
    """Every Markdown file below a tree, outside hidden folders, build/ and node_modules/."""
    found = []
    for folder, subfolders, files in os.walk(source_dir):
        if folder == source_dir:
            subfolders[:] = [name for name in subfolders if name not in ("build", "node_modules")]
        subfolders[:] = sorted(name for name in subfolders if not name.startswith("."))
        relative = os.path.relpath(folder, source_dir)
        found += [os.path.normpath(os.path.join(relative, name)) for name in sorted(files) if name.endswith(".md")]
    return found
