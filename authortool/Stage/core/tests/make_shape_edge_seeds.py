#!/usr/bin/env python3
"""Writes the seeds of kesto_StageCore_fuzz_shape_edges (fuzz/ShapeEdgesFuzzer.cpp
describes the bytes): shapes as a host builds them, with join marks, units,
matrices, gradients, sections and calls the core must refuse.

    make_shape_edge_seeds.py [folder]   (default: ../fuzz/shape-edges-corpus)
"""
import os
import struct
import sys


def i8(v):
    return struct.pack('<b', v)


def u8(v):
    return struct.pack('<B', v)


def i16(v):
    return struct.pack('<h', v)


def i32(v):
    return struct.pack('<i', v)


def begin(fills, lines):
    return u8(0) + i8(fills) + i8(lines)


def units(n):
    return u8(1) + i16(n)


def matrix(m=None):
    if m is None:
        return u8(2) + u8(0) + b'\0' * 20
    a, b, c, d, tx, ty = m
    return u8(2) + u8(1) + i32(a) + i32(b) + i32(c) + i32(d) + i16(tx) + i16(ty)


def solid_fill(r, g, b, a=255):
    return u8(3) + bytes([r, g, b, a])


def gradient(kind, stops, m=(65536, 0, 0, 65536, 400, 400), spread=0, focal=0):
    out = u8(kind) + u8(spread) + b''.join(i32(v) for v in m) + i8(len(stops))
    for ratio, (r, g, b, a) in stops:
        out += bytes([ratio, r, g, b, a])
    return out + i16(focal)


def gradient_fill(*args, **kw):
    return u8(4) + gradient(*args, **kw)


def shared(which=0, width=4, height=4, bpp32=True, pixel_format=8):
    if not which:
        return u8(0)
    return u8(which) + u8(width - 1) + u8(height - 1) + u8(1 if bpp32 else 0) + u8(pixel_format)


def bitmap_fill(kind=0x40, bitmap=b'\0', m=(65536, 0, 0, 65536, 0, 0)):
    return u8(5) + u8(kind) + b''.join(i32(v) for v in m) + bitmap


def line(flags, width, miter=3 * 256):
    return i16(flags) + i16(width) + i16(miter)


def solid_line(flags, width, r, g, b, a=255):
    return u8(6) + line(flags, width) + bytes([r, g, b, a])


def gradient_line(flags, width, *args, **kw):
    return u8(7) + line(flags, width) + gradient(*args, **kw)


def bitmap_line(flags, width, record=True, bitmap=b'\0'):
    return u8(8) + line(flags, width) + u8(1 if record else 0) + u8(0x40) + b'\0' * 24 + bitmap


def edge(start, end, control=None, fill0=0, fill1=0, ln=0, new_path=False):
    bits = (1 if new_path else 0) | (2 if control is None else 0)
    c = control if control is not None else ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    return (u8(9) + u8(bits) + i16(start[0]) + i16(start[1]) + i16(c[0]) + i16(c[1]) + i16(end[0]) +
            i16(end[1]) + i8(fill0) + i8(fill1) + i8(ln))


def joins(j):
    return u8(10) + i8(j)


def pattern(is_line, p, flags=0):
    return u8(11) + u8(is_line) + i8(p) + i8(flags)


def line_key(k):
    return u8(12) + i32(k)


def shape_matrices(bits, capacity):
    return u8(13) + u8(bits) + i8(capacity)


def join():
    return u8(14)


def view(scale, again=False, parents=(), turn=None, frames=(None, None)):
    """The first byte and the groups' matrices (a b c d as numbers, tx ty in
    pixels), then the 3D matrix's sixteen terms when given, then the frames
    the shape draws before the first play step and before the second."""
    first, second = frames
    out = u8(scale | (4 if again else 0) | (len(parents) << 3) | (0x20 if turn else 0) |
             (0x40 if first is not None else 0) | (0x80 if second is not None else 0))
    for a, b, c, d, tx, ty in parents:
        out += b''.join(i16(round(v * 4096)) for v in (a, b, c, d)) + i16(tx) + i16(ty)
    if turn:
        out += b''.join(i16(round(v) if 12 <= k < 15 else round(v * 4096)) for k, v in enumerate(turn))
    for frame in frames:
        if frame is not None:
            out += i16(frame - 65536 if frame > 32767 else frame)
    return out


