// The ActionScript 3 debugger in the whole main window, offscreen, with the
// tests' debug player as the program's debug player (on a port of the
// test's own): a stop at a frame script's breakpoint marked in the Actions
// panel, the stop's call stack and variables in their panels (a member
// opened and edited), a step over, and the end of the session.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/TestMovieSteps.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "Debugger/panels/DebugConsole.h"
#include "Debugger/panels/StackFrame.h"
#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/tests/TestPlayerPort.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "TarvelPanels/ConsolePanel.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"

namespace fs = std::filesystem;

namespace {

using kestoauth::ActionscriptFrameTab;
using kestoauth::UI_TextEditor_Kesto;

// The sessions of every case of the process wait for the player there.
const vrextest::TestPlayerPort gPlayerPort;

// The program's folder for this process: the built one's entries, with the
// tests' debug player as the debug player beside it ("Players/Debug").
fs::path ProgramWithTheTestPlayer()
{
    const fs::path root = kestotest::ScratchFolder("debugger-program");
    const fs::path app = root / "app";
    fs::create_directories(app);
    for (const fs::directory_entry& entry : fs::directory_iterator(KESTO_PROGRAM_DIR))
        fs::create_symlink(entry.path(), app / entry.path().filename());
    fs::create_directories(root / "Players" / "Debug");
    fs::create_symlink(KESTO_DEBUG_PEER, root / "Players" / "Debug" / "Kesto Player Debugger.app");
    return app;
}

// Settles the window until `done` (twenty seconds at most: the player is a
// program that starts).
bool SettleUntil(kestotest::AppWindowHarness& h, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(10);
        h.Settle();
    }
    return true;
}

bool Marked(ActionscriptFrameTab* panel, int line, int marker)
{
    return panel && panel->GetEditor() && panel->GetEditor()->MarkerPresent(line - 1, marker);
}

} // namespace

