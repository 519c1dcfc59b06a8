// The colour effect section: its model (the selection's colour effect with
// the mixed state of each value, the terms the chosen kind gives, one step
// per change or one live step per gesture) and its controls.
#include "TarvelPanels/TarvelPISymbolEffects.h"

#include <algorithm>
#include <cmath>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Utility/JSPropertyNames.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Slider.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;

namespace {

// An object with no effect instance counts as refusing, as does a null object. A true result
// therefore tells the callers below that GetGraphicEffect() is not null, and they dereference it
// without asking again.
bool ColorAcceptsColorEffect(CPicObj* object)
{
    GraphicEffectInstance* effect = object ? object->GetGraphicEffect() : nullptr;
    return effect && effect->Supports(GraphicEffectInstance::kSupportsColorEffect);
}

int ColorClamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

// A control's double as the model stores it: truncated toward zero; not a
// number or beyond the 32 bits gives `fallback`.
int ColorTruncated(double value, int fallback)
{
    // The test comes before the cast because converting a double outside the range of int is
    // undefined in C++. A NaN passes both comparisons, so the finite check is what catches it.
    // 42.9 gives 42 and -42.9 gives -42.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return fallback;
    return static_cast<int>(std::trunc(value));
}

uint8_t ColorByteOf(double channel)
{
    // Clamping before scaling keeps the rounded result within a byte: 0.5 gives 127.5 and so 128,
    // while 1.2 is held to 255.
    const double v = std::round(std::clamp(channel, 0.0, 1.0) * 255.0);
    return static_cast<uint8_t>(v);
}

SRGB ColorMakeSRGB(uint32_t all)
{
    // The packed word and the separate channels are two views of one value, so setting `all` sets
    // the channels as well.
    SRGB c;
    c.all = all;
    return c;
}

} // namespace

namespace {
// A function-local static is built on first use, so a function can be installed even from another
// file's start-up code, whatever the order of initialisation.
EffectsActiveViewFunction& EffectsViewFunction()
{
    static EffectsActiveViewFunction f;
    return f;
}
} // namespace

// Passing an empty function removes the override and puts the application's active view back in
// use.
void SetEffectsActiveViewFunction(EffectsActiveViewFunction f) { EffectsViewFunction() = std::move(f); }

CSketchView* EffectsActiveView()
{
    // An installed function has the last word: if it returns null, that null goes to the caller
    // and the application is not asked.
    if (EffectsViewFunction())
        return EffectsViewFunction()();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

// The step records the property by its script name together with the value. A property id that
// yields no name leaves the descriptor's arguments as they were.
void SetArgumentsByPropID(TransactionDescriptor* descriptor, int propID, int value)
{
    if (!descriptor)
        return;
    CString name;
    symbol_getPropertyName(propID, name);
    if (!name.IsEmpty())
        descriptor->SetArguments(2, name, value);
}

// ---------------------------------------------------------------------------
// Model

int PIColorStyleModel::PrefBrightness()
{
    return kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, u"Brightness Percent", 0);
}

int PIColorStyleModel::PrefTintPercent()
{
    return kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, u"Tint Percent", 50);
}

SRGB PIColorStyleModel::PrefTintColor()
{
    // The default of -1 becomes 0xFFFFFFFF when read as unsigned, so with no stored preference the
    // tint is opaque white.
    return ColorMakeSRGB(static_cast<uint32_t>(kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, u"Tint Color", -1)));
}

int PIColorStyleModel::PrefAlpha()
{
    return kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, u"Alpha Percent", 100);
}

// A new model starts from the values last used. They are clamped before narrowing to 16 bits
// because a stored preference could be any integer, and the three channel fields are split from
// the packed colour so that both forms agree.
PIColorStyleModel::PIColorStyleModel()
{
    brightnessPercent = static_cast<int16_t>(ColorClamp(PrefBrightness(), -100, 100));
    tintPercent = static_cast<int16_t>(ColorClamp(PrefTintPercent(), 0, 100));
    alphaPercent = static_cast<int16_t>(ColorClamp(PrefAlpha(), 0, 100));
    tintColor = PrefTintColor();
    tintRed = tintColor.rgb.red;
    tintGreen = tintColor.rgb.green;
    tintBlue = tintColor.rgb.blue;
    desiredRedPercent = desiredGreenPercent = desiredBluePercent = desiredAlphaPercent = 0;
}

PIColorStyleModel::~PIColorStyleModel()
{
    // A live change never outlives the model.
    if (liveDragActive && GetManager())
        CancelLiveDrag();
}

// Besides the display, this changes what is written: with no flag set, CopyNewColorInfoToInstance
// gives each object the model's own terms instead of keeping the object's.
void PIColorStyleModel::ClearMixedFlags()
{
    mixedAdvBluePercent = mixedAdvBlueAmount = mixedAdvGreenPercent = mixedAdvGreenAmount = false;
    mixedAdvRedPercent = mixedAdvRedAmount = mixedAdvAlphaPercent = mixedAdvAlphaAmount = false;
    mixedMode = mixedBrightness = mixedTintPercent = mixedTintColor = mixedAlphaPercent = false;
}

// Looks at the direct children of each frame the view iterator yields. The result is a finished
// list, so callers can select, mark or write to the objects without disturbing the walk. With no
// manager or view it is empty.
std::vector<CPicObj*> PIColorStyleModel::ColorObjects(bool selectedOnly) const
{
    std::vector<CPicObj*> out;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return out;
    CViewParentIter frames(view, 0);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if ((!selectedOnly || object->IsSelected()) && ColorAcceptsColorEffect(object))
                out.push_back(object);
    return out;
}

// The selected object is looked up by address among the objects now on the frames, so a pointer
// left behind by a removed object is compared but not dereferenced. Without a view there is
// nothing to check against and the pointer is returned as it is.
CPicObj* PIColorStyleModel::LivePrimaryObject() const
{
    CPicObj* primary = GetManager() ? GetSelectedObj() : nullptr;
    if (!primary)
        return nullptr;
    // The selection's list may still name an object a step removed.
    for (CPicObj* object : ColorObjects(false))
        if (object == primary)
            return primary;
    return GetSketchView() ? nullptr : primary;
}

// Loads the model from the primary selected object, then works out which values differ over the
// whole selection. With no suitable object the kind stays kNone and the other values keep what
// they had.
void PIColorStyleModel::SetTargetInfoEffects()
{
    // The kind is saved because the next line resets it; the test further down needs the old one
    // to tell whether a different set of controls must be laid out.
    const int remembered = colorMode;
    colorMode = kNone;
    CPicObj* object = GetManager() ? LivePrimaryObject() : nullptr;
    if (object && ColorAcceptsColorEffect(object)) {
        ColorTransformExtended copy = object->GetGraphicEffect()->GetColorEffect();
        // For an object in a new animation span the terms come from the motion. They are read into
        // the local copy, so the effect stored on the object is not altered by looking at it.
        if (object->BelongsToNewAnimationSpan())
            object->GetGraphicEffect()->GetMotionObjColorXformMatrix(&copy, 0, 1);
        advAlphaAmount = copy.ab;
        advRedAmount = copy.rb;
        advGreenAmount = copy.gb;
        advBlueAmount = copy.bb;
        // The stored multipliers count 256 as the whole and the panel counts 100, so a stored 256
        // reads as 100 percent. The amounts need no conversion. CopyNewColorInfoToInstance makes
        // the opposite conversion when writing.
        advAlphaPercent = static_cast<int16_t>(CPicSymbol::CalcXFormVal(copy.aa, 100, 256));
        advRedPercent = static_cast<int16_t>(CPicSymbol::CalcXFormVal(copy.ra, 100, 256));
        advGreenPercent = static_cast<int16_t>(CPicSymbol::CalcXFormVal(copy.ga, 100, 256));
        advBluePercent = static_cast<int16_t>(CPicSymbol::CalcXFormVal(copy.ba, 100, 256));
        desiredAlphaAmount = advAlphaAmount;
        desiredRedAmount = advRedAmount;
        desiredGreenAmount = advGreenAmount;
        desiredBlueAmount = advBlueAmount;
        desiredAlphaPercent = advAlphaPercent;
        desiredRedPercent = advRedPercent;
        desiredGreenPercent = advGreenPercent;
        desiredBluePercent = advBluePercent;
        if (copy.m_kind != remembered)
            layoutChanged = true;
        // This comes after the desired terms are filled from the object, since it may derive them
        // again from the kind, percent and colour.
        SetXFormMode(copy.m_kind, copy.m_percent, copy.m_color);
    }
    CalcMixedStates();
}

