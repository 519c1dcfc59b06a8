/*
 * Builds small documents in memory, exports them as SWF and turns the bytes back into short text
 * lines that tests can compare. MovieDocument owns the pages, while the drawable objects feed the
 * movie builder scripted names, positions and masks. BuildMovie runs the export and passes its
 * result through ExpectReadsBack, so a test that builds a movie also has it checked by the local
 * tag parser, the SWF reader and the XML dump. Parse and Describe share ParseTags, which also
 * walks sprite bodies. The trace and object doubles install themselves on construction and put the
 * previous handler back on destruction.
 */
#include "MovieTestSupport.h"

#include "AppFramework/MediaDocument.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "SWFExport/SRECORD.h"
#include "SwfReader/SwfParser.h"
#include "SwfReader/SwfReader.h"
#include "mivrel/File.h"
#include "selftest/swfdumplib/SwfDump.h"

namespace movietest {

// ---------------------------------------------------------------------------
// Objects

Placed::Placed(Script s, SRECT box) : script(std::move(s)), bounds(box) {}

// m_effects would otherwise still point at the instance that the unique_ptr frees once this body
// ends. A pointer to some other instance is left alone.
Placed::~Placed() {
  if (m_effects == effects.get())
    m_effects = nullptr;
}

// The instance is made on the first call and kept, so later calls return the same one. An object
// that is never asked leaves m_effects untouched.
GraphicEffectInstance& Placed::Effects() {
  if (!effects) {
    effects = std::make_unique<GraphicEffectInstance>(this);
    effects->AddCapabilities(0x7F);
    m_effects = effects.get();
  }
  return *effects;
}

// The script decides afresh for each frame: an empty result means the object is absent there, and
// nothing is drawn. Without a script the object is drawn unnamed, with no offset.
void Placed::DrawMovie(IMovieBuilder* builder) {
  std::optional<At> at;
  if (script)
    at = script(builder->FrameNum());
  else
    at = At{Translate(0, 0), std::nullopt};
  if (!at)
    return;
  // Saves the builder's state for this scope, so the matrix added next does not carry over to
  // objects drawn later.
  CMovieBuilderState keep(builder);
  builder->Concat(&at->matrix);
  const CString* name = nullptr;
  if (at->name) {
    // The string is held by the object because the builder receives a pointer to it. Each one has
    // its own allocation, so earlier pointers stay valid as the list grows.
    names.push_back(std::make_unique<CString>(*at->name));
    name = names.back().get();
  }
  builder->DrawObject(this, 0, name);
  builder->ShowWarningsIfNeeded(this);
}

void Placed::GetBounds(CPicBounds* out, bool, bool) { out->Add(&bounds, -kLastFrame, kLastFrame); }

Placed* Still(SRECT box) { return new Placed({}, box); }

// An empty result from nameScript only leaves the placement unnamed; the page is still drawn. This
// differs from Placed, where an empty result skips the frame.
void PagePlacer::DrawMovie(IMovieBuilder* builder) {
  CMovieBuilderState keep(builder);
  builder->Concat(&matrix);
  const CString* name = nullptr;
  if (nameScript)
    if (std::optional<std::u16string> text = nameScript(builder->FrameNum())) {
      names.push_back(std::make_unique<CString>(*text));
      name = names.back().get();
    }
  builder->DrawObject(page, 0, name);
}

// Each mask is one twip wider than the one before, 100, 101, 102 and so on, so no two have the
// same bounds.
NestedMasks::NestedMasks(int levels) {
  for (int i = 0; i < levels; ++i)
    masks.push_back(std::unique_ptr<Placed>(Still(SRECT{0, 100 + i, 0, 100})));
  content.reset(Still());
}

void NestedMasks::DrawMovie(IMovieBuilder* builder) { DrawLevel(builder, 0); }

// Each level draws its mask between DefineClip and BeginClip, then everything deeper before
// EndClip. Two levels give define, mask 0, begin, define, mask 1, begin, content, end, end, so the
// clips close in reverse order.
void NestedMasks::DrawLevel(IMovieBuilder* builder, int level) {
  if (level == static_cast<int>(masks.size())) {
    content->DrawMovie(builder);
    return;
  }
  builder->DefineClip();
  masks[level]->DrawMovie(builder);
  builder->BeginClip();
  DrawLevel(builder, level + 1);
  builder->EndClip();
}

// ---------------------------------------------------------------------------
// Documents

MovieDocument::MovieDocument(int type) : doc(type) {}

// All pages are emptied while every page object still exists, because content such as a PagePlacer
// refers to another page. The document's media list head is cleared before the media entries go,
// so it never points at a freed one.
MovieDocument::~MovieDocument() {
  doc.FreeTransactions(0);
  for (auto& page : pages)
    page->FreeContents();
  doc.MediaState().firstMedia = nullptr;
  media.clear();
}

// The page is owned by pages and linked at the end of the document's list, so scenes keep the
// order of the calls. The returned pointer stays valid as pages grows, since only the unique_ptr
// moves.
CDocumentPage* MovieDocument::AddScene(const char16_t* name) {
  auto page = std::make_unique<CDocumentPage>(&doc);
  page->SetContent(new CPicPage);
  page->SetLabel(name);
  CDocumentPage* last = doc.GetFirstPage();
  if (!last) {
    doc.SetFirstPage(page.get());
  } else {
    while (last->GetNextPage())
      last = last->GetNextPage();
    last->SetNextPage(page.get());
    page->SetPrevPage(last);
  }
  pages.push_back(std::move(page));
  return pages.back().get();
}

// A symbol takes the document's next symbol number and advances the counter, so numbers do not
// repeat. Unlike a scene it is not linked into the page list, and it is reached through whatever
// places it.
CDocumentPage* MovieDocument::AddSymbol(const char16_t* name, int symbolType) {
  auto page = std::make_unique<CDocumentPage>(&doc);
  page->SetSymbolNumber(doc.NextSymbolNumber()++);
  page->SetSymbolType(symbolType);
  page->SetContent(new CPicPage);
  page->SetLabel(name);
  pages.push_back(std::move(page));
  return pages.back().get();
}

// Each duration makes one keyframe, placed after the ones before it: {1, 2} starts keyframes at
// frames 0 and 1 and lasts three frames.
CPicLayer* MovieDocument::AddLayer(CDocumentPage* page, const std::vector<int>& durations, const char16_t* name) {
  auto* layer = new CPicLayer;
  page->GetContent()->AddChild(layer, CPicObj::kLast);
  layer->SetName(name, false);
  for (int d : durations)
    layer->Create()->SetDuration(d);
  return layer;
}

// ---------------------------------------------------------------------------
// Output

RecordingTrace::RecordingTrace() : previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}

