// The Actions panel in the whole main window, offscreen: a keyframe chosen
// in the timeline and F9 show the panel with the navigator and the editor;
// a script typed there marks the drawing modified, puts the script mark on
// the timeline's cell and a row in the navigator; saved as a document
// folder and as a package and reopened, the keyframe still holds it, and
// File > Publish hands it to the movie's frame-script map. The script
// navigation brings the panel and the keyframe; a missing script file is
// named in a message.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <fstream>
#include <functional>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ActionscriptNavigator.h"
#include "ActionscriptEditor/ActionscriptNavigatorController.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "History/UndoStep.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/TraceHost.h"
#include "StageCommands/ViewCommandHandler.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "AppDocuments/KsDocument.h"
#include "shell/window/DebuggerHost.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ActionscriptFrameTab;
using kestotest::AppWindowHarness;

// The keyframe at frame 1 of the scene's layer of that name.
CPicFrame* KeyframeOf(CSketchDoc* doc, const char16_t* layerName)
{
    CPicPage* content = PagesOf(*doc).GetFirstPage()->GetContent();
    for (int i = 0; i < content->GetNumLayers(); ++i)
        if (content->GetLayerFromIndex(i)->GetName() == CString(layerName))
            return content->GetLayerFromIndex(i)->FindFrame(0);
    return nullptr;
}

std::vector<std::u16string> NavigatorRows(ActionscriptFrameTab& panel)
{
    std::vector<std::u16string> rows;
    const kestoauth::ActionscriptNavigator& tree = *panel.GetNavigator();
    for (size_t i = 0; i < tree.CountRows(false); ++i)
        rows.push_back(dynamic_cast<kestoauth::ActionscriptNavigatorNode*>(tree.GetRow(i))->GetLabel());
    return rows;
}

QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

class ActionsPanelWindowTest : public ::testing::Test {
protected:
    tarvel::TarvelTimelinePanel* Timeline()
    {
        return dynamic_cast<tarvel::TarvelTimelinePanel*>(
            pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    }
    // The centre of a timeline cell (panel coordinates) of a row from the top.
    tarvel::TPoint Cell(int frame, int row)
    {
        tarvel::TarvelTrackControl* track = Timeline()->GetTrackControl();
        const tarvel::TRect g = track->mFrameGridRect;
        return tarvel::TPoint{g.x + (frame - track->mStartFrame) * track->mFrameWidth + track->mFrameWidth / 2,
                              g.y + row * track->mLayerHeight + track->mLayerHeight / 2};
    }
    void ClickCell(int frame, int row)
    {
        using nubraui::ui::MouseEvent;
        Timeline()->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, Cell(frame, row), 0));
        Timeline()->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, Cell(frame, row), 0));
        h.Settle();
    }
    QWidget* ViewOf(pellowhost::PellowPanel* panel)
    {
        return h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    }
    // Save As through the file dialog, to the path.
    bool SaveAs(const fs::path& path)
    {
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {kestotest::U16(path)};
                result.filterIndex = 0;
                return result;
            });
        const bool chosen = h.Choose({"File", "Save As..."});
        nubraui::dialogs::SetFileDialogBackend(previous);
        return chosen;
    }

    AppWindowHarness h{"kesto_shell_actions_tests"};
};

