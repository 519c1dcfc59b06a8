#!/usr/bin/python3
"""Lists the placements of a SWF file's main timeline with Debian's
python3-yaswfp, an independent SWF parser.

One line per PlaceObject2 tag: "place" or "move", the depth, the name
("-" for none) and the matrix's x translation in twips ("-" for none). A
file that cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
for tag in parsed.tags:
    if tag.name != "PlaceObject2":
        continue
    matrix = getattr(tag, "Matrix", None)
    print("move" if getattr(tag, "PlaceFlagMove", 0) else "place", tag.Depth,
          getattr(tag, "Name", None) or "-",
          getattr(matrix, "TranslateX", "-") if matrix is not None else "-")
