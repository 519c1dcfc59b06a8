// The edge records of a SWF shape: style changes, straight and curved edges
// and the end of the shape, packed with the smallest field widths.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class ScriptRecorder;
struct SHAPE;
struct SHAPE_EDGE;
struct SHAPE_EDGE_HALF;

class EdgeWriter {
 public:
  // Starts a bit run with NumFillBits and NumLineBits for the counts.
  EdgeWriter(ScriptRecorder* recorder, int fillCount, int lineCount);

  // A style change record when the styles or the pen change, then the curve
  // (twips).
  void PutCurveStyle(const CURVE* curve, int line, int fill0, int fill1, signed char unused = 0);
  // The edge record(s) of one curve from the pen; curves whose deltas need
  // more than 17 bits are halved until they fit.
  void PutCurve(const CURVE* curve, signed char unused = 0);
  // One edge of `shape` in the direction of the half-edge.
  void PutEdge(SHAPE_EDGE_HALF* half);
  // Ends the edge list (or, with newStylesFollow, opens the next layer's
  // styles) and pads to a byte.
  void Finish(signed char newStylesFollow);

  ScriptRecorder* recorder;
  MATRIX* matrix = nullptr;
  int32_t fillBits = 0;
  int32_t lineBits = 0;
  int32_t curLine = 0;
  int32_t curFill0 = 0;
  int32_t curFill1 = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  SHAPE* shape = nullptr;
  SHAPE_EDGE* edge = nullptr;
  uint16_t lastLine = 0;
  bool outlineOnly = false;
};

// Whether any colour of the shape is not opaque (bitmap fills never count).
bool ShapeHasAlpha(SHAPE* shape);
