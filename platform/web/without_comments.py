"""Copies one of the site's scripts or its style sheet without the comments,
which are for whoever reads the source and would be a tenth of a first visit.
Whole comment lines go from a script (a comment after code stays: telling it
from "//" inside a string needs a parser); every /* ... */ goes from a style
sheet, which holds that sequence nowhere else.
Usage: without_comments.py SOURCE TARGET
"""
import re
import sys


def without_comments(text, style_sheet):
    if style_sheet:
        return re.sub(r"/\*.*?\*/[ \t]*\n?", "", text, flags=re.S)
    return "".join(line for line in text.splitlines(keepends=True) if not line.lstrip().startswith("//"))


def main():
    source, target = sys.argv[1:3]
    with open(source, encoding="utf-8") as file:
        text = without_comments(file.read(), source.endswith(".css"))
    with open(target, "w", encoding="utf-8", newline="") as file:
        file.write(text)


if __name__ == "__main__":
    main()
