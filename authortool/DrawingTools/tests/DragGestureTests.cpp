// The shared parts of drag gestures: redraws around dragged areas and
// handles, and the new keyframe of a drag on a tweened frame.
#include <gtest/gtest.h>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "ObjectStore/PicShape.h"

namespace {

using namespace tooltest;

class LineGesture : public DragGesture
{
public:
    using DragGesture::DragGesture;
    void DragUpdate(SPOINT, SPOINT, SPOINT, signed char, signed char, signed char) override {}
    void DragFinished(SPOINT, SPOINT, signed char, signed char, signed char) override {}
    void DragAborted(SPOINT, SPOINT, signed char, signed char, signed char) override {}
    bool DragSetCursor(SPOINT, signed char, signed char, signed char) override { return false; }
};

TEST(DragGesture, InvalidatesDeviceRectanglesAroundTheDrag)
{
    ToolFixture f;
    LineGesture gesture(f.view.get(), f.Manager()->Pencil());
    f.view->ValidateBufferRect();
    SPOINT a{1000, 1000}, b{1400, 1200};
    gesture.InvalidateDragArea(a, b, 3);
    MATRIX m;
    f.view->DocToDevice(&m, false, false);
    SPOINT da, db;
    MatrixTransformPoint(&m, &a, &da);
    MatrixTransformPoint(&m, &b, &db);
    const SRECT invalid = f.view->GetInvalidRect();
    EXPECT_EQ(invalid.xmin, da.x - 3);
    EXPECT_EQ(invalid.ymin, da.y - 3);
    EXPECT_EQ(invalid.xmax, db.x + 3);
    EXPECT_EQ(invalid.ymax, db.y + 3);
    f.view->ValidateBufferRect();
    gesture.InvalidateDragHandle(a);
    EXPECT_EQ(f.view->GetInvalidRect().xmin, da.x - 5);
    EXPECT_EQ(f.view->GetInvalidRect().xmax, da.x + 5);
    // Without a view nothing happens.
    LineGesture none(nullptr, nullptr);
    none.InvalidateDragHandle(a);
    none.DragUpdateUndoPrev();
}

TEST(DragGesture, NoNewKeyframeSelectsNothingAndAnswersFalse)
{
    ToolFixture f;
    auto* object = new CPicShape(false);
    f.layer->FindFrame(0)->AddChild(object);
    CSketchViewTarget target;
    target.object = object;
    target.frameNumber = 50;   // beyond the layer's frames: no keyframe results
    EXPECT_FALSE(CreateNewKeyFrameForTweenedObjectDrag(f.view.get(), target, 0));
    EXPECT_EQ(target.object, nullptr);
    EXPECT_FALSE(object->IsSelected());
    // An object outside any frame.
    CPicShape loose(false);
    CSketchViewTarget outside;
    outside.object = &loose;
    EXPECT_FALSE(CreateNewKeyFrameForTweenedObjectDrag(f.view.get(), outside, 0));
    EXPECT_FALSE(CreateNewKeyFrameForTweenedObjectDrag(nullptr, outside, 0));
}

} // namespace
