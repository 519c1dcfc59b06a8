// A drag of a box among many in the main window, offscreen: each move
// redraws only where the box was and is, and the stage shows what a whole
// redraw shows, with the live stage up and without it (the trial steps
// moving the box), as opened and with the view's page set again.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/LayersDocument.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/SelectionGestures.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "Renderer/OffscreenView.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCore.h"
#include "revozodod/Console.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

QImage GrabStage(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The count of pixels two grabs differ in (all of them when the sizes do),
// and the first.
long PixelsDiffering(const QImage& a, const QImage& b, QPoint& first)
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

// The pictures of one drag: after each move as the moves drew it, and
// the same moment drawn whole.
struct DragPictures {
    std::vector<QImage> moved;
    std::vector<QImage> whole;
    // The live stage's pixels painted by each move (the whole redraws
    // left out).
    std::vector<std::uint64_t> painted;
};

// A drag of the box about `middle` (twips) along `path` (viewport pixels
// from the press), the stage grabbed after each move, drawn whole again
// after that when `redrawWhole`; released where it began (a move that a
// snap at the release recorded is taken back, so that each drag starts as
// the last did).
DragPictures Drag(AppWindowHarness& h, SPOINT middle, const std::vector<QPoint>& path, bool redrawWhole)
{
    DragPictures out;
    SketchViewPanel* stage = h.ActiveStage();
    CSketchView* view = stage->GetSketchView();
    h.ClickStage(middle);
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, middle);
    SRECT started;
    view->SelectionBounds(&started, false);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    for (const QPoint& step : path) {
        const QPoint to = at + step;
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        const std::uint64_t painted = CStagePlayer::PixelsPainted();
        QApplication::sendEvent(viewport, &move);
        h.Settle();
        out.moved.push_back(GrabStage(*stage));
        out.painted.push_back(CStagePlayer::PixelsPainted() - painted);
        if (redrawWhole) {
            view->InvalidateDocRect(nullptr, false, false);
            out.whole.push_back(GrabStage(*stage));
        }
    }
    QMouseEvent back(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &back);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    SRECT ended;
    view->SelectionBounds(&ended, false);
    if (ended.xmin != started.xmin || ended.xmax != started.xmax || ended.ymin != started.ymin ||
        ended.ymax != started.ymax) {
        view->HandleEditUndo();
        h.Settle();
    }
    return out;
}

// The reference: each move redraws the whole view, as one rectangle.
struct WholeViewRedraws {
    explicit WholeViewRedraws(bool whole)
        : was(DragRedrawsWholeView()), parts(COffscreenView::DrawsInvalidParts()), skips(CDraw::SkipsShapesOutOfView()),
          tapes(DrawEdgeCache::ReplaysInPart()), trims(DrawEdgeCache::TrimsReplaysInPart()),
          stageParts(CStagePlayer::DrawsDirtyParts())
    {
        CStagePlayer::SetDrawsDirtyParts(!whole);
        SetDragRedrawsWholeView(whole);
        COffscreenView::SetDrawsInvalidParts(!whole);
        CDraw::SetSkipsShapesOutOfView(!whole);
        DrawEdgeCache::SetReplaysInPart(!whole);
        DrawEdgeCache::SetTrimsReplaysInPart(!whole);
    }
    ~WholeViewRedraws()
    {
        SetDragRedrawsWholeView(was);
        COffscreenView::SetDrawsInvalidParts(parts);
        CDraw::SetSkipsShapesOutOfView(skips);
        DrawEdgeCache::SetReplaysInPart(tapes);
        DrawEdgeCache::SetTrimsReplaysInPart(trims);
        CStagePlayer::SetDrawsDirtyParts(stageParts);
    }
    bool was;
    bool parts;
    bool skips;
    bool tapes;
    bool trims;
    bool stageParts;
};

// Whether box `index` of a document of `layers` layers shows whole in the
// view with room for moves, and `middle` (twips), where it is pressed, is
// covered by no box above it.
bool PressableBox(SketchViewPanel& stage, int layers, int index, SPOINT& middle)
{
    const QRect room = stage.GetScrollView()->viewport()->rect().adjusted(60, 60, -140, -80);
    const kestotest::LayersBox b = kestotest::LayersBoxAt(index);
    middle = SPOINT{(b.x + b.w / 2) * 20, (b.y + b.h / 2) * 20};
    if (!room.contains(AppWindowHarness::ViewportPoint(stage, SPOINT{b.x * 20, b.y * 20})) ||
        !room.contains(AppWindowHarness::ViewportPoint(stage, SPOINT{(b.x + b.w) * 20, (b.y + b.h) * 20})))
        return false;
    for (int above = index + 1; above < layers * 3; ++above) {
        const kestotest::LayersBox o = kestotest::LayersBoxAt(above);
        if (middle.x >= o.x * 20 && middle.x <= (o.x + o.w) * 20 && middle.y >= o.y * 20 &&
            middle.y <= (o.y + o.h) * 20)
            return false;
    }
    return true;
}

