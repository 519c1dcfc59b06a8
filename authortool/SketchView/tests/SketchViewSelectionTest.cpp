// Selection queries and edits of the stage view: the kind mask, select all
// and none, marquee selection, deleting and lifting selected parts.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/ChangeClock.h"
#include "Geometry/Path.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/Tool.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/PicSymbol.h"
#include "MotionPathStage.h"
#include "SketchViewFixture.h"
#include "orrin/Commands.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using namespace sketchviewtest;

// One layer: a raw square at 0..1000, a floater at 2000..3000, a drawing
// object at 4000..5000 and a text.
struct SelectionScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* floater = new CPicShape(false);
    CPicShape* drawing = new CPicShape(false);
    CPicText* text = new CPicText;
    TestSketchView view;
    SelectionScene()
    {
        AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
        frame->AddChild(floater);
        AddFilledRect(floater, SRECT{2000, 3000, 0, 1000}, kRed);
        floater->SetFloater(true);
        frame->AddChild(drawing);
        AddFilledRect(drawing, SRECT{4000, 5000, 0, 1000}, kRed);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        frame->AddChild(text);
        // The drawings' changes are collected, as after any edit, so that
        // the next edit records its edges.
        for (CPicShape* shape : {static_cast<CPicShape*>(frame), floater, drawing}) {
            SRECT changed;
            ShapeCalcUpdate(&shape->shape, &changed);
        }
        view.SetPage(&d.scene);
    }
    int Steps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        return static_cast<int>(undo.size());
    }
};

bool AnyFilledEdge(SHAPE* shape)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        if ((edge->half[0].fill | edge->half[1].fill) & styleIndexMask)
            return true;
    return false;
}

// A drawing-object group of one floater part filled over `rect`.
CPicShape* AddFloaterDrawingGroup(CPicShape* frame, const SRECT& rect, CPicShape** partOut = nullptr)
{
    auto* group = new CPicShape(false);
    frame->AddChild(group);
    group->SetObjectBits(CPicShape::kDrawingObject);
    auto* part = new CPicShape(false);
    group->AddChild(part);
    AddFilledRect(part, rect, kRed);
    part->SetFloater(true);
    if (partOut)
        *partOut = part;
    return group;
}

TEST(SketchViewSelection, KindMask)
{
    SelectionScene s;
    struct Case {
        const char* name;
        CPicObj* selected;   // null: the raw square's parts
        int yes, no;
    } cases[] = {
        {"raw parts", nullptr, 0x1 | 0x10, 0x2 | 0x4 | 0x8 | 0x40 | 0x80 | 0x100},
        {"floater", s.floater, 0x1 | 0x2 | 0x10, 0x4 | 0x8 | 0x80},
        {"drawing object", s.drawing, 0x1 | 0x2 | 0x4 | 0x40, 0x8 | 0x10 | 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected)
            c.selected->Select(true, true);
        else
            ShapeSelectAll(&s.frame->shape, 1);
        for (int bit = 1; bit <= 0x100; bit <<= 1) {
            SCOPED_TRACE(bit);
            if (c.yes & bit) {
                EXPECT_TRUE(s.view.HasSelection(bit, false));
            }
            if (c.no & bit) {
                EXPECT_FALSE(s.view.HasSelection(bit, false));
            }
        }
        if (c.selected)
            c.selected->Select(false, true);
        else
            ShapeSelectAll(&s.frame->shape, 0);
    }
    // Two drawing objects.
    auto* second = new CPicShape(false);
    s.frame->AddChild(second);
    AddFilledRect(second, SRECT{6000, 7000, 0, 1000}, kRed);
    second->SetObjectBits(CPicShape::kDrawingObject);
    s.drawing->Select(true, true);
    second->Select(true, true);
    EXPECT_TRUE(s.view.HasSelection(0x100, false));
    // Nothing counts while a text is edited.
    s.view.SetEditedText(s.text);
    EXPECT_FALSE(s.view.HasSelection(0x1ff, false));
    s.view.SetEditedText(nullptr);
}

// The whole kind mask for each kind of selection and for mixed ones: a
// drawing object of any kind counts as shape art (0x1) beside its own bits;
// a plain group or a symbol instance is only an object.
TEST(SketchViewSelection, KindMaskOfEachSelection)
{
    SelectionScene s;
    auto* oval = new CPicOval;
    s.frame->AddChild(oval);
    oval->rect = SRECT{6000, 7000, 0, 1000};
    oval->SetObjectBits(CPicShape::kOvalObject);
    oval->UpdatePrimitiveShape();
    CPicShape* drawingGroup = AddFloaterDrawingGroup(s.frame, SRECT{8000, 9000, 0, 1000});
    ASSERT_TRUE(drawingGroup->GetMultiPicObj());
    auto* group = new CPicShape(false);
    s.frame->AddChild(group);
    auto* groupInner = new CPicShape(false);
    group->AddChild(groupInner);
    AddFilledRect(groupInner, SRECT{10000, 11000, 0, 1000}, kRed);
    auto* instance = new CPicSymbol(false);
    s.frame->AddChild(instance);
    auto* enveloped = new CPicShape(false);
    s.frame->AddChild(enveloped);
    AddFilledRect(enveloped, SRECT{12000, 13000, 0, 1000}, kRed);
    enveloped->SetObjectBits(CPicShape::kDrawingObject);
    SPOINT corners[4] = {{12000, 0}, {13000, 0}, {13000, 1000}, {12000, 1000}};
    enveloped->SetProxyEnvelopePoints(corners, false);
    ASSERT_NE(enveloped->GetEnvelope(), nullptr);
    std::vector<CPicObj*> objects{s.floater, s.drawing, oval, drawingGroup, group, instance, enveloped, s.text};

    const struct {
        const char* name;
        bool rawParts;
        std::vector<CPicObj*> selected;
        int mask;  // every bit but 0x20, which asks about texts, not the selection
    } cases[] = {
        {"nothing", false, {}, 0},
        {"raw shape parts", true, {}, 0x1 | 0x10},
        {"a floater", false, {s.floater}, 0x1 | 0x2 | 0x10},
        {"a drawing object", false, {s.drawing}, 0x1 | 0x2 | 0x4 | 0x40},
        {"an oval", false, {oval}, 0x1 | 0x2 | 0x4 | 0x40},
        {"a drawing-object group", false, {drawingGroup}, 0x1 | 0x2 | 0x4},
        {"a drawing object with an envelope", false, {enveloped}, 0x1 | 0x2 | 0x4 | 0x8 | 0x40},
        {"two drawing objects", false, {s.drawing, oval}, 0x1 | 0x2 | 0x4 | 0x40 | 0x100},
        {"a drawing-object group and a drawing object", false, {drawingGroup, s.drawing},
         0x1 | 0x2 | 0x4 | 0x40 | 0x100},
        {"a group", false, {group}, 0x2},
        {"a symbol instance", false, {instance}, 0x2},
        {"a text", false, {s.text}, 0x2},
        {"a group and a symbol instance", false, {group, instance}, 0x2},
        {"raw parts and a symbol instance", true, {instance}, 0x1 | 0x2 | 0x10},
        {"a group and a drawing object", false, {group, s.drawing}, 0x1 | 0x2 | 0x4 | 0x40},
        {"raw parts and a drawing-object group", true, {drawingGroup}, 0x1 | 0x2 | 0x4 | 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CPicObj* o : objects)
            o->Select(false, true);
        ShapeSelectAll(&s.frame->shape, c.rawParts ? 1 : 0);
        for (CPicObj* o : c.selected)
            o->Select(true, true);
        int mask = 0;
        for (int bit = 1; bit <= 0x100; bit <<= 1)
            if (bit != 0x20 && s.view.HasSelection(bit, false))
                mask |= bit;
        EXPECT_EQ(mask, c.mask);
        // A combined mask answers for any of its bits.
        EXPECT_EQ(s.view.HasSelection(0x1ff & ~0x20, false), c.mask != 0);
    }
}

