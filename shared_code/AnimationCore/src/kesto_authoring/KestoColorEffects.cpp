// The application's motion: the one colour effect of a span (alpha, brightness,
// tint or advanced colour) held as a child container of "Colors".

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"

namespace KestoMotion {

using namespace AnimationCore;

namespace {

// Shared by the tint getter and setter. The properties themselves are created from the ids in the
// effect's parameter table, so these spellings must match that table; otherwise the lookup finds
// nothing and both methods answer false.
constexpr char16_t kTintAmount[] = u"Tint_Amount";
constexpr char16_t kTintColor[] = u"Tint_Color";

struct OlderColorId {
    const char16_t* older;
    const char16_t* current;
};

// Maps container ids only; property ids inside the effect are not translated. The left side must
// keep the old spelling exactly, since it is compared with what was read.
constexpr OlderColorId kOlderColorIds[] = {
    {u"Alpha_Color", Ids::kAlphaXform},
    {u"Brightness_Color", Ids::kBrightnessXform},
    {u"Tint_Color", Ids::kTintXform},
    {u"Advanced_Color", Ids::kAdvancedXform},
};

BasicRGBAColor ColorOf(const Ids::ParamInfo& param)
{
    BasicRGBAColor c;
    c.SetColor(param.color[0], param.color[1], param.color[2], param.color[3]);
    return c;
}

// Parameters that are not curves, or have no range, are skipped, and so is a curve the effect does
// not hold. The effect itself can be const because the limits are written through the property
// pointer.
void ApplyRanges(const CPropertyContainer& effect, const Ids::KindInfo& kind)
{
    for (unsigned int i = 0; i < kind.count; ++i) {
        const Ids::ParamInfo& param = kind.params[i];
        if (!param.ranged || param.kind != Ids::ParamKind::kCurve)
            continue;
        if (CubicBezierProperty* p = effect.GetPropertyAsCubicBezier(param.id)) {
            p->SetValidMinValue(param.minimum);
            p->SetValidMaxValue(param.maximum);
        }
    }
}

// Position is the link to the arrays in GetAdvancedColorValues and SetAdvancedColorValues: index 3
// is the green offset in each. Their loops take the bound from their own arrays, so reorder or
// extend the three together.
const char16_t* const kAdvancedOrder[] = {u"AdvClr_R_Pct", u"AdvClr_R_Offset", u"AdvClr_G_Pct", u"AdvClr_G_Offset",
                                          u"AdvClr_B_Pct", u"AdvClr_B_Offset", u"AdvClr_A_Pct", u"AdvClr_A_Offset"};

} // namespace

// ---------------------------------------------------------------- queries

bool CKestoAnimationCore::HasActiveColorTransform() const
{
    // True for a single child with whatever id, so an effect of unknown kind also counts as active
    // although none of the four kind tests below accepts it.
    return GetActiveColorXformContainerConst() != nullptr;
}

const CPropertyContainer* CKestoAnimationCore::GetActiveColorXformContainerConst() const
{
    const CPropertyContainer* colors = FindTopContainer(Ids::kColors);
    // Exactly one child is required: an empty "Colors" means no effect, and two or more are not
    // resolved by picking one but answered with null as well.
    if (!colors || colors->GetTotalChildContainers() != 1)
        return nullptr;
    return colors->GetChildContainer(0);
}

CPropertyContainer* CKestoAnimationCore::GetActiveColorXformContainer()
{
    // The cast gives back the write access this non-const method already has, and keeps the rule
    // of exactly one child in one place.
    return const_cast<CPropertyContainer*>(GetActiveColorXformContainerConst());
}

bool CKestoAnimationCore::ActiveColorXformIsAlpha() const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    // Compares with the current id only. An effect still carrying an older id fails this test and
    // the three like it until ReplaceOlderColorEffectId has renamed it.
    return c && c->MatchesId(Ids::kAlphaXform);
}

bool CKestoAnimationCore::ActiveColorXformIsBrightness() const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    return c && c->MatchesId(Ids::kBrightnessXform);
}

bool CKestoAnimationCore::ActiveColorXformIsTint() const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    return c && c->MatchesId(Ids::kTintXform);
}

bool CKestoAnimationCore::ActiveColorXformIsAdvanced() const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    return c && c->MatchesId(Ids::kAdvancedXform);
}

CubicBezierProperty* CKestoAnimationCore::GetColorTransformBezierProperty(UTF16String id) const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    return c ? c->GetPropertyAsCubicBezier(id) : nullptr;
}

BasicColorProperty* CKestoAnimationCore::GetColorTransformColorProperty(UTF16String id) const
{
    const CPropertyContainer* c = GetActiveColorXformContainerConst();
    return c ? c->GetPropertyAsColor(id) : nullptr;
}

