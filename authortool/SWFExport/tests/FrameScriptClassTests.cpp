// The ActionScript 3 code of an export: the frame-script classes of the
// timelines, the export coordinator's DoABC tags and the class bindings,
// scenes and frame labels, with the scripted compiler in the hosted
// compiler's place.
#include <gtest/gtest.h>

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "MovieTestSupport.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "mivrel/File.h"

namespace movietest {
namespace {

using asctest::CompileScenario;
using asctest::ScriptedCompiler;

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// The document's shared compile driver and the coordinator, held for a test
// as the export holds them.
struct HeldExport {
  // Takes one reference to each shared object. The export releases its own when it ends, and these
  // keep the timelines and flags alive for the checks that follow.
  explicit HeldExport(CSketchDoc* doc)
      : driver(AuthASC::GetInstance(doc, false, true, true)), manager(TimelineManager::GetInstance()) {}
  // Released in the reverse of the order they were taken, the coordinator before the driver.
  ~HeldExport() {
    TimelineManager::ReleaseInstance(manager);
    AuthASC::ReleaseInstance(driver);
  }
  AuthASC* driver;
  TimelineManager* manager;
};

// A context for a version 10, ActionScript 3 movie, its driver taken.
void ActionScript3(CMovieContext& context) {
  // Both versions have to be set before the driver is asked for, because the context takes none
  // while they don't call for ActionScript 3.
  context.swfVersion = 10;
  context.actionScriptVersion = 3;
  context.TakeActionScript3Compiler();
}

// Keeps the order of the functions in the class, which the tests compare too: generated functions,
// then frame functions, then the constructor.
std::vector<std::string> FunctionNames(const FrameScriptMap& map) {
  std::vector<std::string> names;
  for (const auto& f : map.m_timelineInfo->m_functions)
    names.push_back(f->name);
  return names;
}

// The result points into the map's timeline information and is valid as long as that is. A name
// that isn't there gives null.
const FrameFunctionInfo* Function(const FrameScriptMap& map, const std::string& name) {
  for (const auto& f : map.m_timelineInfo->m_functions)
    if (f->name == name)
      return f.get();
  return nullptr;
}

// Makes an instance of the page's symbol under the given name. The name and its runtime type show
// up later in the unit's list of instances.
CPicSymbol* ButtonInstance(CDocumentPage* page, const char16_t* name) {
  auto* symbol = new CPicSymbol(false);
  symbol->Attach(page);
  symbol->SetBehavior(1);
  symbol->SetInstanceName(name);
  return symbol;
}

// stop() on frame 1 and play() on frame 5 of the layer "actions", a button
// named btn on the stage.
TEST(FrameScriptClasses, TheMainTimelineOfAMovie) {
  MovieDocument d;
  HeldExport held(&d.doc);
  ScriptedCompiler compiler;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  // Gives the button's own timeline a picture but no script, which is why it yields no unit for
  // the compiler.
  d.Put(d.AddLayer(button, {4}), 0, Still());
  d.Put(d.AddLayer(scene, {5}), 0, ButtonInstance(button, u"btn"));
  // Spans of 4 and 1 put the keyframes at indexes 0 and 4, which the functions name as frames 1
  // and 5.
  CPicLayer* actions = d.AddLayer(scene, {4, 1}, u"actions");
  actions->FindFrame(0)->Actions().SetActionText(u"stop();");
  actions->FindFrame(4)->Actions().SetActionText(u"play();");
  BuildMovie(d, {scene}, {10, 3}, [](CMovieContext& c) {
    // The package becomes the first part of the main class's name, X_ksa.MainTimeline, in both the
    // debug identifiers and the unit.
    c.timelineClassPackage = u"X_ksa";
    c.outputFolder = u"/doc/";
  });

  ASSERT_FALSE(held.manager->m_timelines.empty());
  // The main timeline comes first in the list. It can still be read after the build because the
  // test holds a reference to the coordinator.
  const FrameScriptMap& main = *held.manager->m_timelines[0];
  EXPECT_EQ(FunctionNames(main), (std::vector<std::string>{"frame1", "frame5", "MainTimeline"}));
  // A line feed is added to a script that doesn't end in one, so that the next script of the same
  // frame starts on a new line.
  EXPECT_EQ(Function(main, "frame1")->scriptBytes, "stop();\n");
  EXPECT_EQ(Function(main, "frame5")->scriptBytes, "play();\n");
  EXPECT_TRUE(Function(main, "frame1")->hoisting);
  // The constructor registers the functions by zero-based frame number, while their names count
  // from one: index 4 goes with frame5.
  EXPECT_EQ(Function(main, "MainTimeline")->scriptBytes, "addFrameScript(0, frame1, 4, frame5);\n");
  const auto& records = Function(main, "frame1")->lineInfos;
  ASSERT_EQ(records.size(), 1u);
  // Lines count from zero and the end is exclusive, so the single line of stop() is the range 0 to
  // 1.
  EXPECT_EQ(records[0]->startLine, 0);
  EXPECT_EQ(records[0]->endLine, 1);
  EXPECT_EQ(records[0]->location, CString(u"Scene 1, Layer 'actions', Frame 1"));
  // The record points back to the keyframe the script came from, so a line of the generated
  // function can be traced to the document.
  EXPECT_EQ(records[0]->keyframe, actions->FindFrame(0));
  ASSERT_NE(records[0]->debugData, nullptr);
  CString debugName;
  static_cast<CFrameDebugData*>(records[0]->debugData.get())->GetVREXIdentifier(debugName);
  EXPECT_EQ(debugName, CString(u"X_ksa.MainTimeline::frame1"));
  std::vector<CFrameDebugData*> debug;
  held.manager->CollectFrameDebugData(debug);
  // The two scripts have a record each; the constructor, which comes from no keyframe, adds none.
  EXPECT_EQ(debug.size(), 2u) << "one per frame script";

  // The unit the compiler got.
  const asctest::CompileRecord& r = compiler.record;
  // One compile serves the whole movie, with the main timeline as its document class.
  EXPECT_EQ(r.compiles, 1);
  EXPECT_EQ(r.docClass, "X_ksa.MainTimeline");
  ASSERT_EQ(r.units.size(), 1u) << "the button's timeline has nothing to compile";
  const asctest::CompileRecord::Unit& unit = r.units[0];
  EXPECT_EQ(unit.classname, "X_ksa.MainTimeline");
  EXPECT_EQ(unit.base_classname, Utf8(playerclasses::Runtime(u"display.MovieClip")));
  EXPECT_EQ(unit.scriptname, "");
  EXPECT_FALSE(unit.class_provided);
  EXPECT_EQ(unit.functions, (std::vector<std::string>{"frame1", "frame5", "MainTimeline"}));
  // The button on the stage is listed as its instance name and its runtime type, joined by a
  // colon.
  EXPECT_EQ(unit.instances,
            (std::vector<std::string>{"btn:" + Utf8(playerclasses::Runtime(u"display.SimpleButton"))}));
  EXPECT_EQ(r.mainPathspec, "/doc/");
}

// The functions a map makes from the scripts given to it directly.
struct DirectMap {
  DirectMap() : held(&d.doc), context(&d.doc, false, true) {
    // The driver is taken before a map exists, since the tests pass it on in SetNames.
    ActionScript3(context);
    context.outputFolder = u"/doc/";
    map = std::make_unique<FrameScriptMap>();
  }
  // The order of these members matters. The driver and the context are made from the document, so
  // it is built first; the map, made last, is destroyed first, while the objects it was set up
  // with still exist.
  MovieDocument d;
  HeldExport held;
  CMovieContext context;
  std::unique_ptr<FrameScriptMap> map;
};

TEST(FrameScriptClasses, ScriptsOfOneFrame) {
  DirectMap m;
  m.map->SetNames(u"Clip", u"", nullptr, u"Symbol 'Clip'", m.held.driver, false, false, false, false,
                  kSymbolTypeMovieClip, 0, 0);
  // The frame number counts from zero here, so 2 ends up in frame3. The sixth argument marks a
  // generated script; it is true for the layer "gen" below.
  m.map->AddScript(2, u"first", u"a();", u"Clip", true, false, nullptr, nullptr);
  m.map->AddScript(2, u"second", u"b();\rc();", u"Clip", true, false, nullptr, nullptr);
  m.map->AddScript(2, u"gen", u"generated();", u"Clip", true, true, nullptr, nullptr);
  m.map->AddScript(3, u"crlf", u"d();\r\ne();", u"Clip", true, false, nullptr, nullptr);
  bool nothing = false;
  // The call builds the functions and returns the unit to compile. The flag reports a timeline
  // that had nothing of its own.
  AuthCompilerPlug* unit = m.map->GetExportData(&m.context, nothing, false);
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(nothing);
  EXPECT_EQ(FunctionNames(*m.map), (std::vector<std::string>{"frame3", "frame4", "Clip"}))
      << "a name without a package is its own short name";
  // The layer added last comes first; carriage returns alone become line
  // feeds; the generated script comes after the layers' and has no debug
  // record.
  const FrameFunctionInfo* frame3 = Function(*m.map, "frame3");
  EXPECT_EQ(frame3->scriptBytes, "b();\nc();\na();\ngenerated();\n");
  ASSERT_EQ(frame3->lineInfos.size(), 3u);
  const std::pair<int, int> ranges[] = {{0, 2}, {2, 3}, {3, 4}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frame3->lineInfos[i]->startLine, ranges[i].first) << i;
    EXPECT_EQ(frame3->lineInfos[i]->endLine, ranges[i].second) << i;
  }
  EXPECT_EQ(frame3->lineInfos[0]->location, CString(u"Symbol 'Clip', Layer 'second', Frame 3"));
  EXPECT_NE(frame3->lineInfos[1]->debugData, nullptr);
  EXPECT_EQ(frame3->lineInfos[2]->debugData, nullptr) << "generated";
  // A text with carriage-return line-feed pairs keeps them; its lines are
  // counted by the line feeds.
  const FrameFunctionInfo* frame4 = Function(*m.map, "frame4");
  EXPECT_EQ(frame4->scriptBytes, "d();\r\ne();\n");
  EXPECT_EQ(frame4->lineInfos[0]->endLine, 2);
  // Neighbouring frames remain separate functions, registered under their zero-based numbers 2 and
  // 3.
  EXPECT_EQ(Function(*m.map, "Clip")->scriptBytes, "addFrameScript(2, frame3, 3, frame4);\n");
  // The unit refers to the map's own timeline information and not to a copy, so the map has to
  // live as long as the unit is used.
  EXPECT_EQ(unit->handler->timelineInfo, m.map->m_timelineInfo.get());
  EXPECT_EQ(unit->base_classname, Utf8(playerclasses::Runtime(u"display.MovieClip"))) << "the kind's default";
}

TEST(FrameScriptClasses, WhatEachKindOfTimelineCompiles) {
  {
    // A bitmap class of 550 by 400 pixels.
    DirectMap m;
    // The size is given in twips, twenty to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400.
    m.map->SetNames(u"art.Photo", u"", nullptr, u"", m.held.driver, false, true, false, false, kSymbolTypeBitmap,
                    11000, 8000);
    bool nothing = false;
    AuthCompilerPlug* unit = m.map->GetExportData(&m.context, nothing, false);
    ASSERT_NE(unit, nullptr);
    // The constructor takes the last part of the class name, without the package.
    ASSERT_EQ(FunctionNames(*m.map), (std::vector<std::string>{"Photo"}));
    const FrameFunctionInfo* constructor = Function(*m.map, "Photo");
    ASSERT_EQ(constructor->parameters.size(), 2u);
    EXPECT_EQ(constructor->parameters[0].paramName, "w");
    // The bitmap's own size becomes the default of the constructor's parameters, as text, and is
    // passed on to the base class by the super call.
    EXPECT_EQ(constructor->parameters[0].customDefaultValue, "550");
    EXPECT_EQ(constructor->parameters[0].type, 2);
    EXPECT_EQ(constructor->parameters[0].defaultValue, 2);
    EXPECT_EQ(constructor->parameters[1].paramName, "h");
    EXPECT_EQ(constructor->parameters[1].customDefaultValue, "400");
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // script begins with the super call. Text may follow it.
    EXPECT_EQ(constructor->scriptBytes.rfind("super(w, h);\n", 0), 0u);
    EXPECT_EQ(unit->base_classname, Utf8(playerclasses::Runtime(u"display.BitmapData")));
  }
  {
    // A button gets no frame functions, but its constructor script.
    DirectMap m;
    m.map->SetNames(u"ui.Go", u"kesto.display.SimpleButton", nullptr, u"", m.held.driver, false, false, false, false,
                    kSymbolTypeButton, 0, 0);
    EXPECT_EQ(m.map->m_baseClassName, playerclasses::Runtime(u"display.SimpleButton")) << "read as the runtime's";
    // The frame script is accepted here but leaves no frame1 function in the finished class,
    // because the timeline is a button's.
    m.map->AddScript(0, u"a", u"a();", u"Go", true, false, nullptr, nullptr);
    m.map->AddConstructorScript(u"x();\n", false);
    // With true the text goes in front of what was added before, so w() runs ahead of x() although
    // it came second.
    m.map->AddConstructorScript(u"w();\n", true);
    bool nothing = false;
    ASSERT_NE(m.map->GetExportData(&m.context, nothing, false), nullptr);
    EXPECT_EQ(FunctionNames(*m.map), (std::vector<std::string>{"Go"}));
    EXPECT_EQ(Function(*m.map, "Go")->scriptBytes, "w();\nx();\n");
  }
  {
    // A generated function stands before the frame functions.
    DirectMap m;
    m.map->SetNames(u"a.B", u"", nullptr, u"", m.held.driver, false, false, false, false, kSymbolTypeMovieClip, 0,
                    0);
    m.map->AddScript(0, u"a", u"a();", u"B", true, false, nullptr, nullptr);
    const CString param = u"e", type = u"Event";
    // The frame number given here appears unchanged in the location, so it counts from one, unlike
    // the zero-based number AddScript takes.
    m.map->AddAutoGenFunction(u"__setProp_1", u"x = 1;", 3, u"Layer 2", u"B", true, &param, &type);
    bool nothing = false;
    ASSERT_NE(m.map->GetExportData(&m.context, nothing, false), nullptr);
    EXPECT_EQ(FunctionNames(*m.map), (std::vector<std::string>{"__setProp_1", "frame1", "B"}));
    const FrameFunctionInfo* generated = Function(*m.map, "__setProp_1");
    // Frame functions are marked for hoisting, as frame1 of the main timeline is; a generated
    // function is not.
    EXPECT_FALSE(generated->hoisting);
    ASSERT_EQ(generated->parameters.size(), 1u);
    EXPECT_EQ(generated->parameters[0].customTypeName, "Event");
    EXPECT_EQ(generated->parameters[0].type, 6);
    // No line range is kept for a generated function. The start of -1 tells it apart from a
    // script's first line, which is 0.
    EXPECT_EQ(generated->lineInfos[0]->startLine, -1);
    EXPECT_TRUE(generated->lineInfos[0]->generated);
    EXPECT_EQ(generated->lineInfos[0]->location, CString(u"Symbol 'B', Layer 'Layer 2', Frame 3"));
  }
  {
    // A symbol timeline with nothing of its own: no unit.
    DirectMap m;
    m.map->SetNames(u"a.Empty", u"", nullptr, u"", m.held.driver, false, false, false, false, kSymbolTypeMovieClip,
                    0, 0);
    bool nothing = false;
    // No unit is returned, the flag is set and the map is not marked as compiled. A caller has to
    // expect null here.
    EXPECT_EQ(m.map->GetExportData(&m.context, nothing, false), nullptr);
    EXPECT_TRUE(nothing);
    EXPECT_FALSE(m.map->m_compiled);
    // The same class linked to a library symbol is compiled all the same.
    auto linked = std::make_unique<FrameScriptMap>();
    linked->SetNames(u"a.Linked", u"", nullptr, u"", m.held.driver, false, true, false, false, kSymbolTypeSound, 0,
                     0);
    // Cleared because the call above left it true, which would otherwise be taken for this call's
    // answer.
    nothing = false;
    // A class linked to a library symbol is needed for the binding even when its timeline is
    // empty, so it yields a unit.
    EXPECT_NE(linked->GetExportData(&m.context, nothing, false), nullptr);
    EXPECT_FALSE(nothing);
  }
  {
    // The main timeline in that state still gives a unit, marked empty.
    DirectMap m;
    m.map->SetNames(u"X_ksa.MainTimeline", u"", nullptr, u"Scene 1", m.held.driver, false, false, true, false,
                    kSymbolTypeMovieClip, 0, 0);
    // This flag decides the difference from the empty symbol above: the main timeline returns a
    // unit even though it has nothing of its own.
    m.map->m_isMainTimeline = true;
    bool nothing = false;
    AuthCompilerPlug* unit = m.map->GetExportData(&m.context, nothing, true);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(nothing);
    // The driver is told that the document class may be left out, yet the unit is still registered
    // as its document class.
    EXPECT_TRUE(m.held.driver->omitDocClassPlug);
    EXPECT_EQ(m.held.driver->MainPlug().docClassPlug, unit);
  }
}

TEST(FrameScriptClasses, InstanceNamesTheClassDeclares) {
  DirectMap m;
  m.map->SetNames(u"a.B", u"", nullptr, u"", m.held.driver, false, true, false, false, kSymbolTypeMovieClip, 0, 0);
  // An object without an instance name declares nothing, so this call leaves no entry.
  m.map->AddInstanceName(u"", nullptr, false, u"x.Y");
  m.map->AddInstanceName(u"hero", nullptr, false, u"game.Hero");
  // The name is already taken by game.Hero. A second use on the stage does not change the declared
  // type but is kept among the record's extras.
  m.map->AddInstanceName(u"hero", nullptr, false, u"game.Other");
  // A required name gives way to one that is really on the stage, so hero keeps its type and gains
  // no further extra.
  m.map->AddInstanceName(u"hero", nullptr, true, u"game.Required");
  // Nothing on the stage uses this name, so the required declaration is the one that counts, and
  // the later of the two wins.
  m.map->AddInstanceName(u"label", nullptr, true, u"text.Label");
  m.map->AddInstanceName(u"label", nullptr, true, u"text.Later");
  bool nothing = false;
  // Required names are merged into the instance names during this call. Before it the two sets are
  // separate; after it the required set is empty and both names are in one map.
  AuthCompilerPlug* unit = m.map->GetExportData(&m.context, nothing, false);
  ASSERT_NE(unit, nullptr);
  // The unit holds the address of the map's own table, so a change to the table is a change to
  // what the compiler sees.
  ASSERT_EQ(unit->instanceNameMap, &m.map->m_instanceNames);
  ASSERT_EQ(m.map->m_instanceNames.size(), 2u);
  EXPECT_EQ(m.map->m_instanceNames[u"hero"]->m_typeName, CString(u"game.Hero")) << "the stage's record stays";
  ASSERT_NE(m.map->m_instanceNames[u"hero"]->m_extras, nullptr);
  EXPECT_EQ(m.map->m_instanceNames[u"hero"]->m_extras->size(), 1u);
  EXPECT_EQ(m.map->m_instanceNames[u"label"]->m_typeName, CString(u"text.Later")) << "a later required one replaces";
  EXPECT_TRUE(m.map->m_requiredInstanceNames.empty());
}

// ---------------------------------------------------------------------------
// The coordinator

Bytes Recorded(const std::function<void(ScriptRecorder&)>& write) {
  // Returns what the given calls write. The inner block ends the recorder's life before the file
  // is read, and the explicit flush makes its bytes reach the file.
  CMemFile file;
  {
    ScriptRecorder recorder;
    recorder.Attach(&file);
    write(recorder);
    recorder.Flush();
  }
  return FileBytes(file);
}

std::unique_ptr<BytesInfo> Block(const char* className, const char* unitName, std::vector<uint8_t> bytes,
                                 bool firstFrame) {
  auto block = std::make_unique<BytesInfo>();
  block->className = className;
  block->unitName = unitName;
  block->firstFrame = firstFrame;
  block->length = static_cast<int32_t>(bytes.size());
  // An empty block keeps a null pointer and length 0, the form that the tag writer has to skip.
  if (!bytes.empty()) {
    block->bytes = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block->bytes.get());
  }
  return block;
}

