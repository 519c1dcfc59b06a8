// The read-only face of a motion tween span for the script export of its
// motion: every property as one value per frame of the span in text, the
// target's blend, caching and visibility settings, the colour effect mode and
// the filters of the motion.
#include "ObjectStore/PicFrame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/ConstantProperty.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "revozodod/Locale.h"

namespace AU = AnimationCore::Utilities;
using AnimationCore::DataTypes::BasicColorGradient;
using AnimationCore::DataTypes::BasicRGBAColor;
using KestoMotion::CKestoAnimationCore;

namespace {

// A number with at most `decimals` decimals, trailing zeros dropped.
std::string MotionNumberText(double value, int decimals)
{
    // snprintf always writes the asked decimals, and the loop below then strips them: 0.5 with 6
    // decimals becomes "0.500000" and then "0.5", and 100 becomes "100.000000" and then "100".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    // The dot test protects whole numbers printed without decimals. With `decimals` at 0, "100"
    // has no dot and keeps its zeros instead of shrinking to "1".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A small negative value can round to zero and keep its sign: -0.001 at 2 decimals prints
    // "-0.00", is stripped to "-0" and leaves here as "0".
    return text == "-0" ? "0" : text;
}

// Writes the colour as a hexadecimal literal for the script, so red 255, green 128, blue 0 gives
// "0xFF8000". Alpha is left out; the callers that need it list it separately through
// MotionAlphaText.
std::string MotionColourText(const BasicRGBAColor& colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X%02X%02X", colour.red, colour.green, colour.blue);
    return buffer;
}

// Maps the 0 to 255 alpha onto 0 to 1 with two decimals: 255 gives "1", 51 gives "0.2" and 128
// (0.50196) gives "0.5".
std::string MotionAlphaText(const BasicRGBAColor& colour)
{
    return MotionNumberText(colour.alpha / 255.0, 2);
}

// The comma depends on what `out` already holds, not on a position in the list. A caller that
// passes in a string with text in it therefore gets its list continued, whereas PlainList
// overwrites the string.
void AppendListed(CString& out, const std::string& value)
{
    if (!out.IsEmpty())
        out += CString(u",");
    out += CString::FromUtf8(value);
}

// The span's sampling: its first frame to its last, one frame a step.
struct MotionSampling {
    AU::CRationalTime start, end, step;
};

MotionSampling SamplingOf(CPicFrame* span, const CKestoAnimationCore* motion)
{
    // The end is the time of the last frame, not the time after it: a span of 24 frames samples
    // from frame 0 to frame 23. A span without a positive duration has start equal to end, at
    // frame 0, rather than an unsigned wrap to a huge frame number.
    const unsigned last = span->GetDuration() > 0 ? static_cast<unsigned>(span->GetDuration() - 1) : 0;
    return {span->MotionTimeOfFrame(0), span->MotionTimeOfFrame(last), AU::GetFrameDuration(motion->GetTimeScale())};
}

// The plain list (the property's own value texts) replaces `out`.
void PlainList(const AnimationCore::Properties::CubicBezierProperty* property, const MotionSampling& s, CString& out)
{
    std::u16string text;
    // A missing property or a failed read leaves `out` as the caller passed it, so callers may
    // hand in the result of a lookup without testing it for null.
    if (property && property->GetSimpleValues(s.start, s.end, s.step, text))
        out = CString(text.c_str());
}

// Each value times `factor`, with `decimals` decimals, appended.
void ScaledList(const AnimationCore::Properties::CubicBezierProperty* property, const MotionSampling& s,
    double factor, int decimals, CString& out)
{
    std::vector<double> values;
    // The same rule as in PlainList: null or a failed read adds nothing. The script wants
    // fractions where the motion stores percentages, so with a factor of 0.01 a scale of 150 is
    // listed as "1.5".
    if (!property || !property->GetSimpleValues(s.start, s.end, s.step, values))
        return;
    for (double v : values)
        AppendListed(out, MotionNumberText(v * factor, decimals));
}

bool NameIs(const std::u16string& name, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* n : names)
        if (name == n)
            return true;
    return false;
}

} // namespace

