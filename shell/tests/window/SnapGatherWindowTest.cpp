// A press of the selection arrow on the stage, offscreen in the main window:
// while the hand is still (the idle time after the press) the view's snap
// targets are gathered, and the drag's first move, which gathers them for
// itself, then walks only the drawings changed since. What it gathers is
// what walking every drawing gathers, in example documents, a grouped
// drawing and a drawing edited between the press and the move, and what
// the first move gathers with the gathering at the press off.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/SelectionGestures.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string GatherRectText(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

// Everything a gathering holds, in order: its frames, parts and objects.
std::string SnapGatheredText(const SnapGatheredTargets& g)
{
    std::string out;
    for (const SnapGatheredTargets::Frame& fr : g.frames)
        out += "frame " + std::to_string(reinterpret_cast<uintptr_t>(fr.frame)) + " " + GatherRectText(fr.reach) +
               (fr.hasPoints ? " points " : " none ") + std::to_string(fr.firstObject) + "+" +
               std::to_string(fr.objectCount) + "\n";
    for (const SnapGatheredTargets::Part& p : g.parts)
        out += "part " + GatherRectText(p.rect) + " of " + std::to_string(p.frame) + "\n";
    for (const SnapGatheredTargets::Object& o : g.objects)
        out += "object " + GatherRectText(o.bounds) + "\n";
    return out;
}

// The bottom frame of the view with a drawing (the last the gathering
// meets), or null.
CPicShape* SnapGatherBottomDrawing(CSketchView* view)
{
    CPicShape* found = nullptr;
    CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = iter.NextFrame())
        if (frame->shape.nEdges > 0)
            found = frame;
    return found;
}

// What the first move of one drag gathered: the targets as text, the
// drawings it walked and the text of walking every drawing then.
struct SnapGatherFirstMove {
    std::string gathered;
    std::string walkedAll;
    uint64_t walked = 0;
    std::size_t frames = 0;
    bool dragging = false;
};

// A drag from `from` (twips) by a few pixels, with `between` run after the
// press has settled and before the first move; released where it began
// and any step it left undone.
SnapGatherFirstMove SnapGatherDragOnce(AppWindowHarness& h, SPOINT from, const std::function<void(CSketchView*)>& between)
{
    SnapGatherFirstMove out;
    SketchViewPanel* stage = h.ActiveStage();
    CSketchView* view = stage->GetSketchView();
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, from);
    CSketchDocHistory& history = HistoryOf(*view->GetDocument());
    const CUndoTransaction* undoBefore = history.GetCurrentUndo();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    if (between)
        between(view);
    const uint64_t walkedBefore = SnapDrawingsWalkedInAll();
    const QPoint to = at + QPoint(9, 5);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    h.Settle();
    out.walked = SnapDrawingsWalkedInAll() - walkedBefore;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    auto* drag = dynamic_cast<DragObjectsGesture*>(tools->Gesture()->GetGesture());
    if (drag && drag->GetDragger()) {
        out.dragging = true;
        out.gathered = SnapGatheredText(drag->GetDragger()->GatheredSnap());
        out.frames = drag->GetDragger()->GatheredSnap().frames.size();
        SnapSetKeepsGatheredDrawings(false);
        SnapSetWalksDrawingsOnHelpers(false);
        SnapGatheredTargets all;
        all.Refresh(view);
        SnapSetKeepsGatheredDrawings(true);
        SnapSetWalksDrawingsOnHelpers(true);
        out.walkedAll = SnapGatheredText(all);
    }
    QMouseEvent back(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &back);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    for (int i = 0; i < 3 && history.GetCurrentUndo() != undoBefore; ++i) {
        view->HandleEditUndo();
        h.Settle();
    }
    return out;
}

} // namespace

TEST(SnapGatherWindow, APressGathersTheSnapTargetsBeforeTheFirstMoveAsWalkingEveryDrawingDoes)
{
    const fs::path folder = kestotest::ScratchFolder("window-snap-gather");
    // The circle's fill of the Shapes example, inside it and off its stroke.
    const SPOINT fill{430 * 20, 160 * 20};
    struct Case {
        const char* what;
        const char* example;
        // Done once the document is open, before the drags; gives the
        // press point.
        std::function<SPOINT(AppWindowHarness&, CSketchView*)> prepare;
        std::function<void(CSketchView*)> between;
        uint64_t walkedAfterPress;   // by the first move, with the gathering at the press
        bool frameParts;             // the frames' drawings have parts to snap to (the Motion
                                     // example's frames hold instances only)
    };
    const Case cases[] = {
        {"a part of a drawing (the Shapes circle's fill)", "Shapes",
         [&](AppWindowHarness&, CSketchView*) { return fill; }, nullptr, 1, true},
        {"an instance of the Motion example", "Motion",
         [](AppWindowHarness&, CSketchView* view) {
             // The top object of the view met with a size of its own.
             CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
             while (CPicShape* frame = iter.NextFrame())
                 for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext()) {
                     CPicBounds bounds;
                     o->GetBounds(&bounds);
                     if (!bounds.IsEmpty() && !o->IsLocked())
                         return SPOINT{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2,
                                       (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
                 }
             return SPOINT{0, 0};
         },
         nullptr, 0, false},
        {"a grouped drawing (the Shapes page grouped)", "Shapes",
         [&](AppWindowHarness& h, CSketchView*) {
             h.ClickStage(fill);
             h.Key(Qt::Key_A, Qt::ControlModifier);
             h.Key(Qt::Key_G, Qt::ControlModifier);
             return fill;
         },
         nullptr, 0, false},
        {"a drawing edited between the press and the move", "Shapes",
         [&](AppWindowHarness&, CSketchView*) { return fill; },
         [](CSketchView* view) {
             CPicShape* frame = SnapGatherBottomDrawing(view);
             ASSERT_TRUE(frame);
             CDocumentPage* page = view->GetPage();
             page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
             frame->SaveUndo();
             MATRIX shift;
             MatrixIdentity(&shift);
             shift.tx = 400;
             shift.ty = -200;
             ShapeTransform(&frame->shape, &shift, true);
             frame->Invalidate(CPicObj::kInvalidateSelf);
             page->EndTransaction();
         },
         2, true},
    };
    AppWindowHarness h("kesto_shell_window_tests");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        fs::remove_all(folder / c.example);
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / c.example, folder / c.example, fs::copy_options::recursive);
        ASSERT_TRUE(h.Open(folder / c.example / (std::string(c.example) + ".xks")));
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->DoSetTool(tools->Gesture());
        CSketchView* view = h.ActiveStage()->GetSketchView();
        ASSERT_TRUE(view->GetStagePlayer(false));
        StageOf(*view->GetDocument()).SnapToObjects(true);
        const SPOINT at = c.prepare(h, view);
        h.ClickStage(at);
        SnapGatherFirstMove drags[2];
        for (const bool afterPress : {true, false}) {
            SCOPED_TRACE(afterPress ? "gathered after the press" : "gathered at the first move");
            SnapSetGathersAfterPress(afterPress);
            // As a process starting: nothing kept.
            SnapForgetKeptDrawings();
            SnapGatherFirstMove& d = drags[afterPress];
            d = SnapGatherDragOnce(h, at, c.between);
            ASSERT_TRUE(d.dragging);
            EXPECT_GT(d.frames, 1u);
            EXPECT_EQ(d.walked, afterPress ? c.walkedAfterPress : d.frames);
            EXPECT_EQ(d.gathered, d.walkedAll);
        }
        SnapSetGathersAfterPress(true);
        EXPECT_EQ(drags[true].gathered.find("part ") != std::string::npos, c.frameParts);
    }
}
