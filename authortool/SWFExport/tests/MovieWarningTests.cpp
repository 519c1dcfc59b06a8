// Export warnings, player features, the builder's transform state, layer
// ids, type names, instance names, debug records and character ids.
#include <gtest/gtest.h>

#include "ASCompiler/AuthASCompiler.h"
#include "ksacompiler/messaging/CompilerErrorData.h"

#include "Library/LinkageProps.h"
#include "MovieTestSupport.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/InstanceName.h"
#include "SWFExport/SWFBuilder.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/MasterHandlers.h"
#include "SWFExport/SRECORD.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace movietest {
namespace {

using Lines = std::vector<std::string>;

// Makes a player library of that id, name and features the document's
// target while it lives.
class CustomPlayer {
 public:
  // The three strings are pasted into the XML as they are, so they must already be valid there: no
  // bare quotes in id or name, and features as complete elements. The definition is registered
  // first and the profile then points at its id. The same id goes into both places, which is how
  // the document finds the player.
  CustomPlayer(CSketchDoc* d, const std::string& id, const std::string& name, const std::string& features = {})
      : doc(d) {
    kestotest::AddTestPlayers(id, "<player id=\"" + id + "\" name=\"" + name + "\"><path builtin=\"true\"/>" +
                                      features + "</player>");
    doc->EnsurePublishProfile();
    doc->WritePublishProfileString(u"Vector", u"External Player", CString::FromUtf8(id));
  }
  // Writes to the document, so the document must outlive this object. The tests declare the player
  // after the document, which destroys it first. Only the profile setting is reset; the player
  // added to the library is not removed here.
  ~CustomPlayer() { doc->WritePublishProfileString(u"Vector", u"External Player", CString()); }
  CSketchDoc* doc;
};

// Five calls give five lines: the first call writes the introduction and its own text, the second
// repeats that text and writes nothing, and the other three add one line each. Kind 11 falls back
// to a text made from its number.
TEST(MovieWarnings, TheFirstWarningIntroducesTheOthersAndEachLineIsWrittenOnce) {
  RecordingTrace trace;
  MovieDocument d;
  CMovieContext context(&d.doc);
  context.swfVersion = 8;
  DoShowWarningString(&context, 2, nullptr, nullptr, CString());
  DoShowWarningString(&context, 2, nullptr, nullptr, CString());
  DoShowWarningString(&context, 7, nullptr, nullptr, CString());
  DoShowWarningString(&context, 40, nullptr, nullptr, CString());
  DoShowWarningString(&context, 11, nullptr, nullptr, CString());
  EXPECT_EQ(trace.Lines(), (Lines{"WARNING: This movie uses features that are not supported in the Kesto 8 player",
                                  "Alpha Transparency", "Mask Layer",
                                  "Streaming sound not supported in the  player.", "Unsupported feature 11"}));
  EXPECT_EQ(trace.raised, 5) << "every warning asks for the Output panel, repeated ones too";
  EXPECT_TRUE(context.unsupportedFeature);
}

// With a custom player selected, its name replaces the version in the introduction, so the 10 set
// below does not show up. The sound texts carry the same name.
TEST(MovieWarnings, ACustomPlayerNamesItselfInTheTexts) {
  RecordingTrace trace;
  MovieDocument d;
  CustomPlayer player(&d.doc, "KestoLite", "Kesto Lite");
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  for (int kind : {35, 36, 40})
    DoShowWarningString(&context, kind, nullptr, nullptr, CString());
  EXPECT_EQ(trace.Lines(), (Lines{"WARNING: This movie uses features that are not supported in the Kesto Lite player",
                                  "Speech sound codec not supported in the Kesto Lite player.",
                                  "MP3 sound codec not supported in the Kesto Lite player.",
                                  "Streaming sound not supported in the Kesto Lite player."}));
}

// Each line names where its object lives; a frame location goes before it.
TEST(MovieWarnings, Locations) {
  RecordingTrace trace;
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {2, 1});
  // The list gives the keyframe lengths, so {2, 1} starts the second keyframe at index 2. The line
  // shows it counted from one, as frame=3.
  Placed* onStage = d.Put(layer, 2, Still());
  CDocumentPage* symbol = d.AddSymbol(u"Ball");
  Placed* inSymbol = d.Put(d.AddLayer(symbol, {1}, u"art"), 0, Still());
  // Belongs to no layer or page, so its line falls back to an empty scene, a question mark for the
  // layer and frame -1.
  std::unique_ptr<Placed> detached(Still());
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  context.unsupportedFeature = true;  // no introduction
  DoShowWarningString(&context, 2, nullptr, onStage, CString());
  DoShowWarningString(&context, 2, nullptr, inSymbol, CString());
  DoShowWarningString(&context, 2, nullptr, detached.get(), CString());
  // A page is not an object with a place on a layer, so its location is just Unknown.
  DoShowWarningString(&context, 2, nullptr, scene, CString());
  // A location given as a frame names the scene and the number but no layer. frameNumber counts
  // from zero: 4 is written as frame=5.
  MFrame frame{};
  frame.page = scene;
  frame.frameNumber = 4;
  DoShowWarningString(&context, 7, &frame, nullptr, CString());
  // Repeats are judged on the whole line with its location. This one matches the line before it
  // and is dropped, while Alpha Transparency appears four times because each location differs.
  DoShowWarningString(&context, 7, &frame, nullptr, CString());
  EXPECT_EQ(trace.Lines(), (Lines{"Scene=Scene 1, layer=Layer 1, frame=3:Alpha Transparency",
                                  "Symbol=Ball, layer=art, frame=1:Alpha Transparency",
                                  "Scene=, layer=?, frame=-1:Alpha Transparency", "Unknown:Alpha Transparency",
                                  "Scene=Scene 1, frame=5:Mask Layer"}));
}