// Picks the property by its id and writes one value per frame into `out`. An id that matches no
// branch, or one whose condition fails (Motion_Z on a motion without 3D properties, for example),
// falls through the chain and leaves `out` untouched. Rotation_Z has a branch of its own because
// it is not tied to 3D.
void CPicFrame::MotionGetPropertyValues(const CString& name, CString& out)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return;
    const MotionSampling s = SamplingOf(this, motion);
    const std::u16string id(name.GetString());
    if (id == u"Motion_X")
        PlainList(motion->GetXProperty(), s, out);
    else if (id == u"Motion_Y")
        PlainList(motion->GetYProperty(), s, out);
    else if (NameIs(id, {u"Motion_Z", u"Rotation_X", u"Rotation_Y"}) && motion->Has3DProperties())
        PlainList(id == u"Motion_Z" ? motion->GetZProperty()
                  : id == u"Rotation_X" ? motion->GetRotationXProperty()
                                        : motion->GetRotationYProperty(),
            s, out);
    else if (id == u"Rotation_Z")
        PlainList(motion->GetRotationZProperty(), s, out);
    else if (id == u"Scale_X" || id == u"Scale_Y")
        ScaledList(id == u"Scale_X" ? motion->GetScaleXProperty() : motion->GetScaleYProperty(), s, 0.01, 6, out);
    else if (id == u"Skew_X" || id == u"Skew_Y")
        PlainList(id == u"Skew_X" ? motion->GetSkewXProperty() : motion->GetSkewYProperty(), s, out);
    else if ((id == u"Alpha_Amount" && motion->ActiveColorXformIsAlpha()) ||
             (id == u"Brightness_Amount" && motion->ActiveColorXformIsBrightness()) ||
             NameIs(id, {u"AdvClr_R_Pct", u"AdvClr_G_Pct", u"AdvClr_B_Pct", u"AdvClr_A_Pct", u"Tint_Amount"}))
        ScaledList(motion->GetColorTransformBezierProperty(id), s, 0.01, 6, out);
    else if (NameIs(id, {u"AdvClr_R_Offset", u"AdvClr_G_Offset", u"AdvClr_B_Offset", u"AdvClr_A_Offset"}))
        PlainList(motion->GetColorTransformBezierProperty(id), s, out);
    else if (id == u"Tint_Color")
        if (AnimationCore::Properties::BasicColorProperty* colour = motion->GetColorTransformColorProperty(id)) {
            // Tint_Color is the one colour in this chain, so it needs its own value type and is
            // listed through AppendListed as hexadecimal literals. Its alpha is not exported.
            std::vector<BasicRGBAColor> values;
            if (colour->GetValues(s.start, s.end, s.step, values))
                for (const BasicRGBAColor& c : values)
                    AppendListed(out, MotionColourText(c));
        }
}

