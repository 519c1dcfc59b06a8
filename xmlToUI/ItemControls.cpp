/*
 * Ties the controls of a runtime dialog to the dialog's control map and scripts. A user's change
 * reaches a control's handler through a callback set in a constructor; the handler turns the
 * control's state into text, writes it with Store and runs the item's scripts with Run. Both
 * helpers ask the item for its dialog on each call, so a control whose item is null or has no
 * dialog still shows changes but stores and runs nothing. Edits that come in phases pass through
 * RunByKind, except the commit, which each handler treats itself. The controls keep plain pointers
 * to their items, so an item must outlive the events of its control.
 */
#include "xmlToUI/ItemControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Utility/HexDigit.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/RuntimeDialogItem.h"

using namespace nubraui::controls;

namespace xmldialog {

bool FocusReasonRunsScript(int reason, bool button)
{
    // Reason 1 and any value outside 0 to 3 give false. For a button, reason 3 gives false too, so
    // only 0 and 2 remain.
    return reason == 0 || reason == 2 || (reason == 3 && !button);
}

}  // namespace xmldialog

namespace {

// Item ids are UTF-16 while toolkit node ids are UTF-8, hence the conversion. A null item gives an
// empty id.
std::string NodeIdOf(const CRuntimeDialogItem* item)
{
    return item ? revozodod::utility::UTF16to8(item->GetId().Str()) : std::string();
}

// The dialog an item serves, or null.
CRuntimeDialog* DialogOf(const CRuntimeDialogItem* item)
{
    return item ? item->GetDialog() : nullptr;
}

// Runs scripts of the item, in order. Copies: a script may end the dialog.
using ScriptOf = const CString& (CRuntimeDialogItem::*)() const;

void Run(CRuntimeDialogItem* item, std::initializer_list<ScriptOf> scripts)
{
    CRuntimeDialog* dialog = DialogOf(item);
    if (!dialog)
        return;
    // All texts are read before the first one runs, so the item is not touched again once scripts
    // have started. A script that changes the item's later script has no effect on this round.
    // Empty texts are not filtered out here; they go to ExecuteJS as well.
    std::vector<CString> texts;
    for (ScriptOf script : scripts)
        texts.push_back((item->*script)());
    for (const CString& text : texts)
        dialog->ExecuteJS(text.GetString());
}

// The map's key is the item's id in its own UTF-16 form, not the converted node id. Without a
// dialog the value is dropped silently.
void Store(CRuntimeDialogItem* item, const CString& value)
{
    if (CRuntimeDialog* dialog = DialogOf(item))
        dialog->UpdateControlMap(item->GetId(), value);
}

// Runs the scripts of an edit's change kind: 0 "onsetfocus", 1 "onchange".
void RunByKind(CRuntimeDialogItem* item, int kind)
{
    // A commit (kind 2) matches neither branch and runs nothing. Callers must handle it
    // themselves, since it also involves storing a value and running "oncommand".
    if (kind == kChangeValue)
        Run(item, {&CRuntimeDialogItem::GetOnSetFocus});
    else if (kind == kChangeEditing)
        Run(item, {&CRuntimeDialogItem::GetOnChange});
}

}  // namespace

// ----- Check box.

CItemCheckBox::CItemCheckBox(CRuntimeDialogItem* item) : m_item(item)
{
    SetNodeID(NodeIdOf(item));
    SetWantsKeyboardFocus(true);
    SetVisible(true);
    NotifyWhenChanged([this](UI_ControlChangedMessage*) { UI_CheckboxControlChanged(); });
}

