// The colour effect of a motion tween span: the target's colour effect
// (alpha, brightness, tint or advanced) written into the span's motion at
// the frame being edited, its settings and colour transform read back at
// any frame, and the frames a colour edit affects.
#include "ObjectStore/PicFrame.h"

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MotionTweenEffects.h"

namespace AU = AnimationCore::Utilities;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::Properties::CPropertyContainer;
using KestoMotion::CKestoAnimationCore;

namespace {

// Spans this long or longer recompute only what a colour edit affects.
constexpr unsigned kColourPartialRecalcFrames = 20;

// The frame of the span a colour edit at the playhead lands on: the
// playhead, or the span's first frame when the playhead lies outside it.
unsigned ColourEditOffset(CPicFrame* frame)
{
    const int playhead = frame->GetPlayheadFrame();
    // A negative playhead is caught before the cast to unsigned. In a span starting at 30, a
    // playhead at 34 gives 4.
    if (playhead < 0 || !frame->IsFrameIndexWithinSpan(static_cast<unsigned>(playhead)))
        return 0;
    return static_cast<unsigned>(playhead - frame->FrameNum());
}

// A multiplier (256 = 1.0) as the advanced effect's percentage.
double ColourPercentOfMultiplier(int16_t multiplier)
{
    return ExtractXFormValHelper(multiplier, 256, 100);
}

} // namespace

// Turns the motion's colour effect at a given time into a colour transform. The result is cleared
// first, so with no active effect, or with a value that cannot be read, the caller gets the
// cleared transform and not old content. Amounts are cut to whole numbers, so 49.9 counts as 49.
void GetColorMatrixForFrame(CKestoAnimationCore* motion, const AU::CRationalTime& time, ColorTransformExtended* out)
{
    if (!motion || !out)
        return;
    out->Clear();
    if (!motion->HasActiveColorTransform())
        return;
    if (motion->ActiveColorXformIsAlpha()) {
        double alpha = 0;
        if (motion->GetAlphaValue(time, alpha))
            SetColorMatrixForAlpha(static_cast<int>(alpha), out);
    } else if (motion->ActiveColorXformIsBrightness()) {
        double brightness = 0;
        if (motion->GetBrightnessValue(time, brightness))
            SetColorMatrixForBrightness(static_cast<int>(brightness), out);
    } else if (motion->ActiveColorXformIsTint()) {
        double amount = 0;
        BasicRGBAColor colour;
        if (motion->GetTintValues(time, amount, colour))
            SetColorMatrixForTint(static_cast<int>(amount), colour.red, colour.green, colour.blue, out);
    } else if (motion->ActiveColorXformIsAdvanced()) {
        // Mind the two orders: the motion answers percent and offset channel by channel with alpha
        // last, while SetColorMatrixForAdvanced takes the four percentages and then the four
        // offsets, with alpha first in each group.
        double rp = 0, ro = 0, gp = 0, go = 0, bp = 0, bo = 0, ap = 0, ao = 0;
        if (motion->GetAdvancedColorValues(time, rp, ro, gp, go, bp, bo, ap, ao))
            SetColorMatrixForAdvanced(static_cast<int>(ap), static_cast<int>(rp), static_cast<int>(gp),
                static_cast<int>(bp), static_cast<int>(ao), static_cast<int>(ro), static_cast<int>(go),
                static_cast<int>(bo), out);
    }
}

bool CPicFrame::IsApplyingMotionObjectColorTransform() const
{
    return m_motionData && m_motionData->applyingColorTransform;
}

// While this flag is set, ApplyColorTransformToMotionObject returns without touching the motion.
bool CPicFrame::ShouldIgnoreApplyColorTransformCalls() const
{
    return m_motionData && m_motionData->ignoreColorTransformCalls;
}

bool CPicFrame::HasColorChanges()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    return motion && motion->HasActiveColorTransform();
}