TEST(DragRedrawWindow, EachMoveDrawsWhatTheWholeViewDrawnAgainShows)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-redraw");
    constexpr int kLayers = 40;
    const fs::path document = kestotest::MakeLayersDocument(KESTO_EXAMPLES_DIR, folder / "Layers", kLayers);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(document));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();

    // Short and long moves, back over the start, across the boxes of the
    // layers above and below.
    std::vector<QPoint> path;
    for (int i = 1; i <= 6; ++i)
        path.emplace_back(i, i / 2);
    for (int i = 1; i <= 8; ++i)
        path.emplace_back(6 + 9 * i, 3 - 5 * i);
    path.emplace_back(-40, 30);
    path.emplace_back(-3, -2);
    path.emplace_back(120, 60);
    path.emplace_back(0, 0);

    // The highest box and one of a middle layer that show whole in the
    // view with room for the moves, each pressed where no box above it
    // covers it.
    auto pressable = [&](int index, SPOINT& middle) { return PressableBox(*stage, kLayers, index, middle); };
    std::vector<SPOINT> boxes;
    for (int index = kLayers * 3 - 1; index >= 0 && boxes.empty(); --index)
        if (SPOINT middle{}; pressable(index, middle))
            boxes.push_back(middle);
    for (int index = kLayers * 3 / 2; index >= 0 && boxes.size() < 2; --index)
        if (SPOINT middle{}; pressable(index, middle))
            boxes.push_back(middle);
    ASSERT_EQ(boxes.size(), 2u);
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
        }
        for (const bool pageSetAgain : {false, true}) {
            SCOPED_TRACE(pageSetAgain ? "the view's page set again" : "as it was");
            if (pageSetAgain) {
                // The view made again and drawn whole twice, as a tab brought
                // back shows it: the shapes keep what they drew in the whole
                // view, which the moves' small areas give again.
                CDocumentPage* page = view->GetPage();
                view->SetPage(nullptr);
                view->SetPage(page);
                h.Settle();
                for (int i = 0; i < 2; ++i) {
                    view->InvalidateDocRect(nullptr, false, false);
                    GrabStage(*stage);
                }
            }
            for (size_t box = 0; box < boxes.size(); ++box) {
                SCOPED_TRACE(box == 0 ? "the highest box" : "a middle layer's box");
                const QImage before = GrabStage(*stage);
                DragPictures small, whole;
                {
                    WholeViewRedraws redraws(false);
                    small = Drag(h, boxes[box], path, true);
                }
                ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
                {
                    WholeViewRedraws redraws(true);
                    whole = Drag(h, boxes[box], path, false);
                }
                ASSERT_EQ(small.moved.size(), path.size());
                ASSERT_EQ(whole.moved.size(), path.size());
                QPoint first;
                // The selected box shows hatched; without the live stage the
                // trial steps move it (the last move puts it back): a long move
                // changes more than twice what the first, by a pixel, does.
                const long longMove = PixelsDiffering(small.moved[path.size() - 2], before, first);
                if (liveStage) {
                    EXPECT_GT(longMove, 100);
                } else {
                    EXPECT_GT(longMove, 2 * PixelsDiffering(small.moved[0], before, first));
                }
                for (size_t i = 0; i < path.size(); ++i) {
                    SCOPED_TRACE("move " + std::to_string(i));
                    EXPECT_EQ(PixelsDiffering(small.moved[i], small.whole[i], first), 0) << first.x() << ", " << first.y();
                    EXPECT_EQ(PixelsDiffering(small.moved[i], whole.moved[i], first), 0) << first.x() << ", " << first.y();
                }
            }
        }
    }
}

// A box dragged on the live stage past the others' edges, its snap-align
// guide lines running across the view: each move paints the parts of the
// view it invalidated one by one (where they leave most of their bounds
// alone), and shows what painting their bounds whole shows and what the
// whole view painted again shows, in far fewer pixels.
TEST(DragRedrawWindow, TheLiveStagePaintsAMovesPartsAsTheirBoundsPaintedWholeShow)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-dirty-parts");
    constexpr int kLayers = 40;
    const fs::path document = kestotest::MakeLayersDocument(KESTO_EXAMPLES_DIR, folder / "Layers", kLayers);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(document));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    SPOINT box{};
    bool found = false;
    for (int index = kLayers * 3 - 1; index >= 0 && !found; --index)
        found = PressableBox(*stage, kLayers, index, box);
    ASSERT_TRUE(found);
    std::vector<QPoint> path;
    for (int i = 1; i <= 12; ++i)
        path.emplace_back(7 * i, 4 * i - 20);
    path.emplace_back(-30, 25);
    path.emplace_back(2, 1);
    struct Run {
        DragPictures pictures;
        std::uint64_t painted = 0;
    };
    auto drag = [&](bool parts, bool redrawWhole) {
        const bool was = CStagePlayer::DrawsDirtyParts();
        CStagePlayer::SetDrawsDirtyParts(parts);
        Run run;
        const std::uint64_t before = CStagePlayer::PixelsPainted();
        run.pictures = Drag(h, box, path, redrawWhole);
        run.painted = CStagePlayer::PixelsPainted() - before;
        CStagePlayer::SetDrawsDirtyParts(was);
        return run;
    };
    const Run bounds = drag(false, false);
    ASSERT_TRUE(view->GetStagePlayer(false));
    const Run parts = drag(true, false);
    const Run whole = drag(true, true);
    ASSERT_EQ(parts.pictures.moved.size(), path.size());
    ASSERT_EQ(bounds.pictures.moved.size(), path.size());
    ASSERT_EQ(whole.pictures.whole.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        QPoint first;
        EXPECT_EQ(PixelsDiffering(parts.pictures.moved[i], bounds.pictures.moved[i], first), 0)
            << first.x() << ", " << first.y();
        EXPECT_EQ(PixelsDiffering(parts.pictures.moved[i], whole.pictures.whole[i], first), 0)
            << first.x() << ", " << first.y();
    }
    // The guides' bounds take in much of the view: their parts far less.
    EXPECT_GT(bounds.painted, 0u);
    EXPECT_LT(parts.painted * 2, bounds.painted) << parts.painted << " of " << bounds.painted;
}

