#!/usr/bin/python3
"""Reads SWF files with Debian's python3-yaswfp, an independent SWF parser.

For each file prints one line: the file name, the frame count of the header,
then the code of every top-level tag in file order (the End tag is not
listed); a code is followed by "!" when the parser could not read the tag's
body, and "?" when the file could not be read at all.
"""
import sys

from yaswfp import swfparser

import yaswfp_fixes  # noqa: F401 - mends the parser before use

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
