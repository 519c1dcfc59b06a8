// The whole main window, offscreen: closing and quitting with drawing, text,
// script and movie tabs open lets go of every view that goes and asks for
// unsaved work first; the standard keys reach their commands.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"
#include "StageCommands/ViewCommandHandler.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "AppDocuments/KsDocument.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/LiveStageConsole.h"
#include "Preferences/KSPreferences.h"
#include "revozodod/Console.h"
#include "revozodod/UTF.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanel.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "ui/tabs/front/TestMovieWindows.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/OutputLines.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// A movie of one empty frame on a 550 by 400 stage.
fs::path MakeMovie(const fs::path& path)
{
    const unsigned char bytes[] = {'F', 'W', 'S', 10, 25, 0, 0, 0, 0x78, 0x00, 0x05, 0x5f, 0x00,
                                   0x00, 0x0f, 0xa0, 0x00, 0x00, 24, 1, 0, 0x40, 0, 0, 0};
    return kestotest::MakeFile(path, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::vector<std::u16string> OpenTitles(kestopro::App& app)
{
    std::vector<std::u16string> titles;
    for (const auto& document : app.GetDocuments())
        titles.push_back(static_cast<kestopro::BaseDocument*>(document.get())->GetTitle());
    return titles;
}

// Quits as File > Quit does; true when the event loop ended.
bool Quit(AppWindowHarness& h)
{
    bool ended = true;
    h.app.QuitApp();
    // A refusal leaves the loop running: the posted call below ends it then.
    h.app.PostToEventLoop([&] {
        h.app.PostToEventLoop([&] {
            ended = false;
            h.front.ExitEventLoop();
        });
    });
    h.app.RunEventLoop();
    return ended;
}

TEST(ApplicationWindow, ClosingAndQuittingWithTextTabsLetGoOfTheViewsThatWent)
{
    const fs::path folder = kestotest::ScratchFolder("window-close-order");
    const fs::path drawing = kestotest::MakeDrawingDocument(folder / "A" / "A.xks");
    const fs::path text = kestotest::MakeFile(folder / "b.txt", "hello\n");
    kestotest::ScriptedAlertHandler alerts;
    {
        // A drawing, then a text document; the drawing is closed, then the
        // text, then the application quits.
        AppWindowHarness h("kesto_shell_window_tests");
        kestopro::BaseDocument* a = h.Open(drawing);
        ASSERT_TRUE(a);
        ASSERT_TRUE(h.Open(text));
        a->BringDocumentToFocus();
        h.Settle();
        ASSERT_EQ(h.app.GetActiveDocument(), a);
        ASSERT_TRUE(h.Choose({"File", "Close"}));
        EXPECT_EQ(OpenTitles(h.app), (std::vector<std::u16string>{u"b.txt"}));
        EXPECT_EQ(ViewCommandHandler::GetInstance()->GetStageNode(), nullptr);
        ASSERT_TRUE(h.Choose({"File", "Close"}));
        EXPECT_TRUE(OpenTitles(h.app).empty());
        EXPECT_EQ(ViewCommandHandler::GetInstance()->GetActiveView(), nullptr);
        EXPECT_TRUE(Quit(h));
    }
    {
        // The same two quit at once: the text goes first, the drawing comes
        // to the front while the Properties panel asks the commands.
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Open(drawing));
        ASSERT_TRUE(h.Open(text));
        EXPECT_TRUE(Quit(h));
        EXPECT_TRUE(OpenTitles(h.app).empty());
    }
    EXPECT_TRUE(alerts.texts.empty());
}

namespace {

// A dialog presenter that only stands in for the one a test had before.
struct StandInPresenter : nubraui::controls::UI_Dialog::Presenter {
    void RunModal(nubraui::controls::UI_Dialog&) override {}
    void Closed(nubraui::controls::UI_Dialog&) override {}
};

// The presenter in place now, left as it is.
nubraui::controls::UI_Dialog::Presenter* CurrentPresenter()
{
    using nubraui::controls::UI_Dialog;
    UI_Dialog::Presenter* current = UI_Dialog::SetPresenter(nullptr);
    UI_Dialog::SetPresenter(current);
    return current;
}

} // namespace

// The window shows layout dialogs in its own presenter while it is up and
// puts back the one it found when it closes, once: a later test that answers
// dialogs itself does not end up in a modal loop nobody answers.
TEST(ApplicationWindow, ClosingPutsBackTheDialogPresenterItReplacedOnce)
{
    using nubraui::controls::UI_Dialog;
    StandInPresenter before;
    StandInPresenter later;
    UI_Dialog::Presenter* const saved = UI_Dialog::SetPresenter(&before);
    {
        AppWindowHarness h("kesto_shell_window_tests");
        EXPECT_NE(CurrentPresenter(), &before);
        EXPECT_NE(CurrentPresenter(), nullptr);
        // The application ends first, as the harness ends it.
        h.app.CloseAllOpenDocuments(false);
        h.app.TerminateApplication();
        h.window->Close();
        EXPECT_EQ(CurrentPresenter(), &before);
        // Closed again (the harness and the destructor both close it), the
        // window leaves alone what was set since.
        UI_Dialog::SetPresenter(&later);
        h.Close();
        EXPECT_EQ(CurrentPresenter(), &later);
    }
    UI_Dialog::SetPresenter(nullptr);
    {
        // With none before, none after.
        AppWindowHarness h("kesto_shell_window_tests");
        EXPECT_NE(CurrentPresenter(), nullptr);
        h.Close();
        EXPECT_EQ(CurrentPresenter(), nullptr);
    }
    UI_Dialog::SetPresenter(saved);
}

TEST(ApplicationWindow, TheLiveStageConsoleActsOnTheActiveDrawingsOwnLiveStage)
{
    const fs::path folder = kestotest::ScratchFolder("window-live-stage");
    const fs::path drawing = kestotest::MakeDrawingDocument(folder / "A" / "A.xks");
    kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
    auto run = [](const char* line) {
        revozodod::oUTF16StringStream out;
        EXPECT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(revozodod::utility::UTF8to16(line), out));
        return revozodod::utility::UTF16to8(out.str());
    };
    AppWindowHarness h("kesto_shell_window_tests");
    EXPECT_TRUE(CStagePlayer::IdleTaskQueue()) << "an abort's reload waits for idle time";
    EXPECT_EQ(run("zuzorarod.status").find("In active document"), std::string::npos) << "no document";
    auto* document = dynamic_cast<kestopro::KsDocument*>(h.Open(drawing));
    ASSERT_TRUE(document);
    h.Settle();
    auto* stage = dynamic_cast<SketchDocStagePlayerManager*>(document->GetSketchDoc()->StagePlayerManagerGiven());
    ASSERT_TRUE(stage) << "the document owns its live stage";
    EXPECT_NE(run("zuzorarod.status").find("In active document, ZuzorArod is:  ON"), std::string::npos);
    run("zuzorarod.disable now");
    EXPECT_FALSE(stage->Enabled());
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"EnableZuzorArod", false))
        << "now: the document alone";
    run("zuzorarod.enable");
    EXPECT_TRUE(stage->Enabled()) << "every open document";
    h.Close();
    EXPECT_FALSE(CStagePlayer::IdleTaskQueue());
}

