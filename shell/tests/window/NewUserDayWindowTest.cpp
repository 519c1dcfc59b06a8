// A new user's day in one main window, offscreen, as the window system
// delivers the keys and the mouse: a gradient stop's alpha typed in the
// Color panel; Ctrl+A in a field of it; a click on the pasteboard, then
// Ctrl+Z; a second scene, Scene 1 selected with a click and a scene dragged
// in the Scene panel; a frame script, Ctrl+F and a code Replace All taken
// back with Ctrl+Z in the Actions editor; an MP4 imported to the Library
// through the video wizard, placed on the stage with its cue points listed;
// and two test movie windows, each showing its own movie.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ColorPanelDrawing.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/TestMovieSteps.h"
#include "shell/tests/window/VideoWizardDriver.h"
#include "shell/tests/window/WidgetDrop.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "Alerts/Alerts.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/panel/FindReplacePanel.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SceneModel.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/ScenePanel.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIVideoEmbed.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "sedrin/tests/SourceVideo.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "ui/tabs/TestMovieTab.h"

namespace {

namespace fs = std::filesystem;
using kestoauth::FindReplaceManager;
using kestotest::AppWindowHarness;

// The names of the undo steps, oldest first.
std::vector<std::string> StepNames(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    doc->GetUndoDescriptors(undo, redo, out);
    std::vector<std::string> names;
    for (const TransactionDescriptor& step : undo)
        names.push_back(step.GetUndoString().ToUtf8());
    return names;
}

std::string SceneNames(CSketchDoc* doc)
{
    std::string names;
    for (CDocumentPage* page = kestoauth::SceneModel::FirstDocPage(doc); page;
         page = kestoauth::SceneModel::NextDocPage(page))
        names += (names.empty() ? "" : ",") + page->GetName().ToUtf8();
    return names;
}

TEST(NewUserDayWindow, TheRoadThroughTheFirstDayInOneWindow)
{
    kestopro::TestMovieTab::ClearLastPositions();
    kestotest::OutputLines output;
    AppWindowHarness h("kesto_shell_day_tests");

    // A rectangle with a linear gradient; its first stop's alpha typed "50"
    // and Return: the stop's, in one step.
    kestotest::ColorPanelDrawing d(h);
    ASSERT_TRUE(d.view && d.color && d.color->alphaEdit && d.color->gradientEditor);
    CSketchDoc* doc = d.view->GetDocument();
    d.color->fillType->UI_UserChangedValue(kestoauth::kColorTypeLinear);
    h.Settle();
    d.ClickStop(1);
    d.ClickStop(0);
    size_t steps = kestotest::UndoSteps(d.view);
    ASSERT_TRUE(kestotest::TypeInto(d.color->alphaEdit.get(), "50", kestotest::Ending::kReturn, nullptr, h.Window()));
    h.Settle();
    EXPECT_EQ(d.Fill().colorArray[0].rgb.alpha, 128);
    EXPECT_EQ(kestotest::UndoSteps(d.view), steps + 1);

    // Ctrl+A in the picker's hexadecimal field selects its text, not the
    // stage (nothing else is drawn, and the selection stays one shape).
    auto* hex = d.color->colorPicker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex");
    ASSERT_TRUE(hex && kestotest::ClickNode(hex));
    h.Settle();
    steps = kestotest::UndoSteps(d.view);
    h.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(kestotest::UndoSteps(d.view), steps) << "Ctrl+A reached the document";

    // A click on the pasteboard gives the stage the keys (and selects
    // nothing, a step of its own): Ctrl+Z does what Edit > Undo names, and
    // the next one takes the alpha back.
    QApplication::setActiveWindow(h.Window());
    h.ClickStage(SPOINT{-3000, -3000});
    EXPECT_EQ(QApplication::focusWidget(), h.ActiveStage()->GetScrollView());
    steps = kestotest::UndoSteps(d.view);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Select None");
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(kestotest::UndoSteps(d.view), steps - 1);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Fill Gradient");
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.Fill().colorArray[0].rgb.alpha, 255) << "the alpha taken back";

