/*
 * Checks single panels: their titles, sizes, answers to host events, closing and flyout menu. Most
 * tests set up the factory, have the manager show a panel, and read the result back from its
 * PELLOW widgets. User actions go in through the PELLOWUser calls, so the panel's own handlers
 * run. A PanelRef shares ownership, so a test that expects a panel to die must drop its own
 * reference first.
 */
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include "ui/pellow/PellowWorkspaceUtil.h"

namespace pellowhost::testing {
namespace {

using PanelTest = PanelHostTest;

TEST_F(PanelTest, AnEmptyNameGivesTheFactoryTitle)
{
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    ASSERT_EQ(PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock), kPellowOK);
    ASSERT_EQ(PELLOWTabPaneCreate(dock, nullptr, 1, &pane), kPellowOK);
    ASSERT_EQ(PELLOWTabGroupCreate(pane, 0, &group), kPellowOK);
    // An empty name takes the title that belongs to the id, while a given name such as "Mine" is
    // kept.
    const struct {
        ITabType id;
        const char16_t* name;
        const char16_t* title;
    } cases[] = {{266, u"", u"Timeline"}, {383, u"", u"Output"}, {274, u"Mine", u"Mine"}};
    for (const auto& c : cases) {
        PELLOWWidgetRef palette = PellowPanel::CreatePellowPalette(c.id, c.name, 0, group, {1, 1}, {50, 50}, {50, 50},
                                                                   {100, 100});
        ASSERT_NE(palette, nullptr);
        std::u16string label;
        PELLOWWidgetGetLabel(palette, 0, &label);
        EXPECT_EQ(label, c.title);
        bool menu = false;
        PELLOWPaletteGetHasMenu(palette, &menu);
        EXPECT_TRUE(menu) << "the flyout button is on";
    }
}

TEST_F(PanelTest, SizesFollowStretchinessAndZeroKeepsAComponent)
{
    for (bool stretchy : {true, false}) {
        SCOPED_TRACE(stretchy);
        // The hook must be in place before ShowPanel, which builds the panel.
        factory->make[274] = [stretchy](TestPanel& panel) { panel.stretchy = stretchy; };
        PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
        ASSERT_NE(panel, nullptr);
        const PELLOWSize minimum = panel->GetMinSize();
        const PELLOWSize maximum = panel->GetMaxSize();
        if (stretchy) {
            // A stretchy panel may grow to 10000, while a fixed one has its maximum equal to its
            // minimum.
            EXPECT_EQ(maximum.width, 10000);
            panel->SetCurrentSize(0, 300);
            int width = 0, height = 0;
            ASSERT_TRUE(panel->GetCurrentSize(width, height));
            EXPECT_EQ(width, 208) << "a zero width keeps the palette's";
            EXPECT_EQ(height, 300);
        } else {
            EXPECT_EQ(maximum.width, minimum.width);
            EXPECT_EQ(maximum.height, minimum.height);
        }
        // Destroys the panel so that the second pass builds a new one with stretchy off and does
        // not get this one back.
        panel->DestroyYourself();
    }
}

TEST_F(PanelTest, FocusRequestsAreAnsweredUnlessThePanelIsBeingDestroyed)
{
    PanelRef live = manager->ShowPanel(274, PanelManager::kShow);
    PanelRef dying = manager->ShowPanel(275, PanelManager::kShow);
    ASSERT_TRUE(live && dying);
    // The local reference keeps the object alive, so it can still be sent an event.
    dying->DestroyYourself();
    for (const auto& [panel, expected] : {std::pair{live, true}, std::pair{dying, false}}) {
        PELLOWDictionaryRef dictionary = nullptr;
        PELLOWDictionaryCreate(&dictionary);
        panel->HandleHostEvent(PellowFourCC("plsf"), nullptr, dictionary);
        bool result = false;
        // What counts is whether the answer was put into the dictionary at all; its value is not
        // compared.
        EXPECT_EQ(PELLOWDictionaryGetBool(dictionary, PellowFourCC("rslt"), &result) == kPellowOK, expected);
        PELLOWDictionaryDestroy(dictionary);
    }
    EXPECT_EQ(PellowWorkspaceUtil::GetFocusedTabPanel(), live.get());
}

TEST_F(PanelTest, AHandlerThatDestroysItsPanelLeavesTheProxySound)
{
    factory->make[274] = [](TestPanel& panel) { panel.obliterate = true; };
    std::weak_ptr<PellowPanel> weak;
    PELLOWWidgetRef palette = nullptr;
    {
        // The block drops the test's own reference, leaving only the weak one and the raw palette
        // handle.
        PanelRef panel = manager->ShowPanel(274, PanelManager::kShow);
        ASSERT_NE(panel, nullptr);
        weak = panel;
        palette = panel->GetHostWidget();
    }
    // The user closes the tab: the panel closes for good inside its own
    // handler, and the manager held the last reference.
    std::int32_t answer = 0;
    ASSERT_EQ(PELLOWUserClosePalette(palette, &answer), kPellowOK);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager->GetPanel(274), nullptr);
    EXPECT_FALSE(PELLOWIsPalette(palette));
}

TEST_F(PanelTest, FlyoutMenuHasTheDefaultItemsAtTheTopRightAndRunsThem)
{
    PanelRef panel = manager->ShowPanel(266, PanelManager::kShow);
    ASSERT_NE(panel, nullptr);
    FlyoutMenu shown;
    nubraui::ui::RectF at;
    // The runner returns this as the command the user picked, so showing the menu also carries out
    // Close.
    unsigned answer = kFlyoutClose;
    PellowPanel::SetFlyoutMenuRunner([&](PellowPanel&, const FlyoutMenu& menu, const nubraui::ui::RectF& where) {
        shown = menu;
        at = where;
        return answer;
    });
    ASSERT_EQ(PELLOWUserShowFlyout(panel->GetHostWidget()), kPellowOK);
    ASSERT_EQ(shown.items.size(), 4u);
    EXPECT_EQ(shown.items[0].text, u"Help");
    EXPECT_EQ(shown.items[0].command, 1u);
    EXPECT_EQ(shown.items[1].command, 0u);
    EXPECT_EQ(shown.items[2].text, u"Close");
    EXPECT_EQ(shown.items[3].text, u"Close Group");
    EXPECT_EQ(shown.items[3].command, 3u);
    // The menu is anchored 15 in from the right edge and 15 above the top: a panel 200 wide gives
    // x 185 and y -15.
    EXPECT_EQ(at.x, panel->UI_GetLocalRectF().width - 15);
    EXPECT_EQ(at.y, -15);
    EXPECT_FALSE(manager->IsPanelShown(panel)) << "Close hid it";
    manager->ShowPanel(266, PanelManager::kShow);
    EXPECT_TRUE(manager->IsPanelShown(panel));
}

} // namespace
} // namespace pellowhost::testing
