/*
 * Shows the properties of one or several layers, collects the edits in a model and writes them to
 * the page as one transaction. RunLayerProperties drives it: the model reads the layers, the
 * dialog copies the model into its controls, and each control's handler writes its value straight
 * back into the model. The layers themselves stay untouched until ValidateAndApply hands the model
 * to ApplyLayerPropertiesChanges. A set m_layer means one layer, a null one means the list in
 * m_layers, and that choice steers enabling, mixed values and the way the changes are written. The
 * timeline reaches all this through a host object installed once.
 */
#include "Dialogs/LayerPropertiesIlskDialog.h"

#include "Dialogs/PresetDialogs.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/PasteMotionPropsSpecialIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "Timeline/TimelineDialogHost.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Exceptions.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel::model {

namespace {

constexpr EDIT_TYPE kEditLayerProperties = 133;
constexpr EDIT_TYPE kEditMultipleLayerProperties = 134;
constexpr int kHeightIndexes = 3;

// The replay script's names of the layer types.
const char16_t* const kTypeNames[] = {u"normal", u"guide", u"guided", u"mask", u"masked", u"folder"};

// Turns a height multiplier into the index of the height popup: 1, 2 and 3 become 0, 1 and 2. A
// multiplier outside that range takes the nearest end, so 5 gives 2 and 0 gives 0.
int HeightIndexOf(const CPicLayer& layer)
{
    return std::clamp(layer.GetHeightMultiplier() - 1, 0, kHeightIndexes - 1);
}

// The next layer of the page's list (the one above in the timeline), or
// null.
CPicLayer* NextLayerOf(CPicLayer* layer)
{
    // A null layer gives null, so callers test the result once and need no check of their own
    // before asking.
    CPicObj* next = layer ? layer->GetNext() : nullptr;
    return next ? next->GetCPicLayerPtr() : nullptr;
}

// The type one of several layers takes for a chosen type: normal makes it
// normal; a layer of another type keeps it; a normal layer takes guide,
// mask and folder, guided and masked only when the layer after it is a
// guide, or a mask or attached to one.
int ResolvedType(CPicLayer* layer, int chosen)
{
    // Example: with mask chosen for a guide layer and a normal one, the guide stays a guide and
    // the normal layer becomes a mask. With normal chosen, both become normal.
    const int current = layer->GetLayerUIType();
    if (chosen == CPicLayer::normalLayerIndex)
        return chosen;
    // From here on the layer is known to be normal, so returning `current` below means that it
    // stays normal.
    if (current != CPicLayer::normalLayerIndex)
        return current;
    // Guided and masked depend on a neighbour, so the choice can succeed for one layer of the
    // selection and leave another as it was.
    CPicLayer* next = NextLayerOf(layer);
    switch (chosen) {
    case CPicLayer::guidedLayerIndex:
        return next && next->IsGuide() ? chosen : current;
    case CPicLayer::maskedLayerIndex:
        return next && (next->IsClipper() || next->IsAttachedToMask()) ? chosen : current;
    default:
        return chosen;
    }
}

} // namespace

LayerPropertiesDialogModel::LayerPropertiesDialogModel(CSketchView* view, CPicLayer* layer)
    : DialogModel(view ? view->GetDocument() : nullptr, view), m_layer(layer)
{
}

LayerPropertiesDialogModel::LayerPropertiesDialogModel(CSketchView* view, std::vector<CPicLayer*> layers)
    : DialogModel(view ? view->GetDocument() : nullptr, view), m_layers(std::move(layers))
{
    // Nulls go first, so the loops over m_layers can use every entry without a check and the size
    // test below counts real layers.
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), nullptr), m_layers.end());
    // One remaining layer is treated as the single-layer case: its name can be edited and its type
    // follows the rules for one layer. Clearing the list keeps m_layer and m_layers from both
    // being filled.
    if (m_layers.size() == 1) {
        m_layer = m_layers.front();
        m_layers.clear();
    }
}