TEST(MovieWarnings, FeaturesByVersionAndByCustomPlayer) {
  MovieDocument d;
  CMovieContext context(&d.doc);
  // The pairs pin the version where a feature begins: 7 is refused at 2 and accepted at 3, 5
  // begins at 4, 4 at 6, and 9 at 8. Features 8, 10 and 11 are still refused at version 40, so no
  // version up to there brings them, and a number such as 99 is refused too.
  const struct {
    int feature;
    int version;
    bool supported;
  } standard[] = {{7, 2, false}, {7, 3, true},  {5, 3, false}, {5, 4, true},   {4, 5, false},  {4, 6, true},
                  {9, 7, false}, {9, 8, true},  {3, 1, true},  {8, 10, false}, {8, 40, false}, {10, 40, false},
                  {11, 40, false}, {99, 10, false}};
  for (const auto& c : standard) {
    SCOPED_TRACE(testing::Message() << "feature " << c.feature << " version " << c.version);
    context.swfVersion = c.version;
    EXPECT_EQ(context.IsFeatureSupported(c.feature), c.supported);
  }
  // A feature the player lists is decided by that entry alone: alpha is refused at version 10 and
  // mp3Codec is accepted at version 2. The context already exists and has answered queries by now,
  // so the player must be looked up at the time of the query and not kept from an earlier one.
  CustomPlayer player(&d.doc, "Device", "Device",
                      R"(<feature name="alpha" supported="false"/><feature name="mp3Codec" supported="true"/>)");
  context.swfVersion = 10;
  EXPECT_FALSE(context.IsFeatureSupported(CMovieContext::kFeatureAlpha));
  context.swfVersion = 2;
  EXPECT_TRUE(context.IsFeatureSupported(CMovieContext::kFeatureMp3Codec));
  EXPECT_FALSE(context.IsFeatureSupported(CMovieContext::kFeatureDeviceVideo)) << "not listed: by version";
  context.swfVersion = 8;
  EXPECT_TRUE(context.IsFeatureSupported(CMovieContext::kFeatureVp6Codec)) << "not listed: by version";
}