// The driver belongs to ActionScript 3 movies only: a context takes none
// until its versions are known, and none for older script versions.
TEST(ExportCoordinator, OnlyAnActionScript3MovieTakesTheDriver) {
  const struct {
    int swf;
    int script;
    // Both conditions must hold: at least version 9 and script version 3. The pair 8/3 fails on
    // the first and 10/2 on the second.
    bool takes;
  } cases[] = {{8, 2, false}, {10, 2, false}, {10, 1, false}, {8, 3, false}, {9, 3, true}, {10, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.swf) + "/" + std::to_string(c.script));
    MovieDocument d;
    HeldExport held(&d.doc);
    CMovieContext context(&d.doc, false, true);
    EXPECT_EQ(context.compiler, nullptr) << "nothing before the versions are known";
    context.swfVersion = c.swf;
    context.actionScriptVersion = c.script;
    context.TakeActionScript3Compiler();
    // The second call must change nothing: the context still holds the same driver, or still none.
    context.TakeActionScript3Compiler();
    EXPECT_EQ(context.compiler, c.takes ? held.driver : nullptr);
  }
}

TEST(ExportCoordinator, DoABCTagsOfABlock) {
  BytesInfoList blocks;
  blocks.push_back(Block("com.acme.Widget", "com/acme/Widget", {0x10, 0x00, 0x2E}, false));
  blocks.push_back(Block("Empty", "Empty", {}, false));
  // Turned on before the tags are written, because the entries are collected during the writing.
  // It is shared state and is turned off again at the end of the test.
  SizeReport::TurnOn(u"/tmp/size-report-test.swf");
  const Bytes written = Recorded([&](ScriptRecorder& r) {
    TimelineManager::ExportABCForFrame(&r, blocks, true, false, u"Scene 1", 2);
  });
  // Tag 82 with the long header, flags 1 (lazy), the NUL-ended name, the
  // bytes; a block without bytes writes nothing.
  EXPECT_EQ(ToHex(written), ToHex(Hex("BF 14 17 00 00 00 01 00 00 00 63 6F 6D 2F 61 63 6D 65 2F 57 69 64 67 65 74 "
                                      "00 10 00 2E")));
  const std::vector<SizeReportEntry>& entries = SizeReport::List(1);
  // The block without bytes leaves no entry, just as it leaves no tag.
  ASSERT_EQ(entries.size(), 1u);
  // The report uses the dotted class name, while the tag carries the unit name with slashes. The
  // scene and frame come from the call's last two arguments.
  EXPECT_EQ(entries[0].m_name, CString(u"Scene 1:Frame 2:com.acme.Widget"));
  // The size covers the whole tag: the 6 header bytes plus 23 of body, which are 4 for flags, 16
  // for the ended name and 3 of code.
  EXPECT_EQ(entries[0].m_bytes, written.size());
  SizeReport::TurnOff();
}

