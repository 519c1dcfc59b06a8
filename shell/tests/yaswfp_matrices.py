#!/usr/bin/python3
"""Lists the matrices a SWF file's main timeline places, frame by frame,
with Debian's python3-yaswfp, an independent SWF parser.

One line per PlaceObject2 tag that carries a matrix: the frame (from 1),
the depth, then a, b, c, d as 16.16 fixed values and tx, ty in twips. A
file that cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def signed(value, bits):
    return value - (1 << bits) if bits and value >= (1 << (bits - 1)) else value


try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
frame = 1
for tag in parsed.tags:
    if tag.name == "ShowFrame":
        frame += 1
        continue
    if tag.name != "PlaceObject2" or getattr(tag, "Matrix", None) is None:
        continue
    m = tag.Matrix
    a = d = 65536
    b = c = 0
    if getattr(m, "HasScale", 0):
        a, d = signed(m.ScaleX, m.NScaleBits), signed(m.ScaleY, m.NScaleBits)
    if getattr(m, "HasRotate", 0):
        b, c = signed(m.RotateSkew0, m.NRotateBits), signed(m.RotateSkew1, m.NRotateBits)
    n = m.NTranslateBits
    print(frame, tag.Depth, a, b, c, d, signed(m.TranslateX, n), signed(m.TranslateY, n))
