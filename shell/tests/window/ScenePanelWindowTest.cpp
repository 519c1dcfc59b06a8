// The Scene panel in the whole main window, offscreen: Window > Scene on
// the Welcome example lists its scene; New, Duplicate, a drag and a rename
// are one step each that Undo walks back; the scenes survive saving as a
// document folder and as a binary document, and File > Publish writes
// their names into the movie, as python3-yaswfp reads it.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QScrollBar>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "Publish/PubFormatsProperties.h"
#include "TarvelPanels/ScenePanel.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/WidgetDrop.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::SceneModel;
using kestotest::AppWindowHarness;
using kestotest::DropAt;
using kestotest::OnTopAt;

// Walks the pages in document order and joins the names with commas, so one string shows both
// order and names: "Scene 1,Scene 2". A document without pages gives an empty string.
std::string SceneNames(CSketchDoc* doc)
{
    std::string out;
    for (CDocumentPage* page = SceneModel::FirstDocPage(doc); page; page = SceneModel::NextDocPage(page))
        out += (out.empty() ? "" : ",") + page->GetName().ToUtf8();
    return out;
}

// Runs a shell command and returns what it wrote to standard output. Lines longer than the buffer
// arrive in pieces and are joined again, and the final newline stays in the result. A command that
// cannot be started gives an empty string.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// GoogleTest builds the fixture anew for each test, so each gets a window of its own.
class ScenePanelWindowTest : public ::testing::Test {
protected:
    // Answers the Save As dialog with `path`. The result says only that the command could be
    // chosen; whether the file is good shows when the test opens it again. The backend refers to
    // `path`, so it is replaced before returning.
    bool SaveAs(const fs::path& path)
    {
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {kestotest::U16(path)};
                // The same index for both saves, so the two answers differ only in the path, .xks
                // for the folder and .ksa for the binary document.
                result.filterIndex = 0;
                return result;
            });
        const bool chosen = h.Choose({"File", "Save As..."});
        nubraui::dialogs::SetFileDialogBackend(previous);
        return chosen;
    }
    // The number of steps Undo can take back. The test compares it with an earlier count, so steps
    // that were there before do not matter.
    size_t Steps(CSketchDoc* doc) const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc->GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }

    AppWindowHarness h{"kesto_shell_scene_tests"};
};

