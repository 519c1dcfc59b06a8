#!/usr/bin/python3
"""Reads a SWF file with Debian's python3-yaswfp and prints, for every
placement of tag code 94 (which the parser keeps as raw bytes), the code and
the last twelve bytes of its body in hexadecimal; "the parser failed" when
the file cannot be read.
"""
import sys

from yaswfp import swfparser

import yaswfp_fixes  # noqa: F401 - mends the parser before use

try:
    parsed = swfparser.parsefile(sys.argv[1])
except Exception as error:  # noqa: BLE001 - any failure is reported
    print("the parser failed", type(error).__name__)
    sys.exit(0)
for tag in parsed.tags:
    if tag.name == "UnspecifiedObject(tag=94)":
        print("94", tag.raw_payload[-12:].hex())
