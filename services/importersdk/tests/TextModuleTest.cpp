// The text module and its option records: fields of each kind with the
// flags their options ask for, runs that apply exactly what the plug-in
// set, copies bounded by their limits, and rich text containers.
#include <gtest/gtest.h>

#include <string>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparText.h"
#include "services/importersdk/modules/TextRecords.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using importersdk::ZNXCharacterOptionsDefinition;
using importersdk::ZNXTextOptionsDefinition;
using sdktest::SdkDocument;
using sdktest::Stranger;

CPicText* Text(void* handle)
{
    return static_cast<CPicText*>(static_cast<CPicObj*>(handle));
}

std::string Characters(CPicText* text)
{
    std::u16string units;
    for (int i = 0; i < text->nGlyphs; ++i)
        units.push_back(text->glyphs[static_cast<size_t>(i)].ch);
    return CString(units).ToUtf8();
}

struct Records {
    ZNXTextModule* m;
    ZNXTextModule::ZNXTextOptions* text;
    ZNXTextModule::ZNXParagraphOptions* paragraph;
    ZNXTextModule::ZNXCharacterOptions* character;
    explicit Records(ZNXTextModule* module)
        : m(module), text(module->InitTextOptions()), paragraph(module->InitParagraphOptions()),
          character(module->InitCharacterOptions())
    {
    }
    ~Records()
    {
        m->DestroyTextOptions(text);
        m->DestroyParagraphOptions(paragraph);
        m->DestroyCharacterOptions(character);
    }
    ZNXTextOptionsDefinition& Text() { return *static_cast<ZNXTextOptionsDefinition*>(text); }
    ZNXCharacterOptionsDefinition& Character() { return *static_cast<ZNXCharacterOptionsDefinition*>(character); }
};

TEST(TextRecords, EachKindStartsAfreshWithTheFlagsItsArgumentsSet)
{
    SdkDocument doc;
    ASSERT_NE(doc.texts, nullptr);
    Records r(doc.texts);
    ZNXTextOptionsDefinition& o = r.Text();
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.antiAlias, -1);
    r.text->SetDynamic(true, false, true, false, true, nullptr);
    EXPECT_EQ(o.kind, 1);
    EXPECT_TRUE(o.flags[importersdk::kMultilineByte] && o.flags[importersdk::kSelectableByte] &&
                o.flags[importersdk::kWordWrapByte]);
    EXPECT_FALSE(o.flags[importersdk::kHtmlByte] || o.flags[importersdk::kBorderByte]);
    EXPECT_TRUE(o.variable.IsEmpty());
    r.text->SetInput(false, true, false, false, true, false, false, "score", 12);
    EXPECT_EQ(o.kind, 2);
    EXPECT_EQ(o.variable.ToUtf8(), "score");
    EXPECT_EQ(o.maxChars, 12);
    EXPECT_TRUE(o.flags[importersdk::kPasswordByte] && o.flags[importersdk::kNotSelectableByte]);
    r.text->SetAntiAlias(ZNXTextModule::kZNXReadability);
    r.text->SetOrientation(true, true);
    r.text->SetStatic(false, true);
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.antiAlias, -1) << "a new kind undoes the rendering choice";
    EXPECT_FALSE(o.flags[importersdk::kVerticalByte]);
    EXPECT_TRUE(o.variable.IsEmpty());
    EXPECT_EQ(o.maxChars, 0);
}

