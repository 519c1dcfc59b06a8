// The classic text object's binary record: what each document version
// carries, the empty text's style, the older embedding flags, refused
// records, and the warnings of saving for an older version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "Utility/MultiByteText.h"
#include "XKS/XKSAttributeRecords.h"
#include "mivrel/Collections.h"

using recordtest::Bytes;

namespace {

std::u16string RecordText(const CPicText& t)
{
    std::u16string s;
    for (int i = 0; i < t.nGlyphs; ++i)
        s.push_back(char16_t(t.glyphs[size_t(i)].ch));
    return s;
}

size_t TextObjectPart(int version)
{
    CPicObj o(false);
    return recordtest::Store(version, [&](CArchive& ar) { o.Serialize(ar); }).size();
}

class PicTextRecordTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        CUTFConversion::SetSystemCodePage(1252);
    }
    void TearDown() override { CUTFConversion::SetSystemCodePage(0); }

    // A dynamic HTML text "Hello world" whose second word is red, with
    // every field of the record away from its default.
    static void FillIn(CPicText& t)
    {
        t.SetTextType(CPicText::textDynamic);
        t.editFlags |= CPicText::kRenderAsHTML;
        const std::u16string s = u"Hello world";
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
        CTextStyle red;
        red.color.all = 0xFFFF0000u;
        t.SetSelection(6, 11);
        t.ApplyStyle(&red, CTextStyle::kColor, true);
        t.instanceName = u"greeting";
        t.stringId = u"IDS_HELLO";
        t.scrollable = 1;
        t.frameRect = SRECT{-100, 4000, 20, 600};
        t.autoExpand = true;
        t.SetAccessibiltyInfoDirect(false, CString(u"Greeting"), CString(), CString(), CString(), false, false);
        CXKSFilterReader filters;
        wadr::CXKSFilterCommon common;
        common.m_blurX = wadr::CKSReal(4);
        common.m_blurY = wadr::CKSReal(4);
        filters.AddBlurFilter(common);
        filters.HandTo(&t);
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextRecordTest, EachVersionCarriesItsFields)
{
    const struct {
        int version;
        int schema;
    } cases[] = {{5, 5}, {6, 9}, {7, 12}, {8, 13}, {9, 13}, {10, 14}, {130, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CPicText t;
        FillIn(t);
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { t.Serialize(ar); });
        const size_t at = TextObjectPart(c.version);
        ASSERT_GT(bytes.size(), at);
        EXPECT_EQ(bytes[at], c.schema);
        // Kept in the scratch folder (seeds of the record reader's fuzz target).
        if (const char* root = std::getenv("KESTO_TEST_ROOT")) {
            std::ofstream seed(std::string(root) + "/record-" + std::to_string(c.version) + ".bin", std::ios::binary);
            seed.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }

        CPicText back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
        EXPECT_EQ(RecordText(back), u"Hello world\r");
        EXPECT_NE(back.StyleOf(0).color.all, 0xFFFF0000u);
        EXPECT_EQ(back.StyleOf(6).color.all, 0xFFFF0000u);
        EXPECT_EQ(back.StyleOf(10).color.all, 0xFFFF0000u);
        EXPECT_EQ(back.GetTextType(), CPicText::textDynamic);
        EXPECT_EQ(back.frameRect.xmin, -100);
        EXPECT_EQ(back.frameRect.xmax, 4000);
        EXPECT_EQ(back.frameRect.ymin, 20);
        EXPECT_EQ(back.frameRect.ymax, 600);
        EXPECT_TRUE(back.autoExpand);
        EXPECT_EQ(back.instanceName == CString(u"greeting"), c.schema >= 6);
        EXPECT_EQ(back.GetAccName() == CString(u"Greeting"), c.schema >= 9);
        EXPECT_EQ(back.scrollable, c.schema >= 9 ? 1 : 0);
        EXPECT_EQ(back.stringId == CString(u"IDS_HELLO"), c.schema >= 12);
        EXPECT_EQ(back.GetFilters() != nullptr, c.schema >= 13);
        // The variable of older records is read and dropped.
        EXPECT_TRUE(back.variable.IsEmpty());
    }
}