TEST(ExportCoordinator, BlocksGoIntoTheClassExportFrame) {
  for (int exportFrame : {0, 2}) {
    SCOPED_TRACE(exportFrame);
    MovieDocument d;
    HeldExport held(&d.doc);
    CMovieContext context(&d.doc, false, true);
    ActionScript3(context);
    TimelineManager& manager = *held.manager;
    manager.m_exportFrame = exportFrame;
    manager.AddScene(0, u"Scene 1");
    manager.m_compiledBlocks = std::make_unique<BytesInfoList>();
    // A block marked for the first frame goes there whatever the export frame is; the other one
    // waits for the export frame.
    manager.m_compiledBlocks->push_back(Block("A", "A", {1}, true));
    manager.m_compiledBlocks->push_back(Block("B", "B", {2}, false));
    std::vector<std::string> written;
    // Goes beyond the export frame, so that a block written a second time in a later frame would
    // show up in the list.
    for (int frame = 0; frame < 4; ++frame) {
      const Bytes bytes = Recorded([&](ScriptRecorder& r) {
        // The recorder lives just for the one frame, so the context's pointer to it is cleared
        // again before the callback ends.
        context.recorder = &r;
        context.framesWritten = frame;
        manager.ExportABCForCurrentFrame(&context);
        context.recorder = nullptr;
      });
      // The body starts with four bytes of flags, so byte 4 is the first letter of the block's
      // name. An entry such as 2:B means block B in frame 2.
      for (const SwfTag& tag : ParseTags(bytes.data(), bytes.size()))
        if (tag.code == 82)
          written.push_back(std::to_string(frame) + ":" + std::string(1, static_cast<char>(tag.body[4])));
    }
    if (exportFrame == 0)
      EXPECT_EQ(written, (std::vector<std::string>{"0:A", "0:B"}));
    else
      EXPECT_EQ(written, (std::vector<std::string>{"0:A", "2:B"}));
  }
}

