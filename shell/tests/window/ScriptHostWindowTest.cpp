// The script host in the whole main window, offscreen: the forced active
// view (while a script works on the drawing behind the tab in front, that
// drawing's stage view is the active one and its document view gets the
// commands; then the tab in front gets them back, unless the view is kept),
// the interface's theme change reaching scripts, and Edit > Repeat replaying
// the newest step's script.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include <filesystem>

#include "Alerts/Alerts.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SelectionManager.h"
#include "StageCommands/ViewCommandHandler.h"
#include "Timeline/TrackControl.h"
#include "nubraui/ui/Theme.h"
#include "Utility/MasterHandlers.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

using kestotest::AppWindowHarness;

CSketchView* CommandsView()
{
    kestopro::DocumentView* view = ViewCommandHandler::GetInstance()->GetActiveView();
    return view ? view->GetSketchView() : nullptr;
}

// The stage view the timeline shows (null without the panel).
CSketchView* TimelineView()
{
    tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
    return track ? track->GetView() : nullptr;
}

TEST(ForcedViewWindow, AScriptWorksOnTheDrawingBehindAndTheTabInFrontGetsTheCommandsBack)
{
    AppWindowHarness h("kesto_shell_commands_tests");
    CSketchView* behind = h.NewDrawing();
    CSketchView* front = h.NewDrawing();
    ASSERT_TRUE(behind && front && behind != front);
    ASSERT_EQ(h.app.GetActiveSketchView(), front);
    ASSERT_EQ(CommandsView(), front);
    {
        JSInterp::stForceActiveSketchView force(behind);
        EXPECT_EQ(h.app.GetActiveSketchView(), behind);
        EXPECT_EQ(JSInterp::GetInstance()->GetActiveSketchView(), behind);
        EXPECT_EQ(CommandsView(), behind);
        EXPECT_EQ(TimelineView(), behind);
        // Forcing the forced view again changes nothing.
        JSInterp::stForceActiveSketchView again(behind);
    }
    EXPECT_EQ(h.app.GetActiveSketchView(), front);
    EXPECT_EQ(CommandsView(), front);
    EXPECT_EQ(TimelineView(), front);
    {
        // The view of the document in front is forced as it stands.
        JSInterp::stForceActiveSketchView same(front);
        EXPECT_EQ(JSInterp::GetInstance()->GetForcedSketchView(), nullptr);
    }
    {
        JSInterp::stForceActiveSketchView kept(behind, true);
    }
    EXPECT_EQ(CommandsView(), behind) << "a kept view keeps the commands";
    EXPECT_EQ(h.app.GetActiveSketchView(), front) << "the forced view itself ends with its scope";
}

// A script tab in front shows no stage: the timeline passes it by and
// keeps the stage it showed, the selection lets go of that stage and the
// message boxes see none in front; a stage in front again is followed by
// all.
TEST(ForcedViewWindow, AScriptTabInFrontIsPassedByOnTheTimelineAndClearsTheSelection)
{
    const std::filesystem::path folder = kestotest::ScratchFolder("window-script-in-front");
    const std::filesystem::path script = kestotest::MakeFile(folder / "tool.jsks", "ks.trace(1);\n");
    AppWindowHarness h("kesto_shell_commands_tests");
    CSketchView* first = h.NewDrawing();
    ASSERT_TRUE(first);
    tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance();
    ASSERT_EQ(TimelineView(), first);
    ASSERT_EQ(selection->GetSelection().view, first);
    EXPECT_EQ(tarvel::sketch_controller::GetActiveSketchView(), first);

    revozodod::filesupport::File file(kestotest::U16(script));
    kestopro::BaseDocument* scriptDocument = h.app.OpenDocument(&file);
    ASSERT_TRUE(scriptDocument);
    ASSERT_EQ(h.app.GetActiveDocument(), scriptDocument);
    EXPECT_EQ(h.app.GetActiveSketchView(), nullptr);
    EXPECT_EQ(TimelineView(), first);
    EXPECT_EQ(selection->GetSelection().view, nullptr);
    EXPECT_EQ(tarvel::sketch_controller::GetActiveSketchView(), nullptr);

    CSketchView* second = h.NewDrawing();
    ASSERT_TRUE(second && second != first);
    EXPECT_EQ(TimelineView(), second);
    EXPECT_EQ(selection->GetSelection().view, second);
    EXPECT_EQ(tarvel::sketch_controller::GetActiveSketchView(), second);
}

