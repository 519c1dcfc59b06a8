/*
 * Checks the workspace and what hangs on it: its folders and images, its frame on the screen,
 * focus and modal state, theme changes, reopening, and the top-level window's key routing. The
 * fixture tests use the workspace and manager that PanelHostTest sets up; some of them destroy
 * that workspace and build another, because start values such as the frame and the theme
 * preferences are taken over during initialisation. The plain tests need no workspace. Much of the
 * state is process-wide (modal query, theme values, command router, key commands, window
 * activator), so a test that sets one of these puts it back before it ends.
 */
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include "revozodod/UTF.h"
#include "AppResources/Icons.h"
#include "ui/pellow/BaseEventHandler.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspacePaths.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/ui/Theme.h"
#include "orrin/Commands.h"
#include "orrin/KeyCommands.h"
#include "ui/pellow/PellowTopLevelWindow.h"

namespace pellowhost::testing {
namespace {

TEST(WorkspacePathsTest, WorkspaceFoldersEndInWorkspaceAndExist)
{
    for (eConfigType type : {kConfigCommon, kConfigUser, kConfigInstalledLanguage}) {
        SCOPED_TRACE(type);
        const std::u16string path = GetWorkspacePath(type);
        // "Workspace/" has ten characters. A shorter path would make the subtraction below wrap
        // round and substr throw, so the length is asserted first.
        ASSERT_GE(path.size(), 10u);
        EXPECT_EQ(path.substr(path.size() - 10), u"Workspace/");
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path)));
    }
}

TEST(WorkspacePathsTest, ImagesAreSizedInPointsByTheirScaleRatio)
{
    // Points are pixels times denominator over numerator: 64 by 32 at 2 to 1 gives 32 by 16, and
    // 30 at 3 to 2 gives 20. The ratio 0 to 0 counts as no scaling, so 8 stays 8.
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
    // No width or height is passed here, just the ratio 2 to 1, yet the result equals that of the
    // first case above.
    const PellowImage fromFile = GetPELLOWImage(icon, 2, 1);
    EXPECT_EQ(fromFile.width, 32);
    EXPECT_EQ(fromFile.height, 16);
}

using WorkspaceTest = PanelHostTest;

TEST_F(WorkspaceTest, ScreenRectAndContainerFrame)
{
    const FloatRect screen = GetScreenRect(1);
    EXPECT_EQ(screen, (FloatRect{0, 0, 1400, 900}));
    // A screen number beyond the last one is answered with the rectangle of the one screen there
    // is, not with an empty one.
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
    // Twice the overhang comes off each dimension: 10 points to the left make 1000 into 980, and 5
    // above make 700 into 690.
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

// Counts the events and declines each of them, so a "handled" answer that a test sees comes from
// the base class.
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
    // Starts at a value that is neither answer, so the handled result must have been written by
    // the event.
    std::int32_t answer = -1;
    PELLOWHostEventSend(group, PellowFourCC("dscm"), nullptr, &answer);
    EXPECT_EQ(answer, kPellowHandled);
    // The group lives inside the pane and the dock, so destroying the dock destroys it too. That
    // sends the target its 'dlet', on which the proxy drops its pointer.
    PELLOWWidgetDestroy(dock);
    EXPECT_EQ(proxy->events, 2) << "'dscm' and 'dlet'";
    EXPECT_EQ(proxy->GetTarget(), nullptr);
    proxy.reset();  // no removal from a target that is gone
    // The last argument is the handler object; without one the event is declined instead of being
    // passed on.
    EXPECT_EQ(BaseEventHandler::HostEventHandler(PellowFourCC("wevc"), nullptr, nullptr, nullptr), kPellowNotHandled);
}