void CItemCheckBox::UI_CheckboxControlChanged()
{
    if (!DialogOf(m_item))
        return;
    // Only the value 1 counts as checked; any other state is stored as "false". The store comes
    // before the scripts, so they run with the new value already in the control map.
    Store(m_item, CString(GetValue() == 1 ? u"true" : u"false"));
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

bool CItemCheckBox::UI_TakesKeyboardFocus(int reason)
{
    // The focus script runs before the base class handles the request, and its outcome does not
    // change what the base class answers.
    if (xmldialog::FocusReasonRunsScript(reason))
        Run(m_item, {&CRuntimeDialogItem::GetOnSetFocus});
    return UI_Checkbox::UI_TakesKeyboardFocus(reason);
}

// ----- Button.

CItemButton::CItemButton(CRuntimeDialogItem* item) : m_item(item)
{
    // Scripts reach no button by its id.
    SetNodeID("UI_TextButton");
    SetWantsKeyboardFocus(true);
    NotifyWhenChanged([this](UI_ControlChangedMessage*) { UI_ButtonControlChanged(); });
}

void CItemButton::UI_ButtonControlChanged()
{
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

bool CItemButton::UI_TakesKeyboardFocus(int reason)
{
    // The second argument marks a button, which leaves out reason 3.
    if (xmldialog::FocusReasonRunsScript(reason, true))
        Run(m_item, {&CRuntimeDialogItem::GetOnSetFocus});
    return UI_TextButton::UI_TakesKeyboardFocus(reason);
}

// ----- Menu list.

CItemComboBox::CItemComboBox(CRuntimeDialogItem* item, std::map<CString, CString> values)
    : UI_Popup(0, false), m_item(item), m_values(std::move(values))
{
    SetNodeID(NodeIdOf(item));
    SetWantsKeyboardFocus(true);
    NotifyWhenChanged([this](UI_ControlChangedMessage*) { CItemComboBoxControlChanged(); });
}

// The comparison respects letter case, and of several equal labels the first one's index is
// returned.
int CItemComboBox::FindStringExact(const CString& label) const
{
    const auto& items = GetItems();
    const auto found = std::find(items.begin(), items.end(), label.Str());
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// The stored text is found in two steps: the index gives the label, and the label gives the value.
// With the entries "Small" and "Large" and a map holding only "Large" -> "L", index 1 stores "L"
// and index 0 stores "Small", because a label without a mapped value stands for itself.
void CItemComboBox::CItemComboBoxControlChanged()
{
    if (!DialogOf(m_item))
        return;
    const double index = GetValue();
    const auto& items = GetItems();
    CString value;
    // The test for a negative index must come before the cast, as converting a negative double to
    // size_t is not defined. With no valid entry the value stays empty, yet it is still stored and
    // the scripts still run.
    if (index >= 0 && static_cast<size_t>(index) < items.size()) {
        value = CString(items[static_cast<size_t>(index)]);
        if (const auto it = m_values.find(value); it != m_values.end())
            value = it->second;
    }
    Store(m_item, value);
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

bool CItemComboBox::UI_TakesKeyboardFocus(int reason)
{
    if (xmldialog::FocusReasonRunsScript(reason))
        Run(m_item, {&CRuntimeDialogItem::GetOnSetFocus});
    return UI_Popup::UI_TakesKeyboardFocus(reason);
}

// ----- List box.

CItemListBox::CItemListBox(CRuntimeDialogItem* item, std::map<CString, CString> values)
    : UI_ListBox(false, false, false, false), m_item(item), m_values(std::move(values))
{
    SetNodeID(NodeIdOf(item));
    SetAllowsNoSelection(false);
    SetItemSelectedCallback([this] { ListBoxSelectionChanged(); });
}

void CItemListBox::AppendLabel(const CString& label)
{
    auto entry = std::make_shared<UI_ListBoxItem>();
    entry->InitLabel(label.Str());
    // The width is read from the list's frame at this moment, so the frame should be set before
    // entries are appended. Each entry is 18 high.
    entry->SetLocalRect({0, 0, GetFrame().width, 18});
    AppendItem(std::move(entry));
}

CString CItemListBox::GetLabel(size_t index) const
{
    // The null test covers an index past the end, which gives an empty label.
    const UI_ListBoxItem* entry = GetItem(index);
    return entry ? CString(entry->GetLabelText()) : CString();
}

// Stores the value of the first selected entry whose label is in the map. Unlike the menu list, it
// does not fall back to the label: a selected entry without a mapped value is passed over, and if
// none is found an empty text is stored. With the map "A" -> "1", selecting "A" stores "1" and
// selecting an unmapped "B" stores "".
void CItemListBox::ListBoxSelectionChanged()
{
    if (!DialogOf(m_item))
        return;
    CString value;
    for (size_t i = 0; i < GetItemCount(); ++i) {
        if (!IsItemSelected(i))
            continue;
        const CString label = GetLabel(i);
        if (const auto it = m_values.find(label); it != m_values.end()) {
            value = it->second;
            break;
        }
    }
    Store(m_item, value);
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

bool CItemListBox::UI_TakesKeyboardFocus(int reason)
{
    // A list that already has the focus does not run "onsetfocus" again. The question has to be
    // asked before the base class handles the focus request below.
    if (xmldialog::FocusReasonRunsScript(reason) && !UI_HasKeyboardFocus())
        Run(m_item, {&CRuntimeDialogItem::GetOnSetFocus});
    return UI_ListBox::UI_TakesKeyboardFocus(reason);
}

// ----- Text field.

CItemTextEdit::CItemTextEdit(bool multiLine, CRuntimeDialogItem* item, bool literal)
    : UI_TextEdit(multiLine ? UI_TextEdit::kMultiLine : 0u), m_item(item), m_literal(literal)
{
    SetNodeID(NodeIdOf(item));
    SetWantsKeyboardFocus(true);
    NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        // A notification without a message is taken as a commit.
        UI_TextEditControlChanged(message ? message->kind : kChangeCommitted);
    });
}

// The text is stored at every change kind, not just at the commit, so the control map follows the
// typing. The commit runs "oncommand" alone; "onchange" belongs to the typing phase.
void CItemTextEdit::UI_TextEditControlChanged(int kind)
{
    if (!DialogOf(m_item))
        return;
    CString text(GetText());
    // A maximum of 0 means no limit. With a maximum of 5, "abcdefg" becomes "abcde" both in the
    // field and in the stored value. The limit applies before quoting, so a stored literal may be
    // longer than the maximum.
    if (m_maxCharacters > 0 && text.GetLength() > static_cast<int>(m_maxCharacters)) {
        text = text.Left(static_cast<int>(m_maxCharacters));
        SetText(text.Str());
    }
    // Only the stored copy is quoted as a script literal; the field keeps showing the plain text.
    Store(m_item, m_literal ? SketchUtilities::QuoteScriptLiteral(text) : text);
    if (kind == kChangeCommitted)
        Run(m_item, {&CRuntimeDialogItem::GetOnCommand});
    else
        RunByKind(m_item, kind);
}

// ----- Radio groups.

CRadioButtonGroup::CRadioButtonGroup(bool, CRuntimeDialogItem* item, std::map<CString, CString> labelValues)
    : m_labelValues(std::move(labelValues)), m_item(item)
{
    SetNodeID(NodeIdOf(item));
}

void CRadioButtonGroup::RemoveLabelFromGroup(const CString& label)
{
    // Only the first match is removed, so a label that was added twice is still in the group
    // afterwards.
    const auto found = std::find_if(m_labels.begin(), m_labels.end(),
                                    [&](const CString& own) { return own.CompareNoCase(label) == 0; });
    if (found != m_labels.end())
        m_labels.erase(found);
}

bool CRadioButtonGroup::ContainsLabel(const CString& label) const
{
    return std::any_of(m_labels.begin(), m_labels.end(),
                       [&](const CString& own) { return own.CompareNoCase(label) == 0; });
}

CString CRadioButtonGroup::GetValueFromLabel(const CString& label) const
{
    // A label without a mapped value serves as its own value.
    const auto it = m_labelValues.find(label);
    return it != m_labelValues.end() ? it->second : label;
}

void CRadioButtonGroup::AddRadioButtonToGroup(std::shared_ptr<CRadioButton> button)
{
    if (!button)
        return;
    // The first radio to join is switched on and its value stored at once, so the control map has
    // a value before the user chooses anything. No script runs for this. The button's text must be
    // set before it joins, because the value is looked up by that text.
    if (m_buttons.empty()) {
        button->SetValue(1);
        Store(m_item, GetValueFromLabel(CString(button->GetText())));
    }
    m_buttons.push_back(std::move(button));
}

// Sets the whole group, so that the given button is the one left on, and only then stores and runs
// scripts. A null button switches all radios off and leaves the stored value as it was.
void CRadioButtonGroup::RadioButtonChanged(CRadioButton* button)
{
    for (const auto& own : m_buttons) {
        own->SetValue(own.get() == button ? 1 : 0);
        own->Changed();
    }
    if (!button || !DialogOf(m_item))
        return;
    Store(m_item, GetValueFromLabel(CString(button->GetText())));
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

void CRadioButtonGroup::RadioButtonContainsLabelChanged(const CString& label)
{
    for (const auto& own : m_buttons) {
        // A match goes the same way as a user's choice, so the value is stored and "oncommand" and
        // "onchange" run. Letter case matters here, unlike in ContainsLabel and
        // RemoveLabelFromGroup.
        if (own->GetText() == label.Str()) {
            RadioButtonChanged(own.get());
            return;
        }
    }
}

void CRadioButtonGroup::CallOnSetFocusJS()
{
    Run(m_item, {&CRuntimeDialogItem::GetOnSetFocus});
}

// The group shares ownership of its buttons, while a button points back with a plain pointer,
// which avoids an ownership cycle. The group must therefore outlive the events of its buttons.
CRadioButton::CRadioButton(CRadioButtonGroup* group) : m_group(group)
{
    // Radios carry a fixed node id, since the item's id belongs to the group.
    SetNodeID("UI_RadioButton");
    SetWantsKeyboardFocus(true);
    NotifyWhenChanged([this](UI_ControlChangedMessage*) { RadioButtonControlChanged(); });
}

void CRadioButton::RadioButtonControlChanged()
{
    if (m_group)
        m_group->RadioButtonChanged(this);
}

bool CRadioButton::UI_TakesKeyboardFocus(int reason)
{
    // A radio has no item of its own, so the focus of any radio runs the focus script of the
    // group's item.
    if (m_group && xmldialog::FocusReasonRunsScript(reason))
        m_group->CallOnSetFocusJS();
    return UI_RadioButton::UI_TakesKeyboardFocus(reason);
}

// ----- Colour chip.

CColorPickerControl::CColorPickerControl(CRuntimeDialogItem* item)
    : m_edit(std::make_shared<UI_TextEdit>(0)),
      m_swatch(std::make_shared<UI_ColorSwatchButton>(UI_ColorSwatchButton::kHideAlpha)), m_item(item)
{
    // The item's id goes to the outer view; the field and the swatch inside it get fixed ids.
    SetNodeID(NodeIdOf(item));
    m_edit->SetNodeID("UI_TextEdit");
    m_swatch->SetNodeID("UI_ColorSwatchButton");
    m_edit->SetWantsKeyboardFocus(true);
    m_swatch->SetWantsKeyboardFocus(true);
    m_edit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        TextEditControlChanged(message ? message->kind : kChangeCommitted);
    });
    m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ColorControlChanged(); });
}

