// The shape tween of a keyframe span: building its tween, the hint
// operations of the hint tool, hints carried along by shape edits, the
// stored tween of the frame record, and which selections can be shape
// tweened.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicSymbol.h"
#include "TimelineFixture.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/File.h"

namespace morphframetest {

namespace {

// A filled rectangle without a stroke.
void AddBox(SHAPE* shape, SCOORD x, SCOORD y, SCOORD w, SCOORD h)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xffff0000;
    const uint16_t index = ShapeFindFill(shape, &fill);
    const SPOINT pts[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    PATH path;
    PathInit(&path);
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 6);
    ASSERT_EQ(ShapeAddPath(shape, &path, 0, 0, index), 0);
    PathFree(&path);
    ShapeSimplify(shape);
}

CPicFrame* Frame(CPicLayer* layer, int i)
{
    CPicObj* child = layer->GetFirstChild();
    for (; child && i > 0; --i)
        child = child->GetNext();
    return child ? child->GetCPicFramePtr() : nullptr;
}

// A layer of two keyframes, a square tweened into a wider rectangle.
struct TweenLayer
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({10, 5});
    CPicFrame* first = Frame(layer, 0);
    CPicFrame* second = Frame(layer, 1);
    TweenLayer()
    {
        AddBox(&first->shape, 0, 0, 100, 100);
        AddBox(&second->shape, 0, 0, 200, 100);
        first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
        first->SetMorphDirty();
    }
};

int HintCount(CPicFrame* frame)
{
    return frame->GetHints() ? frame->GetHints()->GetCount() : 0;
}

CMorphHintItem* HintAt(CPicFrame* frame, int i)
{
    return static_cast<CMorphHintItem*>(frame->GetHints()->GetAt(frame->GetHints()->FindIndex(i)));
}

} // namespace

TEST(MorphFrame, TheSpanBuildsItsTweenFromTheNextKeyframe)
{
    gAssistant.Update();
    TweenLayer l;
    EXPECT_EQ(l.first->GetMorphShape(), nullptr);
    l.first->BuildMorphShape();
    CPicMorphShape* tween = l.first->GetMorphShape();
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->segments.GetCount(), 1);
    SRECT r;
    RectSetEmpty(&r);
    tween->GetBounds(&r, l.first->MorphRatio(5), false, nullptr);
    EXPECT_EQ(r.xmax, 150);
    // Clean: nothing is rebuilt; the last keyframe builds none.
    l.first->BuildMorphShape();
    EXPECT_EQ(l.first->GetMorphShape(), tween);
    l.second->SetMorphDirty();
    l.second->BuildMorphShape();
    EXPECT_EQ(l.second->GetMorphShape(), nullptr);
    // A changed blend or shape marks the tween for rebuilding.
    l.first->SetMorphType(1);
    EXPECT_TRUE(l.first->IsMorphDirty());
    l.first->BuildMorphShape();
    EXPECT_EQ(l.first->GetMorphShape()->blendType, 1);
    EXPECT_EQ(l.first->IsShapeHintAvail(), 1);
    EXPECT_EQ(l.second->IsShapeHintAvail(), -1);
    EXPECT_EQ(l.first->MorphRatio(0), 0);
    EXPECT_EQ(l.first->MorphRatio(10), 0x10000);
}

TEST(MorphFrame, TheLiveStageCachesAShapeTweenOnlyWhileItHasNoTween)
{
    gAssistant.Update();
    TweenLayer l;
    // A dirty tween is built first: with it the span is drawn as a tween.
    EXPECT_FALSE(l.first->stageCacheAsBitmap());
    EXPECT_NE(l.first->GetMorphShape(), nullptr);
    // The last keyframe of the layer has nothing to tween into.
    l.second->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    l.second->SetMorphDirty();
    EXPECT_TRUE(l.second->stageCacheAsBitmap());
    // Other spans are never cached for a shape tween.
    l.first->SetKeyMode(CPicFrame::kDefaultKeyMode & ~0xFF);
    EXPECT_FALSE(l.first->stageCacheAsBitmap());
}

