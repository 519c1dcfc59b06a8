// The section, controller and model bases of the inspector.
#include "TarvelPanels/TarvelPI.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

#include "ObjectStore/PicObj.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace tarvel {

using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;
using nubraui::ui::PointF;
using nubraui::ui::RectF;

// ---------------------------------------------------------------------------
// PISection

PISection::PISection(const char16_t* layoutName, bool headerless)
    : InspectorSection(layoutName ? layoutName : u"", headerless), m_layoutName(layoutName ? layoutName : u"")
{
    SetKeepContent(true);
}

// Turns a control class name from a layout into a new control. The name must match a table entry
// exactly, including case, and the first match wins. The result is never null, so a misspelt name
// shows up as a check box and not as an error.
UI_ViewP PISection::InstantiateCustomControl(const std::u16string& name)
{
    using Maker = UI_ViewP (*)();
    // Built on the first call and kept for later ones. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer Maker. Each call through one makes a
    // separate control, so two fields of the same class share no state.
    static const std::vector<std::pair<std::u16string, Maker>> makers = {
        {u"KestoPicturePopup", [] { return UI_ViewP(std::make_shared<KestoPicturePopup>()); }},
        {u"UI_Checkbox_Kesto", [] { return UI_ViewP(std::make_shared<UI_Checkbox_Kesto>()); }},
        {u"UI_AutoGhostTextEdit_Kesto", [] { return UI_ViewP(std::make_shared<UI_AutoGhostTextEdit_Kesto>()); }},
        {u"UI_Popup_Kesto", [] { return UI_ViewP(std::make_shared<UI_Popup_Kesto>()); }},
        {u"UI_NumberEdit_Kesto", [] { return UI_ViewP(std::make_shared<UI_NumberEdit_Kesto>()); }},
        {u"UI_LineStylePopup_Kesto", [] { return UI_ViewP(std::make_shared<UI_LineStylePopup_Kesto>()); }},
        {u"UI_LockButton_Kesto", [] { return UI_ViewP(std::make_shared<UI_LockButton_Kesto>()); }},
        {u"UI_HotTextNumber_Kesto", [] { return UI_ViewP(std::make_shared<UI_HotTextNumber_Kesto>()); }},
        {u"UI_PictureButton_Kesto", [] { return UI_ViewP(std::make_shared<UI_PictureButton_Kesto>()); }},
        {u"UI_PictureButtonEnabler_Kesto",
         [] { return UI_ViewP(std::make_shared<UI_PictureButtonEnabler_Kesto>()); }},
        {u"UI_TextEdit_Kesto", [] { return UI_ViewP(std::make_shared<UI_TextEdit_Kesto>()); }},
        {u"UI_MultiLineScrollTextEdit_Kesto",
         [] { return UI_ViewP(std::make_shared<UI_MultiLineScrollTextEdit_Kesto>()); }},
        {u"KestoColorSwatchButton", [] { return UI_ViewP(std::make_shared<KestoColorSwatchButton>(0)); }},
        {u"UI_RegistrationControl_Kesto", [] { return UI_ViewP(std::make_shared<UI_RegistrationControl_Kesto>()); }},
        {u"UI_TextButton_Kesto", [] { return UI_ViewP(std::make_shared<UI_TextButton_Kesto>()); }},
        {u"KestoFontNamePreviewPopup",
         [] { return UI_ViewP(std::make_shared<KestoFontNamePreviewPopup>(260, 1000)); }},
        {u"KestoFontStylePreviewPopup",
         [] { return UI_ViewP(std::make_shared<KestoFontStylePreviewPopup>(260, 1000)); }},
        {u"FilterEditor_MultiColumnTree",
         [] { return UI_ViewP(std::make_shared<nubraui::controls::FilterEditor_MultiColumnTree>(1, 18)); }},
    };
    // A linear scan in table order; a new control class needs only one more entry above.
    for (const auto& [known, make] : makers)
        if (known == name)
            return make();
    // The player preview comes with its own section; until then, as every
    // unknown name, a check box.
    return std::make_shared<UI_Checkbox_Kesto>();
}

