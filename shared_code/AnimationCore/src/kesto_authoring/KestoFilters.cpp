// The application's motion: the ordered list of filters under "Filters", their
// defaults and ranges, and their parameters at a time.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"

#include <utility>

namespace KestoMotion {

using namespace AnimationCore;

namespace {

void ResetFilterParam(const CPropertyContainer& filter, const Ids::ParamInfo& param)
{
    switch (param.kind) {
    case Ids::ParamKind::kCurve:
        if (CubicBezierProperty* p = filter.GetPropertyAsCubicBezier(param.id))
            p->Reset(param.defaultValue);
        break;
    case Ids::ParamKind::kColor:
        if (BasicColorProperty* p = filter.GetPropertyAsColor(param.id)) {
            BasicRGBAColor c;
            c.SetColor(param.color[0], param.color[1], param.color[2], param.color[3]);
            p->Reset(c);
        }
        break;
    case Ids::ParamKind::kGradient:
        if (BasicGradientProperty* p = filter.GetPropertyAsGradient(param.id))
            p->Reset(Ids::DefaultGradient(param.gradient));
        break;
    case Ids::ParamKind::kBool:
        if (ConstantBoolProperty* p = filter.GetPropertyAsConstantBool(param.id))
            p->Reset(false);
        break;
    case Ids::ParamKind::kUInt:
        if (ConstantUIntProperty* p = filter.GetPropertyAsConstantUInt(param.id))
            p->Reset(static_cast<unsigned int>(param.defaultValue));
        break;
    }
}

// Reads or writes the parameters of one filter in the order a call lists them,
// stopping at the first that is missing or refuses.
class FilterParams {
public:
    explicit FilterParams(const CPropertyContainer* filter) : m_filter(filter) {}

    bool Get(const char16_t* id, const CRationalTime& time, double& out) const
    {
        const CubicBezierProperty* p = m_filter->GetPropertyAsCubicBezier(id);
        return p && p->GetSimpleValueAtTime(time, out, false);
    }
    bool Get(const char16_t* id, const CRationalTime& time, BasicRGBAColor& out) const
    {
        const BasicColorProperty* p = m_filter->GetPropertyAsColor(id);
        return p && p->GetValueAtTime(time, out, false);
    }
    bool Get(const char16_t* id, const CRationalTime& time, BasicColorGradient& out) const
    {
        const BasicGradientProperty* p = m_filter->GetPropertyAsGradient(id);
        return p && p->GetValueAtTime(time, out, false);
    }
    bool Get(const char16_t* id, const CRationalTime&, bool& out) const
    {
        const ConstantBoolProperty* p = m_filter->GetPropertyAsConstantBool(id);
        return p && p->GetValue(out);
    }
    bool Get(const char16_t* id, const CRationalTime&, unsigned int& out) const
    {
        const ConstantUIntProperty* p = m_filter->GetPropertyAsConstantUInt(id);
        return p && p->GetValue(out);
    }