TEST(SketchViewSelection, SelectAllAndNone)
{
    SelectionScene s;
    // Nothing selected: deselecting records no step.
    s.view.SelectAll(false, false, true, nullptr, false);
    EXPECT_EQ(s.Steps(), 0);

    s.view.SelectAll(true, false, true, nullptr, false);
    EXPECT_EQ(s.Steps(), 1);
    EXPECT_TRUE(s.floater->IsSelected());
    EXPECT_TRUE(s.drawing->IsSelected());
    EXPECT_TRUE(s.text->IsSelected());
    EXPECT_TRUE(ShapeHasSelection(&s.frame->shape));
    EXPECT_TRUE(ShapeHasSelection(&s.drawing->shape));

    // Deselecting with skipText keeps the text selected.
    s.view.SelectAll(false, true, true, nullptr, false);
    EXPECT_TRUE(s.text->IsSelected());
    EXPECT_FALSE(s.drawing->IsSelected());
    EXPECT_FALSE(ShapeHasSelection(&s.frame->shape));

    // `except` is left as it is.
    s.view.SelectAll(true, false, true, s.drawing, false);
    EXPECT_FALSE(s.drawing->IsSelected());
    EXPECT_TRUE(s.text->IsSelected());
}

TEST(SketchViewSelection, MarqueeTouchingNeedsContactSensitivity)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool saved = tools->useContactSensitiveSelection;
    tools->useContactSensitiveSelection = true;
    // A marquee over the left half of the drawing object only.
    const SRECT marquee{3500, 4500, -500, 1500};
    struct Case {
        bool contactSensitive;
        bool selected;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contactSensitive);
        SelectionScene s;
        PATH path;
        PathMakeRect(&path, &marquee);
        s.view.SelectArea(&path, c.contactSensitive, false, false);
        EXPECT_EQ(s.drawing->IsSelected(), c.selected);
        EXPECT_FALSE(s.floater->IsSelected());
    }
    {
        // Enclosed objects are selected whatever the option; floaters go
        // back into the frame's drawing first and their parts are selected
        // there.
        SelectionScene s;
        const SRECT around{1500, 5500, -500, 1500};
        PATH path;
        PathMakeRect(&path, &around);
        s.view.SelectArea(&path, false, false, false);
        EXPECT_TRUE(s.drawing->IsSelected());
        EXPECT_NE(s.floater->GetParent(), s.frame);
        EXPECT_TRUE(ShapeHasSelection(&s.frame->shape));
    }
    tools->useContactSensitiveSelection = saved;
}

TEST(SketchViewSelection, DeleteSelection)
{
    SelectionScene s;
    s.drawing->Select(true, true);
    ShapeSelectAll(&s.frame->shape, 1);
    s.view.DeleteSelection(false);
    EXPECT_EQ(s.Steps(), 1);
    for (CPicObj* o = s.frame->GetFirstChild(); o; o = o->GetNext())
        EXPECT_NE(o, s.drawing);
    // The square's fill is gone; the floater was not selected and stays.
    SHAPE_HIT hit{};
    MatrixIdentity(&hit.mat);
    hit.point = SPOINT{500, 500};
    ShapeHitTest(&s.frame->shape, &hit);
    EXPECT_EQ(hit.hitContour, nullptr);
    EXPECT_FALSE(AnyFilledEdge(&s.frame->shape));
    EXPECT_TRUE(s.floater->GetParent() == s.frame);
    // Undo brings the object back.
    s.d.doc.Undo();
    bool back = false;
    for (CPicObj* o = s.frame->GetFirstChild(); o; o = o->GetNext())
        back = back || o == s.drawing;
    EXPECT_TRUE(back);
}

TEST(SketchViewSelection, ExtractLiftsPartsIntoAFloater)
{
    SelectionScene s;
    ShapeSelectAll(&s.frame->shape, 1);
    const int before = s.frame->GetNumObjectsInFrame();
    std::vector<CPicShape*> lifted;
    s.view.ExtractSelection(false, &lifted, false);
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_TRUE(lifted[0]->IsFloater());
    EXPECT_TRUE(lifted[0]->IsSelected());
    EXPECT_GT(lifted[0]->shape.nEdges, 0);
    EXPECT_EQ(s.frame->GetNumObjectsInFrame(), before + 1);

    // Merging gives the floaters (the lifted one and the one there before)
    // back to the frame's drawing.
    s.view.MergeSelection(true, false);
    EXPECT_EQ(s.frame->GetNumObjectsInFrame(), before - 1);
    for (CPicObj* o = s.frame->GetFirstChild(); o; o = o->GetNext())
        EXPECT_FALSE(o->IsFloater());
}

// What the frame's drawing tells the views of a lift of one of its two
// squares: where it was and no more (the other square stays as it was), or,
// the reference, the drawing's bounds; a later change of the drawing in
// the same step (the drawing moved) widens it to its bounds before that
// change.
TEST(SketchViewSelection, ALiftTellsTheViewsTheDrawingChangedOnlyWhereThePartsWere)
{
    struct Heard : orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&> {
        SRECT area{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
        void ListenToMessage(const CPicObj::ObjectInvalidateMessage& message) override
        {
            const SRECT b = message.update->GetBounds();
            if (!RectIsEmpty(&b))
                RectUnion(&area, &b, &area);
        }
    };
    struct Case {
        const char* name;
        bool within;
        bool changedAfter;
        bool tellsLiftedOnly;
    };
    const Case cases[] = {
        {"told where", true, false, true},
        {"the reference", false, false, false},
        {"told where, then changed again", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionScene s;
        AddFilledRect(s.frame, SRECT{8000, 9000, 0, 1000}, 0xFF0000FFu);
        SRECT closed;
        ShapeCalcUpdate(&s.frame->shape, &closed);
        s.d.content->CalcUpdate(nullptr);
        // The square at 0..1000 selected alone.
        SHAPE_CONTOUR_ITER contours;
        ShapeContourIterInit(&contours, &s.frame->shape);
        ShapeBuildContours(&s.frame->shape);
        int selected = 0;
        while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&contours)) {
            const bool square = contour->bounds.xmax <= (2000 << shapeUnitShift);
            if ((contour->flags & SHAPE_CONTOUR::contourEnclosesFill) && square) {
                ShapeContourSelect(contour, 1);
                ++selected;
            }
        }
        ASSERT_EQ(selected, 1);
        ShapeCalcUpdate(&s.frame->shape, &closed);
        s.d.content->CalcUpdate(nullptr);
        Heard heard;
        heard.ListenTo(s.frame->GetInvalidateBroadcaster());
        const bool was = CSketchView::LiftRepaintsOnlyLiftedParts();
        CSketchView::SetLiftRepaintsOnlyLiftedParts(c.within);
        if (c.changedAfter) {
            RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                s.view.ExtractSelection(false, nullptr, false);
                EXPECT_TRUE(s.frame->ChangedWithinArea());
                // The drawing's own area, before its lifted part's joins it:
                // the square lifted and a margin.
                const SRECT told = s.frame->GetUpdate().GetBounds();
                EXPECT_LE(told.xmin, 0);
                EXPECT_GE(told.xmax, 1000);
                EXPECT_LT(told.xmax, 2000);
                EXPECT_LE(told.ymin, 0);
                EXPECT_GE(told.ymax, 1000);
                // The drawing moved far off: where its other square was is
                // repainted too.
                s.frame->Invalidate(CPicObj::kInvalidateSelf);
                s.frame->matrix.tx -= 20000;
                EXPECT_FALSE(s.frame->ChangedWithinArea());
            });
        } else {
            s.view.ExtractSelection(false, nullptr, false);
        }
        CSketchView::SetLiftRepaintsOnlyLiftedParts(was);
        ASSERT_FALSE(RectIsEmpty(&heard.area));
        EXPECT_LE(heard.area.xmin, 0);
        EXPECT_GE(heard.area.xmax, 1000);
        if (c.tellsLiftedOnly) {
            EXPECT_LT(heard.area.xmax, 2000);
        } else {
            EXPECT_GE(heard.area.xmax, 9000);
        }
        EXPECT_FALSE(s.frame->ChangedWithinArea());
    }
}

