#!/usr/bin/python3
"""Reads the ActionScript 3 tags of SWF files with Debian's python3-yaswfp.

For each file prints one line per top-level tag in file order: "doabc FLAGS
NAME SIZE" for DoABC (the flags word, the block's name and its byte count),
"symbolclass ID:NAME ..." for SymbolClass, "binarydata ID SIZE" for
DefineBinaryData (its character and the byte count of its data), "scenes" for the scene and frame
label tag, "show" for ShowFrame, and the tag's code for any other tag. The
parser reads these tags' headers; their bodies are decoded from the payload
it keeps.
"""
import struct
import sys

from yaswfp import swfparser

import yaswfp_fixes  # noqa: F401 - mends the parser before use

CODES = {name: code for code, name in swfparser.TAG_NAMES.items()}


def cstring(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode("utf-8"), end + 1


for path in sys.argv[1:]:
    parsed = swfparser.parsefile(path)
    for tag in parsed.tags:
        code = CODES.get(tag.name, -1)
        payload = getattr(tag, "raw_payload", b"")
        if code == 82:
            (flags,) = struct.unpack_from("<I", payload, 0)
            name, at = cstring(payload, 4)
            print("doabc", flags, name, len(payload) - at)
        elif code == 76:
            (count,) = struct.unpack_from("<H", payload, 0)
            at, items = 2, []
            for _ in range(count):
                (ident,) = struct.unpack_from("<H", payload, at)
                name, at = cstring(payload, at + 2)
                items.append("%d:%s" % (ident, name))
            print("symbolclass", " ".join(items))
        elif code == 87:
            (ident,) = struct.unpack_from("<H", payload, 0)
            print("binarydata", ident, len(payload) - 6)
        elif code == 86:
            print("scenes")
        elif code == 1:
            print("show")
        else:
            print(code)
