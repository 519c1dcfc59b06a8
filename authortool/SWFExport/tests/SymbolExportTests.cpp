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
#include "MovieTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/SymbolExport.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace symbolexporttest {

namespace fs = std::filesystem;
using namespace movietest;

namespace {

// Answers every save dialog with `answer` (empty: cancel) and records the
// requests.
class SymbolExportDialogs {
 public:
  explicit SymbolExportDialogs(std::u16string a) : answer(std::move(a)) {
    previous = nubraui::dialogs::SetFileDialogBackend(
        [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& r) {
          requests.push_back(r);
          nubraui::dialogs::FileDialogResult result;
          result.chosen = !answer.empty();
          if (result.chosen)
            result.paths.push_back(answer);
          return result;
        });
  }
  ~SymbolExportDialogs() { nubraui::dialogs::SetFileDialogBackend(previous); }
  std::u16string answer;
  std::vector<nubraui::dialogs::FileDialogRequest> requests;

 private:
  nubraui::dialogs::FileDialogBackend previous;
};

fs::path SymbolExportScratch() {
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
  if (movie.size() < 8 || movie[0] != 'C')
    return movie;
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
    SymbolExportDialogs dialogs(u"/tmp/kesto-y/walk.swf");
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
    SymbolExportDialogs dialogs(u"");
    CSymbolExport e(nullptr);
    e.SetupExportPath(u".swc");
    EXPECT_TRUE(e.ExportPath().IsEmpty()) << "cancelled";
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filters[0].extension, u"swc");
  }
}

TEST(SymbolExport, ASymbolExportsAsItsOwnMovieWithATemporaryClass) {
  const struct {
    const char16_t* name;
    const char* classStart;
  } cases[] = {{u"My Clip", "MyClip"}, {u"1Clip", "TMP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    MovieDocument d;
    d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    d.doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    CDocumentPage* symbol = d.AddSymbol(c.name);
    d.doc.SetFirstSymbol(symbol);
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
    const bool exported = e.ExportSWF(CString(), nullptr, false, 0);
    SizeReport::SetEnablePublishSizeReportXML(false);
    ASSERT_TRUE(exported);
    const std::string xml = d.doc.GetSizeReportXML().ToUtf8();
    EXPECT_NE(xml.find("<class>" + e.FallbackClassName().ToUtf8() + "</class>"), std::string::npos) << xml;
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
    bool sprite = false;
    for (const SwfTag& t : parsed.tags)
      sprite |= t.code == 39 && t.body.size() > 4 && (t.body[2] | (t.body[3] << 8)) == 3;
    EXPECT_TRUE(sprite) << "the symbol's three frames";
    EXPECT_NE(SwfDumpXml(movie).find("DefineSprite"), std::string::npos);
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

}  // namespace symbolexporttest
