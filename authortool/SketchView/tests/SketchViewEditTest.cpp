// The editing context of the stage view: where new content goes, a group
// edited in place (its drawing over the dimmed page, the frame walk, leaving
// it), and the gradient or bitmap fill edited with the fill handles.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/QTree.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// Layers from the top: "top" with a keyframe of 5 frames, "tween" with a
// classic tween over frames 0-4, "hidden"; each case chooses the current
// layer.
struct DestPage {
    StageDocument d;
    CPicLayer* hidden = d.AddLayer({5}, u"hidden");
    CPicLayer* tween = d.AddLayer({5}, u"tween");
    CPicLayer* top = d.AddLayer({5}, u"top");
    DestPage()
    {
        hidden->SetHidden(true, false);
        tween->FindFrame(0)->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kClassicTween);
    }
};

TEST(SketchViewEdit, DestinationOfNewContent)
{
    struct Case {
        const char* name;
        int layer;   // 0 top, 1 tween, 2 hidden
        int frame;
        bool anyLayer;
        bool playing;
        int expectLayer;   // -1: none
        int reason;
    } cases[] = {
        {"plain keyframe", 0, 2, false, false, 0, 0},
        {"tween start", 1, 0, false, false, 1, 0},
        {"interpolated frame", 1, 2, false, false, -1, 2},
        {"interpolated, any layer", 1, 2, true, false, 0, 0},
        {"hidden layer does not fall back", 2, 2, true, false, -1, 1},
        {"playing", 0, 2, false, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestPage p;
        CPicLayer* layers[] = {p.top, p.tween, p.hidden};
        layers[c.layer]->SetCurrent();
        TestSketchView view;
        view.SetPage(&p.d.scene);
        view.SetActiveFrame(c.frame);
        view.SetPlaying(c.playing);
        CPicObj* dest = view.DestParent(c.anyLayer, false);
        if (c.expectLayer < 0) {
            EXPECT_EQ(dest, nullptr);
        } else {
            EXPECT_EQ(dest, layers[c.expectLayer]->FindFrame(c.frame));
        }
        EXPECT_EQ(view.GetDestReason(), c.reason);
        EXPECT_EQ(view.ActiveLayer(), c.playing ? nullptr : layers[c.layer]);
        EXPECT_EQ(view.DestShape(c.anyLayer, false), dest ? &dest->GetCPicShapePtr()->shape : nullptr);
    }
}

// A keyframe holding a shape group (its own square, moved 1000 twips right)
// beside a red square.
struct GroupPage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* group = new CPicShape(false);
    CPicShape* member = new CPicShape(false);
    GroupPage()
    {
        layer->SetCurrent();
        AddFilledRect(frame, SRECT{0, 500, 0, 500}, kRed);
        frame->AddChild(group);
        group->AddChild(member);
        AddFilledRect(group, SRECT{0, 200, 0, 200}, 0xFF0000FFu);
        group->matrix = MATRIX{fixed1, 0, 0, fixed1, 1000, 0};
    }
};

TEST(SketchViewEdit, AGroupEditedInPlaceIsDrawnOverTheDimmedPage)
{
    GroupPage p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    p.layer->SetLocked(true, false);
    view.EditGroup(p.group, true);
    ASSERT_TRUE(view.InGroup());
    // Entering baked the group's matrix into its edges as one step.
    EXPECT_EQ(p.group->matrix.tx, 0);
    TransactionDescriptor step;
    ASSERT_TRUE(p.d.doc.GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 38);
    // The group is the destination and the one frame of the walk, even on
    // a locked layer.
    EXPECT_EQ(view.DestParent(false, false), p.group);
    CViewParentIter walk(&view, 0);
    EXPECT_EQ(walk.NextFrame(), p.group);
    EXPECT_EQ(walk.NextFrame(), nullptr);

    p.layer->SetLocked(false, false);
    RecordingDraw draw;
    view.DrawPageObj(&draw);
    // The page at half strength with the group left out, then the group at
    // full colour as the selectable frame.
    ASSERT_GE(draw.shapes.size(), 2u);
    const auto& page = draw.shapes.front();
    EXPECT_EQ(page.shape, &p.frame->shape);
    EXPECT_EQ(page.cx.ra, 128);
    EXPECT_EQ(page.editable, nullptr);
    int groupDrawn = 0;
    for (const auto& s : draw.shapes) {
        if (s.shape != &p.group->shape)
            continue;
        ++groupDrawn;
        EXPECT_EQ(s.cx.flags, 0);
        EXPECT_EQ(s.editable, p.group);
    }
    EXPECT_EQ(groupDrawn, 1);
    // With edges hidden the group shows no selection.
    view.SetHideEdges(true);
    RecordingDraw hidden;
    view.DrawPageObj(&hidden);
    for (const auto& s : hidden.shapes)
        EXPECT_EQ(s.editable, nullptr);
}