// Instance warnings: hidden instances, bitmap caching and its opaque
// background, clips before version 3.
TEST(MovieWarnings, InstanceWarningsByVersion) {
  // Versions 7 and 8 stand on either side of the start of bitmap caching. The opaque background is
  // still refused at 10 and accepted at 11. The last row shows that a hidden instance is reported
  // before the background. The lines are compared in order, so a change in the order of the checks
  // fails here.
  const struct {
    int version;
    bool visible;
    Lines expected;
  } cases[] = {
      {7, true, {"Runtime bitmap caching not supported in current player version",
                 "Opaque background for cache as bitmap is not supported in current player version"}},
      {8, true, {"Opaque background for cache as bitmap is not supported in current player version"}},
      {11, true, {}},
      {10, false, {"Making instances invisible is not supported in current player version",
                   "Opaque background for cache as bitmap is not supported in current player version"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    RecordingTrace trace;
    MovieDocument d;
    CMovieContext context(&d.doc);
    context.swfVersion = c.version;
    // Set beforehand so that the introduction is not written and the lines hold the instance
    // warnings alone.
    context.unsupportedFeature = true;
    std::unique_ptr<Placed> instance(Still());
    // These two settings are the same in every row, so only the version and the visibility decide
    // which lines appear.
    instance->Effects().SetCacheAsBitmap(true);
    instance->Effects().Set32BitsFlag(false);
    instance->Effects().SetVisible(c.visible);
    // Clip instances arrive as their own class, which begins with the object.
    context.ShowWarningsIfNeeded(reinterpret_cast<CPicSprite*>(static_cast<CPicObj*>(instance.get())));
    Lines lines;
    // Cuts the location off at the first colon, leaving the bare text. A line without a colon
    // stays whole, because npos + 1 wraps to 0.
    for (const std::string& line : trace.Lines())
      lines.push_back(line.substr(line.find(':') + 1));
    EXPECT_EQ(lines, c.expected);
  }
}

// A build that met a feature the player lacks ends with a message box.
TEST(MovieWarnings, TheBuildEndsWithTheSummaryWhenAFeatureIsMissing) {
  // The custom player lists no features, so the version still decides what is missing. Both rounds
  // therefore end in a summary, and only the way the player is named differs.
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom);
    RecordingAlerts alerts;
    RecordingTrace trace;
    MovieDocument d;
    // Declared after the document so that it is destroyed before it; its destructor still writes
    // to the profile.
    std::unique_ptr<CustomPlayer> player;
    if (custom)
      player = std::make_unique<CustomPlayer>(&d.doc, "KestoLite", "Kesto Lite");
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    // The mask and the layer attached to it supply the feature that the build for version 2 lacks.
    // Both hold a shape, so neither layer is empty.
    CPicLayer* masked = d.AddLayer(scene, {1}, u"masked");
    CPicLayer* mask = d.AddLayer(scene, {1}, u"mask");
    mask->SetClipLayer(true);
    masked->AttachMask(mask);
    d.Put(mask, 0, Still());
    d.Put(masked, 0, Still());
    BuildMovie(d, {scene}, {2, 1});
    const std::u16string expected =
        custom ? u"This movie uses features that are not supported in the Kesto Lite player. View the Output Panel "
                 u"for details."
               : u"This movie uses features that are not supported in Kesto Player version 2. View the Output Panel "
                 u"for details.";
    EXPECT_EQ(alerts.texts, std::vector<std::u16string>{expected});
    // The summary goes to the trace as well, after the single warnings, so it has to be the last
    // line.
    EXPECT_EQ(trace.Lines().back(), CString(expected).ToUtf8());
  }
}