    bool Set(const char16_t* id, const CRationalTime& time, double value) const
    {
        CubicBezierProperty* p = m_filter->GetPropertyAsCubicBezier(id);
        return p && p->SetSimpleValueAtTime(time, value, true);
    }
    bool Set(const char16_t* id, const CRationalTime& time, const BasicRGBAColor& value) const
    {
        BasicColorProperty* p = m_filter->GetPropertyAsColor(id);
        return p && p->SetValueAtTime(time, value, true);
    }
    bool Set(const char16_t* id, const CRationalTime& time, const BasicColorGradient& value) const
    {
        BasicGradientProperty* p = m_filter->GetPropertyAsGradient(id);
        return p && p->SetValueAtTime(time, value, true);
    }
    bool Set(const char16_t* id, const CRationalTime&, bool value) const
    {
        ConstantBoolProperty* p = m_filter->GetPropertyAsConstantBool(id);
        return p && p->SetValue(value);
    }
    bool Set(const char16_t* id, const CRationalTime&, unsigned int value) const
    {
        ConstantUIntProperty* p = m_filter->GetPropertyAsConstantUInt(id);
        return p && p->SetValue(value);
    }

private:
    const CPropertyContainer* m_filter;
};

void ApplyFilterRanges(CPropertyContainer* filter, const char16_t* kindId)
{
    const Ids::KindInfo* kind = filter ? Ids::FindFilterKind(kindId) : nullptr;
    if (!kind)
        return;
    for (unsigned int i = 0; i < kind->count; ++i) {
        const Ids::ParamInfo& param = kind->params[i];
        if (!param.ranged)
            continue;
        if (param.kind == Ids::ParamKind::kCurve) {
            if (CubicBezierProperty* p = filter->GetPropertyAsCubicBezier(param.id)) {
                p->SetValidMinValue(param.minimum);
                p->SetValidMaxValue(param.maximum);
            }
        } else if (param.kind == Ids::ParamKind::kUInt) {
            if (ConstantUIntProperty* p = filter->GetPropertyAsConstantUInt(param.id)) {
                p->SetValidMinValue(static_cast<unsigned int>(param.minimum));
                p->SetValidMaxValue(static_cast<unsigned int>(param.maximum));
            }
        }
    }
}


template <class... Pairs>
bool GetAll(const CPropertyContainer* filter, const CRationalTime& time, Pairs&&... pairs)
{
    if (!filter)
        return false;
    const FilterParams params(filter);
    return (params.Get(pairs.first, time, pairs.second) && ...);
}

template <class... Pairs>
bool SetAll(const CPropertyContainer* filter, const CRationalTime& time, Pairs&&... pairs)
{
    if (!filter)
        return false;
    const FilterParams params(filter);
    return (params.Set(pairs.first, time, pairs.second) && ...);
}

template <class T>
std::pair<const char16_t*, T&> P(const char16_t* id, T& value)
{
    return {id, value};
}

template <class T>
std::pair<const char16_t*, const T&> C(const char16_t* id, const T& value)
{
    return {id, value};
}

} // namespace

// ---------------------------------------------------------------- the list

CPropertyContainer* CKestoAnimationCore::GetFiltersContainer()
{
    return FindTopContainer(Ids::kFilters);
}

unsigned int CKestoAnimationCore::GetTotalFilters() const
{
    const CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    return filters ? filters->GetTotalChildContainers() : 0;
}

bool CKestoAnimationCore::HasFilters() const
{
    return GetTotalFilters() > 0;
}

const CPropertyContainer* CKestoAnimationCore::GetFilterChildContainerConst(unsigned int index) const
{
    const CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    return filters ? filters->GetChildContainer(index) : nullptr;
}

CPropertyContainer* CKestoAnimationCore::GetFilterChildContainer(unsigned int index)
{
    return const_cast<CPropertyContainer*>(GetFilterChildContainerConst(index));
}

const CPropertyContainer* CKestoAnimationCore::FilterOfKind(unsigned int index, const char16_t* kindId) const
{
    const CPropertyContainer* filter = GetFilterChildContainerConst(index);
    return filter && filter->MatchesId(kindId) ? filter : nullptr;
}

CPropertyContainer* CKestoAnimationCore::FilterOfKind(unsigned int index, const char16_t* kindId)
{
    return const_cast<CPropertyContainer*>(std::as_const(*this).FilterOfKind(index, kindId));
}

bool CKestoAnimationCore::InsertFilter(const UTF16String& kindId, unsigned int& index)
{
    CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    if (!filters)
        return false;
    CPropertyContainer* filter = filters->InsertPropertyContainer(kindId, index);
    if (!filter)
        return false;
    const Ids::KindInfo* kind = Ids::FindFilterKind(kindId);
    if (!kind) {
        filters->RemovePropertyContainer(filter);
        return false;
    }
    bool complete = true;
    for (unsigned int i = 0; i < kind->count && complete; ++i)
        complete = filter->AddProperty(kind->params[i].id, u"");
    // Ranges first, so that the defaults are set within them.
    ApplyFilterRanges(filter, kind->containerId);
    if (!complete) {
        filters->RemovePropertyContainer(filter);
        return false;
    }
    ResetFilter(filter, false, nullptr);
    SetHasChanges();
    return true;
}

bool CKestoAnimationCore::AddFilter(const UTF16String& kindId, unsigned int& index)
{
    index = GetTotalFilters();
    return InsertFilter(kindId, index);
}

bool CKestoAnimationCore::MoveFilter(unsigned int from, unsigned int to)
{
    CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    if (!filters || !filters->MovePropertyContainer(from, to))
        return false;
    SetHasChanges();
    return true;
}

bool CKestoAnimationCore::RemoveFilter(unsigned int index)
{
    CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    if (!filters || !filters->RemovePropertyContainer(index))
        return false;
    SetHasChanges();
    return true;
}

bool CKestoAnimationCore::RemoveAllFilters()
{
    CPropertyContainer* filters = FindTopContainer(Ids::kFilters);
    if (!filters)
        return false;
    filters->RemoveAllChildContainers();
    SetHasChanges();
    return true;
}

void CKestoAnimationCore::EnableFilter(unsigned int index, bool enable)
{
    if (CPropertyContainer* filter = GetFilterChildContainer(index))
        filter->SetPropertiesEnabled(enable);
}

bool CKestoAnimationCore::FilterIsEnabled(unsigned int index)
{
    const CPropertyContainer* filter = GetFilterChildContainerConst(index);
    return !filter || filter->AllPropertiesAreEnabled();
}

void CKestoAnimationCore::ResetFilter(CPropertyContainer* filter, bool onlyProperty, const UTF16String* propertyId)
{
    if (!filter)
        return;
    const Ids::KindInfo* kind = Ids::FindFilterKind(filter->GetId());
    if (!kind)
        return;
    for (unsigned int i = 0; i < kind->count; ++i) {
        const Ids::ParamInfo& param = kind->params[i];
        if (onlyProperty && (!propertyId || *propertyId != param.id))
            continue;
        ResetFilterParam(*filter, param);
    }
}

void CKestoAnimationCore::ResetAllFilters()
{
    for (unsigned int i = 0; i < GetTotalFilters(); ++i)
        ResetFilter(GetFilterChildContainer(i), false, nullptr);
}

// ---------------------------------------------------------------- ranges


void CKestoAnimationCore::SetDropShadowFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kDropShadowFilter), Ids::kDropShadowFilter);
}

