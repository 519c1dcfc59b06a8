// The filter vocabulary: the undo descriptors of the structural edits, the
// row names and tooltips, and the filter conversions the section relies on.
#include <gtest/gtest.h>

#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "History/TransactionDescriptor.h"
#include "TarvelPanels/FilterHelper.h"
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "mivrel/Collections.h"
#include "mivrel/String.h"

namespace {

using AnimationCore::Utilities::CRationalTime;

// Checks the tables and conversions behind the filter section without a panel, a view or a
// document. A descriptor is filled from a category, a kind of edit and a number whose meaning
// depends on that kind. The string maps lead from a property's id to a resource key, and from
// there to the text shown. The conversion test sends an effect into the animation core and back,
// where angles and strengths change their units or type on the way.
TEST(FilterHelperDescriptor, AddRemoveAndRemoveAll)
{
    TransactionDescriptor add;
    // When adding, the number is a place in the list of filters that can be added, and the
    // descriptor stores the script name found there: 5 gives the gradient bevel, 6 the colour
    // adjustment.
    FilterHelper::GetTransactionDescriptor(tarvel::kFiltersCategoryID, kFilterTransactionAdd, 5, add);
    EXPECT_EQ(add.GetEditType(), 364);
    CString name;
    ASSERT_EQ(add.GetArguments(1, &name), 1);
    EXPECT_EQ(name.Str(), u"gradientBevelFilter");

    TransactionDescriptor addAdjust;
    FilterHelper::GetTransactionDescriptor(tarvel::kFiltersCategoryID, kFilterTransactionAdd, 6, addAdjust);
    CString adjust;
    addAdjust.GetArguments(1, &adjust);
    EXPECT_EQ(adjust.Str(), u"adjustColorFilter");

    TransactionDescriptor remove;
    FilterHelper::GetTransactionDescriptor(tarvel::kFiltersCategoryID, kFilterTransactionRemove, 2, remove);
    EXPECT_EQ(remove.GetEditType(), 365);
    // When removing, the number is the filter's position and is stored as it is. Starting from -1
    // shows that the value was really written.
    int32_t index = -1;
    ASSERT_EQ(remove.GetArguments(1, &index), 1);
    EXPECT_EQ(index, 2);

    TransactionDescriptor all;
    FilterHelper::GetTransactionDescriptor(tarvel::kFiltersCategoryID, kFilterTransactionRemoveAll, 0, all);
    EXPECT_EQ(all.GetEditType(), 371);

    // Another category, or an unknown type, leaves the descriptor alone.
    TransactionDescriptor untouched(293);
    FilterHelper::GetTransactionDescriptor(0, kFilterTransactionAdd, 1, untouched);
    FilterHelper::GetTransactionDescriptor(tarvel::kFiltersCategoryID, static_cast<TRANSACTION_TYPE>(7), 1, untouched);
    // The descriptor was built with type 293, so a call that wrote to it despite the wrong
    // category or kind would show here.
    EXPECT_EQ(untouched.GetEditType(), 293);
    EXPECT_EQ(FilterHelper::ScriptNameKeyOfAddIndex(7), nullptr);
}

TEST(FilterStringMaps, SizesNamesAndTooltips)
{
    const tarvel::FilterStringMaps maps;
    // The sizes pin both tables, so a new entry needs its count changed here. "Filters" has a name
    // but no tooltip, as the first case below shows.
    EXPECT_EQ(maps.Names().size(), 60u);
    EXPECT_EQ(maps.Tooltips().size(), 59u);

    const struct {
        const char16_t* id;
        const char* nameKey;
        const char* tooltipKey; // null: none
    } cases[] = {
        {u"Filters", "$$$/IDS_ANIMCORE_FILTERS=Filters", nullptr},
        {u"Blur_BlurX", "$$$/IDS_ANIMCORE_BLUR_X=Blur X", "$$$/IDS_TT_EFFECT_BLURX=Blur in X direction"},
        {u"Glow_BlurX", "$$$/IDS_ANIMCORE_GLOW_BLUR_X=Blur X", "$$$/IDS_TT_EFFECT_BLURX=Blur in X direction"},
        {u"Glow_InnerGlow", "$$$/IDS_ANIMCORE_GLOW_INNERGLOW=Inner glow", "$$$/IDS_TT_EFFECT_INNER=Inner"},
        {u"AdjColor_Hue", "$$$/IDS_ANIMCORE_ADJUSTCOLOR_HUE=Hue", "$$$/IDS_TT_EFFECT_HUE=Filter hue"},
        {u"GradientBevel_Gradient", "$$$/IDS_ANIMCORE_GRADIENTBEVEL_GRADIENT=Gradient",
         "$$$/IDS_ANIMCORE_GRADIENTBEVEL_GRADIENT=Gradient"},
        {u"DropShadow_Color", "$$$/IDS_ANIMCORE_DROP_SHADOW_COLOR=Color", "$$$/IDS_TT_EFFECT_SHADOW=Shadow color"},
        {u"Bevel_HilightColor", "$$$/IDS_ANIMCORE_BEVEL_HILIGHTCOLOR=Highlight",
         "$$$/IDS_TT_EFFECT_HIGHLIGHT=Highlight color"},
        {u"DropShadow_Filter", "$$$/IDS_ANIMCORE_DROP_SHADOW=Drop Shadow", "$$$/IDS_ANIMCORE_DROP_SHADOW=Drop Shadow"},
    };
    for (const auto& c : cases) {
        // The count is asserted first because at() throws for a missing key, which would end the
        // whole test.
        ASSERT_EQ(maps.Names().count(c.id), 1u);
        EXPECT_STREQ(maps.Names().at(c.id), c.nameKey);
        if (c.tooltipKey)
            EXPECT_STREQ(maps.Tooltips().at(c.id), c.tooltipKey);
        else
            EXPECT_EQ(maps.Tooltips().count(c.id), 0u);
    }

    CString text = u"unchanged";
    EXPECT_TRUE(maps.AnimCoreIDToUIString(u"Blur_BlurX", text));
    // The shown text is the part of the key after the equals sign.
    EXPECT_EQ(text.Str(), u"Blur X");
    EXPECT_TRUE(maps.AnimCoreIDToUIString(u"Filters", text));
    EXPECT_EQ(text.Str(), u"Filters");
    // The text is set back so that the two failed lookups below can be seen to leave it untouched.
    text = u"unchanged";
    EXPECT_FALSE(maps.AnimCoreIDToTooltipString(u"Filters", text));
    EXPECT_FALSE(maps.AnimCoreIDToUIString(u"Motion_X", text));
    EXPECT_EQ(text.Str(), u"unchanged");
    EXPECT_TRUE(maps.AnimCoreIDToTooltipString(u"AdjColor_Hue", text));
    EXPECT_EQ(text.Str(), u"Filter hue");
}

TEST(FilterConversion, AngleStrengthAndColourRoundTrip)
{
    KestoMotion::CKestoAnimationCore motion;
    motion.InitializePropertyTree();
    const CRationalTime zero(0, motion.GetTimeScale());

    CDropShadowEffect shadow;
    // This is a quarter of pi in radians. The animation core keeps degrees, so it must come out as
    // exactly 45.
    shadow.SetAngle(0.7853982f);
    SRGB word;
    // The word holds alpha, red, green and blue from the top byte down: 0x80 is an alpha of 128
    // and 0xFF a red of 255.
    word.all = 0x80FF0000u;
    shadow.SetColor(word);
    unsigned index = 0;
    ASSERT_TRUE(motion.AddFilter(FilterHelper::GetAnimCoreIdFilterId(kDropShadowEffectID), index));
    ASSERT_TRUE(SetFilterPropertiesFromGraphicEffectHelper(&motion, index, zero, &shadow));

    double blurX, blurY, strength, angle, distance;
    AnimationCore::DataTypes::BasicRGBAColor colour{};
    bool knockout, inner, hide;
    unsigned quality;
    ASSERT_TRUE(motion.GetDropShadowFilterValues(index, zero, blurX, blurY, strength, angle, distance, colour,
                                                 knockout, inner, hide, quality));
    EXPECT_EQ(angle, 45.0);
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.green, 0);
    EXPECT_EQ(colour.alpha, 128);

