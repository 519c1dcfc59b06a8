// The History panel in the whole main window, offscreen, on the Welcome
// example: Window > History lists the steps of a rectangle drawn, moved and
// given another fill; the marker dragged with the mouse to the move undoes
// the fill, to the first row undoes back to the rectangle's first place,
// and to the end redoes; Replay of the move moves it again as a step of its
// own; Save As Command writes the command the Commands menu lists, and
// running it from there moves the rectangle once more; the display mode
// chosen in the flyout menu is the one the next start shows, with the panel
// open again from the workspace kept.
#include "shell/tests/window/AppWindowHarness.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QImage>

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using tarvel::HistoryItemTree;
using tarvel::HistoryPanel;

// The list's widget on screen.
nubraui::controls::QtTreeScrollView* ShownList(HistoryItemTree* tree)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* area : top->findChildren<QAbstractScrollArea*>())
            if (auto* shown = dynamic_cast<nubraui::controls::QtTreeScrollView*>(area); shown && shown->Tree() == tree)
                return shown;
    return nullptr;
}

// A press in the slider column at one row, a drag through the rows between
// and the release at another, with the mouse on the list's widget.
void DragMarker(AppWindowHarness& h, nubraui::controls::QtTreeScrollView& list, int from, int to)
{
    QWidget* viewport = list.viewport();
    const int band = static_cast<int>(HistoryItemTree::kRowHeight) + 1;
    const int top = static_cast<int>(list.GetScrollPosition().y);
    auto at = [&](int row) {
        return QPoint(10, static_cast<int>(HistoryItemTree::RowTop(static_cast<size_t>(row))) + band / 2 - top);
    };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(from));
    const int step = from < to ? 1 : -1;
    for (int row = from + step; row != to + step; row += step) {
        QMouseEvent move(QEvent::MouseMove, at(row), viewport->mapToGlobal(at(row)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(to));
    h.Settle();
}

// Whether the drawing holds a fill at a page point (twips).
bool FilledAt(CSketchView* view, SPOINT point)
{
    CSketchViewTarget target;
    target.point = point;
    view->FindTarget(&target);
    return target.contour != nullptr || target.obj != nullptr;
}

// The stage's colour at a page point (twips), as the screen shows it.
QColor StageColour(AppWindowHarness& h, SPOINT twips)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage shot = stage->GetScrollView()->viewport()->grab().toImage();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, twips) * shot.devicePixelRatio();
    return QColor(shot.pixel(at));
}
bool Green(const QColor& colour)
{
    return colour.green() > 120 && colour.red() < 60 && colour.blue() < 60;
}

// The edit types of the done steps (oldest first), or of the undone ones
// (the next to redo first).
std::vector<int> Steps(CSketchDoc* doc, bool undone = false)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    doc->GetUndoDescriptors(undo, redo, out);
    std::vector<int> types;
    for (const TransactionDescriptor& step : undone ? redo : undo)
        types.push_back(step.GetEditType());
    return types;
}

// The steps from the `from`th done one on.
std::vector<int> From(const std::vector<int>& steps, size_t from)
{
    return std::vector<int>(steps.begin() + static_cast<long>(std::min(from, steps.size())), steps.end());
}

constexpr int kRectangle = 153;
constexpr int kChangeSelection = 161;
constexpr int kFillColor = 170;
constexpr int kMove = 175;
constexpr int kRunCommand = 6;

