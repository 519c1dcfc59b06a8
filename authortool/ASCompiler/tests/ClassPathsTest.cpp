// The compile driver's class paths and what it learns for the publish: the
// package manager's path texts and class look-ups, the implicit imports,
// the class queries and the class description, the compiler's SWF
// metadata and missing libraries, the RSL copies and the dialogs after an
// export.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ObjectStore/MediaElem.h"
#include "Components/SwcCache.h"
#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/tests/support/MovieDouble.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/DialogHandler.h"
#include "Utility/TraceHost.h"

namespace {

namespace fs = std::filesystem;
using asctest::CompileScenario;
using asctest::MovieDouble;
using asctest::ScriptedCompiler;

// A scratch folder of the test, removed at the end.
struct PathsFolder {
  // The process id keeps test runs side by side apart and the serial number keeps several folders
  // of one test apart, as when a test needs one folder for the definitions and another for the
  // movie.
  PathsFolder() {
    const char* root = std::getenv("KESTO_TEST_ROOT");
    path = fs::path(root ? root : fs::temp_directory_path().string()) /
           ("classpaths-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(path);
  }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the whole test run; a folder that can't be removed is simply left behind.
  ~PathsFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // Creates the parent folders first, so a name such as "src/game/Hero.as" works in an empty
  // folder. The stream is a temporary that closes at the end of its statement, so the bytes are on
  // disk before the path is returned.
  fs::path Write(const std::string& name, const std::string& text = "x") const {
    const fs::path file = path / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  CString Text() const { return CString::FromUtf8(path.string()); }
  fs::path path;
  static inline int serial = 0;
};

// A document saved as a file in `folder` (its relative paths resolve there)
// with the ActionScript 3 source path given.
// Its class paths are set (the profile holds its external library paths):
// the source path is the one given, without the document's folder by
// default.
struct PathsDocument {
  // The publish profile must exist before strings are written to it, and the path name is what
  // relative entries such as "src" resolve against. Writing the external library paths is what
  // makes the class paths count as set, so passing false for the last argument gives the state of
  // a new document.
  explicit PathsDocument(const PathsFolder& folder, const char16_t* sourcePath = u"", bool classPathsSet = true) {
    doc.EnsurePublishProfile();
    doc.SetPathName(CString::FromUtf8((folder.path / "movie.ksa").string()).GetString(), false);
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", sourcePath);
    if (classPathsSet)
      doc.WritePublishProfileString(u"Vector", u"AS3 External Library Paths", u"");
  }
  CSketchDoc doc;
};

// The process's global list holding only the definitions of `rsls` while
// it lives.
struct PathsGlobalDefinitions {
  // The list is a singleton shared by the whole process, so it is emptied before reading and again
  // at the end; earlier definitions are not brought back. `folder` ends up as the rslFileFolder of
  // the definitions, which the RSL copy test relies on.
  explicit PathsGlobalDefinitions(const std::string& rsls, const CString& folder = CString()) {
    list = GlobalRSLPathInfoList::GetSingleton();
    list->Clear();
    const std::string text = "<rsls>" + rsls + "</rsls>";
    list->ReadDefinitionsFromText(text.data(), text.size(), folder);
  }
  ~PathsGlobalDefinitions() { list->Clear(); }
  GlobalRSLPathInfoList* list;
};

// The implicit imports table while it lives.
struct PathsImportsTable {
  // The three statics are copied before the read because the read writes into two of them. A test
  // that left its own table behind would change the imports of later tests in the same process.
  explicit PathsImportsTable(const std::string& xml) {
    saved = AuthASC::s_implicitImports;
    savedNames = AuthASC::s_importNames;
    savedLoaded = AuthASC::s_loadedImplicitImports;
    AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
    AuthASC::s_loadedImplicitImports = true;
  }
  ~PathsImportsTable() {
    AuthASC::s_implicitImports = saved;
    AuthASC::s_importNames = savedNames;
    AuthASC::s_loadedImplicitImports = savedLoaded;
  }
  std::vector<AuthASC::ImplicitImport> saved;
  std::vector<CString> savedNames;
  bool savedLoaded = false;
};

std::string PathsLastImports(const AuthASC& driver) {
  const auto& includes = driver.MainPlug().includes;
  return includes.empty() ? std::string("<none>") : includes.back()->scriptBytes;
}

// Collects trace output in one growing string while it lives. The handler found at construction
// goes back at the end, so objects of this kind must end in the reverse order of their creation,
// as locals do.
class PathsTrace : public kestoprocore::trace::TraceHandler {
 public:
  PathsTrace() { previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
  ~PathsTrace() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
  void HandleAppendString(const std::u16string& text) override { output += text; }
  std::u16string output;

 private:
  kestoprocore::trace::TraceHandler* previous = nullptr;
};

// Answers the missing-library alerts from a list, records the texts.
class PathsDialogs : public kestoprocore::ui::KestoDialogHandler {
 public:
  explicit PathsDialogs(std::vector<int> answers) : answers(std::move(answers)) {
    previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this);
  }
  ~PathsDialogs() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
  // Takes the answers from the front, one for each alert, and falls back to 0, which declines,
  // when the list has run out. The text is recorded before the answer, so a declined alert is
  // counted too.
  int DoMissingLibraryPathsAlert(const CString& text) override {
    texts.push_back(text.ToUtf8());
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
      answers.erase(answers.begin());
    return answer;
  }
  // Title and text are joined with a bar so that a test can check both with one search.
  int DoTarvelWarningDialog(const CString& title, const CString& text, const CString&, const CString&, unsigned, bool,
                            bool, bool, const CString&, bool) override {
    texts.push_back(title.ToUtf8() + "|" + text.ToUtf8());
    return 0;
  }
  std::vector<int> answers;
  std::vector<std::string> texts;

 private:
  kestoprocore::ui::KestoDialogHandler* previous = nullptr;
};

}  // namespace

// ---- The package manager ---------------------------------------------------------

TEST(PackageManager, AnUnresolvableFirstEntryLeavesItsSeparatorAndFoldersCountOnce) {
  PathsFolder folder;
  fs::create_directories(folder.path / "src");
  // This document has no path name, so "rel" has no folder to resolve against, while the absolute
  // second entry still works.
  CSketchDoc unsaved;
  unsaved.EnsurePublishProfile();
  const std::string src = (folder.path / "src").string();
  unsaved.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8("rel;" + src));
  unsaved.WritePublishProfileString(u"Vector", u"AS3 External Library Paths", u"");
  AuthASCPackageManager manager(&unsaved, true);
  manager.Init();
  EXPECT_EQ(manager.sourcePath.ToUtf8(), ";" + src) << "no folder to resolve a relative entry against";

