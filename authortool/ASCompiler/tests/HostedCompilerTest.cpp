// The hosted compiler through JNI: binding, the units as Java objects, the
// callbacks, the operations and real compiles of the Royale compiler. Each
// test runs in a process of its own with one Java virtual machine, whose
// class path puts a test jar (built from tests/java) before our compiler
// where the test needs a compiler of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "ASCompiler/AuthASCMovie.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "ASCompiler/tests/support/MovieDouble.h"
#include "Java/JavaVMSupport.h"
#include "selftest/abcdump/AbcDump.h"
#include "testing/Sanitizers.h"
#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;
using asctest::HeardMessages;

using kestotest::UnderSanitizer;

// The message boxes shown, with their flags.
class Boxes : public kestoprocore::alerts::AlertHandler {
 public:
  // Putting this handler in place returns the one before it, which the destructor puts back. Two
  // of these objects alive together must therefore go in the reverse order of their making, or a
  // handler already destroyed would be installed again.
  Boxes() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
  ~Boxes() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
  std::vector<std::pair<std::u16string, unsigned>> shown;

 protected:
  // Nothing appears on the screen, so a test does not wait for a click. The second text is
  // dropped, and the answer given to the asking code is 0 whatever the flags offer.
  int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override {
    shown.emplace_back(text, flags);
    return 0;
  }

 private:
  AlertHandler* m_previous;
};

using asctest::MovieDouble;

// The folder is fixed when the test is built. Start() takes asc_authoring.jar from it.
const std::string kBin = KESTO_ASC_BIN;

// Start() brings up Java, Timeline() gives the driver a unit to compile, and the members record
// what comes back. The listener and the alert handler are members so that they are in place before
// a test body runs and hear its first message or box.
class HostedCompiler : public ::testing::Test {
 protected:
  // Starts the machine with the test jars (if any) before our compiler.
  void Start(std::vector<std::string> jars = {}) {
    if (UnderSanitizer())
      GTEST_SKIP() << "the runtime's signal handling and the sanitizers do not mix";
    // A Java machine takes its class path when it is created. One that already ran would keep its
    // old path, and the jars of this test would not be on it.
    ASSERT_FALSE(JavaVMSupport::IsRunning()) << "one machine per process: each case runs in a process of its own";
    // The program's folder: the player class library and our archives.
    setenv("KESTO_APP_DIR", KESTO_APP_FOLDER, 1);
    // Java searches the class path from left to right and takes the first class of a name. With
    // our archive last, a class in a test jar stands in front of ours of the same name, while the
    // classes the test jar lacks still come from ours.
    jars.push_back(kBin + "/asc_authoring.jar");
    std::string path;
    // The separator goes before each jar but the first. One test jar gives
    // "test.jar:<kBin>/asc_authoring.jar"; with no test jar the path is our archive alone, without
    // a colon.
    for (const std::string& jar : jars)
      path += (path.empty() ? "" : ":") + jar;
    const CString classPath = CString::FromUtf8(path);
    JNIEnv* env = nullptr;
    ASSERT_NE(JavaVMSupport::GetJVM(&env, &classPath), nullptr);
  }

  // A class unit of a timeline whose frame 1 holds `script`, and the
  // timeline's constructor.
  AuthCompilerPlug* Timeline(const char16_t* className, const std::string& script) {
    auto timeline = std::make_unique<TimelineInfo>();
    timeline->m_label = u"Scene 1";
    auto frame = std::make_unique<FrameFunctionInfo>();
    frame->name = "frame1";
    // The added newline ends the last line of the script. It is not part of the line count below,
    // which is taken from the script as the test passed it.
    frame->scriptBytes = script + "\n";
    auto record = std::make_unique<LineToNameInfo>();
    record->startLine = 0;
    // The number of newlines plus one is the number of lines: "stop();" gives 1, and the four
    // lines of "a\nb\nc\nd" give 4. A script passed with a newline at its end would count one line
    // more.
    record->endLine = static_cast<int>(std::count(script.begin(), script.end(), '\n')) + 1;
    record->location = u"Scene 1, Layer 'Layer 1', Frame 1";
    frame->lineInfos.push_back(std::move(record));
    timeline->m_functions.push_back(std::move(frame));
    auto constructor = std::make_unique<FrameFunctionInfo>();
    // A constructor bears the class's name without its package: "game_ksa.MainTimeline" gives
    // "MainTimeline". That is how this function is told from the frame function in the same list.
    constructor->name = CString(className).Mid(CString(className).ReverseFind(u'.') + 1).ToUtf8();
    // Frames are counted from 0 in addFrameScript, so this ties the function frame1 to the first
    // frame.
    constructor->scriptBytes = "addFrameScript(0, frame1);\n";
    timeline->m_functions.push_back(std::move(constructor));
    // The plain pointer is taken before the move, since the local owner is empty afterwards.
    TimelineInfo* info = timeline.get();
    // The driver gets a plain pointer to the timeline, and CompilePlugs comes later. Keeping the
    // timeline in the fixture lets it live past this method.
    timelines.push_back(std::move(timeline));
    const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
    // The class name and its file are left empty, as the class is built around the timeline and
    // not read from a class file. AScriptLeftOpenIsReportedWhereItEnds passes the other form, with
    // a name, a file and the flag after the timeline set.
    return driver.CompileFrames(u"", u"/doc/", u"/doc/", className, movieClip, movieClip, u"", info, false, true,
                                false, false, nullptr, false, true, nullptr);
  }

  // The texts told back by the echo compiler, in order.
  // (told as warnings, each with its "Warning: " prefix taken off).
  std::vector<std::string> Echoed() const {
    // All messages heard so far are returned, not just those of the last call. Tests that pick an
    // entry by position, such as told[0], count on nothing else having been reported before it.
    std::vector<std::string> texts;
    for (const auto& message : heard.messages) {
      std::string text = message.text.ToUtf8();
      // Searching backwards from position 0 can match at the start alone, so this asks whether the
      // text begins with the prefix. A "Warning: " further inside a text stays.
      if (text.rfind("Warning: ", 0) == 0)
        text.erase(0, 9);
      texts.push_back(text);
    }
    return texts;
  }

  AuthASC driver{nullptr, true, true};
  HeardMessages heard;
  Boxes boxes;
  std::vector<std::unique_ptr<TimelineInfo>> timelines;
};

// A part of a text is enough for a match, so tests can leave out the rest of a long message. The
// order of the texts plays no role.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos)
      return true;
  return false;
}

// Compared as a whole, so the two spaces after the first sentence count as well.
const std::u16string kJavaFailure =
    u"Error initializing Java Runtime Environment.  You may need to reinstall Kesto.";

// ---- Binding ------------------------------------------------------------------

TEST_F(HostedCompiler, OurCompilerBindsEveryClassMethodAndCallback) {
  Start();
  AuthASCJNIDozade dozade(&driver);
  EXPECT_TRUE(dozade.Init());
  // The second call must succeed without doing harm to the first, and the empty list of boxes
  // below covers both calls.
  EXPECT_TRUE(dozade.Init()) << "a started dozade stays started";
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(dozade.CallDepth(), 0);
}

TEST_F(HostedCompiler, ACompilerLackingOneCallbackIsNoCompiler) {
  Start({KESTO_MISSING_NATIVE_JAR});
  {
    AuthASCJNIDozade dozade(&driver);
    EXPECT_FALSE(dozade.Init());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kJavaFailure);
    EXPECT_EQ(boxes.shown[0].second, 48u);
    // Started as true, so that finding false below shows that the failed compile wrote the value
    // and did not just leave it alone.
    bool needs = true;
    EXPECT_EQ(dozade.ASC_Compile(needs), 1);
    EXPECT_FALSE(needs);
  }
  // Through the driver: the compile fails, no blocks, and a new dozade tries
  // (and tells) again.
  AuthASCJNIDozade::Install();
  Timeline(u"game_ksa.MainTimeline", "stop();");
  BytesInfoList blocks;
  // One entry is put in beforehand. The list being empty afterwards then proves that a failed
  // compile clears what the caller passed in.
  blocks.push_back(std::make_unique<BytesInfo>());
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_TRUE(blocks.empty());
  // One box came from Init() in the block above and one from this compile, so a failure is not
  // remembered silently: a second attempt tells the user again.
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(driver.errorCount, 1) << "the movie's code is missing: an error, so no movie goes out";
  // The factory is set by a free function and not in the driver, so it would outlast the test's
  // own objects. The tests that install it clear it as their last step.
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, ACompilerWithoutTheRedirectStillBinds) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  // In contrast to a missing callback, which makes Init() fail with a box, this compiler is
  // accepted and no box is shown.
  EXPECT_TRUE(dozade.Init());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HostedCompiler, RunningOutOfMemoryInASetterMarksTheDriver) {
  // A small heap, and a text larger than it.
  const fs::path ini = JavaVMSupport::IniPath();
  // The settings have to be on disk before Start(), because the size of the heap is fixed when the
  // machine is created.
  fs::create_directories(ini.parent_path());
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before its permissions are changed and before the machine starts.
  std::ofstream(ini) << "-Xmx16m\n";
  // The default form of this call replaces all permission bits, so the file ends up readable and
  // writable by its owner and closed to everyone else.
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  AuthCompilerPlug main;
  main.handlerKey = "<main>";
  AuthCompilerPlug unit;
  unit.classname = "a.Big";
  // 40u << 20 is 41,943,040 characters, more than the 16 MB heap can hold in whatever form Java
  // keeps them. The text fails while the unit is being handed over, before a compile is asked for.
  unit.script.assign(40u << 20, 'x');
  EXPECT_FALSE(driver.outOfMemorySeen);
  // The failure shows in two places: the result is 1 instead of 0, and the driver's flag goes from
  // false to true.
  EXPECT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 1);
  EXPECT_TRUE(driver.outOfMemorySeen);
  // The machine goes on: a small unit still converts.
  unit.script = "echo\tstill here";
  // The same unit object is used again with a short text, which shows that the failed attempt left
  // neither the dozade nor the machine unusable.
  EXPECT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 0);
}

// ---- Units as Java objects ----------------------------------------------------