    // The Scene panel: a second scene; a click on Scene 1 shows it; Scene 2
    // dragged above it is one "Move Scene" step.
    ASSERT_TRUE(h.Choose({"Insert", "Scene"}));
    ASSERT_EQ(SceneNames(doc), "Scene 1,Scene 2");
    ASSERT_TRUE(h.Choose({"Window", "Scene"}));
    kestoauth::ScenePanel* scenes = kestoauth::ScenePanel::FindFirst();
    ASSERT_TRUE(scenes && scenes->GetSceneList());
    kestoauth::SceneList* list = scenes->GetSceneList();
    QWidget* host = h.window->GetPanels()->GetPresenter().ViewOf(scenes->GetHostWidget());
    ASSERT_TRUE(host);
    auto* scroll = host->findChild<QAbstractScrollArea*>(QStringLiteral("treeScrollView"));
    ASSERT_TRUE(scroll);
    QWidget* rows = scroll->viewport();
    const auto rowPoint = [list](int row, float down) {
        const nubraui::ui::RectF cell = list->GetTopLevelRows()[static_cast<size_t>(row)]->GetCellRect(0);
        const nubraui::ui::RectF viewed = list->GetViewedContentRectF();
        return QPoint(static_cast<int>(cell.x + 40 - viewed.x), static_cast<int>(cell.y + cell.height * down - viewed.y));
    };
    QPoint local;
    QWidget* target = kestotest::OnTopAt(rows, rowPoint(0, 0.3f), local);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    h.Settle();
    CDocumentPage* first = kestoauth::SceneModel::FirstDocPage(doc);
    EXPECT_EQ(list->GetSingleSelectedPage(), first);
    EXPECT_EQ(d.view->GetPage(), first) << "the stage shows Scene 1";
    doc->FreeTransactions(0);
    const QPoint to = rowPoint(0, 0.2f);
    auto previous = nubraui::controls::SetDragFactory(
        [&](const nubraui::ui::MouseEvent&) { return std::make_unique<kestotest::DropAt>(rows, to); });
    target = kestotest::OnTopAt(rows, rowPoint(1, 0.5f), local);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    for (int dy = 2; dy <= 12; dy += 2) {
        const QPoint at = local - QPoint(0, dy);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, local - QPoint(0, 12));
    h.Settle();
    nubraui::controls::SetDragFactory(previous);
    EXPECT_EQ(SceneNames(doc), "Scene 2,Scene 1");
    ASSERT_FALSE(StepNames(doc).empty());
    EXPECT_EQ(StepNames(doc).back(), "Move Scene") << "the drag is one step";
    target = kestotest::OnTopAt(rows, rowPoint(1, 0.3f), local);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    h.Settle();
    ASSERT_EQ(d.view->GetPage(), first);

