// The export driver: settings, the movie-level tags, compression, the
// frame limit, failures and cancels, the report, the history, page export.
#include <gtest/gtest.h>
#include <sha2.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "MovieTestSupport.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/SizeReport.h"
#include "SwfReader/SwfMovie.h"
#include "SWFExport/VectorExport.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "ObjectStore/ActionContainer.h"
#include "Components/SwcCache.h"
#include "ObjectStore/SwfPage.h"
#include "Library/LinkageProps.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/SRECORD.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace vectorexporttest {

namespace fs = std::filesystem;
using namespace movietest;

namespace {

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    path = fs::temp_directory_path() /
           ("kesto-vector-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  CString File(const std::string& name) const { return CString::FromUtf8((path / name).string()); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path;
  static inline int counter = 0;
};

Bytes ReadAll(const CString& path) {
  std::ifstream in(path.ToUtf8(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const CString& path, const Bytes& bytes) {
  std::ofstream out(path.ToUtf8(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Records every message box and answers with `answer`.
class ExportAlerts : public kestoprocore::alerts::AlertHandler {
 public:
  explicit ExportAlerts(int a = alertstyle::kAnswerOk) : answer(a) {
    previous = &kestoprocore::alerts::GetMasterAlertHandler();
    kestoprocore::alerts::InstallMasterAlertHandler(this);
  }
  ~ExportAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(nullptr); }
  std::vector<std::string> texts;
  int answer;

 protected:
  int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override {
    texts.push_back(CString(text).ToUtf8());
    return answer;
  }

 private:
  kestoprocore::alerts::AlertHandler* previous;
};

// A red 100 x 50 px fill-only rectangle at the identity.
CPicShape* RedRectangle() {
  auto* shape = new CPicShape;
  PATH path;
  PathInit(&path);
  const SRECT r{0, 2000, 0, 1000};
  PathMakeRect(&path, &r);
  SHAPE temp;
  ShapeInit(&temp, nullptr);
  SHAPE_FILL fill{};
  fill.style = SHAPE_FILL::fillSolid;
  fill.color.all = 0xFFFF0000;
  ShapeAddPath(&temp, &path, 0, 0, 0);
  ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
  ShapeMerge(&temp, &shape->shape, 3);
  ShapeSimplify(&shape->shape);
  ShapeFree(&temp);
  PathFree(&path);
  return shape;
}

// The minimal document: one layer of two frames holding the rectangle.
struct MinimalDocument {
  MinimalDocument() {
    scene = doc.AddScene(u"Scene 1");
    CPicLayer* layer = doc.AddLayer(scene, {2});
    doc.Put(layer, 0, RedRectangle());
  }
  MovieDocument doc;
  CDocumentPage* scene;
};

// The minimal document with forty more rectangles: a body that deflate
// shrinks (a body it cannot shrink is kept uncompressed).
struct CompressibleDocument : MinimalDocument {
  CompressibleDocument() {
    for (int i = 0; i < 40; ++i)
      doc.Put(scene->GetContent()->GetLayerFromIndex(0), 0, RedRectangle());
  }
};

// An exporter set up for the document and a path, with the profile loaded
// and the minimal document's settings.
void Prepare(VectorExport& e, CSketchDoc* doc, const CString& path) {
  e.Setup(path, doc, true);
  e.LoadProfile();
  e.swfVersion = 10;
  e.actionScriptVersion = 3;
  e.compressMovie = false;
}

uint32_t LE32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The uncompressed body (after the 8-byte file header) of an "FWS" or "CWS" movie.
Bytes Body(const Bytes& movie) {
  if (movie[0] == 'F')
    return Bytes(movie.begin() + 8, movie.end());
  uLongf size = LE32(movie, 4) - 8;
  Bytes body(size);
  EXPECT_EQ(uncompress(body.data(), &size, movie.data() + 8, movie.size() - 8), Z_OK);
  body.resize(size);
  return body;
}

// Tags of a movie as (code, body), through the test support's parser.
std::vector<SwfTag> TagsOf(const Bytes& movie) {
  Bytes fws = movie;
  if (movie[0] != 'F') {
    const Bytes body = Body(movie);
    fws.assign(movie.begin(), movie.begin() + 8);
    fws[0] = 'F';
    fws.insert(fws.end(), body.begin(), body.end());
  }
  return Parse(fws).tags;
}

const SwfTag* FindTag(const std::vector<SwfTag>& tags, int code) {
  for (const SwfTag& t : tags)
    if (t.code == code)
      return &t;
  return nullptr;
}

}  // namespace

TEST(VectorExport, MinimalDocumentExportsItsExactBytes) {
  MinimalDocument m;
  TempFolder folder;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("minimal.swf"));
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  const Bytes movie = ReadAll(folder.File("minimal.swf"));
  ASSERT_GT(movie.size(), 40u);
  EXPECT_EQ(ToHex(Bytes(movie.begin(), movie.begin() + 4)), ToHex(Hex("46 57 53 0A")));
  EXPECT_EQ(LE32(movie, 4), movie.size());
  EXPECT_EQ(ToHex(Bytes(movie.begin() + 8, movie.begin() + 21)), ToHex(Hex("78 00 05 5F 00 00 0F A0 00 00 18 02 00")));
  size_t at = 21;
  EXPECT_EQ(ToHex(Bytes(movie.begin() + at, movie.begin() + at + 6)), ToHex(Hex("44 11 08 00 00 00")));
  at += 6;
  EXPECT_EQ(ToHex(Bytes(movie.begin() + at, movie.begin() + at + 5)), ToHex(Hex("43 02 FF FF FF")));
  at += 5;
  // The scene and frame label tag: one scene "Scene 1" at frame 0, no labels.
  EXPECT_EQ(ToHex(Bytes(movie.begin() + at, movie.begin() + at + 17)),
            ToHex(Hex("BF 15 0B 00 00 00 01 00 53 63 65 6E 65 20 31 00 00")));
  at += 17;
  // A shape definition of character 1, then the placement, two frames, End.
  const unsigned header = movie[at] | (movie[at + 1] << 8);
  const int code = static_cast<int>(header >> 6);
  EXPECT_TRUE(code == 2 || code == 22 || code == 32 || code == 83) << code;
  size_t length = header & 0x3F;
  size_t bodyAt = at + 2;
  if (length == 0x3F) {
    length = LE32(movie, at + 2);
    bodyAt += 4;
  }
  EXPECT_EQ(movie[bodyAt] | (movie[bodyAt + 1] << 8), 1);
  at = bodyAt + length;
  EXPECT_EQ(ToHex(Bytes(movie.begin() + at, movie.end())), ToHex(Hex("86 06 06 01 00 01 00 00 40 00 40 00 00 00")));
  ExpectReadsBack(movie);
}

TEST(VectorExport, CompressionFollowsTheSettings) {
  struct Case {
    bool compress;
    int type;
    int version;
    bool swc;
    const char* signature;
    bool deflateLine;
  };
  const Case cases[] = {
      {false, 0, 10, false, "FWS", false}, {true, 0, 10, false, "CWS", false}, {true, 0, 5, false, "FWS", false},
      {true, 1, 13, false, "ZWS", false},  {true, 1, 12, false, "CWS", false}, {true, 1, 13, true, "CWS", true},
  };
  CompressibleDocument m;
  TempFolder folder;
  Bytes plainBody;
  {
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("plain.swf"));
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    plainBody = Body(ReadAll(folder.File("plain.swf")));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " at " + std::to_string(c.version));
    RecordingTrace trace;
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("c.swf"));
    e.compressMovie = c.compress;
    e.compressionType = c.type;
    e.swfVersion = c.version;
    e.exportSwc = c.swc;
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    const Bytes movie = ReadAll(folder.File("c.swf"));
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), c.signature);
    // The header never names a player before 9: those do not run the
    // movie's ActionScript 3.
    EXPECT_EQ(movie[3], std::max(c.version, 9));
    EXPECT_EQ(trace.output.find(u"changes the compression setting to Deflate") != std::u16string::npos,
              c.deflateLine);
    if (movie[0] == 'Z') {
      EXPECT_EQ(LE32(movie, 8), movie.size() - 17) << "the compressed size field";
    } else if (c.version == 10) {
      EXPECT_EQ(Body(movie), plainBody);
    }
    if (movie[0] != 'Z') {
      CSwfReader reader;
      EXPECT_TRUE(reader.Read(movie.data(), movie.size(), true));
    }
  }
}