// Puts back the handler that was active at construction, so nested recorders must end in reverse
// order.
RecordingTrace::~RecordingTrace() { kestoprocore::trace::InstallMasterTraceHandler(previous); }

std::vector<std::string> RecordingTrace::Lines() const {
  std::vector<std::string> lines;
  std::stringstream in(CString(output).ToUtf8());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------
// Building and reading back

Bytes BuildMovie(MovieDocument& doc, const std::vector<CDocumentPage*>& scenes, const MovieSettings& settings,
                 const std::function<void(CMovieContext&)>& setUp,
                 const std::function<void(CMovieContext&)>& afterBuild) {
  // The file is declared outside the block so that it outlives the recorder and context, which are
  // both gone before its bytes are read.
  CMemFile file;
  {
    ScriptRecorder recorder;
    recorder.Attach(&file);
    const SRECT stage{0, 11000, 0, 8000};
    // The movie is written uncompressed because Parse accepts only the F signature and reads the
    // tags straight from the bytes. The stage is 550 by 400 pixels at 20 twips each.
    recorder.Create(&stage, 12 << 16, static_cast<unsigned char>(settings.version), kSwfCompressionNone);
    CMovieContext context(&doc.doc);
    context.swfVersion = settings.version;
    context.actionScriptVersion = settings.actionScript;
    context.sizeReport = settings.sizeReport;
    // Runs after the settings are copied, so it can override them, and before any frames are
    // added.
    if (setUp)
      setUp(context);
    for (CDocumentPage* scene : scenes)
      context.AddFrames(scene, 0, scene->GetContent()->GetNumFrames(false), false, false, nullptr);
    context.BuildMovie(&recorder, nullptr);
    // Runs while the context still exists and before the recorder is closed, so a test can inspect
    // what the build left in the context.
    if (afterBuild)
      afterBuild(context);
    recorder.Close();
  }
  Bytes movie = FileBytes(file);
  ExpectReadsBack(movie);
  return movie;
}

// Each tag starts with 16 little-endian bits, the code in the upper ten and the length in the
// lower six. A length of 3F means the real one follows in four bytes: BF 00 is code 2 with a long
// length. Parsing stops at the End tag, which is not returned, or at a tag that runs past the
// data.
std::vector<SwfTag> ParseTags(const uint8_t* data, size_t size) {
  std::vector<SwfTag> tags;
  size_t at = 0;
  while (at + 2 <= size) {
    const unsigned header = data[at] | (data[at + 1] << 8);
    at += 2;
    size_t length = header & 0x3F;
    if (length == 0x3F) {
      if (at + 4 > size)
        break;
      length = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<size_t>(data[at + 3]) << 24);
      at += 4;
    }
    const int code = static_cast<int>(header >> 6);
    if (code == 0 || at + length > size)
      break;
    tags.push_back(SwfTag{code, Bytes(data + at, data + at + length)});
    at += length;
  }
  return tags;
}

