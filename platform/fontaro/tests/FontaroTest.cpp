// The font engine on fixture fonts: families and their faces, look-ups by
// PostScript, family, full and platform names, device look-ups, copies and
// values, encodings, instances with advances, outlines and images, errors.
#include "fontaro/Fontaro.h"
#include "fontaro/testing/FontFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace fontaro;
using fontaro::testing::FontFixture;

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself; in a
// helper it would leave just the helper. front() is reached only when a file is missing, so the
// list is not empty there.
#define REQUIRE_FIXTURE(fixture)                                                   \
    if (!(fixture).Complete())                                                     \
    GTEST_SKIP() << "font file not installed: " << (fixture).Missing().front()

std::vector<std::string> FixtureFiles()
{
    using namespace fontaro::testing;
    // Ten faces in all: 1 + 2 + 4 + 2 + 1. kTimes and kCourier are left out, which is why the
    // look-ups of "Times" and "Courier" below expect nothing.
    return Join({kOneFaceFamily, kTwoFaceFamily, kFourFaceFamily, kHelvetica, kJapanese});
}

// Compares the whole name with its case, unlike the set's own look-ups, and returns an empty
// reference when no family matches.
FamilyRef FamilyNamed(const FontSetRef& set, const std::u16string& name)
{
    FamilyListRef list = set->NewList(0);
    for (size_t i = 0; i < list->GetNumFamilies(); ++i)
        if (list->GetNthFamily(i)->GetName(true) == name)
            return list->GetNthFamily(i);
    return FamilyRef();
}

TEST(FontSet, HoldsTheFixtureFamiliesWithTheirFacesRegularFirst)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    EXPECT_EQ(set->GetNumFonts(), 10u);

    FamilyListRef list = set->NewList(0);
    std::vector<std::u16string> names;
    for (size_t i = 0; i < list->GetNumFamilies(); ++i)
        names.push_back(list->GetNthFamily(i)->GetName(true));
    // The families come sorted by name, not in the order the fixture lists their files, where
    // DejaVu Sans Mono is first.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif",
                                                  u"Droid Sans Fallback", u"Nimbus Sans"}));

    struct Case {
        std::u16string family;
        std::vector<std::string> faces;  // in family order
        std::vector<int> styles;
    };
    // The fixture lists DejaVuSans-Bold before DejaVuSans-Oblique, so the order expected here
    // comes from the styles: 1 is italic, 2 bold, and 3 both together.
    const Case cases[] = {
        {u"DejaVu Sans Mono", {"DejaVuSansMono"}, {0}},
        {u"DejaVu Serif", {"DejaVuSerif", "DejaVuSerif-Bold"}, {0, 2}},
        {u"DejaVu Sans", {"DejaVuSans", "DejaVuSans-Oblique", "DejaVuSans-Bold", "DejaVuSans-BoldOblique"},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family.begin(), c.family.end()));
        FamilyRef family = FamilyNamed(set, c.family);
        ASSERT_TRUE(family);
        // An assertion that stops the test, because the loop below indexes the family by the size
        // of the expected list.
        ASSERT_EQ(family->GetNumFonts(), c.faces.size());
        for (size_t i = 0; i < c.faces.size(); ++i) {
            EXPECT_EQ(family->GetNthFont(i)->GetFontName(), c.faces[i]);
            EXPECT_EQ(family->GetNthFont(i)->GetStyle(), c.styles[i]);
        }
    }
    // The family has faces 0 and 1, so 2 is the first index past the end and has to throw instead
    // of giving an empty reference. The family itself needs no check, as the loop above has
    // already asserted that it exists.
    EXPECT_THROW(FamilyNamed(set, u"DejaVu Serif")->GetNthFont(2), EngineException);
}

TEST(FontSet, FacesKnowTheirSiblingsTechnologyNamesAndMetrics)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);

    FontRef sans = set->FindFont("DejaVuSans", kSelectorPostScript);
    ASSERT_TRUE(sans);
    // A toggle flips one style and keeps the other: bold from the regular face leads to the bold
    // one, and bold from the bold oblique face leads back to the oblique.
    EXPECT_EQ(sans->GetBoldTogglePSName(), "DejaVuSans-Bold");
    EXPECT_EQ(sans->GetItalicTogglePSName(), "DejaVuSans-Oblique");
    FontRef boldItalic = set->FindFont("DejaVuSans-BoldOblique", kSelectorPostScript);
    EXPECT_EQ(boldItalic->GetBoldTogglePSName(), "DejaVuSans-Oblique");
    EXPECT_EQ(boldItalic->GetItalicTogglePSName(), "DejaVuSans-Bold");
    FontRef serifBold = set->FindFont("DejaVuSerif-Bold", kSelectorPostScript);
    EXPECT_EQ(serifBold->GetBoldTogglePSName(), "DejaVuSerif");
    // The serif family has no italic faces in the fixture, and a missing sibling is told by an
    // empty name, not by the nearest face.
    EXPECT_EQ(serifBold->GetItalicTogglePSName(), "");

    EXPECT_EQ(sans->GetFontStatus(), 0);
    // The face from a .ttf file and the one from an .otf file below have to differ in both codes.
    EXPECT_EQ(sans->GetFontTechnology(), 1);
    EXPECT_EQ(sans->GetFontType(), 1);
    FontRef nimbus = set->FindFont("NimbusSans-Regular", kSelectorPostScript);
    ASSERT_TRUE(nimbus);
    EXPECT_EQ(nimbus->GetFontTechnology(), 0);
    EXPECT_EQ(nimbus->GetFontType(), 5);

    EXPECT_EQ(sans->GetFamilyName(true), u"DejaVu Sans");
    EXPECT_EQ(sans->GetFullName(true), u"DejaVu Sans");
    EXPECT_EQ(serifBold->GetStyleName(true), u"Bold");
    // The second argument picks a script. A Latin face answers for 0 and gives an empty name for
    // 1; the Japanese face below, whose own writing script is 1, answers for 1.
    EXPECT_EQ(serifBold->GetPlatformMenuName(kSelectorAny, 0), u"DejaVu Serif");
    EXPECT_EQ(serifBold->GetPlatformMenuName(kSelectorAny, 1), u"");
    EXPECT_NE(sans->GetCopyrightString().find(u"Bitstream"), std::u16string::npos);

    std::u16string device;
    bool bold = false, italic = false;
    // The device name is the bare family name, with the style split off into the two flags:
    // "DejaVu Serif" and bold, not "DejaVu Serif Bold".
    EXPECT_TRUE(serifBold->GetSWFFontDesc(device, bold, italic));
    EXPECT_EQ(device, u"DejaVu Serif");
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);

    float top = 0, descent = 0, gap = 0;
    sans->GetHorizontalMetrics(top, descent, gap);
    // These metrics count downwards from the baseline, so the top is negative and the descent
    // positive. The outlines tested further down have y growing upwards.
    EXPECT_LT(top, -0.7f);
    EXPECT_GT(descent, 0.1f);
    EXPECT_GE(gap, 0.0f);

    FontRef japanese = set->FindFont("DroidSansFallback", kSelectorPostScript);
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->GetWritingScript(), 1);
    EXPECT_EQ(japanese->GetPlatformMenuName(kSelectorAny, 1), u"Droid Sans Fallback");
    EXPECT_EQ(sans->GetWritingScript(), 0);
}