TEST(VectorExport, EmptyProfileLoadsTheDefaults) {
  MovieDocument d;
  VectorExport e;
  e.Setup(u"/tmp/x.swf", &d.doc, true);
  e.LoadProfile();
  // A new document is of the current format: its player is 13.
  EXPECT_EQ(e.swfVersion, 13);
  EXPECT_EQ(e.actionScriptVersion, 3);
  EXPECT_EQ(e.quality, 50);
  EXPECT_EQ(e.streamFormat, 0);
  EXPECT_EQ(e.eventFormat, 0);
  EXPECT_EQ(e.streamCompress, 7);
  EXPECT_EQ(e.eventCompress, 7);
  EXPECT_TRUE(e.compressMovie);
  EXPECT_EQ(e.compressionType, 0);
  EXPECT_TRUE(e.exportInvisibleLayers);
  EXPECT_EQ(e.packageExportFrame, 1);
  EXPECT_EQ(e.as3ExportFrame, 1);
  EXPECT_EQ(e.scriptStuckDelay, 15);
  EXPECT_EQ(e.as3Flags, 12294u);
  EXPECT_EQ(e.as3ConfigConst, CString(u"CONFIG::KESTO_AUTHORING=\"true\";"));
  EXPECT_EQ(e.as3PackagePaths, CString(u"."));
  EXPECT_EQ(e.as3ExternalLibraryPaths, CString(u"."));
  EXPECT_EQ(e.as3LibraryPaths, CString(u"$(AppConfig)/ActionScript 3.0/libs"));

  VectorExport none;
  none.LoadProfile();
  EXPECT_EQ(none.swfVersion, 130);
  EXPECT_EQ(none.actionScriptVersion, 2);
  EXPECT_EQ(none.streamFormat, 1);
}

TEST(VectorExport, StoredFlagsAndPlayersLoadAsStored) {
  MovieDocument d;
  d.doc.AddProfile(u"Default");
  d.doc.WritePublishProfileInt(u"Vector", u"AS3Flags", 2);
  d.doc.WritePublishProfileInt(u"Vector", u"AS3Strict", 0);
  d.doc.WritePublishProfileInt(u"Vector", u"AS3Coach", 0);
  d.doc.WritePublishProfileInt(u"Vector", u"AS3AutoDeclare", 0);
  d.doc.WritePublishProfileInt(u"Vector", u"RSLPreloaderMethod", 1);
  d.doc.WritePublishProfileInt(u"Vector", u"Version", 8);
  ASSERT_TRUE(kestotest::AddTestPlayers("device-7", R"(<player id="device-7" name="Device Player">
      <path builtin="true"/><feature name="rslLinkageSuppressed" supported="true"/></player>)"));
  d.doc.WritePublishProfileString(u"Vector", u"External Player", u"device-7");
  VectorExport e;
  e.Setup(u"/tmp/x.swf", &d.doc, true);
  e.LoadProfile();
  EXPECT_EQ(e.as3Flags, 2u) << "a stored bit stays whatever its key says";
  EXPECT_EQ(e.swfVersion, 8);
  EXPECT_EQ(e.actionScriptVersion, 2);
  EXPECT_EQ(e.externalPlayer, CString(u"Device Player"));
  EXPECT_TRUE(e.rslSuppressed);
  EXPECT_EQ(e.rslSuppressReasons, 1u);
}

TEST(VectorExport, WritingBroadcastsATargetChangeOnlyWhenItChanged) {
  struct Counter : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::MovieTargetChangedMessage> {
    void ListenToMessage(const ksadocmodel::messaging::MovieTargetChangedMessage&) override { ++count; }
    int count = 0;
  } counter;
  counter.ListenTo(ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster());
  MovieDocument d;
  d.doc.AddProfile(u"Default");
  VectorExport e;
  e.Setup(u"/tmp/x.swf", &d.doc, true);
  e.LoadProfile();
  e.WriteProfile();
  EXPECT_EQ(counter.count, 0) << "the loaded values are the stored ones";
  e.swfVersion = 11;
  e.WriteProfile();
  EXPECT_EQ(counter.count, 1);
  e.WriteProfile();
  EXPECT_EQ(counter.count, 1);
  counter.StopListeningTo(ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster());

  // A load after a write gives the same settings.
  e.quality = 80;
  e.debuggingPassword = u"pw";
  e.as3Flags = 4;
  e.WriteProfile();
  VectorExport again;
  again.Setup(u"/tmp/x.swf", &d.doc, true);
  again.LoadProfile();
  EXPECT_EQ(again.swfVersion, 11);
  EXPECT_EQ(again.quality, 80);
  EXPECT_EQ(again.debuggingPassword, CString(u"pw"));
  EXPECT_EQ(again.as3Flags, 4u) << "the keys of the flag bits were written from the flags";
}

TEST(VectorExport, FileAttributesFollowVersionNetworkAndAcceleration) {
  struct Case {
    int version;
    int as;
    bool network;
    int acceleration;
    int flags;  // -1: no tag
  };
  const Case cases[] = {
      {7, 2, false, 0, -1}, {8, 2, false, 0, 0}, {8, 3, false, 0, 8}, {7, 2, true, 2, 1 + 64},
      {10, 3, true, 2, 1 + 64 + 8}, {7, 2, false, 1, 32},
  };
  MinimalDocument m;
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version * 100 + c.acceleration);
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("a.swf"));
    e.swfVersion = c.version;
    e.actionScriptVersion = c.as;
    e.useNetwork = c.network;
    e.hardwareAcceleration = c.acceleration;
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    const std::vector<SwfTag> tags = TagsOf(ReadAll(folder.File("a.swf")));
    const SwfTag* attributes = FindTag(tags, 69);
    if (c.flags < 0) {
      EXPECT_FALSE(attributes);
    } else {
      ASSERT_TRUE(attributes);
      EXPECT_EQ(LE32(attributes->body, 0), static_cast<uint32_t>(c.flags));
      EXPECT_EQ(tags.front().code, 69) << "first after the header";
    }
  }
}

TEST(VectorExport, TelemetryCarriesTheDigestOfThePassword) {
  MinimalDocument m;
  TempFolder folder;
  for (const char16_t* password : {u"abc", u""}) {
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("t.swf"));
    e.enableTelemetry = true;
    e.telemetryPassword = password;
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    const Bytes movie = ReadAll(folder.File("t.swf"));
    const std::vector<SwfTag> tags = TagsOf(movie);
    const SwfTag* tag = FindTag(tags, 93);
    ASSERT_TRUE(tag);
    if (*password) {
      EXPECT_EQ(ToHex(tag->body),
                ToHex(Hex("00 00 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")));
    } else {
      EXPECT_EQ(ToHex(tag->body), ToHex(Hex("00 00")));
    }
  }
}

TEST(VectorExport, PasswordsReachTheMovieOnlyAsSaltedCrypts) {
  MinimalDocument m;
  TempFolder folder;
  RecordingTrace trace;
  ExportAlerts alerts;
  std::vector<std::string> protects;
  for (int round = 0; round < 2; ++round) {
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("p.swf"));
    e.protectMovie = true;
    e.debuggingPermitted = true;
    e.debuggingPassword = u"sesame-open";
    e.generateReport = true;
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    const Bytes movie = ReadAll(folder.File("p.swf"));
    const std::string text(movie.begin(), movie.end());
    EXPECT_EQ(text.find("sesame"), std::string::npos);
    const std::vector<SwfTag> tags = TagsOf(movie);
    const SwfTag* protect = FindTag(tags, 24);
    const SwfTag* debug = FindTag(tags, 64);
    ASSERT_TRUE(protect && debug);
    const std::string p(protect->body.begin() + 2, protect->body.end() - 1);
    const std::string d(debug->body.begin() + 2, debug->body.end() - 1);
    EXPECT_EQ(protect->body[0] | protect->body[1], 0);
    EXPECT_EQ(debug->body[0] | (debug->body[1] << 8), 0);
    EXPECT_EQ(p.substr(0, 3), "$1$");
    EXPECT_EQ(d.substr(0, 3), "$1$");
    EXPECT_EQ(p.size(), 3u + 2 + 1 + 22);
    protects.push_back(p);
    protects.push_back(d);
    const std::string report = [&] {
      const Bytes r = ReadAll(folder.File("p Report.txt"));
      return std::string(r.begin(), r.end());
    }();
    EXPECT_EQ(report.find("sesame"), std::string::npos);
  }
  // Each crypt draws its own two-character salt, so two of them may match
  // by chance (1 in 4,096); all four alike means the salt is not drawn.
  EXPECT_GT(std::set<std::string>(protects.begin(), protects.end()).size(), 1u);
  EXPECT_EQ(CString(trace.output).ToUtf8().find("sesame"), std::string::npos);
  EXPECT_TRUE(alerts.texts.empty());
}