void CKestoAnimationCore::SetBlurFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kBlurFilter), Ids::kBlurFilter);
}

void CKestoAnimationCore::SetGlowFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kGlowFilter), Ids::kGlowFilter);
}

void CKestoAnimationCore::SetBevelFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kBevelFilter), Ids::kBevelFilter);
}

void CKestoAnimationCore::SetGradientGlowFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kGradientGlowFilter), Ids::kGradientGlowFilter);
}

void CKestoAnimationCore::SetGradientBevelFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kGradientBevelFilter), Ids::kGradientBevelFilter);
}

void CKestoAnimationCore::SetAdjustColorFilterMinMaxValues(unsigned int index)
{
    ApplyFilterRanges(FilterOfKind(index, Ids::kAdjustColorFilter), Ids::kAdjustColorFilter);
}

// ---------------------------------------------------------------- typed look-ups

CubicBezierProperty* CKestoAnimationCore::GetFilterBezierProperty(unsigned int index, UTF16String id) const
{
    const CPropertyContainer* filter = HasFilters() ? GetFilterChildContainerConst(index) : nullptr;
    return filter ? filter->GetPropertyAsCubicBezier(id) : nullptr;
}

BasicColorProperty* CKestoAnimationCore::GetFilterColorProperty(unsigned int index, UTF16String id) const
{
    const CPropertyContainer* filter = HasFilters() ? GetFilterChildContainerConst(index) : nullptr;
    return filter ? filter->GetPropertyAsColor(id) : nullptr;
}

BasicGradientProperty* CKestoAnimationCore::GetFilterGradientProperty(unsigned int index, UTF16String id) const
{
    const CPropertyContainer* filter = HasFilters() ? GetFilterChildContainerConst(index) : nullptr;
    return filter ? filter->GetPropertyAsGradient(id) : nullptr;
}

ConstantBoolProperty* CKestoAnimationCore::GetFilterBoolProperty(unsigned int index, UTF16String id) const
{
    const CPropertyContainer* filter = HasFilters() ? GetFilterChildContainerConst(index) : nullptr;
    return filter ? filter->GetPropertyAsConstantBool(id) : nullptr;
}

ConstantUIntProperty* CKestoAnimationCore::GetFilterUintProperty(unsigned int index, UTF16String id) const
{
    const CPropertyContainer* filter = HasFilters() ? GetFilterChildContainerConst(index) : nullptr;
    return filter ? filter->GetPropertyAsConstantUInt(id) : nullptr;
}

