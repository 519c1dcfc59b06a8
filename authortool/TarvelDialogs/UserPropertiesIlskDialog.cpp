/*
 * Runs the dialog that edits a component's definition: a table of parameters plus fields for its
 * class, custom UI, live preview, tooltip, edit frame, player version and icon. The shown handlers
 * copy control values into a shared model, and the model's results are saved only on OK. The table
 * is rebuilt from the model's items after each structural change, with selectedRow carrying the
 * selection across the rebuild. Cell editing uses one reusable editor per kind of value, which
 * GetEditControl fills and GetEditControlValue reads back. InitControls has to find the controls
 * and create the editors before ConnectControls can attach handlers to them.
 */
#include "TarvelDialogs/UserPropertiesIlskDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "FontManagement/FontManager.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/CollectionManagerDialog.h"
#include "TarvelDialogs/ListManagerDialog.h"
#include "TarvelDialogs/SmartClipMovieIlskDialog.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "revozodod/NumberText.h"
#include "Application/Application.h"
#include "AppMessages/Messages.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using controls::ItemTreeNode;
using Model = model::UserPropertiesIlskDialogModel;

// Runs parallel to kIconLabels: entry i is the picture for label i, and both are indexed by menu
// position. An entry added, removed or moved here needs the same change there, and in the loop
// bound and kCustomizeItem that depend on the count.
const char* const UserPropertiesIlskDialog::sImageNames[37] = {
    "Component",       "Button",          "Close",          "RadioButton",        "List",
    "UIScrollbar",     "ScrollText",      "ScrollPane",     "ComboBox",           "ComboBoxEditable",
    "RecordSet",       "DataGrid",        "ActionScriptComponent", "ServerConnectivity", "HierarchicalMenu",
    "ButtonPlay",      "ButtonPause",     "ButtonPlayPause", "ButtonStop",        "ButtonBack",
    "ButtonForward",   "Mute",            "VolumeBar",      "SeekBar",            "BufferingBar",
    "ColorPicker",     "Label",           "NumericStepper", "SliderHori",         "TextArea",
    "TextInput",       "TileList",        "UILoader",       "Caption",            "VUDUvavaror",
    "FullscreenMode",  "BlankIcon",
};

