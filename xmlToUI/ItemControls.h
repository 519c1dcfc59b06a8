// The controls of runtime dialogs: toolkit controls that serve one dialog
// item each (RuntimeDialogItem.h). When the user changes one, it stores the
// control's value as text in the dialog's control map under the item's id
// and runs the item's scripts through the dialog; a control that gains the
// keyboard focus at the user's or a document's request (reasons 0, 2 and 3,
// not the Tab key's 1) first runs the item's "onsetfocus" script.
//
// Text fields and the compound controls report their edits by change kind:
// 0 the start of an edit ("onsetfocus"), 1 a change while typing
// ("onchange"), 2 the end of the edit (the control's commit).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/Slider.h"

class CRuntimeDialog;
class CRuntimeDialogItem;

namespace xmldialog {

// Whether a focus reason runs the focus script (0, 2 and 3; the button
// leaves 3 out).
bool FocusReasonRunsScript(int reason, bool button = false);

}  // namespace xmldialog

class CItemCheckBox : public nubraui::controls::UI_Checkbox {
public:
    explicit CItemCheckBox(CRuntimeDialogItem* item);
    void UI_CheckboxControlChanged();
    bool UI_TakesKeyboardFocus(int reason) override;

private:
    CRuntimeDialogItem* m_item;
};

class CItemButton : public nubraui::controls::UI_TextButton {
public:
    explicit CItemButton(CRuntimeDialogItem* item);
    void UI_ButtonControlChanged();
    bool UI_TakesKeyboardFocus(int reason) override;

private:
    CRuntimeDialogItem* m_item;
};

class CItemComboBox : public nubraui::controls::UI_Popup {
public:
    CItemComboBox(CRuntimeDialogItem* item, std::map<CString, CString> values);
    void CItemComboBoxControlChanged();
    bool UI_TakesKeyboardFocus(int reason) override;
    // The index of the entry whose label is exactly `label`, or -1.
    int FindStringExact(const CString& label) const;
    // A script refilled the entries: their values replace the map's.
    void ReplaceValues(std::map<CString, CString> values) { m_values = std::move(values); }

private:
    CRuntimeDialogItem* m_item;
    std::map<CString, CString> m_values;
};

class CItemListBox : public nubraui::controls::UI_ListBox {
public:
    CItemListBox(CRuntimeDialogItem* item, std::map<CString, CString> values);
    void AppendLabel(const CString& label);
    void ListBoxSelectionChanged();
    bool UI_TakesKeyboardFocus(int reason) override;
    // The label of the entry at `index` (empty past the end).
    CString GetLabel(size_t index) const;
    void ReplaceValues(std::map<CString, CString> values) { m_values = std::move(values); }

private:
    CRuntimeDialogItem* m_item;
    std::map<CString, CString> m_values;
};

class CItemTextEdit : public nubraui::controls::UI_TextEdit {
public:
    // `multiLine`: a text of several lines; else one line.
    CItemTextEdit(bool multiLine, CRuntimeDialogItem* item, bool literal);
    void UI_TextEditControlChanged(int kind);
    void SetMaximumCharacters(unsigned count) { m_maxCharacters = count; }

private:
    CRuntimeDialogItem* m_item;
    bool m_literal;
    unsigned m_maxCharacters = 0;
};

class CRadioButton;

// The radios of one "radiogroup": exactly one of them is on from the
// moment the first joins. The group stores the chosen radio's value (else
// its label) under the head item's id.
class CRadioButtonGroup : public nubraui::controls::UI_RadioGroup {
public:
    CRadioButtonGroup(bool, CRuntimeDialogItem* item, std::map<CString, CString> labelValues);
    void AddLabelToGroup(const CString& label) { m_labels.push_back(label); }
    // Letter case is ignored.
    void RemoveLabelFromGroup(const CString& label);
    bool ContainsLabel(const CString& label) const;
    void AddRadioButtonToGroup(std::shared_ptr<CRadioButton> button);
    void RadioButtonChanged(CRadioButton* button);
    // Chooses the first button whose text is exactly `label`; none: nothing.
    void RadioButtonContainsLabelChanged(const CString& label);
    CString GetValueFromLabel(const CString& label) const;
    void CallOnSetFocusJS();
    const std::vector<std::shared_ptr<CRadioButton>>& GetButtons() const { return m_buttons; }

private:
    std::vector<CString> m_labels;
    std::map<CString, CString> m_labelValues;
    CRuntimeDialogItem* m_item;
    std::vector<std::shared_ptr<CRadioButton>> m_buttons;
};

