// The text style record: defaults, Apply and Compare, the binary record of
// every schema (written for each document version and read back, older and
// damaged records), and the names of its font.
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes one style as a document saved for the given version would hold it. The version travels
// through the document attached to the archive, so it must be set before Serialize runs; the style
// then picks its own schema, for example 7 for version 6 and 12 for version 8.
Bytes Store(CTextStyle& style, int version)
{
    CMemFile file;
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    {
        // The inner scope ends the archive's life, after Close has flushed its buffer, before the
        // file's data is copied out. Copying earlier could miss bytes still held in the archive.
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&doc);
        style.Serialize(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// The bytes are taken by value because the memory file works on the caller's buffer and needs it
// writable and alive until the read ends. No document is attached, so what comes back depends on
// the record alone.
CTextStyle Load(Bytes bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CTextStyle style;
    style.Serialize(ar);
    return style;
}

// Turns a failed load into a comparable number: the cause of the archive exception, or -1 when the
// record loads. Exceptions of other types pass through and fail the test.
int CauseOfLoading(Bytes bytes)
{
    try {
        Load(std::move(bytes));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

void Append(Bytes& bytes, std::initializer_list<uint8_t> more)
{
    bytes.insert(bytes.end(), more);
}

// The text is copied by its length and not up to a zero, so a caller who builds the string with an
// explicit size gets the terminator into the record too.
void AppendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Replaces the product language for as long as the object lives. The constructor installs it and
// keeps the localizer it displaced; the destructor puts that one back. Nested uses must therefore
// end in reverse order, which block scope ensures.
class LanguageLocalizer : public Localizer {
public:
    explicit LanguageLocalizer(std::u16string language) : m_language(std::move(language))
    {
        m_previous = SetLocalizer(this);
    }
    ~LanguageLocalizer() override { SetLocalizer(m_previous); }
    std::optional<std::u16string> Lookup(std::string_view key) const override
    {
        if (key == "$$$/IDS_LANGUAGE_ID")
            return m_language;
        // Every other key is reported as not found, so only the language differs for the code
        // under test.
        return std::nullopt;
    }

private:
    std::u16string m_language;
    const Localizer* m_previous = nullptr;
};

class TextStyle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once, so manager stays null; the test body does not run
        // in that case and never uses it.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = fonts.Manager();
        // Records of the older schemas hold one byte a character, so what they mean depends on the
        // system code page. Fixing it at 1252 makes results such as 0xE9 reading as U+00E9
        // independent of the machine. It is a global setting, which is why TearDown sets it back
        // to 0.
        CUTFConversion::SetSystemCodePage(1252);
    }
    void TearDown() override { CUTFConversion::SetSystemCodePage(0); }
    // Goes through the font lookup to the menu ID, the form in which a style stores its fontKey.
    // PS goes the other way, so tests can compare readable face names instead of keys.
    uint32_t Key(const char16_t* name) { return manager->GetFontMenuID(manager->LookupFont(name)); }
    std::string PS(uint32_t key) { return manager->GetPSName(key).ToUtf8(); }

    fonttest::ManagedFonts fonts;
    FontaroFontManagerBase* manager = nullptr;
};

// ---------------------------------------------------------------------------
// Construction, defaults, Apply and Compare

TEST_F(TextStyle, ANewRecord)
{
    CTextStyle style;
    EXPECT_EQ(style.bitmapSize, -1);
    EXPECT_EQ(style.fontTechnology, 0x40000000);
    EXPECT_TRUE(style.url.IsEmpty() && style.target.IsEmpty() && style.missingFontName.IsEmpty());
    EXPECT_EQ(style.size, 0);
    EXPECT_EQ(style.fontKey, 0u);
    EXPECT_EQ(style.color.all, 0u);
    EXPECT_EQ(style.lineSpacing, 0);
    EXPECT_EQ(style.document, nullptr);
    EXPECT_EQ(style.antiAlias, VArovezuParms());
    // The mode reported for an untouched record is 2; the old records read further down give a
    // stored mode of 0 instead.
    EXPECT_EQ(style.GetAntiAliasMode(), 2);
}

TEST_F(TextStyle, SetDefaultReadsThePreferences)
{
    using kestoprocore::KSPreferences;
    CTextStyle style;
    style.SetDefault(false);
    EXPECT_EQ(PS(style.fontKey), "NimbusRoman-Regular");  // "Times"
    // Sizes are kept in twentieths of a point: 240 is 12 points, and the 18 points written below
    // become 18 * 20 = 360.
    EXPECT_EQ(style.size, 240);
    EXPECT_EQ(style.color.all, 0xFF000000u);
    EXPECT_EQ(style.autoKern, 1);
    EXPECT_EQ(style.lineSpacing, 40);
    EXPECT_EQ(style.bitmapSize, -1);

    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 18);
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Bold", 1);
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 2);
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Name", u"DejaVu Serif");
    style.SetDefault(false);
    EXPECT_EQ(style.size, 360);
    EXPECT_EQ(style.bold, 1);
    EXPECT_EQ(style.alignment, 2);
    EXPECT_EQ(PS(style.fontKey), "DejaVuSerif");

    // The argument decides whether a shared font name, one ending in an asterisk, may be the
    // default. With true the style takes "Body*" as it is; with false the same preference falls
    // back to the standard face.
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Name", u"Body*");
    style.SetDefault(true);
    EXPECT_TRUE(manager->IsSharedFont(style.fontKey));
    EXPECT_EQ(style.GetFontName(), CString(u"Body*"));
    style.SetDefault(false);
    EXPECT_EQ(PS(style.fontKey), "NimbusRoman-Regular");
    // The preferences outlive this test, so the values it changed are set again to an empty name,
    // 12 points, not bold and alignment 0. Otherwise the next reader of the defaults would see 18
    // points and bold.
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Name", u"");
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Bold", 0);
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
}