// The run: Frame1Stop's frame script keeps a breakpoint on line 3;
// Debug > Debug Movie stops there: the Actions panel marks line 3, the
// Debug Console lists the frame and Variables shows "this", whose member is
// edited; Step Over moves to line 4, where the member has its new value; Debug > End restores the workspace and writes
// "Debug session terminated.".
TEST(DebuggerWindow, AFrameScriptsBreakpointStopsTheMovieInTheActionsPanel)
{
    ASSERT_GT(gPlayerPort.Port(), 0) << "no free port for the player";
    const fs::path app = ProgramWithTheTestPlayer();
    ASSERT_EQ(setenv("KESTO_APP_DIR", app.c_str(), 1), 0);
    const fs::path folder = kestotest::ScratchFolder("debugger-movie");
    for (const char* name : {"Frame1Stop.ksa", "Frame1Stop.scenario"})
        fs::copy_file(fs::path(KESTO_MEDIA_DIR) / "Debugger" / name, folder / name);

    kestotest::AppWindowHarness h("kesto_shell_debugger_tests");
    kestotest::OutputLines output;
    ASSERT_TRUE(h.Open(folder / "Frame1Stop.ksa"));
    ASSERT_TRUE(h.Choose({"Window", "Actions"}));
    ActionscriptFrameTab* actions = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(SettleUntil(h, [&] { return Marked(actions, 3, UI_TextEditor_Kesto::kBreakpointMarker); }))
        << "the stored breakpoint on line 3";
    const std::u16string workspace = pellowhost::PanelManager::Instance().GetCurrentPanelSet();

    ASSERT_TRUE(h.Choose({"Debug", "Debug Movie", "Debug"}));
    ASSERT_TRUE(SettleUntil(h, [&] {
        actions = ActionscriptFrameTab::FindOpenPanel();
        return Marked(actions, 3, UI_TextEditor_Kesto::kCurrentLineMarker);
    })) << "stopped on line 3";
    EXPECT_EQ(pellowhost::PanelManager::Instance().GetCurrentPanelSet(), u"Debug");
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "debugger-frame-script-stop.png").string()));

    kestoauth::DebugConsole* console = kestoauth::DebugConsole::FindFirst();
    ASSERT_TRUE(console && console->GetController() && console->GetController()->GetTree());
    kestoauth::DebugConsoleTree* stack = console->GetController()->GetTree();
    ASSERT_TRUE(SettleUntil(h, [&] { return stack->FrameCount() == 1; }));
    EXPECT_NE(CString(stack->FindFrame(0)->GetLabel()).ToUtf8().find("frame1"), std::string::npos)
        << CString(stack->FindFrame(0)->GetLabel()).ToUtf8();
    kestoauth::VariablesPanel* variables = kestoauth::VariablesPanel::FindFirst();
    ASSERT_TRUE(variables && variables->GetController() && variables->GetController()->GetModel());
    kestoauth::VariablesModel* model = variables->GetController()->GetModel();
    ASSERT_TRUE(SettleUntil(h, [&] { return !model->Items().empty(); }));
    EXPECT_EQ(model->Items().front()->name, u"this");

    // "this" opened as its disclosure does: its member from the player; the
    // member's value edited in place goes to the player.
    kestoauth::VariablesTree* tree = variables->GetController()->GetTree();
    ASSERT_TRUE(tree);
    auto* row = tree->RowOfItem(model->Items().front());
    ASSERT_TRUE(row);
    tree->OpenRow(row);
    tree->LayoutRows();
    tree->NotifyOfRowOpenChanged(row, true);
    auto member = [&](const char16_t* value) {
        const kestoauth::VariableItem* self = model->Items().empty() ? nullptr : model->Items().front();
        return self && self->children.size() == 1 && self->children[0]->name == u"count" &&
               self->children[0]->value == value;
    };
    ASSERT_TRUE(SettleUntil(h, [&] { return member(u"1"); })) << "the member of the player's \"this\"";
    auto* countRow = tree->RowOfItem(model->Items().front()->children[0]);
    ASSERT_TRUE(countRow);
    ASSERT_EQ(tree->GetHeaderRow()->GetColumnAt(1), tree->ValueColumn()) << "values in the second column";
    ASSERT_TRUE(tree->SetCellString(countRow, 1, u"7"));

    ASSERT_TRUE(h.Choose({"Debug", "Step Over"}));
    EXPECT_TRUE(SettleUntil(h, [&] { return Marked(actions, 4, UI_TextEditor_Kesto::kCurrentLineMarker); }))
        << "stepped to line 4";
    EXPECT_FALSE(Marked(actions, 3, UI_TextEditor_Kesto::kCurrentLineMarker));
    // The next stop's "this" opens again by itself, with the edited value.
    EXPECT_TRUE(SettleUntil(h, [&] { return member(u"7"); })) << "the player took the edit";

    ASSERT_TRUE(h.Choose({"Debug", "End"}));
    EXPECT_TRUE(SettleUntil(h, [] { return !CVrexDebugManager::Instance()->IsInUse(); }));
    EXPECT_EQ(pellowhost::PanelManager::Instance().GetCurrentPanelSet(), workspace);
    EXPECT_EQ(output.Count("Debug session terminated."), 1u);
    unsetenv("KESTO_APP_DIR");
}