// After a compiler error of the exported document the Output panel is left
// where it is; errors of other documents and warnings change nothing.
TEST(MovieWarnings, ACompilerErrorStopsRaisingTheOutputPanel) {
  RecordingTrace trace;
  MovieDocument d;
  MovieDocument other;
  CMovieContext context(&d.doc);
  CompilerErrorInfo info;
  // Neither compiler is given the context. The document pointer is what ties an error to the
  // export, so this one, with the other document, must leave the context alone.
  CAuthASCompiler elsewhere(6, nullptr, kActionFrame, kAsCompileAccessibility, 0, &other.doc);
  elsewhere.CompileScript(u"gotoAndPlay(", kEncodingUTF16, true);
  ASSERT_TRUE(elsewhere.ErrorsExist());
  elsewhere.DumpErrors(u"", &info);
  CAuthASCompiler compiler(6, nullptr, kActionFrame, kAsCompileAccessibility, 0, &d.doc);
  // The true makes this a warning, which is reported for the right document and still must not set
  // compilerError.
  AsError warning(true);
  warning.SetLine(1);
  compiler.ReportError(&warning);
  compiler.DumpErrors(u"", &info);
  EXPECT_FALSE(context.compilerError) << "other documents and warnings do not count";
  // The second line is a call that is cut off, which gives a real error in the exported document.
  // The flag is checked after DumpErrors.
  compiler.CompileScript(u"stop();\nnextFrame(", kEncodingUTF16, true);
  compiler.DumpErrors(u"", &info);
  EXPECT_TRUE(context.compilerError);
  EXPECT_EQ(trace.lowered, 1);
  // Normally each warning raises the panel once; after the error the count stays at 0. The two
  // lines are the introduction and the warning text, so the compiler errors themselves add nothing
  // to this trace.
  DoShowWarningString(&context, 2, nullptr, nullptr, CString());
  EXPECT_EQ(trace.raised, 0);
  EXPECT_EQ(trace.Lines().size(), 2u) << "still written";
}

TEST(MovieWarnings, SoundsExportedBothWays) {
  RecordingTrace trace;
  MovieDocument d;
  CMovieContext context(&d.doc);
  // These serve only as two distinct addresses. The check may compare the pointers but must not
  // read through them, since no sound object lies behind either.
  auto* a = reinterpret_cast<CMediaSound*>(&d);
  auto* b = reinterpret_cast<CMediaSound*>(&context);
  context.eventSounds = {a};
  context.streamSounds = {b};
  // True means that no sound is in both lists. The call also empties the lists, which is why they
  // are filled again for the second case.
  EXPECT_TRUE(context.CheckMultipleSoundExports());
  EXPECT_TRUE(context.eventSounds.empty() && context.streamSounds.empty());
  context.eventSounds = {a, b};
  context.streamSounds = {b};
  EXPECT_FALSE(context.CheckMultipleSoundExports());
  EXPECT_EQ(trace.Lines(), (Lines{"SWF contains multiple copies of a sound item"}));
  // A doubled sound is reported without counting as a missing player feature, so no introduction
  // goes before it.
  EXPECT_FALSE(context.unsupportedFeature);
}

TEST(MovieBuilder, TransformsAreConcatenatedAndRestored) {
  MovieDocument d;
  CMovieContext context(&d.doc);
  // The matrix entries are 16.16 fixed point, so 0x20000 is a scale of 2.
  context.SetMat(MATRIX{0x20000, 0, 0, 0x20000, 0, 0});
  context.SetFrameNum(4);
  {
    // Takes its copy here, before the changes, and puts back the matrix, the colour transform and
    // the frame number when the block ends.
    CMovieBuilderState keep(&context);
    const MATRIX shift = Translate(100, 0);
    // The new matrix is applied inside the current one, so the shift of 100 is scaled to 200. The
    // opposite order would leave tx at 100.
    context.Concat(&shift);
    EXPECT_EQ(context.Mat().tx, 200);
    EXPECT_EQ(context.Mat().a, 0x20000);
    ColorTransform half;
    half.Clear();
    half.aa = 128;
    // The flags are derived from the fields, so they have to be worked out again after aa is set
    // directly.
    half.CalcFlags();
    context.Concat(&half);
    EXPECT_EQ(context.CXform().aa, 128);
    context.SetFrameNum(9);
  }
  EXPECT_EQ(context.Mat().tx, 0);
  EXPECT_EQ(context.CXform().flags, 0);
  EXPECT_EQ(context.FrameNum(), 4);
}