TEST_F(TextStyle, ApplyCopiesOrAddsWhatTheMaskSelects)
{
    CTextStyle source;
    source.size = 200;
    source.letterSpacing = 3;
    source.auxValue = 7;
    source.pendingLineHeight = 1;
    CTextStyle target;
    target.size = 240;
    target.letterSpacing = 2;
    // 0x8000 makes the copy relative and 0x1 selects the size, so 200 is added to 240. Letter
    // spacing is not selected and keeps its 2, while auxValue and pendingLineHeight come over
    // under any mask.
    target.Apply(&source, 0x8001);
    EXPECT_EQ(target.size, 440);
    EXPECT_EQ(target.letterSpacing, 2);
    EXPECT_EQ(target.auxValue, 7);  // always copied
    EXPECT_EQ(target.pendingLineHeight, 1);
    // Without the relative bit the selected values replace the old ones: 200 and 3. Adding the
    // source's 3 once more through the relative bit then gives 6.
    target.Apply(&source, 0x1 | 0x20);
    EXPECT_EQ(target.size, 200);
    EXPECT_EQ(target.letterSpacing, 3);
    target.Apply(&source, CTextStyle::kLetterSpacing | CTextStyle::kRelative);
    EXPECT_EQ(target.letterSpacing, 6);
    // The 99 is there to show which field is read: the bitmap size is taken from the source's
    // size, 200, and not from its bitmapSize.
    source.bitmapSize = 99;
    target.Apply(&source, CTextStyle::kBitmapSize);
    EXPECT_EQ(target.bitmapSize, 200);  // the source's size

    source.fontKey = Key(u"DroidSansFallback");
    source.fontTechnology = 1;
    target.Apply(&source, CTextStyle::kFont);
    EXPECT_EQ(target.fontKey, source.fontKey);
    EXPECT_EQ(target.fontTechnology, 1);
    // The source's own character set was never filled in, since its key was assigned directly. The
    // 128 matches what GetCharSetFromFontName gives for this font.
    EXPECT_EQ(target.charSet, 128);
}

TEST_F(TextStyle, ApplyWithRealFacesMovesToTheFacesTheFamilyHas)
{
    struct Case {
        const char16_t* font;
        const char* face;
        uint8_t bold, italic;
    };
    const Case cases[] = {
        {u"DejaVuSerif", "DejaVuSerif-Bold", 0, 1},     // a bold face, no italic one
        {u"DejaVuSans", "DejaVuSans-BoldOblique", 0, 0},
        {u"DejaVuSansMono", "DejaVuSansMono", 1, 1},    // one face: both stay faux
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CTextStyle source;
        source.bold = 1;
        source.italic = 1;
        CTextStyle target;
        target.fontKey = Key(c.font);
        // The source asks for bold and italic together. Where the family has a matching face, the
        // key moves to it and the flag drops to 0, so a style is not thickened or slanted twice; a
        // flag left at 1 marks what must still be synthesised.
        target.Apply(&source, long(CTextStyle::kBold | CTextStyle::kItalic | CTextStyle::kRealFaces));
        EXPECT_EQ(PS(target.fontKey), c.face);
        EXPECT_EQ(target.bold, c.bold);
        EXPECT_EQ(target.italic, c.italic);
    }
}

TEST_F(TextStyle, CompareAndExactMatch)
{
    CTextStyle style;
    style.fontKey = Key(u"DejaVuSans");
    style.url = u"http://example.com";
    // Compare returns a mask of the fields that agree. A style matches itself in every bit of
    // 0x1FFF7FFF; the gap at 0x8000 is the relative bit, which is a way of applying and not a
    // field.
    EXPECT_EQ(style.Compare(&style), 0x1FFF7FFFu);
    CTextStyle other = style;
    other.size = 10;
    other.url = u"x";
    // A different size clears 0x1 and a different URL clears 0x200, hence the 0x201 taken out.
    EXPECT_EQ(style.Compare(&other), 0x1FFF7FFFu & ~0x201u);
    other = style;
    // A regular and a bold face of one family differ as fonts and in style name but still agree on
    // the family, so just one of the three bits survives.
    other.fontKey = Key(u"DejaVuSans-Bold");
    EXPECT_EQ(style.Compare(&other) & (CTextStyle::kFont | CTextStyle::kFamilyName | CTextStyle::kStyleName),
              uint32_t(CTextStyle::kFamilyName));

    other = style;
    other.charSet = 3;
    other.ascent = 12;
    other.fontTechnology = 0;
    other.auxValue = 4;
    // Character set, ascent, font technology and auxValue do not count towards an exact match,
    // though all four differ here. The target does, and a null style matches nothing.
    EXPECT_TRUE(style.IsExactMatch(&other));
    other.target = u"_blank";
    EXPECT_FALSE(style.IsExactMatch(&other));
    EXPECT_FALSE(style.IsExactMatch(nullptr));
}

