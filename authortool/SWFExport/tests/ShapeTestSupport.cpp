/*
 * Builds small shapes for the tests and turns written edge records back into text. AddRect draws
 * its sides with AddEdge; AddEdge and AddCurve both scale the points, create an edge, set its
 * styles and merge it into the shape. On the way back DecodeEdges pulls fields through one
 * BitReader, whose position and overrun flag carry over from record to record, so the reads must
 * keep the order of the format.
 */
#include "ShapeTestSupport.h"

#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"

namespace shapetest {

OwnedShape::OwnedShape() { ShapeInit(&s, nullptr); }
OwnedShape::~OwnedShape() { ShapeFree(&s); }

SHAPE_FILL Solid(uint32_t argb) {
  SHAPE_FILL f{};
  f.style = SHAPE_FILL::fillSolid;
  f.color.all = argb;
  MatrixIdentity(&f.matrix);
  return f;
}

SHAPE_LINE Line(int width, uint32_t argb) {
  SHAPE_LINE l{};
  ShapeEmptyLine(&l);
  l.thickness = static_cast<int16_t>(width);
  l.fill = Solid(argb);
  return l;
}

void AddCurve(SHAPE* shape, SPOINT a, SPOINT control, SPOINT b, uint16_t line, uint16_t fill0, uint16_t fill1) {
  CURVE c;
  CurveSet(&a, &control, &b, &c);
  CurveShift(&c, shapeUnitShift);
  SHAPE_EDGE* e = nullptr;
  ShapeEdgeCreate(&c, &e);
  e->line = line;
  e->half[0].fill = fill0;
  e->half[1].fill = fill1;
  ShapeMergeEdge(shape, e, 0, 3);
}

void AddEdge(SHAPE* shape, SPOINT a, SPOINT b, uint16_t line, uint16_t fill0, uint16_t fill1) {
  CURVE c;
  CurveSetLine(&a, &b, &c);
  CurveShift(&c, shapeUnitShift);
  SHAPE_EDGE* e = nullptr;
  ShapeEdgeCreate(&c, &e);
  e->line = line;
  e->half[0].fill = fill0;
  e->half[1].fill = fill1;
  ShapeMergeEdge(shape, e, 0, 3);
}

void AddRect(SHAPE* shape, SRECT r, uint16_t fill, uint16_t line) {
  // Running right along the top, the inside is on the side of half 1.
  AddEdge(shape, {r.xmin, r.ymin}, {r.xmax, r.ymin}, line, 0, fill);
  // Each side starts where the last one ended, so half 1 keeps facing inside; a side drawn the
  // other way would need its two fills swapped.
  AddEdge(shape, {r.xmax, r.ymin}, {r.xmax, r.ymax}, line, 0, fill);
  AddEdge(shape, {r.xmax, r.ymax}, {r.xmin, r.ymax}, line, 0, fill);
  AddEdge(shape, {r.xmin, r.ymax}, {r.xmin, r.ymin}, line, 0, fill);
}

uint32_t BitReader::U(int bits) {
  uint32_t v = 0;
  for (int i = 0; i < bits; ++i) {
    // Tested before each bit, so a read past the end returns just the bits gathered so far, not
    // shifted up to the full width.
    if (byte >= n) {
      overrun = true;
      return v;
    }
    // Bits leave each byte from the top down: with 0x50, U(1) gives 0 and a following U(4) gives
    // 1010, which is 10.
    v = (v << 1) | ((p[byte] >> (7 - bit)) & 1);
    if (++bit == 8) {
      bit = 0;
      ++byte;
    }
  }
  return v;
}

int32_t BitReader::S(int bits) {
  // With no bits the shift below would be by -1, which is undefined.
  if (bits == 0)
    return 0;
  const uint32_t v = U(bits);
  const uint32_t sign = 1u << (bits - 1);
  // Extends the sign: with 5 bits, 10110 (22) becomes 6, and 6 - 16 gives -10.
  return static_cast<int32_t>((v ^ sign) - sign);
}

std::vector<std::string> DecodeEdges(const uint8_t* data, size_t size, size_t* used) {
  std::vector<std::string> out;
  BitReader r(data, size);
  int fillBits = static_cast<int>(r.U(4));
  int lineBits = static_cast<int>(r.U(4));
  while (!r.Overrun()) {
    if (r.U(1)) {
      const bool straight = r.U(1) != 0;
      // The field holds the width less 2, so widths run from 2 to 17.
      const int bits = static_cast<int>(r.U(4)) + 2;
      std::string line;
      if (straight) {
        if (r.U(1)) {
          // Declarators are evaluated left to right, so dx is read before dy; function arguments
          // would give no such order.
          const int dx = r.S(bits), dy = r.S(bits);
          line = "line " + std::to_string(dx) + "," + std::to_string(dy);
        } else if (r.U(1)) {
          line = "vline 0," + std::to_string(r.S(bits));
        } else {
          line = "hline " + std::to_string(r.S(bits)) + ",0";
        }
      } else {
        const int cx = r.S(bits), cy = r.S(bits), ax = r.S(bits), ay = r.S(bits);
        line = "curve " + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(ax) + "," +
               std::to_string(ay);
      }
      out.push_back(line + " bits " + std::to_string(bits));
      continue;
    }
    const uint32_t flags = r.U(5);
    if (flags == 0) {
      out.push_back("end");
      break;
    }
    std::string line = "style";
    if (flags & 0x01) {
      const int bits = static_cast<int>(r.U(5));
      const int x = r.S(bits), y = r.S(bits);
      line += " move " + std::to_string(x) + "," + std::to_string(y);
    }
    if (flags & 0x02)
      line += " fill0 " + std::to_string(r.U(fillBits));
    if (flags & 0x04)
      line += " fill1 " + std::to_string(r.U(fillBits));
    if (flags & 0x08)
      line += " line " + std::to_string(r.U(lineBits));
    // New style arrays come next and bring their own index widths, which are not decoded here, so
    // reading stops.
    if (flags & 0x10) {
      out.push_back(line);
      out.push_back("newstyles");
      break;
    }
    out.push_back(line);
  }
  // A byte used in part counts as a whole one in *used.
  r.Align();
  if (used)
    *used = r.Byte();
  return out;
}

}  // namespace shapetest