TEST_F(HostedCompiler, UnitsReachTheCompilerFieldByField) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  AuthCompilerPlug main;
  main.handlerKey = "<main>";
  main.flags = 0x100;
  main.swfVersion = 10;
  // A std::set gives its keys in sorted order, so k2 before k1 here still arrives as 'k1,k2,'.
  const std::set<std::string> keys = {"k2", "k1"};
  // The unit holds a pointer to the set, which therefore has to live until the lists are built.
  main.swcHashKeys = &keys;
  // An earlier compile's implicit imports stay behind: only the last go.
  FrameFunctionInfo earlier;
  earlier.name = "implicitImports";
  earlier.scriptBytes = "import old.*;\n";
  main.includes.push_back(&earlier);
  auto imports = std::make_unique<FrameFunctionInfo>();
  imports->name = "implicitImports";
  imports->scriptBytes = "import a.*;\n";
  main.includes.push_back(imports.get());

  InstanceNameMap instances;
  // The instances go in as b, a and are expected as a, b. Names and types cross as two lists
  // matched by position, so 'p.A' must stand where 'a' stands.
  instances.emplace(u"b", std::make_unique<InstanceNameScript>(u"b", nullptr, u"p.B"));
  instances.emplace(u"a", std::make_unique<InstanceNameScript>(u"a", nullptr, u"p.A"));
  FrameFunctionInfo frame;
  frame.name = "frame1";
  frame.scriptBytes = "trace(1);";
  // Name and body stay empty and hoisting is turned off, so that each of the three shows up in the
  // text told back: null bytes, a null name and hoisting=false.
  FrameFunctionInfo empty;
  empty.hoisting = false;
  FrameFunctionInfo sized;
  sized.name = "Pic";
  // The two forms of a parameter. This one has a number for its type and a text as default and
  // arrives as type=2 with customDefaultValue='550'. The next names a class as its type and
  // arrives as type=6 with customTypeName='p.T' and a default value of 0.
  sized.parameters.emplace_back("w", 2, "550");
  sized.parameters.emplace_back("h", "p.T", 0);
  AuthCompilerPlug unit;
  unit.classname = "p.Main";
  // Empty texts are not all treated alike: the key of a unit arrives as '' while an empty pathspec
  // or script arrives as null. The checks on told[0] and told[1] hold both cases.
  unit.handlerKey = "";
  unit.make_movieclip = true;
  // The null entry stands in the middle on purpose: it must be left out without ending the list,
  // so the two functions after it still arrive.
  unit.includes = {&frame, nullptr, &empty, &sized};
  unit.instanceNameMap = &instances;
  main.docClassPlug = &unit;
  ASSERT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 0);
  bool needs = true;
  ASSERT_EQ(dozade.ASC_Compile(needs), 0);
  EXPECT_FALSE(needs);
  const std::vector<std::string> told = Echoed();
  // The echo compiler tells one text for the main unit and then one for the unit in the list,
  // which fixes what the indexes 0 and 1 mean below.
  ASSERT_EQ(told.size(), 2u);
  const std::string& m = told[0];
  EXPECT_NE(m.find("key='<main>'"), std::string::npos) << m;
  EXPECT_NE(m.find("swcHashKeys='k1,k2,'"), std::string::npos) << m;
  // 0x100 is 256, and Java prints the number in decimal.
  EXPECT_NE(m.find("flags=256"), std::string::npos) << m;
  EXPECT_NE(m.find("pathspec=null"), std::string::npos) << "an empty text leaves the field null: " << m;
  EXPECT_NE(m.find("includes=[AuthIncludeInfo{ scriptBytes=bytes'import a.*;\n' name='implicitImports' "
                   "hoisting=true parameters=null}]"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("docClassPlug='plug p.Main'"), std::string::npos) << m;
  const std::string& u = told[1];
  EXPECT_NE(u.find("key=''"), std::string::npos) << "an empty key is still set: " << u;
  EXPECT_NE(u.find("script=null"), std::string::npos) << u;
  EXPECT_NE(u.find("instanceNameNames=['a', 'b'] instanceNameTypes=['p.A', 'p.B']"), std::string::npos) << u;
  EXPECT_NE(u.find("make_movieclip=true class_provided=false"), std::string::npos) << u;
  // The null function is skipped; one with no body has no bytes, one with
  // no parameters no list.
  EXPECT_NE(u.find("includes=[AuthIncludeInfo{ scriptBytes=bytes'trace(1);' name='frame1' hoisting=true "
                   "parameters=null}, AuthIncludeInfo{ scriptBytes=null name=null hoisting=false parameters=null}, "
                   "AuthIncludeInfo{ scriptBytes=null name='Pic' hoisting=true parameters=[ParameterInfo{ "
                   "paramName='w' customTypeName=null customDefaultValue='550' type=2 defaultValue=2}, "
                   "ParameterInfo{ paramName='h' customTypeName='p.T' customDefaultValue=null type=6 "
                   "defaultValue=0}]}]"),
            std::string::npos)
      << u;
}

TEST_F(HostedCompiler, TextsCrossBothWaysUnchanged) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  // The zero character is added as a character of its own, since a string literal turned into a
  // std::string would end there. Both it and the character beyond the basic plane are written
  // differently in the modified UTF-8 of JNI than in standard UTF-8, so they show up a conversion
  // that mixes the two.
  const std::string text = std::string("smile \xF0\x9F\x98\x80 and ") + '\0' + " nul";
  AuthCompilerPlug main;
  AuthCompilerPlug unit;
  unit.classname = "p.Q";
  unit.script = "echo\t" + text;
  ASSERT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 0);
  bool needs = false;
  ASSERT_EQ(dozade.ASC_Compile(needs), 0);
  // The main unit and the unit are told first, so the echoed text is the third message.
  ASSERT_EQ(heard.messages.size(), 3u);
  EXPECT_EQ(Echoed()[2], text);
  // In UTF-16 units: "smile " is 6, the emoji 2, " and " 5, the zero 1 and " nul" 4, which makes
  // 18. The prefix "Warning: " adds 9, so the whole message has 27.
  EXPECT_EQ(heard.messages[2].text.GetLength(), 18 + 9) << "one character beyond the basic plane, two units";
}

// ---- The callbacks reach the running driver -------------------------------------------

TEST_F(HostedCompiler, TheCallbacksReachTheDriverWhoseCallRuns) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  MovieDouble movie;
  AuthCompilerPlug main;
  AuthCompilerPlug unit;
  unit.classname = "p.Q";
  // The script is a list of commands to the echo compiler, one on a line with its fields parted by
  // tabs. Each command makes it call back into the program, so the driver's state afterwards shows
  // which callbacks arrived.
  unit.script =
      "auth\tp.Q\t5012\tlibs/rsl.swc\t\n"
      "auth\tp.Q\t5002\t\tgame.Main\n"
      "bytes\tp.Q\tp/Q\t0102\t1\t0\n"
      "bytes\tp.Pre\tp/Pre\tnull\t0\t1\n"
      "has\tgame\n"
      "cache\tanything\n";
  ASSERT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 0);
  // No compile of the driver runs: its bytes are dropped, every other
  // callback arrives.
  bool needs = false;
  ASSERT_EQ(dozade.ASC_Compile(needs), 0);
  // The four told back are the two units, the answer to "has" and the answer to "cache". With the
  // one 5002 that makes 5; had 5012 been counted too, it would be 6.
  EXPECT_EQ(driver.warningCount, 5) << "5012 is not counted; 5002 is (and the four told back)";
  // Message 5012 does not show up as a warning but leaves its library in this list instead.
  ASSERT_EQ(driver.preloadedLibraries.size(), 1u);
  EXPECT_EQ(driver.preloadedLibraries[0], CString(u"libs/rsl.swc"));
  const std::vector<std::string> told = Echoed();
  EXPECT_TRUE(Contains(told, "5002: The main timeline's frame scripts have been ignored because a compiled "
                             "clip contains a definition for game.Main. To override the game.Main definition"));
  EXPECT_TRUE(Contains(told, "has game false false")) << "no movie: the driver knows no package";
  EXPECT_TRUE(Contains(told, "cache  null"));
  EXPECT_TRUE(driver.preloaderBytes.empty()) << "no compile of the driver runs";
}

// The binding is made once for the machine: a dozade made after the first
// has gone takes it, and the compiler's callbacks still reach its driver.
TEST_F(HostedCompiler, ALaterDozadeTakesTheKeptBindingAndItsCallbacks) {
  Start({KESTO_ECHO_JAR});
  {
    AuthASCJNIDozade first(&driver);
    ASSERT_TRUE(first.Init());
  }
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  EXPECT_TRUE(boxes.shown.empty());
  AuthCompilerPlug main;
  AuthCompilerPlug unit;
  unit.classname = "p.Q";
  // Two different callbacks are asked for, one that reports a message and one that returns an
  // answer, so the kept binding is tried in both directions.
  unit.script = "auth\tp.Q\t5002\t\tgame.Main\nhas\tgame\n";
  ASSERT_EQ(dozade.ASC_BuildPlugLists(&main, {&unit}), 0);
  bool needs = false;
  ASSERT_EQ(dozade.ASC_Compile(needs), 0);
  const std::vector<std::string> told = Echoed();
  EXPECT_TRUE(Contains(told, "5002: The main timeline's frame scripts have been ignored"));
  EXPECT_TRUE(Contains(told, "has game false false"));
}