void LayerPropertiesDialogModel::Initialize()
{
    // The first layer supplies the values that the others are compared with. With no layer at all,
    // the model keeps its default values.
    CPicLayer* first = m_layer ? m_layer : (m_layers.empty() ? nullptr : m_layers.front());
    if (!first)
        return;
    // Several layers have no common name, so the field starts empty, and the name is not written
    // back for them.
    m_name = m_layer ? m_layer->GetName() : CString();
    m_locked = first->IsLayerLocked();
    m_visible = !first->IsHidden();
    m_heightIndex = HeightIndexOf(*first);
    m_outline = first->OutlineViewMode() != 0;
    m_type = first->GetLayerUIType();
    m_colour = first->GetLayerColor();
    // For one layer this list is empty, so no value ever counts as mixed. For several, the first
    // layer is compared with itself too, which changes nothing.
    for (CPicLayer* layer : m_layers) {
        m_mixedLocked |= layer->IsLayerLocked() != m_locked;
        // One side is hidden and the other visible, so equal values mean a difference: when the
        // first layer is visible (true) and this one is hidden (true), the value is mixed.
        m_mixedVisible |= layer->IsHidden() == m_visible;
        // Indexes are compared, not multipliers, so two layers whose multipliers clamp to the same
        // index count as equal.
        m_mixedHeight |= HeightIndexOf(*layer) != m_heightIndex;
        m_mixedOutline |= (layer->OutlineViewMode() != 0) != m_outline;
        m_mixedType |= layer->GetLayerUIType() != m_type;
        m_mixedColour |= layer->GetLayerColor() != m_colour;
    }
    // -1 matches none of the buttons 0 to 5, so none is selected. It is set after the loop because
    // the loop compares each layer with the first layer's type.
    if (m_mixedType)
        m_type = -1;
    CheckEnableStatus();
}

void LayerPropertiesDialogModel::CheckEnableStatus()
{
    // Several layers offer every type, because ResolvedType decides for each layer on applying
    // whether it can take the choice.
    m_guideEnabled = m_guidedEnabled = m_maskEnabled = m_maskedEnabled = m_folderEnabled = m_guidedShown = true;
    if (!m_layer)
        return;
    // One layer starts with everything off, and the switch turns on what its present type allows.
    // The normal type has no flag, since its button stays enabled.
    m_guideEnabled = m_guidedEnabled = m_maskEnabled = m_maskedEnabled = m_folderEnabled = m_guidedShown = false;
    const int type = m_layer->GetLayerUIType();
    switch (type) {
    case CPicLayer::normalLayerIndex: {
        m_guideEnabled = m_maskEnabled = m_folderEnabled = true;
        CPicLayer* above = NextLayerOf(m_layer);
        // The layer above decides what a normal layer can join. A layer that is itself attached to
        // a guide or a mask counts as well, so a layer can join below the ones already attached.
        // At most one of the two flags is set.
        if (above && (above->IsGuide() || above->IsAttachedToGuide()))
            m_guidedEnabled = true;
        else if (above && (above->IsClipper() || above->IsAttachedToMask()))
            m_maskedEnabled = true;
        break;
    }
    case CPicLayer::guideLayerIndex: m_guideEnabled = true; break;
    case CPicLayer::guidedLayerIndex: m_guidedEnabled = m_guidedShown = true; break;
    case CPicLayer::maskLayerIndex: m_maskEnabled = true; break;
    case CPicLayer::maskedLayerIndex: m_maskedEnabled = true; break;
    case CPicLayer::folderLayerIndex: m_folderEnabled = true; break;
    default: break;
    }
    // This comes after the switch because it takes back the mask flag set there. Only these two
    // types can have that flag on, so the others need no look at their content.
    if ((type == CPicLayer::normalLayerIndex || type == CPicLayer::maskLayerIndex) && m_layer->Has3DInside(true, false))
        m_maskEnabled = false;
}

bool LayerPropertiesDialogModel::ValidateAndApply()
{
    // Returns true in every case, since the apply function gives no result back.
    sketch_controller::ApplyLayerPropertiesChanges(m_view, this);
    return true;
}

} // namespace tarvel::model