TEST(MorphFrame, HintsAreAddedUpToTheLimitSelectedAndRemoved)
{
    gAssistant.Update();
    TweenLayer l;
    bool limit = true;
    for (int i = 0; i < CPicFrame::kMaxShapeHints; ++i) {
        l.first->AddNewShapeHint(limit);
        EXPECT_FALSE(limit);
    }
    l.first->AddNewShapeHint(limit);
    EXPECT_TRUE(limit);
    EXPECT_EQ(HintCount(l.first), 26);
    // New hints sit at the centres of the two keyframes' bounds.
    CMorphHintItem* h = HintAt(l.first, 0);
    EXPECT_NEAR(h->startPoint.x, 50, 11);
    EXPECT_NEAR(h->endPoint.x, 100, 11);
    EXPECT_EQ(h->tag, 0u);
    // The last keyframe adds nothing and reports no limit.
    l.second->AddNewShapeHint(limit);
    EXPECT_FALSE(limit);
    EXPECT_EQ(HintCount(l.second), 0);

    l.first->RemoveAllShapeHints();
    EXPECT_EQ(HintCount(l.first), 0);
    l.first->AddNewShapeHint(limit);
    l.first->AddNewShapeHint(limit);
    HintAt(l.first, 0)->startPoint = SPOINT{0, 0};
    HintAt(l.first, 0)->endPoint = SPOINT{0, 0};
    HintAt(l.first, 1)->startPoint = SPOINT{100, 100};
    HintAt(l.first, 1)->endPoint = SPOINT{200, 100};
    // Selection by start point on this keyframe, by end point on the next.
    const SPOINT nearFirst{1, 1};
    EXPECT_TRUE(l.first->SetSelectedHint(4, &nearFirst, true));
    EXPECT_TRUE(HintAt(l.first, 0)->selected);
    EXPECT_FALSE(HintAt(l.first, 1)->selected);
    const SPOINT endOfSecond{200, 100};
    EXPECT_TRUE(l.second->SetSelectedHint(4, &endOfSecond, false));
    EXPECT_TRUE(HintAt(l.first, 1)->selected);
    EXPECT_TRUE(l.second->HitHintHandles(4, &endOfSecond));
    const SPOINT nowhere{5000, 5000};
    EXPECT_FALSE(l.first->HitHintHandles(4, &nowhere));
    SRECT bounds;
    RectSetEmpty(&bounds);
    l.first->GetHintsBounds(&bounds);
    EXPECT_EQ(bounds.xmin, -24);
    EXPECT_EQ(bounds.xmax, 124);
    // Both hints are valid for the two keyframes.
    EXPECT_TRUE(CPicFrame::IsValidShapeHint(l.first, l.second, SPOINT{0, 0}, SPOINT{200, 100}));
    EXPECT_FALSE(CPicFrame::IsValidShapeHint(l.first, l.second, SPOINT{50, 50}, SPOINT{200, 100}));
    EXPECT_FALSE(CPicFrame::IsValidShapeHint(l.first, nullptr, SPOINT{0, 0}, SPOINT{0, 0}));
    HintAt(l.first, 1)->selected = false;
    l.first->RemoveSelectedHints();
    ASSERT_EQ(HintCount(l.first), 1);
    EXPECT_EQ(HintAt(l.first, 0)->startPoint.x, 100);
    EXPECT_TRUE(l.first->IsMorphDirty());
}

