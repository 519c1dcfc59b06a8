// Exporting one symbol on its own: the export path, the save dialog, and
// the symbol's movie with a class made up for the export and taken away
// after.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Library/LinkageProps.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "MovieTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/SymbolExport.h"
#include "SWFExport/VectorExport.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace symbolexporttest {

namespace fs = std::filesystem;
using namespace movietest;

namespace {

fs::path SymbolExportScratch() {
  // The process id keeps parallel runs apart and the counter keeps calls within a run apart, so
  // each call gets a folder of its own. The caller removes it.
  static int serial = 0;
  fs::path p = fs::temp_directory_path() /
               ("kesto-symbolexport-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(p);
  return p;
}

// The movie at the path, inflated to an "FWS" movie when compressed.
Bytes SymbolExportRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes movie(std::istreambuf_iterator<char>(in), {});
  // A file too short for a header, or one that could not be opened, comes back as read, so the
  // caller's size check reports it instead of the header bytes being read past the end.
  if (movie.size() < 8 || movie[0] != 'C')
    return movie;
  // The length field counts the eight header bytes, which are not deflated, so they come off to
  // leave the size of the inflated body. Bytes 2C 01 00 00 mean 300, a body of 292. The top byte
  // is widened before its shift, since a 32-bit int would overflow from 128 up.
  uLongf size = (movie[4] | (movie[5] << 8) | (movie[6] << 16) | (uLongf(movie[7]) << 24)) - 8;
  Bytes fws(movie.begin(), movie.begin() + 8);
  fws[0] = 'F';
  fws.resize(8 + size);
  EXPECT_EQ(uncompress(fws.data() + 8, &size, movie.data() + 8, movie.size() - 8), Z_OK);
  fws.resize(8 + size);
  return fws;
}

}  // namespace

TEST(SymbolExport, ExportPathsSplitIntoFolderAndName) {
  // The folder keeps its trailing slash, so folder and name join back into the path. Without a
  // slash there is nothing to split, and both parts are the whole string.
  const struct {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
  } cases[] = {
      {u"/x/ball.swf", u"/x/", u"ball.swf"},
      {u"/ball.swf", u"/", u"ball.swf"},
      {u"ball.swf", u"ball.swf", u"ball.swf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.path).ToUtf8());
    CSymbolExport e(nullptr);
    e.SetExportPath(c.path);
    EXPECT_EQ(e.ExportFolder(), CString(c.folder));
    EXPECT_EQ(e.BaseName(), CString(c.name));
    EXPECT_EQ(e.ExportPath(), CString(c.path));
    EXPECT_FALSE(e.ExportSWF(CString(), nullptr, false, 0)) << "no symbol, no export";
  }
}

TEST(SymbolExport, TheSaveDialogChoosesThePathAndIsRemembered) {
  {
    // The scripted answer must be in place before SetupExportPath, which asks at once. The
    // extension is passed with its dot and reaches the dialog's filter without it, and the folder
    // part of the chosen path is stored as a preference.
    SaveDialogAnswer dialogs(u"/tmp/kesto-y/walk.swf");
    CSymbolExport e(nullptr);
    e.SetupExportPath(u".swf");
    EXPECT_EQ(e.ExportPath(), CString(u"/tmp/kesto-y/walk.swf"));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(CString(dialogs.requests[0].title).ToUtf8(), "Export File");
    ASSERT_EQ(dialogs.requests[0].filters.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filters[0].extension, u"swf");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Open Document", u"Open SWC Dir", u""),
              CString(u"/tmp/kesto-y/"));
  }
  {
    // An empty answer stands for a cancelled dialog: the export path stays empty, though the
    // dialog was asked once.
    SaveDialogAnswer dialogs(u"");
    CSymbolExport e(nullptr);
    e.SetupExportPath(u".swc");
    EXPECT_TRUE(e.ExportPath().IsEmpty()) << "cancelled";
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filters[0].extension, u"swc");
  }
}