namespace {

// The labels of the icon menu's items.
const char* const kIconLabels[37] = {
    "$$$/IDS_LIB_CUSTOM_00=Default Icon",
    "$$$/IDS_LIB_CUSTOM_01=Button Icon",
    "$$$/IDS_LIB_CUSTOM_02=Checkbox Icon",
    "$$$/IDS_LIB_CUSTOM_03=Radio Button Icon",
    "$$$/IDS_LIB_CUSTOM_04=Select Text Icon",
    "$$$/IDS_LIB_CUSTOM_05=Scroll Bar Icon",
    "$$$/IDS_LIB_CUSTOM_06=Scrolling Text Icon",
    "$$$/IDS_LIB_CUSTOM_07=Scrolling Image Icon",
    "$$$/IDS_LIB_CUSTOM_08=Menu Icon",
    "$$$/IDS_LIB_CUSTOM_09=Combo Box Icon",
    "$$$/IDS_LIB_CUSTOM_10=Record Set Icon",
    "$$$/IDS_LIB_CUSTOM_11=Data Grid Icon",
    "$$$/IDS_LIB_CUSTOM_12=ActionScript Component Icon",
    "$$$/IDS_LIB_CUSTOM_13=Server Connectivity Icon",
    "$$$/IDS_LIB_CUSTOM_14=Hierarchical Menu Icon",
    "$$$/IDS_LIB_CUSTOM_15=Play Control Icon",
    "$$$/IDS_LIB_CUSTOM_16=Pause Control Icon",
    "$$$/IDS_LIB_CUSTOM_17=Play/Pause Control Icon",
    "$$$/IDS_LIB_CUSTOM_18=Stop Control Icon",
    "$$$/IDS_LIB_CUSTOM_19=Back Control Icon",
    "$$$/IDS_LIB_CUSTOM_20=Forward Control Icon",
    "$$$/IDS_LIB_CUSTOM_21=Mute Control Icon",
    "$$$/IDS_LIB_CUSTOM_22=Volume Control Icon",
    "$$$/IDS_LIB_CUSTOM_23=Seek Bar Control Icon",
    "$$$/IDS_LIB_CUSTOM_24=Buffering Control Icon",
    "$$$/IDS_LIB_CUSTOM_25=ColorPicker Icon",
    "$$$/IDS_LIB_CUSTOM_26=Label Icon",
    "$$$/IDS_LIB_CUSTOM_27=NumericStepper Icon",
    "$$$/IDS_LIB_CUSTOM_28=Slider Icon",
    "$$$/IDS_LIB_CUSTOM_29=TextArea Icon",
    "$$$/IDS_LIB_CUSTOM_30=TextInput Icon",
    "$$$/IDS_LIB_CUSTOM_31=TileList Icon",
    "$$$/IDS_LIB_CUSTOM_32=UILoader Icon",
    "$$$/IDS_LIB_CUSTOM_33=Caption Icon",
    "$$$/IDS_LIB_CUSTOM_34=Video Icon",
    "$$$/IDS_LIB_CUSTOM_35=Fullscreen Icon",
    "$$$/IDS_PI_CUSTOM=Customize Icon...",
};

// Position of the last entry in the two tables, which opens a file chooser. Positions 0 to 35
// stand for built-in icons and are stored as kFirstIconCode plus the position.
constexpr int kCustomizeItem = 36;
constexpr size_t kToolTipLength = 64;
// Preference section and key that remember the folder of the last custom icon chosen, so the next
// file chooser can start there.
constexpr const char16_t* kIconFolderSection = u"SetCustomIcon";
constexpr const char16_t* kIconFolderKey = u"LastFileOpenDirectory";

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Accepts a null control, so callers can pass members straight from GetNode without checking that
// the layout supplied them.
void Enable(const std::shared_ptr<UI_View>& control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

// Reads two hex digits starting at the given position as a value from 0 to 255. For "#FF8000",
// position 1 gives 15 * 16 + 15 = 255, position 3 gives 128 and position 5 gives 0.
int HexPair(const std::u16string& text, size_t at)
{
    auto digit = [](char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        // A character that is not a hex digit counts as zero, so malformed colour text still
        // yields a value in range.
        return 0;
    };
    // Short text is tolerated: past the end the result is 0, and with a single digit left the
    // result is that digit alone, so "#F" read at 1 gives 15.
    int value = at < text.size() ? digit(text[at]) : 0;
    if (at + 1 < text.size())
        value = value * 16 + digit(text[at + 1]);
    return value;
}

// A number as text with at most five decimal places.
CString NumberText(double value)
{
    char buffer[64];
    // Fixed notation, not scientific, so the zeros trimmed below are always decimals when a point
    // is present.
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    std::string text = buffer;
    // Trimming is limited to text with a point; otherwise 100 would shrink to 1. With it, 2.50000
    // becomes 2.5, and 3.00000 loses its zeros and then the bare point to become 3.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative number such as -0.000001 prints as -0.00000 and is trimmed to -0, which
    // would look odd in a cell.
    if (text == "-0")
        text = "0";
    return CString::FromUtf8(text);
}

// Ordering for the version map. Names that differ only in case compare as equal and therefore
// share one entry.
bool NoCaseLess(const CString& a, const CString& b)
{
    return a.CompareNoCase(b.Str().c_str()) < 0;
}

} // namespace

// Links the names in the version popup to version numbers. InitPlayerPopUpCtrl refills it and
// OnPopupReqPlayerVersion looks names up in it.
std::map<CString, int, bool (*)(const CString&, const CString&)>& mapVersionNameToID()
{
    // Built on first use and kept until the program ends, so every dialog instance shares the same
    // map and its contents must be cleared before refilling.
    static std::map<CString, int, bool (*)(const CString&, const CString&)> map(&NoCaseLess);
    return map;
}

// Keeps the model as a plain pointer without owning it, so the model must outlive the dialog,
// including its destructor.
UserPropertiesIlskDialog::UserPropertiesIlskDialog(Model* model) : TarvelIlskDialog(model), m_model(model) {}

// Unhooks the tree, its button bar and the cell editors from this object. They are held through
// shared pointers and hold callbacks that capture this, so they must not call back once the dialog
// is gone.
UserPropertiesIlskDialog::~UserPropertiesIlskDialog()
{
    if (m_tree) {
        // The open cell is closed first, while the edit control provider is still set; clearing
        // the provider earlier would leave the tree ending an edit with nobody to ask about its
        // editor.
        m_tree->EndEditCellOfRow();
        m_tree->m_cellEditControlProvider = nullptr;
        m_tree->SetRowPressCallback(nullptr);
        m_tree->EmptyTree();
        // Passing a null controller detaches the tree from m_controller, which is destroyed along
        // with this object.
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
        if (const auto& bar = m_tree->GetSeparatebar()) {
            bar->BindPlusBtnMessageCallback(nullptr);
            bar->BindMinusBtnMessageCallback(nullptr);
            bar->BindMoveUpBtnMessageCallback(nullptr);
            bar->BindMoveDownBtnMessageCallback(nullptr);
        }
    }
    // The tab listeners share one function that captures this. An editor can be null here if
    // InitControls never ran, hence the check in the loop.
    for (TabKeyPressedNotifier* editor : std::initializer_list<TabKeyPressedNotifier*>{
             m_textEditor.get(), m_numberEditor.get(), m_popupEditor.get(), m_colorEditor.get(), m_popDlgEditor.get(),
             m_fontEditor.get()})
        if (editor)
            editor->ClearTabListeners();
    if (m_popDlgEditor)
        m_popDlgEditor->SetLayoutHandler(nullptr);
}

void UserPropertiesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
    map["icon_popup"] = custom_controls::MenuPictureButtonAdapterFactory;
    AddNumberFieldFactories(map);
}