TEST_F(ActionsPanelWindowTest, F9ShowsTheKeyframesScriptWhichSavesReopensAndPublishes)
{
    const fs::path folder = kestotest::ScratchFolder("actions");
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicFrame* frame = KeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->Actions().HasActions());

    // Keyframes chosen in the timeline: the drawing stays as it was. Then
    // frame 1 of "Layer 1" (the fourth row), and F9.
    ClickCell(0, 2);
    ClickCell(0, 3);
    ASSERT_EQ(frame->Layer()->IsCurrent(), true);
    EXPECT_FALSE(h.app.GetActiveKsDocument()->DoIsDirty());
    QWidget* timelineView = ViewOf(Timeline());
    ASSERT_TRUE(timelineView);
    const tarvel::TPoint cell = Cell(0, 3);
    const QRect cellArea(static_cast<int>(cell.x) - 4, static_cast<int>(cell.y) - 6, 8, 12);
    const QImage cellBefore = Grab(timelineView).copy(cellArea);
    // The workspace keeps the panel as a tab behind the Timeline's; F9
    // brings it to the front of its dock.
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    EXPECT_FALSE(panels.IsPanelShown(pellowhost::kActionsPanel));
    h.Key(Qt::Key_F9);
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->IsPanelVisible());
    EXPECT_TRUE(panels.IsPanelShown(pellowhost::kActionsPanel));
    EXPECT_FALSE(panel->IsFloating()) << "docked";
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_EQ(panel->GetController()->GetShownContainer(), &frame->Actions());

    // The grab shows the navigator ("No Scripts" yet, once the shown panel
    // has walked the document) beside the editor.
    h.SettleUntil([&] { return panel->IsEmptyNoticeShown(); });
    QWidget* panelView = ViewOf(panel);
    ASSERT_TRUE(panelView);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    const QImage before = Grab(panelView);
    before.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "actions-panel-empty.png").string()));
    const QRect editorArea(editor->mapTo(panelView, QPoint(0, 0)), editor->size());
    EXPECT_TRUE(before.rect().contains(editorArea));
    EXPECT_GT(editorArea.width(), before.width() / 2) << "the editor's pane has its room";
    QWidget* treeView = nullptr;
    for (QWidget* child : panelView->findChildren<QWidget*>(QStringLiteral("treeScrollView")))
        if (child->isVisible())
            treeView = child;
    // The navigator's pane lies on its left ("No Scripts" stands in it yet).
    ASSERT_TRUE(treeView || panel->IsEmptyNoticeShown());
    EXPECT_GT(editorArea.left(), 40);
    EXPECT_TRUE(panel->IsEmptyNoticeShown());

    // Moving between keyframes leaves the drawing as it was.
    CScriptSelector::SelectKeyframe(view, KeyframeOf(doc, u"Rectangle"));
    h.Settle();
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), KeyframeOf(doc, u"Rectangle"));
    CScriptSelector::SelectKeyframe(view, frame);
    h.Settle();
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_FALSE(h.app.GetActiveKsDocument()->DoIsDirty());

    // A script typed into the editor: the drawing is modified, the
    // timeline's cell gets its mark, the navigator a row.
    QTest::mouseClick(editor, Qt::LeftButton);
    h.Settle();
    h.Type("stop();");
    EXPECT_EQ(panel->GetText(), "stop();");
    EXPECT_TRUE(h.app.GetActiveKsDocument()->DoIsDirty());
    EXPECT_TRUE(frame->Actions().HasActions());
    h.SettleUntil([&] { return NavigatorRows(*panel).size() == 2; });
    EXPECT_EQ(NavigatorRows(*panel), (std::vector<std::u16string>{u"Scene 1", u"Layer 1 : Frame 1"}));
    EXPECT_FALSE(panel->IsEmptyNoticeShown());
    h.Settle();
    // The navigator shown in the notice's place lays its rows out across
    // its width: their names and icons show.
    for (size_t i = 0; i < panel->GetNavigator()->CountRows(false); ++i)
        EXPECT_GT(panel->GetNavigator()->GetRow(i)->GetCellRect(0).width, 40.0f) << "row " << i;
    EXPECT_TRUE(panel->IsPanelVisible()) << "the panel stays in front";
    // The Timeline's tab in front: its cell shows the script mark; F9
    // brings the panel back.
    panels.ShowPanel(tarvel::TarvelTimelinePanel::kID, pellowhost::PanelManager::kShow);
    h.Settle();
    EXPECT_FALSE(panel->IsPanelVisible());
    EXPECT_NE(Grab(timelineView).copy(cellArea), cellBefore) << "the script mark";
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_F9);
    ASSERT_TRUE(panel->IsPanelVisible());
    // Shown again, the navigator walks the document again.
    h.SettleUntil([&] { return NavigatorRows(*panel).size() == 2; });
    const QImage typed = Grab(panelView);
    typed.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "actions-panel.png").string()));

    // The scene's row goes to its first scripted keyframe; the symbols
    // row has nowhere to go.
    CScriptSelector::SelectKeyframe(view, KeyframeOf(doc, u"Oval"));
    h.Settle();
    ASSERT_EQ(panel->GetController()->GetActiveFrame(), KeyframeOf(doc, u"Oval"));
    ASSERT_FALSE(panel->GetNavigator()->GetTopLevelRows().empty());
    auto* sceneRow = dynamic_cast<kestoauth::SceneNavNode*>(panel->GetNavigator()->GetTopLevelRows().front().get());
    ASSERT_TRUE(sceneRow);
    sceneRow->NavigateTo();
    h.Settle();
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_TRUE(frame->Layer()->IsCurrent());
    kestoauth::TopLevelSymbolsNavNode().NavigateTo();
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_EQ(panel->GetText(), "stop();");

    // Publish asks for the shown script first.
    EXPECT_EQ(frame->Actions().GetSyncState(), CActionTextContainer::kLiveEdited);
    ViewCommandHandler::SaveASChanges();
    EXPECT_NE(frame->Actions().GetSyncState(), CActionTextContainer::kLiveEdited);

    // Saved as a document folder and as a package, each reopened.
    const fs::path asFolder = folder / "scripted" / "scripted.xks";
    const fs::path asPackage = folder / "scripted.ksa";
    ASSERT_TRUE(SaveAs(asFolder));
    ASSERT_TRUE(fs::exists(asFolder));
    ASSERT_TRUE(SaveAs(asPackage));
    ASSERT_TRUE(fs::exists(asPackage));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& saved : {asFolder, asPackage}) {
        SCOPED_TRACE(saved.string());
        ASSERT_TRUE(h.Open(saved));
        CSketchDoc* reopened = h.app.GetActiveSketchView()->GetDocument();
        CPicFrame* key = KeyframeOf(reopened, u"Layer 1");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->Actions().GetActionText(), CString(u"stop();"));
        // The publish's lines brought the Output panel, a tab of the same
        // group, to the front: the Actions panel comes back.
        pellowhost::PellowWorkspaceUtil::BringToFront(panel);
        h.SettleUntil([&] { return NavigatorRows(*panel).size() == 2; });
        EXPECT_EQ(NavigatorRows(*panel), (std::vector<std::u16string>{u"Scene 1", u"Layer 1 : Frame 1"}));
        // File > Publish: the main timeline's class reaches the compiler
        // with the script as its first frame's function.
        asctest::ScriptedCompiler compiler;
        ASSERT_TRUE(h.Choose({"File", "Publish"}));
        ASSERT_EQ(compiler.record.units.size(), 1u);
        const asctest::CompileRecord::Unit& unit = compiler.record.units.front();
        ASSERT_FALSE(unit.functions.empty());
        EXPECT_EQ(unit.functions.front(), "frame1");
        EXPECT_NE(unit.bodies.front().find("stop();"), std::string::npos) << unit.bodies.front();
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }
}