// Takes over a kind with its percent and colour. ApplyXFormModeSettings stores brightness, tint
// and alpha as preferences, so loading an object through here also makes its value the remembered
// one, unless the kinds are mixed.
void PIColorStyleModel::SetXFormMode(int kind, int percent, SRGB color)
{
    using kestoprocore::KSPreferences;
    // A kind outside the four simple ones is treated as advanced, the form that spells out all
    // eight terms.
    if (kind != colorMode)
        colorMode = (kind == kNone || kind == kBrightness || kind == kTint || kind == kAlpha) ? kind : kAdvanced;
    // The values of all kinds go back to the preferences first and the switch then replaces those
    // of the current kind. An object tinted at 30 percent shows 30 for tint, while brightness and
    // alpha hold the last used values, ready if the user changes kind.
    brightnessPercent = static_cast<int16_t>(ColorClamp(PrefBrightness(), -100, 100));
    tintPercent = static_cast<int16_t>(ColorClamp(PrefTintPercent(), 0, 100));
    tintColor = PrefTintColor();
    alphaPercent = static_cast<int16_t>(ColorClamp(PrefAlpha(), 0, 100));
    switch (colorMode) {
    case kAlpha:
        alphaPercent = static_cast<int16_t>(ColorClamp(percent, 0, 100));
        KSPreferences::WriteProfileInt(kPrefsSection, u"Alpha Percent", alphaPercent);
        ApplyXFormModeSettings();
        break;
    case kTint:
        tintPercent = static_cast<int16_t>(ColorClamp(percent, 0, 100));
        tintColor = color;
        tintRed = color.rgb.red;
        tintGreen = color.rgb.green;
        tintBlue = color.rgb.blue;
        ApplyXFormModeSettings();
        break;
    case kBrightness:
        // The low 16 bits are read as a signed number, so a negative percent that arrives without
        // its upper bits is recovered: 65486 becomes -50, and -50 stays -50.
        brightnessPercent = static_cast<int16_t>(ColorClamp(static_cast<int16_t>(percent & 0xFFFF), -100, 100));
        ApplyXFormModeSettings();
        break;
    default:
        break;
    }
}

// Compares two neighbours in the selection. The flags are only ever raised here, so one difference
// anywhere in the walk stays recorded, and if all neighbours agree then the whole selection
// agrees.
void PIColorStyleModel::CalcMixedColorStates(const ColorTransformExtended* current,
                                             const ColorTransformExtended* previous)
{
    if (!current || !previous)
        return;
    if (current->m_kind != previous->m_kind) {
        // Percentages of different kinds cannot be compared with each other, so a difference in
        // kind ends the comparison.
        mixedMode = true;
        return;
    }
    switch (current->m_kind) {
    case kAlpha:
        // Only the values that belong to the shared kind are compared; for alpha, the colour and
        // the eight separate terms play no part.
        mixedAlphaPercent |= current->m_percent != previous->m_percent;
        break;
    case kTint:
        mixedTintPercent |= current->m_percent != previous->m_percent;
        mixedTintColor |= current->m_color.all != previous->m_color.all;
        break;
    case kBrightness:
        mixedBrightness |= current->m_percent != previous->m_percent;
        break;
    case kAdvanced:
        mixedAdvAlphaPercent |= current->aa != previous->aa;
        mixedAdvRedPercent |= current->ra != previous->ra;
        mixedAdvGreenPercent |= current->ga != previous->ga;
        mixedAdvBluePercent |= current->ba != previous->ba;
        mixedAdvAlphaAmount |= current->ab != previous->ab;
        mixedAdvRedAmount |= current->rb != previous->rb;
        mixedAdvGreenAmount |= current->gb != previous->gb;
        mixedAdvBlueAmount |= current->bb != previous->bb;
        break;
    default:
        break;
    }
}

// Clears the flags and walks the selected objects in pairs. One object alone, or none, leaves
// nothing mixed. Without a manager or view the earlier flags are kept.
void PIColorStyleModel::CalcMixedStates()
{
    if (!GetManager() || !GetSketchView())
        return;
    ClearMixedFlags();
    const ColorTransformExtended* previous = nullptr;
    for (CPicObj* object : ColorObjects(true)) {
        const ColorTransformExtended* current = &object->GetGraphicEffect()->GetColorEffect();
        if (previous)
            CalcMixedColorStates(current, previous);
        previous = current;
    }
}