// Finds the lowest bottom edge among the visible controls under a node, measured from below the
// section's header. Views that are not controls are searched through for the controls inside them,
// while a control counts by its own frame and its children are not visited. A hidden control is
// skipped with everything in it. The result is 0 for a null node or when nothing visible is found,
// and never negative.
int PISection::RecursiveChildBottom(UI_View* node) const
{
    int result = 0;
    if (!node)
        return result;
    for (const UI_ViewP& child : node->GetChildren()) {
        if (!child)
            continue;
        if (auto* control = dynamic_cast<nubraui::controls::UI_ControlView*>(child.get())) {
            if (!control->IsVisible())
                continue;
            // The control's frame in the section's coordinates.
            RectF frame = control->GetFrame();
            // A frame is relative to its parent, so the offsets of the views in between are added
            // up. The walk stops before the section itself, whose own position must not count. For
            // example, a control at y 10 with height 20, in a container at y 30, under a header of
            // 18, gives 10 + 30 + 20 - 18 = 42.
            for (UI_View* up = control->GetParentView(); up && up != this; up = up->GetParentView()) {
                frame.x += up->GetFrame().x;
                frame.y += up->GetFrame().y;
            }
            const float bottom = frame.y + frame.height - GetHeaderHeight();
            // The cast drops the fraction, so a bottom of 42.6 is kept as 42.
            if (bottom > static_cast<float>(result))
                result = static_cast<int>(bottom);
        } else {
            // The nested call already answers in section coordinates, because the walk above goes
            // up to the section whatever node the search started from. Adding this child's offset
            // here would count it twice.
            result = std::max(result, RecursiveChildBottom(child.get()));
        }
    }
    return result;
}

void PISection::ResizeToVisibleControls()
{
    // With no visible control the measured height is 0, which ResizeToHeight ignores, so the
    // section then keeps its former height.
    ResizeToHeight(RecursiveChildBottom(this));
}

void PISection::ResizeToHeight(int height)
{
    // Heights of zero or less leave the size alone, and so does a section that is not attached to
    // an inspector, since there would be nothing to rebuild.
    if (height <= 0 || !m_inspector)
        return;
    // Only the height changes; the width is carried over from the original content size. Both
    // sizes are set before the rebuild is asked for, so the new height is in place when the
    // inspector lays its sections out.
    const PointF size{GetOriginalContentSize().x, static_cast<float>(height)};
    SetOriginalContentSize(size);
    SetContentSize(size);
    m_inspector->ForceCollapseSectionsRebuild();
}

// Looks up a layout's picture button and gives it its icon source. Returns null when the id is
// missing or belongs to another kind of control, so callers must check. Without an inspector the
// button is still returned, but no icon source is installed.
std::shared_ptr<nubraui::controls::UI_PictureButton> PISection::InitPictureButton(nubraui::ui::UI_NodeBuilder&,
                                                                                 nubraui::ui::UI_ControlIdMap& controls,
                                                                                 const std::string& id)
{
    auto button = std::dynamic_pointer_cast<nubraui::controls::UI_PictureButton>(tarvel::GetNodeForID(controls, id));
    if (button && m_inspector) {
        nubraui::controls::UI_PictureButton* raw = button.get();
        // The function is handed to the button it refers to, so it holds a raw pointer: a shared
        // one stored there would keep the button alive through itself. The base name is read at
        // each request, so a later change of name is picked up.
        button->SetImageSupplyFunction([raw](nubraui::controls::UI_PictureSupplyMessage* message) {
            SupplyIcon(message, raw->GetImageBaseName(), kestopro::kIconSm);
        });
    }
    return button;
}

// ---------------------------------------------------------------------------
// PISectionController

PISectionController::MessageBoxFunction& PISectionController::MessageBox()
{
    // One function shared by all section controllers, returned by reference so that a caller can
    // replace it. It may also be set empty, and callers therefore test it before the call.
    static MessageBoxFunction show = [](const std::u16string& message) {
        SketchUtilities::DisplayMessageBox(message.c_str(), 0, false);
    };
    return show;
}

void PISectionController::SuspendUpdates()
{
    // Does nothing for a controller without a section or a section without an inspector, as does
    // ResumeUpdates.
    if (m_section && m_section->GetInspector())
        m_section->GetInspector()->SetUpdatesSuspended(true);
}

void PISectionController::ResumeUpdates()
{
    if (m_section && m_section->GetInspector())
        m_section->GetInspector()->SetUpdatesSuspended(false);
}