TEST(ApplicationWindow, QuitAsksForUnsavedWorkFirstWithMovieAndScriptTabsOpen)
{
    const fs::path folder = kestotest::ScratchFolder("window-quit-unsaved");
    const fs::path drawing = kestotest::MakeDrawingDocument(folder / "A" / "A.xks");
    const fs::path movie = MakeMovie(folder / "m.swf");
    const fs::path script = kestotest::MakeFile(folder / "a.as", "trace(1);\n");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    auto* a = dynamic_cast<kestopro::KsDocument*>(h.Open(drawing));
    ASSERT_TRUE(a);
    kestotest::AddOvalLayer(*a->GetSketchDoc(), 400);
    h.Settle();
    ASSERT_TRUE(a->DoIsDirty());
    ASSERT_TRUE(h.Open(movie));
    ASSERT_TRUE(h.Open(script));
    ASSERT_EQ(OpenTitles(h.app).size(), 3u);

    // Cancel at the question keeps the drawing, unsaved, and the loop goes on.
    alerts.answers = {alertstyle::kAnswerCancel};
    EXPECT_FALSE(Quit(h));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"A.xks"), std::u16string::npos);
    EXPECT_EQ(OpenTitles(h.app), (std::vector<std::u16string>{u"A.xks"}));
    EXPECT_TRUE(a->DoIsDirty());

    // Close All with the same answer, then quitting without saving.
    alerts.answers = {alertstyle::kAnswerCancel};
    ASSERT_TRUE(h.Choose({"File", "Close All"}));
    EXPECT_EQ(OpenTitles(h.app), (std::vector<std::u16string>{u"A.xks"}));
    alerts.answers = {alertstyle::kAnswerNo};
    EXPECT_TRUE(Quit(h));
    EXPECT_TRUE(OpenTitles(h.app).empty());
    EXPECT_EQ(alerts.texts.size(), 3u);
}

} // namespace

