// Texts in the movie: embedding range lists and the range table, export
// fonts and their tags, static and edit text characters, and the HTML form
// of a text field's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "MovieTestSupport.h"
#include "ShapeTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextTurn.h"
#include "ObjectStore/tests/GlyphRecordingDraw.h"
#include "TestMovie/standin/FramePlayer.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/EmbedRanges.h"
#include "SWFExport/ExportFont.h"
#include "SWFExport/FrameScriptMap.h"
#include "ASCompiler/PlayerClasses.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/FontElem.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/CSMemFile.h"
#include "Utility/Language.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include "SWFExport/SizeReport.h"
#include "FontManagement/GlyphOutline.h"
#include "Dodidov/VArovezu.h"
#include "playerengine/CharMetrics.h"
#include "ObjectStore/DrawContext.h"
#include "Renderer/Draw.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace movietest {
namespace {


// Reads the bit fields of a tag body.
class MovieTextBitReader {
 public:
  MovieTextBitReader(const Bytes& b, size_t at) : bytes(b), pos(at * 8) {}
  unsigned U(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos)
      v = (v << 1) | ((bytes[pos / 8] >> (7 - pos % 8)) & 1u);
    return v;
  }
  int S(int n) {
    if (n == 0)
      return 0;
    const unsigned v = U(n);
    return (v & (1u << (n - 1))) ? int(v) - int(1u << n) : int(v);
  }
  void Align() { pos = (pos + 7) / 8 * 8; }
  unsigned Byte() {
    Align();
    return U(8);
  }
  unsigned Word() {
    const unsigned lo = Byte();
    return lo | Byte() << 8;
  }
  SRECT Rect() {
    Align();
    const int n = int(U(5));
    SRECT r;
    r.xmin = S(n);
    r.xmax = S(n);
    r.ymin = S(n);
    r.ymax = S(n);
    Align();
    return r;
  }
  MATRIX Matrix() {
    Align();
    MATRIX m{0x10000, 0, 0, 0x10000, 0, 0};
    if (U(1)) {
      const int n = int(U(5));
      m.a = S(n);
      m.d = S(n);
    }
    if (U(1)) {
      const int n = int(U(5));
      m.b = S(n);
      m.c = S(n);
    }
    const int n = int(U(5));
    m.tx = S(n);
    m.ty = S(n);
    Align();
    return m;
  }
  size_t BytePos() const { return pos / 8; }
  const Bytes& bytes;
  size_t pos;
};

struct MovieTextRecord {
  unsigned flags;
  int glyphs;
  int x = 0;  // as stated (flags 0x01, 0x02, 0x08), else 0
  int y = 0;
  int size = 0;
};

// The glyph records of a DefineText or DefineText2 body, and its bounds.
std::vector<MovieTextRecord> MovieTextRecords(const SwfTag& tag, SRECT* bounds = nullptr) {
  MovieTextBitReader r(tag.body, 2);
  const SRECT b = r.Rect();
  if (bounds)
    *bounds = b;
  r.Matrix();
  const int glyphBits = int(r.Byte());
  const int advanceBits = int(r.Byte());
  std::vector<MovieTextRecord> out;
  for (;;) {
    const unsigned flags = r.Byte();
    if (flags == 0)
      break;
    if (flags & 0x08)
      r.Word();
    if (flags & 0x04)
      for (int i = 0; i < (tag.code == 33 ? 4 : 3); ++i)
        r.Byte();
    MovieTextRecord record{flags, 0};
    if (flags & 0x01)
      record.x = int(int16_t(r.Word()));
    if (flags & 0x02)
      record.y = int(int16_t(r.Word()));
    if (flags & 0x08)
      record.size = int(r.Word());
    const int count = int(r.Byte());
    for (int i = 0; i < count; ++i) {
      r.U(glyphBits);
      r.S(advanceBits);
    }
    record.glyphs = count;
    out.push_back(record);
  }
  return out;
}

// The extent of the anchors of a glyph shape (all edges of "H" are straight).
SRECT MovieTextGlyphExtent(const Bytes& body, size_t at) {
  MovieTextBitReader r(body, at);
  const int fillBits = int(r.U(4));
  const int lineBits = int(r.U(4));
  int x = 0, y = 0;
  SRECT e{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
  auto add = [&] {
    if (e.xmin == rectEmptyValue) {
      e = SRECT{x, x, y, y};
      return;
    }
    e.xmin = std::min(e.xmin, x);
    e.xmax = std::max(e.xmax, x);
    e.ymin = std::min(e.ymin, y);
    e.ymax = std::max(e.ymax, y);
  };
  for (;;) {
    if (r.U(1) == 0) {
      const unsigned f = r.U(5);
      if (f == 0)
        break;
      if (f & 1) {
        const int n = int(r.U(5));
        x = r.S(n);
        y = r.S(n);
      }
      if (f & 2)
        r.U(fillBits);
      if (f & 4)
        r.U(fillBits);
      if (f & 8)
        r.U(lineBits);
      continue;
    }
    if (r.U(1) == 1) {
      const int n = int(r.U(4)) + 2;
      if (r.U(1)) {
        x += r.S(n);
        y += r.S(n);
      } else if (r.U(1)) {
        y += r.S(n);
      } else {
        x += r.S(n);
      }
    } else {
      const int n = int(r.U(4)) + 2;
      x += r.S(n);
      y += r.S(n);
      x += r.S(n);
      y += r.S(n);
    }
    add();
  }
  return e;
}

TEST(EmbedRangeLists, CountReadAddMergeAndValidate) {
  EXPECT_EQ(EmbedRanges::GetNumRanges(u""), 0);
  EXPECT_EQ(EmbedRanges::GetNumRanges(u"5"), 1);
  EXPECT_EQ(EmbedRanges::GetNumRanges(u"1|2|3"), 3);
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1|2|3", 1), 2);
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1|2|3", -1), -1);
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1|2|3", 10), 0) << "beyond the list";
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1||3", 1), 3) << "empty items are skipped";
  struct Add {
    const char16_t* list;
    int id;
    const char16_t* result;
  };
  for (const Add& a : {Add{u"1|2", 2, u"1|2"}, Add{u"1|2", 4, u"1|2|4"}, Add{u"", 7, u"7"}}) {
    CString list = a.list;
    EmbedRanges::AddRangeItem(list, a.id);
    EXPECT_EQ(list, CString(a.result));
  }
  CString into = u"1|2";
  EmbedRanges::MergeRanges(u"3|1", into);
  EXPECT_EQ(into, CString(u"1|2|3"));
  EXPECT_TRUE(EmbedRanges::ValidateEmdeddedRanges(u" 1 | 2|3 "));
  EXPECT_TRUE(EmbedRanges::ValidateEmdeddedRanges(u""));
  EXPECT_FALSE(EmbedRanges::ValidateEmdeddedRanges(u"1|2a|3"));
}

TEST(EmbedRangeTable, BuiltInTableAndHostileFiles) {
  UniGlyphEmbedManager* manager = UniGlyphEmbedManager::GetInstance();
  const UniGlyphRange* all = manager->FindByID(u"9999");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->name, CString(u"All "));
  ASSERT_EQ(all->subRanges.size(), 3u);
  EXPECT_EQ(all->subRanges[2].maximum, 0x2A6D6u);
  EXPECT_EQ(manager->FindByID(u"30ABCD"), nullptr);

  std::vector<UniGlyphRange> table;
  ASSERT_TRUE(manager->ParseTable(
      "<t><glyphRange name='R' id='7'><range min='0x0050' max='0x0040'/><range min='0x10' max='0x110000'/>"
      "<range min='0x20'/></glyphRange><glyphRange id='8'/></t>",
      table));
  ASSERT_EQ(table.size(), 1u) << "a range without a name is skipped";
  ASSERT_EQ(table[0].subRanges.size(), 1u) << "code points past U+10FFFF and half ranges are dropped";
  EXPECT_EQ(table[0].subRanges[0].minimum, 0x40u);
  EXPECT_EQ(table[0].subRanges[0].maximum, 0x40u);
  EXPECT_FALSE(manager->ParseTable("<t><glyphRange name='R' id='7'>", table)) << "not well-formed";
  EXPECT_TRUE(table.empty());
}

TEST(ExportFontCodes, ListedOnceCappedAndLookedUp) {
  CTextStyle style;
  style.size = 240;
  MFont font(style);
  font.AddGlyph(u'b');
  font.AddGlyph(u'a');
  font.AddGlyph(u'b');
  EXPECT_EQ(font.m_codes, (std::vector<uint16_t>{u'b', u'a'}));
  font.AddGlyphPair(0xD840, 0xDC00);
  font.AddGlyphPair(0xD840, 0xDC00);
  EXPECT_EQ(font.m_codes.size(), 4u) << "a pair is listed once";
  font.Sort(10);
  EXPECT_EQ(font.GlyphIndexOf(u'a', 10), 0);
  EXPECT_EQ(font.GlyphIndexOf(u'b', 10), 1);
  EXPECT_EQ(font.GlyphIndexOf(u'z', 10), 0) << "a missing code draws the first glyph";

  MFont big(style);
  for (int c = 0; c < 65501; ++c)
    big.AddGlyph(static_cast<uint16_t>(c));
  EXPECT_EQ(big.m_codes.size(), 65500u);
  big.Sort(10);
  EXPECT_EQ(big.GlyphIndexOf(40000, 10), 40000) << "binary search once sorted";
}

TEST(ExportFontCodes, LongNamesAreCutAtACharacterBoundary) {
  std::u16string name(200, u'\u00E9');  // two UTF-8 bytes each
  name.insert(0, u"a");
  const std::string cut = FontTagName(CString(name));
  EXPECT_EQ(cut.size(), 253u);
  EXPECT_EQ(static_cast<unsigned char>(cut.back()), 0xA9);
  EXPECT_EQ(FontTagName(u"Short"), "Short");
}

// Places a text as a text on the stage is placed.
class MovieTextPlacer : public CPicObj {
 public:
  explicit MovieTextPlacer(CPicText* t) : text(t) {}
  void DrawMovie(IMovieBuilder* builder) override { builder->DrawObject(text, 0, nullptr); }
  CPicText* text;
};

// A movie's first tag of the code, or none.
const SwfTag* Find(const ParsedMovie& m, int code) {
  for (const SwfTag& t : m.tags)
    if (t.code == code)
      return &t;
  return nullptr;
}

// A movie's static texts (DefineText tags), in the movie's order.
std::vector<const SwfTag*> TextTags(const ParsedMovie& m) {
  std::vector<const SwfTag*> texts;
  for (const SwfTag& t : m.tags)
    if (t.code == 11)
      texts.push_back(&t);
  return texts;
}

class MovieTextTest : public ::testing::Test {
 protected:
  explicit MovieTextTest(const std::vector<std::string>& files = fonttest::StandardFonts()) : fonts(files) {}
  static void SetUpTestSuite() { ObjectStoreClassInit(); }
  void SetUp() override {
    if (!fonts.Complete())
      GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
  }
  static std::unique_ptr<CPicText> MakeText(int type, const std::u16string& s) {
    auto t = std::make_unique<CPicText>(0);
    t->SetTextType(type);
    t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
    t->frameRect = SRECT{0, 40000, 0, 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    return t;
  }
  // A static text of `s` in one column of upright ideographic characters.
  static std::unique_ptr<CPicText> MakeColumn(const std::u16string& s) {
    std::unique_ptr<CPicText> column = MakeText(CPicText::textStatic, s);
    for (CTextStyle& style : column->styles) {
      style.orientation = 1;
      style.ideographic = 1;
    }
    column->InvalChars(0, 0xffff);
    column->Compose(false);
    return column;
  }
  // The document stays until the test ends: publishing leaves the text's
  // styles pointing at it, and the tests measure the text again afterwards.
  ParsedMovie Publish(CPicText* text, int version = 10) { return Parse(BuildMovieBytes(text, version)); }
  Bytes BuildMovieBytes(CPicText* text, int version) {
    MovieDocument& d = *published.emplace_back(std::make_unique<MovieDocument>());
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    d.Put(layer, 0, new MovieTextPlacer(text));
    MovieSettings settings;
    settings.version = version;
    return BuildMovie(d, {scene}, settings);
  }
  fonttest::ManagedFonts fonts;
  std::vector<std::unique_ptr<MovieDocument>> published;
};

TEST_F(MovieTextTest, StaticTextWritesItsFontAndGlyphRecords) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Hi");
  const ParsedMovie movie = Publish(text.get());
  std::vector<int> codes;
  for (const SwfTag& t : movie.tags)
    codes.push_back(t.code);
  const SwfTag* font = Find(movie, 75);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(Find(movie, 73), nullptr);
  ASSERT_NE(Find(movie, 88), nullptr);
  const SwfTag* body = Find(movie, 11);
  ASSERT_NE(body, nullptr);
  // The font: id, flags (wide codes, no ANSI from player 6), language, name.
  EXPECT_EQ(font->body[2] & 0x50, 0);
  EXPECT_NE(font->body[2] & 0x04, 0);
  const size_t nameLength = font->body[4];
  const size_t countAt = 5 + nameLength;
  EXPECT_EQ(font->body[countAt] | font->body[countAt + 1] << 8, 2) << "H and i";
  const std::vector<MovieTextRecord> records = MovieTextRecords(*body);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].flags & 0x8C, 0x8Cu) << "font and colour stated";

  // The glyph of "H" has the face's outline on the tag's EM square.
  const size_t table = countAt + 2;
  const unsigned firstOffset = font->body[table] | font->body[table + 1] << 8 | font->body[table + 2] << 16 |
                               unsigned(font->body[table + 3]) << 24;
  const bool wide = font->body[2] & 0x08;
  const size_t glyphAt = table + (wide ? firstOffset : (font->body[table] | font->body[table + 1] << 8));
  const SRECT got = MovieTextGlyphExtent(font->body, glyphAt);
  CTextStyle em = text->styles[0];
  em.size = 20480;
  CGlyphBounds outline;
  outline.SetStyle(&em);
  SRECT want;
  ASSERT_TRUE(outline.GetBounds(u'H', &want));
  EXPECT_NEAR(got.xmin, want.xmin, 1);
  EXPECT_NEAR(got.xmax, want.xmax, 1);
  EXPECT_NEAR(got.ymin, want.ymin, 1);
  EXPECT_NEAR(got.ymax, want.ymax, 1);
}

TEST_F(MovieTextTest, GlyphRecordsFollowRunsColoursAndTheirLength) {
  // Two runs that differ only in colour: the second states its colour only.
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"ab");
  CTextStyle red = text->styles[size_t(text->glyphs[0].styleIndex)];
  red.color.all = 0xFFFF0000;
  text->styles.push_back(red);
  text->glyphs[1].styleIndex = int16_t(text->styles.size() - 1);
  text->InvalChars(0, 0xffff);
  text->Compose(false);
  const ParsedMovie movie = Publish(text.get());
  const SwfTag* body = Find(movie, 11);
  ASSERT_NE(body, nullptr);
  const std::vector<MovieTextRecord> records = MovieTextRecords(*body);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].flags, 0x84u);

  // 600 characters of one style on one line: 250, 250 and 100 glyphs, the
  // later records without x.
  std::unique_ptr<CPicText> longText = MakeText(CPicText::textStatic, std::u16string(600, u'i'));
  longText->styles[size_t(longText->glyphs[0].styleIndex)].size = 100;
  longText->frameRect = SRECT{0, 60000, 0, 1000};
  longText->InvalChars(0, 0xffff);
  longText->Compose(false);
  ASSERT_EQ(longText->nLines, 1);
  const ParsedMovie second = Publish(longText.get());
  const std::vector<MovieTextRecord> runs = MovieTextRecords(*Find(second, 11));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].glyphs, 250);
  EXPECT_EQ(runs[1].glyphs, 250);
  EXPECT_EQ(runs[2].glyphs, 100);
  EXPECT_EQ(runs[1].flags & 0x01, 0u);
  EXPECT_EQ(runs[2].flags & 0x01, 0u);
}