// ---------------------------------------------------------------------------
// The binary record

TEST_F(TextStyle, SavingForVersionSixWritesSchemaSeven)
{
    CTextStyle style;
    style.size = 0x0102;
    style.missingFontName = u"Foo";
    style.requestedBold = 1;
    style.color.all = 0xFF112233;
    style.autoKern = 1;
    style.alignment = 2;
    style.lineSpacing = 40;
    style.url = u"u";
    style.orientation = 1;
    style.aliasText = 1;
    style.target = u"t";
    // Schema 7, then the size 0x0102 with its low byte first, then a name length of 4 that counts
    // the terminator of "Foo". Bold is written from requestedBold, as the style has no font to
    // carry it.
    Bytes expected = {0x07, 0x02, 0x01, 0x04};
    AppendText(expected, std::string("Foo\0", 4));
    Append(expected, {0x11, 0x22, 0x33, 0xFF,  // red and blue change places
                      0x00, 0x00, 0x01, 0x00,  // family, character set, bold (requested), italic
                      0x00, 0x01, 0x00, 0x02,  // legacy line spacing, kerning, position, alignment
                      0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x02, 'u', 0x00,        // the URL
                      0x01, 0x00, 0x00,       // orientation, flow, rotation
                      0x02, 't', 0x00});      // the target
    const Bytes stored = Store(style, 6);
    EXPECT_EQ(stored, expected);

    const CTextStyle read = Load(stored);
    EXPECT_EQ(read.size, 0x0102);
    EXPECT_EQ(read.missingFontName, CString(u"Foo"));
    EXPECT_EQ(read.fontKey, 0u);
    // The font is not installed, so the wish for bold is kept in requestedBold while bold, the
    // synthesised kind, stays 0.
    EXPECT_EQ(read.requestedBold, 1);
    EXPECT_EQ(read.bold, 0);
    EXPECT_EQ(read.color.all, 0xFF112233u);
    // aliasText was 1 when written, but this schema has no place for it, so it reads as 0.
    EXPECT_EQ(read.aliasText, 0);
    EXPECT_EQ(read.antiAlias.mode, 0);
    // The legacy byte in the record is 0, yet the field reads 1: records from before version 7
    // turn it on whatever the byte says.
    EXPECT_EQ(read.legacyLineSpacing, 1);
    EXPECT_EQ(read.url, CString(u"u"));
    EXPECT_EQ(read.target, CString(u"t"));
    EXPECT_EQ(read.orientation, 1);
    EXPECT_FALSE(CTextStyle::lastStyleReadWasUnicode);
}