TEST(MovieBuilder, LayerIdsFollowTheLayerPath) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* a = d.AddLayer(scene, {1});
  CPicLayer* b = d.AddLayer(scene, {1});
  CMovieContext context(&d.doc);
  // Enters the layers from the outermost inwards, reads the id, then leaves them in reverse. Each
  // CreateNewLayerID returns the value that RestoreLayerID needs to undo it, so for {a, b} b is
  // undone before a. The id must be back at 0 at the end, or the next path would start from the
  // wrong place.
  auto idThrough = [&context](std::vector<CPicLayer*> path) {
    std::vector<int> saved;
    for (CPicLayer* layer : path)
      saved.push_back(context.CreateNewLayerID(layer));
    const uint32_t id = context.layerId;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
      context.RestoreLayerID(*it);
    EXPECT_EQ(context.layerId, 0u);
    return id;
  };
  // The same path gives the same id again, so no running counter is involved. A layer nested in
  // another differs from the same layer alone, and the order of nesting counts.
  EXPECT_EQ(idThrough({a}), idThrough({a}));
  EXPECT_NE(idThrough({a}), idThrough({b}));
  EXPECT_NE(idThrough({a, b}), idThrough({b}));
  EXPECT_NE(idThrough({a, b}), idThrough({b, a}));
}

TEST(MovieBuilder, ActionScriptTypeNames) {
  ObjectsDouble objects;
  objects.stageClass = u"fl.controls.Button";
  MovieDocument d;
  CMovieContext context(&d.doc);
  std::unique_ptr<Placed> shape(Still());
  ScriptObject component;
  MCharacter c{};
  MObject p{};
  p.character = &c;
  p.source = shape.get();
  EXPECT_EQ(CMovieBuilder::GetActionScriptTypeString(&p), playerclasses::Runtime(u"display.InteractiveObject"));
  CLinkageProps linkage;
  linkage.SetLinkageType(CLinkageProps::kExported);
  linkage.SetExportType(CLinkageProps::kExportForAS);
  linkage.SetClassname(u"game.Ball");
  // An exported class name wins over whatever the object itself would give. It has to be cleared
  // again below, or it would also decide the component case.
  c.linkage = &linkage;
  EXPECT_EQ(CMovieBuilder::GetActionScriptTypeString(&p), CString(u"game.Ball")) << "whatever the object";
  c.linkage = nullptr;
  p.source = &component;
  c.kind = MCharacter::kClassScriptClip;
  // With no linkage, a component's type comes from its stage class, which the objects double
  // supplies.
  EXPECT_EQ(CMovieBuilder::GetActionScriptTypeString(&p), CString(u"fl.controls.Button"));
}

TEST(MovieNames, TemporaryInstanceNames) {
  MovieDocument d;
  CMovieContext context(&d.doc);
  const CString given(u"hero");
  // Zeroed, so givenName is null and the object counts as unnamed.
  MObject unnamed{};
  MObject again{};
  MObject named{};
  named.givenName = &given;
  bool created = false;
  // Numbers start at 0 and are used up only by new temporary names: the named object in between
  // takes none, so the next unnamed one gets 1. created is written on each call and is false both
  // for a given name and for a temporary name already assigned.
  EXPECT_EQ(context.SetTemporaryInstanceName(&unnamed, created, false), CString(u"__id0_"));
  EXPECT_TRUE(created);
  EXPECT_EQ(context.SetTemporaryInstanceName(&named, created, false), CString(u"hero"));
  EXPECT_FALSE(created);
  EXPECT_EQ(context.SetTemporaryInstanceName(&again, created, true), CString(u"__id1_"));
  EXPECT_EQ(context.SetTemporaryInstanceName(&unnamed, created, false), CString(u"__id0_")) << "kept";
  EXPECT_FALSE(created);
  // A placement that continues one of an object that is no clip gets none.
  MObject later{};
  // The earlier placement already holds __id0_, and that name is not passed on either.
  later.prevInTime = &unnamed;
  std::unique_ptr<Placed> shape(Still());
  later.source = shape.get();
  EXPECT_EQ(context.SetTemporaryInstanceName(&later, created, false), CString());
  EXPECT_EQ(given, CString(u"hero"));
}