// Frame1Layers' first frame has a script on each of its two layers, one
// frame function; the lower layer's script keeps a breakpoint on its line
// 2 (line 6 of the function). Debug Movie stops there: the Actions panel
// shows the lower layer's script with line 2 marked, and the Debug Console's
// row gives line 2; Step Over moves both to line 3.
TEST(DebuggerWindow, ABreakpointInALowerLayersFrameScriptStopsOnThatScriptsLine)
{
    ASSERT_GT(gPlayerPort.Port(), 0) << "no free port for the player";
    const fs::path app = ProgramWithTheTestPlayer();
    ASSERT_EQ(setenv("KESTO_APP_DIR", app.c_str(), 1), 0);
    const fs::path folder = kestotest::ScratchFolder("debugger-layers-movie");
    for (const char* name : {"Frame1Layers.ksa", "Frame1Layers.scenario"})
        fs::copy_file(fs::path(KESTO_MEDIA_DIR) / "Debugger" / name, folder / name);

    kestotest::AppWindowHarness h("kesto_shell_debugger_tests");
    ASSERT_TRUE(h.Open(folder / "Frame1Layers.ksa"));
    ASSERT_TRUE(h.Choose({"Window", "Actions"}));
    ActionscriptFrameTab* actions = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions);

    ASSERT_TRUE(h.Choose({"Debug", "Debug Movie", "Debug"}));
    kestoauth::DebugConsole* console = nullptr;
    auto rowLabel = [&]() -> std::string {
        console = console ? console : kestoauth::DebugConsole::FindFirst();
        kestoauth::DebugConsoleTree* stack =
            console && console->GetController() ? console->GetController()->GetTree() : nullptr;
        return stack && stack->FrameCount() == 1 ? CString(stack->FindFrame(0)->GetLabel()).ToUtf8() : std::string();
    };
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    ASSERT_TRUE(SettleUntil(h, [&] {
        actions = ActionscriptFrameTab::FindOpenPanel();
        return Marked(actions, 2, UI_TextEditor_Kesto::kCurrentLineMarker);
    })) << "stopped on line 2";
    // The lower layer's script is the one shown: its breakpoint is there.
    EXPECT_TRUE(Marked(actions, 2, UI_TextEditor_Kesto::kBreakpointMarker));
    EXPECT_TRUE(SettleUntil(h, [&] { return endsWith(rowLabel(), ":2]"); })) << rowLabel();

    ASSERT_TRUE(h.Choose({"Debug", "Step Over"}));
    EXPECT_TRUE(SettleUntil(h, [&] { return Marked(actions, 3, UI_TextEditor_Kesto::kCurrentLineMarker); }))
        << "stepped to line 3";
    EXPECT_FALSE(Marked(actions, 2, UI_TextEditor_Kesto::kCurrentLineMarker));
    EXPECT_TRUE(SettleUntil(h, [&] { return endsWith(rowLabel(), ":3]"); })) << rowLabel();

    ASSERT_TRUE(h.Choose({"Debug", "End"}));
    EXPECT_TRUE(SettleUntil(h, [] { return !CVrexDebugManager::Instance()->IsInUse(); }));
    unsetenv("KESTO_APP_DIR");
}

namespace {

// The items of Debug > Debug Movie that debug in the application (its
// first two), by their texts.
QStringList DebugInApplicationItems(kestotest::AppWindowHarness& h)
{
    QStringList texts;
    QMenu* debug = h.Menu(QStringLiteral("Debug"));
    if (!debug)
        return texts;
    Q_EMIT debug->aboutToShow();
    for (QAction* item : debug->actions())
        if (item->menu() && item->text() == QStringLiteral("Debug Movie")) {
            Q_EMIT item->menu()->aboutToShow();
            for (QAction* each : item->menu()->actions())
                if (!each->isSeparator() && texts.size() < 2)
                    texts.push_back(each->text());
        }
    return texts;
}

} // namespace

// Without a debug player (none beside the program) both Debug Movie items
// play the movie as Test Movie does, its trace in the Output panel, with
// no message box; the Output panel says once why nothing stops at a
// breakpoint and where the player is looked for.
TEST(DebuggerWindow, WithoutADebugPlayerDebugMoviePlaysAsTestMovieAndSaysSoOnce)
{
    ASSERT_EQ(setenv("KESTO_APP_DIR", KESTO_PROGRAM_DIR, 1), 0);
    const fs::path folder = kestotest::ScratchFolder("debugger-no-player");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    kestotest::OutputLines output;
    kestotest::AppWindowHarness h("kesto_shell_debugger_tests");
    ASSERT_TRUE(h.Open(folder / "Hello" / "Hello.xks"));
    const QStringList items = DebugInApplicationItems(h);
    ASSERT_EQ(items.size(), 2);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(items[run].toStdString());
        const size_t traced = output.Count("hello");
        h.Window()->activateWindow();
        QApplication::setActiveWindow(h.Window());
        h.Settle();
        ASSERT_TRUE(h.Choose({"Debug", "Debug Movie", items[run]}));
        EXPECT_TRUE(SettleUntil(h, [&] { return output.Count("hello") > traced; })) << "the movie plays and traces";
        EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse()) << "no session without a player";
        // The first run's Output panel shows the line beside the trace (the
        // export's clearing of the panel came before it).
        if (run == 0) {
            ASSERT_TRUE(kestoauth::ConsolePanel::GetInstance());
            EXPECT_NE(kestoauth::ConsolePanel::GetInstance()->GetOutput().find(u"Stopping at breakpoints"),
                      std::u16string::npos);
        }
    }
    EXPECT_TRUE(alerts.texts.empty()) << (alerts.texts.empty() ? "" : CString(alerts.texts[0].c_str()).ToUtf8());
    const std::vector<std::string> said = output.Containing("Stopping at breakpoints needs a debug player");
    ASSERT_EQ(said.size(), 1u) << "said once";
    EXPECT_NE(said[0].find("/Players/Debug/Kesto Player Debugger.app"), std::string::npos) << said[0];

    unsetenv("KESTO_APP_DIR");
}