// Looks up the controls, builds the tree and icon menu, creates the cell editors and then copies
// the model's values into the fields. Any lookup may come back empty, so each control is tested
// before use.
void UserPropertiesIlskDialog::InitControls()
{
    // Return in a text field never closes the dialog.
    if (auto container = GetNode<UI_View>("IDD_USER_PROPERTIES"))
        if (UI_Dialog* window = EnclosingDialog(container.get()))
            window->SetTextEditReturnClosesDialog(false);
    m_tree = GetNode<controls::UserPropertyParameterTree>("UI_UPP_ITEM_TREE");
    m_parametersLabel = GetNode<UI_StaticText>("IDC_PARAMETERS_LABEL");
    m_className = GetNode<UI_TextEdit>("IDC_COMPONENT_AS_CLASS");
    m_classCheck = GetNode<UI_TextButton>("IDC_BUTTON_CLASS_CHECK");
    m_iconPopup = GetNode<KestoPicturePopup>("IDC_CUSTOM_ICON_SELECT");
    m_setCustomUI = GetNode<UI_TextButton>("IDC_SET_CUSTOM_UI");
    m_customUI = GetNode<UI_TextEdit>("IDC_CUSTOM_UI");
    m_setLivePreview = GetNode<UI_TextButton>("IDC_SET_LIVE_PREVIEW");
    m_livePreview = GetNode<UI_TextEdit>("IDC_LIVE_PREVIEW");
    m_lock = GetNode<UI_Checkbox>("IDC_LOCK");
    m_panelDisplay = GetNode<UI_Checkbox>("IDC_PANEL_DISPLAY");
    m_tooltip = GetNode<UI_TextEdit>("IDC_TOOLTIP_TEXT");
    m_editFrame = GetNode<UI_HotTextNumber>("IDC_EDIT_FRAME_NUM");
    m_requirePlayer = GetNode<UI_Checkbox>("IDC_REQ_PLAYER_VERSION");
    m_version = GetNode<UI_Popup>("IDC_VERSION");
    // The tree comes before the EnableBar call further down, because InitialTree is what creates
    // the button bar that EnableBar switches.
    InitialTree();
    InitialCustomIconPopup();

    // One editor of each kind serves every row. GetEditControl reloads it with the cell's text
    // each time, so no editor keeps state that belongs to a particular row.
    m_textEditor = std::make_shared<UI_TreeCellTextEdit>(2u, 0);
    m_numberEditor = std::make_shared<UI_TreeCellNumberEdit>();
    m_numberEditor->SetDecimalPlaces(-1);
    m_popupEditor = std::make_shared<UI_TreeCellPopup>(0, false);
    m_colorEditor = std::make_shared<ColorEditor>(1u);
    m_colorEditor->SetSwatchOptions(9);
    m_popDlgEditor = std::make_shared<UI_TreeCellPopDlg>();
    m_fontEditor = std::make_shared<UI_TreeCellFont>(208, 1000);
    m_fontManager = FontaroFontManager::GetInstance();
    // The font list is filled once here; GetEditControl later only searches it for the family to
    // show. Without an active document a null pointer is passed in its place.
    if (m_fontManager) {
        kestopro::Application* app = kestopro::Application::Get();
        fontpopups::PopulateFamiliesTarvel(*m_fontManager, app ? app->GetActiveSketchDoc() : nullptr, *m_fontEditor,
                                           false, false);
    }

    // A component bound to a class takes its parameters from that class, so the table can be
    // edited by hand only when the class name is empty. The class check button follows the
    // opposite rule.
    const bool noClass = m_model->className.IsEmpty();
    Enable(m_classCheck, !noClass);
    parametersEditable = noClass;
    EnableBar(noClass, false, false, false);
    if (m_editFrame) {
        // Frames count from 1, and the upper limit is the largest 32-bit signed integer, so
        // OnSetEditFrame can cast the field's value to int32_t without overflow.
        m_editFrame->SetMinimum(1);
        m_editFrame->SetMaximum(2147483647.0);
    }
    if (m_className)
        utils::SetStringValue(*m_className, m_model->className);
    if (m_customUI)
        utils::SetStringValue(*m_customUI, m_model->customUIText);
    if (m_livePreview)
        utils::SetStringValue(*m_livePreview, m_model->livePreviewText);
    if (m_lock)
        utils::CheckCtrl(*m_lock, m_model->parametersLocked);
    if (m_panelDisplay)
        utils::CheckCtrl(*m_panelDisplay, m_model->displayInPanel);
    // Enabling goes through this helper so that the model's tooltipEnabled flag starts in step
    // with the field.
    EnableToolTipField(m_model->displayInPanel);
    if (m_tooltip)
        utils::SetStringValue(*m_tooltip, m_model->tooltip);
    if (m_editFrame)
        utils::SetNumberValue(*m_editFrame, m_model->editFrame);
    if (m_requirePlayer)
        utils::CheckCtrl(*m_requirePlayer, m_model->requirePlayerVersion);
    Enable(m_version, m_model->requirePlayerVersion);
    // Runs even when no player version is required, so the disabled popup is already filled if the
    // user ticks the checkbox later.
    InitPlayerPopUpCtrl();
}

// Attaches the handlers after InitControls has loaded the starting values. All handlers capture
// this.
void UserPropertiesIlskDialog::ConnectControls()
{
    // Wraps the common case in which the handler doesn't care about the message, and skips
    // controls that weren't found.
    auto on = [](const std::shared_ptr<UI_InteractiveControlView>& control, std::function<void()> handler) {
        if (control)
            control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
    };
    // The class name needs two handlers. While the user types, only the enabled state of the other
    // controls is updated; any other change message stores the finished text in the model.
    if (m_className)
        m_className->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message && message->kind == kChangeEditing)
                OnEditClassName();
            else
                OnSetClassName();
        });
    on(m_classCheck, [this] { OnButtonClassCheck(); });
    on(m_iconPopup, [this] { OnCustomIconImageChanged(); });
    on(m_setCustomUI, [this] { OnButtonSetCustomUI(); });
    on(m_setLivePreview, [this] { OnButtonSetLivePreview(); });
    on(m_lock, [this] { OnCheckboxLock(); });
    on(m_panelDisplay, [this] { OnCheckboxDisplayInPanel(); });
    on(m_tooltip, [this] { OnSetToolTips(); });
    on(m_editFrame, [this] { OnSetEditFrame(); });
    on(m_requirePlayer, [this] { OnCheckboxReqPlayerVersion(); });
    on(m_version, [this] { OnPopupReqPlayerVersion(); });
    if (m_tree && m_tree->GetSeparatebar()) {
        using Callback = controls::CDD_Separatebar::MessageCallback::element_type;
        const auto& bar = m_tree->GetSeparatebar();
        bar->BindPlusBtnMessageCallback(std::make_shared<Callback>([this](UI_ControlChangedMessage*) { OnButtonPlus(); }));
        bar->BindMinusBtnMessageCallback(
            std::make_shared<Callback>([this](UI_ControlChangedMessage*) { OnButtonMinus(); }));
        bar->BindMoveUpBtnMessageCallback(
            std::make_shared<Callback>([this](UI_ControlChangedMessage*) { OnButtonMoveUp(); }));
        bar->BindMoveDownBtnMessageCallback(
            std::make_shared<Callback>([this](UI_ControlChangedMessage*) { OnButtonMoveDown(); }));
    }
    // The tree takes the editor's change handler while it edits a cell; the
    // preview is kept up ahead of it.
    if (m_fontEditor)
        m_fontEditor->SetLayoutHandler([this](UI_ControlChangedMessage* message) { OnEditFontCombo(message); });
    // A single function shared by all the editors, so Tab moves through the cells in the same way
    // whichever editor has the focus.
    auto tab = std::make_shared<std::function<void(bool)>>(
        [this](bool backward) { HandleTabKeyForCellEditControl(backward); });
    for (TabKeyPressedNotifier* editor : std::initializer_list<TabKeyPressedNotifier*>{
             m_textEditor.get(), m_numberEditor.get(), m_popupEditor.get(), m_colorEditor.get(), m_popDlgEditor.get(),
             m_fontEditor.get()})
        if (editor)
            editor->NotifyWhenTabKeyPressed(tab);
    // Like the font editor's, the button's press is heard ahead of the
    // tree, which takes the change handler of every editor it places.
    if (m_popDlgEditor)
        m_popDlgEditor->SetLayoutHandler([this](UI_ControlChangedMessage* message) {
            if (message && message->kind == kChangeValue)
                OnPopupDlgCtrl();
        });
}

