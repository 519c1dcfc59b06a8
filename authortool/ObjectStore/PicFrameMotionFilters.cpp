// The filters of a motion tween span: each filter of the target is one
// filter container of the span's motion. Filter objects are written into the
// motion at a frame and read back from it, and a change of the target's
// filter list made at the playhead is carried into the motion: filters
// added, removed, moved, enabled or given new values.
#include "ObjectStore/PicFrame.h"

#include <cmath>
#include <vector>

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MotionTweenEffects.h"
#include "mivrel/Collections.h"

namespace AU = AnimationCore::Utilities;
using AnimationCore::DataTypes::BasicColorGradient;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::Properties::CPropertyContainer;
using KestoMotion::CKestoAnimationCore;

namespace {

// Spans this long or longer recompute only what a change of values affects.
constexpr unsigned kFxPartialRecalcFrames = 20;
// The single-precision pi the angle conversions use.
constexpr double kFxAnglePi = 3.1415927410125732;

// Multiplies in double precision and divides by the single-precision pi, so a filter angle stored
// as that pi gives 180 rather than slightly more.
double FxDegreesOf(float radians)
{
    return static_cast<double>(radians) * 180.0 / kFxAnglePi;
}

// Inverse of FxDegreesOf, using the same pi. The result is narrowed to float because that is how
// filters hold their angle.
float FxRadiansOf(double degrees)
{
    return static_cast<float>(degrees * kFxAnglePi / 180.0);
}

// Unpacks alpha, red, green and blue from the high byte down: 0x80FF4000 becomes red 255, green
// 64, blue 0, alpha 128. SetColor takes alpha last.
BasicRGBAColor FxMotionColour(SRGB colour)
{
    const uint32_t c = colour.all;
    BasicRGBAColor out;
    out.SetColor(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
        static_cast<uint8_t>(c >> 24));
    return out;
}

SRGB FxFilterColour(const BasicRGBAColor& colour)
{
    SRGB out;
    // Each channel is widened to 32 bits before its shift; an alpha of 128 or more shifted by 24
    // as a plain int would reach the sign bit. The layout must mirror FxMotionColour, since
    // colours are compared in this packed form.
    out.all = uint32_t{colour.alpha} << 24 | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
    return out;
}

// The properties of each filter container, in the order frames are
// invalidated.
struct FxPropertyNames {
    // Tested with MatchesId against a filter container; the names of the matching row are then
    // looked up in that container. A property missing from its row would not have its frames
    // invalidated when a long span's filter changes.
    const char16_t* containerId;
    std::vector<const char16_t*> names;
};

const std::vector<FxPropertyNames>& FxPropertyTable()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const std::vector<FxPropertyNames> table = {
        {u"DropShadow_Filter",
            {u"DropShadow_BlurX", u"DropShadow_BlurY", u"DropShadow_Strength", u"DropShadow_Angle",
                u"DropShadow_Distance", u"DropShadow_Knockout", u"DropShadow_InnerShadow", u"DropShadow_HideObject",
                u"DropShadow_Color", u"DropShadow_Quality"}},
        {u"Blur_Filter", {u"Blur_BlurX", u"Blur_BlurY", u"Blur_Quality"}},
        {u"Glow_Filter",
            {u"Glow_BlurX", u"Glow_BlurY", u"Glow_Strength", u"Glow_Color", u"Glow_Knockout", u"Glow_InnerGlow",
                u"Glow_Quality"}},
        {u"Bevel_Filter",
            {u"Bevel_BlurX", u"Bevel_BlurY", u"Bevel_Strength", u"Bevel_Angle", u"Bevel_Distance", u"Bevel_Knockout",
                u"Bevel_Type", u"Bevel_ShadowColor", u"Bevel_HilightColor", u"Bevel_Quality"}},
        {u"GradientGlow_Filter",
            {u"GradientGlow_BlurX", u"GradientGlow_BlurY", u"GradientGlow_Strength", u"GradientGlow_Angle",
                u"GradientGlow_Distance", u"GradientGlow_Knockout", u"GradientGlow_Type", u"GradientGlow_Gradient",
                u"GradientGlow_Quality"}},
        {u"GradientBevel_Filter",
            {u"GradientBevel_BlurX", u"GradientBevel_BlurY", u"GradientBevel_Strength", u"GradientBevel_Angle",
                u"GradientBevel_Distance", u"GradientBevel_Knockout", u"GradientBevel_Type",
                u"GradientBevel_Gradient", u"GradientBevel_Quality"}},
        {u"AdjustColor_Filter", {u"AdjColor_Brightness", u"AdjColor_Contrast", u"AdjColor_Saturation", u"AdjColor_Hue"}},
    };
    return table;
}

