#!/usr/bin/python3
"""Reads a SWF file with Debian's python3-yaswfp, an independent SWF parser,
and prints the width and height in twips of the bounds of every shape
definition, one "W H" line each. A file that cannot be read gives "?" and
the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "authortool",
                                "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
for tag in parsed.tags:
    if tag.name.startswith("DefineShape"):
        xmin, xmax, ymin, ymax = tag.ShapeBounds
        print(xmax - xmin, ymax - ymin)