TEST(FontSet, FindsByPostScriptFullFamilyAndPlatformNames)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);

    struct Case {
        const char* name;
        uint32_t selector;
        const char* expected;  // "" for none
    };
    // The selector decides which names count. "DejaVu Serif Bold" is a full name, so the
    // PostScript selector misses it and kSelectorAny finds it. Helvetica, Arial and Osaka are
    // platform names answered by an equivalent font, again under kSelectorAny alone.
    const Case cases[] = {
        {"DejaVuSerif-Bold", kSelectorPostScript, "DejaVuSerif-Bold"},
        {"DejaVu Serif Bold", kSelectorPostScript, ""},
        {"DejaVu Serif Bold", kSelectorAny, "DejaVuSerif-Bold"},
        {"dejavu serif", kSelectorAny, "DejaVuSerif"},
        {"Helvetica", kSelectorPostScript, ""},
        {"Helvetica", kSelectorAny, "NimbusSans-Regular"},
        {"Arial", kSelectorAny, "NimbusSans-Regular"},
        {"Osaka", kSelectorAny, "DroidSansFallback"},
        {"HiraKakuPro-W3", kSelectorAny, "DroidSansFallback"},
        {"Times", kSelectorAny, ""},
        {"Courier", kSelectorAny, ""},
        {"", kSelectorAny, ""},
        {"NoSuchFont", kSelectorAny, ""},
    };
    for (const Case& c : cases) {
        // Some names are listed once for each selector, so the trace needs both to tell the rows
        // apart.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.selector));
        FontRef f = set->FindFont(c.name, c.selector);
        // An empty reference turns into "", the table's mark for no font.
        EXPECT_EQ(f ? f->GetFontName() : std::string(), c.expected);
    }

    struct UniCase {
        std::u16string name;
        int weight;
        bool italic;
        const char* expected;
    };
    // Weights 0 and 400 both lead to the regular face and 700 to the bold one. Asking for an
    // italic DejaVu Serif finds nothing at either weight: the look-up does not fall back to an
    // upright face. A full name such as "DejaVu Sans Bold" finds its face even with weight 0.
    const UniCase uni[] = {
        {u"DejaVu Sans", 0, false, "DejaVuSans"},
        {u"DejaVu Sans", 400, false, "DejaVuSans"},
        {u"DejaVu Sans", 700, true, "DejaVuSans-BoldOblique"},
        {u"DEJAVU SERIF", 700, false, "DejaVuSerif-Bold"},
        {u"DejaVu Serif", 700, true, ""},
        {u"DejaVu Serif", 400, true, ""},
        {u"Helvetica", 700, false, "NimbusSans-Bold"},
        {u"Osaka\u2212\u7B49\u5E45", 0, false, "DroidSansFallback"},
        {u"DejaVu Sans Bold", 0, false, "DejaVuSans-Bold"},
        {u"Nothing", 0, false, ""},
    };
    for (const UniCase& c : uni) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(set->FindPSNameUni(c.name, c.weight, c.italic, kSelectorAny), c.expected);
    }

    // The two flags are bold and then italic. As with the names above, an italic that the family
    // lacks gives an empty reference, and a platform name leads to its equivalent.
    FontRef device = set->SWFDeviceFontLookup(u"DejaVu Sans", true, true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetFontName(), "DejaVuSans-BoldOblique");
    EXPECT_FALSE(set->SWFDeviceFontLookup(u"DejaVu Serif", false, true));
    EXPECT_EQ(set->SWFDeviceFontLookup(u"Helvetica", true, false)->GetFontName(), "NimbusSans-Bold");
}