TEST(ExportCoordinator, TheCompileFlagsOfAnExport) {
  const struct {
    const char* what;
    bool swc;
    // The two values share C3, the part the coordinator computes for both. The main compile then
    // adds 0x100 for a movie or 0x400 for a SWC.
    int32_t expected;
  } cases[] = {{"a movie", false, 0x1C3}, {"a SWC", true, 0x4C3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MovieDocument d;
    HeldExport held(&d.doc);
    ScriptedCompiler compiler;
    // The driver tells a SWC export by this file name being set; it has to be in place before the
    // compile is started.
    if (c.swc)
      held.driver->swcFileName = u"/out/m.swc";
    AscDebugRecorder debug;
    CMovieContext context(&d.doc, false, true);
    ActionScript3(context);
    context.outputFolder = u"/doc/";
    context.as3CompilerFlags = kASCFlagStrict;  // preloader method 1: no event bit
    context.debugRecorder = &debug;
    context.useAS3Namespace = true;
    context.as3ClassExportFrame = 2;
    // With the context set up, the coordinator already has a timeline; the test names that one
    // instead of adding another.
    FrameScriptMap* main = held.manager->m_timelines.back().get();
    main->SetNames(u"X_ksa.MainTimeline", u"", nullptr, u"", held.driver, false, false, true, false,
                   kSymbolTypeMovieClip, 0, 0);
    // One script gives the main class something to compile, so the run doesn't go down the path of
    // an empty timeline.
    main->AddScript(0, u"a", u"stop();", u"Scene 1", false, false, nullptr, nullptr);
    held.manager->GetExportData(&context);
    EXPECT_EQ(held.manager->m_compileFlags, 0xC3);
    EXPECT_EQ(compiler.record.mainFlags, c.expected);
  }
}

TEST(ExportCoordinator, LinkedLibrarySymbols) {
  TimelineManager manager;
  // The addresses of these variables serve as identities: registrations are compared by pointer,
  // and the lookup hands the same pointer back.
  int page = 0, sound = 0, font = 0;
  manager.AddDocumentPage(u"a.b.C", reinterpret_cast<CDocumentPage*>(&page));
  manager.AddDocumentPage(u"a.b.C", reinterpret_cast<CDocumentPage*>(&sound));
  // The page already has a class, so a second name for it is not registered, and the lookup of
  // a.b.Other below fails. A class has one item and an item has one class.
  manager.AddDocumentPage(u"a.b.Other", reinterpret_cast<CDocumentPage*>(&page));
  manager.AddMediaSound(u"D", &sound);
  EXPECT_TRUE(manager.AddMFont(u"E", reinterpret_cast<MFont*>(&font)));
  EXPECT_FALSE(manager.AddMFont(u"F", reinterpret_cast<MFont*>(&font))) << "one class per font";
  TimelineManager::LinkedLibrarySymbol symbol;
  ASSERT_TRUE(manager.LookupLinkedLibrarySymbolForClassName(u"a.b.C", symbol));
  EXPECT_EQ(symbol.m_kind, 0);
  EXPECT_EQ(symbol.m_item, &page) << "the first registration wins";
  EXPECT_FALSE(manager.LookupLinkedLibrarySymbolForClassName(u"a.b.Other", symbol));
  ASSERT_TRUE(manager.LookupLinkedLibrarySymbolForClassName(u"D", symbol));
  // The kind tells which sort of item the pointer refers to: 0 for a document page and 1 for a
  // sound.
  EXPECT_EQ(symbol.m_kind, 1);
  // The package is everything before the last dot, and it has to match as a whole: a.b is found
  // and its first part, a, is not. A name without a dot is found under itself.
  EXPECT_TRUE(manager.LinkedLibrarySymbolHasPackage(u"a.b"));
  EXPECT_TRUE(manager.LinkedLibrarySymbolHasPackage(u"D"));
  EXPECT_FALSE(manager.LinkedLibrarySymbolHasPackage(u"a"));
}

TEST(ExportCoordinator, TheLastReleaseEndsTheInstance) {
  TimelineManager* first = TimelineManager::GetInstance();
  first->AddScene(0, u"S");
  // A second request returns the same object and adds a reference, so the first release below does
  // not end it.
  TimelineManager* again = TimelineManager::GetInstance();
  EXPECT_EQ(first, again);
  TimelineManager::ReleaseInstance(again);
  TimelineManager::ReleaseInstance(first);
  TimelineManager* fresh = TimelineManager::GetInstance();
  EXPECT_TRUE(fresh->m_scenes.empty()) << "a new, empty instance";
  TimelineManager::ReleaseInstance(fresh);
  // An object that didn't come from GetInstance is not counted, and releasing it must leave the
  // shared instance alone.
  TimelineManager::ReleaseInstance(new TimelineManager);  // not the instance: destroyed at once
}

// ---------------------------------------------------------------------------
// Class bindings, scenes and frame labels

TEST(ExportCoordinator, SceneAndFrameLabelTag) {
  TimelineManager manager;
  auto main = std::make_unique<FrameScriptMap>();
  // Labels are recorded with the number inside their scene. The scene's start is added to them: 3
  // + 10 = 13, written as 0D.
  main->m_sceneFirstFrame = 10;
  // The manager takes over ownership, which is why the pointer is released and not just lent.
  manager.Add(main.release());
  manager.AddScene(0, u"A");
  manager.AddScene(10, u"B");
  manager.AddFrameLabel(3, u"x");
  const Bytes tag = Recorded([&](ScriptRecorder& r) { manager.ExportSceneFrameLabelTag(&r); });
  // After the count 02 come the scenes as offset and ended name, 00 "A" and 0A "B". Then follow
  // the label count 01 and the label as frame and name. Without scenes and labels the body is the
  // two zero counts.
  EXPECT_EQ(ToHex(tag), ToHex(Hex("BF 15 0B 00 00 00 02 00 41 00 0A 42 00 01 0D 78 00")));
  const Bytes empty = Recorded([&](ScriptRecorder& r) { TimelineManager().ExportSceneFrameLabelTag(&r); });
  EXPECT_EQ(ToHex(empty), ToHex(Hex("BF 15 02 00 00 00 00 00")));

  // Seven bits go into each byte, the lowest first, and the high bit says that more follow. 200
  // leaves 48 hex in its low seven bits, written as C8 with the high bit, and then 01. A full
  // 32-bit value needs five bytes, the last holding its top four bits.
  const struct {
    uint32_t value;
    const char* bytes;
  } encoded[] = {{0, "00"},          {0x7F, "7F"},          {0x80, "80 01"},          {200, "C8 01"},
                 {0x3FFF, "FF 7F"}, {0x4000, "80 80 01"}, {0xFFFFFFF, "FF FF FF 7F"}, {0x10000000, "80 80 80 80 01"},
                 {0xFFFFFFFF, "FF FF FF FF 0F"}};
  for (const auto& e : encoded) {
    std::vector<uint8_t> bytes;
    AppendEncodedU32(bytes, e.value);
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.end())), ToHex(Hex(e.bytes))) << e.value;
  }
}

