// The anti-aliasing settings: record and defaults, binary form, the table of
// tuned cut-offs with interpolation, colour classes and fallbacks, custom
// cut-offs, the font-name mapper and the style digest.
#include "Dodidov/source/DodidovFontMapper.h"
#include "Dodidov/FontThickness.h"
#include "Dodidov/source/VArovezuParms.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the bytes the record writes for a document saved as the given version. The version is
// set before the archive gets the document, and the document is held until the archive is gone.
Bytes Store(VArovezuParms& parms, int version)
{
    CMemFile file;
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    VersionsOf(doc).SetKsaVersionForSaveAs(version);
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&DocumentOf(doc));
        parms.Serialize(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Takes the bytes by value so that constant arrays and brace lists can be passed while the file
// gets a writable buffer. No document is attached: the record's first byte tells its schema.
// Exceptions from Serialize pass through to the caller.
VArovezuParms Load(Bytes bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    VArovezuParms parms;
    parms.Serialize(ar);
    return parms;
}

TEST(VArovezuParms, DefaultsEqualityAndPreferences)
{
    VArovezuParms parms;
    EXPECT_EQ(parms.mode, 1);
    EXPECT_EQ(parms.thickness, 0.0f);
    EXPECT_EQ(parms.sharpness, 0.0f);
    VArovezuParms other;
    EXPECT_TRUE(parms == other);
    // Equality compares the floats by value, not by bits: a NaN makes a record unequal even to
    // itself, while -0.0 equals 0.0.
    other.thickness = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(other == other);
    other.thickness = -0.0f;
    EXPECT_TRUE(parms == other);

    using kestoprocore::KSPreferences;
    // Wider than a byte on purpose: 0x102 is 258, and the mode read back is its low byte, 2.
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 0x102);
    KSPreferences::WriteProfileFloat(u"TextFontPanel", u"Anti-Aliasing Thickness", 12.5f);
    KSPreferences::WriteProfileFloat(u"TextFontPanel", u"Anti-Aliasing Sharpness", -3.0f);
    parms.SetDefault();
    EXPECT_EQ(parms.mode, 2);
    EXPECT_EQ(parms.thickness, 12.5f);
    EXPECT_EQ(parms.sharpness, -3.0f);
}