namespace {

// The kinds of the objects of the view's current keyframes, bottom first.
std::string StageObjects(CSketchView* view)
{
    std::string kinds;
    CPicPage* page = view->PageObj();
    for (CPicObj* o = page ? page->GetFirstChild() : nullptr; o; o = o->GetNext()) {
        auto* layer = static_cast<CPicLayer*>(o);
        CPicFrame* frame = layer->FindFrame(view->ActiveFrame());
        for (CPicObj* c = frame ? frame->GetFirstChild() : nullptr; c; c = c->GetNext())
            kinds += c->IsPicSymbol()  ? (c->GetCPicSymbolPtr()->GetBehavior() == 2 ? "clip " : "instance ")
                     : c->IsPicOval()  ? "oval "
                     : c->IsFloater()  ? "drawing "
                     : c->IsPicShape() ? "group "
                                       : "object ";
        if (frame && frame->shape.nEdges > 0)
            kinds += "lines ";
    }
    return kinds;
}

TEST(ApplicationWindow, TheStandardKeysReachTheirCommands)
{
    const fs::path folder = kestotest::ScratchFolder("window-keys");
    const fs::path drawing = kestotest::MakeDrawingDocument(folder / "A" / "A.xks");
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Clip");
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(drawing));
    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    CSketchView* view = h.ActiveStage()->GetSketchView();
    h.ClickStage(SPOINT{1200, 1200});
    ASSERT_EQ(StageObjects(view), "oval ");

    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    auto keyframes = [&] {
        int n = 0;
        for (int f = 0; f < layer->GetNumFrames(); f += std::max(1, layer->FindFrame(f)->GetDuration()))
            ++n;
        return n;
    };
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
        const char* shortcut;
        const char* undo;     // the Edit menu's first item afterwards; null: not checked
        const char* objects;  // what the stage starts with afterwards
        int frames;           // the layer's frames and keyframes afterwards
        int keys;
    };
    const Row rows[] = {
        {Qt::Key_G, Qt::ControlModifier, "Modify.Group", "Ctrl+G", "Undo Group", "group ", 1, 1},
        {Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, "Modify.Ungroup", "Ctrl+Shift+G", "Undo Ungroup", "oval ",
         1, 1},
        {Qt::Key_F8, Qt::NoModifier, "Modify.ConvertToSymbol", "F8", "Undo Convert to Symbol", "clip ", 1, 1},
        {Qt::Key_D, Qt::ControlModifier, "Edit.Duplicate", "Ctrl+D", "Undo Duplicate", "clip clip ", 1, 1},
        {Qt::Key_B, Qt::ControlModifier, "Modify.BreakApart", "Ctrl+B", "Undo Break Apart", "clip oval ", 1, 1},
        {Qt::Key_F5, Qt::NoModifier, "Timeline.InsertFrame", "F5", "Undo Insert Frame", "clip oval ", 2, 1},
        {Qt::Key_F6, Qt::NoModifier, "Timeline.InsertKeyframe", "F6", "Undo Insert Keyframe", "clip oval ", 2, 2},
        {Qt::Key_F7, Qt::NoModifier, "Timeline.InsertBlankKeyframe", "F7", "Undo Insert Blank Keyframe", "", 3, 3},
    };
    // Every enabled menu item's shortcut, by command: one item each.
    std::map<int, QKeySequence> shortcuts;
    std::set<QKeySequence> taken;
    for (QAction* action : h.Window()->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        EXPECT_TRUE(taken.insert(action->shortcut()).second) << action->shortcut().toString().toStdString();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const std::int32_t id = h.app.CommandID(row.command);
        ASSERT_NE(id, 0);
        bool shown = false;
        for (QAction* action : h.Window()->findChildren<QAction*>())
            shown = shown || (action->shortcut() == QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_TRUE(shown);
        h.Key(row.key, row.modifiers);
        if (row.undo) {
            EXPECT_EQ(h.UndoText().toStdString(), row.undo);
        }
        EXPECT_EQ(StageObjects(view), row.objects);
        EXPECT_EQ(layer->GetNumFrames(), row.frames);
        EXPECT_EQ(keyframes(), row.keys);
    }
}

} // namespace

