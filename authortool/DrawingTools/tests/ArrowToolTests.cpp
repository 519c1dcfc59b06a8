// The drawing assistant's levels, the point constrainers and the arrow's
// pieces that need no stage script: the move's coordinate clamp, the key
// query, the transformation-point rule and the Smooth and Straighten
// buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "DrawingAssistant/Assistant.h"
#include "Geometry/BezierCurveList.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/PointConstrainer.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;
using namespace tooltest;

TEST(ArrowAssistant, LevelsReadClampedAndSavedRaised)
{
    ASSISTANT a;
    // No keys: level 2 everywhere.
    a.Init();
    EXPECT_EQ(a.draw, 6);
    EXPECT_EQ(a.drag, 10);
    EXPECT_EQ(a.hitMin, 2);
    EXPECT_EQ(a.hitMax, 4);
    EXPECT_EQ(a.hitHandle, 7);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantTap", 9);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantConnect", -1);
    a.Init();
    EXPECT_EQ(a.tap, 3);
    EXPECT_EQ(a.connect, 0);
    EXPECT_EQ(a.hitHandle, 10);
    EXPECT_EQ(a.drag, 10);   // level 0 drags as far as level 2
    EXPECT_EQ(a.draw, 1);
    a.Save();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"AssistantConnect", -5), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"AssistantTap", -5), 3);
}

TEST(ArrowConstrainer, DecidesOnTheLargerMoveAndStartsAfreshWhenFreed)
{
    BDirectionalConstrainer c(SPOINT{0, 0});
    EXPECT_EQ(c.InitialConstrainPoint(SPOINT{7, 8}).x, 7);
    struct Step {
        SPOINT in;
        bool constrain;
        SPOINT out;
    } steps[] = {
        {{100, 100}, true, {100, 100}},   // the origin
        {{103, 102}, true, {103, 102}},   // within 4 twips: undecided, free
        {{130, 105}, true, {130, 105}},   // 30 right, 5 down: horizontal from here
        {{160, 140}, true, {160, 100}},   // held at the origin's y
        {{170, 150}, false, {170, 150}},  // freed
        {{170, 150}, true, {170, 150}},   // a new origin
        {{171, 190}, true, {171, 190}},   // 40 down: vertical
        {{200, 220}, true, {170, 220}},
    };
    for (const Step& s : steps) {
        const SPOINT p = c.ConstrainPoint(s.in, s.constrain);
        EXPECT_EQ(p.x, s.out.x) << s.in.x << "," << s.in.y;
        EXPECT_EQ(p.y, s.out.y) << s.in.x << "," << s.in.y;
    }
    // A tie decides nothing.
    BDirectionalConstrainer tie(SPOINT{0, 0});
    tie.ConstrainPoint(SPOINT{0, 0}, true);
    tie.ConstrainPoint(SPOINT{10, 10}, true);
    EXPECT_EQ(tie.GetDirection(), BDirectionalConstrainer::kUndecided);
}

TEST(ArrowConstrainer, AChainPassesThePointThroughItsRestFirstAndDeletesIt)
{
    static int deleted = 0;
    struct Offset : BPointConstrainer {
        explicit Offset(int d) : BPointConstrainer(SPOINT{0, 0}), d(d) {}
        ~Offset() override { ++deleted; }
        SPOINT ConstrainPointSelf(const SPOINT& p, bool) override { return SPOINT{p.x * 10 + d, p.y}; }
        int d;
    };
    {
        Offset head(1);
        head.Append(std::make_unique<Offset>(2));
        head.Append(std::make_unique<Offset>(3));
        // 3 first, then 2, then 1.
        EXPECT_EQ(head.ConstrainPoint(SPOINT{0, 0}, true).x, 321);
        head.DeleteConstrainers();
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(head.Next(), nullptr);
        EXPECT_EQ(head.ConstrainPoint(SPOINT{0, 0}, true).x, 1);
    }
    EXPECT_EQ(deleted, 3);
}