// The kind of the motion's filter at the index; -1 for none or an unknown id.
int FxMotionFilterKind(CKestoAnimationCore* motion, unsigned index)
{
    const CPropertyContainer* filter = motion ? motion->GetFilterChildContainerConst(index) : nullptr;
    return filter ? GetGraphicEffectIdFromAnimCoreId(filter->GetId()) : -1;
}

// The entries of a filter list in order (null entries stay, as the walk
// over two lists counts them).
std::vector<CObject*> FxListEntries(const CObList* list)
{
    std::vector<CObject*> entries;
    if (!list)
        return entries;
    // GetNext returns the current entry and moves p on; p becomes null after the last entry and
    // ends the loop.
    for (POSITION p = list->GetHeadPosition(); p;)
        entries.push_back(list->GetNext(p));
    return entries;
}

// The values of a filter in the motion's units.
struct FxFilterValues {
    // One struct serves all filter kinds, and fields a kind does not have keep these defaults. The
    // angle is in degrees here, while filter objects hold radians.
    double blurX = 0, blurY = 0, strength = 0, angle = 0, distance = 0;
    double brightness = 0, contrast = 0, saturation = 0, hue = 0;
    BasicRGBAColor color, highlight;
    bool knockout = false, inner = false, hideObject = false;
    unsigned type = 0, quality = 1;
    BasicColorGradient gradient;
};

// The filter's values; false for a filter the motion cannot carry.
bool FxValuesOfFilter(CGraphicEffect* effect, FxFilterValues& v)
{
    // Colour adjustment shares no values with the other kinds and is dealt with first. The rest
    // are read through CDropShadowEffect, and bevels and gradients add their own values
    // afterwards. A null effect fails both casts and gives false.
    if (auto* adjust = dynamic_cast<CAdjustColorEffect*>(effect)) {
        v.brightness = adjust->GetBrightness();
        v.contrast = adjust->GetContrast();
        v.saturation = adjust->GetSaturation();
        v.hue = adjust->GetHue();
        return true;
    }
    auto* shadow = dynamic_cast<CDropShadowEffect*>(effect);
    if (!shadow)
        return false;
    v.blurX = shadow->GetBlurX();
    v.blurY = shadow->GetBlurY();
    v.strength = shadow->GetStrength();
    v.angle = FxDegreesOf(shadow->GetAngle());
    v.distance = shadow->GetDistance();
    v.color = FxMotionColour(shadow->GetColor());
    v.knockout = shadow->GetKnockout();
    v.inner = shadow->GetInner();
    v.hideObject = shadow->GetHideObject();
    v.quality = static_cast<unsigned>(shadow->GetQuality());
    if (auto* bevel = dynamic_cast<CBevelEffect*>(effect)) {
        v.type = static_cast<unsigned>(bevel->GetTypeIndex());
        v.highlight = FxMotionColour(bevel->GetHighlightColor());
    }
    if (auto* gradient = dynamic_cast<CGradientGlowEffect*>(effect)) {
        v.type = static_cast<unsigned>(gradient->GetTypeIndex());
        gradient->GetGradientAsAnimCoreGradient(v.gradient);
    }
    return true;
}