TEST(FontSet, CopiesLiveInAnEmptySetUnderTheirOwnNamesAndValues)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef system = FontSet::New(true);
    // New(false) starts with no fonts, where New(true) takes in those of the configuration.
    FontSetRef copies = FontSet::New(false);
    EXPECT_EQ(copies->GetNumFonts(), 0u);

    // Resolves to NimbusSans-Regular, so the copy's own names cannot be mistaken for the base's.
    FontRef base = system->FindFont("Helvetica", kSelectorAny);
    Ref<FontValues> values = FontValuesNew();
    // Slot 0 is what GetFullName(false) returns later and slot 1 what GetFullName(true) returns.
    // There is no slot 2, so the third call has to throw.
    FontValuesSetFullName(*values, 0, u"_\u30B4\u30B7\u30C3\u30AF");
    FontValuesSetFullName(*values, 1, u"_gothic");
    FontValuesSetFontName(*values, "_gothic");
    EXPECT_THROW(FontValuesSetFullName(*values, 2, u"x"), EngineException);
    FontRef copy = NewCopiedFont(base, *values);
    copies->AddFont(copy);

    EXPECT_EQ(copy->GetFontName(), "_gothic");
    EXPECT_EQ(copy->GetFullName(true), u"_gothic");
    EXPECT_EQ(copy->GetFullName(false), u"_\u30B4\u30B7\u30C3\u30AF");
    // What the values leave unset, such as the style, comes from the base.
    EXPECT_EQ(copy->GetStyle(), base->GetStyle());
    // The base has a bold sibling in the fixture, NimbusSans-Bold, but the copy does not take that
    // link over.
    EXPECT_EQ(copy->GetBoldTogglePSName(), "");
    EXPECT_TRUE(copies->MemberTest(copy));
    // Membership is that of the font object added: the face it was copied from does not count as a
    // member, nor does the copy belong to the system set.
    EXPECT_FALSE(copies->MemberTest(base));
    EXPECT_FALSE(system->MemberTest(copy));
    EXPECT_TRUE(system->MemberTest(base));
    EXPECT_EQ(copies->FindFont("_gothic", kSelectorPostScript), copy);
    EXPECT_EQ(copies->NewList(1)->GetNthFamily(0)->GetName(false), u"_\u30B4\u30B7\u30C3\u30AF");

    const ValueKey* key = NewKey("gothicFlag");
    // Asking for the same name again gives the same key and takes a second hold on it. Each NewKey
    // is paired with one FreeKey, so after the first FreeKey the key is still good for the calls
    // below, and the last line releases it.
    EXPECT_EQ(NewKey("gothicFlag"), key);
    FreeKey(key);
    EXPECT_FALSE(copy->IsKeyDefined(key));
    // An undefined key reads as 0, the same as a stored 0, so IsKeyDefined is needed to tell them
    // apart.
    EXPECT_EQ(copy->GetValue(key), 0);
    copy->SetValue(key, 1);
    EXPECT_TRUE(copy->IsKeyDefined(key));
    EXPECT_EQ(copy->GetValue(key), 1);
    // A value set on the copy does not reach the base.
    EXPECT_FALSE(base->IsKeyDefined(key));
    FreeKey(key);
}

TEST(FontSet, TheChangeStampGrowsWhenTheInstalledFontsChange)
{
    // One face to begin with, so that the serif file added later is new; linking a file already
    // there would fail.
    FontFixture fixture(fontaro::testing::kOneFaceFamily);
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    const uint32_t stamp = set->Sync();
    // Without a change in between, the stamp has to stay the same, or a caller comparing stamps
    // would refresh for nothing.
    EXPECT_EQ(set->Sync(), stamp);
    ASSERT_TRUE(fixture.Add("DejaVuSerif.ttf"));
    // Only growth is promised, not a step of one. The set made before the change then finds the
    // new face without being made again.
    EXPECT_GT(set->Sync(), stamp);
    EXPECT_TRUE(set->FindFont("DejaVuSerif", kSelectorPostScript));
}

// Collects an outline as text and checks every curve.
class Recorder : public PathSink {
public:
    // The comma runs both parts: one letter for the operation, then its end point. Two outlines of
    // the same build therefore have equal `ops` and the same number of points, and differ in
    // coordinates alone.
    void MoveTo(float x, float y) override { ops += 'M', Point(x, y); }
    void LineTo(float x, float y) override { ops += 'L', Point(x, y); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        ops += 'C';
        // A quadratic raised to a cubic has a vanishing third difference:
        // p0 - 3 c1 + 3 c2 - p3 = 0.
        maxThirdDifference = std::max(maxThirdDifference, std::fabs(last[0] - 3 * x1 + 3 * x2 - x3));
        maxThirdDifference = std::max(maxThirdDifference, std::fabs(last[1] - 3 * y1 + 3 * y2 - y3));
        Point(x3, y3);
    }
    void ClosePath() override { ops += 'Z'; }

    std::string ops;
    float last[2] = {0, 0};
    // The limits start reversed, so the first point sets all four. Control points do not enter
    // them, so a curve bulging past its end points can reach beyond this box.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    float maxThirdDifference = 0;
    std::vector<std::array<float, 2>> points;

private:
    void Point(float x, float y)
    {
        last[0] = x;
        last[1] = y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        points.push_back({x, y});
    }
};

