// The display section: blend mode, bitmap rendering (none, cache as bitmap,
// export as bitmap) with an opaque background and its matte colour, and
// run-time visibility of the selected instances.
#include "TarvelPanels/TarvelPISymbolEffects.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "Geometry/GraphicEffectList.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Utility/JSPropertyNames.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;

// The dividers sit at positions 1, 3, 6, 9, 12 and 16. The modes run from 1 to 14 and none occurs
// twice, so a chosen position gives one mode and blendModeDeftoUI can lead back: position 5 gives
// mode 3, and mode 3 gives position 5. Change both tables together.
const int32_t blendModeUItoDef[20] = {1, 0, 2, 0, 6, 3, 0, 5, 4, 0, 13, 14, 0, 8, 9, 7, 0, 10, 11, 12};
// Modes 0 and 15 have no popup entry of their own and fall back to position 0, the place of mode
// 1.
const int32_t blendModeDeftoUI[16] = {0, 0, 2, 5, 8, 7, 4, 15, 13, 14, 17, 18, 19, 10, 11, 0};

namespace {

constexpr const char* kDisplayBlendFeature = "$$$/private/IDS_UIFEATURE_SYMBOL_BLENDMODE=symbol_blendMode";
// PrefMatteColor reads and OnMatteColorChanged writes under this section and key, so the two must
// go on sharing them.
constexpr const char16_t* kDisplayMattePrefSection = u"ExportAsBitmap";
constexpr const char16_t* kDisplayMattePrefKey = u"BackgroundColor";

// A null effect counts as having no capability, so callers may pass the result of a failed lookup.
bool DisplayHasCapability(GraphicEffectInstance* e, GraphicEffectInstance::Capability bit) { return e && e->Supports(bit); }

// DisplayOpaque: the transparent (32-bit) flag clear.
bool DisplayIsOpaque(GraphicEffectInstance* e) { return e && !e->Get32BitsFlag(); }

// Matte colours are compared as whole 32-bit values. With alpha fixed at 0xFF, two of them differ
// only when red, green or blue differ.
SRGB DisplayOpaque(SRGB colour)
{
    colour.rgb.alpha = 0xFF;
    return colour;
}

// Turns the popup's floating-point value into an item index, or -1 when it names no item. The
// finite test comes first because NaN passes both range comparisons, and casting it to int is
// undefined.
int DisplayPopupIndexOf(const controls::UI_Popup& popup)
{
    const double value = popup.GetValue();
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(popup.GetItems().size()))
        return -1;
    return static_cast<int>(value);
}

void DisplayShowIndex(controls::UI_Popup* popup, int index)
{
    if (!popup)
        return;
    popup->SetValueKnown();
    popup->SetValue(index);
}

void DisplayShowUnknown(controls::UI_Popup* popup)
{
    if (!popup)
        return;
    popup->SetValue(-1);
    popup->SetValueUnknown();
}

} // namespace

// ---------------------------------------------------------------------------
// Model

PICompositionModel::PICompositionModel() { matteColor.all = 0xFFFFFFFF; }

// The preference holds 24 bits of RGB, white when it was never written. The top byte is masked off
// and replaced by full alpha, so a stored 0x336699 comes back as 0xFF336699.
SRGB PICompositionModel::PrefMatteColor()
{
    const int stored = kestoprocore::KSPreferences::GetProfileInt(kDisplayMattePrefSection, kDisplayMattePrefKey, 0xFFFFFF);
    SRGB colour;
    colour.all = (static_cast<uint32_t>(stored) & 0xFFFFFF) | 0xFF000000u;
    return colour;
}

// Walks the direct children of the frames the view iterator yields, and is empty without a manager
// or a view. The pointers are not owned. Callers build the list anew for each use instead of
// keeping it, since objects can leave the stage between two edits.
std::vector<CPicObj*> PICompositionModel::EffectObjects() const
{
    std::vector<CPicObj*> out;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return out;
    CViewParentIter frames(view, 0);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected() && object->GetGraphicEffect())
                out.push_back(object);
    return out;
}