// The tab widget of the dock holding the tab of that label, and its index.
QTabWidget* TabsHolding(QMainWindow* window, const QString& label, int& index)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == label && tabs->isVisible()) {
                index = i;
                return tabs;
            }
    index = -1;
    return nullptr;
}

// On a fresh profile the workspace holds the panel as a tab not yet built:
// a click on its tab builds and shows it, and its navigator lists the
// document's scripted keyframes at once, each row drawn with its name in
// the navigator's pane.
// Leaving the debug workspace, the Actions panel shows the stage's frame
// and inspector again, whatever it showed meanwhile.
TEST_F(ActionsPanelWindowTest, LeavingTheDebugWorkspaceShowsTheStagesFrameAgain)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CPicFrame* frame = KeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame);
    ClickCell(0, 3);
    h.Key(Qt::Key_F9);
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->GetController()->GetActiveFrame(), frame);

    kestopro::DebuggerHost host(h.app);
    host.EnterDebugWorkspace();
    h.Settle();
    panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel) << "the Debug workspace has the Actions panel";
    panel->GetController()->SetActionContainer(nullptr);
    ASSERT_EQ(panel->GetController()->GetShownContainer(), nullptr);
    host.LeaveDebugWorkspace();
    h.Settle();
    panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_EQ(panel->GetController()->GetShownContainer(), &frame->Actions());
}

