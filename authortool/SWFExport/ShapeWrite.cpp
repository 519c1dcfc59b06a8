/*
 * Turns SHAPE geometry into the bit-packed records of SWF shape tags. A Define method opens the
 * tag and writes id and bounds, then WriteShape puts out the style tables and hands over to
 * WriteEdges, which walks the edges loop by loop and feeds an EdgeWriter. The writer keeps the pen
 * position and current style indexes, so a record carries just what changed since the edge before
 * it. Contours must be built and the style tables final before edges go out, because the walk
 * follows the contours and the index widths come from the table sizes. Writing stamps visit marks
 * and can replace line indexes in the shape it is given.
 */
#include "SWFExport/ShapeWrite.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/Spin.h"
#include "Geometry/ShapeLoops.h"
#include "SWFExport/SRECORD.h"

namespace shapewrite {

// Edge fields hold at most 17 signed bits.
constexpr int kMaxEdgeBits = 17;
// Line styles whose miter word carries a cap mark (bit 14 or 15).
constexpr uint16_t kCapMarks = 0xC000;

// The clamp keeps a huge 64-bit difference from wrapping to a small value, so such an edge still
// measures as too wide and gets split.
uint32_t Magnitude(int64_t v) {
  const int64_t m = v < 0 ? -v : v;
  return m > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(m);
}

// One bit more than the magnitude needs, for the sign. The floor of 2 is there because edge
// records store the width minus 2: a largest value of 100 takes 7 bits, so the field is 8 wide and
// 6 is stored.
int FieldBits(uint32_t largest) { return std::max(Recorder::CountBits(largest) + 1, 2); }

// The half-edge before it in the boundary walk.
SHAPE_EDGE_HALF* LoopPrev(SHAPE_EDGE_HALF* half) {
  if (!half->vertex)
    return nullptr;
  SHAPE_EDGE_HALF* before = ShapeEdgeHalfPrev(half);
  return before ? HalfPartner(before) : nullptr;
}

// Looks up the same line style with its cap marks cleared. PutCurveStyle treats a result of 0 as
// no plain counterpart and leaves the edge alone.
uint16_t LineWithoutMarks(SHAPE* shape, uint16_t index) {
  SHAPE_LINE line{};
  ShapeGetLine(shape, index, &line);
  line.miterLimit &= static_cast<uint16_t>(~kCapMarks);
  return ShapeFindLine(shape, &line);
}

// Same line style, lines that differ only in their cap marks counting as one.
bool SameLine(SHAPE* shape, uint16_t a, uint16_t b) {
  // The select bit shares the word with the index and must not make two equal styles differ. Index
  // 0 means no line, so it matches nothing but another 0.
  a &= styleIndexMask;
  b &= styleIndexMask;
  if (a == b)
    return true;
  if (a == 0 || b == 0)
    return false;
  SHAPE_LINE la{}, lb{};
  ShapeGetLine(shape, a, &la);
  ShapeGetLine(shape, b, &lb);
  la.miterLimit &= static_cast<uint16_t>(~kCapMarks);
  lb.miterLimit &= static_cast<uint16_t>(~kCapMarks);
  return ShapeLineEqual(&la, &lb);
}

// Compares side by side in walking direction: a half with fill 1 and partner fill 2 does not match
// one with 2 and 1, since fill0 and fill1 would have to be swapped in the output.
bool SameStyles(SHAPE* shape, SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b) {
  return (a->fill & styleIndexMask) == (b->fill & styleIndexMask) &&
         (HalfPartner(a)->fill & styleIndexMask) == (HalfPartner(b)->fill & styleIndexMask) &&
         SameLine(shape, HalfEdge(a)->line, HalfEdge(b)->line);
}

// 254 goes out as one byte; 255 and up need the 0xFF escape, so 300 becomes 0xFF followed by the
// word 300.
void PutCount(ScriptRecorder* r, int count) {
  if (count < 255) {
    r->PutByte(static_cast<unsigned char>(count));
  } else {
    r->PutByte(0xFF);
    r->PutWord(static_cast<unsigned short>(count));
  }
}

}  // namespace shapewrite

using namespace shapewrite;

// ---------------------------------------------------------------------------
// Edge records.

