#include "ui/tabs/StartPageTab.h"

#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "nubraui/ui/Theme.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestopro {

const std::string TabType_StartPageTab = "ks_StartPageTab";

StartPageTab::StartPageTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool flag)
    : KestoPlayerTab(tabType, std::move(name), hostView, flag)
{
    UI_Show(true);
}

StartPageTab::~StartPageTab() = default;

std::u16string StartPageTab::GetStartPagePath()
{
    const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_STARTPAGE_DIRECTORY=StartPage", false,
                                                                 SketchUtilities::kUserConfig);
    if (folder.IsEmpty())
        return {};
    return folder.Str() + LoadLocalizedText("$$$/private/IDS_STARTPAGE_FILENAME=StartPage.swf");
}

void StartPageTab::FinishCreate()
{
    KestoPlayerTab::FinishCreate();
    DoLoadStateData(revozodod::proplist::PropList());
    std::int32_t width = 0, height = 0;
    if (swfviewer::KestoPlayerInstance* instance = GetPlayerInstance();
        instance && instance->QXP_GetMovieBounds(width, height))
        UI_SetSize(static_cast<float>(width), static_cast<float>(height));
    UI_SizeChanged();
}

void StartPageTab::DoLoadStateData(const revozodod::proplist::PropList&)
{
    LoadSWF(GetStartPagePath());
    SetName(LoadLocalizedText("$$$/panels/startpage=Start Page"));
}

void StartPageTab::Reload()
{
    const std::u16string path = GetStartPagePath();
    if (GetView() && !path.empty() && SketchUtilities::FileExists(CString(path))) {
        GetView()->LoadFromDisk(path, true);
        UI_SizeChanged();
    }
}

void StartPageTab::SetName(const std::u16string& name)
{
    PellowPanel::SetName(name);
}

swfviewer::KestoPlayerInstance* StartPageTab::GetPlayerInstance() const
{
    return GetView() ? GetView()->GetPlayerInstance() : nullptr;
}

StartPageTab* StartPageTab::FindFirstOpen()
{
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    const pellowhost::PanelRef tab = manager ? manager->FindFirstTabOfType(pellowhost::kStartPageTab) : nullptr;
    return dynamic_cast<StartPageTab*>(tab.get());
}

bool StartPageTab::HasMovie() const
{
    std::int32_t width = 0, height = 0;
    swfviewer::KestoPlayerInstance* instance = GetPlayerInstance();
    return instance && instance->QXP_GetMovieBounds(width, height) && width > 0 && height > 0;
}

nubraui::ui::RectF StartPageTab::MovieFrame(const nubraui::ui::RectF& page) const
{
    std::int32_t width = 0, height = 0;
    if (swfviewer::KestoPlayerInstance* instance = GetPlayerInstance(); !instance || !instance->QXP_GetMovieBounds(width, height))
        width = height = 0;
    const double w = width, h = height;
    return {static_cast<float>(page.x + page.width / 2.0 - w / 2.0),
            static_cast<float>(page.y + page.height / 2.0 - h / 2.0), static_cast<float>(w), static_cast<float>(h)};
}

bool StartPageTab::GainKeyboardFocus(int reason)
{
    if (reason == 4 || reason == 5 || !GetView())
        return false;
    GetView()->UI_GainKeyboardFocus(reason);
    return GetView()->UI_HasKeyboardFocus();
}

bool StartPageTab::UI_TakesKeyboardFocus(int reason)
{
    // The movie takes the focus asked of the tab, unless it is refused.
    GainKeyboardFocus(reason);
    return false;
}

nubraui::drawbot::ColorRGBA StartPageTab::BackgroundColor()
{
    return nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
}

void StartPageTab::DestroyYourself()
{
    NotifyObliterating();
    if (pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance())
        manager->RemovePanelFromList(this);
}

std::int32_t StartPageTab::HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary)
{
    if (code == PellowFourCC("ddcl")) {
        DeactivateView();
        pellowhost::PellowWorkspaceUtil::CloseTab(pellowhost::PellowWorkspace::Get(), this);
        return kPellowNotHandled;
    }
    return KestoPlayerTab::HandleHostEvent(code, context, dictionary);
}

void StartPageTab::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    KestoPlayerTab::UI_Draw(drawbot);
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, BackgroundColor());
}

void StartPageTab::UI_SizeChanged()
{
    if (GetView())
        SetViewFrame(MovieFrame(UI_GetLocalRectF()));
}

bool StartPageTab::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::uint8_t modifiers)
{
    return GetView() && GetView()->UI_DoCursor(node, point, modifiers);
}

} // namespace kestopro