    // Scene 1's frame script, shown in the Actions panel; Ctrl+F on the
    // stage, a code Replace All, then a click into the editor and Ctrl+Z.
    CPicFrame* frame = d.view->ActiveLayer()->FindFrame(0);
    frame->Actions().SetActionText(CString(u"trace(\"hello\");"));
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_F9);
    kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions && actions->IsPanelVisible());
    ASSERT_EQ(actions->GetText(), "trace(\"hello\");");
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_F, Qt::ControlModifier);
    kestoauth::FindReplacePanel* find = kestoauth::FindReplacePanel::FindFirst();
    ASSERT_TRUE(find && find->IsPanelVisible());
    EXPECT_TRUE(find->GetFindField() && find->GetFindField()->UI_HasKeyboardFocus()) << "Ctrl+F: the Find field";
    find->ChooseSearchContext(FindReplaceManager::kContextDocument);
    find->ChooseSearchType(FindReplaceManager::kSearchCode);
    find->TypeFindText(u"hello");
    find->TypeReplaceText(u"bye");
    QAbstractButton* replaceAll = nullptr;
    if (QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(find->GetHostWidget()))
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Replace All") && button->isVisible())
                replaceAll = button;
    ASSERT_TRUE(replaceAll);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    h.Settle();
    find->GetButtonBar()->UI_FireTimer(find->GetButtonTimerID());
    h.Settle();
    ASSERT_EQ(frame->Actions().GetActionText().ToUtf8(), "trace(\"bye\");");
    QWidget* editor = nubratexteditor::EditorWidgetOf(*actions->GetEditor());
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor, Qt::LeftButton);
    h.Settle();
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame->Actions().GetActionText().ToUtf8(), "trace(\"hello\");") << "Ctrl+Z in the editor";
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");");

    // An MP4 through Import to Library: encoded beside it, the wizard on
    // the encoded file, placed on the stage with its cue points listed.
    const fs::path folder = kestotest::ScratchFolder("new-user-day");
    const fs::path source = folder / "take.mp4";
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 160, 120, 25, 25));
    ASSERT_TRUE(sedrintest::AppendXmpPacket(
        source.string(), sedrintest::XmpPacket("<dm:frameRate>f25</dm:frameRate>",
                                               "<rdf:li dm:startTime=\"12\" dm:name=\"intro\" dm:cuePointType=\"Event\"/>")));
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    {
        kestotest::ScriptedAlertHandler alerts;
        alerts.answers = {alertstyle::kAnswerYes};
        auto files = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = kind != nubraui::dialogs::FileDialogKind::kSaveAs;
                if (result.chosen)
                    result.paths = {kestotest::U16(source)};
                return result;
            });
        kestotest::WizardDriver wizard([](kestotest::WizardDriver& w) {
            w.Next();
            w.Next();
            w.Next();
        });
        const bool chosen = h.Choose({"File", "Import", "Import to Library..."});
        nubraui::dialogs::SetFileDialogBackend(files);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(wizard.runs, 1);
        EXPECT_EQ(alerts.texts.size(), 1u) << "one question";
    }
    CMediaVideoStream* video = nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item && !video; item = item->nextMedia)
        if (item->IsMediaVideoStream())
            video = static_cast<CMediaVideoStream*>(item);
    ASSERT_TRUE(video);
    ASSERT_TRUE(frame->GetFirstChild());
    CPicObj* placed = nullptr;
    for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
        if (object->IsPicVideoStream())
            placed = object;
    EXPECT_TRUE(placed && placed->IsSelected()) << "placed on the stage";
    auto* properties = kestotest::ShownPanel<tarvel::PIPanel>(tarvel::PIPanel::kID);
    ASSERT_TRUE(properties && properties->GetInspector());
    tarvel::PropertyInspector* inspector = properties->GetInspector();
    h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeVideo; });
    auto header = std::dynamic_pointer_cast<tarvel::PIVideoEmbedHeaderSection>(
        inspector->AcquireInspectorSection(tarvel::PIVideoEmbedHeaderSection::kSectionType));
    ASSERT_TRUE(header && header->cuePointsText);
    h.Settle();
    EXPECT_EQ(CString(header->cuePointsText->GetText()).ToUtf8(), "Cue points: [{intro,00:00:00.480,Event}]");

    // Test Movie of this drawing, then of a second one: two windows, each
    // playing its own movie.
    kestopro::BaseDocument* day = h.app.GetActiveDocument();
    kestotest::TestFromMainWindow(h, day);
    ASSERT_TRUE(kestotest::WaitForLine(h, output, "hello")) << kestotest::Lines(output);
    kestotest::BackToMainWindow(h, day);
    kestopro::BaseDocument* blue = kestotest::NewTracingDrawing(h, {0, 0, 1, 1}, u"blue");
    ASSERT_TRUE(blue);
    kestotest::TestFromMainWindow(h, blue);
    ASSERT_TRUE(kestotest::WaitForLine(h, output, "blue")) << kestotest::Lines(output);
    kestopro::swfviewer::TestMovieWindow* dayWindow = kestotest::MovieWindow(h, day->GetTitle() + u".swf");
    kestopro::swfviewer::TestMovieWindow* second = kestotest::MovieWindow(h, blue->GetTitle() + u".swf");
    ASSERT_TRUE(dayWindow && second && dayWindow != second);
    EXPECT_TRUE(kestotest::ShowsAtMiddle(h, second->GetWindow(), 0x0000FF));
    EXPECT_EQ(h.window->GetMovieWindows()->GetWindows().size(), 2u);
}

} // namespace
