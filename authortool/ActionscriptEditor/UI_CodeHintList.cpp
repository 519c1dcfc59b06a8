/*
 * Shows code hint proposals in a popup at the caret and inserts the chosen one through the
 * container. The model owns the items, while the tree and the controller hold plain pointers to
 * them. Keys reach the tree first, which handles the arrows and passes the rest to the controller;
 * the editor's completion notifications go to the controller directly. Both paths end in
 * SetSelectedRow or HandleItemSelection. Initialize has to run before SetCAutoStops and Display,
 * because it creates the tree and the controller. UI_CodeHintAutoComplete skips the popup and
 * inserts the first proposal at once.
 */
#include "ActionscriptEditor/UI_CodeHintList.h"

#include <algorithm>
#include <cctype>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "nubraui/ui/Theme.h"

namespace kestoauth {

namespace {

// The row at an index of all rows (the item tree's GetRow takes items).
nubraui::controls::UI_MultiColumnTreeRow* RowAt(const tarvel::controls::ItemTree& tree, size_t index)
{
    return static_cast<const nubraui::controls::UI_MultiColumnTree&>(tree).GetRow(index);
}

} // namespace

// ----- Items and model.

CodeHintListItem::CodeHintListItem(const CodeHintEntry& entry, int index)
    : m_insertText(entry.insertText), m_iconKind(entry.iconKind), m_replaceBack(entry.replaceBack), m_index(index)
{
    CodeHintUtf8ToUtf16(entry.display, m_label);
}

void CodeHintListModel::Parse(const std::string& text)
{
    m_entries.clear();
    m_items.clear();
    const std::vector<CodeHintEntry> entries = ParseCodeHintList(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        m_entries.push_back(entries[i].text);
        // The index is the entry's place in the parsed list. It travels with the item to
        // InsertCodeHint, so sorting the rows does not disturb it.
        m_items.push_back(std::make_unique<CodeHintListItem>(entries[i], static_cast<int>(i)));
    }
}

// ----- Tree.

bool CodeHintListTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kMove)
        m_mouseInList = mouse.GetButton() != 0;
    // Kept alive: a double click inserts, which may end the hint.
    const std::shared_ptr<nubraui::controls::UI_View> keep = m_list ? m_list->weak_from_this().lock() : nullptr;
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress && m_list)
        m_list->TakeKeyboard();
    return ItemTree::UI_DoMouseEvent(node, mouse);
}

bool CodeHintListTree::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key)
{
    using nubraui::ui::KeyboardEvent;
    // Keys go down as presses, the characters they type as their own events.
    if (key.GetAction() != KeyboardEvent::kPress && key.GetAction() != KeyboardEvent::kChar)
        return true;
    // Kept alive: accepting a function opens its tooltip, and the new hint
    // releases this list while its key is handled.
    const std::shared_ptr<nubraui::controls::UI_View> keep = m_list ? m_list->weak_from_this().lock() : nullptr;
    // Typed characters get -1, so that a character's value can't be taken for a key code.
    const int16_t code = key.GetAction() == KeyboardEvent::kPress ? key.GetKeyCode() : -1;
    // The arrow keys are the tree's own: Up and Down move the selected row,
    // Left and Right leave it and the typed word alone.
    if (code == nubraui::ui::kKeyUp || code == nubraui::ui::kKeyDown || code == nubraui::ui::kKeyLeft ||
        code == nubraui::ui::kKeyRight) {
        // Past the item tree, whose controller would hand the key to the
        // list's word search first.
        UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(node, key);
        // The tree has moved its own selection by now. The controller must follow, or Return would
        // insert the item selected before the arrow key.
        if (m_listController) {
            int row = -1;
            for (size_t i = 0; i < CountRows(true); ++i)
                if (RowAt(*this, i) && RowAt(*this, i)->IsSelected())
                    row = static_cast<int>(i);
            m_listController->SetSelectedRow(row);
        }
        return true;
    }
    // The answer is dropped: the list consumes the key whether or not the controller used it.
    if (m_listController)
        m_listController->HandleKeyboardEvent(key);
    return true;
}