TEST(VectorExport, ProtectAndDebuggingTagsByCase) {
  struct Case {
    bool protect;
    const char16_t* password;
    bool permitted;
    bool session;
    int protectLength;  // -1: no tag; 0: empty tag; else > 0
    int debugWord;      // -1: no tag
  };
  const Case cases[] = {
      {true, u"", false, false, 0, -1},
      {true, u"pw", false, false, 1, -1},
      {false, u"pw", true, false, -1, 0},
      {false, u"", false, true, -1, 6517},
      {false, u"pw", true, true, -1, 6517},
      {false, u"pw", false, false, -1, -1},
  };
  MinimalDocument m;
  TempFolder folder;
  for (const Case& c : cases) {
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("d.swf"));
    e.protectMovie = c.protect;
    e.debuggingPassword = c.password;
    e.debuggingPermitted = c.permitted;
    e.debugSession = c.session;
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    const std::vector<SwfTag> tags = TagsOf(ReadAll(folder.File("d.swf")));
    const SwfTag* protect = FindTag(tags, 24);
    const SwfTag* debug = FindTag(tags, 64);
    if (c.protectLength < 0)
      EXPECT_FALSE(protect);
    else if (c.protectLength == 0)
      EXPECT_TRUE(protect && protect->body.empty());
    else
      EXPECT_TRUE(protect && protect->body.size() > 3);
    if (c.debugWord < 0) {
      EXPECT_FALSE(debug);
    } else {
      ASSERT_TRUE(debug);
      EXPECT_EQ(debug->body[0] | (debug->body[1] << 8), c.debugWord);
      EXPECT_EQ(std::string(debug->body.begin() + 2, debug->body.begin() + 5), "$1$");
    }
  }
}

TEST(VectorExport, ReportAndSwcPaths) {
  const std::pair<const char16_t*, const char16_t*> reports[] = {
      {u"/m/a.swf", u"/m/a Report.txt"},
      {u"a.swf", u"a Report.txt"},
      {u".swf", u".swf Report.txt"},
      {u"/m/noext", u"/m/noext Report.txt"},
      {u"/m.d/noext", u"/m.d/noext Report.txt"},
  };
  for (const auto& [path, report] : reports)
    EXPECT_EQ(VectorExport::ReportPathFor(path), CString(report)) << CString(path).ToUtf8();
  const std::pair<const char16_t*, const char16_t*> swcs[] = {
      {u"/m/a.swf", u"/m/a.swc"}, {u"/m/a.SWF", u"/m/a.SWF.swc"}, {u"/m/a", u"/m/a.swc"}};
  for (const auto& [path, swc] : swcs)
    EXPECT_EQ(VectorExport::SwcPathFor(path), CString(swc));
}

// The XML report reaches the document only while its switch is on; it is
// then built even without a text report, scaled to the compressed movie.
TEST(VectorExport, SizeReportXmlReachesTheDocument) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    CompressibleDocument m;
    TempFolder folder;
    RecordingTrace trace;
    SizeReport::SetEnablePublishSizeReportXML(on);
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("x.swf"));
    e.compressMovie = true;
    m.doc.doc.SetSizeReportXML(CString());
    const bool exported = e.ExportMovie(false, nullptr);
    SizeReport::SetEnablePublishSizeReportXML(false);
    ASSERT_TRUE(exported);
    const std::string xml = m.doc.doc.GetSizeReportXML().ToUtf8();
    if (!on) {
      EXPECT_EQ(xml, "");
      EXPECT_EQ(folder.Names(), (std::vector<std::string>{"x.swf"}));
      continue;
    }
    const Bytes movie = ReadAll(folder.File("x.swf"));
    ASSERT_EQ(movie[0], 'C');
    EXPECT_NE(xml.find("<totalBytes>" + std::to_string(movie.size()) + "</totalBytes>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<playerVersion>10</playerVersion>"), std::string::npos);
    EXPECT_NE(xml.find("<actionscriptVersion>3</actionscriptVersion>"), std::string::npos);
    EXPECT_NE(xml.find("<actionscriptExportFrame>1</actionscriptExportFrame>"), std::string::npos);
    EXPECT_NE(xml.find("<totalFrames>2</totalFrames>"), std::string::npos);
    // The frames' bytes are scaled down to the compressed file.
    const Bytes report = ReadAll(folder.File("x Report.txt"));
    const std::string text(report.begin(), report.end());
    const size_t row = text.find("\n      2    ");
    ASSERT_NE(row, std::string::npos) << text;
    const uint64_t total = std::stoull(text.substr(row + 23, 15));
    EXPECT_LE(total, movie.size()) << text;
    EXPECT_GE(total + 8, movie.size() * 9 / 10) << text;
    EXPECT_EQ(CString(trace.output).ToUtf8().find("Movie Report"), std::string::npos)
        << "a report the profile did not ask for is not shown";
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
      const CString file = folder.File("r.xml");
      WriteAll(file, Bytes(xml.begin(), xml.end()));
      EXPECT_EQ(std::system(("xmllint --noout '" + file.ToUtf8() + "' 2>/dev/null").c_str()), 0) << xml;
    }
  }
}

TEST(VectorExport, ReportIsWrittenBesideTheMovieAndShown) {
  MinimalDocument m;
  TempFolder folder;
  RecordingTrace trace;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("a.swf"));
  e.generateReport = true;
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a Report.txt", "a.swf"}));
  const Bytes report = ReadAll(folder.File("a Report.txt"));
  const std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("a.swf Movie Report"), std::string::npos) << text;
  EXPECT_NE(CString(trace.output).ToUtf8().find("Movie Report"), std::string::npos);
  EXPECT_GE(trace.raised, 1);
}

TEST(VectorExport, MissingFolderGivesTheBadPathMessage) {
  MinimalDocument m;
  TempFolder folder;
  ExportAlerts alerts;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("no-such-folder/a.swf"));
  EXPECT_FALSE(e.ExportMovie(false, nullptr));
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("Destination directory does not exist"), std::string::npos);
  EXPECT_TRUE(folder.Names().empty());
}

namespace {

// A stage object whose export fails with a file error.
class FailingObject : public CPicObj {
 public:
  void DrawMovie(IMovieBuilder*) override { AfxThrowFileException(CFileException::hardIO); }
};

}  // namespace

TEST(VectorExport, AFailedExportLeavesTheExistingFileAlone) {
  MinimalDocument m;
  TempFolder folder;
  const CString out = folder.File("a.swf");
  const Bytes before = Hex("01 02 03 04 05");
  WriteAll(out, before);
  m.doc.Put(m.scene->GetContent()->GetLayerFromIndex(0), 0, new FailingObject);
  ExportAlerts alerts;
  bool cancelled = false;
  VectorExport e;
  Prepare(e, &m.doc.doc, out);
  EXPECT_FALSE(e.ExportMovie(false, &cancelled));
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("Be sure the destination file is not locked"), std::string::npos);
  EXPECT_EQ(ReadAll(out), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.swf"});
  EXPECT_EQ(m.scene->GetRefCount(), 0) << "the page loaded for the export is released";
}

TEST(VectorExport, MoreThanSixteenThousandFramesAsk) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Long");
  d.AddLayer(scene, {16001});
  TempFolder folder;
  const CString out = folder.File("long.swf");
  const Bytes before = Hex("AA BB");
  WriteAll(out, before);
  {
    ExportAlerts alerts(alertstyle::kAnswerNo);
    bool cancelled = false;
    VectorExport e;
    Prepare(e, &d.doc, out);
    EXPECT_FALSE(e.ExportMovie(false, &cancelled));
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("more than 16,000 frames"), std::string::npos);
    EXPECT_EQ(ReadAll(out), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"long.swf"});
    EXPECT_TRUE(d.doc.GetSWFHistory().empty());
  }
  {
    ExportAlerts alerts(alertstyle::kAnswerYes);
    bool cancelled = false;
    VectorExport e;
    Prepare(e, &d.doc, out);
    EXPECT_TRUE(e.ExportMovie(false, &cancelled));
    EXPECT_FALSE(cancelled);
    const Bytes movie = ReadAll(out);
    EXPECT_EQ(movie[19] | (movie[20] << 8), 16000);
  }
}

TEST(VectorExport, SixteenThousandFramesExportWithoutAQuestion) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Long");
  d.AddLayer(scene, {16000});
  TempFolder folder;
  ExportAlerts alerts(alertstyle::kAnswerNo);
  VectorExport e;
  Prepare(e, &d.doc, folder.File("long.swf"));
  EXPECT_TRUE(e.ExportMovie(false, nullptr));
  EXPECT_TRUE(alerts.texts.empty());
}