TEST(ExportCoordinator, SymbolClassTags) {
  MovieDocument d;
  HeldExport held(&d.doc);
  CMovieContext context(&d.doc, false, true);
  ActionScript3(context);
  TimelineManager& manager = *held.manager;
  FrameScriptMap* main = manager.m_timelines.back().get();
  main->m_className = u"X_ksa.MainTimeline";
  manager.AddSymbolClassMapping(3, u"p.A");
  manager.AddSymbolClassMapping(5, u"p.B");
  // Id 3 is already bound to p.A. A character has one class, so this second binding is dropped.
  manager.AddSymbolClassMapping(3, u"p.Other");
  // Writes the tag of one frame. The mappings stay with the manager between calls, so the order in
  // which the frames are asked for matters.
  auto frameTag = [&](int frame) {
    return Recorded([&](ScriptRecorder& r) {
      context.recorder = &r;
      context.framesWritten = frame;
      manager.ExportSymbolClassTagForCurrentFrame(&context);
      context.recorder = nullptr;
    });
  };
  // Queued last first; the id bound again is ignored; nothing is due for
  // the main class without its bytecode.
  EXPECT_EQ(ToHex(frameTag(0)), ToHex(Hex("3F 13 0E 00 00 00 02 00 05 00 70 2E 42 00 03 00 70 2E 41 00")));
  EXPECT_TRUE(frameTag(1).empty()) << "nothing queued, no tag";
  // From here on the main class has bytecode and may be bound. Id 0 stands for the main timeline
  // itself, which has no character id.
  main->m_hasCompiledClass = true;
  manager.AddSymbolClassMapping(7, u"q");
  // The earlier bindings were used up by the first tag, so this one holds just the new id 7 and
  // the main class.
  const Bytes first = frameTag(0);
  EXPECT_EQ(ToHex(first),
            ToHex(Hex("3F 13 1B 00 00 00 02 00 07 00 71 00 00 00 58 5F 6B 73 61 2E 4D 61 69 6E 54 69 6D 65 6C 69 6E 65 00")))
      << "the main class follows last with id 0";
  EXPECT_TRUE(frameTag(1).empty()) << "the main class only in the first frame";
}