// Writes the target's colour effect into the motion at the given time. The kind and the amounts
// come from the effect stored on the target, and the transform supplies the numbers only for the
// advanced effect. kindChanged is written only when the kind is switched or removed, so callers
// start it at 0. False means there is nothing to recompute.
bool CPicFrame::ApplyColorXformToMotionObjHelper(const ColorTransform* transform, AU::CRationalTime& time,
    signed char& kindChanged)
{
    CKestoAnimationCore* motion = transform && IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    GraphicEffectInstance* effects = target ? target->GetGraphicEffect() : nullptr;
    if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsColorEffect))
        return false;
    const ColorTransformExtended& effect = effects->GetColorEffect();
    // Kinds out of range are turned away here, which lets the default case below stand for alpha.
    if (effect.m_kind < 0 || effect.m_kind > ColorTransformExtended::kAlpha)
        return false;
    switch (effect.m_kind) {
    case ColorTransformExtended::kNone:
        // With no effect on either side nothing changes, and answering false spares the caller a
        // recomputation.
        if (!motion->HasActiveColorTransform())
            return false;
        kindChanged = motion->RemoveColorTransform() ? 1 : 0;
        return true;
    case ColorTransformExtended::kBrightness:
        // The motion's colour transform is switched only when another kind is active. An edit
        // within the same kind just sets the value at this time.
        if (!motion->ActiveColorXformIsBrightness())
            kindChanged = motion->SetColorTransform(u"Brightness_ColorXform") ? 1 : 0;
        motion->SetBrightnessValue(time, effect.m_percent);
        return true;
    case ColorTransformExtended::kTint: {
        if (!motion->ActiveColorXformIsTint())
            kindChanged = motion->SetColorTransform(u"Tint_ColorXform") ? 1 : 0;
        // The colour is packed with alpha in the top byte, then red, green and blue. 0xFF336699
        // gives red 0x33, green 0x66, blue 0x99 and alpha 0xFF.
        const uint32_t c = effect.m_color.all;
        BasicRGBAColor colour;
        colour.SetColor(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
            static_cast<uint8_t>(c >> 24));
        motion->SetTintValues(time, effect.m_percent, colour);
        return true;
    }
    case ColorTransformExtended::kAdvanced:
        if (!motion->ActiveColorXformIsAdvanced())
            kindChanged = motion->SetColorTransform(u"Advanced_ColorXform") ? 1 : 0;
        // Only the multipliers are converted to percentages. The offsets are passed on as they
        // are.
        motion->SetAdvancedColorValues(time, ColourPercentOfMultiplier(transform->ra), transform->rb,
            ColourPercentOfMultiplier(transform->ga), transform->gb, ColourPercentOfMultiplier(transform->ba),
            transform->bb, ColourPercentOfMultiplier(transform->aa), transform->ab);
        return true;
    default:
        if (!motion->ActiveColorXformIsAlpha())
            kindChanged = motion->SetColorTransform(u"Alpha_ColorXform") ? 1 : 0;
        motion->SetAlphaValue(time, effect.m_percent);
        return true;
    }
}

// Takes a colour edit on the target into the motion at the playhead's frame and recomputes what it
// touches. Needs the frame's motion data to exist already, and does nothing during another such
// call or while calls are to be ignored.
void CPicFrame::ApplyColorTransformToMotionObject(const ColorTransform* transform, bool /*clampToSpan*/)
{
    if (!m_motionData || m_motionData->applyingColorTransform || m_motionData->ignoreColorTransformCalls)
        return;
    // Raised for the whole edit, including the recomputation. If that work applies a colour to the
    // target and so leads back here, the nested call returns at once.
    m_motionData->applyingColorTransform = true;
    CKestoAnimationCore* motion = transform && IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (motion) {
        // An edit with the playhead outside the span (possible only when
        // the caller asks to stay in the span) lands on its first frame: the
        // motion has no time outside the span.
        AU::CRationalTime t = MotionTimeOfFrame(ColourEditOffset(this));
        // The motion's state before the edit goes with the frame's undo.
        SaveUndo();
        // Stays 0 unless the helper reports a switch of kind, and the choice below depends on it.
        signed char kindChanged = 0;
        if (ApplyColorXformToMotionObjHelper(transform, t, kindChanged)) {
            // A new kind affects the whole span, so every frame is recomputed. Otherwise length
            // decides: a span of 19 frames is done in full, while one of 20 or more redoes just
            // the frames this edit affects.
            if (AU::GetTotalFramesForDuration(motion->GetDuration()) < kColourPartialRecalcFrames || kindChanged) {
                RecalculateMotionObjectFrames(true);
            } else {
                // The affected frames must be marked first, because the next call recomputes only
                // marked ones.
                InvalidateAffectedFramesForColorXFormChange(t);
                RecalcInvalidMotionObjectFrames(false);
            }
            SaveRecalcMotionObjectFramesUndo();
        }
    }
    // The flag has to be lowered on every way out, or later colour edits would be ignored. An
    // early return added above would need to do so as well.
    m_motionData->applyingColorTransform = false;
}

// Gives a new motion the colour effect its target already has, at the first frame. A target
// without an effect leaves the motion with no colour transform. Neither undo nor recomputation
// happens here: CreateNewMotionObject recalculates the span afterwards.
void CPicFrame::SetupInitialMotionObjColorXform()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    GraphicEffectInstance* effects = target ? target->GetGraphicEffect() : nullptr;
    if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsColorEffect) ||
        effects->GetColorEffect().m_kind == ColorTransformExtended::kNone)
        return;
    AU::CRationalTime zero = MotionTimeOfFrame(0);
    signed char kindChanged = 0;
    // A copy, so the transform handed over cannot change while the motion is being written.
    const ColorTransformExtended own = effects->GetColorEffect();
    ApplyColorXformToMotionObjHelper(&own, zero, kindChanged);
}

