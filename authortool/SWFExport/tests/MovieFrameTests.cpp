// Frame writing: the order of a frame's tags, removals, labels, document
// types, script limits, init actions, clip bodies and the size report.
#include <gtest/gtest.h>

#include <algorithm>

#include "MovieTestSupport.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "ObjectStore/ActionContainer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "SWFExport/SRECORD.h"

namespace movietest {
namespace {

using Lines = std::vector<std::string>;

// Looks for the bytes anywhere in the movie, not just at tag boundaries, so patterns should
// include the tag header and length to avoid a chance match. An empty pattern is found in any
// movie that is not empty.
bool Contains(const Bytes& movie, const std::string& hex) {
  const Bytes wanted = Hex(hex);
  return std::search(movie.begin(), movie.end(), wanted.begin(), wanted.end()) != movie.end();
}

// The layers get depths 1 and 2. The first object fills frame indexes 0 and 1 and is gone at index
// 2, so its removal comes after the second ShowFrame and before the third. The other object lasts
// to the end and gets no removal.
TEST(MovieFrames, RemovalsFollowTheFramesShowFrameAndTheLastFrameKeepsItsObjects) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* leaving = d.AddLayer(scene, {2, 1}, u"leaving");
  CPicLayer* staying = d.AddLayer(scene, {3}, u"staying");
  d.Put(leaving, 0, Still());
  d.Put(staying, 0, Still(SRECT{0, 50, 0, 50}));
  EXPECT_EQ(Describe(BuildMovie(d, {scene})),
            (Lines{"shape id1", "place2 06 d1 id1", "shape id2", "place2 06 d2 id2", "show", "show", "remove2 d1",
                   "show"}));