// A part of a frame's drawing dragged on the live stage: the lift of the
// part into an object of its own repaints only where the part was, in the
// view and in the stage core, and each move shows what the drawing
// repainted whole at the lift shows, and what the whole view painted again
// shows. Cases: the highest box of a document of many layers (its frame's
// other two boxes stay), and the circle's fill of the Shapes example (its
// stroke, and the bar of the same drawing, stay).
TEST(DragRedrawWindow, ALiftRepaintsOnlyWhereThePartWasAndShowsWhatTheWholeDrawingRepaintedShows)
{
    struct Case {
        const char* name;
        bool layers;
    };
    for (const Case& c : {Case{"a box among many layers", true}, Case{"the Shapes circle's fill", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path folder = kestotest::ScratchFolder("window-drag-lift-area");
        constexpr int kLayers = 40;
        fs::path document;
        if (c.layers) {
            document = kestotest::MakeLayersDocument(KESTO_EXAMPLES_DIR, folder / "Layers", kLayers);
        } else {
            fs::remove_all(folder / "Shapes");
            fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
            document = folder / "Shapes" / "Shapes.xks";
        }
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Open(document));
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->DoSetTool(tools->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        CSketchView* view = stage->GetSketchView();
        SPOINT part{430 * 20, 160 * 20};
        if (c.layers) {
            bool found = false;
            for (int index = kLayers * 3 - 1; index >= 0 && !found; --index)
                found = PressableBox(*stage, kLayers, index, part);
            ASSERT_TRUE(found);
        }
        std::vector<QPoint> path;
        for (int i = 1; i <= 8; ++i)
            path.emplace_back(-6 * i, 3 * i);
        path.emplace_back(2, 1);
        // The lift told where the drawing changed, or (the reference) the
        // drawing changed whole and every display object told what it
        // already was marked dirty.
        auto drag = [&](bool within, bool redrawWhole) {
            const bool was = CSketchView::LiftRepaintsOnlyLiftedParts();
            const bool leaves = stagecore::LeavesUnchangedPixels();
            CSketchView::SetLiftRepaintsOnlyLiftedParts(within);
            stagecore::SetLeavesUnchangedPixels(within);
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            DragPictures pictures = Drag(h, part, path, redrawWhole);
            CSketchView::SetLiftRepaintsOnlyLiftedParts(was);
            stagecore::SetLeavesUnchangedPixels(leaves);
            return pictures;
        };
        const DragPictures whole = drag(false, false);
        ASSERT_TRUE(view->GetStagePlayer(false));
        const DragPictures within = drag(true, false);
        const DragPictures redrawn = drag(true, true);
        ASSERT_EQ(whole.moved.size(), path.size());
        ASSERT_EQ(within.moved.size(), path.size());
        ASSERT_EQ(redrawn.whole.size(), path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            SCOPED_TRACE("move " + std::to_string(i));
            QPoint first;
            EXPECT_EQ(PixelsDiffering(within.moved[i], whole.moved[i], first), 0) << first.x() << ", " << first.y();
            EXPECT_EQ(PixelsDiffering(within.moved[i], redrawn.whole[i], first), 0)
                << first.x() << ", " << first.y();
        }
        // The first move lifts the part: repainted whole, the drawing's
        // other parts are painted again too.
        EXPECT_GT(within.painted[0], 0u);
        EXPECT_LT(within.painted[0], whole.painted[0]) << within.painted[0] << " of " << whole.painted[0];
        std::printf("%s: the lift's move painted %llu pixels, %llu repainting the drawing whole\n", c.name,
                    static_cast<unsigned long long>(within.painted[0]),
                    static_cast<unsigned long long>(whole.painted[0]));
    }
}

// The count of pixels two grabs differ in by more than `by` in a channel
// (all of them when the sizes do).
long PixelsDifferingBy(const QImage& a, const QImage& b, int by)
{
    if (a.size() != b.size())
        return static_cast<long>(a.width()) * a.height() + 1;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            off += std::abs(qRed(p) - qRed(q)) > by || std::abs(qGreen(p) - qGreen(q)) > by ||
                   std::abs(qBlue(p) - qBlue(q)) > by;
        }
    return off;
}

// What of the frames' drawings is selected: per frame, its selected lines
// and fills and how many objects it holds.
std::vector<std::array<int, 3>> DrawingSelection(CSketchView* view)
{
    std::vector<std::array<int, 3>> frames;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        std::array<int, 3> counts{0, 0, 0};
        QTREE_ITER edges;
        QTreeIterInit(&edges, &frame->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&edges)) {
            counts[0] += ShapeEdgeLineSelected(edge) ? 1 : 0;
            for (const SHAPE_EDGE_HALF& half : edge->half)
                counts[1] += (half.fill & styleSelectBit) ? 1 : 0;
        }
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            ++counts[2];
        frames.push_back(counts);
    }
    return frames;
}