TEST(ArrowMove, TheMovedBoundsStayWithinTheCoordinateLimit)
{
    constexpr int32_t L = ObjectDragger::kCoordinateLimit;
    struct Case {
        SRECT bounds;
        SPOINT d;
        SPOINT want;
    } cases[] = {
        {{0, 1000, 0, 1000}, {500, -500}, {500, -500}},
        {{0, 1000, 0, 1000}, {INT_MAX, INT_MIN}, {L - 1000, -L}},
        {{L - 10, L, -L, -L + 10}, {100, -100}, {0, 0}},
        {{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue}, {INT_MAX, INT_MIN}, {L, -L}},
    };
    for (const Case& c : cases) {
        const SPOINT got = ObjectDragger::ClampDelta(c.bounds, c.d);
        EXPECT_EQ(got.x, c.want.x) << c.bounds.xmin;
        EXPECT_EQ(got.y, c.want.y) << c.bounds.xmin;
    }
}

TEST(ArrowKeys, KeyIsDownReadsTheKeysOurEventsReported)
{
    ScriptedKeyState::Get().Reset();
    EXPECT_FALSE(GESTURE::KeyIsDown(0x80000047u));
    ScriptedKeyState::Get().SetCharDown(u'g', true);
    EXPECT_TRUE(GESTURE::KeyIsDown(0x80000047u));
    ScriptedKeyState::Get().SetKeyDown(kKeyOption, true);
    EXPECT_TRUE(GESTURE::KeyIsDown(kKeyOption));
    ScriptedKeyState::Get().Reset();
    EXPECT_FALSE(GESTURE::KeyIsDown(kKeyOption));
}

TEST(ArrowTransformPoint, OriginMovesByHandleKindAndObject)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    auto* group = new CPicShape(false);
    frame->AddChild(group);
    group->AddChild(new CPicShape(false));
    auto* plain = new CPicShape(false);
    frame->AddChild(plain);
    struct Case {
        int code;
        bool option;
        CPicObj* object;
        bool moving;
    } cases[] = {
        {1, true, group, true},  {1, false, group, false}, {3, true, plain, false}, {3, false, plain, true},
        {2, true, plain, true},  {2, false, group, false}, {0, false, plain, true},  {0x11, false, group, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GESTURE::OriginIsMoving(f.view.get(), c.code, c.option, c.object), c.moving) << c.code << c.option;
}

TEST(ArrowButtons, SmoothAndStraightenNeedAShapeSelectionThatIsNoSinglePrimitive)
{
    ToolFixture f;
    GESTURE* arrow = f.Manager()->Gesture();
    CPicFrame* frame = f.layer->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    arrow->Tap(f.view.get(), SPOINT{500, 500}, 0, 0, 0);
    // Without the shape code the buttons are off.
    EXPECT_FALSE(arrow->GetToolPropertyEnabled(GESTURE::kPropSmooth));
    arrow->Tap(f.view.get(), SPOINT{8000, 6000}, 0, 0, 0);
    int smoothed = 0, straightened = 0;
    GESTURE::smoothSelection = [&](CSketchView*) { ++smoothed; };
    GESTURE::straightenSelection = [&](CSketchView*) { ++straightened; };
    EXPECT_FALSE(arrow->GetToolPropertyEnabled(GESTURE::kPropSmooth));
    arrow->Tap(f.view.get(), SPOINT{500, 500}, 0, 0, 0);
    EXPECT_TRUE(arrow->GetToolPropertyEnabled(GESTURE::kPropSmooth));
    EXPECT_TRUE(arrow->GetToolPropertyEnabled(GESTURE::kPropStraighten));
    arrow->SetToolProperty(GESTURE::kPropSmooth, 1);
    arrow->SetToolProperty(GESTURE::kPropStraighten, 1);
    EXPECT_EQ(smoothed, 1);
    EXPECT_EQ(straightened, 1);
    EXPECT_EQ(arrow->GetToolProperty(GESTURE::kPropSmooth), 0);
    // One selected oval primitive alone: off.
    auto* oval = new CPicOval;
    frame->AddChild(oval);
    oval->rect = SRECT{3000, 4000, 0, 1000};
    oval->fill.color.all = kRed;
    oval->SetObjectBits(CPicShape::kOvalObject);
    oval->UpdatePrimitiveShape();
    arrow->Tap(f.view.get(), SPOINT{3500, 500}, 0, 0, 0);
    ASSERT_TRUE(oval->IsSelected());
    EXPECT_FALSE(arrow->GetToolPropertyEnabled(GESTURE::kPropSmooth));
    GESTURE::smoothSelection = nullptr;
    GESTURE::straightenSelection = nullptr;
}

} // namespace