// One pass over the selection. Blend, cache and visibility are compared with the previous object
// that supports the property, not with the first one. That is enough to find a difference: with
// blend modes 1, 1, 3 the third object differs from the second and sets blendMixed. A single
// object is never mixed.
void PICompositionModel::CalcMixedStates()
{
    if (!GetManager() || !GetSketchView())
        return;
    // The flags are cleared only once there is a view to read from; without one the results of the
    // last pass stay. An empty selection leaves them false.
    blendMixed = blendUnsupported = bitmapModeMixed = backgroundMixed = matteMixed = false;
    exportUnsupported = cacheUnsupported = backgroundUnsupported = visibleMixed = visibleUnsupported = false;
    GraphicEffectInstance *blendRef = nullptr, *cacheRef = nullptr, *bitmapRef = nullptr, *visibleRef = nullptr;
    // The three bitmap comparisons against the reference, with the flag the
    // kind of bitmap reads.
    auto compareBitmap = [this](GraphicEffectInstance* e, GraphicEffectInstance* ref, bool exportFlag) {
        // The first object has no reference to differ from, and once the three flags are set there
        // is nothing more to learn.
        if (!ref || (bitmapModeMixed && backgroundMixed && matteMixed))
            return;
        const bool a = exportFlag ? e->GetExportAsBitmap() : e->GetCacheAsBitmap();
        const bool b = exportFlag ? ref->GetExportAsBitmap() : ref->GetCacheAsBitmap();
        if (a != b) {
            // A difference carries downwards: objects with different bitmap flags have no common
            // background to show, and without a common background there is no common matte.
            bitmapModeMixed = backgroundMixed = matteMixed = true;
        } else if (e->Get32BitsFlag() != ref->Get32BitsFlag()) {
            backgroundMixed = matteMixed = true;
        } else if (DisplayIsOpaque(e) && DisplayIsOpaque(ref) && e->GetMatteColor().all != ref->GetMatteColor().all) {
            // The matte counts only where it is in use, so transparent objects with different
            // stored colours are not mixed.
            matteMixed = true;
        }
    };
    for (CPicObj* object : EffectObjects()) {
        GraphicEffectInstance* e = object->GetGraphicEffect();
        if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsBlendMode)) {
            if (blendRef && blendRef->GetBlendMode() != e->GetBlendMode())
                blendMixed = true;
            blendRef = e;
        } else {
            blendUnsupported = true;
        }
        if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsCacheAsBitmap)) {
            if (cacheRef && cacheRef->GetCacheAsBitmap() != e->GetCacheAsBitmap())
                bitmapModeMixed = true;
            cacheRef = e;
        } else {
            cacheUnsupported = true;
        }
        if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsOpaqueBackground))
            compareBitmap(e, bitmapRef, false);
        else
            backgroundUnsupported = true;
        if (e->SupportsExportAsBitmap()) {
            compareBitmap(e, bitmapRef, true);
            bitmapRef = e;
        } else {
            exportUnsupported = true;
        }
        if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsVisibility)) {
            if (visibleRef && visibleRef->GetVisible() != e->GetVisible())
                visibleMixed = true;
            visibleRef = e;
        } else {
            visibleUnsupported = true;
        }
        // When the five properties each have an object that lacks them, SetTargetInfoEffects
        // leaves the edit controls disabled, so differences among the remaining objects no longer
        // matter.
        if (blendUnsupported && exportUnsupported && cacheUnsupported && backgroundUnsupported && visibleUnsupported)
            break;
    }
}

// Applies one change to the selected effect objects as a single undo step. The callback runs for
// objects of any capability and must test for itself what it needs. A CException, thrown by
// pointer or by reference, aborts the transaction and is not passed on, so the caller carries on
// as after a normal edit.
template <class Change> void PICompositionModel::RunEdit(const TransactionDescriptor& descriptor, Change change)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // EffectObjects lists only objects that have an effect part, so the callback gets a
        // non-null effect.
        for (CPicObj* object : EffectObjects())
            change(object, object->GetGraphicEffect());
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
}