TEST_F(ScenePanelWindowTest, WindowSceneEditsTheScenesThatSaveAndPublish)
{
    const fs::path scratch = kestotest::ScratchFolder("scene-panel-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(scratch / "Welcome" / "Welcome.xks"));
    // Good only until File > Close below; after that the document is fetched again from the active
    // view.
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();

    ASSERT_TRUE(h.Choose({"Window", "Scene"}));
    h.Settle();
    kestoauth::ScenePanel* panel = kestoauth::ScenePanel::FindFirst();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(kestoauth::ScenePanel::kPanelID));
    kestoauth::SceneList* list = panel->GetSceneList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetTopLevelRows().size(), 1u);
    EXPECT_EQ(list->GetCellString(list->GetTopLevelRows()[0].get(), 0), u"Scene 1");
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // Leaves a picture of the panel in the output folder for a person to look at. The test does
    // not depend on its being written.
    view->grab().toImage().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "scene-panel.png").string()));

    // New, Duplicate on the new scene, a drag of the copy to the top and a
    // rename: one step each.
    const size_t before = Steps(doc);
    panel->GetAddButton()->Click();
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 1);
    // The copy is named "Scene 2 copy", not "Scene 1 copy", which also shows that New left the
    // scene it made as the current one.
    panel->GetDuplicateButton()->Click();
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 1,Scene 2,Scene 2 copy");
    EXPECT_EQ(Steps(doc), before + 2);
    ASSERT_EQ(list->GetTopLevelRows().size(), 3u);
    // Hands the third row and the first one straight to the list's drop handling, without a mouse.
    // The dragged row lands before its target. The ScenePanelMouse tests below take the path
    // through real mouse events.
    list->DropReorderItem(list->GetTopLevelRows()[2].get(), list->GetTopLevelRows()[0].get());
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Scene 2 copy,Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 3);
    // A double click opens the name's editor; typing and Return rename.
    list->NotifyOfRowDoubleClicked(list->GetTopLevelRows()[0].get(), {}, 0, 2);
    h.Settle();
    auto* editor = dynamic_cast<nubraui::controls::UI_TextEdit*>(list->GetCellEditor());
    // The cast gives null when no editor is open or when it is of another kind, so this stops the
    // test before the editor is used.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetText(), u"Scene 2 copy");
    // The edit and its commit are two calls, yet together they must add just one step, counted
    // below.
    editor->UI_UserEditedText(u"Intro");
    editor->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    h.Settle();
    EXPECT_EQ(SceneNames(doc), "Intro,Scene 1,Scene 2");
    EXPECT_EQ(Steps(doc), before + 4);

    // Undo walks them back one by one, Redo forward again.
    const char* back[] = {"Scene 2 copy,Scene 1,Scene 2", "Scene 1,Scene 2,Scene 2 copy", "Scene 1,Scene 2",
                          "Scene 1"};
    // The states in reverse: the first undo takes back the rename, then the drag, the copy and the
    // new scene. Each state is checked, so a step that undid two changes at once would show.
    for (const char* expected : back) {
        doc->Undo();
        h.Settle();
        EXPECT_EQ(SceneNames(doc), expected);
    }
    // Four redos for the four undos above, bringing back the state that is then saved. The ASSERT
    // below stops the test here if they do not, since the saves and the movie are judged by the
    // same three names.
    for (int i = 0; i < 4; ++i)
        doc->Redo();
    h.Settle();
    ASSERT_EQ(SceneNames(doc), "Intro,Scene 1,Scene 2");
    EXPECT_EQ(list->GetTopLevelRows().size(), 3u) << "the list follows the document";

    // Saved as a document folder and as a binary document, reopened.
    const fs::path folder = scratch / "Scenes" / "Scenes.xks";
    // The document folder's own directory is made first. Both files are then saved from the one
    // open document, before it is closed.
    fs::create_directories(folder.parent_path());
    ASSERT_TRUE(SaveAs(folder));
    const fs::path binary = scratch / "Scenes.ksa";
    ASSERT_TRUE(SaveAs(binary));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    // The folder is closed again after its check, while the binary document, last in the list,
    // stays open for the publishing below.
    for (const fs::path& path : {folder, binary}) {
        ASSERT_TRUE(h.Open(path)) << path;
        EXPECT_EQ(SceneNames(h.app.GetActiveSketchView()->GetDocument()), "Intro,Scene 1,Scene 2") << path;
        if (path == binary)
            break;
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }

    // File > Publish: the movie names its scenes.
    CPubFormatsProperties formats;
    formats.Init(h.app.GetActiveSketchView()->GetDocument());
    // Loaded before the change and saved after it, so that switching the movie on leaves the
    // document's other format settings as they were.
    formats.Load();
    formats.enabled[CPubFormatsProperties::kSwf] = true;
    formats.Save();
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Scenes.swf";
    ASSERT_TRUE(fs::exists(movie));
    // Checked on its own, so that a missing reader is reported as such and not as a movie without
    // scene names.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null"), 0) << "python3-yaswfp is missing";
    // The script takes the first scene tag of the movie and reads its attributes Name1 up to Name3
    // for a SceneCount of 3. Without such a tag Python stops with an error and prints nothing to
    // standard output, so the comparison fails on an empty string.
    const std::string names = Output(
        "/usr/bin/python3 -c \"import sys; from yaswfp import swfparser as p; "
        "t = [t for t in p.parsefile(sys.argv[1]).tags if getattr(t, 'name', '') == 'DefineSceneAndFrameLabelData'][0]; "
        "print(','.join(getattr(t, 'Name%d' % (i + 1)) for i in range(t.SceneCount)))\" '" +
        movie.string() + "'");
    // The newline at the end is the one Python's print adds.
    EXPECT_EQ(names, "Intro,Scene 1,Scene 2\n");
}

}  // namespace

