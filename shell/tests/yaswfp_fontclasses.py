#!/usr/bin/python3
"""Lists a SWF file's DefineFont3 tags and its class names, read with
Debian's python3-yaswfp.

Prints "font ID GLYPHS" for each DefineFont3 tag (its id and the number of
its glyphs) and "class ID NAME" for each entry of a SymbolClass tag (76),
whose body the parser keeps unread: a 16-bit count, then per entry a 16-bit
id and a zero-terminated UTF-8 name.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

parsed = swfparser.parsefile(sys.argv[1])
for tag in parsed.tags:
    if tag.name == "DefineFont3":
        print("font", tag.FontID, len(tag.CodeTable))
    elif tag.name == "SymbolClass":
        body = tag.raw_payload
        (count,) = struct.unpack_from("<H", body, 0)
        at = 2
        for _ in range(count):
            (ident,) = struct.unpack_from("<H", body, at)
            end = body.index(b"\0", at + 2)
            print("class", ident, body[at + 2:end].decode("utf-8"))
            at = end + 1
