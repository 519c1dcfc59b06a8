// Shape characters in built movies: the tag each style table takes, the
// records of a plain rectangle, shapes shared between placements and
// stacked shapes merged into one character; an export leaves the document
// as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "MovieTestSupport.h"
#include "ShapeTestSupport.h"
#include "XKS/tests/binding/XKSDocumentDump.h"

namespace movietest {
namespace {

using namespace shapetest;
using Lines = std::vector<std::string>;

// A shape object holding a filled rectangle (twips), stroked when `line` has
// a width.
CPicShape* Rect(SRECT r, uint32_t fill, SHAPE_LINE line = {}, MATRIX m = Translate(0, 0)) {
  // Styles go into the shape's own tables before the edges are added, because AddRect takes their
  // indices. SRECT lists xmin, xmax, ymin, ymax, so {0, 2000, 0, 1000} is 2000 wide and 1000 high.
  auto* s = new CPicShape(false);
  s->matrix = m;
  SHAPE_FILL f = Solid(fill);
  const uint16_t fi = ShapeFindFill(&s->shape, &f);
  // Index 0 means no line, so a default SHAPE_LINE gives a shape without any line style and the
  // plain fill cases stay free of strokes.
  const uint16_t li = line.thickness > 0 ? ShapeFindLine(&s->shape, &line) : 0;
  AddRect(&s->shape, r, fi, li);
  return s;
}

// Keeps DefineShape 1 to 4 (codes 2, 22, 32 and 83) in file order. The pointers lead into
// movie.tags, so the movie must outlive the result. Morph shapes, code 46, are left out.
std::vector<const SwfTag*> ShapeTags(const ParsedMovie& movie) {
  std::vector<const SwfTag*> out;
  for (const SwfTag& t : movie.tags)
    if (t.code == 2 || t.code == 22 || t.code == 32 || t.code == 83)
      out.push_back(&t);
  return out;
}

TEST(MovieShapes, AFillOnlyRectangleIsOneDefineShapeOfItsEdges) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {2}), 0, Rect(SRECT{0, 2000, 0, 1000}, 0xFFFF0000));
  const Bytes swf = BuildMovie(d, {scene});
  EXPECT_EQ(Describe(swf), (Lines{"shape id1", "place2 06 d1 id1", "show", "show"}));
  const ParsedMovie movie = Parse(swf);
  // The tag must be checked before the bytes are compared: DefineShape3 and later store colours as
  // RGBA, which would shift everything after the fill.
  ASSERT_EQ(movie.tags[0].code, 2);
  const Bytes& b = movie.tags[0].body;
  // id 1, RECT 0..2000 x 0..1000 in 12 bits, one red fill, no lines.
  EXPECT_EQ(ToHex(Bytes(b.begin(), b.begin() + 15)), "01 00 60 00 3E 80 00 1F 40 01 00 FF 00 00 00");
  // The 15 bytes before the records are 2 for the id, 7 for the RECT (5 + 4 * 12 = 53 bits,
  // padded), 1 fill count, 4 for the solid fill and 1 line count. What remains decodes to one
  // style record, four edges and the end.
  const Lines records = DecodeEdges(b.data() + 15, b.size() - 15);
  ASSERT_EQ(records.size(), 6u) << ::testing::PrintToString(records);
  EXPECT_EQ(records[0].rfind("style move", 0), 0u) << records[0];
  EXPECT_EQ(records[5], "end");
}

// Builds one 400 twip square per case and compares only the tag code. The cases vary the player
// version, the fill's alpha and the stroke, so the first three show the fill deciding and the last
// three the stroke.
TEST(MovieShapes, TheTagFollowsStylesPartsAndVersion) {
  SHAPE_LINE thick = Line(40, 0xFF000000);
  SHAPE_LINE translucent = Line(40, 0x80000000);
  struct Case {
    const char* name;
    int version;
    uint32_t fill;
    SHAPE_LINE line;
    int code;
  };
  const Case cases[] = {
      {"plain", 10, 0xFFFF0000, {}, 2},
      {"alpha fill", 10, 0x80FF0000, {}, 32},
      {"alpha below the alpha player", 2, 0x80FF0000, {}, 2},
      {"stroke from version 8", 8, 0xFFFF0000, thick, 83},
      {"stroke at version 7", 7, 0xFFFF0000, thick, 22},
      {"alpha stroke at version 7", 7, 0xFFFF0000, translucent, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trace is made anew for each case, before the build, so its output holds this case's
    // warnings and no earlier ones.
    RecordingTrace trace;
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.Put(d.AddLayer(scene, {1}), 0, Rect(SRECT{0, 400, 0, 400}, c.fill, c.line));
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {c.version, 1}));
    const auto shapes = ShapeTags(movie);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->code, c.code);
    // Version 2 is the one case where alpha cannot be kept: the expected tag is the opaque
    // DefineShape, and the loss has to be announced instead of passing silently.
    if (c.version == 2) {
      EXPECT_FALSE(trace.output.empty()) << "the dropped alpha is reported";
    }
  }
}