namespace {

TEST(ApplicationWindow, NothingEnabledDoesNothing)
{
    AppWindowHarness h("kesto_shell_window_tests");
    // Every panel of the Window menu has a class of its own and opens from
    // it.
    for (const char* shown : {"Timeline", "Tools", "Properties", "Library", "Actions", "Output", "Compiler Errors",
                              "Components", "Motion Presets", "Scene", "Color", "Swatches", "Align", "Info",
                              "Transform", "History"}) {
        QAction* item = h.MenuItem({"Window", shown});
        ASSERT_TRUE(item) << shown;
        EXPECT_TRUE(item->isEnabled()) << shown;
    }
    // The Commands menu runs scripts; with none saved there is nothing to manage.
    QMenu* commands = h.Menu("Commands");
    ASSERT_TRUE(commands);
    QAction* manage = h.MenuItem({"Commands", "Manage Saved Commands..."});
    ASSERT_TRUE(manage);
    EXPECT_FALSE(manage->isEnabled());
    QAction* runCommand = h.MenuItem({"Commands", "Run Command..."});
    ASSERT_TRUE(runCommand);
    EXPECT_TRUE(runCommand->isEnabled());

    // The Color Picker's OK gives its colour to the fill: red picked.
    // (The dialog is driven as a script, off screen.)
    theColorManager.SetFillFocus();
    auto* presenter = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([](nubraui::controls::UI_Dialog& dialog) {
        if (auto* picker = dynamic_cast<kestopro::ColorPickerDialog_Kesto*>(&dialog))
            picker->SetColor(nubraui::drawbot::ColorRGBA{1, 0, 0, 1});
        dialog.RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Window", "Color Picker..."}));
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    nubraui::controls::UI_Dialog::SetPresenter(presenter);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    EXPECT_FALSE(theColorManager.GetFillColor(&fill));
    EXPECT_EQ(fill.GetShapeFill()->color.all & 0xFFFFFFu, 0xFF0000u) << std::hex << fill.GetShapeFill()->color.all;
}

} // namespace

namespace {

// A symbol file cut in half or missing: File > Publish says which symbol
// and what the reader found, in an alert, and writes no movie.
TEST(ApplicationWindow, PublishingWithADamagedSymbolAlertsAndWritesNothing)
{
    const fs::path folder = kestotest::ScratchFolder("window-publish-damaged");
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    struct Case {
        const char* name;
        bool cut;  // else missing
        const char* reason;
    };
    for (const Case& c : {Case{"cut", true, "LIBRARY/Ball.xml line "},
                          Case{"missing", false, "LIBRARY/Ball.xml: The file is not in the document."}}) {
        SCOPED_TRACE(c.name);
        const fs::path saved = folder / c.name / (std::string(c.name) + ".xks");
        {
            AppWindowHarness h("kesto_shell_window_tests");
            ASSERT_TRUE(h.NewDrawing());
            h.Draw(Qt::Key_O, SPOINT{2000, 2000}, SPOINT{4000, 4000});
            ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
            h.Key(Qt::Key_F8);
            auto dialogs = nubraui::dialogs::SetFileDialogBackend(
                [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                    nubraui::dialogs::FileDialogResult result;
                    result.chosen = true;
                    result.paths = {kestotest::U16(saved.parent_path().parent_path() / saved.filename())};
                    return result;
                });
            ASSERT_TRUE(h.Choose({"File", "Save As..."}));
            nubraui::dialogs::SetFileDialogBackend(dialogs);
        }
        const fs::path symbol = saved.parent_path() / "LIBRARY" / "Ball.xml";
        ASSERT_TRUE(fs::exists(symbol));
        if (c.cut) {
            std::string whole;
            {
                std::ifstream in(symbol, std::ios::binary);
                whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            std::ofstream(symbol, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
        } else {
            fs::remove(symbol);
        }

        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Open(saved));
        alerts.texts.clear();
        ASSERT_TRUE(h.Choose({"File", "Publish"}));
        ASSERT_EQ(alerts.texts.size(), 1u);
        const std::string text = CString(alerts.texts[0].c_str()).ToUtf8();
        EXPECT_NE(text.find("not published"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Ball\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        for (const auto& entry : fs::directory_iterator(saved.parent_path().parent_path()))
            EXPECT_EQ(entry.path().extension(), "") << entry.path();
        EXPECT_EQ(h.window->GetStatusLine().find(u"Published"), std::u16string::npos);
    }
}

} // namespace

namespace {

// The documents the Window menu lists.
std::vector<std::string> WindowMenuDocuments(AppWindowHarness& h)
{
    std::vector<std::string> titles;
    auto window = h.app.GetMenu(u"WindowMenu");
    const std::int32_t first = h.app.GetFirstWindowListCommandID();
    for (int i = 0; window && i < window->GetItemCount(); ++i) {
        const auto& item = window->GetItem(i);
        if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand && item.commandID >= first &&
            item.commandID < first + kestopro::kWindowListSize)
            titles.push_back(CString(item.text.c_str()).ToUtf8());
    }
    return titles;
}

// A movie opened as a file plays in a window of its own, listed in the
// Window menu while it is open; closing the window closes the movie and
// takes it off the menu.
TEST(ApplicationWindow, AClosedMovieWindowLeavesTheWindowMenu)
{
    const fs::path folder = kestotest::ScratchFolder("window-movie-closed");
    const fs::path drawing = kestotest::MakeDrawingDocument(folder / "A" / "A.xks");
    const fs::path movie = MakeMovie(folder / "m.swf");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(drawing));
    ASSERT_TRUE(h.Open(movie));
    auto* movies = h.window->GetMovieWindows();
    ASSERT_TRUE(movies);
    ASSERT_EQ(movies->GetWindows().size(), 1u);
    std::vector<std::string> listed = WindowMenuDocuments(h);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(listed[1].find("m.swf"), std::string::npos) << listed[1];
    QWidget* shown = movies->GetWindows().front()->GetWindow();
    ASSERT_TRUE(shown->isVisible());
    shown->close();
    h.Settle();
    h.Settle();
    EXPECT_EQ(OpenTitles(h.app), (std::vector<std::u16string>{u"A.xks"}));
    listed = WindowMenuDocuments(h);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("A.xks"), std::string::npos) << listed[0];
    EXPECT_TRUE(movies->GetWindows().empty());

    // The same for a movie Control > Test Movie published and opened.
    h.app.SetActiveDocument(static_cast<kestopro::BaseDocument*>(h.app.GetDocuments().front().get()));
    h.Settle();
    ASSERT_TRUE(h.Choose({"Control", "Test Movie", "Test"}));
    h.Settle();
    ASSERT_EQ(movies->GetWindows().size(), 1u);
    listed = WindowMenuDocuments(h);
    ASSERT_EQ(listed.size(), 2u);
    movies->GetWindows().front()->GetWindow()->close();
    h.Settle();
    h.Settle();
    listed = WindowMenuDocuments(h);
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_TRUE(movies->GetWindows().empty());
}

// The application's shortcuts work from each of its windows: the main
// window, a floating panel (Compiler Errors) and a movie's window, which
// has no menu of its own.
TEST(ApplicationWindow, ApplicationShortcutsWorkFromEveryWindowOfTheApplication)
{
    const fs::path folder = kestotest::ScratchFolder("window-shortcuts-everywhere");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    const fs::path movie = MakeMovie(folder / "m.swf");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* drawing = h.Open(folder / "Hello" / "Hello.xks");
    ASSERT_TRUE(drawing);
    // The Compiler Errors panel, floated as a user pulls it off the window.
    ASSERT_TRUE(h.Choose({"Window", "Compiler Errors"}));
    kestoauth::ErrorsPanelController* errors = kestoauth::ErrorsPanelController::Get();
    ASSERT_TRUE(errors && errors->GetPanel());
    QWidget* errorsView = h.window->GetPanels()->GetPresenter().ViewOf(errors->GetPanel()->GetHostWidget());
    QDockWidget* errorsDock = nullptr;
    for (QWidget* up = errorsView; up && !errorsDock; up = up->parentWidget())
        errorsDock = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(errorsDock);
    errorsDock->setFloating(true);
    errorsDock->show();
    h.Settle();
    auto inMain = [&]() -> QWidget* {
        h.Window()->activateWindow();
        QApplication::setActiveWindow(h.Window());
        h.app.SetActiveDocument(drawing);
        h.Settle();
        h.ActiveStage()->GetScrollView()->viewport()->setFocus();
        return h.ActiveStage()->GetScrollView()->viewport();
    };
    auto inErrors = [&]() -> QWidget* {
        inMain();
        errorsDock->activateWindow();
        QApplication::setActiveWindow(errorsDock);
        h.Settle();
        // A click into the panel's list.
        QWidget* list = errorsView->childAt(errorsView->width() / 2, errorsView->height() / 2);
        QTest::mouseClick(list ? list : errorsView, Qt::LeftButton, Qt::NoModifier,
                          (list ? list : errorsView)->rect().center());
        h.Settle();
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == errorsDock
                   ? QApplication::focusWidget()
                   : errorsView;
    };
    auto inMovie = [&]() -> QWidget* {
        inMain();
        if (!h.Open(movie) || h.window->GetMovieWindows()->GetWindows().empty())
            return nullptr;
        QWidget* window = h.window->GetMovieWindows()->GetWindows().back()->GetWindow();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        h.Settle();
        QWidget* view = window->findChild<QWidget*>(QStringLiteral("PlayerTabMovie"));
        if (view)
            view->setFocus();
        return view;
    };
    auto swfs = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().extension() == ".swf" && entry.path().filename() != "m.swf" ? 1 : 0;
        return n;
    };
    auto previousDialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / "Again" / "Again.xks")};
            return result;
        });
    struct Row {
        const char* what;
        std::function<QWidget*()> focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<bool()> done;
    };
    const Row rows[] = {
        {"Save from the floating Compiler Errors panel", inErrors, Qt::Key_S, Qt::ControlModifier,
         [&] { drawing->SetDirty(true); }, [&] { return !drawing->DoIsDirty(); }},
        {"Save As", inMain, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, [] {},
         [&] { return fs::exists(folder / "Again" / "Again.xks") && drawing->GetTitle() == u"Again.xks"; }},
        {"Publish", inMain, Qt::Key_F12, Qt::ShiftModifier, [] {}, [&] { return swfs() > 0; }},
        {"Quit from a movie's window", inMovie, Qt::Key_Q, Qt::ControlModifier, [] {},
         [&] { return !h.app.HasOpenDocument(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* target = row.focus();
        ASSERT_TRUE(target);
        row.before();
        h.Settle();
        ASSERT_FALSE(row.done());
        QTest::keyClick(target, row.key, row.modifiers);
        h.Settle();
        h.SettleUntil(row.done);
        EXPECT_TRUE(row.done());
    }
    nubraui::dialogs::SetFileDialogBackend(previousDialogs);
}

} // namespace

namespace {

// Renaming a Library item opens its name field on the item's row.
TEST(ApplicationWindow, TheLibrarysRenameFieldOpensOnTheRow)
{
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Ball");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* stageView = h.NewDrawing();
    ASSERT_TRUE(stageView);
    CSketchDoc* doc = stageView->GetDocument();
    h.Draw(Qt::Key_O, SPOINT{2000, 2000}, SPOINT{4000, 4000});
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    h.Key(Qt::Key_F8);

    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(library->GetHostWidget());
    ASSERT_TRUE(view);
    CLibraryItem* ball = LibraryOf(*doc).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
    ASSERT_TRUE(ball);
    tarvel::LibraryItemTree* tree = library->GetTree();
    // A double click on the name.
    nubraui::ui::PointF on;
    auto* row = h.RevealLibraryRow(ball, &on);
    ASSERT_TRUE(row);
    const nubraui::ui::RectF cell = row->GetCellRect(0);
    using nubraui::ui::MouseEvent;
    for (int clicks : {1, 2}) {
        library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 1, clicks, on, 0));
        library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 1, clicks, on, 0));
    }
    h.Settle();
    ASSERT_TRUE(tree->GetEditRow());
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->text() == QStringLiteral("Ball"))
            field = edit;
    ASSERT_TRUE(field);
    const float rowTop = library->GetTreeTop() + cell.y - library->GetScroll();
    const QPoint at = field->mapTo(view, QPoint(0, field->height() / 2));
    EXPECT_GE(at.y(), rowTop) << "the field's middle lies on the row";
    EXPECT_LE(at.y(), rowTop + cell.height);
    using nubraui::ui::KeyboardEvent;
    library->UI_DoKeyboardEvent(library, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyEscape, false));
}

} // namespace