TEST(ScriptHostWindow, ATurnOfTheThemeReachesTheScriptsListeners)
{
    AppWindowHarness h("kesto_shell_commands_tests");
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    ASSERT_TRUE(scope);
    CString result;
    JSInterp::ExecuteScript(scope, u"var turns = 0; ks.addEventListener('themeChanged', function () { turns++; })",
                            CString(u"theme.jsks"), 1, CString(), &result);
    nubraui::ui::AnnounceThemeChange();
    JSInterp::ExecuteScript(scope, u"turns", CString(u"theme.jsks"), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"1"));
}

// The Redo item of the Edit menu (its text follows what it would do).
QAction* RedoItem(AppWindowHarness& h)
{
    QMenu* edit = h.Menu("Edit");
    if (!edit)
        return nullptr;
    Q_EMIT edit->aboutToShow();
    for (QAction* item : edit->actions())
        if (item->text().startsWith("Redo") || item->text().startsWith("Repeat"))
            return item;
    return nullptr;
}

TEST(ScriptHostWindow, EditRepeatReplaysTheNewestStepsScriptOnTheStage)
{
    namespace fs = std::filesystem;
    AppWindowHarness h("kesto_shell_commands_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    // Two rectangles; the first, selected with a frame, is deleted.
    h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 3000});
    h.Draw(Qt::Key_R, SPOINT{6000, 1000}, SPOINT{8000, 3000});
    CPicLayer* layer = view->ActiveLayer();
    CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
    ASSERT_TRUE(key);
    const int drawn = key->shape.nEdges;
    h.DragStage(SPOINT{500, 500}, SPOINT{3500, 3500});
    ASSERT_TRUE(h.Choose({"Edit", "Clear"}));
    const int left = key->shape.nEdges;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, drawn);
    // With the second one selected, Redo offers the Delete again; its
    // script, run by the script host, deletes that one too.
    h.DragStage(SPOINT{5500, 500}, SPOINT{8500, 3500});
    QAction* redo = RedoItem(h);
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->text().toStdString(), "Repeat Delete");
    ASSERT_TRUE(redo->isEnabled());
    h.Window()->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "edit-repeat-before.png").string()));
    redo->trigger();
    h.Settle();
    EXPECT_EQ(key->shape.nEdges, 0);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Delete");
    h.Window()->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "edit-repeat-after.png").string()));
    // The replay is a step of its own: undoing it brings the second back.
    ASSERT_TRUE(h.Choose({"Edit", "Undo Delete"}));
    EXPECT_EQ(key->shape.nEdges, left);
}

} // namespace

namespace {

// Counts the paint events a widget gets while a script runs, before and
// after the first question the script's run asked.
class PaintsWhileRunning : public QObject {
public:
    PaintsWhileRunning(QWidget* widget, const kestotest::ScriptedAlertHandler& alerts) : m_alerts(alerts)
    {
        widget->installEventFilter(this);
    }
    int beforeQuestion = 0;
    int afterQuestion = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && JSInterp::ScriptIsExecuting())
            ++(m_alerts.texts.empty() ? beforeQuestion : afterQuestion);
        return QObject::eventFilter(watched, event);
    }

private:
    const kestotest::ScriptedAlertHandler& m_alerts;
};

