/*
 * Checks the color matrix that an adjust-color effect composes from its brightness, contrast,
 * saturation and hue, and then the effect itself. The first two tests go through FinalOf, which
 * sets the four values, forces the composition and hands back a copy of the matrix. The later ones
 * cover which sizes multiply, when a changed setting reaches the matrix, and what copies, blends
 * and neutral effects keep.
 */
#include "Geometry/AdjustColorEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "Geometry/tests/FilterTestSupport.h"
#include "playerengine/SurfaceFilters.h"

using namespace filtertest;

namespace {

struct Settings {
    float brightness, contrast, saturation, hue;
};

ColorMatrix FinalOf(Settings s)
{
    CAdjustColorEffect e;
    e.SetBrightness(s.brightness);
    e.SetContrast(s.contrast);
    e.SetSaturation(s.saturation);
    e.SetHue(s.hue);
    // The setters alone need not recompose the matrix, so it is forced before being read. The copy
    // is returned by value because the effect ends with this function.
    e.ForceUpdate();
    return *e.GetFinalMatrix();
}

} // namespace

TEST(ColorMatrix, AdjustColorSettings)
{
    struct Case {
        const char* what;
        Settings settings;
        float e00, e04, e11, e14, e01;
    };
    // Contrast with gain g adds the offset 63.5 * (1 - g): gain 2 gives -63.5, gain 11 gives -635.
    // Brightness is applied first and so is scaled too: 10 * 2 - 63.5 = -43.5. Saturation 100 has
    // factor 4: 0.3086 * (1 - 4) + 4 = 3.0742.
    const Case cases[] = {
        {"identity", {0, 0, 0, 0}, 1, 0, 1, 0, 0},
        {"brightness 50", {50, 0, 0, 0}, 1, 50, 1, 50, 0},
        {"contrast 50", {0, 50, 0, 0}, 2, -63.5f, 2, -63.5f, 0},
        {"contrast 100", {0, 100, 0, 0}, 11, -635, 11, -635, 0},
        {"contrast -100", {0, -100, 0, 0}, 0, 63.5f, 0, 63.5f, 0},
        {"contrast 50.9 uses entry 50", {0, 50.9f, 0, 0}, 2, -63.5f, 2, -63.5f, 0},
        // The table ends at 100: a larger contrast takes its last entry.
        {"contrast 250", {0, 250, 0, 0}, 11, -635, 11, -635, 0},
        {"saturation -100", {0, 0, -100, 0}, 0.3086f, 0, 0.6094f, 0, 0.6094f},
        {"saturation 100", {0, 0, 100, 0}, 3.0742f, 0, 0.6094f * -3 + 4, 0, 0.6094f * -3},
        {"brightness 10 then contrast 50", {10, 50, 0, 0}, 2, -43.5f, 2, -43.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ColorMatrix m = FinalOf(c.settings);
        EXPECT_NEAR(m.Get(0, 0), c.e00, 1e-4);
        EXPECT_NEAR(m.Get(0, 4), c.e04, 1e-4);
        EXPECT_NEAR(m.Get(1, 1), c.e11, 1e-4);
        EXPECT_NEAR(m.Get(1, 4), c.e14, 1e-4);
        EXPECT_NEAR(m.Get(0, 1), c.e01, 1e-4);
        EXPECT_EQ(m.Get(3, 3), 1.0f);
        EXPECT_EQ(m.Get(4, 4), 1.0f);
    }
}

TEST(ColorMatrix, HueKeepsRowSums)
{
    for (float hue : {30.0f, -90.0f, 180.0f}) {
        SCOPED_TRACE(hue);
        const ColorMatrix m = FinalOf({0, 0, 0, hue});
        // A row sum of 1 means that grey stays the same grey whatever the hue.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m.Get(r, 0) + m.Get(r, 1) + m.Get(r, 2), 1.0f, 1e-3);
        EXPECT_EQ(m.Get(3, 3), 1.0f);
    }
    const ColorMatrix none = FinalOf({0, 0, 0, 0});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(none.Get(r, c), r == c ? 1.0f : 0.0f);
}

TEST(ColorMatrix, MultiplySizes)
{
    ColorMatrix m;
    m.SetBrightnessMatrix(3);
    // The narrow matrix has four columns and five rows. Prepending would need five columns in it,
    // so that is refused and this matrix keeps its size and offset; appending fits and leaves four
    // columns.
    DynamicMatrix narrow(4, 5);
    narrow.LoadIdentity();
    EXPECT_FALSE(m.Multiply(&narrow, DynamicMatrix::kPrepend));
    EXPECT_EQ(m.GetColumns(), 5);
    EXPECT_EQ(m.Get(0, 4), 3.0f);
    EXPECT_TRUE(m.Multiply(&narrow, DynamicMatrix::kAppend));
    EXPECT_EQ(m.GetColumns(), 4);
    EXPECT_EQ(m.GetRows(), 5);
    EXPECT_FALSE(m.Multiply(nullptr, DynamicMatrix::kAppend));

    DynamicMatrix none(0, 5);
    EXPECT_FALSE(none.HasStorage());
    EXPECT_FALSE(none.Multiply(&narrow, DynamicMatrix::kAppend));
    // Four rows of five: 0 and 6 are on the diagonal, 4 is the first row's offset.
    float flat[20] = {};
    ColorMatrix().GetFlatArray(flat);
    EXPECT_EQ(flat[0], 1.0f);
    EXPECT_EQ(flat[6], 1.0f);
    EXPECT_EQ(flat[4], 0.0f);
}

TEST(AdjustColorEffect, RebuildsOnlyWhenAsked)
{
    CAdjustColorEffect e;
    e.SetProperty(6, 0, 25.0, false, Rgba(0, 0, 0, 0), CString());
    EXPECT_EQ(e.GetContrast(), 25.0f);
    // Drawn as last composed: still the identity.
    std::unique_ptr<SurfaceFilter> drawn(e.NewSurfaceFilterFromEffect());
    auto* matrix = dynamic_cast<ColorMatrixFilter*>(drawn.get());
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->matrix[0], 1.0f);
    EXPECT_TRUE(matrix->isIdentity);
    // Written: rebuilt first.
    const Bytes swf = SwfOf(e);
    // The four bytes after the first are the first matrix entry, and 00 00 80 3F is 1.0 in
    // little-endian order, which an identity would show.
    EXPECT_NE(ToHex(Bytes(swf.begin() + 1, swf.begin() + 5)), "00 00 80 3F");
    EXPECT_NE(e.GetFinalMatrix()->Get(0, 0), 1.0f);
}