// A lift takes the frames with selected parts from the stage selection walk
// while it stands, walking none: it lifts what walking the frames lifts.
// After a change of the selection, or with the reference, it walks.
TEST(SketchViewSelection, ALiftFindsTheSelectedPartsInTheKeptWalkWhileItStands)
{
    struct Case {
        const char* name;
        bool kept;
        bool selected;          // the square's fill selected for the lift
        bool changedAfterWalk;  // the selection set after the walk
        int walks;              // the lift's walks of the frames
    };
    const Case cases[] = {
        {"the walk stands", true, true, false, 0},
        {"the walk stands, nothing selected", true, false, false, 0},
        {"selected after the walk", true, true, true, 2},
        {"deselected after the walk", true, false, true, 1},
        {"the reference", false, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionScene s;
        ShapeSelectAll(&s.frame->shape, c.selected == c.changedAfterWalk ? 0 : 1);
        s.view.GetSelectedStageObjects();
        if (c.changedAfterWalk)
            ShapeSelectAll(&s.frame->shape, c.selected ? 1 : 0);
        const bool was = CSketchView::LiftFindsPartsInKeptWalk();
        CSketchView::SetLiftFindsPartsInKeptWalk(c.kept);
        const std::uint64_t before = CSketchView::LiftWalks();
        const int objects = s.frame->GetNumObjectsInFrame();
        EXPECT_EQ(s.view.HasSelectedDrawingParts(), c.selected);
        if (c.selected)
            s.view.ExtractSelection(true, nullptr, false);
        EXPECT_EQ(static_cast<int>(CSketchView::LiftWalks() - before), c.walks);
        CSketchView::SetLiftFindsPartsInKeptWalk(was);
        // The square's fill lifted into an object of its own, the drawing
        // left without it.
        EXPECT_EQ(s.frame->GetNumObjectsInFrame(), objects + (c.selected ? 1 : 0));
        EXPECT_EQ(AnyFilledEdge(&s.frame->shape), !c.selected);
        EXPECT_FALSE(ShapeHasSelection(&s.frame->shape));
    }
}

TEST(SketchViewSelection, ExtractWithoutEdgesLeavesNoEmptyShape)
{
    SelectionScene s;
    // A selected frame drawing without edges: its lift would be empty.
    ShapeSelectAll(&s.frame->shape, 1);
    ShapeClearSelected(&s.frame->shape);
    ShapeSimplify(&s.frame->shape);
    ASSERT_EQ(s.frame->shape.nEdges, 0);
    const int before = s.frame->GetNumObjectsInFrame();
    std::vector<CPicShape*> lifted;
    s.view.ExtractSelection(false, &lifted, false);
    EXPECT_TRUE(lifted.empty());
    EXPECT_EQ(s.frame->GetNumObjectsInFrame(), before);
}

TEST(SketchViewSelection, SingleAndListedObjects)
{
    SelectionScene s;
    EXPECT_EQ(s.view.GetSingleSelectedObject(false), nullptr);
    s.drawing->Select(true, true);
    EXPECT_EQ(s.view.GetSingleSelectedObject(false), s.drawing);
    s.floater->Select(true, true);
    EXPECT_EQ(s.view.GetSingleSelectedObject(false), nullptr);
    ShapeSelectAll(&s.frame->shape, 1);
    // Top-down: the frame's objects from the front, then the frame.
    const std::vector<CPicObj*> listed = s.view.GetSelectedStageObjects();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], s.drawing);
    EXPECT_EQ(listed[1], s.floater);
    EXPECT_EQ(listed[2], s.frame);
    std::vector<CPicObj*> bottomUp;
    s.view.GetSelectedStageObjectsBU(bottomUp);
    ASSERT_EQ(bottomUp.size(), 2u);
    EXPECT_EQ(bottomUp[0], s.floater);
    // Nothing is listed while playing.
    s.view.SetPlaying(true);
    EXPECT_TRUE(s.view.GetSelectedStageObjects().empty());
    s.view.SetPlaying(false);
    SRECT raw;
    s.view.SelectionRawBounds(&raw);
    EXPECT_EQ(raw.xmin, 0);
    EXPECT_EQ(raw.xmax, 5000);
}

// A curve of four points from `from` to `to` (handles a third along).
CBezierCurveDef* Curve(SPOINT from, SPOINT to, bool selected)
{
    auto* curve = new CBezierCurveDef;
    const SPOINT pts[4] = {from, {from.x + (to.x - from.x) / 3, from.y - 300}, {from.x + 2 * (to.x - from.x) / 3, to.y + 300}, to};
    curve->SetNewCurveBCPS(pts);
    curve->SelectCurve(selected);
    return curve;
}

TEST(SketchViewSelection, BezierSelectionBoundsCoverTheSelectedCurvesOfTheDestination)
{
    SelectionScene s;
    s.layer->SetCurrent();
    SRECT r;
    s.view.BezierSelectionBounds(&r);
    EXPECT_TRUE(RectIsEmpty(&r));
    // The frame's drawing: one selected curve, one not.
    auto* list = new CBezierCurveList;
    list->shape = &s.frame->shape;
    list->InsertBezierCurveAt(Curve({100, 1000}, {700, 1000}, true), -1);
    list->InsertBezierCurveAt(Curve({-9000, 0}, {-8000, 0}, false), -1);
    s.frame->shape.bezierList = list;
    s.view.BezierSelectionBounds(&r);
    const int32_t grow = 10 * s.view.GetDevicePixelSize();
    EXPECT_EQ(r.xmin, 100 - grow);
    EXPECT_EQ(r.xmax, 700 + grow);
    EXPECT_EQ(r.ymin, 700 - grow);
    EXPECT_EQ(r.ymax, 1300 + grow);
    // A drawing-object group's selected point counts under its matrix.
    auto* group = new CPicShape(false);
    s.frame->AddChild(group);
    group->SetObjectBits(CPicShape::kDrawingObject);
    auto* part = new CPicShape(false);
    group->AddChild(part);
    part->SetFloater(true);
    ASSERT_TRUE(group->GetMultiPicObj());
    MATRIX m{fixed1, 0, 0, fixed1, 10000, 0};
    group->SetMatrix(&m);
    auto* inner = new CBezierCurveList;
    inner->shape = &group->shape;
    CBezierCurveDef* point = Curve({0, 0}, {600, 0}, false);
    point->SelectCurveBCP(3, true);
    inner->InsertBezierCurveAt(point, -1);
    group->shape.bezierList = inner;
    s.view.BezierSelectionBounds(&r);
    EXPECT_EQ(r.xmax, 10600 + grow);
    // Without a destination nothing is measured.
    s.layer->SetLocked(true, false);
    s.view.BezierSelectionBounds(&r);
    EXPECT_TRUE(RectIsEmpty(&r));
}