// ---------------------------------------------------------------------------
// Instance declarations: one name used by objects of different types, and
// one name reused in overlapping frames.

// The record of `name` with `type` on `first`, and the extras of the same
// name on `others` (each with its type).
InstanceNameScript& Declared(FrameScriptMap& map, const char16_t* name, MObject* first, const char16_t* type,
                             const std::vector<std::pair<MObject*, const char16_t*>>& others) {
  // The first call creates the record and fixes its type; the calls in the loop reach an existing
  // name and become its extras. The result is a reference into the map and lasts as long as the
  // entry.
  map.AddInstanceName(name, first, false, type);
  for (const auto& [object, otherType] : others)
    map.AddInstanceName(name, object, false, otherType);
  return *map.m_instanceNames[name];
}

TEST(InstanceDeclarations, OneInstanceOverManyKeyframesIsOneDeclarationWithoutWarning) {
  DirectMap m;
  // The vector gets its full size at once, because the links set below point into it and would
  // break if it grew.
  std::vector<MObject> frames(10);
  // Links each object to the one on the keyframe before it. Through this chain the check can tell
  // one object carried over time from several objects with the same name.
  for (size_t i = 1; i < frames.size(); ++i)
    frames[i].prevInTime = &frames[i - 1];
  std::vector<std::pair<MObject*, const char16_t*>> later;
  for (size_t i = 1; i < frames.size(); ++i)
    later.emplace_back(&frames[i], u"");
  // The list keeps bare pointers to this string's text, so the string has to stay alive until the
  // declarations are made.
  const CString clip = playerclasses::Runtime(u"display.MovieClip");
  for (auto& entry : later)
    entry.second = clip.GetString();
  InstanceNameScript& record = Declared(*m.map, u"ball", &frames[0], clip.GetString(), later);
  asctest::HeardMessages heard;
  // The count is shared by the driver's users, so the test compares it with its value before the
  // check and not with zero.
  const int32_t before = m.held.driver->warningCount;
  m.map->CheckForConflictingInstanceNameTypes(record, m.held.driver, true);
  EXPECT_TRUE(heard.messages.empty());
  EXPECT_EQ(m.held.driver->warningCount, before);
  EXPECT_EQ(m.map->m_instanceNames.size(), 1u);
}