    ASSERT_TRUE(motion.SetDropShadowFilterValues(index, zero, blurX, blurY, 99.9, angle, distance, colour, knockout,
                                                 inner, hide, quality));
    CDropShadowEffect back;
    ASSERT_TRUE(FilterHelper::GetGraphicEffectFromFilterPropsHelper(&motion, index, zero, &back));
    EXPECT_EQ(back.GetAngle(), 0.7853982f);
    // The effect keeps a whole number, and the fraction is cut off, not rounded: 99.9 becomes 99.
    EXPECT_EQ(back.GetStrength(), 99);
    EXPECT_EQ(back.GetColor().all, 0x80FF0000u);

    CObList list;
    ASSERT_TRUE(FilterHelper::GetFilterListFromAnimationCoreHelper(zero, &motion, list));
    EXPECT_EQ(list.GetCount(), 1);
    // The same call on a list that already holds filters answers false and adds nothing, so a
    // caller starts with an empty list.
    EXPECT_FALSE(FilterHelper::GetFilterListFromAnimationCoreHelper(zero, &motion, list));
    EXPECT_EQ(list.GetCount(), 1);
    // The list holds plain pointers and the effects belong to the caller, who deletes them.
    for (POSITION p = list.GetHeadPosition(); p;)
        delete static_cast<CGraphicEffect*>(list.GetNext(p));
}

} // namespace
