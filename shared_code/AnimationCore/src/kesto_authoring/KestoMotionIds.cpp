/*
 * Holds constant tables that describe the parameters of each colour effect and filter kind, and
 * answers lookups in them. One parameter array per kind feeds two kind tables, whose rows tie a
 * container id to its array, the array's length and a group bit. A caller finds a kind by
 * container id, then passes that kind on to find one parameter by id; a miss at either step gives
 * null. The tables are constexpr data with static lifetime, so returned pointers stay valid and
 * are not to be freed. Default gradients are built on request instead.
 */
#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

namespace KestoMotion::Ids {

namespace {

using K = ParamKind;

// Rows are filled by position: id, kind, default, ranged, minimum, maximum, colour, gradient. This
// one starts at 100 and allows 0 to 100. Two swapped numbers would still compile.
constexpr ParamInfo kAlphaParams[] = {
    {u"Alpha_Amount", K::kCurve, 100, true, 0, 100, {}, 0},
};
constexpr ParamInfo kBrightnessParams[] = {
    {u"Brightness_Amount", K::kCurve, 0, true, -100, 100, {}, 0},
};
// A colour row is not ranged, so its 0 and 0 are no real limits; its default sits in the four
// colour bytes, here red with alpha 255.
constexpr ParamInfo kTintParams[] = {
    {u"Tint_Color", K::kColor, 0, false, 0, 0, {255, 0, 0, 255}, 0},
    {u"Tint_Amount", K::kCurve, 0, true, 0, 100, {}, 0},
};
constexpr ParamInfo kAdvancedParams[] = {
    {u"AdvClr_R_Pct", K::kCurve, 100, true, -100, 100, {}, 0},
    {u"AdvClr_R_Offset", K::kCurve, 0, true, -255, 255, {}, 0},
    {u"AdvClr_G_Pct", K::kCurve, 100, true, -100, 100, {}, 0},
    {u"AdvClr_G_Offset", K::kCurve, 0, true, -255, 255, {}, 0},
    {u"AdvClr_B_Pct", K::kCurve, 100, true, -100, 100, {}, 0},
    {u"AdvClr_B_Offset", K::kCurve, 0, true, -255, 255, {}, 0},
    {u"AdvClr_A_Pct", K::kCurve, 100, true, -100, 100, {}, 0},
    {u"AdvClr_A_Offset", K::kCurve, 0, true, -255, 255, {}, 0},
};

constexpr ParamInfo kDropShadowParams[] = {
    {u"DropShadow_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"DropShadow_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"DropShadow_Strength", K::kCurve, 100, true, 0, 25500, {}, 0},
    {u"DropShadow_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
    {u"DropShadow_Angle", K::kCurve, 45, true, 0, 360, {}, 0},
    {u"DropShadow_Distance", K::kCurve, 4, true, -255, 255, {}, 0},
    {u"DropShadow_Knockout", K::kBool, 0, false, 0, 0, {}, 0},
    {u"DropShadow_InnerShadow", K::kBool, 0, false, 0, 0, {}, 0},
    {u"DropShadow_HideObject", K::kBool, 0, false, 0, 0, {}, 0},
    {u"DropShadow_Color", K::kColor, 0, false, 0, 0, {0, 0, 0, 255}, 0},
};
constexpr ParamInfo kBlurParams[] = {
    {u"Blur_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Blur_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Blur_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
};
constexpr ParamInfo kGlowParams[] = {
    {u"Glow_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Glow_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Glow_Strength", K::kCurve, 100, true, 0, 25500, {}, 0},
    {u"Glow_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
    {u"Glow_Color", K::kColor, 0, false, 0, 0, {255, 0, 0, 255}, 0},
    {u"Glow_Knockout", K::kBool, 0, false, 0, 0, {}, 0},
    {u"Glow_InnerGlow", K::kBool, 0, false, 0, 0, {}, 0},
};
constexpr ParamInfo kBevelParams[] = {
    {u"Bevel_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Bevel_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"Bevel_Strength", K::kCurve, 100, true, 0, 25500, {}, 0},
    {u"Bevel_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
    {u"Bevel_ShadowColor", K::kColor, 0, false, 0, 0, {0, 0, 0, 255}, 0},
    {u"Bevel_HilightColor", K::kColor, 0, false, 0, 0, {255, 255, 255, 255}, 0},
    {u"Bevel_Angle", K::kCurve, 45, true, 0, 360, {}, 0},
    {u"Bevel_Distance", K::kCurve, 4, true, -255, 255, {}, 0},
    {u"Bevel_Knockout", K::kBool, 0, false, 0, 0, {}, 0},
    {u"Bevel_Type", K::kUInt, 0, true, 0, 2, {}, 0},
};
// The last column matters for the kGradient row: 0 here and 1 in the gradient bevel table, the two
// cases DefaultGradient tells apart.
constexpr ParamInfo kGradientGlowParams[] = {
    {u"GradientGlow_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"GradientGlow_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"GradientGlow_Strength", K::kCurve, 100, true, 0, 25500, {}, 0},
    {u"GradientGlow_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
    {u"GradientGlow_Angle", K::kCurve, 45, true, 0, 360, {}, 0},
    {u"GradientGlow_Distance", K::kCurve, 4, true, -255, 255, {}, 0},
    {u"GradientGlow_Knockout", K::kBool, 0, false, 0, 0, {}, 0},
    {u"GradientGlow_Type", K::kUInt, 1, true, 0, 2, {}, 0},
    {u"GradientGlow_Gradient", K::kGradient, 0, false, 0, 0, {}, 0},
};
constexpr ParamInfo kGradientBevelParams[] = {
    {u"GradientBevel_BlurX", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"GradientBevel_BlurY", K::kCurve, 4, true, 0, 255, {}, 0},
    {u"GradientBevel_Strength", K::kCurve, 100, true, 0, 25500, {}, 0},
    {u"GradientBevel_Quality", K::kUInt, 0, true, 1, 3, {}, 0},
    {u"GradientBevel_Angle", K::kCurve, 45, true, 0, 360, {}, 0},
    {u"GradientBevel_Distance", K::kCurve, 4, true, -255, 255, {}, 0},
    {u"GradientBevel_Knockout", K::kBool, 0, false, 0, 0, {}, 0},
    {u"GradientBevel_Type", K::kUInt, 0, true, 0, 2, {}, 0},
    {u"GradientBevel_Gradient", K::kGradient, 0, false, 0, 0, {}, 1},
};
constexpr ParamInfo kAdjustColorParams[] = {
    {u"AdjColor_Brightness", K::kCurve, 0, true, -100, 100, {}, 0},
    {u"AdjColor_Contrast", K::kCurve, 0, true, -100, 100, {}, 0},
    {u"AdjColor_Saturation", K::kCurve, 0, true, -100, 100, {}, 0},
    {u"AdjColor_Hue", K::kCurve, 0, true, -180, 180, {}, 0},
};

// Takes the array by reference, so N comes from its type and a plain pointer does not compile. A
// row added to a parameter table changes its count by itself; kDropShadowParams gives 10.
template <std::size_t N>
constexpr unsigned int CountOf(const ParamInfo (&)[N])
{
    return static_cast<unsigned int>(N);
}

// The array and the count in a row must come from the same table: FindParam uses the count as its
// loop bound, and a larger one would read past the end.
constexpr KindInfo kColorKinds[] = {
    {kAlphaXform, kAlphaParams, CountOf(kAlphaParams), kMotionGroupAlpha},
    {kBrightnessXform, kBrightnessParams, CountOf(kBrightnessParams), kMotionGroupBrightness},
    {kTintXform, kTintParams, CountOf(kTintParams), kMotionGroupTint},
    {kAdvancedXform, kAdvancedParams, CountOf(kAdvancedParams), kMotionGroupAdvancedColor},
};

constexpr KindInfo kFilterKinds[] = {
    {kDropShadowFilter, kDropShadowParams, CountOf(kDropShadowParams), kMotionGroupDropShadow},
    {kBlurFilter, kBlurParams, CountOf(kBlurParams), kMotionGroupBlur},
    {kGlowFilter, kGlowParams, CountOf(kGlowParams), kMotionGroupGlow},
    {kBevelFilter, kBevelParams, CountOf(kBevelParams), kMotionGroupBevel},
    {kGradientGlowFilter, kGradientGlowParams, CountOf(kGradientGlowParams), kMotionGroupGradientGlow},
    {kGradientBevelFilter, kGradientBevelParams, CountOf(kGradientBevelParams), kMotionGroupGradientBevel},
    {kAdjustColorFilter, kAdjustColorParams, CountOf(kAdjustColorParams), kMotionGroupAdjustColor},
};

// Compares characters, not addresses, because the id is a string view; the match is exact and
// case-sensitive.
template <std::size_t N>
const KindInfo* FindKind(const KindInfo (&kinds)[N], std::u16string_view id)
{
    for (const KindInfo& k : kinds)
        if (id == k.containerId)
            return &k;
    return nullptr;
}

} // namespace

// The pointer leads to the first row and count tells how many follow on from there, so callers
// need both to walk the table.
const KindInfo* ColorEffectKinds(unsigned int& count)
{
    count = static_cast<unsigned int>(std::size(kColorKinds));
    return kColorKinds;
}

const KindInfo* FilterKinds(unsigned int& count)
{
    count = static_cast<unsigned int>(std::size(kFilterKinds));
    return kFilterKinds;
}

// Looks through filters alone: "Glow_Filter" is found, while "Tint_ColorXform" gives null here and
// belongs to FindColorEffectKind.
const KindInfo* FindFilterKind(std::u16string_view containerId)
{
    return FindKind(kFilterKinds, containerId);
}

const KindInfo* FindColorEffectKind(std::u16string_view containerId)
{
    return FindKind(kColorKinds, containerId);
}

// Parameter ids carry the prefix of their kind, so "Blur_BlurX" is found in the blur kind but
// gives null in the glow kind.
const ParamInfo* FindParam(const KindInfo& kind, std::u16string_view id)
{
    for (unsigned int i = 0; i < kind.count; ++i)
        if (id == kind.params[i].id)
            return &kind.params[i];
    return nullptr;
}

// Any value of which other than 0 takes the second branch. For 0 the gradient runs from white with
// alpha 0 at position 0 to black with alpha 255 at 255; otherwise it has three stops, with red at
// alpha 0 in the middle at 128.
AnimationCore::DataTypes::BasicColorGradient DefaultGradient(int which)
{
    using AnimationCore::DataTypes::BasicRGBAColor;
    AnimationCore::DataTypes::BasicColorGradient g;
    BasicRGBAColor white, black, red;
    black.SetColor(0, 0, 0, 255);
    if (which == 0) {
        white.SetColor(255, 255, 255, 0);
        g.SetSimpleGradient(0, white, 255, black);
    } else {
        white.SetColor(255, 255, 255, 255);
        red.SetColor(255, 0, 0, 0);
        g.SetSimpleGradient(0, white, 128, red, 255, black);
    }
    return g;
}

} // namespace KestoMotion::Ids