// A long script leaves the window alive: the stage paints the rectangle
// the script drew while the script goes on, and once "keep running?" is
// answered Yes the whole window paints again over the question.
TEST(ScriptHostWindow, ALongScriptLetsTheWindowPaintAndTheQuestionLeavesNothingBehind)
{
    AppWindowHarness h("kesto_shell_commands_tests");
    ASSERT_TRUE(h.NewDrawing());
    kestotest::ScriptedAlertHandler alerts;
    alerts.answers = {alertstyle::kAnswerYes, alertstyle::kAnswerYes, alertstyle::kAnswerYes, alertstyle::kAnswerYes};
    PaintsWhileRunning stage(h.ActiveStage()->GetScrollView()->viewport(), alerts);
    PaintsWhileRunning window(h.Window(), alerts);
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    const uint32_t limit = host->GetRunawayTimeLimit();
    host->SetRunawayTimeLimit(400);
    JSInterp::SetWatchdogPeriod(20);
    CString result;
    JSInterp::ExecuteScript(host->GetFirstScope(),
                            u"ks.getDocumentDOM().addNewRectangle({left: 20, top: 20, right: 200, bottom: 200}, 0);\n"
                            u"var start = Date.now(); while (Date.now() - start < 900) {}\n",
                            CString(u"long.jsks"), 1, CString(), &result);
    JSInterp::SetWatchdogPeriod(250);
    host->SetRunawayTimeLimit(limit);
    ASSERT_FALSE(alerts.texts.empty()) << "asked";
    for (const std::u16string& text : alerts.texts)
        EXPECT_NE(text.find(u"has been running for a long time"), std::u16string::npos) << "and it went on";
    EXPECT_GT(stage.beforeQuestion, 0) << "the stage painted while the script ran";
    EXPECT_GT(window.afterQuestion, 0) << "the window painted again after the question";
}

} // namespace

namespace {

// What the document tabs showed while a script ran: the most tabs a paint
// of their bar drew, and whether the newest tab's page painted with the
// start page gone from over it.
class TabsWhileRunning : public QObject {
public:
    TabsWhileRunning(QTabWidget* tabs, QWidget* startPage) : m_tabs(tabs), m_startPage(startPage)
    {
        tabs->tabBar()->installEventFilter(this);
        QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int) {
            if (QWidget* page = m_tabs->currentWidget())
                for (QWidget* each : page->findChildren<QWidget*>())
                    each->installEventFilter(this);
        });
    }
    int mostTabsPainted = 0;
    bool newPagePainted = false;
    bool newPageUncovered = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && JSInterp::ScriptIsExecuting()) {
            if (watched == m_tabs->tabBar()) {
                mostTabsPainted = std::max(mostTabsPainted, m_tabs->count());
            } else {
                newPagePainted = true;
                newPageUncovered = newPageUncovered || !m_startPage || !m_startPage->isVisible();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTabWidget* m_tabs;
    QWidget* m_startPage;
};

// A document a long script makes gets its tab at once: the start page goes,
// the tab bar shows the tab and its stage paints while the script goes on.
TEST(ScriptHostWindow, ATabALongScriptMakesShowsWhileTheScriptRuns)
{
    // The first document of the session: the tabs come from nowhere.
    AppWindowHarness h("kesto_shell_commands_tests");
    auto* tabs = h.Window()->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 0);
    auto* startPage = h.Window()->findChild<QWidget*>(QStringLiteral("StartPage"));
    ASSERT_TRUE(startPage && startPage->isVisible()) << "the start page shows while no document is open";
    TabsWhileRunning seen(tabs, startPage);
    kestotest::ScriptedAlertHandler alerts;
    alerts.answers = {alertstyle::kAnswerYes, alertstyle::kAnswerYes, alertstyle::kAnswerYes, alertstyle::kAnswerYes};
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    JSInterp::SetWatchdogPeriod(20);
    CString result;
    JSInterp::ExecuteScript(host->GetFirstScope(),
                            u"ks.createDocument();\n"
                            u"var start = Date.now(); while (Date.now() - start < 600) {}\n",
                            CString(u"maker.jsks"), 1, CString(), &result);
    JSInterp::SetWatchdogPeriod(250);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(seen.mostTabsPainted, 1) << "the bar drew the new tab while the script ran";
    EXPECT_TRUE(seen.newPagePainted) << "the new document's stage painted while the script ran";
    EXPECT_TRUE(seen.newPageUncovered) << "with the start page gone from over it";
}

} // namespace