EdgeWriter::EdgeWriter(ScriptRecorder* r, int fillCount, int lineCount) : recorder(r) {
  outlineOnly = r->outlineOnly;
  // Index 0 stands for no style, so the field must hold 0 up to the count itself: 3 fills fit in 2
  // bits, 4 fills need 3.
  fillBits = Recorder::CountBits(static_cast<unsigned>(std::max(fillCount, 0)));
  lineBits = Recorder::CountBits(static_cast<unsigned>(std::max(lineCount, 0)));
  recorder->InitBits();
  recorder->PutBits(fillBits, 4);
  recorder->PutBits(lineBits, 4);
}

// Writes the curve from the pen to its second anchor as one or more edge records. The caller must
// have brought the pen to the curve's start, as PutCurveStyle does with a move.
void EdgeWriter::PutCurve(const CURVE* curve, signed char) {
  // An explicit stack instead of recursion: each half is written in turn.
  CURVE pending[64];
  int count = 0;
  pending[count++] = *curve;
  while (count > 0) {
    CURVE c = pending[--count];
    // Deltas are taken from the pen, not from the piece's own first anchor, so rounding in a split
    // does not add up along the path.
    const int64_t x = penX, y = penY;
    // An edge whose field needs more bits than an edge record holds goes
    // back on the stack as its two halves (while there is room).
    auto splitWhenTooWide = [&](int n) {
      // A straight run of 100000 needs 17 bits plus sign, 18 in all, and is split; each half of
      // 50000 fits in 17. That is the limit because width minus 2 must fit in 4 bits.
      if (n <= kMaxEdgeBits || count + 2 > 64)
        return false;
      CURVE first, second;
      CurveDivide(&c, 0x8000, &first, &second);
      first.anchor1 = SPOINT{static_cast<SCOORD>(x), static_cast<SCOORD>(y)};
      // The second half is pushed first so that the first half is popped, and written, before it.
      pending[count++] = second;
      pending[count++] = first;
      return true;
    };
    // A curve flat to within the tolerance of 2 is written as a straight edge and its control
    // point dropped, which takes fewer bits.
    if (CurveTestLine(&c, 2)) {
      const int64_t dx = int64_t{c.anchor2.x} - x, dy = int64_t{c.anchor2.y} - y;
      const int n = FieldBits(std::max(Magnitude(dx), Magnitude(dy)));
      if (splitWhenTooWide(n))
        continue;
      recorder->PutBits(0x3, 2);  // edge, straight
      recorder->PutBits(n - 2, 4);
      // A slanted line stores both deltas; an axis-aligned one stores a direction bit and a single
      // delta. A piece of no length comes out as a vertical line of delta 0.
      if (dx != 0 && dy != 0) {
        recorder->PutBits(1, 1);
        recorder->PutBits(static_cast<int>(dx), n);
        recorder->PutBits(static_cast<int>(dy), n);
      } else {
        recorder->PutBits(0, 1);
        const bool vertical = dx == 0;
        recorder->PutBits(vertical ? 1 : 0, 1);
        recorder->PutBits(static_cast<int>(vertical ? dy : dx), n);
      }
    } else {
      // The control point is relative to the pen, but the end anchor is relative to the control
      // point, as the curved edge record requires.
      const int64_t cx = int64_t{c.control.x} - x, cy = int64_t{c.control.y} - y;
      const int64_t ax = int64_t{c.anchor2.x} - c.control.x, ay = int64_t{c.anchor2.y} - c.control.y;
      const int n = FieldBits(std::max({Magnitude(cx), Magnitude(cy), Magnitude(ax), Magnitude(ay)}));
      if (splitWhenTooWide(n))
        continue;
      recorder->PutBits(0x2, 2);  // edge, curved
      recorder->PutBits(n - 2, 4);
      recorder->PutBits(static_cast<int>(cx), n);
      recorder->PutBits(static_cast<int>(cy), n);
      recorder->PutBits(static_cast<int>(ax), n);
      recorder->PutBits(static_cast<int>(ay), n);
    }
    penX = c.anchor2.x;
    penY = c.anchor2.y;
  }
}