  PathsDocument doc(folder);
  std::string upper = src;
  // Replaces the last three characters, "src" by "SRC", so the two entries differ in case and,
  // with the slash added below, in their ending.
  upper.replace(upper.size() - 3, 3, "SRC");
  doc.doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(src + ";" + upper + "/"));
  AuthASCPackageManager twice(&doc.doc, true);
  twice.Init();
  ASSERT_EQ(twice.sourceDirs.size(), 1u) << "the same folder ignoring case and the closing slash";
  // Folders are held with a closing slash, whichever way the entry was written, and the spelling
  // of the first entry is the one that stays.
  EXPECT_EQ(twice.sourceDirs[0].ToUtf8(), src + "/");
  EXPECT_EQ(twice.sourcePath.ToUtf8(), src + ";" + upper + "/") << "both stay in the text";
}

// A profile whose class paths were never set (a new document's) reads with
// the document's folder "." on its source path, and the compile looks
// there: a class file beside the document is found. Once they are set, the
// source path is theirs alone.
TEST(PackageManager, AProfileWithoutClassPathsOfItsOwnLooksBesideTheDocument) {
  PathsFolder folder;
  folder.Write("Main.as");
  folder.Write("src/game/Hero.as");
  const std::string root = folder.path.string() + "/";
  const std::string src = (folder.path / "src").string() + "/";
  // The expected folders are in search order. The document's folder comes after the profile's own
  // entries, and "src;." shows that it is not added twice when the profile already names it.
  const struct {
    const char* what;
    const char16_t* packagePaths;
    bool classPathsSet;
    std::vector<std::string> dirs;
  } cases[] = {
      {"never set, empty", u"", false, {root}},
      {"never set, a folder of its own", u"src", false, {src, root}},
      {"never set, the folder already there", u"src;.", false, {src, root}},
      {"set, empty", u"", true, {}},
      {"set, a folder of its own", u"src", true, {src}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PathsDocument doc(folder, c.packagePaths, c.classPathsSet);
    AuthASCPackageManager manager(&doc.doc, true);
    manager.Init();
    std::vector<std::string> dirs;
    for (const CString& dir : manager.sourceDirs)
      dirs.push_back(dir.ToUtf8());
    EXPECT_EQ(dirs, c.dirs);
    // Main.as lies only beside the document, so it is found exactly in the cases where the
    // document's folder was added.
    EXPECT_EQ(manager.ClassDefinitionExists("Main"), !c.classPathsSet);
  }
}

TEST(PackageManager, ClassesOfWalkedFoldersWinAndAFolderOfUnknownFilesIsSearchedPerQuery) {
  PathsFolder folder;
  folder.Write("one/game/Hero.as");
  folder.Write("two/game/Hero.as");
  folder.Write("two/game/Villain.as");
  // Files that are no classes still use up the budget of the folder walk, so 250 of them keep
  // many/ from being walked to its end. The classes written there next can then be found only by
  // testing for the file.
  for (int i = 0; i < 250; ++i)
    folder.Write("many/" + std::to_string(i) + ".dat");
  folder.Write("many/zz/Late.as");
  folder.Write("many/game/Hero.as");
  PathsDocument doc(folder, u"many;one;two");
  AuthASCPackageManager manager(&doc.doc, true);
  // Init is not called in this test: the first query has to bring the folders in by itself.
  EXPECT_TRUE(manager.PackageDirectoryExists(""));
  EXPECT_FALSE(manager.PackageDirectoryExists("game/x"));
  EXPECT_TRUE(manager.PackageDirectoryExists("game"));
  EXPECT_FALSE(manager.PackageDirectoryExists("nowhere"));
  ASSERT_EQ(manager.uncachedDirs.size(), 1u) << "the budget ran out in many/";
  EXPECT_EQ(manager.uncachedDirs[0], (folder.path / "many").string() + "/");
  // many/ stands first in the source path and holds a game/Hero.as too, so plain path order would
  // give that file. The walked folders are consulted first, and among them one/ stands before
  // two/.
  EXPECT_EQ(manager.GetClassDefinitionLocation("game.Hero", 0), (folder.path / "one/game/Hero.as").string())
      << "a walked folder wins over one that was not walked, wherever it stands";
  EXPECT_EQ(manager.GetClassDefinitionLocation("game.Villain", 0), (folder.path / "two/game/Villain.as").string());
  EXPECT_EQ(manager.GetClassDefinitionLocation("zz.Late", 0), (folder.path / "many/zz/Late.as").string())
      << "found by a file test";
  EXPECT_TRUE(manager.ClassDefinitionExists("zz.Late"));
  EXPECT_FALSE(manager.ClassDefinitionExists("zz.None"));
  EXPECT_EQ(manager.missingClasses.count("zz.None"), 1u) << "a miss is remembered";
  // The file many/zz/Late.as exists, but a name with a slash is no class name, so the file test
  // must not turn it into a hit.
  EXPECT_FALSE(manager.ClassDefinitionExists("zz/Late"));

  CString dest = u"a";
  // Only the start is compared, because the rest depends on where the scratch folder lies. What
  // matters is that the text already there is kept and a separator follows it.
  manager.AddToClassPath(dest, u"relative/../../x;;");
  EXPECT_EQ(dest.Str().substr(0, 2), u"a;");
  CString all = u"kept";
  // A manager without a document has no folder for relative entries, the same situation as an
  // unsaved document.
  AuthASCPackageManager unsaved(nullptr, true);
  unsaved.AddToClassPath(all, u"rel");
  EXPECT_EQ(all, CString(u"kept;")) << "entries that do not resolve leave the separator";
}

TEST(PackageManager, LibraryTextsAndTheRuntimeSharedLibraryList) {
  PathsFolder folder;
  folder.Write("lib/merged.swc");
  folder.Write("lib/rsl.swc");
  const std::string defs =
      "<rsl><swc-path>" + (folder.path / "lib/merged.swc").string() +
      "</swc-path><rsl-url>m</rsl-url><digest>D1</digest><library-class>m.M</library-class></rsl>"
      "<rsl><swc-path>/global/new.swc</swc-path><rsl-url>g</rsl-url><policy-file-url>gp</policy-file-url>"
      "<digest>D2</digest><feature minimumPlayerVersion=\"11\"/></rsl>"
      "<rsl><swc-path>/global/other.swc</swc-path><rsl-url>o</rsl-url><digest>D3</digest></rsl>";
  PathsGlobalDefinitions global(defs);
  PathsDocument doc(folder);
  // The target player version is 10, so the definition with minimumPlayerVersion 11 is too new for
  // this document.
  doc.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
  LibraryPathInfo* list =
      LibraryPathInfo::CreateListFromPathString(u"lib/merged.swc;lib/rsl.swc;lib/nourls.swc;/global/new.swc", 0,
                                                false, nullptr);
  // The four entries follow the order of the path string. The first, merged.swc, keeps the link
  // type it was created with and goes to the library text; the other three get link type 2, which
  // sends them to the external text and, if they have URLs, to the RSL text.
  list->next->linkType = 2;
  list->next->AddURLs(u"u1", u"p1");
  list->next->AddURLs(u"u2", u"");
  // This entry, nourls.swc, gets no URLs. It shows that a library can be external without any part
  // in the RSL text.
  list->next->next->linkType = 2;
  list->next->next->next->linkType = 2;
  CString lib, ext, rsl;
  const CString base = CString::FromUtf8((folder.path / "movie.ksa").string());
  AuthASCPackageManager::GetLibraryAndRSLPaths(&doc.doc, base, list, nullptr, &lib, &ext, &rsl, false);
  const std::string root = folder.path.string() + "/lib/";
  EXPECT_EQ(lib.ToUtf8(), root + "merged.swc");
  EXPECT_EQ(ext.ToUtf8(), root + "rsl.swc;" + root + "nourls.swc") << "the 11 player library reaches no text";
  // An entry reads path, digest, a third field that is empty here, then URL and policy file in
  // turn, and four bars part the entries. For rsl.swc the fields are the path, two empty ones, u1,
  // p1 and u2; the empty policy of u2 at the end is not written. The global definitions stand in
  // the list with the last one read first, so other.swc comes before new.swc, and merged.swc is
  // left out because the path covers it.
  EXPECT_EQ(rsl.ToUtf8(), root + "rsl.swc|||u1|p1|u2" "||||/global/other.swc|D3||o" "||||/global/new.swc|D2||g|gp")
      << "six fields for the entry; the definitions the path does not cover at the end, in the list's order";

  CString swcLib, swcExt, swcRsl;
  // The last argument says that a SWC is compiled. The link types then no longer matter, but the
  // library for player 11 stays out here as well.
  AuthASCPackageManager::GetLibraryAndRSLPaths(&doc.doc, base, list, nullptr, &swcLib, &swcExt, &swcRsl, true);
  EXPECT_EQ(swcLib.ToUtf8(), root + "merged.swc;" + root + "rsl.swc;" + root + "nourls.swc")
      << "compiling a SWC links them";
  // The list was used for both calls and still belongs to the test, which has to free it.
  LibraryPathInfo::DeleteLinkedList(list);
}

// ---- Implicit imports -------------------------------------------------------------

TEST(ImplicitImports, TheTableChoosesByTheTargetPlayer) {
  // The entries probe the reader: before.Root stands outside implicitImportsList and is ignored,
  // a.Nested is found although a group encloses it, and entries with a missing or empty name are
  // dropped.
  PathsImportsTable table(
      "<table><implicitImport name=\"before.Root\"/>"
      "<implicitImportsList>"
      "<implicitImport name=\"kesto.display.*\"/>"
      "<group><implicitImport name=\"a.Nested\" swfVersion=\"10\"/></group>"
      "<implicitImport name=\"v.Old\" swfVersion=\"30\" vayloVersion=\"1.5\"/>"
      "<implicitImport name=\"v.New\" vayloVersion=\"2.6\"/>"
      "<implicitImport swfVersion=\"9\"/><implicitImport name=\"\"/>"
      "</implicitImportsList></table>");
  EXPECT_EQ(AuthASC::s_importNames,
            (std::vector<CString>{u"kesto.display.*", u"a.Nested", u"v.Old", u"v.New"}));
  EXPECT_TRUE(AuthASC::FindImplicitImport(u"a.Nested"));
  EXPECT_FALSE(AuthASC::FindImplicitImport(u"a.nested"));
  EXPECT_FALSE(AuthASC::FindImplicitImport(u"before.Root"));

  // The driver needs no document here, since the table is static and the target is given with each
  // call.
  AuthASC driver(nullptr, true, true);
  // The table writes kesto.display.*, but the script given to the compiler must use the player's
  // own package name, so the expected line goes through the same mapping.
  const std::string display = "import " + playerclasses::Runtime(u"display.*").ToUtf8() + ";\n";
  // With target 9, a.Nested (10) and v.Old (30) are too new. v.New names no SWF version and is in;
  // its vayloVersion plays no part without such a target.
  driver.AddImplicitImports(0, 9, nullptr);
  EXPECT_EQ(PathsLastImports(driver), display + "import v.New;\n") << "a.Nested needs SWF 10";
  // Target 10 lets a.Nested in, while v.Old still needs 30. The namespace line comes after the
  // imports and has no semicolon.
  driver.AddImplicitImports(kASCFlagUseAS3Namespace, 10, nullptr);
  EXPECT_EQ(PathsLastImports(driver), display + "import a.Nested;\nimport v.New;\nuse namespace AS3\n");
  EXPECT_EQ(driver.MainPlug().includes.size(), 2u) << "one more function per call";
  EXPECT_EQ(driver.MainPlug().includes.back()->name, "implicitImports");

  documentservices::PlayerTarget vaylo;
  // The version 2.5 is read from the target's name, the only field set here. The entries are then
  // compared by vayloVersion alone, which is why v.Old is in although its swfVersion is 30 and the
  // version passed is 9.
  vaylo.name = u"Corvane Vaylo 2.5";
  driver.AddImplicitImports(0, 9, &vaylo);
  EXPECT_EQ(PathsLastImports(driver), display + "import a.Nested;\nimport v.Old;\n")
      << "1.5 (and the default 1.0) are in, 2.6 is not, the SWF version aside";
}

TEST(ImplicitImports, AnEmptyTableGivesOnlyTheNamespaceAndTheLibraryLiesInTheProgram) {
  PathsImportsTable table("<implicitImportsList/>");
  AuthASC driver(nullptr, true, true);
  // With no import and no namespace there is nothing to write, and no empty include is added to
  // the plug.
  driver.AddImplicitImports(0, 10, nullptr);
  EXPECT_TRUE(driver.MainPlug().includes.empty());
  driver.AddImplicitImports(kASCFlagUseAS3Namespace, 10, nullptr);
  EXPECT_EQ(PathsLastImports(driver), "use namespace AS3\n");
  EXPECT_EQ(AuthASC::GetPlayerglobalPath(nullptr, nullptr),
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false,
                                                  SketchUtilities::kAppConfig) +
                u"QX9/playerglobal.swc");
}