TEST_F(TextStyle, SchemaTwoFlagsByte)
{
    // A record written by hand, since Store is not used for so old a schema. The size 0x00F0 is
    // 240 and the name length 13 counts the terminator. One flags byte stands where later schemas
    // have separate bytes, and the record ends without any URL, so reading on for one would run
    // out of data.
    Bytes bytes = {0x02, 0xF0, 0x00, 0x0D};
    AppendText(bytes, std::string("DejaVu Serif\0", 13));
    Append(bytes, {0x00, 0x00, 0x00, 0x00,  // colour, alpha forced to 255
                   0x00, 0x00, 0x00,        // family, character set, bold
                   0x15,                    // italic, kerning off, subscript (bit 1 ignored)
                   0x01, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    const CTextStyle style = Load(bytes);
    EXPECT_EQ(PS(style.fontKey), "DejaVuSerif");
    EXPECT_EQ(style.italic, 1);
    EXPECT_EQ(style.requestedItalic, 1);
    EXPECT_EQ(style.autoKern, 0);
    EXPECT_EQ(style.characterPosition, 2);
    EXPECT_EQ(style.legacyLineSpacing, 1);
    EXPECT_EQ(style.color.rgb.alpha, 255);
    EXPECT_EQ(style.alignment, 1);
    EXPECT_EQ(style.antiAlias.mode, 0);
    EXPECT_TRUE(style.url.IsEmpty());
}

TEST_F(TextStyle, StringsOfOldSchemasCheckTheirLength)
{
    // Calls the string reader directly, so the length rules can be tried without building a whole
    // record around each string. The last argument is the largest length the caller allows.
    auto read = [](int schema, Bytes bytes) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CString text;
        CTextStyle::ReadString(ar, schema, text, 256);
        return text;
    };
    EXPECT_EQ(read(9, {0x04, 'A', 'b', 'c', 0x00}), CString(u"Abc"));  // the terminator counted
    // The count may leave the terminator out, as here, or include it, as above. A count of 5 for
    // "Abc" followed by two zeros fits neither reading and is rejected.
    EXPECT_EQ(read(9, {0x03, 'A', 'b', 'c'}), CString(u"Abc"));
    EXPECT_EQ(read(9, {0x01, 0xE9}), CString(u"\u00E9"));
    EXPECT_THROW(read(9, {0x05, 'A', 'b', 'c', 0x00, 0x00}), CArchiveException);
    // From the Unicode schemas on, the count is in 16-bit units: 2 means four bytes. A zero inside
    // the counted text is an error, and so is a count of 3 with data for one unit.
    EXPECT_EQ(read(12, {0x02, 'h', 0x00, 'i', 0x00}), CString(u"hi"));
    EXPECT_THROW(read(12, {0x02, 'h', 0x00, 0x00, 0x00}), CArchiveException);
    EXPECT_THROW(read(12, {0x03, 'h', 0x00}), CArchiveException);
    // The same bad count inside a full record: schema 9, size 240, then the name. The failure must
    // reach the caller of Serialize as a generic archive exception.
    Bytes record = {0x09, 0xF0, 0x00, 0x05, 'A', 'b', 'c', 0x00, 0x00};
    EXPECT_EQ(CauseOfLoading(record), CArchiveException::genericException);
}

TEST_F(TextStyle, ALongURLSavedForVersionEightReadsBackWhole)
{
    CTextStyle style;
    style.missingFontName = u"Foo";
    std::u16string url = u"http://example.com/";
    // The URL starts with 19 characters, so the first letter added is 'a' + 19, a 't', and the
    // alphabet runs on from there. Changing letters make a lost or repeated stretch show up where
    // one repeated letter would not.
    while (url.size() < 300)
        url += char16_t(u'a' + url.size() % 26);
    style.url = url.c_str();
    const Bytes stored = Store(style, 8);
    EXPECT_EQ(stored[0], 12);
    // The short form holds the first 128 code units.
    Bytes shortForm = {0x80};
    // The URL is plain ASCII, so each unit is its low byte followed by zero. The leading 0x80 is
    // the count, 128.
    for (size_t i = 0; i < 128; ++i)
        Append(shortForm, {uint8_t(url[i]), 0x00});
    EXPECT_NE(std::search(stored.begin(), stored.end(), shortForm.begin(), shortForm.end()), stored.end());
    const CTextStyle read = Load(stored);
    // The cut form alone would give 128, so a length of 300 proves that the reader also finds the
    // full text in the record.
    EXPECT_EQ(read.url.GetLength(), 300);
    EXPECT_EQ(read.url, style.url);
    EXPECT_TRUE(CTextStyle::lastStyleReadWasUnicode);

    // Versions before 8 keep the first 128 code units.
    EXPECT_EQ(Load(Store(style, 7)).url, CString(std::u16string_view(url).substr(0, 128)));
}

TEST_F(TextStyle, EveryVersionReadsBackWhatItStores)
{
    CTextStyle style;
    // Nearly every field gets a value unlike that of a new record, negative ones included, so a
    // field that is dropped or read from the wrong place cannot pass by chance.
    style.StyleSetFont(u"DejaVuSerif-Bold");
    style.italic = 1;
    style.size = 480;
    style.color.all = 0x80FF8000;
    style.autoKern = 1;
    style.characterPosition = 1;
    style.alignment = 3;
    style.lineSpacing = -20;
    style.indent = 100;
    style.leftMargin = 5;
    style.rightMargin = 6;
    style.letterSpacing = -7;
    style.orientation = 1;
    style.flowReversed = 1;
    style.rotation = 1;
    style.aliasText = 1;
    style.target = u"_self";
    style.url = u"http://example.com/a";
    style.antiAlias.mode = 2;
    style.antiAlias.thickness = 50;
    style.fontTechnology = 1;
    for (int version : {5, 6, 7, 8, 9, 10, 11, 115, 120, 130}) {
        SCOPED_TRACE(version);
        const Bytes stored = Store(style, version);
        const CTextStyle read = Load(stored);
        EXPECT_EQ(PS(read.fontKey), "DejaVuSerif-Bold");
        // The bold is in the face itself. The record names the regular face with a bold flag, and
        // reading resolves the pair back to DejaVuSerif-Bold, which leaves nothing to synthesise.
        // Italic has no face in this family, so its flag stays 1.
        EXPECT_EQ(read.bold, 0);
        EXPECT_EQ(read.italic, 1);
        EXPECT_EQ(read.size, 480);
        EXPECT_EQ(read.color.all, 0x80FF8000u);
        EXPECT_EQ(read.autoKern, 1);
        EXPECT_EQ(read.characterPosition, 1);
        EXPECT_EQ(read.alignment, 3);
        EXPECT_EQ(read.lineSpacing, -20);
        EXPECT_EQ(read.indent, 100);
        EXPECT_EQ(read.letterSpacing, -7);
        EXPECT_EQ(read.url, style.url);
        EXPECT_EQ(read.orientation, version >= 6 ? 1 : 0);
        EXPECT_EQ(read.rotation, version >= 6 ? 1 : 0);
        EXPECT_EQ(read.target, version >= 6 ? style.target : CString());
        EXPECT_EQ(read.aliasText, version >= 7 ? 1 : 0);
        // bitmapSize was left at -1 in the written style; from version 7 on it reads back as the
        // size, 480.
        EXPECT_EQ(read.bitmapSize, version >= 7 ? 480 : -1);
        EXPECT_EQ(read.antiAlias, version >= 8 ? style.antiAlias : VArovezuParms(0, 0, 0));
        // Versions below 10 do not carry the font technology, so it reads as 0x40000000, the value
        // of a new record.
        EXPECT_EQ(read.fontTechnology, version >= 10 ? 1 : 0x40000000);
        EXPECT_EQ(read.legacyLineSpacing, version >= 7 ? 0 : 1);
    }
    // The record names the family's regular face, with the bold flag.
    const Bytes stored = Store(style, 6);
    // The size 480 is 0x01E0, written as E0 01; the name length 13 is the twelve characters of
    // "DejaVu Serif" and its terminator.
    Bytes start = {0x07, 0xE0, 0x01, 0x0D};
    AppendText(start, std::string("DejaVu Serif\0", 13));
    ASSERT_GT(stored.size(), start.size() + 10);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + long(start.size())), start);
    // Four bytes of colour, one of family and one of character set put the bold flag at offset 6
    // after the name.
    EXPECT_EQ(stored[start.size() + 6], 1);  // bold, after the colour, family and character set
    EXPECT_EQ(stored[start.size() + 7], 1);  // italic
}

