// The application's motion: keyframes across property groups, every value range in
// one pass, reversal, the hooks into reading, writing and timing, and the metadata
// it keeps in motion XML.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

#include <array>
#include <utility>

namespace KestoMotion {

using namespace AnimationCore;

namespace {

enum HelperMode { kModeInsert = 1, kModeRemove = 2, kModeLock = 3 };

// The groups that stand for one property each, with that property (the
// rotations about x and y only where the object has 3D properties).
std::array<std::pair<std::uint32_t, CubicBezierProperty*>, 7> SingleGroupProperties(const CKestoAnimationCore& core)
{
    const bool threeD = core.Has3DProperties();
    return {{
        {kMotionGroupScaleX, core.GetScaleXProperty()},
        {kMotionGroupScaleY, core.GetScaleYProperty()},
        {kMotionGroupSkewX, core.GetSkewXProperty()},
        {kMotionGroupSkewY, core.GetSkewYProperty()},
        {kMotionGroupRotationX, threeD ? core.GetRotationXProperty() : nullptr},
        {kMotionGroupRotationY, threeD ? core.GetRotationYProperty() : nullptr},
        {kMotionGroupRotationZ, core.GetRotationZProperty()},
    }};
}

bool ContainerHasKeyframeAt(const CPropertyContainer& container, const Ids::KindInfo& kind,
                            const CRationalTime& time)
{
    for (unsigned int i = 0; i < kind.count; ++i) {
        const Ids::ParamInfo& param = kind.params[i];
        if (param.kind == Ids::ParamKind::kBool || param.kind == Ids::ParamKind::kUInt)
            continue;
        if (container.PropertyHasKeyframeAtTime(param.id, time, false))
            return true;
    }
    return false;
}

void WorkContainer(CPropertyContainer& container, const CRationalTime& time, int mode)
{
    switch (mode) {
    case kModeInsert:
        container.InsertKeyframeOnAllProperties(time);
        break;
    case kModeRemove:
        container.RemoveKeyframeOnAllProperties(time, true);
        break;
    case kModeLock:
        container.LockChangingPropertiesValuesAtTime(time);
        break;
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- keyframes across groups

bool CKestoAnimationCore::PropertiesHaveKeyframeAtTime(std::uint32_t groups, const CRationalTime& time) const
{
    if (groups == 0)
        return false;
    if (groups & kMotionGroupPositionX) {
        const CubicBezierProperty* x = GetXProperty();
        if (x && x->KeyframeExistsAtTime(time, true))
            return true;
    }
    for (const auto& [bit, property] : SingleGroupProperties(*this))
        if ((groups & bit) && property && property->KeyframeExistsAtTime(time, false))
            return true;
    if (const CPropertyContainer* effect = GetActiveColorXformContainerConst()) {
        const Ids::KindInfo* kind = Ids::FindColorEffectKind(effect->GetId());
        if (kind && (groups & kind->groupBit)) {
            // A tint is tested only when both of its properties are there.
            const bool tintComplete = !effect->MatchesId(Ids::kTintXform) ||
                                      (effect->PropertyExists(u"Tint_Amount") && effect->PropertyExists(u"Tint_Color"));
            if (tintComplete && ContainerHasKeyframeAt(*effect, *kind, time))
                return true;
        }
    }
    if ((groups & kMotionGroupFilters) && HasFilters()) {
        for (unsigned int i = 0; i < GetTotalFilters(); ++i) {
            const CPropertyContainer* filter = GetFilterChildContainerConst(i);
            const Ids::KindInfo* kind = filter ? Ids::FindFilterKind(filter->GetId()) : nullptr;
            if (kind && (groups & kind->groupBit) && ContainerHasKeyframeAt(*filter, *kind, time))
                return true;
        }
    }
    return false;
}

void CKestoAnimationCore::InsertKeyframeAtTime(std::uint32_t groups, const CRationalTime& time)
{
    InsertRemoveLockHelper(groups, time, kModeInsert, false);
}

void CKestoAnimationCore::RemoveKeyframeAtTime(std::uint32_t groups, const CRationalTime& time, bool wholeFrame)
{
    InsertRemoveLockHelper(groups, time, kModeRemove, wholeFrame);
}

void CKestoAnimationCore::LockChangingPropertiesValuesAtTime(std::uint32_t groups, const CRationalTime& time)
{
    InsertRemoveLockHelper(groups, time, kModeLock, false);
}

void CKestoAnimationCore::InsertRemoveLockHelper(std::uint32_t groups, const CRationalTime& time, int mode,
                                                 bool wholeFrame)
{
    if (mode != kModeInsert && mode != kModeRemove && mode != kModeLock)
        return;
    if (groups & kMotionGroupPosition) {
        if (mode == kModeInsert) {
            m_path.InsertKeyframeAtTime(time);
        } else if (mode == kModeRemove) {
            m_path.RemoveKeyframeAtTime(time, wholeFrame);
        } else {
            const CubicBezierProperty* x = GetXProperty();
            if (x && x->KeyframeExistsAfterTime(time))
                m_path.InsertKeyframeAtTime(time);
        }
    }
    for (const auto& [bit, property] : SingleGroupProperties(*this)) {
        if (!(groups & bit) || !property)
            continue;
        if (mode == kModeInsert)
            property->InsertKeyframe(time);
        else if (mode == kModeRemove)
            property->RemoveKeyframeAtTime(time, false);
        else if (property->KeyframeExistsAfterTime(time))
            property->InsertKeyframe(time);
    }
    if (groups & kMotionGroupColorEffect)
        if (CPropertyContainer* effect = GetActiveColorXformContainer())
            WorkContainer(*effect, time, mode);
    if (groups & kMotionGroupFilters)
        for (unsigned int i = 0; i < GetTotalFilters(); ++i)
            if (CPropertyContainer* filter = GetFilterChildContainer(i))
                WorkContainer(*filter, time, mode);
}

// ---------------------------------------------------------------- ranges, reversal, path hooks

void CKestoAnimationCore::SetAllPropertyMinMaxValues()
{
    SetBasicMotionMinMaxValues();
    SetTransformMinMaxValues();
    for (unsigned int i = 0; i < GetTotalFilters(); ++i) {
        const CPropertyContainer* filter = GetFilterChildContainerConst(i);
        if (!filter)
            continue;
        const UTF16String id = filter->GetId();
        if (id == Ids::kDropShadowFilter)
            SetDropShadowFilterMinMaxValues(i);
        else if (id == Ids::kBlurFilter)
            SetBlurFilterMinMaxValues(i);
        else if (id == Ids::kGlowFilter)
            SetGlowFilterMinMaxValues(i);
        else if (id == Ids::kBevelFilter)
            SetBevelFilterMinMaxValues(i);
        else if (id == Ids::kGradientGlowFilter)
            SetGradientGlowFilterMinMaxValues(i);
        else if (id == Ids::kGradientBevelFilter)
            SetGradientBevelFilterMinMaxValues(i);
        else if (id == Ids::kAdjustColorFilter)
            SetAdjustColorFilterMinMaxValues(i);
    }
    ApplyActiveColorRanges();
}

void CKestoAnimationCore::ReverseMotionPath()
{
    m_path.ReverseMotionPath();
}

void CKestoAnimationCore::ReverseAllProperties()
{
    ReverseMotionPath();
    if (CubicBezierProperty* p = GetRotationZProperty())
        p->ReverseKeyframes();
    if (Has3DProperties()) {
        for (CubicBezierProperty* p : {GetRotationXProperty(), GetRotationYProperty()})
            if (p)
                p->ReverseKeyframes();
    }
    for (CubicBezierProperty* p : {GetSkewXProperty(), GetSkewYProperty(), GetScaleXProperty(), GetScaleYProperty()})
        if (p)
            p->ReverseKeyframes();
    if (CPropertyContainer* filters = FindTopContainer(Ids::kFilters))
        filters->ReverseKeyframes(true, false);
    if (CPropertyContainer* colors = FindTopContainer(Ids::kColors))
        colors->ReverseKeyframes(true, false);
}

void CKestoAnimationCore::RecalcRovingKeyframeTimes()
{
    m_path.RecalcRovingKeyframeTimes();
}

void CKestoAnimationCore::RecalcSpatialPathTimeMaps()
{
    m_path.RecalcSpatialPathTimeMaps();
}

void CKestoAnimationCore::ForceRecalcOfRovingKeyframes()
{
    RecalcRovingKeyframeTimes();
}

void CKestoAnimationCore::TouchLastChangeTimeForSpatialProperties()
{
    CubicBezierProperty* x = GetXProperty();
    CubicBezierProperty* y = GetYProperty();
    if (!x || !y)
        return;
    x->TouchLastChangeTime();
    y->TouchLastChangeTime();
    if (CubicBezierProperty* z = GetZProperty())
        z->TouchLastChangeTime();
}

void CKestoAnimationCore::SetDuration(CRationalTime duration, bool scaleKeyframes)
{
    CAnimationCore::SetDuration(duration, scaleKeyframes);
    OrientIfNeeded();
}

// ---------------------------------------------------------------- reading and writing

bool CKestoAnimationCore::SetXmlDescription(const UTF16String& xml, bool useTimeScale)
{
    ClearPropertyCache();
    if (!Utilities::StringIsValidMotionXML(xml))
        return false;
    m_path.suspendRecalculation = true;
    m_path.SetXProperty(nullptr);
    m_path.SetYProperty(nullptr);
    m_path.SetZProperty(nullptr);
    m_orientToPath = false;
    const bool read = CAnimationCore::SetXmlDescription(xml, useTimeScale);
    m_path.suspendRecalculation = false;
    // Whatever the read did, the look-ups are made afresh from the tree now held.
    ClearPropertyCache();
    CubicBezierProperty* x = GetXProperty();
    CubicBezierProperty* y = GetYProperty();
    if (x)
        x->SetSupportsRovingKeyframes(true);
    if (y)
        y->SetSupportsRovingKeyframes(true);
    m_path.SetXProperty(x);
    m_path.SetYProperty(y);
    CubicBezierProperty* z = Has3DProperties() ? GetZProperty() : nullptr;
    if (z)
        z->SetSupportsRovingKeyframes(true);
    m_path.SetZProperty(z);
    // A failed read leaves the former tree in place: its position curves stay the
    // motion path (above), so later path edits still reach them.
    if (!read)
        return false;
    RecalcRovingKeyframeTimes();
    return true;
}

void CKestoAnimationCore::WriteXmlMetadata(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* element) const
{
    if (!element)
        return;
    if (XML::DOMElement* names = writer.CreateElement(u"names")) {
        if (XML::DOMElement* name = writer.CreateElement(u"name")) {
            writer.SetElementAttribute(name, u"langID", m_languageId);
            writer.SetElementAttribute(name, u"value", GetName());
            writer.AppendChild(names, name);
        }
        writer.AppendChild(element, names);
    }
    if (XML::DOMElement* settings = writer.CreateElement(u"Settings")) {
        writer.SetElementAttribute(settings, u"orientToPath", m_orientToPath);
        if (m_xformOffsetsSet) {
            writer.SetElementAttribute(settings, u"xformPtXOffsetPct", m_xformOffsetX);
            writer.SetElementAttribute(settings, u"xformPtYOffsetPct", m_xformOffsetY);
            writer.SetElementAttribute(settings, u"xformPtZOffsetPixels", m_xformOffsetZ);
        }
        writer.AppendChild(element, settings);
    }
}

bool CKestoAnimationCore::ReadXmlMetadata(XML::CAnimCoreXmlNode& node)
{
    if (!m_languageId.empty()) {
        if (XML::CAnimCoreXmlNode* names = node.GetChildNode(u"names", 0)) {
            const unsigned int count = names->GetTotalChildren(u"name");
            bool matched = false;
            for (unsigned int i = 0; i < count && !matched; ++i) {
                XML::CAnimCoreXmlNode* name = names->GetChildNode(u"name", i);
                UTF16String language;
                if (name && name->GetElementAttrValue(u"langID", language) && language == m_languageId) {
                    UTF16String value;
                    name->GetElementAttrValue(u"value", value);
                    SetName(value);
                    matched = true;
                }
            }
            if (!matched && count > 0) {
                if (XML::CAnimCoreXmlNode* last = names->GetChildNode(u"name", count - 1)) {
                    UTF16String language, value;
                    last->GetElementAttrValue(u"langID", language);
                    last->GetElementAttrValue(u"value", value);
                    m_languageId = language;
                    SetName(value);
                }
            }
        }
    }
    XML::CAnimCoreXmlNode* settings = node.GetChildNode(u"Settings", 0);
    if (!settings)
        return false;
    bool orient = false;
    if (settings->GetElementAttrValue(u"orientToPath", orient))
        m_orientToPath = orient;
    double x = 0.0, y = 0.0, z = 0.0;
    if (settings->GetElementAttrValue(u"xformPtXOffsetPct", x) && settings->GetElementAttrValue(u"xformPtYOffsetPct", y) &&
        settings->GetElementAttrValue(u"xformPtZOffsetPixels", z)) {
        m_xformOffsetX = x;
        m_xformOffsetY = y;
        m_xformOffsetZ = z;
        m_xformOffsetsSet = true;
        return true;
    }
    m_xformOffsetX = m_xformOffsetY = m_xformOffsetZ = 0.0;
    m_xformOffsetsSet = false;
    return false;
}

void CKestoAnimationCore::PostSetXmlNotify()
{
    SetAllPropertyMinMaxValues();
    // An effect read under an older id finds no kind in the range pass above; once
    // its id is the current one, it gets its ranges too.
    if (ReplaceOlderColorEffectId())
        ApplyActiveColorRanges();
}

} // namespace KestoMotion