// Returns an empty result for input that is too short or compressed, so callers see no tags and a
// frame count that was never read.
ParsedMovie Parse(const Bytes& movie) {
  ParsedMovie parsed;
  if (movie.size() < 21 || movie[0] != 'F')
    return parsed;
  parsed.version = movie[3];
  CSwfParser reader(const_cast<uint8_t*>(movie.data()) + 8, static_cast<uint32_t>(movie.size() - 8));
  reader.GetRect();
  reader.GetWord();  // rate
  parsed.frameCount = reader.GetWord();
  // The RECT has no fixed size, so the parser's position tells where the tags begin. BuildMovie's
  // stage needs 15 bits a field, 65 bits or 9 bytes in all, and with rate and count the tags start
  // at 8 + 9 + 4 = 21.
  const uint32_t start = 8 + reader.GetPos();
  parsed.tags = ParseTags(movie.data() + start, movie.size() - start);
  return parsed;
}

namespace {

std::string HexByte(int value) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
  return buf;
}

std::string Utf8(const char* text, uint32_t length) { return std::string(text, length); }

// PlaceObject2 and 3: flags, depth, and what the flags announce.
std::string DescribePlace(const SwfTag& tag) {
  // Works on a copy because the parser takes a pointer to writable bytes and the tag is const.
  Bytes body = tag.body;
  CSwfParser in(body.data(), static_cast<uint32_t>(body.size()));
  const bool three = tag.code == 70;
  const int flags = in.GetByte();
  const int flags2 = three ? in.GetByte() : 0;
  const int depth = in.GetWord();
  // The move flag wins over the tag code, so a moving PlaceObject3 also reads as move and is told
  // apart by its second flag byte.
  std::string s = (flags & 0x01) ? "move " : three ? "place3 " : "place2 ";
  s += HexByte(flags);
  if (three)
    s += " " + HexByte(flags2);
  s += " d" + std::to_string(depth);
  uint32_t length = 0;
  if (flags2 & 0x08) {
    const char* name = in.GetString(&length);
    s += " class=" + (name ? Utf8(name, length) : std::string());
  }
  if (flags & 0x02)
    s += " id" + std::to_string(in.GetWord());
  if (flags & 0x04) {
    MATRIX m;
    in.GetMatrix(&m);
    // Only a translation is printed. A matrix that merely scales shows up in the flags alone, as
    // does one that is all zero offset.
    if (m.tx || m.ty)
      s += " at" + std::to_string(m.tx) + "," + std::to_string(m.ty);
  }
  // The transform is not printed but must still be read, or the ratio, name and clip depth after
  // it would be taken from the wrong bytes.
  if (flags & 0x08) {
    CXFORM cx;
    in.GetColorTransform(&cx, true);
  }
  if (flags & 0x10)
    s += " ratio" + std::to_string(in.GetWord());
  if (flags & 0x20) {
    const char* name = in.GetString(&length);
    s += " name=" + (name ? Utf8(name, length) : std::string());
  }
  if (flags & 0x40)
    s += " clip" + std::to_string(in.GetWord());
  return s;
}

