#!/usr/bin/python3
"""Reads SWF files with Debian's python3-yaswfp, an independent SWF parser.

For each file prints one line: the signature, the version, the frame count,
the frame rate (8.8), the stage width and height in twips, then the code of
every top-level tag (the End tag is not listed); a code is followed by "!"
when the parser could not read the tag's body. A file that cannot be read
gives "?" and the error's name.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}

for path in sys.argv[1:]:
    try:
        parsed = swfparser.parsefile(path)
    except Exception as error:  # noqa: BLE001 - any failure is reported
        print("?", type(error).__name__)
        continue
    header = parsed.header
    xmin, xmax, ymin, ymax = header.FrameSize
    items = [header.Signature, str(header.Version), str(header.FrameCount), str(header.FrameRate),
             str(xmax - xmin), str(ymax - ymin)]
    for tag in parsed.tags:
        code = CODES.get(tag.name, -1)
        items.append(str(code) + ("!" if type(tag).__name__ == "FailingObject" else ""))
    print(" ".join(items))