// The fill of the circle of the Shapes example dragged alone, the stroke
// round it and the bar of the same drawing left unselected: during the
// drag the live stage shows the fill moving and the rest where it is, as
// the renderer's trial steps show it.
TEST(DragRedrawWindow, APartOfADrawingDraggedMovesAloneOnTheLiveStageAsInTheRenderer)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-drawing-part");
    fs::remove_all(folder / "Shapes");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Shapes" / "Shapes.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    // Inside the circle's fill, well off its stroke and its highlight; the
    // circle's middle.
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT middle{410 * 20, 130 * 20};
    const std::vector<QPoint> path{{-4, 2}, {-20, 10}, {-40, 20}, {-60, 30}, {-90, 10}};
    DragPictures pictures[2];
    QImage before[2];
    QImage released[2];
    EDIT_TYPE nextUndo[2]{};
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        // Nothing selected, the page as opened.
        h.ClickStage(SPOINT{530 * 20, 380 * 20});
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
        before[liveStage] = GrabStage(*stage);
        pictures[liveStage] = Drag(h, fill, path, false);
        ASSERT_EQ(pictures[liveStage].moved.size(), path.size());
        // The fill moves.
        EXPECT_GT(PixelsDifferingBy(pictures[liveStage].moved[3], before[liveStage], 2), 1000);
        h.ClickStage(SPOINT{530 * 20, 380 * 20});
        // A move released away from the start, then undone: the page shows
        // again as it did with the fill selected.
        h.ClickStage(fill);
        const QImage selected = GrabStage(*stage);
        const auto selection = DrawingSelection(view);
        int fills = 0, lines = 0;
        for (const auto& frame : selection) {
            lines += frame[0];
            fills += frame[1];
        }
        EXPECT_GT(fills, 0);
        EXPECT_EQ(lines, 0);
        h.DragStage(fill, SPOINT{fill.x - 60 * 20, fill.y + 30 * 20});
        EXPECT_GT(PixelsDifferingBy(GrabStage(*stage), selected, 2), 1000);
        released[liveStage] = GrabStage(*stage);
        view->HandleEditUndo();
        h.Settle();
        EXPECT_EQ(PixelsDifferingBy(GrabStage(*stage), selected, 2), 0);
        // The fill alone selected again, in the frame's drawing, and the
        // step before the move is the one the user took before it.
        EXPECT_EQ(DrawingSelection(view), selection);
        TransactionDescriptor next;
        ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(next));
        nextUndo[liveStage] = next.GetEditType();
        h.ClickStage(SPOINT{530 * 20, 380 * 20});
    }
    EXPECT_EQ(nextUndo[true], nextUndo[false]);
    // The bar, which the moves keep off, shows as it did before the drag.
    const QRect bar(AppWindowHarness::ViewportPoint(*stage, SPOINT{42 * 20, 262 * 20}),
                    AppWindowHarness::ViewportPoint(*stage, SPOINT{498 * 20, 338 * 20}));
    const long pixels = static_cast<long>(before[0].width()) * before[0].height();
    EXPECT_LE(PixelsDifferingBy(before[true], before[false], 2), pixels / 1000);
    // Released, the fill is merged down on the stage as in the renderer:
    // the two draw the drawing alike again.
    const long asOpened = PixelsDifferingBy(before[true], before[false], 2);
    EXPECT_LE(PixelsDifferingBy(released[true], released[false], 2), asOpened);
    for (size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        for (const bool liveStage : {true, false}) {
            SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
            EXPECT_EQ(PixelsDifferingBy(pictures[liveStage].moved[i].copy(bar), before[liveStage].copy(bar), 0), 0);
        }
        // Where the two differ, each shows what its drag is to show. On the
        // live stage the document is untouched until the release: the
        // lifted fill's display objects are only moved by the drag's
        // matrix, so the stage shows the fill lifted, over the whole stroke.
        // Without it, every move applies the move as a trial step, which
        // merges the lifted fill down: the fill's outline is cut where the
        // stroke crosses it, each piece on the quarter-pixel grid, and the
        // stroke is cut at its middle line. The bound is what that merge
        // changes (at most 824 pixels, at the last move): a count of the
        // drawing's pixels, the same however much stage the view shows
        // around it (840, six in a thousand of a 140,000-pixel view).
        const long off = PixelsDifferingBy(pictures[true].moved[i], pictures[false].moved[i], 2);
        std::printf("move %zu: %ld of %ld pixels differ\n", i, off, pixels);
        if (const char* dump = std::getenv("KESTO_DRAG_PART_DUMP")) {
            pictures[true].moved[i].save(QString::fromUtf8(dump) + QString("/stage-%1.png").arg(i));
            pictures[false].moved[i].save(QString::fromUtf8(dump) + QString("/draw-%1.png").arg(i));
        }
        EXPECT_LE(off, 840);
        // The snap mark at the dragged point (the fill's middle, which the
        // press point snaps to) is drawn alike. The last move brings that
        // point onto the stroke's left end, which the stage snaps to and the
        // renderer's trial step, having merged the fill over it, does not.
        if (i + 1 < path.size()) {
            const QPoint mark = AppWindowHarness::ViewportPoint(*stage, middle) + path[i];
            const QRect around(mark - QPoint(8, 8), QSize(17, 17));
            EXPECT_EQ(PixelsDifferingBy(pictures[true].moved[i].copy(around), pictures[false].moved[i].copy(around), 2),
                      0);
        }
    }
}

// The circle's fill of the Shapes example dragged and released where it was
// pressed, with the live stage and without it: the drawing stays as it
// was, the fill selected in it and nothing lifted left floating, with no
// step of its own in the history. (Lining up the fill's bounds with its
// stroke's, a pixel out, would move it by that pixel: it is off.)
TEST(DragRedrawWindow, APartOfADrawingReleasedWhereItWasPressedLeavesTheDrawingAsItWas)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-drawing-part-back");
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
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT empty{530 * 20, 380 * 20};
    struct Case {
        const char* name;
        std::vector<QPoint> path;
    };
    const std::vector<Case> cases{
        {"a little away and back", {{-8, 4}, {0, 0}}},
        {"far away and back", {{-20, 10}, {-40, 20}, {-90, 10}, {-10, 5}, {0, 0}}},
    };
    StageOf(*doc).SetSnapAlign(false);
    QWidget* viewport = stage->GetScrollView()->viewport();
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            h.ClickStage(empty);
            h.ClickStage(fill);
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
            const QImage selected = GrabStage(*stage);
            const auto selection = DrawingSelection(view);
            CUndoTransaction* const newest = HistoryOf(*doc).GetCurrentUndo();
            CUndoTransaction* const redo = HistoryOf(*doc).GetCurrentRedo();
            const QPoint at = AppWindowHarness::ViewportPoint(*stage, fill);
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
            h.Settle();
            for (const QPoint& step : c.path) {
                const QPoint to = at + step;
                QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
                h.Settle();
            }
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
            h.Settle();
            EXPECT_EQ(DrawingSelection(view), selection);
            EXPECT_EQ(HistoryOf(*doc).GetCurrentUndo(), newest);
            EXPECT_EQ(HistoryOf(*doc).GetCurrentRedo(), redo);
            CViewParentIter frames(view, 0);
            while (CPicShape* frame = frames.NextFrame())
                for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                    EXPECT_FALSE(child->IsFloater());
            view->InvalidateAllDocViewRects(nullptr, false, true);
            h.Settle();
            EXPECT_EQ(PixelsDifferingBy(GrabStage(*stage), selected, 2), 0);
        }
    }
}

// The edges of the frames' drawings, their selection left out: per frame,
// each edge's three points, line and fills, in order.
using DrawingEdges = std::vector<std::vector<std::array<int32_t, 9>>>;
DrawingEdges EdgesOf(CSketchView* view)
{
    DrawingEdges frames;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        std::vector<std::array<int32_t, 9>> edges;
        QTREE_ITER it;
        QTreeIterInit(&it, &frame->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&it)) {
            const CURVE& c = edge->curve;
            edges.push_back({c.anchor1.x, c.anchor1.y, c.control.x, c.control.y, c.anchor2.x, c.anchor2.y,
                             edge->line & styleIndexMask, edge->half[0].fill & styleIndexMask,
                             edge->half[1].fill & styleIndexMask});
        }
        std::sort(edges.begin(), edges.end());
        frames.push_back(edges);
    }
    return frames;
}

