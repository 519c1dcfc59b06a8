#!/usr/bin/python3
"""Lists the sound starts of a SWF file's main timeline, read with Debian's
python3-yaswfp.

The parser names StartSound (15) but keeps its body unread: a 16-bit sound
id, then the sound info: a flags byte (bit 3 an envelope, bit 2 a loop
count, bit 1 an out point, bit 0 an in point), the in and out points
(32-bit), the loop count (16-bit), then the number of envelope points (8-bit)
and for each its position in 44.1 kHz samples (32-bit) and its left and
right levels (16-bit).

Prints "start ID IN OUT LOOPS" for each StartSound (-1 for what the sound
info leaves out), followed by one "point POS44 LEFT RIGHT" line for each of
its envelope points.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

parsed = swfparser.parsefile(sys.argv[1])
for tag in parsed.tags:
    if tag.name != "StartSound":
        continue
    body = tag.raw_payload
    sound, flags = struct.unpack_from("<HB", body, 0)
    at = 3
    point_in = point_out = loops = -1
    if flags & 1:
        (point_in,) = struct.unpack_from("<I", body, at)
        at += 4
    if flags & 2:
        (point_out,) = struct.unpack_from("<I", body, at)
        at += 4
    if flags & 4:
        (loops,) = struct.unpack_from("<H", body, at)
        at += 2
    print("start", sound, point_in, point_out, loops)
    if flags & 8:
        (count,) = struct.unpack_from("<B", body, at)
        at += 1
        for _ in range(count):
            print("point", *struct.unpack_from("<IHH", body, at))
            at += 8