// Puts a style change record before the curve when the pen has to jump or a style differs, then
// the curve itself.
void EdgeWriter::PutCurveStyle(const CURVE* curve, int line, int fill0, int fill1, signed char) {
  const bool move = curve->anchor1.x != penX || curve->anchor1.y != penY;
  bool lineFlag = line != curLine;
  const bool fill0Flag = fill0 != curFill0;
  const bool fill1Flag = fill1 != curFill1;
  // curLine may hold the plain index while the record written last named the cap-marked one. A
  // connected edge can carry on with the marked style, but after a jump the real style has to be
  // stated again.
  if (move && line != lastLine)
    lineFlag = true;
  if (move || lineFlag || fill0Flag || fill1Flag) {
    int nextLine = curLine;
    if (lineFlag) {
      lastLine = static_cast<uint16_t>(line);
      nextLine = line;
      if (shape && edge && !outlineOnly) {
        SHAPE_LINE own{};
        ShapeGetLine(shape, edge->line, &own);
        if ((edge->line & styleIndexMask) && own.miterLimit >= 0x4000) {
          const uint16_t plain = LineWithoutMarks(shape, edge->line);
          if (plain) {
            edge->line = static_cast<uint16_t>((edge->line & styleSelectBit) | plain);
            nextLine = plain;
          }
        }
      }
    }
    recorder->PutBits(0, 1);  // not an edge
    recorder->PutBits(0, 1);  // no new styles
    // The flags run line, fill1, fill0, move, while the values below follow in the opposite order:
    // move, fill0, fill1, line.
    recorder->PutBits(lineFlag ? 1 : 0, 1);
    recorder->PutBits(fill1Flag ? 1 : 0, 1);
    recorder->PutBits(fill0Flag ? 1 : 0, 1);
    recorder->PutBits(move ? 1 : 0, 1);
    if (move) {
      // A move is an absolute position, unlike the edge deltas, and its width is capped at 31
      // because it is stored in 5 bits.
      const int n = std::min(Recorder::CountBits(std::max(Magnitude(curve->anchor1.x), Magnitude(curve->anchor1.y))) + 1,
                             31);
      recorder->PutBits(n, 5);
      recorder->PutBits(curve->anchor1.x, n);
      recorder->PutBits(curve->anchor1.y, n);
      penX = curve->anchor1.x;
      penY = curve->anchor1.y;
    }
    if (fill0Flag) {
      recorder->PutBits(fill0, fillBits);
      curFill0 = fill0;
    }
    if (fill1Flag) {
      recorder->PutBits(fill1, fillBits);
      curFill1 = fill1;
    }
    if (lineFlag) {
      recorder->PutBits(lastLine, lineBits);
      curLine = nextLine;
    }
  }
  PutCurve(curve);
}

// Writes one edge in the direction of the given half: that half's fill becomes fill0 and its
// partner's fill1, so passing the other half would reverse the curve and swap the fills together.
void EdgeWriter::PutEdge(SHAPE_EDGE_HALF* half) {
  edge = HalfEdge(half);
  CURVE c;
  HalfDirectedCurve(half, &c);
  // Shape units are scaled down to twips before the placement is applied, so the matrix works on
  // twips.
  CurveShift(&c, -shapeUnitShift);
  if (matrix)
    CurveTransform(&c, matrix);
  const int fill0 = half->fill & styleIndexMask;
  const int fill1 = HalfPartner(half)->fill & styleIndexMask;
  const int line = edge->line & styleIndexMask;
  // Checked after scaling, because an edge too short to span a twip can end up with equal ends.
  if (c.anchor1 == c.anchor2)
    return;
  if (outlineOnly) {
    PutCurveStyle(&c, 1, 0, 0);
    return;
  }
  // Nothing would be drawn, so the edge is skipped; the pen stays put and the next visible edge
  // gets a move if it starts elsewhere.
  if (fill0 == 0 && fill1 == 0 && line == 0)
    return;
  PutCurveStyle(&c, line, fill0, fill1);
}

void EdgeWriter::Finish(signed char newStylesFollow) {
  recorder->PutBits(0, 1);
  if (!newStylesFollow) {
    // A non-edge record with all five flags zero is the end-of-shape mark.
    recorder->PutBits(0, 5);
  } else {
    // All five flags are set: move to 0,0 with 1-bit coordinates and every style index 0,
    // announcing new style tables that the caller writes next.
    recorder->PutBits(0x1F, 5);
    recorder->PutBits(1, 5);  // move bits
    recorder->PutBits(0, 1);
    recorder->PutBits(0, 1);
    recorder->PutBits(0, fillBits);
    recorder->PutBits(0, fillBits);
    recorder->PutBits(0, lineBits);
  }
  recorder->FlushBits();
}