// The bounds of the edges inside `within` that carry a line (`lines`) or,
// without one, a fill on a side, over the frames' drawings (shape units).
SRECT BoundsOfEdges(CSketchView* view, bool lines, const SRECT& within)
{
    SRECT all;
    RectSetEmpty(&all);
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        QTREE_ITER it;
        QTreeIterInit(&it, &frame->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&it)) {
            const bool line = (edge->line & styleIndexMask) != 0;
            const bool fill = ((edge->half[0].fill | edge->half[1].fill) & styleIndexMask) != 0;
            if (lines ? !line : (line || !fill))
                continue;
            SRECT r;
            CurveBounds(&edge->curve, &r);
            if (r.xmin >= within.xmin && r.xmax <= within.xmax && r.ymin >= within.ymin && r.ymax <= within.ymax)
                RectUnion(&all, &r, &all);
        }
    }
    return all;
}

// The circle's fill of the Shapes example dragged alone, with the live
// stage and through the renderer's trial steps: the drawing's strokes stay
// where they were, the fill's outline moves whole by the drag, nothing is
// left floating, and Undo gives back the drawing edge for edge.
TEST(DragRedrawWindow, APartOfADrawingDraggedMovesAloneInTheDrawingAndUndoGivesItBack)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-drawing-part-edges");
    fs::remove_all(folder / "Shapes");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Shapes" / "Shapes.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT empty{530 * 20, 380 * 20};
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        h.ClickStage(empty);
        h.ClickStage(fill);
        ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
        const DrawingEdges before = EdgesOf(view);
        // The circle and the room the drag moves its fill in: right of the
        // rectangle, above the bar (262 pixels down).
        constexpr int32_t kPixel = 20 << 8;
        const SRECT circle{250 * kPixel, 1000 * kPixel, 0, 255 * kPixel};
        const SRECT strokes = BoundsOfEdges(view, true, circle);
        ASSERT_FALSE(RectIsEmpty(&strokes));
        // The fill's outline is the stroke's middle line (edges carrying
        // both); lifted, it moves on its own.
        const SRECT outline = strokes;
        h.DragStage(fill, SPOINT{fill.x - 60 * 20, fill.y + 30 * 20});
        for (const auto& frame : DrawingSelection(view))
            EXPECT_EQ(frame[2], 0) << "an object left in the frame";
        // The stroke stays where the moved fill does not cover it (merged on
        // top, the fill takes the place of what lies under it): its right
        // and top sides.
        const SRECT strokesAfter = BoundsOfEdges(view, true, circle);
        EXPECT_EQ(strokesAfter.xmax, strokes.xmax);
        EXPECT_EQ(strokesAfter.ymin, strokes.ymin);
        // The fill's outline, whole, moved by the drag (snapping may take a
        // pixel off it).
        const SRECT moved = BoundsOfEdges(view, false, circle);
        ASSERT_FALSE(RectIsEmpty(&moved));
        EXPECT_NEAR(moved.xmax - moved.xmin, outline.xmax - outline.xmin, kPixel / 2);
        EXPECT_NEAR(moved.ymax - moved.ymin, outline.ymax - outline.ymin, kPixel / 2);
        EXPECT_NEAR(moved.xmin - outline.xmin, -60 * kPixel, kPixel);
        EXPECT_NEAR(moved.ymin - outline.ymin, 30 * kPixel, kPixel);
        view->HandleEditUndo();
        h.Settle();
        EXPECT_EQ(EdgesOf(view), before);
        h.ClickStage(empty);
    }
}

// One press on the circle's fill of the Shapes example, nothing selected,
// that drags it before the release: the press selects the fill, the drag
// moves it alone, as the renderer shows it without the live stage, and
// the history holds the selection and the move, each taken back by one
// Undo.
TEST(DragRedrawWindow, APressOnAnUnselectedPartOfADrawingSelectsItAndDragsIt)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-drawing-part-pressed");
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
    QWidget* viewport = stage->GetScrollView()->viewport();
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT empty{530 * 20, 380 * 20};
    const std::vector<QPoint> path{{-4, 2}, {-20, 10}, {-40, 20}, {-60, 30}};
    constexpr int32_t kPixel = 20 << 8;
    const SRECT circle{250 * kPixel, 1000 * kPixel, 0, 255 * kPixel};
    QImage dragged[2];
    for (const bool liveStage : {true, false}) {
        SCOPED_TRACE(liveStage ? "live stage" : "no live stage");
        if (!liveStage) {
            revozodod::oUTF16StringStream out;
            ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
            h.Settle();
        }
        h.ClickStage(empty);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        ASSERT_EQ(view->GetStagePlayer(false) != nullptr, liveStage);
        for (const auto& frame : DrawingSelection(view))
            ASSERT_EQ(frame[0] + frame[1] + frame[2], 0);
        const QImage before = GrabStage(*stage);
        const DrawingEdges edges = EdgesOf(view);
        const SRECT outline = BoundsOfEdges(view, true, circle);
        ASSERT_FALSE(RectIsEmpty(&outline));
        CUndoTransaction* const newest = HistoryOf(*doc).GetCurrentUndo();

        const QPoint at = AppWindowHarness::ViewportPoint(*stage, fill);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        h.Settle();
        for (const QPoint& step : path) {
            const QPoint to = at + step;
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            h.Settle();
        }
        dragged[liveStage] = GrabStage(*stage);
        EXPECT_GT(PixelsDifferingBy(dragged[liveStage], before, 2), 1000);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + path.back());
        h.Settle();

        // The fill, selected, moved alone by the drag; nothing floats.
        int fills = 0, lines = 0;
        for (const auto& frame : DrawingSelection(view)) {
            EXPECT_EQ(frame[2], 0) << "an object left in the frame";
            lines += frame[0];
            fills += frame[1];
        }
        EXPECT_GT(fills, 0);
        EXPECT_EQ(lines, 0);
        const SRECT strokes = BoundsOfEdges(view, true, circle);
        EXPECT_EQ(strokes.xmax, outline.xmax);
        EXPECT_EQ(strokes.ymin, outline.ymin);
        const SRECT moved = BoundsOfEdges(view, false, circle);
        ASSERT_FALSE(RectIsEmpty(&moved));
        EXPECT_NEAR(moved.xmin - outline.xmin, -60 * kPixel, kPixel);
        EXPECT_NEAR(moved.ymin - outline.ymin, 30 * kPixel, kPixel);

        // Two steps: the move, then the selection.
        TransactionDescriptor next;
        ASSERT_TRUE(doc->GetNextUndoDescriptor(next));
        EXPECT_EQ(next.GetEditType(), 175);
        view->HandleEditUndo();
        h.Settle();
        EXPECT_EQ(EdgesOf(view), edges);
        ASSERT_TRUE(doc->GetNextUndoDescriptor(next));
        EXPECT_EQ(next.GetEditType(), 161);
        view->HandleEditUndo();
        h.Settle();
        EXPECT_EQ(HistoryOf(*doc).GetCurrentUndo(), newest);
        for (const auto& frame : DrawingSelection(view))
            EXPECT_EQ(frame[0] + frame[1] + frame[2], 0);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        EXPECT_EQ(PixelsDifferingBy(GrabStage(*stage), before, 2), 0);
    }
    // The stage shows the drag as the renderer does (the lifted fill's rim
    // aside, as for a drag of a selected part).
    const long pixels = static_cast<long>(dragged[0].width()) * dragged[0].height();
    const long off = PixelsDifferingBy(dragged[true], dragged[false], 2);
    std::printf("pressed and dragged: %ld of %ld pixels differ\n", off, pixels);
    EXPECT_LE(off, pixels * 6 / 1000);
}