// "#ff8000" gives 0xFF8000, so red is 255/255, green 128/255 and blue 0. Short forms are not
// widened: "#fff" is read as 0x000FFF, which is red 0, green 15/255 and blue 1. Alpha is always 1.
nubraui::drawbot::ColorRGBA CColorPickerControl::ColorOfText(const CString& text)
{
    std::u16string digits = text.Str();
    if (digits.empty())
        return {0, 0, 0, 1};
    if (digits.front() == u'#')
        digits.erase(0, 1);
    unsigned long number = 0;
    for (char16_t c : digits) {
        const int digit = HexDigitValue(c);
        // Reading stops at the first character that is not a hexadecimal digit and keeps what came
        // before: "12zz" gives 0x12. A text with no leading digit therefore gives black.
        if (digit < 0)
            break;
        // The mask holds the number to 32 bits whatever the width of unsigned long, so long texts
        // behave alike on each platform.
        number = ((number << 4) | static_cast<unsigned long>(digit)) & 0xFFFFFFFFul;
    }
    // Of more than six digits the last six count: "11223344" gives 0x223344.
    number &= 0xFFFFFFul;
    return {static_cast<float>((number >> 16) & 0xFF) / 255.0f, static_cast<float>((number >> 8) & 0xFF) / 255.0f,
            static_cast<float>(number & 0xFF) / 255.0f, 1.0f};
}

