#!/usr/bin/python3
"""Prints the alignment zones of every DefineFontAlignZones tag as Debian's
python3-yaswfp reads them: a line "font <id> <thickness hint>", then one
line per glyph "<character code> <zone count> <x mask> <y mask>", the codes
taken from the DefineFont3 tag of the same font; after them one line per
glyph "data <font id> <index> <coordinate> <range> ..." with the values of
its zones.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


# The parser reads a zone's 16-bit float as big-endian bits and scales it by
# a power of ten. The file holds a little-endian word: a sign bit, five bits
# of exponent biased by 16 and ten bits of mantissa, the value mantissa / 1024
# times two to the exponent.
def _float16(src):
    (word,) = struct.unpack("<H", src.read(2))
    value = (word & 0x3FF) / 1024.0 * 2.0 ** (((word >> 10) & 0x1F) - 16)
    return -value if word & 0x8000 else value


swfparser.unpack_float16 = _float16

parsed = swfparser.parsefile(sys.argv[1])
codes = {}
data = []
for tag in parsed.tags:
    if tag.name == "DefineFont3":
        codes[tag.FontID] = tag.CodeTable
    elif tag.name == "DefineFontAlignZones":
        print("font", tag.FontId, tag.CSMTableHint)
        table = codes.get(tag.FontId, [])
        for index, zone in enumerate(tag.ZoneTable):
            code = table[index] if index < len(table) else -1
            print(code, zone.NumZoneData, zone.ZoneMaskX, zone.ZoneMaskY)
            values = []
            for datum in zone.ZoneData:
                values += ["%.9g" % datum.AlignmentCoordinate, "%.9g" % datum.Range]
            data.append(" ".join(["data", str(tag.FontId), str(index)] + values))
for line in data:
    print(line)