// Keeps the machine's byte order and does not copy: the result lives as long as the text. Callers
// give lengths in bytes, two for each UTF-16 unit.
const uint8_t* Bytes(const char16_t* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// The set's DejaVu Sans at one unit an em, its characters read as UTF-16.
void SansInstance(const FontSetRef& set, FontInstanceRef& instance)
{
    FontRef sans = set->FindFont("DejaVuSans", kSelectorPostScript);
    // ASSERT macros need a function returning void, hence the instance as an out parameter.
    // Callers wrap the call in ASSERT_NO_FATAL_FAILURE, since a failure here returns from this
    // function alone and the test would go on with an empty instance.
    ASSERT_TRUE(sans);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    instance = FontInstance::New(sans, identity, false, Encoding::NewFromPreDefEncoding(13));
}

TEST(FontInstance, MapsCharactersMeasuresAndDrawsGlyphs)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontRef sans = set->FindFont("DejaVuSans", kSelectorPostScript);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    // Encoding 13 is UTF-16, as its name is checked to be further down; encoding 3 reads single
    // Mac OS Roman bytes. The same face under both lets their glyph numbers be compared.
    FontInstanceRef utf16 = FontInstance::New(sans, identity, false, Encoding::NewFromPreDefEncoding(13));
    FontInstanceRef roman = FontInstance::New(sans, identity, false, Encoding::NewFromPreDefEncoding(3));

    uint32_t a = 0, aUmlaut = 0, romanAUmlaut = 0, astral = 1;
    // Four units, eight bytes: 'A', then A with diaeresis at unit 1, then the pair D840 DC00
    // starting at unit 2.
    const char16_t text[] = u"A\u00C4\U00020000";
    // The return value is the number of bytes used, and the glyph comes back through the last
    // argument.
    EXPECT_EQ(utf16->GetGlyphID(Bytes(text), 2, a), 2u);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(utf16->GetGlyphID(Bytes(text + 1), 2, aUmlaut), 2u);
    const uint8_t macRomanAUmlaut = 0x80;
    EXPECT_EQ(roman->GetGlyphID(&macRomanAUmlaut, 1, romanAUmlaut), 1u);
    EXPECT_EQ(romanAUmlaut, aUmlaut);
    // The whole pair is used up even though the font lacks the character; stopping after two bytes
    // would leave a lone low surrogate to be read as the next one.
    EXPECT_EQ(utf16->GetGlyphID(Bytes(text + 2), 4, astral), 4u);  // one surrogate pair, not in the font
    EXPECT_EQ(astral, sans->GetNotdefGlyphID());
    // An incomplete character uses no bytes, so a caller that loops over text has to stop on 0.
    EXPECT_EQ(utf16->GetGlyphID(Bytes(text), 1, a), 0u);  // half a code unit
    // A face that has characters above U+FFFF answers them: DejaVu Serif has
    // the mathematical italic capital A (its full-repertoire map is taken
    // over the basic plane's).
    FontInstanceRef serif = FontInstance::New(set->FindFont("DejaVuSerif", kSelectorPostScript), identity, false,
                                              Encoding::NewFromPreDefEncoding(13));
    // U+1D434 is the pair D835 DC34, so four bytes are expected again, this time with a real
    // glyph.
    const char16_t mathematical[] = u"\U0001D434";
    uint32_t italicA = 0;
    EXPECT_EQ(serif->GetGlyphID(Bytes(mathematical), 4, italicA), 4u);
    EXPECT_NE(italicA, 0u);
    std::vector<uint32_t> glyphs;
    EXPECT_EQ(utf16->GetGlyphIDs(Bytes(text), 8, glyphs), 8u);
    // Eight bytes but three glyphs, as the surrogate pair counts once.
    EXPECT_EQ(glyphs.size(), 3u);

    // Looked up afresh, because `a` was also handed to the call with half a code unit.
    utf16->GetGlyphID(Bytes(u"A"), 2, a);
    const float width = utf16->GetWidth(a);
    EXPECT_GT(width, 0.5f);
    EXPECT_LT(width, 0.8f);
    FontInstanceRef big = FontInstance::New(sans, {20, 0, 0, 20, 0, 0}, false, Encoding::NewFromPreDefEncoding(13));
    // Advances follow the matrix: at 20 units an em the width is twenty times the one measured at
    // one unit.
    EXPECT_FLOAT_EQ(big->GetWidth(a), width * 20);

    uint32_t o = 0;
    utf16->GetGlyphID(Bytes(u"o"), 2, o);
    Recorder outline;
    utf16->GetOutlines(o, outline);
    EXPECT_EQ(outline.ops.front(), 'M');
    EXPECT_EQ(outline.ops.back(), 'Z');
    EXPECT_NE(outline.ops.find('C'), std::string::npos);
    // DejaVu's TrueType outlines are quadratic, so each curve handed out should be an exact
    // raising to a cubic, up to float rounding.
    EXPECT_LT(outline.maxThirdDifference, 1e-5f);
    // Round letters dip slightly below the baseline, so the lowest point may lie between -0.03 and
    // 0.01.
    EXPECT_NEAR(outline.minY, -0.01f, 0.02f);
    EXPECT_GT(outline.maxY, 0.5f);

    uint32_t l = 0;
    utf16->GetGlyphID(Bytes(u"l"), 2, l);
    FontInstanceRef pixels = FontInstance::New(sans, {24, 0, 0, 24, 0, 0}, false, Encoding::NewFromPreDefEncoding(13));
    GlyphImage image;
    ASSERT_TRUE(pixels->GetTextImage(l, kImageOneBit | 2, image));
    EXPECT_TRUE(image.oneBit);
    // Rows are rounded up to whole bytes, with no further padding: a width of 9 pixels gives (9 +
    // 7) / 8 = 2 bytes.
    EXPECT_EQ(image.rowBytes, (image.width + 7) / 8);
    EXPECT_GE(image.height, 16);
    EXPECT_EQ(image.pixels.size(), size_t(image.rowBytes * image.height));
    int set_bits = 0;
    for (uint8_t byte : image.pixels)
        set_bits += __builtin_popcount(byte);
    // The letter is an upright stroke, so there should be at least one set pixel for each row,
    // taken over the whole image.
    EXPECT_GE(set_bits, image.height);

    uint32_t space = 0;
    utf16->GetGlyphID(Bytes(u" "), 2, space);
    // A glyph without ink has no image, and the call says so by returning false.
    EXPECT_FALSE(pixels->GetTextImage(space, kImageOneBit, image));
}