TEST(VectorExport, HistoryRecordsEachWholeMovie) {
  MinimalDocument m;
  TempFolder folder;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("h.swf"));
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  ASSERT_EQ(m.doc.doc.GetSWFHistory().size(), 1u);
  EXPECT_EQ(m.doc.doc.GetSWFHistory()[0].first.first, ReadAll(folder.File("h.swf")).size());
  EXPECT_NE(m.doc.doc.GetSWFHistory()[0].first.second, 0u);

  VectorExport scene;
  Prepare(scene, &m.doc.doc, folder.File("s.swf"));
  scene.singlePage = m.scene;
  ASSERT_TRUE(scene.ExportMovie(false, nullptr));
  EXPECT_EQ(m.doc.doc.GetSWFHistory().size(), 1u) << "a single page is not recorded";

  for (int i = 0; i < 25; ++i)
    m.doc.doc.AddSWFHistoryEntry(i, i, true, i == 24, false);
  ASSERT_EQ(m.doc.doc.GetSWFHistory().size(), 20u);
  EXPECT_EQ(m.doc.doc.GetSWFHistory()[0].first.first, 24u);
  EXPECT_FALSE(m.doc.doc.GetSWFHistory()[0].second) << "an immediate entry has no debug mark";
  m.doc.doc.AddSWFHistoryEntry(99, 99, true, false, true);
  EXPECT_EQ(m.doc.doc.GetSWFHistory()[0].first.first, 24u) << "a pending entry waits";
}

TEST(VectorExport, LoadBytesFromFileReadsWholeFilesOnly) {
  TempFolder folder;
  WriteAll(folder.File("some"), Hex("01 02 03"));
  WriteAll(folder.File("empty"), {});
  int length = -1;
  unsigned char* bytes = VectorExport::LoadBytesFromFile(folder.File("some"), length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(ToHex(Bytes(bytes, bytes + 3)), ToHex(Hex("01 02 03")));
  delete[] bytes;
  for (const char* name : {"empty", "missing"}) {
    length = -1;
    try {
      VectorExport::LoadBytesFromFile(folder.File(name), length);
      ADD_FAILURE() << name;
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, 0);
    }
  }
}

TEST(VectorExport, PageExportTakesCompressionTypeAsTheKind) {
  CompressibleDocument m;
  TempFolder folder;
  struct Case {
    bool compress;
    int type;
    int version;
    const char* signature;
  };
  const Case cases[] = {{true, 0, 10, "FWS"}, {false, 1, 10, "CWS"}, {true, 1, 8, "CWS"}};
  for (const Case& c : cases) {
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("page.swf"));
    e.compressMovie = c.compress;
    e.compressionType = c.type;
    e.swfVersion = c.version;
    e.exportBounds = SRECT{0, 20, 0, 20};
    ASSERT_TRUE(e.ExportImage(m.scene, 1, false));
    const Bytes movie = ReadAll(folder.File("page.swf"));
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), c.signature);
    // The header never names a player before 9: those do not run the
    // movie's ActionScript 3.
    EXPECT_EQ(movie[3], std::max(c.version, 9));
    const Bytes body = Body(movie);
    EXPECT_EQ(ToHex(Bytes(body.begin(), body.begin() + 13)), ToHex(Hex("78 00 05 5F 00 00 0F A0 00 00 18 01 00")))
        << "the stage, one frame";
  }
  EXPECT_TRUE(m.doc.doc.GetSWFHistory().empty());
}

namespace {

// The output of a command, and whether it succeeded.
std::pair<std::string, bool> Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return {out, false};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  return {out, pclose(pipe) == 0};
}

std::string Quoted(const CString& path) { return "'" + path.ToUtf8() + "'"; }

// The code tags of the movie at `movie` as the reader lists them, a line a
// tag, and whether it read the movie.
struct CodeTags {
  std::string lines;
  bool read = false;
  std::vector<std::string> tags;
};

CodeTags ReadCodeTags(const CString& movie) {
  CodeTags out;
  std::tie(out.lines, out.read) =
      Shell(std::string("/usr/bin/python3 ") + KESTO_YASWFP_CODE_SCRIPT + " " + Quoted(movie));
  std::istringstream in(out.lines);
  for (std::string line; std::getline(in, line);)
    out.tags.push_back(line);
  return out;
}

// The scripted compiler's answer for a movie whose main timeline's class is
// compiled: that class's block of four bytes.
asctest::CompileScenario MainTimelineCompiled() {
  asctest::CompileScenario scenario;
  scenario.blocks = {{"minimal_ksa.MainTimeline", "minimal_ksa.MainTimeline", {0x10, 0x00, 0x2E, 0x00}, false,
                      false}};
  return scenario;
}

// Holds the document's compiler for the length of a test, as the export
// and the movie context share it.
struct HeldCompiler {
  explicit HeldCompiler(CSketchDoc* doc) : compiler(AuthASC::GetInstance(doc, false, true, true)) {}
  ~HeldCompiler() { AuthASC::ReleaseInstance(compiler); }
  AuthASC* operator->() const { return compiler; }
  AuthASC* compiler;
};

// A document whose first frame has a script (so the movie compiles), the
// scripted compiler, the document's compiler held, and an export to `name`
// in a scratch folder, prepared.
struct ScriptedMovieExport {
  explicit ScriptedMovieExport(const char* name) : compiler(WithScript(m)) { Prepare(e, &m.doc.doc, folder.File(name)); }
  static CSketchDoc* WithScript(MinimalDocument& m) {
    m.scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->Actions().SetActionText(u"stop();");
    return &m.doc.doc;
  }
  MinimalDocument m;
  TempFolder folder;
  asctest::ScriptedCompiler scripted;
  HeldCompiler compiler;
  VectorExport e;
};

// Counts the messages sent around a publish.
struct PublishListener : orrin::messaging::Listener<const ksacompiler::messaging::PreSWFPublishMessage&>,
                         orrin::messaging::Listener<const ksacompiler::messaging::RequestFlushMemoryMessage&> {
  PublishListener() {
    orrin::messaging::Listener<const ksacompiler::messaging::PreSWFPublishMessage&>::ListenTo(
        ksacompiler::messaging::GetPreSWFPublishMessageBroadcaster());
    orrin::messaging::Listener<const ksacompiler::messaging::RequestFlushMemoryMessage&>::ListenTo(
        ksacompiler::messaging::GetRequestFlushMemoryMessageBroadcaster());
  }
  void ListenToMessage(const ksacompiler::messaging::PreSWFPublishMessage&) override {
    ++published;
    outputExisted = std::filesystem::exists(watched);
  }
  void ListenToMessage(const ksacompiler::messaging::RequestFlushMemoryMessage&) override { ++flushes; }
  int published = 0;
  int flushes = 0;
  std::filesystem::path watched;
  bool outputExisted = true;
};

// A document whose stored pages cannot be read: reading runs out of memory.
class UnreadableDocument : public CSketchDoc {
 public:
  UnreadableDocument() : CSketchDoc(0) {}
  void ReadPage(CDocumentPage*) override { throw CMemoryException(); }
};

}  // namespace

TEST(VectorExport, ASwcExportHandsTheDocumentClassAndTheMovieToTheCompiler) {
  // The document class registers its short name: the text after the last
  // dot unless that dot comes first. The compiler's library target writes
  // the package (the hosted compiler's tests read what it writes).
  const std::pair<const char16_t*, const char*> classes[] = {
      {u"com.example.Main", "com.example.Main|Main||Main||||0"},
      {u"Main", "Main|Main||Main||||0"},
      {u".Hidden", ".Hidden|.Hidden||.Hidden||||0"},
  };
  for (const auto& [documentClass, entry] : classes) {
    SCOPED_TRACE(entry);
    ScriptedMovieExport x("c.swf");
    VectorExport& e = x.e;
    TempFolder& folder = x.folder;
    HeldCompiler& compiler = x.compiler;
    asctest::ScriptedCompiler& scripted = x.scripted;
    e.documentClass = documentClass;
    e.SetupSWCExport(true, CString());
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    EXPECT_EQ(e.rslSuppressReasons & 4, 4u);
    EXPECT_TRUE(e.rslSuppressed);
    EXPECT_TRUE(compiler->packageManager.compilingSwc) << "the compiler is told";
    EXPECT_EQ(compiler->swcFileName, folder.File("c.swc"));
    const std::vector<std::string>& calls = scripted.record.calls;
    const auto component = std::find(calls.begin(), calls.end(), "component " + std::string(entry));
    ASSERT_NE(component, calls.end()) << ::testing::PrintToString(calls);
    ASSERT_NE(component + 1, calls.end());
    EXPECT_EQ(*(component + 1), "export swc " + folder.File("c.swf").ToUtf8()) << "after the movie is written";
  }
}

// A movie written for debugging (a debug session, or debugging permitted)
// compiles its ActionScript 3 with line records; any other without.
TEST(VectorExport, AMovieWrittenForDebuggingCompilesItsScriptsWithLineRecords) {
  struct Case {
    bool debugSession;
    bool permitted;
    bool debug;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.debugSession << c.permitted);
    ScriptedMovieExport x("d.swf");
    x.e.debugSession = c.debugSession;
    x.e.debuggingPermitted = c.permitted;
    ASSERT_TRUE(x.e.ExportMovie(false, nullptr));
    ASSERT_EQ(x.scripted.record.compiles, 1);
    EXPECT_EQ((x.scripted.record.mainFlags & kASCFlagDebug) != 0, c.debug);
  }
}