// The circle's fill of the Shapes example dragged on the live stage, and the
// same moves made without it as steps of their own (the fill lifted and
// moved by the drag's move at each point, not merged down): the renderer
// draws each as the stage showed it, the snap mark aside.
TEST(DragRedrawWindow, ThePartOfADrawingTheLiveStageDragsShowsAsTheRendererDrawsItLiftedAndMoved)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-drawing-part-lifted");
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
    QWidget* viewport = stage->GetScrollView()->viewport();
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT empty{530 * 20, 380 * 20};
    const std::vector<QPoint> path{{-4, 2}, {-20, 10}, {-40, 20}, {-60, 30}, {-90, 10}};
    auto selectFill = [&] {
        h.ClickStage(empty);
        h.ClickStage(fill);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
    };

    selectFill();
    ASSERT_NE(view->GetStagePlayer(false), nullptr);
    const QImage beforeOnStage = GrabStage(*stage);
    CUndoTransaction* const newest = HistoryOf(*doc).GetCurrentUndo();
    std::vector<QImage> dragged;
    std::vector<SPOINT> moves, marks;
    std::vector<size_t> steps;
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, fill);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    for (const QPoint& step : path) {
        const QPoint to = at + step;
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        h.Settle();
        // The first, short move starts no drag yet.
        auto* gesture = dynamic_cast<DragObjectsGesture*>(tools->Gesture()->GetGesture());
        if (!gesture || !gesture->GetDragger()) {
            continue;
        }
        const SPOINT d = gesture->GetDragger()->GetDelta();
        const SPOINT grip = gesture->GetDragger()->GetGrip();
        steps.push_back(static_cast<size_t>(&step - path.data()));
        moves.push_back(d);
        marks.push_back(SPOINT{grip.x + d.x, grip.y + d.y});
        dragged.push_back(GrabStage(*stage));
    }
    QMouseEvent back(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &back);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    if (HistoryOf(*doc).GetCurrentUndo() != newest) {
        view->HandleEditUndo();
        h.Settle();
    }
    ASSERT_EQ(HistoryOf(*doc).GetCurrentUndo(), newest);
    ASSERT_GE(moves.size(), path.size() - 1);

    revozodod::oUTF16StringStream out;
    ASSERT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(u"zuzorarod.disable now", out));
    h.Settle();
    selectFill();
    ASSERT_EQ(view->GetStagePlayer(false), nullptr);
    // What the two draw apart before any drag.
    const long asOpened = PixelsDifferingBy(beforeOnStage, GrabStage(*stage), 2);
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(steps[i]));
        selectFill();
        CUndoTransaction* const selected = HistoryOf(*doc).GetCurrentUndo();
        view->ExtractSelection(true, nullptr, false);
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = moves[i].x;
        m.ty = moves[i].y;
        view->TransformSelection(&m, false, false, false, true, false, false);
        view->InvalidateAllDocViewRects(nullptr, false, true);
        h.Settle();
        QImage lifted = GrabStage(*stage);
        QImage shown = dragged[i];
        // The snap mark, which only the drag draws, left out of both.
        const QPoint mark = AppWindowHarness::ViewportPoint(*stage, marks[i]);
        const QRect around(mark - QPoint(8, 8), QSize(17, 17));
        for (QImage* picture : {&lifted, &shown})
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if (picture->rect().contains(x, y)) {
                        picture->setPixel(x, y, 0xff000000u);
                    }
        const long off = PixelsDifferingBy(shown, lifted, 2);
        std::printf("move %zu lifted: %ld pixels differ (%ld as opened)\n", steps[i], off, asOpened);
        EXPECT_LE(off, asOpened);
        while (HistoryOf(*doc).GetCurrentUndo() != selected && HistoryOf(*doc).GetCurrentUndo()) {
            view->HandleEditUndo();
            h.Settle();
        }
    }
}