// ---------------------------------------------------------------- choosing and resetting

bool CKestoAnimationCore::SetColorTransform(const UTF16String& containerId)
{
    CPropertyContainer* colors = FindTopContainer(Ids::kColors);
    if (!colors)
        return false;
    // Emptying "Colors" first keeps it to one effect at most. It also means a failure further down
    // leaves no effect, not the previous one.
    colors->RemoveAllChildContainers();
    CPropertyContainer* effect = colors->AddPropertyContainer(containerId);
    if (!effect)
        return false;
    // The kind is looked up after the container was added, so an unknown id has to take the new
    // container out again; left in place, it would count as the active effect.
    const Ids::KindInfo* kind = Ids::FindColorEffectKind(containerId);
    if (!kind) {
        colors->RemovePropertyContainer(effect);
        return false;
    }
    // The loop condition stops at the first property that cannot be added. The half-built effect
    // is then removed below, so an effect lacking a property is never left active.
    bool complete = true;
    for (unsigned int i = 0; i < kind->count && complete; ++i)
        complete = effect->AddProperty(kind->params[i].id, u"");
    ApplyRanges(*effect, *kind);
    if (!complete) {
        colors->RemovePropertyContainer(effect);
        return false;
    }
    // False and null select a full reset, which gives each curve and colour of the new effect its
    // default. It runs after the limits are set, so the defaults are written with the ranges
    // already in place.
    ResetColorTransform(false, nullptr);
    return true;
}

bool CKestoAnimationCore::RemoveColorTransform()
{
    CPropertyContainer* colors = FindTopContainer(Ids::kColors);
    if (!colors)
        return false;
    // Removing is not conditional: with no effect present the method still marks the motion as
    // changed and answers true. False means that "Colors" itself is missing.
    colors->RemoveAllChildContainers();
    SetHasChanges();
    return true;
}

void CKestoAnimationCore::ResetColorTransform(bool onlyProperty, const UTF16String* propertyId)
{
    const CPropertyContainer* colors = FindTopContainer(Ids::kColors);
    if (!colors || colors->GetTotalChildContainers() == 0)
        return;
    const CPropertyContainer* effect = colors->GetChildContainer(0);
    const Ids::KindInfo* kind = Ids::FindColorEffectKind(effect->GetId());
    if (!kind)
        return;
    // Alpha and brightness hold one property: it is reset whatever was asked.
    const bool single = kind->count == 1;
    for (unsigned int i = 0; i < kind->count; ++i) {
        const Ids::ParamInfo& param = kind->params[i];
        // For an effect with several parameters, naming "Tint_Color" resets the tint colour and
        // leaves the amount alone. With onlyProperty set and a null id each parameter is skipped
        // and nothing is reset. The null test comes first so that the id is not dereferenced.
        if (!single && onlyProperty && (!propertyId || *propertyId != param.id))
            continue;
        // Just curves and colours have a reset here; a parameter of another kind would pass
        // through unchanged.
        if (param.kind == Ids::ParamKind::kCurve) {
            if (CubicBezierProperty* p = effect->GetPropertyAsCubicBezier(param.id))
                p->Reset(param.defaultValue);
        } else if (param.kind == Ids::ParamKind::kColor) {
            if (BasicColorProperty* p = effect->GetPropertyAsColor(param.id))
                p->Reset(ColorOf(param));
        }
    }
}

void CKestoAnimationCore::ApplyActiveColorRanges()
{
    const CPropertyContainer* effect = GetActiveColorXformContainerConst();
    if (!effect)
        return;
    // An effect whose id is not in the kind table keeps the limits it has.
    if (const Ids::KindInfo* kind = Ids::FindColorEffectKind(effect->GetId()))
        ApplyRanges(*effect, *kind);
}

void CKestoAnimationCore::SetAlphaMinMaxValue()
{
    if (ActiveColorXformIsAlpha())
        ApplyActiveColorRanges();
}

void CKestoAnimationCore::SetBrightnessMinMaxValue()
{
    if (ActiveColorXformIsBrightness())
        ApplyActiveColorRanges();
}

void CKestoAnimationCore::SetTintMinMaxValues()
{
    if (ActiveColorXformIsTint())
        ApplyActiveColorRanges();
}

void CKestoAnimationCore::SetAdvancedColorMinMaxValues()
{
    if (ActiveColorXformIsAdvanced())
        ApplyActiveColorRanges();
}

