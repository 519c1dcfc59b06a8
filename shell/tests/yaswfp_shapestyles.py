#!/usr/bin/python3
"""Reads SWF files with Debian's python3-yaswfp, an independent SWF parser.

For each file prints one line: for every shape definition, in the order they
come, its number of fill styles and of line styles (its own, then those its
records bring) as "fills/lines", separated by blanks. A file that cannot be
read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def count(array, name):
    return len(getattr(array, name, None) or []) if array is not None else 0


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
        fills = count(shapes.FillStyles, "FillStyles")
        lines = count(shapes.LineStyles, "LineStyles")
        for record in getattr(shapes, "ShapeRecords", None) or []:
            if getattr(record, "StateNewStyles", 0):
                fills += count(getattr(record, "FillStyles", None), "FillStyles")
                lines += count(getattr(record, "LineStyles", None), "LineStyles")
        found.append("%d/%d" % (fills, lines))
    print(" ".join(found))