TEST_F(WorkspaceTest, PanelsMayNotTakeTheFocusWhileAModalWindowRuns)
{
    // Sends the question whether a panel may take the focus. Handled means that it is refused, not
    // handled means that the framework goes ahead.
    auto cnpd = [&] {
        return PellowWorkspace::HostEventHandler(PellowFourCC("cnpd"), nullptr, workspace.get(), nullptr);
    };
    EXPECT_EQ(cnpd(), kPellowNotHandled);
    bool modal = true;
    // The query is asked anew for each event and reads the local by reference, so changing the
    // flag is enough. It must be cleared before that local goes out of scope.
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
    // Keeps the messages in order, so the last entry tells whether the latest focus change was a
    // gain.
    struct Listener : orrin::messaging::Listener<const PellowTabPanelFocusChangedMessage&> {
        std::vector<bool> seen;
        void ListenToMessage(const PellowTabPanelFocusChangedMessage& message) override { seen.push_back(message.gained); }
    } listener;
    listener.ListenTo(workspace->GetFocusBroadcaster());
    PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    // Taken after the panel is shown, so the rise checked below is due to the focus change alone.
    const std::uint32_t before = workspace->GetTouchCounter();
    PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, false);
    EXPECT_EQ(PellowWorkspaceUtil::GetFocusedTabPanel(), panel.get());
    EXPECT_GT(workspace->GetTouchCounter(), before);
    // Focusing stamps the panel with the workspace's current count, which lets panels be ordered
    // by how recently they were used.
    EXPECT_EQ(panel->GetLastTouched(), workspace->GetTouchCounter());
    // back() on an empty vector is undefined, so the test stops here if no message came.
    ASSERT_FALSE(listener.seen.empty());
    EXPECT_TRUE(listener.seen.back());
    // A click into another panel while the focused one keeps the focus
    // leaves the focus where it is.
    PanelRef other = manager->ShowPanel(275, PanelManager::kShow);
    panel->SetKeepsFocus(true);
    nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1, {5, 5}, 0);
    // False leaves the press unclaimed; what matters is that the click did not move the focus away
    // from the panel that keeps it.
    EXPECT_FALSE(other->UI_DoMouseEvent(other.get(), press));
    EXPECT_EQ(PellowWorkspaceUtil::GetFocusedTabPanel(), panel.get());
}

} // namespace
} // namespace pellowhost::testing