  // With a single frame, the first frame is also the last, and nothing may follow its ShowFrame.
  MovieDocument one;
  CDocumentPage* single = one.AddScene(u"Scene 1");
  one.Put(one.AddLayer(single, {1}), 0, Still());
  EXPECT_EQ(Describe(BuildMovie(one, {single})), (Lines{"shape id1", "place2 06 d1 id1", "show"}));
}

// Documents of types 1 and 2 stop in every frame of their first page, and a
// movie of that page alone starts with an empty frame.
TEST(MovieFrames, DocumentTypesOneAndTwoStopInTheFramesOfTheFirstPage) {
  // The action bytes 07 00 are a stop and the end of the action list. In the last case the first
  // page has two frames and both stop, while the second page's frame does not. That movie has two
  // pages, so the leading empty frame is missing too.
  const struct {
    int type;
    bool twoScenes;
    Lines expected;
  } cases[] = {
      {0, false, {"shape id1", "place2 06 d1 id1", "show", "show"}},
      {1, false, {"show", "shape id1", "place2 06 d1 id1", "doaction 07 00", "show", "doaction 07 00", "show"}},
      {2, false, {"show", "shape id1", "place2 06 d1 id1", "doaction 07 00", "show", "doaction 07 00", "show"}},
      {3, false, {"shape id1", "place2 06 d1 id1", "show", "show"}},
      {2, true,
       {"shape id1", "place2 06 d1 id1", "doaction 07 00", "show", "doaction 07 00", "show", "shape id2",
        "move 03 d1 id2", "show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.twoScenes ? ", two scenes" : ""));
    MovieDocument d(c.type);
    CDocumentPage* first = d.AddScene(u"Scene 1");
    d.Put(d.AddLayer(first, {2}), 0, Still());
    std::vector<CDocumentPage*> scenes{first};
    if (c.twoScenes) {
      CDocumentPage* second = d.AddScene(u"Scene 2");
      d.Put(d.AddLayer(second, {1}), 0, Still(SRECT{0, 10, 0, 10}));
      scenes.push_back(second);
    }
    const Bytes movie = BuildMovie(d, scenes);
    EXPECT_EQ(Describe(movie), c.expected);
    // The whole DoAction tag: 3F 03 is 0x033F, which is code 12 * 64 + 63 for a long header, then
    // the length 2 in four bytes, then 07 00. The search proves that the length is written in the
    // long form although the body is short.
    EXPECT_EQ(Contains(movie, "3F 03 02 00 00 00 07 00"), c.type == 1 || c.type == 2);
  }
}

// Only name labels reach the movie: the comment on the second frame is left out in each version.
// The bookmark turns the third label into an anchor, and a version 2 movie gets no label at all.
TEST(MovieFrames, LabelsCommentsAndAnchors) {
  for (int version : {10, 5, 2}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1, 1, 1});
    CPicLayer* hidden = d.AddLayer(scene, {1}, u"hidden");
    // This layer is hidden, and the document setting of 0 below keeps hidden layers out, so its
    // label must not appear in the first frame.
    hidden->SetHidden(true, false);
    layer->FindFrame(0)->SetLabel(u"intro", CPicFrame::kLabelName);
    layer->FindFrame(1)->SetLabel(u"a note", CPicFrame::kLabelComment);
    layer->FindFrame(2)->SetLabel(u"chapter", CPicFrame::kLabelName);
    layer->FindFrame(2)->SetBookmark(true);
    hidden->FindFrame(0)->SetLabel(u"shown?", CPicFrame::kLabelName);
    d.doc.SetInvisibleLayerSetting(0);
    const Lines expected = version > 2 ? Lines{"label intro", "show", "show", "label chapter anchor", "show"}
                                       : Lines{"show", "show", "show"};
    EXPECT_EQ(Describe(BuildMovie(d, {scene}, {version, 1})), expected);
  }
}

// A label used again in a later scene is reported once and still written;
// in an ActionScript 3 movie the frame collection reports it, and the
// timeline manager learns only the first.
TEST(MovieFrames, DuplicateLabelsAcrossScenes) {
  for (int actionScript : {2, 3}) {
    SCOPED_TRACE(actionScript);
    // Taken before the build and released only after the checks, because the collected labels and
    // scenes are read from it once the movie is finished.
    TimelineManager* manager = TimelineManager::GetInstance();
    RecordingTrace trace;
    MovieDocument d;
    CDocumentPage* first = d.AddScene(u"Scene 1");
    d.AddLayer(first, {1})->FindFrame(0)->SetLabel(u"a", CPicFrame::kLabelName);
    CDocumentPage* second = d.AddScene(u"Scene 2");
    // The layer's second keyframe starts at index 2, after a span of two frames. The warning
    // counts from one within the scene, hence Frame=3.
    d.AddLayer(second, {2, 1})->FindFrame(2)->SetLabel(u"a", CPicFrame::kLabelName);
    const Lines lines = Describe(BuildMovie(d, {first, second}, {10, actionScript}));
    EXPECT_EQ(Count(lines, "label a"), 2);
    // The whole trace is compared, so a second report of the same label would fail here, as would
    // any other message.
    EXPECT_EQ(trace.Lines(), (Lines{"WARNING: Duplicate label, Scene=Scene 2, Layer=Layer 1, Frame=3, Label=a"}));
    EXPECT_GE(trace.raised, 1);
    if (actionScript == 3) {
      // Reduces the entries to frame and name, the two values the expectations compare.
      auto listed = [](const std::vector<TimelineManager::SceneFrameLabelData>& list) {
        std::vector<std::pair<int, CString>> out;
        for (const auto& entry : list)
          out.emplace_back(entry.m_frame, entry.m_name);
        return out;
      };
      // Label frames count through the movie. Scene 1 has one frame, so the second label would
      // stand at 1 + 2 = 3; only the one at 0 is kept.
      EXPECT_EQ(listed(manager->m_frameLabels), (std::vector<std::pair<int, CString>>{{0, u"a"}}));
      EXPECT_EQ(listed(manager->m_scenes),
                (std::vector<std::pair<int, CString>>{{0, u"Scene 1"}, {1, u"Scene 2"}}));
    }
    TimelineManager::ReleaseInstance(manager);
  }
}

TEST(MovieFrames, ScriptLimits) {
  // The tag is written from version 7 on, when either value differs from the defaults 15 and 256.
  // 7F 10 is 0x107F, code 65 * 64 + 63, followed by the length 4, the depth and the timeout, low
  // byte first. Depth 300 is 2C 01 and 256 is 00 01; a timeout of 30 is 1E 00. Timeouts of 0 and
  // -5 are both raised to 1, which gives 01 00.
  const struct {
    int version;
    int timeout;
    int depth;
    const char* tag;  // null: none
  } cases[] = {
      {10, 15, 256, nullptr},
      {10, 0, 300, "7F 10 04 00 00 00 2C 01 01 00"},
      {10, -5, 256, "7F 10 04 00 00 00 00 01 01 00"},
      {7, 30, 256, "7F 10 04 00 00 00 00 01 1E 00"},
      {6, 0, 300, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.timeout << " " << c.depth);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.AddLayer(scene, {1});
    // The limits are set on the context in the callback, which runs early enough for them to be
    // used when the tag is written.
    const Bytes movie = BuildMovie(d, {scene}, {c.version, 1}, [&](CMovieContext& context) {
      context.scriptTimeout = c.timeout;
      context.maxRecursionDepth = c.depth;
    });
    const Lines lines = Describe(movie);
    EXPECT_EQ(Count(lines, "limits"), c.tag ? 1 : 0);
    if (c.tag) {
      EXPECT_TRUE(Contains(movie, c.tag));
    }
  }
}

// A block of init actions queued for the movie is written after the first
// frame's display list; a clip page that stores init actions becomes an
// empty clip with its DoInitAction.
TEST(MovieFrames, InitActions) {
  // Both blocks carry the same 40 bytes, so only the clip id tells them apart: 7 for the queued
  // one, 1 for the clip's own. The queued block is written first, and both stand between the
  // placement and the first ShowFrame.
  ObjectsDouble objects;
  MovieDocument d;
  CDocumentPage* clip = d.AddSymbol(u"Compiled");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  // The bytes run from 1 to 40 without a repeat, so a shifted, cut or reordered block cannot match
  // the search.
  std::vector<uint8_t> stored(40);
  for (size_t i = 0; i < stored.size(); ++i)
    stored[i] = static_cast<uint8_t>(i + 1);
  // The double hands these bytes out as the clip page's stored actions. This is what empties the
  // clip: the shape placed on the page above is not defined, and the sprite has 0 frames.
  objects.initActions[clip] = stored;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {2}), 0, new PagePlacer(clip));
  const Bytes movie = BuildMovie(d, {scene}, {}, [&](CMovieContext& context) {
    auto block = std::make_shared<CSwfWriter::InitClipRecord>();
    block->spriteId = 7;
    block->actions = stored;
    context.swfBuilder->writer.QueueInitClip(block);
  });
  const std::string bytes = ToHex(Bytes(stored.begin(), stored.end()));
  // FF 0E is 0x0EFF, code 59 * 64 + 63. The length 2A is 42: two bytes for the clip id and the 40
  // action bytes.
  EXPECT_TRUE(Contains(movie, "FF 0E 2A 00 00 00 07 00 " + bytes)) << "the queued block";
  EXPECT_TRUE(Contains(movie, "FF 0E 2A 00 00 00 01 00 " + bytes)) << "the clip's stored block";
  EXPECT_EQ(Describe(movie), (Lines{"sprite id1 frames0", "place2 06 d1 id1", "initaction id7 bytes40",
                                    "initaction id1 bytes40", "show", "show"}));
}