namespace scenepanelmouse {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string Names(CSketchDoc* doc)
{
    std::string out;
    for (CDocumentPage* page = kestoauth::SceneModel::FirstDocPage(doc); page;
         page = kestoauth::SceneModel::NextDocPage(page))
        out += (out.empty() ? "" : ",") + page->GetName().ToUtf8();
    return out;
}

// The Scene panel of the Tween example with three scenes, driven by the
// mouse as the window system delivers it.
class ScenePanelMouse : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps GoogleTest from running the test's body, so the tests may use
    // the pointers below without checking them again.
    void SetUp() override
    {
        const fs::path scratch = kestotest::ScratchFolder("scene-panel-mouse");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
        ASSERT_TRUE(h.Open(scratch / "Tween" / "Tween.xks"));
        view = h.app.GetActiveSketchView();
        ASSERT_TRUE(view);
        doc = view->GetDocument();
        ASSERT_TRUE(h.Choose({"Window", "Scene"}));
        panel = kestoauth::ScenePanel::FindFirst();
        ASSERT_TRUE(panel && panel->GetSceneList());
        list = panel->GetSceneList();
        host = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(host);
        auto* scroll = host->findChild<QAbstractScrollArea*>(QStringLiteral("treeScrollView"));
        ASSERT_TRUE(scroll);
        // A scroll area shows its content in its viewport, so the row clicks go there and the
        // points from RowPoint are in its coordinates.
        viewport = scroll->viewport();
        for (int i = 0; i < 2; ++i)
            ClickButton(panel->GetAddButton().get());
        // An ASSERT inside ClickButton leaves only that helper, so this is where a click that
        // added no scene stops the setup.
        ASSERT_EQ(Names(doc), "Scene 1,Scene 2,Scene 3");
        // Drops the steps the two new scenes left, so that StepNames lists only what the test
        // itself does.
        doc->FreeTransactions(0);
    }
    // The middle of a row's name in the list's widget (`down`: how far down
    // the row).
    QPoint RowPoint(int row, float down = 0.5f) const
    {
        // The cell's place is in the list's content, so the scrolled offset is taken off. A cell
        // at y 40, 20 high, in a list scrolled by 10 gives 40 + 10 - 10 = 40 for its middle. The
        // row must exist; the index is not checked.
        const nubraui::ui::RectF cell = list->GetTopLevelRows()[static_cast<size_t>(row)]->GetCellRect(0);
        const nubraui::ui::RectF viewed = list->GetViewedContentRectF();
        return QPoint(static_cast<int>(cell.x + 40 - viewed.x), static_cast<int>(cell.y + cell.height * down - viewed.y));
    }
    // QTest delivers an event to the very widget it is given, without looking for a child under
    // the point. So the topmost widget at `at` is found first, and `local` receives the point in
    // that widget's own coordinates.
    void Click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QPoint local;
        QWidget* target = OnTopAt(widget, at, local);
        QTest::mouseClick(target, Qt::LeftButton, modifiers, local);
        h.Settle();
    }
    // A click on the middle of one of the panel's buttons, wherever its
    // widget shows it.
    QWidget* ButtonWidget(nubraui::controls::UI_View* button) const
    {
        // The button's frame is taken in the strip's coordinates, and childAt returns the child
        // widget at its middle, or null when nothing is shown there.
        QWidget* strip = host->findChild<QWidget*>(QStringLiteral("treeInlineView"));
        if (!strip || !button)
            return nullptr;
        const nubraui::ui::RectF f = button->GetFrame();
        QWidget* widget = strip->childAt(static_cast<int>(f.x + f.width / 2), static_cast<int>(f.y + f.height / 2));
        return widget;
    }
    // Clicks through Click, so the event reaches whatever lies on top at the button's middle. The
    // ASSERT returns from this helper only, so callers check the effect of the click themselves.
    void ClickButton(nubraui::controls::UI_View* button, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* strip = host->findChild<QWidget*>(QStringLiteral("treeInlineView"));
        ASSERT_TRUE(strip && button);
        const nubraui::ui::RectF f = button->GetFrame();
        Click(strip, QPoint(static_cast<int>(f.x + f.width / 2), static_cast<int>(f.y + f.height / 2)), modifiers);
    }
    // The page the stage shows, asked from the view and not from the list, so the tests can tell a
    // selected row from a scene really shown.
    CDocumentPage* Shown() const { return view->GetPage(); }
    // Counts from zero, like the rows: Scene(2) takes two steps from the first page to the third.
    // Past the last scene it is null.
    CDocumentPage* Scene(int n) const
    {
        CDocumentPage* page = kestoauth::SceneModel::FirstDocPage(doc);
        while (page && n-- > 0)
            page = kestoauth::SceneModel::NextDocPage(page);
        return page;
    }
    // The names of the steps Undo can take back. Comparing the whole list checks their number and
    // their names at once.
    std::vector<std::string> StepNames() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc->GetUndoDescriptors(undo, redo, out);
        std::vector<std::string> names;
        for (const TransactionDescriptor& step : undo)
            names.push_back(step.GetUndoString().ToUtf8());
        return names;
    }

    AppWindowHarness h{"kesto_shell_scene_tests"};
    // These pointers are borrowed from the window and its open document. SetUp fills them, and
    // nothing here deletes them.
    CSketchView* view = nullptr;
    CSketchDoc* doc = nullptr;
    kestoauth::ScenePanel* panel = nullptr;
    kestoauth::SceneList* list = nullptr;
    QWidget* host = nullptr;
    QWidget* viewport = nullptr;
};