TEST_F(HostedCompiler, ADefinitionAskedForAddsTheSecondOfTwoLinkedUnitsLast) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  AuthCompilerPlug other, first, second;
  other.classname = "game.Other";
  first.classname = second.classname = "game.Linked";
  first.pathspec = "first/";
  second.pathspec = "second/";
  // Two units share the name game.Linked and differ in their pathspec, with another unit between
  // them. That makes it visible which of the two is chosen.
  movie.linkedUnits = {&first, &other, &second};
  AuthCompilerPlug* main = Timeline(u"game_ksa.MainTimeline", "stop();");
  // The echo compiler reads its commands from the script of the main unit. The last one hands back
  // the bytes 01 02 for the main timeline, without which the compile would give no block.
  main->script = "find\tgame.Linked\nhas\tgame\nhas\tgame.Linked\nbytes\tgame_ksa.MainTimeline\tgame_ksa.MainTimeline\t0102\t1\t0";
  BytesInfoList blocks;
  EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0));
  std::vector<std::string> added;
  for (const std::string& text : Echoed())
    if (text.rfind("added ", 0) == 0)
      added.push_back(text.substr(text.find("pathspec="), 18));
  EXPECT_EQ(added, (std::vector<std::string>{"pathspec=null incl", "pathspec='second/'"}));
  // Of the two answers the first is for a package and the second for a class: "game" is true and
  // false, "game.Linked" false and true.
  EXPECT_TRUE(Contains(Echoed(), "has game true false")) << "a package of a linked symbol";
  EXPECT_TRUE(Contains(Echoed(), "has game.Linked false true")) << "a linked symbol's class";
  ASSERT_EQ(blocks.size(), 1u);
  // The hexadecimal text 0102 stands for two bytes, and the 1 after it in the command comes back
  // as firstFrame.
  EXPECT_EQ(blocks[0]->length, 2);
  EXPECT_TRUE(blocks[0]->firstFrame);
  SetAuthASCDozadeFactory(nullptr);
}

// ---- The operations --------------------------------------------------------------------

TEST_F(HostedCompiler, OperationsAnswerTheirFailureValueWhenJavaThrows) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  // A failed export hands back the number it was given. The two calls after it get 43 and 41 from
  // 40, so an unchanged number can be told from success.
  EXPECT_EQ(dozade.ASC_ExportTagsForFrame(120, false), 120) << "the compiler threw";
  EXPECT_EQ(dozade.ASC_ExportTagsForFrame(40, false), 43);
  EXPECT_EQ(dozade.ASC_ExportTagsForFrame(40, true), 41);
  EXPECT_EQ(dozade.ASC_ExportTagsForClass(40, "throws"), 40);
  EXPECT_EQ(dozade.ExportFailure(), "no tags for throws") << "the exception's message says why";
  EXPECT_EQ(dozade.ASC_ExportTagsForClass(40, "p.Q"), 42);
  // The call for p.Q has worked in between, and it wiped the message of the failed one.
  // ExportFailure() thus speaks of the last export alone.
  EXPECT_EQ(dozade.ExportFailure(), "");
  AuthCompilerPlug main;
  main.flags = 7;
  EXPECT_EQ(dozade.ASC_GetInfoForClass(&main, "p.Q"), "<info of='p.Q' flags='7'/>");
  // An exception turns into an empty text here, not into a number as for the exports: each
  // operation has a failure value of its own kind.
  EXPECT_EQ(dozade.ASC_GetInfoForClass(&main, "throws"), "");
  EXPECT_TRUE(dozade.ASC_HasSwcDefinition("in.Swc"));
  EXPECT_FALSE(dozade.ASC_HasSwcDefinition("not.There"));
  EXPECT_EQ(dozade.ASC_AddBaseClassInstanceNames("p.Base", InstanceNameMap()), 0);
  EXPECT_TRUE(Contains(Echoed(), "base 'p.Base' [] []")) << "an empty map sends two empty lists";
  EXPECT_EQ(dozade.ASC_AddComponentForExport("p.K", "Knob", "", "", "", "", "", 3), 0);
  EXPECT_TRUE(Contains(Echoed(), "component 'p.K' '' 3")) << "an empty tool tip is sent as an empty string";
  EXPECT_FALSE(dozade.ASC_DumpSwf("/nonexistent.swf", "/nonexistent.txt")) << "this compiler has no dumpSwf";
  EXPECT_EQ(dozade.ASC_Cleanup(), 0);
  // Some of the calls above ended in an exception. The depth must be back at 0 all the same, or
  // the dozade would still count a call as running.
  EXPECT_EQ(dozade.CallDepth(), 0);
  // Before the units are built, nothing can be compiled.
  bool needs = true;
  // No ASC_BuildPlugLists came before this call, and the unit used for the class information above
  // does not count as one.
  EXPECT_EQ(dozade.ASC_Compile(needs), 1);
}

TEST_F(HostedCompiler, LinkedLivePreviewsCrossAsWholeArraysAndNeedTheirDescription) {
  Start({KESTO_ECHO_JAR});
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  // The sizes cover an empty array, whose data pointer may be null, a single byte, and 70000
  // bytes, which is more than a 16-bit length of at most 65535 could tell.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{70000}}) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> movie(n, 0x5A);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(dozade.ASC_LinkLivePreviewFromSwf(movie.data(), static_cast<long>(n), bytes),
              "<linked length='" + std::to_string(n) + "'/>");
    EXPECT_EQ(bytes, movie) << "an array of exactly the input's length, and back";
  }
  std::vector<uint8_t> bytes;
  EXPECT_EQ(dozade.ASC_LinkLivePreviewForClassFromSwc("k1", "ui.Knob", bytes), "<linked key='k1' class='ui.Knob'/>");
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dozade.ASC_LinkLivePreviewForClassFromSwc("k1", "noxml", bytes), "");
  // The list still held 1, 2, 3 from the call before, so its being empty shows that it was
  // cleared.
  EXPECT_TRUE(bytes.empty()) << "linked, but without a description no bytes stay";
  EXPECT_EQ(dozade.CallDepth(), 0);
}

// ---- Real compiles ---------------------------------------------------------------------

TEST_F(HostedCompiler, AFrameScriptCompilesIntoOneBlockOfItsClass) {
  Start();
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  Timeline(u"HelloAS3_ksa.MainTimeline", "trace(\"frame1\"); stop();");
  // Timeline() is called once and CompilePlugs twice. The unit stays with the driver after a
  // compile, and the second round must again give exactly one block and not a block more.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    BytesInfoList blocks;
    EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->className, "HelloAS3_ksa.MainTimeline");
    EXPECT_EQ(blocks[0]->unitName, "HelloAS3_ksa.MainTimeline");
    ASSERT_GT(blocks[0]->length, 100);
    // The length is passed along because compiled code contains zero bytes, at which a plain C
    // string would end.
    const std::string abc(reinterpret_cast<const char*>(blocks[0]->bytes.get()), blocks[0]->length);
    // Compiled ActionScript keeps its names as plain text in a table of strings, so searching the
    // bytes is enough to see that a name is used.
    for (const char* name : {"frame1", "addFrameScript", "MainTimeline", "stop", "trace"})
      EXPECT_NE(abc.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(driver.errorCount, 0);
  // The text after << is evaluated only when the check fails, which means that there is a first
  // message to print. With an empty list messages[0] is not touched.
  EXPECT_TRUE(heard.messages.empty()) << heard.messages[0].text.ToUtf8();
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, AnErrorIsReportedAtItsFrameLineAndColumn) {
  Start();
  AuthASCJNIDozade::Install();
  Timeline(u"HelloAS3_ksa.MainTimeline", "trace(\"frame1\") stop();");
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_TRUE(blocks.empty());
  ASSERT_EQ(heard.messages.size(), 1u);
  // Columns count from 1: trace("frame1") fills columns 1 to 15, the space is column 16, and the
  // word stop, where the missing semicolon is noticed, begins at 17.
  EXPECT_EQ(heard.messages[0].location, CString(u"Scene 1, Layer 'Layer 1', Frame 1, Line 1, Column 17"));
  EXPECT_EQ(heard.messages[0].text, CString(u"1314: Expecting either a 'semicolon' or a 'new line' here."));
  // The number in the error information counts lines from 0, whereas the text of the location
  // counts from 1. Both speak of the first line here.
  EXPECT_EQ(heard.messages[0].info.line, 0);
  EXPECT_EQ(driver.errorCount, 1);
  SetAuthASCDozadeFactory(nullptr);
}