TEST_F(MovieTextTest, AlphaBoundsAndAntiAliasSettingsOfStaticText) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Hi");
  CTextStyle& style = text->styles[size_t(text->glyphs[0].styleIndex)];
  style.color.rgb.alpha = 0x80;
  style.antiAlias.mode = 1;
  SRECT outline;
  text->OutlineBounds(&outline);
  const ParsedMovie movie = Publish(text.get(), 8);
  const SwfTag* body = Find(movie, 33);
  ASSERT_NE(body, nullptr) << "semi-transparent text is DefineText2";
  SRECT bounds;
  MovieTextRecords(*body, &bounds);
  EXPECT_EQ((bounds.ymax - bounds.ymin) - (outline.ymax - outline.ymin), 60);
  EXPECT_EQ((bounds.xmax - bounds.xmin) - (outline.xmax - outline.xmin), 20);
  const SwfTag* csm = Find(movie, 74);
  ASSERT_NE(csm, nullptr);
  EXPECT_EQ(csm->body, (Bytes{body->body[0], body->body[1], 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Without anti-aliasing: 40 taller, no wider, no settings tag.
  style.antiAlias.mode = 0;
  const ParsedMovie plain = Publish(text.get(), 8);
  SRECT plainBounds;
  MovieTextRecords(*Find(plain, 33), &plainBounds);
  EXPECT_EQ((plainBounds.ymax - plainBounds.ymin) - (outline.ymax - outline.ymin), 40);
  EXPECT_EQ(plainBounds.xmax - plainBounds.xmin, outline.xmax - outline.xmin);
  EXPECT_EQ(Find(plain, 74), nullptr);

  // Without alpha in the player: DefineText after warning 2.
  RecordingTrace trace;
  const ParsedMovie old = Publish(text.get(), 2);
  EXPECT_NE(trace.output.find(u"Alpha Transparency"), std::u16string::npos);
  EXPECT_EQ(Find(old, 33), nullptr);
  EXPECT_NE(Find(old, 11), nullptr);
  EXPECT_NE(Find(old, 10), nullptr) << "DefineFont for player 2";
  EXPECT_NE(Find(old, 13), nullptr) << "DefineFontInfo for player 2";
}

TEST_F(MovieTextTest, FontsOfSpacesGenericNamesAndEmptyEditTexts) {
  // A static font with the space gains the no-break space.
  std::unique_ptr<CPicText> spaces = MakeText(CPicText::textStatic, u" x ");
  const ParsedMovie movie = Publish(spaces.get());
  const SwfTag* font = Find(movie, 75);
  ASSERT_NE(font, nullptr);
  const size_t countAt = 5 + font->body[4];
  EXPECT_EQ(font->body[countAt] | font->body[countAt + 1] << 8, 3) << "space, x and no-break space";

  // An empty dynamic text at 8: count 0, zones of the hint byte only, no name.
  std::unique_ptr<CPicText> empty = MakeText(CPicText::textDynamic, u"");
  empty->editFlags |= CPicText::kDeviceFonts;
  const ParsedMovie edit = Publish(empty.get(), 8);
  const SwfTag* font3 = Find(edit, 75);
  ASSERT_NE(font3, nullptr);
  const size_t at = 5 + font3->body[4];
  EXPECT_EQ(font3->body.size(), at + 2);
  EXPECT_EQ(font3->body[at] | font3->body[at + 1] << 8, 0);
  const SwfTag* zones = Find(edit, 73);
  ASSERT_NE(zones, nullptr);
  EXPECT_EQ(zones->body.size(), 3u);
  EXPECT_EQ(Find(edit, 88), nullptr);
}

TEST_F(MovieTextTest, AlignZonesCarryTheRenderersZonesOfEveryGlyph) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"nH ");
  const ParsedMovie movie = Publish(text.get(), 8);
  const SwfTag* zones = Find(movie, 73);
  ASSERT_NE(zones, nullptr);
  ASSERT_EQ(zones->body.size(), 3u + 4 * 10) << "id, thickness, ten bytes a glyph (the space brings a no-break space)";
  CTextStyle style = text->styles[size_t(text->glyphs[0].styleIndex)];
  VArovezu& renderer = VArovezu::GetInstance();
  renderer.SetStyle(&style);
  // Zones of cached fields are read without the detector: fit it to the
  // style here, whatever face an earlier test left it on.
  renderer.InitZones();
  auto word = [&](size_t at) {
    return unsigned(zones->body[at]) | unsigned(zones->body[at + 1]) << 8 | unsigned(zones->body[at + 2]) << 16 |
           unsigned(zones->body[at + 3]) << 24;
  };
  int withZones = 0;
  for (size_t g = 0; g < 4; ++g) {
    const size_t at = 3 + 10 * g;
    EXPECT_EQ(zones->body[at], 2);
    // The glyph's code is found among the three by its zones.
    bool matched = false;
    for (char16_t c : {u'n', u'H', u' ', u'\u00A0'}) {
      unsigned positions = 0, sizes = 0;
      const unsigned flags = renderer.GetZones(c, positions, sizes);
      if (positions == word(at + 1) && sizes == word(at + 5) && (flags & 0xFF) == zones->body[at + 9]) {
        matched = true;
        if (c == u'n') {
          EXPECT_NE(sizes & 0xFFFF, 0u) << "the stems of n";
        }
        if (c == u'H') {
          EXPECT_NEAR(ADFUnpackF32(sizes >> 16), renderer.ZoneDetector()->capHeight / 20480, 1e-3);
        }
      }
    }
    EXPECT_TRUE(matched) << g;
    withZones += zones->body[at + 9] == 3;
  }
  EXPECT_EQ(withZones, 2) << "the spaces have none";

  // The independent parser reads one record a glyph: two zones, and the
  // masks of the glyphs that have zones.
  const std::optional<std::string> read =
      RunIndependentReader(BuildMovieBytes(text.get(), 8), "alignzones.swf", KESTO_YASWFP_ZONES_SCRIPT);
  if (!read)
    return;
  EXPECT_NE(read->find("font 1 "), std::string::npos) << *read;
  EXPECT_NE(read->find("\n110 2 1 1\n"), std::string::npos) << *read;
  EXPECT_NE(read->find("\n72 2 1 1\n"), std::string::npos) << *read;
  EXPECT_NE(read->find("\n32 2 0 0\n"), std::string::npos) << *read;
  EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
}

// The zones written for a text are those of its font alone: bitmap texts of
// the same face exported before it (set at a pixel size, upright or in a
// column) change nothing. A bold text goes first each time, so that the zone
// detector has to fit the plain face again from the bitmap text's style.
// The publish cache is emptied before each export, so that each font is
// encoded anew.
TEST_F(MovieTextTest, AlignZonesDoNotDependOnTheTextsExportedBefore) {
  auto zonesOf = [&](CPicText* t) {
    SwfTagCache::Terminate();
    const ParsedMovie movie = Publish(t, 8);
    const SwfTag* zones = Find(movie, 73);
    return zones ? zones->body : Bytes{};
  };
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"nH ");
  const Bytes alone = zonesOf(text.get());
  ASSERT_EQ(alone.size(), 3u + 4 * 10);
  struct Case {
    const char* what;
    int orientation;
    int rotation;
    int size;
  };
  for (const Case& c : {Case{"a column turned sideways", 1, 1, 330}, Case{"an upright column", 1, 0, 330},
                        Case{"a line", 0, 0, 330}, Case{"a line below four pixels", 0, 0, 60}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CPicText> bold = MakeText(CPicText::textStatic, u"nH");
    for (CTextStyle& style : bold->styles)
      style.bold = 1;
    bold->InvalChars(0, 0xffff);
    bold->Compose(false);
    ASSERT_FALSE(zonesOf(bold.get()).empty());
    std::unique_ptr<CPicText> bitmap = MakeText(CPicText::textStatic, u"AbCdEfGhnH");
    for (CTextStyle& style : bitmap->styles) {
      style.orientation = c.orientation;
      style.rotation = c.rotation;
      style.ideographic = 0;
      style.aliasText = 1;
      style.size = c.size;
    }
    bitmap->InvalChars(0, 0xffff);
    bitmap->Compose(false);
    ASSERT_TRUE(bitmap->IsSmallText());
    ASSERT_FALSE(zonesOf(bitmap.get()).empty());
    std::unique_ptr<CPicText> again = MakeText(CPicText::textStatic, u"nH ");
    EXPECT_EQ(zonesOf(again.get()), alone);
  }
  SwfTagCache::Terminate();
}

TEST_F(MovieTextTest, DynamicTextIsAnEditTextWithItsFlags) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textDynamic, u"");
  const ParsedMovie movie = Publish(text.get());
  const SwfTag* edit = Find(movie, 37);
  ASSERT_NE(edit, nullptr);
  // id, a RECT, then the flag word low byte first.
  const int rectBits = edit->body[2] >> 3;
  const size_t at = 2 + (5 + 4 * rectBits + 7) / 8;
  const unsigned flags = edit->body[at] | edit->body[at + 1] << 8;
  EXPECT_EQ(flags & 0x0001, 1u) << "HasFont";
  EXPECT_NE(flags & 0x0004, 0u) << "HasTextColor";
  EXPECT_NE(flags & 0x2000, 0u) << "HasLayout";
  EXPECT_EQ(flags & 0x0080, 0u) << "no HasText";
  EXPECT_EQ(flags & 0x0002, 0u) << "no HasMaxLength";

  std::unique_ptr<CPicText> input = MakeText(CPicText::textInput, u"x");
  input->editFlags |= CPicText::kNotSelectable;
  const ParsedMovie second = Publish(input.get());
  const SwfTag* field = Find(second, 37);
  ASSERT_NE(field, nullptr);
  const int bits = field->body[2] >> 3;
  const size_t pos = 2 + (5 + 4 * bits + 7) / 8;
  EXPECT_EQ((field->body[pos] | field->body[pos + 1] << 8) & 0x1000, 0) << "input is never NoSelect";
}

TEST_F(MovieTextTest, TypedMarkupStaysTextInTheHtmlForm) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textDynamic, u"<b>&\"x");
  CString html;
  bool subSuper = true;
  text->GetHtmlText(html, false, false, true, false, false, subSuper);
  const std::string out = html.ToUtf8();
  EXPECT_NE(out.find("&lt;b&gt;&amp;&quot;x"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("<p align=\"left\">", 0), 0u) << out;
  EXPECT_FALSE(subSuper);
  CString plain;
  text->GetText(plain, false, 0);
  EXPECT_EQ(plain, CString(u"<b>&\"x"));
}

TEST_F(MovieTextTest, WideOffsetsForManyCodes) {
  // More than 255 codes: 32-bit offsets from the start; 255 codes of small
  // shapes at player 7 keep 16-bit offsets.
  struct Case {
    int version;
    int codes;
    int tag;
    bool wide;
  };
  for (const Case& c : {Case{10, 300, 75, true}, Case{7, 255, 48, false}}) {
    SCOPED_TRACE(c.version);
    std::u16string ideographs;
    for (int i = 0; i < c.codes; ++i)
      ideographs.push_back(static_cast<char16_t>(0x9F00 + i));
    std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, ideographs);
    for (CTextStyle& style : text->styles)
      ASSERT_TRUE(style.StyleSetFont(u"DroidSansFallback") || style.StyleSetFont(u"Droid Sans Fallback"));
    text->frameRect = SRECT{0, 400000, 0, 1000};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    const ParsedMovie movie = Publish(text.get(), c.version);
    const SwfTag* font = Find(movie, c.tag);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ((font->body[2] & 0x08) != 0, c.wide);
    const size_t countAt = 5 + font->body[4];
    const unsigned count = font->body[countAt] | font->body[countAt + 1] << 8;
    EXPECT_EQ(count, unsigned(c.codes));
    // The offsets rise, the last one (the code table) inside the tag.
    const size_t table = countAt + 2;
    const size_t entry = c.wide ? 4 : 2;
    auto offset = [&](size_t i) {
      const uint8_t* p = &font->body[table + entry * i];
      return c.wide ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                    : uint32_t(p[0]) | uint32_t(p[1]) << 8;
    };
    EXPECT_EQ(offset(0), entry * (count + 1));
    for (size_t i = 0; i < count; ++i)
      ASSERT_LT(offset(i), offset(i + 1));
    EXPECT_LT(table + offset(count), font->body.size());
  }
}

TEST_F(MovieTextTest, ADefineFont2PastItsOffsetRangeIsRewrittenWide) {
  // Fewer than 256 codes whose outlines pass 65,535 bytes: the tag starts
  // with 16-bit offsets and is written again with 32-bit ones. The largest
  // outlines are picked from a wide font of many ideographs.
  auto publishFont = [&](const std::u16string& codes, SwfTag& out) {
    std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, codes);
    for (CTextStyle& style : text->styles)
      ASSERT_TRUE(style.StyleSetFont(u"DroidSansFallback") || style.StyleSetFont(u"Droid Sans Fallback"));
    text->frameRect = SRECT{0, 4000000, 0, 1000};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    const ParsedMovie movie = Publish(text.get(), 7);
    const SwfTag* font = Find(movie, 48);
    ASSERT_NE(font, nullptr);
    out = *font;
  };
  struct Layout {
    size_t table;
    unsigned count;
    bool wide;
  };
  auto layout = [](const SwfTag& font) {
    const size_t countAt = 5 + font.body[4];
    return Layout{countAt + 2, unsigned(font.body[countAt] | font.body[countAt + 1] << 8),
                  (font.body[2] & 0x08) != 0};
  };
  auto offset = [](const SwfTag& font, const Layout& l, size_t i) {
    const uint8_t* p = &font.body[l.table + (l.wide ? 4 : 2) * i];
    return l.wide ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[0]) | uint32_t(p[1]) << 8;
  };
  std::u16string pool;
  for (char16_t c = 0x9000; c < 0x9FA0; ++c)
    pool.push_back(c);
  SwfTag all;
  ASSERT_NO_FATAL_FAILURE(publishFont(pool, all));
  const Layout allLayout = layout(all);
  ASSERT_TRUE(allLayout.wide);
  ASSERT_EQ(allLayout.count, pool.size());
  // The codes of the tag are in glyph order behind the offsets.
  const size_t codesAt = allLayout.table + offset(all, allLayout, allLayout.count);
  std::vector<std::pair<uint32_t, char16_t>> sizes;
  for (size_t i = 0; i < allLayout.count; ++i)
    sizes.push_back({offset(all, allLayout, i + 1) - offset(all, allLayout, i),
                     char16_t(all.body[codesAt + 2 * i] | all.body[codesAt + 2 * i + 1] << 8)});
  std::sort(sizes.rbegin(), sizes.rend());
  std::u16string heavy;
  uint32_t total = 0;
  for (size_t i = 0; i < 255 && total <= 66000; ++i) {
    heavy.push_back(sizes[i].second);
    total += sizes[i].first;
  }
  ASSERT_GT(total, 66000u) << "the fixture font has no outlines large enough";
  SCOPED_TRACE(heavy.size());
  SwfTag font;
  ASSERT_NO_FATAL_FAILURE(publishFont(heavy, font));
  const Layout l = layout(font);
  EXPECT_TRUE(l.wide);
  ASSERT_EQ(l.count, heavy.size());
  EXPECT_EQ(offset(font, l, 0), 4 * (l.count + 1));
  for (size_t i = 0; i < l.count; ++i)
    ASSERT_LT(offset(font, l, i), offset(font, l, i + 1));
  EXPECT_GT(offset(font, l, l.count), 65535u);
  EXPECT_LT(l.table + offset(font, l, l.count), font.body.size());
}

TEST_F(MovieTextTest, SizeReportEntriesOfTextsAndFonts) {
  // One text entry per text character under its page's name, counting its
  // tags through its CSMTextSettings tag (a vertical text's two texts and
  // their clip too); one font entry per export font with its characters (no
  // control codes) and the bytes of its tags.
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Hi\rHo");
  for (CTextStyle& style : text->styles)
    style.bold = 1;
  std::unique_ptr<CPicText> field = MakeText(CPicText::textDynamic, u"ab");
  std::unique_ptr<CPicText> column = MakeColumn(u"AB");
  SizeReport::TurnOn(u"movie");
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {1});
  // Texts placed on the stage of the scene itself.
  d.Put(layer, 0, text.release());
  d.Put(layer, 0, field.release());
  d.Put(layer, 0, column.release());
  const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {10, 2, true}));
  std::vector<SizeReportEntry> texts = SizeReport::List(SizeReportEntry::kRecText);
  std::vector<SizeReportEntry> fonts = SizeReport::List(SizeReportEntry::kRecFont);
  SizeReport::TurnOff();
  // The bytes of each text character: its tags (all with long headers)
  // from its first text tag through its settings tag.
  std::vector<size_t> tagSizes;
  size_t running = 0;
  int settings = 0;
  for (const SwfTag& t : movie.tags) {
    if (t.code == 11 || t.code == 37 || t.code == 39)
      running += t.body.size() + 6;
    if (t.code == 74) {
      ++settings;
      tagSizes.push_back(running + t.body.size() + 6);
      running = 0;
    }
  }
  EXPECT_EQ(settings, 3) << "each text is anti-aliased";
  ASSERT_EQ(texts.size(), 3u);
  ASSERT_EQ(tagSizes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].m_name, CString(u"Scene 1"));
    EXPECT_EQ(size_t(texts[i].m_bytes), tagSizes[i]);
  }
  const SwfTag* boldTag = nullptr;
  for (const SwfTag& t : movie.tags)
    if (t.code == 75 && (t.body[2] & 0x01))
      boldTag = &t;
  ASSERT_NE(boldTag, nullptr);
  const SizeReportEntry* bold = nullptr;
  for (const SizeReportEntry& e : fonts)
    if (e.m_name.Find(u" Bold") >= 0)
      bold = &e;
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->m_detail, CString(u"Hio")) << "the codes in glyph order, the line break left out";
  EXPECT_GE(size_t(bold->m_bytes), boldTag->body.size() + 6) << "the font tag and its companions";
}

