// The Output panel in the whole main window, offscreen: Window > Output
// shows it; lines of the trace host and of a movie's trace callback appear
// in it (and the last one in the status line); its flyout menu copies and
// clears; with "Show Console Panel" on, the developer console runs a
// command from its entry line and shows what it wrote.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QPlainTextEdit>

#include "Preferences/KSPreferences.h"
#include "TarvelPanels/ConsolePanel.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/sharedui/ConsoleView.h"
#include "revozodod/UTF.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "SWFExport/SwfTagCache.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ConsolePanel;
using kestotest::AppWindowHarness;
using revozodod::utility::UTF16to8;

class OutputPanelWindowTest : public ::testing::Test {
protected:
    QWidget* ViewOf(pellowhost::PellowPanel* panel)
    {
        return h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    }
    // The text widget that shows the panel's output.
    QPlainTextEdit* OutputWidget(QWidget* view)
    {
        for (QPlainTextEdit* edit : view->findChildren<QPlainTextEdit*>())
            if (edit->isReadOnly())
                return edit;
        return nullptr;
    }
    void Save(QWidget* view, const char* name)
    {
        view->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / name).string()));
    }

    AppWindowHarness h{"kesto_shell_actions_tests"};
};

TEST_F(OutputPanelWindowTest, WindowOutputShowsTheTraceLines)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    QAction* item = h.MenuItem({"Window", "Output"});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panels.IsPanelShown(ConsolePanel::kPanelID));
    panel->ClearOutput();

    kestoprocore::trace::TraceHost::Get().AppendLine(u"Hello from the trace host");
    // A movie's trace line during Test Movie comes the same way.
    kestoprocore::trace::TraceHost::Get().AppendLine(u"hello from the movie", true);
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"Hello from the trace host\nhello from the movie\n");
    EXPECT_EQ(h.window->GetStatusLine(), u"hello from the movie");
    QWidget* view = ViewOf(panel);
    ASSERT_TRUE(view);
    QPlainTextEdit* text = OutputWidget(view);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Hello from the trace host\nhello from the movie\n"));
    Save(view, "output-panel.png");

    // Closed and shown again: the text stays.
    panels.ShowPanel(ConsolePanel::kPanelID, pellowhost::PanelManager::kHide);
    h.Settle();
    kestoprocore::trace::TraceHost::Get().AppendLine(u"third");
    h.Settle();
    EXPECT_TRUE(panels.IsPanelShown(ConsolePanel::kPanelID)) << "a line opens the hidden panel";
    EXPECT_EQ(ConsolePanel::GetInstance(), panel);
    EXPECT_EQ(panel->GetOutput(), u"Hello from the trace host\nhello from the movie\nthird\n");
    panel->RunFlyoutCommand(ConsolePanel::kClearCommand);
    h.Settle();
    EXPECT_EQ(text->toPlainText(), QString());
}

TEST_F(OutputPanelWindowTest, TheConsoleViewRunsACommand)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"OutputPanel", u"Show Console Panel", 1);
    // The publish cache's commands are there once the cache is.
    ASSERT_TRUE(SwfTagCache::Get());
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->RunFlyoutCommand(ConsolePanel::kConsoleViewCommand);
    h.Settle();
    EXPECT_EQ(panel->GetVisibleView(), nubraui::sharedui::ConsoleView::kConsoleView);
    const auto& entry = panel->GetConsoleView()->GetEntryLine();
    entry->UI_UserEditedText(u"swfTagCache.fontCache.list");
    entry->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    h.Settle();
    const std::u16string output = panel->GetOutput();
    EXPECT_NE(output.find(u"> swfTagCache.fontCache.list\n"), std::u16string::npos) << UTF16to8(output);
    EXPECT_EQ(output.find(u"No console command"), std::u16string::npos) << UTF16to8(output);
    Save(ViewOf(panel), "output-panel-console.png");
    kestoprocore::KSPreferences::WriteProfileInt(u"OutputPanel", u"Show Console Panel", 0);
}

} // namespace
