#!/usr/bin/python3
"""Reads a SWF file with Debian's python3-yaswfp, an independent SWF parser.

Prints the colours of the solid fill styles of every shape definition (its
own, then those its records bring) as RRGGBB, one a line. A file that
cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def solids(array):
    for style in (getattr(array, "FillStyles", None) or []) if array is not None else []:
        if getattr(style, "FillStyleType", None) == 0 and getattr(style, "Color", None) is not None:
            c = style.Color
            if isinstance(c, (list, tuple)):
                red, green, blue = c[0], c[1], c[2]
            else:
                red, green, blue = c.Red, c.Green, c.Blue
            print("%02X%02X%02X" % (red, green, blue))


try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
for tag in parsed.tags:
    if not tag.name.startswith("DefineShape"):
        continue
    solids(tag.Shapes.FillStyles)
    for record in getattr(tag.Shapes, "ShapeRecords", None) or []:
        if getattr(record, "StateNewStyles", 0):
            solids(getattr(record, "FillStyles", None))