// Sets both children without storing a value or running a script itself. The field shows the text
// as given, even where the swatch could read only part of it.
void CColorPickerControl::SetDefaultColor(const CString& text)
{
    if (!m_edit || !m_swatch)
        return;
    m_swatch->SetColor(ColorOfText(text));
    m_edit->SetText(text.Str());
}

CString CColorPickerControl::GetCurrentColorString() const
{
    if (!m_swatch)
        return CString();
    const auto& c = m_swatch->GetColor();
    // Rounded, so that a colour read from a text gives that text back.
    const auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) & 0xFF; };
    char text[16];
    // The padding to six digits keeps leading zeros, so pure blue is "#0000ff" and not "#ff".
    std::snprintf(text, sizeof text, "#%06x", byte(c.red) * 65536 + byte(c.green) * 256 + byte(c.blue));
    return CString::FromUtf8(text);
}

void CColorPickerControl::TextEditControlChanged(int kind)
{
    if (!m_edit || !m_swatch || !DialogOf(m_item))
        return;
    // Until the commit just the phase's script runs; the swatch and the control map keep the last
    // colour.
    if (kind != kChangeCommitted) {
        RunByKind(m_item, kind);
        return;
    }
    const CString text(m_edit->GetText());
    m_swatch->SetColor(ColorOfText(text));
    // The text is stored as typed, not in the form GetCurrentColorString would give it.
    Store(m_item, text);
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand});
}