// Every row selects with a click, the first one too, and the stage shows
// its scene.
TEST_F(ScenePanelMouse, AClickOnEveryRowSelectsItsScene)
{
    // Row 0 comes a second time at the end, after row 1, so that click has to bring the selection
    // back to the first row.
    for (int row : {0, 2, 1, 0}) {
        SCOPED_TRACE(row);
        Click(viewport, RowPoint(row, 0.3f));
        // Scene(row) walks the document anew, so the list and the stage are each held against the
        // document, not against each other.
        EXPECT_EQ(list->GetSingleSelectedPage(), Scene(row));
        EXPECT_EQ(Shown(), Scene(row));
    }
}

// A row dragged onto the upper half of the first one moves its scene to the
// front, one "Move Scene" step, and the list stays where it was.
TEST_F(ScenePanelMouse, ADragReordersTheScenesInOneStep)
{
    // 0.2 of the way down is in the upper half of the first row, which means before it. Both
    // points are taken before the drag starts.
    const QPoint from = RowPoint(2), to = RowPoint(0, 0.2f);
    // Replaces the drag the list would start with one that drops on the viewport at `to`. It must
    // be set before the press, and it refers to `to`, so the previous factory is put back below.
    auto previous = nubraui::controls::SetDragFactory(
        [&](const nubraui::ui::MouseEvent&) { return std::make_unique<DropAt>(viewport, to); });
    QPoint local;
    QWidget* target = OnTopAt(viewport, from, local);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // Six moves, from 2 to 12 pixels up from the press, so the pointer travels as in a real drag
    // instead of jumping.
    for (int dy = 2; dy <= 12; dy += 2) {
        const QPoint at = local - QPoint(0, dy);
        // In Qt a move names no button of its own, while the held left button is in the state
        // after it; without that state the move would be a plain hover.
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, local - QPoint(0, 12));
    h.Settle();
    nubraui::controls::SetDragFactory(previous);
    EXPECT_EQ(Names(doc), "Scene 3,Scene 1,Scene 2");
    EXPECT_EQ(StepNames(), std::vector<std::string>{"Move Scene"});
    EXPECT_EQ(list->GetViewedContentRectF().y, 0.0f) << "the rows stay at the top";
    // One Undo is enough to restore the order, as the whole drag was one step.
    doc->Undo();
    h.Settle();
    EXPECT_EQ(Names(doc), "Scene 1,Scene 2,Scene 3");
}