// A frame script that leaves a brace open is reported at its own end,
// whether the class around it is built or is the document's class file,
// and the message names the character, not the parser's token.
TEST_F(HostedCompiler, AScriptLeftOpenIsReportedWhereItEnds) {
  Start();
  AuthASCJNIDozade::Install();
  const std::string message = "1529: Expected } but reached the end of the file instead.";
  const struct {
    const char* what;
    std::string script;
    // In the third script the braces in strings and comments must not be counted, or the open one
    // would look closed. Its second line has 30 characters, so the place is column 31.
    std::string location;
  } cases[] = {
      {"a function left open", "function f() { trace(\"frame1\"); stop();", "Line 1, Column 40"},
      {"a block, blank lines after", "var a:int = 1;\nif (a) {\n  trace(a);  \n\n", "Line 3, Column 12"},
      {"braces in strings and comments", "trace(\"}\"); // }\nfor (;;) { /* } */ trace('}');", "Line 2, Column 31"},
  };
  // The process number keeps the folders of tests that run at the same time apart.
  const fs::path folder = fs::temp_directory_path() / ("kesto-open-" + std::to_string(::getpid()));
  for (const bool classFile : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (classFile ? " in the document class" : ""));
      heard.messages.clear();
      // Each case gets a driver of its own, so no unit of the case before is compiled along. The
      // fixture's listener hears it too, as it listens to the broadcasters and not to one driver.
      AuthASC movie(nullptr, true, true);
      std::unique_ptr<TimelineInfo> timeline = std::make_unique<TimelineInfo>();
      auto frame = std::make_unique<FrameFunctionInfo>();
      frame->name = "frame1";
      frame->scriptBytes = c.script + "\n";
      auto record = std::make_unique<LineToNameInfo>();
      record->startLine = 0;
      record->endLine = static_cast<int>(std::count(c.script.begin(), c.script.end(), '\n')) + 1;
      record->location = u"Scene 1, Layer 'Layer 1', Frame 1";
      frame->lineInfos.push_back(std::move(record));
      timeline->m_functions.push_back(std::move(frame));
      auto constructor = std::make_unique<FrameFunctionInfo>();
      constructor->name = "Main";
      constructor->scriptBytes = "addFrameScript(0, frame1);\n";
      timeline->m_functions.push_back(std::move(constructor));
      const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
      // Stays empty when the class is built around the timeline; only the class file case fills it
      // in.
      CString location;
      if (classFile) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The class file itself is complete, with all its braces closed. The error can therefore
        // come from the frame script alone, and must not be reported in the file into which the
        // script is merged.
        std::ofstream(folder / "Main.as", std::ios::binary) << ("package {\n  import kesto.display.MovieClip;\n"
                                                  "  public class Main extends MovieClip {\n"
                                                  "    public function Main() {\n      trace(\"made\");\n    }\n"
                                                  "  }\n}\n");
        location = CString::FromUtf8((folder / "Main.as").string());
      }
      ASSERT_NE(movie.CompileFrames(classFile ? u"Main" : u"", location, CString::FromUtf8(folder.string()), u"Main",
                                    movieClip, movieClip, u"", timeline.get(), classFile, true, false, false, nullptr,
                                    false, true, nullptr),
                nullptr);
      BytesInfoList blocks;
      EXPECT_FALSE(movie.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
      std::vector<std::string> errors;
      // Warnings are left out here, so that the comparison below can demand exactly one error with
      // its place and its text.
      for (const auto& heardMessage : heard.messages)
        if (heardMessage.text.ToUtf8().rfind("Warning", 0) != 0)
          errors.push_back(heardMessage.location.ToUtf8() + ": " + heardMessage.text.ToUtf8());
      EXPECT_EQ(errors, std::vector<std::string>{"Scene 1, Layer 'Layer 1', Frame 1, " + c.location + ": " + message});
    }
  }
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, TopLevelDeclarationsOfAFrameScriptBecomeMembers) {
  Start();
  AuthASCJNIDozade::Install();
  Timeline(u"Hoist_ksa.MainTimeline",
           "import " + playerclasses::Runtime(u"geom.Point").ToUtf8() +
               ";\n"
               "var n:int = 2, p:Point = new Point(1, 2);\n"
           "var unset:String;\n"
           "function f():int { return n + p.x; }\n"
           "trace(f(), unset);\n"
           "var b:Ball = null;");
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  // Only the unknown class fails, where the author wrote it.
  ASSERT_FALSE(heard.messages.empty());
  // More than one message about the unknown class is allowed, as long as they all point to the
  // same place. The check just before makes sure that this loop has something to look at.
  for (const auto& message : heard.messages)
    EXPECT_EQ(message.location, CString(u"Scene 1, Layer 'Layer 1', Frame 1, Line 6, Column 7"))
        << message.text.ToUtf8();
  heard.messages.clear();
  // A second timeline under the same class name. One block comes out below, made without an error,
  // so the broken script of the first is no longer compiled.
  Timeline(u"Hoist_ksa.MainTimeline", "var n:int = 2; function f():int { return n; } trace(f());");
  EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  EXPECT_TRUE(heard.messages.empty()) << heard.messages[0].text.ToUtf8();
  ASSERT_EQ(blocks.size(), 1u);
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, AClassTheCompilerCannotFindIsAskedFor) {
  Start();
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  Timeline(u"Find_ksa.MainTimeline", "var b:Ball = new Ball();");
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0));
  // A bare class name may belong to the class's own package, so Ball is first of all looked for as
  // Find_ksa.Ball.
  EXPECT_TRUE(std::find(movie.asked.begin(), movie.asked.end(), "Find_ksa.Ball") != movie.asked.end());
  // MovieClip, the base class, comes from this package, so Ball could be found there too.
  const std::string root = playerclasses::Runtime(u"display").ToUtf8();
  EXPECT_TRUE(std::find(movie.asked.begin(), movie.asked.end(), root + ".Ball") != movie.asked.end())
      << "each package the class imports";
  SetAuthASCDozadeFactory(nullptr);
}

// The compiler keeps its project (the player class library read into it)
// from one compile to the next: each compile still sees only its own
// sources, so it answers as a compile in a new project would.
TEST_F(HostedCompiler, EachCompileSeesOnlyItsOwnSources) {
  Start();
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  // Both records are emptied before each compile. What a check finds afterwards then belongs to
  // that compile, although the listener and the movie are shared by all of them.
  auto compile = [&](const std::string& script, BytesInfoList& blocks) {
    heard.messages.clear();
    movie.asked.clear();
    Timeline(u"Kept_ksa.MainTimeline", script);
    return driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0);
  };
  BytesInfoList first;
  ASSERT_TRUE(compile("var n:int = 2; trace(n);", first));
  ASSERT_EQ(first.size(), 1u);
  // A copy of the code, kept for the comparison at the end, after three compiles that failed.
  const std::string firstBytes(reinterpret_cast<const char*>(first[0]->bytes.get()), first[0]->length);

  // The member of the last compile is gone.
  BytesInfoList blocks;
  EXPECT_FALSE(compile("trace(n);", blocks));
  EXPECT_TRUE(blocks.empty());
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_NE(heard.messages[0].text.ToUtf8().find("undefined property n"), std::string::npos)
      << heard.messages[0].text.ToUtf8();

  // A class asked for and not given is asked for again, and once it is
  // not used the compile asks for nothing.
  EXPECT_FALSE(compile("var b:Ball = null;", blocks));
  EXPECT_TRUE(std::find(movie.asked.begin(), movie.asked.end(), "Kept_ksa.Ball") != movie.asked.end());
  // The same script a second time: the compiler must not remember that Ball was not found, because
  // the program may have the class by then.
  EXPECT_FALSE(compile("var b:Ball = null;", blocks));
  EXPECT_TRUE(std::find(movie.asked.begin(), movie.asked.end(), "Kept_ksa.Ball") != movie.asked.end());

  // The first script again: the same bytes.
  BytesInfoList again;
  ASSERT_TRUE(compile("var n:int = 2; trace(n);", again));
  // The script names no unknown class. A question about Ball here would mean that something of the
  // last compile was still in the project.
  EXPECT_TRUE(movie.asked.empty());
  ASSERT_EQ(again.size(), 1u);
  // Equal bytes are a stronger check than a successful compile, as something left over could get
  // into the code without causing an error.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again[0]->bytes.get()), again[0]->length), firstBytes);
  SetAuthASCDozadeFactory(nullptr);
}

