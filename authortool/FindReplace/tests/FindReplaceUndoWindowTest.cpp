// Find and Replace in the whole main window, offscreen, as a new user meets
// it: Ctrl+F on the stage opens the panel with its find field taking the
// keys; what was typed stays when the search type changes; a Replace All in
// code over two frame scripts, one of them open in the Actions panel, and a
// colour Replace All over two shapes are one step each, which Edit > Undo
// takes back whole (the open editor showing the script as it was); and a
// text search that finds nothing says what it looked through.
#include "shell/tests/window/AppWindowHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "Alerts/Alerts.h"
#include "AppFramework/SketchDoc.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/panel/FindReplacePanel.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/SketchView.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "nubraui/texteditor/QtTextEditor.h"

namespace findreplaceundowindow {

using kestoauth::FindReplaceManager;
using kestoauth::FindReplacePanel;
using kestotest::AppWindowHarness;

// The Edit menu's Undo item as it reads now, and whether it is on.
std::string UndoItem(AppWindowHarness& h, bool* enabled = nullptr)
{
    QMenu* edit = h.Menu(QStringLiteral("Edit"));
    if (!edit)
        return {};
    Q_EMIT edit->aboutToShow();
    for (QAction* item : edit->actions())
        if (item->text().startsWith(QStringLiteral("Undo"))) {
            if (enabled)
                *enabled = item->isEnabled();
            return item->text().toStdString();
        }
    return {};
}

size_t Steps(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    doc->GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

// The fill colours of the frame's drawing and of the shapes on it, one per
// filled contour.
std::vector<uint32_t> Fills(CPicFrame* frame)
{
    std::vector<uint32_t> colours;
    const auto add = [&colours](CPicShape* object) {
        SHAPE_CONTOUR_ITER walk;
        ShapeContourIterInit(&walk, &object->shape);
        while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&walk)) {
            SHAPE_FILL fill{};
            ShapeGetFill(&object->shape, contour->fill, &fill);
            if (contour->fill & styleIndexMask)
                colours.push_back(fill.color.all);
        }
    };
    add(frame);
    for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
        if (object->IsPicShape())
            add(static_cast<CPicShape*>(object));
    return colours;
}

// The panel's button of that title as the user sees it.
QAbstractButton* PanelButton(AppWindowHarness& h, FindReplacePanel* panel, const QString& title)
{
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    if (!view)
        return nullptr;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        if (button->text() == title && button->isVisible())
            return button;
    return nullptr;
}

class FindReplaceUndoWindow : public ::testing::Test {
protected:
    // A drawing of two layers, each with a red rectangle and a frame
    // script tracing "hello"; the Actions panel shows the top layer's.
    void SetUp() override
    {
        view = h.NewDrawing();
        ASSERT_TRUE(view);
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), true);
        h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{3000, 3000});
        ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
        h.Draw(Qt::Key_R, SPOINT{5000, 1000}, SPOINT{7000, 3000});
        CPicPage* content = view->GetPage()->GetContent();
        ASSERT_EQ(content->GetNumLayers(), 2);
        for (int i = 0; i < 2; ++i) {
            frames[i] = content->GetLayerFromIndex(i)->FindFrame(0);
            frames[i]->Actions().SetActionText(CString(u"trace(\"hello\");"));
        }
        h.Key(Qt::Key_F9);
        actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
        ASSERT_TRUE(actions && actions->IsPanelVisible());
        ASSERT_EQ(actions->GetText(), "trace(\"hello\");");
        doc = view->GetDocument();
        doc->FreeTransactions(0);
        // Ctrl+F from the stage.
        h.ActiveStage()->GetScrollView()->viewport()->setFocus();
        h.Key(Qt::Key_F, Qt::ControlModifier);
        panel = FindReplacePanel::FindFirst();
        ASSERT_TRUE(panel && panel->IsPanelVisible());
        panel->ChooseSearchContext(FindReplaceManager::kContextDocument);
    }
    void ClickReplaceAll()
    {
        QAbstractButton* button = PanelButton(h, panel, QStringLiteral("Replace All"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        h.Settle();
        panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
        h.Settle();
    }
    std::string Scripts() const
    {
        return frames[0]->Actions().GetActionText().ToUtf8() + "|" + frames[1]->Actions().GetActionText().ToUtf8();
    }

    kestotest::ToolColoursBack colours;
    AppWindowHarness h{"kesto_FindReplace_window_tests"};
    CSketchView* view = nullptr;
    CSketchDoc* doc = nullptr;
    CPicFrame* frames[2] = {};
    kestoauth::ActionscriptFrameTab* actions = nullptr;
    FindReplacePanel* panel = nullptr;
};

// Ctrl+F opens the panel with the find field taking the keys, and the menu
// names the key; the text typed there stays through a change of type.
TEST_F(FindReplaceUndoWindow, CtrlFOpensThePanelOnItsFindFieldAndTheTypedTextStays)
{
    panel->ChooseSearchType(FindReplaceManager::kSearchText);
    QAction* item = h.MenuItem({"Edit", "Find and Replace..."});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut().toString(), QStringLiteral("Ctrl+F"));
    ASSERT_TRUE(panel->GetFindField());
    EXPECT_TRUE(panel->GetFindField()->UI_HasKeyboardFocus());
    // (Empty first: the code search of an earlier panel may have left its
    // text here.)
    panel->TypeFindText(u"");
    h.Type("hello");
    EXPECT_EQ(panel->GetSections().textHeader.FindString(), CString(u"hello"));
    // Text, Code, Color and back: the typed text stays in the field shown.
    panel->ChooseSearchType(FindReplaceManager::kSearchCode);
    EXPECT_EQ(panel->GetSections().codeHeader.FindString(), CString(u"hello"));
    EXPECT_EQ(CString(panel->GetCodeFindPopup()->GetValueString()), CString(u"hello"));
    panel->ChooseSearchType(FindReplaceManager::kSearchColor);
    panel->ChooseSearchType(FindReplaceManager::kSearchText);
    EXPECT_EQ(CString(panel->GetFindField()->GetText()), CString(u"hello"));

    // A text search finds no frame script and says what it looked through.
    kestotest::ScriptedAlertHandler alerts;
    panel->ClickFindAll();
    panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
    h.Settle();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"frame scripts are searched by Code"), std::u16string::npos);
}