// Reads the effect's kind and settings at a document frame, or at the playhead when usePlayhead is
// set. Unlike an edit, a frame outside the span is not moved to the first one but answers false.
// Amount and tint are written only if the motion yields a value, so callers should give them a
// starting value.
bool CPicFrame::GetColorTransformSettingsForMotionObject(unsigned frameIndex, bool usePlayhead, int& kind,
    int& amount, SRGB& tint)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || !motion->HasActiveColorTransform())
        return false;
    const int frame = usePlayhead ? GetPlayheadFrame() : static_cast<int>(frameIndex);
    if (frame < 0 || !IsFrameIndexWithinSpan(static_cast<unsigned>(frame)))
        return false;
    const AU::CRationalTime t = MotionTimeOfFrame(static_cast<unsigned>(frame - FrameNum()));
    kind = 0;
    double value = 0;
    if (motion->ActiveColorXformIsAlpha()) {
        kind = ColorTransformExtended::kAlpha;
        if (motion->GetAlphaValue(t, value))
            amount = static_cast<int>(value);
    } else if (motion->ActiveColorXformIsBrightness()) {
        kind = ColorTransformExtended::kBrightness;
        if (motion->GetBrightnessValue(t, value))
            amount = static_cast<int>(value);
    } else if (motion->ActiveColorXformIsTint()) {
        kind = ColorTransformExtended::kTint;
        BasicRGBAColor colour;
        if (motion->GetTintValues(t, value, colour)) {
            amount = static_cast<int>(value);
            // Packed in the same byte order that ApplyColorXformToMotionObjHelper unpacks, so a
            // tint read here can be written back unchanged.
            tint.all = uint32_t{colour.alpha} << 24 | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 |
                       colour.blue;
        }
    } else if (motion->ActiveColorXformIsAdvanced()) {
        // The advanced effect has eight values and no single amount, so only its kind is reported.
        kind = ColorTransformExtended::kAdvanced;
    } else {
        return false;
    }
    return true;
}

// Replaces value with the motion's amount at the playhead, but only if the motion's active effect
// is of the kind asked for. In all other cases the caller's value stands, which makes it the
// default.
void CPicFrame::MotionGetColorTransformPercent(CPicObj* /*object*/, int kind, double& value, bool /*clampToSpan*/)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion)
        return;
    const AU::CRationalTime t = MotionTimeOfFrame(ColourEditOffset(this));
    double read = 0;
    bool found = false;
    if (kind == ColorTransformExtended::kBrightness && motion->ActiveColorXformIsBrightness()) {
        found = motion->GetBrightnessValue(t, read);
    } else if (kind == ColorTransformExtended::kTint && motion->ActiveColorXformIsTint()) {
        // GetTintValues gives amount and colour together. Only the amount is wanted here.
        BasicRGBAColor dropped;
        found = motion->GetTintValues(t, read, dropped);
    } else if (kind == ColorTransformExtended::kAlpha && motion->ActiveColorXformIsAlpha()) {
        found = motion->GetAlphaValue(t, read);
    }
    if (found)
        value = read;
}

// Marks the frames that an edit at this time can change, working through the properties of the
// active effect one by one. Meant for an edit that keeps the kind, because only the properties of
// the effect now active are looked at.
void CPicFrame::InvalidateAffectedFramesForColorXFormChange(AU::CRationalTime time)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || !motion->HasActiveColorTransform())
        return;
    static const char16_t* const kAlpha[] = {u"Alpha_Amount"};
    static const char16_t* const kBrightness[] = {u"Brightness_Amount"};
    static const char16_t* const kTint[] = {u"Tint_Amount", u"Tint_Color"};
    static const char16_t* const kAdvanced[] = {u"AdvClr_R_Pct", u"AdvClr_R_Offset", u"AdvClr_G_Pct",
        u"AdvClr_G_Offset", u"AdvClr_B_Pct", u"AdvClr_B_Offset", u"AdvClr_A_Pct", u"AdvClr_A_Offset"};
    // If no kind matches, count stays 0 and the loop at the end does not run, so the null names
    // are never read.
    const char16_t* const* names = nullptr;
    size_t count = 0;
    if (motion->ActiveColorXformIsAlpha()) {
        names = kAlpha;
        count = 1;
    } else if (motion->ActiveColorXformIsBrightness()) {
        names = kBrightness;
        count = 1;
    } else if (motion->ActiveColorXformIsTint()) {
        names = kTint;
        count = 2;
    } else if (motion->ActiveColorXformIsAdvanced()) {
        names = kAdvanced;
        count = 8;
    }
    CPropertyContainer* effect = motion->GetActiveColorXformContainer();
    // A tint edit covers two properties, amount and colour, and an advanced one all eight, since
    // the helper sets them together at one time. A missing container ends the loop before it
    // starts.
    for (size_t i = 0; effect && i < count; ++i)
        InvalidateAffectedMotionObjectFrames(effect->GetProperty(names[i]), time);
}
