/*
 * Tests the gradient glow and bevel filters: stop access, blending, copying, and the limit of 15
 * stops. Blends are worked out stop by stop, with the shorter gradient lending its last stop where
 * it has run out. The limit is tested on both ways in, a serialized record, which is refused, and
 * a motion-model gradient, which is cut.
 */
#include "Geometry/GradientEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "Geometry/tests/FilterTestSupport.h"
#include "mivrel/Exceptions.h"

using namespace filtertest;

TEST(GradientEffect, StopsAndQueries)
{
    CGradientGlowEffect glow;
    EXPECT_EQ(glow.GetStopCount(), 2);
    // A new glow has two stops, at 0 and 255; asking for a position past the count answers -1.
    EXPECT_EQ(glow.GetPosition(1), 255);
    EXPECT_EQ(glow.GetPosition(2), -1);
    EXPECT_EQ(glow.GetGradientColor(2).all, 0x00010101u);
    glow.SetPositionColor(2, 9, Rgba(1, 1, 1, 1));  // past the count: ignored
    EXPECT_EQ(glow.GetPosition(2), -1);
    EXPECT_FALSE(glow.GetDoBevel());
    EXPECT_TRUE(CGradientBevelEffect().GetDoBevel());
    EXPECT_EQ(CGradientBevelEffect().GetTypeIndex(), 0);
    glow.SetFromTypeIndex(7);
    // The type index is held to its top value, so 7 becomes 2.
    EXPECT_EQ(glow.GetTypeIndex(), 2);

    CString alphas, colors, ratios;
    EXPECT_EQ(CGradientGlowEffect().GetColorsAsStrings(alphas, colors, ratios), 2);
    EXPECT_EQ(alphas, CString("[0.00, 1.00]"));
    EXPECT_EQ(colors, CString("[0xffffff, 0x000000]"));
    EXPECT_EQ(ratios, CString("[0, 255]"));
    // With no stops the lists are still written, as empty brackets.
    glow.SetStopCount(0);
    glow.GetColorsAsStrings(alphas, colors, ratios);
    EXPECT_EQ(ratios, CString("[]"));
}

TEST(GradientEffect, BlendingGradientsOfDifferentLengths)
{
    CGradientGlowEffect two;
    CGradientBevelEffect threeAsBevel;
    EXPECT_EQ(two.BlendGraphicEffect(&threeAsBevel, 0.5f), nullptr);  // another kind

    CGradientGlowEffect three;
    three.SetStopCount(3);
    three.SetPositionColor(0, 0, Rgba(0, 0, 0, 0));
    three.SetPositionColor(1, 100, Rgba(100, 100, 100, 100));
    three.SetPositionColor(2, 201, Rgba(200, 0, 0, 255));
    two.SetGradientIndex(4);
    // The caller owns the filter that a blend returns. Settings that are not blended, such as the
    // gradient index 4, come from the filter the call is made on.
    std::unique_ptr<CGraphicEffect> mixed(two.BlendGraphicEffect(&three, 0.5f));
    const CGradientGlowEffect* m = mixed->GetCGradientGlowEffectPtr();
    ASSERT_EQ(m->GetStopCount(), 3);
    EXPECT_EQ(m->GetGradientIndex(), 4);
    // The third stop blends the two-stop gradient's last stop (255, black)
    // with the other's third.
    EXPECT_EQ(m->GetPosition(2), 228);
    // Red is halfway between 0 and 200. The position above is (255 + 201) / 2 = 228.
    EXPECT_EQ(m->GetGradientColor(2).rgb.red, 100);
    EXPECT_EQ(m->GetGradientColor(2).rgb.alpha, 255);
    // (255 + 100) / 2 is 177.5, and the fraction is dropped.
    EXPECT_EQ(m->GetPosition(1), 177);

    CGradientGlowEffect empty;
    empty.SetStopCount(0);
    std::unique_ptr<CGraphicEffect> fromEmpty(empty.BlendGraphicEffect(&three, 0.25f));
    const CGradientGlowEffect* f = fromEmpty->GetCGradientGlowEffectPtr();
    EXPECT_EQ(f->GetStopCount(), 3);
    // An empty gradient has no last stop to lend, so the other's stops are taken unblended: 201,
    // not a quarter of it.
    EXPECT_EQ(f->GetPosition(2), 201);

    std::unique_ptr<CGraphicEffect> neutral(three.CreateDummyGraphicEffect());
    // The neutral filter keeps the stop count of its source but has no blur.
    EXPECT_EQ(neutral->GetCGradientGlowEffectPtr()->GetStopCount(), 3);
    EXPECT_EQ(neutral->GetCGradientGlowEffectPtr()->GetBlurX(), 0.0f);
    std::unique_ptr<CGraphicEffect> copy(three.Clone());
    EXPECT_TRUE(copy->IsEffectEqual(&three));
    copy->GetCGradientGlowEffectPtr()->SetGradientIndex(9);  // not compared
    EXPECT_TRUE(copy->IsEffectEqual(&three));
}

TEST(GradientEffect, StopCountsBeyondTheArrays)
{
    // A record claiming 16 stops is refused rather than overrunning the
    // 15-stop arrays.
    CGradientGlowEffect glow;
    Bytes record = Store([&](CArchive& ar) { glow.Serialize(ar); });
    // The count follows the schema byte and the 46-byte drop shadow record.
    ASSERT_EQ(record[47], 2);
    record[47] = 16;
    CGradientGlowEffect read;
    EXPECT_THROW(Load(record, [&](CArchive& ar) { read.Serialize(ar); }), CArchiveException);
    // The refused load leaves the reader with the two stops it had.
    EXPECT_EQ(read.GetStopCount(), 2);
    // All four bytes of the count are set, which is -1 if read as signed and a huge number if
    // unsigned; either must be refused.
    record[47] = 0xFF;
    record[48] = 0xFF;
    record[49] = 0xFF;
    record[50] = 0xFF;
    EXPECT_THROW(Load(record, [&](CArchive& ar) { read.Serialize(ar); }), CArchiveException);

    // The motion model's gradients are cut to 15 stops.
    AnimationCore::DataTypes::BasicColorGradient gradient;
    // Twenty stops at 0, 10, 20 and so on: after the cut the last one kept is index 14, at 140.
    gradient.SetCount(20);
    for (unsigned i = 0; i < 20; ++i)
        gradient.indexes[i] = static_cast<int>(i * 10);
    glow.SetGradientFromAnimCoreGradient(gradient);
    EXPECT_EQ(glow.GetStopCount(), 15);
    EXPECT_EQ(glow.GetPosition(14), 140);
    AnimationCore::DataTypes::BasicColorGradient back;
    // The way back gives the 15 kept stops, not the 20 first passed in.
    glow.GetGradientAsAnimCoreGradient(back);
    EXPECT_EQ(back.GetCount(), 15u);
    EXPECT_EQ(back.indexes[14], 140);
}
