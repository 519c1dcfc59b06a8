#!/usr/bin/env python3
# Prints the RGBA of the centre pixel of an 8-bit RGBA PNG file, read with
# zlib alone (all five row filters undone). With "boxes" after the file it
# prints instead the pixel rectangles (left top right bottom, exclusive) of
# the opaque red pixels and of the other pixels that are not transparent,
# or "none".
import struct
import sys
import zlib

data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG file'
pos, width, height, packed = 8, 0, 0, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    pos += 12 + length
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        assert (depth, colour) == (8, 6), 'not 8-bit RGBA'
    elif kind == b'IDAT':
        packed += body
raw = zlib.decompress(packed)
stride = width * 4
previous = bytearray(stride)
rows = []
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = previous[i]
        c = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            line[i] = (line[i] + a) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + b) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 0xFF
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
    rows.append(line)
    previous = line
if sys.argv[2:] == ['boxes']:
    boxes = {'red': None, 'other': None}
    for y, line in enumerate(rows):
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            if a == 0:
                continue
            kind = 'red' if (r, g, b, a) == (255, 0, 0, 255) else 'other'
            box = boxes[kind]
            boxes[kind] = [x, y, x + 1, y + 1] if box is None else [
                min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
    for kind in ('red', 'other'):
        print(kind, *(boxes[kind] or ['none']))
else:
    x, y = width // 2, height // 2
    print(*rows[y][x * 4:x * 4 + 4])