// Turns the values of the current kind into the eight desired terms, a percent and an amount for
// each channel, which CopyNewColorInfoToInstance writes for every kind but advanced. It must run
// after a value changes and before the copy.
void PIColorStyleModel::ApplyXFormModeSettings()
{
    using kestoprocore::KSPreferences;
    // With mixed kinds there is no single kind to derive terms from, so nothing is computed or
    // stored. OnColorEffectChanged clears the flag before it calls here for that reason.
    if (mixedMode)
        return;
    switch (colorMode) {
    case kNone:
        // 100 percent with an amount of 0 leaves each channel unchanged, which is how no effect is
        // expressed.
        desiredRedPercent = desiredGreenPercent = desiredBluePercent = desiredAlphaPercent = 100;
        desiredRedAmount = desiredGreenAmount = desiredBlueAmount = desiredAlphaAmount = 0;
        break;
    case kBrightness: {
        // Typed or scripted values beyond the range are held to its ends.
        const int b = ColorClamp(brightnessPercent, -100, 100);
        brightnessPercent = static_cast<int16_t>(b);
        desiredAlphaPercent = 100;
        desiredAlphaAmount = 0;
        if (b < 0) {
            // Darkening needs the multiplier alone: a brightness of -30 gives 70 percent and an
            // amount of 0, and -100 gives 0 percent, which is black.
            desiredRedPercent = desiredGreenPercent = desiredBluePercent = 100 + b;
            desiredRedAmount = desiredGreenAmount = desiredBlueAmount = 0;
        } else {
            // Lightening shrinks the channel and fills the gap toward 255. A brightness of 40
            // gives 60 percent and (255 * 40 + 50) / 100 = 102; at 100 the result is 0 percent
            // plus 255, which is white. The 50 makes the integer division round to nearest.
            desiredRedPercent = desiredGreenPercent = desiredBluePercent = 100 - b;
            desiredRedAmount = desiredGreenAmount = desiredBlueAmount = (255 * b + 50) / 100;
        }
        // The value is remembered so that the next model, or the next switch to this kind, starts
        // from it.
        KSPreferences::WriteProfileInt(kPrefsSection, u"Brightness Percent", b);
        break;
    }
    case kTint: {
        const int p = ColorClamp(tintPercent, 0, 100);
        tintPercent = static_cast<int16_t>(p);
        // The packed colour is the source here and overwrites the three channel fields. Callers
        // that changed a channel field must pack it into tintColor first, or the change is lost at
        // this point.
        tintRed = tintColor.rgb.red;
        tintGreen = tintColor.rgb.green;
        tintBlue = tintColor.rgb.blue;
        desiredAlphaPercent = 100;
        desiredAlphaAmount = 0;
        // The object keeps the part that the tint does not cover. A tint of 50 percent with a red
        // of 200 gives 50 percent and an amount of (50 * 200 + 50) / 100 = 100.
        desiredRedPercent = desiredGreenPercent = desiredBluePercent = 100 - p;
        // Components are bytes and p at most 100: the additions stay bytes.
        desiredRedAmount = ((p * tintRed + 50) / 100) & 0xFF;
        desiredGreenAmount = ((p * tintGreen + 50) / 100) & 0xFF;
        desiredBlueAmount = ((p * tintBlue + 50) / 100) & 0xFF;
        KSPreferences::WriteProfileInt(kPrefsSection, u"Tint Percent", p);
        KSPreferences::WriteProfileInt(kPrefsSection, u"Tint Color", static_cast<int>(tintColor.all));
        break;
    }
    case kAdvanced:
        // The advanced values may be negative, so their ranges are symmetrical: -100 to 100 for
        // the percents and -255 to 255 for the amounts. The clamped values go back into the model,
        // so the controls show what is applied.
        advAlphaPercent = static_cast<int16_t>(ColorClamp(advAlphaPercent, -100, 100));
        advRedPercent = static_cast<int16_t>(ColorClamp(advRedPercent, -100, 100));
        advGreenPercent = static_cast<int16_t>(ColorClamp(advGreenPercent, -100, 100));
        advBluePercent = static_cast<int16_t>(ColorClamp(advBluePercent, -100, 100));
        advAlphaAmount = ColorClamp(advAlphaAmount, -255, 255);
        advRedAmount = ColorClamp(advRedAmount, -255, 255);
        advGreenAmount = ColorClamp(advGreenAmount, -255, 255);
        advBlueAmount = ColorClamp(advBlueAmount, -255, 255);
        desiredAlphaPercent = advAlphaPercent;
        desiredRedPercent = advRedPercent;
        desiredGreenPercent = advGreenPercent;
        desiredBluePercent = advBluePercent;
        desiredAlphaAmount = advAlphaAmount;
        desiredRedAmount = advRedAmount;
        desiredGreenAmount = advGreenAmount;
        desiredBlueAmount = advBlueAmount;
        break;
    case kAlpha: {
        const int a = ColorClamp(alphaPercent, 0, 100);
        alphaPercent = static_cast<int16_t>(a);
        // Alpha touches its own multiplier and nothing else; the colour channels stay at 100
        // percent with no amount.
        desiredAlphaPercent = a;
        desiredAlphaAmount = 0;
        desiredRedPercent = desiredGreenPercent = desiredBluePercent = 100;
        desiredRedAmount = desiredGreenAmount = desiredBlueAmount = 0;
        KSPreferences::WriteProfileInt(kPrefsSection, u"Alpha Percent", a);
        break;
    }
    default:
        break;
    }
}

// Writes the model's effect to one object and returns whether it did. A `target` of 0 accepts
// marked objects, which stand for the selection during a live change, and 1 accepts selected ones.
// Any other target is refused, as is a model whose kind is mixed.
bool PIColorStyleModel::CopyNewColorInfoToInstance(int target, CPicObj* object)
{
    if (mixedMode || !ColorAcceptsColorEffect(object))
        return false;
    ColorTransformExtended transform;
    int kind = colorMode;
    // 100 percent and opaque black are passed on for the kinds that have no percent or colour of
    // their own.
    int percent = 100;
    SRGB colour = ColorMakeSRGB(0xFF000000);
    if (colorMode == kAdvanced) {
        // Goes from percent back to the stored scale, where 256 is the whole: 50 percent becomes
        // 128.
        transform.aa = static_cast<int16_t>(CPicSymbol::CalcXFormVal(advAlphaPercent, 256, 100));
        transform.ra = static_cast<int16_t>(CPicSymbol::CalcXFormVal(advRedPercent, 256, 100));
        transform.ga = static_cast<int16_t>(CPicSymbol::CalcXFormVal(advGreenPercent, 256, 100));
        transform.ba = static_cast<int16_t>(CPicSymbol::CalcXFormVal(advBluePercent, 256, 100));
        transform.ab = static_cast<int16_t>(advAlphaAmount);
        transform.rb = static_cast<int16_t>(advRedAmount);
        transform.gb = static_cast<int16_t>(advGreenAmount);
        transform.bb = static_cast<int16_t>(advBlueAmount);
        kind = kAdvanced;
    } else {
        // These kinds depend on the desired terms, so ApplyXFormModeSettings must have run since
        // the last change. The advanced branch reads its own fields directly and does not need
        // that.
        transform.aa = static_cast<int16_t>(CPicSymbol::CalcXFormVal(desiredAlphaPercent, 256, 100));
        transform.ra = static_cast<int16_t>(CPicSymbol::CalcXFormVal(desiredRedPercent, 256, 100));
        transform.ga = static_cast<int16_t>(CPicSymbol::CalcXFormVal(desiredGreenPercent, 256, 100));
        transform.ba = static_cast<int16_t>(CPicSymbol::CalcXFormVal(desiredBluePercent, 256, 100));
        transform.ab = static_cast<int16_t>(desiredAlphaAmount);
        transform.rb = static_cast<int16_t>(desiredRedAmount);
        transform.gb = static_cast<int16_t>(desiredGreenAmount);
        transform.bb = static_cast<int16_t>(desiredBlueAmount);
        switch (colorMode) {
        case kBrightness:
            percent = brightnessPercent;
            break;
        case kTint:
            percent = tintPercent;
            colour = tintColor;
            break;
        case kAlpha:
            percent = alphaPercent;
            break;
        default:
            break;
        }
    }
    // The checks on the object come after the terms are built but before anything is written, so
    // an object that does not match the target is left untouched.
    if (target == 0) {
        if (!object->IsMarked())
            return false;
    } else if (target == 1) {
        if (!object->IsSelected())
            return false;
    } else {
        return false;
    }
    // A mixed term keeps each object's own value.
    const ColorTransformExtended& own = object->GetGraphicEffect()->GetColorEffect();
    // With alpha percents of 40 and 80 in the selection, each object keeps its own while the
    // agreed terms are replaced. This holds for steps made through ApplySettings; DoLiveDrag
    // clears the flags, so a live change writes all eight terms to each object.
    if (mixedAdvAlphaPercent)
        transform.aa = own.aa;
    if (mixedAdvRedPercent)
        transform.ra = own.ra;
    if (mixedAdvGreenPercent)
        transform.ga = own.ga;
    if (mixedAdvBluePercent)
        transform.ba = own.ba;
    if (mixedAdvAlphaAmount)
        transform.ab = own.ab;
    if (mixedAdvRedAmount)
        transform.rb = own.rb;
    if (mixedAdvGreenAmount)
        transform.gb = own.gb;
    if (mixedAdvBlueAmount)
        transform.bb = own.bb;
    // Runs once the last term is settled, since the kept terms above may have replaced those
    // computed from the model.
    transform.CalcFlags();
    CSketchView* view = GetSketchView();
    const signed char multiple = view && view->EditMultiple() ? 1 : 0;
    GraphicEffectInstance* effect = object->GetGraphicEffect();
    // For an object in a motion the frame saves its undo state before the effect changes. The kind
    // is then set first, and the separate terms follow for advanced alone, because the other kinds
    // are fully given by percent and colour.
    if (object->BelongsToMotionObject()) {
        if (auto* frame = dynamic_cast<CPicFrame*>(object->GetParent()))
            frame->SaveUndo();
        effect->SetColorTransformMode(kind, percent, colour, multiple);
        if (kind == kAdvanced)
            effect->SetColorTransform(&transform, false, multiple);
    } else {
        // Outside a motion the order is the reverse: the terms go in first and the kind, percent
        // and colour are set last.
        effect->SetColorTransform(&transform, false, multiple);
        effect->SetColorTransformMode(kind, percent, colour, multiple);
    }
    // The stage player is told about a changed object in a 3D motion. Either the view or its
    // player may be absent, and then the effect is still written.
    if (view && object->BelongsTo3DMotionObject())
        if (IStagePlayer* player = view->GetStagePlayer(false))
            player->CacheChangedObjects(object);
    return true;
}