// Code: both frame scripts replaced in one step; Edit > Undo names it and
// takes both back, and the Actions panel shows the script as it was.
TEST_F(FindReplaceUndoWindow, ACodeReplaceAllIsOneStepThatUndoTakesBackWithTheOpenEditor)
{
    panel->ChooseSearchType(FindReplaceManager::kSearchCode);
    panel->TypeFindText(u"hello");
    panel->TypeReplaceText(u"bye");
    ClickReplaceAll();
    EXPECT_EQ(Scripts(), "trace(\"bye\");|trace(\"bye\");");
    EXPECT_EQ(actions->GetText(), "trace(\"bye\");");
    EXPECT_EQ(Steps(doc), 1u);
    bool enabled = false;
    EXPECT_EQ(UndoItem(h, &enabled), "Undo Replace All");
    EXPECT_TRUE(enabled) << "the panel keeps the keys: the menu's Undo is the document's";
    ASSERT_TRUE(h.Choose({"Edit", "Undo Replace All"}));
    EXPECT_EQ(Scripts(), "trace(\"hello\");|trace(\"hello\");");
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");");
    // The editor's text is the frame's: the next switch keeps it.
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    EXPECT_EQ(Scripts(), "trace(\"hello\");|trace(\"hello\");");
}

// The same Replace All taken back from the Actions editor: a click into it,
// then Ctrl+Z. The editor has nothing of its own to take back (its text came
// from the document), so Undo and Redo are the document's, in the menu and on
// the keys; what the user types there afterwards is the editor's to undo.
TEST_F(FindReplaceUndoWindow, TheActionsEditorTakesBackACodeReplaceAllWithCtrlZ)
{
    panel->ChooseSearchType(FindReplaceManager::kSearchCode);
    panel->TypeFindText(u"hello");
    panel->TypeReplaceText(u"bye");
    ClickReplaceAll();
    ASSERT_EQ(Scripts(), "trace(\"bye\");|trace(\"bye\");");
    QWidget* editor = nubratexteditor::EditorWidgetOf(*actions->GetEditor());
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor, Qt::LeftButton);
    h.Settle();
    ASSERT_TRUE(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));
    bool enabled = false;
    EXPECT_EQ(UndoItem(h, &enabled), "Undo Replace All");
    EXPECT_TRUE(enabled) << "the editor has nothing of its own to undo";

    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Scripts(), "trace(\"hello\");|trace(\"hello\");");
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");");
    // Ctrl+Y brings it again, Ctrl+Z takes it back once more.
    h.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Scripts(), "trace(\"bye\");|trace(\"bye\");");
    EXPECT_EQ(actions->GetText(), "trace(\"bye\");");
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(actions->GetText(), "trace(\"hello\");");

    // Typed text is the editor's: Ctrl+Y does not bring the Replace All back
    // over it, Ctrl+Z takes away the typing.
    h.Key(Qt::Key_End, Qt::ControlModifier);
    h.Type("//x");
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");//x");
    h.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");//x");
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(actions->GetText(), "trace(\"hello\");");
    EXPECT_EQ(Scripts(), "trace(\"hello\");|trace(\"hello\");");

    // A timeline edit afterwards keeps the scripts as they were taken back.
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    EXPECT_EQ(Scripts(), "trace(\"hello\");|trace(\"hello\");");
}

// Colour: both rectangles blue in one step; one Undo makes both red again.
TEST_F(FindReplaceUndoWindow, AColourReplaceAllOverTwoShapesIsOneStep)
{
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    ASSERT_EQ(Fills(frames[0]), std::vector<uint32_t>{kRed});
    ASSERT_EQ(Fills(frames[1]), std::vector<uint32_t>{kRed});
    panel->ChooseSearchType(FindReplaceManager::kSearchColor);
    panel->GetSections().colorHeader.SetFindColor(kRed);
    panel->GetSections().colorHeader.SetReplaceColor(kBlue);
    ClickReplaceAll();
    EXPECT_EQ(Fills(frames[0]), std::vector<uint32_t>{kBlue});
    EXPECT_EQ(Fills(frames[1]), std::vector<uint32_t>{kBlue});
    EXPECT_EQ(Steps(doc), 1u);
    ASSERT_TRUE(h.Choose({"Edit", "Undo Replace All"}));
    EXPECT_EQ(Fills(frames[0]), std::vector<uint32_t>{kRed});
    EXPECT_EQ(Fills(frames[1]), std::vector<uint32_t>{kRed});
}

} // namespace findreplaceundowindow