namespace {

using namespace tooltest;

// Option decides at the release: the copy is made then, as one Duplicate
// step carrying the move; the copy cursor shows while Option is held.
TEST(ArrowMove, OptionAtTheReleaseDuplicatesAndMovesTheCopies)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 2000, 0, 1000});
    drawing->Select(true, false);
    auto children = [frame] {
        int n = 0;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            ++n;
        return n;
    };
    GESTURE* arrow = f.Manager()->Gesture();
    const SPOINT start{500, 500}, mid{700, 500}, end{1500, 1000};
    arrow->DragStarted(f.view.get(), start, start, 0, 0, 0);
    ASSERT_NE(dynamic_cast<DragObjectsGesture*>(arrow->GetGesture()), nullptr);
    arrow->DragUpdate(f.view.get(), mid, start, start, 0, 0, 0);
    arrow->DragUpdate(f.view.get(), end, mid, start, 0, 0, 0);
    EXPECT_EQ(children(), 1);   // trial steps move without Option
    EXPECT_TRUE(arrow->DragSetCursor(f.view.get(), end, 1, 0, 0));
    EXPECT_EQ(GetAppResourceManager().GetShown().id, GESTURE::kCursorSelectAdd);
    arrow->DragSetCursor(f.view.get(), end, 0, 0, 0);
    EXPECT_EQ(GetAppResourceManager().GetShown().id, GESTURE::kCursorSelectMove);
    arrow->DragFinished(f.view.get(), end, start, 1, 0, 0);
    // The original stays where it was; the copy moved, selected.
    ASSERT_EQ(children(), 2);
    CPicObj* copy = drawing->GetNext();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_TRUE(copy->IsSelected());
    CPicBounds original, copied;
    drawing->GetBounds(&original);
    copy->GetBounds(&copied);
    EXPECT_EQ(original.m_rect.xmin, 0);
    EXPECT_EQ(copied.m_rect.xmin, 1000);
    EXPECT_EQ(copied.m_rect.ymin, 500);
    TransactionDescriptor last;
    ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
    EXPECT_EQ(last.GetEditType(), 29);
    SPOINT moved{0, 0};
    last.GetArguments(1, &moved);
    EXPECT_EQ(moved.x, 1000);
    EXPECT_EQ(moved.y, 500);
    EXPECT_EQ(arrow->GetGesture(), nullptr);
    EXPECT_FALSE(arrow->dragInProgress);
}

