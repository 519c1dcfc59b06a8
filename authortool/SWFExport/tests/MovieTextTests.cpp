// Texts in the movie: embedding range lists and the range table, export
// fonts and their tags, static and edit text characters, and the HTML form
// of a text field's content.
#include <gtest/gtest.h>

#include <memory>

#include "FontManagement/tests/FontTestSupport.h"
#include "MovieTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "SWFExport/EmbedRanges.h"
#include "SWFExport/ExportFont.h"

namespace movietest {
namespace {

TEST(EmbedRangeLists, CountReadAddMergeAndValidate) {
  EXPECT_EQ(EmbedRanges::GetNumRanges(u""), 0);
  EXPECT_EQ(EmbedRanges::GetNumRanges(u"5"), 1);
  EXPECT_EQ(EmbedRanges::GetNumRanges(u"1|2|3"), 3);
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1|2|3", 1), 2);
  EXPECT_EQ(EmbedRanges::GetRangeItem(u"1|2|3", -1), -1);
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

class MovieTextTest : public ::testing::Test {
 protected:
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
  ParsedMovie Publish(CPicText* text, int version = 10) {
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    d.Put(layer, 0, new MovieTextPlacer(text));
    MovieSettings settings;
    settings.version = version;
    return Parse(BuildMovie(d, {scene}, settings));
  }
  static const SwfTag* Find(const ParsedMovie& m, int code) {
    for (const SwfTag& t : m.tags)
      if (t.code == code)
        return &t;
    return nullptr;
  }
  fonttest::ManagedFonts fonts;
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
  // The first record states font, colour, x and y.
  EXPECT_EQ(text->editFlags & CPicText::kEditable, 0u);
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

}  // namespace
}  // namespace movietest