void CColorPickerControl::ColorControlChanged()
{
    if (!m_edit || !m_swatch || !DialogOf(m_item))
        return;
    const CString text = GetCurrentColorString();
    // The colour is set again from its text, so the swatch holds the same eight bits per channel
    // as the field and the stored value.
    m_swatch->SetColor(ColorOfText(text));
    m_edit->SetText(text.Str());
    Store(m_item, text);
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

void CColorPickerControl::UI_SetLocalRectF(const RectF& rect)
{
    if (!m_edit || !m_swatch)
        return;
    // The swatch takes 18 at the right edge and a gap of 3 lies before it, hence 21. At a width of
    // 100 the field is 79 wide and the swatch starts at 82.
    m_edit->SetFrame({rect.x, rect.y, rect.width - 21, rect.height});
    m_swatch->SetFrame({rect.x + rect.width - 18, rect.y, 18, rect.height});
}

// ----- Popup slider.

CPopupSliderCtrl::CPopupSliderCtrl(int sliderWidth, int buttonWidth, CRuntimeDialogItem* item)
    : m_slider(std::make_shared<UI_PopupSlider>(sliderWidth, buttonWidth)),
      m_number(std::make_shared<UI_NumberEdit>(0)), m_item(item)
{
    SetNodeID(NodeIdOf(item));
    m_slider->SetNodeID("UI_PopupSlider");
    m_number->SetNodeID("UI_NumberEdit");
    m_number->SetDecimalPlaces(2);
    m_slider->SetWantsKeyboardFocus(true);
    m_number->SetWantsKeyboardFocus(true);
    m_slider->NotifyWhenChangedInteractively([this](const UI_SliderChangedMessage& message) {
        // The drag's phases: 0 start, 1 moves, 2 the end; a given-up drag
        // stores nothing.
        if (message.phase == UI_SliderChangedMessage::kCancel) {
            // The number field followed the drag, so on a cancel it is set again from the slider.
            if (m_number)
                m_number->SetNumber(m_slider->GetSliderValue());
            return;
        }
        // The drag's phases use the same numbers as the change kinds, so the phase is passed on as
        // a kind.
        SliderControlChanged(message.phase);
    });
    m_number->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        NumberEditControlChanged(message ? message->kind : kChangeCommitted);
    });
}