TEST(MovieShapes, EqualShapesAreDefinedOnceAndPlacedWhereEachWas) {
  // Never all on top of each other: the layers start at different frames.
  MovieDocument d;
  // The second argument of Put is a frame number, not a keyframe index: a layer of {2, 1} has its
  // second keyframe at frame 2. The three rectangles therefore appear at frames 0, 1 and 2.
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {3}), 0, Rect(SRECT{0, 400, 0, 200}, 0xFF0000FF));
  d.Put(d.AddLayer(scene, {1, 2}), 1, Rect(SRECT{1000, 1400, 600, 800}, 0xFF0000FF));
  // The same rectangle twice the size: shared too.
  d.Put(d.AddLayer(scene, {2, 1}), 2, Rect(SRECT{0, 800, 2000, 2400}, 0xFF0000FF));
  // The newest character keeps its own coordinates; the older placements
  // take the matrix that carries it onto theirs (half the size, moved).
  EXPECT_EQ(Describe(BuildMovie(d, {scene})),
            (Lines{"shape id1", "place2 06 d1 id1 at0,-1000", "show", "place2 06 d2 id1 at1000,-400", "show",
                   "place2 06 d3 id1", "show"}));

  // A stroke wider than a twip keeps a scaled copy apart.
  MovieDocument e;
  CDocumentPage* other = e.AddScene(u"Scene 1");
  e.Put(e.AddLayer(other, {2}), 0, Rect(SRECT{0, 400, 0, 200}, 0xFF0000FF, Line(20, 0xFF000000)));
  // The fill is exactly twice the first one, yet both strokes are 20 twips wide. Scaling one shape
  // onto the other would also scale its stroke, to 40 or 10, so two definitions are expected.
  e.Put(e.AddLayer(other, {1, 1}), 1, Rect(SRECT{0, 800, 1000, 1400}, 0xFF0000FF, Line(20, 0xFF000000)));
  EXPECT_EQ(Count(Describe(BuildMovie(e, {other})), "shape id"), 2);
}

// The shape keeps the second keyframe's coordinates, so the first placement is offset by 0 - 1000
// and 0 - 600. The move has flags 05, a move with a matrix and no character id; its translation is
// zero, which Describe leaves unprinted.
TEST(MovieShapes, AShapeMovedAtTheNextKeyframeIsDefinedOnceAndMoved) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {1, 1});
  d.Put(layer, 0, Rect(SRECT{0, 400, 0, 200}, 0xFF00FF00));
  d.Put(layer, 1, Rect(SRECT{1000, 1400, 600, 800}, 0xFF00FF00));
  EXPECT_EQ(Describe(BuildMovie(d, {scene})),
            (Lines{"shape id1", "place2 06 d1 id1 at-1000,-600", "show", "move 05 d1", "show"}));
}

TEST(MovieShapes, ShapesStackedAtEveryPlacementBecomeOneCharacterOfParts) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {2});
  d.Put(layer, 0, Rect(SRECT{0, 400, 0, 400}, 0xFFFF0000));
  d.Put(layer, 0, Rect(SRECT{200, 600, 200, 600}, 0xFF00FF00));
  const ParsedMovie movie = Parse(BuildMovie(d, {scene}));
  EXPECT_EQ(Describe(movie.tags), (Lines{"shape id1", "place2 06 d2 id1", "show", "show"}));
  ASSERT_EQ(ShapeTags(movie).size(), 1u);
  // Two parts need a second set of styles in the middle of the records, which DefineShape cannot
  // hold and DefineShape2 can. Both fills are opaque, so nothing calls for DefineShape3.
  EXPECT_EQ(ShapeTags(movie)[0]->code, 22);
}