// ----- Controller.

CodeHintListController::CodeHintListController(UI_CodeHintList* list, CodeHintListModel* model, CodeHintListTree* tree)
    : ItemTreeController(list), m_list(list), m_tree(tree)
{
}

nubraui::drawbot::BufferImageP CodeHintListController::GetPngForTreeItem(tarvel::controls::ItemTreeNode* item,
                                                                         unsigned column)
{
    auto* hint = dynamic_cast<CodeHintListItem*>(item);
    if (!hint || column != 0)
        return nullptr;
    return tarvel::controls::GetTreeIcon(CodeHintIconName(hint->GetIconKind()));
}

// Row numbers outside the tree give null, which lets callers pass -1 for no row.
CodeHintListItem* CodeHintListController::ItemOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_tree->CountRows(false))
        return nullptr;
    return dynamic_cast<CodeHintListItem*>(m_tree->GetItemTreeNode(RowAt(*m_tree, static_cast<size_t>(row))));
}

// Keeps the item, its row number and the tree's highlight in step. A row without an item clears
// all three.
void CodeHintListController::SetSelectedRow(int row)
{
    CodeHintListItem* item = ItemOfRow(row);
    m_selected = item;
    m_selectedRow = item ? row : -1;
    if (!item) {
        m_tree->DeselectAllRows(false);
        return;
    }
    auto* treeRow = RowAt(*m_tree, static_cast<size_t>(row));
    // A row the tree has already selected, as after an arrow key or a click, is not selected a
    // second time.
    if (!treeRow->IsSelected())
        m_tree->SelectRow(treeRow, true, true);
    // Into view: rows are stacked one pixel apart.
    const float step = tarvel::controls::ItemTree::kRowHeight + 1;
    // Scrolls by just the missing part. With a step of 18, row 10 spans 180 to 198; if the view
    // shows 0 to 150, the offset is 150 - 198 = -48. A row above the view gives a positive offset.
    // A view without height has no place to scroll to and is skipped.
    const float top = static_cast<float>(row) * step;
    const nubraui::controls::RectF seen = m_tree->GetViewedContentRectF();
    if (seen.height > 0) {
        if (top < seen.y)
            m_tree->OffsetScroll(0, seen.y - top);
        else if (top + step > seen.y + seen.height)
            m_tree->OffsetScroll(0, (seen.y + seen.height) - (top + step));
    }
}

// An exact match wins wherever it stands; otherwise the first row that begins with the word,
// ignoring case, is taken, and -1 means none. With rows "getURL(" and "getTimer(", typing "get"
// gives row 0 and "getTimer" gives row 1. Spaces around the typed text don't count, so spaces
// alone fit any name.
int CodeHintListController::SearchStringToRow(const std::string& typed) const
{
    size_t from = 0, to = typed.size();
    while (from < to && typed[from] == ' ')
        ++from;
    while (to > from && typed[to - 1] == ' ')
        --to;
    const std::string word = typed.substr(from, to - from);
    int candidate = -1;
    size_t candidateLength = 0;
    const int rows = static_cast<int>(m_tree->CountRows(false));
    for (int row = 0; row < rows; ++row) {
        const CodeHintListItem* item = ItemOfRow(row);
        if (!item)
            continue;
        std::string name = item->GetInsertText();
        // Functions are listed with their opening parenthesis. Without this cut, a fully typed
        // "trace" would not equal "trace(".
        if (!name.empty() && name.back() == '(')
            name.pop_back();
        if (name == word)
            return row;
        // Also keeps name[i] within bounds in the comparison below.
        if (name.size() < word.size())
            continue;
        bool same = true;
        // The casts matter: std::tolower is undefined for negative values, which bytes above 127
        // become where char is signed.
        for (size_t i = 0; i < word.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(word[i]));
        if (!same)
            continue;
        if (candidate < 0 || item->GetInsertText().size() < word.size()) {
            if (candidate < 0)
                candidateLength = item->GetInsertText().size();
            if (candidate < 0 || item->GetInsertText().size() < candidateLength)
                candidate = row;
        }
    }
    return candidate;
}

