// Driving the Publish Settings dialog in a scripted modal run: its controls
// by id, the shown page's controls (the pages share ids) and the rows of
// its format tree.
#pragma once

#include <string>

#include "Dialogs/ItemTree.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "nubraui/controls/Dialog.h"

namespace publishtest {

template <class T>
T* Find(nubraui::controls::UI_Dialog& dialog, const char* name)
{
    return dynamic_cast<T*>(nubraui::controls::FindViewByID(dialog, name));
}

// The shown view of that id.
template <class T>
T* FindShown(nubraui::controls::UI_View& root, const std::string& id)
{
    if (root.GetNodeID() == id && root.IsVisibleInTree())
        if (auto* found = dynamic_cast<T*>(&root))
            return found;
    for (const nubraui::controls::UI_ViewP& child : root.GetChildren())
        if (T* found = FindShown<T>(*child, id))
            return found;
    return nullptr;
}

// Clicks the format tree's row of that label: its page is shown.
inline void Click(tarvel::controls::ItemTree& tree, const char* label)
{
    for (tarvel::controls::ItemTreeNode* row : tree.GetOpenedItems())
        if (CString(row->GetLabel(0)).ToUtf8() == label) {
            itemtreetest::ClickItem(tree, row);
            return;
        }
}

} // namespace publishtest