TEST_F(TextStyle, GenericFontsReadWithoutAliasingOrAntiAliasing)
{
    CTextStyle style;
    style.StyleSetFont(u"_sans");
    style.aliasText = 1;
    style.antiAlias = VArovezuParms(2, 5, 6);
    ASSERT_TRUE(style.IsGenericFont());
    const CTextStyle read = Load(Store(style, 130));
    EXPECT_EQ(read.fontKey, style.fontKey);
    EXPECT_EQ(read.aliasText, 0);
    EXPECT_EQ(read.antiAlias, VArovezuParms(0, 0, 0));
    // The record for version 130 lets the reader know a generic font and reset both settings; the
    // one for version 9 leaves aliasText as it was stored.
    const CTextStyle older = Load(Store(style, 9));  // the name alone: no clearing
    EXPECT_EQ(older.fontKey, style.fontKey);
    EXPECT_EQ(older.aliasText, 1);
}

TEST_F(TextStyle, DamagedAndNewerRecordsRaiseTheArchiveException)
{
    CTextStyle style;
    style.missingFontName = u"Foo";
    Bytes stored = Store(style, 130);
    // The first byte is the schema. 16 is above what the reader knows and is refused; 15 is
    // accepted, so the loop below fails for lack of data and not because of the schema.
    stored[0] = 16;
    EXPECT_EQ(CauseOfLoading(stored), 3);
    stored[0] = 15;
    // Cuts just after the schema byte, a few bytes further in, and one byte before the end, so a
    // read that runs out at the start, middle or tail raises the same cause.
    for (size_t cut : {size_t(1), size_t(5), stored.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(CauseOfLoading(Bytes(stored.begin(), stored.begin() + long(cut))), CArchiveException::endOfFile);
    }
    // A legacy line spacing byte of 2.
    Bytes v6 = Store(style, 6);
    // The name takes 5 bytes, a count and "Foo" with its terminator, so the sum is 16. The
    // assertion that follows checks that the offset really lands on a zero byte before it is
    // damaged.
    const size_t legacy = 1 + 2 + 5 + 4 + 4;  // schema, size, name, colour, four bytes
    ASSERT_EQ(v6[legacy], 0);
    v6[legacy] = 2;
    EXPECT_EQ(CauseOfLoading(v6), CArchiveException::genericException);
    // Records below schema 2 hold nothing more.
    CTextStyle empty = Load({0x01});
    EXPECT_EQ(empty.size, 0);
}

// ---------------------------------------------------------------------------
// Font names

TEST_F(TextStyle, GenericFontNames)
{
    // The match is exact: a capital letter, a trailing space, a missing underscore or the
    // underscore alone is enough to make a name an ordinary one.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"_sans", true}, {u"_serif", true}, {u"_typewriter", true}, {u"_gothic", true},
        {u"_gothicMono", true}, {u"_mincho", true}, {u"_\u30B4\u30B7\u30C3\u30AF", true},
        {u"_\u7B49\u5E45", true}, {u"_\u660E\u671D", true}, {u"_Sans", false}, {u"_sans ", false},
        {u"sans", false}, {u"", false}, {u"_", false},
    };
    for (const auto& [name, generic] : cases)
        EXPECT_EQ(IsGenericFontName(name), generic) << CString(name).ToUtf8();
    CTextStyle style;
    // With no font key set, the missing font's name decides whether the style counts as generic.
    // Setting an installed font then takes that answer away.
    style.missingFontName = u"_mincho";
    EXPECT_TRUE(style.IsGenericFont());
    EXPECT_TRUE(style.IsGenericDeviceFont());
    style.StyleSetFont(u"DejaVuSans");
    EXPECT_FALSE(style.IsGenericFont());
}

