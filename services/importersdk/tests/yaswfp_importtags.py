#!/usr/bin/python3
"""Reads a SWF file with Debian's python3-yaswfp, an independent SWF parser,
and prints one line each: "text" when a text tag (DefineText, DefineText2,
DefineEditText) is there, "bitmap" for a bitmap tag (DefineBitsLossless,
DefineBitsJPEG2, DefineBitsLossless2), "filters N" for every PlaceObject3
with a filter list of N filters and "blend M" for every PlaceObject3 with a
blend mode. A file that cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "authortool",
                                "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use



def _filter_list_returned(original):
    """The parser's filter list reader forgets to hand the list back."""

    def read(self):
        start = self._src.tell()
        original(self)
        end = self._src.tell()
        self._src.seek(start)
        count = swfparser.unpack_ui8(self._src)
        self._src.seek(end)
        listed = swfparser._make_object("FilterList")
        listed.NumberOfFilters = count
        return listed

    return read


swfparser.SWFParser._get_struct_filterlist = _filter_list_returned(swfparser.SWFParser._get_struct_filterlist)

TEXT = {"DefineText", "DefineText2", "DefineEditText"}
BITMAP = {"DefineBitsLossless", "DefineBitsJPEG2", "DefineBitsLossless2", "DefineBitsJPEG3"}

try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
seen = []


def note(line):
    if line not in seen:
        seen.append(line)


def walk(tags):
    for tag in tags:
        if tag.name in TEXT:
            note("text")
        elif tag.name in BITMAP:
            note("bitmap")
        elif tag.name == "PlaceObject3":
            if getattr(tag, "PlaceFlagHasFilterList", 0):
                note("filters %d" % tag.SurfaceFilterList.NumberOfFilters)
            if getattr(tag, "PlaceFlagHasBlendMode", 0):
                note("blend %d" % tag.BlendMode)
        elif tag.name == "DefineSprite":
            walk(getattr(tag, "ControlTags", []))


walk(parsed.tags)
for line in seen:
    print(line)
