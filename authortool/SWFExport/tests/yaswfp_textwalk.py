"""The glyphs of a DefineText or DefineText2 tag as Debian's python3-yaswfp
reads them, each at its point in the text's space, and the points of a
glyph's shape."""


def placed_glyphs(tag):
    """Yields (x, y, font id, glyph index) for every glyph of the tag: its
    point as the records' offsets and the advances before it give it, the
    font its record chose (None before any)."""
    for x, y, font, index, _ in sized_glyphs(tag):
        yield x, y, font, index


def sized_glyphs(tag):
    """As placed_glyphs, each with the height its record gives the glyphs
    (0 before any) as a fifth value."""
    bits = tag.AdvanceBits
    x = y = height = 0
    font = None
    for record in tag.TextRecords:
        if record.StyleFlagsHasFont:
            font = record.FontID
            height = record.TextHeight
        if record.StyleFlagsHasXOffset:
            x = record.XOffset
        if record.StyleFlagsHasYOffset:
            y = record.YOffset
        for glyph in record.GlyphEntries:
            yield x, y, font, glyph.GlyphIndex, height
            advance = glyph.GlyphAdvance
            if bits and advance >= 1 << (bits - 1):
                advance -= 1 << bits  # the advances are signed
            x += advance


def glyph_points(shape):
    """The points of a glyph's shape in the font's units, anchors and
    control points alike, each edge giving its start and its end."""
    x = y = 0
    out = []
    for record in shape.ShapeRecords:
        if record.TypeFlag == 0:
            if getattr(record, "StateMoveTo", 0):
                x, y = record.MoveDeltaX, record.MoveDeltaY
        elif record.StraightFlag:
            out.append((x, y))
            x += getattr(record, "DeltaX", 0)
            y += getattr(record, "DeltaY", 0)
            out.append((x, y))
        else:
            out.append((x, y))
            x += record.ControlDeltaX + record.AnchorDeltaX
            y += record.ControlDeltaY + record.AnchorDeltaY
            out.append((x, y))
    return out