// ---- Class queries ----------------------------------------------------------------

TEST(ClassQueries, TheIdentifierRuleTakesPackagePaths) {
  // A dot may stand anywhere but in front, even at the end, so package paths pass. A letter
  // outside ASCII is not refused as such: U+00E9 and U+0410 are valid, U+0220 is not, in first
  // place or later. The last text is built with its length of 6, since otherwise it would stop at
  // the zero character and become the valid name "Main".
  const struct {
    std::u16string text;
    bool valid;
  } cases[] = {{u"a.b", true},      {u"$x", true},      {u"a.", true},    {u"_a1", true}, {u"\u00e9t\u00e9", true},
               {u"\u0410b", true},  {u".a", false},     {u"1a", false},   {u"", false},   {u"\u0220x", false},
               {u"x\u0220", false}, {u"a b", false},    {u"a/b", false},  {std::u16string(u"Main\0x", 6), false}};
  for (const auto& c : cases)
    EXPECT_EQ(AuthASC::IsValidIdentifier(CString(c.text)), c.valid) << CString(c.text).ToUtf8();
}

TEST(ClassQueries, ThePlayersKindsAndTheCompilersDescription) {
  EXPECT_EQ(ClassnameToSubclassType(playerclasses::Runtime(u"display.MovieClip")), 3);
  EXPECT_EQ(ClassnameToSubclassType(u"kesto.media.Sound"), 8) << "our spelling";
  EXPECT_EQ(ClassnameToSubclassType(playerclasses::Runtime(u"display.SimpleButton")), 6);
  // The name has to be qualified: without its package even the movie clip class has no kind, and 0
  // stands for that.
  EXPECT_EQ(ClassnameToSubclassType(u"MovieClip"), 0);
  // Both the player's spelling and the one with the kesto root must give the same code, since
  // either can reach the query.
  for (const auto& [belowRoot, code] : {std::pair{u"display.Sprite", 4}, std::pair{u"text.Font", 5},
                                        std::pair{u"display.BitmapData", 7}}) {
    EXPECT_EQ(ClassnameToSubclassType(playerclasses::Runtime(belowRoot)), code);
    EXPECT_EQ(ClassnameToSubclassType(CString(u"kesto.") + CString(belowRoot)), code);
  }
  // Being a class of the player's display package is not enough; a class without a code of its own
  // gives 0.
  EXPECT_EQ(ClassnameToSubclassType(playerclasses::Runtime(u"display.Shape")), 0);

  PathsFolder folder;
  PathsDocument doc(folder);
  // Builds the answer the scripted compiler gives for one class. The driver reads the kind, the
  // location and the library flag from this text.
  auto info = [](const std::string& name, const std::string& location, const std::string& kind, bool library) {
    return "<classInfo name=\"" + name + "\" definitionType=\"class\" location=\"" + location + "\" kind=\"" + kind +
           "\" isFromLibrary=\"" + (library ? "true" : "false") + "\"/>";
  };
  CompileScenario scenario;
  scenario.classInfo["a.Widget"] = info("a.Widget", "/libs/w.swc", "plyx", true);
  scenario.classInfo["a.Thing"] = info("a.Thing", "/src/a/Thing.as", "object", false);
  scenario.classInfo["a.Clip"] = info("a.Clip", "/src/a/Clip.as", playerclasses::Runtime(u"display.MovieClip").ToUtf8(),
                                      false);
  scenario.classInfo["a.Events"] = info("a.Events", "/src/a/E.as", "x.events.EventDispatcher", false);
  ScriptedCompiler compiler(scenario);
  AuthASC driver(&doc.doc, true, true);
  // No answer for this class is scripted, so the result can only come from the driver's own
  // knowledge of the player classes.
  EXPECT_TRUE(driver.ClassDefinitionExists(playerclasses::Runtime(u"display.Sprite"), false, false, true));
  EXPECT_TRUE(compiler.record.infoAsked.empty()) << "a player class needs no compiler";

  CString location;
  bool inLibrary = false;
  // The return value is the kind: "object" gives 1, "plyx" gives 2, and a player base class gives
  // its code from ClassnameToSubclassType, so a.Clip gives 3. The location and the library flag
  // come back through the arguments.
  EXPECT_EQ(driver.GetClassDefinitionLocation(u"a.Widget", location, inLibrary, false, false, nullptr), 2);
  EXPECT_EQ(location, CString(u"/libs/w.swc"));
  EXPECT_TRUE(inLibrary);
  EXPECT_EQ(driver.GetClassDefinitionLocation(u"a.Clip", location, inLibrary, false, false, nullptr), 3);
  // The flag was true after the query before, so this shows that each successful query writes it
  // anew.
  EXPECT_FALSE(inLibrary);
  EXPECT_EQ(driver.GetClassDefinitionLocation(u"a.Thing", location, inLibrary, false, false, nullptr), 1);
  EXPECT_FALSE(driver.ClassDefinitionExists(u"a.Events", false, false, true))
      << "a kind outside the table is no class the queries know";
  // The count is taken after a.Events was asked once. If the same query comes again, the count
  // must not grow, although the answer was negative.
  const size_t asked = compiler.record.infoAsked.size();
  EXPECT_FALSE(driver.ClassDefinitionExists(u"a.Events", false, false, true));
  EXPECT_EQ(compiler.record.infoAsked.size(), asked) << "the last answer is kept";
  // With true as the second argument the driver may not turn to the compiler, so a class it can't
  // find by other means counts as absent.
  EXPECT_FALSE(driver.ClassDefinitionExists(u"a.Unknown", true, false, true)) << "no compile asked";
  EXPECT_EQ(compiler.record.infoFlags, kASCFlagOutputSwf | kASCFlagCoach | kASCFlagStrict);
}