TEST_F(MovieTextTest, DefineFont4CarriesCompactFontDataOrSaysTheFontIsNotCompatible) {
  struct Case {
    const char16_t* font;
    bool compact;
  };
  for (const Case& c : {Case{u"Nimbus Sans", true}, Case{u"DejaVu Sans", false}}) {
    SCOPED_TRACE(revozodod::utility::UTF16to8(c.font));
    SwfTagCache::Terminate();
    std::vector<std::vector<uint8_t>> bodies;
    for (int run = 0; run < 2; ++run) {
      MovieDocument d;
      CMovieContext cx(&d.doc);
      cx.swfVersion = 10;
      CSMemFile memory;
      ScriptRecorder r;
      r.Attach(&memory);
      r.version = 10;
      cx.recorder = &r;
      if (run == 1)
        cx.swfBuilder->NextId();  // the copy from the cache gets another id
      CTextStyle style;
      ASSERT_TRUE(style.StyleSetFont(c.font));
      style.size = 240;
      MFont font(style);
      font.m_isDefineFont4 = true;
      font.AddGlyphs(u"Hi ");
      RecordingTrace trace;
      cx.DefineFont4(&font);
      r.Flush();
      const std::vector<SwfTag> tags = ParseTags(memory.GetBuffer(), size_t(memory.GetLength()));
      if (!c.compact) {
        EXPECT_TRUE(tags.empty());
        EXPECT_EQ(font.m_id, -1);
        EXPECT_NE(trace.output.find(u"is not compatible with Veldspar text"), std::u16string::npos);
        break;
      }
      ASSERT_EQ(tags.size(), 1u);
      ASSERT_EQ(tags[0].code, 91);
      const std::vector<uint8_t>& b = tags[0].body;
      EXPECT_EQ(b[0] | b[1] << 8, font.m_id);
      EXPECT_EQ(b[2], 0x04) << "has font data, neither bold nor italic";
      const size_t nameEnd = size_t(std::find(b.begin() + 3, b.end(), 0) - b.begin());
      ASSERT_LT(nameEnd, b.size());
      EXPECT_EQ(std::string(b.begin() + 3, b.begin() + long(nameEnd)), "Nimbus Sans");
      const std::vector<uint8_t> data(b.begin() + long(nameEnd) + 1, b.end());
      // An OpenType file of CFF outlines, read back by FreeType: the three
      // characters and the no-break space that comes with the space.
      FT_Library library = nullptr;
      ASSERT_EQ(FT_Init_FreeType(&library), 0);
      FT_Face face = nullptr;
      ASSERT_EQ(FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face), 0);
      EXPECT_STREQ(FT_Get_Font_Format(face), "CFF");
      for (char32_t ch : {U'H', U'i', U' ', U'\u00A0'})
        EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << uint32_t(ch);
      EXPECT_EQ(FT_Get_Char_Index(face, U'Q'), 0u) << "only the font's characters";
      FT_Done_Face(face);
      FT_Done_FreeType(library);
      bodies.push_back(b);
      EXPECT_EQ(font.m_tagSize, int(b.size() + 6));
    }
    if (c.compact) {
      ASSERT_EQ(bodies.size(), 2u);
      EXPECT_EQ((bodies[1][0] | bodies[1][1] << 8), (bodies[0][0] | bodies[0][1] << 8) + 1);
      EXPECT_TRUE(std::equal(bodies[0].begin() + 2, bodies[0].end(), bodies[1].begin() + 2, bodies[1].end()))
          << "the second font copied from the publish cache with its new id";
    }
  }
  // A font without codes: the flags say there is no font data.
  MovieDocument d;
  CMovieContext cx(&d.doc);
  cx.swfVersion = 10;
  CSMemFile memory;
  ScriptRecorder r;
  r.Attach(&memory);
  cx.recorder = &r;
  CTextStyle style;
  ASSERT_TRUE(style.StyleSetFont(u"DejaVu Sans"));
  style.bold = 1;
  MFont empty(style);
  empty.m_isDefineFont4 = true;
  cx.DefineFont4(&empty);
  r.Flush();
  const std::vector<SwfTag> tags = ParseTags(memory.GetBuffer(), size_t(memory.GetLength()));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].body[2] & 0x04, 0);
  EXPECT_EQ(tags[0].body.back(), 0) << "the name ends the tag";
  SwfTagCache::Terminate();
}

TEST_F(MovieTextTest, FontLibraryItemsBringTheirCharactersAndLinkage) {
  // The codes of a font tag's code table (16-bit codes).
  auto fontCodes = [](const SwfTag& font) {
    const size_t countAt = 5 + font.body[4];
    const unsigned count = font.body[countAt] | font.body[countAt + 1] << 8;
    const size_t table = countAt + 2;
    const bool wide = font.body[2] & 0x08;
    auto offset = [&](size_t i) {
      const uint8_t* p = &font.body[table + (wide ? 4 : 2) * i];
      return wide ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[0]) | uint32_t(p[1]) << 8;
    };
    std::u16string codes;
    const size_t at = table + offset(count);
    for (size_t i = 0; i < count; ++i)
      codes.push_back(char16_t(font.body[at + 2 * i] | font.body[at + 2 * i + 1] << 8));
    return codes;
  };
  SwfTagCache::Terminate();
  {
    // An item exported in the first frame is written without any text: its
    // included characters, or, when it names neither ranges nor characters,
    // the face's 8-bit codes (printable ASCII and Latin-1, no control
    // codes). Not exported, it has nothing to embed and no tag.
    struct Case {
      const char16_t* characters;
      const char16_t* codes;  // null: the face's 8-bit codes
    };
    for (const Case& c : {Case{u"ZYX", u"XYZ"}, Case{u"", nullptr}}) {
      SCOPED_TRACE(revozodod::utility::UTF16to8(c.characters));
      MovieDocument d;
      CDocumentPage* scene = d.AddScene(u"Scene 1");
      d.AddLayer(scene, {1});
      auto* item = new CFontElem;
      item->CreateQuietly(&d.doc);
      item->SetLabel(u"Titles", false);
      CTextStyle style;
      ASSERT_TRUE(style.StyleSetFont(u"Nimbus Sans"));
      style.size = 240;
      item->SetTextStyle(style);
      item->ApplyEmbeddedInfoToFontSymbol(u"", c.characters);
      item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
      item->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
      item->GetLinkageProps()->SetIdentifier(u"Titles");
      const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {10, 2}));
      const SwfTag* font = Find(movie, 75);
      ASSERT_NE(font, nullptr) << "a DefineFont3 of its own";
      const std::u16string codes = fontCodes(*font);
      if (c.codes) {
        EXPECT_EQ(codes, c.codes);
      } else {
        EXPECT_GT(codes.size(), 180u);
        EXPECT_LE(codes.size(), 256u);
        for (char16_t code : std::u16string(u"AZaz09 !~\u00A0\u00E9\u00FF"))
          EXPECT_NE(codes.find(code), std::u16string::npos) << int(code);
        for (char16_t code : codes) {
          EXPECT_GE(code, 32) << "no control codes";
          EXPECT_LE(code, 255);
        }
      }
      EXPECT_TRUE(font->body[2] & 0x80) << "an exported font has its layout block";
      const SwfTag* exported = Find(movie, 56);
      ASSERT_NE(exported, nullptr) << "the item's export name";
      EXPECT_EQ(exported->body[2] | exported->body[3] << 8, font->body[0] | font->body[1] << 8);

      item->GetLinkageProps()->SetLinkageType(CLinkageProps::kNoLinkage);
      EXPECT_EQ(Find(Parse(BuildMovie(d, {scene}, {10, 2})), 75), nullptr);
    }
  }
  {
    // A text in the font of an item also embeds the item's characters.
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Hi");
    auto* item = new CFontElem;
    item->CreateQuietly(&d.doc);
    item->SetLabel(u"Body", false);
    item->SetTextStyle(text->styles[0]);
    item->ApplyEmbeddedInfoToFontSymbol(u"", u"Q");
    d.Put(layer, 0, new MovieTextPlacer(text.get()));
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {10, 2}));
    const SwfTag* font = Find(movie, 75);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fontCodes(*font), u"HQi");
  }
  {
    // A compact-format item the player cannot take as DefineFont4: its
    // DefineFont3 has the EM square of DefineFont3.
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.AddLayer(scene, {1});
    auto* item = new CFontElem;
    item->CreateQuietly(&d.doc);
    item->SetLabel(u"Rich", false);
    CTextStyle style;
    ASSERT_TRUE(style.StyleSetFont(u"Nimbus Sans"));
    item->SetTextStyle(style);
    item->SetDefineFont4Symbol(true);
    item->ApplyEmbeddedInfoToFontSymbol(u"", u"H");
    item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    item->GetLinkageProps()->SetExportType(CLinkageProps::kExportInFirstFrame);
    item->GetLinkageProps()->SetIdentifier(u"Rich");
    int em = 0;
    const ParsedMovie movie = Parse(BuildMovie(d, {scene}, {10, 2}, {}, [&](CMovieContext& cx) {
      for (MFont* f = cx.fonts; f; f = f->m_next)
        if (f->m_isDefineFont4)
          em = f->EmSquare();
    }));
    ASSERT_NE(Find(movie, 75), nullptr);
    EXPECT_EQ(Find(movie, 91), nullptr);
    EXPECT_EQ(em, 20480);
  }
  {
    // Compact-format items exported for scripts register their classes when
    // the main timeline's class is made: in its constructor with the class
    // export frame 1, else in that frame's script. Classic ones do not.
    for (int exportFrame : {0, 2}) {
      SCOPED_TRACE(exportFrame);
      MovieDocument d;
      CDocumentPage* scene = d.AddScene(u"Scene 1");
      d.AddLayer(scene, {3});
      for (const char16_t* name : {u"Heading", u"Body", u"Plain"}) {
        auto* item = new CFontElem;
        item->CreateQuietly(&d.doc);
        item->SetLabel(name, false);
        CTextStyle style;
        ASSERT_TRUE(style.StyleSetFont(name == std::u16string(u"Body") ? u"DejaVu Serif" : u"Nimbus Sans"));
        item->SetTextStyle(style);
        item->SetDefineFont4Symbol(name != std::u16string(u"Plain"));
        item->ApplyEmbeddedInfoToFontSymbol(u"", u"H");
        CLinkageProps* linkage = item->GetLinkageProps();
        linkage->SetLinkageType(CLinkageProps::kExported);
        linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
        linkage->SetClassname(CString(u"fonts.") + name);
      }
      std::string constructor, frameScript;
      BuildMovie(
          d, {scene}, {10, 3}, [&](CMovieContext& cx) { cx.as3ClassExportFrame = exportFrame; },
          [&](CMovieContext& cx) {
            constructor = cx.frameScriptMap->m_constructorScript.ToUtf8();
            for (const auto& array : cx.frameScriptMap->m_frameScriptArrays)
              for (const auto& script : array->m_scripts)
                if (script->m_generated)
                  frameScript += std::to_string(array->m_frameIndex) + ":" + script->m_script.ToUtf8();
          });
      const std::string font = playerclasses::Runtime(u"text.Font").ToUtf8();
      // Library order is newest first.
      const std::string want = "import " + font + ";\n" + "import fonts.Body;\n" + font +
                               ".registerFont(fonts.Body);\n" + "import fonts.Heading;\n" + font +
                               ".registerFont(fonts.Heading);\n";
      EXPECT_EQ(exportFrame == 0 ? constructor : frameScript, exportFrame == 0 ? want : "2:" + want);
      EXPECT_EQ(constructor.find("Plain"), std::string::npos);
    }
  }
  // A compact-format item gets a DefineFont4 font of its own.
  MovieDocument d;
  CMovieContext cx(&d.doc);
  cx.swfVersion = 10;
  auto* item = new CFontElem;
  item->CreateQuietly(&d.doc);
  CTextStyle style;
  ASSERT_TRUE(style.StyleSetFont(u"Nimbus Sans"));
  item->SetTextStyle(style);
  item->SetDefineFont4Symbol(true);
  item->ApplyEmbeddedInfoToFontSymbol(u"", u"ab");
  MFont* df4 = cx.FindMFontSymbol(item);
  ASSERT_NE(df4, nullptr);
  EXPECT_TRUE(df4->m_isDefineFont4);
  EXPECT_EQ(df4->EmSquare(), 1024);
  EXPECT_EQ(df4->m_codes, (std::vector<uint16_t>{'a', 'b'}));
  EXPECT_EQ(cx.FindMFontSymbol(item), df4);
  EXPECT_EQ(df4->m_codes.size(), 2u) << "the characters are added once";
  item->SetDefineFont4Symbol(false);
  MFont* classic = cx.FindMFontSymbol(item);
  EXPECT_NE(classic, df4);
  EXPECT_EQ(classic->EmSquare(), 20480);
  EXPECT_TRUE(classic->m_pairs.empty());

  // Supplementary characters go into a compact-format item's font as
  // surrogate pairs, only those the face has: a range of DejaVu Serif's
  // mathematical italic capitals (U+1D455 is a hole of the block, and the
  // face lacks the bold ones before them), and "9999", whose supplementary
  // part (U+20000 to U+2A6D6) the face has none of. Another font takes none.
  const CString table = UniGlyphEmbedManager::TablePath();
  ASSERT_FALSE(table.IsEmpty());
  {
    std::ofstream out(table.ToUtf8(), std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\"?><fontEmbeddingTable>"
           "<glyphRange name=\"Italic \" id=\"77\"><range min=\"0x1D400\" max=\"0x1D467\"/></glyphRange>"
        << std::string(UniGlyphEmbedManager::BuiltInTable()).substr(
               std::string(UniGlyphEmbedManager::BuiltInTable()).find("<glyphRange"));
  }
  UniGlyphEmbedManager::DeleteInstance();
  CTextStyle serif;
  ASSERT_TRUE(serif.StyleSetFont(u"DejaVu Serif"));
  struct Case {
    const char16_t* ranges;
    bool compact;
    size_t pairs;
  };
  for (const Case& c : {Case{u"77", true, 51}, Case{u"77", false, 0}, Case{u"9999", true, 0}}) {
    SCOPED_TRACE(revozodod::utility::UTF16to8(c.ranges) + (c.compact ? " compact" : ""));
    auto* ranged = new CFontElem;
    ranged->CreateQuietly(&d.doc);
    ranged->SetTextStyle(serif);
    ranged->SetDefineFont4Symbol(c.compact);
    ranged->ApplyEmbeddedInfoToFontSymbol(c.ranges, u"");
    CMovieContext fresh(&d.doc);
    fresh.swfVersion = 10;
    MFont* font = fresh.FindMFontSymbol(ranged);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_pairs.size(), c.pairs);
    if (c.pairs > 0) {
      EXPECT_EQ(font->m_pairs.begin()->first, 0xD835DC34u) << "U+1D434";
      EXPECT_EQ(font->m_pairs.rbegin()->first, 0xD835DC67u) << "U+1D467";
      EXPECT_EQ(font->m_pairs.count(0xD835DC55u), 0u) << "U+1D455";
    }
    EXPECT_LE(font->m_codes.size(), size_t(MFont::kMaxCodes));
  }
  std::filesystem::remove(table.ToUtf8());
  UniGlyphEmbedManager::DeleteInstance();
}

TEST_F(MovieTextTest, FlagsOfOlderPlayersAndGenericFonts) {
  // Player 6: no ANSI or Shift-JIS; player 5: ANSI; player 7 small text.
  struct Case {
    int version;
    bool alias;
    int mask;
    int want;
  };
  for (const Case& c : {Case{6, false, 0x50, 0}, Case{5, false, 0x50, 0x10}, Case{7, true, 0x20, 0x20},
                        Case{6, true, 0x20, 0}}) {
    SCOPED_TRACE(c.version);
    std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Ab");
    for (CTextStyle& style : text->styles)
      style.aliasText = c.alias ? 1 : 0;
    const ParsedMovie movie = Publish(text.get(), c.version);
    const SwfTag* font = Find(movie, 48);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->body[2] & c.mask, c.want);
  }

  // "_sans" is a device font: it embeds nothing and asks for no embedding.
  std::unique_ptr<CPicText> generic = MakeText(CPicText::textInput, u"abc");
  for (CTextStyle& style : generic->styles)
    style.StyleSetFont(u"_sans");
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {1}), 0, new MovieTextPlacer(generic.get()));
  bool warned = true;
  const ParsedMovie movie =
      Parse(BuildMovie(d, {scene}, {}, {}, [&](CMovieContext& cx) { warned = cx.needToEmbedWarning; }));
  EXPECT_FALSE(warned);
  const SwfTag* font = Find(movie, 75);
  ASSERT_NE(font, nullptr);
  const size_t countAt = 5 + font->body[4];
  EXPECT_EQ(font->body[countAt] | font->body[countAt + 1] << 8, 0);
}

// An input text whose font is not embedded ends the build with one Output
// line asking for embedding (the panel raised), unless the warning was
// switched off; a device font asks for none.
TEST_F(MovieTextTest, ANotEmbeddedFontOfAnInputTextEndsTheBuildWithItsOutputLine) {
  const std::string line =
      "Fonts should be embedded for any text that may be edited at runtime, other than text with the \"Use Device "
      "Fonts\" setting. Use the Text > Font Embedding command to embed fonts.";
  struct Case {
    const char* name;
    const char16_t* font;
    const char16_t* off;
    bool warns;
  };
  const Case cases[] = {
      {"embedding wanted", u"Nimbus Sans", nullptr, true},
      {"the warning switched off", u"Nimbus Sans", u"TRUE", false},
      {"the warning left on", u"Nimbus Sans", u"false", true},
      {"a device font", u"_sans", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"Font Embedding Warning",
                                                    c.off ? c.off : u"FALSE");
    std::unique_ptr<CPicText> text = MakeText(CPicText::textInput, u"abc");
    for (CTextStyle& style : text->styles)
      ASSERT_TRUE(style.StyleSetFont(c.font));
    RecordingTrace trace;
    Publish(text.get());
    const std::vector<std::string> lines = trace.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), c.warns ? 1 : 0);
    EXPECT_EQ(trace.raised > 0, c.warns);
  }
  kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"Font Embedding Warning", u"FALSE");
}

TEST_F(MovieTextTest, StaticEditTextBoundsAndVerticalTextClips) {
  // Selectable static text: a read-only field widened by width/16 + 40 and
  // heightened by height/16 + 40.
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Pick");
  text->editFlags |= CPicText::kSelectableStatic;
  SRECT extent;
  text->GetExtent(&extent);
  const ParsedMovie movie = Publish(text.get());
  const SwfTag* edit = Find(movie, 37);
  ASSERT_NE(edit, nullptr);
  MovieTextBitReader r(edit->body, 2);
  const SRECT b = r.Rect();
  const int w = extent.xmax - extent.xmin, h = extent.ymax - extent.ymin;
  EXPECT_EQ(b.xmax, extent.xmax + w / 16 + 40);
  EXPECT_EQ(b.ymax - extent.ymax, h / 16 + 40 + std::max<int>(0, text->styles[0].lineSpacing));
  const unsigned flags = r.Byte() | r.Byte() << 8;
  EXPECT_NE(flags & 0x0008, 0u) << "read-only";
  EXPECT_NE(flags & 0x0020, 0u) << "multiline";
  EXPECT_EQ(flags & 0x1000, 0u) << "selectable";
  EXPECT_NE(flags & 0x0100, 0u) << "outlines";

  // A vertical text without rotated runs: a clip of two texts.
  std::unique_ptr<CPicText> column = MakeColumn(u"AB");
  const ParsedMovie vertical = Publish(column.get());
  int texts = 0;
  for (const SwfTag& t : vertical.tags)
    texts += t.code == 11;
  EXPECT_EQ(texts, 2);
  const SwfTag* sprite = Find(vertical, 39);
  ASSERT_NE(sprite, nullptr);
  const std::vector<SwfTag> inside = ParseTags(sprite->body.data() + 4, sprite->body.size() - 4);
  int placements = 0;
  for (const SwfTag& t : inside)
    placements += t.code == 26;
  EXPECT_EQ(placements, 2);
}

