// The Commands menu in the whole main window, offscreen: Run Command...
// runs the script the file dialog answers, its trace line shows in Window >
// Output; the scripts of the Commands folder are listed and run from the
// menu; Manage Saved Commands... stays off; a script opened as a file, or
// dropped on the main window, shows in a tab and does not run.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include <fstream>

#include "JavaScript/Interp/JSInterp.h"
#include "TarvelPanels/ConsolePanel.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ConsolePanel;
using kestotest::AppWindowHarness;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class CommandsMenuWindowTest : public ::testing::Test {
protected:
    QWidget* ViewOf(pellowhost::PellowPanel* panel)
    {
        return h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    }
    AppWindowHarness h{"kesto_shell_commands_tests"};
};

TEST_F(CommandsMenuWindowTest, RunCommandRunsTheChosenScriptAndItsTraceShowsInOutput)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-run");
    const fs::path hello = folder / "hello.jsks";
    WriteText(hello, "ks.trace(\"sum \" + (1+1))\n");
    QAction* manage = h.MenuItem({"Commands", "Manage Saved Commands..."});
    ASSERT_TRUE(manage);
    EXPECT_FALSE(manage->isEnabled());
    QAction* run = h.MenuItem({"Commands", "Run Command..."});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->isEnabled());

    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {hello}));
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"sum 2\n");
    QWidget* view = ViewOf(panel);
    ASSERT_TRUE(view);
    QPlainTextEdit* text = nullptr;
    for (QPlainTextEdit* edit : view->findChildren<QPlainTextEdit*>())
        if (edit->isReadOnly())
            text = edit;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("sum 2\n"));
    view->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "commands-run-output.png").string()));

    // A failed script: one message, and the application goes on.
    const fs::path err = folder / "err.jsks";
    WriteText(err, "var a=1;\nvar b=2;\nvar c=;\n");
    kestotest::ScriptedAlertHandler alerts;
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {err}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"A JavaScript error occurred.\nAt line 3 of file \"err.jsks\":\nvar c=;\n", 0), 0u);
}

TEST_F(CommandsMenuWindowTest, SavedCommandsAreListedAndRunFromTheMenu)
{
    const fs::path commands =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str()) / "Commands";
    WriteText(commands / "Say Hello.jsks", "ks.trace('hello from a saved command')\n");
    WriteText(commands / "notes.txt", "not a command\n");
    h.app.RefreshCommandsMenu();
    h.Settle();
    EXPECT_EQ(h.app.GetSavedCommands(), (std::vector<std::u16string>{u"Say Hello"}));
    QAction* saved = h.MenuItem({"Commands", "Say Hello"});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isEnabled());
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    ASSERT_TRUE(h.Choose({"Commands", "Say Hello"}));
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"hello from a saved command\n");
    fs::remove(commands / "Say Hello.jsks");
    fs::remove(commands / "notes.txt");
}

TEST_F(CommandsMenuWindowTest, AnOpenedScriptShowsInATabAndDoesNotRun)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-open");
    const fs::path script = folder / "opened.jsks";
    WriteText(script, "ks.trace('must not run')\n");
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    ASSERT_TRUE(h.Open(script));
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"");
    ASSERT_TRUE(h.app.GetActiveDocument());
    EXPECT_TRUE(h.app.GetActiveDocument()->IsTextDocument());
}

TEST_F(CommandsMenuWindowTest, AScriptDroppedOnTheMainWindowOpensInATabAndDoesNotRun)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-drop");
    const fs::path script = folder / "dropped.jsks";
    WriteText(script, "ks.trace('must not run')\n");
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    QMimeData words;
    words.setText(QStringLiteral("words"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window, as the drag manager hands a drop to the
    // widget that took the drag.
    QObject* window = h.Window();
    window->event(&enter);
    EXPECT_FALSE(enter.isAccepted()) << "only files are taken";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(script.string())), QUrl(QStringLiteral("https://x/y.jsks"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    h.SettleUntil([&] { return h.app.GetActiveDocument() && h.app.GetActiveDocument()->IsTextDocument(); });
    ASSERT_TRUE(h.app.GetActiveDocument());
    EXPECT_TRUE(h.app.GetActiveDocument()->IsTextDocument());
    EXPECT_EQ(h.app.GetActiveDocument()->GetTitle(), u"dropped.jsks");
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"");
}

} // namespace