TEST_F(ActionsPanelWindowTest, ThePanelFirstShownByItsTabListsTheScriptsInItsNavigator)
{
    const fs::path folder = kestotest::ScratchFolder("actions-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Motion", folder / "Motion", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(folder / "Motion" / "Motion.xks"));
    ASSERT_FALSE(pellowhost::PanelManager::Instance().IsPanelShown(pellowhost::kActionsPanel));
    int index = -1;
    QTabWidget* tabs = TabsHolding(h.Window(), QStringLiteral("Actions"), index);
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    h.Settle();
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->IsPanelVisible());
    const std::vector<std::u16string> scripts{u"Scene 1", u"Actions : Frame 5", u"Actions : Frame 10"};
    h.SettleUntil([&] { return NavigatorRows(*panel) == scripts; });
    EXPECT_EQ(NavigatorRows(*panel), scripts);
    EXPECT_FALSE(panel->IsEmptyNoticeShown());
    // Each row's name has the pane's width to be drawn in.
    kestoauth::ActionscriptNavigator& tree = *panel->GetNavigator();
    QWidget* panelView = ViewOf(panel);
    ASSERT_TRUE(panelView);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    const int pane = editor->mapTo(panelView, QPoint(0, 0)).x();
    EXPECT_GT(tree.GetColumnWidth(0), pane / 2.0f) << "the pane is " << pane << " pixels wide";
    for (size_t i = 0; i < tree.CountRows(false); ++i)
        EXPECT_GT(tree.GetRow(i)->GetCellRect(0).width, pane / 2.0f) << i;
    const QImage shown = Grab(panelView);
    shown.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "actions-panel-by-tab.png").string()));
}

TEST_F(ActionsPanelWindowTest, ScriptNavigationBringsThePanelAndTheKeyframe)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    CSketchDoc* doc = view->GetDocument();
    CDocumentPage* scene = PagesOf(*doc).GetFirstPage();
    CPicFrame* frame = KeyframeOf(doc, u"Oval");
    ASSERT_TRUE(frame);

    EXPECT_FALSE(CScriptSelector::ActivateFrame(nullptr, scene, frame));
    EXPECT_FALSE(CScriptSelector::ActivateFrame(doc, scene, nullptr));
    const TLibraryItemID parent = scene->GetParentID();
    scene->SetParentID(kTrashFolderID);
    EXPECT_FALSE(CScriptSelector::ActivateFrame(doc, scene, frame)) << "nothing in the trash";
    scene->SetParentID(parent);
    EXPECT_TRUE(CScriptSelector::ActivateFrame(doc, scene, frame));
    h.Settle();
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsPanelVisible());
    EXPECT_TRUE(frame->Layer()->IsCurrent());
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), static_cast<kestoauth::TextEditorContainer*>(panel));
    // The timeline's frame menu shows and hides the same panel.
    tarvel::TarvelTrackControl::ActionsPanelAccess& actions = Timeline()->GetTrackControl()->mActionsPanel;
    ASSERT_TRUE(actions.toggle && actions.shown);
    EXPECT_TRUE(actions.shown());
    actions.toggle();
    h.Settle();
    EXPECT_FALSE(actions.shown());
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), nullptr) << "hidden";
    actions.toggle();
    h.Settle();
    EXPECT_TRUE(actions.shown());
    EXPECT_EQ(ActionscriptFrameTab::FindOpenPanel(), panel) << "the same panel again";

    // Line 2 of the editor, selected from its end back to its start.
    panel->SetText("a();\nplay();\nb();\n");
    CScriptSelector selector;
    EXPECT_FALSE(selector.Navigate(nullptr, 1, true));
    EXPECT_TRUE(selector.Navigate(panel, 1, true));
    EXPECT_EQ(panel->GetEditor()->GetSelectionStart(), 5);
    EXPECT_EQ(panel->GetEditor()->GetSelectionEnd(), 12);
    EXPECT_EQ(panel->GetEditor()->GetCurrentPosition(), 5);
    panel->SetText("");

    // A missing script file is named; an existing one opens in a tab.
    kestotest::ScriptedAlertHandler alerts;
    const fs::path folder = kestotest::ScratchFolder("actions-files");
    const fs::path missing = folder / "Missing.as";
    EXPECT_FALSE(CScriptSelector::OpenExternalScript(kestotest::U16(missing)));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"\"" + kestotest::U16(missing) + u"\" was not found"), std::u16string::npos);
    EXPECT_FALSE(CScriptSelector::OpenExternalScript(kestotest::U16(folder))) << "a folder is no script";
    const fs::path script = kestotest::MakeFile(folder / "Main.as", "trace(1);\n");
    EXPECT_TRUE(CScriptSelector::OpenExternalScript(kestotest::U16(script)));
    h.Settle();
    ASSERT_TRUE(h.app.GetActiveDocument());
    EXPECT_EQ(h.app.GetActiveDocument()->GetPathName(), kestotest::U16(script));
    EXPECT_TRUE(CScriptSelector::OpenExternalScript(kestotest::U16(script))) << "open already: to the front";
    EXPECT_EQ(alerts.texts.size(), 2u);
}

} // namespace

