// The Compiler Errors panel in the whole main window, offscreen: a
// compiler's message about frame 1 of the Welcome drawing opens the panel
// with its row and count; Go to Source shows the frame's script in the
// Actions panel with the line selected and marked; Clear empties the list
// and takes the marker away. A message about a script file marks its line
// once the file's tab becomes the active view.
#include "shell/tests/window/AppWindowHarness.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTabWidget>
#include <QToolTip>

#include <fstream>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "TarvelPanels/ErrorInfo.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/ErrorsPanelTree.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ErrorsPanel;
using kestotest::AppWindowHarness;
namespace compiler = ksacompiler::messaging;

CPicFrame* FirstKeyframeOf(CSketchDoc* doc, const char16_t* layerName)
{
    CPicPage* content = PagesOf(*doc).GetFirstPage()->GetContent();
    for (int i = 0; i < content->GetNumLayers(); ++i)
        if (content->GetLayerFromIndex(i)->GetName() == CString(layerName))
            return content->GetLayerFromIndex(i)->FindFrame(0);
    return nullptr;
}

// A script file in a folder of the test output with a syntax error on its
// second line.
fs::path WriteScriptWithError(const char* folderName, const char* fileName)
{
    const fs::path folder = fs::path(KESTO_TEST_OUTPUT_DIR) / folderName;
    fs::create_directories(folder);
    const fs::path path = fs::absolute(folder / fileName);
    std::ofstream(path, std::ios::binary) << "package {\n    public class Main { foo( }\n}\n";
    return path;
}

// What the compiler reports of that line; `info` stays the message's record.
void SendFileError(const fs::path& path, CompilerErrorInfo& info)
{
    info.filePath = CString::FromUtf8(path.string());
    info.line = 1;
    compiler::CompilerErrorMessage message;
    message.data.SetErrorLocation(CString::FromUtf8(path.string() + ", Line 2").Str());
    message.data.SetErrorDescription(u"1084: Syntax error: expecting rightparen before rightbrace.");
    message.data.SetErrorInfo(&info);
    compiler::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
}

// What the compiler reports of a syntax error on the first line of the
// frame's script; `info` stays the message's record.
void SendFrameError(CSketchDoc* doc, CPicFrame* frame, CompilerErrorInfo& info, int line = 0)
{
    info.object = frame;
    info.page = PagesOf(*doc).GetFirstPage();
    info.line = line;
    compiler::CompilerErrorMessage message;
    message.document = doc;
    message.data.SetErrorLocation(u"Scene 1, Layer 'Layer 1', Frame 1, Line " + std::u16string(1, u'1' + line));
    message.data.SetErrorDescription(u"1084: Syntax error: expecting rightparen before end of program.");
    message.data.SetErrorInfo(&info);
    compiler::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
}