// The edges of a keyframe's drawing, each as its points, line, fills and
// whether its fills are selected, in order.
std::vector<std::array<int32_t, 10>> EdgesOfDrawing(CPicShape* frame)
{
    std::vector<std::array<int32_t, 10>> edges;
    QTREE_ITER it;
    QTreeIterInit(&it, &frame->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&it)) {
        const CURVE& c = edge->curve;
        edges.push_back({c.anchor1.x, c.anchor1.y, c.control.x, c.control.y, c.anchor2.x, c.anchor2.y, edge->line,
                         edge->half[0].fill & styleIndexMask, edge->half[1].fill & styleIndexMask,
                         ((edge->half[0].fill | edge->half[1].fill) & styleSelectBit) ? 1 : 0});
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// A drag of the selected fill of one of two squares in a keyframe's drawing
// lifts it into an object of its own. Given up, or released where it began,
// the drag leaves the drawing as it was, the fill selected in it, and the
// history as it was; moved, it merges the fill down at its new place as one
// Move, which one Undo takes back with the lift.
TEST(ArrowMove, ADrawingsSelectedPartIsLiftedForTheDragAndPutBackWhenNothingMoved)
{
    enum class End { GivenUp, ReleasedAtTheStart, Moved };
    for (const End end : {End::GivenUp, End::ReleasedAtTheStart, End::Moved}) {
        SCOPED_TRACE(end == End::GivenUp ? "given up" : end == End::Moved ? "moved" : "released at the start");
        ToolFixture f;
        CPicFrame* frame = f.layer->FindFrame(0);
        AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
        AddFilledRect(frame, SRECT{3000, 4000, 0, 1000}, kRed);
        GESTURE* arrow = f.Manager()->Gesture();
        const SPOINT start{500, 500}, away{1700, 900};
        arrow->Tap(f.view.get(), start, 0, 0, 0);
        ASSERT_TRUE(ShapeHasSelection(&frame->shape));
        const auto before = EdgesOfDrawing(frame);
        CSketchDocHistory& history = HistoryOf(f.doc.doc);
        CUndoTransaction* const newest = history.GetCurrentUndo();

        arrow->DragStarted(f.view.get(), start, start, 0, 0, 0);
        ASSERT_NE(dynamic_cast<DragObjectsGesture*>(arrow->GetGesture()), nullptr);
        // Lifted: a floating object of the frame, the rest of the drawing
        // left unselected.
        ASSERT_NE(frame->GetFirstChild(), nullptr);
        EXPECT_TRUE(frame->GetFirstChild()->IsFloater());
        EXPECT_FALSE(ShapeHasSelection(&frame->shape));
        arrow->DragUpdate(f.view.get(), away, start, start, 0, 0, 0);
        // The trial step shows the fill moved, merged down.
        EXPECT_NE(EdgesOfDrawing(frame), before);
        if (end == End::GivenUp) {
            arrow->DragAborted(f.view.get(), away, start, 0, 0, 0);
        } else if (end == End::ReleasedAtTheStart) {
            arrow->DragUpdate(f.view.get(), start, away, start, 0, 0, 0);
            arrow->DragFinished(f.view.get(), start, start, 0, 0, 0);
        } else {
            arrow->DragFinished(f.view.get(), away, start, 0, 0, 0);
        }
        EXPECT_EQ(arrow->GetGesture(), nullptr);
        EXPECT_EQ(frame->GetFirstChild(), nullptr) << "an object left in the frame";
        if (end == End::Moved) {
            TransactionDescriptor last;
            ASSERT_TRUE(history.GetNextUndoDescriptor(last));
            EXPECT_EQ(last.GetEditType(), 175);
            EXPECT_NE(EdgesOfDrawing(frame), before);
            f.view->HandleEditUndo();
            EXPECT_EQ(frame->GetFirstChild(), nullptr);
        }
        EXPECT_EQ(EdgesOfDrawing(frame), before);
        EXPECT_EQ(history.GetCurrentUndo(), newest);
        if (end != End::Moved) {
            EXPECT_EQ(history.GetCurrentRedo(), nullptr);
        }
    }
}

// With only motion tween spans selected in the timeline Option copies
// nothing: the release moves, and the copy cursor never shows.
TEST(ArrowMove, MotionTweensAloneAreNeverCopied)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 2000, 0, 1000});
    drawing->Select(true, false);
    frame->SetKeyMode(CPicFrame::kMotionSpan);
    CFrameSelectionList frames;
    frames.AddItem(CFrameSelection(f.layer, 0, 1));
    ASSERT_TRUE(frames.HasAllMotionObjectSelection());
    f.view->frames = &frames;
    GESTURE* arrow = f.Manager()->Gesture();
    const SPOINT start{500, 500}, mid{700, 500}, end{1500, 1000};
    arrow->DragStarted(f.view.get(), start, start, 1, 0, 0);
    arrow->DragUpdate(f.view.get(), mid, start, start, 1, 0, 0);
    arrow->DragUpdate(f.view.get(), end, mid, start, 1, 0, 0);
    EXPECT_TRUE(arrow->DragSetCursor(f.view.get(), end, 1, 0, 0));
    EXPECT_EQ(GetAppResourceManager().GetShown().id, GESTURE::kCursorSelectMove);
    arrow->DragFinished(f.view.get(), end, start, 1, 0, 0);
    f.view->frames = nullptr;
    TransactionDescriptor last;
    ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
    EXPECT_EQ(last.GetEditType(), 175);
    EXPECT_EQ(drawing->GetNext(), nullptr);

    // Without the timeline's word the copy is tried and comes to nothing (a
    // motion tween's object is not duplicated): no trial step is left behind.
    HistoryOf(f.doc.doc).Undo();
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    const size_t before = undo.size();
    arrow->DragStarted(f.view.get(), start, start, 1, 0, 0);
    arrow->DragUpdate(f.view.get(), mid, start, start, 1, 0, 0);
    arrow->DragUpdate(f.view.get(), end, mid, start, 1, 0, 0);
    arrow->DragFinished(f.view.get(), end, start, 1, 0, 0);
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    for (const TransactionDescriptor& d : undo)
        EXPECT_NE(d.GetEditType(), 184);
    EXPECT_LE(undo.size(), before + 1);
    EXPECT_EQ(drawing->GetNext(), nullptr);
}

} // namespace

