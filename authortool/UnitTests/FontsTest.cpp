/*
 * Checks the application's own font manager and glyph range table through their singletons,
 * without a document. The helpers look a font up by name and then check what the manager says of
 * it. A null reference can end a helper early, because installed fonts differ between machines.
 * The embedding case works on range lists held as text, numbers joined by bars, which the
 * EmbedRanges functions read and extend in place, so its later checks depend on the earlier
 * additions.
 */
#include "UnitTests/FontsTest.h"

#include <ostream>
#include <string>

#include "FontManagement/FontManager.h"
#include "ObjectStore/EmbedRangeList.h"
#include "SWFExport/EmbedRanges.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

// The device fonts' Japanese names: gothic, gothic mono, mincho.
const char16_t sGothicName[] = u"_\u30B4\u30B7\u30C3\u30AF";
const char16_t sGothicMonoName[] = u"_\u7B49\u5E45";
const char16_t sMinchoName[] = u"_\u660E\u671D";

// Wraps a char16_t string for the failure messages, since a narrow stream does not print such a
// pointer as text.
struct Utf8 {
    const char16_t* text;
};

std::ostream& operator<<(std::ostream& out, const Utf8& name)
{
    // A null pointer is replaced by an empty string before the conversion.
    return out << CString(name.text ? name.text : u"").ToUtf8();
}

// Checks one copy into a buffer said to hold 10 units. At most nine units and the closing zero
// fit, so a source length of 14 ends at slot 9, while a length of 8 ends at slot 8.
void TestSafeWideCopy(const char16_t* src, int srcLen)
{
    // Twice the size passed to the copy: the upper ten slots must keep the filler value and so
    // reveal a write past the limit.
    char16_t dest[20];
    for (char16_t& unit : dest)
        unit = 0xA5A5;
    SafeWideCopy(dest, 10, src, srcLen);
    const int termNdx = srcLen > 9 ? 9 : srcLen;
    // Starts just past the terminator, so the copy may not pad or clear the slots behind it
    // either. For a length of 3, slots 4 to 19 must be untouched.
    for (int i = termNdx + 1; i < 20; ++i)
        KS_UNITTEST_ASSERT(dest[i] == 0xa5a5);
    KS_UNITTEST_ASSERT(dest[termNdx] == 0);
    const CString srcStr(src);
    const CString destStr(dest);
    // Left cuts the source to what should have fitted: for "123456789ABCDE" the copy must read
    // "123456789".
    KS_UNITTEST_ASSERT(srcStr.Left(termNdx) == destStr);
}

bool IsKeyInRange(FontaroFontManager& manager, uint32_t key)
{
    // Both ends are excluded. With a first key of 100 and a next key of 105, only 101 to 104 are
    // in range.
    return key > manager.GetFirstKey() && key < manager.GetNextKey();
}

bool IsKeyReversible(FontaroFontManager& manager, uint32_t key, const FRFontRef& font)
{
    // The null test comes first, so a missing font answers false without a look-up by key.
    return font && manager.GetFontStyleRefFromMenuID(key) == font;
}

// Follows a name to a font, the font to its menu key and the key back to the font. All three
// checks compare with expFound, so an unknown name must fail at every step. With skipWhenAbsent
// set, an expected font that is not installed ends the test quietly.
void LookupOneFontTest(const char16_t* fontName, bool expFound, bool skipWhenAbsent)
{
    FontaroFontManager* ctMgr = FontaroFontManager::GetInstance();
    KS_UNITTEST_ASSERT(ctMgr != NULL);
    const FRFontRef fontRef = ctMgr->LookupFont(CString(fontName));
    if (!fontRef && expFound && skipWhenAbsent)
        return;
    KS_UNITTEST_ASSERT_TEXT_MSG(expFound == static_cast<bool>(fontRef), "expFound == fontRef.IsValid()",
                                Utf8{fontName});
    // A missing font gets key 0. Keys are unsigned, so 0 is never above the first key and the
    // range check answers false for it.
    const uint32_t ctFontKey = fontRef ? ctMgr->GetFontMenuID(fontRef) : 0;
    KS_UNITTEST_ASSERT_TEXT_MSG(expFound == IsKeyInRange(*ctMgr, ctFontKey), "expFound == IsKeyInRange(ctFontKey)",
                                Utf8{fontName});
    KS_UNITTEST_ASSERT_TEXT_MSG(expFound == IsKeyReversible(*ctMgr, ctFontKey, fontRef),
                                "expFound == IsKeyReversible(ctFontKey, fontRef)", Utf8{fontName});
}

