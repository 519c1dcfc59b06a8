#!/usr/bin/python3
"""Prints every glyph of every DefineText and DefineText2 tag as Debian's
python3-yaswfp reads them: one line "<x> <y> <character code>" per glyph,
its point in the text's space as the records' offsets and the advances
before it give it, its code from the DefineFont2 or DefineFont3 tag of its
font, or from its DefineFontInfo tag (which the parser leaves unread: its
code table is taken from the tag's bytes).
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use
from yaswfp_textwalk import placed_glyphs  # noqa: E402

parsed = swfparser.parsefile(sys.argv[1])
codes = {}
for tag in parsed.tags:
    if tag.name in ("DefineFont2", "DefineFont3"):
        codes[tag.FontID] = tag.CodeTable
    elif tag.name == "DefineFontInfo":
        raw = tag.raw_payload
        name_length = raw[2]
        wide = raw[3 + name_length] & 0x01
        table = raw[4 + name_length:]
        if wide:
            codes[raw[0] | raw[1] << 8] = [table[i] | table[i + 1] << 8 for i in range(0, len(table) - 1, 2)]
        else:
            codes[raw[0] | raw[1] << 8] = list(table)
    elif tag.name in ("DefineText", "DefineText2"):
        for x, y, font_id, index in placed_glyphs(tag):
            table = codes.get(font_id, [])
            print(x, y, table[index] if index < len(table) else -1)
