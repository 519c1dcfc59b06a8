#!/usr/bin/python3
"""Reads the first frame's placements of a SWF file with Debian's python3-yaswfp.

Prints one line per PlaceObject2 or PlaceObject3 tag of the main timeline
before its first ShowFrame that gives a character: "place DEPTH ID NAME"
(the name left out when the tag carries none).
"""
import sys

from yaswfp import swfparser

import yaswfp_fixes  # noqa: F401 - mends the parser before use

parsed = swfparser.parsefile(sys.argv[1])
for tag in parsed.tags:
    if tag.name == "ShowFrame":
        break
    if tag.name not in ("PlaceObject2", "PlaceObject3"):
        continue
    if not getattr(tag, "PlaceFlagHasCharacter", 0):
        continue
    items = ["place", str(tag.Depth), str(tag.CharacterId)]
    if getattr(tag, "PlaceFlagHasName", 0):
        items.append(tag.Name)
    print(" ".join(items))
