#pragma once
// Container and property ids of the application's motion, and the tables of its
// colour effect and filter kinds (parameters, defaults and valid ranges).

#include "AnimationCore/src/datatypes/ColorTypes.h"

#include <cstdint>
#include <string_view>

namespace KestoMotion::Ids {

inline constexpr char16_t kBasicMotion[] = u"Basic_Motion";
inline constexpr char16_t kTransformation[] = u"Transformation";
inline constexpr char16_t kColors[] = u"Colors";
inline constexpr char16_t kFilters[] = u"Filters";

inline constexpr char16_t kMotionX[] = u"Motion_X";
inline constexpr char16_t kMotionY[] = u"Motion_Y";
inline constexpr char16_t kMotionZ[] = u"Motion_Z";
inline constexpr char16_t kRotationX[] = u"Rotation_X";
inline constexpr char16_t kRotationY[] = u"Rotation_Y";
inline constexpr char16_t kRotationZ[] = u"Rotation_Z";
inline constexpr char16_t kSkewX[] = u"Skew_X";
inline constexpr char16_t kSkewY[] = u"Skew_Y";
inline constexpr char16_t kScaleX[] = u"Scale_X";
inline constexpr char16_t kScaleY[] = u"Scale_Y";

inline constexpr char16_t kAlphaXform[] = u"Alpha_ColorXform";
inline constexpr char16_t kBrightnessXform[] = u"Brightness_ColorXform";
inline constexpr char16_t kTintXform[] = u"Tint_ColorXform";
inline constexpr char16_t kAdvancedXform[] = u"Advanced_ColorXform";

inline constexpr char16_t kDropShadowFilter[] = u"DropShadow_Filter";
inline constexpr char16_t kBlurFilter[] = u"Blur_Filter";
inline constexpr char16_t kGlowFilter[] = u"Glow_Filter";
inline constexpr char16_t kBevelFilter[] = u"Bevel_Filter";
inline constexpr char16_t kGradientGlowFilter[] = u"GradientGlow_Filter";
inline constexpr char16_t kGradientBevelFilter[] = u"GradientBevel_Filter";
inline constexpr char16_t kAdjustColorFilter[] = u"AdjustColor_Filter";

// The kinds of parameter a colour effect or filter holds.
enum class ParamKind { kCurve, kColor, kGradient, kBool, kUInt };

struct ParamInfo {
    const char16_t* id;
    ParamKind kind;
    double defaultValue;     // curve default, or the unsigned default
    bool ranged;
    double minimum;
    double maximum;
    std::uint8_t color[4];   // colour default (red, green, blue, alpha)
    int gradient;            // gradient default: 0 glow, 1 bevel
};

// One colour effect or filter kind: its container id, its parameters in container
// order and the group bit that selects it.
struct KindInfo {
    const char16_t* containerId;
    const ParamInfo* params;
    unsigned int count;
    std::uint32_t groupBit;
};

const KindInfo* ColorEffectKinds(unsigned int& count);
const KindInfo* FilterKinds(unsigned int& count);
const KindInfo* FindFilterKind(std::u16string_view containerId);
const KindInfo* FindColorEffectKind(std::u16string_view containerId);
const ParamInfo* FindParam(const KindInfo& kind, std::u16string_view id);
AnimationCore::DataTypes::BasicColorGradient DefaultGradient(int which);

} // namespace KestoMotion::Ids