// ----- The tree

void UserPropertiesIlskDialog::InitialTree()
{
    if (!m_tree)
        return;
    // The controller is owned by the dialog, while InitTree receives only a raw pointer to it; the
    // destructor detaches it again.
    m_controller = std::make_unique<controls::ItemTreeController>(this);
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
    // Makes the tree ask this dialog for the editor of a cell and for its edited text.
    m_tree->m_cellEditControlProvider = this;
    m_tree->SetNumberOfColumns(4);
    // The columns in order are Name, Variable, Value and Type. Their numbers 0 to 3 are relied on
    // elsewhere: 3 means Type in HandleDoubleClick and GetEditControl, and Tab wraps at 4.
    const float widths[] = {92, 92, 117, 87};
    for (uint32_t c = 0; c < 4; ++c)
        m_tree->SetColumnWidth(c, widths[c]);
    m_tree->SetRowPressCallback([this](Row* row, PointF point, uint8_t modifiers, unsigned column) {
        OnRowSingleClickDown(row, point, modifiers, column);
    });
    // The press opens the cell's editor; the double click it begins is
    // the row's.
    m_tree->SetDoubleClickPassesNewEditor(true);
    // Reuses an existing header row, so that a repeated call would not add a second one.
    UI_MultiColumnTreeHeaderRow* header = m_tree->GetHeaderRow() ? m_tree->GetHeaderRow() : m_tree->CreateHeaderRow();
    if (header) {
        const char* titles[] = {"$$$/IDS_USER_PROPERTY_NAME=Name", "$$$/IDS_USER_PROPERTY_VARIABLE=Variable",
                                "$$$/IDS_USER_PROPERTY_VALUE=Value", "$$$/IDS_USER_PROPERTY_TYPE=Type"};
        for (uint32_t c = 0; c < 4; ++c)
            header->SetColumnTitle(header->GetColumnAt(c), Localized(titles[c]).Str());
        header->SetSortColumn(0);
    }
    auto bar = std::make_shared<controls::CDD_Separatebar>();
    m_tree->SetSeparatebar(bar);
    // Filled last, when the columns, header and controller that the rows depend on are in place.
    UpdateTreeItems();
}

// Rebuilds all rows from the model. Callers that add, delete or move an item must set selectedRow
// first, because the old selection goes with the old rows and is restored from that index.
void UserPropertiesIlskDialog::UpdateTreeItems()
{
    if (!m_tree)
        return;
    m_tree->EmptyTree();
    for (ItemTreeNode* item : m_model->items)
        m_tree->AddOneItem(item, nullptr);
    // No sort column: the rows keep the model's order.
    m_tree->SortTree();
    // An index of -1 or one past the end, as can happen with an empty list, leaves nothing
    // selected.
    if (selectedRow >= 0 && selectedRow < static_cast<int>(m_model->items.size()))
        SelectRow(selectedRow);
}

// The index must be valid for the model's items, as it is used without a range check; callers test
// it first.
void UserPropertiesIlskDialog::SelectRow(int index)
{
    ItemTreeNode* item = m_model->items[index];
    m_tree->SelectAndRevealRow(item);
    m_tree->ScrollRowIntoView(m_tree->GetRow(item));
}

// Returns null when there is no tree as well as when it has no single selected row, so a non-null
// result also proves that m_tree exists.
ItemTreeNode* UserPropertiesIlskDialog::SelectedItem() const
{
    return m_tree ? m_tree->GetSingleSelectedItem() : nullptr;
}

void UserPropertiesIlskDialog::EnableBar(bool plus, bool minus, bool up, bool down)
{
    if (!m_tree || !m_tree->GetSeparatebar())
        return;
    const auto& bar = m_tree->GetSeparatebar();
    bar->EnablePlusCtrl(plus);
    bar->EnableMinusCtrl(minus);
    bar->EnableMoveUPCtrl(up);
    bar->EnableMoveDownCtrl(down);
}

// Sets the minus and move buttons from the position of the selected row and leaves the plus button
// alone. In a list of three, row 0 can only move down, row 1 both ways and row 2 only up; a sole
// row can't move at all.
void UserPropertiesIlskDialog::EnableRowButtons()
{
    if (!m_tree || !m_tree->GetSeparatebar())
        return;
    const auto& bar = m_tree->GetSeparatebar();
    const int n = static_cast<int>(m_model->items.size());
    const int i = selectedRow;
    // Both the stored index and the tree's own selection have to agree that a row is chosen; a
    // leftover index alone would enable buttons that have nothing to act on.
    const bool any = i >= 0 && i < n && SelectedItem();
    bar->EnableMinusCtrl(any);
    if (!any) {
        bar->EnableMoveUPCtrl(false);
        bar->EnableMoveDownCtrl(false);
    } else if (i == 0) {
        bar->EnableMoveUPCtrl(false);
        bar->EnableMoveDownCtrl(n >= 2);
    } else {
        bar->EnableMoveUPCtrl(true);
        bar->EnableMoveDownCtrl(i != n - 1);
    }
}

// Turns the tree's selection into selectedRow, the index that the button handlers and the value
// editor use for the model's lists.
void UserPropertiesIlskDialog::HandleSingleClick(ItemTreeNode* item)
{
    if (!m_tree || !item || !m_tree->GetRow(item))
        return;
    const std::vector<Row*> rows = m_tree->GetSelectedRows();
    selectedRow = rows.empty() ? -1 : m_tree->RowToIndex(rows.front());
    // With a class in charge of the parameters the row buttons stay off, though the selection is
    // still tracked.
    if (parametersEditable)
        EnableRowButtons();
}