TEST(MorphFrame, HintsFollowTheEdgesAndVerticesUnderThem)
{
    gAssistant.Update();
    TweenLayer l;
    bool limit = false;
    l.first->AddNewShapeHint(limit);
    CMorphHintItem* corner = HintAt(l.first, 0);
    corner->startPoint = SPOINT{100, 0};   // a vertex of the square
    corner->endPoint = SPOINT{200, 0};
    l.first->AddNewShapeHint(limit);
    CMorphHintItem* middle = HintAt(l.first, 1);
    middle->startPoint = SPOINT{0, 25};    // a quarter down the left side
    middle->endPoint = SPOINT{100, 100};   // middle of the rectangle's bottom

    CObList* list = LocateMovingHints(l.first, false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    auto* m0 = static_cast<MovableHint*>(list->GetHead());
    auto* m1 = static_cast<MovableHint*>(list->GetTail());
    ASSERT_NE(m0->startHit.hitVertex, nullptr);
    ASSERT_NE(m1->startHit.hitEdge, nullptr);
    EXPECT_EQ(m0->side, 1);

    // Dragging the vertex carries the hint.
    l.t.Begin();
    EXPECT_TRUE(SaveHintVertexUndo(l.first, list, m0->startHit.hitVertex));
    UpdateHintVertex(list, m0->startHit.hitVertex, SPOINT{130, -10});
    EXPECT_EQ(corner->startPoint.x, 130);
    EXPECT_EQ(corner->startPoint.y, -10);
    // Reshaping the edge keeps the other hint at the same curve parameter.
    SHAPE_EDGE* edge = m1->startHit.hitEdge;
    ShapeEdgeChange(&l.first->shape, edge);
    for (SPOINT* p : {&edge->curve.anchor1, &edge->curve.control, &edge->curve.anchor2})
        p->x += 256 * 40;
    UpdateHintEdge(list, edge);
    EXPECT_EQ(middle->startPoint.x, 40);
    EXPECT_NEAR(middle->startPoint.y, 25, 1);
    EXPECT_TRUE(SaveHintEdgeUndo(l.first, list, edge));
    EXPECT_FALSE(SaveHintEdgeUndo(l.first, list, nullptr));
    // A transform moves the hints of the keyframe being edited.
    const MATRIX shift{fixed1, 0, 0, fixed1, 1000, 0};
    TransformMorphHints(l.first, list, &shift);
    EXPECT_EQ(corner->startPoint.x, 1130);
    EXPECT_EQ(corner->endPoint.x, 200);
    l.t.End();
    DeleteMovingHints(&list);
    EXPECT_EQ(list, nullptr);
    DeleteMovingHints(&list);

    // On the end keyframe its end points are the moving ones.
    corner->endPoint = SPOINT{200, 0};
    CObList* atEnd = LocateMovingHints(l.second, false);
    ASSERT_NE(atEnd, nullptr);
    EXPECT_EQ(static_cast<MovableHint*>(atEnd->GetHead())->side, 0);
    DeleteMovingHints(&atEnd);
    // Nothing selected, nothing located with selectedOnly; no frame, nothing.
    EXPECT_EQ(LocateMovingHints(l.first, true), nullptr);
    EXPECT_EQ(LocateMovingHints(nullptr, false), nullptr);
}

// Undoing a move of the hints puts their places back into the same hints
// (a drag that holds them moves them again in its next step) with their
// tags and their use; redoing moves them again.
TEST(MorphFrame, AnUndoneHintMoveKeepsTheHintsAndAllTheyHold)
{
    gAssistant.Update();
    TweenLayer l;
    bool limit = false;
    l.first->AddNewShapeHint(limit);
    CMorphHintItem* hint = HintAt(l.first, 0);
    hint->startPoint = SPOINT{0, 25};
    hint->tag = 7;
    hint->usable = true;
    CObList* list = LocateMovingHints(l.first, false);
    ASSERT_NE(list, nullptr);
    l.t.Begin();
    const MATRIX shift{fixed1, 0, 0, fixed1, 1000, 0};
    TransformMorphHints(l.first, list, &shift);
    l.t.End();
    EXPECT_EQ(hint->startPoint.x, 1000);
    l.t.scene.Undo();
    ASSERT_EQ(HintCount(l.first), 1);
    EXPECT_EQ(HintAt(l.first, 0), hint) << "the same hint";
    EXPECT_EQ(hint->startPoint.x, 0);
    EXPECT_EQ(hint->tag, 7u);
    EXPECT_TRUE(hint->usable);
    // The drag's next step moves the hint it holds, the frame's own.
    l.t.Begin();
    TransformMorphHints(l.first, list, &shift);
    l.t.End();
    EXPECT_EQ(HintAt(l.first, 0)->startPoint.x, 1000);
    l.t.scene.Undo();
    l.t.scene.Redo();
    EXPECT_EQ(HintAt(l.first, 0), hint);
    EXPECT_EQ(hint->startPoint.x, 1000);
    EXPECT_EQ(hint->tag, 7u);
    DeleteMovingHints(&list);
}

TEST(MorphFrame, TheFrameRecordKeepsTheTween)
{
    gAssistant.Update();
    TweenLayer l;
    std::vector<uint8_t> bytes;
    {
        CMemFile out;
        {
            CArchive ar(&out, CArchive::store);
            ar << static_cast<CObject*>(l.first);
            ar.Close();
        }
        bytes.assign(out.GetData(), out.GetData() + out.GetLength());
    }
    ASSERT_NE(l.first->GetMorphShape(), nullptr);   // built to be written
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    std::unique_ptr<CPicFrame> copy(DYNAMIC_DOWNCAST(CPicFrame, object));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetMorphShape(), nullptr);
    EXPECT_EQ(copy->GetMorphShape()->segments.GetCount(), 1);
    EXPECT_TRUE(copy->IsMorphDirty());   // rebuilt from the keyframes when next needed
}

TEST(MorphFrame, SelectionsOfShapeContentCanBeShapeTweened)
{
    TimelineDocument t;
    CPicLayer* shapes = t.AddLayer({5, 5});
    AddBox(&Frame(shapes, 0)->shape, 0, 0, 100, 100);
    AddBox(&Frame(shapes, 1)->shape, 0, 0, 100, 100);
    CPicLayer* symbols = t.AddLayer({5});
    Frame(symbols, 0)->AddChild(new CPicSymbol(false), CPicObj::kLast);
    for (CPicLayer* layer : {shapes, symbols})
        for (CPicObj* f = layer->GetFirstChild(); f; f = f->GetNext())
            f->CalcUpdateSelf();

    CFrameSelectionList none;
    EXPECT_TRUE(none.CanApplyShapeTweenToSelection());
    CFrameSelectionList onShapes;
    onShapes.AddItem(CFrameSelection(shapes, 0, 10));
    EXPECT_TRUE(onShapes.CanApplyShapeTweenToSelection());
    CFrameSelectionList onSymbol;
    onSymbol.AddItem(CFrameSelection(symbols, 0, 5));
    EXPECT_FALSE(onSymbol.CanApplyShapeTweenToSelection());
}

} // namespace morphframetest