TEST_F(TextStyle, AMissingFontGetsAMapEntryAndDrawsWithTheDefaultFont)
{
    CSketchDoc doc;
    CTextStyle style;
    style.missingFontName = u"Optima";
    style.charSet = 77;
    style.document = &doc;
    // This first request does more than answer: it adds the "Optima" entry to the font map with
    // the style's character set and tells the document it has missing fonts. The checks below
    // depend on it having run.
    EXPECT_EQ(style.GetRealFontName(true, false, false), CString(u"NimbusSans-Regular"));  // behind "_sans"
    EXPECT_TRUE(doc.HasMissingFonts());
    CFontMap* map = CFontMap::GetInstance();
    const MAPPED_FONT_INFO& info = map->GetEntries().at(u"Optima");
    EXPECT_EQ(info.substitute, map->GetSystemChosenFontString());
    EXPECT_EQ(info.charSet, 77);
    EXPECT_TRUE(info.used);
    // With the first two arguments false the generic name itself comes back; the next line asks
    // for the font that stands in for it.
    EXPECT_EQ(style.GetRealFontName(false, false, false), CString(u"_sans"));
    EXPECT_EQ(style.GetRealFontName(false, true, false), CString(u"NimbusSans-Regular"));

    // A mapping made for the name replaces the system's choice, so the same style now resolves to
    // the chosen font without being changed.
    map->AddFont(u"Optima", u"DejaVuSerif-Bold", 0);
    EXPECT_EQ(style.GetRealFontName(true, true, false), CString(u"DejaVuSerif-Bold"));

    CTextStyle installed;
    installed.StyleSetFont(u"DejaVuSerif-Bold");
    EXPECT_EQ(installed.GetRealFontName(true, true, false), CString(u"DejaVu Serif Bold"));
    // A chain font is set, but only a true third argument brings it into the answer; it then wins
    // over the style's own font.
    installed.SetChainFont(u"DroidSansFallback");
    EXPECT_EQ(installed.GetRealFontName(true, true, true), CString(u"DroidSansFallback"));
    CTextStyle generic;
    generic.StyleSetFont(u"_typewriter");
    EXPECT_EQ(generic.GetRealFontName(false, true, false), CString(u"NimbusMonoPS-Regular"));
    EXPECT_EQ(generic.GetRealFontName(false, false, false), CString(u"_typewriter"));
}

TEST_F(TextStyle, MissingJapaneseGenericNamesFollowTheProductLanguage)
{
    struct Case {
        const char16_t* language;
        bool mapped;  // to "_serif", else to the system-chosen text
    };
    const Case cases[] = {{u"French", true}, {u"English", false}, {u"Japanese", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.language).ToUtf8());
        LanguageLocalizer language(c.language);
        CFontMap* map = CFontMap::GetInstance();
        // The map is shared by the whole process and keeps the substitute chosen at first use.
        // Without clearing it, the second and third languages would find the entry made under
        // French.
        map->Clear();
        CTextStyle style;
        style.missingFontName = u"_\u660E\u671D";
        // The first use answers the system default font either way.
        EXPECT_EQ(style.GetRealFontName(false, true, false), CString(u"NimbusSans-Regular"));
        const CString substitute = map->GetEntries().at(u"_\u660E\u671D").substitute;
        EXPECT_EQ(substitute, c.mapped ? CString(u"_serif") : map->GetSystemChosenFontString());
        // The second request goes through the stored substitute: "_serif" leads to
        // NimbusRoman-Regular, the system's choice to NimbusSans-Regular.
        EXPECT_EQ(style.GetRealFontName(false, true, false),
                  CString(c.mapped ? u"NimbusRoman-Regular" : u"NimbusSans-Regular"));
    }
}