// A compiled clip item made from a component package loads the package on
// first need: the compiler links the component's preview from the package
// the document caches.
TEST(VectorExport, AComponentItemLinksItsPreviewFromThePackageOnFirstNeed) {
  kestopro::InitParserFactory();
  MinimalDocument m;
  TempFolder folder;
  WriteAll(folder.File("c.swc"), Hex("50 4B 03 04 00"));
  struct Case {
    const char* name;
    CString package;
    const char* xml;  // the compiler's description; empty: the link fails
    bool loads;
  };
  const char* described = "<component className=\"com.example.Main\"><library><movieBounds xmin=\"0\" xmax=\"200\" "
                          "ymin=\"0\" ymax=\"100\"/></library><classDef id=\"com.example.Main\"/></component>";
  for (const Case& c : {Case{"package", folder.File("c.swc"), described, true},
                        Case{"not linked", folder.File("c.swc"), "", false},
                        Case{"missing", folder.File("none.swc"), described, false}}) {
    SCOPED_TRACE(c.name);
    asctest::CompileScenario scenario;
    scenario.livePreviewXml = c.xml;
    scenario.livePreviewMovie = {'F', 'W', 'S', 10};
    asctest::ScriptedCompiler scripted(scenario);
    auto* item = new CSwfPage;
    item->Create(&m.doc.doc, true);
    item->m_actionScriptClass = u"com.example.Main";
    item->SetDeferredSwcLoadAS3(c.package);
    if (!c.loads) {
      EXPECT_THROW(item->ProcessDeferredSwcLoadAS3(), int);
      continue;
    }
    SRECT bounds;
    RectSetEmpty(&bounds);
    item->GetBounds(&bounds);
    EXPECT_TRUE(item->IsSwcProcessed());
    EXPECT_EQ(bounds.xmax, 200);
    EXPECT_EQ(item->m_linkedLivePreviewMovie.CopySwfBytes(), scenario.livePreviewMovie);
    EXPECT_EQ(item->m_xmlProps.ToUtf8(), c.xml);
    CSwc* swc = m.doc.doc.GetSwcCache()->GetSwcForHash(item->GetSwcKey());
    ASSERT_NE(swc, nullptr);
    EXPECT_TRUE(swc->GetUsedForExport());
    EXPECT_EQ(m.doc.doc.GetSwcCache()->GetSwcForPath(c.package, false), swc);
    EXPECT_NE(std::find(scripted.record.calls.begin(), scripted.record.calls.end(),
                        "link " + item->GetSwcKey().ToUtf8() + " com.example.Main"),
              scripted.record.calls.end());
  }
}

TEST(VectorExport, SwcGoesToItsOwnPathAndACompileWithErrorsWritesNone) {
  MinimalDocument m;
  TempFolder folder;
  RecordingTrace trace;
  for (const int errors : {0, 1}) {
    SCOPED_TRACE(errors);
    asctest::ScriptedCompiler scripted;
    // A frame script: the movie compiles.
    m.scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->Actions().SetActionText(u"stop();");
    HeldCompiler compiler(&m.doc.doc);
    compiler->errorCount = errors;
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("c.swf"));
    e.documentClass = u"Main";
    e.SetupSWCExport(true, folder.File("elsewhere.swc"));
    EXPECT_TRUE(e.ExportMovie(false, nullptr)) << "the movie itself is written";
    EXPECT_EQ(compiler->swcFileName, folder.File("elsewhere.swc"));
    const bool asked = std::any_of(scripted.record.calls.begin(), scripted.record.calls.end(),
                                   [](const std::string& call) { return call.rfind("export swc ", 0) == 0; });
    EXPECT_EQ(asked, errors == 0) << "after errors the compiler is not asked";
  }
  EXPECT_EQ(trace.output.find(u"Error creating SWC file"), std::u16string::npos) << "the compile reported its errors";
}

TEST(VectorExport, PreloaderWrapperCarriesTheMovieAndTheLoadingAnimation) {
  MinimalDocument m;
  TempFolder folder;
  const Bytes animation = Hex("46 57 53 0A 0D 00 00 00 00 0C 01 00 00");
  WriteAll(folder.File("loader.swf"), animation);
  WriteAll(folder.File("w.swf_content"), Hex("00"));  // left by an earlier export
  HeldCompiler compiler(&m.doc.doc);
  compiler->needsRSLPreloader = true;
  compiler->preloaderClassNames[0] = "LoaderAnimation";
  compiler->preloaderClassNames[1] = "Content";
  compiler->preloaderClassNames[2] = "Wrapper";
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("w.swf"));
  e.rslPreloaderSwf = folder.File("loader.swf");
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"loader.swf", "w.swf"})) << "the content file goes";

  const Bytes wrapper = ReadAll(folder.File("w.swf"));
  const std::vector<SwfTag> tags = TagsOf(wrapper);
  std::vector<int> codes;
  for (const SwfTag& t : tags)
    codes.push_back(t.code);
  EXPECT_EQ(codes, (std::vector<int>{69, 9, 32, 4, 87, 76, 1, 87, 76, 1}));
  // An independent parser reads every tag of the two frames.
  if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
    const auto [line, read] = Shell(std::string("/usr/bin/python3 ") + KESTO_YASWFP_SCRIPT + " " + Quoted(folder.File("w.swf")));
    EXPECT_TRUE(read);
    EXPECT_EQ(line, folder.File("w.swf").ToUtf8() + " 2 69 9 32 4 87 76 1 87 76 1\n");
  }
  // The invisible stage: 550 x 400 px, a move of 15-bit fields, edges of
  // 15 and 14 bits.
  const SwfTag& shape = tags[2];
  EXPECT_EQ(shape.body[0] | (shape.body[1] << 8), 1);
  const Bytes styles(shape.body.begin() + 11, shape.body.begin() + 22);
  EXPECT_EQ(ToHex(styles), ToHex(Hex("01 00 FF 00 00 00 01 14 00 FF 00")));
  // Loading animation as character 2 and the movie as character 3, each
  // after a reserved 32-bit 0.
  const SwfTag& loader = tags[4];
  EXPECT_EQ(Bytes(loader.body.begin(), loader.body.begin() + 6), Hex("02 00 00 00 00 00"));
  EXPECT_EQ(Bytes(loader.body.begin() + 6, loader.body.end()), animation);
  const SwfTag& content = tags[7];
  EXPECT_EQ(Bytes(content.body.begin(), content.body.begin() + 6), Hex("03 00 00 00 00 00"));
  const Bytes movie(content.body.begin() + 6, content.body.end());
  ASSERT_GT(movie.size(), 8u);
  EXPECT_EQ(ToHex(Bytes(movie.begin(), movie.begin() + 4)), ToHex(Hex("46 57 53 0A")));
  EXPECT_EQ(LE32(movie, 4), movie.size());
  ExpectReadsBack(movie);
  const std::string first(tags[5].body.begin(), tags[5].body.end());
  EXPECT_EQ(first, std::string("\x02\x00\x00\x00Wrapper\x00\x02\x00LoaderAnimation\x00", 30));
  const std::string second(tags[8].body.begin(), tags[8].body.end());
  EXPECT_EQ(second, std::string("\x01\x00\x03\x00" "Content\x00", 12));
  // The history records the wrapper, once.
  ASSERT_EQ(m.doc.doc.GetSWFHistory().size(), 1u);
  EXPECT_EQ(m.doc.doc.GetSWFHistory()[0].first.first, wrapper.size());
}