// Written vertically a glyph stands at the vertical origin, the middle of
// the top of its cell: its outline is the horizontal one moved as a whole,
// below the origin (the matrix's y grows upwards) and centred across it.
TEST(FontInstance, AVerticalInstancesOutlineHangsFromTheMiddleOfTheTopOfItsCell)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    const struct {
        const char* font;
        // An ideograph and a kana from the Japanese font, and a Latin letter from a font that has
        // no vertical metrics.
        const char16_t* character;
    } cases[] = {{"DroidSansFallback", u"\u7E26"}, {"DroidSansFallback", u"\u304D"}, {"DejaVuSans", u"A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        FontRef font = set->FindFont(c.font, kSelectorPostScript);
        ASSERT_TRUE(font);
        FontInstanceRef across = FontInstance::New(font, identity, false, Encoding::NewFromPreDefEncoding(13));
        FontInstanceRef down = FontInstance::New(font, identity, true, Encoding::NewFromPreDefEncoding(13));
        uint32_t glyph = 0;
        across->GetGlyphID(Bytes(c.character), 2, glyph);
        ASSERT_NE(glyph, 0u);
        Recorder flat, upright;
        across->GetOutlines(glyph, flat);
        down->GetOutlines(glyph, upright);
        // Both outlines must have the same build before their points can be compared one by one;
        // the size check also keeps the loop within both lists.
        ASSERT_EQ(upright.ops, flat.ops);
        ASSERT_EQ(upright.points.size(), flat.points.size());
        // The first point gives the shift, and all the others must show the same one. A glyph that
        // was turned or scaled would fail here, even if its box happened to fit.
        const float dx = upright.points[0][0] - flat.points[0][0], dy = upright.points[0][1] - flat.points[0][1];
        for (size_t i = 0; i < flat.points.size(); ++i) {
            EXPECT_NEAR(upright.points[i][0] - flat.points[i][0], dx, 1e-4f) << i;
            EXPECT_NEAR(upright.points[i][1] - flat.points[i][1], dy, 1e-4f) << i;
        }
        EXPECT_LE(upright.maxY, 0.0f) << "below the origin";
        // On a vertical instance GetWidth is the advance down the column, so it stands for the
        // height of the cell.
        EXPECT_GE(upright.minY, -down->GetWidth(glyph) - 0.01f) << "within its cell's height";
        // The middle of the box may be a tenth of an em off the axis, because a glyph is centred
        // by its cell and its ink need not be even within it.
        EXPECT_LT(std::fabs(upright.minX + upright.maxX) / 2, 0.1f) << "centred";
        // The same glyph written across rises above its origin, so the check against 0 above does
        // tell the two directions apart.
        EXPECT_GT(flat.maxY, 0.5f) << "flat, above the baseline";
    }
}

