"""Mends two faults of Debian's python3-yaswfp (0.9.3) before it parses shapes
with more than one style layer; the project's SWF tests import it before
parsing.
"""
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
