// The number and the pointer of a motion property's class: each of the
// fifteen classes through both overloads, a class outside them, null, and a
// second setting forgetting the first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "KeyframeEditor/GenericAnimPropPointer.h"

namespace {

namespace P = AnimationCore::Properties;

template <bool Const>
const void* const* Pointers(const GenericAnimPropPointer::Set<Const>& set)
{
    static_assert(sizeof(set) == 16 * sizeof(void*));
    return reinterpret_cast<const void* const*>(&set);
}

// How many of the 16 pointers of a set are not null.
template <bool Const>
int Count(const GenericAnimPropPointer::Set<Const>& set)
{
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += Pointers(set)[i] != nullptr;
    return n;
}

// A property class the table does not name (the common base of one).
using OtherProperty = P::KeyframedNumberProperty<int, P::TypeNames::kKeyframedInt>;

struct Case {
    int kind;
    std::function<std::unique_ptr<P::AnimationPropertyBase>()> make;
};

template <class T>
Case Of(int kind)
{
    return {kind, [] { return std::unique_ptr<P::AnimationPropertyBase>(new T); }};
}

const Case kCases[] = {
    Of<P::CubicBezierProperty>(1),    Of<P::ConstantDoubleProperty>(2),   Of<P::KeyframedDoubleProperty>(3),
    Of<P::ConstantFloatProperty>(4),  Of<P::KeyframedFloatProperty>(5),   Of<P::ConstantIntProperty>(6),
    Of<P::KeyframedIntProperty>(7),   Of<P::ConstantUIntProperty>(8),     Of<P::KeyframedUIntProperty>(9),
    Of<P::ConstantBoolProperty>(10),  Of<P::KeyframedBoolProperty>(11),   Of<P::BasicColorProperty>(12),
    Of<P::ConstantColorProperty>(13), Of<P::BasicGradientProperty>(14),   Of<P::ConstantColorGradientProperty>(15),
    Of<OtherProperty>(0),
};

TEST(GenericAnimPropPointer, EachClassGetsItsNumberAndOnePointerOfItsOwnSet)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        const auto property = c.make();
        // The pointer of kind k is the (k)th after the base pointer.
        const int expected = c.kind == 0 ? 1 : 2;

        GenericAnimPropPointer p;
        p.SetFromBasePointer(property.get());
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.mutableSet.base, property.get());
        EXPECT_EQ(Count(p.mutableSet), expected);
        if (c.kind)
            EXPECT_EQ(Pointers(p.mutableSet)[c.kind], static_cast<const void*>(property.get()));
        EXPECT_EQ(Count(p.readOnlySet), 0);

        // Read-only after mutable: the mutable set is cleared.
        p.SetFromBasePointer(static_cast<const P::AnimationPropertyBase*>(property.get()));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.readOnlySet.base, property.get());
        EXPECT_EQ(Count(p.readOnlySet), expected);
        if (c.kind)
            EXPECT_EQ(Pointers(p.readOnlySet)[c.kind], static_cast<const void*>(property.get()));
        EXPECT_EQ(Count(p.mutableSet), 0);

        // And mutable after read-only clears the read-only set.
        p.SetFromBasePointer(property.get());
        EXPECT_EQ(Count(p.readOnlySet), 0);
        EXPECT_EQ(Count(p.mutableSet), expected);
    }
}

TEST(GenericAnimPropPointer, NullForgetsAnEarlierProperty)
{
    P::KeyframedBoolProperty property;
    GenericAnimPropPointer p;
    p.SetFromBasePointer(static_cast<const P::AnimationPropertyBase*>(&property));
    ASSERT_EQ(p.kind, GenericAnimPropPointer::kKeyframedBool);
    EXPECT_EQ(p.readOnlySet.keyframedBool, &property);

    p.SetFromBasePointer(static_cast<P::AnimationPropertyBase*>(nullptr));
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(Count(p.mutableSet) + Count(p.readOnlySet), 0);

    p.SetFromBasePointer(&property);
    p.SetFromBasePointer(static_cast<const P::AnimationPropertyBase*>(nullptr));
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(Count(p.mutableSet) + Count(p.readOnlySet), 0);
}

} // namespace
