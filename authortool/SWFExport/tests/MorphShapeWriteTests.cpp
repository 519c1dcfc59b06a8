// Morph shapes written from hand-built tween data: paired style arrays,
// start edges with styles and end edges with moves only, the patched offset
// of the end edges, the four boxes, stop pairing of gradients of different
// lengths, and the tag a tween takes by version and styles.
#include <gtest/gtest.h>

#include "Geometry/Curve.h"
#include "ObjectStore/MorphShape.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "ShapeTestSupport.h"
#include "MovieTestSupport.h"
#include "mivrel/File.h"

namespace {

using namespace shapetest;
using Lines = std::vector<std::string>;

struct MorphWritten {
  CMemFile file;
  ScriptRecorder r;
  explicit MorphWritten(int version = 10) {
    r.Attach(&file);
    r.version = version;
  }
  Bytes Get() {
    r.Flush();
    return FileBytes(file);
  }
};

// A segment of straight pairs through the points (start and end positions
// side by side), with the given style indexes.
CMorphSegment* Segment(CPicMorphShape& m, std::vector<std::pair<SPOINT, SPOINT>> points, int fillStart, int fillEnd,
                       int lineStart, int lineEnd) {
  auto* s = new CMorphSegment;
  s->fillIndexStart = fillStart;
  s->fillIndexEnd = fillEnd;
  s->lineIndexStart = lineStart;
  s->lineIndexEnd = lineEnd;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    CURVE a, b;
    CurveSetLine(&points[i].first, &points[i + 1].first, &a);
    CurveSetLine(&points[i].second, &points[i + 1].second, &b);
    s->AddCurve(&a, &b);
  }
  m.segments.AddTail(s);
  return s;
}

SHAPE_FILL Gradient(int stops) {
  SHAPE_FILL g{};
  g.style = SHAPE_FILL::fillLinearGradient;
  MatrixIdentity(&g.matrix);
  g.gradCount = static_cast<uint8_t>(stops);
  for (int i = 0; i < stops; ++i) {
    g.posArray[i] = static_cast<uint8_t>(i * 10);
    g.colorArray[i].all = 0xFF000000u | static_cast<uint32_t>(i + 1);
  }
  return g;
}

// The body after the four boxes (and the flags byte of the enhanced form):
// offset, styles, start edges, end edges.
struct Body {
  uint32_t offset;
  size_t styles;  // where the style arrays start
  size_t start;   // where the start edges start
  size_t end;     // where the end edges start
};

TEST(MorphShapes, RecordsWithoutStylesWriteEmptyArraysAndMovesOnly) {
  CPicMorphShape m;
  Segment(m, {{{0, 0}, {0, 0}}, {{100, 0}, {100, 50}}}, -1, -1, -1, -1);
  Segment(m, {{{200, 0}, {200, 0}}, {{300, 0}, {300, 10}}}, -1, -1, -1, -1);
  MorphWritten w;
  SRECT a, b, c, d;
  w.r.FindMorphShapeBounds(&m, &a, &b, &c, &d);
  w.r.WriteMorphShape(&m, &a, &b, &c, &d, false);
  const Bytes bytes = w.Get();
  // Two RECTs, then the offset, then counts 0 and 0.
  size_t at = 0;
  for (int i = 0; i < 2; ++i)
    at += (5 + 4 * (bytes[at] >> 3) + 7) / 8;
  const uint32_t offset = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
  EXPECT_EQ(bytes[at + 4], 0);
  EXPECT_EQ(bytes[at + 5], 0);
  size_t used = 0;
  const Lines start = DecodeEdges(bytes.data() + at + 6, bytes.size() - at - 6, &used);
  EXPECT_EQ(start, (Lines{"hline 100,0 bits 8", "style move 200,0", "hline 100,0 bits 8", "end"}));
  EXPECT_EQ(offset, 2 + used) << "the offset counts from after itself to the end edges";
  const size_t endAt = at + 4 + offset;
  ASSERT_LT(endAt, bytes.size());
  EXPECT_EQ(bytes[endAt], 0x00) << "no fill and no line bits in the end edges";
  EXPECT_EQ(DecodeEdges(bytes.data() + endAt, bytes.size() - endAt),
            (Lines{"line 100,50 bits 8", "style move 200,0", "line 100,10 bits 8", "end"}));
}

