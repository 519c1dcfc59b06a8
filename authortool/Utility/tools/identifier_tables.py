#!/usr/bin/env python3
"""Writes the identifier bit tables as a C++ source file (run at build time).

The tables mark the UTF-16 units that may start or continue a script
identifier: letters (Lu, Ll, Lt, Lm, Lo), letter numbers (Nl), "$" and "_"
start one; marks (Mn, Mc), decimal digits (Nd) and connector punctuation
(Pc) continue it; surrogates do neither. The classes are those of the
Unicode 3.1 character database: the 3.2 database (which Python keeps for
IDNA) without the code points that 3.2 added to them.
"""
import sys
import unicodedata

START_ADDED_IN_3_2 = """
0220 03D8-03D9 048A-048B 04C5-04C6 04C9-04CA 04CD-04CE 0500-050F 066E-066F 07B1 0B83
10F7-10F8 1700-170C 170E-1711 1720-1731 1740-1751 1760-176C 176E-1770 17D7 17DC 2071
213D-213F 2145-2149 303B-303C 3095-3096 309F 30FF 31F0-31FF FA30-FA6A FE73
"""
PART_ALSO_ADDED_IN_3_2 = """
034F 0363-036F 1712-1714 1732-1734 1752-1753 1772-1773 180B-180D 20E5-20EA FE00-FE0F
"""


def code_points(text):
    points = set()
    for item in text.split():
        first, _, last = item.partition("-")
        points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def main(out_path):
    ucd = unicodedata.ucd_3_2_0
    start_added = code_points(START_ADDED_IN_3_2)
    # U+0B83 was a combining mark in 3.1 already: it stays a part unit.
    part_added = (start_added - {0x0B83}) | code_points(PART_ALSO_ADDED_IN_3_2)
    start = bytearray(8192)
    part = bytearray(8192)
    for c in range(0x10000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        category = ucd.category(chr(c))
        is_start = category in ("Lu", "Ll", "Lt", "Lm", "Lo", "Nl") or c in (0x24, 0x5F)
        is_part = is_start or category in ("Mn", "Mc", "Nd", "Pc")
        if is_start and c not in start_added:
            start[c >> 3] |= 1 << (c & 7)
        if is_part and c not in part_added:
            part[c >> 3] |= 1 << (c & 7)
    with open(out_path, "w", encoding="ascii") as out:
        out.write("// Generated at build time; do not edit.\n#include \"Utility/StringUtilities.h\"\n\n")
        for name, table in (("g_isIdStart_lookup", start), ("g_isIdPart_lookup", part)):
            out.write("const unsigned char %s[8192] = {" % name)
            for i, byte in enumerate(table):
                out.write("%s%u," % ("" if i % 32 else "\n", byte))
            out.write("\n};\n\n")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