// Offers every colour object to the copy and lets target 1 pick out the selected ones. An object
// that refuses does not stop the rest.
void PIColorStyleModel::CopyNewInfoToSelection()
{
    if (!GetManager() || !GetSketchView())
        return;
    for (CPicObj* object : ColorObjects(false))
        CopyNewColorInfoToInstance(1, object);
}

// Does the same for a chosen target, but also requires a primary object in the selection.
void PIColorStyleModel::CopyNewInfoToInstances(int target)
{
    if (!GetManager() || !GetSelectedObj() || !GetSketchView())
        return;
    for (CPicObj* object : ColorObjects(false))
        CopyNewColorInfoToInstance(target, object);
}

// Gives the whole selection a new kind as one step. The values come from the model, so the kind
// starts with the percent and colour held there.
void PIColorStyleModel::OnColorEffectChanged(int kind)
{
    using kestoprocore::KSPreferences;
    colorMode = kind;
    // Choosing a kind settles a mixed selection. With the flag still set, both the derivation of
    // the terms and the copy to the objects would return without doing anything.
    mixedMode = false;
    switch (kind) {
    case kNone:
        ApplyXFormModeSettings();
        // None and advanced have no single value to record, so the step is described by the
        // colorMode property; brightness, tint and alpha use their own edit type with its value.
        pendingPropID = kPropColorMode;
        break;
    case kBrightness:
        ApplyXFormModeSettings();
        pendingEditType = kEditBrightness;
        break;
    case kTint:
        ApplyXFormModeSettings();
        pendingEditType = kEditTint;
        break;
    case kAdvanced:
        ApplyXFormModeSettings();
        pendingPropID = kPropColorMode;
        break;
    case kAlpha:
        ApplyXFormModeSettings();
        pendingEditType = kEditAlpha;
        break;
    default:
        colorMode = kNone;
        ApplyXFormModeSettings();
        break;
    }
    ApplySettings(false);
}

// Applies the model to the selection as one step: it derives the terms, describes the step from
// the pending ids, writes the objects in a transaction and resets the pending ids. `merge` changes
// the kind of transaction that is begun.
void PIColorStyleModel::ApplySettings(bool merge)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    // The channel fields must reach tintColor before the terms are derived, because
    // ApplyXFormModeSettings copies them back from it. While the colour is mixed they stand for no
    // common colour, so tintColor is left alone.
    if (!mixedTintColor) {
        tintColor.rgb.red = static_cast<uint8_t>(ColorClamp(tintRed, 0, 255));
        tintColor.rgb.green = static_cast<uint8_t>(ColorClamp(tintGreen, 0, 255));
        tintColor.rgb.blue = static_cast<uint8_t>(ColorClamp(tintBlue, 0, 255));
    }
    ApplyXFormModeSettings();
    TransactionDescriptor descriptor(pendingEditType);
    // A pending property id takes precedence over the edit type; -1 means that there is none.
    if (pendingPropID == -1) {
        switch (pendingEditType) {
        case kEditTint:
        case kEditTintRed:
        case kEditTintGreen:
        case kEditTintBlue:
            descriptor.SetArguments(2, tintColor, static_cast<int>(tintPercent));
            break;
        case kEditBrightness:
            descriptor.SetArguments(1, static_cast<int>(brightnessPercent));
            break;
        case kEditAlpha:
            descriptor.SetArguments(1, desiredAlphaPercent);
            break;
        default:
            break;
        }
    } else {
        CString name;
        if (symbol_getPropertyName(pendingPropID, name)) {
            const int id = pendingPropID;
            // Both tables run alpha, red, green, blue, and the property ids of each group must be
            // consecutive in that order, since the offset from the first id is the index. An id
            // two above kPropAlphaPercent picks green.
            const int percents[] = {advAlphaPercent, advRedPercent, advGreenPercent, advBluePercent};
            const int amounts[] = {advAlphaAmount, advRedAmount, advGreenAmount, advBlueAmount};
            if (id >= kPropAlphaPercent && id <= kPropBluePercent) {
                descriptor.SetType(kEditAdvancedPercent);
                SetArgumentsByPropID(&descriptor, id, percents[id - kPropAlphaPercent]);
            } else if (id >= kPropAlphaAmount && id <= kPropBlueAmount) {
                descriptor.SetType(kEditAdvancedAmount);
                SetArgumentsByPropID(&descriptor, id, amounts[id - kPropAlphaAmount]);
            } else if (id == kPropColorMode) {
                descriptor.SetType(kEditInstanceProperty);
                // The list of names is indexed with 3 for alpha and 4 for advanced, so these two
                // are mapped by hand, while the remaining kinds use their own number.
                const int entry = colorMode == kAdvanced ? 4 : colorMode == kAlpha ? 3 : colorMode;
                CString kindName;
                JSUtility::StringArray_IndexToString(symbol_colorModeStringArray, entry, kindName);
                descriptor.SetArguments(2, CString(u"colorMode"), kindName);
            }
        }
        // The descriptor is complete by now. With the pending type cleared, EndDesiredDescriptor
        // at the end finds nothing to fill in for a property step.
        pendingEditType = kEditUndefined;
        pendingPropID = -1;
        pendingAdvancedPropID = -1;
    }
    CDocumentPage* page = view->GetPage();
    if (page) {
        TransactionBlock block(page);
        block.BeginTransaction(merge ? 0x107 : CDocumentPage::kTransEdit, descriptor);
        // An exception may be thrown by pointer or by reference, and both forms are caught, so the
        // transaction is aborted with the error instead of being left open.
        try {
            CopyNewInfoToSelection();
            block.EndTransaction();
        } catch (CException* e) {
            block.AbortTransaction(e);
            return;
        } catch (CException& e) {
            block.AbortTransaction(&e);
            return;
        }
    }
    EndDesiredDescriptor();
}

