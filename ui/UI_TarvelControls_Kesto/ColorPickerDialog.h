// The modal "Color Picker" dialog: the application's colour picker with OK
// and Cancel. It remembers the picker's mode index between uses (the
// opener writes it after OK), and while the user drags in the picker it
// waits for the mouse button's release to make the dragged colour the
// picker's initial one.
#pragma once

#include <functional>
#include <memory>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "orrin/Commands.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"

namespace kestopro {

// The preference of the picker's mode index.
inline constexpr const char16_t* kColorPickerDialogSection = u"ColorPickerDlg_Kesto";
inline constexpr const char16_t* kColorPickerDialogRadioKey = u"RadioGrp_Idx";

class ColorPickerDialog_Kesto : public nubraui::sharedui::ColorInterface, public nubraui::controls::UI_Dialog {
public:
    using ColorChangedFunction = nubraui::sharedui::UI_ColorPickerControlsContainer::ColorChangedFunction;

    // Builds the dialog and its picker; `keepRgbLimits` goes to the picker.
    // The drawing supplier and the parent are the opener's (the toolkit
    // shows the dialog over the active window).
    ColorPickerDialog_Kesto(nubraui::drawbot::DrawSupplier* supplier, nubraui::controls::UI_View* parent,
                            bool keepRgbLimits);
    ~ColorPickerDialog_Kesto() override;

    ColorRGBA GetColorRGB() const override;
    // The picker's initial and current colour.
    void SetColor(const ColorRGBA& color) override;
    // The modal run: 1 after OK, 0 after Cancel.
    int RunModal() override;

    void InstallColorChangedFunction(ColorChangedFunction callback);
    // A change of the picker's colour: while the primary button is down a
    // release wait of 0.3 s starts (replacing an earlier one).
    void HandleColorChanged();
    // The release wait's tick: once the button is up, the picker's colour
    // becomes its initial colour, once.
    bool HandleTimer(int id);
    // The index of the picker's "radio_group" (-1 without one).
    int GetRadioGrpIndex() const;

    nubraui::sharedui::UI_ColorPickerControlsContainer& GetPicker() const { return *m_picker; }
    int GetReleaseTimerId() const { return m_releaseTimerId; }

    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent&) override { return false; }
    bool UI_WantsKeyboardFocus() override { return true; }
    bool UI_DoTimerNotify(int id) override;
    void UI_SizeChanged() override;

private:
    std::shared_ptr<nubraui::sharedui::UI_ColorPickerControlsContainer> m_picker;
    int32_t m_releaseTimerId = 0;
    bool m_releaseHandled = false;
    bool m_flagCleared = false;
    std::function<bool(int)> m_timerNotify;
};

// Opens the dialog on `color` as the colour swatch popups do: on OK the
// picker's mode index is written to the preference, `color` gets the
// picked colour (alpha kept) and the answer is true; on Cancel nothing
// changes.
bool RunColorPickerDialog(ColorRGBA& color);

// The "Color Picker..." command (Window.ColorPicker): opens the dialog on
// the tools' current fill colour, or stroke colour while the tools have the
// stroke chosen (the colour it last returned when that one is none); OK
// makes the picked one that colour.
class ColorPickerCommand : public orrin::uisupport::CommandAttachment {
public:
    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    const ColorRGBA& GetLastColor() const { return m_color; }

private:
    std::int32_t CommandID() const;
    ColorRGBA m_color{1, 0, 0, 1};
};

} // namespace kestopro
