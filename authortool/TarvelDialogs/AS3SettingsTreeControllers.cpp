/*
 * Finds row icons for two settings trees: one controller answers from a name stored on itself, the
 * other from the type held in the row, and both return null for no icon.
 */
#include "TarvelDialogs/AS3SettingsTreeControllers.h"

#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"
#include "Dialogs/ItemTree.h"

namespace tarvel::dialogs {

nubraui::drawbot::BufferImageP SourcePathTreeController::GetPngForTreeItem(controls::ItemTreeNode*, unsigned)
{
    return m_iconName.IsEmpty() ? nullptr : controls::GetTreeIcon(m_iconName.ToUtf8());
}

nubraui::drawbot::BufferImageP LibPathTreeController::GetPngForTreeItem(controls::ItemTreeNode* item, unsigned)
{
    auto* row = dynamic_cast<model::LibPathItem*>(item);
    return row ? controls::GetTreeIcon(model::GetImageName(row->mType)) : nullptr;
}

} // namespace tarvel::dialogs