TEST(FontInstance, ShapesTextWithTheFeaturesAskedForInTheTextsOrder)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontInstanceRef instance;
    ASSERT_NO_FATAL_FAILURE(SansInstance(set, instance));
    // Packs four letters with the first in the highest byte, as OpenType tags are: "liga" is
    // 0x6C696761. The inner cast keeps a negative char from spreading its sign over the other
    // bytes.
    auto tag = [](const char* t) {
        return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
               uint32_t(uint8_t(t[3]));
    };
    // A cluster is the index of the character a glyph comes from, so the list shows both the order
    // and which characters were joined.
    auto clusters = [](const std::vector<FontInstance::ShapedGlyph>& glyphs) {
        std::vector<uint32_t> out;
        for (const auto& g : glyphs)
            out.push_back(g.cluster);
        return out;
    };
    // "fit": the common ligature joins "fi" into one glyph, off it does not.
    const std::u16string fit = u"fit";
    const auto joined = instance->Shape(fit.data(), fit.size(), {{tag("liga"), 1}});
    const auto apart = instance->Shape(fit.data(), fit.size(), {{tag("liga"), 0}});
    // The ligature takes characters 0 and 1 and carries the index of the first; "t" follows at 2.
    EXPECT_EQ(clusters(joined), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(clusters(apart), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(apart.size(), 3u);
    uint32_t f = 0;
    const char16_t fChar[] = u"f";
    instance->GetGlyphID(Bytes(fChar), 2, f);
    EXPECT_EQ(apart[0].glyph, f);
    EXPECT_NEAR(apart[0].advance, instance->GetWidth(f), 1e-4);
    // The joined glyph should be no wider than its two letters side by side; the small term allows
    // for rounding.
    EXPECT_LT(joined[0].advance, apart[0].advance + apart[1].advance + 1e-4f);
    // Hebrew between Latin letters: each stretch in its own direction, the
    // glyphs back in the text's order.
    const std::u16string mixed = u"a\u05D0\u05D1b";
    // Glyphs left in the order they are seen would give 0, 2, 1, 3 here.
    EXPECT_EQ(clusters(instance->Shape(mixed.data(), mixed.size(), {})), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Each glyph tells the way its stretch was shaped: by script, digits
    // going with the letters they stand among; by levels, the digits among
    // Hebrew letters left to right on their own, and the tatweel (common to
    // scripts) right to left after Latin letters.
    auto ways = [](const std::vector<FontInstance::ShapedGlyph>& glyphs) {
        std::string out;
        for (const auto& g : glyphs)
            out += g.rightToLeft ? 'r' : 'l';
        return out;
    };
    EXPECT_EQ(ways(instance->Shape(mixed.data(), mixed.size(), {})), "lrrl");
    const std::u16string digits = u"\u05D0 12\u05D1";
    // One level for each UTF-16 unit, odd for right to left and even for left to right: the
    // letters and the space have 1, the digits 2.
    const uint8_t digitLevels[] = {1, 1, 2, 2, 1};
    EXPECT_EQ(ways(instance->Shape(digits.data(), digits.size(), {})), "rrrrr");
    // Levels split the text into more stretches, but the glyphs still come back in the text's
    // order.
    EXPECT_EQ(clusters(instance->Shape(digits.data(), digits.size(), {}, digitLevels)),
              (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ways(instance->Shape(digits.data(), digits.size(), {}, digitLevels)), "rrllr");
    const std::u16string tatweel = u"ab \u0640";
    // Only the tatweel has an odd level. Without levels it goes with the Latin letters before it,
    // so the direction has to come from this array.
    const uint8_t tatweelLevels[] = {0, 0, 0, 1};
    EXPECT_EQ(ways(instance->Shape(tatweel.data(), tatweel.size(), {})), "llll");
    EXPECT_EQ(ways(instance->Shape(tatweel.data(), tatweel.size(), {}, tatweelLevels)), "lllr");
    // Nothing to shape, and the tables' features.
    EXPECT_TRUE(instance->Shape(nullptr, 3, {}).empty());
    // A null text with a length and a real text of length 0 both give an empty result, not an
    // exception.
    EXPECT_TRUE(instance->Shape(fit.data(), 0, {}).empty());
    // The escape ends at 'x', which is no hex digit, so this is a lone surrogate followed by a
    // letter. The broken half still gets a glyph of its own and the letter is not lost.
    const std::u16string lone = u"\xD800x";
    EXPECT_EQ(instance->Shape(lone.data(), lone.size(), {}).size(), 2u);
    EXPECT_TRUE(instance->HasSubstitution(tag("liga")));
    // The font has ligatures but no such feature for "onum", so the answer depends on the tag and
    // not merely on there being a substitution table.
    EXPECT_FALSE(instance->HasSubstitution(tag("onum")));
}

// The box of a glyph's outline.
class BoxSink : public PathSink {
public:
    void MoveTo(float x, float y) override { Point(x, y); }
    void LineTo(float x, float y) override { Point(x, y); }
    // Takes end points alone, so the box can be a little smaller than the true extent of a curve.
    // The checks that use it leave room for that.
    void CurveTo(float, float, float, float, float x3, float y3) override { Point(x3, y3); }
    void ClosePath() override {}
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;

private:
    void Point(float x, float y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

TEST(FontInstance, ShapedMarksCarryTheOffsetsThatPutThemOverTheirBase)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontInstanceRef instance;
    ASSERT_NO_FATAL_FAILURE(SansInstance(set, instance));
    // A base and one mark above (up) or below it, of bases the font has
    // no composed letter for.
    struct Case {
        const char16_t* text;
        bool above;
    };
    const Case cases[] = {
        {u"q\u0301", true}, {u"x\u0303", true}, {u"W\u0304", true}, {u"q\u0323", false}, {u"p\u0330", false},
        {u"\u05D1\u05BC", false}, {u"\u05E9\u05B8", false}, {u"\u0628\u0650", false}, {u"\u0644\u064E", true},
    };
    for (const Case& c : cases) {
        const std::u16string text = c.text;
        // Printed as numbers, since a combining mark by itself is hard to read in a test log.
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        const auto shaped = instance->Shape(text.data(), text.size(), {});
        // A composed letter would come back as one glyph, and the code below reads shaped[1].
        ASSERT_EQ(shaped.size(), 2u);
        // Both glyphs of one cluster; the mark takes no advance.
        EXPECT_EQ(shaped[0].cluster, 0u);
        EXPECT_EQ(shaped[1].cluster, 0u);
        EXPECT_NEAR(shaped[1].advance, 0, 1e-4);
        // Right to left the base's pen is the mark's; left to right the
        // mark's pen follows the base's advance.
        const bool rtl = text[0] >= 0x0590;
        // Left to right, the pen has already moved past the base when the mark is drawn, so the
        // mark's offset has to reach back: after an advance of 0.6, a mark centred at 0.3 needs
        // its box shifted left of its pen.
        const float basePen = 0, markPen = rtl ? 0 : shaped[0].advance;
        BoxSink base, mark;
        instance->GetOutlines(shaped[0].glyph, base);
        instance->GetOutlines(shaped[1].glyph, mark);
        // Where the middle of the ink lands is the pen, plus the glyph's offset, plus the middle
        // of its own box; the same sum is made for the mark.
        const float baseMid = basePen + shaped[0].xOffset + (base.minX + base.maxX) / 2;
        const float markMid = markPen + shaped[1].xOffset + (mark.minX + mark.maxX) / 2;
        const float baseWidth = base.maxX - base.minX;
        // Fonts place marks by eye, not at the exact middle, so a quarter of the base's width is
        // allowed.
        EXPECT_LT(std::fabs(markMid - baseMid), baseWidth / 4);
        // Up is positive.
        const float markLow = mark.minY + shaped[1].yOffset, markHigh = mark.maxY + shaped[1].yOffset;
        if (c.above) {
            // The lower edge of the mark has to clear the middle of the base, not its top, as
            // marks may sit close.
            EXPECT_GT(markLow, (base.minY + base.maxY) / 2);
        } else {
            // The extra 0.2 em is for marks such as U+05BC, a dot that sits inside its letter and
            // not under it.
            EXPECT_LT(markHigh, (base.minY + base.maxY) / 2 + 0.2f);
        }
    }
}

TEST(FontInstance, KerningIsThePairsAsTheyStandLeftToRight)
{
    // The fixture's kerning font, whose pairs are known by their numbers:
    // a pair's kerning is that of its two characters standing left to
    // right, the first on the left, whatever their script's direction.
    FontFixture fixture(fontaro::testing::kKernPairs);
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontRef font = set->FindFont("KernPairsTest-Regular", kSelectorPostScript);
    ASSERT_TRUE(font);
    const std::array<float, 6> matrix = {20, 0, 0, 20, 0, 0};
    FontInstanceRef instance = FontInstance::New(font, matrix, false, Encoding::NewFromPreDefEncoding(13));
    struct Case {
        char32_t left, right;
        int units;  // of 1000 to the em
    };
    // Many pairs are listed in both orders because the order matters: U+05D0 before U+05D1 gives
    // -40, the other way round -120. The rows expecting 0 show that an unlisted pair is not
    // answered with the value of its reverse, and that placing a mark on its base does not count
    // as kerning.
    const Case cases[] = {
        {U'A', U'V', -80},        {U'V', U'A', 0},          {U'V', U'o', -50},        {U'o', U'.', -30},
        {U'\u05D0', U'\u05D1', -40}, {U'\u05D1', U'\u05D0', -120}, {U'\u05D1', U'\u05D2', 60},
        {U'\u05D2', U'\u05D1', 0},    {U'\u05D0', U'.', -90},        {U'.', U'\u05D0', -20},
        {U'\u05D0', U'\u05D0', 0},    {U'A', U'\u05D1', 0},          {U'\u05D0', U'\u05B0', 0},
        {U'A', U'\u0301', 0},         {U'A', U'x', 0},                {U'x', U'V', 0},
        // kerned by moving the right glyph, as fonts kern right-to-left pairs
        {U'\u05D0', U'\u05D3', -70}, {U'\u05D3', U'\u05D0', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>{int(c.left), int(c.right)}));
        // The result is in the units of the matrix: -80 of 1000 at 20 units an em is -1.6.
        EXPECT_NEAR(instance->GetKerning(c.left, c.right), c.units * 20 / 1000.0f, 1e-4);
    }
    // Down a column the font kerns nothing: a glyph's place off its pen
    // there is its vertical origin, not kerning.
    FontInstanceRef down = FontInstance::New(font, matrix, true, Encoding::NewFromPreDefEncoding(13));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>{int(c.left), int(c.right)}) + " down");
        // The same pairs again, so those kerned across have to come out as 0 here too.
        EXPECT_NEAR(down->GetKerning(c.left, c.right), 0.0f, 1e-4);
    }
}