TEST(MorphShapes, RecordsSharingAFillPairShareOneMorphFill) {
  CPicMorphShape m;
  for (uint32_t color : {0xFF0000FFu, 0xFF00FF00u, 0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu}) {
    SHAPE_FILL f = Solid(color);
    m.AddFillStyle(&f);
  }
  Segment(m, {{{0, 0}, {0, 0}}, {{100, 0}, {100, 0}}}, 2, 5, -1, -1);
  Segment(m, {{{0, 100}, {0, 100}}, {{100, 100}, {100, 100}}}, 2, 5, -1, -1);
  MorphWritten w;
  int fills = 0, lines = 0;
  w.r.WriteMorphStyles(&m, &fills, &lines, false);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(ToHex(w.Get()), "01 00 11 22 33 FF AA BB CC FF 00");
  auto* first = static_cast<CMorphSegment*>(m.segments.GetHead());
  auto* second = static_cast<CMorphSegment*>(m.segments.GetTail());
  EXPECT_EQ(first->exportStyle1, 0);
  EXPECT_EQ(second->exportStyle1, 0);
}

TEST(MorphShapes, GradientsOfDifferentLengthsRepeatTheirLastStop) {
  SHAPE_FILL three = Gradient(3), five = Gradient(5);
  MorphWritten w;
  w.r.WriteMorphShapeFill(&three, &five);
  const Bytes b = w.Get();
  // Type, two identity matrices (one byte each), the count, then 5 pairs.
  ASSERT_EQ(b.size(), 4u + 5 * 10);
  EXPECT_EQ(b[0], 0x10);
  EXPECT_EQ(b[3], 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* pair = b.data() + 4 + i * 10;
    const int s = std::min(i, 2);
    EXPECT_EQ(pair[0], s * 10);
    EXPECT_EQ(pair[3], s + 1) << "blue of the start stop";
    EXPECT_EQ(pair[5], i * 10);
    EXPECT_EQ(pair[8], i + 1) << "blue of the end stop";
  }
}

TEST(MorphShapes, EnhancedEdgeBoxesAreClippedIntoTheOuterOnes) {
  CPicMorphShape m;
  Segment(m, {{{0, 0}, {0, 0}}, {{100, 0}, {100, 0}}}, -1, -1, -1, -1);
  SRECT outer{0, 100, 0, 100}, outerEnd{0, 100, 0, 100};
  SRECT edges{-10, 200, 5, 50}, edgesEnd{0, 100, 0, 100};
  MorphWritten w;
  w.r.WriteMorphShape(&m, &outer, &outerEnd, &edges, &edgesEnd, true);
  EXPECT_EQ(edges.xmin, 0);
  EXPECT_EQ(edges.xmax, 100);
  EXPECT_EQ(edges.ymin, 5);
  EXPECT_EQ(edges.ymax, 50);
}

TEST(MorphShapes, BoundsGrowByHalfTheLineAndByAllOfItForSquareCaps) {
  for (uint8_t cap : {1, 2}) {
    CPicMorphShape m;
    SHAPE_LINE l = Line(40, 0xFF000000);
    l.capType = cap;
    const int line = m.AddLineStyle(&l);
    Segment(m, {{{0, 0}, {0, 0}}, {{100, 0}, {100, 200}}}, -1, -1, line, line);
    MorphWritten w;
    SRECT outer, outerEnd, edges, edgesEnd;
    w.r.FindMorphShapeBounds(&m, &outer, &outerEnd, &edges, &edgesEnd);
    EXPECT_EQ(edges.xmax, 100);
    EXPECT_EQ(edgesEnd.ymax, 200);
    const int grow = cap == 2 ? 40 : 20;
    EXPECT_EQ(outer.xmin, -grow);
    EXPECT_EQ(outerEnd.ymax, 200 + grow);
  }
}

TEST(MorphShapes, ATweenIsDefineMorphShape2FromVersion8WithStrokes) {
  struct Case {
    int version;
    bool stroked;
    int code;
  };
  for (const Case& c : {Case{7, true, 46}, Case{8, true, 84}, Case{8, false, 46}, Case{10, false, 46}}) {
    SCOPED_TRACE(c.version);
    movietest::MovieDocument d;
    CPicMorphShape m;
    SHAPE_FILL f = Solid(0xFFFF0000);
    const int fill = m.AddFillStyle(&f);
    SHAPE_LINE l = Line(40, 0xFF000000);
    const int line = c.stroked ? m.AddLineStyle(&l) : -1;
    Segment(m, {{{0, 0}, {0, 0}}, {{100, 0}, {200, 0}}, {{100, 100}, {200, 200}}, {{0, 0}, {0, 0}}}, fill, fill,
            line, line);
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    recorder.version = c.version;
    CMovieContext context(&d.doc);
    context.swfVersion = c.version;
    context.recorder = &recorder;
    MCharacter ch{};
    ch.source = &m;
    ch.kind = MCharacter::kMorphShape;
    EXPECT_GT(context.DefineMorphShapeCharacter(&ch), 0);
    recorder.Flush();
    const Bytes b = FileBytes(file);
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ((b[0] | (b[1] << 8)) >> 6, c.code);
  }
}

}  // namespace