namespace {

// About Kesto Pro names the application and its version in a box that warns
// of nothing: a note, which shows no alert icon (the alert tests show that
// style's box).
TEST(ApplicationWindow, TheAboutBoxShowsNoWarningIcon)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Choose({"Kesto Pro", "About Kesto Pro"}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(CString(alerts.texts[0].c_str()).ToUtf8().rfind("Kesto Pro ", 0), 0u);
    EXPECT_EQ(alerts.flags[0] & alertstyle::kIconMask, alertstyle::kIconNote);
}

} // namespace

namespace {

// A document that cannot be opened is reported with what the reader found:
// which file, where, and what.
TEST(ApplicationWindow, AnUnreadableDocumentIsReportedWithTheReadersReason)
{
    const fs::path folder = kestotest::ScratchFolder("window-open-damaged");
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"document file cut in half",
         [&] {
             const fs::path doc = kestotest::MakeDrawingDocument(folder / "Cut" / "Cut.xks");
             const fs::path dom = doc.parent_path() / "DOMDocument.xml";
             std::string whole;
             {
                 std::ifstream in(dom, std::ios::binary);
                 whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
             std::ofstream(dom, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
             return doc;
         },
         "DOMDocument.xml line "},
        {"no document at all", [&] { return kestotest::MakeFile(folder / "noise.ksa", "no document inside"); },
         "neither a document folder"},
        {"a package cut short",
         [&] {
             // A document package, cut in half.
             const fs::path package =
                 fs::path(KESTO_EXAMPLES_DIR) / ".." / "authortool" / "XKS" / "fuzz" / "corpus" / "library-written.ksa";
             std::string whole;
             {
                 std::ifstream in(package, std::ios::binary);
                 whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
             return kestotest::MakeFile(folder / "cut.ksa", whole.substr(0, whole.size() / 2));
         },
         "The document is damaged"},
        {"a binary document cut short",
         [&] {
             return kestotest::MakeFile(folder / "short.ksa",
                                        std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'));
         },
         "The document is damaged"},
        {"a file that is not there", [&] { return folder / "gone.ksa"; }, "The file does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make();
        kestotest::ScriptedAlertHandler alerts;
        AppWindowHarness h("kesto_shell_window_tests");
        try {
            EXPECT_FALSE(h.Open(path));
        } catch (const std::exception&) {
            // The opener's own failure; the reader's alert came first.
        }
        std::string said;
        for (const std::u16string& text : alerts.texts)
            said += CString(text.c_str()).ToUtf8() + "\n";
        EXPECT_NE(said.find("An error occurred opening file"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

// A document whose symbol read at opening ends inside an attribute of a
// shape in its timeline (the reader stops with the symbol's objects still
// open; it once freed them under the reader and took the program down with
// every open document): File > Open opens what can be read, the Output
// panel says the document is damaged and which file stopped where, the
// symbol stays unread, and the drawing already open keeps its unsaved work.
TEST(ApplicationWindow, ADocumentWithASymbolCutInsideItsTimelineOpensSayingWhichFileIsDamaged)
{
    const fs::path folder = kestotest::ScratchFolder("window-open-cut-symbol");
    const fs::path fixture =
        fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "damaged-library-item";
    fs::copy(fixture, folder / "halflib", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* drawing = view->GetDocument();
    h.Draw(Qt::Key_R, {2000, 2000}, {5000, 4000});
    const std::string drawn = StageObjects(view);
    ASSERT_FALSE(drawn.empty());
    ASSERT_TRUE(drawing->IsModified());

    std::vector<kestopro::BaseDocument*> before;
    h.app.GetAllOpenDocuments(before);
    ASSERT_EQ(before.size(), 1u);

    kestotest::OutputLines output;
    ASSERT_TRUE(h.Open(folder / "halflib" / "halflib.xks"));
    ASSERT_TRUE(h.ActiveStage());
    CSketchDoc* opened = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_NE(opened, drawing);
    EXPECT_EQ(output.Count("Could not load scene into memory. Your document may be damaged."), 1u);
    const std::vector<std::string> reasons = output.Containing("LIBRARY/Ball.xml line 2:");
    ASSERT_EQ(reasons.size(), 1u) << output.lines.size();
    EXPECT_EQ(reasons[0].rfind("LIBRARY/Ball.xml line 2:", 0), 0u) << reasons[0];
    CLibraryItem* ball = LibraryOf(*opened).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
    ASSERT_TRUE(ball && ball->IsLibraryDocumentPage());
    EXPECT_TRUE(static_cast<CDocumentPage*>(ball)->IsContentDamaged());
    EXPECT_FALSE(opened->IsModified());

    // The symbol chosen in the Library panel, its preview drawn again and
    // again and its timeline asked for: the box that it cannot be opened
    // comes once.
    const auto cannotOpen = [&] {
        return std::count_if(alerts.texts.begin(), alerts.texts.end(), [](const std::u16string& text) {
            return text.find(u"Could not open this scene or item") != std::u16string::npos;
        });
    };
    ASSERT_TRUE(h.RevealLibraryRow(ball));
    for (int i = 0; i < 4; ++i) {
        AppWindowHarness::Library()->UI_Invalidate();
        h.Settle();
        CDocumentPageHold held(static_cast<CDocumentPage*>(ball));
    }
    EXPECT_EQ(cannotOpen(), 1) << "once for the one damaged symbol";

    // The drawing is still open with its rectangle, unsaved.
    std::vector<kestopro::BaseDocument*> documents;
    h.app.GetAllOpenDocuments(documents);
    EXPECT_EQ(documents.size(), 2u);
    EXPECT_NE(std::find(documents.begin(), documents.end(), before[0]), documents.end());
    EXPECT_TRUE(drawing->IsModified());
    EXPECT_EQ(StageObjects(view), drawn);
}

// The same damage in a clipboard package that another program put on the
// clipboard (a symbol read with the package whose file stops inside its
// timeline): Edit > Paste pastes nothing, neither objects nor library
// items, and the Output panel says which file of the package is damaged.
TEST(ApplicationWindow, PastingAPackageWithASymbolCutInsideItsTimelinePastesNothingAndSaysWhy)
{
    const fs::path package = fs::path(KESTO_EXAMPLES_DIR).parent_path() / "authortool" / "XKS" / "fuzz" /
                             "paste-corpus" / "include-stops-in-timeline.ksa";
    std::string bytes;
    {
        std::ifstream in(package, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(nubraui::clipboard::MimeTypeOf("Kesto11Picture")),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    h.Settle();

    kestotest::OutputLines output;
    ASSERT_TRUE(h.Choose({"Edit", "Paste in Center"}));
    EXPECT_EQ(StageObjects(view), "");
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 15);
    EXPECT_TRUE(items.empty()) << items.size();
    EXPECT_EQ(output.Count("Kesto can not parse this document."), 1u);
    const std::vector<std::string> reasons = output.Containing("LIBRARY/art/Star.xml line 2:");
    ASSERT_EQ(reasons.size(), 1u) << output.lines.size();
    EXPECT_EQ(reasons[0].rfind("LIBRARY/art/Star.xml line 2:", 0), 0u) << reasons[0];
    QGuiApplication::clipboard()->clear();
}

} // namespace

namespace {

// A binary document (version 10) opens in the main window as its folder
// form does: the scene's layers on the timeline, the stage in its own
// colour, every library item listed in the Library panel.
TEST(ApplicationWindow, ABinaryDocumentOpensAsItsFolderFormDoes)
{
    const fs::path folder = kestotest::ScratchFolder("window-open-binary");
    for (const char* example : {"Welcome", "Tween"}) {
        SCOPED_TRACE(example);
        const fs::path source = fs::path(KESTO_EXAMPLES_DIR) / example / (std::string(example) + ".xks");
        const fs::path binary = folder / (std::string(example) + ".ksa");
        int layers = 0;
        std::vector<std::string> names;
        {
            kestotest::ScriptedAlertHandler alerts;
            CSketchDoc doc(0);
            ASSERT_TRUE(doc.OnOpenDocument(kestotest::U16(source).c_str()));
            ASSERT_TRUE(doc.GetFirstPage());
            doc.GetFirstPage()->AddRef();
            layers = doc.GetFirstPage()->GetContent()->GetNumLayers();
            doc.GetFirstPage()->Release();
            std::vector<CLibraryItem*> items;
            doc.BuildLibraryItemList(items, 15);
            for (CLibraryItem* item : items) {
                CString name;
                item->GetNameForLibrary(name);
                names.push_back(name.ToUtf8());
            }
            ASSERT_TRUE(doc.DoFileSaveAs(kestotest::U16(binary).c_str(), 10, false));
        }
        ASSERT_GT(layers, 0);

        kestotest::ScriptedAlertHandler alerts;
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Open(binary));
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        CSketchView* view = stage->GetSketchView();
        CSketchDoc* doc = view->GetDocument();
        ASSERT_TRUE(view->GetRootPage() && view->GetRootPage()->GetContent());
        EXPECT_EQ(view->GetRootPage()->GetContent()->GetNumLayers(), layers);

        std::vector<CLibraryItem*> items;
        doc->BuildLibraryItemList(items, 15);
        std::vector<std::string> opened;
        for (CLibraryItem* item : items) {
            CString name;
            item->GetNameForLibrary(name);
            opened.push_back(name.ToUtf8());
            EXPECT_TRUE(h.RevealLibraryRow(item)) << opened.back();
        }
        EXPECT_EQ(opened, names);

        // The stage's first visible corner shows the document's white, not black.
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QImage shot = viewport->grab().toImage();
        const QRect onStage =
            QRect(AppWindowHarness::ViewportPoint(*stage, SPOINT{0, 0}),
                  AppWindowHarness::ViewportPoint(*stage, SPOINT{550 * 20, 400 * 20}))
                .intersected(QRect(QPoint(0, 0), viewport->size()));
        ASSERT_FALSE(onStage.isEmpty());
        const QPoint corner = (onStage.topLeft() + QPoint(3, 3)) * shot.devicePixelRatio();
        EXPECT_EQ(QColor(shot.pixel(corner)).rgb() & 0xFFFFFF, 0xFFFFFFu)
            << QColor(shot.pixel(corner)).name().toStdString();
    }
}

} // namespace

namespace {

// The Control menu's item texts, each menu shown first.
QStringList ControlTexts(AppWindowHarness& h)
{
    QStringList texts;
    QMenu* menu = h.Menu(QStringLiteral("Control"));
    if (!menu)
        return texts;
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// The Control menu has one Play item, which reads Stop while the stage plays.
TEST(ApplicationWindow, TheControlMenuHasOnePlayThatTurnsToStop)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Media" / "Media.xks"));
    h.Settle();
    const QStringList before = ControlTexts(h);
    EXPECT_EQ(before.count(QStringLiteral("Play")), 1) << before.join(u'|').toStdString();
    EXPECT_EQ(before.count(QStringLiteral("Stop")), 0) << before.join(u'|').toStdString();
    ASSERT_TRUE(h.Choose({"Control", "Play"}));
    h.Settle();
    const QStringList playing = ControlTexts(h);
    EXPECT_EQ(playing.count(QStringLiteral("Stop")), 1) << playing.join(u'|').toStdString();
    EXPECT_EQ(playing.count(QStringLiteral("Play")), 0) << playing.join(u'|').toStdString();
    ASSERT_TRUE(h.Choose({"Control", "Stop"}));
    h.Settle();
    EXPECT_EQ(ControlTexts(h).count(QStringLiteral("Play")), 1);
}

} // namespace

namespace {

// File > Open offers script files and all files beside the documents, and
// opens a script chosen through them; Import to Library offers all files.
TEST(ApplicationWindow, OpenAndImportOfferScriptsAndAllFiles)
{
    const fs::path folder = kestotest::ScratchFolder("window-open-filters");
    const fs::path script = kestotest::MakeFile(folder / "tool.jsks", "ks.trace(1);\n");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    std::vector<nubraui::dialogs::FileDialogRequest> requests;
    const auto answer = [&](int filterIndex, std::vector<std::u16string> paths) {
        return nubraui::dialogs::SetFileDialogBackend(
            [&requests, filterIndex, paths](nubraui::dialogs::FileDialogKind,
                                            const nubraui::dialogs::FileDialogRequest& request) {
                requests.push_back(request);
                return nubraui::dialogs::FileDialogResult{!paths.empty(), paths, filterIndex};
            });
    };
    const auto offered = [](const nubraui::dialogs::FileDialogRequest& request) {
        std::map<std::u16string, std::u16string> rows;
        for (const auto& filter : request.filters)
            rows[filter.extension] = filter.description;
        return rows;
    };
    auto previous = answer(4, {kestotest::U16(script)});
    ASSERT_TRUE(h.Choose({"File", "Open..."}));
    ASSERT_EQ(requests.size(), 1u);
    const auto open = offered(requests[0]);
    EXPECT_EQ(open.count(u"ksa;xks"), 1u) << "all documents, both forms";
    EXPECT_EQ(open.count(u"as"), 1u);
    EXPECT_EQ(open.count(u"jsks"), 1u);
    ASSERT_EQ(open.count(u"*"), 1u);
    EXPECT_EQ(open.at(u"*"), u"All Files (*.*)");
    EXPECT_NE(h.app.GetBaseDocumentIfOpen(revozodod::filesupport::File(kestotest::U16(script))), nullptr);

    ASSERT_TRUE(h.NewDrawing());
    requests.clear();
    answer(0, {});
    ASSERT_TRUE(h.Choose({"File", "Import", "Import to Library..."}));
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_FALSE(requests[0].filters.empty());
    EXPECT_EQ(requests[0].filters.back().extension, u"*");
    nubraui::dialogs::SetFileDialogBackend(previous);
}

} // namespace
