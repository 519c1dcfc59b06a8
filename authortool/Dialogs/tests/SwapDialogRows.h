// The library tree of an open swap dialog as a test reads and clicks it:
// its shown rows (those below closed folders left out), a row by its label,
// a click or double click on one as the user gives it, and the selected
// row's label.
#pragma once

#include <string>
#include <vector>

#include "Library/panel/DialogLibraryItemTree.h"
#include "nubraui/controls/Controls.h"

namespace swapdialogtest {

inline tarvel::controls::DialogLibraryItemTree* Tree(nubraui::controls::UI_Dialog& window)
{
    return dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(nubraui::controls::FindViewByID(window, "UI_TREE"));
}

// The open swap dialog's shown rows (those below closed folders left out).
inline std::vector<tarvel::controls::DialogLibraryItemTree::Row*> ShownRows(nubraui::controls::UI_Dialog& window)
{
    std::vector<tarvel::controls::DialogLibraryItemTree::Row*> rows;
    tarvel::controls::DialogLibraryItemTree* tree = Tree(window);
    for (size_t i = 0; tree && i < tree->CountRows(false); ++i) {
        auto* row = tree->GetRow(i);
        bool shown = true;
        for (auto* parent = row->GetParentRow(); parent; parent = parent->GetParentRow())
            shown = shown && tree->IsRowOpen(parent);
        if (shown)
            rows.push_back(row);
    }
    return rows;
}

// The shown row of the open swap dialog's tree labelled `name`, -1 when
// none.
inline int Row(nubraui::controls::UI_Dialog& window, const std::u16string& name)
{
    const auto rows = ShownRows(window);
    for (size_t i = 0; i < rows.size(); ++i)
        if (Tree(window)->GetCellString(rows[i], 0) == name)
            return static_cast<int>(i);
    return -1;
}

// Clicks (or double-clicks) the row labelled `name` as the user would; false
// when not shown.
inline bool Click(nubraui::controls::UI_Dialog& window, const std::u16string& name, int clicks = 1)
{
    tarvel::controls::DialogLibraryItemTree* tree = Tree(window);
    const int index = Row(window, name);
    if (!tree || index < 0)
        return false;
    auto* row = ShownRows(window)[static_cast<size_t>(index)];
    tree->DeselectAllRows(false);
    tree->SelectRow(row, true, true);
    if (clicks > 1 && tree->GetController())
        tree->GetController()->DoubleClickHandler(tree->GetLibraryItem(row));
    return true;
}

inline std::u16string Selected(nubraui::controls::UI_Dialog& window)
{
    tarvel::controls::DialogLibraryItemTree* tree = Tree(window);
    CLibraryItem* item = tree ? tree->GetSelectedLibraryItem() : nullptr;
    return item ? tree->GetCellTextForColumn(item, 0) : u"";
}

} // namespace swapdialogtest