// Filter properties come in three storage kinds, tried in turn by id: constant flags, constant
// numbers, and animated values. The first two add a single word for the whole span, and both
// return before the animated lookup; just the last produces a list with one value per frame.
void CPicFrame::MotionGetFilterPropertyValues(int filterIndex, const CString& name, CString& out)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || !motion->HasFilters() || filterIndex < 0)
        return;
    // The negative test above has to come before this conversion, since -1 as unsigned would turn
    // into a very large index.
    const unsigned index = static_cast<unsigned>(filterIndex);
    const std::u16string id(name.GetString());
    if (NameIs(id, {u"DropShadow_Knockout", u"DropShadow_InnerShadow", u"DropShadow_HideObject", u"Glow_Knockout",
                       u"Glow_InnerGlow", u"Bevel_Knockout", u"GradientGlow_Knockout", u"GradientBevel_Knockout"})) {
        // The flag is appended only after a successful read, so a filter without this property
        // adds nothing rather than "false".
        bool value = false;
        if (AnimationCore::Properties::ConstantBoolProperty* flag = motion->GetFilterBoolProperty(index, id))
            if (flag->GetValue(value))
                out += CString(value ? u"true" : u"false");
        return;
    }
    const bool type = NameIs(id, {u"Bevel_Type", u"GradientGlow_Type", u"GradientBevel_Type"});
    if (type || NameIs(id, {u"DropShadow_Quality", u"Blur_Quality", u"Glow_Quality", u"Bevel_Quality",
                               u"GradientGlow_Quality", u"GradientBevel_Quality"})) {
        unsigned value = 0;
        if (AnimationCore::Properties::ConstantUIntProperty* number = motion->GetFilterUintProperty(index, id))
            if (number->GetValue(value)) {
                // Type and quality share the unsigned storage but count differently: types start
                // at 0 (INNER, OUTER) and qualities at 1 (LOW, MEDIUM). Values outside the two
                // tested ones take the last name, FULL or HIGH.
                if (type)
                    out += CString(value == 0   ? u"BitmapFilterType.INNER"
                                   : value == 1 ? u"BitmapFilterType.OUTER"
                                                : u"BitmapFilterType.FULL");
                else
                    out += CString(value == 1   ? u"BitmapFilterQuality.LOW"
                                   : value == 2 ? u"BitmapFilterQuality.MEDIUM"
                                                : u"BitmapFilterQuality.HIGH");
            }
        return;
    }
    AnimationCore::Properties::CubicBezierProperty* property = motion->GetFilterBezierProperty(index, id);
    if (!property)
        return;
    const MotionSampling s = SamplingOf(this, motion);
    // The factor 255 / 25500 is 0.01, so a stored strength of 150 is listed as "1.5". Two decimals
    // are kept here, against six for the scale and colour amounts. Blur sizes, angles and the like
    // take the other branch and keep their own texts.
    if (NameIs(id, {u"DropShadow_Strength", u"Glow_Strength", u"Bevel_Strength", u"GradientGlow_Strength",
                       u"GradientBevel_Strength"}))
        ScaledList(property, s, 255.0 / 25500.0, 2, out);
    else
        PlainList(property, s, out);
}

// Fills two parallel lists, so that entry n of `alphas` belongs to entry n of `colours`. Both are
// appended to, hence the caller should pass them in with the same number of entries, normally
// none.
void CPicFrame::MotionGetFilterColorValues(int filterIndex, const CString& name, CString& alphas, CString& colours)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    const std::u16string id(name.GetString());
    if (!motion || !motion->HasFilters() || filterIndex < 0 ||
        !NameIs(id, {u"DropShadow_Color", u"Glow_Color", u"Bevel_ShadowColor", u"Bevel_HilightColor"}))
        return;
    AnimationCore::Properties::BasicColorProperty* colour =
        motion->GetFilterColorProperty(static_cast<unsigned>(filterIndex), id);
    std::vector<BasicRGBAColor> values;
    const MotionSampling s = SamplingOf(this, motion);
    // The null test must stay first in this condition, as the lookup result is dereferenced right
    // after it. On failure neither list is changed, which keeps the two the same length.
    if (!colour || !colour->GetValues(s.start, s.end, s.step, values))
        return;
    for (const BasicRGBAColor& c : values) {
        AppendListed(colours, MotionColourText(c));
        AppendListed(alphas, MotionAlphaText(c));
    }
}