// A live step is described when its gesture begins, before the final value is known. This finds
// the repeat descriptor of the same edit type and puts the final value in it, then clears the
// pending ids for the next change.
void PIColorStyleModel::EndDesiredDescriptor()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (pendingEditType != kEditUndefined && doc) {
        // The document hands out the descriptor as const; the cast lets the arguments be replaced
        // in place.
        auto* step = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(pendingEditType));
        if (step) {
            const int percents[] = {advAlphaPercent, advRedPercent, advGreenPercent, advBluePercent};
            const int amounts[] = {advAlphaAmount, advRedAmount, advGreenAmount, advBlueAmount};
            // The edit type says only percent or amount, so this id tells which channel was
            // changed. An id outside the range of its group leaves the arguments as they were.
            const int id = pendingAdvancedPropID;
            switch (pendingEditType) {
            case kEditAlpha:
                step->SetArguments(1, desiredAlphaPercent);
                break;
            case kEditBrightness:
                step->SetArguments(1, static_cast<int>(brightnessPercent));
                break;
            case kEditTint:
            case kEditTintRed:
            case kEditTintGreen:
            case kEditTintBlue:
                step->SetArguments(2, tintColor, static_cast<int>(tintPercent));
                break;
            case kEditAdvancedPercent:
                if (id >= kPropAlphaPercent && id <= kPropBluePercent)
                    SetArgumentsByPropID(step, id, percents[id - kPropAlphaPercent]);
                break;
            case kEditAdvancedAmount:
                if (id >= kPropAlphaAmount && id <= kPropBlueAmount)
                    SetArgumentsByPropID(step, id, amounts[id - kPropAlphaAmount]);
                break;
            default:
                break;
            }
        }
    }
    pendingEditType = kEditUndefined;
    pendingPropID = -1;
    pendingAdvancedPropID = -1;
}

// With `how` 0 the selection becomes marks for the length of a gesture, and with 1 the marks
// become the selection again. The walk covers all colour objects, since on the way back none of
// the marked ones needs to be selected. Objects that take no colour effect are passed over.
void PIColorStyleModel::FlagInstances(int how, signed char)
{
    if (!GetManager() || !GetSketchView())
        return;
    for (CPicObj* object : ColorObjects(false)) {
        if (how == 0 && object->IsSelected()) {
            object->SetMarked(true);
            object->Select(false, false);
        } else if (how == 1 && object->IsMarked()) {
            object->SetMarked(false);
            object->Select(true, false);
        }
    }
}

// One update of a gesture. The first call opens the transaction and later calls write into it, so
// a whole drag is one undo step. The caller must set pendingEditType beforehand, because the step
// is described from it when it opens.
void PIColorStyleModel::DoLiveDrag(signed char)
{
    ClearMixedFlags();
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    if (!liveDragActive) {
        liveDragActive = true;
        ks::Cursor::SuppressBusy();
        m_cursorSuppressed = true;
        // The page is remembered so that the step can still be closed or rolled back on the page
        // that opened it if the view has changed by then.
        m_livePage = page;
        page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(pendingEditType));
        // Old marks are cleared before the selection is turned into marks; otherwise an object
        // marked earlier would be recoloured along with the selection.
        view->ClearMarked();
        FlagInstances(0, 0);
    }
    // The channel fields are what the sliders and the swatch change, so they are packed here
    // before ApplyXFormModeSettings reads tintColor.
    tintColor.rgb.red = static_cast<uint8_t>(ColorClamp(tintRed, 0, 255));
    tintColor.rgb.green = static_cast<uint8_t>(ColorClamp(tintGreen, 0, 255));
    tintColor.rgb.blue = static_cast<uint8_t>(ColorClamp(tintBlue, 0, 255));
    ApplyXFormModeSettings();
    CopyNewInfoToInstances(0);
    // The objects have changed inside an open transaction, so the page content and the player are
    // refreshed by hand to show each movement.
    if (CPicPage* content = page->GetContent())
        content->CalcUpdate(nullptr);
    if (IStagePlayer* player = view->GetStagePlayer(false))
        player->ForceRefresh(true);
}

// Does nothing without an open live step, so the end of a gesture can call it whether or not
// anything moved.
void PIColorStyleModel::EndLiveDrag()
{
    if (!liveDragActive)
        return;
    liveDragActive = false;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    // The order matters: the last values go to the objects while they are still marked, the
    // selection is restored within the same step, and the step is closed before
    // EndDesiredDescriptor looks for it in the history.
    if (page && page == m_livePage) {
        CopyNewInfoToInstances(0);
        FlagInstances(1, 0);
        page->EndTransaction(-1);
        EndDesiredDescriptor();
    } else if (m_livePage) {
        // The view went: the step is closed on its own page.
        m_livePage->EndTransaction(-1);
        pendingEditType = kEditUndefined;
    }
    m_livePage = nullptr;
    // The flag makes each SuppressBusy be matched by one RestoreBusy.
    if (m_cursorSuppressed)
        ks::Cursor::RestoreBusy();
    m_cursorSuppressed = false;
}

// Gives up the gesture: the transaction is aborted, which takes back what DoLiveDrag wrote.
// Without an open live step it returns at once.
void PIColorStyleModel::CancelLiveDrag()
{
    if (!liveDragActive)
        return;
    liveDragActive = false;
    if (m_livePage) {
        // The marks go before the roll-back puts the selection back.
        for (CPicObj* object : ColorObjects(false))
            object->SetMarked(false);
        m_livePage->AbortTransaction(nullptr);
    }
    m_livePage = nullptr;
    EndDesiredDescriptor();
    if (m_cursorSuppressed)
        ks::Cursor::RestoreBusy();
    m_cursorSuppressed = false;
}

// Commits a final tint colour as one step. If the swatch already has a live step open, that step
// takes the colour and closes; if not, one is opened and closed here. The channels come from the
// fill, while the alpha byte of tintColor is left as the caller set it.
void PIColorStyleModel::OnTintColorFinishDrag(const SHAPE_FILL& fill)
{
    const SRGB colour = fill.color;
    tintRed = colour.rgb.red;
    tintGreen = colour.rgb.green;
    tintBlue = colour.rgb.blue;
    pendingEditType = kEditTint;
    ClearMixedFlags();
    DoLiveDrag(0);
    EndLiveDrag();
}

// ---------------------------------------------------------------------------
// Section