// A movie naming one class of a library or a class path links every class
// that class needs, however far down: here a chain of four, each needing
// the next (a base class, a member's type, a constant read in a method).
TEST_F(HostedCompiler, EveryClassALinkedClassNeedsIsLinked) {
  Start();
  AuthASCJNIDozade::Install();
  // In each case one of the two paths is empty, so the classes can come from one kind of place
  // alone.
  struct Case {
    const char* where;
    CString libPath, sourcePath;
  } cases[] = {
      {"a library", CString::FromUtf8(KESTO_CHAIN_FIXTURE_SWC), CString()},
      {"a class path", CString(), CString::FromUtf8(KESTO_CHAIN_FIXTURE_SOURCES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    heard.messages.clear();
    driver.packageManager.loaded = true;
    // Both paths are set in each round, the empty one too. Otherwise the library of the first case
    // would still be there in the second and could hide a class that the class path fails to give.
    driver.packageManager.libPath = c.libPath;
    driver.packageManager.sourcePath = c.sourcePath;
    // The script names chainfixture.Top and nothing else of the chain. The other three have to be
    // found by following what each class needs.
    Timeline(u"Chain_ksa.MainTimeline", "import chainfixture.Top;\nvar top:Top = new Top();");
    BytesInfoList blocks;
    EXPECT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
    EXPECT_TRUE(heard.messages.empty()) << heard.messages[0].text.ToUtf8();
    std::vector<std::string> names;
    for (const auto& block : blocks)
      names.push_back(block->className);
    // A name that is not in the list gives the size of the list, so "less than the size" below
    // means that the name was found.
    auto at = [&](const std::string& name) {
      return std::find(names.begin(), names.end(), name) - names.begin();
    };
    for (const char* name : {"chainfixture.Top", "chainfixture.Middle", "chainfixture.Bottom", "chainfixture.Deepest",
                             "Chain_ksa.MainTimeline"})
      EXPECT_LT(at(name), static_cast<std::ptrdiff_t>(names.size())) << name << " is not linked";
    // Were Middle missing, its position would be the size of the list and the check would fail as
    // well. Top's presence is already settled by the loop above.
    EXPECT_LT(at("chainfixture.Middle"), at("chainfixture.Top")) << "a base class comes before its subclass";
  }
  SetAuthASCDozadeFactory(nullptr);
}

// ---- Class information ------------------------------------------------------

// The value of a class description at `start` up to the next quotation mark
// (empty when the text is too short or has no mark).
std::u16string ValueAt(const std::u16string& text, size_t start, size_t* end = nullptr) {
  // A start beyond the end gives an empty value, so a description that is too short, or empty,
  // ends in a failed comparison and not in an exception.
  if (start > text.size())
    return u"";
  const size_t mark = text.find(u'"', start);
  if (mark == std::u16string::npos)
    return u"";
  // Written only when a mark is found. After a failed read the caller's position keeps its former
  // value.
  if (end)
    *end = mark;
  // The mark itself is not part of the value; `end` points at it, and the next distance is counted
  // from there.
  return text.substr(start, mark - start);
}

struct ClassInfo {
  std::u16string location, kind, library;
};

// The three values the program reads by their distances from the start.
ClassInfo Read(const std::string& utf8, const std::u16string& className) {
  // The distances are counted in UTF-16 units, so the text is converted before anything is
  // measured in it.
  const std::u16string text = CString::FromUtf8(utf8).Str();
  ClassInfo info;
  size_t mark = 0;
  // The start moves with the length of the class name: "game.Ball" has 9 characters, so its
  // location begins at 9 + 52 = 61.
  info.location = ValueAt(text, className.size() + 52, &mark);
  // Counted from the closing mark of the location, however long that path is. This and the next
  // distance are fixed, so a change in the wording or the order of the description breaks the
  // reading even if it stays valid XML.
  info.kind = ValueAt(text, mark + 8, &mark);
  info.library = ValueAt(text, mark + 17);
  return info;
}

TEST_F(HostedCompiler, AClassIsDescribedFromTheClassPathsAndLibraries) {
  Start();
  const fs::path folder = fs::path(testing::TempDir()) / "class-info";
  // The folder's name has no process number in it, so files left by an earlier run may lie there
  // and are removed first.
  fs::remove_all(folder);
  fs::create_directories(folder / "game");
  // The prefix ends in its dot, so a package and class can be put right after it, as in root +
  // "display.Sprite".
  const std::string root = playerclasses::Runtime(u"").ToUtf8();
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / "game" / name) << text;
  };
  write("Ball.as", "package game { import " + root + "display.Sprite; public class Ball extends Sprite {} }\n");
  write("Spin.as", "package game { public class Spin extends Ball {} }\n");
  write("Plain.as", "package game { public class Plain {} }\n");
  write("Bus.as", "package game { import " + root + "events.EventDispatcher; public class Bus extends EventDispatcher {} }\n");

  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  AuthCompilerPlug main;
  main.handlerKey = "<main>";
  main.sourcePathStr = folder.string();
  const std::string player = KESTO_APP_FOLDER "/Common/Configuration/ActionScript 3.0/QX9/playerglobal.swc";
  main.playerGlobalSwcPath = player;
  // The description names the resolved path. If the temporary folder is reached through a link,
  // the plain path would be a different text for the same file.
  const std::string ball = fs::weakly_canonical(folder / "game" / "Ball.as").string();
  // Kept in a variable of its own because the table below stores just a pointer to its characters.
  const std::string movieClip = root + "display.MovieClip";
  // The kind is the nearest player class above the class asked for. Spin extends Ball, which
  // extends Sprite, so Spin gives display.Sprite and not game.Ball. Plain has no player class
  // above it and gives "object", and MovieClip gives the class it extends, not itself.
  struct Case {
    const char* className;
    std::string location, kind, library;
  } cases[] = {
      {"game.Ball", ball, root + "display.Sprite", "false"},
      {"game.Spin", fs::weakly_canonical(folder / "game" / "Spin.as").string(), root + "display.Sprite", "false"},
      {"game.Plain", fs::weakly_canonical(folder / "game" / "Plain.as").string(), "object", "false"},
      // A player class the program has no kind for: its name all the same.
      {"game.Bus", fs::weakly_canonical(folder / "game" / "Bus.as").string(), root + "events.EventDispatcher", "false"},
      {movieClip.c_str(), fs::weakly_canonical(player).string(), root + "display.Sprite", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    const std::string text = dozade.ASC_GetInfoForClass(&main, c.className);
    const ClassInfo info = Read(text, CString::FromUtf8(c.className).Str());
    EXPECT_EQ(CString(info.location).ToUtf8(), c.location) << text;
    EXPECT_EQ(CString(info.kind).ToUtf8(), c.kind) << text;
    EXPECT_EQ(CString(info.library).ToUtf8(), c.library) << text;
  }
  // A class that is found nowhere gives an empty text, the same answer as for an exception.
  EXPECT_EQ(dozade.ASC_GetInfoForClass(&main, "game.Missing"), "");
  // Outside a compile no library is asked.
  EXPECT_FALSE(dozade.ASC_HasSwcDefinition((root + "display.Sprite").c_str()));
  fs::remove_all(folder);
}

// While a compile runs the program may ask whether a library defines a
// class: the running compile's libraries answer.
TEST_F(HostedCompiler, TheRunningCompileTellsWhetherALibraryDefinesAClass) {
  Start();
  AuthASCJNIDozade::Install();
  // The compiler calls this method in the middle of a compile, when it lacks a class. That makes
  // it a place from which to ask the running compiler something in turn.
  struct AskingMovie : MovieDouble {
    void GetPlugsForLinkedLibrarySymbol(const CString& className, std::vector<AuthCompilerPlug*>& units) override {
      // The base class still notes the question and gives its units, so the compile goes on as
      // with the plain double.
      MovieDouble::GetPlugsForLinkedLibrarySymbol(className, units);
      for (const std::string& name : {root + "display.Sprite", std::string("Ask_ksa.Ball"),
                                      std::string("Ask_ksa.MainTimeline")})
        answers.push_back(name + (driver->Dozade()->ASC_HasSwcDefinition(name.c_str()) ? " yes" : " no"));
    }
    AuthASC* driver = nullptr;
    std::string root;
    std::vector<std::string> answers;
  } movie;
  // The movie needs the driver and the prefix before the compile starts, since its method uses
  // both without asking whether they are there.
  movie.driver = &driver;
  movie.root = playerclasses::Runtime(u"").ToUtf8();
  Timeline(u"Ask_ksa.MainTimeline", "var b:Ball = null;");
  BytesInfoList blocks;
  EXPECT_FALSE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0));
  // Each question adds three answers, and there may be several questions about Ball. The checks
  // below look at the answers given during the first one.
  ASSERT_GE(movie.answers.size(), 3u);
  EXPECT_EQ(movie.answers[0], movie.root + "display.Sprite yes");
  EXPECT_EQ(movie.answers[1], "Ask_ksa.Ball no");
  EXPECT_EQ(movie.answers[2], "Ask_ksa.MainTimeline no") << "a source is no library";
  SetAuthASCDozadeFactory(nullptr);
}

// A movie of one frame whose only code is the block, under the name.
std::string MovieOfOneBlock(const std::string& name, const BytesInfo& block) {
  std::string body;
  // Appends a number to `body` with its lowest byte first, the order used in SWF files. It writes
  // to `body` alone, which is why the tag is put there before the length is written.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      body.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string tag;
  // A tag begins with 16 bits: the code in the upper ten and a length in the lower six, where 0x3F
  // says that a 32-bit length follows. For DoABC, code 82, that is 0x14BF, written as the bytes BF
  // 14.
  tag.push_back(static_cast<char>((82 << 6 | 0x3F) & 0xFF));
  tag.push_back(static_cast<char>((82 << 6 | 0x3F) >> 8));
  std::string payload;
  // The flags of the block, the number 1 in four bytes with the lowest first. The dump shows them
  // as flags="1".
  for (int i = 0; i < 4; ++i)
    payload.push_back(i == 0 ? 1 : 0);
  // The name ends with a zero byte, and the code follows right after it up to the end of the tag.
  payload += name + '\0';
  payload.append(reinterpret_cast<const char*>(block.bytes.get()), block.length);
  body = tag;
  u32(static_cast<uint32_t>(payload.size()));
  body += payload;
  // The length is given because the text holds zero bytes. 40 00 is code 1 with no content, and 00
  // 00 is code 0.
  body += std::string("\x40\x00\x00\x00", 4);  // ShowFrame, End
  std::string movie = "FWS";
  movie.push_back(10);
  std::string header;
  header += std::string("\x00", 1);  // an empty rectangle (5 bits of 0)
  // The rate is a fixed-point number with its lowest byte first: 00 18 is 0x1800, which is 24 with
  // no fraction. 01 00 is the number of frames.
  header += std::string("\x00\x18\x01\x00", 4);  // 24 fps, one frame
  // The length in the file counts everything, itself too. The 8 stands for the three letters, the
  // version byte and the four bytes of the length; the header adds 5.
  const uint32_t total = static_cast<uint32_t>(8 + header.size() + body.size());
  for (int i = 0; i < 4; ++i)
    movie.push_back(static_cast<char>(total >> (8 * i)));
  movie += header + body;
  return movie;
}

// The compiler's dump of a movie of the block (written as `stem`.swf and
// `stem`.txt in the test's folder); empty when the dump fails.
std::string DumpOfOneBlock(AuthASC& driver, const std::string& name, const BytesInfo& block, const std::string& stem) {
  // The variable has to be set for the test run, as a path cannot be made from a null pointer.
  const fs::path swf = fs::path(getenv("KESTO_TEST_ROOT")) / (stem + ".swf");
  const fs::path dump = fs::path(getenv("KESTO_TEST_ROOT")) / (stem + ".txt");
  // The temporary stream closes the file at the end of this statement, so the whole movie is on
  // disk when the compiler opens it.
  std::ofstream(swf, std::ios::binary) << MovieOfOneBlock(name, block);
  // A dozade of its own for the reading, next to the one the driver may have. Both use the one
  // Java machine that Start() brought up.
  AuthASCJNIDozade reader(&driver);
  if (!reader.Init() || !reader.ASC_DumpSwf(swf.string(), dump.string()))
    return std::string();
  std::ifstream in(dump);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(HostedCompiler, TheCompilersReadersDumpAMovie) {
  Start();
  AuthASCJNIDozade dozade(&driver);
  ASSERT_TRUE(dozade.Init());
  // A movie of one DoABC block compiled here.
  AuthASCJNIDozade::Install();
  Timeline(u"Dump_ksa.MainTimeline", "stop();");
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  ASSERT_EQ(blocks.size(), 1u);
  const std::string text = DumpOfOneBlock(driver, "Dump_ksa.MainTimeline", *blocks[0], "dump");
  EXPECT_NE(text.find("<DoABC2 flags=\"1\" name=\"Dump_ksa.MainTimeline\">"), std::string::npos) << text;
  EXPECT_NE(text.find("MainTimeline"), std::string::npos) << text;
  EXPECT_NE(text.find(playerclasses::Runtime(u"display").ToUtf8() + "::MovieClip"), std::string::npos) << text;
  EXPECT_NE(text.find("addFrameScript"), std::string::npos) << text;
  // The dump is XML: the program's class with its method.
  EXPECT_NE(text.find("<BinaryClassDefNode extends=\"" + playerclasses::Runtime(u"display").ToUtf8() +
                      ":MovieClip\" flags=\"0\" name=\"Dump_ksa:MainTimeline\">\n"
                      " <BinaryFunctionDefinitionNode kind=\"method\" type=\"*\">\n"
                      "  <QualifiedIdentifierNode name=\"frame1\" />\n"),
            std::string::npos)
      << text;
  // The check for valid XML runs only where xmllint is installed; elsewhere the test rests on the
  // comparisons above.
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    // This is the file that DumpOfOneBlock wrote for the stem "dump".
    const fs::path dump = fs::path(getenv("KESTO_TEST_ROOT")) / "dump.txt";
    EXPECT_EQ(std::system(("xmllint --noout '" + dump.string() + "'").c_str()), 0) << text;
  }
  AuthASCJNIDozade reader(&driver);
  ASSERT_TRUE(reader.Init());
  // The input does not exist while the folder for the output does, so the failure must come from
  // reading the movie.
  EXPECT_FALSE(reader.ASC_DumpSwf("/nonexistent/movie.swf", (fs::path(getenv("KESTO_TEST_ROOT")) / "dump.txt").string()));
  SetAuthASCDozadeFactory(nullptr);
}

