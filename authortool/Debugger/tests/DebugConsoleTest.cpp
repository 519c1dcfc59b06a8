// The Debug Console panel built from its layout: the stack list filled from
// the service's call stack with the top frame selected, and the toolbar
// following the debugger's controls.
#include <gtest/gtest.h>

#include <string>

#include "Debugger/panels/DebugConsole.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/tests/PanelLayout.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "AppResources/ResourceManager.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using kestoauth::DebugConsole;

std::string Enabled(const DebugConsole& panel)
{
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += panel.GetController()->Button(i) && panel.GetController()->Button(i)->IsEnabled() ? '1' : '0';
    return text;
}

TEST(DebugConsole, TheStackFillsTheListAndTheToolbarFollowsTheControls)
{
    vrextest::DebuggerStandIns standIns;
    vrextest::Output output;
    DebugConsole panel(DebugConsole::kPanelID, u"Debug Console");
    ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("debugconsole")));
    ASSERT_NE(panel.GetController(), nullptr);
    kestoauth::DebugConsoleTree* tree = panel.GetController()->GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Enabled(panel), "00000") << "no session";
    EXPECT_FALSE(tree->IsEnabled());
    EXPECT_EQ(panel.ActiveStackIndex(), -1);

    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoteDebugAS3Movie();
    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"1\" si=\"1\" sv=\"1\" so=\"1\"/>"));
    standIns.host.RunAll();
    EXPECT_EQ(Enabled(panel), "11111");
    manager->PostNotification(kNotifyControlState, std::string("<st tm=\"1\" sv=\"1\"/>"));
    standIns.host.RunAll();
    EXPECT_EQ(Enabled(panel), "01100") << "continue, stop, step over, step in, step out";

    // Three frames in files that are not there: three rows, the top one
    // selected, its source not found.
    panel.UpdateTopFrame(u"<s><fm l=\"one\" f=\"1\" p=\"/no/One.as\" n=\"4\"/><fm l=\"two\" f=\"1\" p=\"/no/Two.as\"/>"
                         u"<fm l=\"three\" f=\"1\" p=\"/no/Three.as\"/></s>");
    EXPECT_EQ(tree->FrameCount(), 3u);
    EXPECT_EQ(tree->GetTopLevelRows().size(), 3u);
    EXPECT_EQ(panel.ActiveStackIndex(), 0);
    EXPECT_EQ(vrextest::U8(tree->FindFrame(2)->GetLabel()), "three");
    EXPECT_EQ(output.Text(), "Cannot display source code at this location.\n");

    panel.UpdateTopFrame(u"not xml");
    EXPECT_EQ(tree->FrameCount(), 0u) << "cleared first";
    panel.UpdateTopFrame(u"<fm l=\"again\"/>");
    panel.Shutdown();
    EXPECT_EQ(tree->FrameCount(), 0u);
    EXPECT_EQ(Enabled(panel), "00000");
    EXPECT_EQ(panel.ActiveStackIndex(), -1);
}

// The toolbar's End leaves the panel alone while the click runs (ending
// restores the workspace, which may destroy the panel): the session ends
// from the main thread's queue.
TEST(DebugConsole, EndOnTheToolbarEndsTheSessionOnceTheClickIsOver)
{
    vrextest::DebuggerStandIns standIns;
    vrextest::Output output;
    DebugConsole panel(DebugConsole::kPanelID, u"Debug Console");
    ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("debugconsole")));
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->SetVREXInUse(true, nullptr);
    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"1\"/>"));
    standIns.host.RunAll();
    ASSERT_EQ(Enabled(panel), "11000");
    panel.GetController()->Button(1)->UI_UserChangedValue(1);
    EXPECT_TRUE(manager->IsInUse()) << "not while the click runs";
    EXPECT_EQ(output.Text(), "");
    standIns.host.RunAll();
    EXPECT_FALSE(manager->IsInUse());
    EXPECT_EQ(output.Text(), "Debug session terminated.\n");
}

int g_beeps = 0;

// The list is titled; choosing a frame while the movie runs only beeps,
// while it is stopped it asks for that frame's variables.
TEST(DebugConsole, AFrameChosenWhileTheMovieRunsOnlyBeeps)
{
    vrextest::DebuggerStandIns standIns;
    vrextest::Output output;
    DebugConsole panel(DebugConsole::kPanelID, u"Debug Console");
    ASSERT_TRUE(panel.BuildControls(vrextest::PanelLayout("debugconsole")));
    kestoauth::DebugConsoleTree* tree = panel.GetController()->GetTree();
    ASSERT_NE(tree->GetHeaderRow(), nullptr);
    EXPECT_EQ(vrextest::U8(tree->GetHeaderRow()->GetColumnTitle(tree->GetHeaderRow()->GetColumnAt(0))), "Call Stack");
    EXPECT_TRUE(tree->GetHeaderRow()->IsShown()) << "the title row shows above the frames";

    g_beeps = 0;
    nubraui::ui::SetBeepFunction([] { ++g_beeps; });
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoteDebugAS3Movie();
    panel.UpdateTopFrame(u"<s><fm l=\"one\" f=\"1\"/><fm l=\"two\" f=\"1\"/></s>");
    standIns.calls.clear();
    tree->SelectRow(tree->GetTopLevelRows()[1].get(), true, true);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_TRUE(standIns.calls.empty());

    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"1\"/>"));
    standIns.host.RunAll();
    tree->SelectRow(tree->GetTopLevelRows()[0].get(), true, true);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(standIns.calls, std::vector<std::string>{"vars(0)"});
    nubraui::ui::SetBeepFunction(nullptr);
}

} // namespace