void DescribeInto(const std::vector<SwfTag>& tags, const std::string& indent, std::vector<std::string>& out) {
  for (const SwfTag& tag : tags) {
    const Bytes& b = tag.body;
    // Yields -1 when the body is too short, so a cut-off tag prints an odd id instead of reading
    // past its end.
    auto word = [&b](size_t at) { return at + 1 < b.size() ? b[at] | (b[at + 1] << 8) : -1; };
    std::string s;
    switch (tag.code) {
      case 1: s = "show"; break;
      case 2: case 22: case 32: case 83: s = "shape id" + std::to_string(word(0)); break;
      case 4: s = "place id" + std::to_string(word(0)) + " d" + std::to_string(word(2)); break;
      case 5: s = "remove id" + std::to_string(word(0)) + " d" + std::to_string(word(2)); break;
      case 6: s = "bits id" + std::to_string(word(0)); break;
      case 8: s = "jpegtables"; break;
      case 20: s = "lossless id" + std::to_string(word(0)); break;
      case 21: s = "jpeg2 id" + std::to_string(word(0)); break;
      case 35: s = "jpeg3 id" + std::to_string(word(0)); break;
      case 36: s = "lossless2 id" + std::to_string(word(0)); break;
      case 12: s = "doaction " + ToHex(b); break;
      case 26: case 70: s = DescribePlace(tag); break;
      case 28: s = "remove2 d" + std::to_string(word(0)); break;
      case 39: {
        s = "sprite id" + std::to_string(word(0)) + " frames" + std::to_string(word(2));
        out.push_back(indent + s);
        // A sprite body holds its id and frame count in four bytes, then tags of its own. They are
        // listed two spaces deeper, after the sprite's line, which is already written; hence the
        // continue.
        if (b.size() >= 4)
          DescribeInto(ParseTags(b.data() + 4, b.size() - 4), indent + "  ", out);
        continue;
      }
      case 43: {
        const std::string label(reinterpret_cast<const char*>(b.data()), strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
        s = "label " + label;
        // A named anchor has one more byte, set to 1, after the label's terminating zero. For the
        // label a, the body is 61 00 01.
        if (b.size() > label.size() + 1 && b[label.size() + 1] == 1)
          s += " anchor";
        break;
      }
      case 59: s = "initaction id" + std::to_string(word(0)) + " bytes" + std::to_string(b.size() - 2); break;
      case 65: s = "limits " + ToHex(b); break;
      case 78: s = "grid id" + std::to_string(word(0)); break;
      case 7: s = "button id" + std::to_string(word(0)); break;
      case 34: s = "button2 id" + std::to_string(word(0)); break;
      case 14: s = "sound id" + std::to_string(word(0)); break;
      case 15: s = "start id" + std::to_string(word(0)); break;
      case 17: s = "buttonsound id" + std::to_string(word(0)); break;
      case 18: s = "streamhead"; break;
      case 45: s = "streamhead2"; break;
      case 19: s = "block"; break;
      case 23: s = "buttoncx id" + std::to_string(word(0)); break;
      case 56: s = "export"; break;
      case 57: s = "import"; break;
      case 71: s = "import2"; break;
      case 60: s = "video id" + std::to_string(word(0)) + " frames" + std::to_string(word(2)); break;
      case 61: s = "videoframe id" + std::to_string(word(0)) + " n" + std::to_string(word(2)); break;
      // Unlisted tags are still shown by number, so an unexpected one fails a comparison instead
      // of vanishing. Morph shapes appear this way, as tag46.
      default: s = "tag" + std::to_string(tag.code); break;
    }
    out.push_back(indent + s);
  }
}

// Keeps the first message only, since later ones tend to follow from it, and cuts it at 511
// characters. The context must be a std::string.
void CollectXmlError(void* context, const char* message, ...) {
  auto* problem = static_cast<std::string*>(context);
  if (!problem->empty())
    return;
  char buf[512];
  va_list args;
  va_start(args, message);
  std::vsnprintf(buf, sizeof buf, message, args);
  va_end(args);
  *problem = buf;
}

}  // namespace

std::vector<std::string> Describe(const std::vector<SwfTag>& tags) {
  std::vector<std::string> out;
  DescribeInto(tags, "", out);
  return out;
}

std::vector<std::string> Describe(const Bytes& movie) { return Describe(Parse(movie).tags); }

// Matches from the first column, so the indented lines of tags inside sprites are not counted
// unless start has the same indent.
int Count(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const std::string& line : lines)
    n += line.compare(0, start.size(), start) == 0 ? 1 : 0;
  return n;
}

