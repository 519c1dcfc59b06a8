#!/usr/bin/python3
"""Lists the names that a SWF file's asset lists give to characters.

Reads the file with Debian's python3-yaswfp, an independent SWF parser, and
prints one line per entry of every top-level ExportAssets (56) and
SymbolClass (76) tag: the tag code, the character id and the name. The
parser keeps these tags' bodies unread; the entries are a 16-bit count, then
per entry a 16-bit id and a zero-terminated UTF-8 name.
"""
import struct
import sys

from yaswfp import swfparser

import yaswfp_fixes  # noqa: F401 - mends the parser before use

CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}

for path in sys.argv[1:]:
    parsed = swfparser.parsefile(path)
    for tag in parsed.tags:
        code = CODES.get(tag.name, -1)
        if code not in (56, 76):
            continue
        body = tag.raw_payload
        (count,) = struct.unpack_from("<H", body, 0)
        at = 2
        for _ in range(count):
            (ident,) = struct.unpack_from("<H", body, at)
            end = body.index(b"\0", at + 2)
            print(code, ident, body[at + 2:end].decode("utf-8"))
            at = end + 1
