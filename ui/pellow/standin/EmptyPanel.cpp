#include "ui/pellow/standin/EmptyPanel.h"

#include <filesystem>

namespace pellowhost {

namespace {

bool SavedPathExists(const revozodod::proplist::PropList& list, const char* key)
{
    std::string path;
    if (!list.GetValue(key, path) || path.empty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

} // namespace

PanelRef EmptyPanel::Make(ITabType tabType, std::u16string title)
{
    return std::make_shared<EmptyPanel>(tabType, std::move(title));
}

EmptyPanel::EmptyPanel(ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true), m_id(tabType)
{
}

bool EmptyPanel::IsSWFPathValid(const revozodod::proplist::PropList& list)
{
    return SavedPathExists(list, kMoviePathKey);
}

} // namespace pellowhost
