#!/usr/bin/python3
"""Prints the main timeline's frame count of a movie as Debian's
python3-yaswfp reads it, then one line per DefineSprite tag: its character
id, its frame count and the number of ShowFrame tags in its body.
"""
import sys

from yaswfp import swfparser

parsed = swfparser.parsefile(sys.argv[1])
print("frames=%d" % parsed.header.FrameCount)
for tag in parsed.tags:
    if getattr(tag, "name", "") != "DefineSprite":
        continue
    shown = sum(1 for inner in tag.ControlTags if getattr(inner, "name", "") == "ShowFrame")
    print("DefineSprite id=%d frames=%d shown=%d" % (tag.CharacterID, tag.FrameCount, shown))
