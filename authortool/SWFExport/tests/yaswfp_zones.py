#!/usr/bin/python3
"""Prints the alignment zones of every DefineFontAlignZones tag as Debian's
python3-yaswfp reads them: a line "font <id> <thickness hint>", then one
line per glyph "<character code> <zone count> <x mask> <y mask>", the codes
taken from the DefineFont3 tag of the same font.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

parsed = swfparser.parsefile(sys.argv[1])
codes = {}
for tag in parsed.tags:
    if tag.name == "DefineFont3":
        codes[tag.FontID] = tag.CodeTable
    elif tag.name == "DefineFontAlignZones":
        print("font", tag.FontId, tag.CSMTableHint)
        table = codes.get(tag.FontId, [])
        for index, zone in enumerate(tag.ZoneTable):
            code = table[index] if index < len(table) else -1
            print(code, zone.NumZoneData, zone.ZoneMaskX, zone.ZoneMaskY)
