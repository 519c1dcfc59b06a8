#!/usr/bin/python3
"""Prints every PlaceObject2 and PlaceObject3 tag of a movie as Debian's
python3-yaswfp reads it: one line per placement, "kind depth=D blend=B" and,
with a colour transform, its multiplier and addition terms (red, green,
blue, alpha), in file order. The effects tests compare them.
"""
import sys

from yaswfp import swfparser

parsed = swfparser.parsefile(sys.argv[1])
for tag in parsed.tags:
    name = getattr(tag, "name", "")
    if name not in ("PlaceObject2", "PlaceObject3"):
        continue
    fields = [name, "depth=%d" % tag.Depth, "blend=%d" % getattr(tag, "BlendMode", 0)]
    cx = getattr(tag, "ColorTransform", None)
    if cx is not None:
        for key in ("RedMultTerm", "GreenMultTerm", "BlueMultTerm", "AlphaMultTerm",
                    "RedAddTerm", "GreenAddTerm", "BlueAddTerm", "AlphaAddTerm"):
            if hasattr(cx, key):
                fields.append("%s=%d" % (key, getattr(cx, key)))
    print(" ".join(fields))
