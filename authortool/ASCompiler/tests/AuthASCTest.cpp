/*
 * Runs AuthASC through compiles, tag exports, error reports and SWC exports, and checks what
 * reaches the compiler, the movie and the message listener. A typical test fills a
 * CompileScenario, makes a ScriptedCompiler from it and then a driver, adds units with ClassUnit
 * and calls CompilePlugs. Afterwards it reads compiler.record, the MovieDouble or HeardMessages.
 * CompileFrames works without a compiler, but CompilePlugs fails unless a ScriptedCompiler is
 * alive at that moment. Units point to timelines and name maps without owning them, so each test
 * keeps those in its own scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCMovie.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "ASCompiler/tests/support/MovieDouble.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "Utility/TraceHost.h"

namespace {

using asctest::CompileScenario;
using asctest::HeardMessages;
using asctest::ScriptedCompiler;

using asctest::MovieDouble;

// A timeline of one frame function.
std::unique_ptr<TimelineInfo> OneFrame(const char* name) {
  auto timeline = std::make_unique<TimelineInfo>();
  auto function = std::make_unique<FrameFunctionInfo>();
  function->name = name;
  function->scriptBytes = "stop();\n";
  // The timeline owns the function from here on. Units refer to it by plain pointer, so the caller
  // has to keep the returned timeline while a driver may still use it.
  timeline->m_functions.push_back(std::move(function));
  return timeline;
}

// Makes one class unit in the driver, which owns it. The result is null from a driver made without
// initialisation, and it dangles once another unit of the same class name is made. `timeline` and
// `instances` are borrowed. With `mainTimeline` the unit becomes the document class. The fixed
// "/doc/" is the path that later checks expect as the path spec.
AuthCompilerPlug* ClassUnit(AuthASC& driver, const char16_t* className, TimelineInfo* timeline,
                            bool mainTimeline = false, InstanceNameMap* instances = nullptr) {
  return driver.CompileFrames(u"", u"/doc/", u"/doc/", className, playerclasses::Runtime(u"display.MovieClip"),
                              playerclasses::Runtime(u"display.MovieClip"), u"", timeline, false, true, false, false,
                              instances, false, mainTimeline, nullptr);
}

// Follows the reference count of document a: two GetInstance calls make 2, a release leaves 1, a
// third call makes 2 and two releases reach 0, so the next GetInstance has to build a new driver.
TEST(AuthASC, OneSharedDriverPerDocument) {
  CSketchDoc a, b;
  AuthASC* first = AuthASC::GetInstance(&a, false, true, true);
  AuthASC* again = AuthASC::GetInstance(&a, false, false, false);
  AuthASC* other = AuthASC::GetInstance(&b, false, true, true);
  EXPECT_EQ(first, again) << "the document's own, whatever the flags";
  EXPECT_NE(first, other) << "not the first one made";
  EXPECT_EQ(other->Document(), &b);
  AuthASC::ReleaseInstance(again);
  // This call takes a reference as well, which is why two releases follow it.
  EXPECT_EQ(AuthASC::GetInstance(&a, false, true, true), first) << "still referenced once";
  AuthASC::ReleaseInstance(first);
  AuthASC::ReleaseInstance(first);
  // The last flag is now false. Comparing addresses would prove nothing, because the allocator may
  // hand out the freed one again; the changed flag is what shows that the driver is new.
  AuthASC* fresh = AuthASC::GetInstance(&a, false, true, false);
  EXPECT_FALSE(fresh->IsAvailable()) << "made anew with the flags of its first use";
  AuthASC::ReleaseInstance(fresh);
  AuthASC::ReleaseInstance(other);
  // Null has to be accepted; there is no expectation, so getting past this line is the check.
  AuthASC::ReleaseInstance(nullptr);
  // A driver that is no document's shared one goes at once.
  AuthASC::ReleaseInstance(new AuthASC(&a, true, true));
}

// A compiler is installed here, so each refusal must come from the driver's own last constructor
// argument, which is false.
TEST(AuthASC, ANotInitialisedDriverDoesNothing) {
  ScriptedCompiler compiler;
  AuthASC driver(nullptr, true, false);
  auto timeline = OneFrame("frame1");
  EXPECT_EQ(ClassUnit(driver, u"a.B", timeline.get()), nullptr);
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  // An initialised driver answers an unknown key with its main handler; this one has no handler to
  // give and answers null.
  EXPECT_EQ(driver.FindHandler("a.B"), nullptr);
  MovieDouble movie;
  EXPECT_FALSE(driver.ExportTagsForFrame(false, &movie));
  EXPECT_EQ(driver.ExportTagsForClass(u"a.B", &movie), 0);
  // Even the refused CompilePlugs call must not have made a link to the compiler.
  EXPECT_EQ(compiler.record.dozadesMade, 0);
  EXPECT_FALSE(driver.IsReady());
}

TEST(AuthASC, ClassUnitsCarryTheirTimeline) {
  AuthASC driver(nullptr, true, true);
  auto first = OneFrame("frame1");
  auto second = OneFrame("frame2");
  InstanceNameMap instances;
  AuthCompilerPlug* unit = ClassUnit(driver, u"game.Hero", first.get(), true, &instances);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->handlerKey, "game.Hero");
  EXPECT_TRUE(unit->make_movieclip);
  EXPECT_TRUE(unit->linkedToLibrarySymbol);
  EXPECT_EQ(unit->classnameUtf16, CString(u"game.Hero"));
  // Compares pointers, not contents: the unit must refer to the timeline's own function object,
  // not to a copy.
  EXPECT_EQ(unit->includes, (std::vector<FrameFunctionInfo*>{first->m_functions[0].get()}));
  EXPECT_EQ(unit->instanceNameMap, &instances);
  EXPECT_EQ(driver.MainPlug().docClassPlug, unit);
  EXPECT_EQ(driver.lastUnitPathspec, "/doc/");
  ASSERT_NE(driver.FindHandler("game.Hero"), nullptr);
  EXPECT_EQ(driver.FindHandler("game.Hero")->timelineInfo, first.get());
  // An unknown key falls back to the main handler, so a non-null result does not prove that a unit
  // with that key exists.
  EXPECT_EQ(driver.FindHandler("other"), driver.FindHandler("<main>")) << "the main handler for other keys";
  EXPECT_EQ(driver.MainPlug().handlerKey, "<main>");
  EXPECT_EQ(driver.MainPlug().kestoVersion, "13.0");
  // A unit made again under its class replaces (and frees) the earlier one.
  AuthCompilerPlug* replacing = ClassUnit(driver, u"game.Hero", second.get());
  // Still one unit, because both were made under the same class name. `unit` dangles from here on;
  // only `replacing` may be read.
  EXPECT_EQ(driver.Plugs().size(), 1u);
  EXPECT_EQ(driver.Plugs().begin()->second.get(), replacing);
  EXPECT_EQ(driver.FindHandler("game.Hero")->timelineInfo, second.get());
  // The second unit was made without the main timeline flag, so nothing takes the freed unit's
  // place. A pointer left behind here would be used by the next compile.
  EXPECT_EQ(driver.MainPlug().docClassPlug, nullptr) << "the freed unit is no longer the document class";
}

TEST(AuthASC, CompilePlugsHandsEveryUnitToTheCompiler) {
  CompileScenario scenario;
  // The last two flags of a block are first frame and preloader. The three bytes of game.Hero
  // therefore end up in `blocks`, and the one byte of P in preloaderBytes.
  scenario.blocks = {{"game.Hero", "game/Hero", {1, 2, 3}, true, false}, {"P", "P", {9}, false, true}};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  auto hero = OneFrame("frame1");
  auto main = OneFrame("frame1");
  ClassUnit(driver, u"game.Hero", hero.get());
  // Made second but handed over first: units go out in key order, and "doc_ksa" sorts before
  // "game".
  ClassUnit(driver, u"doc_ksa.MainTimeline", main.get(), true);
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, kASCFlagStrict));
  // A reference, so after the second compile below it shows the new state: `units` then holds that
  // compile's units alone, while dozadesMade goes on counting.
  const asctest::CompileRecord& r = compiler.record;
  EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "build", "compile"}));
  // The caller passed the strict flag only; the driver adds the SWF output bit itself.
  EXPECT_EQ(r.mainFlags, kASCFlagStrict | kASCFlagOutputSwf);
  EXPECT_EQ(r.mainPathspec, "/doc/");
  EXPECT_EQ(r.docClass, "doc_ksa.MainTimeline");
  ASSERT_EQ(r.units.size(), 2u);
  EXPECT_EQ(r.units[0].classname, "doc_ksa.MainTimeline") << "in key order";
  EXPECT_EQ(r.units[1].classname, "game.Hero");
  EXPECT_EQ(r.depthInCompile, 1);
  EXPECT_EQ(r.runningInCompile, &driver) << "the callbacks reach the driver whose call runs";
  // The running driver is set just for the length of the call and must be null again after it, or
  // a later callback would reach a driver that is not compiling.
  EXPECT_EQ(AuthASCDozade::RunningDriver(), nullptr);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->className, "game.Hero");
  EXPECT_EQ(blocks[0]->length, 3);
  EXPECT_TRUE(blocks[0]->firstFrame);
  ASSERT_EQ(driver.preloaderBytes.size(), 1u) << "the preloader's block goes aside";
  EXPECT_TRUE(driver.bytesWritten);
  // The driver puts this one function into the main unit itself. Its script holds the implicit
  // imports, so the package names in it are the ones playerclasses::Runtime gives.
  const std::vector<FrameFunctionInfo*>& includes = driver.MainPlug().includes;
  ASSERT_EQ(includes.size(), 1u);
  EXPECT_EQ(includes[0]->name, "implicitImports");
  for (const char16_t* package : {u"display.*", u"accessibility.*"})
    EXPECT_NE(includes[0]->scriptBytes.find(playerclasses::Runtime(package).ToUtf8()), std::string::npos)
        << CString(package).ToUtf8();

  // The document class left out when it has nothing to compile, still named.
  driver.omitDocClassPlug = true;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  ASSERT_EQ(r.units.size(), 1u);
  EXPECT_EQ(r.units[0].classname, "game.Hero");
  EXPECT_EQ(r.docClass, "doc_ksa.MainTimeline");
  EXPECT_EQ(r.dozadesMade, 2) << "a fresh compiler link per compile";
}

// Each case checks how the driver changes the caller's flags. A movie gets 0x100 added, so 0x8
// becomes 0x108. With a SWC file name 0x100 is taken out, even when the caller passed it, and
// 0x400 is put in. While the package manager compiles a SWC, 0x4000 is added beside 0x100. Either
// of the bits 0x8 and 0x10 makes the call a parse instead of a compile.
TEST(AuthASC, TheFlagsWordOfTheMainUnit) {
  const struct {
    const char* what;
    int flags;
    bool swc;
    bool compilingSwc;
    int32_t expected;
    bool parses;
  } cases[] = {
      {"a movie", kASCFlagDebug | kASCFlagStrict, false, false, 0x103, false},
      {"a SWC", kASCFlagOutputSwf | kASCFlagStrict, true, false, 0x402, false},
      {"linkage suppressed", 0, false, true, 0x4100, false},
      {"a parse", 0x8, false, false, 0x108, true},
      {"a parse, the other bit", 0x10, false, false, 0x110, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Compiler and driver are new for each case, so the counts of parses and compiles below belong
    // to a single call.
    ScriptedCompiler compiler;
    AuthASC driver(nullptr, true, true);
    if (c.swc)
      driver.swcFileName = u"/out/m.swc";
    driver.packageManager.compilingSwc = c.compilingSwc;
    // Set by hand so that the last check can tell the two calls apart: a compile overwrites it
    // with the compiler's answer, which is false here, and a parse does not touch it.
    driver.needsRSLPreloader = true;
    BytesInfoList blocks;
    EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, c.flags));
    EXPECT_EQ(compiler.record.mainFlags, c.expected);
    EXPECT_EQ(compiler.record.parses, c.parses ? 1 : 0);
    EXPECT_EQ(compiler.record.compiles, c.parses ? 0 : 1);
    EXPECT_EQ(driver.MainPlug().includes.size(), c.parses ? 0u : 1u) << "no implicit imports for a parse";
    EXPECT_EQ(driver.needsRSLPreloader, c.parses) << "a compile answers it, a parse leaves it";
  }
}

// Covers three ways to fail: no compiler installed, a compiler that does not start, and a compile
// that runs but reports an error. The last one alone sends messages and totals to the listener.
TEST(AuthASC, ACompileWithErrorsOrWithoutACompilerFails) {
  {
    // No compiler installed: nothing compiles, nothing is said.
    HeardMessages heard;
    AuthASC driver(nullptr, true, true);
    BytesInfoList blocks;
    EXPECT_FALSE(driver.IsReady());
    EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
    EXPECT_EQ(driver.Dozade(), nullptr);
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(heard.totals.empty());
  }
  {
    CompileScenario scenario;
    scenario.startFails = true;
    ScriptedCompiler compiler(scenario);
    AuthASC driver(nullptr, true, true);
    BytesInfoList blocks;
    // Ready means only that a compiler is installed. That it cannot start shows up in
    // CompilePlugs, which stops after "init" without building or compiling anything.
    EXPECT_TRUE(driver.IsReady());
    EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
    EXPECT_EQ(compiler.record.calls, (std::vector<std::string>{"init"}));
  }
  // A compile that ran but reported an error: no blocks, the totals told.
  CompileScenario scenario;
  scenario.blocks = {{"a.B", "a/B", {1}, false, false}};
  scenario.needsRSLPreloader = true;
  // The last value marks a warning, so this compile reports one error and one warning. The error
  // makes it fail.
  scenario.messages = {{"a.B", "frame1", 1, 1, "Syntax error.", 1084, false},
                       {"a.B", "frame1", 1, 1, "Unused.", 0, true}};
  ScriptedCompiler compiler(scenario);
  HeardMessages heard;
  CSketchDoc doc;
  AuthASC driver(&doc, true, true);
  auto timeline = OneFrame("frame1");
  ClassUnit(driver, u"a.B", timeline.get());
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_TRUE(blocks.empty());
  // The scenario asks for a preloader, but a failed compile must not pass that request on.
  EXPECT_FALSE(driver.needsRSLPreloader);
  EXPECT_EQ(driver.errorCount, 1);
  EXPECT_EQ(driver.warningCount, 1);
  ASSERT_EQ(heard.messages.size(), 2u);
  EXPECT_EQ(heard.messages[0].document, &doc);
  // A code other than 0 goes in front of the text: 1084 and "Syntax error." give "1084: Syntax
  // error.".
  EXPECT_EQ(heard.messages[0].text, CString(u"1084: Syntax error."));
  EXPECT_EQ(heard.totals, (std::vector<std::pair<int, int>>{{1, 1}}));
  // The next compile of the same driver counts its own errors only.
  compiler.scenario.messages.clear();
  // This succeeds only if the driver starts its count again, since errorCount was 1 after the
  // failed compile.
  EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, kASCFlagNoTotals));
  EXPECT_EQ(blocks.size(), 1u);
  // The one pair is the one from the failed compile.
  EXPECT_EQ(heard.totals.size(), 1u) << "no totals with the no-totals bit";
}

TEST(AuthASC, MessagesAboutTheUnitsOwnFileLoseTheirPlace) {
  CompileScenario scenario;
  scenario.messages = {{"a.B", "/doc/", 4, 2, "Whole.", 0, true, false},
                       {"a.B", "/doc/", 4, 2, "Kept.", 0, true, true}};
  ScriptedCompiler compiler(scenario);
  HeardMessages heard;
  AuthASC driver(nullptr, true, true);
  auto timeline = OneFrame("frame1");
  // Without a place in the script, this label is what tells the user which symbol is meant.
  timeline->m_label = u"Symbol 'B'";
  ClassUnit(driver, u"a.B", timeline.get());
  BytesInfoList blocks;
  driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0);
  ASSERT_EQ(heard.messages.size(), 2u);
  EXPECT_EQ(heard.messages[0].location, CString(u"Symbol 'B'"));
  EXPECT_EQ(heard.messages[0].info.line, -1);
  EXPECT_EQ(heard.messages[1].location, CString(u"/doc/, Line 4, Column 2"));
}

// The ids run on from call to call: the frame export binds game.Thing to 10 and leaves 11 as the
// next id, the class export answers 12 and leaves 12, and an unknown class answers 0 and leaves
// 12.
TEST(AuthASC, TagsOfFramesAndClassesMoveTheNextCharacterId) {
  CompileScenario scenario;
  scenario.frameTags = {{"game.Thing", {0x3F, 0x03, 0, 0, 0, 0}, 0}};
  scenario.classTags = {{"game.Clip", {"game.Clip", {1, 2}, 1}}};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  MovieDouble movie;
  EXPECT_TRUE(driver.ExportTagsForFrame(true, &movie));
  EXPECT_EQ(movie.nextId, 11);
  // The scenario's six bytes form one complete tag, so all of them arrive.
  EXPECT_EQ(movie.tags.size(), 6u);
  EXPECT_EQ(movie.bindings, (std::vector<std::pair<int, std::string>>{{10, "game.Thing"}}));
  EXPECT_EQ(driver.ExportTagsForClass(u"game.Clip", &movie), 12) << "the id of the class's tags";
  EXPECT_EQ(movie.nextId, 12);
  EXPECT_EQ(driver.ExportTagsForClass(u"game.Other", &movie), 0);
  EXPECT_EQ(movie.nextId, 12) << "the id the compiler was given comes back";

  // An id past the last a movie holds is an error, never wrapped.
  HeardMessages heard;
  compiler.scenario.frameTags.clear();
  compiler.scenario.nextIdAdvance = 2;
  // 0xFFFE is 65534, and the advance of 2 gives 65536, one more than 16 bits hold. The driver has
  // to keep the old id and name the number in its error.
  movie.nextId = 0xFFFE;
  driver.ExportTagsForFrame(false, &movie);
  EXPECT_EQ(movie.nextId, 0xFFFE);
  EXPECT_EQ(driver.errorCount, 1);
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_NE(heard.messages[0].text.Find(u"65536"), -1) << heard.messages[0].text.ToUtf8();
  // Without a compile there is no compiler to ask.
  AuthASC idle(nullptr, true, true);
  EXPECT_FALSE(idle.ExportTagsForFrame(false, &movie));
}

TEST(AuthASC, DefinitionsTheCompilerAsksFor) {
  CompileScenario scenario;
  scenario.definitionsAsked = {"game.Linked", "game.Unknown"};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  MovieDouble movie;
  AuthCompilerPlug other, first, second;
  // `first` and `second` share a class name, so the handler key is what shows which of them the
  // compiler received.
  other.classname = "game.Base";
  first.classname = "game.Linked";
  second.classname = "game.Linked";
  first.handlerKey = "first";
  second.handlerKey = "second";
  movie.linkedUnits = {&first, &other, &second};
  BytesInfoList blocks;
  // The movie is passed because the driver asks it for the units linked to each class name.
  driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0);
  // Both names reach the movie, including the one that no unit defines.
  EXPECT_EQ(movie.asked, (std::vector<std::string>{"game.Linked", "game.Unknown"}));
  // The asked class's own unit is added last (the later of two), the others
  // at once; a class no symbol and no class file defines adds nothing.
  std::vector<std::string> added;
  for (const auto& unit : compiler.record.addedUnits)
    added.push_back(unit.classname);
  // Three units are linked but two are added: `first` gives way to `second`, which has the same
  // class name.
  EXPECT_EQ(added, (std::vector<std::string>{"game.Base", "game.Linked"}));
  EXPECT_EQ(compiler.record.addedUnits.back().handlerKey, "second");
  EXPECT_TRUE(driver.HandleHasPackage("game") == false) << "only while a movie is exported";
}

TEST(AuthASC, BaseClassDeclarationsMergeIntoTheUnit) {
  HeardMessages heard;
  AuthASC driver(nullptr, true, true);
  BaseClassInstanceMaps registry;
  auto declared = std::make_unique<InstanceNameMap>();
  (*declared)[u"ball"] = std::make_unique<InstanceNameScript>(u"ball", nullptr, u"game.Ball");
  (*declared)[u"box"] = std::make_unique<InstanceNameScript>(u"box", nullptr, u"game.Box");
  (*declared)[u"cat"] = std::make_unique<InstanceNameScript>(u"cat", nullptr, u"game.Cat");
  // Keeps a plain pointer before the move, because the registry owns the map afterwards and
  // `declared` is null.
  InstanceNameMap* shared = declared.get();
  registry[u"game.Base"] = std::move(declared);
  driver.baseClassInstanceMaps = &registry;

  // A unit without declarations of its own shares the base class's map.
  AuthCompilerPlug bare;
  bare.classnameUtf16 = u"game.Base";
  driver.MergeInBaseClassInstanceMap(&bare);
  EXPECT_EQ(bare.instanceNameMap, shared);
  // Sharing moves nothing, so all three records are still in the base's map. This has to be
  // checked before the merge below, which empties the map that `bare` goes on pointing to.
  EXPECT_EQ(shared->size(), 3u);

  // A unit with its own: new names move in, its own declarations stay, a
  // conflicting type warns once per incoming record; the base's map empties.
  InstanceNameMap own;
  // Together with the next line this covers three cases: ball has the same type on both sides, box
  // conflicts (game.Crate here, game.Box in the base class), and cat is missing here and has to
  // move in.
  own[u"ball"] = std::make_unique<InstanceNameScript>(u"ball", nullptr, u"game.Ball");
  own[u"box"] = std::make_unique<InstanceNameScript>(u"box", nullptr, u"game.Crate");
  AuthCompilerPlug unit;
  unit.classnameUtf16 = u"game.Base";
  unit.instanceNameMap = &own;
  driver.MergeInBaseClassInstanceMap(&unit);
  EXPECT_TRUE(shared->empty());
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[u"box"]->m_typeName, CString(u"game.Crate"));
  EXPECT_EQ(own[u"cat"]->m_typeName, CString(u"game.Cat"));
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_NE(heard.messages[0].text.Find(u"'box'"), -1);
  EXPECT_TRUE(heard.messages[0].info.isWarning);
  // Only box conflicts, so there is one warning; ball is dropped silently because the types agree.
  EXPECT_EQ(driver.warningCount, 1);
  // Other classes and a missing registry change nothing.
  AuthCompilerPlug unrelated;
  unrelated.classnameUtf16 = u"game.Other";
  driver.MergeInBaseClassInstanceMap(&unrelated);
  EXPECT_EQ(unrelated.instanceNameMap, nullptr);
  // A null unit must be tolerated; reaching the end of the test is the check.
  driver.MergeInBaseClassInstanceMap(nullptr);
}

}  // namespace

namespace {

// The program's own messages: each code's text, kind and line, the
// libraries a movie preloads recorded instead of shown.
TEST(AuthASC, AuthoringMessagesTakeTheTextsAndLinesOfTheirCode) {
  struct Case {
    int code;
    const char* first;
    const char* second;
    bool warning;
    int line;  // the line the handler gets (0: none shown)
    const char* text;
  };
  // Code 5002 has two wordings: an empty `first` speaks of the main timeline, otherwise `first` is
  // the symbol's name. Warnings begin with "Warning: " and errors with the bare code. The last
  // case is a code without a text of its own, which must still be reported, as an error.
  const Case cases[] = {
      {5002, "", "game.Main", true, 1,
       "Warning: 5002: The main timeline's frame scripts have been ignored because a compiled clip contains a "
       "definition for game.Main. To override the game.Main definition, place a custom class file within your "
       "classpath."},
      {5002, "Ball", "game.Ball", true, 1,
       "Warning: 5002: The frame scripts of the symbol 'Ball' have been ignored because a compiled clip contains a "
       "definition for game.Ball. To override the game.Ball definition, place a custom class file within your "
       "classpath."},
      {5004, "/lib/player.swc", "", true, 0,
       "Warning: 5004: The file '/lib/player.swc', which is required for typechecking ActionScript 3.0, could not be "
       "found. You may need to reinstall Kesto."},
      {5006, "a.A", "a.B", false, 1,
       "5006: An ActionScript file can not have more than one externally visible definition: a.A, a.B"},
      {5011, "libs/rsl.swc", "a.C", true, 1,
       "Warning: 5011: Code exported in frame 1 directly depends on a definition in the RSL libs/rsl.swc which may "
       "cause VerifyErrors due to the use of a custom preloader loop: a.C"},
      {6001, "x", "y", false, 1, "6001: The compiler reported an error of code 6001 that this version does not know."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    HeardMessages heard;
    AuthASC driver(nullptr, true, true);
    // Called directly, as the compiler would during a compile; an initialised driver takes such
    // messages without one running.
    driver.HandleAuthError("game.Main", c.code, c.first, c.second);
    EXPECT_EQ(driver.warningCount, c.warning ? 1 : 0);
    EXPECT_EQ(driver.errorCount, c.warning ? 0 : 1);
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0].text.ToUtf8(), c.text);
    EXPECT_EQ(heard.messages[0].info.line, c.line - 1) << "the handler's line, less one (none: -1)";
    EXPECT_EQ(heard.messages[0].info.isWarning, c.warning);
  }
  // A library the movie preloads is recorded, not counted and not shown.
  HeardMessages heard;
  AuthASC driver(nullptr, true, true);
  driver.HandleAuthError("<main>", 5012, "libs/framework.swc", "");
  EXPECT_EQ(driver.warningCount, 0);
  EXPECT_EQ(driver.errorCount, 0);
  EXPECT_TRUE(heard.messages.empty());
  EXPECT_EQ(driver.preloadedLibraries, (std::vector<CString>{u"libs/framework.swc"}));
  // This list grows in step with preloadedLibraries, one name per library, so a library without a
  // description still needs its empty entry.
  EXPECT_EQ(driver.preloadedLibraryNames, (std::vector<CString>{u""})) << "no global list: no descriptive name";
  // A driver not made for compiling takes none.
  AuthASC idle(nullptr, true, false);
  // In an initialised driver code 5003 counts as an error, so the 0 below comes from the missing
  // initialisation.
  idle.HandleAuthError("<main>", 5003, "", "");
  EXPECT_EQ(idle.errorCount, 0);
}

TEST(AuthASC, MessagesBeyondAHundredAreAllReported) {
  HeardMessages heard;
  AuthASC driver(nullptr, true, true);
  // Each message gets its own line number, so none repeats an earlier one. A cap on reporting
  // would let the number heard fall behind errorCount.
  for (int i = 0; i < 150; ++i)
    driver.HandleError("<main>", "a/B.as", true, i + 1, 1, "Bad.", "", 1084, false);
  EXPECT_EQ(driver.errorCount, 150);
  EXPECT_EQ(heard.messages.size(), 150u) << "the hundredth too";
}

TEST(AuthASC, OnlyWholeTagsReachTheMovie) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t whole;
  };
  // The low six bits of a tag's two-byte header give the length of its body, and 0x3F there means
  // that a four-byte length follows. 0x42 says 2, so 2 + 2 = 4 bytes are whole; 0x43 says 3 with
  // only 2 left, so none are. In the case of two whole tags and a cut one, 3 + 2 = 5 bytes count
  // and the tag that claims 5 bytes is left off. An end tag stops the count and is not part of it.
  const Case cases[] = {
      {"nothing", {}, 0},
      {"a short tag", {0x42, 0x00, 0xAA, 0xBB}, 4},             // code 1, 2 bytes
      {"a short tag cut short", {0x43, 0x00, 0xAA, 0xBB}, 0},   // claims 3
      {"a long tag", {0xBF, 0x14, 0x02, 0, 0, 0, 0xAA, 0xBB}, 8},
      {"a long header cut", {0xBF, 0x14, 0x02, 0}, 0},
      {"a long length past the end", {0xBF, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},
      {"two whole, one cut", {0x41, 0x00, 0x01, 0x40, 0x00, 0x45, 0x00, 1}, 5},
      {"an end tag ends them", {0x40, 0x00, 0x00, 0x00, 0x40, 0x00}, 2},
      {"a lone byte", {0x40}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AuthASC::WholeTagsLength(c.bytes.data(), c.bytes.size()), c.whole);
  }
  // Null counts as no data, whatever length comes with it, and must not be read.
  EXPECT_EQ(AuthASC::WholeTagsLength(nullptr, 4), 0u);

  // Through the callback, while a tag export runs.
  CompileScenario scenario;
  // The first three bytes are a whole tag. The next header claims five bytes, but one follows, so
  // that tag must be held back.
  scenario.classTags = {{"game.Clip", {"game.Clip", {0x41, 0x00, 0x01, 0x45, 0x00, 1}, 1}}};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  MovieDouble movie;
  EXPECT_EQ(driver.ExportTagsForClass(u"game.Clip", &movie), 11);
  EXPECT_EQ(movie.tags, (std::vector<uint8_t>{0x41, 0x00, 0x01})) << "the cut tag stays out";
  // The class is still bound to its id although one of its tags was dropped.
  EXPECT_EQ(movie.bindings, (std::vector<std::pair<int, std::string>>{{11, "game.Clip"}}));
}

TEST(AuthASC, SizeEntriesAndMetadataWarningsOfTheCompiler) {
  AuthASC driver(nullptr, true, true);
  driver.HandleAddSizeReportEntry(1, "a.B", "", 40);  // no movie: nowhere to go
  driver.HandlePlyxSDKMetadataWarning("Style");
  driver.HandlePlyxSDKMetadataWarning("Event");
  // Each call adds a quoted name on its own line, ended by a carriage return and not a line feed.
  EXPECT_EQ(driver.plyxMetadataText, CString(u"\"Style\" metadata\r\"Event\" metadata\r"));

  // The entries of the movie's compile go to its size report.
  CompileScenario scenario;
  // The third value names the class the entry depends on: empty gives a plain entry, "a.B" gives
  // one marked as a dependency.
  scenario.sizeEntries = {{1, "a.B", "", 40}, {1, "a.C", "a.B", 12}};
  // Made after the driver, which is enough: the compiler has to be there when CompilePlugs runs,
  // not when the driver is built.
  ScriptedCompiler compiler(scenario);
  MovieDouble movie;
  BytesInfoList blocks;
  driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0);
  EXPECT_EQ(movie.sizeEntries, (std::vector<std::string>{"1 a.B 40", "1 a.C dependency a.B 12"}));
}

TEST(AuthASC, AuthoringMessagesOfACompileCountAsItsOwn) {
  // A compile whose only message is a preloaded library succeeds; an
  // authoring error fails it.
  CompileScenario scenario;
  scenario.authMessages = {{"<main>", 5012, "libs/a.swc", ""}};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  BytesInfoList blocks;
  EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  compiler.scenario.authMessages = {{"<main>", 5003, "", ""}};
  // The same driver and blocks as before, so the different result comes from the message code
  // alone: 5012 is recorded, 5003 is counted.
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_EQ(driver.errorCount, 1);
}

}  // namespace

namespace componentstest {

// Collects the Output panel's text.
class OutputText : public kestoprocore::trace::TraceHandler {
 public:
  // `output` is declared before `previous`, so it is already built when this installs the handler.
  // With the members swapped, text could arrive at a string that does not exist yet.
  OutputText() : previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
  // Puts back whichever handler was there before, so objects of this class must go in the reverse
  // order of their making.
  ~OutputText() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
  void HandleAppendString(const std::u16string& text) override { output += text; }
  std::u16string output;

 private:
  kestoprocore::trace::TraceHandler* previous;
};

// Counts the calls that begin with `start`: rfind from position 0 can match only there. "export
// swc" thus counts exports of whatever path.
size_t Calls(const std::vector<std::string>& calls, const std::string& start) {
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                           [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
}

}  // namespace componentstest

TEST(AuthASC, SwcKeysComponentsAndTheirExportReachTheCompiler) {
  using namespace componentstest;
  ScriptedCompiler compiler;
  OutputText trace;
  AuthASC driver(nullptr, true, true);
  driver.AddSwcToCompile(u"k1");
  driver.AddSwcToCompile(u"k1");
  driver.AddSwcToCompile(u"");
  EXPECT_EQ(driver.swcHashKeys, (std::set<std::string>{"k1"})) << "one entry per key";
  EXPECT_FALSE(driver.AddComponentForExport(u"a.B", u"B", u"", u"", u"", u"", u"", 0)) << "no compiler link yet";
  driver.swcFileName = u"/out/m.swc";
  EXPECT_FALSE(driver.ExportSwc(u"/m.swf"));
  EXPECT_NE(trace.output.find(u"Error creating SWC file '/out/m.swc'."), std::u16string::npos) << "nothing compiled";
  // Emptied so that the later check for silence does not find this first message.
  trace.output.clear();

  auto timeline = OneFrame("frame1");
  ClassUnit(driver, u"a.B", timeline.get());
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_TRUE(driver.AddComponentForExport(u"a.B", u"B", u"", u"", u"", u"", u"", 2));
  // The fields are joined by '|': the five empty texts between "B" and the value 2 give six bars
  // in a row.
  EXPECT_EQ(Calls(compiler.record.calls, "component a.B|B||||||2"), 1u);
  EXPECT_TRUE(driver.ExportSwc(u"/m.swf"));
  EXPECT_EQ(Calls(compiler.record.calls, "export swc /m.swf"), 1u);

  // After a compile with an error the compiler is not asked.
  driver.errorCount = 1;
  EXPECT_FALSE(driver.ExportSwc(u"/m.swf"));
  // The count stays at the one export made before the error was set.
  EXPECT_EQ(Calls(compiler.record.calls, "export swc"), 1u);
  EXPECT_TRUE(trace.output.empty()) << "the compile told its errors";
  // A failed write is told.
  driver.errorCount = 0;
  // A result of 1 makes the write fail. errorCount was put back to 0 first, or the export would
  // stop before asking the compiler.
  compiler.scenario.exportSwcResult = 1;
  EXPECT_FALSE(driver.ExportSwc(u"/m.swf"));
  EXPECT_NE(trace.output.find(u"Error creating SWC file '/out/m.swc'."), std::u16string::npos);
}

TEST(AuthASC, ALivePreviewLinkMakesACompilerLinkThatTheNextCompileReplaces) {
  CompileScenario scenario;
  scenario.livePreviewXml = "<component/>";
  scenario.livePreviewMovie = {'F', 'W', 'S', 10};
  ScriptedCompiler compiler(scenario);
  AuthASC driver(nullptr, true, true);
  EXPECT_EQ(driver.Dozade(), nullptr);
  const uint8_t swf[] = {'F', 'W', 'S', 10, 9, 0, 0, 0, 0};
  std::vector<uint8_t> bytes;
  EXPECT_EQ(driver.LinkLivePreviewFromSwf(swf, sizeof swf, bytes), "<component/>");
  EXPECT_EQ(bytes, scenario.livePreviewMovie);
  EXPECT_EQ(compiler.record.dozadesMade, 1);
  EXPECT_NE(driver.Dozade(), nullptr);
  // The array has nine bytes, so the length is passed on unshortened.
  EXPECT_EQ(compiler.record.calls.back(), "link swf 9") << "the whole input";
  EXPECT_EQ(driver.LinkLivePreviewForClassFromSwc(u"key", u"a.B", bytes), "<component/>");
  EXPECT_EQ(compiler.record.dozadesMade, 1) << "the link reuses it";
  // A link without a description leaves no bytes.
  compiler.scenario.livePreviewXml.clear();
  EXPECT_EQ(driver.LinkLivePreviewForClassFromSwc(u"key", u"a.B", bytes), "");
  // `bytes` still held the movie of the earlier link, so being empty shows that the failed one
  // cleared it.
  EXPECT_TRUE(bytes.empty());
  auto timeline = OneFrame("frame1");
  ClassUnit(driver, u"a.B", timeline.get());
  BytesInfoList blocks;
  EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_EQ(compiler.record.dozadesMade, 2) << "the compile makes its own";
  // Without a compiler nothing links.
  AuthASC uninitialised(nullptr, true, false);
  // The scripted compiler is still installed, so the empty answer comes from the driver's missing
  // initialisation.
  EXPECT_EQ(uninitialised.LinkLivePreviewFromSwf(swf, sizeof swf, bytes), "");
}
