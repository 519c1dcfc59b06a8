// Drags of the selection arrow on the live stage, offscreen in the main
// window: what the stage shows while an object is dragged, and the unsaved
// state a drag of a part of a drawing leaves.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

QImage LiveDragGrab(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void LiveDragMove(QWidget* viewport, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// The Shapes example opened on the live stage with the selection arrow.
struct LiveDragWindow {
    explicit LiveDragWindow(const char* scratch) : h("kesto_shell_window_tests")
    {
        const fs::path folder = kestotest::ScratchFolder(scratch);
        fs::remove_all(folder / "Shapes");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
        opened = h.Open(folder / "Shapes" / "Shapes.xks") != nullptr;
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->DoSetTool(tools->Gesture());
        stage = h.ActiveStage();
        view = stage ? stage->GetSketchView() : nullptr;
        doc = view ? view->GetDocument() : nullptr;
    }
    AppWindowHarness h;
    bool opened = false;
    SketchViewPanel* stage = nullptr;
    CSketchView* view = nullptr;
    CSketchDoc* doc = nullptr;
};

const SPOINT kEmpty{530 * 20, 380 * 20};

} // namespace

// While the grouped page is dragged, the stage shows it where it goes with
// its frame, and nothing else of the selection anywhere: what it shows
// outside the moved group's bounds is what it shows after the release.
TEST(DragLiveStageWindow, AnObjectDraggedShowsItsFrameOnlyWhereItIsGoing)
{
    LiveDragWindow w("window-live-drag-frame");
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.view && w.doc);
    ASSERT_TRUE(w.view->GetStagePlayer(false));
    const SPOINT press{120 * 20, 110 * 20};   // the red rectangle's fill
    w.h.ClickStage(press);
    w.h.Key(Qt::Key_A, Qt::ControlModifier);
    w.h.Key(Qt::Key_G, Qt::ControlModifier);
    w.h.ClickStage(kEmpty);
    w.h.ClickStage(press);
    SRECT start;
    w.view->SelectionBounds(&start, false);
    QWidget* viewport = w.stage->GetScrollView()->viewport();
    const QPoint at = AppWindowHarness::ViewportPoint(*w.stage, press);
    const QPoint to = at + QPoint(60, 30);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    w.h.Settle();
    for (int i = 1; i <= 12; ++i) {
        LiveDragMove(viewport, at + (to - at) * i / 12);
        w.h.Settle();
    }
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_TRUE(dynamic_cast<DragObjectsGesture*>(tools->Gesture()->GetGesture()));
    const QImage during = LiveDragGrab(*w.stage);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    w.h.Settle();
    w.view->InvalidateAllDocViewRects(nullptr, false, true);
    w.h.Settle();
    const QImage after = LiveDragGrab(*w.stage);
    ASSERT_EQ(during.size(), after.size());

    SRECT moved;
    w.view->SelectionBounds(&moved, false);
    ASSERT_FALSE(RectIsEmpty(&moved));
    // The group went with the pointer (snapping may take it a little aside).
    EXPECT_NEAR(moved.xmin - start.xmin, 60 * 20, 10 * 20);
    EXPECT_NEAR(moved.ymin - start.ymin, 30 * 20, 10 * 20);
    const QPoint a = AppWindowHarness::ViewportPoint(*w.stage, SPOINT{moved.xmin, moved.ymin});
    const QPoint b = AppWindowHarness::ViewportPoint(*w.stage, SPOINT{moved.xmax, moved.ymax});
    // The frame and its antialiasing a few pixels round the bounds.
    const QRect near = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                             QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                           .adjusted(-6, -6, 6, 6);
    long off = 0;
    QPoint first;
    QRect where;
    for (int y = 0; y < during.height(); ++y)
        for (int x = 0; x < during.width(); ++x)
            if (!near.contains(x, y) && during.pixel(x, y) != after.pixel(x, y)) {
                if (off++ == 0)
                    first = QPoint(x, y);
                where |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(off, 0) << "first at " << first.x() << ", " << first.y() << "; within " << where.x() << ", "
                      << where.y() << " " << where.width() << " x " << where.height() << "; the group at " << near.x()
                      << ", " << near.y() << " " << near.width() << " x " << near.height();
}

// A drag of a part of a drawing lifts the part out of its drawing for the
// drag; cancelled, it leaves the document as it was, saved or not. Moved,
// the document has changed.
TEST(DragLiveStageWindow, ADragOfAPartCancelledLeavesTheDocumentsUnsavedStateAsItWas)
{
    LiveDragWindow w("window-live-drag-modified");
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.view && w.doc);
    const SPOINT press{430 * 20, 160 * 20};   // the circle's fill
    struct Case {
        const char* what;
        bool modifiedBefore;
        bool cancel;
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"saved, cancelled", false, true, false},
        {"changed, cancelled", true, true, true},
        {"saved, moved", false, false, true},
    };
    QWidget* viewport = w.stage->GetScrollView()->viewport();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.h.ClickStage(kEmpty);
        w.h.ClickStage(press);
        ASSERT_TRUE(w.view->HasSelectedDrawingParts());
        w.doc->SetModifiedFlag(c.modifiedBefore, true);
        w.h.Settle();
        CUndoTransaction* const newest = HistoryOf(*w.doc).GetCurrentUndo();
        const QPoint at = AppWindowHarness::ViewportPoint(*w.stage, press);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        w.h.Settle();
        QPoint last = at;
        for (int i = 1; i <= 8; ++i) {
            last = at + QPoint(-4 * i, 3 * i);
            LiveDragMove(viewport, last);
            w.h.Settle();
        }
        ASSERT_TRUE(dynamic_cast<DragObjectsGesture*>(tools->Gesture()->GetGesture()));
        if (c.cancel) {
            w.h.Key(Qt::Key_Escape);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, last);
        w.h.Settle();
        EXPECT_EQ(w.doc->IsModified(), c.modifiedAfter);
        if (c.cancel) {
            EXPECT_EQ(HistoryOf(*w.doc).GetCurrentUndo(), newest);
        } else {
            EXPECT_NE(HistoryOf(*w.doc).GetCurrentUndo(), newest);
            w.view->HandleEditUndo();
            w.h.Settle();
        }
    }
}