// Upright in a vertical text, a character's glyph is written for vertical
// writing (hanging from the middle of the top of its cell) and its record
// stands at that point: the glyph lands in its cell of the column, across
// the column's middle and below the column's top.
TEST_F(MovieTextTest, AVerticalTextsUprightGlyphLandsInItsCell) {
  std::unique_ptr<CPicText> column = MakeColumn(u"\u7E26");
  ASSERT_GE(column->nLines, 1);
  const CTextLine line = column->lines[0];
  const int size = column->StyleOf(0).size;
  const ParsedMovie movie = Publish(column.get());
  const SwfTag* font = Find(movie, 75);
  ASSERT_NE(font, nullptr);
  const size_t countAt = 5 + font->body[4];
  ASSERT_EQ(font->body[countAt] | font->body[countAt + 1] << 8, 1);
  const size_t table = countAt + 2;
  const bool wide = font->body[2] & 0x08;
  const unsigned first = wide ? (font->body[table] | font->body[table + 1] << 8 | font->body[table + 2] << 16 |
                                 unsigned(font->body[table + 3]) << 24)
                              : unsigned(font->body[table] | font->body[table + 1] << 8);
  const SRECT glyph = MovieTextGlyphExtent(font->body, table + first);
  const SwfTag* upright = Find(movie, 11);
  ASSERT_NE(upright, nullptr);
  const std::vector<MovieTextRecord> records = MovieTextRecords(*upright);
  ASSERT_FALSE(records.empty());
  // (A position not stated is the pen's first, 0.)
  ASSERT_NE(records[0].flags & 0x08, 0u) << "font and size stated";
  ASSERT_EQ(records[0].size, size);
  // The glyph's ink in the text's space (the ends of its edges): its shape
  // is on an EM square of 20480 units.
  const auto at = [&](int units) { return int(int64_t(units) * size / 20480); };
  const int left = records[0].x + at(glyph.xmin), right = records[0].x + at(glyph.xmax);
  const int top = records[0].y + at(glyph.ymin), bottom = records[0].y + at(glyph.ymax);
  const int middle = line.x - column->frameRect.xmin, columnTop = line.y - column->frameRect.ymin;
  EXPECT_LT(std::abs((left + right) / 2 - middle), size / 10) << "across the column's middle";
  EXPECT_GE(top, columnTop) << "below the column's top";
  EXPECT_LE(bottom, columnTop + column->glyphs[0].dy) << "within its cell, " << top << " to " << bottom;
}

TEST_F(MovieTextTest, EditTextSettingsRangesAndFontNames) {
  // A one-line left-aligned dynamic text is grid-fitted to pixels.
  std::unique_ptr<CPicText> text = MakeText(CPicText::textDynamic, u"42");
  text->uniGlyphRanges = u"3";  // numerals and the full stop
  const ParsedMovie movie = Publish(text.get());
  const SwfTag* csm = Find(movie, 74);
  ASSERT_NE(csm, nullptr);
  EXPECT_EQ(csm->body[2], 0x48);
  const SwfTag* font = Find(movie, 75);
  ASSERT_NE(font, nullptr);
  const size_t countAt = 5 + font->body[4];
  EXPECT_EQ(font->body[countAt] | font->body[countAt + 1] << 8, 11) << "0-9 and the full stop";
  EXPECT_NE(font->body[2] & 0x80, 0) << "layout for edit text";

  // "All" on a font that is not compact font data stops at U+FFFC.
  std::unique_ptr<CPicText> all = MakeText(CPicText::textDynamic, u"a");
  all->uniGlyphRanges = u"9999";
  const ParsedMovie every = Publish(all.get());
  const SwfTag* allFont = Find(every, 75);
  ASSERT_NE(allFont, nullptr);
  const size_t allCount = 5 + allFont->body[4];
  const unsigned codes = allFont->body[allCount] | allFont->body[allCount + 1] << 8;
  EXPECT_GT(codes, 300u) << "the face's Latin, Greek and Cyrillic";
  ASSERT_NE(allFont->body[2] & 0x08, 0);
  const size_t allTable = allCount + 2;
  const uint8_t* last = &allFont->body[allTable + 4 * codes];
  const size_t codeTable = allTable + (uint32_t(last[0]) | uint32_t(last[1]) << 8 | uint32_t(last[2]) << 16);
  const unsigned highest = allFont->body[codeTable + 2 * (codes - 1)] | allFont->body[codeTable + 2 * codes - 1] << 8;
  EXPECT_LE(highest, 0xFFFCu);

  // Without font names in the preferences, no DefineFontName.
  kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"IncludeDefineFontName", 0);
  const ParsedMovie unnamed = Publish(text.get());
  kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"IncludeDefineFontName", 1);
  EXPECT_EQ(Find(unnamed, 88), nullptr);
  EXPECT_NE(Find(unnamed, 75), nullptr);

  // A dynamic text on device fonts: one font, without codes.
  std::unique_ptr<CPicText> device = MakeText(CPicText::textDynamic, u"dev");
  device->editFlags |= CPicText::kDeviceFonts;
  const ParsedMovie onDevice = Publish(device.get());
  int fonts3 = 0;
  for (const SwfTag& t : onDevice.tags)
    fonts3 += t.code == 75;
  EXPECT_EQ(fonts3, 1);
}

TEST_F(MovieTextTest, ATextIndexingPastItsTablesIsLeftOut) {
  std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"ab");
  text->glyphs[1].styleIndex = 99;
  const ParsedMovie movie = Publish(text.get());
  EXPECT_EQ(Find(movie, 11), nullptr);
  EXPECT_EQ(Find(movie, 75), nullptr);
  text->glyphs[1].styleIndex = 0;
}

// A sideways run of a vertical text goes into the turned text: its glyphs
// start at their pens down the column, with the em box (ascent over
// descent) centred across the column, where the stage draws them.
TEST_F(MovieTextTest, AVerticalTextsSidewaysGlyphsStandAcrossTheColumnsMiddle) {
  std::unique_ptr<CPicText> column = MakeText(CPicText::textStatic, u"AB");
  for (CTextStyle& style : column->styles) {
    style.orientation = 1;
    style.rotation = 1;
    style.ideographic = 0;
  }
  column->InvalChars(0, 0xffff);
  column->Compose(false);
  ASSERT_GE(column->nLines, 1);
  const CTextStyle style = column->StyleOf(0);
  ASSERT_GT(style.ascent, 0);
  // Where each glyph goes in the turned text: x runs down the column and y
  // leftwards across it.
  std::vector<std::pair<int, int>> expected;
  for (int l = 0; l < column->nLines; ++l) {
    const CTextLine& line = column->lines[size_t(l)];
    const int across = line.x - column->frameRect.xmin + style.descent +
                       (line.columnWidth - style.ascent - style.descent) / 2 - line.columnWidth / 2;
    int down = line.y - column->frameRect.ymin;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < column->nGlyphs; ++i) {
      if (column->glyphs[size_t(i)].ch != 13)
        expected.emplace_back(down, -across);
      down += column->glyphs[size_t(i)].dy;
    }
  }
  ASSERT_EQ(expected.size(), 2u);
  const ParsedMovie movie = Publish(column.get());
  const std::vector<const SwfTag*> texts = TextTags(movie);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(MovieTextRecords(*texts[0]).empty()) << "no upright glyphs";
  const std::vector<MovieTextRecord> records = MovieTextRecords(*texts[1]);
  ASSERT_EQ(records.size(), expected.size());
  // (A position a record leaves out is the pen's: 0 at first, later the
  // sum of the advances, so it is checked where stated.)
  for (size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE(k);
    if (k == 0 || (records[k].flags & 0x01)) {
      EXPECT_EQ(records[k].x, expected[k].first);
    }
    if (k == 0 || (records[k].flags & 0x02)) {
      EXPECT_EQ(records[k].y, expected[k].second);
    }
  }
  EXPECT_NE(records[1].flags & 0x02, 0u) << "the second column is stated";
}
// A superscript or subscript in a vertical text is written at its smaller
// size and stands off the column's middle: a sideways one's baseline moves
// across by its shift (raised: to the right, towards the glyphs' tops); an
// upright letter of the full size's ascent comes down to the smaller one's
// and leans to the column's right edge (raised) or left edge (lowered). A
// rich text's own baseline shift moves either across the column.
TEST_F(MovieTextTest, AVerticalTextsSuperscriptsAndSubscriptsStandOffTheColumnsMiddle) {
  struct Case {
    const char* name;
    bool sideways;
    int position;  // 0 normal, 1 superscript, 2 subscript
    int baselineShift;
  };
  const Case cases[] = {
      {"sideways superscript", true, 1, 0},    {"sideways subscript", true, 2, 0},
      {"sideways, shifted", true, 0, 100},     {"sideways superscript, shifted", true, 1, -60},
      {"upright superscript", false, 1, 0},    {"upright subscript", false, 2, 0},
      {"upright, shifted", false, 0, 100},     {"upright subscript, shifted", false, 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> column = MakeText(CPicText::textStatic, u"AB");
    for (CTextStyle& style : column->styles) {
      style.orientation = 1;
      style.rotation = c.sideways ? 1 : 0;
      style.ideographic = 0;
      style.characterPosition = static_cast<uint8_t>(c.position);
      style.baselineShift = static_cast<int16_t>(c.baselineShift);
    }
    column->InvalChars(0, 0xffff);
    column->Compose(false);
    ASSERT_GE(column->nLines, 1);
    const CTextStyle style = column->StyleOf(0);
    ASSERT_GT(style.ascent, 0);
    ASSERT_GT(style.descent, 0);
    unsigned short size = 0;
    short shift = 0;
    ASSERT_EQ(style.CalcAdjust(&size, &shift), c.position != 0);
    if (c.position == 1) {
      EXPECT_LT(shift, 0) << "raised";
    }
    if (c.position == 2) {
      EXPECT_GT(shift, 0) << "lowered";
    }
    // Each glyph's point in its text: for a sideways glyph, in the turned
    // text (x down the column, y leftwards across it).
    std::vector<std::pair<int, int>> expected;
    for (int l = 0; l < column->nLines; ++l) {
      const CTextLine& line = column->lines[size_t(l)];
      const int axis = line.x - column->frameRect.xmin + c.baselineShift;
      const int w = line.columnWidth;
      int down = line.y - column->frameRect.ymin;
      for (int i = line.firstChar; i < line.firstChar + line.charCount && i < column->nGlyphs; ++i) {
        const CTextChar& ch = column->glyphs[size_t(i)];
        const int half = (ch.inkRight - ch.inkLeft) / 2;
        if (ch.ch != 13) {
          if (c.sideways) {
            expected.emplace_back(down, -(axis + style.descent + (w - style.ascent - style.descent) / 2 - w / 2 - shift));
          } else if (c.position == 0) {
            expected.emplace_back(axis - half, down + style.ascent);
          } else {
            expected.emplace_back(shift > 0 ? axis - w / 2 : axis + w / 2 - 2 * half,
                                  down + int(int64_t(style.ascent) * size / style.size));
          }
        }
        down += ch.dy;
      }
    }
    ASSERT_EQ(expected.size(), 2u);
    const ParsedMovie movie = Publish(column.get());
    const std::vector<const SwfTag*> texts = TextTags(movie);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(MovieTextRecords(*texts[c.sideways ? 0 : 1]).empty());
    const std::vector<MovieTextRecord> records = MovieTextRecords(*texts[c.sideways ? 1 : 0]);
    ASSERT_EQ(records.size(), expected.size());
    EXPECT_EQ(records[0].size, size) << "the size a superscript or subscript takes";
    for (size_t k = 0; k < records.size(); ++k) {
      SCOPED_TRACE(k);
      if (k == 0 || (records[k].flags & 0x01)) {
        EXPECT_EQ(records[k].x, expected[k].first);
      }
      if (k == 0 || (records[k].flags & 0x02)) {
        EXPECT_EQ(records[k].y, expected[k].second);
      }
    }
  }
}

// A rich text's own baseline shift raises a row's runs in the movie as on
// the stage (lowers them when negative).
TEST_F(MovieTextTest, ARowsBaselineShiftRaisesItsRecords) {
  // The line's baseline as written without a shift (whole pixels).
  int baseline = 0;
  for (const int raised : {0, 120, -80}) {
    SCOPED_TRACE(raised);
    std::unique_ptr<CPicText> text = MakeText(CPicText::textStatic, u"Ab");
    for (CTextStyle& style : text->styles)
      style.baselineShift = static_cast<int16_t>(raised);
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    ASSERT_GE(text->nLines, 1);
    const ParsedMovie movie = Publish(text.get());
    const SwfTag* tag = Find(movie, 11);
    ASSERT_NE(tag, nullptr);
    const std::vector<MovieTextRecord> records = MovieTextRecords(*tag);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_NE(records[0].flags & 0x02, 0u);
    if (raised == 0) {
      baseline = records[0].y;
      EXPECT_LE(std::abs(baseline - (text->lines[0].y - text->frameRect.ymin)), 10);
    }
    EXPECT_EQ(records[0].y, baseline - raised);
  }
}
}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// A glyph as a text's records draw it: its index in the font and its point
// in the text's space.
struct DrawnGlyph {
  int index;
  int x;
  int y;
  int advance = 0;  // as its record gives it
  int font = 0;     // the id of its record's font
};

std::vector<DrawnGlyph> DrawnGlyphs(const SwfTag& tag) {
  MovieTextBitReader r(tag.body, 2);
  r.Rect();
  r.Matrix();
  const int glyphBits = int(r.Byte());
  const int advanceBits = int(r.Byte());
  std::vector<DrawnGlyph> out;
  int x = 0, y = 0, font = 0;
  for (;;) {
    const unsigned flags = r.Byte();
    if (flags == 0)
      break;
    if (flags & 0x08)
      font = int(r.Word());
    if (flags & 0x04)
      for (int i = 0; i < (tag.code == 33 ? 4 : 3); ++i)
        r.Byte();
    if (flags & 0x01)
      x = int(int16_t(r.Word()));
    if (flags & 0x02)
      y = int(int16_t(r.Word()));
    if (flags & 0x08)
      r.Word();
    const int count = int(r.Byte());
    for (int i = 0; i < count; ++i) {
      const int index = int(r.U(glyphBits));
      const int advance = r.S(advanceBits);
      out.push_back(DrawnGlyph{index, x, y, advance, font});
      x += advance;
    }
  }
  return out;
}

// A DefineFont2 or DefineFont3 body's glyph shapes and codes.
struct FontGlyphs {
  std::vector<Bytes> shapes;
  std::vector<uint16_t> codes;
};

FontGlyphs ReadFontGlyphs(const SwfTag& font) {
  const Bytes& b = font.body;
  const bool wideOffsets = b[2] & 0x08;
  const bool wideCodes = b[2] & 0x04;
  const size_t countAt = 5 + size_t(b[4]);
  const size_t count = b[countAt] | b[countAt + 1] << 8;
  const size_t table = countAt + 2;
  auto offset = [&](size_t i) -> size_t {
    const size_t at = table + i * (wideOffsets ? 4 : 2);
    return wideOffsets ? (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | size_t(b[at + 3]) << 24) : (b[at] | b[at + 1] << 8);
  };
  FontGlyphs out;
  for (size_t i = 0; i < count; ++i)
    out.shapes.emplace_back(b.begin() + long(table + offset(i)), b.begin() + long(table + offset(i + 1)));
  size_t at = table + offset(count);
  for (size_t i = 0; i < count; ++i) {
    out.codes.push_back(wideCodes ? uint16_t(b[at] | b[at + 1] << 8) : uint16_t(b[at]));
    at += wideCodes ? 2 : 1;
  }
  return out;
}

// `s` as a static text in `family` at `size` twips, not yet laid out; none
// where the font cannot be set.
std::unique_ptr<CPicText> StaticTextIn(const std::u16string& s, const char16_t* family, uint16_t size) {
  auto t = std::make_unique<CPicText>(0);
  t->SetTextType(CPicText::textStatic);
  t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
  CTextStyle apply;
  apply.SetDefault(false);
  if (!apply.StyleSetFont(family))
    return nullptr;
  apply.size = size;
  t->DoApplyStyle(&apply, CTextStyle::kFont | CTextStyle::kSize, 0, t->nGlyphs);
  return t;
}

// The same in DejaVu Sans.
std::unique_ptr<CPicText> StaticTextInDejaVu(const std::u16string& s, uint16_t size) {
  return StaticTextIn(s, u"DejaVu Sans", size);
}

// A glyph at its point, by the character it stands for.
using PlacedGlyph = std::tuple<int, int, uint16_t>;

// A movie of one static text (a row) read back: its font, and the glyphs
// of its text.
void ReadRowText(const ParsedMovie& movie, FontGlyphs& font, std::vector<DrawnGlyph>& drawn) {
  const SwfTag* fontTag = Find(movie, 75);
  const SwfTag* textTag = Find(movie, 11);
  ASSERT_TRUE(fontTag && textTag);
  font = ReadFontGlyphs(*fontTag);
  drawn = DrawnGlyphs(*textTag);
}

// The glyphs of a movie's one static text (a row), each by its font code,
// sorted.
void RowGlyphsOf(const ParsedMovie& movie, std::vector<PlacedGlyph>* drawn) {
  const SwfTag* fontTag = Find(movie, 75);
  ASSERT_NE(fontTag, nullptr);
  const FontGlyphs font = ReadFontGlyphs(*fontTag);
  const SwfTag* textTag = Find(movie, 11);
  ASSERT_NE(textTag, nullptr);
  for (const DrawnGlyph& g : DrawnGlyphs(*textTag)) {
    ASSERT_LT(size_t(g.index), font.codes.size());
    drawn->emplace_back(g.x, g.y, font.codes[size_t(g.index)]);
  }
  std::sort(drawn->begin(), drawn->end());
}