// Clips carry the frame index as their ratio; script-class components that
// share a clip are placed and removed at their depth and two above it.
TEST(MovieFrames, RatiosAndTheTwoPlacementsOfAScriptClassComponent) {
  ObjectsDouble objects;
  MovieDocument d;
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  // The two layers hardly overlap in time: the clip is placed only at frame index 5, the component
  // only at index 0.
  CPicLayer* clips = d.AddLayer(scene, {5, 1}, u"clips");
  d.Put(clips, 5, new PagePlacer(clip));
  CPicLayer* components = d.AddLayer(scene, {1, 5}, u"components");
  d.Put(components, 0, new ScriptObject);
  const Lines lines = Describe(BuildMovie(d, {scene}));
  // Both placements show character 1, one at the component's depth and one two above it. The flags
  // 02 say that only a character is given.
  EXPECT_EQ(Count(lines, "place2 02 d1 id1"), 1);
  EXPECT_EQ(Count(lines, "place2 02 d3 id1"), 1);
  const auto removed = std::find(lines.begin(), lines.end(), "remove2 d1");
  // Must stop the test on failure, as the next lines read the neighbours of the found entry.
  ASSERT_NE(removed, lines.end());
  // The component leaves after the first frame, so its removals directly follow a ShowFrame, the
  // lower depth first.
  EXPECT_EQ(*(removed - 1), "show");
  EXPECT_EQ(*(removed + 1), "remove2 d3");
  // The component's three depths stay reserved in the frames without it.
  EXPECT_EQ(Count(lines, "place2 16 d4 id3 ratio5"), 1) << "the clip enters at frame index 5";
}

