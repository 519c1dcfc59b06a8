#include "ui/pellow/tests/PanelHostTestSupport.h"

#include "revozodod/UTF.h"
#include "shell/Icons.h"
#include "ui/pellow/BaseEventHandler.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspacePaths.h"

namespace pellowhost::testing {
namespace {

TEST(WorkspacePathsTest, WorkspaceFoldersEndInWorkspaceAndExist)
{
    for (eConfigType type : {kConfigCommon, kConfigUser, kConfigInstalledLanguage}) {
        SCOPED_TRACE(type);
        const std::u16string path = GetWorkspacePath(type);
        ASSERT_GE(path.size(), 10u);
        EXPECT_EQ(path.substr(path.size() - 10), u"Workspace/");
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path)));
    }
}

TEST(WorkspacePathsTest, ImagesAreSizedInPointsByTheirScaleRatio)
{
    const struct {
        int width, height, numerator, denominator;
        float points[2];
    } cases[] = {{64, 32, 2, 1, {32, 16}}, {64, 32, 1, 1, {64, 32}}, {30, 30, 3, 2, {20, 20}}, {8, 8, 0, 0, {8, 8}}};
    for (const auto& c : cases) {
        const PellowImage image = GetPELLOWImage(nullptr, c.width, c.height, c.numerator, c.denominator);
        EXPECT_EQ(image.width, c.points[0]);
        EXPECT_EQ(image.height, c.points[1]);
    }
    // An icon file's size comes from its PNG header.
    auto icon = std::make_shared<kestopro::Icon>();
    icon->bytes = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                   0, 0, 0, 64, 0, 0, 0, 32, 8, 6, 0, 0, 0};
    const PellowImage fromFile = GetPELLOWImage(icon, 2, 1);
    EXPECT_EQ(fromFile.width, 32);
    EXPECT_EQ(fromFile.height, 16);
}

using WorkspaceTest = PanelHostTest;

TEST_F(WorkspaceTest, ScreenRectAndContainerFrame)
{
    const FloatRect screen = GetScreenRect(1);
    EXPECT_EQ(screen, (FloatRect{0, 0, 1400, 900}));
    EXPECT_EQ(GetScreenRect(7), screen);
    EXPECT_EQ(GetNumberOfScreens(), 1);
    // A window partly left of and above the screen is passed narrower, its
    // origin kept.
    workspace.reset();
    workspace = std::make_unique<PellowWorkspace>(nullptr);
    ASSERT_TRUE(workspace->InitializePellowContainers({-10, -5, 1000, 700}));
    PELLOWRect frame;
    ASSERT_EQ(PELLOWWidgetGetBounds(workspace->GetApplicationContainer(), &frame), kPellowOK);
    EXPECT_EQ(frame.x, -10);
    EXPECT_EQ(frame.width, 980);
    EXPECT_EQ(frame.y, -5);
    EXPECT_EQ(frame.height, 690);
    std::u16string name;
    PELLOWThemeGetString("string:application.name", &name);
    EXPECT_FALSE(name.empty());
    manager = &PanelManager::Instance();  // sets the theme texts
    std::u16string close;
    ASSERT_EQ(PELLOWThemeGetString("string:contextmenu.group.close", &close), kPellowOK);
    EXPECT_EQ(close, u"Close Tab Group");
}

struct Proxy : BaseEventHandler {
    int events = 0;
    std::int32_t HandleHostEvent(PELLOWFourCC, void*, PELLOWDictionaryRef) override
    {
        ++events;
        return kPellowNotHandled;
    }
};

TEST_F(WorkspaceTest, AProxyForgetsATargetBeingDeletedAndAnswersForDscm)
{
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
    PELLOWTabPaneCreate(dock, nullptr, 1, &pane);
    PELLOWTabGroupCreate(pane, 0, &group);
    auto proxy = std::make_unique<Proxy>();
    proxy->SetTargetControl(group);
    ASSERT_NE(proxy->GetTarget(), nullptr);
    std::int32_t answer = -1;
    PELLOWHostEventSend(group, PellowFourCC("dscm"), nullptr, &answer);
    EXPECT_EQ(answer, kPellowHandled);
    PELLOWWidgetDestroy(dock);
    EXPECT_EQ(proxy->events, 2) << "'dscm' and 'dlet'";
    EXPECT_EQ(proxy->GetTarget(), nullptr);
    proxy.reset();  // no removal from a target that is gone
    EXPECT_EQ(BaseEventHandler::HostEventHandler(PellowFourCC("wevc"), nullptr, nullptr, nullptr), kPellowNotHandled);
}

TEST_F(WorkspaceTest, PanelsMayNotTakeTheFocusWhileAModalWindowRuns)
{
    auto cnpd = [&] {
        return PellowWorkspace::HostEventHandler(PellowFourCC("cnpd"), nullptr, workspace.get(), nullptr);
    };
    EXPECT_EQ(cnpd(), kPellowNotHandled);
    bool modal = true;
    PellowWorkspace::SetModalQuery([&] { return modal; });
    EXPECT_EQ(cnpd(), kPellowHandled);
    modal = false;
    EXPECT_EQ(cnpd(), kPellowNotHandled);
    PellowWorkspace::SetModalQuery(nullptr);
    EXPECT_EQ(PellowWorkspace::HostEventHandler(PellowFourCC("cnpd"), nullptr, nullptr, nullptr), kPellowNotHandled);
}

TEST_F(WorkspaceTest, ScreenModesAndTouchesAndFocusMessages)
{
    PellowWorkspaceUtil::SetScreenMode(2);
    EXPECT_EQ(PellowWorkspaceUtil::GetScreenMode(), 2u);
    struct Listener : orrin::messaging::Listener<const PellowTabPanelFocusChangedMessage&> {
        std::vector<bool> seen;
        void ListenToMessage(const PellowTabPanelFocusChangedMessage& message) override { seen.push_back(message.gained); }
    } listener;
    listener.ListenTo(workspace->GetFocusBroadcaster());
    PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    const std::uint32_t before = workspace->GetTouchCounter();
    PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, false);
    EXPECT_EQ(PellowWorkspaceUtil::GetFocusedTabPanel(), panel.get());
    EXPECT_GT(workspace->GetTouchCounter(), before);
    EXPECT_EQ(panel->GetLastTouched(), workspace->GetTouchCounter());
    ASSERT_FALSE(listener.seen.empty());
    EXPECT_TRUE(listener.seen.back());
    // A click into another panel while the focused one keeps the focus
    // leaves the focus where it is.
    PanelRef other = manager->ShowPanel(275, PanelManager::kShow);
    panel->SetKeepsFocus(true);
    nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1, {5, 5}, 0);
    EXPECT_FALSE(other->UI_DoMouseEvent(other.get(), press));
    EXPECT_EQ(PellowWorkspaceUtil::GetFocusedTabPanel(), panel.get());
}

} // namespace
} // namespace pellowhost::testing