// The motion's values of its filter at the index, read as `kind`.
bool FxReadMotionValues(CKestoAnimationCore* motion, unsigned index, int kind, const AU::CRationalTime& t,
    FxFilterValues& v)
{
    switch (kind) {
    case kDropShadowEffectID:
        return motion->GetDropShadowFilterValues(index, t, v.blurX, v.blurY, v.strength, v.angle, v.distance, v.color,
            v.knockout, v.inner, v.hideObject, v.quality);
    case kBlurEffectID:
        return motion->GetBlurFilterValues(index, t, v.blurX, v.blurY, v.quality);
    case kGlowEffectID:
        return motion->GetGlowFilterValues(index, t, v.blurX, v.blurY, v.strength, v.color, v.knockout, v.inner,
            v.quality);
    case kBevelEffectID:
        return motion->GetBevelFilterValues(index, t, v.blurX, v.blurY, v.strength, v.angle, v.distance, v.color,
            v.highlight, v.knockout, v.type, v.quality);
    case kGradientGlowEffectID:
        return motion->GetGradientGlowFilterValues(index, t, v.blurX, v.blurY, v.strength, v.angle, v.distance,
            v.knockout, v.type, v.gradient, v.quality);
    case kGradientBevelEffectID:
        return motion->GetGradientBevelFilterValues(index, t, v.blurX, v.blurY, v.strength, v.angle, v.distance,
            v.knockout, v.type, v.gradient, v.quality);
    case kAdjustColorEffectID:
        return motion->GetAdjustColorFilterValues(index, t, v.brightness, v.contrast, v.saturation, v.hue);
    default:
        return false;
    }
}

} // namespace

// Writes all values of a filter object into the motion at one time. The container at the index
// must already exist and be of the filter's kind; this does not create it.
bool SetFilterPropertiesFromGraphicEffectHelper(CKestoAnimationCore* motion, unsigned filterIndex,
    const AU::CRationalTime& time, CGraphicEffect* effect)
{
    if (!motion || !effect)
        return false;
    const std::u16string id = FilterHelper::GetAnimCoreIdFilterId(effect->GetEffectID());
    const CPropertyContainer* filter = motion->GetFilterChildContainerConst(filterIndex);
    FxFilterValues v;
    // The id check keeps, for example, glow values out of a blur container when an index no longer
    // fits the filter. FxValuesOfFilter runs last, once the container is known to match.
    if (id.empty() || !filter || !filter->MatchesId(id) || !FxValuesOfFilter(effect, v))
        return false;
    switch (effect->GetEffectID()) {
    case kDropShadowEffectID:
        return motion->SetDropShadowFilterValues(filterIndex, time, v.blurX, v.blurY, v.strength, v.angle, v.distance,
            v.color, v.knockout, v.inner, v.hideObject, v.quality);
    case kBlurEffectID:
        return motion->SetBlurFilterValues(filterIndex, time, v.blurX, v.blurY, v.quality);
    case kGlowEffectID:
        return motion->SetGlowFilterValues(filterIndex, time, v.blurX, v.blurY, v.strength, v.color, v.knockout,
            v.inner, v.quality);
    case kBevelEffectID:
        return motion->SetBevelFilterValues(filterIndex, time, v.blurX, v.blurY, v.strength, v.angle, v.distance,
            v.color, v.highlight, v.knockout, v.type, v.quality);
    // The setters of the two gradient filters take the gradient before knockout and type, while
    // the getters in FxReadMotionValues take it after them. Keep this in mind when copying an
    // argument list.
    case kGradientGlowEffectID:
        return motion->SetGradientGlowFilterValues(filterIndex, time, v.blurX, v.blurY, v.strength, v.angle,
            v.distance, v.gradient, v.knockout, v.type, v.quality);
    case kGradientBevelEffectID:
        return motion->SetGradientBevelFilterValues(filterIndex, time, v.blurX, v.blurY, v.strength, v.angle,
            v.distance, v.gradient, v.knockout, v.type, v.quality);
    case kAdjustColorEffectID:
        return motion->SetAdjustColorFilterValues(filterIndex, time, v.brightness, v.contrast, v.saturation, v.hue);
    default:
        return false;
    }
}