TEST(SketchViewEdit, LeavingGroups)
{
    // A nested group: leaving the inner one with its levels makes the outer
    // one the edit group; leaving to the non-group level ends group editing.
    {
        GroupPage p;
        TestSketchView view;
        view.SetPage(&p.d.scene);
        auto* inner = new CPicShape(false);
        p.group->AddChild(inner);
        inner->AddChild(new CPicShape(false));
        view.EditGroup(inner, true);
        view.ExitGroup(true, false);
        EXPECT_EQ(view.GetEditGroup(), p.group);
        view.ExitGroup(true, true);
        EXPECT_FALSE(view.InGroup());
        EXPECT_EQ(view.DestParent(false, false), p.frame);
    }
    // A group that became empty is removed on leaving it, as a step of its own.
    {
        GroupPage p;
        TestSketchView view;
        view.SetPage(&p.d.scene);
        auto* empty = new CPicShape(false);
        p.frame->AddChild(empty);
        empty->AddChild(new CPicShape(false));
        view.EditGroup(empty, true);
        empty->GetFirstChild()->Clear();
        ASSERT_EQ(empty->GetFirstChild(), nullptr);
        const int before = [&] {
            int n = 0;
            for (CPicObj* c = p.frame->GetFirstChild(); c; c = c->GetNext())
                ++n;
            return n;
        }();
        view.ExitGroup(true, true);
        int after = 0;
        for (CPicObj* c = p.frame->GetFirstChild(); c; c = c->GetNext())
            ++after;
        EXPECT_EQ(after, before - 1);
        TransactionDescriptor step;
        ASSERT_TRUE(p.d.doc.GetNextUndoDescriptor(step));
        EXPECT_EQ(step.GetEditType(), 1);
        EXPECT_FALSE(view.InGroup());
    }
    // The edited group going away ends group editing.
    {
        GroupPage p;
        TestSketchView view;
        view.SetPage(&p.d.scene);
        view.EditGroup(p.group, true);
        view.ObjectCleared(p.group);
        EXPECT_FALSE(view.InGroup());
    }
}

// A keyframe with a square filled with a linear gradient and stroked with a
// radial gradient line.
struct FillPage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    uint16_t gradient = 0;
    uint16_t solid = 0;
    FillPage()
    {
        AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillLinearGradient;
        fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 500, 0};
        gradient = ShapeFindFill(&frame->shape, &fill);
        SHAPE_FILL red{};
        red.color.all = kRed;
        solid = ShapeFindFill(&frame->shape, &red);
        ShapeChangeFill(&frame->shape, solid, gradient);
    }
};