// ---------------------------------------------------------------- values at a time

bool CKestoAnimationCore::GetDropShadowFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                                    double& blurY, double& strength, double& angle, double& distance,
                                                    BasicRGBAColor& color, bool& knockout, bool& innerShadow,
                                                    bool& hideObject, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kDropShadowFilter), time, P(u"DropShadow_BlurX", blurX),
                  P(u"DropShadow_BlurY", blurY), P(u"DropShadow_Strength", strength), P(u"DropShadow_Angle", angle),
                  P(u"DropShadow_Distance", distance), P(u"DropShadow_Color", color),
                  P(u"DropShadow_Knockout", knockout), P(u"DropShadow_InnerShadow", innerShadow),
                  P(u"DropShadow_HideObject", hideObject), P(u"DropShadow_Quality", quality));
}

bool CKestoAnimationCore::SetDropShadowFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                                    double blurY, double strength, double angle, double distance,
                                                    BasicRGBAColor color, bool knockout, bool innerShadow,
                                                    bool hideObject, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kDropShadowFilter), time, C(u"DropShadow_BlurX", blurX),
                  C(u"DropShadow_BlurY", blurY), C(u"DropShadow_Strength", strength), C(u"DropShadow_Angle", angle),
                  C(u"DropShadow_Distance", distance), C(u"DropShadow_Color", color),
                  C(u"DropShadow_Knockout", knockout), C(u"DropShadow_InnerShadow", innerShadow),
                  C(u"DropShadow_HideObject", hideObject), C(u"DropShadow_Quality", quality));
}

bool CKestoAnimationCore::GetBlurFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                              double& blurY, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kBlurFilter), time, P(u"Blur_BlurX", blurX), P(u"Blur_BlurY", blurY),
                  P(u"Blur_Quality", quality));
}

bool CKestoAnimationCore::SetBlurFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                              double blurY, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kBlurFilter), time, C(u"Blur_BlurX", blurX), C(u"Blur_BlurY", blurY),
                  C(u"Blur_Quality", quality));
}

bool CKestoAnimationCore::GetGlowFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                              double& blurY, double& strength, BasicRGBAColor& color, bool& knockout,
                                              bool& innerGlow, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kGlowFilter), time, P(u"Glow_BlurX", blurX), P(u"Glow_BlurY", blurY),
                  P(u"Glow_Strength", strength), P(u"Glow_Color", color), P(u"Glow_Knockout", knockout),
                  P(u"Glow_InnerGlow", innerGlow), P(u"Glow_Quality", quality));
}

bool CKestoAnimationCore::SetGlowFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                              double blurY, double strength, BasicRGBAColor color, bool knockout,
                                              bool innerGlow, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kGlowFilter), time, C(u"Glow_BlurX", blurX), C(u"Glow_BlurY", blurY),
                  C(u"Glow_Strength", strength), C(u"Glow_Color", color), C(u"Glow_Knockout", knockout),
                  C(u"Glow_InnerGlow", innerGlow), C(u"Glow_Quality", quality));
}

bool CKestoAnimationCore::GetBevelFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                               double& blurY, double& strength, double& angle, double& distance,
                                               BasicRGBAColor& shadowColor, BasicRGBAColor& highlightColor,
                                               bool& knockout, unsigned int& type, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kBevelFilter), time, P(u"Bevel_BlurX", blurX), P(u"Bevel_BlurY", blurY),
                  P(u"Bevel_Strength", strength), P(u"Bevel_Angle", angle), P(u"Bevel_Distance", distance),
                  P(u"Bevel_ShadowColor", shadowColor), P(u"Bevel_HilightColor", highlightColor),
                  P(u"Bevel_Knockout", knockout), P(u"Bevel_Type", type), P(u"Bevel_Quality", quality));
}

bool CKestoAnimationCore::SetBevelFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                               double blurY, double strength, double angle, double distance,
                                               BasicRGBAColor shadowColor, BasicRGBAColor highlightColor,
                                               bool knockout, unsigned int type, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kBevelFilter), time, C(u"Bevel_BlurX", blurX), C(u"Bevel_BlurY", blurY),
                  C(u"Bevel_Strength", strength), C(u"Bevel_Angle", angle), C(u"Bevel_Distance", distance),
                  C(u"Bevel_ShadowColor", shadowColor), C(u"Bevel_HilightColor", highlightColor),
                  C(u"Bevel_Knockout", knockout), C(u"Bevel_Type", type), C(u"Bevel_Quality", quality));
}