TEST(ErrorsPanelWindowTest, AMessageOpensThePanelAndGoesToItsSource)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CPicFrame* frame = FirstKeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame);
    frame->Actions().SetActionText(CString(u"foo(\nstop();"));
    QAction* item = h.MenuItem({"Window", "Compiler Errors"});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());

    // What the compiler reports of a syntax error on frame 1's first line.
    compiler::GetStartCompileMessageBroadcaster().BroadcastMessage({doc, true});
    CompilerErrorInfo info;
    SendFrameError(doc, frame, info);
    compiler::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({1, 0});
    compiler::GetStopCompileMessageBroadcaster().BroadcastMessage({doc, true});
    h.Settle();

    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    EXPECT_TRUE(panels.IsPanelShown(ErrorsPanel::kPanelID));
    auto* panel = dynamic_cast<ErrorsPanel*>(panels.GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->CountRows(false), 1u);
    kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(0));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->location, u"Scene 1, Layer 'Layer 1', Frame 1, Line 1");
    EXPECT_EQ(panel->GetToolbar()->GetErrorsText(), u"1 Errors");
    EXPECT_TRUE(panel->ErrorsExist(true));
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    const QImage shot = view->grab().toImage();
    shot.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "errors-panel.png").string()));
    // The column titles are drawn in the strip between the toolbar and the
    // list: text over the strip's plain colour under each title.
    const auto inkIn = [&shot](int left, int right) {
        const double ratio = shot.devicePixelRatio();
        const int top = static_cast<int>(28 * ratio), bottom = static_cast<int>(44 * ratio);
        const QRgb plain = shot.pixel(static_cast<int>((right - 2) * ratio), static_cast<int>(30 * ratio));
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = static_cast<int>(left * ratio); x < static_cast<int>(right * ratio); ++x)
                ink += shot.pixel(x, y) != plain;
        return ink;
    };
    const int location = static_cast<int>(tree->GetColumnWidth(0));
    EXPECT_GT(inkIn(4, 70), 20) << "the title \"Location\"";
    EXPECT_GT(inkIn(location + 4, location + 90), 20) << "the title \"Description\"";
    // Hovering the description shows its whole text.
    nubraui::controls::QtTreeScrollView* list = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        // The scroll views have no meta-object of their own: Qt's cast would
        // take any scroll area for one.
        for (auto* area : top->findChildren<QAbstractScrollArea*>())
            if (auto* shown = dynamic_cast<nubraui::controls::QtTreeScrollView*>(area); shown && shown->Tree() == tree)
                list = shown;
    ASSERT_TRUE(list);
    const auto cell = tree->GetRow(0)->GetCellRect(1);
    const QPoint point(static_cast<int>(cell.x) + 4, static_cast<int>(cell.y) + 4);
    QHelpEvent hover(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
    QApplication::sendEvent(list->viewport(), &hover);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("1084: Syntax error"))) << QToolTip::text().toStdString();

    // Go to Source: the Actions panel shows frame 1 with line 1 selected
    // and marked.
    panel->GetToolbar()->GoToError();
    h.Settle();
    kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->GetController()->GetActiveFrame(), frame);
    std::pair<int, int> selection;
    actions->GetSelection(selection);
    EXPECT_EQ(std::min(selection.first, selection.second), 0);
    EXPECT_EQ(std::max(selection.first, selection.second), 4) << "the line \"foo(\"";
    ASSERT_TRUE(entry->list);
    EXPECT_TRUE(entry->list->markersLoaded);
    const int marker = entry->marker;
    EXPECT_EQ(actions->GetLineNumberFromMarker(marker), 0);

    // Clear: no rows, no marker.
    panel->GetToolbar()->ClearErrors();
    h.Settle();
    EXPECT_EQ(tree->CountRows(false), 0u);
    EXPECT_EQ(actions->GetLineNumberFromMarker(marker), -1);
    EXPECT_EQ(panel->GetToolbar()->GetErrorsText(), u"0 Errors");
    EXPECT_FALSE(panel->ErrorsExist(false));
}

TEST(ErrorsPanelWindowTest, AScriptFileGetsItsMarkersWhenItsTabBecomesActive)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    const fs::path path = WriteScriptWithError("errors-file", "Main.as");
    // The compiler's message about line 2 of the file, before it is open.
    CompilerErrorInfo info;
    SendFileError(path, info);
    h.Settle();
    auto* panel = dynamic_cast<ErrorsPanel*>(pellowhost::PanelManager::Instance().GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_EQ(tree->CountRows(false), 1u);
    kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(0));
    ASSERT_TRUE(entry && entry->list);
    EXPECT_FALSE(entry->list->markersLoaded);

    ASSERT_TRUE(h.Open(path));
    h.Settle();
    kestoauth::TextEditorContainer* editor = CScriptSelector::GetActiveTextContainer();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(entry->list->markersLoaded);
    EXPECT_EQ(editor->GetLineNumberFromMarker(entry->marker), 1);
}