// The result tells the controller what to do with its popup: true keeps the new position, also
// when no edit was needed, and false asks for the old one back, as after a divider or without a
// page. A previousPosition of -1 stands for a mixed selection.
bool PICompositionModel::OnBlendModeChanged(int previousPosition, int newPosition)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view || !view->GetPage())
        return false;
    if (newPosition < 0 || newPosition >= 20 || blendModeUItoDef[newPosition] == 0)
        return false;
    const int mode = blendModeUItoDef[newPosition];
    blendMode = mode;
    // Choosing the mode already shown makes no undo step. In a mixed selection the edit must still
    // run, because some objects have another mode.
    if (previousPosition != -1 && previousPosition >= 0 && previousPosition < 20 &&
        blendModeUItoDef[previousPosition] == mode && !blendMixed)
        return true;
    blendMixed = false;
    TransactionDescriptor descriptor(kEditBlendMode);
    // The step's argument is the string with ID mode + 7, so mode 3 takes string 10. The string
    // IDs must therefore keep the order of the modes.
    descriptor.SetArguments(1, ConvertIDToString(mode + 7));
    RunEdit(descriptor, [mode](CPicObj*, GraphicEffectInstance* e) {
        if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsBlendMode))
            e->SetBlendMode(static_cast<unsigned char>(mode));
    });
    return true;
}

// The mode is 0 for none, 1 for cache and 2 for export, the same numbers as the popup's items.
// Other values are ignored, among them the -1 of a popup without a choice.
void PICompositionModel::OnBitmapModeChanged(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    // An equal mode is skipped only if the selection agrees on it; in a mixed selection it still
    // has to reach the objects that differ.
    if (mode == bitmapMode && !bitmapModeMixed)
        return;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view || !view->GetPage())
        return;
    bitmapModeMixed = false;
    bitmapMode = mode;
    TransactionDescriptor descriptor(kEditBitmapRenderMode);
    CString name, value;
    if (symbol_getPropertyName(kPropBitmapRenderMode, name)) {
        JSUtility::StringArray_IndexToString(symbol_bitmapModeStringArray, mode, value);
        descriptor.SetArguments(2, name, value);
    }
    RunEdit(descriptor, [mode](CPicObj* object, GraphicEffectInstance* e) {
        // The undo state has to be saved before the setter runs, or undo would bring back the new
        // value.
        e->DoSaveUndo();
        object->Invalidate(CPicObj::kInvalidateSelf);
        // Export is refused for objects in a tween (the setter answers false).
        e->SetBitmapMode(mode);
    });
}

// The value is 0 for a transparent background and 1 for an opaque one. The -1 from a popup without
// a choice fails the range test and changes nothing.
void PICompositionModel::OnBitmapSizeChanged(int value)
{
    if (value < 0 || value > 1)
        return;
    if (value == background && !backgroundMixed)
        return;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view || !view->GetPage())
        return;
    backgroundMixed = false;
    background = value;
    TransactionDescriptor descriptor(kEditBitmapBackground);
    CString name;
    if (symbol_getPropertyName(kPropUseBackgroundColor, name))
        descriptor.SetArguments(2, name, value == 1);
    // Read once before the edit, so the objects that turn opaque in this step get the same colour.
    const SRGB matte = PrefMatteColor();
    RunEdit(descriptor, [value, matte](CPicObj* object, GraphicEffectInstance* e) {
        // Objects already in the wanted state are left alone and keep their own matte. With one
        // opaque red object and one transparent one, value 1 changes only the second, which gets
        // the preference colour.
        if (DisplayIsOpaque(e) == (value == 1))
            return;
        e->DoSaveUndo();
        object->Invalidate(CPicObj::kInvalidateSelf);
        e->SetBitmapSize(value);
        if (value == 1)
            e->SetMatteColor(matte);
    });
    // The model takes over the colour just handed out, so that the next OnMatteColorChanged
    // compares with what these objects now have.
    if (value == 1)
        matteColor = matte;
}

// The incoming alpha is dropped first. Both sides of the comparison below then have alpha 0xFF,
// and the same RGB is recognised as no change.
void PICompositionModel::OnMatteColorChanged(SRGB colour)
{
    colour = DisplayOpaque(colour);
    // The colour is remembered even when it applies to no object.
    kestoprocore::KSPreferences::WriteProfileInt(kDisplayMattePrefSection, kDisplayMattePrefKey,
                                                 static_cast<int>(colour.all & 0xFFFFFF));
    if (colour.all == matteColor.all && !matteMixed)
        return;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view || !view->GetPage())
        return;
    matteMixed = false;
    matteColor = colour;
    TransactionDescriptor descriptor(kEditMatteColor);
    CString name;
    if (symbol_getPropertyName(kPropBackgroundColor, name))
        descriptor.SetArguments(2, name, colour);
    RunEdit(descriptor, [colour](CPicObj* object, GraphicEffectInstance* e) {
        e->DoSaveUndo();
        object->Invalidate(CPicObj::kInvalidateSelf);
        e->SetMatteColor(colour);
    });
}