TEST(SketchViewEdit, EditingAGradientFill)
{
    FillPage p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    // The selection tool edits fills only with its option on.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The selection tool, whichever an earlier case of this process left.
    tools->SetTool(tools->Gesture(), 0, 0, 0);
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Gesture()));
    tools->normalEditFill = false;
    view.EditFill(p.frame, p.gradient, nullptr, nullptr);
    EXPECT_EQ(view.GetMode(), 0);
    EXPECT_EQ(view.GetEditFillShape(), nullptr);
    tools->normalEditFill = true;
    const SPOINT click{700, 100};
    view.EditFill(p.frame, p.gradient, &click, nullptr);
    EXPECT_EQ(view.GetMode(), 11);
    EXPECT_EQ(view.GetEditFillShape(), p.frame);
    EXPECT_EQ(view.GetEditFillIndex(), p.gradient);
    EXPECT_EQ(view.GetEditLineIndex(), 0);
    // The click in the fill's own space.
    EXPECT_EQ(view.GetEditFillPoint().x, 200);
    // Fill handle modes keep the edit; others end it.
    view.SetMode(11);
    EXPECT_EQ(view.GetEditFillShape(), p.frame);
    view.SetMode(3);
    EXPECT_EQ(view.GetEditFillShape(), p.frame);
    view.SetMode(0);
    EXPECT_EQ(view.GetEditFillShape(), nullptr);
    EXPECT_EQ(view.GetEditFillIndex(), 0);

    // A solid fill is not edited with handles: back to mode 0.
    view.EditFill(p.frame, p.gradient, nullptr, nullptr);
    view.EditFill(p.frame, p.solid, nullptr, nullptr);
    EXPECT_EQ(view.GetMode(), 0);
    EXPECT_EQ(view.GetEditFillShape(), nullptr);

    // A changed gradient takes a new index and stays the edited fill.
    view.EditFill(p.frame, p.gradient, nullptr, nullptr);
    SHAPE_FILL fill;
    view.GetEditFill(&p.frame->shape, &fill);
    EXPECT_EQ(fill.style, SHAPE_FILL::fillLinearGradient);
    fill.style = SHAPE_FILL::fillRadialGradient;
    view.ChangeEditFill(&p.frame->shape, &fill);
    EXPECT_NE(view.GetEditFillIndex(), p.gradient);
    EXPECT_EQ(view.GetMode(), 11);
    SHAPE_FILL now;
    view.GetEditFill(&p.frame->shape, &now);
    EXPECT_EQ(now.style, SHAPE_FILL::fillRadialGradient);
    SHAPE_CONTOUR* inside = nullptr;
    {
        SPOINT centre{500 << shapeUnitShift, 500 << shapeUnitShift};
        inside = ShapeFindContour(&p.frame->shape, &centre);
    }
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->fill & styleIndexMask, view.GetEditFillIndex());

    // The shape going away ends the edit.
    view.ObjectCleared(p.frame);
    EXPECT_EQ(view.GetEditFillShape(), nullptr);
    EXPECT_EQ(view.GetMode(), 0);
    tools->normalEditFill = false;
}

TEST(SketchViewEdit, EditingAStrokesGradient)
{
    FillPage p;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.fill.style = SHAPE_FILL::fillRadialGradient;
    const uint16_t lineIndex = ShapeFindLine(&p.frame->shape, &line);
    SHAPE_EDGE* first = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &p.frame->shape.qtree, 0, nullptr);
    int edges = 0;
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        edge->line = lineIndex;
        first = first ? first : edge;
        ++edges;
    }
    ASSERT_NE(first, nullptr);
    TestSketchView view;
    view.SetPage(&p.d.scene);
    CKestoToolManager::GetInstance()->normalEditFill = true;
    view.EditFill(p.frame, p.solid, nullptr, first);
    EXPECT_EQ(view.GetMode(), 11);
    EXPECT_EQ(view.GetEditLineIndex(), lineIndex);
    SHAPE_FILL fill;
    view.GetEditFill(&p.frame->shape, &fill);
    EXPECT_EQ(fill.style, SHAPE_FILL::fillRadialGradient);
    fill.style = SHAPE_FILL::fillBitmap;
    view.ChangeEditFill(&p.frame->shape, &fill);
    // Every edge of the stroke moved to the new line style, selected.
    const uint16_t moved = view.GetEditLineIndex();
    EXPECT_NE(moved, lineIndex);
    QTreeIterInit(&iter, &p.frame->shape.qtree, 0, nullptr);
    int changed = 0;
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        EXPECT_EQ(edge->line, moved | styleSelectBit);
        changed += (edge->flags & SHAPE_EDGE::edgeChanged) ? 1 : 0;
    }
    EXPECT_EQ(changed, edges);
    SHAPE_LINE now;
    ShapeGetLine(&p.frame->shape, moved, &now);
    EXPECT_EQ(now.thickness, 40);
    EXPECT_EQ(now.fill.style, SHAPE_FILL::fillBitmap);
    CKestoToolManager::GetInstance()->normalEditFill = false;
}

} // namespace