namespace {

// Commands > Run Command... of a script that sets the Actions panel's text:
// the panel opens on the keyframe the view shows and its editor shows the
// text.
// A debugger stop in a frame script shows that keyframe in the Actions
// panel and marks the line; a record whose frame is gone says so in the
// Output panel.
TEST_F(ActionsPanelWindowTest, ADebuggerStopInAFrameScriptShowsItsKeyframe)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CPicFrame* frame = KeyframeOf(doc, u"Oval");
    ASSERT_TRUE(frame);
    LayerScript script(false);
    script.m_page = PagesOf(*doc).GetFirstPage();
    script.m_frame = frame;
    LineToNameInfo info;
    CFrameDebugData data(&script, &info, 1, u"Scene 1::frame1");

    struct Marks : orrin::messaging::Listener<const kestoauth::DebugExecutionChangedMessage&> {
        void ListenToMessage(const kestoauth::DebugExecutionChangedMessage& message) override
        {
            lines.push_back(message.frameScript ? message.line : -100);
        }
        std::vector<int> lines;
    } marks;
    marks.ListenTo(CVrexDebugManager::GetDebugExecutionBroadcaster());
    struct Output : kestoprocore::trace::TraceHandler {
        void HandleAppendString(const std::u16string& text) override { written += text; }
        std::u16string written;
    } output;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&output);
    EXPECT_TRUE(CVrexDebugManager::Instance()->NavigateToStopLocation(false, u"frame1", 3, &data));
    h.Settle();
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsPanelVisible());
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    EXPECT_TRUE(frame->Layer()->IsCurrent());
    EXPECT_EQ(marks.lines, std::vector<int>{2});

    LayerScript gone(false);
    CFrameDebugData lost(&gone, &info, 1, u"Scene 1::frame9");
    EXPECT_FALSE(CVrexDebugManager::Instance()->NavigateToStopLocation(false, u"frame9", 3, &lost));
    kestoprocore::trace::InstallMasterTraceHandler(previous);
    EXPECT_EQ(CString(output.written).ToUtf8(), "Cannot display source code at this location.\n");
    EXPECT_EQ(marks.lines, std::vector<int>{2});
    marks.StopListening();
}