// A straight stroke (twips) of the given line into a keyframe's drawing;
// answers its line index.
uint16_t AddStroke(CPicShape* frame, SPOINT a, SPOINT b, const SHAPE_LINE& line)
{
    const uint16_t index = ShapeFindLine(&frame->shape, &line);
    SPOINT from{a.x << shapeUnitShift, a.y << shapeUnitShift};
    SPOINT to{b.x << shapeUnitShift, b.y << shapeUnitShift};
    CURVE c;
    CurveSetLine(&from, &to, &c);
    SHAPE_EDGE* e = nullptr;
    EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = index;
    EXPECT_EQ(ShapeMergeSplitEdge(&frame->shape, e), 0);
    return index;
}

SHAPE_EDGE* EdgeOfLine(SHAPE* shape, uint16_t line)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        if ((edge->line & styleIndexMask) == line)
            return edge;
    return nullptr;
}

// Which fill the fill handles edit after a selection: one selected filled
// contour, or the stroke of one line style; anything else ends the edit.
TEST(SketchViewSelection, TheEditedFillFollowsTheSelectedContourOrStroke)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    AddFilledRect(frame, SRECT{2000, 3000, 0, 1000}, kRed);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.matrix = MATRIX{fixed1 / 32, 0, 0, fixed1 / 32, 500, 0};
    SHAPE_FILL red{};
    red.color.all = kRed;
    const uint16_t fill = ShapeFindFill(&frame->shape, &gradient);
    ShapeChangeFill(&frame->shape, ShapeFindFill(&frame->shape, &red), fill);
    SHAPE_LINE gradientLine;
    ShapeEmptyLine(&gradientLine);
    gradientLine.thickness = 40;
    gradientLine.fill = gradient;
    SHAPE_LINE thin;
    ShapeEmptyLine(&thin);
    thin.thickness = 20;
    thin.fill.color.all = 0xff000000;
    SHAPE_LINE thick = thin;
    thick.thickness = 60;
    const uint16_t lineG = AddStroke(frame, {5000, 0}, {6000, 0}, gradientLine);
    const uint16_t lineA = AddStroke(frame, {5000, 2000}, {6000, 2000}, thin);
    const uint16_t lineB = AddStroke(frame, {5000, 4000}, {6000, 4000}, thick);
    SRECT changed;
    ShapeCalcUpdate(&frame->shape, &changed);
    TestSketchView view;
    view.SetPage(&d.scene);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The selection tool, whichever an earlier case of this process left.
    tools->SetTool(tools->Gesture(), 0, 0, 0);
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Gesture()));
    const bool option = tools->normalEditFill;
    tools->normalEditFill = true;
    auto face = [&](SCOORD x) {
        SPOINT inside{x << shapeUnitShift, 500 << shapeUnitShift};
        return ShapeFindContour(&frame->shape, &inside);
    };
    struct Case {
        const char* name;
        std::vector<SCOORD> faces;     // x inside each selected square
        std::vector<uint16_t> lines;   // selected strokes
        bool edits;
        uint16_t line;                 // the edited stroke's line index
    } cases[] = {
        {"one face", {500}, {}, true, 0},
        {"two faces", {500, 2500}, {}, false, 0},
        {"one gradient stroke", {}, {lineG}, true, lineG},
        {"a solid stroke", {}, {lineA}, false, 0},
        {"two line styles", {}, {lineA, lineB}, false, 0},
        {"a face and a stroke", {500}, {lineG}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeSelectAll(&frame->shape, 0);
        view.EditFill(frame, fill, nullptr, nullptr);
        ASSERT_EQ(view.GetMode(), 11);
        for (SCOORD x : c.faces) {
            SHAPE_CONTOUR* contour = face(x);
            ASSERT_NE(contour, nullptr);
            ShapeContourSelect(contour, 1);
        }
        for (uint16_t line : c.lines) {
            SHAPE_EDGE* edge = EdgeOfLine(&frame->shape, line);
            ASSERT_NE(edge, nullptr);
            ShapeEdgeSelectLine(&frame->shape, edge, 1);
        }
        view.ResetEditFillFromSelection(nullptr);
        if (c.edits) {
            EXPECT_EQ(view.GetEditFillShape(), frame);
            EXPECT_EQ(view.GetEditLineIndex(), c.line);
            if (!c.line) {
                EXPECT_EQ(view.GetEditFillIndex(), fill);
            }
            EXPECT_EQ(view.GetMode(), 11);
        } else {
            EXPECT_EQ(view.GetEditFillShape(), nullptr);
            EXPECT_EQ(view.GetMode(), 0);
        }
    }
    tools->normalEditFill = option;
}

// The text panels' style buttons: whether the selected texts' fonts differ.
TEST(SketchViewSelection, DifferentFontsAmongTheSelectedTexts)
{
    SelectionScene s;
    s.text->SetText(CString(u"one"));
    auto* second = new CPicText;
    s.frame->AddChild(second);
    second->SetText(CString(u"two"));
    bool sameFamily = false, allHaveStyle = false;
    // No text selected.
    EXPECT_FALSE(s.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle));
    EXPECT_TRUE(sameFamily);
    EXPECT_TRUE(allHaveStyle);
    // One text of one style: its characters do not mix families.
    s.text->Select(true, true);
    EXPECT_FALSE(s.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle));
    // Two texts of one family: only a style their fonts lack makes a
    // difference.
    second->Select(true, true);
    EXPECT_FALSE(s.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle));
    EXPECT_TRUE(sameFamily);
    EXPECT_TRUE(allHaveStyle);
    constexpr int kAStyleNoFontHas = 0x40000000;
    EXPECT_TRUE(s.view.HasDifferentFontsSelection(sameFamily, kAStyleNoFontHas, allHaveStyle));
    EXPECT_TRUE(sameFamily);
    EXPECT_FALSE(allHaveStyle);
}

