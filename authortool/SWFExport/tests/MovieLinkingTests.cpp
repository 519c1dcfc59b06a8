// Which placements of consecutive frames are one display object, the depths
// they get, and masks.
#include <gtest/gtest.h>

#include "MovieTestSupport.h"
#include "ObjectStore/Connection.h"
#include "SWFExport/SRECORD.h"
#include "mivrel/File.h"

#include <set>

namespace movietest {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> Repeat(const std::string& line, int times) { return Lines(static_cast<size_t>(times), line); }

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MovieLinking, OneObjectOnOneLayerIsPlacedOnceAndMovedOrLeftAlone) {
  for (bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "still");
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {50});
    d.Put(layer, 0, new Placed([moving](int f) { return Placed::At{Translate(moving ? 20 * f : 0, 0), {}}; }));
    const Lines lines = Describe(BuildMovie(d, {scene}));
    EXPECT_EQ(Count(lines, "place2 06 d1 id1"), 1);
    EXPECT_EQ(Count(lines, "move 05 d1"), moving ? 49 : 0);
    EXPECT_EQ(Count(lines, "show"), 50);
    EXPECT_EQ(Count(lines, "remove"), 0);
    EXPECT_EQ(lines.size(), moving ? 1u + 1 + 49 + 50 : 1u + 1 + 50);
  }
}

// Names decide whether two placements of a clip are one display object from
// version 6 on; a name given later keeps the link only below ActionScript 3.
// (A clip: shapes at one depth are joined again when the frames are written.)
TEST(MovieLinking, NamesAcrossFrames) {
  const Lines clip = {"shape id1", "sprite id2 frames1", "  place2 06 d1 id1", "  show"};
  const struct Case {
    const char* what;
    int version;
    int actionScript;
    std::optional<std::u16string> first;
    std::optional<std::u16string> second;
    Lines expected;
  } cases[] = {
      {"a then b", 10, 2, u"a", u"b",
       {"place2 26 d1 id2 name=a", "show", "remove2 d1", "place2 36 d1 id2 ratio1 name=b", "show"}},
      {"unnamed then named, ActionScript 2", 10, 2, std::nullopt, u"b", {"place2 06 d1 id2", "show", "show"}},
      {"unnamed then named, ActionScript 3", 10, 3, std::nullopt, u"b",
       {"place2 06 d1 id2", "show", "remove2 d1", "place2 36 d1 id2 ratio1 name=b", "show"}},
      {"named then unnamed", 10, 3, u"a", std::nullopt, {"place2 26 d1 id2 name=a", "show", "show"}},
      // Names are not compared, and (but on movie clip instances) not written.
      {"a then b at version 5", 5, 1, u"a", u"b", {"place2 06 d1 id2", "show", "show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieDocument d;
    CDocumentPage* symbol = d.AddSymbol(u"Clip");
    d.Put(d.AddLayer(symbol, {1}), 0, Still());
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.Put(d.AddLayer(scene, {2}), 0,
          new PagePlacer(symbol, Translate(0, 0), [&c](int f) { return f == 0 ? c.first : c.second; }));
    // ActionScript 3 movies begin with their scene and frame label tag.
    const Lines scenes = c.actionScript >= 3 ? Lines{"tag86"} : Lines{};
    EXPECT_EQ(Describe(BuildMovie(d, {scene}, {c.version, c.actionScript})), Join({scenes, clip, c.expected}));
  }
}

// Depths are chosen for all frames at once: an object keeps its depth for
// its whole life, so one added below it later pushes it up from the start.
TEST(MovieLinking, AnObjectAddedBelowLaterTakesTheLowerDepthInEveryFrame) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* bottom = d.AddLayer(scene, {1, 1}, u"Y");
  CPicLayer* top = d.AddLayer(scene, {2}, u"X");
  d.Put(top, 0, Still());
  d.Put(bottom, 1, Still());
  EXPECT_EQ(Describe(BuildMovie(d, {scene})),
            (Lines{"shape id1", "place2 06 d2 id1", "show", "shape id2", "place2 06 d1 id2", "show"}));
}

// A clip whose body uses depths 1 to 4 takes 5 depths in its parent.
TEST(MovieLinking, AClipTakesAsManyDepthsAsItsBodyUses) {
  MovieDocument d;
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  for (int i = 0; i < 4; ++i)
    d.Put(d.AddLayer(clip, {1}), 0, Still());
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {1}), 0, new PagePlacer(clip));
  d.Put(d.AddLayer(scene, {1}), 0, Still());
  const Lines lines = Describe(BuildMovie(d, {scene}));
  EXPECT_EQ(lines, (Lines{"shape id1", "shape id2", "shape id3", "shape id4", "sprite id5 frames1",
                          "  place2 06 d1 id1", "  place2 06 d2 id2", "  place2 06 d3 id3", "  place2 06 d4 id4",
                          "  show", "place2 06 d1 id5", "shape id6", "place2 06 d6 id6", "show"}));
}