TEST(InstanceDeclarations, ObjectsOfOtherTypesUnderOneNameWarnOncePerTypeInOrder) {
  DirectMap m;
  MObject text{}, clip{}, clipLater{}, button{};
  // Makes the two clips one object over time, so of the three extras two conflicts remain: the
  // clip and the button.
  clipLater.prevInTime = &clip;
  InstanceNameScript& record = Declared(*m.map, u"label", &text, u"x.TextField",
                                        {{&clip, u"x.MovieClip"}, {&clipLater, u"x.MovieClip"}, {&button, u"x.Button"}});
  // Listening starts before the check, as messages sent earlier would not be heard.
  asctest::HeardMessages heard;
  const int32_t before = m.held.driver->warningCount;
  m.map->CheckForConflictingInstanceNameTypes(record, m.held.driver, false);
  ASSERT_EQ(heard.messages.size(), 2u) << "the clip carried to a later frame is one object";
  EXPECT_EQ(m.held.driver->warningCount, before + 2);
  EXPECT_EQ(heard.messages[0].text,
            CString(u"Warning: The instance name 'label' is declared on an object of type x.TextField but there is a "
                    u"conflicting use of the instance name 'label' on an object of type x.Button."));
  // The clip was declared before the button but is reported after it, because the conflicts are
  // sorted by type name. This keeps the output the same whatever the order on the stage.
  EXPECT_NE(heard.messages[1].text.Find(u"of type x.MovieClip."), -1) << "ascending type names";
  EXPECT_EQ(heard.messages[0].location, CString(u", Layer '', Frame 1"));
  EXPECT_TRUE(heard.messages[0].info.isWarning);
  EXPECT_EQ(record.m_typeName, CString(u"x.TextField")) << "the first record's type stays";
}