// A class of a component file the document's items use answers from the
// document's SWC cache: its location is the component's name, it lies in a
// library, and no compiler is asked. A file no item uses answers nothing.
TEST(ClassQueries, AClassInADocumentSwcIsItsComponentsInALibrary) {
  PathsFolder folder;
  PathsDocument doc(folder);
  CSwcCache* cache = doc.doc.GetSwcCache();
  ASSERT_TRUE(cache);
  CMediaElem component;
  component.SetLabel(u"Fancy Button");
  // The hash set on the file is also the key it is stored under in the cache.
  auto* used = new CSwc();
  used->SetHash(u"bbbb");
  used->SetDefinitions({CString(u"c.FancyButton")});
  // A reference from an item is what makes the classes of the file visible to the queries. The
  // second file gets none, so its class stays unknown although it lies in the same cache.
  used->AddReference(&component);
  cache->AddSwcToCache(u"bbbb", used);
  auto* unused = new CSwc();
  unused->SetHash(u"aaaa");
  unused->SetDefinitions({CString(u"c.Unused")});
  cache->AddSwcToCache(u"aaaa", unused);

  CompileScenario scenario;
  ScriptedCompiler compiler(scenario);
  AuthASC driver(&doc.doc, true, true);
  CString location;
  bool inLibrary = false;
  bool inComponent = false;
  EXPECT_EQ(driver.GetClassDefinitionLocation(u"c.FancyButton", location, inLibrary, true, false, &inComponent), 1);
  // The location is the label of the referencing item and not a file path, so a caller must not
  // open it as a file.
  EXPECT_EQ(location, CString(u"Fancy Button"));
  EXPECT_TRUE(inLibrary);
  EXPECT_TRUE(inComponent);
  EXPECT_TRUE(driver.ClassDefinitionExists(u"c.FancyButton", true, false, true));
  EXPECT_FALSE(driver.ClassDefinitionExists(u"c.Unused", true, false, true)) << "no item uses its file";
  EXPECT_TRUE(compiler.record.infoAsked.empty());
  // `component` is declared after the document and is destroyed before it, so the reference is
  // taken back while both still exist. Otherwise the file in the cache would hold a pointer to an
  // item that is gone.
  used->RemoveReference(&component);
}