TEST(TextRecords, CharacterSettersMarkWhatTheySetAndLinksAreCut)
{
    SdkDocument doc;
    Records r(doc.texts);
    ZNXCharacterOptionsDefinition& c = r.Character();
    EXPECT_EQ(c.mask, 0u);
    r.character->SetTracking(3030, false);
    EXPECT_EQ(c.mask, 0x20u | 0x40000u);
    EXPECT_EQ(c.style.letterSpacing, 3030);
    EXPECT_EQ(c.style.rotation, 1);
    r.character->SetTracking(3031, false);
    EXPECT_EQ(c.style.rotation, 0);

    c.mask = 0;
    EXPECT_EQ(r.character->SetFontPS("", nullptr), 9);
    EXPECT_EQ(r.character->SetFontPS(nullptr, nullptr), 9);
    EXPECT_EQ(c.mask, 0u) << "nothing changes";
    r.character->SetGenericFont(1);
    EXPECT_EQ(r.character->SetFontPS("Helvetica-Bold", nullptr), 0);
    EXPECT_EQ(c.style.GetFontName().ToUtf8(), "_sans");
    EXPECT_EQ(c.mask, 0x2u | 0x8u | 0x10u);
    r.character->SetGenericFont(99);
    EXPECT_EQ(r.character->SetFontPSUC(u"@_serif", nullptr), 0);
    EXPECT_EQ(c.style.GetFontName().ToUtf8(), "_serif") << "the leading @ goes";

    std::u16string link(2000, u'l');
    r.character->SetUrlLink(link.c_str());
    EXPECT_EQ(c.style.url.GetLength(), 1023);
    std::u16string target(100, u't');
    r.character->SetTarget(target.c_str());
    EXPECT_EQ(c.style.target.GetLength(), 63);
    r.character->SetUrlLink(nullptr);
    EXPECT_TRUE(c.style.url.IsEmpty());
    EXPECT_EQ(c.mask & 0x80200u, 0x80200u);
}

TEST(TextModule, FieldsTakeTheFlagsOfTheirKind)
{
    SdkDocument doc;
    ZNXTextModule* m = doc.texts;
    const struct {
        const char* name;
        void (*set)(ZNXTextModule::ZNXTextOptions*);
        uint32_t flags;
        int kind;
    } cases[] = {
        {"dynamic, not selectable", [](auto* o) { o->SetDynamic(false, false, false, false, false, "v"); }, 0x83, 1},
        {"dynamic, selectable", [](auto* o) { o->SetDynamic(false, false, true, false, false, nullptr); }, 0x3, 1},
        {"input, not selectable",
         [](auto* o) { o->SetInput(false, false, false, true, true, false, false, "v", 0); }, 0x81, 2},
        {"input, every flag",
         [](auto* o) { o->SetInput(true, true, true, false, false, true, true, "v", 0); },
         0x1 | 0x10 | 0x4 | 0x8000 | 0x40 | 0x8, 2},
        {"static, selectable", [](auto* o) { o->SetStatic(false, true); }, 0x10000, 0},
        {"static, device fonts by rendering",
         [](auto* o) {
             o->SetStatic(false, false);
             o->SetAntiAlias(ZNXTextModule::kZNXDeviceFonts);
         },
         0x20000, 0},
        {"vertical dynamic is static",
         [](auto* o) {
             o->SetDynamic(false, false, true, false, false, nullptr);
             o->SetOrientation(true, false);
         },
         0, 0},
    };
    for (const auto& c : cases) {
        Records r(m);
        c.set(r.text);
        void* out = nullptr;
        ASSERT_EQ(m->CreateText(out, doc.frame, r.text), 0) << c.name;
        EXPECT_EQ(Text(out)->editFlags & ~uint32_t{CPicText::kEmptyText}, c.flags) << c.name;
        EXPECT_EQ(Text(out)->GetTextType(), c.kind) << c.name;
        EXPECT_EQ(r.Text().kind, c.kind) << c.name << ": the record says what was made";
        EXPECT_EQ(doc.frame->GetFirstChild(), Text(out)) << c.name;
    }
    Records r(m);
    void* out = Stranger();
    EXPECT_EQ(m->CreateText(out, nullptr, r.text), 9);
    EXPECT_EQ(m->CreateText(out, Stranger(), r.text), 5);
    EXPECT_EQ(m->CreateText(out, doc.frame, nullptr), 9);
    EXPECT_EQ(m->CreateText(out, doc.frame, reinterpret_cast<ZNXTextModule::ZNXTextOptions*>(Stranger())), 5);
    EXPECT_EQ(m->CreateText(out, doc.frame, reinterpret_cast<ZNXTextModule::ZNXTextOptions*>(r.paragraph)), 5)
        << "a record of another kind";
    EXPECT_EQ(out, Stranger());
}