TEST(VectorExport, WrapperStageShapeBitsForTheDefaultStage) {
  // 11000 x 8000 twips: a 15-bit move, horizontal edges of 15-bit deltas
  // (count field 13), vertical ones of 14 bits (count field 12).
  TempFolder folder;
  CFile file(folder.File("w.swf"), CFile::modeCreate | CFile::modeReadWrite);
  ScriptRecorder recorder;
  recorder.Attach(&file);
  const SRECT stage{0, 11000, 0, 8000};
  recorder.Create(&stage, 24 << 8, 10, kSwfCompressionNone);
  const unsigned char loader[1] = {0}, content[1] = {0};
  TimelineManager::ExportRSLPreloaderWrappingSWF(&recorder, nullptr, &stage, loader, 1, content, 1);
  recorder.Close();
  const Bytes movie = ReadAll(folder.File("w.swf"));
  const std::vector<SwfTag> tags = TagsOf(movie);
  ASSERT_GE(tags.size(), 1u);
  ASSERT_EQ(tags[0].code, 32);
  // After the id, the stage rectangle (15-bit fields: 9 bytes) and the styles
  // (13 bytes): style bits 0x11, then 0 00101 01111 and the move.
  const Bytes& body = tags[0].body;
  std::string bits;
  for (size_t i = 2 + 9 + 13; i < body.size(); ++i)
    for (int b = 7; b >= 0; --b)
      bits += ((body[i] >> b) & 1) ? '1' : '0';
  auto field = [](int value, int width) {
    std::string s;
    for (int b = width - 1; b >= 0; --b)
      s += ((value >> b) & 1) ? '1' : '0';
    return s;
  };
  std::string expected = "0001" "0001" "0" "00101" + field(15, 5) + field(11000, 15) + field(8000, 15) + "1";
  expected += "11" + field(13, 4) + "00" + field(-11000, 15);
  expected += "11" + field(12, 4) + "01" + field(-8000, 14);
  expected += "11" + field(13, 4) + "00" + field(11000, 15);
  expected += "11" + field(12, 4) + "01" + field(8000, 14);
  expected += "000000";
  ASSERT_GE(bits.size(), expected.size());
  EXPECT_EQ(bits.substr(0, expected.size()), expected);
  EXPECT_LT(bits.size() - expected.size(), 8u) << "padded to the byte";
}

TEST(VectorExport, ASuppressedPreloaderWarnsOncePerReasonAndWritesNoWrapper) {
  MinimalDocument m;
  TempFolder folder;
  HeldCompiler compiler(&m.doc.doc);
  compiler->needsRSLPreloader = true;
  RecordingTrace trace;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("p.swf"));
  e.externalPlayer = u"Player 11";
  e.rslSuppressed = true;
  e.rslSuppressReasons = 1 | 8 | 32;
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  const std::vector<std::string> lines = trace.Lines();
  const std::string prefix =
      "Warning: No libraries were linked as Runtime Shared Libraries (RSLs) because of your publish settings: ";
  EXPECT_EQ(lines, (std::vector<std::string>{prefix + "Player 11", prefix + "Windows Projector",
                                             prefix + "Exporting QuickTime Movie"}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"p.swf"}));
  EXPECT_EQ(FindTag(TagsOf(ReadAll(folder.File("p.swf"))), 87), nullptr) << "the movie itself";
  EXPECT_EQ(m.doc.doc.GetSWFHistory().size(), 1u);
}

TEST(VectorExport, AMissingPreloaderShowsItsPathAndKeepsTheOldMovie) {
  MinimalDocument m;
  TempFolder folder;
  WriteAll(folder.File("w.swf"), Hex("01 02 03"));
  HeldCompiler compiler(&m.doc.doc);
  compiler->needsRSLPreloader = true;
  ExportAlerts alerts;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("w.swf"));
  e.rslPreloaderSwf = folder.File("none.swf");
  EXPECT_FALSE(e.ExportMovie(false, nullptr));
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("Unable to open preloader SWF '" + folder.File("none.swf").ToUtf8() + "'"),
            std::string::npos)
      << alerts.texts[0];
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"w.swf"})) << "no content or partial file is left";
  EXPECT_EQ(ReadAll(folder.File("w.swf")), Hex("01 02 03"));
  EXPECT_TRUE(m.doc.doc.GetSWFHistory().empty());
}

TEST(VectorExport, PublishingIsAnnouncedFirstAndAPageThatCannotLoadAsksToFlushMemory) {
  PublishListener listener;
  {
    MinimalDocument m;
    TempFolder folder;
    listener.watched = folder.path / "a.swf";
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("a.swf"));
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    EXPECT_EQ(listener.published, 1);
    EXPECT_FALSE(listener.outputExisted) << "announced before the output is opened";
    EXPECT_EQ(listener.flushes, 0);
  }
  UnreadableDocument doc;
  CDocumentPage page(&doc);
  doc.SetFirstPage(&page);
  TempFolder folder;
  ExportAlerts alerts;
  VectorExport e;
  Prepare(e, &doc, folder.File("b.swf"));
  EXPECT_THROW(e.ExportMovie(false, nullptr), CNotSupportedException);
  EXPECT_EQ(listener.published, 2);
  EXPECT_EQ(listener.flushes, 1);
  EXPECT_TRUE(folder.Names().empty());
  doc.SetFirstPage(nullptr);
}

// ActionScript 3 code in a published movie, with the scripted compiler in
// the hosted compiler's place: the compiler's block for the main timeline's
// class is written as DoABC in frame 1, then the SymbolClass tag binding
// the class to the movie, before the frame's ShowFrame.
TEST(VectorExport, TheMainTimelinesClassIsCompiledIntoTheFirstFrame) {
  MinimalDocument m;
  CPicLayer* actions = m.doc.AddLayer(m.scene, {2}, u"actions");
  actions->FindFrame(0)->Actions().SetActionText(u"stop();");
  asctest::CompileScenario scenario = MainTimelineCompiled();
  asctest::ScriptedCompiler compiler(scenario);
  TempFolder folder;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("minimal.swf"));
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  ASSERT_EQ(compiler.record.compiles, 1);
  ASSERT_EQ(compiler.record.units.size(), 1u);
  EXPECT_EQ(compiler.record.units[0].functions, (std::vector<std::string>{"frame1", "MainTimeline"}));
  const CodeTags listed = ReadCodeTags(folder.File("minimal.swf"));
  ASSERT_TRUE(listed.read) << listed.lines;
  const std::string& lines = listed.lines;
  const std::vector<std::string>& tags = listed.tags;
  const auto abc = std::find(tags.begin(), tags.end(), "doabc 1 minimal_ksa.MainTimeline 4");
  ASSERT_NE(abc, tags.end()) << lines;
  EXPECT_EQ(std::find(tags.begin(), tags.end(), "show") - abc, 2) << lines;
  EXPECT_EQ(*(abc + 1), "symbolclass 0:minimal_ksa.MainTimeline") << lines;
  EXPECT_LT(std::find(tags.begin(), tags.end(), "scenes"), abc) << "the scene tag comes first";
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "show"), 2) << lines;
  ExpectReadsBack(ReadAll(folder.File("minimal.swf")));
}

// A compiled clip linked to a class and exported in the first frame is
// written by the compiler's tag export of its class, though no frame places
// it, and its class is bound to the character the compiler wrote.
TEST(VectorExport, ALinkedCompiledClipIsWrittenByItsClassesTagExport) {
  MinimalDocument m;
  m.doc.AddLayer(m.scene, {2}, u"actions")->FindFrame(0)->Actions().SetActionText(u"stop();");
  auto* clip = m.doc.Keep(new CSwfPage);
  clip->SetLabel(u"Widget");
  clip->SetActionScriptVersion(3);
  clip->SetMovieRect(SRECT{0, 400, 0, 400});
  CLinkageProps* linkage = clip->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kExported);
  linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
  linkage->SetClassname(u"ks.Widget");
  asctest::CompileScenario scenario = MainTimelineCompiled();
  // A DefineBinaryData tag (87) of one byte.
  scenario.classTags["ks.Widget"] = {"ks.Widget", {0xFF, 0x15, 0x07, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 'x'}, 0};
  asctest::ScriptedCompiler compiler(scenario);
  TempFolder folder;
  VectorExport e;
  Prepare(e, &m.doc.doc, folder.File("minimal.swf"));
  ASSERT_TRUE(e.ExportMovie(false, nullptr));
  EXPECT_EQ(std::count(compiler.record.calls.begin(), compiler.record.calls.end(), "class tags ks.Widget"), 1)
      << testing::PrintToString(compiler.record.calls);
  const Bytes movie = ReadAll(folder.File("minimal.swf"));
  const std::vector<SwfTag> tags = Parse(movie).tags;
  const auto binary = std::find_if(tags.begin(), tags.end(), [](const SwfTag& t) { return t.code == 87; });
  const auto show = std::find_if(tags.begin(), tags.end(), [](const SwfTag& t) { return t.code == 1; });
  ASSERT_NE(binary, tags.end());
  EXPECT_LT(binary, show) << "in the first frame";
  bool bound = false;
  for (const SwfTag& t : tags)
    if (t.code == 76)
      bound = bound || std::string(t.body.begin(), t.body.end()).find("ks.Widget") != std::string::npos;
  EXPECT_TRUE(bound) << "the class is bound by a SymbolClass tag";
  ExpectReadsBack(movie);
}

