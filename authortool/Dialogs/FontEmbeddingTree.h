// The Font Embedding dialog's tree of font items: one row per font family
// with the family's font-type icon, and under it one row per font item,
// shown as "Style (Name)". Selection changes go to a controller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mivrel/String.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace tarvel::dialogs {

class FontEmbeddingTree;

class FontEmbeddingTreeNode : public nubraui::controls::UI_MultiColumnTreeRow {
public:
    // A family row.
    FontEmbeddingTreeNode(const std::u16string& name, FontEmbeddingTree* tree);
    // A font row.
    FontEmbeddingTreeNode(const std::u16string& symbol, const std::u16string& style, FontEmbeddingTree* tree);

    void SetStyleName(const CString& style);
    void SetSymbolName(const CString& symbol);

    int fontID = -1;
    std::u16string displayName;
    std::u16string styleName;
    std::u16string symbolName;
    int fontType = 0;
    bool isFolder = false;

private:
    void MakeDisplayName();
};
using FontEmbeddingTreeNodeP = std::shared_ptr<FontEmbeddingTreeNode>;

class FontEmbeddingTreeController {
public:
    explicit FontEmbeddingTreeController(FontEmbeddingTree* tree) : m_tree(tree) {}
    virtual ~FontEmbeddingTreeController() = default;
    virtual void SelectionChangedHandler() {}
    FontEmbeddingTree* GetTree() const { return m_tree; }

protected:
    FontEmbeddingTree* m_tree;
};

class FontEmbeddingTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    static constexpr float kFolderTextOffset = 20;
    static constexpr float kFontRowInset = 12;

    FontEmbeddingTree();
    ~FontEmbeddingTree() override;

    // One column under the header "Font:", single selection; the family
    // icons are loaded.
    void InitTree(FontEmbeddingTreeController* controller);
    FontEmbeddingTreeController* GetController() const { return m_controller; }

    // The first top-level row whose text is exactly `name`.
    FontEmbeddingTreeNode* FindFontRow(const CString& name) const;
    // In every family, the first font row of that id is selected.
    void SelectRowByID(int id, bool flag);
    // The selected font row's id, -1 for none or a family row.
    int GetSelectedRowID() const;
    FontEmbeddingTreeNode* GetSelectedNonFolderRow() const;
    // The font row selected before the last selection change, if any.
    FontEmbeddingTreeNode* GetPreviouslySelectedNonFolderRow() const;
    FontEmbeddingTreeNode* GetFirstChildRowOfSelectedFolderRow() const;
    // Removes the selected font row and selects its neighbour; the only
    // font of a family takes the family row with it.
    void DeleteSelectedNonFolderRow();
    // The icon of a family row's font type; null for a font row.
    nubraui::drawbot::BufferImageP GetIconForRow(const FontEmbeddingTreeNode* row) const;
    // The size of the family icons (the Type 1 icon's), 0 before InitTree
    // or without icons.
    float IconWidth() const { return m_iconWidth; }
    float IconHeight() const { return m_iconHeight; }
    // Families and, in each, fonts in order of their texts, every family
    // open and the rows laid out.
    void SortTree();

    // The rows go below the header; the column takes the tree's width.
    void LayoutRows() override;
    // The header stays at the top of the visible part while the rows
    // scroll under it.
    float GetFixedHeaderHeight() const override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // A press on the header selects nothing and keeps the selection; a
    // press with Shift or Command selects as a plain one (one row only).
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row, uint32_t column,
                  const nubraui::controls::RectF& rect) override;
    std::u16string GetCellString(nubraui::controls::UI_MultiColumnTreeRow* row, uint32_t column) override;

    bool UI_DoTimerNotify(int id) override;

    // While set, selection changes reach no controller.
    bool suppressSelectionNotify = false;
    // Runs when a timer of the dialog's (installed on the tree) fires.
    std::function<void()> timerCallback;
    static constexpr int kDialogTimer = 0x46454d42;

private:
    void NotifyOfSelectionChanged();

    FontEmbeddingTreeController* m_controller = nullptr;
    nubraui::drawbot::BufferImageP m_icons[6];
    float m_iconWidth = 0;
    float m_iconHeight = 0;
    nubraui::controls::UI_MultiColumnTreeRowP m_current;
    nubraui::controls::UI_MultiColumnTreeRowP m_previous;
};

} // namespace tarvel::dialogs