void GetSWFFontDescTestOneFont(const char16_t* psName, const char16_t* expName, bool expBold, bool expItalic)
{
    FontaroFontManager* ctMgr = FontaroFontManager::GetInstance();
    KS_UNITTEST_ASSERT(ctMgr != NULL);
    FRFontRef fontRef = ctMgr->LookupFont(CString(psName));
    if (!fontRef)
        return;
    CString swfFontName;
    bool bold = false;
    bool italic = false;
    // A font without a description ends the helper without a failure, just as an absent font does.
    if (!ctMgr->GetSWFFontDesc(fontRef, swfFontName, bold, italic))
        return;
    KS_UNITTEST_ASSERT_TEXT(swfFontName == CString(expName), "swfFontName == expName");
    KS_UNITTEST_ASSERT_TEXT(bold == expBold, "bold == expBold");
    KS_UNITTEST_ASSERT_TEXT(italic == expItalic, "italic == expItalic");
}

void CompareFontName(const char16_t* psName, const char16_t* expectedName, int kind)
{
    FontaroFontManager* ctMgr = FontaroFontManager::GetInstance();
    KS_UNITTEST_ASSERT(ctMgr != NULL);
    const FRFontRef fontRef = ctMgr->LookupFont(CString(psName));
    if (!fontRef)
        return;
    CString fontName;
    ctMgr->GetFontName(fontRef, kind, fontName, 1);
    KS_UNITTEST_ASSERT_TEXT(fontName == CString(expectedName), "fontName == expectedName");
}

} // namespace

nubraunittesting::Test* FontsTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<FontsTest>("LookupFont", &FontsTest::LookupFontTest));
    suite->AddTest(new TestCase<FontsTest>("GetSWFFontDesc", &FontsTest::GetSWFFontDescTest));
    suite->AddTest(new TestCase<FontsTest>("GetFontName", &FontsTest::GetFontNameTest));
    suite->AddTest(new TestCase<FontsTest>("MenuSampleStrings", &FontsTest::MenuSampleStringsTest));
    suite->AddTest(new TestCase<FontsTest>("FontEmbedding", &FontsTest::FontEmbeddingTest));
    return suite;
}

void FontsTest::LookupFontTest(const TestContext&)
{
    TestSafeWideCopy(u"", 0);
    TestSafeWideCopy(u"123", 3);
    TestSafeWideCopy(u"123456789ABCDE", 14);
    // Here the length limits the copy, not the end of the source: only "12345678" may arrive.
    TestSafeWideCopy(u"123456789ABC", 8);
    // The length exceeds the text. The result still reads "1234567", but slot 9 must hold a zero
    // as well, because the helper works out the terminator's place from the length alone.
    TestSafeWideCopy(u"1234567", 10);
    TestSafeWideCopy(u"123456789", 9);

    LookupOneFontTest(u"Times-Roman", true, true);
    LookupOneFontTest(u"TimesNewRomanPSMT", true, true);
    LookupOneFontTest(u"Abcd123-ABC123", false, false);
    // The names from here on are expected on every machine, so a failed look-up is a failure and
    // not a reason to skip.
    LookupOneFontTest(u"_sans", true, false);
    LookupOneFontTest(u"_gothic", true, false);
    LookupOneFontTest(sGothicName, true, false);
    LookupOneFontTest(u"_gothicMono", true, false);
    LookupOneFontTest(sGothicMonoName, true, false);
    LookupOneFontTest(sMinchoName, true, false);
}