// With Omit Trace Actions the code no longer looks the global trace
// function up, however it is reached; the calls' arguments stay.
TEST_F(HostedCompiler, OmitTraceActionsLeavesNoLookUpOfTheTraceFunction) {
  Start();
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  // The function is used in two ways, called by its name and handed to a variable that is then
  // called. Taking out the calls of trace alone would miss the second.
  Timeline(u"Quiet_ksa.MainTimeline", "trace(\"said\"); var say:Function = trace; say(\"again\"); stop();");
  for (const int flags : {0, static_cast<int>(kASCFlagOmitTrace)}) {
    SCOPED_TRACE(flags);
    BytesInfoList blocks;
    ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, flags));
    ASSERT_EQ(blocks.size(), 1u);
    const std::string text = DumpOfOneBlock(driver, "Quiet_ksa.MainTimeline", *blocks[0], "quiet");
    ASSERT_NE(text.find("addFrameScript"), std::string::npos) << text;
    std::istringstream lines(text);
    int lookUps = 0;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string index, op, operand;
      words >> index >> op >> operand;
      // The operand must be exactly "trace". The strings and other names in the dump that contain
      // the word do not count.
      lookUps += op == "getlex" && operand == "trace" ? 1 : 0;
    }
    // Without the flag there are two look-ups, one for the direct call and one for the assignment
    // to say. The call say("again") looks up say, so it does not add a third.
    EXPECT_EQ(lookUps, flags == 0 ? 2 : 0) << text;
    for (const char* kept : {"\"said\"", "\"again\"", "stop"})
      EXPECT_NE(text.find(kept), std::string::npos) << kept;
  }
  EXPECT_EQ(driver.errorCount, 0);
  SetAuthASCDozadeFactory(nullptr);
}

// The line records of a debugged movie (file, line) in the order of its
// instructions, from a dump.
std::vector<std::pair<std::string, int>> LineRecords(const std::string& dump) {
  std::vector<std::pair<std::string, int>> records;
  std::istringstream lines(dump);
  // A debugline record carries no file. It belongs to the last debugfile before it, so the name is
  // kept from one line of the dump to the next.
  std::string file;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string index, op, operand;
    words >> index >> op;
    // The rest of the line is taken as a whole, since a file name may contain spaces and reading
    // by words would cut it at the first.
    std::getline(words, operand);
    // On an operand of blanks alone the search finds nothing and the whole text is erased. The
    // next line then adds 1 to "not found", which gives 0, and erasing from 0 in an empty text is
    // allowed.
    operand.erase(0, operand.find_first_not_of(' '));
    operand.erase(operand.find_last_not_of(' ') + 1);
    if (op == "debugfile") {
      file = operand;
      // The quotation marks around the name may be written as an XML entity or plainly, and both
      // forms are taken out so that the result can be compared with a bare name.
      for (const char* quote : {"&quot;", "\""})
        for (size_t at; (at = file.find(quote)) != std::string::npos;)
          file.erase(at, std::string(quote).size());
    } else if (op == "debugline") {
      records.emplace_back(file, std::atoi(operand.c_str()));
    }
  }
  return records;
}

// A debugged movie records the lines of a frame script under the script's
// own name, its class and frame function, counted from the script's first
// line (the debugger's breakpoint key and line); the class's own code keeps
// the class's file. A movie not debugged records none.
TEST_F(HostedCompiler, AFrameScriptsLineRecordsNameTheScriptAndCountItsLines) {
  Start();
  AuthASCJNIDozade::Install();
  MovieDouble movie;
  Timeline(u"Lines_ksa.MainTimeline", "var count:int = 1;\ncount = count + 1;\ntrace(count);\nstop();");
  for (const int flags : {static_cast<int>(kASCFlagDebug), 0}) {
    SCOPED_TRACE(flags);
    BytesInfoList blocks;
    ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, &movie, flags));
    ASSERT_EQ(blocks.size(), 1u);
    const std::string text = DumpOfOneBlock(driver, "Lines_ksa.MainTimeline", *blocks[0], "lines");
    ASSERT_NE(text.find("addFrameScript"), std::string::npos) << text;
    std::set<int> frameLines;
    std::set<std::string> files;
    for (const auto& [file, line] : LineRecords(text)) {
      // Leaves the last part of a path, as the folder in front of the class's file is of no
      // interest here. A name without a slash stays whole, because "not found" plus 1 is 0.
      files.insert(file.substr(file.find_last_of('/') + 1));
      if (file == "Lines_ksa.MainTimeline::frame1")
        frameLines.insert(line);
    }
    if (flags == 0) {
      EXPECT_TRUE(LineRecords(text).empty()) << text;
      continue;
    }
    // The script has four lines with code on each. A count that began at 0, or at a line of the
    // class built around the script, would give other numbers.
    EXPECT_EQ(frameLines, (std::set<int>{1, 2, 3, 4})) << text;
    // Two names and no third: the script's own, and the file of the class for its constructor and
    // the rest.
    EXPECT_EQ(files, (std::set<std::string>{"Lines_ksa.MainTimeline::frame1", "MainTimeline.as"})) << text;
  }
  EXPECT_EQ(driver.errorCount, 0);
  SetAuthASCDozadeFactory(nullptr);
}

}  // namespace

// ---- Components, SWC files and live previews --------------------------------------------

namespace components {

// Returns what the command prints, errors included, so a failed check can show why. `status` is
// written only if the command could be started, which is why callers set it to -1 first.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  // The bytes are appended by count, so output with zero bytes in it comes through whole. The test
  // of the component package reads a movie out of an archive this way.
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  // This is the status as the system reports it for a process and not the bare exit code. 0 means
  // that the command ended well, and the callers test for nothing else.
  const int code = pclose(pipe);
  if (status)
    *status = code;
  return out;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Writes the long form of the tag header, even for a short body. Code 69 gives 69 * 64 + 63 =
// 0x117F, written as 7F 11, and then the length in four bytes with the lowest first.
void Tag(std::string& out, int code, const std::string& body) {
  const uint16_t head = static_cast<uint16_t>(code << 6 | 0x3F);
  out += static_cast<char>(head & 0xFF);
  out += static_cast<char>(head >> 8);
  const auto length = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((length >> (8 * i)) & 0xFF);
  out += body;
}

// A component movie of 2000 x 1000 twips: the class's code as a DoABC, its
// binding to the main timeline, one frame.
std::string ComponentMovie(const std::string& className, const uint8_t* abc, int32_t length) {
  std::string tags;
  // FileAttributes must be the first tag of a movie. The bit 0x08 says that its code is
  // ActionScript 3.
  Tag(tags, 69, std::string("\x08\x00\x00\x00", 4));
  std::string doAbc("\x01\x00\x00\x00", 4);
  doAbc += className + '\0';
  doAbc.append(reinterpret_cast<const char*>(abc), static_cast<size_t>(length));
  Tag(tags, 82, doAbc);
  // One binding, 01 00, for the character 0, 00 00, which stands for the main timeline. The class
  // thus becomes the class of the movie itself, and that is how the movie defines the component.
  Tag(tags, 76, std::string("\x01\x00\x00\x00", 4) + className + '\0');
  tags += std::string("\x40\x00\x00\x00", 4);  // ShowFrame, End
  // Rectangle of 13-bit fields: 0, 2000, 0, 1000.
  std::string movie = std::string("FWS\x0A", 4) + std::string(4, '\0');
  // The rectangle begins with 5 bits that tell the width of its fields. The fields are signed, and
  // 2000 needs 11 bits and a sign, so 13 is wide enough.
  uint64_t bits = 13;
  int count = 5;
  for (const uint32_t value : {0u, 2000u, 0u, 1000u}) {
    bits = (bits << 13) | value;
    count += 13;
  }
  // 5 + 4 * 13 = 57 bits take (57 + 7) / 8 = 8 bytes. The shift by 64 - 57 = 7 moves the bits to
  // the top and leaves zeros at the end. Eight bytes are also all that the 64-bit number can hold,
  // so wider fields would not fit.
  const int bytes = (count + 7) / 8;
  bits <<= bytes * 8 - count;
  // The highest byte goes first, as bit fields are packed from the top; the length of the movie
  // below is written the other way round.
  for (int i = bytes - 1; i >= 0; --i)
    movie += static_cast<char>((bits >> (8 * i)) & 0xFF);
  movie += std::string("\x00\x18\x01\x00", 4) + tags;
  const auto total = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i)
    movie[4 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  return movie;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace components

TEST_F(HostedCompiler, AComponentSwcIsWrittenByTheLibraryTargetAndLinksItsLivePreview) {
  using namespace components;
  Start();
  AuthASCJNIDozade::Install();
  const fs::path folder = fs::temp_directory_path() / ("kesto-swc-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path swc = folder / "knob.swc";
  // The name of the package to write is set before the compile. ExportSwc later gets just the
  // movie and writes to this path.
  driver.swcFileName = CString::FromUtf8(swc.string());
  Timeline(u"ui.Knob", "trace(\"knob\");");
  BytesInfoList blocks;
  ASSERT_TRUE(driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0));
  ASSERT_EQ(blocks.size(), 1u);
  const fs::path movie = folder / "Knob.swf";
  WriteFile(movie, ComponentMovie("ui.Knob", blocks[0]->bytes.get(), blocks[0]->length));

  // A component the movie does not define fails, writing nothing.
  EXPECT_TRUE(driver.AddComponentForExport(u"ui.Other", u"Other", u"", u"", u"", u"", u"", 0));
  EXPECT_FALSE(driver.ExportSwc(CString::FromUtf8(movie.string())));
  EXPECT_FALSE(fs::exists(swc));

  // The tool tip holds the three characters that XML needs escaped, and the catalog must show them
  // as &lt;&amp;&gt;.
  EXPECT_TRUE(driver.AddComponentForExport(u"ui.Knob", u"Knob", u"", u"turns <&>", u"", u"", u"", 0));
  ASSERT_TRUE(driver.ExportSwc(CString::FromUtf8(movie.string())));
  int status = -1;
  const std::string test = Shell("unzip -t " + Quoted(swc), &status);
  EXPECT_EQ(status, 0) << test;
  // The whole listing is compared, so a third entry or another order would fail too.
  EXPECT_EQ(Shell("zipinfo -1 " + Quoted(swc)), "catalog.xml\nlibrary.swf\n");
  const std::string catalog = Shell("unzip -p " + Quoted(swc) + " catalog.xml");
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    const std::string lint = Shell("unzip -p " + Quoted(swc) + " catalog.xml | xmllint --noout -", &status);
    EXPECT_EQ(status, 0) << lint;
  }
  EXPECT_NE(catalog.find("<component className=\"ui:Knob\" name=\"Knob\" tooltip=\"turns &lt;&amp;&gt;\""),
            std::string::npos)
      << catalog;
  EXPECT_EQ(catalog.find("ui.Other"), std::string::npos) << "the failed export's component is forgotten";
  EXPECT_NE(catalog.find("<def id=\"ui:Knob\"/>"), std::string::npos) << catalog;
  const fs::path library = folder / "library.swf";
  WriteFile(library, Shell("unzip -p " + Quoted(swc) + " library.swf"));
  // The movie goes into the package byte for byte; it is not written anew by the compiler.
  EXPECT_EQ(ReadFile(library), ReadFile(movie));
  // The built-in dump reads the package's movie with the compiler's readers.
  const fs::path dump = folder / "library.dump";
  ASSERT_TRUE(selftest::DumpSwfThroughCompiler(library.string(), dump.string()));
  const std::string listing = ReadFile(dump);
  EXPECT_NE(listing.find("<DoABC2 flags=\"1\" name=\"ui.Knob\">"), std::string::npos) << listing;
  EXPECT_NE(listing.find("<SymbolClass>"), std::string::npos) << listing;
  EXPECT_NE(listing.find("knob"), std::string::npos) << "the constructor's trace";
  EXPECT_FALSE(selftest::DumpSwfThroughCompiler((folder / "none.swf").string(), (folder / "none.dump").string()));
  EXPECT_FALSE(fs::exists(folder / "none.dump"));
  if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
    // The codes at the end follow ComponentMovie's order: 69, 82, 76 and then 1 for ShowFrame.
    EXPECT_EQ(Shell("/usr/bin/python3 " KESTO_YASWFP_SCRIPT " " + Quoted(library)),
              library.string() + " 1 69 82 76 1\n");
  }

