#!/usr/bin/python3
"""Prints the string constants of every DoABC tag of a movie as Debian's
python3-yaswfp gives the tag: one string a line, in pool order, each block's
strings after those of the blocks before it. The parser keeps the tag's
body; its constant pools (integers, unsigned integers, doubles, strings)
are read here.
"""
import os
import struct
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use


def u30(data, at):
    value, shift = 0, 0
    for _ in range(5):
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            break
    return value, at


def strings(block):
    at = 4  # minor and major version
    for _ in range(2):  # integers, unsigned integers
        count, at = u30(block, at)
        for _ in range(max(count - 1, 0)):
            _, at = u30(block, at)
    count, at = u30(block, at)
    at += 8 * max(count - 1, 0)  # doubles
    count, at = u30(block, at)
    for _ in range(max(count - 1, 0)):
        size, at = u30(block, at)
        yield block[at:at + size].decode("utf-8", "replace")
        at += size


for tag in swfparser.parsefile(sys.argv[1]).tags:
    if tag.name != "DoABC":
        continue
    payload = getattr(tag, "raw_payload", b"")
    end = payload.index(b"\0", 4)
    for text in strings(payload[end + 1:]):
        print(text)
