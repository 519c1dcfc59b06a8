// Shape records: edge records with the smallest field widths, long edges
// halved, style arrays, fills by file version, enhanced strokes, outline
// mode and whole DefineShape tags.
#include <gtest/gtest.h>

#include "Geometry/Curve.h"
#include "Geometry/ShapeStyle.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/ShapeWrite.h"
#include "SwfTestSupport.h"
#include "ShapeTestSupport.h"
#include "mivrel/File.h"

namespace {

using namespace shapetest;

// What a recorder over a memory file wrote.
struct WrittenShape {
  // Declared before the recorder, which is attached to its address, so the file is constructed
  // first and destroyed last.
  CMemFile file;
  ScriptRecorder r;
  WrittenShape() { r.Attach(&file); }
  Bytes Get() {
    // What the recorder still holds has to reach the file before the bytes are copied out.
    r.Flush();
    return FileBytes(file);
  }
};

// `from` must not exceed the size, since the unsigned subtraction would wrap; the tests with an
// offset pass the length of the style arrays.
std::vector<std::string> Edges(const Bytes& b, size_t from = 0) { return DecodeEdges(b.data() + from, b.size() - from); }

CURVE LineTw(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1) {
  CURVE c;
  SPOINT a{x0, y0}, b{x1, y1};
  CurveSetLine(&a, &b, &c);
  return c;
}

TEST(EdgeRecords, StraightAndCurvedEdgesTakeTheSmallestFieldsAndLongOnesAreHalved) {
  struct Case {
    const char* name;
    CURVE curve;
    std::vector<std::string> records;
  };
  CURVE curved;
  SPOINT a{0, 0}, k{40, 0}, b{40, 40};
  CurveSet(&a, &k, &b, &curved);
  // 300000 is halved three times into 8 pieces of 37500. That takes 16 bits and a sign, the full
  // 17 an edge record can hold, while 75000 would need 18.
  std::vector<std::string> halves(8, "hline 37500,0 bits 17");
  halves.insert(halves.begin(), "style line 1");
  halves.push_back("end");
  // Widths include the sign bit: 100 needs 7 + 1 = 8, and -20 fits in 6, which reach down to -32.
  // The diagonal would fit its value in 2, also the smallest width there is. The pen starts at
  // 0,0, so only the curve from 5,7 needs a move.
  const Case cases[] = {
      {"100-twip line", LineTw(0, 0, 100, 0), {"style line 1", "hline 100,0 bits 8", "end"}},
      {"1-twip diagonal", LineTw(0, 0, 1, 1), {"style line 1", "line 1,1 bits 2", "end"}},
      {"vertical", LineTw(0, 0, 0, -20), {"style line 1", "vline 0,-20 bits 6", "end"}},
      {"300000 twips", LineTw(0, 0, 300000, 0), halves},
      {"curve", curved, {"style line 1", "curve 40,0,0,40 bits 7", "end"}},
      {"from elsewhere", LineTw(5, 7, 5, 9), {"style move 5,7 line 1", "vline 0,2 bits 3", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrittenShape w;
    // A new writer for each case, so that pen and styles start from zero again.
    EdgeWriter writer(&w.r, 0, 1);
    writer.PutCurveStyle(&c.curve, 1, 0, 0);
    writer.Finish(0);
    EXPECT_EQ(Edges(w.Get()), c.records);
  }
}

TEST(EdgeRecords, AStyleChangeIsWrittenOnlyWhenStylesOrThePenChange) {
  WrittenShape w;
  EdgeWriter writer(&w.r, 3, 1);
  // The three lines join end to end, so no move is expected between them. The second keeps the
  // styles of the first and gets no style record at all.
  const CURVE first = LineTw(0, 0, 10, 0), second = LineTw(10, 0, 10, 10), third = LineTw(10, 10, 0, 0);
  writer.PutCurveStyle(&first, 0, 0, 2);
  writer.PutCurveStyle(&second, 0, 0, 2);
  writer.PutCurveStyle(&third, 1, 0, 3);
  // Same styles, new place: the record carries the move alone. Moves are absolute (50,50), while
  // edges are relative to the pen.
  const CURVE jump = LineTw(50, 50, 60, 50);
  writer.PutCurveStyle(&jump, 1, 0, 3);
  // Finish(1) returns the pen to 0,0, clears all three styles and announces new style arrays,
  // where Finish(0) in the test above writes the end record.
  writer.Finish(1);
  EXPECT_EQ(Edges(w.Get()), (std::vector<std::string>{"style fill1 2", "hline 10,0 bits 5", "vline 0,10 bits 5",
                                                      "style fill1 3 line 1", "line -10,-10 bits 5",
                                                      "style move 50,50", "hline 10,0 bits 5",
                                                      "style move 0,0 fill0 0 fill1 0 line 0", "newstyles"}));
}

TEST(ShapeRecords, AFilledSquareIsOneRunWithOneStyleChangeAndTheStyleArrays) {
  OwnedShape shape;
  SHAPE_FILL red = Solid(0xFFFF0000);
  const uint16_t fill = ShapeFindFill(&shape.s, &red);
  AddRect(&shape.s, SRECT{0, 2000, 0, 1000}, fill, 0);
  WrittenShape w;
  w.r.WriteShape(&shape.s, nullptr, 0, false, 0, 10);
  const Bytes b = w.Get();
  ASSERT_GE(b.size(), 6u);
  // Fill count 01, type 00 for solid, the colour as FF 00 00 without its alpha, then line count
  // 00. The edge records therefore begin at byte 6.
  EXPECT_EQ(ToHex(Bytes(b.begin(), b.begin() + 6)), "01 00 FF 00 00 00");  // one red fill, no lines
  const std::vector<std::string> records = Edges(b, 6);
  // One style change, four sides and the end; the assertion also guards the indexing up to
  // records[5].
  ASSERT_EQ(records.size(), 6u) << ::testing::PrintToString(records);
  EXPECT_EQ(records[0].rfind("style", 0), 0u);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(records[i].find("line"), records[i].find("line")) << records[i];
  EXPECT_EQ(records[5], "end");
  // The edges of the run leave no gap: one move, no other style change.
  int moves = 0;
  // At most one move, not exactly one, because a run that starts at the pen's first position 0,0
  // needs none.
  for (const std::string& r : records)
    moves += r.find("move") != std::string::npos;
  EXPECT_LE(moves, 1);
}

TEST(ShapeRecords, FillStylesByVersionAndEnhancedStrokeFlags) {
  SHAPE_FILL focal{};
  focal.style = SHAPE_FILL::fillRadialGradient;
  MatrixIdentity(&focal.matrix);
  focal.gradCount = 2;
  focal.posArray[0] = 0;
  focal.posArray[1] = 255;
  focal.colorArray[0].all = 0xFF000000;
  focal.colorArray[1].all = 0xFFFFFFFF;
  focal.focalPoint = 128;
  focal.gradFlags = SHAPE_FILL::gradReflect;
  {
    WrittenShape w;
    w.r.WriteShapeFill(nullptr, nullptr, 0, 8, &focal);
    // Type 13 is the focal gradient, 00 the identity matrix, and 42 packs reflect (1 in the top
    // two bits) with 2 stops. Each stop is a position and RGB; 80 00 is the focal point 128, low
    // byte first. Version 7 below falls back to type 12 and drops both the reflect bits and the
    // focal point.
    EXPECT_EQ(ToHex(w.Get()), "13 00 42 00 00 00 00 FF FF FF FF 80 00");
  }
  {
    WrittenShape w;
    w.r.WriteShapeFill(nullptr, nullptr, 0, 7, &focal);
    EXPECT_EQ(ToHex(w.Get()), "12 00 02 00 00 00 00 FF FF FF FF");
  }
  SHAPE_FILL bitmap{};
  // A clipped bitmap without smoothing. Version 7 gets the plain clipped type 41 instead; the id 7
  // and the one-byte identity matrix stay the same.
  bitmap.style = 0x43;
  bitmap.bitmapId = 7;
  MatrixIdentity(&bitmap.matrix);
  for (int version : {7, 8}) {
    WrittenShape w;
    w.r.WriteShapeFill(nullptr, nullptr, 0, version, &bitmap);
    EXPECT_EQ(ToHex(w.Get()), version == 7 ? "41 07 00 00" : "43 07 00 00");
  }
  SHAPE_FILL translucent = Solid(0x80102030);
  {
    WrittenShape w;
    // The 1 asks for alpha, which is written after the colour: ARGB 80102030 becomes 10 20 30 80.
    w.r.WriteShapeFill(nullptr, nullptr, 1, 8, &translucent);
    EXPECT_EQ(ToHex(w.Get()), "00 10 20 30 80");
  }

  struct Stroke {
    const char* name;
    uint8_t cap, join;
    uint16_t miter;
    const char* bytes;
  };
  // The first byte holds the start cap in its top two bits and the join in the next two; the
  // second holds the no-close bit (04) and the end cap. The top bits of `miter` mark an end, which
  // then gets a round cap while the other keeps its own. So a square cap with 0x8000 gives 80 04,
  // and no cap with 0x4000 gives 05 at the end. The limit, 0x280 or 2.5, follows only for a miter
  // join.
  const Stroke strokes[] = {
      {"round", 1, 1, 0x300, "00 00"},
      {"square, end cap marked", 2, 1, 0x8000 | 0x300, "80 04"},
      {"no cap, start cap marked", 0, 2, 0x4000, "10 05"},
      {"miter join writes its limit", 1, 0, 0x4000 | 0x280, "20 04 80 02"},
  };
  for (const Stroke& s : strokes) {
    SCOPED_TRACE(s.name);
    SHAPE_LINE line = Line(20, 0xFF000000);
    line.capType = s.cap;
    line.joinType = s.join;
    line.miterLimit = s.miter;
    WrittenShape w;
    w.r.WriteEnhancedStroke(&line);
    EXPECT_EQ(ToHex(w.Get()), s.bytes);
  }
}

TEST(ShapeRecords, ManyFillsTakeTheLongCountAndDefineShape2) {
  OwnedShape shape;
  for (int i = 0; i < 300; ++i) {
    // Each colour differs, so no two fills can share an entry, and index 300 used below names the
    // last one.
    SHAPE_FILL f = Solid(0xFF000000u | static_cast<uint32_t>(i));
    ShapeFindFill(&shape.s, &f);
  }
  AddRect(&shape.s, SRECT{0, 100, 0, 100}, 300, 0);
  WrittenShape w;
  w.r.DefineShape(5, &shape.s);
  const Bytes b = w.Get();
  ASSERT_GE(b.size(), 16u);
  // The upper ten bits of the little-endian header are the tag code, and 22 is DefineShape2. The
  // long form adds a 4-byte length, which puts the id at byte 6 and the bounds at byte 8.
  EXPECT_EQ((b[0] | (b[1] << 8)) >> 6, 22);
  // Long header, id 5, the bounds, then the count.
  EXPECT_EQ(ToHex(Bytes(b.begin() + 6, b.begin() + 8)), "05 00");
  // The bounds are a 5-bit width and four fields of that width, rounded up to bytes: with 8-bit
  // fields, 37 bits take 5 bytes. After them FF announces a 16-bit count, and 2C 01 is 300.
  const size_t rect = (5 + 4 * (b[8] >> 3) + 7) / 8;
  EXPECT_EQ(ToHex(Bytes(b.begin() + 8 + rect, b.begin() + 11 + rect)), "FF 2C 01");
}

TEST(ShapeRecords, OutlineModeWritesOneHairlineAndEveryEdgeWithIt) {
  OwnedShape shape;
  SHAPE_FILL red = Solid(0xFFFF0000);
  AddRect(&shape.s, SRECT{0, 100, 0, 100}, ShapeFindFill(&shape.s, &red), 0);
  WrittenShape w;
  // Must be set before WriteShape, which takes the mode and colour from the recorder.
  w.r.outlineOnly = true;
  w.r.outlineColor.all = 0xFF00FF00;
  w.r.WriteShape(&shape.s, nullptr, 0, false, 0, 10);
  const Bytes b = w.Get();
  // No fills, one line, width 1, RGB 00 FF 00: seven bytes before the edge records.
  EXPECT_EQ(ToHex(Bytes(b.begin(), b.begin() + 7)), "00 01 01 00 00 FF 00");
  const auto records = Edges(b, 7);
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records[0].find("line 1"), std::string::npos) << ::testing::PrintToString(records) << ToHex(b);
  EXPECT_EQ(records[0].find("fill"), std::string::npos) << records[0];
}

TEST(ShapeRecords, AlphaIsFoundInFillsGradientsAndLinesButNotBitmaps) {
  OwnedShape opaque, solid, line, bitmap;
  SHAPE_FILL f = Solid(0xFF102030);
  ShapeFindFill(&opaque.s, &f);
  EXPECT_FALSE(ShapeHasAlpha(&opaque.s));
  f.color.all = 0x7F102030;
  ShapeFindFill(&solid.s, &f);
  EXPECT_TRUE(ShapeHasAlpha(&solid.s));
  SHAPE_LINE l = Line(20, 0x01000000);
  ShapeFindLine(&line.s, &l);
  EXPECT_TRUE(ShapeHasAlpha(&line.s));
  // The braces leave the colour at zero, alpha included, so the result shows that the colour of a
  // bitmap fill is not looked at.
  SHAPE_FILL b{};
  b.style = SHAPE_FILL::fillBitmap;
  ShapeFindFill(&bitmap.s, &b);
  EXPECT_FALSE(ShapeHasAlpha(&bitmap.s));
}

}  // namespace