// A selected rich text container is a text of the selection too: its style
// is the one the live stage reports for the selected containers (through
// the view's kept style), and its characters mix families unless that
// style says they share one.
TEST(SketchViewSelection, DifferentFontsAmongTheSelectedTextsCountRichText)
{
    SelectionScene s;
    const SRECT box{0, 2000, 0, 600};
    auto* rich = new CPicVeldsparText(&box, CString(u"<TextFlow><p>ab</p></TextFlow>"), false);
    s.frame->AddChild(rich);
    CSketchView::RichTextStyleServices& services = CSketchView::RichTextStyle();
    const CSketchView::RichTextStyleServices kept = services;
    std::vector<std::vector<CPicObj*>> asked;
    uint32_t answer = 0;
    services.styleOfTexts = [&](const std::vector<CPicObj*>& texts, CTextStyle&) {
        asked.push_back(texts);
        return answer;
    };
    bool sameFamily = false, allHaveStyle = false;
    rich->Select(true, true);
    EXPECT_TRUE(s.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle)) << "no family reported alike";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::vector<CPicObj*>{rich});
    // With the classic text too: two texts of no font's style.
    s.text->SetText(CString(u"one"));
    s.text->Select(true, true);
    EXPECT_FALSE(s.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle));
    EXPECT_TRUE(sameFamily);
    constexpr int kAStyleNoFontHas = 0x40000000;
    EXPECT_TRUE(s.view.HasDifferentFontsSelection(sameFamily, kAStyleNoFontHas, allHaveStyle));
    EXPECT_FALSE(allHaveStyle);
    // The container alone again, of one family: the stage's answer is kept
    // while the same containers stay selected, so a new view asks anew.
    s.text->Select(false, true);
    answer = CTextStyle::kFamilyName;
    SelectionScene other;
    auto* alone = new CPicVeldsparText(&box, CString(u"<TextFlow><p>ab</p></TextFlow>"), false);
    other.frame->AddChild(alone);
    alone->Select(true, true);
    EXPECT_FALSE(other.view.HasDifferentFontsSelection(sameFamily, 0, allHaveStyle));
    services = kept;
}

// Distort and envelope need a selection without plain drawing objects;
// selecting everything in those modes falls back to free transform when the
// selection cannot take them.
TEST(SketchViewSelection, DistortAndEnvelopeNeedASelectionThatCanTakeThem)
{
    SelectionScene s;
    bool inMode = true;
    EXPECT_FALSE(s.view.CanDistortSelection(&inMode));
    EXPECT_FALSE(inMode);
    s.floater->Select(true, true);
    EXPECT_TRUE(s.view.CanDistortSelection(&inMode));
    EXPECT_TRUE(s.view.CanEnvelopeSelection(&inMode));
    s.drawing->Select(true, true);
    EXPECT_FALSE(s.view.CanDistortSelection(&inMode));
    EXPECT_FALSE(s.view.CanEnvelopeSelection(&inMode));
    for (int mode : {8, 9}) {
        SCOPED_TRACE(mode);
        // (Deselecting merges the floater into the frame's drawing.)
        s.view.SelectAll(false, false, true, nullptr, false);
        s.text->Select(true, true);
        s.view.SetMode(mode);
        ASSERT_EQ(s.view.GetMode(), mode);
        // A lone text is neither shape nor drawing: neither mode takes it.
        EXPECT_FALSE(mode == 8 ? s.view.CanDistortSelection(&inMode) : s.view.CanEnvelopeSelection(&inMode));
        EXPECT_TRUE(inMode);
        // Select All takes in the plain drawing object.
        s.view.SelectAll(true, false, true, nullptr, false);
        EXPECT_EQ(s.view.GetMode(), 7);
    }
}

// Under the Bezier handles, selecting everything takes the drawings' cubic
// curves along, and deselecting runs even with nothing selected.
TEST(SketchViewSelection, SelectAllUnderTheBezierHandlesSelectsTheCurves)
{
    SelectionScene s;
    s.view.SetDisplayBezierCurveHandles(true);
    s.view.SelectAll(true, false, true, nullptr, false);
    ASSERT_NE(s.frame->shape.bezierList, nullptr);
    EXPECT_TRUE(s.frame->shape.bezierList->AreAnyCurvesSelected());
    ASSERT_NE(s.drawing->shape.bezierList, nullptr);
    EXPECT_TRUE(s.drawing->shape.bezierList->AreAnyCurvesSelected());
    s.view.SelectAll(false, false, true, nullptr, false);
    EXPECT_FALSE(s.frame->shape.bezierList->AreAnyCurvesSelected());
    EXPECT_FALSE(s.drawing->shape.bezierList->AreAnyCurvesSelected());
    // Nothing selected: the handles still get their deselection.
    s.frame->shape.bezierList->SelectAllCurveSegments(1);
    s.view.SelectAll(false, false, true, nullptr, false);
    EXPECT_FALSE(s.frame->shape.bezierList->AreAnyCurvesSelected());
    // Deselecting under the pen tool ends its open path.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33501);
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Pen()));
    s.view.SetDisplayBezierCurveHandles(true);
    tools->Pen()->Tap(&s.view, SPOINT{0, 0}, 0, 0, 0);
    tools->Pen()->Tap(&s.view, SPOINT{2000, 0}, 0, 0, 0);
    ASSERT_TRUE(tools->Pen()->Drawing());
    s.view.SelectAll(false, false, true, nullptr, false);
    EXPECT_FALSE(tools->Pen()->Drawing());
    tools->ActivateTool(33508);
    s.view.SetDisplayBezierCurveHandles(false);
}

// A marquee that selects an instance turned in 3D tells the live stage.
TEST(SketchViewSelection, AMarqueeOverA3DInstanceTellsTheLiveStage)
{
    SelectionScene s;
    // An instance of nothing yet: the marquee compares its registration point.
    auto* instance = new CPicSymbol(false);
    s.frame->AddChild(instance, CPicObj::kLast);
    MATRIX m{fixed1, 0, 0, fixed1, 8000, 0};
    instance->SetMatrix(&m);
    double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    instance->SetMatrix3DArray(values, 16);
    ASSERT_TRUE(instance->HasMatrix3D());
    const SRECT around{7000, 9500, -1000, 1500};
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        RecordingStagePlayer player;
        if (live)
            s.view.SetStagePlayer(&player);
        instance->Select(false, false);
        PATH path;
        PathMakeRect(&path, &around);
        s.view.SelectArea(&path, false, false, false);
        EXPECT_TRUE(instance->IsSelected());
        EXPECT_EQ(player.GetSelected3D(), live);
        if (live) {
            EXPECT_TRUE(s.view.GetRefreshFlag());
        }
        s.view.SetStagePlayer(nullptr);
    }
}

class SelectionTimelineView : public TestSketchView
{
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    CFrameSelectionList frames;
};

TEST(SketchViewSelection, SelectedFramesOfTheTimeline)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({2, 3, 4});
    layer->FindFrame(2)->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
    SelectionTimelineView view;
    view.SetPage(&d.scene);
    EXPECT_TRUE(view.GetSelectedFrames(false, 0).empty());
    // Frames 1 to 5: the keyframes at 0, 2 and 5.
    view.frames.AddItem(CFrameSelection(layer, 1, 5));
    const TVectorOfPicFrame all = view.GetSelectedFrames(false, 0);
    EXPECT_EQ(all.size(), 3u);
    const TVectorOfPicFrame spans = view.GetSelectedMotionObjFrames();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], layer->FindFrame(2));
    // Exactly the span's frames: the single span, exactly.
    view.frames.ResetList();
    view.frames.AddItem(CFrameSelection(layer, 2, 3));
    bool exact = false;
    EXPECT_EQ(view.GetSingleSelectedMotionObjFrame(&exact), layer->FindFrame(2));
    EXPECT_TRUE(exact);
}

} // namespace