TEST(FontInstance, OwnEncodingsAndGlyphNameEncodings)
{
    FontFixture fixture(fontaro::testing::Join({fontaro::testing::kFourFaceFamily, fontaro::testing::kHelvetica}));
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    FontRef nimbus = set->FindFont("NimbusSans-Regular", kSelectorPostScript);
    FontInstanceRef unicode = FontInstance::New(nimbus, identity, false, Encoding::NewFromPreDefEncoding(13));
    std::array<std::string, 256> names;
    names['A'] = "A";
    // Names a glyph that is not the letter 'b', so a match with U+00DF proves that the name was
    // used and not the byte's own character.
    names['b'] = "germandbls";
    FontInstanceRef byName = FontInstance::New(nimbus, identity, false, Encoding::NewFromGlyphNames(names));
    uint32_t viaUnicode = 0, viaName = 0;
    unicode->GetGlyphID(Bytes(u"\u00DF"), 2, viaUnicode);
    const uint8_t b = 'b', c = 'c';
    EXPECT_EQ(byName->GetGlyphID(&b, 1, viaName), 1u);
    EXPECT_NE(viaName, 0u);
    EXPECT_EQ(viaName, viaUnicode);
    // A byte without a name still counts as read and gives glyph 0. `viaName` was not 0 before the
    // call, so the check shows that it was written.
    EXPECT_EQ(byName->GetGlyphID(&c, 1, viaName), 1u);
    EXPECT_EQ(viaName, 0u);

    // Encoding 0 is the font's own; for a plain 'A' it has to agree with Unicode.
    FontInstanceRef own = FontInstance::New(nimbus, identity, false, Encoding::NewFromPreDefEncoding(0));
    uint32_t a = 0, ownA = 0;
    unicode->GetGlyphID(Bytes(u"A"), 2, a);
    const uint8_t letterA = 'A';
    own->GetGlyphID(&letterA, 1, ownA);
    EXPECT_EQ(ownA, a);
    EXPECT_EQ(Encoding::NewFromPreDefEncoding(13)->GetName(), "UTF-16");

    // The two failures differ: an unknown encoding number throws, while an unknown CMap name gives
    // an empty reference that the caller has to test.
    EXPECT_THROW(Encoding::NewFromPreDefEncoding(7), EngineException);
    EXPECT_FALSE(Encoding::FindCMap("83pv-RKSJ-H"));
    // Far beyond the number of glyphs in the font, so asking for a width has to throw and not
    // return some default.
    EXPECT_THROW(unicode->GetWidth(1000000), EngineException);
}

TEST(FontInstance, InstancesOfOneFaceShareItsOpenedFileWhileItIsAmongTheLastFewUsed)
{
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontRef sans = set->FindFont("DejaVuSans", kSelectorPostScript);
    ASSERT_TRUE(sans);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    EncodingRef utf16 = Encoding::NewFromPreDefEncoding(13);
    uint32_t firstGlyph = 0;
    FontInstance::New(sans, identity, false, utf16)->GetGlyphID(reinterpret_cast<const uint8_t*>(u"A"), 2, firstGlyph);

    // One instance a glyph, as outline requests make them: one open in all.
    const uint64_t before = FaceFileOpenCount();
    for (int i = 0; i < 500; ++i) {
        // Odd rounds are vertical: both directions have to share the opened file and give the same
        // glyph.
        FontInstanceRef one = FontInstance::New(sans, identity, i % 2 == 1, utf16);
        uint32_t glyph = 0;
        one->GetGlyphID(reinterpret_cast<const uint8_t*>(u"A"), 2, glyph);
        EXPECT_EQ(glyph, firstGlyph);
    }
    EXPECT_EQ(FaceFileOpenCount(), before);

    // Enough other faces push it out; it is then opened again, once.
    std::vector<FontRef> others;
    FamilyListRef list = set->NewList(0);
    // With the whole fixture this collects nine faces, the ten less DejaVu Sans itself, which
    // SameFace leaves out.
    for (size_t f = 0; f < list->GetNumFamilies(); ++f)
        for (size_t i = 0; i < list->GetNthFamily(f)->GetNumFonts(); ++i)
            if (FontRef face = list->GetNthFamily(f)->GetNthFont(i); !face->SameFace(*sans))
                others.push_back(face);
    // With too few other faces the file might stay open, and the count at the end would then not
    // rise at all.
    if (others.size() < 8)
        GTEST_SKIP() << "too few faces to push one out";
    // Each instance is gone at the end of its statement; having opened its face is enough to push
    // out the older one.
    for (const FontRef& face : others)
        FontInstance::New(face, identity, false, utf16);
    // Taken after the other faces were opened, so their openings do not enter the sum. Three
    // instances then add one opening: the first opens the file again and the next two share it.
    const uint64_t pushedOut = FaceFileOpenCount();
    for (int i = 0; i < 3; ++i)
        FontInstance::New(sans, identity, false, utf16);
    EXPECT_EQ(FaceFileOpenCount(), pushedOut + 1);
}

