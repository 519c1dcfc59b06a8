// Helpers of the shape tests: shapes built edge by edge in twips, the edge
// records of a written shape decoded back into readable lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Geometry/Shape.h"
#include "SwfTestSupport.h"

namespace shapetest {

// A shape record that frees itself.
struct OwnedShape {
  OwnedShape();
  ~OwnedShape();
  OwnedShape(const OwnedShape&) = delete;
  OwnedShape& operator=(const OwnedShape&) = delete;
  SHAPE s;
};

SHAPE_FILL Solid(uint32_t argb);
SHAPE_LINE Line(int width, uint32_t argb);

// An edge in twips (a curve when the control point is given), merged into
// the shape with the styles (indexes of the shape's tables).
void AddEdge(SHAPE* shape, SPOINT a, SPOINT b, uint16_t line, uint16_t fill0, uint16_t fill1);
void AddCurve(SHAPE* shape, SPOINT a, SPOINT control, SPOINT b, uint16_t line, uint16_t fill0, uint16_t fill1);
// An axis-aligned rectangle (twips) filled with `fill` (index) and stroked
// with `line` (index, 0 none).
void AddRect(SHAPE* shape, SRECT r, uint16_t fill, uint16_t line);

// Reads bit-packed records from bytes.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : p(data), n(size) {}
  uint32_t U(int bits);
  int32_t S(int bits);
  void Align() { bit = 0 == bit ? 0 : (++byte, 0); }
  size_t Byte() const { return byte; }
  bool Overrun() const { return overrun; }

 private:
  const uint8_t* p;
  size_t n;
  size_t byte = 0;
  int bit = 0;
  bool overrun = false;
};

// The edge records from the NumFillBits/NumLineBits byte on, one line each:
// "style move 10,20 fill0 1 fill1 0 line 2" (only what the record sets),
// "line 100,0 bits 8", "vline 0,20 bits 7", "hline 20,0 bits 7",
// "curve 10,0,10,10 bits 6", "newstyles", "end". *used receives the bytes read.
std::vector<std::string> DecodeEdges(const uint8_t* data, size_t size, size_t* used = nullptr);

}  // namespace shapetest
