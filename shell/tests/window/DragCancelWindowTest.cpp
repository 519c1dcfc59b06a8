// A drag of the selection arrow cancelled with Escape, offscreen in the main
// window: the snap-align guide lines the drag showed go with it, the stage
// shows again what it showed before the press, and the selection is back
// where it was, in the document, the history and the Properties panel; with
// the live stage up and without it.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "revozodod/Console.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/pellow/PanelManager.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

QImage CancelGrabStage(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The count of pixels two grabs differ in (all of them when the sizes do),
// and the first.
long CancelPixelsDiffering(const QImage& a, const QImage& b, QPoint& first)
{
    if (a.size() != b.size())
        return static_cast<long>(a.width()) * a.height() + 1;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && off++ == 0)
                first = QPoint(x, y);
    return off;
}

tarvel::PropertyInspector* CancelInspector()
{
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    return properties ? properties->GetInspector() : nullptr;
}

void CancelSettlePanel(AppWindowHarness& h)
{
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    h.SettleUntil([&] { return !properties || !properties->IsSelectionTimerPending(); });
}

// The X and Y the Properties panel shows for the selection.
std::pair<double, double> CancelPanelPosition()
{
    tarvel::PropertyInspector* inspector = CancelInspector();
    if (!inspector)
        return {-1e9, -1e9};
    auto section = std::dynamic_pointer_cast<tarvel::PIPositionSection>(
        inspector->AcquireInspectorSection(tarvel::PIPositionSection::kSectionType));
    return section && section->xField && section->yField
               ? std::pair<double, double>{section->xField->GetNumber(), section->yField->GetNumber()}
               : std::pair<double, double>{-1e9, -1e9};
}

std::string CancelRectText(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

} // namespace

TEST(DragCancelWindow, EscapeTakesTheSnapAlignGuidesAwayAndPutsTheSelectionBackAsItWas)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-cancel");
    fs::remove_all(folder / "Shapes");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Shapes" / "Shapes.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    StageOf(*doc).SetSnapAlign(true);
    QWidget* viewport = stage->GetScrollView()->viewport();
    const SPOINT empty{530 * 20, 380 * 20};
    struct Case {
        const char* what;
        SPOINT press;
        bool group;   // the page grouped first: the press takes an object, not a part
    };
    // The circle's fill of the Shapes example, well off its stroke, and
    // the red rectangle's fill.
    const Case cases[] = {
        {"a part of a drawing (the circle's fill)", SPOINT{430 * 20, 160 * 20}, false},
        {"a group (the page grouped)", SPOINT{120 * 20, 110 * 20}, true},
    };
    // Moves from the press, away and further, until the guides show.
    std::vector<QPoint> path;
    for (int i = 1; i <= 40; ++i)
        path.emplace_back(-3 * i, i);
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CUndoTransaction* const opened = HistoryOf(*doc).GetCurrentUndo();
            if (c.group) {
                h.ClickStage(c.press);
                h.Key(Qt::Key_A, Qt::ControlModifier);
                h.Key(Qt::Key_G, Qt::ControlModifier);
            }
            h.ClickStage(empty);
            h.ClickStage(c.press);
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            CancelSettlePanel(h);
            ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
            const QImage before = CancelGrabStage(*stage);
            SRECT selected;
            view->SelectionBounds(&selected, false);
            ASSERT_FALSE(RectIsEmpty(&selected));
            const std::pair<double, double> shown = CancelPanelPosition();
            CUndoTransaction* const newest = HistoryOf(*doc).GetCurrentUndo();
            CUndoTransaction* const redo = HistoryOf(*doc).GetCurrentRedo();

            const QPoint at = AppWindowHarness::ViewportPoint(*stage, c.press);
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
            h.Settle();
            QPoint last = at;
            bool guides = false;
            for (size_t i = 0; i < path.size() && !guides; ++i) {
                last = at + path[i];
                QMouseEvent move(QEvent::MouseMove, last, viewport->mapToGlobal(last), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
                h.Settle();
                guides = view->SnapAlignGuideVisible();
            }
            ASSERT_TRUE(dynamic_cast<DragObjectsGesture*>(tools->Gesture()->GetGesture()));
            // On the live stage the drag shows the guides; without it each
            // trial step's end takes them away again.
            EXPECT_EQ(guides, liveStage);
            if (!liveStage) {
                // As far as the guides would have shown.
                for (int i = 0; i < 12; ++i) {
                    last += QPoint(-3, 1);
                    QMouseEvent move(QEvent::MouseMove, last, viewport->mapToGlobal(last), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(viewport, &move);
                    h.Settle();
                }
            }
            QPoint first;
            EXPECT_NE(CancelPixelsDiffering(CancelGrabStage(*stage), before, first), 0);

            h.Key(Qt::Key_Escape);
            EXPECT_FALSE(tools->Gesture()->GetGesture());
            EXPECT_FALSE(view->SnapAlignGuideVisible());
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, last);
            h.Settle();
            CancelSettlePanel(h);

            // The stage as it was before the press, as the drag left it and
            // drawn whole again.
            EXPECT_EQ(CancelPixelsDiffering(CancelGrabStage(*stage), before, first), 0)
                << first.x() << ", " << first.y();
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            EXPECT_EQ(CancelPixelsDiffering(CancelGrabStage(*stage), before, first), 0)
                << first.x() << ", " << first.y();
            SRECT after;
            view->SelectionBounds(&after, false);
            EXPECT_EQ(CancelRectText(after), CancelRectText(selected));
            EXPECT_EQ(CancelPanelPosition(), shown);
            EXPECT_EQ(HistoryOf(*doc).GetCurrentUndo(), newest);
            EXPECT_EQ(HistoryOf(*doc).GetCurrentRedo(), redo);

            // The group undone for the next case.
            h.ClickStage(empty);
            for (int i = 0; i < 8 && HistoryOf(*doc).GetCurrentUndo() != opened; ++i) {
                view->HandleEditUndo();
                h.Settle();
            }
            ASSERT_EQ(HistoryOf(*doc).GetCurrentUndo(), opened);
        }
    }
}