// The reverse of the setter above: the effect must already exist with the same kind as the
// container, and its values are overwritten. On false the effect has not been changed.
bool FilterHelper::GetGraphicEffectFromFilterPropsHelper(CKestoAnimationCore* motion, unsigned filterIndex,
    const AU::CRationalTime& time, CGraphicEffect* effect)
{
    if (!motion || !effect || !motion->HasFilters())
        return false;
    const int kind = FxMotionFilterKind(motion, filterIndex);
    if (kind < 0 || kind == kNoEffectID || kind != effect->GetEffectID())
        return false;
    FxFilterValues v;
    if (!FxReadMotionValues(motion, filterIndex, kind, time, v))
        return false;
    if (auto* adjust = dynamic_cast<CAdjustColorEffect*>(effect)) {
        adjust->SetBrightness(static_cast<float>(v.brightness));
        adjust->SetContrast(static_cast<float>(v.contrast));
        adjust->SetSaturation(static_cast<float>(v.saturation));
        adjust->SetHue(static_cast<float>(v.hue));
        adjust->ForceUpdate();
        return true;
    }
    auto* shadow = dynamic_cast<CDropShadowEffect*>(effect);
    if (!shadow)
        return false;
    shadow->SetBlurX(static_cast<float>(v.blurX));
    shadow->SetBlurY(static_cast<float>(v.blurY));
    // Blur has just the two blur sizes and the quality, so the remaining setters are skipped for
    // it.
    if (kind != kBlurEffectID) {
        // The filter holds its strength as a whole number, so an interpolated 62.7 becomes 62.
        shadow->SetStrength(static_cast<int>(std::trunc(v.strength)));
        // A glow has neither angle nor distance; FxReadMotionValues leaves both at 0, and writing
        // them would overwrite the filter's own values.
        if (kind != kGlowEffectID)
            shadow->SetAngle(FxRadiansOf(v.angle));
        if (kind != kGlowEffectID)
            shadow->SetDistance(static_cast<float>(v.distance));
        // The gradient kinds carry their colours in the gradient, so a single colour is not
        // written for them.
        if (kind == kDropShadowEffectID || kind == kGlowEffectID || kind == kBevelEffectID)
            shadow->SetColor(FxFilterColour(v.color));
        if (auto* bevel = dynamic_cast<CBevelEffect*>(effect))
            bevel->SetHighlightColor(FxFilterColour(v.highlight));
        shadow->SetKnockout(v.knockout);
        if (kind == kDropShadowEffectID || kind == kGlowEffectID)
            shadow->SetInner(v.inner);
        if (kind == kDropShadowEffectID)
            shadow->SetHideObject(v.hideObject);
        if (auto* bevel = dynamic_cast<CBevelEffect*>(effect))
            bevel->SetFromTypeIndex(v.type);
        if (auto* gradient = dynamic_cast<CGradientGlowEffect*>(effect)) {
            gradient->SetFromTypeIndex(v.type);
            gradient->SetGradientFromAnimCoreGradient(v.gradient);
        }
    }
    shadow->SetQuality(static_cast<int>(v.quality));
    return true;
}

// Builds new filter objects for the motion's filters at one time and appends them to the list,
// which must come in empty. The caller then owns them. True means the motion was read, not that
// the list has entries.
bool FilterHelper::GetFilterListFromAnimationCoreHelper(const AU::CRationalTime& time, CKestoAnimationCore* motion, CObList& list)
{
    if (!motion || !motion->HasFilters() || !list.IsEmpty())
        return false;
    const unsigned count = motion->GetTotalFilters();
    for (unsigned i = 0; i < count; ++i) {
        const int kind = FxMotionFilterKind(motion, i);
        CGraphicEffect* filter = kind >= 0 ? NewGraphicEffect(kind) : nullptr;
        // A container of unknown kind is passed over. List positions therefore match container
        // indices as long as nothing is skipped.
        if (!filter)
            continue;
        filter->SetEnabled(motion->FilterIsEnabled(i));
        if (FilterHelper::GetGraphicEffectFromFilterPropsHelper(motion, i, time, filter))
            list.AddTail(filter);
        else
            delete filter;
    }
    return true;
}