TEST(MovieNames, InstanceNamesOfObjects) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicFrame* frame = d.AddLayer(scene, {1})->FindFrame(0);
  frame->SetLabel(u"start", CPicFrame::kLabelName);
  Placed* shape = d.Put(d.AddLayer(scene, {1}), 0, Still());
  CString name(u"unchanged");
  // On failure the output string is left as it was, so a caller must look at the result before
  // using the name.
  EXPECT_FALSE(CInstanceName::GetInstanceName(shape, name));
  EXPECT_EQ(name, CString(u"unchanged"));
  EXPECT_TRUE(CInstanceName::GetInstanceName(frame, name));
  EXPECT_EQ(name, CString(u"start"));
  // Setting is refused for both objects, even though the frame's label can be read as its name.
  EXPECT_FALSE(CInstanceName::SetInstanceName(shape, u"x"));
  EXPECT_FALSE(CInstanceName::SetInstanceName(frame, u"x"));
}

TEST(MovieNames, FrameDebugDataFollowsItsFrame) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicFrame* frame = d.AddLayer(scene, {4, 1})->FindFrame(4);
  LayerScript script(false);
  script.m_frame = frame;
  LineToNameInfo info;
  info.startLine = 12;
  info.location = u"Scene 1:Layer 1 3";
  // The script was recorded under frame 3, but its frame now sits at index 4, which is frame 5
  // counted from one. The difference sets renumbered, and the frame name follows the current
  // position.
  CFrameDebugData data(&script, &info, 3, u"frame3.as");
  EXPECT_TRUE(data.renumbered);
  EXPECT_EQ(data.frameNumber, 5);
  EXPECT_EQ(data.frameName, CString(u"frame5"));
  CString view;
  // True puts the current frame number in place of the last number of the location, 3 becoming 5,
  // and leaves the 1s of the scene and layer names alone. False returns the location as recorded.
  data.GetViewIdentifier(view, true);
  EXPECT_EQ(view, CString(u"Scene 1:Layer 1 5"));
  data.GetViewIdentifier(view, false);
  EXPECT_EQ(view, CString(u"Scene 1:Layer 1 3"));
  EXPECT_EQ(data.GetLineOffset(), 12);
  CString vrex;
  data.GetVREXIdentifier(vrex);
  EXPECT_EQ(vrex, CString(u"frame3.as"));

  // The number given matches the current frame, so nothing is renumbered. Without line information
  // the offset is 0.
  CFrameDebugData same(&script, nullptr, 5, u"");
  EXPECT_FALSE(same.renumbered);
  EXPECT_EQ(same.GetLineOffset(), 0);
}

TEST(MovieCharacters, SharingBetweenObjects) {
  ObjectsDouble objects;
  MovieDocument d;
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  std::unique_ptr<Placed> shape(Still());
  std::unique_ptr<Placed> other(Still());
  // The second argument allows creation. Without it an unknown object gives null and the character
  // list stays empty.
  EXPECT_EQ(context.FindCharacter(shape.get(), false, false, false), nullptr) << "an unseen object, not created";
  EXPECT_EQ(context.characters, nullptr);

  MCharacter* a = context.FindCharacter(shape.get(), true, false, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, MCharacter::kShape);
  EXPECT_EQ(context.FindCharacter(shape.get(), true, false, true), a);
  EXPECT_TRUE(a->beforeClassFrame) << "marked when found for an earlier frame";
  // Characters go by object and not by content: an equal shape still gets its own.
  EXPECT_NE(context.FindCharacter(other.get(), true, false, false), a);

  // The symbol's page becomes a clip with a builder of its own for its single frame. A second
  // lookup must return the same character without building the body again, which childClipCounter
  // shows.
  MCharacter* body = context.FindCharacter(clip, true, false, false);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, MCharacter::kMovieClip);
  ASSERT_TRUE(body->childBuilder);
  EXPECT_EQ(body->childBuilder->frameCount, 1);
  EXPECT_EQ(context.FindCharacter(clip, true, false, false), body);
  EXPECT_EQ(context.childClipCounter, 1) << "one body";

  // Components that need the motion runtime share one empty clip; the
  // others share one per stage class.
  ScriptObject first;
  ScriptObject second;
  MCharacter* shared = context.FindCharacter(&first, true, false, false);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->kind, MCharacter::kSharedScriptClip);
  EXPECT_EQ(context.FindCharacter(&second, true, false, false), shared);
  // From here on components no longer need the motion runtime. New objects are used, as the first
  // two already have the shared clip as their character.
  objects.motionRuntime = false;
  ScriptObject third;
  ScriptObject fourth;
  MCharacter* classed = context.FindCharacter(&third, true, false, false);
  ASSERT_TRUE(classed);
  EXPECT_EQ(classed->kind, MCharacter::kClassScriptClip);
  EXPECT_EQ(context.FindCharacter(&fourth, true, false, false), classed);
  ScriptObject fifth;
  fifth.className = u"fl.Other";
  EXPECT_NE(context.FindCharacter(&fifth, true, false, false), classed);
}