void UserPropertiesIlskDialog::HandleDoubleClick(ItemTreeNode*, unsigned)
{
    ItemTreeNode* selected = SelectedItem();
    if (!selected || !parametersEditable)
        return;
    // The first press of the double click opened the cell it hit; the
    // double click edits the Type cell instead.
    m_tree->EndEditCellOfRow();
    // Column 3 is the Type column.
    CheckAndEditCell(m_tree->GetRow(selected), 3);
}

void UserPropertiesIlskDialog::OnEditFontCombo(UI_ControlChangedMessage* message)
{
    // Messages sent while the list is still being browsed are ignored; only a completed choice
    // updates the closed editor.
    if (!message || !m_fontEditor || !m_fontEditor->ChoiceCompleted(message->kind))
        return;
    // The closed editor shows the font under the pointer.
    m_fontEditor->SetValue(m_fontEditor->GetCurSel());
    m_fontEditor->RefreshCollapsedItem(false);
}

// Hands a cell's new text to the model, which decides what it means for the given column.
void UserPropertiesIlskDialog::HandleEditItem(ItemTreeNode* item, const CString& text, unsigned column)
{
    if (item)
        m_model->UpdateItems(item, text, column);
}

void UserPropertiesIlskDialog::OnRowSingleClickDown(Row* row, PointF, uint8_t, unsigned column)
{
    if (parametersEditable)
        CheckAndEditCell(row, column);
}

// Common entry for opening a cell, used by row presses, double clicks and Tab. Returns false only
// when there is no row or no tree.
bool UserPropertiesIlskDialog::CheckAndEditCell(Row* row, unsigned column)
{
    if (!row || !m_tree)
        return false;
    // Recorded before the edit starts, because HandleTabKeyForCellEditControl works out the next
    // cell from this column.
    editColumn = static_cast<int>(column);
    m_tree->EditCellOfRow(row, column);
    return true;
}

// Picks the editor for a cell from the model's edit type and loads it with the cell's present
// text. A null result means that the cell has no editor.
std::shared_ptr<UI_InteractiveControlView> UserPropertiesIlskDialog::GetEditControl(Row* row, uint32_t column)
{
    ItemTreeNode* item = m_tree ? m_tree->GetItemTreeNode(row) : nullptr;
    if (!item)
        return nullptr;
    const std::u16string text = item->GetLabel(column);
    switch (m_model->GetCellEditType(item, column)) {
    case Model::kEditText:
        m_textEditor->SetText(text);
        m_textEditor->SetSelection(0, -1);
        return m_textEditor;
    case Model::kEditNumber: {
        double value = 0;
        revozodod::utility::StringToNumber(text, value, 1);
        // Written as the cell commits it: every digit kept.
        m_numberEditor->SetText(NumberText(value).Str());
        return m_numberEditor;
    }
    case Model::kEditPopup: {
        m_popupEditor->RemoveAllItems();
        // The Type column lists the parameter types, while any other popup cell lists the choices
        // held in the model's choiceList at that moment. Emptying the popup first matters, as the
        // same one serves both.
        for (const CString& entry : column == 3 ? m_model->typeNames : m_model->choiceList)
            m_popupEditor->AddItem(entry.Str());
        if (!text.empty())
            utils::SetStringValue(*m_popupEditor, CString(text.c_str()));
        return m_popupEditor;
    }
    case Model::kEditValueDialog:
        // Arms the button: OnPopupDlgCtrl ignores presses until this flag is set, and clears it
        // when its dialog closes.
        m_popDlgEditor->SetActiveVal(true);
        if (!text.empty())
            m_popDlgEditor->SetText(text);
        return m_popDlgEditor;
    case Model::kEditColor: {
        // Opaque black is the fallback for a cell whose text is empty or doesn't begin with #.
        nubraui::drawbot::ColorRGBA color{0, 0, 0, 1};
        // The factor is 1/255, which brings each byte into the range 0 to 1. For "#FF8000" the
        // three parts become about 1, 0.502 and 0.
        if (!text.empty() && text[0] == u'#')
            color = {HexPair(text, 1) * 0.003921569f, HexPair(text, 3) * 0.003921569f,
                     HexPair(text, 5) * 0.003921569f, 1};
        m_colorEditor->SetColor(color);
        return m_colorEditor;
    }
    case Model::kEditFont: {
        if (!text.empty()) {
            // Remembered so that GetEditControlValue can give this name back if the editor reports
            // no value.
            lastFontName = CString(text.c_str());
            // The cell may hold the name of a single font while the list holds families, so the
            // font's family is looked up. If the lookup fails, the text itself is searched for,
            // and if that isn't listed either the first entry is shown.
            CString family = lastFontName;
            if (m_fontManager)
                if (FRFontRef font = m_fontManager->LookupFont(lastFontName))
                    family = m_fontManager->GetFamilyName(m_fontManager->GetFontMenuID(font));
            const int found = m_fontEditor->FindStringExact(family.Str());
            m_fontEditor->SetValue(found >= 0 ? found : 0);
            m_fontEditor->RefreshCollapsedItem(false);
            // The cell's list draws the families in their own faces but no
            // sample text beside them, whatever the menus' preference says.
            const bool showPreview =
                kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
            kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
            m_fontEditor->ChangeToOwnerDraw(true);
            if (showPreview)
                kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
        }
        return m_fontEditor;
    }
    default:
        return nullptr;
    }
}