// Each frame's gradient becomes one bracketed array, and the arrays are joined by commas. Two
// frames of a red to blue gradient give "[0xFF0000,0x0000FF],[0xFF0000,0x0000FF]" in `colours`,
// with arrays of the same shape in `alphas` and `ratios`.
void CPicFrame::MotionGetFilterGradientValues(int filterIndex, const CString& name, CString& alphas,
    CString& colours, CString& ratios, int& stopCount)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    const std::u16string id(name.GetString());
    if (!motion || !motion->HasFilters() || filterIndex < 0 ||
        !NameIs(id, {u"GradientGlow_Gradient", u"GradientBevel_Gradient"}))
        return;
    AnimationCore::Properties::BasicGradientProperty* gradient =
        motion->GetFilterGradientProperty(static_cast<unsigned>(filterIndex), id);
    std::vector<BasicColorGradient> values;
    const MotionSampling s = SamplingOf(this, motion);
    if (!gradient || !gradient->GetValues(s.start, s.end, s.step, values))
        return;
    for (const BasicColorGradient& g : values) {
        // Overwritten on each pass, so the caller receives the stop count of the last frame
        // sampled. It keeps its incoming value when no gradient could be read, so the caller has
        // to initialise it.
        stopCount = static_cast<int>(g.GetCount());
        std::string c = "[", a = "[", r = "[";
        // Built by appends: GCC 12 at -O3 misreads the inlined insert of
        // `separator + text` as a huge copy.
        for (unsigned i = 0; i < g.GetCount(); ++i) {
            // The three texts grow in step, one element per stop, so position i in each array
            // describes the same stop.
            if (i > 0) {
                c += ',';
                a += ',';
                r += ',';
            }
            c += MotionColourText(g.colors[i]);
            a += MotionAlphaText(g.colors[i]);
            r += std::to_string(g.indexes[i]);
        }
        AppendListed(colours, c + "]");
        AppendListed(alphas, a + "]");
        AppendListed(ratios, r + "]");
    }
}

namespace {

// Null stands for two cases alike, a span without a target and a target without effects. Each
// getter below turns that into its own default value.
GraphicEffectInstance* MotionTargetEffects(CPicFrame* span)
{
    CPicObj* target = span->GetMotionTargetObject();
    return target ? target->GetGraphicEffect() : nullptr;
}

} // namespace

// 255 is the answer for "no blend mode to export", given when the effects are missing or do not
// support blending. Callers must test for it before using the result as a mode.
unsigned char CPicFrame::MotionGetBlendMode()
{
    GraphicEffectInstance* effects = MotionTargetEffects(this);
    return effects && effects->Supports(GraphicEffectInstance::kSupportsBlendMode) ? effects->GetBlendMode() : 255;
}

bool CPicFrame::MotionGetCacheAsBitmap()
{
    GraphicEffectInstance* effects = MotionTargetEffects(this);
    return effects && effects->Supports(GraphicEffectInstance::kSupportsCacheAsBitmap) && effects->GetCacheAsBitmap();
}

int CPicFrame::MotionGetCacheAsBitmapOpaqueBackground()
{
    GraphicEffectInstance* effects = MotionTargetEffects(this);
    // The background colour matters only for a target that is cached as a bitmap and supports an
    // opaque background, so the caching test is repeated here. Get32BitsFlag also rules the colour
    // out. In all these cases the result is 0.
    if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsCacheAsBitmap) || !effects->GetCacheAsBitmap() ||
        !effects->Supports(GraphicEffectInstance::kSupportsOpaqueBackground) || effects->Get32BitsFlag())
        return 0;
    return static_cast<int>(effects->GetMatteColor().all);
}

bool CPicFrame::MotionGetVisible()
{
    GraphicEffectInstance* effects = MotionTargetEffects(this);
    // The default is the reverse of the caching getter's: a target that cannot say whether it is
    // visible counts as visible, so missing effects do not hide it in the exported script.
    return !effects || !effects->Supports(GraphicEffectInstance::kSupportsVisibility) || effects->GetVisible();
}