class CRadioButton : public nubraui::controls::UI_RadioButton {
public:
    explicit CRadioButton(CRadioButtonGroup* group);
    void RadioButtonControlChanged();
    bool UI_TakesKeyboardFocus(int reason) override;

private:
    CRadioButtonGroup* m_group;
};

// A "colorchip": a text field of a hexadecimal colour ("#" and six
// lower-case digits) beside a colour swatch.
class CColorPickerControl : public nubraui::controls::UI_View {
public:
    explicit CColorPickerControl(CRuntimeDialogItem* item);
    void SetDefaultColor(const CString& text);
    CString GetCurrentColorString() const;
    void TextEditControlChanged(int kind);
    void ColorControlChanged();
    // Places the field and the swatch in the parent's coordinates.
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect);
    const std::shared_ptr<nubraui::controls::UI_TextEdit>& GetTextEdit() const { return m_edit; }
    const std::shared_ptr<nubraui::controls::UI_ColorSwatchButton>& GetSwatch() const { return m_swatch; }

    // A colour text as a colour: one leading "#" dropped, the rest read as
    // hexadecimal digits; empty: opaque black.
    static nubraui::drawbot::ColorRGBA ColorOfText(const CString& text);

private:
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_edit;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_swatch;
    CRuntimeDialogItem* m_item;
};

// A "popupslider": a number field beside the toolkit's popup slider.
class CPopupSliderCtrl : public nubraui::controls::UI_View {
public:
    CPopupSliderCtrl(int sliderWidth, int buttonWidth, CRuntimeDialogItem* item);
    void SetMinMaxValue(const CString& minText, const CString& maxText);
    virtual void SetValueString(const CString& text);
    virtual CString GetValueString() const;
    void SliderControlChanged(int kind);
    void NumberEditControlChanged(int kind);
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect);
    const std::shared_ptr<nubraui::controls::UI_PopupSlider>& GetSlider() const { return m_slider; }
    const std::shared_ptr<nubraui::controls::UI_NumberEdit>& GetNumberEdit() const { return m_number; }

    // A number as the control map keeps it: two decimals.
    static CString NumberText(double value);

private:
    std::shared_ptr<nubraui::controls::UI_PopupSlider> m_slider;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_number;
    CRuntimeDialogItem* m_item;
};

// A "choosefile": a path field and a Browse button that runs the open or
// save-as file dialog.
class CChooseFileControl : public nubraui::controls::UI_View {
public:
    CChooseFileControl(CRuntimeDialogItem* item, bool quote);
    void SetAbsolutePaths(int absolute) { m_absolute = absolute; }
    void SetOpenMode(bool open) { m_open = open; }
    void BrowseButtonChanged();
    void TextEditControlChanged(int kind);
    CString LaunchDialog();
    void ResolvePath(const CString& path, CString& out) const;
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect, float buttonWidth);
    const std::shared_ptr<nubraui::controls::UI_TextButton>& GetBrowseButton() const { return m_button; }
    const std::shared_ptr<nubraui::controls::UI_TextEdit>& GetTextEdit() const { return m_edit; }

private:
    CString Quoted(const CString& value) const;

    std::shared_ptr<nubraui::controls::UI_TextButton> m_button;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_edit;
    CRuntimeDialogItem* m_item;
    int m_absolute = 1;
    bool m_open = true;
    bool m_quote;
};