// Go to Source of a message about a script file that is not open opens
// it in a tab of its own, selects the line and marks it; from a drawing's
// tab, Go to Source brings the script's tab back with the line selected.
TEST(ErrorsPanelWindowTest, GoToSourceOpensTheScriptFilesTabAtTheLine)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    const fs::path path = WriteScriptWithError("errors-goto-file", "Goto.as");
    CompilerErrorInfo info;
    SendFileError(path, info);
    h.Settle();
    auto* panel = dynamic_cast<ErrorsPanel*>(pellowhost::PanelManager::Instance().GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_EQ(tree->CountRows(false), 1u);
    kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(0));
    ASSERT_TRUE(entry && entry->list);
    ASSERT_FALSE(h.app.GetBaseDocumentIfOpen(revozodod::filesupport::File(path.u16string())));

    tree->SelectRow(tree->GetRow(0), true, true);
    panel->GetToolbar()->GoToError();
    h.Settle();
    kestopro::BaseDocument* script = h.app.GetBaseDocumentIfOpen(revozodod::filesupport::File(path.u16string()));
    ASSERT_TRUE(script) << "Go to Source opened the file";
    EXPECT_EQ(h.app.GetActiveDocument(), script);
    auto* tabs = h.Window()->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Goto.as"));
    kestoauth::TextEditorContainer* editor = CScriptSelector::GetActiveTextContainer();
    ASSERT_TRUE(editor);
    const auto expectLineTwo = [&] {
        std::pair<int, int> selection;
        editor->GetSelection(selection);
        EXPECT_EQ(std::min(selection.first, selection.second), 10);
        EXPECT_EQ(std::max(selection.first, selection.second), 40) << "the line \"    public class Main { foo( }\"";
    };
    expectLineTwo();
    EXPECT_TRUE(entry->list->markersLoaded);
    EXPECT_EQ(editor->GetLineNumberFromMarker(entry->marker), 1);
    const QImage shot = h.Window()->grab().toImage();
    shot.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "errors-goto-file.png").string()));

    // From a drawing's tab: the script's tab comes back, the line selected.
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    ASSERT_NE(h.app.GetActiveDocument(), script);
    editor->SetSelection({0, 0});
    panel->GetToolbar()->GoToError();
    h.Settle();
    EXPECT_EQ(h.app.GetActiveDocument(), script);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Goto.as"));
    EXPECT_EQ(CScriptSelector::GetActiveTextContainer(), editor);
    expectLineTwo();
}

// A double click on a message of a frame script or of a script file puts
// the caret on its line at its column (where there is one; without one the
// line is selected).
TEST(ErrorsPanelWindowTest, ADoubleClickGoesToTheMessagesLineAndColumn)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CPicFrame* frame = FirstKeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame);
    frame->Actions().SetActionText(CString(u"stop();\nvar t:String = \"\u00e9t\u00e9\"; foo(\n"));
    const fs::path path = WriteScriptWithError("errors-column", "Column.as");
    CompilerErrorInfo frameInfo, fileInfo, lineOnly;
    frameInfo.column = 22; // "foo(" after the accented text: bytes and units differ
    fileInfo.column = 24;  // the "foo(" of "    public class Main { foo( }"
    SendFrameError(doc, frame, frameInfo, 1);
    SendFileError(path, fileInfo);
    SendFileError(path, lineOnly);
    h.Settle();
    auto* panel = dynamic_cast<ErrorsPanel*>(pellowhost::PanelManager::Instance().GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_EQ(tree->CountRows(false), 3u);
    nubraui::controls::QtTreeScrollView* list = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* area : top->findChildren<QAbstractScrollArea*>())
            if (auto* shown = dynamic_cast<nubraui::controls::QtTreeScrollView*>(area); shown && shown->Tree() == tree)
                list = shown;
    ASSERT_TRUE(list);
    struct Row {
        const char* what;
        int row;
        int from, to; // the selection afterwards (caret alone: from == to)
    } rows[] = {
        {"the frame script's message", 0, 8 + 22 + 2, 8 + 22 + 2},
        {"the file's message", 1, 10 + 24, 10 + 24},
        {"a message without a column", 2, 10, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(row.row));
        ASSERT_TRUE(entry);
        const auto cell = tree->GetRow(row.row)->GetCellRect(1);
        const QPoint point(static_cast<int>(cell.x) + 4, static_cast<int>(cell.y) + 4);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
        h.Settle();
        kestoauth::TextEditorContainer* editor = CScriptSelector::GetActiveTextContainer();
        ASSERT_TRUE(editor);
        std::pair<int, int> selection;
        editor->GetSelection(selection);
        EXPECT_EQ(std::min(selection.first, selection.second), row.from);
        EXPECT_EQ(std::max(selection.first, selection.second), row.to);
    }
}

