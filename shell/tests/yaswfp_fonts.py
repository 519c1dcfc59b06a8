#!/usr/bin/python3
"""Reads the DefineFont3 tags of a SWF file with Debian's python3-yaswfp.

For each DefineFont3 tag prints one line: "font", the font id, then the
character codes of its glyphs in hexadecimal, in code table order.
"""
import os
import sys

from yaswfp import swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "authortool", "SWFExport", "tests"))
import yaswfp_fixes  # noqa: E402,F401 - mends the parser before use

parsed = swfparser.parsefile(sys.argv[1])
for tag in parsed.tags:
    if tag.name == "DefineFont3":
        print("font", tag.FontID, " ".join("%04x" % code for code in tag.CodeTable))