// Shows or hides the selected objects at run time in one step. Objects without the visibility
// capability are passed over without an undo record.
void PICompositionModel::OnVisible(bool on)
{
    if (on == visible && !visibleMixed)
        return;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view || !view->GetPage())
        return;
    visibleMixed = false;
    visible = on;
    TransactionDescriptor descriptor(kEditVisible);
    CString name;
    if (symbol_getPropertyName(kPropVisible, name))
        descriptor.SetArguments(2, name, on);
    RunEdit(descriptor, [on](CPicObj* object, GraphicEffectInstance* e) {
        if (!DisplayHasCapability(e, GraphicEffectInstance::kSupportsVisibility))
            return;
        e->DoSaveUndo();
        object->Invalidate(CPicObj::kInvalidateSelf);
        e->SetVisible(on);
        // The component's own visibility information gets the same value, so the two do not drift
        // apart.
        e->SetComponentVisibleInfo(on);
    });
}

// ---------------------------------------------------------------------------
// Section

PISymbolCompositionSection::~PISymbolCompositionSection() = default;

// Must run before CreateController, because the controller's constructor copies these pointers. A
// control the layout does not contain stays null, which is why the code tests the pointers before
// use.
void PISymbolCompositionSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    blendPopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_BLEND_MODE");
    bitmapModePopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_BITMAP_MODE");
    bitmapSizePopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_BITMAP_SIZE");
    matteSwatch = builder.GetTypedControlForID<KestoColorSwatchButton>("UI_BITMAP_MATTE");
    renderText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_Render_Text");
    visibleBox = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_VISIBLE");
    if (blendPopup) {
        blendPopup->SetupUIEnabler(kDisplayBlendFeature, 8, 0);
        // The group dividers are never chosen.
        for (size_t i = 0; i < 20 && i < blendPopup->GetItems().size(); ++i)
            if (blendModeUItoDef[i] == 0)
                blendPopup->DisableItem(i);
        blendPopup->UpdateDisabledState();
    }
    if (bitmapModePopup)
        bitmapModePopup->SetupUIEnabler(nullptr, 0, 0);
    if (bitmapSizePopup)
        bitmapSizePopup->SetupUIEnabler(nullptr, 0, 0);
    // The swatch offers no alpha because OnMatteColorChanged would replace it with 0xFF anyway.
    if (matteSwatch)
        matteSwatch->SetOptionFlags(KestoColorSwatchButton::kSwatchNoAlpha | KestoColorSwatchButton::kSwatchSolidsOnly);
    if (visibleBox) {
        visibleBox->SetupUIEnabler(nullptr, 11, 0);
        visibleBox->UpdateDisabledState();
    }
}