void ExpectReadsBack(const Bytes& movie) {
  const ParsedMovie parsed = Parse(movie);
  ASSERT_EQ(movie[0], 'F');
  EXPECT_EQ(movie[4] | (movie[5] << 8) | (movie[6] << 16) | (movie[7] << 24), static_cast<int>(movie.size()));
  // Sprite frames do not count here: their ShowFrame tags stay inside the sprite's body and are
  // not in the top-level list.
  int shown = 0;
  for (const SwfTag& tag : parsed.tags)
    shown += tag.code == 1 ? 1 : 0;
  EXPECT_EQ(parsed.frameCount, shown) << "the header counts the ShowFrame tags";

  CSwfReader reader;
  std::unique_ptr<CSwf> swf = reader.Read(movie.data(), movie.size(), true);
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->m_frameCount, parsed.frameCount);
  // The reader lists the tags of a sprite's body, with its End, after the
  // sprite.
  // It keeps only the tags it knows; export tags become the names of the
  // characters they export.
  static const std::set<int> kept = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20,
                                     21, 22, 23, 24, 25, 26, 28, 32, 33, 34, 35, 36, 37, 39, 43, 45, 46, 48, 57,
                                     59, 60, 61, 62, 63, 64, 70, 71, 73, 74, 75, 78, 83, 84, 87, 88, 89};
  std::vector<int> ours;
  // A std::function is used so that the lambda can call itself for sprite bodies. ParseTags drops
  // End tags, so a 0 is added after each sprite's tags, and one more for the movie, to match the
  // reader's list.
  std::function<void(const std::vector<SwfTag>&)> list = [&](const std::vector<SwfTag>& tags) {
    for (const SwfTag& tag : tags) {
      if (!kept.count(tag.code))
        continue;
      ours.push_back(tag.code);
      if (tag.code == 39 && tag.body.size() >= 4) {
        list(ParseTags(tag.body.data() + 4, tag.body.size() - 4));
        ours.push_back(0);
      }
    }
  };
  list(parsed.tags);
  ours.push_back(0);  // End
  std::vector<int> theirs;
  for (const auto& tag : swf->m_tags)
    theirs.push_back(tag->m_code);
  EXPECT_EQ(theirs, ours) << "the reader finds the same tags";

  // swfdump, through its command-line entry point.
  const std::string xml = SwfDumpXml(movie);
  EXPECT_NE(xml.find("<swfFile"), std::string::npos);
  std::string problem;
  xmlSetGenericErrorFunc(&problem, CollectXmlError);
  xmlDocPtr parsedXml = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "dump.xml", nullptr, XML_PARSE_NONET);
  // The handler's context is the local string above, so it must be reset before this function
  // returns.
  xmlSetGenericErrorFunc(nullptr, nullptr);
  EXPECT_NE(parsedXml, nullptr) << problem;
  if (parsedXml)
    xmlFreeDoc(parsedXml);
}

// Writes the movie to a numbered file, runs the dump on it and returns the XML text. The counter
// keeps the names apart within one run, and both files are removed afterwards.
std::string SwfDumpXml(const Bytes& movie) {
  const char* root = std::getenv("KESTO_TEST_ROOT");
  const std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path();
  static int serial = 0;
  const std::string in = (dir / ("movie" + std::to_string(++serial) + ".swf")).string();
  const std::string out = in + ".xml";
  {
    // The inner block closes the stream, so all bytes are on disk before the dump opens the file.
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  }
  const char* argv[] = {"swfdump", in.c_str(), out.c_str()};
  EXPECT_EQ(swfdumplib::SwfDump(3, argv), 0);
  std::stringstream text;
  {
    std::ifstream f(out, std::ios::binary);
    text << f.rdbuf();
  }
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  return text.str();
}

// ---------------------------------------------------------------------------
// Objects double

ObjectsDouble::ObjectsDouble() : previous(InstallMovieObjects(this)) {}

ObjectsDouble::~ObjectsDouble() { InstallMovieObjects(previous); }

// Objects that are not a ScriptObject, and those with an empty class name, get the shared
// stageClass.
CString ObjectsDouble::StageClassname(CPicObj* object) {
  const auto* component = dynamic_cast<ScriptObject*>(object);
  return component && !component->className.IsEmpty() ? component->className : stageClass;
}

// Returns a pointer to the stored entry, not a copy, and null for a page that has none.
const std::vector<uint8_t>* ObjectsDouble::StoredInitActions(CDocumentPage* page) {
  auto it = initActions.find(page);
  return it == initActions.end() ? nullptr : &it->second;
}

// An empty optional means Python or its yaswfp module is not available, which lets a caller tell a
// missing tool from a failed parse. Failures come back as text in the result.
std::optional<std::string> RunIndependentReader(const Bytes& movie, const char* fileName, const char* script) {
  if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
    return std::nullopt;
  const char* root = std::getenv("KESTO_TEST_ROOT");
  const std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path();
  const std::string path = (dir / fileName).string();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  }
  std::string command = "/usr/bin/python3 ";
  command.append(script).append(" ").append(path);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return std::string("cannot run the parser");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  // The exit status is known only once the pipe is closed. The failure line is added after the
  // output, so whatever the script printed before stopping is kept.
  if (pclose(pipe) != 0)
    output += "\nthe parser failed";
  return output;
}

}  // namespace movietest