// A one-column text's movie `bytes` read back: its font, and the glyphs of
// its upright text; of its two texts (upright, sideways) the sideways one
// holds none.
void ReadUprightColumn(const Bytes& bytes, FontGlyphs& font, std::vector<DrawnGlyph>& drawn) {
  const ParsedMovie movie = Parse(bytes);
  const SwfTag* fontTag = Find(movie, 75);
  ASSERT_NE(fontTag, nullptr);
  font = ReadFontGlyphs(*fontTag);
  const std::vector<const SwfTag*> texts = TextTags(movie);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(DrawnGlyphs(*texts[1]).empty()) << "nothing lies sideways";
  drawn = DrawnGlyphs(*texts[0]);
}

// The independent parser, where it runs, finds the glyphs `want` (sorted) at
// their points in the movie `bytes`.
void ExpectIndependentReaderFinds(const Bytes& bytes, const char* name, const std::vector<PlacedGlyph>& want) {
  const std::optional<std::string> read = RunIndependentReader(bytes, name, KESTO_YASWFP_TEXTGLYPHS_SCRIPT);
  if (!read)
    return;
  EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
  std::vector<PlacedGlyph> parsed;
  std::istringstream lines(*read);
  int x = 0, y = 0, code = 0;
  while (lines >> x >> y >> code)
    parsed.emplace_back(x, y, uint16_t(code));
  std::sort(parsed.begin(), parsed.end());
  EXPECT_EQ(parsed, want) << *read;
}

// The movie draws what the stage lays out: each glyph the layout chose (a
// ligature for the letters it stands for, a column's upright form, a mark
// the font places), at the character's pen moved by the font's offsets, in
// rows and in columns, sideways and upright.
TEST_F(MovieTextTest, TheMovieDrawsTheGlyphsTheLayoutChoseWhereTheFontPlacesThem) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* family;
    uint8_t ligatureLevel;
    int column;  // 0 row, 1 sideways in a column, 2 upright in a column
    // What the layout is to give: a ligature, glyphs of other shapes than
    // their codes' (a base and its marks may keep theirs), marks placed.
    bool ligature, form, offset;
  };
  const Case cases[] = {
      {"ligature in a row", u"office", u"DejaVu Sans", 2, 0, true, true, false},
      {"marks in a row", u"W\u0304q\u0323x", u"DejaVu Sans", 0, 0, false, false, true},
      {"marks sideways in a column", u"W\u0304q\u0323x", u"DejaVu Sans", 0, 1, false, false, true},
      {"upright forms in a column", u"\u300C\u7E26\u300D\u3001", u"Droid Sans Fallback", 0, 2, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextIn(c.text, c.family, 800);
    ASSERT_NE(t, nullptr) << "the font set";
    for (CTextStyle& style : t->styles) {
      style.ligatureLevel = c.ligatureLevel;
      style.orientation = c.column != 0 ? 1 : 0;
      style.rotation = c.column == 1 ? 1 : 0;
      style.ideographic = c.column == 2 ? 1 : 0;
    }
    t->frameRect = SRECT{0, 40000, 0, c.column ? 40000 : 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_GE(t->nLines, 1);
    const int tx = t->frameRect.xmin, ty = t->frameRect.ymin;
    // Each glyph the layout draws: its character, the glyph chosen, and its
    // point (in the turned text's space for a sideways one).
    struct Expected {
      uint16_t ch;
      uint32_t glyph;
      int x, y;
      bool several = false;  // a ligature's glyph
    };
    std::vector<Expected> expected;
    bool anyLigature = false, anyForm = false, anyOffset = false;
    for (int l = 0; l < t->nLines; ++l) {
      const CTextLine& line = t->lines[size_t(l)];
      int along = c.column ? line.y - ty : (line.x - tx + 10) / 20 * 20;
      for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t->nGlyphs; ++i) {
        const CTextChar& ch = t->glyphs[size_t(i)];
        const CTextStyle& style = t->StyleOf(i);
        anyLigature = anyLigature || ch.glyph == CTextChar::kPartOfGlyph;
        if (ch.glyph == CTextChar::kPartOfGlyph && !expected.empty())
          expected.back().several = true;
        anyForm = anyForm || (ch.glyph != 0 && ch.glyph != CTextChar::kPartOfGlyph);
        anyOffset = anyOffset || ch.offsetX != 0 || ch.offsetY != 0;
        if (ch.ch != 13 && ch.glyph != CTextChar::kPartOfGlyph) {
          if (c.column == 0) {
            expected.push_back(Expected{ch.ch, ch.glyph, along + ch.offsetX, (line.y - ty + 10) / 20 * 20 + ch.offsetY});
          } else if (c.column == 1) {
            const int across = line.x - tx + style.descent + (line.columnWidth - style.ascent - style.descent) / 2 -
                               line.columnWidth / 2;
            expected.push_back(Expected{ch.ch, ch.glyph, along + ch.offsetX, -across + ch.offsetY});
          } else {
            expected.push_back(Expected{ch.ch, ch.glyph, line.x - tx + ch.offsetX, along + ch.offsetY});
          }
        }
        along += c.column ? ch.dy : ch.dx;
      }
    }
    ASSERT_EQ(anyLigature, c.ligature);
    if (c.form) {
      ASSERT_TRUE(anyForm);
    }
    ASSERT_EQ(anyOffset, c.offset);
    const ParsedMovie movie = Publish(t.get());
    const SwfTag* fontTag = Find(movie, 75);
    ASSERT_NE(fontTag, nullptr);
    const FontGlyphs font = ReadFontGlyphs(*fontTag);
    const std::vector<const SwfTag*> texts = TextTags(movie);
    ASSERT_EQ(texts.size(), c.column ? 2u : 1u);
    if (c.column) {
      EXPECT_TRUE(DrawnGlyphs(*texts[c.column == 1 ? 0 : 1]).empty());
    }
    const std::vector<DrawnGlyph> drawn = DrawnGlyphs(*texts[c.column == 1 ? 1 : 0]);
    ASSERT_EQ(drawn.size(), expected.size()) << "one glyph for a ligature's letters";
    // Each glyph is in the font once: a glyph the layout kept (a base
    // under its marks, a mark) is its code's own entry.
    for (size_t a = 0; a < font.codes.size(); ++a)
      for (size_t b = a + 1; b < font.codes.size(); ++b) {
        EXPECT_FALSE(font.codes[a] == font.codes[b] && font.shapes[a] == font.shapes[b])
            << "entries " << a << " and " << b << " repeat code " << font.codes[a];
      }
    if (c.ligature) {
      EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Expected& e) { return e.several; }));
    }
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_LT(size_t(drawn[k].index), font.codes.size());
      EXPECT_EQ(font.codes[size_t(drawn[k].index)], expected[k].ch) << "the glyph stands for its character";
      // A chosen glyph is its own shape, not the one the code names.
      const auto own = std::find(font.codes.begin(), font.codes.end(), expected[k].ch);
      ASSERT_NE(own, font.codes.end());
      const size_t ownIndex = size_t(own - font.codes.begin());
      if (expected[k].glyph != 0 && c.form) {
        EXPECT_NE(size_t(drawn[k].index), ownIndex);
        if (c.form && (!c.ligature || expected[k].several)) {
          EXPECT_NE(font.shapes[size_t(drawn[k].index)], font.shapes[ownIndex]);
        }
      } else {
        EXPECT_EQ(size_t(drawn[k].index), ownIndex);
      }
      EXPECT_EQ(drawn[k].x, expected[k].x);
      EXPECT_EQ(drawn[k].y, expected[k].y);
    }
  }
}

// The font of a movie below player 8: DefineFont2's shapes and codes, or
// for players 1 and 2 DefineFont's shapes with DefineFontInfo's codes.
FontGlyphs OlderFontGlyphs(const ParsedMovie& movie) {
  if (const SwfTag* font2 = Find(movie, 48))
    return ReadFontGlyphs(*font2);
  FontGlyphs out;
  const SwfTag* font = Find(movie, 10);
  const SwfTag* info = Find(movie, 13);
  if (!font || !info || font->body.size() < 4 || info->body.size() < 4)
    return out;
  const Bytes& b = font->body;
  auto offset = [&](size_t i) { return size_t(b[2 + 2 * i] | b[3 + 2 * i] << 8); };
  const size_t count = offset(0) / 2;
  for (size_t i = 0; i < count; ++i) {
    const size_t from = 2 + offset(i), to = i + 1 < count ? 2 + offset(i + 1) : b.size();
    out.shapes.emplace_back(b.begin() + long(from), b.begin() + long(to));
  }
  const Bytes& n = info->body;
  size_t at = 3 + size_t(n[2]);
  const bool wide = n[at++] & 0x01;
  for (size_t i = 0; i < count && at + (wide ? 1 : 0) < n.size(); ++i) {
    out.codes.push_back(wide ? uint16_t(n[at] | n[at + 1] << 8) : uint16_t(n[at]));
    at += wide ? 2 : 1;
  }
  return out;
}

// Older players' fonts carry the glyphs the layout chose as the newer do:
// a ligature's or a form's glyph its own entry after the codes, drawn
// where the newer movie draws it; a glyph the layout kept (a base under
// its marks, a mark) its code's own entry, no glyph twice.
TEST_F(MovieTextTest, AnOlderPlayersFontCarriesTheGlyphsTheLayoutChoseEachOnce) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t ligatureLevel;
    bool form;  // some glyph is not its code's own
    std::vector<int> versions;
  };
  // Marks have no place in the code pages of players below 6.
  const Case cases[] = {
      {"ligature", u"office", 2, true, {2, 5, 7}},
      {"marks", u"W\u0304q\u0323x", 0, false, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextInDejaVu(c.text, 800);
    ASSERT_NE(t, nullptr) << "DejaVu Sans";
    for (CTextStyle& style : t->styles)
      style.ligatureLevel = c.ligatureLevel;
    t->frameRect = SRECT{0, 40000, 0, 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    // The newest font form, as the layout has it: each glyph's point, its
    // code and whether it is a form of it.
    struct Reference {
      int x, y;
      uint16_t code;
      bool form;
    };
    std::vector<Reference> reference;
    {
      const ParsedMovie movie = Publish(t.get(), 10);
      FontGlyphs font;
      std::vector<DrawnGlyph> textGlyphs;
      ASSERT_NO_FATAL_FAILURE(ReadRowText(movie, font, textGlyphs));
      for (const DrawnGlyph& g : textGlyphs) {
        ASSERT_LT(size_t(g.index), font.codes.size());
        const uint16_t code = font.codes[size_t(g.index)];
        const size_t own = size_t(std::find(font.codes.begin(), font.codes.end(), code) - font.codes.begin());
        reference.push_back(Reference{g.x, g.y, code, size_t(g.index) != own});
      }
    }
    ASSERT_EQ(std::any_of(reference.begin(), reference.end(), [](const Reference& r) { return r.form; }), c.form);
    for (const int version : c.versions) {
      SCOPED_TRACE(version);
      const Bytes bytes = BuildMovieBytes(t.get(), version);
      const ParsedMovie movie = Parse(bytes);
      ASSERT_EQ(Find(movie, version < 3 ? 10 : 48) != nullptr, true) << "the font tag of the player";
      const FontGlyphs font = OlderFontGlyphs(movie);
      ASSERT_FALSE(font.codes.empty());
      ASSERT_EQ(font.codes.size(), font.shapes.size());
      for (size_t a = 0; a < font.codes.size(); ++a)
        for (size_t b = a + 1; b < font.codes.size(); ++b) {
          EXPECT_FALSE(font.codes[a] == font.codes[b] && font.shapes[a] == font.shapes[b])
              << "entries " << a << " and " << b << " repeat code " << font.codes[a];
        }
      const SwfTag* textTag = Find(movie, 11);
      ASSERT_NE(textTag, nullptr);
      const std::vector<DrawnGlyph> drawn = DrawnGlyphs(*textTag);
      ASSERT_EQ(drawn.size(), reference.size()) << "one glyph for a ligature's letters";
      std::vector<PlacedGlyph> placed;
      for (size_t k = 0; k < drawn.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_LT(size_t(drawn[k].index), font.codes.size());
        // Below player 6 codes are written in their multibyte form.
        const Reference& want = reference[k];
        const uint16_t code = version < 6 ? UTFMap::WideWordToMBWord(-1, want.code, false) : want.code;
        EXPECT_EQ(font.codes[size_t(drawn[k].index)], code) << "the glyph stands for its character";
        EXPECT_EQ(drawn[k].x, want.x);
        EXPECT_EQ(drawn[k].y, want.y);
        const auto own = std::find(font.codes.begin(), font.codes.end(), code);
        ASSERT_NE(own, font.codes.end());
        const size_t ownIndex = size_t(own - font.codes.begin());
        if (want.form) {
          EXPECT_NE(size_t(drawn[k].index), ownIndex) << "a form its own entry";
          EXPECT_NE(font.shapes[size_t(drawn[k].index)], font.shapes[ownIndex]);
        } else {
          EXPECT_EQ(size_t(drawn[k].index), ownIndex);
        }
        placed.emplace_back(drawn[k].x, drawn[k].y, code);
      }
      // The independent parser reads the same (its DefineFont2 reader takes
      // only 16-bit codes, which player 5 writes only for wide ones).
      std::sort(placed.begin(), placed.end());
      if (version != 5) {
        ExpectIndependentReaderFinds(bytes, "olderfont.swf", placed);
      }
    }
  }
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// A row of both directions shows in the movie as on the stage: each glyph
// where the layout puts its character seen from the left (a right-to-left
// ligature at the leftmost of its letters, a mark off its pen by the
// font's offsets), whatever order the records are written in.
TEST_F(MovieTextTest, AMixedDirectionRowsGlyphsStandWhereTheLayoutPlacesThem) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t direction;
    uint8_t ligatureLevel;
  };
  const Case cases[] = {
      {"Hebrew in a left-to-right paragraph", u"ab \u05E9\u05DC\u05D5\u05DD cd", CTextStyle::kLeftToRight, 0},
      {"Latin in a right-to-left paragraph", u"ab \u05E9\u05DC\u05D5\u05DD cd", CTextStyle::kRightToLeft, 0},
      {"pointed Hebrew", u"x \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD y", CTextStyle::kRightToLeft, 0},
      {"Arabic with a ligature", u"fi \u0644\u0627 \u0633\u0644\u0645 office", CTextStyle::kLeftToRight, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextInDejaVu(c.text, 800);
    ASSERT_NE(t, nullptr) << "DejaVu Sans";
    for (CTextStyle& style : t->styles) {
      style.ligatureLevel = c.ligatureLevel;
      style.paragraphDirection = c.direction;
    }
    t->frameRect = SRECT{0, 40000, 0, 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_EQ(t->nLines, 1);
    const CTextLine& line = t->lines[0];
    ASSERT_TRUE(pictext_bidi::LineIsReordered(*t, line));
    const std::vector<int64_t> lefts = pictext_bidi::VisualLefts(*t, line);
    // Each drawn glyph's point and character, from the line's start (whole
    // pixels) along its characters' places seen from the left.
    const int lineX = (line.x - t->frameRect.xmin + 10) / 20 * 20;
    const int lineY = (line.y - t->frameRect.ymin + 10) / 20 * 20;
    std::vector<std::tuple<int, int, uint16_t>> expected;
    bool backwards = false, anyLigature = false;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t->nGlyphs; ++i) {
      const CTextChar& ch = t->glyphs[size_t(i)];
      const size_t k = size_t(i - line.firstChar);
      backwards = backwards || (k > 0 && lefts[k] < lefts[k - 1]);
      anyLigature = anyLigature || (ch.glyph == CTextChar::kPartOfGlyph && ch.bidiLevel % 2 == 1);
      if (ch.ch == 13 || ch.glyph == CTextChar::kPartOfGlyph)
        continue;
      const int left = int(pictext_bidi::GlyphLeft(*t, line, lefts, i) - line.x);
      expected.emplace_back(lineX + left + ch.offsetX, lineY + ch.offsetY, ch.ch);
    }
    ASSERT_TRUE(backwards) << "characters seen in another order than their own";
    if (c.ligatureLevel) {
      ASSERT_TRUE(anyLigature) << "a right-to-left ligature";
    }
    std::vector<PlacedGlyph> drawn;
    ASSERT_NO_FATAL_FAILURE(RowGlyphsOf(Publish(t.get()), &drawn));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(drawn[k], expected[k]);
    }
    // The independent parser finds the same glyphs at the same points.
    ExpectIndependentReaderFinds(BuildMovieBytes(t.get(), 10), "mixeddirection.swf", expected);
  }
}

// Bitmap text in a column stands on whole pixels as the stage draws it:
// the texts' translation is the frame's corner snapped, each record's
// point a whole pixel, and the characters go down the column by their
// steps each snapped.
TEST_F(MovieTextTest, AVerticalBitmapTextStandsOnWholePixels) {
  for (const bool sideways : {true, false}) {
    SCOPED_TRACE(sideways);
    std::unique_ptr<CPicText> column = MakeText(CPicText::textStatic, u"AbCdEfGh");
    for (CTextStyle& style : column->styles) {
      style.orientation = 1;
      style.rotation = sideways ? 1 : 0;
      style.ideographic = 0;
      style.aliasText = 1;
      style.size = 330;
      style.letterSpacing = 7;  // steps off the pixel grid
    }
    column->frameRect = SRECT{1013, 9013, 517, 20517};
    column->InvalChars(0, 0xffff);
    column->Compose(false);
    ASSERT_TRUE(column->IsSmallText());
    ASSERT_EQ(column->nLines, 1);
    const CTextLine& line = column->lines[0];
    const int ty = (column->frameRect.ymin + 10) / 20 * 20;
    // Where each character starts down the column, in the text's space.
    std::vector<int> down;
    bool fractional = false;
    int y = line.y;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < column->nGlyphs; ++i) {
      const CTextChar& ch = column->glyphs[size_t(i)];
      if (ch.ch != 13)
        down.push_back(y - ty);
      fractional = fractional || ch.dy % 20 != 0;
      y += (ch.dy + 10) / 20 * 20;
    }
    ASSERT_TRUE(fractional) << "steps that are not whole pixels";
    const ParsedMovie movie = Publish(column.get());
    const std::vector<const SwfTag*> texts = TextTags(movie);
    ASSERT_EQ(texts.size(), 2u);
    for (const SwfTag* t : texts) {
      // The translation of the text's matrix.
      MovieTextBitReader r(t->body, 2);
      r.Rect();
      r.Align();
      int translate[2] = {0, 0};
      for (int part = 0; part < 2; ++part)
        if (r.U(1)) {
          const int n = int(r.U(5));
          r.U(2 * n);
        }
      const int n = int(r.U(5));
      translate[0] = r.S(n);
      translate[1] = r.S(n);
      EXPECT_EQ(translate[0], 1020);
      EXPECT_EQ(translate[1], 520);
    }
    const std::vector<DrawnGlyph> drawn = DrawnGlyphs(*texts[sideways ? 1 : 0]);
    ASSERT_EQ(drawn.size(), down.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(drawn[k].x % 20, 0);
      EXPECT_EQ(drawn[k].y % 20, 0);
      EXPECT_EQ(drawn[k].advance % 20, 0) << "the record's advance a whole pixel too";
      const int along = sideways ? drawn[k].x : drawn[k].y;
      if (sideways) {
        EXPECT_EQ(along, (down[k] + 10) / 20 * 20);
      } else {
        EXPECT_EQ(along, (down[k] + column->StyleOf(0).ascent + 10) / 20 * 20);
      }
    }
  }
}