// A step other than zero moves the selection and the word is ignored; with a zero step the word is
// searched, and an empty word deselects.
void CodeHintListController::UpdateSelection(int step, const std::string& word)
{
    const int rows = static_cast<int>(m_tree->CountRows(false));
    if (step != 0) {
        // Steps of 5 are widened to 7. From row 3 of 20, 5 leads to row 10 and -5 is held at row
        // 0.
        if (step == 5 || step == -5)
            step = step > 0 ? 7 : -7;
        // Without a selection any step lands on the first row. The inner max keeps the upper bound
        // from falling below the lower one when the tree is empty, which std::clamp does not
        // allow.
        int row = m_selectedRow < 0 ? 0 : std::clamp(m_selectedRow + step, 0, std::max(0, rows - 1));
        SetSelectedRow(rows > 0 ? row : -1);
    } else if (!word.empty()) {
        SetSelectedRow(SearchStringToRow(word));
    } else {
        SetSelectedRow(-1);
    }
}

// True asks the list to close. The notification's position serves as the step and its text as the
// word for UpdateSelection.
bool CodeHintListController::HandleNotification(const UI_TextNotification& message)
{
    using N = nubratexteditor::UI_TextNotification;
    const N& n = *message.notification;
    // A completion that ends with no character while the pointer is in the list comes from the
    // click itself taking the focus, so the list stays open for that click.
    if (n.code == N::kCompletionEnded)
        return n.character != 0 || !m_tree->IsMouseInList();
    if (n.code != N::kCompletionChanged)
        return false;
    // With nothing selected there is nothing to accept: a typed character closes the list,
    // anything else may still find a row.
    if (!m_selected) {
        if (n.character != 0)
            return true;
        UpdateSelection(n.position, n.text);
        return false;
    }
    if (n.accept)
        return HandleItemSelection(m_selected, m_list->GetContainer(), n.character);
    UpdateSelection(n.position, n.text);
    // Judged after the search above. A stop character closes the list if no row fits the text any
    // longer; while one does, the list stays. The range test keeps the cast to ASCII.
    if (n.character > 0 && n.character < 128 &&
        m_tree->GetStopCharacters().find(static_cast<char16_t>(n.character)) != std::u16string::npos)
        return m_selected == nullptr;
    return false;
}

bool CodeHintListController::HandleItemSelection(CodeHintListItem* item, CodeHintContainer* container, int character)
{
    // True, so that the caller closes a list that has nothing to insert or nowhere to insert it.
    if (!item || !container)
        return true;
    // A double click hands over an item directly, so the selection is brought into line with it
    // here.
    for (int row = 0; row < static_cast<int>(m_tree->CountRows(false)); ++row)
        if (ItemOfRow(row) == item) {
            m_selected = item;
            m_selectedRow = row;
        }
    std::string text = item->GetInsertText();
    // Return, Enter and Tab insert "trace(" whole. Other characters, and the 0 of a double click,
    // insert "trace".
    if (character != '\t' && character != '\n' && character != '\r')
        if (const size_t paren = text.find('('); paren != std::string::npos)
            text.resize(paren);
    return container->InsertCodeHint(text, item->GetEntryIndex(), item->GetReplaceBack());
}