// Plain instance types are accepted by type alone. For mixed selections the objects decide: one
// without an effect part, or without a single usable property, refuses the whole selection. Null
// entries are skipped, so a list with nothing else in it is accepted.
bool PISymbolCompositionSection::SectionSupportsSelectionType(int type)
{
    if (type > kSelectionTypeMixedSymbols)
        return false;
    switch (type) {
    case kSelectionTypeMovieClip:
    case kSelectionTypeButton:
    case kSelectionTypeCompiledClip:
    case kSelectionTypeVeldsparText:
    case kSelectionTypeComponent:
        return true;
    case kSelectionTypeMixed:
    case kSelectionTypeMixedSymbols: {
        CSketchView* view = EffectsActiveView();
        if (!view)
            return false;
        for (CPicObj* object : view->GetSelectedStageObjects()) {
            if (!object)
                continue;
            GraphicEffectInstance* e = object->GetGraphicEffect();
            if (!e)
                return false;
            // Blend mode, caching, export or visibility is enough by itself. An opaque background
            // is not tested, since it only has meaning together with a bitmap mode.
            if (!DisplayHasCapability(e, GraphicEffectInstance::kSupportsBlendMode) &&
                !DisplayHasCapability(e, GraphicEffectInstance::kSupportsCacheAsBitmap) && !e->SupportsExportAsBitmap() &&
                !DisplayHasCapability(e, GraphicEffectInstance::kSupportsVisibility))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Controller

PISymbolCompositionController::PISymbolCompositionController(PISymbolCompositionSection* section)
    : PISectionController(section, 0), m_blend(section->blendPopup), m_bitmapMode(section->bitmapModePopup),
      m_bitmapSize(section->bitmapSizePopup), m_matte(section->matteSwatch), m_renderText(section->renderText),
      m_visible(section->visibleBox)
{
}

PISymbolCompositionController::~PISymbolCompositionController() = default;

// The handlers capture this, so they are valid only as long as the controller lives.
void PISymbolCompositionController::ConnectControls()
{
    using controls::UI_ControlChangedMessage;
    if (m_blend)
        m_blend->NotifyWhenChanged([this](UI_ControlChangedMessage*) { BlendModeControlChanged(); });
    if (m_bitmapMode)
        m_bitmapMode->NotifyWhenChanged([this](UI_ControlChangedMessage*) { BitmapModeControlChanged(); });
    if (m_bitmapSize)
        m_bitmapSize->NotifyWhenChanged([this](UI_ControlChangedMessage*) { BitmapSizeControlChanged(); });
    if (m_matte)
        m_matte->NotifyWhenChanged([this](UI_ControlChangedMessage*) { MatteColorControlChanged(); });
    if (m_visible)
        m_visible->NotifyWhenChanged([this](UI_ControlChangedMessage*) { VisibleCheckboxChanged(); });
}

// Gives the four version-checked controls the current document, or null without a model or
// manager, and has them work out their state again. The casts keep a null pointer null, so the
// test in the loop covers missing controls.
void PISymbolCompositionController::UpdatePlayerParts()
{
    CSketchDoc* doc = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
    for (CPlayerVersionUIEnable* part : {static_cast<CPlayerVersionUIEnable*>(m_blend.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_bitmapMode.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_bitmapSize.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_visible.get())})
        if (part) {
            part->m_document = doc;
            part->UpdateDisabledState();
        }
}

// The document goes to the controls first because SetTargetInfoEffects reads m_playerVersionOK,
// which depends on it. UpdatePlayerParts follows at the end, when the required version of the
// background popup may have changed. The mixed flags must already be up to date from
// CalcMixedStates.
void PISymbolCompositionController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    for (CPlayerVersionUIEnable* part : {static_cast<CPlayerVersionUIEnable*>(m_blend.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_bitmapMode.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_bitmapSize.get()),
                                         static_cast<CPlayerVersionUIEnable*>(m_visible.get())})
        if (part)
            part->m_document = m_model->GetDocument();
    SetTargetInfo();
    UpdatePlayerParts();
}

// PutSettingsToUI has to come last: for mixed selections it disables controls that
// SetTargetInfoEffects has just enabled.
void PISymbolCompositionController::SetTargetInfo()
{
    SetTargetInfoEffects();
    if (m_visible) {
        if (m_model->visibleMixed)
            SetValueUnknown(*m_visible);
        else
            CheckCtrl(*m_visible, m_model->visible);
    }
    PutSettingsToUI();
}

// Fills the model's values from one object and decides which controls are enabled. The unsupported
// flags from CalcMixedStates speak for the rest of the selection, so a control stays off if any
// object lacks its property.
void PISymbolCompositionController::SetTargetInfoEffects()
{
    // The first selected object, while it is still a selected object of the
    // view's frames.
    CPicObj* first = nullptr;
    // The inspector's object is only compared by address here. It is used once the fresh list
    // proves it is still selected; otherwise the first object of the list takes its place.
    if (CPicObj* primary = m_model->GetSelectedObj())
        for (CPicObj* object : m_model->EffectObjects())
            if (object == primary)
                first = primary;
    if (!first) {
        const std::vector<CPicObj*> objects = m_model->EffectObjects();
        first = objects.empty() ? nullptr : objects.front();
    }
    GraphicEffectInstance* e = first ? first->GetGraphicEffect() : nullptr;

    if (DisplayHasCapability(e, GraphicEffectInstance::kSupportsVisibility)) {
        m_model->visible = e->GetVisible();
        if (m_visible) {
            if (m_model->visibleMixed)
                SetValueUnknown(*m_visible);
            else
                CheckCtrl(*m_visible, m_model->visible);
        }
        EnableCtrl(m_visible.get(), !m_model->visibleUnsupported);
    } else {
        EnableCtrl(m_visible.get(), false);
    }

    m_blendEnabled = false;
    if (e && DisplayHasCapability(e, GraphicEffectInstance::kSupportsBlendMode)) {
        m_model->blendMode = e->GetBlendMode();
        m_blendEnabled = !m_model->blendUnsupported;
    } else {
        m_model->blendMode = 0;
    }

    const bool canExport = e && e->SupportsExportAsBitmap();
    const bool canCache = DisplayHasCapability(e, GraphicEffectInstance::kSupportsCacheAsBitmap);
    const bool canOpaque = DisplayHasCapability(e, GraphicEffectInstance::kSupportsOpaqueBackground);
    m_bitmapModeEnabled = m_bitmapSizeEnabled = m_matteEnabled = false;
    if (e && (canExport || canCache)) {
        m_model->bitmapMode = e->GetBitmapMode();
        m_model->background = canExport ? (DisplayIsOpaque(e) ? 1 : 0) : (canOpaque && DisplayIsOpaque(e) ? 1 : 0);
        // For a transparent object the swatch shows the preference colour, which is the one
        // OnBitmapSizeChanged would give it on turning opaque.
        m_model->matteColor = DisplayOpaque(m_model->background == 1 ? e->GetMatteColor() : PICompositionModel::PrefMatteColor());
        // If one object cannot export and another cannot cache, no bitmap mode fits them both. The
        // label is hidden and the three bitmap controls stay disabled.
        if (m_model->exportUnsupported && m_model->cacheUnsupported) {
            ShowCtrl(m_renderText.get(), false);
        } else {
            ShowCtrl(m_renderText.get(), true);
            EnableCtrl(m_renderText.get(), true);
            // Items 1 and 2 are addressed below, so the popup must have at least three.
            if (m_bitmapMode && m_bitmapMode->GetItems().size() >= 3) {
                m_bitmapMode->DisableItem(2, !canExport || m_model->exportUnsupported);
                m_bitmapMode->DisableItem(1, !canCache || m_model->cacheUnsupported);
            }
            m_bitmapModeEnabled = true;
            if (m_model->bitmapMode == 2) {
                if (m_bitmapSize) {
                    // The popup may still carry the requirement of 11 from a cached object shown
                    // earlier; export has none.
                    m_bitmapSize->m_minPlayerVersion = 0;
                    m_bitmapSize->UpdateDisabledState();
                }
                m_bitmapSizeEnabled = true;
                m_matteEnabled = m_model->background == 1;
            } else if (m_model->bitmapMode == 1 && canOpaque && !m_model->backgroundUnsupported) {
                if (m_bitmapSize) {
                    m_bitmapSize->m_minPlayerVersion = 11;
                    m_bitmapSize->UpdateDisabledState();
                    if (!m_bitmapSize->m_playerVersionOK) {
                        // An opaque cache needs player 11: shown transparent.
                        DisplayShowIndex(m_bitmapSize.get(), 0);
                        // Only the model and the popup change; the object keeps its own flag. The
                        // matte swatch is then disabled by the test below.
                        m_model->background = 0;
                    }
                }
                m_bitmapSizeEnabled = true;
                m_matteEnabled = m_model->background == 1;
            }
        }
    } else {
        EnableCtrl(m_renderText.get(), false);
        m_model->bitmapMode = 0;
        m_model->background = 0;
        m_model->matteColor = PICompositionModel::PrefMatteColor();
    }
    EnableCtrl(m_bitmapMode.get(), m_bitmapModeEnabled);
    EnableCtrl(m_bitmapSize.get(), m_bitmapSizeEnabled);
    EnableCtrl(m_blend.get(), m_blendEnabled);
    EnableCtrl(m_matte.get(), m_matteEnabled);
}

void PISymbolCompositionController::PutSettingsToUI()
{
    if (m_model->blendMixed) {
        // With -1 remembered, any item the user picks counts as a change in
        // BlendModeControlChanged.
        m_blendPosition = -1;
        DisplayShowUnknown(m_blend.get());
    } else {
        const int mode = m_model->blendMode;
        // A mode outside the table shows position 0 instead of reading past its end; mode 13, for
        // example, shows position 10.
        m_blendPosition = mode >= 0 && mode < 16 ? blendModeDeftoUI[mode] : 0;
        DisplayShowIndex(m_blend.get(), m_blendPosition);
    }
    // While the mode is mixed, background and matte cannot be edited, whatever
    // SetTargetInfoEffects decided from the first object.
    if (m_model->bitmapModeMixed) {
        DisplayShowUnknown(m_bitmapMode.get());
        EnableCtrl(m_bitmapSize.get(), false);
        EnableCtrl(m_matte.get(), false);
    } else {
        DisplayShowIndex(m_bitmapMode.get(), m_model->bitmapMode);
    }
    if (m_model->backgroundMixed) {
        DisplayShowUnknown(m_bitmapSize.get());
        EnableCtrl(m_matte.get(), false);
    } else {
        DisplayShowIndex(m_bitmapSize.get(), m_model->background);
    }
    if (m_matte) {
        if (m_model->matteMixed) {
            m_matte->SetValueUnknown();
        } else {
            const SRGB c = m_model->matteColor;
            // Channels go from 0..255 to 0..1, so 51 becomes 0.2. Alpha is fixed at 1.
            m_matte->SetColor(TarvelColorDef({c.rgb.red / 255.0f, c.rgb.green / 255.0f, c.rgb.blue / 255.0f, 1.0f}, true));
        }
    }
}

// Passes the remembered position along with the new one, and remembers the new one only when the
// model accepts it. If the model refuses, the popup returns to its earlier position or to the
// unknown state.
void PISymbolCompositionController::BlendModeControlChanged()
{
    if (!m_model || !m_blend)
        return;
    const int position = DisplayPopupIndexOf(*m_blend);
    if (position == m_blendPosition || position < 0)
        return;
    if (m_model->OnBlendModeChanged(m_blendPosition, position)) {
        m_blendPosition = position;
        return;
    }
    if (m_blendPosition < 0)
        DisplayShowUnknown(m_blend.get());
    else
        DisplayShowIndex(m_blend.get(), m_blendPosition);
}

// Modes 0 and 2 go straight to the model. Caching is first checked against the document's player
// version by setting a requirement of 8 on the popup for the length of this call.
void PISymbolCompositionController::BitmapModeControlChanged()
{
    if (!m_model || !m_bitmapMode)
        return;
    const int mode = DisplayPopupIndexOf(*m_bitmapMode);
    if (mode < 0)
        return;
    if (mode != 1) {
        m_model->OnBitmapModeChanged(mode);
        return;
    }
    m_bitmapMode->m_document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    m_bitmapMode->m_minPlayerVersion = 8;
    m_bitmapMode->UpdateDisabledState();
    if (m_bitmapMode->m_playerVersionOK) {
        m_model->OnBitmapModeChanged(1);
    } else {
        m_bitmapMode->PostPlayerDisableWarningDialog();
        // The model has not been told of the choice, so its bitmapMode is still the earlier one.
        DisplayShowIndex(m_bitmapMode.get(), m_model->bitmapMode);
    }
    // The requirement is taken off on both paths, so that it does not stay on the popup for the
    // modes that have none.
    m_bitmapMode->m_minPlayerVersion = 0;
    m_bitmapMode->UpdateDisabledState();
}

void PISymbolCompositionController::BitmapSizeControlChanged()
{
    if (m_model && m_bitmapSize)
        m_model->OnBitmapSizeChanged(DisplayPopupIndexOf(*m_bitmapSize));
}

// Channels are clamped, scaled and rounded, then packed with alpha in the top byte, then red,
// green and blue. Red 1, green 0.5 and blue 0 at full alpha give 0xFFFF8000, as 127.5 rounds to
// 128. Alpha is cut rather than rounded, which has no effect since the model overwrites it.
void PISymbolCompositionController::MatteColorControlChanged()
{
    if (!m_model || !m_matte)
        return;
    const auto rgba = m_matte->GetColorDef().ToColorRGBA();
    auto byte = [](float channel) {
        return static_cast<uint32_t>(std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
    };
    const auto alpha = static_cast<uint32_t>(std::clamp(rgba.alpha, 0.0f, 1.0f) * 255.0f);
    SRGB colour;
    colour.all = (alpha << 24) | (byte(rgba.red) << 16) | (byte(rgba.green) << 8) | byte(rgba.blue);
    m_model->OnMatteColorChanged(colour);
}

void PISymbolCompositionController::VisibleCheckboxChanged()
{
    // Only the value 1 means visible; whatever else the checkbox reports counts as hidden.
    if (m_model && m_visible)
        m_model->OnVisible(m_visible->GetValue() == 1);
}

} // namespace tarvel