TEST(TextModule, RunsAreAppendedAndTheFieldsCornerStays)
{
    SdkDocument doc;
    ZNXTextModule* m = doc.texts;
    Records r(m);
    r.text->SetStatic(false, false);
    void* out = nullptr;
    ASSERT_EQ(m->CreateText(out, doc.frame, r.text), 0);
    ZNXMatrix move{0x10000, 0, 0, 0x10000, 2000, 1000};
    ASSERT_EQ(m->ApplyTransformation(out, move), 0);
    CPicBounds before;
    before.SetEmpty();
    Text(out)->GetBounds(&before, false, true);

    r.paragraph->SetCenterJustify();
    r.character->SetFontHeight(480);
    ASSERT_EQ(m->AddCharactersUC(out, u"Hello", 5, true, r.paragraph, r.character), 0);
    // The field keeps a paragraph break of "\r\n" as its one return, and
    // ends with a return of its own.
    EXPECT_EQ(Characters(Text(out)), "\rHello\r") << "a new paragraph first";
    ASSERT_EQ(m->AddCharacters(out, " wide\r", 6, false, r.paragraph, r.character), 0);
    ASSERT_EQ(m->AddWideCharacters(out, reinterpret_cast<const char16_t*>("\xC3\xA9t\xC3\xA9"), 50, r.paragraph,
                                   r.character),
              0);
    const std::string text = Characters(Text(out));
    EXPECT_NE(text.find("Hello wide"), std::string::npos) << text;
    EXPECT_NE(text.find("\xC3\xA9t\xC3\xA9"), std::string::npos) << "UTF-8, at most its own length: " << text;
    EXPECT_EQ(Text(out)->StyleOf(Text(out)->nGlyphs - 1).size, 480);
    CPicBounds after;
    after.SetEmpty();
    Text(out)->GetBounds(&after, false, true);
    EXPECT_EQ(after.m_rect.xmin, before.m_rect.xmin);
    EXPECT_EQ(after.m_rect.ymin, before.m_rect.ymin);

    EXPECT_EQ(m->AddCharactersUC(out, u"x", 70000, false, r.paragraph, r.character), 9) << "past the field's limit";
    EXPECT_EQ(m->AddCharactersUC(out, u"x", 1, false, nullptr, r.character), 9);
    EXPECT_EQ(m->AddCharactersUC(out, u"x", 1, false, r.paragraph,
                                 reinterpret_cast<ZNXTextModule::ZNXCharacterOptions*>(r.paragraph)),
              5);
    EXPECT_EQ(m->AddCharactersUC(Stranger(), u"x", 1, false, r.paragraph, r.character), 5);
    EXPECT_EQ(m->AddCharactersUC(out, nullptr, 0, false, r.paragraph, r.character), 0);
    EXPECT_EQ(Characters(Text(out)), text);

    // Vertical text running right to left grows its columns leftward: the
    // field moves back so that its corner stays.
    Records vertical(m);
    vertical.text->SetStatic(false, false);
    vertical.text->SetOrientation(true, false);
    void* column = nullptr;
    ASSERT_EQ(m->CreateText(column, doc.frame, vertical.text), 0);
    CPicBounds start;
    start.SetEmpty();
    Text(column)->GetBounds(&start, false, true);
    vertical.character->SetFontHeight(600);
    ASSERT_EQ(m->AddCharactersUC(column, u"ab\rcd\ref", 8, false, vertical.paragraph, vertical.character), 0);
    CPicBounds grown;
    grown.SetEmpty();
    Text(column)->GetBounds(&grown, false, true);
    EXPECT_EQ(grown.m_rect.xmin, start.m_rect.xmin);
    EXPECT_EQ(grown.m_rect.ymin, start.m_rect.ymin);

    short first = -1, second = -1;
    EXPECT_EQ(m->GetBaseLineInfo(out, first, second), 0);
    EXPECT_GT(first, 0);
    ASSERT_EQ(m->SetFixedWidth(out, 4000), 0);
    EXPECT_EQ(Text(out)->frameRect.xmax - Text(out)->frameRect.xmin, 4000);
    EXPECT_EQ(Text(out)->editFlags & CPicText::kEditable, 0u) << "the flags come back";
    ASSERT_EQ(m->SetFixedHeight(out, ~0ul), 0) << "a huge height is bounded";
    ZNXRect frame{};
    EXPECT_EQ(m->GetFrameRect(out, frame), 0);
    EXPECT_EQ(frame.right - frame.left, 4000);
    EXPECT_EQ(m->SetInstanceName(out, u"title"), 0);
    EXPECT_EQ(Text(out)->GetInstanceName().ToUtf8(), "title");
}