// Rebuilds the motion's filters from those of the target, writing their values at time 0. What the
// motion held before is dropped, so animated filter values are lost.
void FilterHelper::PopulateAnimcoreWithFiltersHelper(CKestoAnimationCore* motion, CPicObj* target)
{
    if (!motion || !target)
        return;
    GraphicEffectInstance* effects = target->GetGraphicEffect();
    const CObList* source = effects ? effects->GetFilters() : nullptr;
    // For such a target the filters come from the record at the playhead, if there is one. That
    // record may have no list; source is then null and the motion ends up without filters.
    if (target->BelongsToNewAnimationSpan()) {
        CObList* between = nullptr;
        if (target->GetMotionObjGraphicEffectsList(between, 0, true))
            source = between;
    }
    motion->RemoveAllFilters();
    const AU::CRationalTime zero(0, motion->GetTimeScale());
    for (CObject* entry : FxListEntries(source)) {
        auto* filter = dynamic_cast<CGraphicEffect*>(entry);
        const std::u16string id = filter ? FilterHelper::GetAnimCoreIdFilterId(filter->GetEffectID()) : std::u16string();
        unsigned index = 0;
        // AddFilter reports where the container went, and the calls below use that index rather
        // than the position in the source list, since entries may be skipped.
        if (id.empty() || !motion->AddFilter(id, index))
            continue;
        motion->EnableFilter(index, filter->IsEnabled());
        SetFilterPropertiesFromGraphicEffectHelper(motion, index, zero, filter);
    }
}

// Takes a timeline frame, or the playhead in its place. True with a null list means that the
// record exists but has no filters. The list belongs to the record, so don't free it or hold it
// across a recalculation, which gives the record a new one.
bool CPicObj::GetMotionObjGraphicEffectsList(CObList*& list, unsigned frame, bool usePlayhead)
{
    list = nullptr;
    CPicFrame* keyframe = IsTweenable() ? GetFrameFromPicObj() : nullptr;
    if (!keyframe || !keyframe->IsMotionObject() || !OwnerPage())
        return false;
    const int chosen = usePlayhead ? keyframe->GetPlayheadFrame() : static_cast<int>(frame);
    if (chosen < 0 || !keyframe->IsFrameIndexWithinSpan(static_cast<unsigned>(chosen)))
        return false;
    // Records are counted from the start of the span: with the keyframe at 10, timeline frame 17
    // uses record 7.
    const CBetweenInfo* record = keyframe->GetBetweenInfo(static_cast<unsigned>(chosen - keyframe->FrameNum()), 0);
    if (!record)
        return false;
    list = record->GetFilters();
    return true;
}

bool CPicFrame::HasFilterProperties()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    return motion && motion->HasFilters();
}

// Marks the frames touched by a filter change at the given time, one property at a time. A
// container matches at most one row, and the walk ends there.
void CPicFrame::InvalidateAffectedFramesForFilterChange(unsigned filterIndex, AU::CRationalTime time)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    const CPropertyContainer* filter = motion ? motion->GetFilterChildContainerConst(filterIndex) : nullptr;
    if (!filter)
        return;
    for (const FxPropertyNames& row : FxPropertyTable()) {
        if (!filter->MatchesId(row.containerId))
            continue;
        for (const char16_t* name : row.names)
            InvalidateAffectedMotionObjectFrames(filter->GetProperty(name), time);
        return;
    }
}

// Unlike GetMotionObjGraphicEffectsList, this takes an offset within the span, not a timeline
// frame.
bool CPicFrame::SetFilterPropsFromGraphicEffect(unsigned filterIndex, unsigned frameOffset, CGraphicEffect* effect)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || !effect || frameOffset >= static_cast<unsigned>(m_duration))
        return false;
    const std::u16string id = FilterHelper::GetAnimCoreIdFilterId(effect->GetEffectID());
    const CPropertyContainer* filter = motion->GetFilterChildContainerConst(filterIndex);
    if (id.empty() || !filter || !filter->MatchesId(id))
        return false;
    const AU::CRationalTime time = MotionTimeOfFrame(frameOffset);
    const bool answer = SetFilterPropertiesFromGraphicEffectHelper(motion, filterIndex, time, effect);
    // In spans shorter than the limit nothing is marked, because ApplyFilterChangeToMotionObject
    // recalculates those as a whole. In longer ones these marks tell the recalculation which
    // frames to redo.
    if (AU::GetTotalFramesForDuration(motion->GetDuration()) >= kFxPartialRecalcFrames)
        InvalidateAffectedFramesForFilterChange(filterIndex, time);
    return answer;
}

