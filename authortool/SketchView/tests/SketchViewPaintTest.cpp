// Fill and stroke of the selection: which objects take a change, the one
// step of a colour drag and its name, the stroke steps' names, and the
// selection after a change of tool.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// Both are packed alpha first, then red, green and blue, at full alpha, so a test can compare them
// directly with `color.all`.
constexpr uint32_t kPaintBlue = 0xFF0000FFu;
constexpr uint32_t kPaintGreen = 0xFF00FF00u;

// Answers from a plain flag, so a test can switch the view between active and inactive without
// touching the global active view. It starts as true because
// `ChangesReachOnlyTheActiveViewAndNotDuringANoneSwap` shows that an inactive view leaves the
// selection alone.
class PaintActiveView : public TestSketchView
{
public:
    bool IsActiveView() override { return active; }
    bool active = true;
};

// Walks the object and its descendants depth first and brings each drawing's shape up to date. An
// object without a shape of its own is skipped, but its children are still visited, so drawings
// nested in groups are reached.
void PaintSettle(CPicObj* object)
{
    if (CPicShape* shape = object->GetCPicShapePtr()) {
        // The changed area is required by the call but not used here.
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
    }
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        PaintSettle(child);
}

// A one-layer document with a view on it, built anew for each test or table row. Member order
// matters: `layer` needs `d`, `frame` needs `layer`, and `view` comes last so that it is destroyed
// before the document it shows.
struct PaintScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    PaintActiveView view;
    PaintScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        // 3277 is 100 %, where 20 twips make one pixel.
        view.Zoom(3277, nullptr);
        // The colour manager is shared by all tests, so the live flag is cleared both here and in
        // the destructor. A test that stops early at an ASSERT during a drag then leaves nothing
        // behind for the next one.
        theColorManager.m_liveColorChange = (false);
    }
    ~PaintScene() { theColorManager.m_liveColorChange = (false); }
    std::string UndoText() { return sketchviewtest::UndoText(view); }
    // Counts the current undo step and those older than it, 0 when there is none. Tests compare it
    // with a count taken after their setup, so whatever steps the setup made don't matter.
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    // Ends the edit the setup made of the drawings, as a step's end does.
    void Settle() { PaintSettle(frame); }
    // Null when there is no current step, so check it before reading the descriptor.
    const TransactionDescriptor* Newest() { return d.doc.GetCurrentUndo() ? &d.doc.GetCurrentUndo()->m_descriptor : nullptr; }
};

// Clears the whole structure first, so the gradient fields are zero rather than garbage. The
// gradient test relies on this when it starts from a solid fill and sets only some of those
// fields.
SHAPE_FILL PaintSolid(uint32_t argb)
{
    SHAPE_FILL fill;
    std::memset(&fill, 0, sizeof fill);
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    return fill;
}

// The fill colour at a point of the object's own drawing; 0 without fill.
uint32_t PaintFillAt(CPicShape* object, SPOINT twips)
{
    // Shapes store finer units than twips, so the point is shifted up before the lookup. It is
    // taken in the object's own space; the object's matrix is not applied.
    SPOINT p{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
    SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &p);
    // The mask leaves the index of the fill style, and index 0 means no fill. A point outside
    // every contour and a face without fill both give 0, which no opaque colour can equal.
    if (!contour || !(contour->fill & styleIndexMask))
        return 0;
    SHAPE_FILL fill;
    ShapeGetFill(&object->shape, contour->fill & styleIndexMask, &fill);
    return fill.color.all;
}

// A stroked square outline of `width` twips, every stroke selected.
void PaintAddStroke(CPicShape* object, SRECT r, int16_t width)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = width;
    line.fill = PaintSolid(0xFF000000u);
    // The path refers to its line by index, so the line style has to be in the shape before the
    // path is added.
    const uint16_t index = ShapeFindLine(&object->shape, &line);
    PATH path;
    PathMakeRect(&path, &r);
    // ASSERT returns from this helper only: a failed add marks the test as failed, but the caller
    // runs on.
    ASSERT_EQ(0, ShapeAddPath(&object->shape, &path, index, 0, 0));
}

// Reads the width from the selected strokes, so 0 means that no selected stroke was found.
int16_t PaintFirstStrokeWidth(CPicShape* object)
{
    SHAPE_LINE line;
    if (!GetShapeSelectedStroke(&object->shape, &line, true))
        return 0;
    return line.thickness;
}