// Turns the content of whichever editor is in use back into cell text, in the same form that
// GetEditControl reads. An unknown or null editor gives empty text.
std::u16string UserPropertiesIlskDialog::GetEditControlValue(UI_InteractiveControlView* editor)
{
    if (!editor)
        return {};
    if (editor == m_textEditor.get())
        return m_textEditor->GetText();
    if (editor == m_numberEditor.get())
        return NumberText(m_numberEditor->GetNumber()).Str();
    if (editor == m_popupEditor.get()) {
        CString value;
        utils::GetStringValue(*m_popupEditor, value);
        return value.Str();
    }
    if (editor == m_fontEditor.get()) {
        const std::u16string value = m_fontEditor->GetValueString();
        // Falls back to the last known name, so that closing the editor without a choice doesn't
        // blank the cell.
        if (value.empty())
            return lastFontName.Str();
        lastFontName = CString(value.c_str());
        return value;
    }
    if (editor == m_colorEditor.get()) {
        const uint32_t rgb = utils::GetColorValue(*m_colorEditor);
        // Exactly room for #, six hex digits and the terminating zero. The mask below removes
        // anything above the lowest 24 bits, which could otherwise make the text longer.
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
        return CString::FromUtf8(buffer).Str();
    }
    // The edited list or collection is not held in the editor: OnPopupDlgCtrl has already put it
    // in the model, so the text is made from the selected parameter's value.
    if (editor == m_popDlgEditor.get()) {
        if (selectedRow >= 0 && selectedRow < m_model->parameters.GetCount()) {
            const ValueInfo copy = m_model->parameters[selectedRow].m_value;
            return copy.ToString().Str();
        }
        return {};
    }
    return {};
}

// Opens the collection or the list dialog for the selected parameter, depending on its value type,
// and lets the user change the value in the model directly.
void UserPropertiesIlskDialog::OnPopupDlgCtrl()
{
    if (!m_popDlgEditor || !m_popDlgEditor->GetActiveVal())
        return;
    if (selectedRow >= 0 && selectedRow < m_model->parameters.GetCount()) {
        ValueInfo& value = m_model->parameters[selectedRow].m_value;
        // The dialog fills a separate result, and only an answer of 1 copies it over the
        // parameter, so cancelling leaves the old value as it was.
        ValueInfo result;
        const int answer = value.m_valueType == ValueInfo::kValueTypeCollection
                               ? DoCollectionManagerDialog(value, result, false)
                               : DoListManagerDialog(value, result, false);
        if (answer == 1)
            value = result;
    }
    // Disarmed whatever the answer, so that no further press is handled until the cell is opened
    // again.
    m_popDlgEditor->SetActiveVal(false);
    m_popDlgEditor->OnDestroyCellPopDlg();
}

// Moves editing to the next or previous cell, passing from the end of a row to the neighbouring
// row and from the last row round to the first.
void UserPropertiesIlskDialog::HandleTabKeyForCellEditControl(bool backward)
{
    ItemTreeNode* selected = SelectedItem();
    if (!selected || !m_tree)
        return;
    const int count = static_cast<int>(m_model->items.size());
    int index = m_model->IndexOf(selected);
    const int c = editColumn;
    // Columns wrap within 0 to 3. Forward from column 3 gives 0, a difference of -3, which is what
    // signals a step to the next row; backward from column 0 gives 3, a difference of 3, for the
    // previous row.
    const int d = backward ? (c <= 0 ? 3 : c - 1) : (c + 1 >= 4 ? 0 : c + 1);
    if (!backward && d - c == -3)
        index = (index + 1) % count;
    else if (backward && d - c == 3)
        index = (index + count - 1) % count;
    // Skipped when the row stays the same, which includes a table with one row, where wrapping
    // leads back to the row itself.
    if (index != m_model->IndexOf(selected))
        SelectRow(index);
    CheckAndEditCell(m_tree->GetRow(m_model->items[index]), static_cast<unsigned>(d));
}

void UserPropertiesIlskDialog::OnButtonPlus()
{
    ItemTreeNode* selected = SelectedItem();
    m_model->DoAdd(selected);
    // With a selected row the index moves on by one, and with none it goes to the last item. If
    // four items exist after the add and nothing was selected, the index becomes 3.
    selectedRow = selected ? selectedRow + 1 : m_model->GetItemVectorNumber() - 1;
    UpdateTreeItems();
    if (!m_model->items.empty() && m_tree && m_tree->GetSeparatebar())
        m_tree->GetSeparatebar()->EnableMinusCtrl(true);
    EnableRowButtons();
}

void UserPropertiesIlskDialog::OnButtonMinus()
{
    ItemTreeNode* selected = SelectedItem();
    // A selected item implies that the tree exists, since SelectedItem returns null without one.
    if (selected) {
        if (m_tree)
            m_tree->EndEditCellOfRow();
        // The rows refer to the model's item nodes by pointer, so they are removed before DoDelete
        // takes one of those nodes away.
        m_tree->EmptyTree();
        m_model->DoDelete(selected);
        // Deleting the last row would leave the index one past the end. With three rows and row 2
        // deleted, the count is 2 and the index drops to 1; deleting the only row gives -1.
        // Elsewhere the index stays and falls on the row that followed.
        if (selectedRow == m_model->GetItemVectorNumber())
            --selectedRow;
        UpdateTreeItems();
    }
    if (m_model->items.empty())
        EnableBar(parametersEditable, false, false, false);
}

void UserPropertiesIlskDialog::OnButtonMoveDown()
{
    ItemTreeNode* selected = SelectedItem();
    // The last row can't move down. The index is advanced after the move, so that UpdateTreeItems
    // selects the same item at its new place.
    if (selectedRow < 0 || selectedRow + 1 >= m_model->GetItemVectorNumber() || !selected)
        return;
    m_model->DoMoveDown(selected);
    ++selectedRow;
    UpdateTreeItems();
}

void UserPropertiesIlskDialog::OnButtonMoveUp()
{
    ItemTreeNode* selected = SelectedItem();
    // Row 0 and a missing selection, shown by -1, are both rejected here.
    if (selectedRow <= 0 || !selected)
        return;
    m_model->DoMoveUp(selected);
    --selectedRow;
    UpdateTreeItems();
}

// ----- The fields