TEST(InstanceDeclarations, ANameReusedInOverlappingFramesTakesATemporaryName) {
  DirectMap m;
  MObject first{}, second{}, third{}, inner{};
  CString name = u"ball";
  // Records frames 1 to 10 for this object. False means that the name may be used as it is.
  EXPECT_FALSE(m.map->HandleDuplicateInstanceName(&m.context, name, 1, 10, &first));
  EXPECT_FALSE(m.map->HandleDuplicateInstanceName(&m.context, name, 1, 10, &first)) << "the same object";
  // The span starts at 11, one past the recorded end of 10, so the two objects are never on the
  // stage together and can share the name.
  EXPECT_FALSE(m.map->HandleDuplicateInstanceName(&m.context, name, 11, 20, &third)) << "after it: kept";
  EXPECT_EQ(name, CString(u"ball"));
  // Frames 5 to 20 meet the recorded span of 1 to 10 on another object. The function returns true
  // and replaces the caller's string, which is passed by reference, with a generated name.
  EXPECT_TRUE(m.map->HandleDuplicateInstanceName(&m.context, name, 5, 20, &second));
  EXPECT_EQ(name.Left(4), CString(u"__id")) << name.ToUtf8();

  // Spans are kept by name, so what was recorded for "ball" has no effect here.
  CString spot = u"spot";
  EXPECT_FALSE(m.map->HandleDuplicateInstanceName(&m.context, spot, 5, 6, &inner));
  EXPECT_FALSE(m.map->HandleDuplicateInstanceName(&m.context, spot, 1, 10, &first))
      << "a recorded span inside the new one, touching neither end, is no overlap";
}

}  // namespace
}  // namespace movietest