void FontsTest::GetSWFFontDescTest(const TestContext&)
{
    // The four Arial faces share one font name and differ only in the two flags, bold before
    // italic.
    GetSWFFontDescTestOneFont(u"ArialMT", u"Arial", false, false);
    GetSWFFontDescTestOneFont(u"Arial-BoldMT", u"Arial", true, false);
    GetSWFFontDescTestOneFont(u"Arial-ItalicMT", u"Arial", false, true);
    GetSWFFontDescTestOneFont(u"Arial-BoldItalicMT", u"Arial", true, true);
    GetSWFFontDescTestOneFont(u"BookAntiqua-BoldItalic", u"Book Antiqua", true, true);
}

void FontsTest::GetFontNameTest(const TestContext&)
{
    struct Name {
        const char16_t* psName;
        int kind;
        const char16_t* expected;
    };
    // The kind selects which name comes back: "Times-Roman" gives "Times" for kind 1 but "Times
    // Roman" for kind 2. The last row looks up the Japanese name and expects the Latin
    // "_gothicMono".
    const Name names[] = {
        {u"Times-Roman", 0, u"Times-Roman"},
        {u"Times-Roman", 1, u"Times"},
        {u"Times-Roman", 2, u"Times Roman"},
        {u"Times-Roman", 3, u"Times"},
        {u"Times-Roman", 4, u"Regular"},
        {u"TimesNewRomanPSMT", 0, u"TimesNewRomanPSMT"},
        {u"TimesNewRomanPSMT", 1, u"Times New Roman"},
        {u"TimesNewRomanPSMT", 2, u"Times New Roman"},
        {u"TimesNewRomanPSMT", 3, u"Times New Roman"},
        {u"TimesNewRomanPSMT", 4, u"Regular"},
        {u"Arial-BoldItalicMT", 0, u"Arial-BoldItalicMT"},
        {u"_gothicMono", 0, u"_gothicMono"},
        {sGothicMonoName, 0, u"_gothicMono"},
    };
    // The helper takes the expected name before the kind, unlike the order in the table.
    for (const Name& name : names)
        CompareFontName(name.psName, name.expected, name.kind);
}

void FontsTest::MenuSampleStringsTest(const TestContext&)
{
    FontaroFontManager* ctMgr = FontaroFontManager::GetInstance();
    KS_UNITTEST_ASSERT(ctMgr != NULL);
    const uint32_t first = ctMgr->GetFirstKey();
    const uint32_t last = ctMgr->GetNextKey();
    for (uint32_t id = first; id <= last; ++id) {
        const FRFontRef font = ctMgr->GetFontStyleRefFromMenuID(id);
        // A key without a font is passed over, so gaps in the numbering do no harm.
        if (!font)
            continue;
        const std::string text = ctMgr->GetPSName(id).ToUtf8() + " -- no sample string";
        // Zeroed for each font, so a sample left from the previous one cannot satisfy the check.
        char16_t sampleBuf[8] = {0};
        ctMgr->GetSampleString(id, sampleBuf);
        KS_UNITTEST_ASSERT_TEXT_MSG(sampleBuf[0] != 0, "sampleBuf[0]!=0", text);
        int16_t width = 0;
        int16_t height = 0;
        // The call only has to return; the width and height are not compared with anything.
        ctMgr->GetSampleSize(id, 0, width, height);
        if (id == last)
            break;
    }
}