// Compares without tolerance. A pair that can't be compared, such as two different kinds, also
// gives false, which the caller treats as a difference to be written.
bool CPicFrame::CompareFilterPropsWithGraphicEffect(unsigned filterIndex, unsigned frameOffset,
    CGraphicEffect* effect)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || !motion->HasFilters() || !effect || frameOffset >= static_cast<unsigned>(m_duration))
        return false;
    const int kind = FxMotionFilterKind(motion, filterIndex);
    if (kind < 0 || kind != effect->GetEffectID())
        return false;
    FxFilterValues m;
    FxFilterValues f;
    if (!FxReadMotionValues(motion, filterIndex, kind, MotionTimeOfFrame(frameOffset), m) ||
        !FxValuesOfFilter(effect, f))
        return false;
    if (kind == kAdjustColorEffectID)
        return m.brightness == f.brightness && m.contrast == f.contrast && m.saturation == f.saturation &&
               m.hue == f.hue;
    auto* shadow = dynamic_cast<CDropShadowEffect*>(effect);
    const bool common = m.blurX == f.blurX && m.blurY == f.blurY && m.quality == f.quality;
    // For a blur these three values decide the answer; for the other kinds a difference here
    // already settles it.
    if (kind == kBlurEffectID || !common)
        return common;
    if (m.strength != f.strength || m.knockout != f.knockout)
        return false;
    // Compares all four channels at once in packed form, so a change of alpha alone counts as a
    // difference.
    const auto sameColour = [](const BasicRGBAColor& a, SRGB b) { return FxFilterColour(a).all == b.all; };
    if (kind == kGlowEffectID)
        return sameColour(m.color, shadow->GetColor()) && m.inner == f.inner;
    // The angle is compared in radians: the motion's degrees converted in
    // double precision against the filter's radians.
    const double radians = m.angle * kFxAnglePi / 180.0;
    if (radians != static_cast<double>(shadow->GetAngle()) || m.distance != f.distance)
        return false;
    switch (kind) {
    case kDropShadowEffectID:
        return sameColour(m.color, shadow->GetColor()) && m.inner == f.inner && m.hideObject == f.hideObject;
    case kBevelEffectID:
        return sameColour(m.color, shadow->GetColor()) &&
               sameColour(m.highlight, static_cast<CBevelEffect*>(shadow)->GetHighlightColor()) && m.type == f.type;
    // What is left here are gradient glow and gradient bevel; the other kinds have returned or
    // have a case of their own.
    default:
        return m.type == f.type && m.gradient == f.gradient;
    }
}