CString CPopupSliderCtrl::NumberText(double value)
{
    // Infinity and NaN become 0, so the text is "0.00" rather than "inf" or "nan". An ordinary
    // value such as 2.5 gives "2.50".
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    // snprintf cuts an extremely large number to the buffer and still ends it with a null. The
    // decimal sign follows the C locale, as it does for strtod in ReadNumber.
    std::snprintf(text, sizeof text, "%.2f", value);
    return CString::FromUtf8(text);
}

namespace {

double ReadNumber(const CString& text)
{
    const std::string narrow = revozodod::utility::UTF16to8(text.Str());
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    // When strtod converts nothing, end stays at the start of the text, which covers empty and
    // non-numeric input. Overflow gives infinity; both cases yield 0. Text after a number is
    // ignored, so "12px" gives 12.
    return end == narrow.c_str() || !std::isfinite(value) ? 0 : value;
}

}  // namespace

void CPopupSliderCtrl::SetMinMaxValue(const CString& minText, const CString& maxText)
{
    if (m_slider && m_slider->GetSlider())
        m_slider->SetRange(ReadNumber(minText), ReadNumber(maxText));
}

void CPopupSliderCtrl::SetValueString(const CString& text)
{
    if (!m_slider)
        return;
    m_slider->SetSliderValue(ReadNumber(text));
    // The number is read back from the slider rather than taken from the text, so the field shows
    // what the slider actually holds.
    if (m_number)
        m_number->SetNumber(m_slider->GetSliderValue());
}

CString CPopupSliderCtrl::GetValueString() const
{
    return m_slider ? NumberText(m_slider->GetSliderValue()) : CString();
}

void CPopupSliderCtrl::SliderControlChanged(int kind)
{
    // The field follows the slider in every phase, even when there is no dialog to store to.
    if (m_slider && m_number)
        m_number->SetNumber(m_slider->GetSliderValue());
    if (!DialogOf(m_item))
        return;
    if (kind != kChangeCommitted) {
        RunByKind(m_item, kind);
        return;
    }
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand});
    Store(m_item, GetValueString());
}

void CPopupSliderCtrl::NumberEditControlChanged(int kind)
{
    if (!m_number || !DialogOf(m_item))
        return;
    // The start of an edit and the typing run their scripts but store nothing, so the control map
    // keeps its last value until the commit.
    if (kind != kChangeCommitted) {
        RunByKind(m_item, kind);
        return;
    }
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand});
    Store(m_item, NumberText(m_number->GetNumber()));
}

void CPopupSliderCtrl::UI_SetLocalRectF(const RectF& rect)
{
    if (!m_slider || !m_number)
        return;
    // The slider takes 16 at the right edge with a gap of 3 before it, hence 19. At a width of 120
    // the number field is 101 wide and the slider starts at 104.
    m_number->SetFrame({rect.x, rect.y, rect.width - 19, rect.height});
    m_slider->SetFrame({rect.x + rect.width - 16, rect.y, 16, rect.height});
}

// ----- File chooser.

CChooseFileControl::CChooseFileControl(CRuntimeDialogItem* item, bool quote)
    : m_button(std::make_shared<UI_TextButton>()), m_edit(std::make_shared<UI_TextEdit>(0)), m_item(item),
      m_quote(quote)
{
    m_button->SetNodeID("UI_PictureButton");
    m_button->SetText(LoadLocalizedText("$$$/IDS_XMLUI_BROWSE_BUTTON_LABEL=Browse"));
    m_edit->SetNodeID("UI_TextEdit");
    m_button->SetWantsKeyboardFocus(true);
    m_edit->SetWantsKeyboardFocus(true);
    m_button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { BrowseButtonChanged(); });
    m_edit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        TextEditControlChanged(message ? message->kind : kChangeCommitted);
    });
}

