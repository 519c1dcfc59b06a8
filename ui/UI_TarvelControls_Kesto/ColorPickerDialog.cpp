/*
 * Runs the application's colour picker as a modal dialog and ties it to the command that opens it.
 * The command passes the tools' fill or stroke colour to RunColorPickerDialog by reference and,
 * after OK, gives the result to the colour manager. During a drag, colour changes restart a timer
 * whose ticks wait for the mouse button to come up; then the dragged colour becomes the picker's
 * initial one. The flag pickerDialogOpen, set by the constructor and cleared after the modal run,
 * disables the command meanwhile.
 */
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"

#include <optional>

#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"

#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"

namespace kestopro {

using namespace nubraui::controls;

namespace {

std::u16string DialogText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

std::shared_ptr<UI_TextButton> DialogButton(const char* key, const RectF& frame)
{
    auto button = std::make_shared<UI_TextButton>(DialogText(key));
    button->SetFrame(frame);
    button->SetVisible(true);
    button->SetWantsKeyboardFocus(true);
    return button;
}

UI_RadioGroup* RadioGroupOf(const nubraui::sharedui::UI_ColorPickerControlsContainer& picker)
{
    return picker.FindChildAs<UI_RadioGroup>("radio_group");
}

} // namespace

ColorPickerDialog_Kesto::ColorPickerDialog_Kesto(nubraui::drawbot::DrawSupplier*, UI_View*, bool keepRgbLimits)
{
    UI_SetTitle(DialogText("$$$/nubraui/controls/ColorPickerDialog_Kesto/Title=Color Picker"));
    SetNodeID("ColorPickerDialog_Kesto");
    auto content = std::make_shared<UI_View>();
    content->SetFrame({0, 0, 500, 285});
    SetContent(content);
    SetFrame({0, 0, 500, 285});
    Center();

    auto picker = std::make_shared<UI_ColorPickerControlsContainer_Kesto>(ColorRGBA{0.25f, 0.25f, 0.25f, 1}, kPickerRed,
                                                                          255, keepRgbLimits, nullptr);
    picker->SetFrame({8, 8, 500, 285});
    picker->SetVisible(true);
    content->AppendChild(picker);
    m_picker = picker;

    auto ok = DialogButton("$$$/nubraui/controls/ColorPickerDialog_Kesto/OK=OK", {395, 12, 95, 20});
    ok->NotifyWhenChanged([this](UI_ControlChangedMessage*) { DefaultCloseOk(); });
    content->AppendChild(ok);
    auto cancel = DialogButton("$$$/nubraui/controls/ColorPickerDialog_Kesto/Cancel=Cancel", {395, 40, 95, 20});
    cancel->NotifyWhenChanged([this](UI_ControlChangedMessage*) { DefaultCloseCancel(); });
    content->AppendChild(cancel);
    ok->SetDefaultButton(true);
    cancel->SetCancelButton(true);

    if (UI_RadioGroup* group = RadioGroupOf(*m_picker)) {
        const int index = kestoprocore::KSPreferences::GetProfileInt(kColorPickerDialogSection,
                                                                     kColorPickerDialogRadioKey, 0);
        group->SetSelectedIndex(index);
        // A negative stored index would turn into a huge size_t in the cast, so it is kept from
        // GetButton; the null test covers an index that has no button.
        if (index >= 0)
            if (UI_RadioButton* button = group->GetButton(static_cast<size_t>(index)))
                button->UI_GainKeyboardFocus();
    }
    if (Application* app = Application::Get())
        app->pickerDialogOpen = true;
}

// Once RunModal has cleared the flag this must leave it alone, because another dialog built since
// then may have set it for itself.
ColorPickerDialog_Kesto::~ColorPickerDialog_Kesto()
{
    // A dialog that never ran must not leave the flag set.
    if (!m_flagCleared)
        if (Application* app = Application::Get())
            app->pickerDialogOpen = false;
}

ColorRGBA ColorPickerDialog_Kesto::GetColorRGB() const
{
    return m_picker->GetColorRGB();
}

void ColorPickerDialog_Kesto::SetColor(const ColorRGBA& color)
{
    m_picker->SetInitColor(color);
}

int ColorPickerDialog_Kesto::RunModal()
{
    const int result = UI_Dialog::RunModal();
    // The command is available again as soon as the modal run ends, while the caller still reads
    // this object. If the base call throws, m_flagCleared stays false and the destructor clears
    // the flag.
    if (Application* app = Application::Get())
        app->pickerDialogOpen = false;
    m_flagCleared = true;
    return result;
}

void ColorPickerDialog_Kesto::InstallColorChangedFunction(ColorChangedFunction callback)
{
    m_picker->InstallColorChangedFunction(std::move(callback));
}

void ColorPickerDialog_Kesto::HandleColorChanged()
{
    // Bit 0 is the primary button. Changes made with it up, such as typed numbers, start no wait.
    if ((nubraui::ui::GetCurrentMouseButtonState() & 1) == 0)
        return;
    // One wait at a time: the superseded one stops.
    if (m_releaseTimerId != 0)
        UI_RemoveTimer(m_releaseTimerId);
    m_releaseHandled = false;
    // A fresh ID for each wait lets HandleTimer refuse a late tick of the timer just removed.
    m_releaseTimerId = nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID();
    m_timerNotify = [this](int id) { return HandleTimer(id); };
    UI_InstallTimer(0.3, m_releaseTimerId);
}

bool ColorPickerDialog_Kesto::HandleTimer(int id)
{
    if (id != m_releaseTimerId)
        return false;
    // With the button still down the timer stays installed, so a later tick can ask again.
    if (m_releaseHandled || (nubraui::ui::GetCurrentMouseButtonState() & 1) != 0)
        return true;
    // The wait is closed before SetColor runs, so a change that SetColor might report finds no
    // timer still pending.
    m_releaseHandled = true;
    UI_RemoveTimer(id);
    m_releaseTimerId = 0;
    SetColor(GetColorRGB());
    return true;
}

bool ColorPickerDialog_Kesto::UI_DoTimerNotify(int id)
{
    if (!m_timerNotify)
        return false;
    // The call runs on a copy because HandleColorChanged assigns m_timerNotify anew, and replacing
    // a std::function while it executes would destroy the lambda under it.
    const std::function<bool(int)> notify = m_timerNotify;
    return notify(id);
}

int ColorPickerDialog_Kesto::GetRadioGrpIndex() const
{
    const UI_RadioGroup* group = RadioGroupOf(*m_picker);
    return group ? group->GetSelectedIndex() : -1;
}

void ColorPickerDialog_Kesto::UI_SizeChanged()
{
    UI_Dialog::UI_SizeChanged();
    if (const UI_ViewP content = GetContent()) {
        const RectF local = UI_GetLocalRectF();
        content->SetFrame({0, 0, local.width, local.height});
    }
}

bool RunColorPickerDialog(ColorRGBA& color)
{
    auto dialog = std::make_shared<ColorPickerDialog_Kesto>(nubraui::drawbot::GetDrawSupplier(), nullptr, false);
    ColorPickerDialog_Kesto* opened = dialog.get();
    // The callback holds a plain pointer because a shared one would form a cycle, dialog to picker
    // to callback to dialog, and the dialog would never be destroyed.
    dialog->InstallColorChangedFunction(std::make_shared<std::function<void()>>([opened] { opened->HandleColorChanged(); }));
    dialog->SetColor(color);
    if (dialog->RunModal() != 1)
        return false;
    const ColorRGBA picked = dialog->GetColorRGB();
    if (const int index = dialog->GetRadioGrpIndex(); index >= 0)
        kestoprocore::KSPreferences::WriteProfileInt(kColorPickerDialogSection, kColorPickerDialogRadioKey, index);
    // The picker answers alpha 1, so the caller's own alpha is carried over: picking red for a
    // colour of alpha 0.5 leaves 0.5.
    color = {picked.red, picked.green, picked.blue, color.alpha};
    return true;
}

std::int32_t ColorPickerCommand::CommandID() const
{
    static const orrin::uisupport::NamedCommandID colorPicker(u"Window.ColorPicker");
    return colorPicker.Get();
}

namespace {

// The colour the tools draw with, the fill's or the stroke's as they have
// chosen: a solid one, or a gradient's first stop; none for no colour.
std::optional<ColorRGBA> ToolsColor()
{
    CColorManager& colours = theColorManager;
    CColorDef current;
    const bool none = colours.TargetIsStroke() ? colours.GetStrokeColor(&current) : colours.GetFillColor(&current);
    if (none)
        return std::nullopt;
    const SHAPE_FILL& fill = *current.GetShapeFill();
    if (fill.style == SHAPE_FILL::fillSolid)
        return TarvelColorDef::ToColorRGBA(current);
    // Only the first stop counts, and gradCount is tested before colorArray[0] is read. A stop
    // byte of 51 becomes 51 / 255 = 0.2. Other styles fall through to no colour.
    if ((fill.style & SHAPE_FILL::fillGradientBit) && fill.gradCount > 0) {
        const SRGB stop = fill.colorArray[0];
        return ColorRGBA{stop.rgb.red / 255.0f, stop.rgb.green / 255.0f, stop.rgb.blue / 255.0f, stop.rgb.alpha / 255.0f};
    }
    return std::nullopt;
}

} // namespace

bool ColorPickerCommand::DoHandleCommand(std::int32_t id)
{
    // Zero is refused first, so a command name that resolves to 0 cannot match an id of 0.
    if (id == 0 || id != CommandID())
        return false;
    // The dialog starts at the colour the tools draw with, else at the one
    // it last returned.
    if (const std::optional<ColorRGBA> current = ToolsColor())
        m_color = *current;
    // OK gives the colour to the fill or the stroke, whichever the tools
    // have chosen, as the swatches do: new drawing and the selection take it.
    if (RunColorPickerDialog(m_color)) {
        // RunColorPickerDialog has already written the pick into m_color, which is also the
        // fallback for the next opening. After Cancel, m_color keeps the starting colour, even one
        // just taken from the tools.
        CColorManager& colours = theColorManager;
        const TarvelColorDef colour(m_color, true);
        if (colours.TargetIsStroke())
            colours.SetStrokeColor(false, colour, false);
        else
            colours.SetFillColor(false, colour, false);
    }
    return true;
}

bool ColorPickerCommand::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string&)
{
    if (id == 0 || id != CommandID())
        return false;
    const Application* app = Application::Get();
    enabled = !(app && app->pickerDialogOpen);
    checked = false;
    return true;
}

} // namespace kestopro