TEST(FontInstance, AFontWhoseFileIsGoneRaisesAnEngineError)
{
    FontFixture fixture(fontaro::testing::kOneFaceFamily);
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    FontRef mono = set->FindFont("DejaVuSansMono", kSelectorPostScript);
    ASSERT_TRUE(mono);
    // Removes the link in the scratch folder and leaves the installed font alone. The set was made
    // before this, so it still knows the face, and the failure shows when an instance has to open
    // the file.
    std::filesystem::remove(std::filesystem::path(fixture.FontFolder()) / "DejaVuSansMono.ttf");
    // Written out instead of EXPECT_THROW because the code and the message are both checked; the
    // message has to name the file that could not be read.
    try {
        FontInstance::New(mono, {1, 0, 0, 1, 0, 0}, false, Encoding::NewFromPreDefEncoding(13));
        FAIL() << "no exception";
    } catch (const EngineException& e) {
        EXPECT_EQ(e.Code(), kErrFileAccess);
        EXPECT_NE(std::string(e.what()).find("DejaVuSansMono.ttf"), std::string::npos);
    }
}

TEST(FontSet, AnEmptyConfigurationGivesAnEmptySystemSet)
{
    // No files asked for means none missing, so there is nothing to skip on. The configuration
    // names an empty folder, and platform names such as Helvetica must then find nothing as well.
    FontFixture fixture({});
    FontSetRef set = FontSet::New(true);
    EXPECT_EQ(set->GetNumFonts(), 0u);
    EXPECT_EQ(set->NewList(0)->GetNumFamilies(), 0u);
    EXPECT_FALSE(set->FindFont("Helvetica", kSelectorAny));
    EXPECT_EQ(set->FindPSNameUni(u"Helvetica", 0, false, kSelectorAny), "");
}

}  // namespace
// A font without vertical metrics stands its letters upright in a vertical
// column on one baseline, its em box (ascent over descent) in the one-em
// cell below the vertical origin, each glyph centred across by its advance.
TEST(FontInstance, UprightLettersOfAFontWithoutVerticalMetricsShareABaselineInTheirCells)
{
    // This test stands after the unnamed namespace, whose names stay visible to the rest of the
    // file, so Recorder and Bytes can still be used.
    FontFixture fixture(FixtureFiles());
    REQUIRE_FIXTURE(fixture);
    FontSetRef set = FontSet::New(true);
    const std::array<float, 6> identity = {1, 0, 0, 1, 0, 0};
    FontRef font = set->FindFont("DejaVuSans", kSelectorPostScript);
    ASSERT_TRUE(font);
    FontInstanceRef across = FontInstance::New(font, identity, false, Encoding::NewFromPreDefEncoding(13));
    FontInstanceRef down = FontInstance::New(font, identity, true, Encoding::NewFromPreDefEncoding(13));
    // A starting value that the first letter replaces. "A" therefore has to stay first in the
    // list, or the others would be measured against 1.
    float baseline = 1;  // below the cell's top, in ems
    for (const char16_t* character : {u"A", u"x", u"g", u"."}) {
        SCOPED_TRACE(std::string(1, char(character[0])));
        uint32_t glyph = 0;
        across->GetGlyphID(Bytes(character), 2, glyph);
        ASSERT_NE(glyph, 0u);
        Recorder flat, upright;
        across->GetOutlines(glyph, flat);
        down->GetOutlines(glyph, upright);
        ASSERT_EQ(upright.points.size(), flat.points.size());
        // The code below reads the first point of both outlines, and a glyph without ink would
        // have none.
        ASSERT_FALSE(flat.points.empty());
        // How far "A" moves down sets the baseline, and the other letters are held to that same
        // number. Centring each letter by its own height would pass for "A" and fail for "x" or
        // "g".
        if (character[0] == u'A')
            baseline = flat.points[0][1] - upright.points[0][1];
        EXPECT_GT(baseline, 0.5f);
        EXPECT_LT(baseline, 0.9f);
        const float width = across->GetWidth(glyph);
        for (size_t i = 0; i < flat.points.size(); ++i) {
            // Across, each letter moves by half of its own horizontal advance: one 0.6 wide has
            // its points moved by -0.3.
            EXPECT_NEAR(upright.points[i][0], flat.points[i][0] - width / 2, 1e-3f) << i;
            EXPECT_NEAR(upright.points[i][1], flat.points[i][1] - baseline, 1e-3f) << i;
        }
        EXPECT_LE(upright.maxY, 0.0f) << "below the cell's top";
        // "g" is the letter that tests this end, as its tail hangs below the baseline.
        EXPECT_GE(upright.minY, -1.0f) << "within its one-em cell";
    }
}