int CPicFrame::MotionGetColorTransformMode()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || !motion->HasActiveColorTransform())
        return 0;
    // The first match wins, so the order of these tests decides the mode if more than one answers
    // true. The codes do not follow that order: advanced is 4, tint 2, brightness 1, alpha 3, and
    // 0 means no colour effect.
    if (motion->ActiveColorXformIsAdvanced())
        return 4;
    if (motion->ActiveColorXformIsTint())
        return 2;
    if (motion->ActiveColorXformIsBrightness())
        return 1;
    return motion->ActiveColorXformIsAlpha() ? 3 : 0;
}

int CPicFrame::MotionGetNumberOfFilters()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion && motion->HasFilters() ? static_cast<int>(motion->GetTotalFilters()) : 0;
}

int CPicFrame::MotionGetFilterType(int filterIndex)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || !motion->HasFilters() || filterIndex < 0)
        return -1;
    const AnimationCore::Properties::CPropertyContainer* filter =
        motion->GetFilterChildContainerConst(static_cast<unsigned>(filterIndex));
    // An index for which the motion has no filter container gives -1, the same answer as for a
    // negative index or a filter id not in the table.
    if (!filter)
        return -1;
    const std::u16string id = filter->GetId();
    struct Kind {
        const char16_t* id;
        int code;
    };
    // The codes are the return values callers depend on, not positions in the table. They have a
    // gap at 5, and GradientBevel_Filter (7) stands before AdjustColor_Filter (6), so a new entry
    // must bring its own code.
    static constexpr Kind kKinds[] = {{u"DropShadow_Filter", 0}, {u"Blur_Filter", 1}, {u"Glow_Filter", 2},
        {u"Bevel_Filter", 3}, {u"GradientGlow_Filter", 4}, {u"GradientBevel_Filter", 7}, {u"AdjustColor_Filter", 6}};
    for (const Kind& kind : kKinds)
        if (id == kind.id)
            return kind.code;
    return -1;
}

// Looks at the stored name alone and does not ask for a motion. It can be true while
// GetTweenInstanceName returns null, because that one requires the motion to exist.
bool CPicFrame::HasTweenInstanceName() const
{
    return !m_tweenInstanceName.IsEmpty();
}

const char16_t* CPicFrame::GetTweenInstanceName()
{
    // The pointer refers to the member's own text, so it should not be kept across a call to
    // SetTweenInstanceName.
    return GetAnimationCore() ? m_tweenInstanceName.GetString() : nullptr;
}

void CPicFrame::SetTweenInstanceName(const char16_t* name)
{
    // A null name clears the stored one. Without a motion the call does nothing, and a name stored
    // earlier stays.
    if (GetAnimationCore())
        m_tweenInstanceName = name ? CString(name) : CString();
}

namespace {

// The localised pattern with its placeholders "@0" (and "@1") filled.
std::u16string MotionFillPattern(const char* key, const std::u16string& first, const std::u16string& second = {})
{
    std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(key);
    // Each placeholder is replaced once, at its first occurrence, and may be absent from a
    // translated pattern. "@0_@1" filled with "Ball" and "7" gives "Ball_7".
    if (const size_t at = text.find(u"@0"); at != std::u16string::npos)
        text.replace(at, 2, first);
    if (const size_t at = text.find(u"@1"); at != std::u16string::npos)
        text.replace(at, 2, second);
    return text;
}

std::u16string WithoutBlanks(const CString& text)
{
    std::u16string out;
    // Drops the space character and nothing else, so "Red Ball" becomes "RedBall" while tabs stay.
    for (const char16_t* c = text.GetString(); c && *c; ++c)
        if (*c != u' ')
            out += *c;
    return out;
}

} // namespace

