#!/usr/bin/python3
"""Prints every glyph of every DefineText and DefineText2 tag that draws
from a DefineFont2 or DefineFont3 tag, as Debian's python3-yaswfp reads
them: one line "<x> <y> <character code> <xmin> <xmax> <ymin> <ymax>" per
glyph, its point in the text's space, its code, and the box of the points
of its shape in the font's units (anchors and control points alike).
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use
from yaswfp_textwalk import glyph_points, placed_glyphs  # noqa: E402


def ink(shape):
    points = glyph_points(shape)
    if not points:
        return "none"
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return "%d %d %d %d" % (min(xs), max(xs), min(ys), max(ys))


parsed = swfparser.parsefile(sys.argv[1])
fonts = {}
for tag in parsed.tags:
    if tag.name in ("DefineFont2", "DefineFont3"):
        fonts[tag.FontID] = tag
    elif tag.name in ("DefineText", "DefineText2"):
        for x, y, font_id, index in placed_glyphs(tag):
            font = fonts.get(font_id)
            if font is not None and index < len(font.CodeTable):
                print(x, y, font.CodeTable[index], ink(font.GlyphShapeTable[index]))
            else:
                print(x, y, -1, "none")