// Traces one drag: green and blue arrive as previews, then green as the final colour. All three
// share one undo step, which is renamed when the final colour lands.
TEST(SketchViewPaint, AColourDragIsOneStepNamedAfterTheFinalFill)
{
    PaintScene s;
    auto* box = new CPicShape;
    s.frame->AddChild(box);
    AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    box->Select(true, true);
    s.Settle();
    const int before = s.Steps();

    // While this flag is set, each new colour goes into the same open preview step: two changes
    // raise the count by one.
    theColorManager.m_liveColorChange = (true);
    s.view.ApplyNewFillColor(PaintSolid(kPaintGreen), false);
    s.view.ApplyNewFillColor(PaintSolid(kPaintBlue), false);
    EXPECT_EQ(before + 1, s.Steps());
    EXPECT_EQ("on Undo Color Preview", s.UndoText());
    EXPECT_EQ(kPaintBlue, PaintFillAt(box, {500, 500}));

    // The first change after the flag is cleared closes the drag. The count stays at `before + 1`
    // and only the name and the colour change.
    theColorManager.m_liveColorChange = (false);
    s.view.ApplyNewFillColor(PaintSolid(kPaintGreen), false);
    EXPECT_EQ(before + 1, s.Steps());
    EXPECT_EQ("on Undo Fill Color", s.UndoText());
    EXPECT_EQ(kPaintGreen, PaintFillAt(box, {500, 500}));

    // Undo goes straight back to the red from before the drag, not to one of the preview colours,
    // and redo brings the final green.
    s.view.HandleEditUndo();
    EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));
    s.view.HandleEditRedo();
    EXPECT_EQ(kPaintGreen, PaintFillAt(box, {500, 500}));

    // A later change is a step of its own.
    s.view.ApplyNewFillColor(PaintSolid(kPaintBlue), false);
    // The drag's step is closed, so this blue adds a second one, and undoing it stops at the
    // drag's final green.
    EXPECT_EQ(before + 2, s.Steps());
    s.view.HandleEditUndo();
    EXPECT_EQ(kPaintGreen, PaintFillAt(box, {500, 500}));
}

// With nothing selected a change of colour or stroke only sets what is
// drawn next: no step, and the document stays unmodified.
TEST(SketchViewPaint, WithNothingSelectedAChangeLeavesTheDocumentUnmodified)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    // One row for each way of changing fill or stroke. The rows that need a line capture it by
    // value and hand in the same 40 twip line, which differs from the box's 20 twip stroke.
    const std::pair<const char*, std::function<void(PaintActiveView&)>> changes[] = {
        {"fill", [](PaintActiveView& v) { v.ApplyNewFillColor(PaintSolid(kPaintGreen), false); }},
        {"no fill", [](PaintActiveView& v) { v.ApplyNewFillColor(PaintSolid(kPaintGreen), true); }},
        {"stroke colour", [](PaintActiveView& v) { v.ApplyNewStrokeColor(CColorDef(PaintSolid(kPaintBlue)), false); }},
        {"no stroke", [](PaintActiveView& v) { v.ApplyNewStrokeColor(CColorDef(PaintSolid(kPaintBlue)), true); }},
        {"stroke size", [line](PaintActiveView& v) { v.ApplyNewStrokeSize(line, false, true, false); }},
        {"stroke pattern", [line](PaintActiveView& v) { v.ApplyNewStrokePattern(line, false); }},
        {"stroke parameter", [line](PaintActiveView& v) { v.ApplyNewStrokeParameters(line, 1, false); }},
    };
    // Each row gets a fresh scene, so neither the steps nor the modified flag of one row can
    // affect the next.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        PaintScene s;
        auto* box = new CPicShape;
        s.frame->AddChild(box);
        AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
        PaintAddStroke(box, SRECT{0, 1000, 0, 1000}, 20);
        box->SetObjectBits(CPicShape::kDrawingObject);
        s.Settle();
        // Clears whatever the setup did to the flag, so that the check below sees the effect of
        // the change alone.
        s.d.doc.SetModifiedFlag(false);
        const int before = s.Steps();
        change(s.view);
        EXPECT_FALSE(s.d.doc.IsModified());
        EXPECT_EQ(before, s.Steps());
        EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));

        // Selected, the same change is a step and modifies the document.
        box->Select(true, true);
        // This second half shows that the first is a real test: the same call on the same box does
        // take effect once the box is selected.
        change(s.view);
        EXPECT_TRUE(s.d.doc.IsModified());
        EXPECT_EQ(before + 1, s.Steps());
    }
}