TEST(SymbolExport, ASymbolExportsAsItsOwnMovieWithATemporaryClass) {
  // The made-up class name must be a legal identifier. "My Clip" only loses its space, while
  // "1Clip" starts with a digit and gets a name beginning with "TMP" instead.
  const struct {
    const char16_t* name;
    const char* classStart;
  } cases[] = {{u"My Clip", "MyClip"}, {u"1Clip", "TMP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    MovieDocument d;
    d.doc.AddProfile(CString(u"Default"));
    d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    d.doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    CDocumentPage* symbol = d.AddSymbol(c.name);
    d.doc.SetFirstSymbol(symbol);
    // Three key frames of one frame each give the symbol a length of three, which the sprite check
    // below looks for. Nothing is put on the middle one.
    CPicLayer* layer = d.AddLayer(symbol, {1, 1, 1});
    d.Put(layer, 0, Still());
    d.Put(layer, 2, Still(SRECT{0, 400, 0, 100}));
    const fs::path folder = SymbolExportScratch();
    const fs::path out = folder / "ball.swf";
    RecordingTrace trace;
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8(out.string()));
    // The XML size report shows the linkage the movie was built with.
    SizeReport::SetEnablePublishSizeReportXML(true);
    // The result is kept until the report switch is off again, because a failing ASSERT leaves the
    // test at once and the switch, which belongs to no single export, would stay on for later
    // tests.
    const bool exported = e.ExportSWF(CString(), nullptr, false, 0);
    SizeReport::SetEnablePublishSizeReportXML(false);
    ASSERT_TRUE(exported);
    const std::string xml = d.doc.GetSizeReportXML().ToUtf8();
    EXPECT_NE(xml.find("<class>" + e.FallbackClassName().ToUtf8() + "</class>"), std::string::npos) << xml;
    // With position 0, rfind can match only at the start, so this is a prefix test and the rest of
    // the name is left open.
    EXPECT_EQ(e.FallbackClassName().ToUtf8().rfind(c.classStart, 0), 0u) << e.FallbackClassName().ToUtf8();
    CLinkageProps* linkage = symbol->GetLinkageProps();
    ASSERT_NE(linkage, nullptr);
    EXPECT_TRUE(linkage->IsNoLinkage()) << "no linkage left after";
    EXPECT_TRUE(linkage->StoredClassname().IsEmpty());

    const Bytes movie = SymbolExportRead(out);
    ASSERT_GT(movie.size(), 8u);
    ExpectReadsBack(movie);
    const ParsedMovie parsed = Parse(movie);
    EXPECT_EQ(parsed.frameCount, 1) << "one instance of the symbol on one frame";
    // The body of a DefineSprite tag (code 39) starts with two bytes of character id and two of
    // frame count, low byte first, so bytes 2 and 3 must give 3.
    bool sprite = false;
    for (const SwfTag& t : parsed.tags)
      sprite |= t.code == 39 && t.body.size() > 4 && (t.body[2] | (t.body[3] << 8)) == 3;
    EXPECT_TRUE(sprite) << "the symbol's three frames";
    EXPECT_NE(SwfDumpXml(movie).find("DefineSprite"), std::string::npos);
    // The second parser is consulted only where it is installed; elsewhere this part is skipped
    // without failing the test.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
      const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_SCRIPT + " '" + out.string() + "'";
      FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string line;
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        line.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0);
      EXPECT_NE(line.find(" 39"), std::string::npos) << line;
      EXPECT_EQ(line.find('!'), std::string::npos) << line;
    }
    fs::remove_all(folder);
  }
}

std::string SymbolExportShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  if (pclose(pipe) != 0)
    out += "\nFAILED";
  return out;
}

