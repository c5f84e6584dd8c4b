#!/usr/bin/env python3
"""Every relative link in README.md and docs/*.md resolves.

A link resolves when the file it names exists, and, for a "#anchor" into a
Markdown file, when one of that file's headings has that anchor, as GitHub
makes it: lower case, punctuation dropped, blanks as hyphens, a repeated
heading numbered -1, -2. Links to other sites, and text in code, are not
links here.

Usage: links_test.py SOURCE_DIR; exits 1 and names each broken link.
"""

import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+)(?:(?!\1).)+?\1")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines outside fenced code blocks, with inline code taken out."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(path):
    """The anchors GitHub gives the headings of the Markdown file PATH."""
    seen = {}
    result = set()
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line)
        if not match:
            continue
        text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", match.group(1))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def broken_links(root):
    files = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    for source in files:
        for number, line in prose_lines(source.read_text(encoding="utf-8")):
            for match in LINK.finditer(INLINE_CODE.sub("", line)):
                target = match.group(1)
                if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target):
                    continue  # another site, or mail: not a file here
                where = f"{source.relative_to(root)}:{number}: {target}"
                name, _, anchor = target.partition("#")
                path = (source.parent / name).resolve() if name else source
                if not path.exists():
                    yield f"{where}: no such file"
                elif anchor and path.suffix == ".md" and anchor not in anchors(path):
                    yield f"{where}: no heading with this anchor in {path.name}"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: links_test.py SOURCE_DIR")
    broken = list(broken_links(pathlib.Path(sys.argv[1]).resolve()))
    for line in broken:
        print(line)
    if broken:
        sys.exit(1)
    print("every relative link resolves")


if __name__ == "__main__":
    main()