namespace {

using namespace tooltest;

// Choosing the arrow hides the subselection tool's point selection: the
// destination drawing's path list keeps its curves, none selected.
TEST(ArrowActivation, ThePathPointsOfTheDestinationAreDeselected)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    f.layer->SetCurrent();
    auto* list = new CBezierCurveList;
    list->shape = &frame->shape;
    frame->shape.bezierList = list;
    // One curve with its edges in the drawing: the subselection tool
    // rebuilds the list from the edges when it is chosen.
    auto* def = new CBezierCurveDef;
    const SPOINT pts[4] = {{0, 0}, {100, 200}, {300, 200}, {400, 0}};
    def->SetNewCurveBCPS(pts);
    SHAPE_LINE stroke{};
    stroke.thickness = 20;
    stroke.fill.style = SHAPE_FILL::fillSolid;
    stroke.fill.color.all = 0xff000000u;
    def->lineStyle = ShapeFindLine(&frame->shape, &stroke);
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    list->InsertBezierCurveAt(def, -1);
    ASSERT_EQ(BezierShapeAddPath(&frame->shape, def, 0), 0);
    list->SelectAllCurveSegments(1);
    list->SelectAllCurveBCPS(1);
    ASSERT_TRUE(list->AreAnyCurvesSelected());
    f.Manager()->ActivateTool(33502);   // the subselection tool
    f.Manager()->ActivateTool(33508);   // the arrow
    EXPECT_EQ(list->GetNumCurves(), 1);
    EXPECT_FALSE(list->AreAnyCurvesSelected());
    EXPECT_FALSE(list->GetCurveSegment(0)->IsCurveBCPSelected(0));
}

} // namespace

namespace {

using namespace tooltest;

// On the live stage the player shows the drag; the document changes once,
// at the release, and not at all when the drag is cancelled.
TEST(ArrowMove, OnTheLiveStageTheDocumentChangesOnlyAtTheRelease)
{
    ToolFixture f;
    RecordingStagePlayer player;
    f.view->SetStagePlayer(&player);
    CPicFrame* frame = f.layer->FindFrame(0);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 2000, 0, 1000});
    drawing->Select(true, false);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    GESTURE* arrow = f.Manager()->Gesture();
    auto steps = [&] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
        return undo.size() + redo.size();
    };
    auto bounds = [&] {
        CPicBounds b;
        drawing->GetBounds(&b);
        return b.m_rect;
    };
    const SPOINT start{500, 500}, end{1500, 1000};
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        arrow->DragStarted(f.view.get(), start, start, 0, 0, 0);
        EXPECT_TRUE(player.IsInDrag());
        arrow->DragUpdate(f.view.get(), end, start, start, 0, 0, 0);
        EXPECT_EQ(steps(), 0u);
        EXPECT_EQ(bounds().xmin, 0);
        if (cancel)
            arrow->DragAborted(f.view.get(), end, start, 0, 0, 0);
        else
            arrow->DragFinished(f.view.get(), end, start, 0, 0, 0);
        EXPECT_FALSE(player.IsInDrag());
        EXPECT_EQ(steps(), cancel ? 0u : 1u);
        EXPECT_EQ(bounds().xmin, cancel ? 0 : 1000);
    }
    f.view->SetStagePlayer(nullptr);
}

} // namespace