namespace tarvel::sketch_controller {

void ApplyLayerPropertiesChanges(CSketchView* view, model::LayerPropertiesDialogModel* model)
{
    // All conditions are tested before a transaction is opened, so a call with nothing to change
    // leaves no step behind.
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || !model || (!model->m_layer && model->m_layers.empty()))
        return;
    // Writes the values that one and several layers share. For several, a value still marked mixed
    // is skipped, so each layer keeps its own. Example: of two layers one is locked; with the lock
    // box untouched neither changes, but a click clears the mark and both take the new state.
    auto setCommon = [&](CPicLayer* layer, bool several) {
        if (!several || !model->m_mixedLocked)
            layer->SetLocked(model->m_locked, true);
        if (!several || !model->m_mixedVisible)
            layer->SetHidden(!model->m_visible, true);
        if (!several || !model->m_mixedColour)
            layer->SetLayerColor(model->m_colour);
        if (!several || !model->m_mixedHeight)
            layer->SetHeightMultiplier(model->m_heightIndex + 1);
        if (!several || !model->m_mixedOutline)
            layer->SetOutlineViewMode(model->m_outline);
    };
    TransactionBlock block(page);
    if (CPicLayer* layer = model->m_layer) {
        // The type indexes kTypeNames, which has six entries, so it is clamped before the lookup.
        // The same clamped value is set on the layer below.
        const int type = std::clamp(model->m_type, 0, 5);
        TransactionDescriptor descriptor(model::kEditLayerProperties);
        // The seven arguments describe the new values for the step. The height goes in as a
        // percentage: index 1 becomes 200.
        descriptor.SetArguments(7, CString(model::kTypeNames[type]), model->m_name, model->m_locked, model->m_visible,
                                model->m_colour, (model->m_heightIndex + 1) * 100, model->m_outline);
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        // Exceptions are caught both as a pointer and as an object, and either kind aborts the
        // transaction instead of ending it.
        try {
            layer->SetName(model->m_name, false);
            setCommon(layer, false);
            layer->SetLayerUIType(type, true);
            block.EndTransaction();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
    } else {
        // The step for several layers carries no arguments, unlike the one for a single layer.
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(model::kEditMultipleLayerProperties));
        try {
            // All layers share one transaction, so an exception at any of them aborts the whole
            // step. ResolvedType looks at each layer's neighbour as it stands when that layer's
            // turn comes.
            for (CPicLayer* each : model->m_layers) {
                setCommon(each, true);
                // A type still mixed is -1 and is not written. A common type that was not changed
                // resolves to itself for each layer.
                if (!model->m_mixedType && model->m_type >= 0)
                    each->SetLayerUIType(model::ResolvedType(each, model->m_type), true);
            }
            block.EndTransaction();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
    }
    // Runs after an aborted step as well as after a completed one.
    view->InvalidateDocRect(nullptr, false, false);
}

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// A check box's value, or mixed.
void ShowCheck(UI_Checkbox* box, bool on, bool mixed)
{
    if (!box)
        return;
    if (mixed)
        box->SetValueUnknown();
    else
        box->SetValue(on ? 1 : 0);
}

// The values are read before the dialog is built, because InitControls fills the controls from the
// model. The changes are already applied when the response is read, so the result only tells the
// caller how the dialog ended.
int RunLayerProperties(std::unique_ptr<model::LayerPropertiesDialogModel> model)
{
    model->Initialize();
    auto dialog = std::make_unique<LayerPropertiesIlskDialog>(model.get());
    dialog->Launch(u"LayerProperties", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    // The dialog first, then the model it edits.
    dialog.reset();
    model.reset();
    return ok ? 1 : 2;
}

} // namespace

void LayerPropertiesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The layout names this control type "swatch". The factory has to be registered under the same
    // key for the layout to get its colour swatch.
    map["swatch"] = custom_controls::SwatchAdapterFactory;
}

void LayerPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("ID_LayerProperties_Name");
    m_colour = GetNode<KestoColorSwatchButton>("ID_LayerProperties_LayerColor");
    m_visible = GetNode<UI_Checkbox>("ID_LayerProperties_Visible");
    m_locked = GetNode<UI_Checkbox>("ID_LayerProperties_Locked");
    m_outline = GetNode<UI_Checkbox>("ID_LayerProperties_Viewasoutlines");
    // The order follows the layer type indexes 0 to 5, since the position in m_types is used as
    // the type. Reordering this list alone would make a button stand for another type.
    static const char* const kTypeButtons[] = {"ID_LayerProperties_LayerNormal", "ID_LayerProperties_LayerGuide",
                                               "ID_LayerProperties_LayerGuided", "ID_LayerProperties_LayerMask",
                                               "ID_LayerProperties_LayerMasked", "ID_LayerProperties_LayerFolder"};
    for (int i = 0; i < 6; ++i)
        m_types[i] = GetNode<UI_RadioButton>(kTypeButtons[i]);
    m_height = GetNode<UI_Popup>("ID_LayerProperties_LayerHeight");
    // The model leaves m_layer null for several layers.
    const bool several = m_model->m_layer == nullptr;
    if (m_name) {
        utils::SetStringValue(*m_name, m_model->m_name);
        m_name->SetSelection(0, -1);
        // Several layers keep their names.
        m_name->SetEnabled(!several);
    }
    if (m_colour) {
        // A solid colour without alpha or none.
        m_colour->SetSwatchOptions(KestoColorSwatchButton::kSwatchNoAlpha | KestoColorSwatchButton::kSwatchSolidsOnly);
        // The colour is 0xAARRGGBB, so red sits in bits 16 to 23. Example: 0xFFFF8000 gives red
        // 1.0, green 128/255 (about 0.502) and blue 0. The stored alpha is dropped and the swatch
        // gets full opacity.
        const uint32_t c = m_model->m_colour;
        m_colour->SetColor(nubraui::drawbot::ColorRGBA{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                                       (c & 0xFF) / 255.0f, 1.0f});
        if (m_model->m_mixedColour)
            m_colour->SetValueUnknown();
    }
    ShowCheck(m_visible.get(), m_model->m_visible, m_model->m_mixedVisible);
    ShowCheck(m_locked.get(), m_model->m_locked, m_model->m_mixedLocked);
    ShowCheck(m_outline.get(), m_model->m_outline, m_model->m_mixedOutline);
    // Uses the flags that Initialize set through CheckEnableStatus.
    EnableControls();
    UpdateControls();
    if (m_height) {
        // A mixed height shows no entry, although m_heightIndex still holds the first layer's
        // index.
        if (m_model->m_mixedHeight)
            m_height->SetValueUnknown();
        else
            m_height->SetValue(m_model->m_heightIndex);
    }
}

void LayerPropertiesIlskDialog::EnableControls()
{
    // Indexed by layer type, like m_types. Normal is always offered, so any layer can be taken
    // back to it.
    const bool enabled[6] = {true,
                             m_model->m_guideEnabled,
                             m_model->m_guidedEnabled,
                             m_model->m_maskEnabled,
                             m_model->m_maskedEnabled,
                             m_model->m_folderEnabled};
    for (int i = 0; i < 6; ++i) {
        if (m_types[i])
            m_types[i]->SetEnabled(enabled[i]);
    }
    if (m_types[CPicLayer::guidedLayerIndex])
        m_types[CPicLayer::guidedLayerIndex]->SetVisible(m_model->m_guidedShown);
}

void LayerPropertiesIlskDialog::UpdateControls()
{
    // Setting every button from the one model value keeps at most one selected.
    for (int i = 0; i < 6; ++i) {
        if (m_types[i])
            utils::CheckCtrl(*m_types[i], m_model->m_type == i);
    }
}

// Stores the choice before the buttons are set again, because UpdateControls reads it from the
// model.
void LayerPropertiesIlskDialog::OnTypeChosen(int type)
{
    m_model->m_type = type;
    // Clearing the mark is what lets the type be written to several layers on OK.
    if (m_model->m_mixedType) {
        m_model->m_mixedType = false;
        EnableControls();
    }
    UpdateControls();
}

void LayerPropertiesIlskDialog::OnNameChanged()
{
    // The model holds the last accepted name, so a text of 61 characters is replaced by that name,
    // while one of exactly 60 is taken.
    CString text;
    utils::GetStringValue(*m_name, text);
    // A character beyond the longest name is not taken.
    if (text.GetLength() > static_cast<int>(kMaxNameLength)) {
        utils::SetStringValue(*m_name, m_model->m_name);
        return;
    }
    m_model->m_name = text;
}

void LayerPropertiesIlskDialog::OnShowChanged()
{
    // Only the value 1 counts as checked; anything else, such as an unknown state, is stored as
    // off.
    m_model->m_visible = m_visible->GetValue() == 1;
    m_model->m_mixedVisible = false;
}

void LayerPropertiesIlskDialog::OnLockChanged()
{
    m_model->m_locked = m_locked->GetValue() == 1;
    m_model->m_mixedLocked = false;
}

