// Font thickness classes: measured from the "l" of the style's font, kept
// once per style digest.
#include <gtest/gtest.h>

#include "Dodidov/FontThickness.h"
#include "Dodidov/VArovezuGlyph.h"
#include "Geometry/Curve.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/TextStyle.h"

namespace {

class FontThicknessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    CTextStyle Style(const char16_t* font, bool bold = false)
    {
        CTextStyle style;
        style.SetDefault(false);
        EXPECT_TRUE(style.StyleSetFont(font));
        style.bold = bold ? 1 : 0;
        return style;
    }
    fonttest::ManagedFonts fonts;
};

TEST_F(FontThicknessTest, StemsAgainstTheLettersHeightGiveTheClass)
{
    struct Case
    {
        const char16_t* font;
        int expected;
    };
    // The l of the monospaced face has a thin stem between its serifs; the
    // sans l is a plain bar of about an eighth of its height.
    const Case cases[] = {
        {u"Nimbus Mono PS", CFontThickness::kThin},
        {u"DejaVu Sans", CFontThickness::kMedium},
    };
    for (const Case& c : cases) {
        CTextStyle style = Style(c.font);
        EXPECT_EQ(CFontThickness::Measure(&style), c.expected) << std::string(c.font, c.font + 5);
    }
    VArovezuGlyph glyph;
    CTextStyle sans = Style(u"DejaVu Sans");
    glyph.FillInCurves(&sans, u'l');
    ASSERT_FALSE(glyph.curves.empty());
    SRECT b;
    CurveTightBounds(&glyph.curves[0], &b);
    EXPECT_GT(b.ymax - b.ymin + b.xmax - b.xmin, 0);
}

TEST_F(FontThicknessTest, ClassesAreKeptPerStyleDigest)
{
    CTextStyle a = Style(u"DejaVu Serif");
    const int first = CFontThickness::GetThickness(&a);
    const size_t known = CFontThickness::KnownCount();
    CTextStyle b = a;
    b.size = 960;
    b.color.all = 0xFFFF0000u;
    EXPECT_EQ(CFontThickness::GetThickness(&b), first);
    EXPECT_EQ(CFontThickness::KnownCount(), known) << "size and colour are not in the digest";
    CTextStyle c = a;
    c.italic = 1;
    CFontThickness::GetThickness(&c);
    EXPECT_EQ(CFontThickness::KnownCount(), known + 1);
}

} // namespace