TEST_F(ActionsPanelWindowTest, AScriptRunFromTheCommandsMenuSetsTheEditorsText)
{
    const fs::path folder = kestotest::ScratchFolder("actions-script");
    const fs::path script = folder / "set.jsks";
    {
        std::ofstream out(script);
        out << "ks.trace(ks.actionsPanel.setText(\"trace(1);\") + \" \" + ks.actionsPanel.getText());\n";
    }
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    ClickCell(0, 3);
    CPicFrame* frame = KeyframeOf(view->GetDocument(), u"Layer 1");
    ASSERT_TRUE(frame);
    EXPECT_FALSE(pellowhost::PanelManager::Instance().IsPanelShown(pellowhost::kActionsPanel));
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.Settle();
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetTextString(), u"trace(1);");
    EXPECT_EQ(panel->GetController()->GetActiveFrame(), frame);
    QWidget* panelView = ViewOf(panel);
    ASSERT_TRUE(panelView);
    const QImage shot = Grab(panelView);
    shot.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "actions-panel-script-text.png").string()));
    // The editor's widget holds the text the script set.
    QWidget* editor = nubratexteditor::EditorWidgetOf(*panel->GetEditor());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
}

}  // namespace

namespace {

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The panel showing a movie clip instance's script (the container handed to
// its controller) follows what changes that script outside the editor: a
// change of the instance as a step of its own, the instance turned into a
// graphic (which drops its script) and the Undo of each; a save after the
// last Undo writes the text that Undo brought back.
TEST_F(ActionsPanelWindowTest, AnInstancesScriptShownFollowsItsChangesAndTheirUndoAndTheSaveKeepsTheUndoneText)
{
    kestotest::SymbolDialogAnswer symbols(u"Clip");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 3000});
    h.ClickStage(SPOINT{2000, 2000});
    h.Key(Qt::Key_F8);
    const std::vector<CPicObj*> selected = view->GetSelectedStageObjects();
    ASSERT_EQ(selected.size(), 1u);
    auto* instance = dynamic_cast<CPicSymbol*>(selected.front());
    ASSERT_TRUE(instance && instance->GetBehavior() == 2);
    instance->SetActions(CString(u"play();"));
    view->GetDocument()->FreeTransactions(0);

    if (!pellowhost::PanelManager::Instance().IsPanelShown(pellowhost::kActionsPanel))
        ASSERT_TRUE(h.Choose({"Window", "Actions"}));
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel && panel->GetController());
    panel->GetController()->SetActionContainer(&instance->Actions());
    h.Settle();
    ASSERT_EQ(panel->GetText(), "play();");

    struct Change {
        const char* name;
        std::function<void()> edit;
        const char* shown;
    };
    const Change changes[] = {
        {"the script set", [&] { instance->SetActions(CString(u"stop();")); }, "stop();"},
        {"the instance a graphic", [&] { instance->SetBehavior(0); }, ""},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TryAsUndoStep(view->GetPage(), TransactionDescriptor(edittype::kUndefined), c.edit));
        h.Settle();
        EXPECT_EQ(instance->Actions().GetActionText().ToUtf8(), c.shown);
        EXPECT_EQ(panel->GetText(), c.shown) << "the editor shows the change";
        h.ActiveStage()->GetScrollView()->viewport()->setFocus();
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        EXPECT_EQ(instance->GetBehavior(), 2);
        EXPECT_EQ(instance->Actions().GetActionText(), CString(u"play();"));
        EXPECT_EQ(panel->GetText(), "play();") << "the editor shows the text Undo brought back";
    }

    // Saved, the document holds the instance's script as Undo left it.
    const fs::path saved = kestotest::ScratchFolder("actions-instance") / "clip" / "clip.xks";
    ASSERT_TRUE(SaveAs(saved));
    const std::string document = FileText(saved.parent_path() / "DOMDocument.xml");
    EXPECT_NE(document.find("play();"), std::string::npos) << document;
    EXPECT_EQ(document.find("stop();"), std::string::npos) << document;
    panel->GetController()->SetActionContainer(nullptr);
}