TEST(HistoryPanelWindow, TheStepsOfThreeEditsUndoRedoReplayAndSaveFromThePanel)
{
    const int modeBefore = kestoprocore::KSPreferences::GetProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, 0);
    const fs::path scratch = kestotest::ScratchFolder("history-panel-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    {
        AppWindowHarness h("kesto_shell_history_tests");
        ASSERT_TRUE(h.Open(scratch / "Welcome" / "Welcome.xks"));
        CSketchView* view = h.app.GetActiveSketchView();
        ASSERT_TRUE(view);
        CSketchDoc* doc = view->GetDocument();
        const size_t before = Steps(doc).size();

        // Three edits: a rectangle, a move, another fill.
        // The rectangle spans 800 to 2400 by 3600 to 4600 twips, and 1400
        // to 3000 by 4500 to 5500 once moved; these points lie in one place
        // of it each.
        const SPOINT first{1000, 3800}, second{2800, 5300}, third{3400, 6300};
        h.Draw(Qt::Key_R, SPOINT{800, 3600}, SPOINT{2400, 4600});
        EXPECT_TRUE(FilledAt(view, first));
        h.DragStage(SPOINT{1600, 4100}, SPOINT{2200, 5000});
        EXPECT_FALSE(FilledAt(view, first));
        EXPECT_TRUE(FilledAt(view, second));
        EXPECT_FALSE(Green(StageColour(h, second)));
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0.6f, 0, 1}, true), false);
        h.Settle();
        EXPECT_TRUE(Green(StageColour(h, second))) << StageColour(h, second).name().toStdString();
        // The drag of the fill not selected yet selects it first, as a step
        // of its own.
        const std::vector<int> steps = Steps(doc);
        ASSERT_EQ(From(steps, before), (std::vector<int>{kRectangle, kChangeSelection, kMove, kFillColor}));
        const int moveRow = static_cast<int>(before) + 2;

        // Window > History shows them.
        ASSERT_TRUE(h.Choose({"Window", "History"}));
        h.Settle();
        HistoryPanel* panel = HistoryPanel::FindFirst();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(HistoryPanel::kPanelID));
        HistoryItemTree* list = panel->GetStepList().get();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->RowCount(), steps.size());
        EXPECT_EQ(panel->GetController()->GetUndoMarkerItemIndex(), static_cast<int>(steps.size()) - 1);
        QWidget* shown = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(shown);
        shown->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "history-panel.png").string()));
        nubraui::controls::QtTreeScrollView* rows = ShownList(list);
        ASSERT_TRUE(rows);
        // It opens on the last step, the marker's row whole in view.
        {
            const float top = HistoryItemTree::RowTop(steps.size() - 1) - rows->GetScrollPosition().y;
            EXPECT_GE(top, 0);
            EXPECT_LE(top + HistoryItemTree::kRowHeight, rows->viewport()->height())
                << "the marker's row ends at " << top + HistoryItemTree::kRowHeight << " of "
                << rows->viewport()->height();
        }

        // The marker to the move undoes the fill alone; to the rectangle,
        // the first of the edits, it undoes the selection and the move too;
        // back at the end all three are done again.
        const int last = static_cast<int>(steps.size()) - 1;
        list->MakeVisible(static_cast<unsigned>(before));
        DragMarker(h, *rows, last, moveRow);
        EXPECT_EQ(panel->GetController()->GetUndoMarkerItemIndex(), moveRow);
        EXPECT_EQ(Steps(doc, true), (std::vector<int>{kFillColor}));
        EXPECT_TRUE(FilledAt(view, second));
        EXPECT_FALSE(Green(StageColour(h, second))) << "the fill it had";
        DragMarker(h, *rows, moveRow, static_cast<int>(before));
        EXPECT_EQ(panel->GetController()->GetUndoMarkerItemIndex(), static_cast<int>(before));
        EXPECT_EQ(From(Steps(doc), before), (std::vector<int>{kRectangle}));
        EXPECT_EQ(Steps(doc, true), (std::vector<int>{kChangeSelection, kMove, kFillColor}));
        EXPECT_TRUE(FilledAt(view, first)) << "the rectangle at its first place";
        EXPECT_FALSE(FilledAt(view, second));
        DragMarker(h, *rows, static_cast<int>(before), last);
        EXPECT_EQ(panel->GetController()->GetUndoMarkerItemIndex(), last);
        EXPECT_EQ(Steps(doc), steps);
        EXPECT_TRUE(Steps(doc, true).empty());
        EXPECT_FALSE(FilledAt(view, first));
        EXPECT_TRUE(FilledAt(view, second));
        EXPECT_TRUE(Green(StageColour(h, second)));

        // Replay of the move moves it again, as a Move step of its own.
        list->DeselectAllRows(true);
        list->SelectRow(list->RowAt(static_cast<size_t>(moveRow)), true, true);
        ASSERT_TRUE(panel->GetReplayButton()->IsEnabled());
        panel->GetReplayButton()->Click();
        h.Settle();
        EXPECT_TRUE(FilledAt(view, third)) << "moved again";
        EXPECT_FALSE(FilledAt(view, SPOINT{1500, 4600}));
        EXPECT_EQ(Steps(doc).back(), steps[static_cast<size_t>(moveRow)]);
        EXPECT_EQ(list->RowCount(), steps.size() + 1);
        EXPECT_TRUE(h.UndoText().startsWith("Undo")) << h.UndoText().toStdString();
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        h.Settle();
        EXPECT_FALSE(FilledAt(view, third)) << "Undo takes the replay back";
        EXPECT_TRUE(FilledAt(view, second));

        // Save As Command: the command file, listed in the Commands menu.
        list->SelectRow(list->RowAt(static_cast<size_t>(moveRow)), true, true);
        kestotest::ShownDialogs dialogs;
        dialogs.WhenShown([&](QDialog&) {
            auto* name = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_CMDNAME");
            if (!name) {
                ADD_FAILURE() << "not Save As Command";
                return dialogs.current->RequestCancel();
            }
            name->UI_UserEditedText(u"Nudge Twice");
            dialogs.current->RequestDefault();
        });
        panel->GetSaveButton()->UI_UserChangedValue(1);
        h.Settle();
        const fs::path command = fs::path(SketchUtilities::GetConfigurationPath("$$$/private/IDS_COMMANDS_DIR=Commands",
                                                                                false, SketchUtilities::kUserConfig)
                                              .ToUtf8()) /
                                 "Nudge Twice.jsks";
        ASSERT_TRUE(fs::exists(command));
        EXPECT_TRUE(h.MenuItem({"Commands", "Nudge Twice"})) << "the Commands menu lists it";

        // Chosen there, the command repeats the move as a step of its own,
        // which Undo takes back.
        ASSERT_TRUE(h.Choose({"Commands", "Nudge Twice"}));
        EXPECT_TRUE(FilledAt(view, third)) << "moved again by the command";
        EXPECT_FALSE(FilledAt(view, SPOINT{1500, 4600}));
        EXPECT_EQ(From(Steps(doc), before), (std::vector<int>{kRectangle, kChangeSelection, kMove, kFillColor, kRunCommand}));
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        EXPECT_FALSE(FilledAt(view, third));
        EXPECT_TRUE(FilledAt(view, second));

        // The flyout's View items switch the display mode.
        EXPECT_FALSE(panel->DoFlyoutMenuCommand(tarvel::kHistoryViewJavaScriptInPanel));
        EXPECT_EQ(list->GetDisplayMode(), 2);
        h.Close();
    }
    // The next start with the workspace kept: the panel is open again, in
    // the mode chosen.
    {
        AppWindowHarness h("kesto_shell_history_tests");
        ASSERT_TRUE(h.Open(scratch / "Welcome" / "Welcome.xks"));
        h.Settle();
        EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(HistoryPanel::kPanelID));
        HistoryPanel* panel = HistoryPanel::FindFirst();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->GetStepList());
        EXPECT_EQ(panel->GetStepList()->GetDisplayMode(), 2);
        h.Close();
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, modeBefore);
}