namespace {

// The row tables share one order: tint, brightness, alpha, red, green, blue. They are indexed by
// the controller's row number, so a new row needs an entry at the same place in each of them,
// including the ranges and edit types below.
const char* const kColorSliderIDs[] = {"UI_TINT_SLIDER", "UI_BRIGHTNESS_SLIDER", "UI_ALPHA_SLIDER",
                                  "UI_RED_SLIDER",  "UI_GREEN_SLIDER",      "UI_BLUE_SLIDER"};
const char* const kColorValueIDs[] = {"UI_TINT_VALUE", "UI_BRIGHTNESS_VALUE", "UI_ALPHA_VALUE",
                                 "UI_RED_VALUE",  "UI_GREEN_VALUE",      "UI_BLUE_VALUE"};
const char* const kColorLabelIDs[] = {"UI_TINT_LABEL", "UI_BRIGHTNESS_LABEL", "UI_ALPHA_LABEL",
                                 "UI_RED_LABEL",  "UI_GREEN_LABEL",      "UI_BLUE_LABEL"};
// Cells run alpha, red, green, blue with two cells each: even cells are percents and odd cells are
// amounts. The code tests cell % 2 for this, so the order cannot change alone.
const char* const kColorAdvancedIDs[] = {"UI_ADV_ALPHA_A", "UI_ADV_ALPHA_B", "UI_ADV_RED_A",  "UI_ADV_RED_B",
                                    "UI_ADV_GREEN_A", "UI_ADV_GREEN_B", "UI_ADV_BLUE_A", "UI_ADV_BLUE_B"};
const char* const kColorAdvancedLabelIDs[] = {"UI_ADV_ALPHA_LABEL", "UI_ADV_ALPHA_LABELB", "UI_ADV_RED_LABEL",
                                         "UI_ADV_RED_LABELB",  "UI_ADV_GREEN_LABEL",  "UI_ADV_GREEN_LABELB",
                                         "UI_ADV_BLUE_LABEL",  "UI_ADV_BLUE_LABELB"};
// The range of each row and of the advanced columns.
const double kColorRowMin[] = {0, -100, 0, 0, 0, 0};
const double kColorRowMax[] = {100, 100, 100, 255, 255, 255};
const int kColorRowEditType[] = {PIColorStyleModel::kEditTint,     PIColorStyleModel::kEditBrightness,
                            PIColorStyleModel::kEditAlpha,    PIColorStyleModel::kEditTintRed,
                            PIColorStyleModel::kEditTintGreen, PIColorStyleModel::kEditTintBlue};
// Advanced cells: property id and edit type.
const int kColorAdvancedProp[] = {4, 8, 5, 9, 6, 10, 7, 11};

// The model value and mixed flag of a row.
int& ColorRowValue(PIColorStyleModel& m, int row, int& scratch)
{
    switch (row) {
    case PIColorStyleController::kRowRed:
        return m.tintRed;
    case PIColorStyleController::kRowGreen:
        return m.tintGreen;
    case PIColorStyleController::kRowBlue:
        return m.tintBlue;
    default:
        return scratch;
    }
}

// Stores one row's value and the edit type that will describe the step, but applies nothing; the
// caller follows with DoLiveDrag or ApplySettings. The row's mixed flag is dropped because the new
// value is meant for the whole selection.
void ColorSetRow(PIColorStyleModel& m, int row, int value)
{
    switch (row) {
    case PIColorStyleController::kRowTint:
        m.mixedTintPercent = false;
        m.tintPercent = static_cast<int16_t>(ColorClamp(value, 0, 100));
        break;
    case PIColorStyleController::kRowBrightness:
        m.mixedBrightness = false;
        m.brightnessPercent = static_cast<int16_t>(ColorClamp(value, -100, 100));
        break;
    case PIColorStyleController::kRowAlpha:
        m.mixedAlphaPercent = false;
        m.alphaPercent = static_cast<int16_t>(ColorClamp(value, 0, 100));
        break;
    default: {
        int scratch = 0;
        // The three channels share one flag. Changing red on a mixed selection therefore settles
        // the whole colour, with green and blue taken from the model.
        m.mixedTintColor = false;
        ColorRowValue(m, row, scratch) = ColorClamp(value, 0, 255);
        break;
    }
    }
    m.pendingEditType = kColorRowEditType[row];
}

void ColorSetAdvanced(PIColorStyleModel& m, int cell, int value)
{
    // The range follows the column: 300 becomes 255 in cell 3, the red amount, but 100 in cell 2,
    // the red percent.
    const bool amount = cell % 2 == 1;
    const int v = amount ? ColorClamp(value, -255, 255) : ColorClamp(value, -100, 100);
    switch (cell) {
    case 0:
        m.advAlphaPercent = static_cast<int16_t>(v);
        break;
    case 1:
        m.advAlphaAmount = v;
        break;
    case 2:
        m.advRedPercent = static_cast<int16_t>(v);
        break;
    case 3:
        m.advRedAmount = v;
        break;
    case 4:
        m.advGreenPercent = static_cast<int16_t>(v);
        break;
    case 5:
        m.advGreenAmount = v;
        break;
    case 6:
        m.advBluePercent = static_cast<int16_t>(v);
        break;
    default:
        m.advBlueAmount = v;
        break;
    }
}

// Lists the values in cell order and does not check the index, so callers must keep `cell` between
// 0 and 7.
int ColorAdvancedValue(const PIColorStyleModel& m, int cell)
{
    const int values[] = {m.advAlphaPercent, m.advAlphaAmount, m.advRedPercent,  m.advRedAmount,
                          m.advGreenPercent, m.advGreenAmount, m.advBluePercent, m.advBlueAmount};
    return values[cell];
}

bool ColorAdvancedMixed(const PIColorStyleModel& m, int cell)
{
    const bool flags[] = {m.mixedAdvAlphaPercent, m.mixedAdvAlphaAmount, m.mixedAdvRedPercent,
                          m.mixedAdvRedAmount,    m.mixedAdvGreenPercent, m.mixedAdvGreenAmount,
                          m.mixedAdvBluePercent,  m.mixedAdvBlueAmount};
    return flags[cell];
}

} // namespace

PIColorStyleSection::~PIColorStyleSection() = default;

// Finds the controls by ID. One that is not found is null, which is why its uses here and in the
// controller are guarded.
void PIColorStyleSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    modePopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_XFORM_MODE");
    for (int row = 0; row < PIColorStyleController::kRowCount; ++row) {
        sliders[row] = builder.GetTypedControlForID<controls::UI_Slider>(kColorSliderIDs[row]);
        values[row] = builder.GetTypedControlForID<UI_NumberEdit_Kesto>(kColorValueIDs[row]);
        labels[row] = builder.GetTypedControlForID<controls::UI_StaticText>(kColorLabelIDs[row]);
        if (sliders[row])
            sliders[row]->SetRange(kColorRowMin[row], kColorRowMax[row]);
    }
    for (int cell = 0; cell < 8; ++cell) {
        advanced[cell] = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>(kColorAdvancedIDs[cell]);
        advancedLabels[cell] = builder.GetTypedControlForID<controls::UI_StaticText>(kColorAdvancedLabelIDs[cell]);
        if (advanced[cell]) {
            // The same limits that ColorSetAdvanced enforces, so the control cannot scrub to a
            // value that the model would cut back.
            const double limit = cell % 2 == 1 ? 255 : 100;
            advanced[cell]->SetMinimum(-limit);
            advanced[cell]->SetMaximum(limit);
            advanced[cell]->SetIncrement(1);
        }
    }
    swatch = builder.GetTypedControlForID<KestoColorSwatchButton>("UI_COLOR");
    // The model keeps a tint as one packed colour, so the swatch is limited to solid colours.
    if (swatch)
        swatch->SetOptionFlags(KestoColorSwatchButton::kSwatchSolidsOnly);
    percentLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_PERCENT_1");
}