  // After a compile with errors the compiler is not asked; a failed write
  // keeps the file there.
  const std::string written = ReadFile(swc);
  // Set by hand to stand for a compile that went wrong. It is put back to 0 right after, or the
  // next export would be refused for the same reason and the cut movie would not be tried.
  driver.errorCount = 1;
  EXPECT_FALSE(driver.ExportSwc(CString::FromUtf8(movie.string())));
  driver.errorCount = 0;
  EXPECT_TRUE(driver.AddComponentForExport(u"ui.Knob", u"Knob", u"", u"", u"", u"", u"", 0));
  // The header takes 20 bytes, the first tag 10, and the next 10 are the head and flags of DoABC.
  // At 40 bytes the movie thus ends before the class name, although its length field still tells
  // the full size.
  WriteFile(folder / "cut.swf", ReadFile(movie).substr(0, 40));
  EXPECT_FALSE(driver.ExportSwc(CString::FromUtf8((folder / "cut.swf").string())));
  EXPECT_EQ(ReadFile(swc), written);
  // No half-written file stays next to the package, which keeps its old content.
  EXPECT_FALSE(fs::exists(folder / "knob.swc.partial"));

  // The document's cache answers the compiler: a damaged package is no
  // package, and reading by path leaves the cache as it was.
  CSketchDoc doc;
  CSwcCache* cache = doc.GetSwcCache();
  CSwc* cached = cache->GetSwcForPath(CString::FromUtf8(swc.string()), true);
  ASSERT_NE(cached, nullptr);
  // The four bytes that open a ZIP archive, without the structure that has to follow. A check of
  // the first bytes alone would take this for a package.
  WriteFile(folder / "damaged.swc", "PK\x03\x04 and nothing else");
  // The cache gives an entry for the damaged file as well. Its hash is used below as a key that is
  // known but has nothing to link.
  CSwc* damaged = cache->GetSwcForPath(CString::FromUtf8((folder / "damaged.swc").string()), true);
  ASSERT_NE(damaged, nullptr);
  AuthASC linker(&doc, true, true);
  EXPECT_EQ(linker.SwcCacheGetHashForPath(movie.string()), "") << "a movie is no package";
  EXPECT_EQ(linker.SwcCacheGetHashForPath(swc.string()), cached->GetHash().ToUtf8());
  // The two are knob.swc and damaged.swc. Asking for the hash of the movie must not have added a
  // third.
  EXPECT_EQ(cache->GetCount(), 2u);
  EXPECT_EQ(linker.Dozade(), nullptr);
  std::vector<uint8_t> bytes;
  const std::string xml = linker.LinkLivePreviewForClassFromSwc(cached->GetHash(), u"ui.Knob", bytes);
  ASSERT_NE(linker.Dozade(), nullptr) << "made for the link";
  EXPECT_NE(xml.find("<movieBounds xmin=\"0\" xmax=\"2000\" ymin=\"0\" ymax=\"1000\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<classDef id=\"ui.Knob\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("modified=\""), std::string::npos) << xml;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadFile(movie));
  for (const CString& key : {damaged->GetHash(), CString(u"unknown")}) {
    // Filled in advance, so that the empty list afterwards shows that the failed link cleared it.
    bytes.assign(3, 1);
    EXPECT_EQ(linker.LinkLivePreviewForClassFromSwc(key, u"ui.Knob", bytes), "");
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_EQ(linker.LinkLivePreviewForClassFromSwc(cached->GetHash(), u"ui.Missing", bytes), "");
  const std::string whole = ReadFile(movie);
  // The same link from the movie's bytes, with no package and no cache entry involved.
  const std::string fromSwf = linker.LinkLivePreviewFromSwf(reinterpret_cast<const uint8_t*>(whole.data()),
                                                            static_cast<long>(whole.size()), bytes);
  EXPECT_NE(fromSwf.find("<classDef id=\"ui.Knob\"/>"), std::string::npos) << fromSwf;
  EXPECT_EQ(bytes.size(), whole.size());
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, AClassIsDescribedForItsComponentParameters) {
  using namespace components;
  Start();
  AuthASCJNIDozade::Install();
  const fs::path folder = fs::temp_directory_path() / ("kesto-classxml-" + std::to_string(::getpid()));
  fs::create_directories(folder / "ui");
  const fs::path file = folder / "ui" / "Dial.as";
  WriteFile(file,
            "package ui {\n  import kesto.display.MovieClip;\n  [InspectableList(\"speed\", \"mode\")]\n"
            "  public class Dial extends MovieClip {\n"
            "    [Inspectable(defaultValue=\"3\", type=\"Number\", category=\"Motion\")]\n"
            "    public var speed:Number = 3;\n"
            "    private var _mode:String = \"slow\";\n"
            "    [Inspectable(enumeration=\"slow,fast\", defaultValue=\"slow\")]\n"
            "    public function set mode(value:String):void { _mode = value; }\n"
            "    public function get mode():String { return _mode; }\n"
            "    public var plain:int;\n"
            "  }\n}\n");
  // A timeline without functions: the class is compiled as its file has it, with no frame script
  // merged in. It must live until CompilePlugs is done, like the timelines of the fixture.
  TimelineInfo none;
  const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
  ASSERT_NE(driver.CompileFrames(u"", CString::FromUtf8(file.string()), CString::FromUtf8(folder.string() + "/"),
                                 u"ui.Dial", movieClip, movieClip, u"", &none, true, true, false, false, nullptr,
                                 false, false, nullptr),
            nullptr);
  BytesInfoList blocks;
  // The description below is asked of the driver's own dozade, which this compile has made.
  ASSERT_TRUE(driver.CompilePlugs(CString::FromUtf8(folder.string() + "/"), blocks, 10, nullptr, 0));
  ASSERT_NE(driver.Dozade(), nullptr);
  const std::string xml = driver.Dozade()->ASC_GenerateClassXML("ui.Dial");
  EXPECT_EQ(xml.rfind("<class name=\"ui.Dial\">", 0), 0u) << xml;
  EXPECT_NE(xml.find("<InspectableList"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<property id=\"speed\" type=\"Number\" defaultValue=\"3\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Inspectable defaultValue=\"3\" type=\"Number\" category=\"Motion\"/>"), std::string::npos)
      << xml;
  // The property is written as a pair of set and get functions with the metadata on the setter.
  // One property comes out, with the type of the value and, unlike for speed, no defaultValue in
  // its own tag.
  EXPECT_NE(xml.find("<property id=\"mode\" type=\"String\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("enumeration=\"slow,fast\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("plain"), std::string::npos) << "a member without metadata is no parameter";
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    WriteFile(folder / "dial.xml", xml);
    int status = -1;
    const std::string lint = Shell("xmllint --noout " + Quoted(folder / "dial.xml"), &status);
    EXPECT_EQ(status, 0) << lint;
  }
  EXPECT_EQ(driver.Dozade()->ASC_GenerateClassXML("ui.Missing"), "");
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}

// A stage instance of a class in a package folder is declared in its
// timeline's class under that class's full name: the declaration imports it
// (a class at the source path's root needs no import). The document's
// driver is shared, so a component's collection item may be described while
// the movie is gathered; the movie's compile afterwards still compiles the
// linked class from its file, as a movie, with nothing to report.
// A document saved in the folder, whose class path is that folder.
void UseFolderAsClassPath(CSketchDoc& doc, const fs::path& folder) {
  doc.EnsurePublishProfile();
  // The class path set below is ".", which gets its meaning from where the document is saved. That
  // is why the document is given a path in the folder although no such file is written.
  doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
  doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", u".");
}

// Class files saved with a UTF-8 byte order mark compile as their text: a
// linked class read whole, one merged with its frames, and a class the
// compiler finds on the class path.
// The unit of the class file ui/Gauge.as of the folder, with a frame
// script on frame 1 merged into it when one is given.
bool CompileGauge(AuthASC& movie, const fs::path& folder, TimelineInfo& timeline, const char* frameScript) {
  // With a null script the timeline stays empty and the class file is compiled as it stands. With
  // a script, the timeline gets the frame function and a constructor that bears the name of the
  // class, so that it is merged into the file's own constructor.
  if (frameScript) {
    auto frame = std::make_unique<FrameFunctionInfo>();
    frame->name = "frame1";
    frame->scriptBytes = frameScript;
    timeline.m_functions.push_back(std::move(frame));
    auto constructor = std::make_unique<FrameFunctionInfo>();
    constructor->name = "Gauge";
    constructor->scriptBytes = "addFrameScript(0, frame1);\n";
    timeline.m_functions.push_back(std::move(constructor));
  }
  const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
  const CString location = CString::FromUtf8((folder / "ui" / "Gauge.as").string());
  // The answer says whether a unit was made; nothing is compiled yet. The driver goes on using the
  // timeline, so the caller keeps it until CompilePlugs has run.
  return movie.CompileFrames(u"ui.Gauge", location, CString::FromUtf8((folder / "ui").string()), u"ui.Gauge",
                             movieClip, movieClip, u"", &timeline, true, true, false, false, nullptr, false, false,
                             nullptr) != nullptr;
}

TEST_F(HostedCompiler, ClassFilesWithAByteOrderMarkCompile) {
  Start();
  AuthASCJNIDozade::Install();
  const fs::path folder = fs::temp_directory_path() / ("kesto-marked-" + std::to_string(::getpid()));
  // The three bytes of the mark in UTF-8. It is put before both class files, as they are read in
  // different ways: Gauge is handed over as a unit, while Mark is found by the compiler.
  const std::string mark = "\xEF\xBB\xBF";
  for (const bool frames : {false, true}) {
    SCOPED_TRACE(frames ? "merged with a frame script" : "read whole");
    fs::remove_all(folder);
    fs::create_directories(folder / "ui");
    components::WriteFile(folder / "ui" / "Gauge.as",
              mark + "package ui {\n  import kesto.display.MovieClip;\n  public class Gauge extends MovieClip {\n"
                     "    public function Gauge() { trace(new Mark().label); }\n  }\n}\n");
    components::WriteFile(folder / "ui" / "Mark.as", mark + "package ui {\n  public class Mark {\n    public var label:String;\n  }\n}\n");
    CSketchDoc doc;
    UseFolderAsClassPath(doc, folder);
    AuthASC movie(&doc, true, true);
    const CString folderText = CString::FromUtf8(folder.string() + "/");
    TimelineInfo gaugeTimeline;
    ASSERT_TRUE(CompileGauge(movie, folder, gaugeTimeline, frames ? "stop();\n" : nullptr));
    heard.messages.clear();
    BytesInfoList blocks;
    EXPECT_TRUE(movie.CompilePlugs(folderText, blocks, 10, nullptr, 0));
    // No message at all is expected, so each one heard fails the test and is shown with its place.
    for (const auto& message : heard.messages)
      ADD_FAILURE() << message.location.ToUtf8() << ": " << message.text.ToUtf8();
    std::vector<std::string> names;
    for (const auto& block : blocks)
      names.push_back(block->className);
    // Mark is not handed over anywhere. Its block shows that the compiler found it on the class
    // path through its use in Gauge's constructor.
    for (const char* name : {"ui.Gauge", "ui.Mark"})
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}

// The frame script of a timeline whose class is a class file is recorded
// under the class and its frame function, counted from the script's first
// line; the class file's own code keeps the file and its lines.
TEST_F(HostedCompiler, AClassFilesFrameScriptIsRecordedUnderItsClassAndFrameFunction) {
  Start();
  AuthASCJNIDozade::Install();
  const fs::path folder = fs::temp_directory_path() / ("kesto-lines-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "ui");
  components::WriteFile(folder / "ui" / "Gauge.as",
                        "package ui {\n  import kesto.display.MovieClip;\n  public class Gauge extends MovieClip {\n"
                        "    public function Gauge() {\n      trace(\"made\");\n    }\n  }\n}\n");
  CSketchDoc doc;
  UseFolderAsClassPath(doc, folder);
  AuthASC movie(&doc, true, true);
  TimelineInfo gaugeTimeline;
  ASSERT_TRUE(CompileGauge(movie, folder, gaugeTimeline, "var n:int = 1;\nn = n + 1;\nstop();\n"));
  BytesInfoList blocks;
  ASSERT_TRUE(movie.CompilePlugs(CString::FromUtf8(folder.string() + "/"), blocks, 10, nullptr, kASCFlagDebug));
  // A plain pointer into the list of blocks, which owns the block for the rest of the test.
  const BytesInfo* gauge = nullptr;
  for (const auto& block : blocks)
    if (block->className == "ui.Gauge")
      gauge = block.get();
  ASSERT_TRUE(gauge);
  const std::string text = DumpOfOneBlock(movie, "ui.Gauge", *gauge, "gauge-lines");
  std::set<int> frameLines, fileLines;
  for (const auto& [file, line] : LineRecords(text)) {
    if (file == "ui.Gauge::frame1")
      frameLines.insert(line);
    else if (file.size() >= 8 && file.compare(file.size() - 8, 8, "Gauge.as") == 0)
      fileLines.insert(line);
    else
      ADD_FAILURE() << file << ":" << line;
  }
  EXPECT_EQ(frameLines, (std::set<int>{1, 2, 3})) << text;
  // Counted in the file: package 1, import 2, class 3, function 4, trace 5. Merging the script
  // must not move these lines. Other lines of the file may be recorded as well, so only this one
  // is asked for.
  EXPECT_TRUE(fileLines.count(5)) << "the constructor's trace, line 5 of the file\n" << text;
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}

TEST_F(HostedCompiler, AnInstanceOfAPackagedClassIsDeclaredAndItsClassLinked) {
  using namespace components;
  Start();
  AuthASCJNIDozade::Install();
  const fs::path folder = fs::temp_directory_path() / ("kesto-packaged-" + std::to_string(::getpid()));
  // The second round differs in one call, the description of ui.Mark between gathering the units
  // and compiling them. All checks on the compile are the same for both rounds.
  for (const bool described : {false, true}) {
    SCOPED_TRACE(described ? "a collection item described first" : "alone");
    fs::remove_all(folder);
    fs::create_directories(folder / "ui");
    WriteFile(folder / "ui" / "Gauge.as",
              "package ui {\n  import kesto.display.MovieClip;\n  public class Gauge extends MovieClip {\n"
              "    public var maximum:Number;\n    public function Gauge() { trace(\"gauge made\"); }\n  }\n}\n");
    WriteFile(folder / "ui" / "Mark.as",
              "package ui {\n  public class Mark {\n    [Inspectable] public var label:String;\n  }\n}\n");
    CSketchDoc doc;
    UseFolderAsClassPath(doc, folder);
    AuthASC movie(&doc, true, true);
    const CString folderText = CString::FromUtf8(folder.string() + "/");
    const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
    // The symbol linked to ui.Gauge, as the exporter hands it over.
    TimelineInfo gaugeTimeline;
    CString location;
    // Started as true, so that false afterwards shows that the call answered.
    bool inLibrary = true;
    movie.GetClassDefinitionLocation(u"ui.Gauge", location, inLibrary, true, false, nullptr);
    EXPECT_EQ(location.ToUtf8(), (folder / "ui" / "Gauge.as").string());
    EXPECT_FALSE(inLibrary);
    ASSERT_NE(movie.CompileFrames(u"ui.Gauge", location, CString::FromUtf8((folder / "ui").string()), u"ui.Gauge",
                                  movieClip, movieClip, u"", &gaugeTimeline, true, true, false, false, nullptr, false,
                                  false, nullptr),
              nullptr);
    // The main timeline with the instance "gauge1" of it and a script that
    // sets a parameter, as a component instance's does.
    TimelineInfo mainTimeline;
    auto constructor = std::make_unique<FrameFunctionInfo>();
    constructor->name = "MainTimeline";
    // This line compiles only if gauge1 is declared in the class of the timeline, so it tests the
    // declaration as well as the setting of the parameter.
    constructor->scriptBytes = "gauge1.maximum = 50;\n";
    mainTimeline.m_functions.push_back(std::move(constructor));
    InstanceNameMap instances;
    // The instance carries the full name of its class. Its package differs from that of the main
    // timeline, so the bare name Gauge would not be found without an import.
    instances[u"gauge1"] = std::make_unique<InstanceNameScript>(u"gauge1", nullptr, u"ui.Gauge");
    ASSERT_NE(movie.CompileFrames(u"", folderText, folderText, u"Packaged_ksa.MainTimeline", movieClip, movieClip,
                                  u"", &mainTimeline, false, true, false, false, &instances, false, true, nullptr),
              nullptr);
    if (described) {
      // Asked of the same driver while its two units wait to be compiled. It must neither drop
      // them nor leave Mark among them in a way that gives a message later.
      const std::string xml = movie.GenerateClassXML(u"ui.Mark");
      EXPECT_EQ(xml.rfind("<class name=\"ui.Mark\">", 0), 0u) << xml;
    }
    heard.messages.clear();
    BytesInfoList blocks;
    EXPECT_TRUE(movie.CompilePlugs(folderText, blocks, 10, nullptr, 0));
    for (const auto& message : heard.messages)
      ADD_FAILURE() << message.text.ToUtf8();
    bool gaugeFromItsFile = false;
    std::vector<std::string> names;
    for (const auto& block : blocks) {
      names.push_back(block->className);
      // A block may have no bytes; its length is then taken as 0, so that nothing is read through
      // the null pointer.
      const std::string bytes(reinterpret_cast<const char*>(block->bytes.get()), block->bytes ? block->length : 0);
      // The words stand in the constructor in Gauge.as and nowhere else. A class of the right name
      // made without the file would lack them, so the name alone is not taken as proof.
      if (block->className == "ui.Gauge" && bytes.find("gauge made") != std::string::npos)
        gaugeFromItsFile = true;
    }
    EXPECT_TRUE(gaugeFromItsFile) << ::testing::PrintToString(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "Packaged_ksa.MainTimeline"), names.end());
  }
  fs::remove_all(folder);
  SetAuthASCDozadeFactory(nullptr);
}