// Gets the name the script uses for the target and, with `assign`, makes one up for a target that
// has none. The result is false only without a target; true can still come with an empty name,
// when numbering is off or the target is of no kind handled here.
bool CPicFrame::GetMotionTargetInstanceName(CString& name, bool assign)
{
    CPicObj* target = GetMotionTargetObject();
    if (!target)
        return false;
    CDocumentModel* doc = OwnerModel();
    const bool counting = assign && doc;
    // The -1 never reaches a name, because `numbered` and the other naming steps run only while
    // `counting` is true.
    const int counter = counting ? static_cast<int>(doc->GetAccessibilityCounter()) : -1;
    const std::u16string number =
        MotionFillPattern("$$$/IDS_NUMBERONLY=@0", CString::FromUtf8(std::to_string(counter)).GetString());
    auto numbered = [&](const std::u16string& base) {
        return CString(MotionFillPattern("$$$/IDS_INSTANCENAME_ID=@0_@1", base, number).c_str());
    };
    if (auto* instance = dynamic_cast<CPicSymbol*>(target)) {
        CString library;
        if (CDocumentPage* page = instance->GetLibraryPage())
            page->GetNameForLibrary(library);
        // The made-up name is not stored on a graphic instance, so a second call with `assign`
        // produces a new number for the same target. The other kinds store theirs and return it
        // unchanged the next time.
        if (instance->GetBehavior() == 0) {
            // A graphic instance has no name of its own: its library name.
            name = counting ? numbered(WithoutBlanks(library)) : CString(WithoutBlanks(library).c_str());
        } else {
            // A name already given wins over a made-up one. A library name "Red Ball" and a
            // counter of 5 give "RedBall_5" with the pattern "@0_@1", written back to the instance
            // so that script and document agree.
            name = instance->GetInstanceName();
            if (name.IsEmpty() && counting) {
                name = numbered(WithoutBlanks(library));
                instance->SetInstanceName(name);
            }
        }
    } else if (auto* text = dynamic_cast<CPicText*>(target)) {
        text->GetPIInstanceName(name);
        if (name.IsEmpty() && counting) {
            name = numbered(revozodod::config::Localizer::Get().GetLocalizedString("$$$/IDS_PI_TEXT=Text"));
            text->SetPIInstanceName(name);
        }
    } else if (auto* clip = dynamic_cast<CPicSwf*>(target)) {
        // A compiled clip: "Component" and the number; the base's own place
        // for a number stays empty, the number follows it once.
        name = clip->GetInstanceName();
        if (name.IsEmpty() && counting) {
            name = numbered(MotionFillPattern("$$$/IDS_ACCESS_COMPONENT=Component@0", u""));
            clip->SetName(name);
        }
    } else if (auto* object = dynamic_cast<CPicASObj*>(target)) {
        // A script-backed object: its type name and the number as a plain
        // decimal.
        name = object->GetInstanceName();
        if (name.IsEmpty() && counting) {
            // An object without a type name gets an empty base, leaving the number to tell it
            // apart.
            const std::u16string type = object->GetTypeName() ? object->GetTypeName()->Str() : std::u16string();
            name = CString(MotionFillPattern("$$$/IDS_INSTANCENAME_ID=@0_@1", type,
                                             CString::FromUtf8(std::to_string(counter)).Str())
                               .c_str());
            object->SetPIInstanceName(name);
        }
    }
    // The counter moves on once per numbering call that found a target, even when the target
    // already had a name and the number went unused. Numbers in a document can therefore have
    // gaps. The cast keeps 16 bits, so 65535 is followed by 0.
    if (counting)
        doc->SetAccessibilityCounter(static_cast<uint16_t>(doc->GetAccessibilityCounter() + 1));
    return true;
}

bool CPicFrame::GetMotionObjectActionScript(CString& script, int)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!motion)
        return false;
    // The code turns the target about the point it turns about here.
    double x = 0, y = 0, z = 0;
    // This writes to the motion before the export, so the writer below sees the current turning
    // point. If the point cannot be read, the motion keeps the offsets it had.
    if (GetMotionTargetsTransformPtData(x, y, z))
        motion->SetOptimalXFormPointOffsets(x, y, z);
    // The script text comes from a writer registered in a static pointer. As long as none is set
    // the result is false and `script` stays unchanged.
    return s_motionScriptWriter && s_motionScriptWriter(this, script);
}