bool PIColorStyleSection::SectionSupportsSelectionType(int type)
{
    switch (type) {
    case kSelectionTypeMovieClip:
    case kSelectionTypeButton:
    case kSelectionTypeGraphic:
    case kSelectionTypeCompiledClip:
    case kSelectionTypeVeldsparText:
    case kSelectionTypeComponent:
    case kSelectionTypeMixedSymbols:
        return true;
    // A mixed selection qualifies only if none of its objects refuses a colour effect; one that
    // does hides the section. Null entries are skipped, and without an active view there is
    // nothing to object, so the answer is true.
    case kSelectionTypeMixed: {
        CSketchView* view = EffectsActiveView();
        if (!view)
            return true;
        for (CPicObj* object : view->GetSelectedStageObjects())
            if (object && !ColorAcceptsColorEffect(object))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Controller

PIColorStyleController::PIColorStyleController(PIColorStyleSection* section)
    : PISectionController(section, 0), m_popup(section->modePopup), m_swatch(section->swatch),
      m_percent(section->percentLabel)
{
    // The controller takes over the controls that InitControls stored in the section, so it must
    // be built after that has run.
    for (int row = 0; row < kRowCount; ++row) {
        m_sliders[row] = section->sliders[row];
        m_values[row] = section->values[row];
        m_labels[row] = section->labels[row];
    }
    for (int cell = 0; cell < 8; ++cell) {
        m_advanced[cell] = section->advanced[cell];
        m_advancedLabels[cell] = section->advancedLabels[cell];
    }
}

PIColorStyleController::~PIColorStyleController()
{
    // The live step is rolled back before the model goes. The model's own destructor makes the
    // same check and then finds no live step left.
    if (m_model && m_model->liveDragActive && m_model->GetManager())
        m_model->CancelLiveDrag();
    // The list is filled when an advanced scrub begins and cleared when it ends, so entries here
    // belong to a scrub that was cut short and still have to be reset.
    if (!bitmapObjects.empty())
        GraphicEffectInstance::ResetSymbolBitmapObject(bitmapObjects, true, true);
}

void PIColorStyleController::SetActivated(bool on)
{
    // A panel closing mid-gesture leaves no step open.
    if (!on && m_model && m_model->liveDragActive && m_model->GetManager())
        m_model->CancelLiveDrag();
}

void PIColorStyleController::ConnectControls()
{
    using controls::UI_ControlChangedMessage;
    if (m_popup)
        m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage*) { XFormModeControlChanged(); });
    for (int row = 0; row < kRowCount; ++row) {
        // The row is copied for the lambdas, which run long after the loop variable is gone.
        const Row r = static_cast<Row>(row);
        if (m_sliders[row])
            m_sliders[row]->NotifyWhenChangedInteractively(
                [this, r](const controls::UI_SliderChangedMessage& m) { SliderControlChanged(r, m.GetChangeMessage()); });
        if (m_values[row]) {
            m_values[row]->SetDecimalPlaces(0);
            m_values[row]->NotifyWhenChanged([this, r](UI_ControlChangedMessage* m) {
                // Typed fields act on commit alone, so entering 100 makes one step and not one for
                // each digit.
                if (m && m->kind == controls::kChangeCommitted)
                    ValueControlChanged(r);
            });
        }
    }
    if (m_swatch) {
        // The swatch reports in two ways: live changes keep one step open while the popup is in
        // use, and this notification then commits that step or cancels it.
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ColorControlChanged(); });
        m_swatch->InstallNotifyLiveColorChangedFunction(
            std::make_shared<std::function<void()>>([this] { LivePopupColorControlChanged(); }));
    }
    for (int cell = 0; cell < 8; ++cell)
        if (m_advanced[cell]) {
            m_advanced[cell]->SetNumericInput(0);
            // Leaving the field during an edit arrives as a cancel phase, which
            // AdvancedControlChanged answers by rolling back.
            m_advanced[cell]->SetCancelsOnFocusLoss(true);
            m_advanced[cell]->NotifyWhenChangedInteractively(
                [this, cell](const UI_InteractiveControlChangedMessage& m) {
                    AdvancedControlChanged(cell, m.GetChangeMessage());
                });
        }
}

// Visibility comes first, as it decides the layout, and the values follow.
void PIColorStyleController::UpdateInspector()
{
    if (!m_model)
        return;
    ShowControlsForEffect(m_model->colorMode);
    PutSettingsToUI();
}

void PIColorStyleController::ShowControlsForEffect(int kind)
{
    // A mixed selection gets -1, which matches no kind, so the value controls are all hidden and
    // the popup alone remains.
    const int effective = m_model && m_model->mixedMode ? -1 : kind;
    ShowCtrl(m_popup.get(), true);
    auto showRow = [this](int row, bool show) {
        ShowCtrl(m_sliders[row].get(), show);
        ShowCtrl(m_values[row].get(), show);
        ShowCtrl(m_labels[row].get(), show);
    };
    const bool tint = effective == PIColorStyleModel::kTint;
    showRow(kRowTint, tint);
    showRow(kRowRed, tint);
    showRow(kRowGreen, tint);
    showRow(kRowBlue, tint);
    ShowCtrl(m_swatch.get(), tint);
    showRow(kRowBrightness, effective == PIColorStyleModel::kBrightness);
    showRow(kRowAlpha, effective == PIColorStyleModel::kAlpha);
    const bool advanced = effective == PIColorStyleModel::kAdvanced;
    for (int cell = 0; cell < 8; ++cell) {
        ShowCtrl(m_advanced[cell].get(), advanced);
        ShowCtrl(m_advancedLabels[cell].get(), advanced);
    }
    ShowCtrl(m_percent.get(), effective == PIColorStyleModel::kBrightness || tint ||
                                  effective == PIColorStyleModel::kAlpha);
    // The section is resized only after a change of kind and once the visibility above is final.
    // Clearing the flag keeps ordinary refreshes from laying it out again.
    if (m_model && m_model->layoutChanged) {
        if (PISection* section = GetPISection())
            section->ResizeToVisibleControls();
        m_model->layoutChanged = false;
    }
}

void PIColorStyleController::PutSettingsToUI()
{
    // shownKind records what the popup displays, with -1 for a mixed selection.
    // XFormModeControlChanged compares against it, so choosing any kind on a mixed selection
    // counts as a change.
    shownKind = -1;
    if (m_popup) {
        if (m_model->mixedMode) {
            m_popup->SetValue(-1);
            m_popup->SetValueUnknown();
        } else {
            // Set before the popup's value, so that a notification raised by SetValue would match
            // shownKind and be ignored.
            shownKind = m_model->colorMode;
            m_popup->SetValueKnown();
            m_popup->SetValue(shownKind);
        }
    }
    auto showRow = [this](int row, bool mixed, double value) {
        if (mixed) {
            if (m_values[row])
                SetValueUnknown(*m_values[row]);
            if (m_sliders[row])
                SetValueUnknown(*m_sliders[row]);
            return;
        }
        if (m_values[row])
            SetNumberValue(*m_values[row], value);
        if (m_sliders[row])
            SetSliderValue(*m_sliders[row], value);
    };
    showRow(kRowTint, m_model->mixedTintPercent, m_model->tintPercent);
    showRow(kRowRed, m_model->mixedTintColor, m_model->tintRed);
    showRow(kRowGreen, m_model->mixedTintColor, m_model->tintGreen);
    showRow(kRowBlue, m_model->mixedTintColor, m_model->tintBlue);
    if (m_swatch) {
        if (m_model->mixedTintColor) {
            m_swatch->SetValueUnknown();
        } else {
            const SRGB c = m_model->tintColor;
            // Bytes are scaled to the range 0 to 1; ColorByteOf makes the way back with the same
            // factor of 255.
            m_swatch->SetColor(TarvelColorDef({c.rgb.red / 255.0f, c.rgb.green / 255.0f, c.rgb.blue / 255.0f,
                                               c.rgb.alpha / 255.0f},
                                              true));
        }
    }
    showRow(kRowBrightness, m_model->mixedBrightness, m_model->brightnessPercent);
    showRow(kRowAlpha, m_model->mixedAlphaPercent, m_model->alphaPercent);
    for (int cell = 0; cell < 8; ++cell) {
        // A cell that the user is scrubbing or typing in is skipped, so a refresh does not replace
        // the value under their hand.
        if (!m_advanced[cell] || m_advanced[cell]->IsBeingScrubbed() || m_advanced[cell]->IsEditingInPlace())
            continue;
        if (ColorAdvancedMixed(*m_model, cell))
            m_advanced[cell]->SetValueUnknown();
        else
            SetNumberValue(m_advanced[cell].get(), ColorAdvancedValue(*m_model, cell));
    }
}

void PIColorStyleController::XFormModeControlChanged()
{
    if (!m_model || !m_popup)
        return;
    const double value = m_popup->GetValue();
    // An unknown popup value, a negative one or one above the highest kind is ignored before the
    // cast to a kind.
    if (!std::isfinite(value) || value < 0 || value > static_cast<double>(PIColorStyleModel::kAlpha))
        return;
    const int kind = static_cast<int>(value);
    // Picking the kind already shown makes no step in the history.
    if (kind == shownKind)
        return;
    shownKind = kind;
    m_model->OnColorEffectChanged(kind);
    // Set before UpdateInspector, which uses the flag to resize the section for the new controls
    // and then clears it.
    m_model->layoutChanged = true;
    UpdateInspector();
}