PIManager* PISectionController::GetPIManager() const
{
    if (!m_section || !m_section->GetInspector())
        return nullptr;
    return m_section->GetInspector()->GetManager();
}

// Takes over an edited instance name. True means the name was unchanged or has been stored in the
// model; false means it was refused or could not be handled. The text comes from the field itself,
// not from the unnamed first argument.
bool PISectionController::OnInstanceNameEditDone(const CString&, PIModel* model, UI_AutoGhostTextEdit_Kesto* field,
                                                 const CString& fallbackName)
{
    // While the message box below is open, a further end-of-edit for the same field can arrive.
    // The busy flag turns it away, so the same bad name is not reported twice.
    if (m_busy || !model || !field)
        return false;
    // The text to put back after a failure: the caller's fallback if it has one, otherwise the
    // name the model still holds.
    const CString restore = fallbackName.GetLength() > 0 ? fallbackName : model->GetInstanceName();
    CString name;
    try {
        name = CString(field->GetValue());
    } catch (...) {
        field->SetText(restore.Str());
        return false;
    }
    // Tested before validation, so leaving the field untouched never raises a message, even for a
    // name that would not pass, and the model is not written.
    if (name.Str() == model->GetInstanceName().Str())
        return true;
    std::u16string message;
    if (!ValidInstanceName(name, message)) {
        m_busy = true;
        if (MessageBox())
            MessageBox()(message);
        m_busy = false;
        field->SetText(restore.Str());
        return false;
    }
    model->SetInstanceName(name);
    return true;
}

// ---------------------------------------------------------------------------
// PIModel

CPicObj* PIModel::GetSelectedObj() const
{
    // The first object stands for the whole selection; an empty selection gives null.
    const PISelection& selection = m_manager->GetSelection();
    return selection.objects.empty() ? nullptr : selection.objects.front();
}

CSketchView* PIModel::GetSketchView() const
{
    return m_manager->GetSelection().view;
}

CSketchDoc* PIModel::GetDocument() const
{
    return m_manager->GetSelection().document;
}

CFrameSelection* PIModel::GetFrameSelection() const
{
    // Points into the manager's own selection, not at a copy. The caller must not delete it, and
    // changes made through it are seen by everyone who reads that selection.
    return &m_manager->GetSelection().frameSelection;
}

int PIModel::SelectionCount() const
{
    return m_manager->GetSelection().SelectionCount();
}

SRECT PIModel::GetSelectedFrame() const
{
    return m_manager->GetSelection().GetSelectedFrame();
}

// With `all` set, asks whether every selected object has a 3D matrix; otherwise whether at least
// one has. For three objects of which one has a matrix, the answers are false and true. Null
// entries are skipped.
bool PIModel::IsSelection3D(bool all) const
{
    if (!m_manager)
        return all;
    for (CPicObj* object : m_manager->GetSelection().objects) {
        if (!object)
            continue;
        const bool is3D = object->HasMatrix3D();
        if (all && !is3D)
            return false;
        if (!all && is3D)
            return true;
    }
    // No object decided the matter. Without a manager, or with nothing selected, the answer is
    // therefore true for `all` and false otherwise.
    return all;
}

// A control that follows the target player remembers what its section
// wants, so that its player-version check can put it back.
void PISectionController::ShowCtrl(nubraui::controls::UI_View* control, bool show)
{
    // Recorded even when the control already looks as wanted, because its present state may come
    // from the player-version check and not from the section. A null control passes through both
    // casts and tests harmlessly.
    if (auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(control))
        enabler->SetBaseVisibleState(show);
    if (control && control->IsVisible() != show)
        control->SetVisible(show);
}

void PISectionController::EnableCtrl(nubraui::controls::UI_View* control, bool enable)
{
    // The same two steps as in ShowCtrl, for the enabled state.
    if (auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(control))
        enabler->SetBaseEnableState(enable);
    if (control && control->IsEnabled() != enable)
        control->SetEnabled(enable);
}

void PISectionController::CheckCtrl(UI_Checkbox_Kesto& box, bool on)
{
    utils::CheckCtrl(box, on);
}

void PISectionController::SetPopupIndex(nubraui::controls::UI_Popup& popup, int index)
{
    utils::SetPopupIndex(popup, index);
}