namespace {

// The compiled clip "Knob" of a component package, linked to ui.Knob,
// exported for script (in the first frame unless it is to be placed).
CSwfPage* KnobCompiledClip(MinimalDocument& m, bool placed) {
  auto* clip = m.doc.Keep(new CSwfPage);
  clip->SetLabel(u"Knob");
  clip->SetActionScriptVersion(3);
  clip->SetMovieRect(SRECT{0, 400, 0, 400});
  CLinkageProps* linkage = clip->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kExported);
  linkage->SetExportType(placed ? CLinkageProps::kExportForAS
                                : CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
  linkage->SetClassname(u"ui.Knob");
  return clip;
}

// A movie published before at `output`, which a failed export keeps.
void PublishedBefore(const CString& output) {
  std::ofstream old(output.ToUtf8(), std::ios::binary);
  old << "the movie published before";
}

// The folder holds only `name`, the movie published before, unchanged.
void ExpectOnlyTheMoviePublishedBefore(const TempFolder& folder, const std::string& name) {
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{name})) << "no partial file is left";
  std::ifstream in(folder.File(name).ToUtf8(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the movie published before");
}

}  // namespace

// A compiled clip from a component package, linked to its class, in a
// movie whose timelines have no code of their own: exported in the first
// frame, or only placed on the stage, its tags still come from the
// compiler's copy of its library and the stage places the character.
TEST(VectorExport, ACompiledClipInAMovieWithoutCodeStillGetsItsTags) {
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "first frame");
    MinimalDocument m;
    CSwfPage* clip = KnobCompiledClip(m, placed);
    if (placed)
      m.doc.Put(m.scene->GetContent()->GetLayerFromIndex(0), 0, clip->MakeInstance());
    asctest::CompileScenario scenario;
    // A DefineBinaryData tag (87) of one byte.
    scenario.classTags["ui.Knob"] = {"ui.Knob", {0xFF, 0x15, 0x07, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 'x'}, 0};
    asctest::ScriptedCompiler compiler(scenario);
    TempFolder folder;
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("knob.swf"));
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    EXPECT_EQ(std::count(compiler.record.calls.begin(), compiler.record.calls.end(), "class tags ui.Knob"), 1)
        << testing::PrintToString(compiler.record.calls);
    const Bytes movie = ReadAll(folder.File("knob.swf"));
    const std::vector<SwfTag> tags = Parse(movie).tags;
    EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const SwfTag& t) { return t.code == 87; }), 1);
    bool bound = false;
    for (const SwfTag& t : tags)
      if (t.code == 76)
        bound = bound || std::string(t.body.begin(), t.body.end()).find("ui.Knob") != std::string::npos;
    EXPECT_TRUE(bound) << "the class is bound by a SymbolClass tag";
    // The rectangle and, when placed, the clip.
    EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const SwfTag& t) { return t.code == 26 || t.code == 70; }),
              placed ? 2 : 1);
    ExpectReadsBack(movie);
  }
}

// A compiled clip whose tags the compiler cannot write (it says why) fails
// the movie as a compile error does, placed or only exported in the first
// frame: one message names the clip and the reason, the panel's totals
// count it, and the movie published before stays as it was.
TEST(VectorExport, ACompiledClipTheCompilerCannotWriteFailsTheMovieSayingWhichAndWhy) {
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "first frame");
    MinimalDocument m;
    CSwfPage* clip = KnobCompiledClip(m, placed);
    if (placed) {
      CPicLayer* layer = m.scene->GetContent()->GetLayerFromIndex(0);
      m.doc.Put(layer, 0, clip->MakeInstance());
      m.doc.Put(layer, 0, clip->MakeInstance());
    }
    asctest::CompileScenario scenario;
    scenario.classTagFailures["ui.Knob"] = "a library tag of code 95 cannot be renumbered";
    asctest::ScriptedCompiler compiler(scenario);
    TempFolder folder;
    const CString output = folder.File("knob.swf");
    PublishedBefore(output);
    asctest::HeardMessages heard;
    VectorExport e;
    Prepare(e, &m.doc.doc, output);
    EXPECT_FALSE(e.ExportMovie(false, nullptr));
    EXPECT_EQ(std::count(compiler.record.calls.begin(), compiler.record.calls.end(), "class tags ui.Knob"), 1)
        << testing::PrintToString(compiler.record.calls);
    ExpectOnlyTheMoviePublishedBefore(folder, "knob.swf");
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0].location, CString(u"Knob (Compiled Clip)"));
    EXPECT_EQ(heard.messages[0].text, CString(u"The compiled clip 'Knob' (class ui.Knob) cannot go into the movie: a "
                                              u"library tag of code 95 cannot be renumbered"));
    EXPECT_FALSE(heard.messages[0].info.isWarning);
    ASSERT_FALSE(heard.totals.empty());
    EXPECT_EQ(heard.totals.back(), (std::pair<int, int>{1, 0})) << "the panel counts the error";
  }
}

// A compile that reports an error writes no movie: the export fails and
// the movie published before stays as it was.
TEST(VectorExport, ACompileWithErrorsWritesNoMovie) {
  MinimalDocument m;
  CPicLayer* actions = m.doc.AddLayer(m.scene, {2}, u"actions");
  actions->FindFrame(0)->Actions().SetActionText(u"stop(;");
  asctest::CompileScenario scenario;
  scenario.blocks = {{"minimal_ksa.MainTimeline", "minimal_ksa.MainTimeline", {1}, false, false}};
  scenario.messages = {{"minimal_ksa.MainTimeline", "frame1", 1, 6, "Syntax error: expecting rightparen.", 1084,
                        false}};
  asctest::ScriptedCompiler compiler(scenario);
  TempFolder folder;
  const CString output = folder.File("minimal.swf");
  PublishedBefore(output);
  asctest::HeardMessages heard;
  VectorExport e;
  Prepare(e, &m.doc.doc, output);
  EXPECT_FALSE(e.ExportMovie(false, nullptr));
  ExpectOnlyTheMoviePublishedBefore(folder, "minimal.swf");
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0].location, CString(u"Scene 1, Layer 'actions', Frame 1, Line 1, Column 6"));
  EXPECT_EQ(heard.messages[0].text, CString(u"1084: Syntax error: expecting rightparen."));
}

// A kind of script-backed object whose objects link to each other, as a
// flow of text does.
class LinkingScriptObject : public CPicASObj {
 public:
  using CPicASObj::CPicASObj;
  bool CanMakeConnection(ConnectionAcceptor*, int) override { return true; }
};

// The class bindings of a movie's SymbolClass tags, as yaswfp reads them:
// character id to class name.
std::map<int, std::string> SymbolClasses(const std::vector<std::string>& tags) {
  std::map<int, std::string> bound;
  for (const std::string& tag : tags) {
    if (tag.rfind("symbolclass ", 0) != 0)
      continue;
    std::istringstream items(tag.substr(12));
    for (std::string item; items >> item;) {
      const size_t colon = item.find(':');
      if (colon != std::string::npos)
        bound[std::stoi(item.substr(0, colon))] = item.substr(colon + 1);
    }
  }
  return bound;
}

// One placement of a character in a movie's first frame: its depth, its
// character and its name, as a reader gives them.
struct FirstFramePlace {
  int depth = 0;
  int id = 0;
  std::string name;
  bool operator==(const FirstFramePlace&) const = default;
};

// The first frame's placements that give a character, as our reader reads
// them ("place2 .. dD idN name=..." lines).
std::vector<FirstFramePlace> FirstFramePlacesByOurReader(const Bytes& movie) {
  std::vector<FirstFramePlace> out;
  for (const std::string& line : Describe(movie)) {
    if (line == "show")
      break;
    if (line.rfind("place2 ", 0) != 0 && line.rfind("place3 ", 0) != 0)
      continue;
    const size_t d = line.find(" d"), id = line.find(" id"), name = line.find(" name=");
    if (id == std::string::npos)
      continue;
    FirstFramePlace p;
    p.depth = std::stoi(line.substr(d + 2));
    p.id = std::stoi(line.substr(id + 3));
    if (name != std::string::npos)
      p.name = line.substr(name + 6, line.find(' ', name + 6) - name - 6);
    out.push_back(p);
  }
  return out;
}

// The same, as yaswfp reads them ("place DEPTH ID NAME" lines).
std::vector<FirstFramePlace> FirstFramePlacesByYaswfp(const CString& movie, std::string& lines) {
  bool read = false;
  std::tie(lines, read) = Shell(std::string("/usr/bin/python3 ") + KESTO_YASWFP_PLACES_SCRIPT + " " + Quoted(movie));
  std::vector<FirstFramePlace> out;
  if (!read)
    return out;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    std::string word;
    FirstFramePlace p;
    if (items >> word >> p.depth >> p.id && word == "place") {
      items >> p.name;
      out.push_back(p);
    }
  }
  return out;
}