// Stored frames are clamped to the stage's range, and an inverted one
// (an edge past the opposite one) is closed at its left or top edge, so
// that laying the text out never starts from an edge at the end of the
// 32-bit range.
TEST_F(PicTextRecordTest, StoredFramesAreClampedAndInvertedOnesClosed)
{
    constexpr SCOORD kMin = std::numeric_limits<SCOORD>::min();
    const struct {
        const char* what;
        SRECT stored;
        SRECT read;
    } cases[] = {
        {"in range", SRECT{-100, 4000, 20, 600}, SRECT{-100, 4000, 20, 600}},
        {"beyond the range", SRECT{-200000, 200000, 0, 300000}, SRECT{-115200, 0, 0, 115200}},
        {"right and bottom at the smallest number", SRECT{0, kMin, 0, kMin}, SRECT{0, 0, 0, 0}},
        {"inverted", SRECT{5000, 100, 3000, -7}, SRECT{5000, 5000, 3000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPicText t;
        const std::u16string s = u"Hello";
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
        t.frameRect = c.stored;
        const Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { t.Serialize(ar); });
        CPicText back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
        EXPECT_EQ(back.frameRect.xmin, c.read.xmin);
        EXPECT_EQ(back.frameRect.xmax, c.read.xmax);
        EXPECT_EQ(back.frameRect.ymin, c.read.ymin);
        EXPECT_EQ(back.frameRect.ymax, c.read.ymax);
        back.Compose(false);
        EXPECT_GE(back.frameRect.xmax, back.frameRect.xmin);
        EXPECT_GE(back.frameRect.ymax, back.frameRect.ymin);
    }
}

TEST_F(PicTextRecordTest, AnEmptyTextKeepsItsStyle)
{
    CPicText t;
    CTextStyle big;
    big.size = 720;
    big.color.all = 0xFF00FF00u;
    t.ApplyStyle(&big, CTextStyle::kSize | CTextStyle::kColor, false);
    const Bytes bytes = recordtest::Store(8, [&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_TRUE(t.editFlags & CPicText::kEmptyText);
    // No filters: the record ends with the filter flag 0 and the effect word.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(recordtest::AsHex(recordtest::Tail(bytes, bytes.size() - 3)), "00 00 00");

    CPicText back;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.nGlyphs, 1);
    EXPECT_EQ(back.StyleOf(0).size, 720);
    EXPECT_EQ(back.StyleOf(0).color.all, 0xFF00FF00u);
}

TEST_F(PicTextRecordTest, OlderEmbeddingFlagsBecomeRangesAndAreHandedOn)
{
    // Ranges to the older bits, by schema (ids 5 to 25 mean "all" below
    // schema 12 only).
    const struct {
        int schema;
        const char16_t* ranges;
        const char16_t* included;
        uint32_t flags;
    } toFlags[] = {
        {11, u"1|3", u"", CPicText::kEmbedUpper | CPicText::kEmbedNumerals | CPicText::kEmbedSubset},
        {11, u"2|8", u"", CPicText::kEmbedLower | CPicText::kEmbedAll},
        {14, u"2|8", u"", CPicText::kEmbedLower | CPicText::kEmbedSubset},
        {14, u"", u"xyz", CPicText::kEmbedSubset},
        {14, u"", u"", 0},
    };
    for (const auto& c : toFlags)
        EXPECT_EQ(CPicText::MapUniglyphRangesToLegacyFlags(c.schema, 0, 0, c.ranges, c.included) &
                      0x1F20u,
                  c.flags)
            << c.schema << " " << CString(c.ranges).ToUtf8();

    CString ranges;
    EXPECT_EQ(CPicText::MapLegacyFlagsToUniglyphRanges(0, 0, CPicText::kEmbedUpper | CPicText::kEmbedNumerals, ranges),
              1);
    EXPECT_EQ(ranges.ToUtf8(), "1|3");
    ranges = u"3";
    EXPECT_EQ(CPicText::MapLegacyFlagsToUniglyphRanges(0, 128, CPicText::kEmbedAll, ranges), 1);
    EXPECT_EQ(ranges.Left(9).ToUtf8(), "3|1|2|4|8");
    ranges.Empty();
    EXPECT_EQ(CPicText::MapLegacyFlagsToUniglyphRanges(0, 0, 0, ranges), 0);
    EXPECT_TRUE(ranges.IsEmpty());

    // A dynamic text saved for version 7 with uppercase and numerals: read
    // back, the choices go to its fonts' items and the text keeps only the
    // subset mark.
    CPicText t;
    t.SetTextType(CPicText::textDynamic);
    t.uniGlyphRanges = u"1|3";
    const Bytes bytes = recordtest::Store(7, [&](CArchive& ar) { t.Serialize(ar); });
    CPicText back;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_TRUE(back.uniGlyphRanges.IsEmpty());
    EXPECT_EQ(back.editFlags & (CPicText::kEmbedUpper | CPicText::kEmbedNumerals), 0u);
    EXPECT_TRUE(back.editFlags & CPicText::kEmbedSubset);
}

TEST_F(PicTextRecordTest, DamagedRecordsAreRefused)
{
    CPicText t;
    Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { t.Serialize(ar); });
    const size_t at = TextObjectPart(130);
    // A newer schema: cause 3.
    Bytes newer = bytes;
    newer[at] = 15;
    CPicText a;
    EXPECT_EQ(recordtest::Load(newer, [&](CArchive& ar) { a.Serialize(ar); }), 3);
    // Cut short anywhere: an exception, never a crash.
    for (size_t n = at; n < bytes.size(); n += 3) {
        CPicText b;
        EXPECT_NE(recordtest::Load(Bytes(bytes.begin(), bytes.begin() + long(n)),
                                   [&](CArchive& ar) { b.Serialize(ar); }),
                  0)
            << n;
    }
}

TEST_F(PicTextRecordTest, OlderVersionsWarnOfKerningOnceAndWriteItOff)
{
    CPicText t;
    t.SetTextType(CPicText::textInput);
    const std::u16string s = u"ab cd";
    t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    CTextStyle kerned;
    kerned.autoKern = 1;
    t.SetSelection(0, 2);
    t.ApplyStyle(&kerned, CTextStyle::kKerning, true);
    CTextStyle spaced;
    spaced.letterSpacing = 40;
    t.SetSelection(3, 5);
    t.ApplyStyle(&spaced, CTextStyle::kLetterSpacing, true);
    CStringArray warnings;
    EXPECT_TRUE(t.GetSerializeWarning(7, warnings));
    EXPECT_EQ(warnings.GetSize(), 1);
    CStringArray none;
    EXPECT_FALSE(t.GetSerializeWarning(8, none));

    const Bytes bytes = recordtest::Store(7, [&](CArchive& ar) { t.Serialize(ar); });
    CPicText back;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
    EXPECT_EQ(back.StyleOf(0).autoKern, 0);
    EXPECT_EQ(back.StyleOf(3).letterSpacing, 0);
}

} // namespace