namespace {

// What the selection queries of the command updates answer.
struct SelectionAnswers {
    std::bitset<0x200> kinds[2];   // by mask, the view's frames and every layer
    int count = 0;
    CPicObj* single[2] = {};       // GetSingleSelectedObject without and with motion paths
    CPicObj* theSingle[2] = {};    // GetTheSingleSelectedObject without and with transformable children
    bool group = false, ungroup = false, breakApart = false;  // the three commands' updates
};

SelectionAnswers AskSelection(CSketchView& view)
{
    SelectionAnswers a;
    for (int scope = 0; scope < 2; ++scope)
        for (int mask = 1; mask < 0x200; ++mask)
            a.kinds[scope][mask] = view.HasSelection(mask, scope == 1);
    a.count = view.CountSelectedObjects();
    for (int flag = 0; flag < 2; ++flag) {
        a.single[flag] = view.GetSingleSelectedObject(flag == 1);
        a.theSingle[flag] = view.GetTheSingleSelectedObject(flag == 1);
    }
    a.group = view.UpdateGroup();
    a.ungroup = view.UpdateUngroup();
    a.breakApart = view.OnUpdateObjectBreakApart();
    return a;
}

// The answers that differ, named; empty when none does.
std::string SelectionDifferences(const SelectionAnswers& got, const SelectionAnswers& walked)
{
    std::string out;
    for (int scope = 0; scope < 2; ++scope)
        for (int mask = 1; mask < 0x200; ++mask)
            if (got.kinds[scope][mask] != walked.kinds[scope][mask])
                out += (scope ? "all layers mask " : "mask ") + std::to_string(mask) + " ";
    if (got.count != walked.count)
        out += "count " + std::to_string(got.count) + " for " + std::to_string(walked.count) + " ";
    for (int flag = 0; flag < 2; ++flag) {
        if (got.single[flag] != walked.single[flag])
            out += "single object (" + std::to_string(flag) + ") ";
        if (got.theSingle[flag] != walked.theSingle[flag])
            out += "the single object (" + std::to_string(flag) + ") ";
    }
    if (got.group != walked.group)
        out += "group ";
    if (got.ungroup != walked.ungroup)
        out += "ungroup ";
    if (got.breakApart != walked.breakApart)
        out += "break apart ";
    return out;
}

// The queries asked in an enablement pass (the answers kept from an earlier
// pass, while nothing they read has changed), twice and from a nested pass,
// answer as a walk of the frames outside any pass does; asking moves the
// change clock not at all (else no answer would ever be kept).
void ExpectAPassAnswersAsAWalk(CSketchView& view)
{
    const std::uint64_t clock = changeclock::Now();
    SelectionAnswers inPass;
    std::string wrong;
    {
        orrin::uisupport::EnablementPass pass;
        inPass = AskSelection(view);
        orrin::uisupport::EnablementPass inner;
        wrong = SelectionDifferences(AskSelection(view), inPass);
    }
    EXPECT_EQ(wrong, "") << "a second round of the pass";
    const SelectionAnswers walked = AskSelection(view);
    EXPECT_EQ(SelectionDifferences(inPass, walked), "");
    EXPECT_EQ(changeclock::Now(), clock);
}

} // namespace

// The answers a pass keeps hold until something they read changes: after
// selecting, deselecting, editing, undoing and redoing, changing frames,
// locking or hiding a layer, editing a text, entering a group and leaving
// it, the next pass answers as a walk does.
TEST(SketchViewSelection, APassAnswersAsAWalkAfterEachChange)
{
    SelectionScene s;
    auto* second = AddDrawingBox(s.frame, SRECT{6000, 7000, 0, 1000});
    auto* enveloped = AddDrawingBox(s.frame, SRECT{12000, 13000, 0, 1000});
    SPOINT corners[4] = {{12000, 0}, {13000, 0}, {13000, 1000}, {12000, 1000}};
    enveloped->SetProxyEnvelopePoints(corners, false);
    // A group of two drawing objects.
    auto* group = new CPicShape(false);
    s.frame->AddChild(group);
    group->SetObjectBits(CPicShape::kDrawingObject);
    auto* inGroup = new CPicShape(false);
    group->AddChild(inGroup);
    AddFilledRect(inGroup, SRECT{14000, 15000, 0, 1000}, kRed);
    inGroup->SetObjectBits(CPicShape::kDrawingObject);
    // A second layer, its two keyframes each with a drawing object.
    CPicLayer* other = s.d.AddLayer({1, 1});
    CPicShape* early = AddDrawingBox(other->FindFrame(0), SRECT{0, 500, 2000, 2500});
    CPicShape* late = AddDrawingBox(other->FindFrame(1), SRECT{0, 500, 3000, 3500});
    CPicShape* added = nullptr;
    // A symbol's page, a drawing object selected on it.
    CDocumentPage symbol{&s.d.doc};
    auto* symbolContent = new CPicPage;
    symbol.SetContent(symbolContent);
    symbol.SetSymbolNumber(1);
    auto* symbolLayer = new CPicLayer;
    symbolContent->AddChild(symbolLayer, CPicObj::kLast);
    symbolLayer->Create()->SetDuration(1);
    AddDrawingBox(symbolLayer->FindFrame(0), SRECT{0, 500, 0, 500})->Select(true, true);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"nothing selected", [] {}},
        {"raw shape parts", [&] { ShapeSelectAll(&s.frame->shape, 1); }},
        {"raw parts deselected", [&] { ShapeSelectAll(&s.frame->shape, 0); }},
        {"a floater", [&] { s.floater->Select(true, true); }},
        {"a text besides", [&] { s.text->Select(true, true); }},
        {"select none", [&] { s.view.SelectAll(false, false, true, nullptr, false); }},
        {"a drawing object", [&] { s.drawing->Select(true, true); }},
        {"two drawing objects", [&] { second->Select(true, true); }},
        {"the second one no drawing object", [&] { second->SetObjectBits(0); }},
        {"and again one", [&] { second->SetObjectBits(CPicShape::kDrawingObject); }},
        {"the first one locked", [&] { s.drawing->Lock(true, false); }},
        {"and unlocked", [&] { s.drawing->Lock(false, false); }},
        {"an envelope", [&] {
             s.view.SelectAll(false, false, true, nullptr, false);
             enveloped->Select(true, true);
         }},
        {"the envelope removed", [&] { enveloped->ClearEnvelope(2); }},
        {"and given again", [&] { enveloped->SetProxyEnvelopePoints(corners, false); }},
        {"deleted", [&] { s.view.DeleteSelection(false); }},
        {"undone", [&] { s.d.doc.Undo(); }},
        {"redone", [&] { s.d.doc.Redo(); }},
        {"undone again", [&] { s.d.doc.Undo(); }},
        {"select all", [&] { s.view.SelectAll(true, false, true, nullptr, false); }},
        {"the text edited", [&] { s.view.SetEditedText(s.text); }},
        {"the text left", [&] { s.view.SetEditedText(nullptr); }},
        {"select none again", [&] { s.view.SelectAll(false, false, true, nullptr, false); }},
        {"the text made static", [&] { s.text->SetEditTextFlags(CPicText::kEditable, false); }},
        {"and editable again", [&] { s.text->SetEditTextFlags(CPicText::kEditable, true); }},
        {"a floater made a plain shape", [&] { s.floater->SetFloater(false); }},
        {"and selected", [&] { s.floater->Select(true, false); }},
        {"a floater again", [&] { s.floater->SetFloater(true); }},
        {"an object added, selected", [&] {
             added = AddDrawingBox(s.frame, SRECT{17000, 18000, 0, 1000});
             added->Select(true, true);
         }},
        {"the floater deselected", [&] { s.floater->Select(false, true); }},
        {"the added object taken out", [&] { added->Orphan(); }},
        {"and put back", [&] { s.frame->AddChild(added, CPicObj::kFirst); }},
        {"and deleted", [&] { delete added; }},
        {"the group entered", [&] { s.view.EditGroup(group, true); }},
        {"an object in the group", [&] { inGroup->Select(true, true); }},
        {"the group left", [&] { s.view.ExitGroup(false, true); }},
        {"the group selected", [&] { group->Select(true, true); }},
        {"the symbol's page shown", [&] { s.view.SetPage(&symbol); }},
        {"back on the scene", [&] { s.view.SetPage(&s.d.scene); }},
        {"the symbol shown in place", [&] { s.view.ShowPageInPlace(&symbol); }},
        {"and the scene again", [&] { s.view.ShowPageInPlace(&s.d.scene); }},
        {"select none once more", [&] { s.view.SelectAll(false, false, true, nullptr, false); }},
        {"the other layer's first frame", [&] { early->Select(true, true); }},
        {"at the second frame", [&] { s.view.SetActiveFrame(1); }},
        {"its second frame too", [&] { late->Select(true, true); }},
        {"back at the first frame", [&] { s.view.SetActiveFrame(0); }},
        {"several frames edited", [&] { s.view.SetOnionMode(CSketchView::kEditMultiple); }},
        {"one frame edited", [&] { s.view.SetOnionMode(0); }},
        {"the first keyframe longer", [&] { other->FindFrame(0)->SetDuration(2); }},
        {"its second frame shown", [&] { s.view.SetActiveFrame(1); }},
        {"the keyframe a tween", [&] {
             other->FindFrame(0)->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kClassicTween));
         }},
        {"and still again", [&] { other->FindFrame(0)->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kStatic)); }},
        {"and short again", [&] {
             other->FindFrame(0)->SetDuration(1);
             s.view.SetActiveFrame(0);
         }},
        {"the other layer locked as an edit", [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] { other->SetLocked(true, true); });
         }},
        {"the lock undone", [&] { s.d.doc.Undo(); }},
        {"the text's flags set", [&] { s.text->SetFlags(0); }},
        {"and set back", [&] { s.text->SetFlags(CPicText::kEditable); }},
        {"a selection bit restored", [&] { second->RestoreStateBits(CPicObj::kSelected, CPicObj::kSelected); }},
        {"and cleared", [&] { second->RestoreStateBits(CPicObj::kSelected, 0); }},
        {"the other layer locked", [&] { other->SetLocked(true, false); }},
        {"and hidden", [&] { other->SetHidden(true, false); }},
        {"shown and unlocked", [&] {
             other->SetHidden(false, false);
             other->SetLocked(false, false);
         }},
        {"the other layer taken out", [&] { other->Orphan(); }},
        {"and put back", [&] { s.d.content->AddChild(other, CPicObj::kLast); }},
        {"deselected on the other layer", [&] {
             early->Select(false, true);
             late->Select(false, true);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ExpectAPassAnswersAsAWalk(s.view);
    }
    symbol.FreeContents();
}