void LayerPropertiesIlskDialog::OnViewLayerChanged()
{
    m_model->m_outline = m_outline->GetValue() == 1;
    m_model->m_mixedOutline = false;
}

void LayerPropertiesIlskDialog::OnColorChanged()
{
    const nubraui::drawbot::ColorRGBA& c = m_colour->GetColor();
    // Clamps and rounds to the nearest byte: 0.5 gives 127.5 and so 128. Rounding also brings back
    // a byte that InitControls divided by 255, where cutting off could lose one.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // The alpha byte is always FF, whatever the swatch reports.
    m_model->m_colour = 0xFF000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
    m_model->m_mixedColour = false;
    if (nubraui::ui::UI_SubView* parent = m_colour->UI_GetParent())
        parent->UI_GainKeyboardFocus(0);
}

void LayerPropertiesIlskDialog::OnHeightChanged()
{
    // The index is kept within 0 to 2, so the multiplier written on OK lies between 1 and 3.
    m_model->m_heightIndex = std::clamp(static_cast<int>(m_height->GetValue()), 0, 2);
    m_model->m_mixedHeight = false;
    m_height->SetValueKnown();
}

void LayerPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnNameChanged(); });
    if (m_colour)
        m_colour->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorChanged(); });
    if (m_visible)
        m_visible->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnShowChanged(); });
    if (m_locked)
        m_locked->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnLockChanged(); });
    if (m_outline)
        m_outline->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnViewLayerChanged(); });
    // The handlers stand in the order of m_types, so the loop can pair each button with its own by
    // index.
    void (LayerPropertiesIlskDialog::*const types[6])() = {
        &LayerPropertiesIlskDialog::OnTypeNormal, &LayerPropertiesIlskDialog::OnTypeGuide,
        &LayerPropertiesIlskDialog::OnTypeGuided, &LayerPropertiesIlskDialog::OnTypeMask,
        &LayerPropertiesIlskDialog::OnTypeMasked, &LayerPropertiesIlskDialog::OnTypeFolder};
    for (int i = 0; i < 6; ++i) {
        if (m_types[i])
            m_types[i]->NotifyWhenChanged([this, i, handler = types[i]](UI_ControlChangedMessage*) {
                // A button can also report that it was switched off. Only the one now selected
                // sets the type, otherwise the button being left could write its own type back.
                if (m_types[i]->GetValue() == 1)
                    (this->*handler)();
            });
    }
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnHeightChanged(); });
}

int DoLayerPropertiesDialog(CSketchView* view, CPicLayer* layer)
{
    if (!view || !layer)
        return 2;
    return RunLayerProperties(std::make_unique<model::LayerPropertiesDialogModel>(view, layer));
}

int DoLayerPropertiesDialog(CSketchView* view, const std::vector<CPicLayer*>& layers)
{
    // none_of is true for an empty list too, so both an empty list and one holding nothing but
    // nulls end here. A list with some nulls goes on, and the model's constructor removes them.
    if (!view || std::none_of(layers.begin(), layers.end(), [](CPicLayer* l) { return l != nullptr; }))
        return 2;
    return RunLayerProperties(std::make_unique<model::LayerPropertiesDialogModel>(view, layers));
}

namespace {

// The timeline's dialogs, as the timeline asks for them.
class TimelineDialogs final : public TimelineDialogHost
{
public:
    // The result is dropped because the model has already applied the changes by the time the
    // dialog returns.
    void LayerProperties(CSketchView* view, CPicLayer* layer) override { DoLayerPropertiesDialog(view, layer); }
    void LayerProperties(CSketchView* view, const std::vector<CPicLayer*>& layers) override
    {
        DoLayerPropertiesDialog(view, layers);
    }
    int PasteMotionPropsSpecial(bool filters, bool colour, uint32_t& mask) override
    {
        return DoPasteMotionPropsSpecialIlskDialog(filters, colour, mask);
    }
    CString PresetName(const CString& defaultName) override { return DoPresetNameIlskDialog(defaultName); }
};

} // namespace

void InstallTimelineDialogs()
{
    // The host is given a plain pointer, so the object is static and lasts beyond this call.
    // Calling the function again installs the same object.
    static TimelineDialogs dialogs;
    SetTimelineDialogHost(&dialogs);
}

} // namespace tarvel::dialogs