// Script-class components that share one clip take three depths each: the
// component itself at its depth and at its depth + 2, everything above it
// three depths higher.
TEST(MovieLinking, ScriptClassComponentsShiftTheDepthsAboveThem) {
  ObjectsDouble objects;
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  const char kinds[] = "OOSOOOSOO";
  for (char kind : std::string(kinds)) {
    CPicLayer* layer = d.AddLayer(scene, {1});
    if (kind == 'S')
      d.Put(layer, 0, new ScriptObject);
    else
      d.Put(layer, 0, Still());
  }
  const Lines lines = Describe(BuildMovie(d, {scene}));
  Lines depths;
  for (const std::string& line : lines)
    if (line.rfind("place2", 0) == 0)
      depths.push_back(line.substr(0, line.find(" id")));
  EXPECT_EQ(depths, (Lines{"place2 06 d1", "place2 06 d2", "place2 02 d3", "place2 02 d5", "place2 06 d7",
                           "place2 06 d8", "place2 06 d9", "place2 02 d10", "place2 02 d12", "place2 06 d14",
                           "place2 06 d15"}));
  EXPECT_EQ(Count(lines, "sprite"), 1) << "all share one empty clip";
}

TEST(MovieLinking, DepthOffsetTableOfScriptClassComponents) {
  // Components at raw depths 3 and 7; ordinary placements read the table.
  std::vector<uint16_t> table{0, 0, 3, 3, 3, 3, 6};
  MCharacter shape{};
  MCharacter component{};
  component.kind = MCharacter::kSharedScriptClip;
  const struct {
    int raw;
    MCharacter* character;
    int adjusted;
  } cases[] = {{2, &shape, 2}, {5, &shape, 8}, {9, &shape, 15}, {6, &shape, 9}, {3, &component, 3}, {10, &component, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    MObject p{};
    p.depth = static_cast<uint16_t>(c.raw);
    p.character = c.character;
    EXPECT_EQ(p.GetAdjustedDepth(table, false), c.adjusted);
    EXPECT_EQ(p.GetAdjustedDepth(table, true), c.raw);
    EXPECT_EQ(p.GetAdjustedDepth({}, false), c.raw);
  }
}

TEST(MovieLinking, ScenesFollowEachOther) {
  MovieDocument d;
  CDocumentPage* first = d.AddScene(u"Scene 1");
  CDocumentPage* second = d.AddScene(u"Scene 2");
  d.Put(d.AddLayer(first, {20}), 0, Still());
  d.Put(d.AddLayer(second, {10}), 0, Still(SRECT{0, 50, 0, 50}));
  const Lines lines = Describe(BuildMovie(d, {first, second}));
  EXPECT_EQ(Count(lines, "show"), 30);
  // The second scene's shape at the same depth replaces the first in place.
  EXPECT_EQ(Join({{"shape id1", "place2 06 d1 id1"}, Repeat("show", 20), {"shape id2", "move 03 d1 id2"},
                  Repeat("show", 10)}),
            lines);
}

// A deep stack of objects in one frame: the depth propagation needs no stack
// of its own.
TEST(MovieLinking, TenThousandStackedPlacements) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {2});
  auto* shared = Still();
  d.Put(layer, 0, shared);
  CPicFrame* key = layer->FindFrame(0);
  for (int i = 1; i < 10000; ++i)
    key->AddChild(new Placed([](int) { return Placed::At{Translate(0, 0), {}}; }));
  const Lines lines = Describe(BuildMovie(d, {scene}));
  EXPECT_EQ(Count(lines, "place2"), 10000);
  EXPECT_EQ(lines[lines.size() - 3], "place2 06 d10000 id10000");
}