// The History panel as Window > History first shows it, floating at its
// default size, over a history longer than it shows: the list opens on the
// last step with its top row whole (no row cut at the top), and the pane
// resizes from a few pixels inside each edge as well as from the outermost
// one, the pointer over the list or the buttons.
TEST(HistoryPanelWindow, AtItsDefaultSizeItsTopRowIsWholeAndItsEdgesResizeIt)
{
    AppWindowHarness h("kesto_shell_history_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    for (int i = 0; i < 8; ++i)
        h.Draw(Qt::Key_R, SPOINT{800 + 1000 * (i % 4), 1000 + 1500 * (i / 4)},
               SPOINT{1500 + 1000 * (i % 4), 2000 + 1500 * (i / 4)});
    CSketchDoc* doc = view->GetDocument();
    ASSERT_GE(Steps(doc).size(), 6u);
    if (!pellowhost::PanelManager::Instance().IsPanelShown(HistoryPanel::kPanelID))
        ASSERT_TRUE(h.Choose({"Window", "History"}));
    h.Settle();
    h.Settle();
    HistoryPanel* panel = HistoryPanel::FindFirst();
    ASSERT_TRUE(panel && panel->GetStepList());
    HistoryItemTree* list = panel->GetStepList().get();
    nubraui::controls::QtTreeScrollView* rows = ShownList(list);
    ASSERT_TRUE(rows);
    const float band = HistoryItemTree::kRowHeight + 1;
    const float top = rows->GetScrollPosition().y;
    const float shownHeight = static_cast<float>(rows->viewport()->height());
    ASSERT_GT(HistoryItemTree::RowTop(list->RowCount() - 1) + band, shownHeight) << "more rows than it shows";
    // The first row at least partly in view starts in view.
    size_t first = 0;
    while (first < list->RowCount() && HistoryItemTree::RowTop(first) + HistoryItemTree::kRowHeight <= top)
        ++first;
    ASSERT_LT(first, list->RowCount());
    EXPECT_GE(HistoryItemTree::RowTop(first), top) << "row " << first << " cut at the top (scrolled to " << top << ")";
    const float last = HistoryItemTree::RowTop(list->RowCount() - 1) - top;
    EXPECT_LE(last + HistoryItemTree::kRowHeight, shownHeight) << "the last step whole";

    // The pane's edges: a press a few pixels inside, a drag, a release.
    QDockWidget* pane = nullptr;
    for (QWidget* up = rows; up && !pane; up = up->parentWidget())
        pane = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(pane && pane->isFloating());
    struct Edge {
        const char* name;
        QPoint inside;  // from the pane's right and bottom edges
        QPoint drag;
    };
    for (const Edge& edge : {Edge{"right", {3, -1}, {40, 0}}, Edge{"bottom", {-1, 3}, {0, 40}}}) {
        SCOPED_TRACE(edge.name);
        const QSize before = pane->size();
        const QPoint local(edge.inside.x() >= 0 ? pane->width() - edge.inside.x() : pane->width() / 2,
                           edge.inside.y() >= 0 ? pane->height() - edge.inside.y() : pane->height() / 2);
        QWidget* under = pane->childAt(local);
        QWidget* target = under ? under : pane;
        const QPoint at = target->mapFrom(pane, local);
        // The pointer's places on the screen, as the press found the widget
        // (the widget moves with the edge it is dragged by).
        const QPoint origin = target->mapToGlobal(QPoint(0, 0));
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 1; step <= 4; ++step) {
            const QPoint to = at + edge.drag * step / 4;
            QMouseEvent move(QEvent::MouseMove, to, origin + to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at + edge.drag);
        h.Settle();
        EXPECT_EQ(pane->size(), before + QSize(edge.drag.x(), edge.drag.y()))
            << "pressed on " << (under ? under->metaObject()->className() : "the pane");
    }
    h.Close();
}

} // namespace