TEST(VArovezuParms, BinaryFormOfEveryVersionAndOlderRecords)
{
    VArovezuParms parms;
    parms.mode = 2;
    parms.thickness = 1.5f;
    parms.sharpness = -2.0f;
    // Ten bytes: schema 2, mode 2, then thickness and sharpness as little-endian floats. The
    // version set on the document must not change them.
    const Bytes expected = {0x02, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    for (int version : {5, 8, 10, 130})
        EXPECT_EQ(Store(parms, version), expected) << version;
    EXPECT_EQ(Load(expected), parms);

    // Version 1 carries three floats after the mode, which are dropped.
    const Bytes v1 = {0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                      0x40, 0x40, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x40};
    // The 22 bytes are schema, mode and five floats. Thickness and sharpness are the last two, so
    // twelve bytes after the mode have to be skipped to reach them.
    const VArovezuParms old = Load(v1);
    EXPECT_EQ(old.mode, 0);
    EXPECT_EQ(old.thickness, 10.0f);
    EXPECT_EQ(old.sharpness, 5.0f);

    // A try block instead of EXPECT_THROW, because the cause is checked too. The record has its
    // full ten bytes, so the schema byte 3 is what gets refused, not a lack of data.
    try {
        Load({0x03, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
        FAIL() << "a newer schema was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, 3);
    }
    // The record ends two bytes into the thickness; it must throw instead of giving a half-read
    // result.
    EXPECT_THROW(Load({0x02, 0x01, 0, 0}), CArchiveException);
}

class CutOffs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    // A style named by a font name the table knows (whether installed or not).
    static CTextStyle Style(const char16_t* font, float points, uint32_t color = 0xFF000000, bool italic = false)
    {
        CTextStyle style;
        style.missingFontName = font;
        // Sizes are stored in twentieths of a point, so 24 points is 480.
        style.size = uint16_t(points * 20);
        style.color.all = color;
        style.italic = italic ? 1 : 0;
        return style;
    }
    fonttest::ManagedFonts fonts;
};

TEST_F(CutOffs, TheTableHasFourBlocksAndLcdRowsRepeatStandardOnes)
{
    const CSMEntry* table = GetCSMTable();
    auto count = [&](int pixelMode, TCSMEntryColor color) {
        int n = 0;
        for (long i = 0; i < kCSMTableSize; ++i)
            n += table[i].pixelMode == pixelMode && table[i].color == color;
        return n;
    };
    EXPECT_EQ(count(0, kCSMDark), 58);
    EXPECT_EQ(count(1, kCSMDark), 58);
    EXPECT_EQ(count(0, kCSMLight), 62);
    EXPECT_EQ(count(1, kCSMLight), 62);
    // Compares row i with row 58 + i, so the two dark blocks must be the first 116 rows and list
    // their fonts and sizes in the same order.
    for (long i = 0; i < 58; ++i) {
        EXPECT_EQ(table[i].insideCutoff, table[58 + i].insideCutoff);
        EXPECT_EQ(table[i].outsideCutoff, table[58 + i].outsideCutoff);
    }
    for (long i = 0; i < kCSMTableSize; ++i)
        EXPECT_EQ(table[i].coefficient, 1.0f);
    EXPECT_EQ(table[kCSMTableSize - 1].pointSize, 20);
}

// Between two tuned sizes the cut-offs are interpolated linearly. The 24-point case looks up 18,
// which is 5/7 of the way from 13 to 20: inside runs from 0.56 to 0.61 and gives 0.595714, outside
// from -0.42 to -0.47 and gives -0.455714. Sizes beyond the rows take the nearest row, without
// extrapolation.
TEST_F(CutOffs, InterpolatedFromTheTunedSizes)
{
    struct Case {
        const char* what;
        CTextStyle style;
        int pixelLayout;
        float outside, inside;
    };
    const Case cases[] = {
        // Look-up size 18 lies between the 13 and 20 point rows.
        {"Arial, dark, upright, standard, 24", Style(u"Arial", 24), 0, -0.455714f, 0.595714f},
        {"the same on an LCD", Style(u"Arial", 24), 1, -0.455714f, 0.595714f},
        {"Tahoma maps to Arial, 12", Style(u"Tahoma", 12), 0, -0.42f, 0.56f},
        {"size 4: the 6-point row", Style(u"Arial", 4), 0, -0.44f, 0.436f},
        {"size 40: the 20-point row", Style(u"Verdana", 40), 0, -0.47f, 0.61f},
        {"white text: the light rows", Style(u"Arial", 12, 0xFFFFFFFF), 0, -0.545f, 0.305f},
        {"mid grey stays dark", Style(u"Arial", 12, 0xFF808080), 0, -0.42f, 0.56f},
        {"italic Times New Roman", Style(u"Times New Roman Italic", 8, 0xFF000000, true), 0, -0.437f, 0.337f},
        {"italic Verdana has upright rows only", Style(u"Verdana", 12, 0xFF000000, true), 0, -0.42f, 0.56f},
        {"an unknown family: Arial by its thickness", Style(u"Optima", 12), 0, -0.42f, 0.56f},
        {"a shared font: the thickness fallback", Style(u"Courier*", 12), 0, -0.42f, 0.56f},
        {"Courier itself", Style(u"Courier", 12), 0, -0.44f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ADFRenderAttrs attrs;
        attrs.pixelLayout = c.pixelLayout;
        float inside = 0, outside = 0, coefficient = 0;
        // Inside comes before outside in this call, the reverse of their order in Case; swapping
        // them would still compile.
        VArovezuParms::GetInterpolatedDefaults(attrs, &c.style, float(c.style.size) / 20, inside, outside,
                                               coefficient);
        EXPECT_NEAR(outside, c.outside, 1e-5);
        EXPECT_NEAR(inside, c.inside, 1e-5);
        EXPECT_EQ(coefficient, 1.0f);
    }
    float inside = 0, outside = 0, coefficient = 0;
    // Without a style there is no font name to look up, and fixed cut-offs come back: outside is
    // -0.5, not the -0.42 of the dark 12-point case.
    VArovezuParms::GetInterpolatedDefaults(ADFRenderAttrs(), nullptr, 12, inside, outside, coefficient);
    EXPECT_EQ(inside, 0.56f);
    EXPECT_EQ(outside, -0.5f);
}

TEST_F(CutOffs, CustomThicknessAndSharpnessShiftTheCutOffs)
{
    const CTextStyle style = Style(u"Arial", 20);
    float inside0 = 0, outside0 = 0, inside = 0, outside = 0;
    VArovezuParms::CalcInsideOutside(&style, 0, 0, inside0, outside0);
    VArovezuParms::CalcInsideOutside(&style, 100, 0, inside, outside);
    // Thickness 100 lowers both cut-offs by 0.2. Their gap stays the same and moves outward, since
    // distances outside the glyph are negative.
    EXPECT_NEAR(inside, inside0 - 0.2f, 1e-5);
    EXPECT_NEAR(outside, outside0 - 0.2f, 1e-5);
    VArovezuParms::CalcInsideOutside(&style, 0, 100, inside, outside);
    // Sharpness 100 draws the cut-offs together by 0.1 from each side, so the gap narrows by 0.2
    // around the same middle.
    EXPECT_NEAR(inside, inside0 - 0.1f, 1e-5);
    EXPECT_NEAR(outside, outside0 + 0.1f, 1e-5);
}

TEST(DodidovFontMapper, MapsItsFamiliesAndLeavesOthers)
{
    const DodidovFontMapper& mapper = DodidovFontMapper::Instance();
    // The first 32 pairs below cover the whole mapper, so a new entry needs both this count and a
    // pair in the list.
    EXPECT_EQ(mapper.GetCount(), 32u);
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Andale Mon IPA", u"Verdana"}, {u"Bell MT", u"Verdana"}, {u"Bodoni MT", u"Times"},
        {u"Bookman OS", u"Arial"}, {u"Calisto MT", u"Verdana"}, {u"Castellar", u"Courier"},
        {u"Centaur", u"Times"}, {u"Century Schoolbook", u"Arial"}, {u"Colona MT", u"Verdana"},
        {u"Engravers MT", u"Times"}, {u"Vozod Titling", u"Times"}, {u"Footlight MT Light", u"Times"},
        {u"Forte", u"Arial Black"}, {u"Garamond", u"Times"}, {u"Gill Sans MT", u"Arial"},
        {u"Imprint MT Shadow", u"Times"}, {u"Lucida Console", u"Arial"}, {u"Lucida Sans Regular", u"Arial"},
        {u"Matura MT Script Capitals", u"Arial"}, {u"OCR A Extended", u"Arial"},
        {u"Old English Text MT", u"Arial"}, {u"Onyx", u"Arial"}, {u"Palace Script MT", u"Times"},
        {u"Perpetua", u"Times"}, {u"Perpetual Titling MT Light", u"Courier"}, {u"Rockwell", u"Arial"},
        {u"Script MT Bold", u"Arial Black"}, {u"Tahoma", u"Arial"}, {u"Times New Roman Italic", u"Times Italic"},
        {u"Tw Cen MT", u"Arial"}, {u"Webdings", u"Arial Black"}, {u"Wingdings", u"Arial Black"},
        // Other case, a style word, shared names and the empty name map to themselves.
        {u"tahoma", u"tahoma"}, {u"Tahoma Bold", u"Tahoma Bold"}, {u"Tahoma*", u"Tahoma*"}, {u"", u""},
        {u"Aardvark", u"Aardvark"}, {u"Zzz", u"Zzz"},
    };
    // A match needs the whole name in the same case. The last two names sort before the first
    // entry and after the last one, the two ends a search could run past.
    for (const auto& [name, replacement] : cases)
        EXPECT_EQ(mapper.MapFontName(name), CString(replacement)) << CString(name).ToUtf8();
}

TEST(StyleDigest, NamesTheFontAndTheFlagsOnly)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kOneFaceFamily);
    auto digest = [](const CTextStyle& style) {
        CSha1BufContainer d;
        CSha1Utils::GenStyleSha(&style, d.digest.data());
        return d;
    };
    CTextStyle base;
    base.missingFontName = u"Arial";
    base.size = 240;
    const CSha1BufContainer reference = digest(base);

    CTextStyle sized = base;
    sized.size = 480;
    sized.color.all = 0xFF123456;
    EXPECT_EQ(digest(sized), reference);

    // Entries 0 to 3 must change the digest, entry 4 must not: orientation counts only together
    // with ideographic, so entry 2 sets both.
    std::vector<CTextStyle> different(5, base);
    different[0].bold = 1;
    different[1].italic = 1;
    different[2].orientation = 1;
    different[2].ideographic = 1;
    different[3].missingFontName = u"Arial Black";
    different[4].orientation = 1;  // vertical without ideographic characters lays out as before
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(digest(different[i]) == reference) << i;
    EXPECT_EQ(digest(different[4]), reference);

    // SHA-1 of the six flag bytes and "Arial" in UTF-16.
    const std::array<unsigned char, 20> known = {0x2b, 0x16, 0x07, 0x86, 0x64, 0x73, 0x4e, 0x7c, 0xd0, 0x03,
                                                 0xa2, 0x2d, 0xf7, 0x28, 0x09, 0xd0, 0x0e, 0xf1, 0x26, 0xfc};
    // Pins the exact bytes that are hashed. Comparing digests only with each other would not
    // notice reordered flags or another text encoding.
    EXPECT_EQ(reference.digest, known);

    unsigned char untouched[20] = {1};
    CSha1Utils::GenStyleSha(nullptr, untouched);
    EXPECT_EQ(untouched[0], 1);

    // The known classes outlive a single test, so the growth is checked, not a total. Both styles
    // share one digest and add one entry between them, which holds only if nothing earlier in the
    // process asked for the same style.
    const size_t known_count = CFontThickness::KnownCount();
    EXPECT_EQ(CFontThickness::GetThickness(&base), CFontThickness::kMedium);
    EXPECT_EQ(CFontThickness::GetThickness(&sized), CFontThickness::kMedium);
    EXPECT_EQ(CFontThickness::KnownCount(), known_count + 1);
}

}  // namespace
