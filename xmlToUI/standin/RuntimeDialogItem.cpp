/*
 * Carries one laid-out control from its layout data to a live toolkit control, and the user's
 * changes from there to the dialog's control map. InitializeItem has to run before CreateControl,
 * which reads the copied members to build the control, add it to the window and connect its change
 * callback. The callbacks of controls that hold a value store it before they run scripts, while
 * ShowValue and Refill touch only the control and the menu's labels and leave the storing to the
 * caller. The callbacks capture the item itself, so it must live as long as its controls can send
 * changes.
 */
#include "xmlToUI/standin/RuntimeDialogItem.h"

#include <algorithm>

#include "Utility/StringUtilities.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/UTF.h"
#include "xmlToUI/XMLtoUI.h"

using namespace nubraui::controls;

CRuntimeDialogItem::CRuntimeDialogItem(DLGITEMCLASS itemClass, CRuntimeDialog* dialog)
    : m_itemClass(itemClass), m_dialog(dialog)
{
}

CRuntimeDialogItem::~CRuntimeDialogItem() = default;

void CRuntimeDialogItem::InitializeItem(const double rect[4], const LayoutItem& item, const CString& value)
{
    m_className = ItemClassName(m_itemClass);
    m_text = item.text;
    m_id = item.id;
    m_initialValue = value;
    for (int i = 0; i < 4; ++i)
        m_rect[i] = rect[i];
    // Zero means the layout gave no id, so a fresh one is taken. Ids that are set stay as they
    // are, which is how CreateControl recognises the standard OK and Cancel buttons.
    m_controlId = item.controlId != 0 ? item.controlId : CRuntimeDialog::TakeUniqueID();
    // Without labels the values are left out too, since they are looked up by label. A later value
    // for the same label replaces an earlier one.
    if (!item.itemLabels.empty()) {
        m_itemLabels = item.itemLabels;
        for (const auto& [label, entryValue] : item.itemValues)
            m_itemValues[label] = entryValue;
    }
    if (m_itemClass == RADIO || m_itemClass == TARGETLIST)
        m_extraText = item.extraText;
    m_openDialog = item.openDialog;
    m_notLiteral = item.notLiteral;
    m_requiredName = item.requiredName;
    m_selected = item.selected;
    m_checked = item.checked;
    m_onchange = item.onchange;
    m_oncommand = item.oncommand;
    m_minValue = item.minValue;
    m_maxValue = item.maxValue;
    m_value = item.value;
    m_valueType = item.valueType;
    m_tabIndex = item.tabIndex;
    m_pathType = item.pathType;
    // A negative length becomes 0, which the text box's callback reads as no limit.
    m_maxLength = static_cast<unsigned>(std::max(0, item.maxLength));
    m_literal = item.literal;
    m_statusText = item.statusText;
    m_autoHide = item.autoHide;
    m_rows = static_cast<unsigned>(std::max(1, item.rows));
    m_wordWrap = item.wordWrap;
    m_showLineNumbers = item.showLineNumbers;
    m_showEscapeKeys = item.showEscapeKeys;
    m_findMatchCase = item.findMatchCase;
    m_flex = item.flex;
    m_editable = item.editable;
    m_oncreate = item.oncreate;
    m_onsetfocus = item.onsetfocus;
    m_prompt = item.prompt;
    m_format = item.format;
    m_visible = item.visible;
    m_multiline = item.multiline;
    m_textAlign = item.textAlign;
}

// Narrows the rectangle to the toolkit's floats. It only ever hides a control; a visible one keeps
// the state it was made with.
void CRuntimeDialogItem::Place(UI_View& control) const
{
    control.SetFrame({static_cast<float>(m_rect[0]), static_cast<float>(m_rect[1]), static_cast<float>(m_rect[2]),
                      static_cast<float>(m_rect[3])});
    if (!m_visible)
        control.SetVisible(false);
}

// An entry without a value of its own stands for its label. With the labels Red and Blue and the
// value b for Blue, index 0 gives Red, 1 gives b and 2 gives an empty text.
CString CRuntimeDialogItem::MenuValue(size_t index) const
{
    if (index >= m_menuLabels.size())
        return CString();
    const CString& label = m_menuLabels[index];
    const auto it = m_itemValues.find(label);
    return it != m_itemValues.end() ? it->second : label;
}