// ---------------------------------------------------------------------------
// Shapes.

void ScriptRecorder::WriteEdges(SHAPE* shape, MATRIX* matrix, signed char newStylesFollow) {
  EdgeWriter writer(this, outlineOnly ? 0 : shape->nFills, outlineOnly ? 1 : shape->nLines);
  writer.matrix = matrix;
  writer.shape = shape;

  // Taking two new stamps from the shared counter makes marks of earlier walks stale without
  // clearing them. One stamp means seen on the way back, the other written.
  shapeTime += 2;
  const int32_t visited = shapeTime - 1;
  const int32_t written = shapeTime;
  // The mark sits on half 0 whichever half is asked about, so an edge lying in two loops is
  // written once.
  auto mark = [](SHAPE_EDGE_HALF* h) -> int32_t& { return HalfEdge(h)->half[0].visit; };
  // Where the search for a half-edge not yet written resumes in each loop:
  // everything before it is written already.
  std::unordered_map<SHAPE_CONTOUR*, SHAPE_EDGE_HALF*> resume;

  auto nextUnwritten = [&](SHAPE_EDGE_HALF* from) -> SHAPE_EDGE_HALF* {
    SHAPE_CONTOUR* contour = from->contour;
    if (!contour || !contour->firstHalf)
      return nullptr;
    auto [it, added] = resume.try_emplace(contour, contour->firstHalf);
    SHAPE_EDGE_HALF* h = it->second;
    if (!h)
      return nullptr;
    // The budget ends the search even if the loop does not lead back to its first half.
    int64_t budget = int64_t{std::max(contour->nHalves, contour->loopLength)} + 2;
    bool moved = false;
    while (h && budget-- > 0) {
      // Back at the first half the search can stop, since everything before the resume point is
      // already written.
      if (moved && h == contour->firstHalf)
        break;
      if (mark(h) != written) {
        it->second = h;
        return h;
      }
      h = ShapeLoopNext(h);
      moved = true;
    }
    // Null marks the loop as finished, so later calls return at once.
    it->second = nullptr;
    return nullptr;
  };

  QTREE_ITER iter;
  QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    if (e->half[0].visit == written)
      continue;
    // Back along the loop while the run keeps its styles ...
    SHAPE_EDGE_HALF* start = &e->half[0];
    e->half[0].visit = visited;
    if (start->contour) {
      // Starting at the head of a run saves style records. In a loop of edges 0 to 5 where 4, 5,
      // 0, 1 share a style and 2, 3 another, meeting 0 first backs up to 4 and needs two style
      // changes instead of three.
      for (;;) {
        SHAPE_EDGE_HALF* prev = LoopPrev(start);
        if (!prev || prev->contour != start->contour)
          break;
        const int32_t m = mark(prev);
        // Meeting a visited edge means the walk has gone right round a loop of uniform style.
        if (m == visited || m == written || !SameStyles(shape, prev, start))
          break;
        mark(prev) = visited;
        start = prev;
      }
    }
    // ... then forward from there, jumping to what is left of the loop.
    for (SHAPE_EDGE_HALF* h = start; h;) {
      mark(h) = written;
      writer.PutEdge(h);
      Spin();
      if (!h->contour)
        break;
      SHAPE_EDGE_HALF* next = ShapeLoopNext(h);
      if (!next || next->contour != h->contour || mark(next) == written)
        next = nextUnwritten(h);
      h = next;
    }
  }
  writer.Finish(newStylesFollow);
}