bool CKestoAnimationCore::ReplaceOlderColorEffectId()
{
    CPropertyContainer* effect = GetActiveColorXformContainer();
    if (!effect)
        return false;
    for (const OlderColorId& entry : kOlderColorIds)
        if (effect->MatchesId(entry.older)) {
            // Renames the container in place, so its properties and keyframes stay. From here on
            // the kind tests and FindColorEffectKind can recognise it. An effect that already has
            // a current id matches no entry and yields false.
            effect->SetId(entry.current);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- values at a time

bool CKestoAnimationCore::GetAlphaValue(const CRationalTime& time, double& alpha) const
{
    // With another effect active p is null, the read is skipped by the && and alpha keeps the
    // caller's value.
    const CubicBezierProperty* p = ActiveColorXformIsAlpha() ? GetColorTransformBezierProperty(u"Alpha_Amount") : nullptr;
    return p && p->GetSimpleValueAtTime(time, alpha, false);
}

bool CKestoAnimationCore::GetBrightnessValue(const CRationalTime& time, double& brightness) const
{
    const CubicBezierProperty* p =
        ActiveColorXformIsBrightness() ? GetColorTransformBezierProperty(u"Brightness_Amount") : nullptr;
    return p && p->GetSimpleValueAtTime(time, brightness, false);
}

bool CKestoAnimationCore::GetTintValues(const CRationalTime& time, double& amount, BasicRGBAColor& color) const
{
    if (!ActiveColorXformIsTint())
        return false;
    const CubicBezierProperty* a = GetColorTransformBezierProperty(kTintAmount);
    // The amount is written before the colour is looked up, so a false answer from the last step
    // can come with amount already changed.
    if (!a || !a->GetSimpleValueAtTime(time, amount, false))
        return false;
    const BasicColorProperty* c = GetColorTransformColorProperty(kTintColor);
    return c && c->GetValueAtTime(time, color, false);
}

bool CKestoAnimationCore::GetAdvancedColorValues(const CRationalTime& time, double& redPct, double& redOffset,
                                                 double& greenPct, double& greenOffset, double& bluePct,
                                                 double& blueOffset, double& alphaPct, double& alphaOffset) const
{
    if (!ActiveColorXformIsAdvanced())
        return false;
    // Pointers to the caller's variables, in the order of kAdvancedOrder. If the read at index 2
    // fails, the two red outputs have been offered for writing and the green, blue and alpha
    // offsets beyond it are not reached.
    double* outputs[] = {&redPct, &redOffset, &greenPct, &greenOffset, &bluePct, &blueOffset, &alphaPct, &alphaOffset};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const CubicBezierProperty* p = GetColorTransformBezierProperty(kAdvancedOrder[i]);
        if (!p || !p->GetSimpleValueAtTime(time, *outputs[i], false))
            return false;
    }
    return true;
}

bool CKestoAnimationCore::SetAlphaValue(const CRationalTime& time, double alpha)
{
    CubicBezierProperty* p = ActiveColorXformIsAlpha() ? GetColorTransformBezierProperty(u"Alpha_Amount") : nullptr;
    return p && p->SetSimpleValueAtTime(time, alpha, true);
}

bool CKestoAnimationCore::SetBrightnessValue(const CRationalTime& time, double brightness)
{
    CubicBezierProperty* p =
        ActiveColorXformIsBrightness() ? GetColorTransformBezierProperty(u"Brightness_Amount") : nullptr;
    return p && p->SetSimpleValueAtTime(time, brightness, true);
}

bool CKestoAnimationCore::SetTintValues(const CRationalTime& time, double amount, BasicRGBAColor color)
{
    if (!ActiveColorXformIsTint())
        return false;
    CubicBezierProperty* a = GetColorTransformBezierProperty(kTintAmount);
    // The amount goes in first and is not taken back if setting the colour fails, so false does
    // not mean that the tint is unchanged.
    if (!a || !a->SetSimpleValueAtTime(time, amount, true))
        return false;
    BasicColorProperty* c = GetColorTransformColorProperty(kTintColor);
    return c && c->SetValueAtTime(time, color, true);
}

bool CKestoAnimationCore::SetAdvancedColorValues(const CRationalTime& time, double redPct, double redOffset,
                                                 double greenPct, double greenOffset, double bluePct,
                                                 double blueOffset, double alphaPct, double alphaOffset)
{
    if (!ActiveColorXformIsAdvanced())
        return false;
    const double values[] = {redPct, redOffset, greenPct, greenOffset, bluePct, blueOffset, alphaPct, alphaOffset};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        CubicBezierProperty* p = GetColorTransformBezierProperty(kAdvancedOrder[i]);
        // Stops at the first failure without undoing earlier writes: a failure at index 4, the
        // blue percent, leaves red and green at their new values while blue and alpha keep the old
        // ones.
        if (!p || !p->SetSimpleValueAtTime(time, values[i], true))
            return false;
    }
    return true;
}

} // namespace KestoMotion
