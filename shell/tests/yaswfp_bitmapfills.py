#!/usr/bin/python3
"""Reads a SWF file with Debian's python3-yaswfp, an independent SWF parser.

Prints one line per bitmap definition, "bitmap <character id>", and one per
bitmap fill style of a shape definition (its own, then those its records
bring), "fill <shape id> <bitmap id>", in the order they come. A file that
cannot be read gives "?" and the error's name.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def bitmap_fills(shape_id, array):
    for style in (getattr(array, "FillStyles", None) or []) if array is not None else []:
        if getattr(style, "FillStyleType", None) in (0x40, 0x41, 0x42, 0x43):
            print("fill %d %d" % (shape_id, style.BitmapId))


try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
for tag in parsed.tags:
    if tag.name.startswith("DefineBits"):
        # The parser reads some bitmap tags only as their bytes: the
        # character id comes first in each.
        ident = getattr(tag, "CharacterID", None)
        if ident is None:
            ident = struct.unpack("<H", tag.raw_payload[:2])[0]
        print("bitmap %d" % ident)
    elif tag.name.startswith("DefineShape"):
        shape_id = getattr(tag, "ShapeId", 0)
        bitmap_fills(shape_id, tag.Shapes.FillStyles)
        for record in getattr(tag.Shapes, "ShapeRecords", None) or []:
            if getattr(record, "StateNewStyles", 0):
                bitmap_fills(shape_id, getattr(record, "FillStyles", None))