// Mixes a selected face, a floater, a group and two unselected controls in one frame, then makes a
// single fill change. The group is selected as a whole, and the change must reach both shapes
// inside it.
TEST(SketchViewPaint, EachKindOfSelectedObjectTakesTheFill)
{
    PaintScene s;
    // The frame's drawing: two squares, only the left one selected.
    AddFilledRect(s.frame, SRECT{0, 1000, 0, 1000}, kRed);
    AddFilledRect(s.frame, SRECT{3000, 4000, 0, 1000}, kRed);
    SPOINT left{500 << shapeUnitShift, 500 << shapeUnitShift};
    // Selects one face by a point inside it. The frame itself is not selected as an object, so
    // only this face may take the fill.
    ShapeContourSelect(ShapeFindContour(&s.frame->shape, &left), 1);
    // A floater, a group of two shapes, an unselected drawing object.
    auto* floater = new CPicShape;
    s.frame->AddChild(floater);
    AddFilledRect(floater, SRECT{0, 1000, 2000, 3000}, kRed);
    floater->SetFloater(true);
    floater->Select(true, true);
    auto* group = new CPicShape;
    s.frame->AddChild(group);
    auto* inner = new CPicShape;
    group->AddChild(inner);
    AddFilledRect(inner, SRECT{2000, 3000, 2000, 3000}, kRed);
    auto* inner2 = new CPicShape;
    group->AddChild(inner2);
    AddFilledRect(inner2, SRECT{4000, 5000, 2000, 3000}, kRed);
    group->Select(true, true);
    auto* idle = new CPicShape;
    s.frame->AddChild(idle);
    AddFilledRect(idle, SRECT{6000, 7000, 0, 1000}, kRed);
    idle->SetObjectBits(CPicShape::kDrawingObject);

    // Updates the shapes, including those inside the group, before the change under test edits
    // them.
    s.Settle();
    s.view.ApplyNewFillColor(PaintSolid(kPaintBlue), false);
    struct Case {
        const char* name;
        CPicShape* object;
        SPOINT at;
        uint32_t colour;
    };
    // Each point lies inside its object's square: the group's second shape spans 4000 to 5000 by
    // 2000 to 3000, so it is probed at 4500, 2500.
    const Case cases[] = {
        {"selected face of the frame", s.frame, {500, 500}, kPaintBlue},
        {"unselected face of the frame", s.frame, {3500, 500}, kRed},
        {"floater", floater, {500, 2500}, kPaintBlue},
        {"first shape of the group", inner, {2500, 2500}, kPaintBlue},
        {"second shape of the group", inner2, {4500, 2500}, kPaintBlue},
        {"unselected drawing object", idle, {6500, 500}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour, PaintFillAt(c.object, c.at));
    }
    EXPECT_EQ("on Undo Fill Color", s.UndoText());
    // One undo turns every case red again, which shows that the change to all the objects was a
    // single step.
    s.view.HandleEditUndo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kRed, PaintFillAt(c.object, c.at));
    }
}

// A primitive holds its fill twice, as an attribute and in the shape built from it. Both are read
// back, since an attribute left red would bring the old colour back at the next
// `UpdatePrimitiveShape`.
TEST(SketchViewPaint, APrimitiveKeepsItsOwnPaintInStep)
{
    PaintScene s;
    auto* rect = new CPicRect;
    rect->keyline = SRECT{0, 1000, 0, 1000};
    SHAPE_FILL red = PaintSolid(kRed);
    rect->SetPrimitiveFill(red);
    rect->UpdatePrimitiveShape();
    s.frame->AddChild(rect);
    rect->Select(true, true);
    s.view.ApplyNewFillColor(PaintSolid(kPaintBlue), false);
    SHAPE_FILL got;
    rect->GetPrimitiveFill(&got);
    EXPECT_EQ(kPaintBlue, got.color.all);
    EXPECT_EQ(kPaintBlue, PaintFillAt(rect, {500, 500}));
}