void UserPropertiesIlskDialog::OnEditClassName()
{
    // Reads the field and not the model, because the model's class name is updated only once the
    // edit is finished.
    CString text;
    if (m_className)
        utils::GetStringValue(*m_className, text);
    if (text.IsEmpty()) {
        parametersEditable = true;
        EnableBar(true, false, false, false);
        // Follows EnableBar, which switched the row buttons off, to bring back those that suit the
        // selected row.
        EnableRowButtons();
        Enable(m_classCheck, false);
    } else {
        parametersEditable = false;
        EnableBar(false, false, false, false);
        Enable(m_classCheck, true);
    }
}

void UserPropertiesIlskDialog::OnSetClassName()
{
    if (m_className)
        utils::GetStringValue(*m_className, m_model->className);
}

// Checks the class name stored by OnSetClassName and, if it is valid, replaces the parameters with
// those of the class.
void UserPropertiesIlskDialog::OnButtonClassCheck()
{
    switch (m_model->ValidateClassname(m_model->className)) {
    case Model::CLASSNAME_NONE_ERROR:
        // Clears the error panel before loading, so that messages from an earlier attempt don't
        // remain beside a successful result.
        kestopro::messaging::GetClearErrorPanelMessageBroadcaster().BroadcastMessage({});
        m_model->ReloadUserProps();
        // Tells HandleCancelButton that the reload has to be undone if the user cancels.
        classApplied = true;
        UpdateTreeItems();
        break;
    case Model::CLASSNAME_IDENTIFIER_ERROR:
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that "
            "contains only alphanumeric characters or supported symbols.",
            0, false);
        break;
    // Every result other than success or a bad identifier is reported as a class that can't be
    // found.
    default:
        SketchUtilities::DisplayMessageBox("$$$/CDD/IDS_CLASS_NOTFOUND_TEXT=A definition for this class could not be "
                                           "found in the classpath. Please input an existing class name.",
                                           0, false);
        break;
    }
}

void UserPropertiesIlskDialog::OnButtonSetCustomUI()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    // The chooser works on the model's own customUI setting. Any answer but 1 returns before the
    // display text and the changed flag are touched.
    if (DoSmartClipMovieIlskDialog(document, &m_model->customUI, CString(u"CustomUI")) != 1)
        return;
    m_model->UpdateCustomUI();
    if (m_customUI)
        utils::SetStringValue(*m_customUI, m_model->customUIText);
    m_model->customUIChanged = true;
}

void UserPropertiesIlskDialog::OnButtonSetLivePreview()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    // Follows the same pattern as the custom UI button, with its own setting, text and changed
    // flag.
    if (DoSmartClipMovieIlskDialog(document, &m_model->livePreview, CString(u"LivePreview")) != 1)
        return;
    m_model->UpdateLivePreview();
    if (m_livePreview)
        utils::SetStringValue(*m_livePreview, m_model->livePreviewText);
    m_model->livePreviewChanged = true;
}

void UserPropertiesIlskDialog::OnCheckboxLock()
{
    if (m_lock)
        m_model->parametersLocked = m_lock->GetValue() != 0;
}

void UserPropertiesIlskDialog::OnCheckboxDisplayInPanel()
{
    if (m_panelDisplay)
        m_model->displayInPanel = m_panelDisplay->GetValue() != 0;
    EnableToolTipField(m_model->displayInPanel);
}

// Keeps the field and the model's tooltipEnabled flag together, so the two can't disagree after
// the checkbox changes.
void UserPropertiesIlskDialog::EnableToolTipField(bool enable)
{
    m_model->tooltipEnabled = enable;
    Enable(m_tooltip, enable);
}

void UserPropertiesIlskDialog::OnSetToolTips()
{
    if (!m_tooltip)
        return;
    // The field takes at most 64 characters.
    std::u16string text = m_tooltip->GetText();
    // The length is counted in UTF-16 units. The shortened text is also written back to the field,
    // so what the user sees matches what the model stores.
    if (text.size() > kToolTipLength) {
        text.resize(kToolTipLength);
        m_tooltip->SetText(text);
    }
    m_model->tooltip = CString(text.c_str());
}

void UserPropertiesIlskDialog::OnSetEditFrame()
{
    if (m_editFrame)
        m_model->editFrame = static_cast<int32_t>(utils::GetNumberValue(*m_editFrame));
}

void UserPropertiesIlskDialog::OnCheckboxReqPlayerVersion()
{
    if (m_requirePlayer)
        m_model->requirePlayerVersion = m_requirePlayer->GetValue() != 0;
    Enable(m_version, m_model->requirePlayerVersion);
}

// ----- The icon menu and the version popup

void UserPropertiesIlskDialog::InitialCustomIconPopup()
{
    if (!m_iconPopup)
        return;
    m_iconPopup->Init();
    // The menu's items: a picture column 26 wide, items 24 high.
    m_iconPopup->SetIconMenuParameter(0, 26);
    m_iconPopup->SetIconMenuParameter(1, 24);
    m_iconPopup->SetAlwaysDrawBorder(true);
    m_iconPopup->SetDrawDivider(true);
    m_iconPopup->SetDrawPopupArrow(true);
    // The icon already shown may be chosen again (Customize Icon... again).
    m_iconPopup->SetAlwaysNotify(true);
    m_iconPopup->SetItemImageFunction(
        [this](UI_PictureSupplyMessage* message, int item) { GetIconMenuItemImage(message, item); });
    m_iconPopup->RemoveAllItems();
    // Label and image are added in pairs, which makes the menu position an index into both tables
    // and the offset that is added to kFirstIconCode.
    for (int i = 0; i < 37; ++i) {
        m_iconPopup->AddItemWithCustomIcon(Localized(kIconLabels[i]).Str());
        m_iconPopup->AddImage(sImageNames[i], kestopro::kIconSm);
    }
    m_iconPopup->BindResourceManager(&nubraui::ui::GetAppResourceManager(), nubraui::drawbot::GetDrawSupplier());
    const int code = m_model->iconCode;
    // A custom picture has no entry of its own in the menu, so the default position 0 is shown for
    // it. For other codes the position is the code minus kFirstIconCode.
    m_iconPopup->SetValue(code == Model::kCustomIconCode ? 0 : code - Model::kFirstIconCode);
    m_iconPopup->Redraw();
}