CString CRuntimeDialogItem::StoredText(const CString& text) const
{
    return m_literal ? SketchUtilities::QuoteScriptLiteral(text) : text;
}

namespace {

// The letters' case doesn't matter, so TRUE counts; every other text, such as 1, yes or an empty
// one, is false.
bool IsTrue(const CString& text)
{
    return text.CompareNoCase(u"true") == 0;
}

}  // namespace

// The focus flag is left as the caller passed it. True means the item needs no report as
// unprocessed, which includes the standard buttons that make no control here.
bool CRuntimeDialogItem::CreateControl(CRuntimeDialog* dialog, std::shared_ptr<CMainDialogBox> window, bool&)
{
    if (!dialog || !window)
        return false;
    const std::string nodeId = revozodod::utility::UTF16to8(m_id.Str());
    // A changed control stores its value, then runs its command and change
    // scripts.
    const auto changed = [this](const CString& stored) {
        m_dialog->UpdateControlMap(m_id, stored);
        // Both texts are copied before either script runs, so the change script is the one that
        // was set at the moment of the change.
        const CString command = m_oncommand;
        const CString change = m_onchange;
        m_dialog->ExecuteJS(command.GetString());
        m_dialog->ExecuteJS(change.GetString());
    };
    switch (m_itemClass) {
    case BUTTON: {
        // The window shows its own OK and Cancel, so a second pair must not be added to the
        // content.
        if (m_controlId == layoutkind::kOkId || m_controlId == layoutkind::kCancelId)
            return true;
        auto button = std::make_shared<UI_TextButton>((m_text.IsEmpty() ? m_initialValue : m_text).Str());
        button->SetNodeID(nodeId);
        Place(*button);
        button->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            const CString command = m_oncommand;
            m_dialog->ExecuteJS(command.GetString());
        });
        window->AddToContent(button);
        return true;
    }
    case EDIT: {
        auto edit = std::make_shared<UI_TextEdit>(m_multiline ? UI_TextEdit::kMultiLine : 0u);
        edit->SetNodeID(nodeId);
        // The text from the description wins over the initial value. When both are empty no text
        // is set, and the prompt, if there is one, is given in angle brackets as the text for the
        // unknown state.
        const CString initial = m_text.IsEmpty() ? m_initialValue : m_text;
        if (!initial.IsEmpty())
            edit->SetText(initial.Str());
        if (!m_prompt.IsEmpty())
            edit->SetUnknownStateText(u"<" + m_prompt.Str() + u">");
        Place(*edit);
        // The callback belongs to the control, so it holds a plain pointer; a shared one would
        // make the control keep itself alive.
        UI_TextEdit* raw = edit.get();
        edit->NotifyWhenChanged([this, raw, changed](UI_ControlChangedMessage* message) {
            CString text(raw->GetText());
            // The cut comes before the storing, so field and map agree: with a limit of 3, "abcd"
            // is shown and stored as "abc".
            if (m_maxLength > 0 && text.GetLength() > static_cast<int>(m_maxLength)) {
                text = text.Left(static_cast<int>(m_maxLength));
                raw->SetText(text.Str());
            }
            // Only a commit runs the scripts. Other changes are just stored, which keeps the map
            // current while the user types.
            if (message && message->kind == kChangeCommitted)
                changed(StoredText(text));
            else
                m_dialog->UpdateControlMap(m_id, StoredText(text));
        });
        window->AddToContent(edit);
        return true;
    }
    case STATIC: {
        auto label = std::make_shared<UI_StaticText>(m_text.Str());
        // Labels share this fixed node id, so one can't be found in the window by its own id.
        label->SetNodeID("UI_StaticText");
        label->SetMultiLine(true);
        label->SetWrapWidth(static_cast<float>(m_rect[2]));
        label->SetTextAlignment(m_textAlign);
        window->AddToContent(label);
        Place(*label);
        return true;
    }
    case CHECKBOX: {
        auto box = std::make_shared<UI_Checkbox>(m_text.Str());
        box->SetNodeID(nodeId);
        const bool on = IsTrue(m_checked.IsEmpty() ? m_initialValue : m_checked);
        box->SetValue(on ? 1 : 0);
        Place(*box);
        UI_Checkbox* raw = box.get();
        box->NotifyWhenChanged([raw, changed](UI_ControlChangedMessage*) {
            changed(CString(raw->GetValue() == 1 ? u"true" : u"false"));
        });
        window->AddToContent(box);
        // Stores the starting state without running scripts, so the map has a value even if the
        // user never touches the box.
        m_dialog->UpdateControlMap(m_id, CString(on ? u"true" : u"false"));
        return true;
    }
    case COMBOBOX: {
        auto menu = std::make_shared<UI_Popup>();
        menu->SetNodeID(nodeId);
        Place(*menu);
        window->AddToContent(menu);
        CString current;
        // A menu without entries selects nothing and stores an empty text.
        if (!m_itemLabels.empty()) {
            m_menuLabels = m_itemLabels;
            for (const CString& label : m_menuLabels)
                menu->AddItem(label.Str());
            // The first entry is the default, and a wanted label must match exactly. With One and
            // Two, "Two" selects index 1, while "Three" selects index 0 and keeps One as the
            // current label.
            current = m_menuLabels.front();
            const CString wanted = m_selected.IsEmpty() ? m_initialValue : m_selected;
            size_t index = 0;
            if (!wanted.IsEmpty()) {
                const auto found = std::find(m_menuLabels.begin(), m_menuLabels.end(), wanted);
                if (found != m_menuLabels.end()) {
                    index = static_cast<size_t>(found - m_menuLabels.begin());
                    current = wanted;
                }
            }
            menu->SetValue(static_cast<double>(index));
        }
        // The search above works on labels; only here does the label turn into the entry's value,
        // if it has one.
        if (const auto it = m_itemValues.find(current); it != m_itemValues.end())
            current = it->second;
        m_dialog->UpdateControlMap(m_id, current);
        UI_Popup* raw = menu.get();
        menu->NotifyWhenChanged([this, raw, changed](UI_ControlChangedMessage*) {
            const double value = raw->GetValue();
            // A negative value, meaning no selection, is taken as the first entry; MenuValue
            // covers the empty menu.
            changed(MenuValue(value >= 0 ? static_cast<size_t>(value) : 0));
        });
        return true;
    }
    default:
        return false;
    }
}

