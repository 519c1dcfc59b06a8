// The whole main window, offscreen: closing and quitting with drawing, text,
// script and movie tabs open lets go of every view that goes and asks for
// unsaved work first; the standard keys reach their commands.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/SymbolDialogs.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/standin/ColorManager.h"
#include "Stage/ViewCommandHandler.h"
#include "nubraui/controls/Dialog.h"
#include "shell/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "orrin/Commands.h"

#include <QKeySequence>

#include <gtest/gtest.h>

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

// The text of the Edit menu's first item: "Undo" and the next step's name.
QString UndoItemText(AppWindowHarness& h)
{
    QMenu* edit = h.Menu("Edit");
    Q_EMIT edit->aboutToShow();
    return edit->actions().value(0) ? edit->actions()[0]->text() : QString();
}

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
    auto previous = tarvel::dialogs::SetCreateSymbolAnswerer([](bool, TLibraryItemID) {
        tarvel::dialogs::CreateSymbolAnswer answer;
        answer.name = CString(u"Clip");
        answer.symbolType = 2;
        return std::optional<tarvel::dialogs::CreateSymbolAnswer>(answer);
    });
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
        {Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, "Modify.Ungroup", "Ctrl+Shift+G", "Undo Ungroup", "",
         1, 1},
        {Qt::Key_F8, Qt::NoModifier, "Modify.ConvertToSymbol", "F8", "Undo Convert to Symbol", "clip ", 1, 1},
        {Qt::Key_D, Qt::ControlModifier, "Edit.Duplicate", "Ctrl+D", "Undo Duplicate", "clip clip ", 1, 1},
        {Qt::Key_B, Qt::ControlModifier, "Modify.BreakApart", "Ctrl+B", "Undo Break Apart", "clip oval", 1, 1},
        {Qt::Key_F5, Qt::NoModifier, "Timeline.InsertFrame", "F5", nullptr, "clip oval", 2, 1},
        {Qt::Key_F6, Qt::NoModifier, "Timeline.InsertKeyframe", "F6", "Undo Insert Keyframe", "clip oval", 2, 2},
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
            EXPECT_EQ(UndoItemText(h).toStdString(), row.undo);
        }
        EXPECT_EQ(StageObjects(view).rfind(row.objects, 0), 0u) << StageObjects(view);
        EXPECT_EQ(layer->GetNumFrames(), row.frames);
        EXPECT_EQ(keyframes(), row.keys);
    }
    tarvel::dialogs::SetCreateSymbolAnswerer(previous);
}

} // namespace

namespace {

TEST(ApplicationWindow, NothingEnabledDoesNothing)
{
    AppWindowHarness h("kesto_shell_window_tests");
    // Panels with a class of their own open from the Window menu; those that
    // would open empty are disabled (unless one is on screen to be hidden).
    for (const char* shown : {"Timeline", "Tools", "Properties", "Library", "Actions"}) {
        QAction* item = h.MenuItem({"Window", shown});
        ASSERT_TRUE(item) << shown;
        EXPECT_TRUE(item->isEnabled()) << shown;
    }
    for (const char* empty : {"History", "Color", "Swatches", "Align", "Info", "Transform", "Components",
                              "Scene", "Motion Presets", "Compiler Errors"}) {
        QAction* item = h.MenuItem({"Window", empty});
        ASSERT_TRUE(item) << empty;
        EXPECT_EQ(item->isEnabled(), item->isChecked()) << empty;
    }
    // The Commands menu has nothing in it yet.
    QMenu* commands = h.Menu("Commands");
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->actions().isEmpty());
    EXPECT_FALSE(commands->menuAction()->isEnabled());

    // The Color Picker's OK gives its colour to the fill.
    // (The dialog is driven as a script, off screen.)
    theColorManager().SetFillFocus();
    auto* presenter = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([](nubraui::controls::UI_Dialog& dialog) {
        dialog.RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Window", "Color Picker..."}));
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    nubraui::controls::UI_Dialog::SetPresenter(presenter);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    EXPECT_FALSE(theColorManager().GetFillColor(fill));
    EXPECT_EQ(fill.GetShapeFill()->color.all & 0xFFFFFFu, 0xFF0000u) << std::hex << fill.GetShapeFill()->color.all;
}

} // namespace
