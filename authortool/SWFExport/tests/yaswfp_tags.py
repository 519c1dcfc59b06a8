#!/usr/bin/python3
"""Reads SWF files with Debian's python3-yaswfp, an independent SWF parser.

For each file prints one line: the file name, the frame count of the header,
then the code of every top-level tag in file order (the End tag is not
listed); a code is followed by "!" when the parser could not read the tag's
body, and "?" when the file could not be read at all.
"""
import sys

from yaswfp import helpers, swfparser

# The parser reads the NumFillBits and NumLineBits that follow the new style
# arrays of a style change record with the bit reader it used before the
# arrays, so it takes them from the padding bits of the record's last byte.
# Byte-level reads in between mean the bit stream was aligned: a bit reader
# whose source has moved on drops the bits it had left.
_u_get = helpers.BitConsumer.u_get


def _aligned_u_get(self, quant):
    if self._count and getattr(self, "_at", None) != self.src.tell():
        self._count = 0
    value = _u_get(self, quant)
    self._at = self.src.tell()
    return value


helpers.BitConsumer.u_get = _aligned_u_get


# It also keeps the old bit counts after new style arrays in DefineShape2
# (its test for taking the new ones is shape number > 2). A number that is
# 2 for every other test but counts as above 2 there takes them.
class _ShapeTwo(int):
    def __gt__(self, other):
        return other == 2 or int.__gt__(self, other)


def _defineshape2(self):
    obj = swfparser._make_object("DefineShape2")
    obj.ShapeId = swfparser.unpack_ui16(self._src)
    obj.ShapeBounds = self._get_struct_rect()
    obj.Shapes = self._get_struct_shapewithstyle(_ShapeTwo(2))
    return obj


swfparser.SWFParser._handle_tag_defineshape2 = _defineshape2

CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}

for path in sys.argv[1:]:
    try:
        parsed = swfparser.parsefile(path)
    except Exception as error:  # noqa: BLE001 - any failure is reported
        print(path, "?", type(error).__name__)
        continue
    items = [path, str(parsed.header.FrameCount)]
    for tag in parsed.tags:
        code = CODES.get(tag.name, -1)
        items.append(str(code) + ("!" if type(tag).__name__ == "FailingObject" else ""))
    print(" ".join(items))