// The rectangle is given a fill but no line, so there is no stroke to recolour. The change must
// add one, with the new colour and the width the colour manager holds at that moment.
TEST(SketchViewPaint, AnUnstrokedPrimitiveRecolouredTakesTheCurrentStroke)
{
    PaintScene s;
    auto* rect = new CPicRect;
    rect->keyline = SRECT{0, 1000, 0, 1000};
    SHAPE_FILL red = PaintSolid(kRed);
    rect->SetPrimitiveFill(red);
    rect->UpdatePrimitiveShape();
    s.frame->AddChild(rect);
    rect->Select(true, true);
    // Copies the current stroke and changes only its width, so its other settings stay as they
    // were. 80 is chosen to differ from the 20 set again below.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(80); return width; }(), true, false, false);
    s.view.ApplyNewStrokeColor(CColorDef(PaintSolid(kPaintGreen)), false);
    // Sets the shared width to 20 for later tests. Since this runs before the checks, reading 80
    // below also shows that the rectangle kept its own copy of the width.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    rect->GetPrimitiveLine(&line);
    EXPECT_EQ(line.thickness, 80);
    EXPECT_EQ(line.fill.color.all, kPaintGreen);
    EXPECT_EQ(kRed, PaintFillAt(rect, {500, 500}));
}

// Two floaters lose their fill in one step. The first has nothing else to draw and is removed,
// while the second still has its outline and stays.
TEST(SketchViewPaint, NoFillDeletesAFloaterLeftEmpty)
{
    PaintScene s;
    auto* bare = new CPicShape;
    s.frame->AddChild(bare);
    AddFilledRect(bare, SRECT{0, 1000, 0, 1000}, kRed);
    bare->SetFloater(true);
    bare->Select(true, true);
    auto* outlined = new CPicShape;
    s.frame->AddChild(outlined);
    AddFilledRect(outlined, SRECT{2000, 3000, 0, 1000}, kRed);
    PaintAddStroke(outlined, SRECT{2000, 3000, 0, 1000}, 20);
    outlined->SetFloater(true);
    outlined->Select(true, true);
    s.Settle();
    const int before = s.Steps();

    // The flag asks for no fill, so the red passed along must not show up in the result.
    s.view.ApplyNewFillColor(PaintSolid(kRed), true);
    EXPECT_EQ(before + 1, s.Steps());
    // The outlined floater was added second; being first with nothing after it means the bare one
    // has left the frame.
    ASSERT_EQ(outlined, s.frame->GetFirstChild());
    EXPECT_EQ(nullptr, outlined->GetNext());
    EXPECT_EQ(0u, PaintFillAt(outlined, {2500, 500}));
    EXPECT_EQ(20, PaintFirstStrokeWidth(outlined));
    s.view.HandleEditUndo();
    // Compares pointers: undo puts the same object back in its old place, not a copy.
    EXPECT_EQ(bare, s.frame->GetFirstChild());
    EXPECT_EQ(kRed, PaintFillAt(outlined, {2500, 500}));
}

TEST(SketchViewPaint, StrokeStepsAndTheirNames)
{
    struct Case {
        const char* name;
        int16_t width;     // of the line handed in
        const char* undo;  // the step's name
        const char* script;  // part of its replay script ("" none)
        int16_t after;     // the stroke's width afterwards
    };
    // Widths are in twips, 20 to the pixel, so the 60 of the size row appears as 3 in the script.
    // In the row with 40, the line's width is ignored and the stroke keeps its 20. A width of 0
    // removes the stroke.
    const Case cases[] = {
        {"size", 60, "Stroke Size", "setStrokeSize(3", 60},
        // The hairline pattern (width 1) brings its width along.
        {"pattern at one twip", 1, "Stroke Style", "hairline", 1},
        {"pattern", 40, "Stroke Style", "solid", 20},
        {"remove", 0, "Edit Stroke", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintScene s;
        auto* box = new CPicShape;
        s.frame->AddChild(box);
        AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
        PaintAddStroke(box, SRECT{0, 1000, 0, 1000}, 20);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = c.width;
        const std::string which = c.name;
        // The row's name picks the call: both pattern rows end up in the last branch, and removal
        // goes through the stroke style with a line of width 0.
        if (which == "size")
            s.view.ApplyNewStrokeSize(line, false, true, false);
        else if (which == "remove")
            s.view.ApplyNewStrokeStyle(line, false);
        else
            s.view.ApplyNewStrokePattern(line, false);
        EXPECT_EQ(std::string("on Undo ") + c.undo, s.UndoText());
        ASSERT_NE(nullptr, s.Newest());
        EXPECT_NE(std::string::npos, s.Newest()->GetJavascript().ToUtf8().find(c.script))
            << s.Newest()->GetJavascript().ToUtf8();
        EXPECT_EQ(c.after, PaintFirstStrokeWidth(box));
        EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));
    }
}

