// The windows of the code hints: the base of the windowless hints (the
// parameter tooltip and the direct insertion), the popup base, and the
// completion list -- a small popup at the caret that lists the code
// model's proposals with an icon each, follows the typing in the editor
// (whose component reports the keys of its completion mode) and inserts
// the chosen proposal through the hint manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CodeHintAnswer/CodeHintAnswer.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/ItemTreeNode.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/ui/Input.h"

namespace kestoauth {

class CodeHintContainer;
class UI_TextEditor_Kesto;
struct UI_TextNotification;

class UI_CodeHintBase {
public:
    virtual ~UI_CodeHintBase() = default;
    virtual void Initialize(const std::string& proposals) = 0;
    virtual void Display(bool show) = 0;
    virtual bool HandleNotification(const UI_TextNotification&) { return false; }
};

class CodeHintListItem : public tarvel::controls::ItemTreeNode {
public:
    CodeHintListItem(const CodeHintEntry& entry, int index);
    std::u16string GetLabel(unsigned column) const override { return column == 0 ? m_label : std::u16string(); }
    const std::string& GetInsertText() const { return m_insertText; }
    int GetIconKind() const { return m_iconKind; }
    int GetReplaceBack() const { return m_replaceBack; }
    // The entry of the answer the row stands for (the rows are sorted).
    int GetEntryIndex() const { return m_index; }

private:
    std::u16string m_label;
    std::string m_insertText;
    int m_iconKind;
    int m_replaceBack;
    int m_index;
};

class CodeHintListModel {
public:
    void Parse(const std::string& text);
    const std::vector<std::string>& GetEntries() const { return m_entries; }
    const std::vector<std::unique_ptr<CodeHintListItem>>& GetItems() const { return m_items; }

private:
    std::vector<std::string> m_entries;
    std::vector<std::unique_ptr<CodeHintListItem>> m_items;
};

class CodeHintListController;

class CodeHintListTree : public tarvel::controls::ItemTree {
public:
    void SetStopCharacters(std::u16string stops) { m_stops = std::move(stops); }
    const std::u16string& GetStopCharacters() const { return m_stops; }
    bool IsMouseInList() const { return m_mouseInList; }
    void SetMouseInList(bool in) { m_mouseInList = in; }
    void SetListController(CodeHintListController* controller) { m_listController = controller; }
    void SetList(UI_CodeHintList* list) { m_list = list; }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;

private:
    std::u16string m_stops;
    bool m_mouseInList = false;
    CodeHintListController* m_listController = nullptr;
    UI_CodeHintList* m_list = nullptr;
};

class UI_CodeHintList;

class CodeHintListController : public tarvel::controls::ItemTreeController {
public:
    CodeHintListController(UI_CodeHintList* list, CodeHintListModel* model, CodeHintListTree* tree);
    nubraui::drawbot::BufferImageP GetPngForTreeItem(tarvel::controls::ItemTreeNode* item, unsigned column) override;

    // A completion notification of the editor; true: the list closes.
    bool HandleNotification(const UI_TextNotification& message);
    // A key while the list has the keyboard; true: the list closes.
    bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key);
    // Moves the selection by a row step, else to the row of the word, else
    // clears it.
    void UpdateSelection(int step, const std::string& word);
    // The row whose insert text (without a trailing "(") matches the word
    // exactly, else the first case-insensitive prefix match, else -1.
    int SearchStringToRow(const std::string& word) const;
    // Inserts the row's entry (cut before its "(" unless the character is a
    // tab or a line break); the container's answer.
    bool HandleItemSelection(CodeHintListItem* item, CodeHintContainer* container, int character);
    void SetSelectedRow(int row);
    int GetSelectedRow() const { return m_selectedRow; }
    CodeHintListItem* GetSelectedItem() const { return m_selected; }
    // The item of a row (in the tree's order), or null.
    CodeHintListItem* ItemOfRow(int row) const;
    const std::string& GetTypedWord() const { return m_word; }

private:
    UI_CodeHintList* m_list;
    CodeHintListTree* m_tree;
    CodeHintListItem* m_selected = nullptr;
    int m_selectedRow = -1;
    std::string m_word;
    size_t m_seeded = 0;
};