TEST(SymbolExport, APackageDescribesTheLibrarysComponents) {
  for (int actionScript : {3, 2}) {
    SCOPED_TRACE(actionScript);
    MovieDocument d;
    d.doc.AddProfile(CString(u"Default"));
    d.doc.WritePublishProfileInt(u"Vector", u"Version", actionScript == 3 ? 10 : 8);
    d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", actionScript);
    const fs::path folder = SymbolExportScratch();
    const fs::path ownPreview = folder / "own preview.swf";
    std::ofstream(ownPreview, std::ios::binary) << "FWS";
    std::vector<CDocumentPage*> symbols;
    for (const char16_t* name : {u"A", u"B", u"C", u"Hidden"}) {
      CDocumentPage* page = d.AddSymbol(name);
      d.Put(d.AddLayer(page, {1}), 0, Still());
      CLinkageProps* linkage = page->GetLinkageProps();
      linkage->SetLinkageType(CLinkageProps::kExported);
      linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
      linkage->SetClassname(CString(u"ks.") + name);
      // The hidden symbol has the same kind of linkage as the others, so this flag alone keeps it
      // out of the three components expected below.
      page->GetPropertySymbol().m_visibleAsComponent = CString(name) != CString(u"Hidden");
      symbols.push_back(page);
    }
    d.doc.SetFirstSymbol(symbols[0]);
    // Chaining the pages in this order fixes the library order in which the components are
    // expected. Comparing i + 1 with the size, not i with size - 1, avoids unsigned wrap-around
    // for an empty list.
    for (size_t i = 0; i + 1 < symbols.size(); ++i)
      symbols[i]->SetNextPage(symbols[i + 1]);
    // A's preview is stored in the document, B's lies on disk; the name
    // of a stored one's file stays inside the configuration folder.
    symbols[0]->SetLabel(u"../A");
    symbols[0]->GetPropertySymbol().m_livePreviewMovie.SetSwfBytes(std::vector<uint8_t>{'F', 'W', 'S', 10});
    symbols[1]->GetPropertySymbol().m_livePreviewMovie.SetFileName(CString::FromUtf8(ownPreview.string()));
    // C's own icon file is there and taken; B's is missing, so B has the
    // built-in icon of its number, as A has.
    const fs::path ownIcon = folder / "c icon.png";
    std::ofstream(ownIcon, std::ios::binary) << "\x89PNG";
    symbols[2]->GetPropertySymbol().m_customIconPath = CString::FromUtf8(ownIcon.string());
    symbols[1]->GetPropertySymbol().m_customIconPath = CString::FromUtf8((folder / "gone.png").string());
    symbols[1]->GetPropertySymbol().m_customIconID = 7;

    RecordingTrace trace;
    asctest::ScriptedCompiler compiler;
    {
      // A separate exporter confirms that the profile yields the script version meant for this
      // round, since the two rounds expect opposite results.
      VectorExport probe;
      probe.Setup(CString(), &d.doc, true);
      probe.LoadProfile();
      ASSERT_EQ(probe.actionScriptVersion, actionScript);
    }
    const fs::path package = folder / "a.swc";
    CSymbolExport e(symbols[0]);
    e.SetExportPath(CString::FromUtf8(package.string()));
    RecordingAlerts alerts;
    const bool result = e.ExportSWC(false);
    EXPECT_TRUE(fs::exists(ownPreview)) << "a preview on disk is never deleted";
    if (actionScript < 3) {
      // No package, and the answer and the user both say so; nothing is
      // made for one, and no file is asked for.
      EXPECT_FALSE(result);
      EXPECT_FALSE(fs::exists(package)) << "ActionScript 2 writes no package";
      ASSERT_EQ(alerts.texts.size(), 1u);
      EXPECT_EQ(CString(alerts.texts[0]).ToUtf8().rfind("SWC files can only be made from documents that publish as "
                                                        "ActionScript 3.0.",
                                                        0),
                0u)
          << CString(alerts.texts[0]).ToUtf8();
      EXPECT_TRUE(compiler.record.calls.empty());
      // This exporter has no path, so going ahead would mean asking for one. The refusal comes
      // earlier: the dialog stays closed and a second alert joins the first.
      SaveDialogAnswer dialog(u"");
      CSymbolExport asking(symbols[0]);
      EXPECT_FALSE(asking.ExportSWC(false));
      EXPECT_TRUE(dialog.requests.empty()) << "no file is asked for";
      EXPECT_EQ(alerts.texts.size(), 2u);
      fs::remove_all(folder);
      continue;
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(alerts.texts.empty());
    // The compiler's library target writes the package (the hosted
    // compiler's tests read what it writes); here it is told the components
    // in library order, then the component movie.
    std::vector<std::string> components;
    std::string exported;
    // The compiler's record is plain text. The two prefixes are 10 and 11 characters long, and
    // cutting them off leaves the component's entry or the movie's path.
    for (const std::string& call : compiler.record.calls) {
      if (call.rfind("component ", 0) == 0)
        components.push_back(call.substr(10));
      else if (call.rfind("export swc ", 0) == 0)
        exported = call.substr(11);
    }
    ASSERT_EQ(components.size(), 3u) << "the hidden one is no component";
    EXPECT_EQ(components[0].rfind("ks.A|../A||", 0), 0u) << components[0] << ": the exported one has no namespace";
    EXPECT_EQ(components[1].rfind("ks.B|B|http://ns.kestopro.org/kesto/document|", 0), 0u) << components[1];
    EXPECT_EQ(components[2].rfind("ks.C|C|http://ns.kestopro.org/kesto/document|", 0), 0u) << components[2];
    // The label "../A" holds a slash, which has become an underscore with another one in front,
    // giving "_.._A". The preview file puts "LivePreview_" before the same text.
    EXPECT_EQ(fs::path(exported).filename().string(), "_.._A.swf") << "the component movie, under the symbol's name";
    EXPECT_FALSE(fs::exists(exported)) << "deleted after the package is written";
    // Skips as many separators as the index says and returns the text up to the next one: index 1
    // of "ks.B|B|ns" is "B". The last field runs to the end, as substr shortens a count that is
    // too long. The index must exist in the entry, since a failed find plus 1 is 0 and starts
    // over. Field 4 is the icon and field 5 the preview.
    auto field = [](const std::string& entry, int index) {
      size_t at = 0;
      for (int i = 0; i < index; ++i)
        at = entry.find('|', at) + 1;
      return entry.substr(at, entry.find('|', at) - at);
    };
    const std::string previewPath = field(components[0], 5);
    EXPECT_EQ(fs::path(previewPath).filename().string(), "LivePreview__.._A.swf");
    EXPECT_FALSE(fs::exists(previewPath)) << "written for the package and deleted after";
    EXPECT_EQ(field(components[1], 5), ownPreview.string());
    EXPECT_EQ(field(components[2], 5), "") << "no preview of its own, none taken from others";
    EXPECT_EQ(field(components[2], 4), ownIcon.string());
    EXPECT_TRUE(fs::exists(ownIcon)) << "an icon of the component's own is never deleted";
    EXPECT_NE(field(components[1], 4).find("Icons/icon_7.png"), std::string::npos) << components[1];
    EXPECT_NE(field(components[0], 4).find("Icons/icon_0.png"), std::string::npos) << components[0];
    fs::remove_all(folder);
  }
}

// A package the compiler did not write is no success, whatever the files
// made for it.
TEST(SymbolExport, APackageTheCompilerDidNotWriteIsAFailure) {
  MovieDocument d;
  d.doc.AddProfile(CString(u"Default"));
  d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
  CDocumentPage* page = d.AddSymbol(u"A");
  d.Put(d.AddLayer(page, {1}), 0, Still());
  CLinkageProps* linkage = page->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kExported);
  linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
  linkage->SetClassname(CString(u"ks.A"));
  d.doc.SetFirstSymbol(page);
  for (int written : {0, 1}) {
    SCOPED_TRACE(written);
    RecordingTrace trace;
    asctest::ScriptedCompiler compiler;
    // Zero is the compiler's success and 1 its failure, and ExportSWC must pass that on, so true
    // is expected for 0 only.
    compiler.scenario.exportSwcResult = written;
    const fs::path folder = SymbolExportScratch();
    CSymbolExport e(page);
    e.SetExportPath(CString::FromUtf8((folder / "a.swc").string()));
    EXPECT_EQ(e.ExportSWC(false), written == 0);
    fs::remove_all(folder);
  }
}

