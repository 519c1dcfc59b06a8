#!/usr/bin/python3
"""Prints every glyph of every DefineText and DefineText2 tag that draws
from a DefineFont2 or DefineFont3 tag, as Debian's python3-yaswfp reads
them: one line "<character code> <xmin> <xmax> <ymin> <ymax>" per glyph,
the box of the points of its shape (anchors and control points alike)
scaled to its record's height and carried through the text's matrix into
the space the text is placed in, in twips, rounded.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use
from yaswfp_textwalk import glyph_points, sized_glyphs  # noqa: E402


def signed(value, bits):
    """The parser reads a matrix's fields unsigned (and a field of no bits
    as None)."""
    if not bits or value is None:
        return 0
    if value >= 1 << (bits - 1):
        return value - (1 << bits)
    return value


def matrix(m):
    """(a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty."""
    a = d = 1.0
    b = c = 0.0
    if m.HasScale:
        a = signed(m.ScaleX, m.NScaleBits) / 65536.0
        d = signed(m.ScaleY, m.NScaleBits) / 65536.0
    if m.HasRotate:
        b = signed(m.RotateSkew0, m.NRotateBits) / 65536.0
        c = signed(m.RotateSkew1, m.NRotateBits) / 65536.0
    tx = signed(m.TranslateX, m.NTranslateBits)
    ty = signed(m.TranslateY, m.NTranslateBits)
    return a, b, c, d, tx, ty


parsed = swfparser.parsefile(sys.argv[1])
fonts = {}
for tag in parsed.tags:
    if tag.name in ("DefineFont2", "DefineFont3"):
        fonts[tag.FontID] = (tag, 20480.0 if tag.name == "DefineFont3" else 1024.0)
    elif tag.name in ("DefineText", "DefineText2"):
        a, b, c, d, tx, ty = matrix(tag.TextMatrix)
        for x, y, font_id, index, height in sized_glyphs(tag):
            font, em = fonts.get(font_id, (None, 1.0))
            if font is None or index >= len(font.CodeTable):
                print(-1, "none")
                continue
            scale = height / em
            placed = []
            for px, py in glyph_points(font.GlyphShapeTable[index]):
                gx, gy = x + px * scale, y + py * scale
                placed.append((a * gx + c * gy + tx, b * gx + d * gy + ty))
            if not placed:
                print(font.CodeTable[index], "none")
                continue
            xs = [p[0] for p in placed]
            ys = [p[1] for p in placed]
            print(font.CodeTable[index], round(min(xs)), round(max(xs)), round(min(ys)), round(max(ys)))