TEST(MovieLinking, OnlyTheFirstObjectOfAMaskLayerMasks) {
  for (bool emptyMasked : {false, true}) {
    SCOPED_TRACE(emptyMasked ? "empty masked layer" : "masked content");
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* masked = d.AddLayer(scene, {1}, u"masked");
    CPicLayer* mask = d.AddLayer(scene, {1}, u"mask");
    mask->SetClipLayer(true);
    masked->AttachMask(mask);
    d.Put(mask, 0, Still());
    d.Put(mask, 0, Still(SRECT{0, 400, 0, 400}));
    if (!emptyMasked)
      d.Put(masked, 0, Still(SRECT{0, 10, 0, 10}));
    const Lines expected = emptyMasked ? Lines{"shape id1", "place2 46 d1 id1 clip2", "show"}
                                       : Lines{"shape id1", "place2 46 d1 id1 clip3", "shape id2", "place2 06 d2 id2",
                                               "show"};
    EXPECT_EQ(Describe(BuildMovie(d, {scene})), expected);
  }
}

// More masks open at once than the clip stack holds: the deeper ones are
// ignored and their content shows unmasked.
TEST(MovieLinking, FortyNestedMasksKeepToTheClipStack) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {1}), 0, new NestedMasks(40));
  const Lines lines = Describe(BuildMovie(d, {scene}));
  EXPECT_EQ(Count(lines, "place2 46"), CMovieBuilder::kClipStackSize);
  EXPECT_EQ(Count(lines, "place2 06"), 1) << "the innermost content";
  EXPECT_EQ(Count(lines, "place2 46 d1 id1 clip65"), 1) << "the outermost mask clips everything";
  EXPECT_EQ(Count(lines, "place2 46 d32 id32 clip34"), 1) << "the innermost mask clips the content";
  EXPECT_EQ(Count(lines, "place2 06 d33"), 1);
}

// Masks linked across frames move; a mask that ends is removed with its
// content, and the end marker is never written.
TEST(MovieLinking, AMaskAndItsContentMoveTogether) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* masked = d.AddLayer(scene, {2}, u"masked");
  CPicLayer* mask = d.AddLayer(scene, {2}, u"mask");
  mask->SetClipLayer(true);
  masked->AttachMask(mask);
  d.Put(mask, 0, new Placed([](int f) { return Placed::At{Translate(100 * f, 0), {}}; }));
  d.Put(masked, 0, Still(SRECT{0, 10, 0, 10}));
  EXPECT_EQ(Describe(BuildMovie(d, {scene})), (Lines{"shape id1", "place2 46 d1 id1 clip3", "shape id2",
                                                     "place2 06 d2 id2", "show", "move 05 d1 at100,0", "show"}));
}

// A placed object that can start and take connections.
class Connected : public Placed {
 public:
  explicit Connected(bool drawn) : Placed(drawn ? Script{} : Script([](int) { return std::optional<At>(); })) {
    m_initiator = &initiator;
    m_acceptor = &initiator;
  }
  ~Connected() override {
    m_initiator = nullptr;
    m_acceptor = nullptr;
  }
  ConnectionInitiator initiator{this};
};

// A connected object's placement lists the placements of its targets; a
// target that is not on the stage is recorded aside, in the frame of the
// placement that needs it, and never written.
TEST(MovieLinking, ConnectionsOfPlacements) {
  for (bool targetDrawn : {true, false}) {
    SCOPED_TRACE(targetDrawn ? "target on the stage" : "target not drawn");
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {2});
    auto* source = d.Put(layer, 0, new Connected(true));
    auto* target = d.Put(layer, 0, new Connected(targetDrawn));
    ASSERT_EQ(source->initiator.AddConnection(&target->initiator, 2), 1);

    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    const SRECT stage{0, 11000, 0, 8000};
    recorder.Create(&stage, 12 << 16, 10, kSwfCompressionNone);
    CMovieContext context(&d.doc);
    context.swfVersion = 10;
    context.actionScriptVersion = 2;
    context.AddFrames(scene, 0, 2, false, false, nullptr);
    context.BuildMovie(&recorder, nullptr);
    recorder.Close();
    const Bytes movie = FileBytes(file);
    ExpectReadsBack(movie);

    MObject* placed = context.frameList->firstObject;
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->source, source);
    ASSERT_TRUE(placed->nextInTime) << "linked: both frames hold the same connections";
    ASSERT_TRUE(placed->connections);
    EXPECT_EQ(placed->connections->type, 2);
    MObject* targetPlacement = placed->connections->target;
    ASSERT_TRUE(targetPlacement);
    EXPECT_EQ(targetPlacement->source, target);
    EXPECT_EQ(targetPlacement->frame, placed->frame);
    EXPECT_EQ(targetPlacement == placed->next, targetDrawn);
    EXPECT_EQ(Count(Describe(movie), "place2"), targetDrawn ? 2 : 1);
  }
}