bool CRuntimeDialogItem::ShowValue(UI_View& control, const CString& value)
{
    switch (m_itemClass) {
    case EDIT:
        if (auto* edit = dynamic_cast<UI_TextEdit*>(&control)) {
            edit->SetText(value.Str());
            return true;
        }
        return false;
    case COMBOBOX:
        if (auto* menu = dynamic_cast<UI_Popup*>(&control)) {
            size_t index = 0;
            if (!value.IsEmpty()) {
                // The value is compared with the labels on show. An empty or unmatched one selects
                // the first entry.
                const auto found = std::find(m_menuLabels.begin(), m_menuLabels.end(), value);
                if (found != m_menuLabels.end())
                    index = static_cast<size_t>(found - m_menuLabels.begin());
            }
            menu->SetValue(static_cast<double>(index));
            return true;
        }
        return false;
    case CHECKBOX:
        if (auto* box = dynamic_cast<UI_Checkbox*>(&control)) {
            box->SetValue(IsTrue(value) ? 1 : 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CRuntimeDialogItem::Refill(UI_View& control, const std::vector<CControlItemElement*>& elements)
{
    if (m_itemClass != COMBOBOX)
        return false;
    auto* menu = dynamic_cast<UI_Popup*>(&control);
    if (!menu)
        return false;
    menu->RemoveAllItems();
    // Cleared and refilled in step with the menu, null elements skipped in both, because MenuValue
    // uses the menu's index to look up the label.
    m_menuLabels.clear();
    for (const CControlItemElement* element : elements) {
        if (!element)
            continue;
        m_menuLabels.push_back(element->label);
        menu->AddItem(element->label.Str());
    }
    menu->SetValue(0);
    return true;
}
