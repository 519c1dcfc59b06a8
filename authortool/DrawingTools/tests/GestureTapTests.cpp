// A tap of the selection arrow: it selects what lies under it in place of
// the selection, and a tap on nothing deselects.
#include <gtest/gtest.h>

#include "AppFramework/SketchDocHistory.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"

namespace {

using namespace tooltest;

TEST(GestureTap, SelectsWhatLiesUnderItAndDeselectsOnNothing)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    CPicShape* drawing = AddDrawingBox(frame, SRECT{2000, 3000, 0, 1000});
    GESTURE* arrow = f.Manager()->Gesture();
    f.view->SetMode(7);

    // The raw square's fill; a plain fill brings the view back to mode 0.
    arrow->Tap(f.view.get(), SPOINT{500, 500}, 0, 0, 0);
    EXPECT_TRUE(ShapeHasSelection(&frame->shape));
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_EQ(f.view->GetMode(), 0);
    f.view->SetMode(7);
    EXPECT_FALSE(RectIsEmpty(&f.view->GetHandleRect()));
    // The drawing object replaces it.
    arrow->Tap(f.view.get(), SPOINT{2500, 500}, 0, 0, 0);
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_FALSE(ShapeHasSelection(&frame->shape));
    EXPECT_EQ(f.view->GetHandleRect().xmin, 2000);
    // Nothing under the arrow: nothing stays selected.
    arrow->Tap(f.view.get(), SPOINT{8000, 6000}, 0, 0, 0);
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_EQ(f.view->CountSelectedObjects(), 0);
    // A second empty tap records no step.
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    const size_t steps = undo.size();
    arrow->Tap(f.view.get(), SPOINT{8000, 6000}, 0, 0, 0);
    HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.size(), steps);
}

TEST(GestureTap, ADoubleTapEntersAGroupAndADoubleTapOnNothingLeavesIt)
{
    ToolFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    auto* group = new CPicShape(false);
    frame->AddChild(group);
    auto* inner = new CPicShape(false);
    group->AddChild(inner);
    AddFilledRect(inner, SRECT{1000, 2000, 1000, 2000}, kRed);
    GESTURE* arrow = f.Manager()->Gesture();
    arrow->DoubleTap(f.view.get(), SPOINT{1500, 1500}, 0, 0, 0);
    EXPECT_TRUE(f.view->InGroup());
    EXPECT_EQ(f.view->GetEditGroup(), group);
    EXPECT_EQ(f.view->GetInPlaceStack().size(), 1u);
    // Inside the group its own parts are what the arrow finds.
    CSketchViewTarget t;
    t.point = SPOINT{1500, 1500};
    ASSERT_TRUE(f.view->FindTarget(&t));
    EXPECT_EQ(t.obj, inner);
    arrow->DoubleTap(f.view.get(), SPOINT{8000, 6000}, 0, 0, 0);
    EXPECT_FALSE(f.view->InGroup());
    EXPECT_TRUE(f.view->GetInPlaceStack().empty());
}

// A tap on nothing records "Select None" when something was selected or
// the Bezier curve handles show, and no step otherwise; what the selection
// box last listed of an earlier selection counts for nothing.
TEST(GestureTap, ATapOnNothingRecordsSelectNoneOnlyWhenThereWasSomethingToDeselect)
{
    const struct {
        const char* what;
        bool selected;
        bool curveHandles;
        bool shift;
        bool step;
    } cases[] = {
        {"an object selected", true, false, false, true},
        {"the curve handles shown", false, true, false, true},
        {"nothing selected, the box listed the last selection", false, false, false, false},
        {"an object selected, with shift", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolFixture f;
        CPicFrame* frame = f.layer->FindFrame(0);
        CPicShape* drawing = AddDrawingBox(frame, SRECT{2000, 3000, 0, 1000});
        CPicShape* other = AddDrawingBox(frame, SRECT{4000, 5000, 0, 1000});
        GESTURE* arrow = f.Manager()->Gesture();
        f.view->SetMode(7);
        // Two objects: the selection box lists them.
        arrow->Tap(f.view.get(), SPOINT{2500, 500}, 0, 0, 0);
        arrow->Tap(f.view.get(), SPOINT{4500, 500}, 0, 1, 0);
        ASSERT_TRUE(drawing->IsSelected() && other->IsSelected());
        ASSERT_GT(f.view->SelProxyCount(), 0) << "the box lists the selection";
        if (!c.selected) {
            drawing->Select(false, false);
            other->Select(false, false);
            ASSERT_EQ(f.view->CountSelectedObjects(), 0);
        }
        if (c.curveHandles) {
            // The handles of the subselection tool, with no box listed.
            f.view->ClearSelProxy();
            f.view->SetDisplayBezierCurveHandles(true);
        }
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
        const size_t before = undo.size();
        arrow->Tap(f.view.get(), SPOINT{8000, 6000}, 0, c.shift ? 1 : 0, 0);
        HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
        EXPECT_EQ(undo.size(), before + (c.step ? 1 : 0));
        if (c.step && undo.size() == before + 1)
            EXPECT_EQ(undo.back().GetEditType(), 11);
    }
}

} // namespace