void ScriptRecorder::WriteShapeFill(SHAPE*, MATRIX* matrix, signed char withAlpha, int fileVersion, SHAPE_FILL* fill) {
  uint8_t type = fill->style;
  if (type & SHAPE_FILL::fillFancyBit)
    type = SHAPE_FILL::fillSolid;  // the hatched and wavy fills show their colour
  // Type 0x13 is the focal radial gradient, known from version 8 on; for older files the focal
  // point is dropped and a plain radial gradient written.
  if (type == SHAPE_FILL::fillRadialGradient && fill->focalPoint != 0 && fileVersion >= 8)
    type = 0x13;
  // Clearing this bit turns the unsmoothed bitmap types into their ordinary ones, 0x43 into 0x41,
  // as older files do not have them.
  if ((type & SHAPE_FILL::fillBitmapBit) && fileVersion < 8)
    type &= static_cast<uint8_t>(~0x02);
  PutByte(type);
  auto fillMatrix = [&]() {
    // The placement is combined into a local copy, so the shape's own fill matrix stays as it was.
    MATRIX m = fill->matrix;
    if (matrix)
      MatrixConcat(&fill->matrix, matrix, &m);
    PutMatrix(&m);
  };
  if (type & SHAPE_FILL::fillGradientBit) {
    fillMatrix();
    const int count = std::min<int>(fill->gradCount, SHAPE_FILL::maxGradient);
    uint8_t head = static_cast<uint8_t>(count);
    if (fileVersion >= 8)
      head |= static_cast<uint8_t>((fill->gradFlags & 0x0F) << 4);
    PutByte(head);
    for (int i = 0; i < count; ++i) {
      PutByte(fill->posArray[i]);
      PutColor(fill->colorArray[i], withAlpha);
    }
    if (type == 0x13)
      PutWord(static_cast<unsigned short>(fill->focalPoint));
  } else if (type & SHAPE_FILL::fillBitmapBit) {
    PutWord(fill->bitmapId);
    fillMatrix();
  } else {
    PutColor(fill->color, withAlpha);
  }
}

// Writes the two flag bytes of an enhanced stroke and, for miter joins, the limit. Cap type 0,
// join type 0, a solid fill and zero flags give 0x60 and 0x01; with mark 0x4000 set they become
// 0x20 and 0x05.
void ScriptRecorder::WriteEnhancedStroke(SHAPE_LINE* line) {
  const uint8_t flags = ConvertLineParameterToFlag(line);
  int startCap = line->capType == 0 ? 1 : line->capType == 1 ? 0 : 2;
  const int join = line->joinType == 0 ? 2 : line->joinType == 1 ? 0 : 1;
  const bool hasFill = line->fill.style != SHAPE_FILL::fillSolid;
  // Copied before the marks are looked at, so a start mark rounds the start cap alone.
  int endCap = startCap;
  bool noClose = false;
  if (line->miterLimit & 0x4000) {
    startCap = 0;
    noClose = true;
  }
  if (line->miterLimit & 0x8000) {
    endCap = 0;
    noClose = true;
  }
  PutByte(static_cast<unsigned char>((startCap << 6) | (join << 4) | (hasFill ? 0x08 : 0) | (flags & 0x07)));
  PutByte(static_cast<unsigned char>((noClose ? 0x04 : 0) | endCap));
  // The cap marks share this word with the limit and must be masked out.
  if (join == 2)
    PutWord(static_cast<unsigned short>(line->miterLimit & SHAPE_LINE::miterLimitMask));
}

// Writes style tables and edges into an open tag. The flags passed must suit that tag: withAlpha
// and enhancedStrokes change the record layout. The shape can be altered, so pass a copy if it
// must survive unchanged.
void ScriptRecorder::WriteShape(SHAPE* shape, MATRIX* matrix, signed char newStylesFollow, bool enhancedStrokes,
                                signed char withAlpha, int fileVersion) {
  ShapeBuildContours(shape);
  if (outlineOnly) {
    PutByte(0);
    PutByte(1);
    PutWord(1);
    PutColor(outlineColor, 0);
  } else {
    // Done before the counts are written, and followed by a second contour build, so that tables
    // and edge walk both see the shape with its caps added.
    if (HasMultipleJoinPoint(shape)) {
      AddMultipleJoinCap(shape);
      ShapeBuildContours(shape);
    }
    PutCount(this, shape->nFills);
    for (int i = 0; i < shape->nFills; ++i)
      WriteShapeFill(shape, matrix, withAlpha, fileVersion, &shape->fills[i]);
    PutCount(this, shape->nLines);
    for (int i = 0; i < shape->nLines; ++i) {
      SHAPE_LINE* line = &shape->lines[i];
      PutWord(static_cast<unsigned short>(line->thickness));
      if (enhancedStrokes) {
        WriteEnhancedStroke(line);
        if (line->fill.style != SHAPE_FILL::fillSolid)
          WriteShapeFill(shape, matrix, withAlpha, fileVersion, &line->fill);
        else
          PutColor(line->fill.color, withAlpha);
      } else {
        SRGB color = line->fill.color;
        // The simple line style has room for one colour, so a gradient or bitmap stroke falls back
        // to the fixed value 0xFF000000.
        if (line->fill.style != SHAPE_FILL::fillSolid)
          color.all = 0xFF000000u;
        PutColor(color, withAlpha);
      }
    }
  }
  WriteEdges(shape, matrix, newStylesFollow);
}