// A tall stack, on one layer and across layers, becomes one character
// that keeps every part: each part's colour is in the one definition.
TEST(MovieShapes, ATallStackKeepsEveryPartInOneCharacter) {
  for (bool oneLayer : {true, false}) {
    SCOPED_TRACE(oneLayer ? "one layer" : "a layer each");
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {2});
    std::vector<uint32_t> colours;
    for (int i = 0; i < 12; ++i) {
      // Each colour differs in all three channels, from 10 40 90 for the first part to 1B 4B 9B
      // for the twelfth, so one part's bytes cannot stand in for another's.
      colours.push_back(0xFF000000u | static_cast<uint32_t>(0x10 + i) << 16 | static_cast<uint32_t>(0x40 + i) << 8 |
                        static_cast<uint32_t>(0x90 + i));
      // The first part uses the layer that already exists, so no empty layer is left in the stack.
      // The added layers also last two frames, which keeps all parts together at every placement.
      CPicLayer* target = oneLayer || i == 0 ? layer : d.AddLayer(scene, {2});
      d.Put(target, 0, Rect(SRECT{100 * i, 100 * i + 400, 50 * i, 50 * i + 400}, colours.back()));
    }
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}));
    const auto shapes = ShapeTags(movie);
    ASSERT_EQ(shapes.size(), 1u);
    const Bytes& body = shapes[0]->body;
    for (uint32_t c : colours) {
      // Opaque fills are stored as byte-aligned R, G, B, so a plain byte search finds them, even
      // in a style table that comes later in the records.
      const uint8_t rgb[3] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      EXPECT_NE(std::search(body.begin(), body.end(), rgb, rgb + 3), body.end()) << std::hex << c;
    }
  }
}

// The same two shapes are built with and without a mask relation, so a difference in the second
// tag comes from the masking alone.
TEST(MovieShapes, AMaskTakesItsStrokesIntoItsFills) {
  for (bool masking : {false, true}) {
    SCOPED_TRACE(masking);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    // Not stacked in every frame, so never one character of two parts.
    CPicLayer* content = d.AddLayer(scene, {2}, u"content");
    CPicLayer* top = d.AddLayer(scene, {1, 1}, u"top");
    if (masking) {
      top->SetClipLayer(true);
      content->AttachMask(top);
    }
    d.Put(content, 0, Rect(SRECT{0, 1000, 0, 1000}, 0xFF00FF00));
    d.Put(top, 1, Rect(SRECT{2000, 2400, 0, 400}, 0xFFFF0000, Line(40, 0xFF000000)));
    // Version 7 matters here: from version 8 a stroked shape takes tag 83, and the step from 22 to
    // 2 that shows the merged outlines would not be visible.
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {7, 1}));
    std::vector<int> codes;
    for (const SwfTag* t : ShapeTags(movie))
      codes.push_back(t->code);
    // The stroked shape is one layer of styles when its outlines are merged,
    // two (fills, then outlines) otherwise.
    EXPECT_EQ(codes, masking ? (std::vector<int>{2, 2}) : (std::vector<int>{2, 22}));
  }
}

