#!/usr/bin/python3
"""Writes a copy of a component package whose library movie holds one more
tag before its end: swc_with_tag.py IN.swc OUT.swc CODE HEXBODY. The movie
is written uncompressed; every other entry is copied as it is.
"""
import struct
import sys
import zipfile
import zlib

source, target, code, body = sys.argv[1], sys.argv[2], int(sys.argv[3]), bytes.fromhex(sys.argv[4])
with zipfile.ZipFile(source) as package:
    entries = [(info, package.read(info.filename)) for info in package.infolist()]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as package:
    for info, data in entries:
        if info.filename == "library.swf":
            whole = data[:8] + (zlib.decompress(data[8:]) if data[:1] == b"C" else data[8:])
            rect_bits = whole[8] >> 3
            at = 8 + (5 + 4 * rect_bits + 7) // 8 + 4
            while True:
                head = struct.unpack_from("<H", whole, at)[0]
                length, header = head & 0x3F, 2
                if length == 0x3F:
                    length, header = struct.unpack_from("<I", whole, at + 2)[0], 6
                if head >> 6 == 0:
                    break
                at += header + length
            added = struct.pack("<HI", code << 6 | 0x3F, len(body)) + body
            data = b"FWS" + whole[3:4] + struct.pack("<I", len(whole) + len(added)) + whole[8:at] + added + whole[at:]
        package.writestr(info, data)
