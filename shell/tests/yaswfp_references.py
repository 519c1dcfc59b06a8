#!/usr/bin/python3
"""Lists the character definitions of a SWF file and every reference to a
character, as Debian's python3-yaswfp reads them.

Prints, in file order (a sprite's tags where it stands), "define ID KIND"
for each definition and "use ID KINDS CODE" for each reference: the id, the
kinds of definition it may name ("|" between them) and the code of the tag
that holds it; "transformed ID CODE" after a button record that colours
its character. The kinds: shape, morph, bitmap, font, text, sound, button,
sprite, video, binary. The parser reads placements, sprites, shapes, texts
and second-version buttons; the bodies it keeps unread (buttons of the first
version, button sounds and colour transforms, morph shapes, sounds, video
streams and frames, scaling grids, font notes, asset lists) are decoded here
from the payload it keeps. A file that cannot be read gives "?" and the
error's name.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

SHOWN = "shape|morph|text|button|sprite|video"
ANY = SHOWN + "|bitmap|font|sound|binary"
KINDS = {
    "DefineShape": "shape", "DefineShape2": "shape", "DefineShape3": "shape", "DefineShape4": "shape",
    "DefineMorphShape": "morph", "DefineMorphShape2": "morph",
    "DefineBits": "bitmap", "DefineBitsJPEG2": "bitmap", "DefineBitsJPEG3": "bitmap", "DefineBitsJPEG4": "bitmap",
    "DefineBitsLossless": "bitmap", "DefineBitsLossless2": "bitmap",
    "DefineFont": "font", "DefineFont2": "font", "DefineFont3": "font", "DefineFont4": "font",
    "DefineText": "text", "DefineText2": "text", "DefineEditText": "text",
    "DefineSound": "sound", "DefineButton": "button", "DefineButton2": "button",
    "DefineSprite": "sprite", "DefineVideoStream": "video", "DefineBinaryData": "binary",
}
CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}


# The second-version morph shape's handler skips its styles: its body is
# kept whole instead.
def _morph_shape_2(self):
    obj = swfparser._make_object("DefineMorphShape2")
    obj.raw_payload = self._src.read(self._src.guard)
    return obj


swfparser.SWFParser._handle_tag_definemorphshape2 = _morph_shape_2


class Bits:
    """Reads the bit-packed records of a body from a byte offset."""

    def __init__(self, body, at):
        self.body, self.bit = body, at * 8

    def get(self, count):
        value = 0
        for _ in range(count):
            value = value << 1 | (self.body[self.bit // 8] >> (7 - self.bit % 8)) & 1
            self.bit += 1
        return value

    def byte_after(self):
        return (self.bit + 7) // 8


def after_rect(body, at):
    bits = Bits(body, at)
    n = bits.get(5)
    bits.get(4 * n)
    return bits.byte_after()


def after_matrix(body, at):
    bits = Bits(body, at)
    for _ in range(2):
        if bits.get(1):
            n = bits.get(5)
            bits.get(2 * n)
    n = bits.get(5)
    bits.get(2 * n)
    return bits.byte_after()


def u16(body, at):
    return struct.unpack_from("<H", body, at)[0]


def out(*words):
    print(" ".join(str(w) for w in words))


def first_button_records(body, code):
    at = 2
    while body[at] != 0:
        out("use", u16(body, at + 1), SHOWN, code)
        at = after_matrix(body, at + 5)


def button_sounds(body, code):
    out("use", u16(body, 0), "button", code)
    at = 2
    for _ in range(4):
        sound = u16(body, at)
        at += 2
        if sound == 0:
            continue
        out("use", sound, "sound", code)
        flags = body[at]
        at += 1 + (4 if flags & 1 else 0) + (4 if flags & 2 else 0) + (2 if flags & 4 else 0)
        if flags & 8:
            at += 1 + 8 * body[at]


def morph_styles(body, code):
    """The bitmaps the fill styles and line fills of a morph shape name."""
    second = code == 84
    at = 2
    for _ in range(4 if second else 2):
        at = after_rect(body, at)
    at += (1 if second else 0) + 4

    def count():
        nonlocal at
        n = body[at]
        at += 1
        if n == 0xFF:
            n = u16(body, at)
            at += 2
        return n

    def fill():
        nonlocal at
        kind = body[at]
        at += 1
        if kind == 0:
            at += 8
        elif kind in (0x10, 0x12, 0x13):
            at = after_matrix(body, after_matrix(body, at))
            stops = body[at] & 0x0F
            at += 1 + 10 * stops + (4 if kind == 0x13 else 0)
        elif kind in (0x40, 0x41, 0x42, 0x43):
            bitmap = u16(body, at)
            if bitmap != 0xFFFF:
                out("use", bitmap, "bitmap", code)
            at = after_matrix(body, after_matrix(body, at + 2))
        else:
            raise ValueError("fill style %d" % kind)

    for _ in range(count()):
        fill()
    for _ in range(count()):
        at += 4
        if not second:
            at += 8
            continue
        flags = body[at]
        at += 2 + (2 if (flags >> 4) & 3 == 2 else 0)
        if flags & 0x08:
            fill()
        else:
            at += 8


def shape_fills(array, shape_code):
    for style in getattr(array, "FillStyles", None) or []:
        if getattr(style, "FillStyleType", None) in (0x40, 0x41, 0x42, 0x43) and style.BitmapId != 0xFFFF:
            out("use", style.BitmapId, "bitmap", shape_code)


def shape_lines(array, shape_code):
    for line in getattr(array, "LineStyles", None) or []:
        style = getattr(line, "Color", None)
        if getattr(style, "FillStyleType", None) in (0x40, 0x41, 0x42, 0x43) and style.BitmapId != 0xFFFF:
            out("use", style.BitmapId, "bitmap", shape_code)


def walk(tags):
    for tag in tags:
        name = tag.name
        code = CODES.get(name, -1)
        body = getattr(tag, "raw_payload", None)
        kind = KINDS.get(name)
        if name == "DefineSprite":
            out("define", tag.CharacterID, "sprite")
            walk(tag.ControlTags)
        elif name.startswith("DefineShape"):
            out("define", tag.ShapeId, "shape")
            shape_fills(tag.Shapes.FillStyles, code)
            shape_lines(tag.Shapes.LineStyles, code)
            for record in getattr(tag.Shapes, "ShapeRecords", None) or []:
                if getattr(record, "StateNewStyles", 0):
                    shape_fills(getattr(record, "FillStyles", None), code)
                    shape_lines(getattr(record, "LineStyles", None), code)
        elif name == "DefineButton2":
            out("define", tag.ButtonId, "button")
            for record in tag.Characters:
                out("use", record.CharacterId, SHOWN, code)
                transform = record.ColorTransform
                if transform.HasAddTerms or transform.HasMultTerms:
                    out("transformed", record.CharacterId, code)
        elif name in ("DefineText", "DefineText2"):
            out("define", tag.CharacterID, "text")
            for record in tag.TextRecords:
                if record.StyleFlagsHasFont:
                    out("use", record.FontID, "font", code)
        elif name == "DefineEditText":
            out("define", tag.CharacterID, "text")
            if tag.HasFont:
                out("use", tag.FontID, "font", code)
        elif name in ("PlaceObject2", "PlaceObject3"):
            if tag.PlaceFlagHasCharacter:
                out("use", tag.CharacterId, SHOWN, code)
        elif kind is not None:
            ident = getattr(tag, "CharacterID", None)
            if ident is None:
                ident = getattr(tag, "FontID", None)
            if ident is None:
                ident = u16(body, 0)
            out("define", ident, kind)
            if name == "DefineButton":
                first_button_records(body, code)
            elif kind == "morph":
                morph_styles(body, code)
        elif name in ("PlaceObject", "RemoveObject"):
            out("use", u16(body, 0), SHOWN, code)
        elif name in ("DefineButtonCxform", "DefineButtonSound"):
            if name == "DefineButtonSound":
                button_sounds(body, code)
            else:
                out("use", u16(body, 0), "button", code)
        elif name == "DefineScalingGrid":
            out("use", u16(body, 0), "sprite|button", code)
        elif name == "VideoFrame":
            out("use", u16(body, 0), "video", code)
        elif name == "StartSound":
            out("use", u16(body, 0), "sound", code)
        elif name in ("DefineFontInfo", "DefineFontInfo2", "DefineFontAlignZones", "DefineFontName"):
            # The parser names the font FontID in font information, FontId
            # in zones and names.
            font = getattr(tag, "FontID", None)
            out("use", u16(body, 0) if body is not None else font if font is not None else tag.FontId, "font", code)
        elif name == "CSMTextSettings":
            out("use", u16(body, 0) if body is not None else tag.TextId, "text", code)
        elif name == "SymbolClass":
            at = 2
            for _ in range(u16(body, 0)):
                ident = u16(body, at)
                if ident != 0:
                    out("use", ident, ANY, code)
                at = body.index(b"\0", at + 2) + 1


try:
    walk(swfparser.parsefile(sys.argv[1]).tags)
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__, error)