TEST(MovieShapes, AScaleNineGridIsKeptInsideTheShapeAndCutsItFromVersion8) {
  int edges[2] = {0, 0};
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* clip = d.AddSymbol(u"Clip");
    clip->SetScale9(true);
    // The grid reaches past the 400 twip square on both sides in x but lies within it in y.
    // Clamping therefore gives 1 to 399 across, one twip inside each edge, and leaves 100 to 300
    // as it is.
    clip->GetContent()->SetScale9Rect(SRECT{-100, 1000, 100, 300});
    d.Put(d.AddLayer(clip, {1}), 0, Rect(SRECT{0, 400, 0, 400}, 0xFFFF0000));
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.Put(d.AddLayer(scene, {1}), 0, new PagePlacer(clip));
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {version, 2}));
    const auto shapes = ShapeTags(movie);
    ASSERT_EQ(shapes.size(), 1u);
    const Bytes& b = shapes[0]->body;
    // The RECT length depends on its bit count, held in the top five bits of its first byte. For
    // 400 twips that is 10 bits a field: 5 + 40 = 45 bits, so 6 bytes. The 6 bytes added below are
    // the fill count, the solid RGB fill and the line count.
    const size_t rect = (5 + 4 * (b[2] >> 3) + 7) / 8;
    const Lines records = DecodeEdges(b.data() + 2 + rect + 6, b.size() - 2 - rect - 6);
    // Slot 0 holds version 7 and slot 1 version 8, so the two builds can be compared after the
    // loop.
    edges[version - 7] = static_cast<int>(records.size());
    SRECT grid;
    if (version == 8) {
      ASSERT_TRUE(clip->GetContent()->GetClampedScale9Rect(grid));
      EXPECT_EQ(grid.xmin, 1);
      EXPECT_EQ(grid.xmax, 399);
      EXPECT_EQ(grid.ymin, 100);
      EXPECT_EQ(grid.ymax, 300);
    }
  }
  EXPECT_GT(edges[1], edges[0]) << "the grid lines cut the edges from version 8 on";
}

// The document gives the writer reasons to work on altered data: a marked stroke, two equal
// translucent squares to share, and three layers that cover the same frames. The dump is taken
// before the first build and compared after both, so a change made by either one shows.
TEST(MovieShapes, PublishingLeavesTheDocumentAsItWas) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  SHAPE_LINE marked = Line(60, 0xFF000000);
  marked.capType = 2;
  marked.miterLimit = 0x8000 | 0x300;  // an end cap mark the writer takes off
  d.Put(d.AddLayer(scene, {2}), 0, Rect(SRECT{0, 400, 0, 400}, 0xFFFF0000, marked));
  d.Put(d.AddLayer(scene, {2}), 0, Rect(SRECT{1000, 1400, 0, 400}, 0x80FF0000));
  d.Put(d.AddLayer(scene, {2}), 0, Rect(SRECT{2000, 2400, 0, 400}, 0x80FF0000));
  const std::string before = XKSDocumentDump(&d.doc);
  for (int version : {7, 10})
    BuildMovie(d, {scene}, {version, 1});
  EXPECT_EQ(XKSDocumentDump(&d.doc), before);
}

// The rectangles go into the keyframes' own shapes, not into placed objects, since the tween runs
// between the frame shapes at 0 and 4.
TEST(MovieShapes, AShapeTweenIsOneMorphCharacterWhoseRatioMovesOverItsSpan) {
  for (int version : {3, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {4, 1});
    CPicFrame* first = layer->FindFrame(0);
    SHAPE_FILL red = Solid(0xFFFF0000);
    SHAPE_FILL blue = Solid(0xFF0000FF);
    AddRect(&first->shape, SRECT{0, 1000, 0, 1000}, ShapeFindFill(&first->shape, &red), 0);
    CPicFrame* second = layer->FindFrame(4);
    AddRect(&second->shape, SRECT{0, 2000, 0, 1000}, ShapeFindFill(&second->shape, &blue), 0);
    // Only the low byte, which holds the tween kind, is replaced; the other default key mode bits
    // stay. The morph is then marked dirty because the shapes were edited directly.
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    first->SetMorphDirty();
    const Bytes swf = BuildMovie(d, {scene}, {version, 1});
    const Lines lines = Describe(swf);
    ASSERT_GE(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "tag46") << "DefineMorphShape";
    // The expected ratios come from the frame itself, so this checks that the movie follows the
    // document's easing, not particular numbers.
    auto ratio = [first](int f) { return std::to_string(first->MorphRatio(f)); };
    // Eight lines cover the four frames of the tween. The first placement has flags 06 and so no
    // ratio field; the three later ones have flags 11, a move with a ratio and neither a new
    // character nor a matrix.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 9),
              (Lines{"place2 06 d1 id1", "show", "move 11 d1 ratio" + ratio(1), "show",
                     "move 11 d1 ratio" + ratio(2), "show", "move 11 d1 ratio" + ratio(3), "show"}));
    EXPECT_EQ(Count(lines, "shape id"), 1) << "the next keyframe's own shape";
  }
}

}  // namespace
}  // namespace movietest
