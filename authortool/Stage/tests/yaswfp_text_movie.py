#!/usr/bin/python3
"""Reads a text movie of the live stage with Debian's python3-yaswfp.

Prints one line: the version, the frame rate (8.8), the FileAttributes value ("69=N"), each placement as
"place DEPTH" (with ":NAME" when named), the number of frames shown, and
"ok" when every tag's body could be read (else "failed CODE..."). A file
that cannot be read gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}

try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("?", type(error).__name__)
    sys.exit(0)
header = parsed.header
items = [str(header.Version), str(header.FrameRate)]
frames = 0
failed = []
for tag in parsed.tags:
    code = CODES.get(tag.name, -1)
    if type(tag).__name__ == "FailingObject":
        failed.append(str(code))
    elif tag.name == "FileAttributes":
        value = (tag.UseDirectBlit << 6) | (tag.UseGPU << 5) | (tag.HasMetadata << 4) | (tag.ActionScript3 << 3) \
            | tag.UseNetwork
        items.append("69=%d" % value)
    elif tag.name in ("PlaceObject2", "PlaceObject3"):
        place = "place %d" % tag.Depth
        if getattr(tag, "PlaceFlagHasName", 0):
            place += ":" + tag.Name
        items.append(place)
    elif tag.name == "ShowFrame":
        frames += 1
items.append("frames %d" % frames)
items.append("ok" if not failed else "failed " + " ".join(failed))
print(" ".join(items))
