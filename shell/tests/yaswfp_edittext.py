#!/usr/bin/python3
"""Reads the DefineEditText tags of SWF files with Debian's python3-yaswfp.

For each DefineEditText tag prints one line: the character id, whether the
text is read-only (0 or 1), the font height in twips, the text colour as
red, green, blue and alpha, and the alignment; fields the tag does not carry
print as "-". A file that cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def field(tag, name):
    value = getattr(tag, name, None)
    return "-" if value is None else value


for path in sys.argv[1:]:
    try:
        parsed = swfparser.parsefile(path)
    except Exception as error:  # noqa: BLE001 - any failure is reported
        print("?", type(error).__name__)
        continue
    for tag in parsed.tags:
        if tag.name != "DefineEditText":
            continue
        colour = getattr(tag, "TextColor", None)
        rgba = "- - - -"
        if isinstance(colour, (list, tuple)) and len(colour) == 4:
            rgba = " ".join(str(part) for part in colour)
        print(field(tag, "CharacterID"), field(tag, "ReadOnly"), field(tag, "FontHeight"), rgba, field(tag, "Align"))