// True means the key was used up by accepting or closing. False is returned after the word search
// as well as for ignored events.
bool CodeHintListController::HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key)
{
    using namespace nubraui::ui;
    // A character typed comes as its own event (the keys without a code
    // of their own), the others with their press.
    const bool typed = key.GetAction() == KeyboardEvent::kChar;
    if (!typed && key.GetAction() != KeyboardEvent::kPress)
        return false;
    UI_TextEditor_Kesto* editor = m_list->GetContainer() ? m_list->GetContainer()->GetEditor() : nullptr;
    const int16_t code = typed ? -1 : key.GetKeyCode();
    if (code == kKeyReturn || code == kKeyPadEnter || code == kKeyTab) {
        // Return, Enter or Tab without a selected row closes the list and inserts nothing.
        if (!m_selected) {
            m_list->Close(true);
            return true;
        }
        const int character = code == kKeyReturn ? '\r' : code == kKeyPadEnter ? '\n' : '\t';
        // Stays open when the container answers false.
        if (HandleItemSelection(m_selected, m_list->GetContainer(), character))
            m_list->Close(true);
        return true;
    }
    if (code == kKeyEscape) {
        m_list->Close(true);
        return true;
    }
    if (m_word.empty() && editor) {
        // The completion started where the word before the caret began.
        const auto& items = m_list->GetModel().GetItems();
        // The first item's replace length stands for the whole list. With the completion at 10, a
        // length of 2 and the caret at 10, the word is the text from 8 to 10.
        const int start = std::max(0, editor->GetAutoCompletePosition() - (items.empty() ? 0 : items[0]->GetReplaceBack()));
        const int end = editor->GetSelectionEnd();
        m_word = end > start ? editor->GetTextRange(start, end) : std::string();
        // Remembers how much came from the editor. Backspace can take back what was typed since,
        // but no more: "ge" plus "t" shrinks to "ge" and stays there.
        m_seeded = m_word.size();
    }
    if (code == kKeyBackspace) {
        if (m_word.size() > m_seeded)
            m_word.pop_back();
    } else if (key.GetCharacter() >= 32 && key.GetCharacter() < 127) {
        // Printable ASCII alone extends the word; other keys repeat the search with the word as it
        // is.
        m_word += static_cast<char>(key.GetCharacter());
    }
    if (!m_word.empty())
        SetSelectedRow(SearchStringToRow(m_word));
    else
        SetSelectedRow(-1);
    return false;
}

// ----- Windows.

void UI_CodeHintBaseContainer::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // Children first, so that the border is drawn over them. The half-pixel start puts the
    // one-pixel line squarely on the pixels.
    DrawChildren(drawbot);
    const nubraui::controls::RectF r = GetFrame();
    nubraui::drawbot::RectT<float> frame{0.5f, 0.5f, r.width - 1, r.height - 1};
    drawbot.StrokeRect(frame, nubraui::ui::GetColor(20), 1);
}

UI_CodeHintBaseWindow::UI_CodeHintBaseWindow(CodeHintContainer* container) : m_container(container)
{
    SetNodeID("UI_CodeHintBaseWindow");
}

UI_CodeHintBaseWindow::~UI_CodeHintBaseWindow()
{
    Hide();
}

void UI_CodeHintBaseWindow::InitializeViewContainer()
{
    // DoPopup calls this each time, so it must do nothing once the container exists.
    if (m_viewContainer)
        return;
    m_viewContainer = std::make_shared<UI_CodeHintBaseContainer>();
    AppendChild(m_viewContainer);
}

void UI_CodeHintBaseWindow::UI_Show(bool show)
{
    if (m_viewContainer)
        m_viewContainer->SetVisible(show);
    OS_PopupWindow::UI_Show(show);
}