// The frame of every hint window.
class UI_CodeHintBaseContainer : public nubraui::controls::UI_View {
public:
    UI_CodeHintBaseContainer() { SetNodeID("CodeHintViewContainer"); }
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return DispatchMouseToChild(mouse);
    }
};

class UI_CodeHintBaseWindow : public nubraui::controls::OS_PopupWindow {
public:
    explicit UI_CodeHintBaseWindow(CodeHintContainer* container);
    ~UI_CodeHintBaseWindow() override;
    virtual void DoPopup(const nubraui::controls::PointF& point);
    virtual nubraui::controls::RectF GetSize() const = 0;
    virtual void InitializeViewContainer();
    void UI_Show(bool show) override;
    bool ShowsWithoutActivating() const override { return true; }
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return DispatchMouseToChild(mouse);
    }
    UI_CodeHintBaseContainer* GetViewContainer() const { return m_viewContainer.get(); }

protected:
    CodeHintContainer* m_container;
    std::shared_ptr<UI_CodeHintBaseContainer> m_viewContainer;
};

class UI_CodeHintList : public UI_CodeHintBaseWindow, public tarvel::controls::ItemTreeContainer {
public:
    static constexpr float kWidth = 300;
    static constexpr float kHeight = 150;

    explicit UI_CodeHintList(CodeHintContainer* container);
    ~UI_CodeHintList() override;

    void Initialize(const std::string& proposals);
    void SetCAutoStops(const std::string& stops);
    // Shows: the editor's completion mode starts and the list pops up below
    // the caret. Hides: the window goes and the completion mode ends.
    void Display(bool show, bool focusEditor);
    bool HandleNotification(const UI_TextNotification& message);
    bool HandleEditUndo();
    void HandleSingleClick(tarvel::controls::ItemTreeNode* node) override;
    void HandleDoubleClick(tarvel::controls::ItemTreeNode* node, unsigned column) override;
    bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key) override;
    void UI_Show(bool show) override;
    void ClosedByScreen() override;
    // A list the user clicked into closes when its window loses the
    // activation (another window, the editor's among them, took it).
    bool ReportsActivation() const override { return true; }
    void UI_ActivationChanged(int activation) override;
    void DoPopup(const nubraui::controls::PointF& point) override;
    // Once clicked into, the window has the keyboard and its keys go to
    // the tree.
    bool UI_WantsKeyboardFocus() override { return true; }
    bool UI_WantsKeyboardFocusFromAdvance() override { return false; }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    nubraui::controls::RectF GetSize() const override { return {0, 0, kWidth, kHeight}; }

    CodeHintContainer* GetContainer() const { return m_container; }
    CodeHintListModel& GetModel() { return m_model; }
    CodeHintListController& GetController() { return *m_controller; }
    CodeHintListTree& GetTree() { return *m_tree; }
    // Closes: hidden, the completion mode ends, the mouse flag clears.
    void Close(bool focusEditor);
    // A press in the list: its window takes the keyboard from the editor
    // (whose completion mode ends without closing the list).
    void TakeKeyboard();

private:
    CodeHintListModel m_model;
    std::shared_ptr<CodeHintListTree> m_tree;
    std::unique_ptr<CodeHintListController> m_controller;
};

// The explicit command's one proposal, inserted without a window.
class UI_CodeHintAutoComplete : public UI_CodeHintBase {
public:
    explicit UI_CodeHintAutoComplete(CodeHintContainer* container) : m_container(container) {}
    void Initialize(const std::string& proposals) override { m_model.Parse(proposals); }
    void Display(bool show) override;

private:
    CodeHintContainer* m_container;
    CodeHintListModel m_model;
};

} // namespace kestoauth