TEST(SymbolExport, AComponentMovieHasTheLivePreviewParentClassUnlessItIsTheSymbolsOwn) {
  // The symbol's own class decides. A symbol without one and a symbol of another class both get
  // the live preview parent, while a symbol that already has that class gets an empty name.
  const struct {
    const char16_t* symbolClass;  // null: no class
    const char16_t* movieClass;
  } cases[] = {
      {nullptr, u"ks.livepreview.LivePreviewParent"},
      {u"ks.A", u"ks.livepreview.LivePreviewParent"},
      {u"ks.livepreview.LivePreviewParent", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbolClass ? CString(c.symbolClass).ToUtf8() : "none");
    MovieDocument d;
    CDocumentPage* page = d.AddSymbol(u"Part");
    // In the null row the linkage is not touched, so the symbol stays as AddSymbol made it.
    if (c.symbolClass) {
      CLinkageProps* linkage = page->GetLinkageProps();
      linkage->SetLinkageType(CLinkageProps::kExported);
      linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
      linkage->SetClassname(CString(c.symbolClass));
    }
    // ComponentMovieClass is static and is called here without a profile, path or compiler, so the
    // page and its linkage are the whole setup.
    EXPECT_EQ(CSymbolExport::ComponentMovieClass(page).ToUtf8(), CString(c.movieClass).ToUtf8());
  }
}

}  // namespace symbolexporttest