namespace pellowhost::testing {
namespace {

TEST_F(WorkspaceTest, ThemePreferencesReachTheFrameworkAndTheToolkit)
{
    struct Case {
        bool autoclose;
        float brightness;
        bool shading;
        float expectBrightness;
    } cases[] = {{true, 0.86f, false, 0.86f}, {false, 0.2f, true, 0.2f}, {true, 7.0f, true, 0.268f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ThemeAutocloseFlyout", c.autoclose);
        kestoprocore::KSPreferences::WriteProfileFloat(u"Application", u"ThemeBrightness", c.brightness);
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ThemeShadingEnabled", c.shading);
        // The preferences are read while a workspace initialises, so they are written first and a
        // new workspace is made for each case.
        workspace.reset();
        workspace = std::make_unique<PellowWorkspace>(nullptr);
        ASSERT_TRUE(workspace->Initialize({0, 0, 1400, 900}));
        bool persistent = !c.autoclose;
        ASSERT_EQ(PELLOWThemeGetBoolean("bool:use.persistent.drawer", &persistent), kPellowOK);
        // The framework's setting is the reverse of the preference: a flyout that closes by itself
        // is a drawer that does not persist.
        EXPECT_EQ(persistent, !c.autoclose);
        float framework = 0;
        PELLOWThemeGetUIBrightness(&framework);
        EXPECT_FLOAT_EQ(framework, c.expectBrightness);
        EXPECT_FLOAT_EQ(static_cast<float>(nubraui::ui::GetThemeBrightness()), c.expectBrightness);
        EXPECT_EQ(nubraui::ui::GetThemeShadingEnabled(), c.shading);
    }
    // The toolkit's theme values outlive the workspace, so later tests would otherwise run with
    // those of the last case.
    nubraui::ui::SetThemeBrightness(0.86);
    nubraui::ui::SetThemeShadingEnabled(true);
}

TEST_F(WorkspaceTest, AThemeChangeRenewsTheApplicationIconAndLaysOut)
{
    workspace.reset();
    workspace = std::make_unique<PellowWorkspace>(nullptr);
    ASSERT_TRUE(workspace->Initialize({0, 0, 1400, 900}));
    manager = &PanelManager::Instance();
    // The container hands out a pointer to its image. The address is kept to be compared after the
    // theme change, when a renewed icon has to be a different object.
    const void* first = nullptr;
    ASSERT_EQ(PELLOWApplicationContainerGetIcon(workspace->GetApplicationContainer(), &first), kPellowOK);
    ASSERT_NE(first, nullptr) << "the container is made with the application icon";
    EXPECT_EQ(static_cast<const PellowImage*>(first)->width, 26);
    EXPECT_EQ(static_cast<const PellowImage*>(first)->height, 24);
    std::int32_t layouts = 0;
    PELLOWWorkspaceGetLayoutCount(&layouts);
    int others = 0;
    // Added functions run in addition to the workspace's own work: the same announcement renews
    // the icon, lays out and raises this counter by one.
    workspace->AddThemeChangedFunction(std::make_shared<std::function<void()>>([&others] { ++others; }));
    nubraui::ui::AnnounceThemeChange();
    const void* renewed = nullptr;
    PELLOWApplicationContainerGetIcon(workspace->GetApplicationContainer(), &renewed);
    EXPECT_NE(renewed, first);
    std::int32_t after = 0;
    PELLOWWorkspaceGetLayoutCount(&after);
    EXPECT_GT(after, layouts);
    EXPECT_EQ(others, 1);
    // The workspace's end takes its function from the toolkit.
    workspace.reset();
    // Had the toolkit kept the workspace's function, this call would reach a destroyed object. The
    // counter staying at 1 shows that nothing was called.
    nubraui::ui::AnnounceThemeChange();
    EXPECT_EQ(others, 1);
    // The workspace is gone, so the fixture's manager pointer is emptied as well before TearDown
    // runs.
    manager = nullptr;
}

TEST_F(WorkspaceTest, AReopenRequestOpensTheContainerAndBringsItsWindowBackFromTheIcons)
{
    const PELLOWWidgetRef container = workspace->GetApplicationContainer();
    for (bool miniaturized : {false, true}) {
        SCOPED_TRACE(miniaturized);
        PELLOWWidgetChangeIsClosed(container, true);
        PELLOWWidgetChangeIsMiniaturized(container, miniaturized);
        // One request undoes both states. The container is closed in either round, and in the
        // second round also miniaturised.
        workspace->DoHandleReopenEvent();
        // The results start as true, so a query that wrote nothing would fail the check.
        bool closed = true;
        PELLOWWidgetGetIsClosed(container, &closed);
        EXPECT_FALSE(closed);
        bool still = true;
        PELLOWWidgetGetIsMiniaturized(container, &still);
        EXPECT_FALSE(still);
    }
    // A floating pane is its own window: its icon state is its own.
    PELLOWWidgetRef dock = nullptr;
    PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
    PELLOWWidgetChangeIsMiniaturized(dock, true);
    bool main = true;
    PELLOWWidgetGetIsMiniaturized(container, &main);
    EXPECT_FALSE(main);
    // Showing a floating dock is what brings it back from the icons; the container was not
    // miniaturised at any point of this part.
    PELLOWWidgetShow(dock);
    bool floating = true;
    PELLOWWidgetGetIsMiniaturized(dock, &floating);
    EXPECT_FALSE(floating);
}

// A panel that is a command handler as well. PanelGainedFocus is given it as a panel and still has
// to find the handler side.
struct CommandsPanel : EmptyPanel, orrin::uisupport::CommandHandlerBase {
    CommandsPanel() : EmptyPanel(299, u"Commands") {}
};

TEST_F(WorkspaceTest, APanelWithCommandsBecomesTheCurrentCommandHandlerWithTheFocus)
{
    auto panel = std::make_shared<CommandsPanel>();
    auto plain = std::make_shared<EmptyPanel>(298, u"Plain");
    workspace->PanelGainedFocus(panel.get());
    EXPECT_EQ(orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler(), panel.get());
    workspace->PanelGainedFocus(plain.get());
    EXPECT_EQ(orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler(), panel.get()) << "no commands: unchanged";
    // Losing the focus does not clear the handler, so commands still reach the panel that was used
    // last.
    workspace->PanelLostFocus(panel.get());
    EXPECT_EQ(orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler(), panel.get());
}

// One key event with two independent expectations: whether the window routes it ahead of the
// focused control, and which shortcut texts it stands for.
struct RouteKeyCase {
    const char* what;
    nubraui::ui::KeyboardEvent key;
    bool routed;
    std::vector<std::u16string> shortcuts;
};

TEST(PellowTopLevelWindowTest, EnterAndReturnWithControlOrOptionGoToTheKeyCommands)
{
    using nubraui::ui::KeyboardEvent;
    namespace ui = nubraui::ui;
    // Keypad Enter is routed on its own, while Return needs Control or Option. In the texts
    // kModControl reads "Meta" and kModCommand reads "Ctrl", so the "Ctrl+Return" row is the
    // Command key and is not routed. A release is not routed although it still has a text, and the
    // last row is routed without having one.
    const RouteKeyCase cases[] = {
        {"keypad Enter", KeyboardEvent(KeyboardEvent::kPress, 13, ui::kKeyPadEnter, false), true, {u"Enter"}},
        {"Return", KeyboardEvent(KeyboardEvent::kPress, 13, ui::kKeyReturn, false), false, {u"Return"}},
        {"Meta+Return", KeyboardEvent(KeyboardEvent::kPress, 13, ui::kKeyReturn, false, false, ui::kModControl), true,
         {u"Meta+Return"}},
        {"Alt+Return", KeyboardEvent(KeyboardEvent::kPress, 13, ui::kKeyReturn, false, false, ui::kModOption), true,
         {u"Alt+Return"}},
        {"Ctrl+Return", KeyboardEvent(KeyboardEvent::kPress, 13, ui::kKeyReturn, false, false, ui::kModCommand), false,
         {u"Ctrl+Return"}},
        {"Enter released", KeyboardEvent(KeyboardEvent::kRelease, 13, ui::kKeyPadEnter, false), false, {u"Enter"}},
        {"a letter", KeyboardEvent(KeyboardEvent::kPress, u'a', ui::kKeyA, true, false, ui::kModOption), false, {}},
        {"Ctrl+C as a control character", KeyboardEvent(KeyboardEvent::kPress, 3, ui::kKeyC, false), true, {}},
    };
    for (const RouteKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PellowTopLevelWindow::ShouldRouteKey(c.key), c.routed);
        EXPECT_EQ(PellowTopLevelWindow::ShortcutTextsFor(c.key), c.shortcuts);
    }
}

TEST(PellowTopLevelWindowTest, ARoutedKeyRunsItsEnabledCommandBeforeTheFocusedControl)
{
    using nubraui::ui::KeyboardEvent;
    orrin::uisupport::CommandRegistry registry;
    registry.LoadFromXml(R"(<CommandRegistry><Group name="Control"><Command name="Play" id="32798" shortcut="Enter"/></Group></CommandRegistry>)");
    // Shortcuts are looked up in the key command manager, so the registry has to be loaded before
    // its default set is taken from it.
    orrin::uisupport::KeyCommandManager::Get().UseDefaultSet(registry);
    int played = 0;
    bool enabled = true;
    orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler> handler;
    // The first function runs the command and the second reports its state. Both read locals by
    // reference, so the test can switch the command off between two key presses.
    handler.RegisterCommandFunctions(
        32798,
        [&](std::int32_t) {
            ++played;
            return true;
        },
        [&](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = enabled;
            return true;
        });
    orrin::uisupport::CommandRouter::Get().SetApplicationHandler(&handler);
    // Built with true, the window has the node id "MainWindow"; built with false, as in the next
    // test, its id is empty.
    PellowTopLevelWindow window(nullptr, true);
    EXPECT_EQ(window.GetNodeID(), "MainWindow");
    const KeyboardEvent enter(KeyboardEvent::kPress, 13, nubraui::ui::kKeyPadEnter, false);
    // No focused view is passed, so the key can reach the command just by way of the window, which
    // takes part as a keyboard filter.
    EXPECT_TRUE(nubraui::ui::UI_SubView::UI_OfferToKeyboardFilters(nullptr, enter));
    EXPECT_EQ(played, 1);
    enabled = false;
    // A disabled command does not use up the key: the offer answers false, which leaves the event
    // to the control that has the focus.
    EXPECT_FALSE(nubraui::ui::UI_SubView::UI_OfferToKeyboardFilters(nullptr, enter)) << "a disabled command";
    EXPECT_EQ(played, 1);
    // The router holds the address of a local handler and the manager still has this test's
    // shortcut, so both are emptied for the tests that follow.
    orrin::uisupport::CommandRouter::Get().Reset();
    orrin::uisupport::KeyCommandManager::Get().UseDefaultSet(orrin::uisupport::CommandRegistry());
}

TEST(PellowTopLevelWindowTest, ActivatingGivesTheWindowTheDesktopFocus)
{
    std::vector<bool> activations;
    PellowTopLevelWindow::SetActivator([&](bool on) { activations.push_back(on); });
    PellowTopLevelWindow window(nullptr, false);
    EXPECT_TRUE(window.GetNodeID().empty());
    // The window is not active yet, and deactivating it does not call the activator. The list at
    // the end therefore holds the single entry from Activate(true).
    window.Activate(false);
    window.Activate(true);
    EXPECT_TRUE(window.IsActive());
    // The activator captures the local list by reference, so it is removed before the list goes.
    PellowTopLevelWindow::SetActivator(nullptr);
    EXPECT_EQ(activations, std::vector<bool>{true});
}

} // namespace
} // namespace pellowhost::testing
