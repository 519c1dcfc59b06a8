#!/usr/bin/python3
"""Prints the filters of every PlaceObject3 tag as Debian's python3-yaswfp
reads them: one line per filter, "kind name=value ..." with the fields the
filter tests compare, in file order.
"""
import sys

from yaswfp import swfparser

found = []


def recording(name, method):
    def wrapper(self):
        value = method(self)
        found.append((name, value))
        return value
    return wrapper


for kind in ("dropshadowfilter", "blurfilter", "glowfilter", "bevelfilter",
             "gradientglowfilter", "colormatrixfilter", "gradientbevelfilter"):
    attribute = "_get_struct_" + kind
    setattr(swfparser.SWFParser, attribute,
            recording(kind, getattr(swfparser.SWFParser, attribute)))

swfparser.parsefile(sys.argv[1])
for name, value in found:
    fields = []
    for key in ("BlurX", "BlurY", "Angle", "Distance", "Strength", "Passes",
                "InnerShadow", "InnerGlow", "Knockout", "CompositeSource",
                "OnTop", "NumColors"):
        if hasattr(value, key):
            fields.append("%s=%g" % (key, getattr(value, key)))
    if hasattr(value, "Matrix"):
        fields.append("Matrix0=%g" % value.Matrix[0])
    print(name, " ".join(fields))