TEST(AdjustColorEffect, CopiesBlendsAndNeutral)
{
    CAdjustColorEffect a;
    a.SetBrightness(20);
    a.SetContrast(10);
    CAdjustColorEffect b;
    b.SetBrightness(-20);
    b.SetHue(90);
    b.SetEnabled(false);
    // Halfway between 20 and -20 is 0, between 10 and 0 is 5, and between 0 and 90 is 45.
    std::unique_ptr<CGraphicEffect> mid(a.BlendGraphicEffect(&b, 0.5f));
    const CAdjustColorEffect* m = mid->GetCAdjustColorEffectPtr();
    EXPECT_EQ(m->GetBrightness(), 0.0f);
    EXPECT_EQ(m->GetContrast(), 5.0f);
    EXPECT_EQ(m->GetHue(), 45.0f);
    EXPECT_FALSE(m->IsEnabled());
    EXPECT_NE(m->GetFinalMatrix()->Get(0, 1), 0.0f);  // rebuilt with the hue

    std::unique_ptr<CGraphicEffect> copy(a.Clone());
    EXPECT_TRUE(copy->IsEffectEqual(&a));
    EXPECT_FALSE(copy->IsEffectEqual(&b));
    // Made from the disabled effect: the hue is cleared, the disabled state kept.
    std::unique_ptr<CGraphicEffect> neutral(b.CreateDummyGraphicEffect());
    EXPECT_EQ(neutral->GetCAdjustColorEffectPtr()->GetHue(), 0.0f);
    EXPECT_FALSE(neutral->IsEnabled());
    CBlurEffect blur;
    EXPECT_EQ(a.BlendGraphicEffect(&blur, 0.5f), nullptr);
}