int PISectionController::GetPopupIndex(const nubraui::controls::UI_Popup& popup)
{
    return utils::GetPopupIndex(popup);
}

void PISectionController::SetValue(nubraui::controls::UI_PictureButton& button, int value)
{
    utils::SetValue(button, value);
}

void PISectionController::SetSliderValue(nubraui::controls::UI_Slider& slider, double value)
{
    utils::SetSliderValue(slider, value);
}

void PISectionController::SetNumberValue(nubraui::controls::UI_HotTextNumber* field, double value)
{
    // The unknown state is tested first: such a field may still hold a number equal to the new
    // one, and comparing alone would leave it shown as unknown.
    if (field && (field->IsValueUnknown() || field->GetNumber() != value))
        field->SetNumber(value);
}

void PISectionController::SetNumberValue(nubraui::controls::UI_NumberEdit& field, double value)
{
    utils::SetNumberValue(field, value);
}

double PISectionController::GetNumberValue(const nubraui::controls::UI_HotTextNumber* field)
{
    // A missing field reads as 0, which the caller cannot tell from a real zero.
    return field ? field->GetNumber() : 0;
}

void PISectionController::SetStringValue(nubraui::controls::UI_StaticText& text, const CString& value)
{
    // Text is written only when it differs, so a refresh with the same value does not touch the
    // control.
    if (text.GetText() != value.Str())
        text.SetText(value.Str());
}

void PISectionController::SetStringValue(nubraui::controls::UI_StaticText* text, const CString& value)
{
    if (text)
        SetStringValue(*text, value);
}

void PISectionController::SetStringValue(UI_AutoGhostTextEdit_Kesto& field, const CString& value)
{
    const std::u16string shown = field.GetValue();
    // Unlike the other text fields, an empty reading is always written over, even when the new
    // value is empty too.
    if (shown.empty() || shown != value.Str())
        field.SetValue(value.Str());
}

void PISectionController::SetStringValue(nubraui::controls::UI_TextEdit& field, const CString& value)
{
    if (field.GetText() != value.Str())
        field.SetText(value.Str());
}

void PISectionController::GetStringValue(const nubraui::controls::UI_TextEdit& field, CString& value)
{
    utils::GetStringValue(field, value);
}

void PISectionController::SetStringValue(nubraui::controls::UI_Popup& popup, const CString& value)
{
    utils::SetStringValue(popup, value);
}

void PISectionController::GetStringValue(const nubraui::controls::UI_Popup& popup, CString& value)
{
    utils::GetStringValue(popup, value);
}

void PISectionController::SetStringValue(KestoFontStylePreviewPopup& popup, const CString& value)
{
    popup.SetValueString(value.Str(), false);
}

void PISectionController::GetStringValue(const KestoFontStylePreviewPopup& popup, CString& value)
{
    value = CString(popup.GetValueString());
}

// The overload is chosen at compile time from the declared type, so a popup passed as a reference
// to its base class gets the base's version, without the value reset done here.
void PISectionController::SetValueUnknown(KestoPreviewPopup& popup)
{
    // Here the value follows the mark and ends at -1; the picture and line style popups take 0
    // first and the mark last.
    popup.SetValueUnknown();
    popup.SetValue(-1);
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_NumberEdit& field)
{
    field.SetValueUnknown();
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_HotTextNumber& field)
{
    field.SetValueUnknown();
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_Checkbox& box)
{
    box.SetValueUnknown();
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_Slider& slider)
{
    slider.SetValueUnknown();
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_PictureButton& button)
{
    utils::SetValueUnknown(button);
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_Popup& popup)
{
    utils::SetValueUnknown(popup);
}

void PISectionController::SetValueUnknown(KestoPicturePopup& popup)
{
    // The mark comes after the value, so that setting the value cannot replace the unknown state.
    popup.SetValue(0);
    popup.SetValueUnknown();
}

void PISectionController::SetValueUnknown(UI_LineStylePopup_Kesto& popup)
{
    popup.SetValue(0);
    popup.SetValueUnknown();
}

void PISectionController::SetValueUnknown(nubraui::controls::UI_TextEdit& field)
{
    utils::SetValueUnknown(field);
}

} // namespace tarvel
