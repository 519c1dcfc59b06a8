#include "TarvelDialogs/AS3SettingsTreeControllers.h"

#include <map>

#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"
#include "shell/Icons.h"

namespace tarvel::dialogs {

nubraui::drawbot::BufferImageP GetTreeIcon(const std::string& name)
{
    if (name.empty())
        return nullptr;
    static std::map<std::string, nubraui::drawbot::BufferImageP> decoded;
    auto found = decoded.find(name);
    if (found != decoded.end())
        return found->second;
    nubraui::drawbot::BufferImageP image;
    try {
        kestopro::IconOptions options(kestopro::kIconSm, kestopro::kIconNormal);
        options.SetState(kestopro::kIconNormal);
        auto icon = kestopro::IconProvider::Get().GetIcon(name, options);
        nubraui::drawbot::DrawSupplier* supplier = nubraui::drawbot::GetDrawSupplier();
        if (icon && supplier && !icon->bytes.empty())
            image = supplier->DecodeImage(icon->bytes.data(), icon->bytes.size());
    } catch (...) {
        // No icon: the row is shown without one.
        image = nullptr;
    }
    // Only what could be read is kept, so an icon found later still shows.
    if (image)
        decoded[name] = image;
    return image;
}

nubraui::drawbot::BufferImageP SourcePathTreeController::GetPngForTreeItem(controls::ItemTreeNode*, unsigned)
{
    return m_iconName.IsEmpty() ? nullptr : GetTreeIcon(m_iconName.ToUtf8());
}

nubraui::drawbot::BufferImageP LibPathTreeController::GetPngForTreeItem(controls::ItemTreeNode* item, unsigned)
{
    auto* row = dynamic_cast<model::LibPathItem*>(item);
    return row ? GetTreeIcon(model::GetImageName(row->mType)) : nullptr;
}

} // namespace tarvel::dialogs