// Scripts write no action bytes: no DoAction for frame scripts, and one
// warning for every script on an instance of an ActionScript 3 movie.
TEST(MovieFrames, ScriptsWriteNoActionsAndInstanceScriptsOfActionScript3AreReportedOnce) {
  // The first half builds a movie with a frame script and expects neither actions nor a warning;
  // the second half calls WriteActions directly for the two kinds of instance script.
  for (int actionScript : {2, 3}) {
    SCOPED_TRACE(actionScript);
    RecordingTrace trace;
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    layer->FindFrame(0)->Actions().SetActionText(u"stop();");
    EXPECT_EQ(Describe(BuildMovie(d, {scene}, {10, actionScript})),
              actionScript >= 3 ? (Lines{"tag86", "show"}) : (Lines{"show"}));
    EXPECT_TRUE(trace.output.empty());

    // A context of its own, without a build, so the version and script version have to be set by
    // hand.
    CMovieContext context(&d.doc);
    context.swfVersion = 10;
    context.actionScriptVersion = actionScript;
    CActionContainer actions;
    actions.SetActionText(u"onClipEvent(load) { stop(); }");
    // Two calls with different kinds, yet one warning is expected below: the context reports the
    // problem once for clips and buttons together.
    context.WriteActions(CMovieBuilder::kClipActions, &actions, nullptr, nullptr);
    context.WriteActions(CMovieBuilder::kButtonActions, &actions, nullptr, nullptr);
    const Lines expected =
        actionScript == 3 ? Lines{"WARNING: Actions on button or MovieClip instances are not supported in "
                                  "ActionScript 3.0. All scripts on object instances will be ignored."}
                          : Lines{};
    EXPECT_EQ(trace.Lines(), expected);
    EXPECT_FALSE(context.unsupportedFeature) << "this warning writes no introduction";
  }
}

// Every frame's report entry starts where the previous frame ended, so the
// removals written after a frame count in the next one.
TEST(MovieFrames, SizeReportFrameEntries) {
  for (int actionScript : {2, 3}) {
    SCOPED_TRACE(actionScript);
    // Has to be on before the build, which fills the entries, and the list is fetched before it is
    // turned off again.
    SizeReport::TurnOn(u"movie");
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1, 1});
    d.Put(layer, 0, Still());
    BuildMovie(d, {scene}, {10, actionScript, true});
    std::vector<SizeReportEntry> frames = SizeReport::List(SizeReportEntry::kRecFrame);
    SizeReport::TurnOff();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].m_startOffset, 0);
    // The entries leave no gap and do not overlap: each byte between the two starts belongs to the
    // first frame.
    EXPECT_EQ(uint64_t(frames[1].m_startOffset), frames[0].m_startOffset + frames[0].m_bytes);
    // A RemoveObject2 is a two-byte header and a two-byte depth, and a ShowFrame is a bare
    // two-byte header, so the second frame has 6 bytes.
    EXPECT_EQ(frames[1].m_bytes, 4u + 2u) << "the removal and the ShowFrame";
    EXPECT_EQ(frames[0].m_name, CString(u"1"));
    EXPECT_EQ(frames[1].m_name, CString(u"2"));
    // The classes are noted on the second frame for ActionScript 2 and on the first for
    // ActionScript 3. The scene name appears only on the frame that starts the scene.
    if (actionScript == 2) {
      EXPECT_EQ(frames[0].m_detail, CString(u"Scene 1"));
      EXPECT_EQ(frames[1].m_detail, CString(u" (AS 2.0 Classes Export Frame)"));
    } else {
      EXPECT_EQ(frames[0].m_detail, CString(u"Scene 1 (AS 3.0 Classes Export Frame)"));
      EXPECT_EQ(frames[1].m_detail, CString());
    }
  }
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.AddLayer(scene, {1});
  // The settings match the ActionScript 2 round above, so the missing entries are due to the
  // report being off.
  BuildMovie(d, {scene}, {10, 2, true});
  EXPECT_TRUE(SizeReport::List(SizeReportEntry::kRecFrame).empty()) << "nothing while the report is off";
}