bool CKestoAnimationCore::GetGradientGlowFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                                      double& blurY, double& strength, double& angle,
                                                      double& distance, bool& knockout, unsigned int& type,
                                                      BasicColorGradient& gradient, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kGradientGlowFilter), time, P(u"GradientGlow_BlurX", blurX),
                  P(u"GradientGlow_BlurY", blurY), P(u"GradientGlow_Strength", strength),
                  P(u"GradientGlow_Angle", angle), P(u"GradientGlow_Distance", distance),
                  P(u"GradientGlow_Knockout", knockout), P(u"GradientGlow_Type", type),
                  P(u"GradientGlow_Gradient", gradient), P(u"GradientGlow_Quality", quality));
}

bool CKestoAnimationCore::SetGradientGlowFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                                      double blurY, double strength, double angle, double distance,
                                                      const BasicColorGradient& gradient, bool knockout,
                                                      unsigned int type, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kGradientGlowFilter), time, C(u"GradientGlow_BlurX", blurX),
                  C(u"GradientGlow_BlurY", blurY), C(u"GradientGlow_Strength", strength),
                  C(u"GradientGlow_Angle", angle), C(u"GradientGlow_Distance", distance),
                  C(u"GradientGlow_Gradient", gradient), C(u"GradientGlow_Knockout", knockout),
                  C(u"GradientGlow_Type", type), C(u"GradientGlow_Quality", quality));
}

bool CKestoAnimationCore::GetGradientBevelFilterValues(unsigned int index, const CRationalTime& time, double& blurX,
                                                       double& blurY, double& strength, double& angle,
                                                       double& distance, bool& knockout, unsigned int& type,
                                                       BasicColorGradient& gradient, unsigned int& quality) const
{
    return GetAll(FilterOfKind(index, Ids::kGradientBevelFilter), time, P(u"GradientBevel_BlurX", blurX),
                  P(u"GradientBevel_BlurY", blurY), P(u"GradientBevel_Strength", strength),
                  P(u"GradientBevel_Angle", angle), P(u"GradientBevel_Distance", distance),
                  P(u"GradientBevel_Knockout", knockout), P(u"GradientBevel_Type", type),
                  P(u"GradientBevel_Gradient", gradient), P(u"GradientBevel_Quality", quality));
}

bool CKestoAnimationCore::SetGradientBevelFilterValues(unsigned int index, const CRationalTime& time, double blurX,
                                                       double blurY, double strength, double angle, double distance,
                                                       const BasicColorGradient& gradient, bool knockout,
                                                       unsigned int type, unsigned int quality)
{
    return SetAll(FilterOfKind(index, Ids::kGradientBevelFilter), time, C(u"GradientBevel_BlurX", blurX),
                  C(u"GradientBevel_BlurY", blurY), C(u"GradientBevel_Strength", strength),
                  C(u"GradientBevel_Angle", angle), C(u"GradientBevel_Distance", distance),
                  C(u"GradientBevel_Gradient", gradient), C(u"GradientBevel_Knockout", knockout),
                  C(u"GradientBevel_Type", type), C(u"GradientBevel_Quality", quality));
}

bool CKestoAnimationCore::GetAdjustColorFilterValues(unsigned int index, const CRationalTime& time,
                                                     double& brightness, double& contrast, double& saturation,
                                                     double& hue) const
{
    return GetAll(FilterOfKind(index, Ids::kAdjustColorFilter), time, P(u"AdjColor_Brightness", brightness),
                  P(u"AdjColor_Contrast", contrast), P(u"AdjColor_Saturation", saturation), P(u"AdjColor_Hue", hue));
}

bool CKestoAnimationCore::SetAdjustColorFilterValues(unsigned int index, const CRationalTime& time,
                                                     double brightness, double contrast, double saturation,
                                                     double hue)
{
    return SetAll(FilterOfKind(index, Ids::kAdjustColorFilter), time, C(u"AdjColor_Brightness", brightness),
                  C(u"AdjColor_Contrast", contrast), C(u"AdjColor_Saturation", saturation), C(u"AdjColor_Hue", hue));
}

} // namespace KestoMotion