// Tells whether a style colour is less than opaque. Bitmap fills do not count, and for gradient
// fills the stops that WriteShapeFill would write are checked.
bool ShapeHasAlpha(SHAPE* shape) {
  auto fillHasAlpha = [](const SHAPE_FILL& f) {
    if (f.style & SHAPE_FILL::fillBitmapBit)
      return false;
    if (f.style & SHAPE_FILL::fillGradientBit) {
      for (int i = 0; i < std::min<int>(f.gradCount, SHAPE_FILL::maxGradient); ++i)
        if (f.colorArray[i].rgb.alpha != 255)
          return true;
      return false;
    }
    return f.color.rgb.alpha != 255;
  };
  for (int i = 0; i < shape->nFills; ++i)
    if (fillHasAlpha(shape->fills[i]))
      return true;
  for (int i = 0; i < shape->nLines; ++i)
    if (shape->lines[i].fill.color.rgb.alpha != 255)
      return true;
  return false;
}

namespace {

// One straight side of a rectangle (twips), the fill on its inside (half 1
// running clockwise).
void AddRectSide(SHAPE* shape, SPOINT a, SPOINT b, uint16_t fill) {
  CURVE c;
  CurveSetLine(&a, &b, &c);
  // The corners come in twips, while shapes store finer units; PutEdge undoes this shift.
  CurveShift(&c, shapeUnitShift);
  SHAPE_EDGE* e = nullptr;
  if (ShapeEdgeCreate(&c, &e) != 0 || !e)
    return;
  e->half[0].fill = 0;
  e->half[1].fill = fill;
  ShapeMergeEdge(shape, e, 0, 3);
}

}  // namespace

// Defines a rectangle the size of a bitmap, given in pixels, and filled with it, using a temporary
// shape that is freed once the tag is finished.
void ScriptRecorder::DefineBitmapRectShape(unsigned short id, unsigned short bitmapId, int32_t width,
                                           int32_t height, bool smoothing, int version) {
  constexpr int32_t kTwips = 20;
  const SRECT frame{0, width * kTwips, 0, height * kTwips};
  SHAPE shape;
  ShapeInit(&shape, nullptr);
  SHAPE_FILL fill{};
  fill.style = smoothing ? 0x41 : 0x43;
  MatrixIdentity(&fill.matrix);
  // A 16.16 scale of 20 makes one bitmap pixel cover 20 twips, so a 10-pixel-wide image fills the
  // 200-twip frame exactly.
  fill.matrix.a = fill.matrix.d = kTwips << 16;
  fill.bitmapId = bitmapId;
  const uint16_t f = ShapeFindFill(&shape, &fill);
  const SPOINT tl{0, 0}, tr{width * kTwips, 0}, br{width * kTwips, height * kTwips}, bl{0, height * kTwips};
  AddRectSide(&shape, tl, tr, f);
  AddRectSide(&shape, tr, br, f);
  AddRectSide(&shape, br, bl, f);
  AddRectSide(&shape, bl, tl, f);
  ShapeSimplify(&shape);
  StartTag(2, 1);
  PutWord(id);
  PutRect(&frame);
  WriteShape(&shape, nullptr, 0, false, 0, version);
  FinishTag();
  ShapeFree(&shape);
}

// Tag 2 has single-byte style counts, so 255 or more fills or lines call for tag 22, matching the
// point where PutCount switches to its long form.
void ScriptRecorder::DefineShape(unsigned short id, SHAPE* shape) {
  StartTag(shape->nFills > 254 || shape->nLines > 254 ? 22 : 2, 1);
  PutWord(id);
  SRECT bounds;
  ShapeBounds(shape, 0, nullptr, &bounds);
  RectShift(&bounds, -shapeUnitShift);
  // An empty shape gets a zero rectangle rather than whatever inverted or unset bounds come back.
  if (RectIsEmpty(&bounds))
    bounds = SRECT{0, 0, 0, 0};
  PutRect(&bounds);
  // These tags store colours without alpha and have simple line styles; version 7 keeps the fill
  // types that start with version 8 out of the output.
  WriteShape(shape, nullptr, 0, false, 0, 7);
  FinishTag();
}