// Carries a filter edit into the motion in one of three ways: an empty list removes all filters, a
// fromIndex moves or removes one, and otherwise the new list is compared with the playhead
// record's list.
void CPicFrame::ApplyFilterChangeToMotionObject(const CObList* newList, int fromIndex, int toIndex,
    signed char stayInSpan)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    // The guard is up while ApplyMotionStartFrameEffects writes the motion's own filters to the
    // target; without it that write could come back here as if it were an edit.
    if (!motion || m_motionData->filterChangeGuard)
        return;
    // These three flags choose the recalculation in finish: new values alone allow a partial one,
    // while changed enabling or structure needs the whole span.
    bool enablingChanged = false;
    bool structureChanged = false;
    bool valuesChanged = false;
    // The motion's state before the change goes with the frame's undo.
    bool undoSaved = false;
    // Must be called before the first change to the motion, or the undo would hold the changed
    // state.
    const auto saveUndoOnce = [&] {
        if (!undoSaved)
            SaveUndo();
        undoSaved = true;
    };
    const auto recalculateWhole = [&] {
        RecalculateMotionObjectFrames(true);
        if (undoSaved)
            SaveRecalcMotionObjectFramesUndo();
    };
    const auto finish = [&] {
        // When nothing changed, the first record is still marked invalid, so a partial
        // recalculation has at least that frame to redo.
        if (!enablingChanged && !structureChanged && !valuesChanged && GetBetweenFrameCount() > 0)
            if (CBetweenInfo* first = GetBetweenInfo(0, 0))
                first->m_invalid = true;
        // A 30-frame span with new values alone redoes just its invalid frames; a 19-frame span,
        // or a filter added or switched off, redoes everything.
        if (!enablingChanged && !structureChanged &&
            AU::GetTotalFramesForDuration(motion->GetDuration()) >= kFxPartialRecalcFrames) {
            RecalcInvalidMotionObjectFrames(false);
            if (undoSaved)
                SaveRecalcMotionObjectFramesUndo();
        } else {
            recalculateWhole();
        }
    };

    if (!newList || newList->IsEmpty()) {
        if (motion->HasFilters()) {
            saveUndoOnce();
            motion->RemoveAllFilters();
            recalculateWhole();
            return;
        }
        finish();
        return;
    }
    CPicObj* target = GetKeyObject();
    GraphicEffectInstance* effects = target ? target->GetGraphicEffect() : nullptr;
    if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsFilters)) {
        finish();
        return;
    }
    if (fromIndex >= 0) {
        saveUndoOnce();
        // A negative toIndex means that the filter was taken out rather than moved.
        if (toIndex >= 0)
            motion->MoveFilter(static_cast<unsigned>(fromIndex), static_cast<unsigned>(toIndex));
        else
            motion->RemoveFilter(static_cast<unsigned>(fromIndex));
        recalculateWhole();
        return;
    }

    int frame = GetPlayheadFrame();
    // With stayInSpan a playhead outside the span is replaced by the span's first frame. Otherwise
    // such a playhead finds no record below, and no filter of the motion is changed.
    if (stayInSpan && (frame < 0 || !IsFrameIndexWithinSpan(static_cast<unsigned>(frame))))
        frame = FrameNum();
    CObList* oldList = nullptr;
    if (frame < 0 || !target->GetMotionObjGraphicEffectsList(oldList, static_cast<unsigned>(frame), false)) {
        finish();
        return;
    }
    const unsigned offset = static_cast<unsigned>(frame - FrameNum());
    const std::vector<CObject*> fresh = FxListEntries(newList);
    const std::vector<CObject*> old = FxListEntries(oldList);
    const size_t n = fresh.size();
    const size_t o = old.size();
    // Three positions are kept in step: k in the new list, at in the old one, and i in the
    // motion's containers. An insertion advances k and i, a removal advances at, and a matched
    // pair advances all three.
    unsigned i = 0;
    size_t at = 0;
    // Puts a container of the new filter's kind at index i.
    const auto insertAt = [&](CGraphicEffect* filter) {
        const std::u16string id = FilterHelper::GetAnimCoreIdFilterId(filter->GetEffectID());
        unsigned index = i;
        // If no container could be inserted, i stays where it is and still points at the next old
        // filter.
        if (id.empty() || !motion->InsertFilter(id, index))
            return;
        motion->EnableFilter(index, filter->IsEnabled());
        SetFilterPropsFromGraphicEffect(index, offset, filter);
        i = index + 1;
        structureChanged = true;
    };
    saveUndoOnce();
    for (size_t k = 0; k < n;) {
        auto* entry = dynamic_cast<CGraphicEffect*>(fresh[k]);
        // The old list is used up, so the remaining new filters are appended. i follows the index
        // AddFilter reports.
        if (at >= o) {
            const std::u16string id = entry ? FilterHelper::GetAnimCoreIdFilterId(entry->GetEffectID()) : std::u16string();
            unsigned index = 0;
            if (!id.empty() && motion->AddFilter(id, index)) {
                i = index;
                motion->EnableFilter(i, entry->IsEnabled());
                structureChanged = true;
                SetFilterPropsFromGraphicEffect(i, offset, entry);
            }
            ++k;
            continue;
        }
        auto* previous = dynamic_cast<CGraphicEffect*>(old[at]);
        if (entry && previous && entry->GetEffectID() != previous->GetEffectID()) {
            // The list lengths tell what happened when kinds differ. Old blur, glow and new blur,
            // shadow, glow is an insertion: shadow goes in at 1, i becomes 2, and glow is then
            // compared with glow.
            if (n > o) {
                insertAt(entry);
                ++k;
            } else if (n < o) {
                // i is not advanced, because the next container moves down into the freed place.
                // Old shadow, blur, glow and new shadow, glow removes index 1, and glow is then
                // found at 1.
                motion->RemoveFilter(i);
                structureChanged = true;
                ++at;
            } else {
                // Equal lengths mean a replacement: the old container goes and one of the new kind
                // takes its index.
                motion->RemoveFilter(i);
                structureChanged = true;
                insertAt(entry);
                ++k;
                ++at;
            }
            continue;
        }
        if (entry && entry->IsEnabled() != motion->FilterIsEnabled(i)) {
            motion->EnableFilter(i, entry->IsEnabled());
            enablingChanged = true;
        }
        // Values are written when they differ from the motion's at this frame, so an untouched
        // filter does not get new values here.
        if (!CompareFilterPropsWithGraphicEffect(i, offset, entry)) {
            SetFilterPropsFromGraphicEffect(i, offset, entry);
            valuesChanged = true;
        }
        ++k;
        ++at;
        ++i;
    }
    // Old filters left over are removed at the same index each time, as the following ones move
    // down. Three old filters against one matching new one removes index 1 twice.
    for (; at < o; ++at) {
        motion->RemoveFilter(i);
        structureChanged = true;
    }
    finish();
}