// Zooming, scrolling and drawing the view change nothing the selection
// queries read: a pass after them answers from the walk kept before, without
// walking again. (Shown by a change the queries cannot see: a selection bit
// written past every setter.)
TEST(SketchViewSelection, APassAfterZoomScrollAndDrawingWalksNothing)
{
    SelectionScene s;
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&s.d.scene);
    s.drawing->Select(true, true);
    view.UpdateBuffer();
    SelectionAnswers kept;
    {
        orrin::uisupport::EnablementPass pass;
        kept = AskSelection(view);
    }
    ASSERT_EQ(kept.count, 1);
    const std::uint64_t clock = changeclock::Now();
    view.ZoomIn();
    view.UpdateBuffer();
    view.SEV_ScrollToPosition(SPOINT{40, 30});
    view.UpdateBuffer();
    view.ZoomOut();
    view.ZoomOut();
    const SRECT all{0, view.Width(), 0, view.Height()};
    view.InvalidateBufferRect(&all);
    view.UpdateBuffer();
    EXPECT_EQ(changeclock::Now(), clock);
    // Past the setters: the bit alone, the clock not told.
    s.drawing->RestoreStateBits(CPicObj::kSelected, 0);
    changeclock::gChangeClockTicks.store(clock);
    {
        orrin::uisupport::EnablementPass pass;
        EXPECT_EQ(SelectionDifferences(AskSelection(view), kept), "");
    }
    // Outside a pass the queries walk and see it.
    EXPECT_EQ(view.CountSelectedObjects(), 0);
}
TEST(SketchViewSelection, APassAnswersAsAWalkForAMotionPath)
{
    MotionPathStage s;
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    ExpectAPassAnswersAsAWalk(s.view);
    path->Select(true, false);
    ExpectAPassAnswersAsAWalk(s.view);
    s.view.SetActiveFrame(25);
    ExpectAPassAnswersAsAWalk(s.view);
    s.view.SetActiveFrame(10);
    path->Select(false, false);
    ExpectAPassAnswersAsAWalk(s.view);
    // The tweened object itself: Group and Break Apart refuse it.
    s.clip->Select(true, false);
    ExpectAPassAnswersAsAWalk(s.view);
    EXPECT_FALSE(s.view.UpdateGroup());
    EXPECT_FALSE(s.view.OnUpdateObjectBreakApart());
}

namespace {

// What the Bezier tools and the zoom ask besides: asked in a pass (twice,
// the second time in a nested pass) and outside any, they answer the same,
// and asking ticks no change; the bounds a zoom centres on are the
// selection's bounds measured now.
void ExpectCurveAnswersAsAWalk(CSketchView& view)
{
    const std::uint64_t clock = changeclock::Now();
    bool curves[2] = {}, floater[2] = {};
    {
        orrin::uisupport::EnablementPass pass;
        curves[0] = view.HasBezierSelection();
        floater[0] = view.DoesFloaterExist();
        orrin::uisupport::EnablementPass inner;
        curves[1] = view.HasBezierSelection();
        floater[1] = view.DoesFloaterExist();
    }
    EXPECT_EQ(curves[1], curves[0]) << "a second round of the pass";
    EXPECT_EQ(floater[1], floater[0]) << "a second round of the pass";
    EXPECT_EQ(curves[0], view.HasBezierSelection()) << "curves";
    EXPECT_EQ(floater[0], view.DoesFloaterExist()) << "floater";
    SRECT kept, measured;
    view.ZoomSelectionBounds(&kept);
    view.SelectionBounds(&measured, false);
    EXPECT_EQ(kept.xmin, measured.xmin);
    EXPECT_EQ(kept.xmax, measured.xmax);
    EXPECT_EQ(kept.ymin, measured.ymin);
    EXPECT_EQ(kept.ymax, measured.ymax);
    EXPECT_EQ(changeclock::Now(), clock);
}

} // namespace

