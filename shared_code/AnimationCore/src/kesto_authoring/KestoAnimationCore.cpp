// The application's motion: construction, the property factory, the property tree
// with its ranges, the cached property look-ups and the resets.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <string_view>

namespace KestoMotion {

using namespace AnimationCore;
using namespace AnimationCore::Properties;

namespace {

// Selects the property class that AllocateProperty creates for an id. A new kind needs a case in
// the switch there as well as its entries in the table.
enum class FactoryKind { kCurve, kColor, kGradient, kBool, kUInt };

struct FactoryEntry {
    const char16_t* id;
    FactoryKind kind;
};

// The 74 property ids of the application's motion and the kind each one gets.
constexpr FactoryEntry kFactoryTable[] = {
    {u"Motion_X", FactoryKind::kCurve},
    {u"Motion_Y", FactoryKind::kCurve},
    {u"Motion_Z", FactoryKind::kCurve},
    {u"Rotation_X", FactoryKind::kCurve},
    {u"Rotation_Y", FactoryKind::kCurve},
    {u"Rotation_Z", FactoryKind::kCurve},
    {u"Skew_X", FactoryKind::kCurve},
    {u"Skew_Y", FactoryKind::kCurve},
    {u"Scale_X", FactoryKind::kCurve},
    {u"Scale_Y", FactoryKind::kCurve},
    {u"Alpha_Amount", FactoryKind::kCurve},
    {u"Brightness_Amount", FactoryKind::kCurve},
    {u"Tint_Amount", FactoryKind::kCurve},
    {u"AdvClr_R_Pct", FactoryKind::kCurve},
    {u"AdvClr_R_Offset", FactoryKind::kCurve},
    {u"AdvClr_G_Pct", FactoryKind::kCurve},
    {u"AdvClr_G_Offset", FactoryKind::kCurve},
    {u"AdvClr_B_Pct", FactoryKind::kCurve},
    {u"AdvClr_B_Offset", FactoryKind::kCurve},
    {u"AdvClr_A_Pct", FactoryKind::kCurve},
    {u"AdvClr_A_Offset", FactoryKind::kCurve},
    {u"Tint_Color", FactoryKind::kColor},
    {u"DropShadow_BlurX", FactoryKind::kCurve},
    {u"DropShadow_BlurY", FactoryKind::kCurve},
    {u"DropShadow_Strength", FactoryKind::kCurve},
    {u"DropShadow_Angle", FactoryKind::kCurve},
    {u"DropShadow_Distance", FactoryKind::kCurve},
    {u"DropShadow_Color", FactoryKind::kColor},
    {u"DropShadow_Knockout", FactoryKind::kBool},
    {u"DropShadow_InnerShadow", FactoryKind::kBool},
    {u"DropShadow_HideObject", FactoryKind::kBool},
    {u"DropShadow_Quality", FactoryKind::kUInt},
    {u"Blur_BlurX", FactoryKind::kCurve},
    {u"Blur_BlurY", FactoryKind::kCurve},
    {u"Blur_Quality", FactoryKind::kUInt},
    {u"Glow_BlurX", FactoryKind::kCurve},
    {u"Glow_BlurY", FactoryKind::kCurve},
    {u"Glow_Strength", FactoryKind::kCurve},
    {u"Glow_Color", FactoryKind::kColor},
    {u"Glow_Knockout", FactoryKind::kBool},
    {u"Glow_InnerGlow", FactoryKind::kBool},
    {u"Glow_Quality", FactoryKind::kUInt},
    {u"Bevel_BlurX", FactoryKind::kCurve},
    {u"Bevel_BlurY", FactoryKind::kCurve},
    {u"Bevel_Strength", FactoryKind::kCurve},
    {u"Bevel_Angle", FactoryKind::kCurve},
    {u"Bevel_Distance", FactoryKind::kCurve},
    {u"Bevel_ShadowColor", FactoryKind::kColor},
    {u"Bevel_HilightColor", FactoryKind::kColor},
    {u"Bevel_Knockout", FactoryKind::kBool},
    {u"Bevel_Quality", FactoryKind::kUInt},
    {u"Bevel_Type", FactoryKind::kUInt},
    {u"GradientGlow_BlurX", FactoryKind::kCurve},
    {u"GradientGlow_BlurY", FactoryKind::kCurve},
    {u"GradientGlow_Strength", FactoryKind::kCurve},
    {u"GradientGlow_Angle", FactoryKind::kCurve},
    {u"GradientGlow_Distance", FactoryKind::kCurve},
    {u"GradientGlow_Gradient", FactoryKind::kGradient},
    {u"GradientGlow_Knockout", FactoryKind::kBool},
    {u"GradientGlow_Quality", FactoryKind::kUInt},
    {u"GradientGlow_Type", FactoryKind::kUInt},
    {u"GradientBevel_BlurX", FactoryKind::kCurve},
    {u"GradientBevel_BlurY", FactoryKind::kCurve},
    {u"GradientBevel_Strength", FactoryKind::kCurve},
    {u"GradientBevel_Angle", FactoryKind::kCurve},
    {u"GradientBevel_Distance", FactoryKind::kCurve},
    {u"GradientBevel_Gradient", FactoryKind::kGradient},
    {u"GradientBevel_Knockout", FactoryKind::kBool},
    {u"GradientBevel_Quality", FactoryKind::kUInt},
    {u"GradientBevel_Type", FactoryKind::kUInt},
    {u"AdjColor_Brightness", FactoryKind::kCurve},
    {u"AdjColor_Contrast", FactoryKind::kCurve},
    {u"AdjColor_Saturation", FactoryKind::kCurve},
    {u"AdjColor_Hue", FactoryKind::kCurve},
};
// Stops the build when an entry is added or dropped without updating the count, so a change to the
// set of ids has to be deliberate.
static_assert(std::size(kFactoryTable) == 74);

struct CacheEntry {
    const char16_t* container;
    const char16_t* property;
};

// CachedLookup indexes this table with a CacheSlot, so the rows must stay in the order of the slot
// numbers. A row out of place would make a getter return another property, for example Y where X
// was asked for.
constexpr CacheEntry kCacheIds[] = {
    {Ids::kBasicMotion, Ids::kMotionX},    {Ids::kBasicMotion, Ids::kMotionY},
    {Ids::kBasicMotion, Ids::kMotionZ},    {Ids::kBasicMotion, Ids::kRotationX},
    {Ids::kBasicMotion, Ids::kRotationY},  {Ids::kBasicMotion, Ids::kRotationZ},
    {Ids::kTransformation, Ids::kSkewX},   {Ids::kTransformation, Ids::kSkewY},
    {Ids::kTransformation, Ids::kScaleX},  {Ids::kTransformation, Ids::kScaleY},
};

} // namespace

std::unique_ptr<AnimationPropertyBase> CKestoPropertyFactory::AllocateProperty(const UTF16String& id)
{
    // A linear search in which the first matching entry decides. Each call makes a new object that
    // the caller owns.
    for (const FactoryEntry& entry : kFactoryTable) {
        if (id != entry.id)
            continue;
        switch (entry.kind) {
        case FactoryKind::kCurve:
            return std::make_unique<CubicBezierProperty>();
        case FactoryKind::kColor:
            return std::make_unique<BasicColorProperty>();
        case FactoryKind::kGradient:
            return std::make_unique<BasicGradientProperty>();
        case FactoryKind::kBool:
            return std::make_unique<ConstantBoolProperty>();
        case FactoryKind::kUInt:
            return std::make_unique<ConstantUIntProperty>();
        }
    }
    // An id that is not in the table creates nothing, so callers must be ready for null.
    return nullptr;
}

// ---------------------------------------------------------------- life

CKestoAnimationCore::CKestoAnimationCore() : m_factory(std::make_unique<CKestoPropertyFactory>())
{
    // The base class keeps only a raw pointer, in a private member that is also called m_factory.
    // The object itself belongs to this class, so it has to exist before it is registered here.
    SetPropertyFactory(m_factory.get());
    m_path.SetAnimationCore(this);
    m_languageId = u"en_US";
}

CKestoAnimationCore::~CKestoAnimationCore()
{
    // The tree lives in the base class and is still intact at this point. The cache and the path
    // hold plain pointers into it, so they are emptied before the base destroys the properties.
    ClearPropertyCache();
    m_path.SetXProperty(nullptr);
    m_path.SetYProperty(nullptr);
    m_path.SetZProperty(nullptr);
    // The base removes the tree after this body; nothing there asks the factory.
    m_factory.reset();
}

// True means the time scale really changed. False covers both a rate that is not positive and a
// rate that maps to the scale already in use, so it does not by itself signal an error.
bool CKestoAnimationCore::SetFrameRate(double rate)
{
    if (Utilities::FloatingPointSign(rate) <= 0)
        return false;
    const std::uint64_t scale = Utilities::GetTimeScaleForFrameRate(rate);
    if (scale == GetTimeScale())
        return false;
    SetTimeScale(scale);
    return true;
}

// ---------------------------------------------------------------- look-ups

CubicBezierProperty* CKestoAnimationCore::GetBezierPropertyHelper(const UTF16String& containerId,
                                                                  const UTF16String& propertyId) const
{
    // Joins the two ids with a backslash into the path that GetProperty expects. The cast gives
    // null both for a path that finds nothing and for a property that is not a numeric curve, so
    // callers cannot tell these cases apart.
    if (containerId.empty() || propertyId.empty())
        return nullptr;
    UTF16String path = containerId;
    path += u'\\';
    path += propertyId;
    return dynamic_cast<CubicBezierProperty*>(GetProperty(path));
}

// Only successful look-ups are remembered. A null slot is searched again on every call, so a
// property added later is found without clearing the cache. A filled slot is returned without
// asking the tree again, so the cache must be cleared before a cached property goes away.
CubicBezierProperty* CKestoAnimationCore::CachedLookup(CacheSlot slot) const
{
    if (!m_cache[slot])
        m_cache[slot] = GetBezierPropertyHelper(kCacheIds[slot].container, kCacheIds[slot].property);
    return m_cache[slot];
}

// Forgets the pointers only; the properties themselves are not touched. The next getter call
// searches the tree again.
void CKestoAnimationCore::ClearPropertyCache()
{
    for (CubicBezierProperty*& slot : m_cache)
        slot = nullptr;
}

// Each of these getters returns null while its property is absent from the tree or is not a curve,
// so callers test the result before using it.
CubicBezierProperty* CKestoAnimationCore::GetXProperty() const { return CachedLookup(kSlotX); }
CubicBezierProperty* CKestoAnimationCore::GetYProperty() const { return CachedLookup(kSlotY); }
CubicBezierProperty* CKestoAnimationCore::GetZProperty() const { return CachedLookup(kSlotZ); }
CubicBezierProperty* CKestoAnimationCore::GetRotationXProperty() const { return CachedLookup(kSlotRotationX); }
CubicBezierProperty* CKestoAnimationCore::GetRotationYProperty() const { return CachedLookup(kSlotRotationY); }
CubicBezierProperty* CKestoAnimationCore::GetRotationZProperty() const { return CachedLookup(kSlotRotationZ); }
CubicBezierProperty* CKestoAnimationCore::GetSkewXProperty() const { return CachedLookup(kSlotSkewX); }
CubicBezierProperty* CKestoAnimationCore::GetSkewYProperty() const { return CachedLookup(kSlotSkewY); }
CubicBezierProperty* CKestoAnimationCore::GetScaleXProperty() const { return CachedLookup(kSlotScaleX); }
CubicBezierProperty* CKestoAnimationCore::GetScaleYProperty() const { return CachedLookup(kSlotScaleY); }

CPropertyContainer* CKestoAnimationCore::FindTopContainer(const UTF16String& id) const
{
    return GetHeadContainer().GetFirstContainerWithId(id);
}

// ---------------------------------------------------------------- the tree

void CKestoAnimationCore::InitializePropertyTree()
{
    // The getters used further down must not answer with pointers cached before the tree was
    // built.
    ClearPropertyCache();
    CPropertyContainer& head = GetHeadContainer();
    if (CPropertyContainer* basic = head.AddPropertyContainer(Ids::kBasicMotion)) {
        // The chain stops at the first property that cannot be added, and then neither the ranges
        // nor the path are set up. Motion Z and the X and Y rotations are not created here, so
        // this step alone does not make Has3DProperties true.
        const bool complete = basic->AddProperty(Ids::kMotionX, u"") && basic->AddProperty(Ids::kMotionY, u"") &&
                              basic->AddProperty(Ids::kRotationZ, u"");
        if (complete) {
            CubicBezierProperty* x = basic->GetPropertyAsCubicBezier(Ids::kMotionX);
            CubicBezierProperty* y = basic->GetPropertyAsCubicBezier(Ids::kMotionY);
            if (x)
                x->SetSupportsRovingKeyframes(true);
            if (y)
                y->SetSupportsRovingKeyframes(true);
            // Reaches the curves through the cached getters, so it has to come after the
            // properties were added. It also fills the X and Y slots.
            SetBasicMotionMinMaxValues();
            // The path gets the same objects the tree holds, not copies, which is why the
            // destructor has to detach them. Either pointer may be null if the property is not a
            // curve.
            m_path.SetXProperty(x);
            m_path.SetYProperty(y);
        }
    }
    if (CPropertyContainer* transformation = head.AddPropertyContainer(Ids::kTransformation)) {
        const bool complete =
            transformation->AddProperty(Ids::kSkewX, u"") && transformation->AddProperty(Ids::kSkewY, u"") &&
            transformation->AddProperty(Ids::kScaleX, u"") && transformation->AddProperty(Ids::kScaleY, u"");
        if (complete)
            SetTransformMinMaxValues();
    }
    // These two containers start without properties, unlike the two above.
    head.AddPropertyContainer(Ids::kColors);
    head.AddPropertyContainer(Ids::kFilters);
    // Runs last so that the new curves start from their defaults: 0 for position, rotation and
    // skew, 100 for scale.
    ResetAllProperties(false);
}

// Missing curves are skipped. While the tree is first built there is no Z, so only X and Y get a
// range; Z gets its range from a call made after it has been added.
void CKestoAnimationCore::SetBasicMotionMinMaxValues()
{
    for (CubicBezierProperty* p : {GetXProperty(), GetYProperty()})
        if (p) {
            p->SetValidMinValue(-5760.0);
            p->SetValidMaxValue(5760.0);
        }
    if (CubicBezierProperty* z = GetZProperty()) {
        z->SetValidMinValue(-10000.0);
        z->SetValidMaxValue(10000.0);
    }
}

void CKestoAnimationCore::SetTransformMinMaxValues()
{
    // Skew and scale have separate limits, both symmetric around 0, so negative scales are within
    // range.
    for (CubicBezierProperty* p : {GetSkewXProperty(), GetSkewYProperty()})
        if (p) {
            p->SetValidMinValue(-360.0);
            p->SetValidMaxValue(360.0);
        }
    for (CubicBezierProperty* p : {GetScaleXProperty(), GetScaleYProperty()})
        if (p) {
            p->SetValidMinValue(-7200.0);
            p->SetValidMaxValue(7200.0);
        }
}

// All three properties must exist; with only one or two of them the motion does not count as 3D.
// This asks the container directly and leaves the look-up cache alone.
bool CKestoAnimationCore::Has3DProperties() const
{
    const CPropertyContainer* basic = FindTopContainer(Ids::kBasicMotion);
    return basic && basic->PropertyExists(Ids::kMotionZ) && basic->PropertyExists(Ids::kRotationX) &&
           basic->PropertyExists(Ids::kRotationY);
}

// ---------------------------------------------------------------- resets

void CKestoAnimationCore::ResetByFlag(CubicBezierProperty* property, bool keepValueAtZero, double defaultValue)
{
    if (!property)
        return;
    // The value at time zero has to be read before Reset replaces the curve's content. If it
    // cannot be read, the default is used. A scale of 150 at time zero resets to 150 with the flag
    // set and to 100 without it.
    double value = defaultValue;
    if (keepValueAtZero) {
        double atZero = 0.0;
        if (property->GetSimpleValueAtTime(GetZeroTime(), atZero, false))
            value = atZero;
    }
    property->Reset(value);
}

// Position resets take no keep flag: X, Y and Z go back to 0 whatever value they had at time zero.
void CKestoAnimationCore::ResetX()
{
    if (CubicBezierProperty* p = GetXProperty())
        p->Reset(0.0);
}

void CKestoAnimationCore::ResetY()
{
    if (CubicBezierProperty* p = GetYProperty())
        p->Reset(0.0);
}

void CKestoAnimationCore::ResetZ()
{
    if (CubicBezierProperty* p = GetZProperty())
        p->Reset(0.0);
}

void CKestoAnimationCore::ResetRotationX(bool keep) { ResetByFlag(GetRotationXProperty(), keep, 0.0); }
void CKestoAnimationCore::ResetRotationY(bool keep) { ResetByFlag(GetRotationYProperty(), keep, 0.0); }
void CKestoAnimationCore::ResetRotationZ(bool keep) { ResetByFlag(GetRotationZProperty(), keep, 0.0); }
void CKestoAnimationCore::ResetSkewX(bool keep) { ResetByFlag(GetSkewXProperty(), keep, 0.0); }
void CKestoAnimationCore::ResetSkewY(bool keep) { ResetByFlag(GetSkewYProperty(), keep, 0.0); }
// Scale falls back to 100 rather than 0, while rotation and skew fall back to 0.
void CKestoAnimationCore::ResetScaleX(bool keep) { ResetByFlag(GetScaleXProperty(), keep, 100.0); }
void CKestoAnimationCore::ResetScaleY(bool keep) { ResetByFlag(GetScaleYProperty(), keep, 100.0); }

// The flag reaches only rotation, skew and scale. Positions, filters and the colour transform are
// reset the same way whether it is set or not.
void CKestoAnimationCore::ResetAllProperties(bool keep)
{
    ResetX();
    ResetY();
    // Z and the X and Y rotations are reset as a group, only when all three exist. Rotation Z
    // belongs to the basic tree and is therefore reset outside this block.
    if (Has3DProperties()) {
        ResetZ();
        ResetRotationX(keep);
        ResetRotationY(keep);
    }
    ResetRotationZ(keep);
    ResetSkewX(keep);
    ResetSkewY(keep);
    ResetScaleX(keep);
    ResetScaleY(keep);
    ResetAllFilters();
    ResetColorTransform(false, nullptr);
}

} // namespace KestoMotion