// A script-backed object in a motion tween made 3D and turned about y
// towards the span's end, published: the main timeline's class is compiled
// with the object's motion script (3D, upright at the first frame and
// turned 60 degrees about y by the last, the object targeted by its
// instance name), and the movie holds that class's code in the first
// frame, bound to the movie, and reads back whole.
//
// Upright at the span's start, the object still counts as placed in 3D: the
// motion turns it about its transformation point in pixels (the box's
// middle, 50 by 30 pixels into it) from its 3D centre (the box's middle on
// the stage, 200 by 130 pixels), not about a fraction of its box.
//
// An object on its own takes a clip of its stage class: the motion targets
// it by its name, and the SymbolClass binds its clip to its stage class. One
// linked to another needs the motion runtime: it takes the clip shared by
// such objects, placed twice (two depths apart) and bound to no class, and
// the motion makes its target under its runtime class, which it imports,
// inside the clip, which is named by the object's second name.
TEST(VectorExport, AScriptObjectTweenedIn3DIsPublishedWithItsMotionScript) {
  struct Case {
    const char* name;
    bool linked;
  };
  static const CString kType(u"Text"), kStage(u"kesto.text.StageText"), kRuntime(u"acme.text.RunText"),
      kPreview(u"kesto.text.PreviewText");
  for (const Case& c : {Case{"on its own", false}, Case{"linked to another", true}}) {
    SCOPED_TRACE(c.name);
    MinimalDocument m;
    CPicLayer* layer = m.doc.AddLayer(m.scene, {10}, u"tweened");
    const SRECT box{0, 2000, 0, 1200};
    auto* object = m.doc.Put(layer, 0, new LinkingScriptObject(&box, CString(), false));
    object->Init(&kType, &kStage, &kRuntime, &kPreview, nullptr, 0);
    object->SetPIInstanceName(CString(u"turned"));
    MATRIX at{fixed1, 0, 0, fixed1, 3000, 2000};
    object->SetMatrix(&at);
    if (c.linked) {
      CPicLayer* other = m.doc.AddLayer(m.scene, {10}, u"next");
      auto* next = m.doc.Put(other, 0, new LinkingScriptObject(&box, CString(), false));
      next->Init(&kType, &kStage, &kRuntime, &kPreview, nullptr, 0);
      next->SetPIInstanceName(CString(u"after"));
      MATRIX below{fixed1, 0, 0, fixed1, 3000, 5000};
      next->SetMatrix(&below);
      ASSERT_EQ(object->AddConnection(next, 1), 1);
    }
    ASSERT_EQ(object->RequiresMotionRuntime(), c.linked);
    CPicFrame* key = layer->FindFrame(0);
    ASSERT_TRUE(key);
    int last = 0;
    CFrameSelection made;
    ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, made));
    key->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(key->GetAnimationCore()->Set3DRotation(key->MotionTimeOfFrame(9), 0, 60, 0));
    key->RecalculateMotionObjectFrames(true);
    ASSERT_TRUE(object->BelongsTo3DMotionObject());
    EXPECT_TRUE(object->IsMatrix3DIdentity()) << "upright at the span's start";
    EXPECT_TRUE(object->HasMatrix3D()) << "yet placed in 3D by its motion";
    asctest::CompileScenario scenario = MainTimelineCompiled();
    asctest::ScriptedCompiler compiler(scenario);
    TempFolder folder;
    VectorExport e;
    Prepare(e, &m.doc.doc, folder.File("minimal.swf"));
    ASSERT_TRUE(e.ExportMovie(false, nullptr));
    ASSERT_EQ(compiler.record.compiles, 1);
    std::string code;
    for (const auto& unit : compiler.record.units)
      if (unit.classname == "minimal_ksa.MainTimeline")
        for (const std::string& body : unit.bodies)
          code += body + "\n";
    ASSERT_FALSE(code.empty()) << "the main timeline's class is compiled";
    EXPECT_NE(code.find(".is3D = true;"), std::string::npos) << code;
    const size_t turn = code.find("\"rotationY\"");
    ASSERT_NE(turn, std::string::npos) << "the turn about y is in the motion" << code;
    const size_t values = code.find('[', turn), end = code.find(']', turn);
    ASSERT_LT(values, end) << code;
    const std::string row = code.substr(values + 1, end - values - 1);
    EXPECT_EQ(row.substr(0, 2), "0,") << "upright at the span's start: " << row;
    EXPECT_EQ(row.substr(row.rfind(',') + 1), "60") << "turned 60 degrees at its end: " << row;
    EXPECT_NE(code.find("    __motion_turnedaf1.motion_internal::transformationPoint = new Point(50, 30);\n"),
              std::string::npos)
        << code;
    EXPECT_EQ(code.find("transformationPointZ"), std::string::npos) << code;
    EXPECT_NE(code.find("    __motion_turnedaf1.motion_internal::initialPosition = [ 200, 130, 0 ];\n"),
              std::string::npos)
        << code;
    const std::string target = "__animFactory_turnedaf1.addTargetInfo(this, \"turned\", 0, true, 0, true, null, -1";
    const size_t targeted = code.find(target);
    ASSERT_NE(targeted, std::string::npos) << code;
    const std::string after = code.substr(targeted + target.size(), code.find('\n', targeted) - targeted - target.size());
    const std::string imported = "    import acme.text.RunText;\n    ";
    const bool importsRuntime = targeted >= imported.size() &&
                                code.compare(targeted - imported.size(), imported.size(), imported) == 0;
    EXPECT_EQ(importsRuntime, c.linked) << code;
    std::string secondName;
    if (c.linked) {
      // , "<the clip's name>", acme.text.RunText);
      ASSERT_EQ(after.rfind(", \"", 0), 0u) << after;
      const size_t close = after.find('"', 3);
      ASSERT_NE(close, std::string::npos) << after;
      secondName = after.substr(3, close - 3);
      EXPECT_EQ(secondName, "__id0_") << "the export's first generated name";
      EXPECT_EQ(after.substr(close), "\", acme.text.RunText);") << after;
    } else {
      EXPECT_EQ(after, ");");
      EXPECT_EQ(code.find("acme.text.RunText"), std::string::npos) << code;
    }
    const CodeTags listed = ReadCodeTags(folder.File("minimal.swf"));
    ASSERT_TRUE(listed.read) << listed.lines;
    const std::string& lines = listed.lines;
    const std::vector<std::string>& tags = listed.tags;
    const auto abc = std::find(tags.begin(), tags.end(), "doabc 1 minimal_ksa.MainTimeline 4");
    ASSERT_NE(abc, tags.end()) << lines;
    ASSERT_NE(abc + 1, tags.end());
    EXPECT_EQ((abc + 1)->rfind("symbolclass ", 0), 0u) << lines;
    EXPECT_NE((abc + 1)->find(" 0:minimal_ksa.MainTimeline"), std::string::npos) << "bound to the movie: " << lines;
    const auto firstShow = std::find(tags.begin(), tags.end(), "show");
    EXPECT_LT(abc, firstShow) << "in the first frame: " << lines;
    // The object's character (DefineSprite, 39) is defined and placed
    // (PlaceObject2, 26) in the first frame; the movie has the span's ten frames.
    const auto sprite = std::find(tags.begin(), firstShow, "39");
    EXPECT_NE(sprite, firstShow) << lines;
    EXPECT_NE(std::find(sprite, firstShow, "26"), firstShow) << lines;
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "show"), 10) << lines;
    const Bytes movie = ReadAll(folder.File("minimal.swf"));
    ExpectReadsBack(movie);
    // Where the object stands in the first frame, and what its clip is
    // bound to: both readers read the same placements.
    std::string placeLines;
    const std::vector<FirstFramePlace> places = FirstFramePlacesByOurReader(movie);
    EXPECT_EQ(FirstFramePlacesByYaswfp(folder.File("minimal.swf"), placeLines), places) << placeLines;
    // The clip the object stands in carries its name, or for the shared
    // clip the second name the motion makes its target in.
    const std::string placedAs = c.linked ? secondName : "turned";
    const auto named = std::find_if(places.begin(), places.end(),
                                    [&](const FirstFramePlace& p) { return p.name == placedAs; });
    ASSERT_NE(named, places.end()) << placeLines;
    const int clip = named->id;
    const std::map<int, std::string> bound = SymbolClasses(tags);
    if (c.linked) {
      EXPECT_EQ(bound.count(clip), 0u) << "the shared clip is bound to no class: " << lines;
      const auto twice = std::find_if(places.begin(), places.end(), [&](const FirstFramePlace& p) {
        return p.id == clip && p.depth == named->depth + 2;
      });
      EXPECT_NE(twice, places.end()) << "placed again two depths above: " << placeLines;
      if (twice != places.end()) {
        EXPECT_EQ(twice->name, "") << placeLines;
      }
    } else {
      ASSERT_EQ(bound.count(clip), 1u) << lines;
      EXPECT_EQ(bound.at(clip), "kesto.text.StageText") << lines;
      EXPECT_EQ(std::count_if(places.begin(), places.end(), [&](const FirstFramePlace& p) { return p.id == clip; }), 1)
          << placeLines;
    }
  }
}

}  // namespace vectorexporttest