// Checks that the description of a class comes from a real compile run with its own set of flags,
// most of the profile's flags being masked out.
TEST(ClassQueries, TheClassXMLCompilesWithTheStrictAndCoachBitsAndTheNamespace) {
  PathsFolder folder;
  folder.Write("src/a/B.as", "package a { public class B {} }");
  PathsDocument doc(folder, u"src");
  // The value 0x1001 has neither bit 0x2 nor bit 0x4, so nothing of it may show up in the flags of
  // the compile.
  doc.doc.WritePublishProfileInt(u"Vector", u"AS3Flags", 0x1001);
  doc.doc.WritePublishProfileInt(u"Vector", u"UseAS3Namespace", 1);
  CompileScenario scenario;
  scenario.classXML = "<class name=\"a.B\"/>";
  ScriptedCompiler compiler(scenario);
  AuthASC driver(&doc.doc, true, true);
  EXPECT_EQ(driver.GenerateClassXML(u"a.B"), "<class name=\"a.B\"/>");
  EXPECT_EQ(compiler.record.mainFlags, 0x440) << "of the setting only bits 0x2 and 0x4 pass";
  // The driver keeps the marker in its SWC file name after the call, so code that reads
  // swcFileName later has to expect it.
  EXPECT_EQ(driver.swcFileName, CString(u"dummy_for_GenerateClassXML")) << "the marker stays";
  // The path given to the compiler is the folder of the class file itself, without a closing
  // slash, and not the root src of the source path.
  EXPECT_EQ(compiler.record.mainPathspec, (folder.path / "src/a").string());
  // The scripted XML is not tied to a name, so the empty result shows that a class without a file
  // yields no description.
  EXPECT_EQ(driver.GenerateClassXML(u"a.Missing"), "");
}

