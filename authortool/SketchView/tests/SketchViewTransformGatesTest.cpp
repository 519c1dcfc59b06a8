// The gates of the transform and shape commands, the view's Undo with the
// free transform tool, and the selection drawn into a clipboard bitmap.
#include <gtest/gtest.h>

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchViewFixture.h"
#include "playerengine/BitBuffer.h"

namespace {

using namespace sketchviewtest;

// One layer: a raw square at 0..1000, two drawing objects, an oval, a
// drawing-object group, a plain group and a symbol instance.
struct GatesScene {
    // Members are built in this order and destroyed in reverse, so the view goes first and the
    // document it shows goes last. The layer and frame initialisers also need the document to
    // exist before them.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* drawingA = new CPicShape(false);
    CPicShape* drawingB = new CPicShape(false);
    CPicOval* oval = new CPicOval;
    CPicShape* drawingGroup = new CPicShape(false);
    CPicShape* group = new CPicShape(false);
    CPicSymbol* instance = new CPicSymbol(false);
    TestSketchView view;
    GatesScene()
    {
        // SRECT takes xmin, xmax, ymin, ymax. This square belongs to the frame's own drawing, so
        // it is selected through ShapeSelectAll and not through an object's Select.
        AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
        for (CPicShape* drawing : {drawingA, drawingB}) {
            frame->AddChild(drawing);
            AddFilledRect(drawing, SRECT{4000, 5000, 0, 1000}, kRed);
            drawing->SetObjectBits(CPicShape::kDrawingObject);
        }
        frame->AddChild(oval);
        oval->rect = SRECT{6000, 7000, 0, 1000};
        oval->fill = SHAPE_FILL{};
        oval->fill.color.all = kRed;
        oval->SetObjectBits(CPicShape::kOvalObject);  // as an oval object drawn or read has
        oval->UpdatePrimitiveShape();
        for (CPicShape* holder : {drawingGroup, group}) {
            frame->AddChild(holder);
            auto* part = new CPicShape(false);
            holder->AddChild(part);
            AddFilledRect(part, SRECT{8000, 9000, 0, 1000}, kRed);
            // Both holders get the same red part. The floater flag here and the drawing-object bit
            // below are all that sets drawingGroup apart from group, and the gates expect
            // different answers for the two.
            part->SetFloater(holder == drawingGroup);
        }
        drawingGroup->SetObjectBits(CPicShape::kDrawingObject);
        frame->AddChild(instance);
        // The cast gives the braced list one element type, which the loop needs to deduce it. The
        // changed rectangles are thrown away.
        for (CPicShape* shape : {static_cast<CPicShape*>(frame), drawingA, drawingB}) {
            SRECT changed;
            ShapeCalcUpdate(&shape->shape, &changed);
        }
        view.SetPage(&d.scene);
    }
    ~GatesScene()
    {
        // Distort and envelope choose the free transform tool; the tests
        // after this one start from the selection tool again.
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        // The tool manager is one shared instance that outlives the scene, so its tool has to be
        // put back by hand. The destructor body runs before the members go, so the view is still
        // there for SetMode.
        tools->SetTool(tools->Gesture(), 0, 0, 0);
        view.SetMode(0);
    }
    void Select(std::initializer_list<CPicObj*> objects, bool rawParts)
    {
        // Every object is deselected first, so a call leaves exactly the selection it names,
        // whatever the call before it had chosen. The raw drawing is set either way: 0 clears it,
        // 1 selects all of it.
        for (CPicObj* o : {static_cast<CPicObj*>(drawingA), static_cast<CPicObj*>(drawingB),
                           static_cast<CPicObj*>(oval), static_cast<CPicObj*>(drawingGroup),
                           static_cast<CPicObj*>(group), static_cast<CPicObj*>(instance)})
            o->Select(false, true);
        ShapeSelectAll(&frame->shape, rawParts ? 1 : 0);
        for (CPicObj* o : objects)
            o->Select(true, true);
    }
};

TEST(SketchViewTransformGates, DistortEnvelopeAndShapeGates)
{
    GatesScene s;
    // Drawing objects of every kind count as shape art, so the shape
    // commands take them; with objects too, a plain drawing object needs
    // company. Distort refuses plain drawing objects (ovals included) and
    // envelope also a drawing object without shape parts and two objects.
    const struct {
        const char* name;
        std::vector<CPicObj*> objects;
        bool rawParts;
        bool distort, envelope, modify, modifyObjects;
    } cases[] = {
        {"raw shape parts", {}, true, true, true, true, true},
        {"raw parts and a drawing object", {s.drawingA}, true, false, false, true, true},
        {"raw parts and two drawing objects", {s.drawingA, s.drawingB}, true, false, false, true, true},
        {"an oval object", {s.oval}, false, false, false, true, false},
        {"a drawing object", {s.drawingA}, false, false, false, true, false},
        {"two drawing objects", {s.drawingA, s.drawingB}, false, false, false, true, true},
        {"a drawing-object group", {s.drawingGroup}, false, true, false, true, true},
        {"raw parts and a drawing-object group", {s.drawingGroup}, true, true, false, true, true},
        {"a plain group", {s.group}, false, false, false, false, false},
        {"a symbol instance", {s.instance}, false, false, false, false, false},
        {"a symbol instance and a drawing object", {s.instance, s.drawingA}, false, false, false, true, true},
        {"nothing", {}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears objects and raw parts left by the case before. The wanted ones are then selected
        // by hand, because a case keeps them in a vector and Select takes an initializer list.
        s.Select({}, false);
        for (CPicObj* o : c.objects)
            o->Select(true, true);
        ShapeSelectAll(&s.frame->shape, c.rawParts ? 1 : 0);
        // Starts as true so that the false expected below shows the call wrote to it, even where
        // the gate refuses.
        bool checked = true;
        EXPECT_EQ(s.view.CanDistortSelection(&checked), c.distort);
        EXPECT_FALSE(checked);
        EXPECT_EQ(s.view.CanEnvelopeSelection(nullptr), c.envelope);
        EXPECT_EQ(s.view.CanModifyShapeSelection(false, false), c.modify);
        // The first argument asks for objects too. A single drawing object passes the line above
        // and fails this one, while two of them pass both.
        EXPECT_EQ(s.view.CanModifyShapeSelection(true, false), c.modifyObjects);
    }
    // The modes check their items.
    s.Select({}, true);
    // Mode 7 is the one OnFreeXform puts the view in, as the Undo test below checks.
    s.view.SetMode(7);
    s.view.OnDistort();
    // Starts as false this time, so the true below has to come from the call.
    bool checked = false;
    EXPECT_TRUE(s.view.CanDistortSelection(&checked));
    EXPECT_TRUE(checked);
    // Runs with the item already checked. Choosing it again must not drop the view out of mode 7.
    s.view.OnDistort();
    EXPECT_EQ(s.view.GetMode(), 7);
}

TEST(SketchViewTransformGates, RotateStaysOnWhileAGradientFillIsTransformed)
{
    StageDocument d;
    CPicFrame* frame = d.AddLayer({1})->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    // The drawing holds only the red fill so far, so this call also gives the gradient its index.
    // Red is then looked up by an equal value, and ShapeChangeFill moves the square from the one
    // index to the other.
    const uint16_t index = ShapeFindFill(&frame->shape, &gradient);
    SHAPE_FILL red{};
    red.color.all = kRed;
    ShapeChangeFill(&frame->shape, ShapeFindFill(&frame->shape, &red), index);
    TestSketchView view;
    view.SetPage(&d.scene);
    bool checked = true;
    // Nothing is selected and no fill is being edited yet, so the rotate gate, kind 1, is shut.
    // This is the baseline for the same call after EditFill.
    EXPECT_FALSE(view.CanApplyTransformToSelection(&checked, 1));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->normalEditFill = true;
    view.EditFill(frame, index, nullptr, nullptr);
    // An assertion that ends the test, since the gate below can only open while a fill is being
    // edited.
    ASSERT_NE(view.GetEditFillShape(), nullptr);
    EXPECT_TRUE(view.CanApplyTransformToSelection(&checked, 1));
    EXPECT_FALSE(checked);
    // The default kind stays refused, so the edited gradient opens rotate alone of the two gates
    // asked here.
    EXPECT_FALSE(view.CanApplyTransformToSelection());
    view.SetMode(0);
}

TEST(SketchViewTransformGates, UndoKeepsTheFreeTransformToolChosen)
{
    GatesScene s;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ::SetActiveSketchView(&s.view);
    s.view.OnFreeXform();
    ASSERT_TRUE(tools->TheFreeXformToolIsActive(true));
    EXPECT_EQ(s.view.GetMode(), 7);
    // Selecting is itself a step in the history, and it is the one HandleEditUndo takes back
    // below.
    s.view.SelectAll(true, false, false, nullptr, false);
    // Without this check the deselection expected after the undo could hold for an object that was
    // never selected.
    ASSERT_TRUE(s.drawingA->IsSelected());
    s.view.HandleEditUndo();
    EXPECT_FALSE(s.drawingA->IsSelected());
    EXPECT_TRUE(tools->TheFreeXformToolIsActive(true));
    // Puts the selection tool back while this view is still the active one, so the active view is
    // cleared last.
    tools->SetTool(tools->Gesture(), false, false, GetToolIndex(0));
    ::SetActiveSketchView(nullptr);
}

TEST(SketchViewTransformGates, RenderToBitsSizes)
{
    StageDocument d;
    CPicFrame* frame = d.AddLayer({1})->FindFrame(0);
    TestSketchView view;
    view.SetPage(&d.scene);
    // At 20 twips to a pixel, 100 by 40 twips is 5 by 2 pixels, and a one-pixel margin on each
    // side makes 7 by 4. The wide case would be about 20,000 pixels, so it is scaled down to 3999,
    // and its 200 to 1 shape leaves a height of 20.
    const struct {
        const char* name;
        SRECT rect;  // null width: nothing selected
        int32_t width, height;
    } cases[] = {
        {"nothing selected", SRECT{0, 0, 0, 0}, 72, 72},
        {"100 by 40 twips", SRECT{0, 100, 0, 40}, 7, 4},
        {"400,000 twips wide", SRECT{0, 400000, 0, 2000}, 3999, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape* object = nullptr;
        if (c.rect.xmax > 0) {
            object = new CPicShape(false);
            frame->AddChild(object);
            AddFilledRect(object, c.rect, kRed);
            object->SetObjectBits(CPicShape::kDrawingObject);
            object->Select(true, true);
        }
        CBitBuffer bits;
        RenderToBits(&bits, &view, &d.doc);
        EXPECT_EQ(bits.width(), c.width);
        EXPECT_EQ(bits.height(), c.height);
        EXPECT_LE(std::max(bits.width(), bits.height()), 3999);
        // The next case needs an empty selection and frame. The object is deselected and taken out
        // of the frame before it is deleted, so that the frame keeps no pointer to it.
        if (object) {
            object->Select(false, true);
            object->Orphan();
            delete object;
        }
    }
}

TEST(SketchViewTransformGates, RenderToBitsDrawsTheSelectionOverATransparentBackground)
{
    StageDocument d;
    CPicFrame* frame = d.AddLayer({1})->FindFrame(0);
    auto* square = new CPicShape(false);
    frame->AddChild(square);
    AddFilledRect(square, SRECT{2000, 3000, 2000, 3000}, kRed);
    square->SetObjectBits(CPicShape::kDrawingObject);
    square->Select(true, true);
    TestSketchView view;
    view.SetPage(&d.scene);
    CBitBuffer bits;
    RenderToBits(&bits, &view, &d.doc);
    // 1000 twips are 50 pixels, and the margin adds one on each side. The size is asserted because
    // the pixel reads below rely on it.
    ASSERT_EQ(bits.width(), 52);
    ASSERT_EQ(bits.height(), 52);
    EXPECT_EQ(bits.Pixel(26, 26), kRed);
    // The 20-twip margin: the background colour at alpha 0 (the square's
    // edge may touch the last pixel by a rounding hair).
    EXPECT_EQ(bits.Pixel(0, 0), kWhite & 0x00FFFFFFu);
    EXPECT_EQ(bits.Pixel(51, 0), kWhite & 0x00FFFFFFu);
    EXPECT_LT(bits.Pixel(51, 51) >> 24, 0x10u);
}

} // namespace