// The window opens down and to the right of the point unless the monitor ends there. At y 980 with
// height 200 and a monitor ending at 1000, the top becomes 980 - 200 - 15 = 765, leaving 15 free
// above the point. Past the right edge, it moves left by its own width.
void UI_CodeHintBaseWindow::DoPopup(const nubraui::controls::PointF& point)
{
    const nubraui::controls::RectF size = GetSize();
    nubraui::controls::RectF place{point.x, point.y, size.width, size.height};
    const nubraui::controls::RectF monitor = nubraui::controls::GetMonitorRect({point.x, point.y, 1, 1});
    if (place.y + place.height > monitor.y + monitor.height)
        place.y = point.y - size.height - 15;
    if (place.x + place.width > monitor.x + monitor.width)
        place.x -= place.width;
    // The window's place is in screen coordinates, while the frames below start at 0, 0 because
    // they are relative to the window.
    UI_SetGlobalStructureRect(place);
    SetFrame({0, 0, size.width, size.height});
    InitializeViewContainer();
    m_viewContainer->SetFrame({0, 0, size.width, size.height});
}

UI_CodeHintList::UI_CodeHintList(CodeHintContainer* container) : UI_CodeHintBaseWindow(container) {}

UI_CodeHintList::~UI_CodeHintList()
{
    // The tree holds plain pointers to items of the model, so it must let go of them before the
    // model is destroyed.
    if (m_tree)
        m_tree->EmptyTree();
}

void UI_CodeHintList::Initialize(const std::string& proposals)
{
    m_model.Parse(proposals);
    // Tree and controller are built on the first call and reused for later proposals.
    if (!m_tree) {
        m_tree = std::make_shared<CodeHintListTree>();
        m_controller = std::make_unique<CodeHintListController>(this, &m_model, m_tree.get());
        m_tree->SetListController(m_controller.get());
        m_tree->SetList(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetColumnWidth(0, 500);
    }
    m_tree->EmptyTree();
    std::vector<tarvel::controls::ItemTreeNode*> items;
    for (const auto& item : m_model.GetItems())
        items.push_back(item.get());
    m_tree->AddItems(items, nullptr);
    m_tree->SortTree();
    m_tree->DeselectAllRows(false);
}

void UI_CodeHintList::SetCAutoStops(const std::string& stops)
{
    // Stops given before Initialize are lost, as there is no tree to hold them. Each byte becomes
    // one character, which is right for ASCII.
    if (m_tree)
        m_tree->SetStopCharacters(std::u16string(stops.begin(), stops.end()));
}

void UI_CodeHintList::Display(bool show, bool focusEditor)
{
    UI_TextEditor_Kesto* editor = m_container ? m_container->GetEditor() : nullptr;
    if (show) {
        // Without an editor there is no caret to open at. Hiding works without one.
        if (!editor)
            return;
        const int back = m_model.GetItems().empty() ? 0 : m_model.GetItems()[0]->GetReplaceBack();
        editor->ShowAutoCompleteList(back, std::string());
        DoPopup(editor->GetCaretXYPosition());
    } else {
        UI_Show(false);
        if (editor)
            editor->CancelAutoComplete();
    }
    if (focusEditor && editor)
        editor->TakeKeyboardFocus(3);
}

void UI_CodeHintList::DoPopup(const nubraui::controls::PointF& point)
{
    // Comes first because it creates the view container that the tree is added to.
    UI_CodeHintBaseWindow::DoPopup(point);
    if (m_tree) {
        m_tree->SetMouseInList(false);
        // The tree is added on the first popup and stays there for later ones.
        if (m_tree->GetParentView() != m_viewContainer.get())
            m_viewContainer->AppendChild(m_tree);
        const nubraui::controls::RectF size = GetSize();
        // One pixel is left free on each side for the border.
        m_tree->SetFrame({1, 1, size.width - 2, size.height - 2});
    }
    UI_Show(true);
    // A pointer over the window as it opens is in the list (the window on
    // screen knows where the pointer is).
    if (m_tree && IsShown()) {
        const nubraui::controls::RectF place = UI_GetGlobalStructureRect();
        const nubraui::ui::PointF mouse = UI_GetGlobalMousePosition();
        // The right and bottom edges are outside: with x 100 and width 50, 149 is in and 150 is
        // not.
        m_tree->SetMouseInList(mouse.x >= place.x && mouse.x < place.x + place.width && mouse.y >= place.y &&
                               mouse.y < place.y + place.height);
    }
}

void UI_CodeHintList::UI_Show(bool show)
{
    if (m_tree)
        m_tree->SetVisible(show);
    UI_CodeHintBaseWindow::UI_Show(show);
}

// Keys and double clicks pass true to give the keyboard back to the editor. Closing caused by the
// screen, a deactivation, an undo or a notification passes false and leaves the focus alone.
void UI_CodeHintList::Close(bool focusEditor)
{
    Display(false, focusEditor);
    if (m_tree)
        m_tree->SetMouseInList(false);
}

void UI_CodeHintList::TakeKeyboard()
{
    // Further presses in a list that already has the keyboard change nothing.
    if (!m_tree || !IsShown() || UI_HasKeyboardFocus())
        return;
    // The editor hears of its focus loss while the pointer is in the list.
    m_tree->SetMouseInList(true);
    Activate();
    UI_GainKeyboardFocus(2);
}

bool UI_CodeHintList::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key)
{
    return m_tree && m_tree->UI_DoKeyboardEvent(m_tree.get(), key);
}