// A symbol instance made and selected with the arrow, then scaled by a
// corner handle of the free transform tool on the live stage: the stage
// shows what the same instance selected afresh with the tool shows (no
// mark left at the old transformation point), and back with the arrow
// what the arrow's selection shows; Undo shows it as it was and Redo as
// scaled.
TEST(DragRedrawWindow, AFreeTransformHandleDragOnAnInstanceLeavesNoMarkAtTheOldCentre)
{
    const fs::path folder = kestotest::ScratchFolder("window-drag-free-transform-centre");
    fs::remove_all(folder / "Shapes");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Shapes" / "Shapes.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    const SPOINT fill{430 * 20, 160 * 20};
    const SPOINT empty{530 * 20, 380 * 20};
    h.ClickStage(empty);
    h.ClickStage(fill);
    CString name;
    ASSERT_NE(view->DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr), nullptr);
    h.Settle();
    ASSERT_NE(view->GetStagePlayer(false), nullptr);
    // The whole view painted again (the stage's objects as they are, not
    // built again).
    auto shown = [&] {
        h.Settle();
        view->InvalidateDocRect(nullptr, false, false);
        return GrabStage(*stage);
    };
    auto selectAfresh = [&](SPOINT at) {
        h.ClickStage(empty);
        h.ClickStage(at);
        view->UpdateHandles();
        h.Settle();
    };
    h.Key(Qt::Key_Q);
    ASSERT_EQ(view->GetMode(), 7);
    view->UpdateHandles();
    h.Settle();
    const SRECT box = view->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&box));
    const QImage before = shown();
    h.DragStage(SPOINT{box.xmax, box.ymax}, SPOINT{box.xmax + 1600, box.ymax + 1000});
    ASSERT_EQ(h.UndoText().toStdString(), "Undo Scale");
    const QImage scaled = shown();
    EXPECT_GT(PixelsDifferingBy(scaled, before, 2), 1000);
    const SRECT after = view->GetHandleRect();
    const SPOINT moved{(after.xmin + after.xmax) / 2, (after.ymin + after.ymax) / 2};
    // Back to the arrow, the instance shows its centre of rotation where it
    // is now, as when the arrow selects it.
    h.Key(Qt::Key_V);
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Gesture()));
    const QImage arrow = shown();
    EXPECT_GT(PixelsDifferingBy(arrow, scaled, 2), 0);
    selectAfresh(moved);
    EXPECT_EQ(PixelsDifferingBy(arrow, shown(), 2), 0);
    h.Key(Qt::Key_Q);
    ASSERT_EQ(view->GetMode(), 7);
    EXPECT_EQ(PixelsDifferingBy(scaled, shown(), 2), 0);
    selectAfresh(moved);
    EXPECT_EQ(PixelsDifferingBy(scaled, shown(), 2), 0);
    while (h.UndoText().toStdString() != "Undo Scale" && !h.UndoText().isEmpty()) {
        view->HandleEditUndo();
        h.Settle();
    }
    ASSERT_TRUE(h.Choose({"Edit", "Undo Scale"}));
    EXPECT_EQ(PixelsDifferingBy(shown(), before, 2), 0);
    ASSERT_TRUE(h.Choose({"Edit", "Redo Scale"}));
    EXPECT_EQ(PixelsDifferingBy(shown(), scaled, 2), 0);
    tools->DoSetTool(tools->Gesture());
}

} // namespace

namespace {

// How many of the 5 × 5 pixels about `at` (viewport pixels) are red (a
// selected fill shows hatched: about half of them or more).
int RedAbout(const QImage& picture, QPoint at)
{
    int red = 0;
    for (int y = at.y() - 2; y <= at.y() + 2; ++y)
        for (int x = at.x() - 2; x <= at.x() + 2; ++x)
            if (picture.rect().contains(x, y)) {
                const QRgb p = picture.pixel(x, y);
                red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            }
    return red;
}

// The red rectangle of the Welcome example (100 to 200 by 100 to 150
// pixels) scaled by a corner of the free transform tool and skewed by its
// right side, on the live stage: while the drag runs the rectangle itself
// follows it (red where the drag has taken it, not where it has left),
// the release leaves it there in one step, and Undo puts it back.
TEST(DragRedrawWindow, AScaleOrSkewDragOnTheLiveStageShowsTheObjectFollowingIt)
{
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    QWidget* viewport = stage->GetScrollView()->viewport();
    auto px = [](int x, int y) { return SPOINT{x * 20, y * 20}; };
    // The rectangle with room round it in the view (at 100 %, the view's
    // scroll position in pixels).
    const QPoint corner = AppWindowHarness::ViewportPoint(*stage, px(100, 100));
    SPOINT scrolled{};
    view->SEV_GetScrollPosition(&scrolled);
    view->SEV_ScrollToPosition(SPOINT{scrolled.x + corner.x() - 40, scrolled.y + corner.y() - 40});
    h.Settle();
    ASSERT_EQ(AppWindowHarness::ViewportPoint(*stage, px(100, 100)), QPoint(40, 40));
    struct Step {
        SPOINT to;                 // twips
        std::vector<SPOINT> red;   // twips: shown red at this move
        std::vector<SPOINT> left;  // twips: no longer red
    };
    struct Case {
        const char* name;
        SPOINT press;
        std::vector<Step> steps;
        const char* undo;
        bool group = false;   // the rectangle grouped first
    };
    const Case cases[] = {
        {"a corner scale, out and back in",
         px(200, 150),
         {{px(240, 180), {px(225, 170), px(120, 160)}, {}},
          {px(170, 135), {px(120, 110)}, {px(185, 140), px(150, 145)}}},
         "Undo Scale"},
        {"a skew by the right side",
         SPOINT{4000, 2250},
         {{SPOINT{4000, 3050}, {px(190, 175), px(130, 130)}, {px(195, 104)}}},
         "Undo Skew"},
        {"a corner scale of the rectangle grouped",
         px(200, 150),
         {{px(240, 180), {px(225, 170), px(120, 160)}, {}}},
         "Undo Scale",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools->DoSetTool(tools->Gesture());
        h.ClickStage(px(530, 380));
        if (c.group) {
            h.ClickStage(px(150, 125));
            h.Key(Qt::Key_G, Qt::ControlModifier);
            ASSERT_EQ(h.UndoText().toStdString(), "Undo Group");
            h.ClickStage(px(530, 380));
        }
        h.Key(Qt::Key_Q);
        h.ClickStage(px(150, 125));
        ASSERT_EQ(view->GetMode(), 7);
        view->UpdateHandles();
        h.Settle();
        ASSERT_NE(view->GetStagePlayer(false), nullptr);
        const QString undoBefore = h.UndoText();
        // What the drag is to show red lies off the rectangle at first.
        const QImage before = GrabStage(*stage);
        for (const Step& s : c.steps)
            for (SPOINT p : s.red)
                if (p.x > 4000 || p.y > 3000) {
                    EXPECT_EQ(RedAbout(before, AppWindowHarness::ViewportPoint(*stage, p)), 0)
                        << p.x / 20 << ", " << p.y / 20 << " px";
                }
        const QPoint at = AppWindowHarness::ViewportPoint(*stage, c.press);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        h.Settle();
        QPoint last = at;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("move " + std::to_string(i));
            const Step& s = c.steps[i];
            // In small moves, as a hand drags.
            const QPoint to = AppWindowHarness::ViewportPoint(*stage, s.to);
            for (int k = 1; k <= 4; ++k) {
                const QPoint p = last + (to - last) * k / 4;
                QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
                h.Settle();
            }
            last = to;
            const QImage during = GrabStage(*stage);
            for (SPOINT p : s.red)
                EXPECT_GE(RedAbout(during, AppWindowHarness::ViewportPoint(*stage, p)), 10)
                    << p.x / 20 << ", " << p.y / 20 << " px";
            for (SPOINT p : s.left)
                EXPECT_EQ(RedAbout(during, AppWindowHarness::ViewportPoint(*stage, p)), 0)
                    << p.x / 20 << ", " << p.y / 20 << " px";
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, last);
        h.Settle();
        EXPECT_EQ(h.UndoText().toStdString(), c.undo);
        view->InvalidateDocRect(nullptr, false, false);
        const QImage released = GrabStage(*stage);
        for (SPOINT p : c.steps.back().red)
            EXPECT_GE(RedAbout(released, AppWindowHarness::ViewportPoint(*stage, p)), 10)
                << p.x / 20 << ", " << p.y / 20 << " px";
        for (SPOINT p : c.steps.back().left)
            EXPECT_EQ(RedAbout(released, AppWindowHarness::ViewportPoint(*stage, p)), 0)
                << p.x / 20 << ", " << p.y / 20 << " px";
        while (h.UndoText() != undoBefore && !h.UndoText().isEmpty()) {
            view->HandleEditUndo();
            h.Settle();
        }
        h.ClickStage(px(530, 380));
        view->InvalidateDocRect(nullptr, false, false);
        h.Settle();
        EXPECT_EQ(RedAbout(GrabStage(*stage), AppWindowHarness::ViewportPoint(*stage, px(150, 125))), 25);
    }
    tools->DoSetTool(tools->Gesture());
}

} // namespace