// A column of bitmap and outline runs snaps only its bitmap runs, as the
// stage does each chunk by its own style: a bitmap character steps down
// the column by whole pixels and stands on one, an outline character by
// its own step where it falls.
TEST_F(MovieTextTest, AColumnOfBitmapAndOutlineRunsSnapsOnlyItsBitmapRuns) {
  for (const bool bitmapFirst : {true, false}) {
    SCOPED_TRACE(bitmapFirst ? "bitmap first" : "outline first");
    std::unique_ptr<CPicText> column = MakeText(CPicText::textStatic, u"AbCdEfGh");
    for (CTextStyle& style : column->styles) {
      style.orientation = 1;
      style.rotation = 1;
      style.ideographic = 0;
      style.size = 330;
      style.letterSpacing = 7;  // steps off the pixel grid
    }
    CTextStyle bitmap = column->StyleOf(0);
    bitmap.aliasText = 1;
    column->DoApplyStyle(&bitmap, CTextStyle::kAliasText, bitmapFirst ? 0 : 4, bitmapFirst ? 4 : 8);
    column->frameRect = SRECT{1000, 9000, 500, 20500};
    column->InvalChars(0, 0xffff);
    column->Compose(false);
    ASSERT_TRUE(column->IsSmallText());
    ASSERT_EQ(column->nLines, 1);
    const CTextLine& line = column->lines[0];
    // Where each character stands down the column, and whether it is bitmap
    // text.
    std::vector<std::pair<int, bool>> down;
    bool fractional = false;
    int y = line.y - 500;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < column->nGlyphs; ++i) {
      const CTextChar& ch = column->glyphs[size_t(i)];
      const bool isBitmap = column->StyleOf(i).aliasText != 0;
      if (ch.ch != 13)
        down.emplace_back(isBitmap ? (y + 10) / 20 * 20 : y, isBitmap);
      fractional = fractional || (!isBitmap && ch.dy % 20 != 0);
      y += isBitmap ? (ch.dy + 10) / 20 * 20 : ch.dy;
    }
    ASSERT_TRUE(fractional) << "outline steps that are not whole pixels";
    const ParsedMovie movie = Publish(column.get());
    const std::vector<const SwfTag*> texts = TextTags(movie);
    ASSERT_EQ(texts.size(), 2u);
    const std::vector<DrawnGlyph> drawn = DrawnGlyphs(*texts[1]);
    ASSERT_EQ(drawn.size(), down.size());
    bool anyOffPixel = false;
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(drawn[k].x, down[k].first) << "down the column";
      if (down[k].second) {
        EXPECT_EQ(drawn[k].y % 20, 0);
        EXPECT_EQ(drawn[k].advance % 20, 0);
      }
      anyOffPixel = anyOffPixel || drawn[k].x % 20 != 0;
    }
    EXPECT_TRUE(anyOffPixel) << "outline glyphs between pixels";
  }
}

// A drawing into pixels that keeps where the stage puts each glyph of the
// text it draws, in the text's own space.
class GlyphPlaceRecordingDraw : public CDrawBits {
 public:
  using CDrawBits::CDrawBits;
  bool DrawTextChunk(int count, SPOINT* origin, unsigned short* codes, SPOINT* advances,
                     const DrawTextStyle* style) override {
    int64_t x = origin->x, y = origin->y;
    for (int k = 0; k < count; ++k) {
      if (!style || !style->glyphIds || style->glyphIds[k] != DrawTextStyle::kNoGlyph)
        placed.emplace_back(int(x), int(y), codes[k]);
      x += advances[k].x;
      y += advances[k].y;
    }
    return CDrawBits::DrawTextChunk(count, origin, codes, advances, style);
  }
  std::vector<std::tuple<int, int, uint16_t>> placed;
};

// A row of bitmap text shows in the movie on the stage's pixels: the stage
// takes each step along the row up to a whole pixel, and every glyph of the
// movie stands where the stage draws it, in a row of one direction and in
// one of both.
TEST_F(MovieTextTest, ABitmapRowsGlyphsStandWhereTheStageDrawsThem) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t direction;
    bool reordered;
  };
  const Case cases[] = {
      {"Latin", u"AbCdEfGh Wave To", CTextStyle::kLeftToRight, false},
      {"Hebrew in a left-to-right paragraph", u"ab \u05E9\u05DC\u05D5\u05DD cd", CTextStyle::kLeftToRight, true},
      {"pointed Hebrew right to left", u"x \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD y", CTextStyle::kRightToLeft,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextInDejaVu(c.text, 330);
    ASSERT_NE(t, nullptr) << "DejaVu Sans";
    for (CTextStyle& style : t->styles) {
      style.paragraphDirection = c.direction;
      style.aliasText = 1;
      style.letterSpacing = 7;  // steps off the pixel grid
    }
    t->frameRect = SRECT{1013, 41013, 517, 1517};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_TRUE(t->IsSmallText());
    ASSERT_EQ(t->nLines, 1);
    const CTextLine& line = t->lines[0];
    ASSERT_EQ(pictext_bidi::LineIsReordered(*t, line), c.reordered);
    bool fractional = false;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t->nGlyphs; ++i)
      fractional = fractional || t->glyphs[size_t(i)].dx % 20 != 0;
    ASSERT_TRUE(fractional) << "steps that are not whole pixels";
    // Where the stage draws each glyph, from the movie text's translation.
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(600, 40));
    GlyphPlaceRecordingDraw draw(&bits, true, true);
    DrawOnWhite(draw, *t, SRECT{0, 12000, 0, 800}, SRECT{0, 600, 0, 40});
    const int tx = 1020, ty = 520;
    std::vector<std::tuple<int, int, uint16_t>> stage;
    for (const auto& [x, y, code] : draw.placed)
      stage.emplace_back(x - tx, y - ty, code);
    ASSERT_FALSE(stage.empty());
    std::vector<PlacedGlyph> drawn;
    ASSERT_NO_FATAL_FAILURE(RowGlyphsOf(Publish(t.get()), &drawn));
    std::sort(stage.begin(), stage.end());
    EXPECT_EQ(drawn, stage);
    // The independent parser finds the same glyphs at the same points.
    ExpectIndependentReaderFinds(BuildMovieBytes(t.get(), 10), "bitmaprow.swf", stage);
  }
}

// A drawing that keeps, besides each glyph's place, the glyph the stage
// hands over for it (0 where the code's own is drawn).
class GlyphChoiceRecordingDraw : public GlyphPlaceRecordingDraw {
 public:
  using GlyphPlaceRecordingDraw::GlyphPlaceRecordingDraw;
  bool DrawTextChunk(int count, SPOINT* origin, unsigned short* codes, SPOINT* advances,
                     const DrawTextStyle* style) override {
    for (int k = 0; k < count; ++k) {
      const uint32_t glyph = style && style->glyphIds ? style->glyphIds[k] : 0;
      if (glyph != DrawTextStyle::kNoGlyph)
        glyphs.push_back(glyph);
    }
    return GlyphPlaceRecordingDraw::DrawTextChunk(count, origin, codes, advances, style);
  }
  std::vector<uint32_t> glyphs;  // in the order of `placed`
};

// A column text drawn by the stage, (0, 0) to (4000, 8000) twips at 200 ×
// 400 pixels: each glyph at its place in the text's space, and the glyph
// handed over for it, in drawing order.
void StageColumnGlyphs(CPicText& t, std::vector<PlacedGlyph>& stage, std::vector<uint32_t>& glyphs) {
  CBitBuffer bits;
  ASSERT_TRUE(bits.CreateBits(200, 400));
  GlyphChoiceRecordingDraw draw(&bits, true, true);
  DrawOnWhite(draw, t, SRECT{0, 4000, 0, 8000}, SRECT{0, 200, 0, 400});
  for (const auto& [x, y, code] : draw.placed)
    stage.emplace_back(x - t.frameRect.xmin, y - t.frameRect.ymin, code);
  glyphs = draw.glyphs;
}

class MovieColumnFormsTest : public MovieTextTest {
 protected:
  MovieColumnFormsTest() : MovieTextTest(WithOldStyleFigures()) {}
  static std::vector<std::string> WithOldStyleFigures() {
    std::vector<std::string> files = fonttest::StandardFonts();
    files.push_back("EBGaramond12-Regular.otf");
    return files;
  }
  // `s` in a font that draws old-style figures unasked, asking for lining
  // ones, in a row or in columns of letters standing upright, each style
  // then changed by `change`.
  template <class Change>
  static std::unique_ptr<CPicText> LiningFigures(const std::u16string& s, bool column, Change&& change) {
    auto t = std::make_unique<CPicText>(0);
    t->SetTextType(CPicText::textStatic);
    t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
    CTextStyle apply;
    apply.SetDefault(false);
    if (!apply.StyleSetFont(u"EB Garamond 12"))
      return nullptr;
    apply.size = 800;
    apply.orientation = column ? 1 : 0;
    apply.rotation = 0;
    const uint32_t mask = CTextStyle::kFont | CTextStyle::kSize | CTextStyle::kOrientation | CTextStyle::kRotation;
    t->DoApplyStyle(&apply, mask, 0, t->nGlyphs);
    for (CTextStyle& style : t->styles) {
      style.digitCase = 1;
      change(style);
    }
    t->frameRect = SRECT{0, column ? 4000 : 40000, 0, column ? 8000 : 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    return t;
  }
};

// Letters standing upright in a column take their forms from the
// horizontal face, as they do in a row: the movie draws each of them with
// the horizontal face's own shape of the glyph chosen, where the stage
// draws it: in one column or two, bold, or raised as a superscript.
TEST_F(MovieColumnFormsTest, LettersUprightInAColumnAreDrawnWithTheHorizontalFacesFormsWhereTheStageDrawsThem) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t bold, position;  // the style's, a superscript's or subscript's
  };
  const Case cases[] = {
      {"one column", u"1208", 0, 0},
      {"bold", u"1208", 1, 0},
      {"superscript", u"1208", 0, 1},
      {"two columns", u"12\r08", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto change = [&](CTextStyle& style) {
      style.bold = c.bold;
      style.characterPosition = c.position;
    };
    // The row's lining figures: each code's form and its shape.
    std::unique_ptr<CPicText> row = LiningFigures(c.text, false, change);
    ASSERT_NE(row, nullptr) << "EB Garamond 12";
    std::map<uint16_t, std::pair<uint32_t, Bytes>> rowForms;
    {
      const ParsedMovie movie = Publish(row.get());
      FontGlyphs font;
      std::vector<DrawnGlyph> textGlyphs;
      ASSERT_NO_FATAL_FAILURE(ReadRowText(movie, font, textGlyphs));
      size_t k = 0;
      for (const DrawnGlyph& g : textGlyphs) {
        while (k < c.text.size() && c.text[k] == u'\r')
          ++k;
        ASSERT_LT(k, c.text.size());
        ASSERT_LT(size_t(g.index), font.codes.size());
        ASSERT_EQ(font.codes[size_t(g.index)], c.text[k]);
        const uint32_t glyph = row->glyphs[k].glyph;
        ASSERT_TRUE(glyph != 0 && glyph != CTextChar::kPartOfGlyph) << "a lining figure in the row, at " << k;
        rowForms[c.text[k]] = {glyph, font.shapes[size_t(g.index)]};
        ++k;
      }
      ASSERT_EQ(rowForms.size(), 4u);
    }
    std::unique_ptr<CPicText> t = LiningFigures(c.text, true, change);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->IsVertical());
    ASSERT_EQ(t->nLines, c.text.find(u'\r') == std::u16string::npos ? 1 : 2);
    for (size_t k = 0; k < c.text.size(); ++k) {
      if (c.text[k] != u'\r') {
        ASSERT_EQ(t->glyphs[k].glyph, rowForms[c.text[k]].first) << "the row's form, at " << k;
      }
    }
    // Where the stage draws each glyph, in the text's space.
    std::vector<PlacedGlyph> stage;
    std::vector<uint32_t> glyphs;
    ASSERT_NO_FATAL_FAILURE(StageColumnGlyphs(*t, stage, glyphs));
    ASSERT_EQ(stage.size(), 4u);
    ASSERT_EQ(glyphs.size(), 4u);
    for (size_t k = 0; k < stage.size(); ++k) {
      EXPECT_EQ(glyphs[k], rowForms[std::get<2>(stage[k])].first) << "the stage draws the chosen glyph, at " << k;
    }
    // The movie's upright text: each glyph by its entry's code and shape.
    const Bytes bytes = BuildMovieBytes(t.get(), 10);
    FontGlyphs font;
    std::vector<DrawnGlyph> drawn;
    ASSERT_NO_FATAL_FAILURE(ReadUprightColumn(bytes, font, drawn));
    ASSERT_EQ(drawn.size(), 4u);
    std::vector<PlacedGlyph> inMovie;
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_LT(size_t(drawn[k].index), font.codes.size());
      const uint16_t code = font.codes[size_t(drawn[k].index)];
      ASSERT_EQ(rowForms.count(code), 1u);
      inMovie.emplace_back(drawn[k].x, drawn[k].y, code);
      EXPECT_TRUE(font.shapes[size_t(drawn[k].index)] == rowForms[code].second)
          << "the horizontal face's lining figure, as in the row";
    }
    std::sort(stage.begin(), stage.end());
    std::sort(inMovie.begin(), inMovie.end());
    EXPECT_EQ(inMovie, stage);
    ExpectIndependentReaderFinds(bytes, "columnforms.swf", stage);
  }
}

// A Japanese font whose table of forms for columns is sound (the standard
// fixture's fonts have none); the install script brings it.
const char kColumnFormsFont[] = "ipag.ttf";