void UI_CodeHintList::ClosedByScreen()
{
    UI_CodeHintBaseWindow::ClosedByScreen();
    Close(false);
}

void UI_CodeHintList::UI_ActivationChanged(int activation)
{
    // The shown test keeps a window that is already hidden from being closed again.
    if (activation == kDeactivated && IsShown())
        Close(false);
}

bool UI_CodeHintList::HandleNotification(const UI_TextNotification& message)
{
    if (!message.notification || !m_controller)
        return false;
    // The controller's true closes the list; the answer here is false either way.
    if (m_controller->HandleNotification(message))
        Close(false);
    return false;
}

bool UI_CodeHintList::HandleEditUndo()
{
    Close(false);
    return false;
}

void UI_CodeHintList::HandleSingleClick(tarvel::controls::ItemTreeNode* node)
{
    if (!m_controller)
        return;
    // A single click selects the row and inserts nothing.
    for (int row = 0; row < static_cast<int>(m_tree->CountRows(false)); ++row)
        if (m_controller->ItemOfRow(row) == node)
            m_controller->SetSelectedRow(row);
}

void UI_CodeHintList::HandleDoubleClick(tarvel::controls::ItemTreeNode* node, unsigned)
{
    if (!m_controller)
        return;
    // Inserting may open another hint that releases this list, and Close below would then run on a
    // destroyed object.
    const std::shared_ptr<nubraui::controls::UI_View> keep = weak_from_this().lock();
    m_controller->HandleItemSelection(dynamic_cast<CodeHintListItem*>(node), m_container, 0);
    // Closes whatever the insertion answered, unlike the Return key.
    Close(true);
}

bool UI_CodeHintList::HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key)
{
    return m_controller && m_controller->HandleKeyboardEvent(key);
}

void UI_CodeHintAutoComplete::Display(bool show)
{
    UI_TextEditor_Kesto* editor = m_container ? m_container->GetEditor() : nullptr;
    // Asking to hide does nothing, since this variant opens no window.
    if (!show || !editor || m_model.GetItems().empty())
        return;
    const CodeHintListItem& first = *m_model.GetItems()[0];
    editor->ShowAutoCompleteList(0, std::string());
    // Index 0 matches the first parsed entry, which is the item taken above.
    const bool done = m_container->InsertCodeHint(first.GetInsertText(), 0, first.GetReplaceBack());
    // The completion is over either way; a tooltip that took over keeps
    // the keyboard where the insertion left it.
    editor->CancelAutoComplete();
    if (done)
        editor->TakeKeyboardFocus(3);
}

} // namespace kestoauth
