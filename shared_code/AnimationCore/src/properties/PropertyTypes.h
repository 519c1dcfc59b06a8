/*
 * Builds the concrete property classes by feeding a value type and a type name to three templates
 * that sit on the keyframed and constant base classes. The kinds differ through a few overrides:
 * LegalizeValue adjusts a value in place, InterpolateValue blends two keyframes, and
 * GetPropertyTypeString reports the name. The final classes at the end only fix template
 * arguments, apart from the keyframed boolean, which supplies its name itself.
 */
#pragma once
// The built-in property kinds and their type names. Keyframed numbers and booleans
// hold each keyframe's value until the next; colours and gradients interpolate;
// constants keep one value. Numeric kinds clamp to their optional bounds (the
// minimum first, then the maximum).

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/properties/ConstantProperty.h"
#include "AnimationCore/src/properties/KeyframedProperty.h"

namespace AnimationCore::Properties {

// Derives the collection and keyframe types from V, so the three arguments cannot disagree.
template <class V>
using KeyframedBase = KeyframedAnimationProperty<Keyframe::TypedKeyframeCollection<V>, Keyframe::TypedKeyframe<V>, V>;

// A keyframed number that holds its keyframe values and clamps to its bounds.
template <class V, const char16_t* TypeName>
class KeyframedNumberProperty : public KeyframedBase<V> {
public:
    void GetPropertyTypeString(UTF16String& out) const override { out = TypeName; }
    // The this-> is required: the bounds live in a base that depends on V, where plain names are
    // not looked up.
    void LegalizeValue(V& value) const override { ClampToBounds(value, this->m_min, this->m_max); }
};

// A keyframed colour or gradient: tweenable, interpolated between its neighbours.
template <class V, const char16_t* TypeName>
class KeyframedBlendProperty : public KeyframedBase<V> {
public:
    // CPropertyContainer assigns time maps only to keyframed properties that report being
    // tweenable.
    KeyframedBlendProperty() { this->m_tweenable = true; }
    void GetPropertyTypeString(UTF16String& out) const override { out = TypeName; }
    bool InterpolateValue(const Keyframe::TypedKeyframe<V>& before, const Keyframe::TypedKeyframe<V>& after,
                          const CRationalTime& time, V& out) const override
    {
        // Only a time strictly inside the interval is blended: between keyframes at 2 and 6, time
        // 3 passes, while 2 and 6 return false with out untouched. The test also rules out an
        // empty or reversed interval before the fraction is computed.
        if (!(before.GetTime() < time && time < after.GetTime()))
            return false;
        const double fraction = Utilities::CalculatePercentBetweenTimes(before.GetTime(), after.GetTime(), time);
        return out.GetInterpolatedValues(before.Value(), after.Value(), fraction);
    }
};

template <class V, const char16_t* TypeName, bool Clamped>
class ConstantKindProperty : public ConstantAnimationProperty<V> {
public:
    void GetPropertyTypeString(UTF16String& out) const override { out = TypeName; }
    void LegalizeValue(V& value) const override
    {
        // With Clamped false the branch is discarded at compile time, so a kind such as a gradient
        // needs no ClampToBounds that accepts it, and its values pass unchanged.
        if constexpr (Clamped)
            ClampToBounds(value, this->m_min, this->m_max);
    }
};

namespace TypeNames {
// Named arrays are needed because a string literal cannot itself be a template argument. Being
// inline, each array has one address across the program, so a kind built from it is the same type
// in every source file.
inline constexpr char16_t kKeyframedInt[] = u"Keyframed_Int";
inline constexpr char16_t kKeyframedUInt[] = u"Keyframed_UInt";
inline constexpr char16_t kKeyframedDouble[] = u"Keyframed_Double";
inline constexpr char16_t kKeyframedFloat[] = u"Keyframed_Float";
inline constexpr char16_t kKeyframedBool[] = u"Keyframed_Bool";
inline constexpr char16_t kKeyframedColor[] = u"Keyframed_Color";
inline constexpr char16_t kKeyframedGradient[] = u"Keyframed_Gradient";
inline constexpr char16_t kCubicBezier[] = u"Cubic_Bezier";
inline constexpr char16_t kConstantInt[] = u"Constant_Int";
inline constexpr char16_t kConstantUInt[] = u"Constant_UInt";
inline constexpr char16_t kConstantDouble[] = u"Constant_Double";
inline constexpr char16_t kConstantFloat[] = u"Constant_Float";
inline constexpr char16_t kConstantBool[] = u"Constant_Bool";
inline constexpr char16_t kConstantColor[] = u"Constant_Color";
inline constexpr char16_t kConstantGradient[] = u"Constant_Gradient";
} // namespace TypeNames

// Distinct classes, unlike aliases, can be forward-declared by name, as PropertyContainer.h does
// with BasicColorProperty and ConstantUIntProperty.
class KeyframedIntProperty final : public KeyframedNumberProperty<int, TypeNames::kKeyframedInt> {};
class KeyframedUIntProperty final : public KeyframedNumberProperty<unsigned int, TypeNames::kKeyframedUInt> {};
class KeyframedDoubleProperty final : public KeyframedNumberProperty<double, TypeNames::kKeyframedDouble> {};
class KeyframedFloatProperty final : public KeyframedNumberProperty<float, TypeNames::kKeyframedFloat> {};

// Sits directly on KeyframedBase, which avoids the clamping that KeyframedNumberProperty would
// add.
class KeyframedBoolProperty final : public KeyframedBase<bool> {
public:
    void GetPropertyTypeString(UTF16String& out) const override { out = TypeNames::kKeyframedBool; }
};

class BasicColorProperty final
    : public KeyframedBlendProperty<DataTypes::BasicRGBAColor, TypeNames::kKeyframedColor> {};
class BasicGradientProperty final
    : public KeyframedBlendProperty<DataTypes::BasicColorGradient, TypeNames::kKeyframedGradient> {};

class ConstantIntProperty final : public ConstantKindProperty<int, TypeNames::kConstantInt, true> {};
class ConstantUIntProperty final : public ConstantKindProperty<unsigned int, TypeNames::kConstantUInt, true> {};
class ConstantDoubleProperty final : public ConstantKindProperty<double, TypeNames::kConstantDouble, true> {};
class ConstantFloatProperty final : public ConstantKindProperty<float, TypeNames::kConstantFloat, true> {};
class ConstantBoolProperty final : public ConstantKindProperty<bool, TypeNames::kConstantBool, false> {};
class ConstantColorProperty final
    : public ConstantKindProperty<DataTypes::BasicRGBAColor, TypeNames::kConstantColor, false> {};
class ConstantColorGradientProperty final
    : public ConstantKindProperty<DataTypes::BasicColorGradient, TypeNames::kConstantGradient, false> {};

} // namespace AnimationCore::Properties