// ---- What the compiler tells for the publish -------------------------------------

namespace {

// Writes each header call as text in the order it arrives, so a test compares the whole sequence
// and also notices a call too many.
class PathsHeaderMovie : public MovieDouble {
 public:
  void SetStageAndFrameRate(int32_t w, int32_t h, int32_t rate) override {
    calls.push_back("stage " + std::to_string(w) + "x" + std::to_string(h) + " rate " + std::to_string(rate));
  }
  void SetFrameRate(int32_t rate) override { calls.push_back("rate " + std::to_string(rate)); }
  void SetBackgroundColor(uint32_t argb) override { calls.push_back("background " + std::to_string(argb)); }
  void SetScriptTimeLimit(int32_t s) override { calls.push_back("time " + std::to_string(s)); }
  void SetScriptRecursionLimit(int32_t d) override { calls.push_back("recursion " + std::to_string(d)); }
  std::vector<std::string> calls;
};

// Runs one compile whose scripted answer holds the values in the order width, height, frame rate,
// background, recursion limit, time limit. The texts are width percent, height percent and page
// title. The movie is new in each call but the driver is the caller's, so whatever carries over
// from an earlier call was kept by the driver. A background of -1 and a 0 elsewhere mean not
// given.
std::vector<std::string> PathsMetadataCalls(AuthASC& driver, std::vector<int32_t> values,
                                       std::vector<std::string> texts = {}) {
  CompileScenario scenario;
  scenario.swfMetadata = std::move(values);
  scenario.swfMetadataTexts = std::move(texts);
  ScriptedCompiler compiler(scenario);
  PathsHeaderMovie movie;
  BytesInfoList blocks;
  driver.CompilePlugs(u"/doc/", blocks, 10, &movie, 0);
  return movie.calls;
}

}  // namespace