void PIColorStyleController::SliderControlChanged(Row row, int phase)
{
    if (!m_model || !m_sliders[row])
        return;
    controls::UI_Slider& slider = *m_sliders[row];
    const double v = slider.GetSliderValue();
    switch (phase) {
    case controls::UI_SliderChangedMessage::kStart:
        // Pressing the slider only notes where it stood. No step is opened until it moves, so a
        // plain click leaves nothing in the history.
        interactionStartValue = v;
        return;
    case controls::UI_SliderChangedMessage::kChange: {
        // The field shows the value truncated just as the model will store it: 42.9 appears as 42.
        if (m_values[row])
            SetNumberValue(*m_values[row], std::trunc(v));
        ColorSetRow(*m_model, row, ColorTruncated(v, 0));
        m_model->DoLiveDrag(0);
        return;
    }
    case controls::UI_SliderChangedMessage::kEnd: {
        if (m_values[row])
            SetNumberValue(*m_values[row], std::trunc(v));
        // If no change message came before the end, no live step is open: ApplySettings then makes
        // the step and EndLiveDrag returns at once. A value equal to the starting one does not
        // reach ApplySettings.
        if (!(v == interactionStartValue)) {
            ColorSetRow(*m_model, row, ColorTruncated(v, 0));
            m_model->ApplySettings(false);
        }
        m_model->EndLiveDrag();
        interactionStartValue = slider.GetSliderValue();
        return;
    }
    default:
        // Escape (or an end that never came): the live step goes back.
        m_model->CancelLiveDrag();
        // Cleared here as well because CancelLiveDrag returns early when nothing was open, and a
        // leftover edit type would describe the next step wrongly.
        m_model->pendingEditType = PIColorStyleModel::kEditUndefined;
        PutSettingsToUI();
        return;
    }
}

void PIColorStyleController::ValueControlChanged(Row row)
{
    if (!m_model || !m_values[row])
        return;
    const double typed = m_values[row]->GetNumber();
    int scratch = 0;
    // The current value serves as the fallback, so an entry that is not a usable number leaves the
    // row as it was.
    const int fallback = row == kRowTint         ? m_model->tintPercent
                         : row == kRowBrightness ? m_model->brightnessPercent
                         : row == kRowAlpha      ? m_model->alphaPercent
                                                 : ColorRowValue(*m_model, row, scratch);
    const int v = ColorTruncated(typed, fallback);
    ColorSetRow(*m_model, row, v);
    if (m_sliders[row])
        SetSliderValue(*m_sliders[row], v);
    m_model->ApplySettings(false);
    // The model has clamped the value by now, so an entry of 150 for tint is shown again as 100.
    PutSettingsToUI();
}

void PIColorStyleController::AdvancedControlChanged(int cell, int phase)
{
    if (!m_model || cell < 0 || cell >= 8 || !m_advanced[cell])
        return;
    const double v = GetNumberValue(m_advanced[cell].get());
    switch (phase) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        interactionStartValue = v;
        if (CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr) {
            // The bitmap objects of the selected symbols are collected and reset for the length of
            // the scrub; the end and cancel phases reset them again with the first flag reversed.
            bitmapObjects.clear();
            view->GetSelectedSymbolBitmapObjectList(bitmapObjects, true, false);
            GraphicEffectInstance::ResetSymbolBitmapObject(bitmapObjects, false, true);
        }
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue: {
        const int id = kColorAdvancedProp[cell];
        m_model->pendingPropID = id;
        // The edit type describes the live step when it opens, and pendingAdvancedPropID later
        // tells EndDesiredDescriptor which channel's final value to record. Both must be set
        // before DoLiveDrag.
        m_model->pendingEditType =
            cell % 2 == 1 ? PIColorStyleModel::kEditAdvancedAmount : PIColorStyleModel::kEditAdvancedPercent;
        m_model->pendingAdvancedPropID = id;
        ColorSetAdvanced(*m_model, cell, ColorTruncated(v, ColorAdvancedValue(*m_model, cell)));
        m_model->DoLiveDrag(0);
        return;
    }
    case UI_HotTextNumber_Kesto::kPhaseCancel:
        // The scrub given up (the focus left): the live step goes back.
        m_model->CancelLiveDrag();
        m_model->pendingEditType = PIColorStyleModel::kEditUndefined;
        m_model->pendingPropID = -1;
        m_model->pendingAdvancedPropID = -1;
        GraphicEffectInstance::ResetSymbolBitmapObject(bitmapObjects, true, true);
        bitmapObjects.clear();
        // The roll-back restores the objects, but the model's fields still hold the scrubbed
        // value, so the model is updated before the controls are filled from it.
        m_model->UpdateModel();
        PutSettingsToUI();
        return;
    default:
        // The last value must be in the model before EndLiveDrag, which copies it to the marked
        // objects. No new derivation is needed, since the advanced terms are read straight from
        // these fields.
        if (!(v == interactionStartValue))
            ColorSetAdvanced(*m_model, cell, ColorTruncated(v, ColorAdvancedValue(*m_model, cell)));
        m_model->EndLiveDrag();
        interactionStartValue = v;
        GraphicEffectInstance::ResetSymbolBitmapObject(bitmapObjects, true, true);
        bitmapObjects.clear();
        return;
    }
}

void PIColorStyleController::LivePopupColorControlChanged()
{
    if (!m_model || !m_swatch)
        return;
    const auto rgba = m_swatch->GetColorDef().ToColorRGBA();
    // Only the channel fields are set; DoLiveDrag packs them into tintColor. Each colour tried in
    // the popup goes into the same open step.
    m_model->tintRed = ColorByteOf(rgba.red);
    m_model->tintGreen = ColorByteOf(rgba.green);
    m_model->tintBlue = ColorByteOf(rgba.blue);
    m_model->pendingEditType = PIColorStyleModel::kEditTint;
    m_model->ClearMixedFlags();
    m_model->DoLiveDrag(0);
}

void PIColorStyleController::ColorControlChanged()
{
    if (!m_model || !m_swatch)
        return;
    const TarvelColorDef now = m_swatch->GetColorDef();
    const TarvelColorDef initial = m_swatch->GetInitialColor();
    // Commits when the colour differs from the one the swatch started with, or when there is no
    // popup and so no earlier live choice to compare with. The casts limit the comparison to the
    // CColorDef part of the two values.
    if (!m_swatch->GetPopup() || static_cast<const CColorDef&>(now) != static_cast<const CColorDef&>(initial)) {
        const auto rgba = now.ToColorRGBA();
        const uint8_t r = ColorByteOf(rgba.red), g = ColorByteOf(rgba.green), b = ColorByteOf(rgba.blue);
        // Alpha is truncated where the channels are rounded: 0.5 gives 127 for alpha but 128 for
        // red.
        const auto a = static_cast<uint8_t>(std::clamp(rgba.alpha, 0.0f, 1.0f) * 255.0f);
        m_model->tintRed = r;
        m_model->tintGreen = g;
        m_model->tintBlue = b;
        // Packed with alpha in the top byte, then red, green and blue: 255, 16, 32 and 48 give
        // 0xFF102030. This sets the alpha byte, which OnTintColorFinishDrag does not touch.
        m_model->tintColor.all = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
                                 (static_cast<uint32_t>(g) << 8) | b;
        PutSettingsToUI();
        SHAPE_FILL fill{};
        fill.color = m_model->tintColor;
        m_model->OnTintColorFinishDrag(fill);
        return;
    }
    // The popup ended on the colour it started with, so any colours tried on the way are rolled
    // back and no step remains.
    m_model->CancelLiveDrag();
}

} // namespace tarvel