namespace {

using namespace tooltest;

// In free transform mode a double click on a moved transformation point
// puts it back as one step.
TEST(ArrowDoubleClick, OnTheTransformationPointItGoesBack)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 4000, 0, 2000});
    drawing->Select(true, false);
    const SPOINT moved{3000, 1500};
    drawing->SetCenter(&moved);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    f.view->SetMode(7);
    f.view->UpdateHandles();
    GESTURE* arrow = f.Manager()->Gesture();
    SPOINT probe = moved;
    ASSERT_TRUE(f.view->HitHandles(&probe, true));
    ASSERT_EQ(f.view->GetHandleHit(), 8);
    EXPECT_EQ(arrow->DoLButtonDblClk(f.view.get(), moved, false, false, false, true), 1);
    EXPECT_FALSE(drawing->HasCenter());
    TransactionDescriptor last;
    ASSERT_TRUE(HistoryOf(f.doc.doc).GetNextUndoDescriptor(last));
    EXPECT_EQ(last.GetEditType(), 190);
    HistoryOf(f.doc.doc).Undo();
    EXPECT_TRUE(drawing->HasCenter());
    // On the registration point (the drawing's origin, away from the moved
    // transformation point): back as well, but as no step.
    const size_t steps = [&] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }();
    f.view->UpdateHandles();
    SPOINT origin{0, 0};
    ASSERT_FALSE(f.view->HitHandles(&origin, true) && f.view->GetHandleHit() == 8);
    EXPECT_EQ(arrow->DoLButtonDblClk(f.view.get(), SPOINT{0, 0}, false, false, false, true), 1);
    EXPECT_FALSE(drawing->HasCenter());
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.size(), steps);
    // Elsewhere nothing of the transformation point changes.
    drawing->SetCenter(&moved);
    arrow->DoLButtonDblClk(f.view.get(), SPOINT{1500, 200}, false, false, false, true);
    EXPECT_TRUE(drawing->HasCenter());
}

} // namespace

namespace {

using namespace tooltest;

// A clip drawn from its cached bitmap shows itself while the move changes
// it: the bitmap is off from the first update, stays off over the trial
// steps, and is rebuilt at the release or the cancel, in an ordinary view
// and on the live stage alike.
TEST(ArrowMove, CachedClipBitmapsAreOffWhileTheSelectionMoves)
{
    struct Case {
        const char* name;
        bool liveStage;
        bool cancel;
    };
    for (const Case& c : {Case{"released", false, false}, Case{"cancelled", false, true},
                          Case{"released on the live stage", true, false},
                          Case{"cancelled on the live stage", true, true}}) {
        SCOPED_TRACE(c.name);
        RecordingStagePlayer player;
        ToolFixture f;
        if (c.liveStage)
            f.view->SetStagePlayer(&player);
        CPicFrame* frame = f.layer->FindFrame(0);
        CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 2000, 0, 1000});
        auto* clip = new CPicSymbol(false);
        frame->AddChild(clip, CPicObj::kLast);
        ASSERT_TRUE(clip->SetBitmapMode(2));
        ASSERT_TRUE(clip->IsBitmapObjectEnabled());
        drawing->Select(true, false);
        clip->Select(true, false);
        HistoryOf(f.doc.doc).FreeTransactions(0);
        GESTURE* arrow = f.Manager()->Gesture();
        const SPOINT start{500, 500};
        arrow->DragStarted(f.view.get(), start, start, 0, 0, 0);
        EXPECT_TRUE(clip->IsBitmapObjectEnabled());
        arrow->DragUpdate(f.view.get(), SPOINT{900, 700}, start, start, 0, 0, 0);
        EXPECT_FALSE(clip->IsBitmapObjectEnabled());
        arrow->DragUpdate(f.view.get(), SPOINT{1500, 1000}, start, start, 0, 0, 0);
        EXPECT_FALSE(clip->IsBitmapObjectEnabled());
        if (c.cancel)
            arrow->DragAborted(f.view.get(), SPOINT{1500, 1000}, start, 0, 0, 0);
        else
            arrow->DragFinished(f.view.get(), SPOINT{1500, 1000}, start, 0, 0, 0);
        EXPECT_TRUE(clip->IsBitmapObjectEnabled());
        f.view->SetStagePlayer(nullptr);
    }
}