// The box has both a fill and a 40 twip stroke, so the test can tell that only the stroke's colour
// changes, not its width or the fill.
TEST(SketchViewPaint, StrokeColourRecoloursTheStrokesOnly)
{
    PaintScene s;
    auto* box = new CPicShape;
    s.frame->AddChild(box);
    AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
    PaintAddStroke(box, SRECT{0, 1000, 0, 1000}, 40);
    box->SetFloater(true);
    box->Select(true, true);
    s.view.ApplyNewStrokeColor(CColorDef(PaintSolid(kPaintGreen)), false);
    EXPECT_EQ("on Undo Stroke Color", s.UndoText());
    SHAPE_LINE line;
    ASSERT_TRUE(GetShapeSelectedStroke(&box->shape, &line, true));
    EXPECT_EQ(kPaintGreen, line.fill.color.all);
    EXPECT_EQ(40, line.thickness);
    EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));
}

TEST(SketchViewPaint, AGradientSpansEachObjectAndABareDrawingTakesTheCurrentStroke)
{
    PaintScene s;
    // A stroked floater and an unstroked drawing object, both selected.
    auto* floater = new CPicShape;
    s.frame->AddChild(floater);
    AddFilledRect(floater, SRECT{0, 1000, 0, 1000}, kRed);
    PaintAddStroke(floater, SRECT{0, 1000, 0, 1000}, 40);
    floater->SetFloater(true);
    floater->Select(true, true);
    auto* drawing = new CPicShape;
    s.frame->AddChild(drawing);
    AddFilledRect(drawing, SRECT{2000, 6000, 0, 2000}, kRed);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    drawing->Select(true, true);
    s.Settle();

    // Starting from a solid fill leaves the first stop's position at 0; the last is set to 255, so
    // the two colours span the whole range.
    SHAPE_FILL gradient = PaintSolid(kPaintBlue);
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = kPaintBlue;
    gradient.colorArray[1].all = kPaintGreen;
    gradient.posArray[1] = 255;
    // The identity is only a starting value: each object gets a matrix of its own, checked below.
    MatrixIdentity(&gradient.matrix);
    s.view.ApplyNewFillColor(gradient, false);
    EXPECT_EQ("on Undo Fill Gradient", s.UndoText());
    // Each expected matrix scales by twice the object's size and moves to its centre. The drawing
    // runs from 2000 to 6000 by 0 to 2000, so it is 4000 by 2000 around 4000, 1000, which gives
    // scales of 8000 and 4000.
    struct Case {
        const char* name;
        CPicShape* object;
        SPOINT inside;
        MATRIX placed;
    } cases[] = {
        {"floater", floater, {500, 500}, {2000, 0, 0, 2000, 500, 500}},
        {"drawing object", drawing, {4000, 1000}, {8000, 0, 0, 4000, 4000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPOINT p{c.inside.x << shapeUnitShift, c.inside.y << shapeUnitShift};
        SHAPE_CONTOUR* face = ShapeFindContour(&c.object->shape, &p);
        ASSERT_TRUE(face && (face->fill & styleIndexMask));
        SHAPE_FILL fill;
        ShapeGetFill(&c.object->shape, face->fill & styleIndexMask, &fill);
        EXPECT_EQ(fill.style, SHAPE_FILL::fillLinearGradient);
        EXPECT_TRUE(MatrixEqual(&fill.matrix, &c.placed)) << fill.matrix.a << " " << fill.matrix.tx;
    }

    // 60 differs from the floater's 40, so the checks below can tell a width taken from the colour
    // manager from one the object already had.
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(60); return width; }(), true, false, false);
    s.view.ApplyNewStrokeColor(CColorDef(PaintSolid(kPaintGreen)), false);
    SHAPE_LINE line;
    ASSERT_TRUE(GetShapeSelectedStroke(&drawing->shape, &line, true)) << "the bare drawing got a stroke";
    EXPECT_EQ(line.thickness, 60);
    EXPECT_EQ(line.fill.color.all, kPaintGreen);
    ASSERT_TRUE(GetShapeSelectedStroke(&floater->shape, &line, true));
    EXPECT_EQ(line.thickness, 40) << "a stroked object keeps its width";
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
}