// The scene of a message goes with its document: the message's row stays,
// and Go to Source reads none of what went (the heap checker's case).
TEST(ErrorsPanelWindowTest, GoToSourceAfterTheScenesDocumentClosedTouchesNothingFreed)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CPicFrame* frame = FirstKeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame);
    CompilerErrorInfo info;
    SendFrameError(doc, frame, info);
    h.Settle();
    auto* panel = dynamic_cast<ErrorsPanel*>(pellowhost::PanelManager::Instance().GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_EQ(tree->CountRows(false), 1u);
    kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(0));
    ASSERT_TRUE(entry && entry->list);

    h.app.CloseAllOpenDocuments(false);
    h.Settle();
    EXPECT_EQ(entry->list->page, nullptr);
    EXPECT_EQ(entry->list->object, nullptr);
    ASSERT_EQ(tree->CountRows(false), 1u);
    tree->SelectRow(tree->GetRow(0), true, true);
    panel->GetToolbar()->GoToError();
    panel->GetToolbar()->GoToNextError();
    panel->GetToolbar()->GoToPreviousError();
    h.Settle();
    EXPECT_EQ(kestoauth::ActionscriptFrameTab::FindOpenPanel() ? kestoauth::ActionscriptFrameTab::FindOpenPanel()
                                                                     ->GetController()
                                                                     ->GetActiveFrame()
                                                               : nullptr,
              nullptr);
}

// A deleted scene goes to the trash (Undo brings it back): its message's
// row stays, Go to Source, Next and Previous do not go into the trash, and
// after Undo Go to Source reaches the frame again.
TEST(ErrorsPanelWindowTest, GoToSourceOfADeletedSceneStaysOutOfTheTrash)
{
    AppWindowHarness h{"kesto_shell_actions_tests"};
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchDoc* doc = h.app.GetActiveSketchView()->GetDocument();
    CDocumentPage* scene = PagesOf(*doc).GetFirstPage();
    CPicFrame* frame = FirstKeyframeOf(doc, u"Layer 1");
    ASSERT_TRUE(frame && scene);
    CompilerErrorInfo info;
    SendFrameError(doc, frame, info);
    h.Settle();
    ASSERT_TRUE(h.Choose({"Insert", "Scene"}));
    ASSERT_TRUE(scene->GetNextPage());
    auto* panel = dynamic_cast<ErrorsPanel*>(pellowhost::PanelManager::Instance().GetPanel(ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_EQ(tree->CountRows(false), 1u);
    const auto activeFrame = [] {
        kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
        return actions ? actions->GetController()->GetActiveFrame() : nullptr;
    };

    doc->DeletePage(scene);
    h.Settle();
    ASSERT_EQ(scene->GetParentID(), kTrashFolderID);
    ASSERT_EQ(tree->CountRows(false), 1u);
    tree->SelectRow(tree->GetRow(0), true, true);
    panel->GetToolbar()->GoToError();
    panel->GetToolbar()->GoToNextError();
    panel->GetToolbar()->GoToPreviousError();
    h.Settle();
    EXPECT_NE(activeFrame(), frame) << "Go to Source went into the trash";
    EXPECT_NE(h.app.GetActiveSketchView()->GetPage(), scene);

    doc->Undo();
    h.Settle();
    ASSERT_NE(scene->GetParentID(), kTrashFolderID);
    tree->SelectRow(tree->GetRow(0), true, true);
    panel->GetToolbar()->GoToError();
    h.SettleUntil([&] { return activeFrame() == frame; });
    EXPECT_EQ(activeFrame(), frame);
}


} // namespace