class MoviePunctuationFormsTest : public MovieTextTest {
 protected:
  MoviePunctuationFormsTest() : MovieTextTest(WithColumnFormsFont()) {}
  static std::vector<std::string> WithColumnFormsFont() {
    std::vector<std::string> files = fonttest::StandardFonts();
    files.push_back(kColumnFormsFont);
    return files;
  }
  // The column font's absence fails the tests that need it rather than
  // skipping them; the others still run.
  void SetUp() override {
    for (const std::string& missing : fonts.Missing())
      if (missing != kColumnFormsFont)
        GTEST_SKIP() << "font file not installed: " << missing;
  }
  bool HasColumnFormsFont() const {
    const auto& m = fonts.Missing();
    return std::find(m.begin(), m.end(), kColumnFormsFont) == m.end();
  }
  // `s` as a static text in IPAGothic at 40 px, in a row or in a column of
  // upright ideographic characters; none where the font cannot be set.
  // `change` may then turn the column's glyphs.
  static std::unique_ptr<CPicText> InIpaGothic(const std::u16string& s, bool column,
                                               const std::function<void(CTextStyle&)>& change = {}) {
    std::unique_ptr<CPicText> t = StaticTextIn(s, u"IPAGothic", 800);  // 40 px
    if (!t)
      return nullptr;
    for (CTextStyle& style : t->styles) {
      style.orientation = column ? 1 : 0;
      style.rotation = 0;
      style.ideographic = column ? 1 : 0;
      if (change)
        change(style);
    }
    t->frameRect = column ? SRECT{0, 4000, 0, 8000} : SRECT{0, 40000, 0, 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    return t;
  }
};

// The ink box of a font entry's shape, in the font's units (y down).
struct InkBox {
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool any = false;
  int Width() const { return xmax - xmin; }
  int Height() const { return ymax - ymin; }
};

InkBox InkOf(const Bytes& shape) {
  InkBox box;
  int x = 0, y = 0;
  auto add = [&](int px, int py) {
    if (!box.any) {
      box = InkBox{px, px, py, py, true};
      return;
    }
    box.xmin = std::min(box.xmin, px);
    box.xmax = std::max(box.xmax, px);
    box.ymin = std::min(box.ymin, py);
    box.ymax = std::max(box.ymax, py);
  };
  for (const std::string& record : shapetest::DecodeEdges(shape.data(), shape.size())) {
    std::istringstream in(record);
    std::string kind;
    in >> kind;
    char comma = 0;
    if (kind == "style") {
      std::string word;
      while (in >> word)
        if (word == "move") {
          in >> x >> comma >> y;
        }
    } else if (kind == "line" || kind == "vline" || kind == "hline") {
      int dx = 0, dy = 0;
      in >> dx >> comma >> dy;
      add(x, y);
      x += dx;
      y += dy;
      add(x, y);
    } else if (kind == "curve") {
      int cx = 0, cy = 0, ax = 0, ay = 0;
      in >> cx >> comma >> cy >> comma >> ax >> comma >> ay;
      add(x, y);
      x += cx + ax;
      y += cy + ay;
      add(x, y);
    }
  }
  return box;
}

// Punctuation upright in a column of IPAGothic is drawn in the movie with
// the font's forms for columns, not with the row's shapes, each at the
// point where the stage draws it: turned brackets and parentheses (wide,
// where in a row they are tall), the long vowel mark along the column, the
// stops moved from the lower left to the upper right of the em; an
// ideograph keeps its code's own shape.
TEST_F(MoviePunctuationFormsTest, PunctuationUprightInAColumnIsDrawnWithTheColumnFormsWhereTheStageDrawsIt) {
  ASSERT_TRUE(HasColumnFormsFont())
      << "font file " << kColumnFormsFont << " not found: install the package fonts-ipafont-gothic "
      << "(scripts/install-deps does)";
  enum Kind { kKept, kOpening, kClosing, kAlongTheColumn, kUpperRight };
  struct Case {
    char16_t ch;
    Kind kind;
  };
  const Case cases[] = {
      {u'\u300C', kOpening},    {u'\u7E26', kKept},           {u'\u300D', kClosing},
      {u'\u3001', kUpperRight}, {u'\u3002', kUpperRight},    {u'\u30FC', kAlongTheColumn},
      {u'\uFF08', kOpening},    {u'\uFF09', kClosing},
  };
  std::u16string text;
  for (const Case& c : cases)
    text += c.ch;
  const int em = 20480;   // a DefineFont3 glyph's em
  const int size = 800;   // the text's, in twips

  // The row: every code's own glyph and its shape.
  std::unique_ptr<CPicText> row = InIpaGothic(text, false);
  ASSERT_NE(row, nullptr) << "IPAGothic";
  std::map<uint16_t, Bytes> rowShapes;
  {
    const ParsedMovie movie = Publish(row.get());
    FontGlyphs font;
    std::vector<DrawnGlyph> textGlyphs;
    ASSERT_NO_FATAL_FAILURE(ReadRowText(movie, font, textGlyphs));
    for (const DrawnGlyph& g : textGlyphs) {
      ASSERT_LT(size_t(g.index), font.codes.size());
      rowShapes[font.codes[size_t(g.index)]] = font.shapes[size_t(g.index)];
    }
    ASSERT_EQ(rowShapes.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
      ASSERT_EQ(row->glyphs[k].glyph, 0u) << "a row keeps each code's glyph, at " << k;
    }
  }

  // The column: the layout takes a form for each punctuation mark.
  std::unique_ptr<CPicText> t = InIpaGothic(text, true);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->IsVertical());
  ASSERT_EQ(t->nLines, 1);
  ASSERT_GE(size_t(t->nGlyphs), std::size(cases));  // and the paragraph's end
  // Each character's cell: its top along the column, from the line's top.
  const int axis = t->lines[0].x - t->frameRect.xmin;
  std::map<uint16_t, int> cellTop;
  std::map<uint16_t, uint32_t> forms;
  int along = t->lines[0].y - t->frameRect.ymin;
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    cellTop[cases[k].ch] = along;
    along += t->glyphs[k].dy;
    const uint32_t glyph = t->glyphs[k].glyph;
    ASSERT_NE(glyph, CTextChar::kPartOfGlyph);
    if (cases[k].kind == kKept) {
      ASSERT_EQ(glyph, 0u);
    } else {
      ASSERT_NE(glyph, 0u) << "a form for columns";
    }
    forms[cases[k].ch] = glyph;
  }

  // Where the stage draws each glyph, and the glyph it hands over.
  std::vector<PlacedGlyph> stage;
  std::vector<uint32_t> glyphs;
  ASSERT_NO_FATAL_FAILURE(StageColumnGlyphs(*t, stage, glyphs));
  ASSERT_EQ(stage.size(), std::size(cases));
  ASSERT_EQ(glyphs.size(), std::size(cases));
  for (size_t k = 0; k < stage.size(); ++k) {
    EXPECT_EQ(glyphs[k], forms[std::get<2>(stage[k])]) << "the stage draws the layout's glyph, at " << k;
  }

  // The movie's upright text.
  const Bytes bytes = BuildMovieBytes(t.get(), 10);
  FontGlyphs font;
  std::vector<DrawnGlyph> drawn;
  ASSERT_NO_FATAL_FAILURE(ReadUprightColumn(bytes, font, drawn));
  ASSERT_EQ(drawn.size(), std::size(cases));
  std::vector<PlacedGlyph> inMovie;
  std::vector<std::string> inks;  // "x y code xmin xmax ymin ymax" of each glyph
  for (size_t k = 0; k < drawn.size(); ++k) {
    ASSERT_LT(size_t(drawn[k].index), font.codes.size());
    const uint16_t code = font.codes[size_t(drawn[k].index)];
    inMovie.emplace_back(drawn[k].x, drawn[k].y, code);
    {
      const InkBox box = InkOf(font.shapes[size_t(drawn[k].index)]);
      std::ostringstream line;
      line << drawn[k].x << ' ' << drawn[k].y << ' ' << code << ' ' << box.xmin << ' ' << box.xmax << ' ' << box.ymin
           << ' ' << box.ymax;
      inks.push_back(line.str());
    }
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& e) { return e.ch == code; });
    ASSERT_NE(c, std::end(cases)) << "code " << code;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << code);
    const InkBox own = InkOf(font.shapes[size_t(drawn[k].index)]), inRow = InkOf(rowShapes[code]);
    ASSERT_TRUE(own.any && inRow.any);
    // The ink in the text's space, from the cell's top on the column's axis.
    const double scale = double(size) / em;
    const double left = drawn[k].x + own.xmin * scale - axis, right = drawn[k].x + own.xmax * scale - axis;
    const double top = drawn[k].y + own.ymin * scale - cellTop[code];
    const double bottom = drawn[k].y + own.ymax * scale - cellTop[code];
    const double width = right - left, height = bottom - top;
    const double middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    EXPECT_GE(left, -size / 2 - 1);
    EXPECT_LE(right, size / 2 + 1);
    EXPECT_GE(top, -1);
    EXPECT_LE(bottom, size + 1);
    switch (c->kind) {
      case kKept:
        EXPECT_NEAR(own.Width(), inRow.Width(), 20) << "the code's own outline";
        EXPECT_NEAR(own.Height(), inRow.Height(), 20) << "the code's own outline";
        break;
      case kOpening:
      case kClosing:
        EXPECT_GT(inRow.Height(), inRow.Width()) << "tall in a row";
        EXPECT_GT(width, height) << "wide in the column";
        if (c->kind == kOpening) {
          EXPECT_GT(middleY, size / 2) << "below the cell's middle";
        } else {
          EXPECT_LT(middleY, size / 2) << "above the cell's middle";
        }
        break;
      case kAlongTheColumn:
        EXPECT_GT(inRow.Width(), 4 * inRow.Height()) << "across the row";
        EXPECT_GT(height, 4 * width) << "along the column";
        EXPECT_NEAR(middleX, 0, 40) << "on the column's axis";
        break;
      case kUpperRight:
        EXPECT_GT(middleX, size / 5) << "right of the axis";
        EXPECT_LT(middleY, size * 3 / 10) << "high in the cell";
        break;
    }
  }
  std::sort(stage.begin(), stage.end());
  std::sort(inMovie.begin(), inMovie.end());
  EXPECT_EQ(inMovie, stage);
  ExpectIndependentReaderFinds(bytes, "punctuationforms.swf", stage);
  // The independent parser reads the same shapes for the glyphs: the forms'
  // ink where ours finds it.
  if (const std::optional<std::string> read =
          RunIndependentReader(bytes, "punctuationforms.swf", KESTO_YASWFP_GLYPHINK_SCRIPT)) {
    EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
    std::vector<std::string> parsed;
    std::istringstream lines(*read);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty())
        parsed.push_back(line);
    std::sort(parsed.begin(), parsed.end());
    std::sort(inks.begin(), inks.end());
    EXPECT_EQ(parsed, inks) << *read;
  }
}

// A text tag's matrix.
MATRIX TextMatrixOf(const SwfTag& tag) {
  MovieTextBitReader r(tag.body, 2);
  r.Rect();
  return r.Matrix();
}

// Where pixels are well inked (a channel below 160 of 255) in the rows
// [top, bottom) of a picture `width` wide given by `pixel(x, y)`; xmin >
// xmax when nowhere.
SRECT WellInked(const std::function<uint32_t(int, int)>& pixel, int width, int top, int bottom) {
  SRECT ink{width, -1, bottom, -1};
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      const uint32_t darkest = std::min({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
      if (darkest < 160) {
        ink.xmin = std::min(ink.xmin, SCOORD(x));
        ink.xmax = std::max(ink.xmax, SCOORD(x + 1));
        ink.ymin = std::min(ink.ymin, SCOORD(y));
        ink.ymax = std::max(ink.ymax, SCOORD(y + 1));
      }
    }
  return ink;
}

// Glyphs a column's style turns in their cells are published turned as the
// stage draws them: on their heads ("rotate90"), lying on either side
// ("rotate0", "rotate180"), and upright, for the newest font form and for
// players below 8 (whose fonts carry the forms for columns too). Every
// glyph stands in the movie's text turned as it is, and its ink, as our
// reader and the independent parser read the font and the records and as
// our frame player shows the movie, is where the stage draws it in its
// cell.
TEST_F(MoviePunctuationFormsTest, GlyphsTurnedInTheirCellsOfAColumnArePublishedTurnedAsTheStageDrawsThem) {
  ASSERT_TRUE(HasColumnFormsFont())
      << "font file " << kColumnFormsFont << " not found: install the package fonts-ipafont-gothic "
      << "(scripts/install-deps does)";
  struct Case {
    const char* name;
    uint8_t glyphTurn;  // 0: upright as the column's forms stand
    bool rotation;
    int version;
    bool lettersFirst = false;  // the Latin letters before the rest
    bool bitmap = false;        // bitmap text, its frame off the pixels
  };
  const Case cases[] = {
      {"upright", 0, false, 10},
      {"upright, player 7", 0, false, 7},
      {"auto: the letters lying on their sides, the rest upright", 0, true, 10},
      {"auto, the letters first", 0, true, 10, true},
      {"rotate90, on its head", 3, false, 10},
      {"rotate90, on its head, player 7", 3, false, 7},
      {"rotate0, lying on its side", 2, true, 10},
      {"rotate0, lying on its side, player 7", 2, true, 7},
      {"rotate180, lying on its other side", 4, true, 10},
      {"bitmap, upright", 0, false, 10, false, true},
      {"bitmap, auto, the letters first", 0, true, 10, true, true},
      {"bitmap, rotate90, on its head", 3, false, 10, false, true},
      {"bitmap, rotate90, on its head, player 7", 3, false, 7, false, true},
      {"bitmap, rotate0, lying on its side", 2, true, 10, false, true},
      {"bitmap, rotate180, lying on its other side", 4, true, 10, true, true},
  };
  const std::u16string punctuation = u"\u300C\u7E26\u300D\u3001\u3002\u30FC\uFF08\uFF09", letters = u"Ag";
  const int size = 800;  // twips
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string text = c.lettersFirst ? letters + punctuation : punctuation + letters;
    std::unique_ptr<CPicText> t = InIpaGothic(text, true, [&](CTextStyle& style) {
      style.glyphTurn = c.glyphTurn;
      style.rotation = c.rotation ? 1 : 0;
      style.aliasText = c.bitmap ? 1 : 0;
    });
    ASSERT_NE(t, nullptr) << "IPAGothic";
    // Bitmap text stands on whole pixels in the movie, whatever its frame.
    if (c.bitmap)
      t->frameRect = SRECT{7, 4007, 13, 8013};
    // The Latin letters are no ideographic characters.
    t->DoApplyIdeographicStyle();
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_EQ(t->StyleOf(int(text.find(u'A'))).ideographic, 0);
    ASSERT_TRUE(t->IsVertical());
    ASSERT_EQ(t->nLines, 1);
    ASSERT_EQ(t->IsSmallText(), c.bitmap);
    // Each character's cell along the column, in twips in the text's space.
    std::map<uint16_t, std::pair<int, int>> cells;
    int along = t->lines[0].y;
    for (size_t k = 0; k < text.size(); ++k) {
      cells[text[k]] = {along, along + t->glyphs[k].dy};
      along += t->glyphs[k].dy;
    }
    ASSERT_EQ(cells.size(), text.size());

    // The stage, a pixel for 20 twips.
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(200, 400));
    CDrawBits draw(&bits, true, true);
    DrawOnWhite(draw, *t, SRECT{0, 4000, 0, 8000}, SRECT{0, 200, 0, 400});
    auto stagePixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(bits.Row(y))[x]; };

    // The movie: each glyph in a text turned by its quarters, its ink (its
    // entry's points at its record's point) carried into the clip's space.
    const Bytes bytes = BuildMovieBytes(t.get(), c.version);
    const ParsedMovie movie = Parse(bytes);
    // Its fonts by id (the newest form, or DefineFont2 below player 8).
    std::map<int, FontGlyphs> fontsById;
    for (const SwfTag& tag : movie.tags)
      if (tag.code == (c.version >= 8 ? 75 : 48) && tag.body.size() > 2)
        fontsById[tag.body[0] | tag.body[1] << 8] = ReadFontGlyphs(tag);
    ASSERT_FALSE(fontsById.empty());
    const double em = c.version >= 8 ? 20480 : 1024;
    // Turned in its cell as its style has it; else a letter lies on its
    // side in a column of "auto", and the rest stand upright. Bitmap text
    // holds no ideographic characters: in "auto" every one lies on its side.
    auto turnOf = [&](uint16_t code) {
      return pictext_turn::QuarterTurn(c.glyphTurn            ? c.glyphTurn - 1
                                       : c.rotation && (code < 0x80 || c.bitmap) ? 1
                                                                                 : 0);
    };
    std::map<uint16_t, std::array<double, 4>> inMovie;  // xmin, xmax, ymin, ymax in twips
    std::optional<SRECT> boundsOfColumn;
    for (const SwfTag* tag : TextTags(movie)) {
      const MATRIX m = TextMatrixOf(*tag);
      MovieTextBitReader boundsReader(tag->body, 2);
      const SRECT bounds = boundsReader.Rect();
      const std::vector<DrawnGlyph> drawn = DrawnGlyphs(*tag);
      if (drawn.empty())
        continue;
      // Every text of the column is bounded as the column is, in the space
      // the clip shows it in, from its translation: its glyphs are seen
      // there, whichever way its records are turned.
      if (boundsOfColumn) {
        EXPECT_EQ(bounds.xmin, boundsOfColumn->xmin) << "bounded as the column's other texts";
        EXPECT_EQ(bounds.xmax, boundsOfColumn->xmax);
        EXPECT_EQ(bounds.ymin, boundsOfColumn->ymin);
        EXPECT_EQ(bounds.ymax, boundsOfColumn->ymax);
      } else {
        boundsOfColumn = bounds;
      }
      if (c.bitmap) {
        EXPECT_EQ(m.tx % 20, 0) << "on a whole pixel";
        EXPECT_EQ(m.ty % 20, 0);
      }
      for (const DrawnGlyph& g : drawn) {
        ASSERT_EQ(fontsById.count(g.font), 1u) << "font " << g.font;
        const FontGlyphs& font = fontsById[g.font];
        ASSERT_LT(size_t(g.index), font.codes.size());
        ASSERT_LT(size_t(g.index), font.shapes.size());
        const MATRIX turn = turnOf(font.codes[size_t(g.index)]);
        EXPECT_TRUE(m.a == turn.a && m.b == turn.b && m.c == turn.c && m.d == turn.d)
            << "the text is turned as its glyph " << font.codes[size_t(g.index)] << ": " << m.a << " " << m.b << " "
            << m.c << " " << m.d;
        const InkBox box = InkOf(font.shapes[size_t(g.index)]);
        ASSERT_TRUE(box.any);
        std::array<double, 4> placed{1e9, -1e9, 1e9, -1e9};
        for (const int px : {box.xmin, box.xmax})
          for (const int py : {box.ymin, box.ymax}) {
            const double gx = g.x + px * size / em, gy = g.y + py * size / em;
            const double x = (m.a * gx + m.c * gy) / 65536.0 + m.tx, y = (m.b * gx + m.d * gy) / 65536.0 + m.ty;
            placed = {std::min(placed[0], x), std::max(placed[1], x), std::min(placed[2], y), std::max(placed[3], y)};
          }
        EXPECT_GE(placed[0] - m.tx, bounds.xmin - 20) << "within its text's bounds";
        EXPECT_LE(placed[1] - m.tx, bounds.xmax + 20);
        EXPECT_GE(placed[2] - m.ty, bounds.ymin - 20);
        EXPECT_LE(placed[3] - m.ty, bounds.ymax + 20);
        if (c.bitmap) {
          EXPECT_EQ(g.x % 20, 0) << "a bitmap glyph's record on a whole pixel";
          EXPECT_EQ(g.y % 20, 0);
        }
        EXPECT_EQ(inMovie.count(font.codes[size_t(g.index)]), 0u) << "one glyph for each character";
        inMovie[font.codes[size_t(g.index)]] = placed;
      }
    }
    ASSERT_EQ(inMovie.size(), text.size());

    // The same ink as the independent parser reads it.
    if (const std::optional<std::string> read =
            RunIndependentReader(bytes, "turnedcolumn.swf", KESTO_YASWFP_PLACEDINK_SCRIPT)) {
      EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
      std::istringstream lines(*read);
      int code = 0;
      double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
      size_t found = 0;
      while (lines >> code >> xmin >> xmax >> ymin >> ymax) {
        SCOPED_TRACE(testing::Message() << "parsed U+" << std::hex << code);
        ASSERT_EQ(inMovie.count(uint16_t(code)), 1u) << *read;
        const std::array<double, 4>& ours = inMovie[uint16_t(code)];
        EXPECT_NEAR(xmin, ours[0], 1);
        EXPECT_NEAR(xmax, ours[1], 1);
        EXPECT_NEAR(ymin, ours[2], 1);
        EXPECT_NEAR(ymax, ours[3], 1);
        ++found;
      }
      EXPECT_EQ(found, text.size()) << *read;
    }

    // The movie as our frame player shows it (550 x 400 pixels).
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(bytes.data(), bytes.size(), info));
    ASSERT_EQ(info.width, 550);
    ASSERT_EQ(info.height, 400);
    std::vector<uint32_t> played(size_t(550) * 400, 0);
    FramePlayer::DrawFrame(info, played.data(), 550, 400, 550 * 4);
    auto playedPixel = [&](int x, int y) { return played[size_t(y) * 550 + size_t(x)]; };

    for (const auto& [code, cell] : cells) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << code);
      const int top = cell.first / 20, bottom = std::min(400, (cell.second + 19) / 20);
      const SRECT stage = WellInked(stagePixel, 200, top, bottom);
      const SRECT shown = WellInked(playedPixel, 200, top, bottom);
      EXPECT_LT(stage.xmin, stage.xmax) << "the stage draws it";
      EXPECT_LT(shown.xmin, shown.xmax) << "the player shows it";
      if (stage.xmin >= stage.xmax || shown.xmin >= shown.xmax)
        continue;
      EXPECT_NEAR(shown.xmin, stage.xmin, 1) << "the player's ink where the stage's is";
      EXPECT_NEAR(shown.xmax, stage.xmax, 1);
      EXPECT_NEAR(shown.ymin, stage.ymin, 1);
      EXPECT_NEAR(shown.ymax, stage.ymax, 1);
      // The outline's points hold the ink drawn from them.
      const std::array<double, 4>& outline = inMovie[code];
      EXPECT_NEAR(outline[0] / 20, stage.xmin, 1.5) << "the records' ink where the stage's is";
      EXPECT_NEAR(outline[1] / 20, stage.xmax, 1.5);
      EXPECT_NEAR(outline[2] / 20, stage.ymin, 1.5);
      EXPECT_NEAR(outline[3] / 20, stage.ymax, 1.5);
    }
  }
}