TEST(SwfMetadata, EachFieldIsTakenByItsOwnRuleAndAppliedToTheMovie) {
  {
    AuthASC driver(nullptr, true, true);
    EXPECT_TRUE(PathsMetadataCalls(driver, {3000, 400, 0, -1, 0, 0}).empty()) << "3000 is beyond the stage";
    EXPECT_EQ(driver.swfMetadata.bits, 0);
    // The movie takes the size in twentieths of a pixel: 2880 x 20 = 57600 and 1 x 20 = 20. So
    // 2880 is still accepted where 3000 was not. No rate is known yet, hence 0.
    EXPECT_EQ(PathsMetadataCalls(driver, {2880, 1, 0, -1, 0, 0}), (std::vector<std::string>{"stage 57600x20 rate 0"}));
    // The rate is a 16.16 fixed-point number: 30 x 65536 = 1966080. Once the driver knows a size,
    // size and rate go out together in a single call.
    EXPECT_EQ(PathsMetadataCalls(driver, {0, 0, 30, -1, 0, 0}),
              (std::vector<std::string>{"stage 57600x20 rate 1966080"}))
        << "the size of the earlier call stays applied, now with the rate";
  }
  {
    AuthASC driver(nullptr, true, true);
    // A fresh driver has no size, so the rate goes out through its own call: 12 x 65536 = 786432.
    EXPECT_EQ(PathsMetadataCalls(driver, {0, 0, 12, -1, 0, 0}), (std::vector<std::string>{"rate 786432"}));
    // The rate 12 of the call before is applied again, so a refused value leaves the stored one as
    // it was.
    EXPECT_TRUE(PathsMetadataCalls(driver, {0, 0, 300, -1, 0, 0}) == (std::vector<std::string>{"rate 786432"}))
        << "a rate beyond the header's 8.8 field is ignored";
    // The fifth value, 5, is the recursion limit and the sixth, 7, the time limit, but the time
    // limit is applied first. 0x12336699 becomes 0xFF336699, which is 4281558681.
    EXPECT_EQ(PathsMetadataCalls(driver, {0, 0, 0, 0x12336699, 5, 7}),
              (std::vector<std::string>{"rate 786432", "background 4281558681", "time 7", "recursion 5"}))
        << "the colour's top byte becomes 255";
    EXPECT_EQ(driver.swfMetadata.backgroundColor, 0xFF336699u);
    // Zero counts as given for the colour, unlike for the other numbers, because there -1 is the
    // value for not given.
    PathsMetadataCalls(driver, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(driver.swfMetadata.backgroundColor, 0xFF000000u) << "black is a colour";
  }
  {
    AuthASC driver(nullptr, true, true);
    // A width in percent without a height is not taken: the two count only as a pair.
    PathsMetadataCalls(driver, {0, 0, 0, -1, 0, 0}, {"100%", "", ""});
    EXPECT_EQ(driver.swfMetadata.bits, 0);
    // The size pair "50" and "0" is refused without affecting the title, which sets its own bit.
    PathsMetadataCalls(driver, {0, 0, 0, -1, 0, 0}, {"50", "0", "Title"});
    EXPECT_EQ(driver.swfMetadata.bits, AuthASC::kMetadataTitle);
    EXPECT_EQ(driver.swfMetadata.widthPercent, 0);
    // The empty title does not clear the stored one, so "Title" from the call before is still
    // there below.
    PathsMetadataCalls(driver, {0, 0, 0, -1, 0, 0}, {"100%", "75%", ""});
    EXPECT_EQ(driver.swfMetadata.widthPercent, 100);
    EXPECT_EQ(driver.swfMetadata.heightPercent, 75);
    EXPECT_EQ(driver.swfMetadata.pageTitle, CString(u"Title"));
  }
}

// A second call must leave nothing of the first, neither names nor files. The file list is kept as
// the plain text it came in, with the double semicolons that part the groups.
TEST(SwfMetadata, PreloaderNamesAndTheirFilesReplaceThoseBefore) {
  AuthASC driver(nullptr, true, true);
  driver.SetRSLPreloaderClassNames("A", "B", "C", "x.swc;f1");
  driver.SetRSLPreloaderClassNames("D", "E", "F", "y.swc;f2;;z.swc");
  EXPECT_EQ(driver.preloaderClassNames[0], "D");
  EXPECT_EQ(driver.preloaderClassNames[2], "F");
  EXPECT_EQ(driver.rslFileList, CString(u"y.swc;f2;;z.swc"));
}

TEST(MissingLibraries, EachUnsatisfiedGroupRecordsItsBestLibraryOnce) {
  PathsFolder folder;
  // The four versioned definitions form two families, "tl" and "nl", each with a 4.5 and a 4.6. In
  // "nl" the newer one needs player 12, which is beyond the target used below.
  PathsGlobalDefinitions global(
      "<rsl><swc-path>/l/a.swc</swc-path><rsl-url>a</rsl-url></rsl>"
      "<rsl><swc-path>/l/b.swc</swc-path><rsl-url>b</rsl-url></rsl>"
      "<rsl><swc-path>/l/t45.swc</swc-path><rsl-url>t</rsl-url><feature name=\"tl\" majorVersion=\"4\" "
      "minorVersion=\"5\"/></rsl>"
      "<rsl><swc-path>/l/t46.swc</swc-path><rsl-url>t</rsl-url><feature name=\"tl\" majorVersion=\"4\" "
      "minorVersion=\"6\"/></rsl>"
      "<rsl><swc-path>/l/n45.swc</swc-path><rsl-url>t</rsl-url><feature name=\"nl\" majorVersion=\"4\" "
      "minorVersion=\"5\"/></rsl>"
      "<rsl><swc-path>/l/n46.swc</swc-path><rsl-url>t</rsl-url><feature name=\"nl\" majorVersion=\"4\" "
      "minorVersion=\"6\" minimumPlayerVersion=\"12\"/></rsl>");
  PathsDocument doc(folder);
  // With b.swc on the library path, a group that offers b.swc is satisfied and needs no entry.
  doc.doc.SetPublishProfileLibraryPathInfo(LibraryPathInfo::CreateListFromPathString(u"/l/b.swc", 0, false, nullptr));
  AuthASC driver(&doc.doc, true, true);
  {
    // The target player is the last compile's: 10.
    ScriptedCompiler compiler;
    BytesInfoList blocks;
    driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0);
  }
  // A group is a label and its libraries, closed by a double semicolon. The group "text" offers
  // 4.5 and 4.6 and the higher one wins, "again" adds nothing because t46 is already recorded, and
  // "newer needs 12" falls back to n45 for target 10. A group without libraries, one with an
  // undefined library and the last one without its closing separator record nothing.
  driver.SetMissingLibraries("label;/l/a.swc;/l/b.swc;;"  // b is on the path
                             "alone;;"
                             "one;/nowhere.swc;;"
                             "text;/l/t45.swc;/l/t46.swc;;"
                             "again;/l/t46.swc;;"
                             "newer needs 12;/l/n45.swc;/l/n46.swc;;"
                             "trailing;/l/a.swc");
  std::vector<std::string> recorded;
  for (const auto& [library, flag] : driver.missingLibraries) {
    recorded.push_back(library->swcPath.ToUtf8());
    EXPECT_TRUE(flag);
  }
  EXPECT_EQ(recorded, (std::vector<std::string>{"/l/t46.swc", "/l/n45.swc"}));
}

// ---- After the export ----------------------------------------------------------------

TEST(AfterExport, AcceptedMissingLibrariesJoinTheLibraryPathTheDefaultHandlerDeclines) {
  PathsFolder folder;
  PathsGlobalDefinitions global(
      "<rsl><swc-path>$(AppConfig)/one.swc</swc-path><rsl-url>u1</rsl-url><policy-file-url>p1</policy-file-url>"
      "<rsl-url>u2</rsl-url><feature descriptiveName=\"Feature One\"/></rsl>"
      "<rsl><swc-path>/two.swc</swc-path><rsl-url>u</rsl-url></rsl>");
  PathsDocument doc(folder);
  AuthASC driver(&doc.doc, true, true);
  // The libraries are matched against the resolved path of the definitions, so the group with the
  // token finds nothing and only /two.swc is recorded.
  driver.SetMissingLibraries("a;$(AppConfig)/one.swc;;b;/two.swc;;");
  ASSERT_EQ(driver.missingLibraries.size(), 1u) << "tokens are not resolved in a group";
  // The list holds the last definition read first, so head->next is the first one of the text,
  // one.swc.
  driver.SetMissingLibraries("a;" + global.list->head->next->resolvedSwcPath.ToUtf8() + ";;b;/two.swc;;");
  ASSERT_EQ(driver.missingLibraries.size(), 2u);

  // No handler of the test is installed yet, so the default one answers.
  driver.ShowMissingLibraryWarningDialogs();
  EXPECT_EQ(doc.doc.GetPublishProfileLibraryPathInfo(), nullptr) << "declined without a user";

  {
    // The alert for /two.swc comes first although its group came second, so the 0 declines two.swc
    // and the 1 accepts one.swc.
    PathsDialogs dialogs({0, 1});
    driver.ShowMissingLibraryWarningDialogs();
    ASSERT_EQ(dialogs.texts.size(), 2u) << "the second is shown though the first was cancelled";
    // A definition without a descriptive name is called "a feature"; with one, the name appears in
    // the text, as in the second alert.
    EXPECT_NE(dialogs.texts[0].find("a feature that requires /two.swc"), std::string::npos) << dialogs.texts[0];
    EXPECT_NE(dialogs.texts[1].find("the feature Feature One that requires $(AppConfig)/one.swc"), std::string::npos)
        << dialogs.texts[1];
  }
  const LibraryPathInfo* added = doc.doc.GetPublishProfileLibraryPathInfo();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->next, nullptr) << "only the accepted one";
  // The path is stored with its token as the definition writes it, not resolved, so the profile
  // does not depend on this machine's folder.
  EXPECT_EQ(added->swcPath, CString(u"$(AppConfig)/one.swc"));
  EXPECT_TRUE(added->usesDefaultLinkage);
  EXPECT_FALSE(added->isFolder);
  // URLs and policy files are paired by index. u2 has no policy file, so an empty text holds its
  // place and keeps both lists equally long.
  EXPECT_EQ(added->rslURLs, (std::vector<CString>{u"u1", u"u2"}));
  EXPECT_EQ(added->policyFileURLs, (std::vector<CString>{u"p1", u""}));
}