// The floating panel resizes; its list follows and the three buttons stand
// whole in their strip, before and after.
TEST_F(ScenePanelMouse, TheFloatingPanelResizesWithItsButtonsWhole)
{
    QDockWidget* dock = nullptr;
    // Climbs from the panel's widget to the dock that holds it, and ends with null if there is
    // none.
    for (QWidget* up = host; up && !dock; up = up->parentWidget())
        dock = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(dock);
    dock->setFloating(true);
    h.Settle();
    // Run before and after the resize. An ASSERT in it leaves only the lambda, so the test goes on
    // to its other checks.
    const auto buttonsWhole = [&] {
        QWidget* strip = host->findChild<QWidget*>(QStringLiteral("treeInlineView"));
        ASSERT_TRUE(strip);
        // The casts give the three buttons one common type, which the braced list needs for the
        // loop.
        for (nubraui::controls::UI_View* button :
             {static_cast<nubraui::controls::UI_View*>(panel->GetAddButton().get()),
              static_cast<nubraui::controls::UI_View*>(panel->GetDuplicateButton().get()),
              static_cast<nubraui::controls::UI_View*>(panel->GetDeleteButton().get())}) {
            QWidget* widget = ButtonWidget(button);
            ASSERT_TRUE(widget);
            const QRect shown = widget->geometry().intersected(strip->rect());
            // Cutting the widget's rectangle to the strip must change nothing. If a button 20 high
            // stuck out by 5, the cut would be 15 high and differ.
            EXPECT_EQ(shown, widget->geometry()) << "a button lies whole in the strip";
            EXPECT_TRUE(strip->rect().contains(widget->geometry()));
            // The checks above would also pass for a button squeezed flat, so its height is
            // checked as well.
            EXPECT_GE(widget->height(), 14);
        }
    };
    buttonsWhole();
    const QSize before = viewport->size();
    dock->resize(dock->width() + 120, dock->height() + 90);
    h.Settle();
    // The dock grew by 120 and 90; the list must take more than 100 and 70 of that, which leaves
    // some room for rounding and frames.
    EXPECT_GT(viewport->width(), before.width() + 100);
    EXPECT_GT(viewport->height(), before.height() + 70);
    buttonsWhole();
    // A click on a row still selects it after the resize.
    Click(viewport, RowPoint(0));
    EXPECT_EQ(Shown(), Scene(0));
}

// Delete asks first, naming Ctrl as the key that skips the question;
// Ctrl held, the scene goes without it.
TEST_F(ScenePanelMouse, DeleteAsksAndNamesCtrlAsTheKeyThatSkipsTheQuestion)
{
    // The middle scene is selected, so a deletion of the wrong one would show in the names at the
    // end.
    Click(viewport, RowPoint(1));
    {
        kestotest::ScriptedAlertHandler alerts;
        // With Cancel the question is asked but the scene must stay, so the Ctrl click below
        // starts from all three scenes.
        alerts.answers = {alertstyle::kAnswerCancel};
        ClickButton(panel->GetDeleteButton().get());
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find(u"Press Ctrl when clicking the Delete button"), std::u16string::npos);
        EXPECT_EQ(alerts.texts[0].find(u"Command"), std::u16string::npos);
    }
    EXPECT_EQ(Names(doc), "Scene 1,Scene 2,Scene 3");
    // Made after the first handler is gone with its block. It is given no answers and must stay
    // without texts, which shows that no question came up.
    kestotest::ScriptedAlertHandler none;
    // Ctrl pressed, then the click with it held.
    QWidget* button = ButtonWidget(panel->GetDeleteButton().get());
    ASSERT_TRUE(button);
    // Ctrl is sent both as a key press of its own and as a modifier of the click, as a keyboard
    // and mouse would deliver it. The release after the click ends the held state.
    QTest::keyPress(button, Qt::Key_Control, Qt::ControlModifier);
    ClickButton(panel->GetDeleteButton().get(), Qt::ControlModifier);
    QTest::keyRelease(button, Qt::Key_Control);
    EXPECT_TRUE(none.texts.empty());
    EXPECT_EQ(Names(doc), "Scene 1,Scene 3");
}

} // namespace scenepanelmouse