TEST(SketchViewPaint, ChangesReachOnlyTheActiveViewAndNotDuringANoneSwap)
{
    PaintScene s;
    auto* box = new CPicShape;
    s.frame->AddChild(box);
    AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
    box->SetFloater(true);
    box->Select(true, true);
    s.view.active = false;
    s.view.ApplyNewFillColor(PaintSolid(kPaintBlue), false);
    EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));

    s.view.active = true;
    CColorManager& colours = theColorManager;
    // With the stroke at none and the fill at green, the swap moves none to the fill. Had the view
    // applied that to the selected box, its red face would be gone.
    colours.SetNoneStroke(true);
    colours.SetFillColor(false, TarvelColorDef({0, 1, 0, 1}, true), false);
    // The view hears the swap's messages as the stage node passes them on.
    struct SwapHearer : orrin::messaging::Listener<const FillChangedMessage&>,
                        orrin::messaging::Listener<const StrokeColorChangedMessage&> {
        CSketchView* view;
        int heard = 0;
        explicit SwapHearer(CSketchView* v) : view(v)
        {
            // Both bases have a `ListenTo`, so each call must name the base it means.
            orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
            orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(
                theColorManager.m_strokeColorChangedBroadcaster);
        }
        void ListenToMessage(const FillChangedMessage&) override
        {
            ++heard;
            view->HandleFillChanged(false);
        }
        void ListenToMessage(const StrokeColorChangedMessage&) override
        {
            ++heard;
            view->HandleStrokeChanged(false);
        }
    };
    {
        // The hearer lives only in this block, so the later colour changes are tested through the
        // direct calls to `HandleFillChanged`.
        SwapHearer hearer(&s.view);
        // The swap is a step of the active view's page.
        SetActiveSketchView(&s.view);
        colours.SwapStrokeAndFill();
        // Cleared so that the global active view does not outlive `s.view`, which goes with the
        // scene.
        SetActiveSketchView(nullptr);
        // Both messages arrived while the box stayed red, so the view itself ignored them; without
        // this count the colour check would also pass if nothing had been sent.
        EXPECT_EQ(2, hearer.heard);
    }
    EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));
    EXPECT_FALSE(colours.m_swapping);

    // With this flag off, the colour manager's fill changes but the selection does not. The same
    // call with the flag on then paints the box blue.
    colours.m_applyToSelection = (false);
    colours.SetFillColor(false, TarvelColorDef({0, 0, 1, 1}, true), false);
    s.view.HandleFillChanged(false);
    EXPECT_EQ(kRed, PaintFillAt(box, {500, 500}));
    colours.m_applyToSelection = (true);
    s.view.HandleFillChanged(false);
    EXPECT_EQ(kPaintBlue, PaintFillAt(box, {500, 500}));
    SetActiveSketchView(&s.view);
    colours.BlackWhiteStrokeFill();
    SetActiveSketchView(nullptr);
}

// A text and a drawing object are both selected before the tool changes. The box is deselected in
// either case, so the text tool spares texts only, not the whole selection.
TEST(SketchViewPaint, TheTextToolKeepsTextsSelected)
{
    struct Case {
        const char* name;
        bool textTool;
        bool textStays;
    };
    const Case cases[] = {{"text tool", true, true}, {"other tool", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintScene s;
        auto* text = new CPicText;
        s.frame->AddChild(text);
        text->SetText(CString(u"Hi"));
        text->Select(true, true);
        auto* box = new CPicShape;
        s.frame->AddChild(box);
        AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        CTextTool textTool;
        TOOL plain;
        // The message carries a pointer to the tool, so both tools are locals that last until the
        // end of the row. It is handed to the view directly, with no tool change in the
        // application.
        s.view.ListenToMessage(ActiveToolChangedMessage{c.textTool ? &textTool : &plain, true});
        EXPECT_EQ(c.textStays, text->IsSelected());
        EXPECT_FALSE(box->IsSelected());
    }
}

} // namespace