CString CChooseFileControl::Quoted(const CString& value) const
{
    return m_quote ? SketchUtilities::QuoteScriptLiteral(value) : value;
}

// An empty result means that the user cancelled or that no path came back; BrowseButtonChanged
// relies on this. If several paths are returned, the first is used.
CString CChooseFileControl::LaunchDialog()
{
    nubraui::dialogs::FileDialogRequest request;
    request.filters.push_back(
        {LoadLocalizedText("$$$/IDS_XMLUI_ALL_FILES=All Files (*.*)"), u"*"});
    const nubraui::dialogs::FileDialogResult result = m_open ? nubraui::dialogs::OS_FileOpenDialog(request)
                                                             : nubraui::dialogs::OS_FileSaveAsDialog(request);
    if (!result.chosen || result.paths.empty())
        return CString();
    return CString(result.paths.front());
}

// Gives one of three forms. With absolute paths on, the path is unchanged. Otherwise a file below
// the folder of the dialog's source becomes relative: with the source "/site/pages/a.xml",
// "/site/pages/img/x.png" gives "img/x.png". Anything else, such as "/site/img/x.png", or any path
// when there is no source path, becomes a URI.
void CChooseFileControl::ResolvePath(const CString& path, CString& out) const
{
    if (m_absolute != 0) {
        out = path;
        return;
    }
    CRuntimeDialog* dialog = DialogOf(m_item);
    const CString base = dialog ? dialog->GetSourcePath() : CString();
    if (!base.IsEmpty()) {
        // Whole components: "/a/b" holds "/a/b/f", not "/a/bc/f".
        std::u16string folder = std::filesystem::path(base.Str()).parent_path().u16string();
        // Trailing slashes go so that the slash tested below is the one that ends the folder's
        // name. A source directly in the root leaves an empty folder, which leads to the URI form.
        while (!folder.empty() && folder.back() == u'/')
            folder.pop_back();
        const std::u16string& text = path.Str();
        // The size test requires at least one character after the slash, so the relative path is
        // never empty. The comparison respects letter case.
        if (!folder.empty() && text.size() > folder.size() + 1 && text.compare(0, folder.size(), folder) == 0 &&
            text[folder.size()] == u'/') {
            out = CString(text.substr(folder.size() + 1));
            return;
        }
    }
    CURI uri;
    uri.LocalPathToURI(path);
    out = uri.ToString(false);
}

void CChooseFileControl::BrowseButtonChanged()
{
    if (!DialogOf(m_item))
        return;
    const CString path = LaunchDialog();
    // A cancelled dialog leaves the field and the stored value as they were and runs no script.
    if (path.IsEmpty())
        return;
    CString out;
    ResolvePath(path, out);
    // Quoting comes last, since ResolvePath compares and cuts the plain path.
    out = Quoted(out);
    Store(m_item, out);
    if (m_edit)
        m_edit->SetText(out.Str());
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand, &CRuntimeDialogItem::GetOnChange});
}

void CChooseFileControl::TextEditControlChanged(int kind)
{
    if (!m_edit || !DialogOf(m_item))
        return;
    if (kind != kChangeCommitted) {
        RunByKind(m_item, kind);
        return;
    }
    Run(m_item, {&CRuntimeDialogItem::GetOnCommand});
    Store(m_item, Quoted(CString(m_edit->GetText())));
}

void CChooseFileControl::UI_SetLocalRectF(const RectF& rect, float buttonWidth)
{
    if (!m_button || !m_edit)
        return;
    // A gap of 3 separates the field from the button at the right edge. At a width of 200 with a
    // button of 60, the field is 137 wide and the button starts at 140.
    m_edit->SetFrame({rect.x, rect.y, rect.width - (buttonWidth + 3), rect.height});
    m_button->SetFrame({rect.x + rect.width - buttonWidth, rect.y, buttonWidth, rect.height});
}