TEST_F(TextStyle, PlatformEffectiveAndDecoratedNames)
{
    CTextStyle style;
    style.StyleSetFont(u"_gothic");
    EXPECT_EQ(style.GetPlatformFontName(), CString(u"_\u30B4\u30B7\u30C3\u30AF"));
    EXPECT_EQ(style.GetFontName(), CString(u"_gothic"));
    EXPECT_EQ(style.GetEffectiveFontName(), CString(u"_\u30B4\u30B7\u30C3\u30AF"));
    style.SetChainFont(u"DejaVuSans");
    EXPECT_EQ(style.GetEffectiveFontKey(), style.fontKey);  // a generic font keeps its own
    style.StyleSetFont(u"DejaVuSerif-Bold");
    EXPECT_EQ(style.GetPlatformFontName(), CString(u"DejaVu Serif"));
    style.SetChainFont(u"DejaVuSans-Oblique");
    EXPECT_EQ(style.GetChainName(), CString(u"DejaVuSans-Oblique"));
    EXPECT_EQ(style.GetEffectiveFontName(), CString(u"DejaVu Sans Oblique"));
    // An empty name removes the chain font.
    style.SetChainFont(u"");
    EXPECT_FALSE(style.HaveChainFont());
    style.StyleSetFontKey(manager->RegisterFontName(u"Title*"));
    EXPECT_EQ(style.GetPlatformFontName(), CString(u"Title*"));
    // Registering a name gives it a key even when no such font is installed. Setting that key on a
    // style turns it back into a missing font: the key becomes 0 and the name is kept, so all
    // later name queries still answer "Gill Sans".
    style.StyleSetFontKey(manager->RegisterFontName(u"Gill Sans"));
    EXPECT_EQ(style.fontKey, 0u);
    EXPECT_EQ(style.missingFontName, CString(u"Gill Sans"));
    EXPECT_EQ(style.GetPlatformFontName(), CString(u"Gill Sans"));
    EXPECT_EQ(style.GetEffectiveFontName(), CString(u"Gill Sans"));

    struct Case {
        uint8_t aliasText, orientation, rotation, ideographic;
        const char16_t* suffix;
    };
    // The size suffix appears only for aliased text, in points: 240 / 20 = 12. The letters r and i
    // follow only a v, so rotation and ideographic without vertical orientation, the fourth row,
    // add nothing.
    const Case cases[] = {
        {1, 0, 0, 0, u"_12pt_st"}, {0, 1, 1, 1, u"_vri"}, {0, 1, 0, 0, u"_v"},
        {0, 0, 1, 1, u""},         {1, 1, 0, 1, u"_12pt_st_vi"},
    };
    for (const Case& c : cases) {
        CTextStyle decorated;
        decorated.bitmapSize = 240;
        decorated.aliasText = c.aliasText;
        decorated.orientation = c.orientation;
        decorated.rotation = c.rotation;
        decorated.ideographic = c.ideographic;
        CString name = u"Font";
        decorated.DecorateFontName(name);
        EXPECT_EQ(name, CString(u"Font") + c.suffix);
    }
    EXPECT_EQ(CTextStyle::GetCharSetFromFontName(u"_\u7B49\u5E45"), 128);
    EXPECT_EQ(CTextStyle::GetCharSetFromFontName(u"DroidSansFallback"), 128);
    EXPECT_EQ(CTextStyle::GetCharSetFromFontName(u"DejaVu Sans"), 0);
    // A name no font answers to gets character set 0 and raises no error.
    EXPECT_EQ(CTextStyle::GetCharSetFromFontName(u"Nothing"), 0);
}

// A style remembers the document it looked its shared font names up in,
// and outlives it: texts read through a document made for a moment (the
// clipboard's, when a selection becomes a symbol) keep their styles after
// that document is deleted, as do copies of the styles. Once the document
// is gone the style has none: a shared font name is looked up nowhere (or
// in the document being read), never in the gone document, nor in another
// document made later at the same address.
TEST_F(TextStyle, ADocumentThatIsGoneIsNoLongerTheStylesDocument)
{
    ObjectStoreClassInit();
    // The optional keeps the document in fixed storage, so destroying it and making another puts
    // the second at the same address. That is the case in which comparing bare addresses would
    // take the new document for the old one.
    std::optional<CSketchDoc> doc(std::in_place);
    const auto addBody = [&] {
        auto* item = new CFontElem;
        item->CreateQuietly(&*doc);
        item->SetLabel(u"Body", false);
        CTextStyle face;
        face.StyleSetFont(u"DejaVuSerif-Bold");
        item->SetTextStyle(face);
    };
    addBody();
    CTextStyle style;
    style.StyleSetFontKey(manager->RegisterFontName(u"Body*"));
    style.document = &*doc;
    CString name = u"Body*";
    // The name is both input and output: on success "Body*" is overwritten with the face behind
    // it. That is why it is set again before each later call.
    ASSERT_TRUE(style.IsSharedFontName(name));
    EXPECT_EQ(name, CString(u"DejaVu Serif Bold"));
    // Kept for comparing addresses only; it is not dereferenced once the document is gone.
    const CDocumentModel* const place = &*doc;
    const CTextStyle copy = style;

    doc.reset();
    for (const CTextStyle* s : {static_cast<const CTextStyle*>(&style), &copy}) {
        SCOPED_TRACE(s == &style ? "the style" : "its copy");
        ASSERT_EQ(static_cast<CDocumentModel*>(s->document), nullptr);
        name = u"Body*";
        EXPECT_FALSE(s->IsSharedFontName(name));
        EXPECT_FALSE(s->IsSharedFont());
        // Drawn as the missing font it now is.
        EXPECT_EQ(s->GetRealFontName(true, true, false), CString(u"NimbusSans-Regular"));
    }

    doc.emplace();
    addBody();
    // Checks the premise of the test: unless the new document really sits at the old address, the
    // next expectations would prove nothing.
    ASSERT_EQ(static_cast<const CDocumentModel*>(&*doc), place);
    EXPECT_EQ(static_cast<CDocumentModel*>(style.document), nullptr) << "another document in the same place";
    name = u"Body*";
    EXPECT_FALSE(style.IsSharedFontName(name));
    // While a document's pages are read, a style without a document takes
    // that one.
    CDocumentModel* const reading = CDocumentModel::s_ReadPageDoc;
    CDocumentModel::s_ReadPageDoc = &*doc;
    EXPECT_TRUE(style.IsSharedFontName(name));
    CDocumentModel::s_ReadPageDoc = reading;
    // The lookup did more than use the document being read: the style adopted it. It must lose
    // this one too when it is destroyed, as the end of the test checks.
    EXPECT_EQ(static_cast<CDocumentModel*>(style.document), &*doc);
    EXPECT_EQ(name, CString(u"DejaVu Serif Bold"));
    doc.reset();
    EXPECT_EQ(static_cast<CDocumentModel*>(style.document), nullptr);
}

