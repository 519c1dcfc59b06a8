/*
 * Finds, loads and measures the start page movie for whoever displays it. The path is worked out
 * anew for each load, so FinishCreate and Reload both pick up a file that has appeared since.
 * HasMovie and MovieFrame ask the view's player for the movie's bounds, so they give useful
 * answers only after a load.
 */
#include "ui/swfviewer/StartPage.h"

#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "nubraui/ui/Theme.h"

namespace kestopro {

StartPageTab::StartPageTab() : m_view(std::make_unique<swfviewer::PlayerView>(true)) {}

StartPageTab::~StartPageTab() = default;

std::u16string StartPageTab::GetStartPagePath()
{
    const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_STARTPAGE_DIRECTORY=StartPage", false,
                                                                 SketchUtilities::kUserConfig);
    if (folder.IsEmpty())
        return {};
    // The two parts are joined as they stand, with no separator added between them.
    return folder.Str() + LoadLocalizedText("$$$/private/IDS_STARTPAGE_FILENAME=StartPage.swf");
}

void StartPageTab::FinishCreate()
{
    const std::u16string path = GetStartPagePath();
    if (!path.empty() && SketchUtilities::FileExists(CString(path)))
        m_view->LoadFromDisk(path, true);
    SetName(LoadLocalizedText("$$$/panels/startpage=Start Page"));
}

void StartPageTab::Reload()
{
    const std::u16string path = GetStartPagePath();
    if (m_view && !path.empty() && SketchUtilities::FileExists(CString(path)))
        m_view->LoadFromDisk(path, true);
}

swfviewer::KestoPlayerInstance* StartPageTab::GetPlayerInstance() const
{
    return m_view ? m_view->GetPlayerInstance() : nullptr;
}

bool StartPageTab::HasMovie() const
{
    std::int32_t width = 0, height = 0;
    swfviewer::KestoPlayerInstance* instance = GetPlayerInstance();
    // A player that reports bounds of zero width or height counts as having no movie.
    return instance && instance->QXP_GetMovieBounds(width, height) && width > 0 && height > 0;
}

nubraui::ui::RectF StartPageTab::MovieFrame(const nubraui::ui::RectF& page) const
{
    std::int32_t width = 0, height = 0;
    // Both sizes are set back to zero when the bounds call fails, whatever it left in them.
    if (swfviewer::KestoPlayerInstance* instance = GetPlayerInstance(); !instance || !instance->QXP_GetMovieBounds(width, height))
        width = height = 0;
    const double w = width, h = height;
    // In a page of 1000 by 600 at the origin, a 400 by 300 movie gets x = 500 - 200 = 300 and y =
    // 300 - 150 = 150. A movie 1200 wide gets x = -100.
    return {static_cast<float>(page.x + page.width / 2.0 - w / 2.0),
            static_cast<float>(page.y + page.height / 2.0 - h / 2.0), static_cast<float>(w), static_cast<float>(h)};
}

bool StartPageTab::GainKeyboardFocus(int reason)
{
    if (reason == 4 || reason == 5 || !m_view)
        return false;
    // The view may decline the request, so the answer is read back from it.
    m_view->UI_GainKeyboardFocus(reason);
    return m_view->UI_HasKeyboardFocus();
}

nubraui::drawbot::ColorRGBA StartPageTab::BackgroundColor()
{
    return nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
}

} // namespace kestopro