// A script-class component that starts and takes connections and moves
// 20 twips right a frame: copies in other keyframes share its class's clip,
// so the builder may keep them one display object.
class ConnectedComponent : public ScriptObject {
 public:
  explicit ConnectedComponent(const char16_t* stageClass) {
    className = stageClass;
    m_initiator = &initiator;
    m_acceptor = &initiator;
  }
  ~ConnectedComponent() override {
    m_initiator = nullptr;
    m_acceptor = nullptr;
  }
  void DrawMovie(IMovieBuilder* builder) override {
    CMovieBuilderState keep(builder);
    MATRIX step = Translate(20 * builder->FrameNum(), 0);
    builder->Concat(&step);
    builder->DrawObject(this, 0, nullptr);
  }
  ConnectionInitiator initiator{this};
};

// Two keyframes hold copies of a component linked to one of two others. The
// copy stays one display object (placed once, moved after) when its links
// match: the same kinds, to targets whose own placements are one display
// object; a link of another kind, to the other object, or to a target placed
// anew cuts the chain and places the copy again.
TEST(MovieLinking, ACopyConnectedDifferentlyIsPlacedAnew) {
  const struct Case {
    const char* what;
    int firstKind, secondKind;  // kinds of the two copies' links (each linked back)
    bool toOther;           // the second copy links to the other object's copy
    bool targetPlacedAnew;  // the second target copy is of another class
    bool kept;
    Lines secondFrame;
  } cases[] = {
      {"the same links", 1, 1, false, false, true, {"move 05 d1 at20,0", "move 05 d2 at20,0", "move 05 d3 at20,0"}},
      {"the same links, both of kind 2", 2, 2, false, false, true,
       {"move 05 d1 at20,0", "move 05 d2 at20,0", "move 05 d3 at20,0"}},
      {"a link of another kind", 1, 2, false, false, false,
       {"remove2 d1", "remove2 d2", "place2 16 d1 id1 at20,0 ratio1", "place2 16 d2 id2 at20,0 ratio1",
        "move 05 d3 at20,0"}},
      // The other object's copy now takes a link too: it is placed anew as well.
      {"a link to the other object", 1, 1, true, false, false,
       {"remove2 d1", "remove2 d2", "remove2 d3", "place2 16 d1 id1 at20,0 ratio1", "place2 16 d2 id2 at20,0 ratio1",
        "place2 16 d3 id3 at20,0 ratio1"}},
      {"a link to a target placed anew", 1, 1, false, true, false,
       {"remove2 d1", "remove2 d2", "place2 16 d1 id1 at20,0 ratio1", "place2 16 d2 id3 at20,0 ratio1",
        "move 05 d3 at20,0"}},
  };
  const Lines firstFrame = {"sprite id1 frames1", "  show", "place2 06 d1 id1", "sprite id2 frames1", "  show",
                            "place2 06 d2 id2",   "sprite id3 frames1", "  show", "place2 06 d3 id3", "show"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectsDouble objects;
    objects.motionRuntime = false;
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1, 1});
    ConnectedComponent* copies[2] = {};
    for (int k = 0; k < 2; ++k) {
      auto* source = d.Put(layer, k, new ConnectedComponent(u"app.Source"));
      const char16_t* targetClass = k == 1 && c.targetPlacedAnew ? u"app.Other" : u"app.Target";
      auto* target = d.Put(layer, k, new ConnectedComponent(targetClass));
      auto* other = d.Put(layer, k, new ConnectedComponent(u"app.Other"));
      ConnectedComponent* to = k == 1 && c.toOther ? other : target;
      ASSERT_EQ(source->initiator.AddConnection(&to->initiator, k == 0 ? c.firstKind : c.secondKind), 1);
      copies[k] = source;
    }
    bool linked = false;
    const Lines lines = Describe(BuildMovie(d, {scene}, {}, {}, [&](CMovieContext& context) {
      ASSERT_TRUE(context.frameList && context.frameList->next);
      for (MObject* m = context.frameList->next->firstObject; m; m = m->next)
        if (m->source == copies[1])
          linked = m->prevInTime && m->prevInTime->source == copies[0];
    }));
    EXPECT_EQ(linked, c.kept);
    EXPECT_EQ(lines, Join({firstFrame, c.secondFrame, {"show"}}));
  }
}