// Gives the target the colour effect and the filters that the motion has at time 0.
// CalcMotionObjStartFrame calls it after placing the target.
void ApplyMotionStartFrameEffects(CPicFrame* frame, CPicObj* target, const ColorTransformExtended& colour)
{
    CMotionObjectFrameData* data = frame ? frame->GetMotionData() : nullptr;
    CKestoAnimationCore* motion = data ? frame->GetAnimationCore() : nullptr;
    GraphicEffectInstance* effects = motion && target ? target->GetGraphicEffect() : nullptr;
    if (!effects)
        return;
    if (effects->Supports(GraphicEffectInstance::kSupportsColorEffect))
        effects->SetColorEffectFromTween(colour);
    OwnedGraphicEffectList list(new CObList(10));
    FilterHelper::GetFilterListFromAnimationCoreHelper(frame->MotionTimeOfFrame(0), motion, *list);
    const bool some = !list->IsEmpty();
    // Leaves the filters alone when the target can't take them, when neither side has a list, or
    // when both lists are equal, so the bitmaps are not marked dirty without need.
    if ((some && !effects->Supports(GraphicEffectInstance::kSupportsFilters)) || (!some && !effects->GetFilters()) ||
        IsGraphicEffectListEqual(effects->GetFilters(), list.get()))
        return;
    // The earlier value is restored at the end instead of plain false, so a guard raised further
    // out stays up.
    const bool guard = data->filterChangeGuard;
    data->filterChangeGuard = true;
    effects->SetGraphicEffectList(some ? list.get() : nullptr, -1, -1, true, 0);
    effects->SetEffectBitmapDirty(true);
    effects->SetBitmapObjectDirty(true);
    data->filterChangeGuard = guard;
}

// Stores the motion's filters at this time in the record and lends the same list to the target's
// effects until the destructor runs. The record must keep that list for as long as this object
// lives.
MotionFrameFilters::MotionFrameFilters(CKestoAnimationCore* motion, CPicObj* target, CBetweenInfo* record,
    const AU::CRationalTime& time)
{
    if (!motion || !record)
        return;
    // A record keeps no filters the motion no longer has.
    if (!motion->HasFilters()) {
        record->SetFilters(nullptr);
        return;
    }
    OwnedGraphicEffectList list(new CObList(10));
    FilterHelper::GetFilterListFromAnimationCoreHelper(time, motion, *list);
    if (list->IsEmpty()) {
        record->SetFilters(nullptr);
        return;
    }
    // Ownership passes from the local holder to the record; the target's effects merely borrow the
    // pointer.
    CObList* filters = list.release();
    record->SetFilters(filters);
    m_effects = target ? target->GetGraphicEffect() : nullptr;
    if (!m_effects)
        return;
    m_effects->SetEffectBitmapDirty(true);
    m_own = m_effects->SwapFilters(filters);
    // A separate flag is needed because m_own may be null for a target without filters of its own,
    // and that null must be swapped back too.
    m_swapped = true;
}

// Puts the target's own filters back. The list that comes out belongs to the record, so it is not
// freed here. The bitmap is marked dirty again because the filters have changed once more.
MotionFrameFilters::~MotionFrameFilters()
{
    if (!m_swapped)
        return;
    m_effects->SwapFilters(m_own);
    m_effects->SetEffectBitmapDirty(true);
}
