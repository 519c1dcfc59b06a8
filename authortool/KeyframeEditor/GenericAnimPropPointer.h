// A property of the motion model seen through the number of its concrete
// class (0 for none or for a class outside the fifteen below) and a pointer
// of that class, so that code handling any property branches once on the
// number. The pointers come as a mutable set or a read-only set, by the
// pointer the property was given as; the other set stays null.
#pragma once

#include <cstdint>
#include <type_traits>

namespace AnimationCore::Properties {
class AnimationPropertyBase;
class CubicBezierProperty;
class ConstantDoubleProperty;
class KeyframedDoubleProperty;
class ConstantFloatProperty;
class KeyframedFloatProperty;
class ConstantIntProperty;
class KeyframedIntProperty;
class ConstantUIntProperty;
class KeyframedUIntProperty;
class ConstantBoolProperty;
class KeyframedBoolProperty;
class BasicColorProperty;
class ConstantColorProperty;
class BasicGradientProperty;
class ConstantColorGradientProperty;
} // namespace AnimationCore::Properties

class GenericAnimPropPointer {
public:
    enum Kind : int32_t {
        kNone = 0,
        kCubicBezier = 1,
        kConstantDouble = 2,
        kKeyframedDouble = 3,
        kConstantFloat = 4,
        kKeyframedFloat = 5,
        kConstantInt = 6,
        kKeyframedInt = 7,
        kConstantUInt = 8,
        kKeyframedUInt = 9,
        kConstantBool = 10,
        kKeyframedBool = 11,
        kBasicColor = 12,
        kConstantColor = 13,
        kBasicGradient = 14,
        kConstantColorGradient = 15,
    };

    // The property, then one pointer per class in kind order; at most one
    // of the fifteen is set.
    template <bool Const>
    struct Set {
        template <class T>
        using P = std::conditional_t<Const, const T*, T*>;
        P<AnimationCore::Properties::AnimationPropertyBase> base = nullptr;
        P<AnimationCore::Properties::CubicBezierProperty> cubicBezier = nullptr;
        P<AnimationCore::Properties::ConstantDoubleProperty> constantDouble = nullptr;
        P<AnimationCore::Properties::KeyframedDoubleProperty> keyframedDouble = nullptr;
        P<AnimationCore::Properties::ConstantFloatProperty> constantFloat = nullptr;
        P<AnimationCore::Properties::KeyframedFloatProperty> keyframedFloat = nullptr;
        P<AnimationCore::Properties::ConstantIntProperty> constantInt = nullptr;
        P<AnimationCore::Properties::KeyframedIntProperty> keyframedInt = nullptr;
        P<AnimationCore::Properties::ConstantUIntProperty> constantUInt = nullptr;
        P<AnimationCore::Properties::KeyframedUIntProperty> keyframedUInt = nullptr;
        P<AnimationCore::Properties::ConstantBoolProperty> constantBool = nullptr;
        P<AnimationCore::Properties::KeyframedBoolProperty> keyframedBool = nullptr;
        P<AnimationCore::Properties::BasicColorProperty> basicColor = nullptr;
        P<AnimationCore::Properties::ConstantColorProperty> constantColor = nullptr;
        P<AnimationCore::Properties::BasicGradientProperty> basicGradient = nullptr;
        P<AnimationCore::Properties::ConstantColorGradientProperty> constantColorGradient = nullptr;
    };

    GenericAnimPropPointer() = default;

    // Both forget what was set before; a null property leaves kind 0 and
    // every pointer null.
    void SetFromBasePointer(AnimationCore::Properties::AnimationPropertyBase* property);
    void SetFromBasePointer(const AnimationCore::Properties::AnimationPropertyBase* property);

    int32_t kind = kNone;
    Set<false> mutableSet;
    Set<true> readOnlySet;
};