// Linking with the successor prefilter writes the movie that walking the
// whole next frame for every placement writes: placements that continue,
// move, end and begin on several layers, the same object on two layers, a
// moving mask with its content, script-class components, a clip and a
// second scene.
TEST(MovieLinking, ThePrefilteredLinkWritesTheMovieOfTheFullWalk) {
  // The components marked here need the motion runtime (they share one
  // clip); the others take their class's own clip.
  struct MixedObjects : ObjectsDouble {
    bool RequiresMotionRuntime(CPicObj* object) override { return motion.count(object) != 0; }
    std::set<CPicObj*> motion;
  } objects;
  auto build = [&objects](bool prefilter) {
    MovieDocument d;
    CDocumentPage* clip = d.AddSymbol(u"Clip");
    d.Put(d.AddLayer(clip, {1}), 0, Still());
    CDocumentPage* first = d.AddScene(u"Scene 1");
    CDocumentPage* second = d.AddScene(u"Scene 2");
    CPicLayer* changing = d.AddLayer(first, {2, 1, 3}, u"changing");
    d.Put(changing, 0, Still());
    d.Put(changing, 1, Still(SRECT{0, 300, 0, 100}));
    d.Put(changing, 2, new Placed([](int f) { return Placed::At{Translate(10 * f, 0), {}}; }));
    CPicLayer* moving = d.AddLayer(first, {6}, u"moving");
    Placed* shared = d.Put(moving, 0, new Placed([](int f) { return Placed::At{Translate(0, 5 * f), {}}; }));
    d.Put(moving, 0, Still(SRECT{0, 50, 0, 50}));
    CPicLayer* again = d.AddLayer(first, {3, 3}, u"again");
    d.Put(again, 0, Still(SRECT{0, 20, 0, 20}));
    again->FindFrame(3)->AddChild(new Placed(shared->script));
    CPicLayer* masked = d.AddLayer(first, {4, 2}, u"masked");
    CPicLayer* mask = d.AddLayer(first, {6}, u"mask");
    mask->SetClipLayer(true);
    masked->AttachMask(mask);
    d.Put(mask, 0, new Placed([](int f) { return Placed::At{Translate(100 * f, 0), {}}; }));
    d.Put(masked, 0, Still(SRECT{0, 10, 0, 10}));
    d.Put(masked, 4, Still(SRECT{0, 30, 0, 30}));
    CPicLayer* scripted = d.AddLayer(first, {2, 2, 2}, u"scripted");
    objects.motion.clear();
    objects.motion.insert(d.Put(scripted, 0, new ScriptObject));
    d.Put(scripted, 2, new ScriptObject);
    d.Put(scripted, 4, Still());
    d.Put(d.AddLayer(first, {3, 3}, u"clip"), 3, new PagePlacer(clip));
    d.Put(d.AddLayer(second, {2}), 0, Still(SRECT{0, 50, 0, 50}));
    CMovieBuilder::SetSuccessorPrefilter(prefilter);
    const Bytes movie = BuildMovie(d, {first, second});
    CMovieBuilder::SetSuccessorPrefilter(true);
    return movie;
  };
  const Bytes walked = build(false);
  const Bytes filtered = build(true);
  const Lines lines = Describe(walked);
  EXPECT_GT(Count(lines, "move"), 0);
  EXPECT_GT(Count(lines, "remove"), 0);
  EXPECT_GT(Count(lines, "place2"), 8);
  EXPECT_EQ(Describe(filtered), lines);
  EXPECT_TRUE(filtered == walked);
}

}  // namespace
}  // namespace movietest
