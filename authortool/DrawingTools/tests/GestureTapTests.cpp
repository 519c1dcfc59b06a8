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

} // namespace