// Under the subselection tool, after every kind of change of the cubic curves
// of a frame's drawing and of a drawing-object group on it (lists made,
// filled, copied and freed, curves selected, added, copied over and deleted,
// an edit undone and redone) and of the floaters, a pass answers whether a
// curve is selected and whether a floater exists as a walk does, and a zoom
// centres on the selection as it is.
TEST(SketchViewSelection, CurveAndFloaterAnswersAndZoomBoundsFollowEachChange)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    SelectionScene s;
    s.layer->SetCurrent();
    // A drawing-object group of one floater, its curves kept on the group.
    CPicShape* part = nullptr;
    CPicShape* group = AddFloaterDrawingGroup(s.frame, SRECT{8000, 9000, 0, 1000}, &part);
    ASSERT_TRUE(group->GetMultiPicObj());
    CBezierCurveList other;
    other.InsertBezierCurveAt(Curve({0, 3000}, {900, 3000}, true), -1);
    CBezierCurveList* list = nullptr;
    CBezierCurveList* groupList = nullptr;
    tools->SetTool(tools->BezierSelect(), 0, 0, 0);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"no curve lists", [] {}},
        {"the frame's curves made from its edges", [&] {
             list = EnsurePenCurveList(&s.frame->shape);
             list->CreateCubicCurvesFromScene(&s.frame->shape);
             ASSERT_GT(list->GetNumCurves(), 0);
         }},
        {"a curve selected", [&] { list->GetCurveSegment(0)->SelectCurve(1); }},
        {"and again", [&] { list->GetCurveSegment(0)->SelectCurve(1); }},
        {"deselected", [&] { list->GetCurveSegment(0)->SelectCurve(0); }},
        {"all selected", [&] { list->SelectAllCurveSegments(1); }},
        {"a selection vector applied", [&] {
             std::vector<unsigned> none;
             list->GetSelectedCurvesAndBCPS(none);
             std::fill(none.begin() + 1, none.end(), 0u);
             list->SetSelectedCurvesAndBCPS(none);
         }},
        {"selected by a rectangle", [&] {
             const SRECT r{-100, 1100, -100, 1100};
             list->SelectCurvesAndBCPSinRect(&r, 1, nullptr, 0);
         }},
        {"all deselected", [&] { list->SelectAllCurveSegments(0); }},
        {"a selected curve added", [&] { list->InsertBezierCurveAt(Curve({0, 2000}, {900, 2000}, true), 0); }},
        {"and deleted", [&] { list->DeleteBezierCurveAt(0); }},
        {"a list with a selection copied in", [&] { list->Copy(&other); }},
        {"an unselected curve copied over it", [&] {
             CBezierCurveDef plain;
             plain.Copy(other.GetCurveSegment(0));
             plain.SelectCurve(0);
             list->GetCurveSegment(0)->Copy(&plain);
         }},
        {"a list with a selection appended", [&] { list->AppendBezierCurveList(&other); }},
        {"every curve deleted", [&] { list->DeleteAllBezierCurves(); }},
        {"selected again", [&] { list->AppendBezierCurveList(&other); }},
        {"a deselection undone", [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                 s.frame->SaveUndo();
                 list->SelectAllCurveSegments(0);
             });
             s.d.doc.Undo();
             list = s.frame->shape.bezierList;
         }},
        {"and redone", [&] {
             s.d.doc.Redo();
             list = s.frame->shape.bezierList;
         }},
        {"all selected once more", [&] { list->SelectAllCurveSegments(1); }},
        {"the drawing and its curves freed", [&] {
             ShapeFree(&s.frame->shape);
             ShapeInit(&s.frame->shape, nullptr);
             s.frame->ConnectShape();
             list = nullptr;
             AddFilledRect(s.frame, SRECT{0, 1000, 0, 1000}, kRed);
         }},
        {"the group's curves made", [&] {
             groupList = EnsurePenCurveList(&group->shape);
             groupList->AppendBezierCurveList(&other);
         }},
        {"the group no drawing object", [&] { group->SetObjectBits(0); }},
        {"and one again", [&] { group->SetObjectBits(CPicShape::kDrawingObject); }},
        {"its part no floater", [&] { part->SetFloater(false); }},
        {"and one again", [&] { part->SetFloater(true); }},
        {"the group's curves deselected", [&] { groupList->SelectAllCurveSegments(0); }},
        {"select all", [&] { s.view.SelectAll(true, false, true, nullptr, false); }},
        {"the group moved", [&] {
             MATRIX m;
             MatrixIdentity(&m);
             m.tx = 400;
             group->Transform(&m);
         }},
        {"select none", [&] { s.view.SelectAll(false, false, true, nullptr, false); }},
        {"the floater merged", [&] { s.view.MergeSelection(true, false); }},
        {"the pen tool", [&] { tools->SetTool(tools->Pen(), 0, 0, 0); }},
        {"a curve selected under it", [&] { groupList->SelectAllCurveSegments(1); }},
        {"the text edited", [&] { s.view.SetEditedText(s.text); }},
        {"and left", [&] { s.view.SetEditedText(nullptr); }},
        {"the arrow tool", [&] { tools->SetTool(tools->Gesture(), 0, 0, 0); }},
        {"the group's drawing freed", [&] {
             tools->SetTool(tools->BezierSelect(), 0, 0, 0);
             ShapeFree(&group->shape);
             ShapeInit(&group->shape, nullptr);
             group->ConnectShape();
             groupList = nullptr;
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ExpectCurveAnswersAsAWalk(s.view);
    }
    tools->SetTool(tools->Gesture(), 0, 0, 0);
}

namespace {

// Clear Marked takes the scratch mark off every object of the editable
// frames.
TEST(SketchViewSelection, ClearMarkedUnmarksTheEditableFramesObjects)
{
    SelectionScene s;
    for (CPicObj* object : {static_cast<CPicObj*>(s.floater), static_cast<CPicObj*>(s.drawing),
                            static_cast<CPicObj*>(s.text)})
        object->SetMarked(true);
    s.view.ClearMarked();
    EXPECT_FALSE(s.floater->IsMarked());
    EXPECT_FALSE(s.drawing->IsMarked());
    EXPECT_FALSE(s.text->IsMarked());
}

// Filters go on a selected object that can carry them; asked for objects
// that carry some, only one with a filter list answers.
TEST(SketchViewSelection, EffectsApplyToSelectedObjectsThatCanCarryFilters)
{
    SelectionScene s;
    CString name(u"Clip");
    CDocumentPage* clip = s.view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
    ASSERT_NE(clip, nullptr);
    auto* instance = new CPicSymbol(false);
    instance->Attach(clip);
    instance->SetBehavior(2);
    s.frame->AddChild(instance);
    s.drawing->Select(true, false);
    EXPECT_FALSE(s.view.CanApplyEffectToSelection(false)) << "a drawing takes no filters";
    instance->Select(true, false);
    ASSERT_NE(instance->GetGraphicEffect(), nullptr);
    EXPECT_EQ(s.view.CanApplyEffectToSelection(false),
              instance->GetGraphicEffect()->Supports(GraphicEffectInstance::kSupportsFilters));
    EXPECT_EQ(s.view.CanApplyEffectToSelection(true), instance->GetGraphicEffect()->GetFilters() != nullptr);
}

// The text values of the Properties panel are applied live while dragged
// only for fewer than 1000 characters of selected text.
TEST(SketchViewSelection, LiveTextDragsNeedFewerThanAThousandCharacters)
{
    SelectionScene s;
    s.text->Select(true, false);
    EXPECT_TRUE(s.view.CanDoHotTextLiveDragForTextPI());
    const std::u16string words(static_cast<size_t>(999 - s.text->GetLength()), u'a');
    s.text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), s.text->glyphs[0].styleIndex);
    ASSERT_EQ(s.text->GetLength(), 999);
    EXPECT_TRUE(s.view.CanDoHotTextLiveDragForTextPI());
    const std::u16string one = u"b";
    s.text->InsertValidWideChars(one.c_str(), 1, s.text->glyphs[0].styleIndex);
    EXPECT_FALSE(s.view.CanDoHotTextLiveDragForTextPI());
}

} // namespace