void FontsTest::FontEmbeddingTest(const TestContext&)
{
    UniGlyphEmbedManager* table = UniGlyphEmbedManager::GetInstance();
    const std::vector<UniGlyphRange>& entries = table->Entries();
    // Calling front on an empty vector is undefined, so an empty table becomes a null entry that
    // the next check reports.
    const UniGlyphRange* entry = entries.empty() ? nullptr : &entries.front();
    KS_UNITTEST_ASSERT_MSG(entry != NULL, "UniGlyphEmbedManager did not create table");
    for (const UniGlyphRange& each : entries)
        KS_UNITTEST_ASSERT_TEXT_MSG(!each.subRanges.empty(), "range != NULL",
                                    "UniGlyphEmbedManager entry has no ranges");
    entry = table->FindByID(CString(u"9999"));
    KS_UNITTEST_ASSERT_MSG(entry != NULL, "UniGlyphEmbedManager is missing range 9999 (All)");
    entry = table->FindByID(CString(u"2"));
    KS_UNITTEST_ASSERT_MSG(entry != NULL, "UniGlyphEmbedManager is missing range 2 (Lowercase [a..z])");
    // Ids are text, and one with letters after its digits must not be found.
    entry = table->FindByID(CString(u"30ABCD"));
    KS_UNITTEST_ASSERT_MSG(entry == NULL, "UniGlyphEmbedManager should NOT find range 30ABCD");

    CString rangeStr(u"1|3|5|17");
    KS_UNITTEST_ASSERT_TEXT(EmbedRanges::GetNumRanges(CString(u"")) == 0,
                            "EmbedRanges::GetNumRanges(_T(\"\")) == 0");
    KS_UNITTEST_ASSERT(EmbedRanges::GetNumRanges(rangeStr) == 4);
    KS_UNITTEST_ASSERT(EmbedRanges::GetRangeItem(rangeStr, 0) == 1);
    // Indexes count from zero, so index 2 is the third number, 5. An index past the end, such as
    // 10, gives 0.
    KS_UNITTEST_ASSERT(EmbedRanges::GetRangeItem(rangeStr, 2) == 5);
    KS_UNITTEST_ASSERT(EmbedRanges::GetRangeItem(rangeStr, 3) == 17);
    KS_UNITTEST_ASSERT(EmbedRanges::GetRangeItem(rangeStr, 10) == 0);
    KS_UNITTEST_ASSERT(EmbedRanges::DoesRangeContainID(rangeStr, 5));
    // 35 must not match although 3 and 5 are both listed: whole numbers are compared, not digits.
    KS_UNITTEST_ASSERT(!EmbedRanges::DoesRangeContainID(rangeStr, 35));
    // A range already listed is not added again; a new one goes last.
    EmbedRanges::AddRangeItem(rangeStr, 5);
    EmbedRanges::AddRangeItem(rangeStr, 2);
    KS_UNITTEST_ASSERT_TEXT(rangeStr == CString(u"1|3|5|17|2"), "rangeStr == _T(\"1|3|5|17|2\")");
    KS_UNITTEST_ASSERT(EmbedRanges::DoesRangeContainID(rangeStr, 2));
    KS_UNITTEST_ASSERT(EmbedRanges::GetNumRanges(rangeStr) == 5);
    CString mergeStr(u"9999|3|12|4");
    // The second argument receives the result. It starts as 9999, 3, 12, 4; of 1|3|5|17|2 the 3 is
    // already there, so 1, 5, 17 and 2 are appended in their order.
    EmbedRanges::MergeRanges(rangeStr, mergeStr);
    KS_UNITTEST_ASSERT_TEXT(mergeStr == CString(u"9999|3|12|4|1|5|17|2"),
                            "mergeStr == _T(\"9999|3|12|4|1|5|17|2\")");
    KS_UNITTEST_ASSERT(EmbedRanges::ValidateEmdeddedRanges(rangeStr));
    KS_UNITTEST_ASSERT(EmbedRanges::ValidateEmdeddedRanges(mergeStr));
    // An empty list counts as valid; it simply has 0 ranges.
    KS_UNITTEST_ASSERT_TEXT(EmbedRanges::ValidateEmdeddedRanges(CString(u"")),
                            "EmbedRanges::ValidateEmdeddedRanges(_T(\"\"))");
}

} // namespace KestoUnitTests