def square(x0, y0, x1, y1, fill0=0, fill1=1, ln=1):
    pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]
    return b''.join(edge(pts[k], pts[k + 1], fill0=fill0, fill1=fill1, ln=ln, new_path=k == 0) for k in range(4))


MITER, BEVEL, FLAT, SQUARE = 0x20, 0x10, 0x40, 0x80

SEEDS = {
    # A filled, stroked square, at each scale.
    'square': u8(2) + begin(1, 1) + solid_fill(255, 0, 0) + solid_line(0, 40, 0, 0, 0) + square(100, 100, 1100, 1100),
    'square-small': u8(0) + begin(1, 1) + solid_fill(255, 0, 0) + solid_line(0, 40, 0, 0, 0) +
    square(100, 100, 1100, 1100),
    # Three flat-capped arms meeting at one point: their ends there marked,
    # each arm's stroke begun anew.
    'three-arms-joined': u8(3) + begin(0, 1) + solid_line(FLAT | MITER, 120, 32, 64, 160) +
    edge((600, 700), (100, 200), ln=1, new_path=True) + joins(0x1) +
    edge((600, 700), (600, 50), ln=1) + joins(0x1 | 0x4) +
    edge((1100, 200), (600, 700), ln=1) + joins(0x2 | 0x4),
    # A stroke broken at each corner of a closed square (square caps, bevels).
    'square-broken-at-corners': u8(2) + begin(1, 1) + solid_fill(255, 224, 128) +
    solid_line(SQUARE | BEVEL, 120, 32, 64, 160) +
    edge((100, 100), (1100, 100), fill1=1, ln=1, new_path=True) + joins(0x4) +
    edge((1100, 100), (1100, 1100), fill1=1, ln=1) + joins(0x4) +
    edge((1100, 1100), (100, 1100), fill1=1, ln=1) + joins(0x4) +
    edge((100, 1100), (100, 100), fill1=1, ln=1) + joins(0x4),
    # Strokes of two widths and colours crossing, given apart from the fill.
    'crossing-strokes': u8(6) + begin(1, 2) + solid_fill(255, 224, 128) + solid_line(0, 240, 32, 64, 160) +
    solid_line(0, 80, 192, 48, 32) + square(100, 100, 1100, 1100, ln=0) +
    edge((100, 100), (600, 600), ln=1, new_path=True) + edge((600, 600), (1100, 1100), ln=1) +
    edge((1100, 100), (600, 600), ln=2, new_path=True) + edge((600, 600), (100, 1100), ln=2),
    # Curves with a radial gradient fill and a linear gradient line.
    'gradients': u8(2) + begin(1, 1) +
    gradient_fill(0x12, [(0, (255, 0, 0, 255)), (128, (0, 255, 0, 128)), (255, (0, 0, 255, 255))]) +
    gradient_line(0, 60, 0x10, [(0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))]) +
    edge((100, 600), (1100, 600), control=(600, -200), fill1=1, ln=1, new_path=True) +
    edge((1100, 600), (100, 600), control=(600, 1400), fill1=1, ln=1),
    # Gradient lines of one width and colours crossing, each stacked by a
    # key of its own matrix given apart (the matrices given stack them the
    # other way), and keys refused: before any line, on a solid line, and
    # in a new section before its lines.
    'gradient-line-keys': u8(6) + line_key(5) + begin(0, 3) +
    gradient_line(0, 160, 0x10, [(0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))], m=(0, 3277, -3277, 0, 800, 600)) +
    line_key(6554) +
    gradient_line(0, 160, 0x10, [(0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))], m=(13108, 0, 0, 13108, 600, 800)) +
    line_key(0) + line_key(-0x80000000) + solid_line(0, 40, 0, 0, 0) + line_key(1) +
    edge((100, 100), (1100, 1100), ln=1, new_path=True) + edge((1100, 100), (100, 1100), ln=2, new_path=True) +
    edge((100, 600), (1100, 600), ln=3, new_path=True) + begin(0, 1) + line_key(7),
    # A focal gradient, a hatch pattern on a line and on a fill.
    'patterns': u8(2) + begin(2, 1) + gradient_fill(0x13, [(0, (0, 0, 0, 255)), (255, (255, 0, 0, 255))], focal=-200) +
    pattern(0, 2) + solid_fill(0, 0, 255) + solid_line(0, 100, 0, 0, 0) + pattern(1, 3, 0x04) +
    square(100, 100, 1100, 1100, fill0=2, fill1=1),
    # Edges finer than twips (20 to the twip).
    'fine-units': u8(2) + units(20) + begin(1, 1) + solid_fill(0, 128, 0) + solid_line(MITER, 30, 0, 0, 0) +
    square(2000, 2000, 22000, 22000) + joins(0x3),
    # Edges under a matrix of their own, then back in the shape's space.
    'edge-matrix': u8(6) + begin(1, 1) + solid_fill(0, 128, 255) + solid_line(SQUARE, 60, 0, 0, 0) +
    matrix((58000, 30000, -30000, 58000, 300, 100)) + square(100, 100, 700, 700) + joins(0x1) + matrix() +
    edge((800, 800), (1200, 1200), ln=1, new_path=True) + joins(0x6),
    # A straight edge taken through its matrix near the coordinates' limit
    # (its ends' sum past 32 bits).
    'edge-matrix-near-the-limits': u8(2) + begin(0, 1) + solid_line(0, 40, 0, 0, 0) +
    matrix((0x7FFFFFFF, 0, 0x10000000, 0x7FFFFFFF, 0, 0)) + edge((32000, 32000), (32767, 32767), ln=1, new_path=True),
    # Two sections, the later one's fills over the earlier one's.
    'sections': u8(2) + begin(1, 1) + solid_fill(255, 0, 0) + solid_line(0, 40, 0, 0, 0) +
    square(100, 100, 900, 900) + begin(1, 1) + solid_fill(0, 0, 255, 128) + solid_line(FLAT, 200, 0, 255, 0, 128) +
    square(400, 400, 1200, 1200) + joins(0x2),
    # Bitmap styles with no bitmap to give.
    'bitmap-styles': u8(2) + begin(1, 2) + bitmap_fill() + bitmap_line(0, 40) + bitmap_line(0, 80, record=False) +
    square(100, 100, 1100, 1100, ln=2),
    # Bitmap styles over the host's shared pixels: 32 bits with and without
    # alpha, 8 bits (not painted), one bitmap shared by two styles.
    'shared-bitmaps': u8(6) + begin(2, 2) +
    bitmap_fill(0x40, shared(1, 16, 16, True, 8), (20 * 65536, 0, 0, 20 * 65536, 100, 100)) +
    bitmap_fill(0x41, shared(2, 3, 5, True, 7), (65536 * 7, 65536 * 3, -65536 * 3, 65536 * 7, 500, 500)) +
    bitmap_line(0, 200, bitmap=shared(3, 2, 2, False, 8)) + bitmap_line(0, 80, bitmap=shared(1, 16, 16, True, 8)) +
    square(100, 100, 700, 700, fill1=1, ln=1) + square(500, 500, 1100, 1100, fill0=0, fill1=2, ln=2),
    # Calls the core refuses: marks before any edge and with unknown bits,
    # units after edges, a matrix under fine units, negative counts,
    # styles out of range, a gradient of no stops and of too many.
    'refused': u8(7) + joins(0x1) + begin(-1, -5) + begin(1, 1) + solid_fill(1, 2, 3) + solid_line(0, -40, 0, 0, 0) +
    edge((0, 0), (500, 500), control=(900, 0), fill0=9, fill1=-3, ln=7, new_path=True) + joins(0x7F) + joins(-1) +
    joins(0x8) + units(20) + units(0) + units(300) + pattern(1, 5) + pattern(0, 1) +
    gradient_fill(0x11, []) + u8(4) + u8(0x10) + u8(0) + b'\0' * 24 + i8(40) +
    u8(9) + u8(4) + b'\0' * 12 + i8(1) + i8(1) + i8(1),
    # A shape whose edges are far off the view, wide and thin.
    'far-edges': u8(0) + begin(1, 1) + solid_fill(9, 9, 9) + solid_line(0, 32767, 9, 9, 9) +
    square(-32768, -32768, 32767, 32767) + joins(0x7),
    # In two groups, the outer turned and scaled, the inner moved (the
    # outer moved again before the second painting): the shape asks where
    # it is painted, and asks wrongly (a negative capacity, a capacity with
    # no list), before its gradient styles and edges.
    'in-groups': view(2, True, [(0.8, 0.45, -0.45, 0.8, 7, 3), (1.5, 0, 0, 0.5, -4, 9)]) +
    shape_matrices(7, 4) + shape_matrices(1, -1) + shape_matrices(0, 2) + shape_matrices(5, 1) +
    begin(1, 1) + gradient_fill(0x12, [(0, (255, 0, 0, 255)), (255, (0, 0, 255, 255))]) +
    gradient_line(0, 60, 0x10, [(0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))]) +
    matrix((52000, 20000, -20000, 52000, 40, 20)) + square(100, 100, 900, 900) + matrix(),
    # In a group placed in 3D, turned about its upright axis: asked where
    # it is painted, a stroked square and a crossing line.
    'in-a-group-in-3d': view(2, True, [(1, 0, 0, 1, 2, 2)],
                             [0.8, 0, -0.6, 0, 0, 1, 0, 0, 0.6, 0, 0.8, 0, 10, 5, 0, 1]) +
    shape_matrices(7, 2) + begin(1, 1) + solid_fill(0, 160, 80) + solid_line(0, 80, 0, 0, 0) +
    square(100, 100, 1100, 1100) + edge((100, 1100), (1100, 100), ln=1, new_path=True),
    # Placed in 3D itself, its plane seen edge on and partly behind the eye.
    'behind-the-eye': view(3, False, [], [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -8, 0, 0, 900, -1]) +
    shape_matrices(6, 0) + begin(1, 1) + solid_fill(90, 0, 0) + solid_line(0, 40, 0, 0, 0) +
    square(100, 100, 1100, 1100),
    # Sections joined as a shape tween's records are (overlapping fills of
    # two pairs, see-through strokes of one style crossing), and joins
    # refused: before any section, in the first, once a section has edges.
    'joined-sections': u8(6) + join() + begin(1, 0) + join() + solid_fill(255, 0, 0) +
    square(100, 100, 800, 800, ln=0) + begin(1, 0) + join() + join() + solid_fill(0, 0, 255) +
    square(400, 400, 1100, 1100, ln=0) + join() + begin(0, 1) + join() + solid_line(0, 160, 192, 48, 32, 128) +
    edge((100, 100), (1100, 1100), ln=1, new_path=True) + begin(0, 1) + join() +
    solid_line(0, 160, 192, 48, 32, 128) + edge((1100, 100), (100, 1100), ln=1, new_path=True),
    # A shape tween's in-betweens: the frame drawn first, then another one
    # (built from the records that many bytes on, here mid-way through the
    # first square's edges), in a group moved between the two.
    'tween-frames': view(2, True, [(1, 0, 0, 1, 4, 4)], frames=(12, 40)) + begin(1, 1) +
    solid_fill(0, 128, 0) + solid_line(0, 40, 0, 0, 0) + square(100, 100, 900, 900) + begin(1, 0) +
    join() + solid_fill(0, 0, 255) + square(300, 300, 1100, 1100, ln=0),
    # The last frame 16 bits hold asked for twice (built once), over a
    # plane placed in 3D.
    'tween-frames-in-3d': view(2, True, [], [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 20, 1],
                               frames=(0xFFFF, 0xFFFF)) + begin(1, 0) + solid_fill(200, 0, 0) +
    square(100, 100, 900, 900, ln=0),
    # An in-between, then the keyframe itself again.
    'tween-frame-back-to-the-key': view(2, True, frames=(7, 0)) + begin(1, 1) + solid_fill(0, 0, 200) +
    solid_line(0, 20, 0, 0, 0) + square(200, 200, 1000, 1000),
    # As the fuzz target found it: three groups (one of them a zero matrix)
    # over a plane placed in 3D whose copy is sampled at points far past
    # what an int holds.
    'plane-sampled-far-off': bytes.fromhex(
        'ffff2300100000000000000000000000000000000000000000008000000000840300f00d0600000101035a0000ff0600'
        '0028000003000000ff090364006400580264004c04640000010109024c0464004c0458024c044c0400010109024c044c'
        '0458024c0464004c04000101090264004c046400580264006400ffffffffffffffffffffffffffffffffffffffffffff'
        'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff000101'),
    # As the fuzz target found it: a plane placed in 3D whose contents reach
    # across more than an int spans.
    'plane-past-the-limits': bytes.fromhex(
        'f50001163fffffff1400000000000000f7ffffff13006400000000000000000008001664000000010f6a6a6a6a6a6a6a'
        '6a01906a6a6a6a1664000000010f6a6a6a6a6a6a6a6a6a6a6a5a757a6f7241726f642e646973706c61792e5374610080'
        '016a6a6a0f0103ff0000ff06000028000003000000ff09036400640001f4640084036401010001010300002800000300'
        '0000ff0903640044726177696e6756696577000101030000ff80064000c800000300ff008009039001900120037c9001'
        'b104900100010101080541'),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'fuzz', 'shape-edges-corpus')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