// A row of bitmap and outline runs shows in the movie as on the stage:
// each bitmap run on the whole pixel nearest its own place, each outline
// run where it falls, not on a pixel because the text holds bitmap text;
// a right-to-left ligature of an outline run at the leftmost of its
// characters from its run's own start.
TEST_F(MovieTextTest, ARowOfBitmapAndOutlineRunsStandsWhereTheStageDrawsEachRun) {
  struct Case {
    const char* name;
    std::u16string text;
    int bitmapFrom, bitmapTo;  // the characters of bitmap text
    int redFrom, redTo;        // a run of another colour
    uint8_t ligatureLevel;
    bool rightToLeftLigature;
  };
  const Case cases[] = {
      {"bitmap then outline", u"AbCd Wave To", 0, 5, 0, 0, 0, false},
      {"two outline runs then bitmap", u"AbCd Wave To", 9, 12, 3, 7, 0, false},
      {"an outline right-to-left ligature between bitmap runs", u"ab \u0644\u0627 \u0633\u0644\u0645 cd", 0, 3, 0,
       0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextInDejaVu(c.text, 330);
    ASSERT_NE(t, nullptr) << "DejaVu Sans";
    CTextStyle bitmap = t->StyleOf(0);
    bitmap.aliasText = 1;
    bitmap.letterSpacing = 7;  // steps off the pixel grid
    const uint32_t bitmapMask = CTextStyle::kAliasText | CTextStyle::kLetterSpacing;
    t->DoApplyStyle(&bitmap, bitmapMask, c.bitmapFrom, c.bitmapTo);
    if (c.rightToLeftLigature) {
      t->DoApplyStyle(&bitmap, bitmapMask, int(c.text.size()) - 3, int(c.text.size()));
    }
    if (c.redTo > c.redFrom) {
      CTextStyle red = t->StyleOf(0);
      red.color.rgb.green = 0;
      red.color.rgb.blue = 0;
      red.color.rgb.red = 255;
      t->DoApplyStyle(&red, CTextStyle::kColor, c.redFrom, c.redTo);
    }
    for (CTextStyle& style : t->styles) {
      style.ligatureLevel = c.ligatureLevel;
      style.paragraphDirection = CTextStyle::kLeftToRight;
    }
    // The line's own start on whole pixels, as the movie's rule for outline
    // text puts it; the runs after it are what is compared.
    t->frameRect = SRECT{1000, 41000, 500, 1500};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_EQ(t->nLines, 1);
    const int down = (20 - (t->lines[0].y - t->frameRect.ymin) % 20) % 20;
    t->frameRect = SRECT{1000, 41000, 500 + down, 1500 + down};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    ASSERT_TRUE(t->IsSmallText());
    ASSERT_EQ(t->nLines, 1);
    const CTextLine& line = t->lines[0];
    const int tx = 1000, ty = (t->frameRect.ymin + 10) / 20 * 20;
    ASSERT_EQ((line.x - tx) % 20, 0);
    ASSERT_EQ((line.y - ty) % 20, 0);
    bool outlineOffGrid = false, ligature = false;
    int along = line.x;
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t->nGlyphs; ++i) {
      const CTextChar& ch = t->glyphs[size_t(i)];
      if (!t->StyleOf(i).aliasText && along % 20 != 0)
        outlineOffGrid = true;
      ligature = ligature || (ch.glyph == CTextChar::kPartOfGlyph && ch.bidiLevel % 2 == 1);
      along += t->StyleOf(i).aliasText ? (ch.dx + 19) / 20 * 20 : ch.dx;
    }
    ASSERT_TRUE(outlineOffGrid || ligature) << "outline glyphs between pixels";
    ASSERT_EQ(ligature, c.rightToLeftLigature);
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(600, 40));
    GlyphPlaceRecordingDraw draw(&bits, true, true);
    DrawOnWhite(draw, *t, SRECT{0, 12000, 0, 800}, SRECT{0, 600, 0, 40});
    std::vector<std::tuple<int, int, uint16_t>> stage;
    for (const auto& [x, y, code] : draw.placed)
      stage.emplace_back(x - tx, y - ty, code);
    ASSERT_FALSE(stage.empty());
    // The movie's glyphs, each by the code of its own font's entry: bitmap
    // and outline runs are of two fonts.
    const ParsedMovie movie = Publish(t.get());
    std::map<int, FontGlyphs> fonts;
    for (const SwfTag& tag : movie.tags)
      if (tag.code == 75 && tag.body.size() > 2)
        fonts[tag.body[0] | tag.body[1] << 8] = ReadFontGlyphs(tag);
    EXPECT_EQ(fonts.size(), 2u);
    const SwfTag* textTag = Find(movie, 11);
    ASSERT_NE(textTag, nullptr);
    std::vector<PlacedGlyph> drawn;
    for (const DrawnGlyph& g : DrawnGlyphs(*textTag)) {
      ASSERT_EQ(fonts.count(g.font), 1u);
      const FontGlyphs& font = fonts[g.font];
      ASSERT_LT(size_t(g.index), font.codes.size());
      drawn.emplace_back(g.x, g.y, font.codes[size_t(g.index)]);
    }
    std::sort(drawn.begin(), drawn.end());
    std::sort(stage.begin(), stage.end());
    EXPECT_EQ(drawn, stage);
    ExpectIndependentReaderFinds(BuildMovieBytes(t.get(), 10), "mixedrow.swf", stage);
  }
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// Each glyph of the font has the alignment zones of its own outline: a form
// the layout chose (a ligature, a column's upright form) those of its shape,
// not its code's, as both our reader and the independent parser read them.
TEST_F(MovieTextTest, AFormGlyphsAlignZonesAreThoseOfItsOwnOutline) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* family;
    uint8_t ligatureLevel;
    bool column;  // upright in a column
    // Whether a form's zones differ from its code's: those of characters
    // above code 511 read no stems or heights from the outline, only the
    // font's own measures.
    bool zonesOfTheirOwn;
  };
  const Case cases[] = {
      {"ligatures in a row", u"office fluff", u"DejaVu Sans", 2, false, true},
      {"upright forms in a column", u"\u300C\u7E26\u300D\u3001", u"Droid Sans Fallback", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> t = StaticTextIn(c.text, c.family, 800);
    ASSERT_NE(t, nullptr) << "the font set";
    for (CTextStyle& style : t->styles) {
      style.ligatureLevel = c.ligatureLevel;
      style.orientation = c.column ? 1 : 0;
      style.ideographic = c.column ? 1 : 0;
    }
    t->frameRect = SRECT{0, 40000, 0, c.column ? 40000 : 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    // The layout's glyphs in the order they are drawn: the character and the
    // glyph chosen for it (0 for the code's own).
    std::vector<std::pair<uint16_t, uint32_t>> laid;
    for (int i = 0; i < t->nGlyphs; ++i) {
      const CTextChar& ch = t->glyphs[size_t(i)];
      if (ch.ch != 13 && ch.ch != u' ' && ch.glyph != CTextChar::kPartOfGlyph)
        laid.emplace_back(ch.ch, ch.glyph);
    }
    const Bytes bytes = BuildMovieBytes(t.get(), 8);
    const ParsedMovie movie = Parse(bytes);
    const SwfTag* fontTag = Find(movie, 75);
    const SwfTag* zones = Find(movie, 73);
    ASSERT_TRUE(fontTag && zones);
    const FontGlyphs font = ReadFontGlyphs(*fontTag);
    ASSERT_EQ(zones->body.size(), 3 + 10 * font.codes.size());
    std::vector<DrawnGlyph> drawn;
    for (const SwfTag& tag : movie.tags)
      if (tag.code == 11)
        for (const DrawnGlyph& g : DrawnGlyphs(tag))
          if (font.codes[size_t(g.index)] != u' ')
            drawn.push_back(g);
    ASSERT_EQ(drawn.size(), laid.size());
    auto word = [&](size_t at) {
      return unsigned(zones->body[at]) | unsigned(zones->body[at + 1]) << 8 | unsigned(zones->body[at + 2]) << 16 |
             unsigned(zones->body[at + 3]) << 24;
    };
    CTextStyle style = t->styles[size_t(t->glyphs[0].styleIndex)];
    VArovezu& renderer = VArovezu::GetInstance();
    int forms = 0, unlikeTheirCode = 0;
    for (size_t k = 0; k < drawn.size(); ++k) {
      SCOPED_TRACE(k);
      const size_t entry = size_t(drawn[k].index);
      const auto [code, glyph] = laid[k];
      ASSERT_EQ(font.codes[entry], code);
      const size_t own = size_t(std::find(font.codes.begin(), font.codes.end(), code) - font.codes.begin());
      const bool form = entry != own;
      ASSERT_TRUE(!form || glyph != 0) << "a form entry for a glyph the layout chose";
      renderer.SetStyle(&style);
      unsigned positions = 0, sizes = 0;
      const unsigned flags = renderer.GetZones(code, positions, sizes, form ? glyph : 0);
      const size_t at = 3 + 10 * entry;
      EXPECT_EQ(word(at + 1), positions);
      EXPECT_EQ(word(at + 5), sizes);
      EXPECT_EQ(zones->body[at + 9], flags & 0xFF);
      if (form) {
        ++forms;
        const size_t ownAt = 3 + 10 * own;
        unlikeTheirCode += word(at + 1) != word(ownAt + 1) || word(at + 5) != word(ownAt + 5);
      }
    }
    EXPECT_GT(forms, 0);
    EXPECT_EQ(unlikeTheirCode > 0, c.zonesOfTheirOwn);

    // The independent parser reads the same values for every glyph.
    const std::optional<std::string> read = RunIndependentReader(bytes, "formzones.swf", KESTO_YASWFP_ZONES_SCRIPT);
    if (!read)
      continue;
    EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
    std::istringstream lines(*read);
    std::string line;
    size_t records = 0;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string head;
      int fontId = 0;
      size_t index = 0;
      if (!(fields >> head >> fontId >> index) || head != "data")
        continue;
      ASSERT_LT(index, font.codes.size());
      SCOPED_TRACE(index);
      const size_t at = 3 + 10 * index;
      const unsigned halves[4] = {word(at + 1) & 0xFFFF, word(at + 1) >> 16, word(at + 5) & 0xFFFF, word(at + 5) >> 16};
      for (unsigned half : halves) {
        double value = 0;
        ASSERT_TRUE(bool(fields >> value)) << line;
        EXPECT_NEAR(value, ADFUnpackF32(half), 1e-6) << line;
      }
      ++records;
    }
    EXPECT_EQ(records, font.codes.size()) << *read;
  }
}

// Below player 6 the font's codes are those of the code page, where every
// combining mark is 0: each mark is still drawn with its own entry, the
// shape the newer fonts (whose codes are the characters') draw it with.
TEST_F(MovieTextTest, BelowPlayer6EachMarkIsDrawnWithItsOwnEntry) {
  std::unique_ptr<CPicText> t = StaticTextInDejaVu(u"W\u0304q\u0323k\u0331y\u0330", 800);
  ASSERT_NE(t, nullptr) << "DejaVu Sans";
  for (CTextStyle& style : t->styles)
    style.ligatureLevel = 0;
  t->frameRect = SRECT{0, 40000, 0, 1000};
  t->InvalChars(0, 0xffff);
  t->Compose(false);
  auto drawnShapes = [&](int version) {
    const ParsedMovie movie = Parse(BuildMovieBytes(t.get(), version));
    const FontGlyphs font = OlderFontGlyphs(movie);
    std::vector<Bytes> shapes;
    if (const SwfTag* textTag = Find(movie, 11))
      for (const DrawnGlyph& g : DrawnGlyphs(*textTag))
        if (size_t(g.index) < font.shapes.size())
          shapes.push_back(font.shapes[size_t(g.index)]);
    return shapes;
  };
  const std::vector<Bytes> reference = drawnShapes(7);
  // Four letters and their marks, a letter and its mark drawn as one where
  // the font has a glyph for the pair.
  ASSERT_GE(reference.size(), 6u);
  for (const int version : {2, 5}) {
    SCOPED_TRACE(version);
    const std::vector<Bytes> shapes = drawnShapes(version);
    ASSERT_EQ(shapes.size(), reference.size());
    for (size_t k = 0; k < shapes.size(); ++k) {
      EXPECT_EQ(shapes[k], reference[k]) << "glyph " << k;
    }
  }
}

// A bracket with an acute in classic text is drawn in the movie as among
// Latin letters whatever letters stand around it: the bracket facing as
// typed, the acute at the same point from it, each where the layout puts
// it, with and without forms asked for.
TEST_F(MovieTextTest, AMarkOnABracketStandsOverItAsAmongLatinLettersWhateverLettersStandAround) {
  struct Case {
    const char* name;
    std::u16string text;  // the bracket third, its mark fourth
  };
  const Case cases[] = {
      {"Latin", u"a (\u0301 b"},
      {"Hebrew", u"\u05D0 (\u0301 \u05D1"},
      {"Arabic", u"\u0628 (\u0301 \u0633"},
  };
  for (const uint8_t level : {uint8_t(0), uint8_t(2)}) {
    // The Latin movie's shapes of the bracket and the acute, and the
    // acute's point from the bracket's.
    std::map<uint16_t, Bytes> latinShapes;
    std::pair<int, int> latinStep{0, 0};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
      std::unique_ptr<CPicText> t = StaticTextInDejaVu(c.text, 800);
      ASSERT_NE(t, nullptr) << "DejaVu Sans";
      for (CTextStyle& style : t->styles)
        style.ligatureLevel = level;
      t->frameRect = SRECT{0, 40000, 0, 1000};
      t->InvalChars(0, 0xffff);
      t->Compose(false);
      ASSERT_EQ(t->nLines, 1);
      const CTextLine& line = t->lines[0];
      const int lineX = (line.x - t->frameRect.xmin + 10) / 20 * 20;
      const int lineY = (line.y - t->frameRect.ymin + 10) / 20 * 20;
      std::vector<PlacedGlyph> expected;
      int along = lineX;
      for (int i = line.firstChar; i < line.firstChar + line.charCount && i < t->nGlyphs; ++i) {
        const CTextChar& ch = t->glyphs[size_t(i)];
        if (ch.ch != 13 && ch.glyph != CTextChar::kPartOfGlyph)
          expected.emplace_back(along + ch.offsetX, lineY + ch.offsetY, ch.ch);
        along += ch.dx;
      }
      const Bytes bytes = BuildMovieBytes(t.get(), 10);
      const ParsedMovie movie = Parse(bytes);
      FontGlyphs font;
      std::vector<DrawnGlyph> textGlyphs;
      ASSERT_NO_FATAL_FAILURE(ReadRowText(movie, font, textGlyphs));
      std::vector<PlacedGlyph> drawn;
      std::map<uint16_t, Bytes> shapes;
      std::map<uint16_t, std::pair<int, int>> points;
      for (const DrawnGlyph& g : textGlyphs) {
        ASSERT_LT(size_t(g.index), font.codes.size());
        const uint16_t code = font.codes[size_t(g.index)];
        drawn.emplace_back(g.x, g.y, code);
        shapes[code] = font.shapes[size_t(g.index)];
        points[code] = {g.x, g.y};
      }
      std::sort(drawn.begin(), drawn.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(drawn, expected) << "each glyph where the layout puts it";
      ASSERT_EQ(points.count(u'('), 1u);
      ASSERT_EQ(points.count(u'\u0301'), 1u);
      const std::pair<int, int> step{points[u'\u0301'].first - points[u'('].first,
                                     points[u'\u0301'].second - points[u'('].second};
      EXPECT_EQ(std::count(font.codes.begin(), font.codes.end(), u'('), 1) << "no form of the bracket";
      if (latinShapes.empty()) {
        latinShapes = {{u'(', shapes[u'(']}, {u'\u0301', shapes[u'\u0301']}};
        latinStep = step;
      } else {
        EXPECT_TRUE(shapes[u'('] == latinShapes[u'(']) << "the bracket faces as typed";
        EXPECT_TRUE(shapes[u'\u0301'] == latinShapes[u'\u0301']);
        EXPECT_EQ(step, latinStep) << "the acute " << step.first << " from the bracket, among Latin letters "
                                   << latinStep.first;
      }
      ExpectIndependentReaderFinds(bytes, "markedbracket.swf", expected);
    }
  }
}

}  // namespace
}  // namespace movietest