TEST_F(TextStyle, SetBoldItalicPicksRealFacesAndSynthesisesTheRest)
{
    struct Case {
        const char16_t* name;
        bool bold, italic;
        const char* face;
        uint8_t fauxBold, fauxItalic;
    };
    // In the last row the name is already that of a bold face, and asking for neither bold nor
    // italic does not move it back to the regular one.
    const Case cases[] = {
        {u"DejaVu Serif", true, true, "DejaVuSerif-Bold", 0, 1},  // bold face, no bold italic
        {u"DejaVu Sans", true, true, "DejaVuSans-BoldOblique", 0, 0},
        {u"DejaVu Sans", false, true, "DejaVuSans-Oblique", 0, 0},
        {u"DejaVu Sans Mono", true, true, "DejaVuSansMono", 1, 1},  // a single face
        {u"DejaVuSans-Bold", false, false, "DejaVuSans-Bold", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CTextStyle style;
        style.SetBoldItalic(c.name, c.bold, c.italic, true);
        EXPECT_EQ(PS(style.fontKey), c.face);
        EXPECT_EQ(style.bold, c.fauxBold);
        EXPECT_EQ(style.italic, c.fauxItalic);
        // The request is remembered as made, even where a real face satisfied it and the flag for
        // synthesis is 0.
        EXPECT_EQ(style.requestedBold, c.bold);
        EXPECT_EQ(style.requestedItalic, c.italic);
        EXPECT_TRUE(style.missingFontName.IsEmpty());
    }

    CTextStyle withFont;
    withFont.StyleSetFont(u"DejaVuSans");
    const uint32_t key = withFont.fontKey;
    // A font that cannot be found does not displace one the style already has; only the style
    // without a font, below, takes the name as missing.
    withFont.SetBoldItalic(u"Optima", true, false, true);
    EXPECT_EQ(withFont.fontKey, key);

    CTextStyle without;
    without.SetBoldItalic(u"Optima", true, true, true);
    EXPECT_EQ(without.fontKey, 0u);
    EXPECT_EQ(without.missingFontName, CString(u"Optima"));
    EXPECT_EQ(without.bold, 0);
    EXPECT_EQ(without.italic, 0);
    EXPECT_EQ(without.requestedBold, 1);
    // With no face to consult, the platform style follows the request, although bold and italic
    // are both 0.
    EXPECT_TRUE(without.GetPlatformBold());
    EXPECT_TRUE(without.GetPlatformItalic());
    bool bold = false, italic = false;
    // False means that no real face stood behind the answer; the two outputs are still filled,
    // here from the request.
    EXPECT_FALSE(without.GetFauxOrRealBoldAndItalic(bold, italic));
    EXPECT_TRUE(bold && italic);

    CTextStyle shared;
    const uint32_t sharedKey = manager->RegisterFontName(u"Title*");
    shared.SetBoldItalic(u"Title*", false, false, true);
    EXPECT_EQ(shared.fontKey, sharedKey);

    CTextStyle regular;
    regular.SetBoldItalic(u"DejaVu Serif", false, false, true);
    // Set by hand to show that neither query below takes its answer from this flag: both report
    // the regular face as not bold.
    regular.bold = 1;
    EXPECT_TRUE(regular.GetFauxOrRealBoldAndItalic(bold, italic));
    EXPECT_FALSE(bold);  // the face's own style: regular
    EXPECT_FALSE(regular.GetPlatformBold());
    CTextStyle single;
    single.SetBoldItalic(u"DejaVu Sans Mono", true, false, true);
    EXPECT_TRUE(single.GetPlatformBold());  // synthesised
}

}  // namespace