// Without a debug player the movie of Debug > Debug Movie > Debug and of
// Ctrl+Shift+Enter plays on screen in the window Test Movie plays in: it
// opens (anew after the user closed it) and paints the drawing's stage.
TEST(DebuggerWindow, WithoutADebugPlayerDebugMoviePlaysInTheTestMovieWindow)
{
    ASSERT_EQ(setenv("KESTO_APP_DIR", KESTO_PROGRAM_DIR, 1), 0);
    kestotest::ScriptedAlertHandler alerts;
    kestotest::OutputLines output;
    kestotest::AppWindowHarness h("kesto_shell_debugger_tests");
    kestopro::BaseDocument* drawing = kestotest::NewTracingDrawing(h, {1, 0, 0, 1}, u"debugged");
    ASSERT_TRUE(drawing);
    const std::u16string title = drawing->GetTitle() + u".swf";
    const struct {
        const char* road;
        std::function<bool()> debug;
    } roads[] = {
        {"Debug > Debug Movie > Debug", [&] { return h.Choose({"Debug", "Debug Movie", "Debug"}); }},
        {"Ctrl+Shift+Enter",
         [&] {
             h.Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
             return true;
         }},
        {"Debug > Debug Movie > Debug again", [&] { return h.Choose({"Debug", "Debug Movie", "Debug"}); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const size_t traced = output.Count("debugged");
        kestotest::BackToMainWindow(h, drawing);
        ASSERT_TRUE(road.debug());
        ASSERT_TRUE(SettleUntil(h, [&] { return output.Count("debugged") > traced; })) << kestotest::Lines(output);
        EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse()) << "no session without a player";
        kestopro::swfviewer::TestMovieWindow* window = kestotest::MovieWindow(h, title);
        ASSERT_TRUE(window) << "the movie window";
        ASSERT_TRUE(window->GetWindow());
        EXPECT_TRUE(window->GetWindow()->isVisible());
        EXPECT_TRUE(kestotest::ShowsAtMiddle(h, window->GetWindow(), 0xFF0000)) << "the stage painted";
        h.Window()->grab().toImage().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / "debug-movie-without-player.png").string()));
        window->GetWindow()->grab().toImage().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / "debug-movie-without-player-window.png").string()));
        // The user closes it; the next road opens it again.
        window->GetWindow()->close();
        h.Settle();
    }
    EXPECT_TRUE(alerts.texts.empty()) << (alerts.texts.empty() ? "" : CString(alerts.texts[0].c_str()).ToUtf8());
    unsetenv("KESTO_APP_DIR");
}

// Without a debug player, Debug > Begin Remote Debug Session starts no
// session: one box says that no debug player is installed and where one is
// looked for (nothing was launched), and the command is there again after.
TEST(DebuggerWindow, WithoutADebugPlayerARemoteSessionSaysNoPlayerIsThereAndWhereItIsLookedFor)
{
    ASSERT_EQ(setenv("KESTO_APP_DIR", KESTO_PROGRAM_DIR, 1), 0);
    const fs::path folder = kestotest::ScratchFolder("debugger-remote-no-player");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    kestotest::AppWindowHarness h("kesto_shell_debugger_tests");
    ASSERT_TRUE(h.Open(folder / "Hello" / "Hello.xks"));
    ASSERT_TRUE(h.Choose({"Debug", "Begin Remote Debug Session"}));
    ASSERT_TRUE(SettleUntil(h, [&] { return !alerts.texts.empty(); }));
    ASSERT_EQ(alerts.texts.size(), 1u);
    const std::string text = CString(alerts.texts[0].c_str()).ToUtf8();
    EXPECT_EQ(text.rfind("No debug player is installed, so the debug session cannot start.", 0), 0u) << text;
    EXPECT_NE(text.find("looked for at "), std::string::npos) << text;
    EXPECT_NE(text.find("/Players/Debug/Kesto Player Debugger.app"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unable to launch"), std::string::npos) << text;
    EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
    EXPECT_TRUE(CVrexDebugManager::Instance()->EnableBeginRemoteDebugSession());
    unsetenv("KESTO_APP_DIR");
}
