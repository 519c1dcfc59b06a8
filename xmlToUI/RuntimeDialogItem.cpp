/*
 * Turns the layout data of one dialog item into a live toolkit control and later pushes new values
 * or lists into it. InitializeItem has to run first, because CreateControl, ShowValue and Refill
 * all work from the fields it copies. CreateControl switches on the item class, adds the control
 * or its parts to the window and, for the classes that hold a value, writes the starting value to
 * the dialog's control map. The focusTaken flag is passed by reference, so the order in which
 * items are created decides which of them enter the focus order.
 */
#include "xmlToUI/RuntimeDialogItem.h"

#include <algorithm>

#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "revozodod/UTF.h"
#include "xmlToUI/ItemControls.h"
#include "xmlToUI/SwfControl.h"
#include "xmlToUI/TargetList.h"
#include "xmlToUI/XMLtoUI.h"

using namespace nubraui::controls;

// The dialog is kept as a raw pointer that this class never deletes. It must be non-null and
// outlive the item, since CreateControl and RegisterFocus dereference it unchecked.
CRuntimeDialogItem::CRuntimeDialogItem(DLGITEMCLASS itemClass, CRuntimeDialog* dialog)
    : m_itemClass(itemClass), m_dialog(dialog)
{
}

CRuntimeDialogItem::~CRuntimeDialogItem() = default;