// On the live stage the player holds the dragged objects and draws the
// proxy outline with the move so far; each object is shown moved, and as a
// copy while Option is held (pressed or released during the drag); the
// player draws the snap marker itself.
TEST(ArrowMove, TheLiveStageShowsTheMoveAndTheCopyAsTheyChange)
{
    // The player outlives the drawing shown on it.
    RecordingStagePlayer player;
    ToolFixture f;
    f.view->SetStagePlayer(&player);
    CPicFrame* frame = f.layer->FindFrame(0);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{0, 2000, 0, 1000});
    DrawContext context;
    context.player = &player;
    drawing->stageDraw(&context);
    ASSERT_FALSE(player.m_memory.m_displays.empty());
    StageDisplayObject* display = player.m_memory.m_displays.front().get();
    drawing->Select(true, false);
    HistoryOf(f.doc.doc).FreeTransactions(0);
    GESTURE* arrow = f.Manager()->Gesture();
    const SPOINT start{500, 500};
    arrow->DragStarted(f.view.get(), start, start, 0, 0, 0);
    EXPECT_EQ(player.m_dragObjects, std::vector<CPicObj*>{drawing});
    EXPECT_EQ(player.m_proxyBounds.xmax, 2000);
    struct Step {
        SPOINT to;
        signed char option;
    };
    for (const Step& step : {Step{SPOINT{900, 500}, 0}, Step{SPOINT{1500, 500}, 1}, Step{SPOINT{1700, 500}, 0}}) {
        SCOPED_TRACE(step.to.x);
        arrow->DragUpdate(f.view.get(), step.to, start, start, step.option, 0, 0);
        const int32_t moved = step.to.x - start.x;
        EXPECT_EQ(player.DisplayOf(display).transform.tx, moved);
        EXPECT_EQ(player.m_dragMatrix.tx, moved);
        EXPECT_EQ(player.DisplayOf(display).inDragCopy, step.option != 0);
        EXPECT_TRUE(player.m_drawBounds);
    }
    // The document is untouched until the release.
    CPicBounds before;
    drawing->GetBounds(&before);
    EXPECT_EQ(before.m_rect.xmin, 0);
    arrow->DragFinished(f.view.get(), SPOINT{1700, 500}, start, 0, 0, 0);
    EXPECT_FALSE(player.IsInDrag());
    EXPECT_TRUE(player.m_dragObjects.empty());
    f.view->SetStagePlayer(nullptr);
}

} // namespace

