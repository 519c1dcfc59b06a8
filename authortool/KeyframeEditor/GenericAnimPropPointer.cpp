/*
 * Sorts a motion property by its run-time class and records the class number together with a typed
 * pointer. Both setters first reset the whole object and then run the same template, on the
 * mutable or the read-only set according to the argument's constness.
 */
#include "KeyframeEditor/GenericAnimPropPointer.h"

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"

namespace {

namespace P = AnimationCore::Properties;

// Down-casts the property to every class and answers the number of the one
// it is.
template <class S, class Base>
int32_t Fill(S& set, Base* property)
{
    // The base pointer is set even when no class matches, so kind 0 with a base that is not null
    // means a property outside the fifteen.
    set.base = property;
    int32_t kind = GenericAnimPropPointer::kNone;
    const auto cast = [&](auto& slot, int32_t number) {
        using Target = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        // The slot's declared type supplies the cast's target, const included. A failed cast
        // writes null and leaves the number alone.
        slot = dynamic_cast<Target*>(property);
        if (slot)
            kind = number;
    };
    // Every cast is tried. If one listed class derived from another, both slots would be set and
    // the later number would win.
    cast(set.cubicBezier, GenericAnimPropPointer::kCubicBezier);
    cast(set.constantDouble, GenericAnimPropPointer::kConstantDouble);
    cast(set.keyframedDouble, GenericAnimPropPointer::kKeyframedDouble);
    cast(set.constantFloat, GenericAnimPropPointer::kConstantFloat);
    cast(set.keyframedFloat, GenericAnimPropPointer::kKeyframedFloat);
    cast(set.constantInt, GenericAnimPropPointer::kConstantInt);
    cast(set.keyframedInt, GenericAnimPropPointer::kKeyframedInt);
    cast(set.constantUInt, GenericAnimPropPointer::kConstantUInt);
    cast(set.keyframedUInt, GenericAnimPropPointer::kKeyframedUInt);
    cast(set.constantBool, GenericAnimPropPointer::kConstantBool);
    cast(set.keyframedBool, GenericAnimPropPointer::kKeyframedBool);
    cast(set.basicColor, GenericAnimPropPointer::kBasicColor);
    cast(set.constantColor, GenericAnimPropPointer::kConstantColor);
    cast(set.basicGradient, GenericAnimPropPointer::kBasicGradient);
    cast(set.constantColorGradient, GenericAnimPropPointer::kConstantColorGradient);
    return kind;
}

} // namespace

void GenericAnimPropPointer::SetFromBasePointer(P::AnimationPropertyBase* property)
{
    *this = GenericAnimPropPointer();
    if (property)
        kind = Fill(mutableSet, property);
}

void GenericAnimPropPointer::SetFromBasePointer(const P::AnimationPropertyBase* property)
{
    *this = GenericAnimPropPointer();
    if (property)
        kind = Fill(readOnlySet, property);
}