void UserPropertiesIlskDialog::GetIconMenuItemImage(UI_PictureSupplyMessage* message, int item)
{
    if (!message || !m_iconPopup)
        return;
    kestopro::IconOptions options(m_iconPopup->GetIconSize(item), kestopro::kIconNormal);
    // Scale factors are rounded to whole numbers and kept at 1 or more: 1.5 asks for 2, 1.25 for
    // 1, and anything below 0.5 still gives 1.
    options.SetScaleFactor(static_cast<unsigned>(std::max(1L, std::lround(message->GetScaleFactor()))));
    message->SetImage(GetIconPicture(m_iconPopup->GetIconName(item), options));
}

void UserPropertiesIlskDialog::OnCustomIconImageChanged()
{
    if (!m_iconPopup)
        return;
    const int item = static_cast<int>(m_iconPopup->GetValue());
    m_iconPopup->Redraw();
    // The menu reports even a repeated choice, so choosing the built-in icon already in use ends
    // here. When a custom picture is in use, choosing position 0 gets past this test and restores
    // the default icon.
    if (item < 0 || m_model->iconCode == Model::kFirstIconCode + item)
        return;
    if (item < kCustomizeItem) {
        m_model->iconCode = Model::kFirstIconCode + item;
        return;
    }
    nubraui::dialogs::FileDialogRequest request;
    request.title = Localized("$$$/IDS_CHOOSE_CUSTOM_ICON=Choose Custom Icon").Str();
    request.filters.push_back({Localized("$$$/private/SELECT55/IDS_FILETYPE_PNG=PNG (*.png)").Str(), u"png"});
    request.filterIndex = 0;
    request.parent = GetParentDialog().get();
    const CString folder = kestoprocore::KSPreferences::GetProfileString(kIconFolderSection, kIconFolderKey, u"");
    std::error_code error;
    // A remembered folder may have been deleted since. The form of is_directory that takes an
    // error code reports this without throwing, and the chooser then opens without a starting
    // folder.
    if (!folder.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(folder.Str()), error))
        request.initialFolder = folder.Str();
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    if (chosen.chosen && !chosen.paths.empty()) {
        const std::filesystem::path path(chosen.paths.front());
        m_model->customIconPath = CString(path.u16string().c_str());
        m_model->iconCode = Model::kCustomIconCode;
        kestoprocore::KSPreferences::WriteProfileString(kIconFolderSection, kIconFolderKey,
                                                        path.parent_path().u16string().c_str());
        // Moves the menu off the Customize item to the position that InitialCustomIconPopup also
        // uses for a custom picture.
        m_iconPopup->SetValue(0);
    } else {
        // Nothing was chosen, so the menu returns to the icon the model still holds and doesn't
        // stay on the Customize item.
        const int code = m_model->iconCode;
        m_iconPopup->SetValue(code == Model::kCustomIconCode ? 0 : code - Model::kFirstIconCode);
    }
    m_iconPopup->Redraw();
}

void UserPropertiesIlskDialog::InitPlayerPopUpCtrl()
{
    CDocumentPage* page = m_model->GetPage();
    // A version of zero or less means that the component has none of its own yet, in which case
    // the document's publish settings supply it.
    if (m_model->playerVersion <= 0 && page && page->GetSketchDoc()) {
        CPubSwfProperties settings;
        settings.Init(page->GetSketchDoc());
        settings.Load();
        m_model->playerVersion = settings.version;
    }
    auto& map = mapVersionNameToID();
    // Emptied before the check for the popup, so names from an earlier dialog never survive, even
    // when this one has no popup.
    map.clear();
    if (!m_version)
        return;
    m_version->RemoveAllItems();
    int selected = 0;
    // Counts only the entries actually added. Counting skipped libraries as well would make the
    // selected index point at the wrong entry.
    int index = 0;
    if (PlayerManager* manager = PlayerManager::Instance())
        for (PlayerLibrary* library : manager->GetPlayerLibraries()) {
            if (!library || library->GetID().IsEmpty())
                continue;
            const CString& name = library->GetName();
            if (name.Str().find(u"Kesto Player") == std::u16string::npos)
                continue;
            m_version->AddItem(name.Str());
            // If two libraries share a name, emplace keeps the version of the first.
            map.emplace(name, library->GetVersion());
            if (library->GetVersion() == m_model->playerVersion)
                selected = index;
            ++index;
        }
    // Without a matching version the first entry is selected, since selected starts at 0.
    utils::SetPopupIndex(*m_version, selected);
}

void UserPropertiesIlskDialog::OnPopupReqPlayerVersion()
{
    if (!m_version)
        return;
    CString text;
    utils::GetStringValue(*m_version, text);
    // Looking up a name that isn't in the map adds it with version 0, a value that
    // InitPlayerPopUpCtrl treats as not set.
    m_model->playerVersion = mapVersionNameToID()[text];
}

// ----- OK and Cancel

void UserPropertiesIlskDialog::HandleOkButton(bool ok)
{
    if (!ok)
        return;
    // Saved before the broadcast, so that listeners reacting to the message find the new values.
    m_model->SaveResults();
    kestopro::messaging::GetUserPropertiesModifiedMessageBroadcaster().BroadcastMessage({});
}

void UserPropertiesIlskDialog::HandleCancelButton()
{
    // Revert is needed only if a class check succeeded and reloaded the parameters; otherwise the
    // model is simply discarded.
    if (classApplied)
        m_model->Revert();
}

// Shows the dialog for one page and returns 1 when it was accepted and 2 for every other response.
int DoUserPropertiesIlskDialog(CDocumentPage* page)
{
    auto model = std::make_unique<Model>(page);
    auto dialog = std::make_unique<UserPropertiesIlskDialog>(model.get());
    dialog->Launch(u"UserProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes first, because its destructor still empties a tree whose rows refer to nodes
    // in the model.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