namespace {

using namespace tooltest;

// A clip at (2000, 1000) twips tweened 200 pixels right and 100 down over
// ten frames, the view at frame 5; the keyframe of the span.
CPicFrame* TweenAClip(ToolFixture& f, CPicSymbol*& clip)
{
    f.layer->SetCurrent();
    CPicFrame* key = f.layer->FindFrame(0);
    clip = new CPicSymbol(false);
    MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
    clip->SetMatrix(&at);
    key->AddChild(clip, CPicObj::kLast);
    int last = 0;
    CFrameSelection selection;
    if (!key->CreateNewMotionObject(nullptr, last, selection))
        return nullptr;
    f.doc.content->SetCurrentFrame(9);
    f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
    MATRIX move{fixed1, 0, 0, fixed1, 4000, 2000};
    clip->Transform(&move);
    f.doc.scene.EndTransaction();
    key->CalcMotionObjectBetween(0, -1);
    f.view->SetActiveFrame(5);
    return key;
}

// A tap selects a motion tween's path; a drag from it moves the tween.
TEST(ArrowMotionPath, ATapSelectsThePathAndADragMovesItsTween)
{
    ToolFixture f;
    CPicSymbol* clip = nullptr;
    CPicFrame* key = TweenAClip(f, clip);
    ASSERT_NE(key, nullptr);
    CPicShape* path = key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    SPOINT centre{0, 0};
    clip->GetCenter(&centre);
    const SPOINT start = key->GetFramePositionMarker(0);
    // On the path, well away from where the view shows the clip at frame 5
    // (a press near it grips the clip's frame and snaps the move).
    const SPOINT middle{centre.x + 700, centre.y + 350};

    GESTURE* arrow = f.Manager()->Gesture();
    arrow->Tap(f.view.get(), middle, 0, 0, 0);
    EXPECT_TRUE(path->IsSelected());
    const SPOINT mid{middle.x + 200, middle.y}, end{middle.x + 400, middle.y + 200};
    arrow->DragStarted(f.view.get(), middle, middle, 0, 0, 0);
    arrow->DragUpdate(f.view.get(), mid, middle, middle, 0, 0, 0);
    arrow->DragUpdate(f.view.get(), end, mid, middle, 0, 0, 0);
    arrow->DragFinished(f.view.get(), end, middle, 0, 0, 0);
    key->CalcMotionObjectBetween(0, -1);
    const SPOINT moved = key->GetFramePositionMarker(0);
    EXPECT_NEAR(moved.x, start.x + 400, 2);
    EXPECT_NEAR(moved.y, start.y + 200, 2);
}

} // namespace

namespace {

using namespace tooltest;

// On the live stage a drag of the path gives it a display shape in its
// keyframe's content, taken away at the release and at an abort.
TEST(ArrowMotionPath, OnTheLiveStageADragOfThePathShowsItUntilTheDragEnds)
{
    for (bool aborted : {false, true}) {
        SCOPED_TRACE(aborted ? "aborted" : "released");
        RecordingStagePlayer player;
        ToolFixture f;
        CPicSymbol* clip = nullptr;
        CPicFrame* key = TweenAClip(f, clip);
        ASSERT_NE(key, nullptr);
        f.view->SetStagePlayer(&player);
        DrawContext context;
        context.player = &player;
        // A drawing that shows the selection shows the current layer's path.
        context.flags = kDrawPass | kDrawViewDrawing | kDrawActiveView;
        ASSERT_NE(key->stageDraw(&context), nullptr);
        StageDisplayObject* keyDisplay = key->ActiveObjectForView(nullptr);
        ASSERT_NE(keyDisplay, nullptr);
        ASSERT_NE(key->MotionPathShapeOn(keyDisplay), 0) << "the keyframe shows the path";
        const std::int64_t content = keyDisplay->contentSprite();
        auto* path = key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        SPOINT centre{0, 0};
        clip->GetCenter(&centre);
        const SPOINT middle{centre.x + 2000, centre.y + 1000};

        GESTURE* arrow = f.Manager()->Gesture();
        arrow->Tap(f.view.get(), middle, 0, 0, 0);
        ASSERT_TRUE(path->IsSelected());
        const size_t children = player.m_children[content].size();
        arrow->DragStarted(f.view.get(), middle, middle, 0, 0, 0);
        ASSERT_NE(path->DragDisplay(), nullptr);
        EXPECT_EQ(player.m_children[content].size(), children + 1);
        const SPOINT to{middle.x + 200, middle.y};
        arrow->DragUpdate(f.view.get(), to, middle, middle, 0, 0, 0);
        if (aborted)
            arrow->DragAborted(f.view.get(), to, middle, 0, 0, 0);
        else
            arrow->DragFinished(f.view.get(), to, middle, 0, 0, 0);
        EXPECT_EQ(path->DragDisplay(), nullptr);
        EXPECT_EQ(player.m_children[content].size(), children);
        EXPECT_FALSE(player.IsInDrag());
        f.view->SetStagePlayer(nullptr);
    }
}

} // namespace
