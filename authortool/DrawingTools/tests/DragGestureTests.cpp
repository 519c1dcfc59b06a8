// The shared parts of drag gestures: redraws around dragged areas and
// handles, and the new keyframe of a drag on a tweened frame.
#include <gtest/gtest.h>

#include <vector>

#include "SketchView/SketchViewMessages.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/DragGesture.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchView/SketchView.h"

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

TEST(DragGesture, ADragOnAnInBetweenFrameMakesAKeyframeThere)
{
    ToolFixture f;
    auto* object = new CPicShape(false);
    SRECT r{1000, 1400, 1000, 1400};
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(&object->shape, &path, 0, 0, 0));
    f.layer->FindFrame(0)->AddChild(object);
    CSketchViewTarget target;
    target.obj = object;
    target.point = SPOINT{1200, 1200};
    target.frameNum = 4;
    struct TracksHeard : orrin::messaging::Listener<const kestopro::messaging::UpdateTracksMessage&> {
        void ListenToMessage(const kestopro::messaging::UpdateTracksMessage& m) override
        {
            views.push_back(m.view);
            ranges.emplace_back(m.first, m.last);
        }
        std::vector<CSketchView*> views;
        std::vector<std::pair<int, int>> ranges;
    } heard;
    kestopro::messaging::GetUpdateTracksMessageBroadcaster().AddListener(heard);
    const bool found = CreateNewKeyFrameForTweenedObjectDrag(f.view.get(), target, 0);
    kestopro::messaging::GetUpdateTracksMessageBroadcaster().RemoveListener(heard);
    // The view's timeline is told to show the new keyframe: last, the
    // tracks from the old span's first frame to the new keyframe's end.
    ASSERT_FALSE(heard.views.empty());
    for (CSketchView* told : heard.views)
        EXPECT_EQ(told, f.view.get());
    CPicFrame* key = f.layer->FindFrame(4);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->FrameNum(), 4);
    EXPECT_EQ(heard.ranges.back(), std::make_pair(0, 4 + key->GetDuration()));
    EXPECT_EQ(f.layer->FindFrame(0)->GetDuration(), 4);
    // The answer is whether a key object was found, and it is selected.
    EXPECT_EQ(found, target.obj != nullptr);
    if (target.obj) {
        EXPECT_TRUE(target.obj->IsSelected());
    }
    // Outside any frame, or without a view: nothing.
    CPicShape loose(false);
    CSketchViewTarget outside;
    outside.obj = &loose;
    EXPECT_FALSE(CreateNewKeyFrameForTweenedObjectDrag(f.view.get(), outside, 0));
    EXPECT_FALSE(CreateNewKeyFrameForTweenedObjectDrag(nullptr, outside, 0));
}

} // namespace

namespace {

// The line drag takes Alt as the rectangle and oval drags do: the press
// point becomes the line's middle; Shift first puts the line on a multiple
// of 45 degrees.
TEST(DragGesture, TheLineDrawnFromTheCentreIsMirroredThroughThePressPoint)
{
    struct Case {
        signed char fromCentre, constrain;
        SRECT expected;   // xmin, xmax, ymin, ymax
    };
    const Case kCases[] = {
        {0, 0, {0, 2000, 0, 1000}},
        {1, 0, {-2000, 2000, -1000, 1000}},
        {0, 1, {0, 2000, 0, 2000}},
        {1, 1, {-2000, 2000, -2000, 2000}},
    };
    for (const Case& c : kCases) {
        ToolFixture f(true);
        f.layer->SetCurrent();
        PENCIL* pencil = f.Manager()->Pencil();
        SRGB black{};
        black.rgb.alpha = 255;
        pencil->SetColor(black, 0);
        pencil->strokeIsNone = false;
        pencil->strokeStyle.thickness = 20;
        DragGestureLineTool gesture(pencil, f.view.get(), SPOINT{0, 0});
        gesture.DragUpdate(SPOINT{2000, 1000}, SPOINT{0, 0}, SPOINT{0, 0}, c.fromCentre, c.constrain, 0);
        CPicBounds bounds;
        bounds.SetEmpty();
        CPicObj* frame = f.view->DestParent(false, false);
        ASSERT_TRUE(frame);
        frame->GetBounds(&bounds, false, true);
        SRECT expected = c.expected;
        RectInset(-10, &expected);
        EXPECT_TRUE(RectEqual(&bounds.m_rect, &expected))
            << int(c.fromCentre) << int(c.constrain) << ": " << bounds.m_rect.xmin << " " << bounds.m_rect.xmax << " "
            << bounds.m_rect.ymin << " " << bounds.m_rect.ymax;
    }
}

} // namespace