// Character ids are 16 bits: the 65,536th character is refused rather than
// given a wrapped id.
TEST(MovieIds, TheCounterStopsAfter65535) {
  RecordingAlerts alerts;
  RecordingTrace trace;
  MovieDocument d;
  CMovieContext context(&d.doc);
  // Ids start at 1, so 0 is not handed out. The plain comparison with FAIL ends the test at the
  // first wrong id, where an expectation in the loop could report thousands.
  for (int expected = 1; expected <= 65535; ++expected)
    if (context.swfBuilder->NextId() != expected)
      FAIL() << "id " << expected;
  // The counter must stay exhausted after the first refusal. The user is told through the message
  // box and the trace, and the exception then ends the operation.
  EXPECT_THROW(context.swfBuilder->NextId(), CUserCanceledException);
  EXPECT_THROW(context.swfBuilder->NextId(), CUserCanceledException) << "refused again";
  const std::u16string message =
      u"Couldn't complete the operation because the movie has more than 65535 symbols, shapes, texts and other "
      u"characters.";
  EXPECT_EQ(alerts.texts.front(), message);
  EXPECT_EQ(trace.Lines().front(), CString(message).ToUtf8());
}

TEST(MovieIds, ABuildThatRunsOutOfIdsStopsWithoutAWrappedId) {
  RecordingAlerts alerts;
  RecordingTrace trace;
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {1}), 0, Still());
  // A second object needs a second character, and that is the one for which no id is left.
  d.Put(d.AddLayer(scene, {1}), 0, Still(SRECT{0, 10, 0, 10}));
  CMemFile file;
  ScriptRecorder recorder;
  recorder.Attach(&file);
  const SRECT stage{0, 11000, 0, 8000};
  // Written without compression so that the tags can be read straight from the bytes of the file.
  recorder.Create(&stage, 12 << 16, 10, kSwfCompressionNone);
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  // This is the next id to be given out: the first shape gets 65535 and the second finds none
  // left.
  context.swfBuilder->SetCurrentID(65535);
  context.AddFrames(scene, 0, 1, false, false, nullptr);
  EXPECT_THROW(context.BuildMovie(&recorder, nullptr), CUserCanceledException);
  // The flag is static, so it has to be cleared when the exception leaves the build as well;
  // otherwise it would stay set for later builds.
  EXPECT_FALSE(CMovieContext::s_inBuildMovie);
  // Flushed before the bytes are read, so that all the tags written so far are in the file.
  recorder.Flush();
  const Bytes written = FileBytes(file);
  // Skips the SWF header of 21 bytes: 8 for signature, version and length, 9 for the stage
  // rectangle, 4 for frame rate and frame count. The rectangle takes 5 + 4 * 15 = 65 bits, since
  // 11000 needs 14 bits and a sign. Another stage size can change this offset.
  const std::vector<SwfTag> tags = ParseTags(written.data() + 21, written.size() - 21);
  ASSERT_EQ(tags.size(), 2u);
  // Only the first shape and its placement were written, with nothing for the refused one. In the
  // placement flags, 06 stands for a character and a matrix.
  EXPECT_EQ(Describe(tags), (Lines{"shape id65535", "place2 06 d1 id65535"}));
  EXPECT_EQ(alerts.texts.size(), 1u);
}

}  // namespace
}  // namespace movietest