// Plays a user who cancels after a given number of checks, so that a test can choose the exact
// point at which work stops.
class CancelAfter : public kestoprocore::ui::ProgressIndicator {
 public:
  explicit CancelAfter(int checks) : left(checks) {}
  // Decrements before comparing: from 3 the first three checks see 2, 1 and 0 and go on, and the
  // fourth sees -1 and cancels. From 0 the first check cancels. Later checks keep cancelling, as
  // the count only falls.
  bool CheckCancelButton() override { return --left < 0; }
  int left;
};

TEST(MovieFrames, ACancelStopsTheCollectionAndTheBuild) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {10}), 0, Still());
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  // Ten frames are asked for and three checks pass, so three frames are counted. The cancel is
  // seen before the fourth is added.
  context.progress = std::make_shared<CancelAfter>(3);
  bool cancelled = false;
  context.AddFrames(scene, 0, 10, false, false, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(context.frameCount, 3);

  CMemFile file;
  ScriptRecorder recorder;
  // The recorder needs its file before Create is called, and both before the build.
  recorder.Attach(&file);
  const SRECT stage{0, 11000, 0, 8000};
  recorder.Create(&stage, 12 << 16, 10, kSwfCompressionNone);
  // The same context goes on with the frames it has already collected; the new indicator cancels
  // at the first check of the build.
  context.progress = std::make_shared<CancelAfter>(0);
  // Collecting frames reports a cancel through its flag, but building the movie throws.
  EXPECT_THROW(context.BuildMovie(&recorder, nullptr), CUserCanceledException);
  // The flag is static and shared by all contexts, so it must be reset on the way out of the
  // exception too, or it would stay set for later builds.
  EXPECT_FALSE(CMovieContext::s_inBuildMovie);
}

// ActionScript 3 movies tell the script map of each timeline its class,
// frame scripts and instance names.
TEST(MovieFrames, ScriptMapsOfAnActionScript3Movie) {
  TimelineManager* manager = TimelineManager::GetInstance();
  MovieDocument d;
  CDocumentPage* clip = d.AddSymbol(u"Ball Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  // The callback names the instance "ball" whatever frame it is asked about.
  d.Put(d.AddLayer(scene, {1}), 0, new PagePlacer(clip, Translate(0, 0), [](int) { return u"ball"; }));
  // The package set here becomes the prefix of both class names checked below.
  BuildMovie(d, {scene}, {10, 3}, [](CMovieContext& context) { context.timelineClassPackage = u"movie_ksa"; });
  // One map for the main timeline, then one for the clip it places.
  ASSERT_EQ(manager->m_timelines.size(), 2u);
  const FrameScriptMap& root = *manager->m_timelines[0];
  EXPECT_TRUE(root.m_isMainTimeline);
  EXPECT_EQ(root.m_className, CString(u"movie_ksa.MainTimeline"));
  EXPECT_EQ(root.m_baseClassName, playerclasses::Runtime(u"display.MovieClip"));
  EXPECT_EQ(root.m_timelineLabel, CString(u"Scene 1"));
  // The instance name is recorded in the timeline that holds the placement, not in the map of the
  // clip itself.
  ASSERT_EQ(root.m_instanceNames.size(), 1u);
  EXPECT_EQ(root.m_instanceNames.begin()->first, CString(u"ball"));
  const FrameScriptMap& body = *manager->m_timelines[1];
  // The symbol name loses its space to become a class name and gets a number at the end, while the
  // label below keeps the name as it was typed.
  EXPECT_EQ(body.m_className, CString(u"movie_ksa.BallClip_1"));
  EXPECT_EQ(body.m_timelineLabel, CString(u"Symbol 'Ball Clip'"));
  EXPECT_EQ(body.m_symbolType, kSymbolTypeMovieClip);
  EXPECT_FALSE(manager->Compiled()) << "no compiler is installed";
  // Comes last because root and body refer to maps reached through the manager.
  TimelineManager::ReleaseInstance(manager);
}

}  // namespace
}  // namespace movietest
