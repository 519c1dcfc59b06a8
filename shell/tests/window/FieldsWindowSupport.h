// What the typed-value, focus and shortcut cases of the whole main window
// share: the document's undo steps and the panels shown.
#pragma once

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "SketchView/SketchView.h"
#include "ui/pellow/PanelManager.h"

namespace kestotest {

// The undo steps of the view's document.
inline size_t UndoSteps(CSketchView* view)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    view->GetDocument()->GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

// The panel of that kind when it is shown, else null.
template <class Panel> Panel* ShownPanel(pellowhost::ITabType id)
{
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    if (!panels.IsPanelShown(id))
        return nullptr;
    return dynamic_cast<Panel*>(panels.GetPanel(id).get());
}

} // namespace kestotest
