"""Mends three faults of Debian's python3-yaswfp (0.9.3): two in shapes with
more than one style layer, one in buttons without condition actions; the
project's SWF tests import it before parsing.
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


# It reads button condition actions after the records of every
# DefineButton2, even when its ActionOffset is 0, which says that none
# follow; it then reads into the next tag.
_definebutton2 = swfparser.SWFParser._handle_tag_definebutton2


def _definebutton2_records_only(self):
    start = self._src.tell()
    self._src.seek(start + 3)
    offset = swfparser.unpack_ui16(self._src)
    self._src.seek(start)
    if offset != 0:
        return _definebutton2(self)
    obj = swfparser._make_object("DefineButton2")
    obj.ButtonId = swfparser.unpack_ui16(self._src)
    bc = helpers.BitConsumer(self._src)
    bc.u_get(7)
    obj.TrackAsMenu = bc.u_get(1)
    obj.ActionOffset = swfparser.unpack_ui16(self._src)
    obj.Characters = characters = []
    while swfparser.unpack_ui8(self._src) != 0:
        self._src.seek(-1, 1)
        character = swfparser._make_object("ButtonRecord")
        characters.append(character)
        bc = helpers.BitConsumer(self._src)
        bc.u_get(2)
        blend = bc.u_get(1)
        filters = bc.u_get(1)
        character.ButtonStateHitTest = bc.u_get(1)
        character.ButtonStateDown = bc.u_get(1)
        character.ButtonStateOver = bc.u_get(1)
        character.ButtonStateUp = bc.u_get(1)
        character.CharacterId = swfparser.unpack_ui16(self._src)
        character.PlaceDepth = swfparser.unpack_ui16(self._src)
        character.PlaceMatrix = self._get_struct_matrix()
        character.ColorTransform = self._get_struct_cxformwithalpha()
        if filters:
            character.FilterList = self._get_struct_filterlist()
        if blend:
            character.BlendMode = swfparser.unpack_ui8(self._src)
    obj.CharacterEndFlag = 0
    obj.Actions = []
    return obj


swfparser.SWFParser._handle_tag_definebutton2 = _definebutton2_records_only
