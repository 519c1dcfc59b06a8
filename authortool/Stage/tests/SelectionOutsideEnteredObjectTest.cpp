// The view's Deselect All after a selection that takes in the page's own
// drawing, then a drawing object entered, as a double click enters it:
// nothing of the page's drawing is left selected, and the stage draws the
// view as the renderer draws it (which shows no selection outside the
// object entered), at 100 and 200 %.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace selection_outside_entered {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;

// A drawing object outlined by a 300-twip blue line, a square of 2,600
// twips, in the first frame of the view's top layer.
CPicShape* AddDrawingObject(OnStageView& view)
{
    CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
    if (!key)
        return nullptr;
    auto* shape = new CPicShape(false);
    key->AddChild(shape, CPicObj::kLast);
    shape->matrix = MATRIX{fixed1, 0, 0, fixed1, 1000, 1000};
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 300;
    l.fill.style = SHAPE_FILL::fillSolid;
    l.fill.color.all = 0xFF2060C0u;
    const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
    for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                              mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
        EXPECT_EQ(mergetest::MergeCurve(&shape->shape, side, line, 0, 0), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

// The frames the view edits whose drawings answer that they have a
// selection.
int FramesWithSelectedParts(OnStageView& view)
{
    int count = 0;
    CViewParentIter iter(&view, CViewParentIter::kVisibleLayers | CViewParentIter::kAllSpanFrames);
    while (CPicShape* frame = iter.NextFrame())
        count += ShapeHasSelection(&frame->shape) ? 1 : 0;
    return count;
}

// Every stroke and fill of the page's drawings selected, as clicks on each
// of them (shift held) leave them.
void SelectThePagesDrawings(OnStageView& view)
{
    CViewParentIter iter(&view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        ShapeSelectAll(&frame->shape, 1);
        frame->Invalidate(CPicObj::kInvalidateSelf);
    }
}

TEST(SelectionOutsideEnteredObject, DeselectAllLeavesNoPartOfThePagesDrawingHatchedUnderAnEnteredObject)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        void (*select)(OnStageView&);
    } selections[] = {
        {"Select All", [](OnStageView& view) { view.SelectAll(true, false, false, nullptr, false); }},
        {"the page's drawings' strokes and fills", SelectThePagesDrawings},
    };
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.what);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            ExampleOnView<OnStageView> inView("Shapes");
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            view.Zoom(zoom, nullptr);
            CPicShape* object = AddDrawingObject(view);
            ASSERT_TRUE(object);
            selection.select(view);
            ASSERT_GT(FramesWithSelectedParts(view), 0);
            CBitBuffer staged;
            EXPECT_LE(DrawBothWays(view, staged), 0.001) << "selected";
            // A double click on the drawing object: everything deselected,
            // the object selected and entered.
            view.DeselectAll();
            EXPECT_EQ(FramesWithSelectedParts(view), 0);
            object->Select(true, true);
            view.EditGroup(object, true);
            ASSERT_TRUE(view.InGroup());
            const double outliers = DrawBothWays(view, staged);
            std::printf("%s, %d %%: %.4f %% outliers with the object entered\n", selection.what, zoom * 100 / 3277,
                        outliers * 100);
            EXPECT_LE(outliers, 0.001);
            view.ExitGroup(true, true);
            EXPECT_LE(DrawBothWays(view, staged), 0.001) << "left";
        }
    }
}

} // namespace selection_outside_entered
