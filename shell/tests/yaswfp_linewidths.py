#!/usr/bin/python3
"""Reads SWF files with Debian's python3-yaswfp, an independent SWF parser.

For each file prints one line: the widths in twips of every line style of
every shape definition, in the order they come (a shape's own styles, then
those its records bring), separated by blanks. A file that cannot be read
gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def widths(array):
    return [str(style.Width) for style in (getattr(array, "LineStyles", None) or []) if hasattr(style, "Width")]


for path in sys.argv[1:]:
    try:
        parsed = swfparser.parsefile(path)
    except Exception as error:  # noqa: BLE001 - any failure is reported
        print("?", type(error).__name__)
        continue
    found = []
    for tag in parsed.tags:
        if not tag.name.startswith("DefineShape"):
            continue
        shapes = tag.Shapes
        found += widths(shapes.LineStyles)
        for record in getattr(shapes, "ShapeRecords", None) or []:
            if getattr(record, "StateNewStyles", 0):
                found += widths(getattr(record, "LineStyles", None))
    print(" ".join(found))