// Follows the files from the list the compiler gave, through the global definitions, to the folder
// of the movie, and checks the trace lines written on the way.
TEST(AfterExport, RSLFilesAreCopiedFromTheirDefinitionsFolderByBaseNameOnly) {
  PathsFolder definitions;
  PathsFolder movie;
  definitions.Write("lib.kslib", "library");
  const CString from = CString::FromUtf8(definitions.path.string() + "/");
  PathsGlobalDefinitions global(
      "<rsl><swc-path>/l/lib.swc</swc-path><rsl-url>http://x/lib.kslib</rsl-url><rsl-url>lib.kslib</rsl-url>"
      "<rsl-url>other.kslib</rsl-url><rsl-url>../up.kslib</rsl-url></rsl>",
      from);
  ASSERT_NE(global.list->head, nullptr);
  EXPECT_EQ(global.list->head->rslFileFolder, from);
  AuthASC driver(nullptr, true, true);
  // The first group has a file that exists, one that climbs out of the folder and one its
  // definition does not name. The next library has no definition, and the last group has no files
  // at all; both must be passed over.
  driver.SetRSLPreloaderClassNames("", "", "", "/l/lib.swc;lib.kslib;../up.kslib;unknown.kslib;;/l/none.swc;x;;nofiles");
  // Installed before the copy, since the removal messages are written while the copying runs.
  PathsTrace trace;
  fs::create_directories(movie.path / "out");
  const CString into = CString::FromUtf8((movie.path / "out").string() + "/");
  driver.CopyRSLFiles(into);
  EXPECT_TRUE(fs::exists(movie.path / "out" / "lib.kslib"));
  // From out/ the name ../up.kslib would lead to the movie's folder itself, so that is where a
  // wrong copy would show up.
  EXPECT_FALSE(fs::exists(movie.path / "up.kslib")) << "a name that climbs is never copied";
  EXPECT_FALSE(fs::exists(movie.path / "out" / "unknown.kslib"));
  const std::string lines = CString(trace.output).ToUtf8();
  // other.kslib is among the definition's URLs but not in the compiler's list, and the user is
  // told so. lib.kslib is in both, so it gets no such line.
  EXPECT_NE(lines.find("Default value 'other.kslib' has been removed from the RSL list for '/l/lib.swc'"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("'lib.kslib' has been removed"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Failed to copy"), std::string::npos) << lines;

  // A copy as new as its source stays; an older one is replaced.
  const fs::path copy = movie.path / "out" / "lib.kslib";
  // Rewriting the copy makes it at least as new as its source, and the different text shows
  // afterwards whether it was overwritten.
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << "kept";
  driver.CopyRSLFiles(into);
  std::ifstream kept(copy);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "kept");
  // Sets the copy one hour behind its source, a distance large enough not to depend on how finely
  // the file system keeps times.
  fs::last_write_time(copy, fs::last_write_time(definitions.path / "lib.kslib") - std::chrono::hours(1));
  driver.CopyRSLFiles(into);
  std::ifstream replaced(copy);
  text.assign((std::istreambuf_iterator<char>(replaced)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "library");
}

TEST(AfterExport, ThePreloaderWarningListsThePreloadedLibrariesOnlyWhenThereAreAny) {
  AuthASC driver(nullptr, true, true);
  {
    PathsDialogs dialogs({});
    driver.ShowPreloaderWarningDialog(0);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    // rfind with position 0 tests only the very start of the text, so the title and the first
    // sentence have to stand there exactly.
    EXPECT_EQ(dialogs.texts[0].rfind("Runtime Shared Library Preloading Warning|Your content will not stream.", 0), 0u)
        << dialogs.texts[0];
    EXPECT_EQ(dialogs.texts[0].find("being preloaded"), std::string::npos);
  }
  // The two lists run side by side: the name at an index belongs to the library at the same index.
  // An empty name leaves out the " for ..." part of its line, as for b.swc.
  driver.preloadedLibraries = {u"/l/a.swc", u"/l/b.swc"};
  driver.preloadedLibraryNames = {u"Feature A", u""};
  PathsDialogs dialogs({});
  driver.ShowPreloaderWarningDialog(0);
  ASSERT_EQ(dialogs.texts.size(), 1u);
  EXPECT_NE(dialogs.texts[0].find("The Runtime Shared Libraries being preloaded are:\n\n/l/a.swc for Feature A\n"
                                  "/l/b.swc\n"),
            std::string::npos)
      << dialogs.texts[0];
}