// Copies what the item needs from the layout, so the LayoutItem is not referred to afterwards.
// `value` serves as a fallback in CreateControl, used where the description gave no text,
// selection, checked state or value of its own.
void CRuntimeDialogItem::InitializeItem(const double rect[4], const LayoutItem& item, const CString& value)
{
    m_className = ItemClassName(m_itemClass);
    m_text = item.text;
    m_id = item.id;
    m_initialValue = value;
    for (int i = 0; i < 4; ++i)
        m_rect[i] = rect[i];
    // An id of 0 means the description gave none, so a fresh one is taken.
    m_controlId = item.controlId != 0 ? item.controlId : CRuntimeDialog::TakeUniqueID();
    if (!item.itemLabels.empty()) {
        m_itemLabels = item.itemLabels;
        // Assignment through operator[] lets the last entry win when a label occurs twice. The
        // values are copied only if there are labels; without labels the map stays empty.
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
    // The clamp has to come before the cast: a negative length such as -1 would otherwise turn
    // into a huge unsigned number.
    m_maxLength = static_cast<unsigned>(std::max(0, item.maxLength));
    m_literal = item.literal;
    m_statusText = item.statusText;
    m_autoHide = item.autoHide;
    // Zero or negative row counts become 1.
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

// Hides the control when the item is invisible, but never calls SetVisible(true), so a visible
// item keeps the toolkit's own state. Controls made of several parts don't come through here and
// repeat the visibility step for their parts.
void CRuntimeDialogItem::Place(UI_View& control) const
{
    control.SetFrame({static_cast<float>(m_rect[0]), static_cast<float>(m_rect[1]), static_cast<float>(m_rect[2]),
                      static_cast<float>(m_rect[3])});
    if (!m_visible)
        control.SetVisible(false);
}

namespace {

// Ignores case, so "TRUE" counts, while "1", "yes" and an empty string are all false.
bool IsTrue(const CString& text)
{
    return text.CompareNoCase(u"true") == 0;
}

RectF RectOf(const double rect[4])
{
    return {static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
            static_cast<float>(rect[3])};
}

// Whether the description asked for OK or Cancel.
bool HasStandardButtons(const CRuntimeDialog& dialog)
{
    // Searches the dialog's item list rather than the window, because CreateControl makes no
    // control for these two buttons and the window's content would not show them.
    for (const CRuntimeDialogItem* item : dialog.GetDialogItems())
        if (item->GetItemClass() == BUTTON &&
            (item->GetControlId() == layoutkind::kOkId || item->GetControlId() == layoutkind::kCancelId))
            return true;
    return false;
}

// The comparison is case-sensitive. An empty `start` matches any text, which is why callers with a
// localized name test it for emptiness first.
bool StartsWith(const std::u16string& text, const std::u16string& start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

}  // namespace

// Applies the item's focus rule and, for the two "first" rules, records in `focusTaken` that a
// control has been registered. A control turned down here is still part of the window; it just
// isn't registered for keyboard focus.
void CRuntimeDialogItem::RegisterFocus(CMainDialogBox& window, const std::shared_ptr<UI_View>& control,
                                       FocusRule rule, bool& focusTaken) const
{
    switch (rule) {
    case FocusRule::kFirstIfNoButtons:
        if (focusTaken || HasStandardButtons(*m_dialog))
            return;
        break;
    case FocusRule::kFirst:
        if (focusTaken)
            return;
        break;
    // Returns without setting `focusTaken`, so a later control with a "first" rule can still
    // register after a movie has done so.
    case FocusRule::kAlways:
        window.RegisterForKeyboardFocus(control, -1, true);
        return;
    }
    window.RegisterForKeyboardFocus(control, -1, true);
    focusTaken = true;
}

// Replaces a leading macro by its folder first and resolves the result against `base` last,
// because the prefix tests have to see the text as the description wrote it.
CString CRuntimeDialogItem::ResolveMoviePath(const CString& src, const CString& base)
{
    std::u16string path = src.Str();
    // A configuration folder macro counts only at the start of the path,
    // and takes the one separator after it.
    struct Macro {
        const char* text;
        SketchUtilities::ConfigPathType kind;
    } const macros[] = {
        {"$$$/private/IDS_PKG_USERDATA=$(UserConfig)", SketchUtilities::kUserConfig},
        {"$$$/private/IDS_PKG_LOCAPPDATA=$(LocAppConfig)", SketchUtilities::kLocAppConfig},
        {"$$$/private/IDS_PKG_APPDATA=$(AppConfig)", SketchUtilities::kAppConfig},
    };
    for (const Macro& macro : macros) {
        // The macro names come from localized text and may be empty. An empty name would match
        // every path, so it is skipped.
        const std::u16string name = LoadLocalizedText(macro.text);
        if (name.empty() || !StartsWith(path, name))
            continue;
        std::u16string rest = path.substr(name.size());
        // Drops one separator and puts none back when joining, so the configuration folder's path
        // has to supply the one between folder and rest.
        if (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\'))
            rest.erase(0, 1);
        path = SketchUtilities::GetConfigurationPath(false, macro.kind, true).Str() + rest;
    }
    const std::u16string sdk = LoadLocalizedText("$$$/private/IDS_PKG_PLYXSDK=$(PlyxSDK)");
    if (!sdk.empty() && StartsWith(path, sdk)) {
        std::u16string folder =
            kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"Plyx SDK Path",
                                                          SketchUtilities::GetDefaultPlyxSDKPath().GetString())
                .Str();
        // Here the separator after the macro stays in the path, so the folder loses its own. A
        // folder "D:\sdk\" with "$(PlyxSDK)/a.swf" gives "D:\sdk/a.swf", not a doubled separator.
        if (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\'))
            folder.pop_back();
        path = folder + path.substr(sdk.size());
    }
    if (!StartsWith(path, u"..") && !StartsWith(path, u".") && !StartsWith(path, u"/"))
        path = u".\\" + path;
    // Starts out as a copy of the path, so the unresolved path is what the caller gets if
    // CreateFullPath leaves it unchanged.
    CString full(path);
    CreateFullPath(&full, base, CString(path));
    return full;
}

// Finds or makes the group for this button, then adds the button to it. An item with labels founds
// a group and announces all of them; items without labels look for a group by their own text. With
// labels A, B and C on the first item, later items "B" and "C" join its group, so the item with
// the labels must be created before them.
void CRuntimeDialogItem::MakeRadio(CRuntimeDialog* dialog, CMainDialogBox& window, bool& focusTaken)
{
    CRadioButtonGroup* group = nullptr;
    if (!m_itemLabels.empty()) {
        auto made = std::make_shared<CRadioButtonGroup>(false, this, m_itemValues);
        // The raw pointer is used after `made` goes out of scope, so it relies on the window's
        // content keeping the group alive.
        group = made.get();
        window.AddToContent(made);
        dialog->AddRadioGroup(group);
        for (const CString& label : m_itemLabels)
            group->AddLabelToGroup(label);
    } else {
        group = dialog->GetRadioButtonGroupByLabel(m_text);
        // No group announced this text, so the button gets a group of its own.
        if (!group) {
            auto made = std::make_shared<CRadioButtonGroup>(false, this, m_itemValues);
            group = made.get();
            window.AddToContent(made);
            dialog->AddRadioGroup(group);
        }
    }
    auto button = std::make_shared<CRadioButton>(group);
    button->SetText(m_text.Str());
    // The button joins the group before it may be reported as the chosen one below, so the group
    // already knows it by then.
    group->AddRadioButtonToGroup(button);
    // A selection in the description wins over the value from the control map. The match with the
    // button's text ignores case.
    const CString wanted = m_selected.IsEmpty() ? m_initialValue : m_selected;
    if (m_text.CompareNoCase(wanted) == 0)
        group->RadioButtonChanged(button.get());
    Place(*button);
    window.AddToContent(button);
    RegisterFocus(window, button, FocusRule::kFirstIfNoButtons, focusTaken);
}

// Makes the control for the item's class. False means a null argument, a class without a control,
// a target list that could not be made, or a movie that failed to load.
bool CRuntimeDialogItem::CreateControl(CRuntimeDialog* dialog, std::shared_ptr<CMainDialogBox> window,
                                       bool& focusTaken)
{
    if (!dialog || !window)
        return false;
    switch (m_itemClass) {
    case BUTTON: {
        // OK and Cancel get no control here, yet count as handled. HasStandardButtons still finds
        // them in the item list.
        if (m_controlId == layoutkind::kOkId || m_controlId == layoutkind::kCancelId)
            return true;
        auto button = std::make_shared<CItemButton>(this);
        button->SetText((m_text.IsEmpty() ? m_initialValue : m_text).Str());
        window->AddToContent(button);
        Place(*button);
        RegisterFocus(*window, button, FocusRule::kFirstIfNoButtons, focusTaken);
        return true;
    }
    case EDIT: {
        auto edit = std::make_shared<CItemTextEdit>(m_multiline, this, m_literal);
        const CString initial = m_text.IsEmpty() ? m_initialValue : m_text;
        if (!initial.IsEmpty())
            edit->SetText(initial.Str());
        RegisterFocus(*window, edit, FocusRule::kFirst, focusTaken);
        window->AddToContent(edit);
        edit->SetMaximumCharacters(m_maxLength);
        // The prompt is shown in angle brackets: "name" becomes "<name>".
        if (!m_prompt.IsEmpty())
            edit->SetUnknownStateText(u"<" + m_prompt.Str() + u">");
        Place(*edit);
        return true;
    }
    case STATIC: {
        auto label = std::make_shared<UI_StaticText>(m_text.Str());
        label->SetNodeID("UI_StaticText");
        label->SetMultiLine(true);
        // Wraps at the laid-out width, the same width the layout uses to count the lines of a
        // fixed-width text and set its height.
        label->SetWrapWidth(static_cast<float>(m_rect[2]));
        label->SetTextAlignment(m_textAlign);
        window->AddToContent(label);
        Place(*label);
        RegisterFocus(*window, label, FocusRule::kFirstIfNoButtons, focusTaken);
        return true;
    }
    case LISTBOX: {
        auto list = std::make_shared<CItemListBox>(this, m_itemValues);
        Place(*list);
        window->AddToContent(list);
        if (!m_itemLabels.empty()) {
            for (const CString& label : m_itemLabels)
                list->AppendLabel(label);
            // `index` and `current` start at the first label and change together, so a wanted
            // label that isn't in the list leaves both on the first entry. std::find compares
            // exactly, unlike the radio buttons' case-blind match.
            CString current = m_itemLabels.front();
            const CString wanted = m_selected.IsEmpty() ? m_initialValue : m_selected;
            size_t index = 0;
            if (!wanted.IsEmpty()) {
                const auto found = std::find(m_itemLabels.begin(), m_itemLabels.end(), wanted);
                if (found != m_itemLabels.end()) {
                    index = static_cast<size_t>(found - m_itemLabels.begin());
                    current = wanted;
                }
            }
            list->SelectItem(index, true, true);
            // The control map stores the value behind a label, not the label. If "Blue" has the
            // value "#00f" and is wanted, "#00f" is stored; a label without a value is stored as
            // it is.
            if (const auto it = m_itemValues.find(current); it != m_itemValues.end())
                current = it->second;
            m_dialog->UpdateControlMap(m_id, current);
            // Inside the test for labels: an empty list box neither registers for focus nor writes
            // to the control map.
            RegisterFocus(*window, list, FocusRule::kFirstIfNoButtons, focusTaken);
        }
        return true;
    }
    case COMBOBOX: {
        auto menu = std::make_shared<CItemComboBox>(this, m_itemValues);
        Place(*menu);
        window->AddToContent(menu);
        CString current;
        if (!m_itemLabels.empty()) {
            for (const CString& label : m_itemLabels)
                menu->AddItem(label.Str());
            current = m_itemLabels.front();
            const CString wanted = m_selected.IsEmpty() ? m_initialValue : m_selected;
            int index = 0;
            if (!wanted.IsEmpty()) {
                // A result of -1 means the label wasn't found, and the first entry stays chosen.
                const int found = menu->FindStringExact(wanted);
                if (found != -1) {
                    index = found;
                    current = wanted;
                }
            }
            menu->SetValue(static_cast<double>(index));
        }
        // Unlike a list box, a menu without labels still registers for focus, and its `current` is
        // then looked up and stored as an empty string.
        RegisterFocus(*window, menu, FocusRule::kFirst, focusTaken);
        if (const auto it = m_itemValues.find(current); it != m_itemValues.end())
            current = it->second;
        m_dialog->UpdateControlMap(m_id, current);
        return true;
    }
    case CHECKBOX: {
        auto box = std::make_shared<CItemCheckBox>(this);
        box->SetText(m_text.Str());
        // The description's checked state wins; the control map's value counts only when that is
        // empty.
        const bool on = IsTrue(m_checked.IsEmpty() ? m_initialValue : m_checked);
        box->SetValue(on ? 1 : 0);
        Place(*box);
        window->AddToContent(box);
        m_dialog->UpdateControlMap(m_id, CString(on ? u"true" : u"false"));
        RegisterFocus(*window, box, FocusRule::kFirstIfNoButtons, focusTaken);
        return true;
    }
    // The chip consists of a text box, a swatch and the chip object, each added to the window.
    // Place isn't used, so visibility is set on the two visible parts separately.
    case COLORCHIP: {
        auto chip = std::make_shared<CColorPickerControl>(this);
        chip->UI_SetLocalRectF(RectOf(m_rect));
        chip->SetDefaultColor(m_text);
        // Read back from the chip after the default colour is set, so the map holds the chip's own
        // form of the colour rather than the raw text.
        m_dialog->UpdateControlMap(m_id, chip->GetCurrentColorString());
        window->AddToContent(chip->GetTextEdit());
        RegisterFocus(*window, chip->GetTextEdit(), FocusRule::kFirst, focusTaken);
        window->AddToContent(chip->GetSwatch());
        window->AddToContent(chip);
        if (!m_visible) {
            chip->GetTextEdit()->SetVisible(false);
            chip->GetSwatch()->SetVisible(false);
        }
        return true;
    }
    case RADIO:
        MakeRadio(dialog, *window, focusTaken);
        return true;
    case GROUPBOXFRAME: {
        const double x = m_rect[0], y = m_rect[1], w = m_rect[2], h = m_rect[3];
        // Top, left, right and bottom edges, each 2 pixels thick. For x 10, y 20, width 100 and
        // height 50, the right edge starts at x 110 and the bottom edge at y 70.
        const double lines[4][4] = {{x, y, w, 2}, {x, y, 2, h}, {x + w, y, 2, h}, {x, y + h, w, 2}};
        for (const auto& line : lines) {
            auto divider = std::make_shared<UI_Divider>();
            window->AddToContent(divider);
            divider->SetFrame(RectOf(line));
            divider->SetVisible(true);
        }
        return true;
    }
    case POPUPSLIDER: {
        auto slider = std::make_shared<CPopupSliderCtrl>(static_cast<int>(m_rect[2]), 16, this);
        // The range is set before the value further down, so the value is applied to a slider that
        // already has its limits.
        slider->SetMinMaxValue(m_minValue, m_maxValue);
        slider->UI_SetLocalRectF(RectOf(m_rect));
        window->AddToContent(slider->GetSlider());
        window->AddToContent(slider->GetNumberEdit());
        RegisterFocus(*window, slider->GetNumberEdit(), FocusRule::kFirst, focusTaken);
        window->AddToContent(slider);
        slider->SetValueString(m_value.IsEmpty() ? m_initialValue : m_value);
        // Stores what the slider reports after taking the value, which may differ from the text it
        // was given.
        m_dialog->UpdateControlMap(m_id, slider->GetValueString());
        if (!m_visible) {
            slider->GetSlider()->SetVisible(false);
            slider->GetNumberEdit()->SetVisible(false);
        }
        return true;
    }
    case SEPARATOR: {
        auto divider = std::make_shared<UI_Divider>();
        divider->SetNodeID("UI_Divider");
        Place(*divider);
        window->AddToContent(divider);
        RegisterFocus(*window, divider, FocusRule::kFirstIfNoButtons, focusTaken);
        return true;
    }
    case CHOOSEFILE: {
        auto chooser = std::make_shared<CChooseFileControl>(this, m_literal);
        chooser->SetOpenMode(m_openDialog);
        // Any path type other than exactly "relative" asks for absolute paths, an empty one
        // included.
        chooser->SetAbsolutePaths(m_pathType == u"relative" ? 0 : 1);
        // The browse button is as wide as its text plus 10, or as wide as the OK button's text if
        // that is more: texts of 40 and 62 give max(50, 62) = 62. This must be known before the
        // rectangle is split below.
        float buttonWidth = dialog->GetTextSize(CString(chooser->GetBrowseButton()->GetText())).width + 10;
        if (const UI_TextButton* ok = HasStandardButtons(*dialog)
                                          ? window->GetSpecificButton(nubraui::dialogs::UI_MessageBox::kButtonOK)
                                          : nullptr)
            buttonWidth = std::max(buttonWidth, dialog->GetTextSize(CString(ok->GetText())).width);
        chooser->UI_SetLocalRectF(RectOf(m_rect), buttonWidth);
        window->AddToContent(chooser->GetBrowseButton());
        window->AddToContent(chooser->GetTextEdit());
        RegisterFocus(*window, chooser->GetTextEdit(), FocusRule::kFirst, focusTaken);
        window->AddToContent(chooser);
        // Without text, nothing is written to the control map for this item.
        if (!m_text.IsEmpty()) {
            chooser->GetTextEdit()->SetText(m_text.Str());
            m_dialog->UpdateControlMap(m_id, m_text);
        }
        if (!m_visible) {
            chooser->GetBrowseButton()->SetVisible(false);
            chooser->GetTextEdit()->SetVisible(false);
        }
        return true;
    }
    case KESTOMOVIE: {
        auto movie = std::make_shared<CSwfControl>();
        // Resolved once, so the path that IsConfigurationMovie judges is the very path that is
        // loaded at the end.
        const CString path = ResolveMoviePath(m_text, dialog->GetSourcePath());
        // Only a movie of the application's own configuration folders may
        // run automation script: a downloaded description's movie may not.
        const DialogPlayerView* view = movie->GetPlayerView();
        // Set before the file is loaded, so that the setting is in force when the movie starts.
        // Without a player view the answer is false.
        movie->SetAllowHVExecute(view && view->IsConfigurationMovie(path));
        window->AddToContent(movie);
        RegisterFocus(*window, movie, FocusRule::kAlways, focusTaken);
        if (view)
            if (UI_ViewP node = movie->GetPlayerView()->GetNode())
                window->AddToContent(node);
        // The control has already been added to the window, and it stays there when loading fails
        // and this returns false.
        return movie->LoadFileFromDisk(path, m_rect);
    }
    case TARGETLIST: {
        // The control comes from the dialog framework's maker; without
        // one, no control.
        std::shared_ptr<TargetListView> list = TargetListView::Make(this);
        if (!list)
            return false;
        window->AddToContent(list);
        // The parts are placed first, then fetched and added one by one; the first of them stands
        // for the whole list in the focus order.
        list->PlaceParts(RectOf(m_rect));
        const std::vector<UI_ViewP> parts = list->GetParts();
        for (const UI_ViewP& part : parts)
            window->AddToContent(part);
        if (!parts.empty())
            RegisterFocus(*window, parts.front(), FocusRule::kFirst, focusTaken);
        list->SetPathType(m_pathType);
        return true;
    }
    default:
        return false;
    }
}

// Changes the display and leaves the control map to the caller. The cast guards against a control
// that doesn't match the item's class, in which case the result is false and nothing changes.
bool CRuntimeDialogItem::ShowValue(UI_View& control, const CString& value)
{
    switch (m_itemClass) {
    case EDIT:
        if (auto* edit = dynamic_cast<CItemTextEdit*>(&control)) {
            edit->SetText(value.Str());
            return true;
        }
        return false;
    case COMBOBOX:
        if (auto* menu = dynamic_cast<CItemComboBox*>(&control)) {
            // An empty or unknown value gives -1, which the max turns into 0, so the menu falls
            // back to its first entry.
            const int found = value.IsEmpty() ? -1 : menu->FindStringExact(value);
            menu->SetValue(static_cast<double>(std::max(0, found)));
            return true;
        }
        return false;
    case CHECKBOX:
        if (auto* box = dynamic_cast<CItemCheckBox*>(&control)) {
            box->SetValue(IsTrue(value) ? 1 : 0);
            return true;
        }
        return false;
    case COLORCHIP:
        if (auto* chip = dynamic_cast<CColorPickerControl*>(&control)) {
            chip->SetDefaultColor(value);
            return true;
        }
        return false;
    case RADIO:
        if (auto* group = dynamic_cast<CRadioButtonGroup*>(&control)) {
            group->RadioButtonContainsLabelChanged(value);
            return true;
        }
        return false;
    case POPUPSLIDER:
        if (auto* slider = dynamic_cast<CPopupSliderCtrl*>(&control)) {
            slider->SetValueString(value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Replaces both the visible labels and the label-to-value map, which must stay in step. Null
// elements are skipped in both.
bool CRuntimeDialogItem::Refill(UI_View& control, const std::vector<CControlItemElement*>& elements)
{
    std::map<CString, CString> values;
    for (const CControlItemElement* element : elements)
        if (element)
            values.emplace(element->label, element->value);
    if (auto* menu = dynamic_cast<CItemComboBox*>(&control); menu && m_itemClass == COMBOBOX) {
        menu->RemoveAllItems();
        for (const CControlItemElement* element : elements)
            if (element)
                menu->AddItem(element->label.Str());
        menu->SetValue(0);
        menu->ReplaceValues(std::move(values));
        return true;
    }
    if (auto* list = dynamic_cast<CItemListBox*>(&control); list && m_itemClass == LISTBOX) {
        list->RemoveAllItems();
        for (const CControlItemElement* element : elements)
            if (element)
                list->AppendLabel(element->label);
        // The refill may have left the list empty, and then there is no first item to select.
        if (list->GetItemCount() > 0)
            list->SelectItem(0, true, true);
        list->ReplaceValues(std::move(values));
        return true;
    }
    return false;
}