TEST(TextModule, EmbeddingAndRichTextContainers)
{
    SdkDocument doc;
    ZNXTextModule* m = doc.texts;
    Records r(m);
    r.text->SetDynamic(false, false, true, false, false, nullptr);
    void* out = nullptr;
    ASSERT_EQ(m->CreateText(out, doc.frame, r.text), 0);
    void* stranger = Stranger();
    EXPECT_EQ(m->SetEmbeddedInfo(stranger, u"", u""), 0) << "nothing to embed, any handle";
    EXPECT_EQ(m->SetEmbeddedInfo(stranger, u"1", u""), 5);
    ASSERT_EQ(m->SetEmbeddedInfo(out, u"1|2", u"xyz"), 0);
    EXPECT_EQ(Text(out)->editFlags & 0x2120u, 0x2100u);
    EXPECT_EQ(Text(out)->GetUniGlyphRanges().ToUtf8(), "1|2");

    EXPECT_EQ(m->IsTheVeldsparTextEngineAvailable(), 1);
    EXPECT_EQ(m->DeleteText(out), 5) << "classic text stays";
    EXPECT_EQ(m->DeleteText(nullptr), 9);
    char16_t words[] = u"Rich";
    void* rich = nullptr;
    EXPECT_EQ(m->CreateVeldsparText(rich, doc.frame, ZNXRect{0, 0, 2000, 1000}, words, 0), 5);
    EXPECT_EQ(m->CreateVeldsparText(rich, doc.frame, ZNXRect{0, 0, 2000, 1000}, nullptr, 4), 9);
    ASSERT_EQ(m->CreateVeldsparText(rich, doc.frame, ZNXRect{0, 0, 2000, 1000}, words, 4), 0);
    ZNXRect box{};
    EXPECT_EQ(m->GetFrameRect(rich, box), 0);
    EXPECT_EQ(box.right, 2000);
    EXPECT_EQ(m->LinkVeldsparText(rich, out, ZNXTextModule::kZNXLinkAfter), 5);
    EXPECT_EQ(m->LinkVeldsparText(rich, rich, static_cast<ZNXTextModule::LinkTextBlockOptions>(7)), 9);
    ASSERT_EQ(m->DeleteText(rich), 0);
    EXPECT_NE(doc.frame->GetFirstChild(), static_cast<CPicObj*>(rich));

    ZNXKestoApplication::GetInstance()->SetView(nullptr);
    EXPECT_EQ(m->IsTheVeldsparTextEngineAvailable(), 4);
    EXPECT_EQ(m->SetEmbeddedInfo(out, u"", u""), 4);
}

} // namespace