namespace {

// The red rectangle of the Welcome example dragged by its bottom right
// corner in the distort and in the envelope mode of the free transform
// tool (Modify > Transform), on the live stage: while the drag runs the rectangle itself is drawn distorted or
// bent towards the pointer (red beyond its old corner), the release keeps
// it so in one step, and Undo puts it back.
TEST(DragRedrawWindow, ADistortOrEnvelopeDragOnTheLiveStageShowsTheObjectFollowingIt)
{
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    CSketchView* view = stage->GetSketchView();
    QWidget* viewport = stage->GetScrollView()->viewport();
    auto px = [](int x, int y) { return SPOINT{x * 20, y * 20}; };
    const QPoint corner = AppWindowHarness::ViewportPoint(*stage, px(100, 100));
    SPOINT scrolled{};
    view->SEV_GetScrollPosition(&scrolled);
    view->SEV_ScrollToPosition(SPOINT{scrolled.x + corner.x() - 40, scrolled.y + corner.y() - 40});
    h.Settle();
    ASSERT_EQ(AppWindowHarness::ViewportPoint(*stage, px(100, 100)), QPoint(40, 40));
    struct Case {
        const char* name;
        const char* mode;  // the Modify > Transform item
        int viewMode;
        const char* undo;
    };
    for (const Case& c : {Case{"distort", "Distort", 8, "Undo Distort"}, Case{"envelope", "Envelope", 9, "Undo Envelope"}}) {
        SCOPED_TRACE(c.name);
        tools->DoSetTool(tools->Gesture());
        h.ClickStage(px(530, 380));
        h.ClickStage(px(150, 125));
        ASSERT_TRUE(h.Choose({"Modify", "Transform", c.mode}));
        ASSERT_EQ(view->GetMode(), c.viewMode);
        view->UpdateHandles();
        h.Settle();
        ASSERT_NE(view->GetStagePlayer(false), nullptr);
        const QString undoBefore = h.UndoText();
        const SPOINT beyond = px(215, 160);
        EXPECT_EQ(RedAbout(GrabStage(*stage), AppWindowHarness::ViewportPoint(*stage, beyond)), 0);
        QPoint last = AppWindowHarness::ViewportPoint(*stage, px(200, 150));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, last);
        h.Settle();
        const QPoint to = AppWindowHarness::ViewportPoint(*stage, px(240, 180));
        for (int k = 1; k <= 4; ++k) {
            const QPoint p = last + (to - last) * k / 4;
            QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            h.Settle();
        }
        const QImage during = GrabStage(*stage);
        EXPECT_GE(RedAbout(during, AppWindowHarness::ViewportPoint(*stage, beyond)), 10) << "drawn towards the pointer";
        EXPECT_GE(RedAbout(during, AppWindowHarness::ViewportPoint(*stage, px(130, 120))), 10) << "the rest stays";
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        h.Settle();
        EXPECT_EQ(h.UndoText().toStdString(), c.undo);
        view->InvalidateDocRect(nullptr, false, false);
        h.Settle();
        const QImage released = GrabStage(*stage);
        EXPECT_GE(RedAbout(released, AppWindowHarness::ViewportPoint(*stage, beyond)), 10);
        while (h.UndoText() != undoBefore && !h.UndoText().isEmpty()) {
            view->HandleEditUndo();
            h.Settle();
        }
        tools->DoSetTool(tools->Gesture());
        h.ClickStage(px(530, 380));
        view->InvalidateDocRect(nullptr, false, false);
        h.Settle();
        EXPECT_EQ(RedAbout(GrabStage(*stage), AppWindowHarness::ViewportPoint(*stage, beyond)), 0) << "undone";
    }
    tools->DoSetTool(tools->Gesture());
}

} // namespace
