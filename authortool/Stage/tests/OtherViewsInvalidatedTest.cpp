// Two views of one page on the live stage, the user working in one of them:
// what the player repaints after a change made there invalidates the other
// view whole, unless the view worked in plays its timeline; and the views'
// drawing in turn comes to rest, neither invalidating the other again. What
// the player reports while the other view draws is of that view's pixels;
// a view handing its bitmap to the player and taking it back leaves the
// other views alone unless something changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicPage.h"
#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PixelBoxTestSupport.h"
#include "DrawingTools/SelectionGestures.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace otherviewsinvalidated {

// A view that says whether it is the one the user works in, and keeps the
// invalidations the player gives it while `recording` (none: the whole).
template <int32_t width = 640, int32_t height = 480>
class ViewOf : public livestagetest::SizedView<width, height>
{
public:
    bool IsActiveView() override { return active; }
    void SPV_InvalidateRect(const StageDeviceRect* rect, bool erase) override
    {
        if (recording)
            received.push_back(rect ? *rect : StageDeviceRect{0, 0, width, height});
        livestagetest::SizedView<width, height>::SPV_InvalidateRect(rect, erase);
    }
    bool active = true;
    bool recording = false;
    std::vector<StageDeviceRect> received;
};
using View = ViewOf<>;

template <class Working, class Other>
void WorkIn(Working& working, Other& other)
{
    other.active = false;
    other.ActivateView(false);
    working.active = true;
    working.ActivateView(true);
}

bool Invalid(CSketchView& view)
{
    const SRECT r = view.GetInvalidRect();
    return !RectIsEmpty(&r);
}

bool WhollyInvalid(View& view)
{
    const SRECT r = view.GetInvalidRect();
    return !RectIsEmpty(&r) && r.xmin <= 0 && r.ymin <= 0 && r.xmax >= View::kWidth && r.ymax >= View::kHeight;
}

// Each view with an invalid area draws it, as the window system asks them
// in turn, until neither has any; answers the number of drawings (-1 when
// they do not come to rest).
int DrawUntilAtRest(CSketchView& first, CSketchView& second)
{
    int drawings = 0;
    for (int turn = 0; turn < 20; ++turn) {
        CSketchView& view = turn % 2 == 0 ? first : second;
        if (Invalid(view)) {
            EXPECT_TRUE(view.UpdateBuffer());
            ++drawings;
        }
        if (!Invalid(first) && !Invalid(second))
            return drawings;
    }
    return -1;
}

// Tween's ball in the view moved by dx twips and queued on its stage, not
// played.
void MoveBallQueued(CSketchView& view, SCOORD dx)
{
    CPicFrame* span = nullptr;
    CPicObj* ball = livestagetest::KeyOn(view.PageObj(), "Ball", &span);
    ASSERT_NE(ball, nullptr);
    auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
    ASSERT_NE(player, nullptr);
    MATRIX m;
    ball->GetMatrix(&m);
    m.tx += dx;
    ball->SetMatrix(&m);
    player->CacheChangedObjects(ball);
}

// How many pixels of what the view shows now a whole drawing of it changes;
// the whole drawing is left in whole.
int ApartFromWholeDrawing(CSketchView& view, CBitBuffer& whole)
{
    CBitBuffer now;
    livestagetest::Copy(view.Bits(), now);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    livestagetest::Copy(view.Bits(), whole);
    return pixelboxtest::BoxApart(whole, now).pixels;
}

// Tween's ball alone in two views at 100 %, both drawn and at rest, the
// ball selected in the view worked in; then the ball moved 10 px and the
// refresh that plays what changed. Not playing, the other view is
// invalidated whole; playing its timeline, only the view worked in is.
// Either way the two views' drawing then comes to rest within a few
// drawings, the view worked in showing the ball moved and the other view
// the same pixels.
TEST(OtherViewsInvalidated, AfterThePlayStepOfTheViewWorkedInUnlessItPlays)
{
    livestagetest::SelectionsOnStage on;
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "not playing");
        livestagetest::ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View other;
        other.SetPage(inView.example.doc.GetFirstPage());
        other.Zoom(SFIXED{3277}, nullptr);
        View& worked = inView.view;
        worked.DeselectAll();
        livestagetest::ShowOnly(worked.PageObj(), "Ball");
        WorkIn(other, worked);
        other.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(other.UpdateBuffer());
        WorkIn(worked, other);
        worked.InvalidateBufferRect(nullptr);
        ASSERT_GE(DrawUntilAtRest(worked, other), 1);
        ASSERT_TRUE(worked.DrawsOnStage());
        ASSERT_TRUE(other.DrawsOnStage());
        SelectItemsInRect(&worked, SRECT{0, 12800, 0, 9600}, false);
        ASSERT_GE(DrawUntilAtRest(worked, other), 1);
        CBitBuffer before;
        livestagetest::Copy(worked.Bits(), before);

        CPicObj* ball = worked.GetTheSingleSelectedObject();
        ASSERT_NE(ball, nullptr);
        auto* player = dynamic_cast<CStagePlayer*>(worked.GetStagePlayer(false));
        ASSERT_NE(player, nullptr);
        worked.SetPlaying(playing);
        // The ball 10 px to the right, queued, and the pass that plays it.
        MATRIX m;
        ball->GetMatrix(&m);
        m.tx += 200;
        ball->SetMatrix(&m);
        player->CacheChangedObjects(ball);
        EXPECT_FALSE(Invalid(other));
        player->RefreshChangedObjects(true, &worked, false);
        EXPECT_TRUE(Invalid(worked)) << "the view worked in repaints the move";
        EXPECT_EQ(WhollyInvalid(other), !playing);
        EXPECT_EQ(Invalid(other), !playing);
        worked.SetPlaying(false);

        if (playing)
            other.InvalidateBufferRect(nullptr);   // shown again once playing ends
        const int drawings = DrawUntilAtRest(worked, other);
        EXPECT_GE(drawings, 2);
        EXPECT_LE(drawings, 4) << "the views come to rest";
        EXPECT_GE(pixelboxtest::BoxApart(worked.Bits(), before).pixels, 200) << "the ball moved";
        EXPECT_EQ(pixelboxtest::BoxApart(other.Bits(), worked.Bits()).pixels, 0) << "both views show it";

        WorkIn(worked, other);
        other.SetPage(nullptr);
    }
}

// Drawing in turn after a change comes to rest however many times it is
// started again: the other view's drawing (which takes the player's bitmap
// and gives it back) never makes the view worked in invalidate it again.
TEST(OtherViewsInvalidated, NeitherViewDrawingInvalidatesTheOtherAgainOverRounds)
{
    livestagetest::SelectionsOnStage on;
    livestagetest::ExampleOnView<View> inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    View other;
    other.SetPage(inView.example.doc.GetFirstPage());
    other.Zoom(SFIXED{3277}, nullptr);
    View& worked = inView.view;
    worked.DeselectAll();
    WorkIn(other, worked);
    other.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(other.UpdateBuffer());
    WorkIn(worked, other);
    worked.InvalidateBufferRect(nullptr);
    ASSERT_GE(DrawUntilAtRest(worked, other), 1);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // The other view drawn whole, as when it is shown again.
        other.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(other.UpdateBuffer());
        EXPECT_FALSE(Invalid(other));
        // The view worked in draws again what its bitmap lent lost; that
        // leaves the other view alone.
        if (Invalid(worked)) {
            ASSERT_TRUE(worked.UpdateBuffer());
        }
        EXPECT_FALSE(Invalid(other)) << "the view worked in drawing leaves the other view valid";
        EXPECT_FALSE(Invalid(worked));
        EXPECT_EQ(pixelboxtest::BoxApart(other.Bits(), worked.Bits()).pixels, 0);
    }
    WorkIn(worked, other);
    other.SetPage(nullptr);
}

// The view worked in at 100 %, the other at 200 % and centred elsewhere:
// one rectangle of the page lies at different pixels in each. The ball
// moved in the view worked in (queued, not played), the other view draws
// first, a strip of it being shown again: the player's reports while it
// draws are of its bitmap, and go to it, so it draws where the ball was and
// is in its own pixels; the view worked in is given no rectangle of the
// other's pixels, only the whole (its pixels show nothing of the other's
// drawing). Drawn in turn, each view then shows what a whole drawing of it
// shows.
TEST(OtherViewsInvalidated, ThePlayersReportsWhileTheOtherViewDrawsAreOfItsPixels)
{
    livestagetest::SelectionsOnStage on;
    livestagetest::ExampleOnView<View> inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    View& worked = inView.view;
    worked.DeselectAll();
    livestagetest::ShowOnly(worked.PageObj(), "Ball");
    livestagetest::FreeScroll<> scroll;
    View other;
    other.SetScrollHost(&scroll);
    other.SetPage(inView.example.doc.GetFirstPage());
    const SPOINT centre{4000, 5000};
    other.Zoom(SFIXED{6554}, &centre);
    MATRIX workedDevice, otherDevice;
    worked.DocToDevice(&workedDevice, false, true);
    other.DocToDevice(&otherDevice, false, true);
    ASSERT_NE(otherDevice.a, workedDevice.a);
    ASSERT_NE(otherDevice.tx, workedDevice.tx);
    WorkIn(other, worked);
    other.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(other.UpdateBuffer());
    WorkIn(worked, other);
    worked.InvalidateBufferRect(nullptr);
    ASSERT_GE(DrawUntilAtRest(worked, other), 1);
    ASSERT_TRUE(worked.DrawsOnStage());
    ASSERT_TRUE(other.DrawsOnStage());
    CBitBuffer otherBefore;
    livestagetest::Copy(other.Bits(), otherBefore);

    ASSERT_NO_FATAL_FAILURE(MoveBallQueued(worked, 600));

    SRECT strip{0, 20, 0, View::kHeight};
    other.InvalidateBufferRect(&strip);
    worked.recording = other.recording = true;
    ASSERT_TRUE(other.UpdateBuffer());
    worked.recording = other.recording = false;
    const pixelboxtest::PixelBox moved = pixelboxtest::BoxApart(other.Bits(), otherBefore);
    EXPECT_GE(moved.pixels, 400) << "the other view draws the ball moved";
    for (const StageDeviceRect& r : worked.received) {
        EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.width >= View::kWidth && r.y + r.height >= View::kHeight)
            << "the view worked in given " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    }
    bool covered = false;
    for (const StageDeviceRect& r : other.received)
        covered = covered || (r.x <= moved.xmin && r.y <= moved.ymin && r.x + r.width > moved.xmax &&
                              r.y + r.height > moved.ymax);
    EXPECT_TRUE(covered) << "the other view is given where the ball changed in its pixels";

    ASSERT_GE(DrawUntilAtRest(worked, other), 0);
    CBitBuffer otherWhole, workedWhole;
    EXPECT_EQ(ApartFromWholeDrawing(other, otherWhole), 0) << "the other view as drawn whole";
    EXPECT_EQ(ApartFromWholeDrawing(worked, workedWhole), 0) << "the view worked in as drawn whole";
    WorkIn(worked, other);
    other.SetPage(nullptr);
}

// Two views of Tween's ball at one zoom and scroll, at rest, the user
// working in one. The other view drawn whole (as when its window is shown
// again) borrows the player's bitmap and gives it back: with nothing
// changed, the view worked in is left valid, its pixels as they were; with
// the ball moved in it (queued, not played), the other view's drawing shows
// the move and the view worked in is invalidated, and drawn in turn both
// show what a whole drawing of each shows.
TEST(OtherViewsInvalidated, TheViewWorkedInIsLeftAloneByTheOtherViewsDrawingUnlessSomethingChanged)
{
    livestagetest::SelectionsOnStage on;
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the ball moved" : "nothing changed");
        livestagetest::ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View& worked = inView.view;
        worked.DeselectAll();
        livestagetest::ShowOnly(worked.PageObj(), "Ball");
        View other;
        other.SetPage(inView.example.doc.GetFirstPage());
        other.Zoom(SFIXED{3277}, nullptr);
        WorkIn(other, worked);
        other.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(other.UpdateBuffer());
        WorkIn(worked, other);
        worked.InvalidateBufferRect(nullptr);
        ASSERT_GE(DrawUntilAtRest(worked, other), 1);
        ASSERT_TRUE(worked.DrawsOnStage());
        ASSERT_TRUE(other.DrawsOnStage());
        CBitBuffer workedBefore, otherBefore;
        livestagetest::Copy(worked.Bits(), workedBefore);
        livestagetest::Copy(other.Bits(), otherBefore);
        ASSERT_EQ(pixelboxtest::BoxApart(otherBefore, workedBefore).pixels, 0);

        if (moved) {
            ASSERT_NO_FATAL_FAILURE(MoveBallQueued(worked, 600));
        }
        other.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(other.UpdateBuffer());
        const long otherChanged = pixelboxtest::BoxApart(other.Bits(), otherBefore).pixels;
        const long workedTouched = pixelboxtest::BoxApart(worked.Bits(), workedBefore).pixels;
        std::printf("%s: the other view %ld px changed; the view worked in %s, %ld px touched\n",
                    moved ? "moved" : "unchanged", otherChanged, Invalid(worked) ? "invalid" : "valid",
                    workedTouched);
        EXPECT_EQ(Invalid(worked), moved) << "the view worked in is invalidated only for a change";
        if (moved) {
            EXPECT_GE(otherChanged, 400) << "the other view shows the move";
        } else {
            EXPECT_EQ(otherChanged, 0);
            EXPECT_EQ(workedTouched, 0) << "the bitmap given back holds what the view worked in showed";
        }
        EXPECT_GE(DrawUntilAtRest(worked, other), 0);
        CBitBuffer otherWhole, workedWhole;
        EXPECT_EQ(ApartFromWholeDrawing(other, otherWhole), 0) << "the other view as drawn whole";
        EXPECT_EQ(ApartFromWholeDrawing(worked, workedWhole), 0) << "the view worked in as drawn whole";
        EXPECT_EQ(pixelboxtest::BoxApart(otherWhole, workedWhole).pixels, 0) << "both views alike";
        WorkIn(worked, other);
        other.SetPage(nullptr);
    }
}

// The view worked in 320 by 240 pixels, the other 640 by 480 at the same
// zoom and scroll: the ball, moved to where only the other view shows it and
// both views at rest, is moved 100 px further. The refresh that plays it in
// the view worked in repaints nothing there; the other view, which keeps
// what it showed when it borrows the player, is invalidated, and drawn it
// shows the ball where a whole drawing of it does.
TEST(OtherViewsInvalidated, AChangeTheViewWorkedInDoesNotShowStillInvalidatesTheOtherViews)
{
    livestagetest::SelectionsOnStage on;
    using Small = ViewOf<320, 240>;
    livestagetest::ExampleOnView<Small> inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    Small& worked = inView.view;
    worked.DeselectAll();
    livestagetest::ShowOnly(worked.PageObj(), "Ball");
    View other;
    other.SetPage(inView.example.doc.GetFirstPage());
    other.Zoom(SFIXED{3277}, nullptr);
    worked.Zoom(SFIXED{3277}, nullptr);
    MATRIX workedDevice, otherDevice;
    worked.DocToDevice(&workedDevice, false, true);
    other.DocToDevice(&otherDevice, false, true);
    ASSERT_EQ(std::memcmp(&workedDevice, &otherDevice, sizeof(MATRIX)), 0);
    CPicFrame* span = nullptr;
    CPicObj* ball = livestagetest::KeyOn(worked.PageObj(), "Ball", &span);
    ASSERT_NE(ball, nullptr);
    auto move = [ball](SCOORD dx) {
        MATRIX m;
        ball->GetMatrix(&m);
        m.tx += dx;
        ball->SetMatrix(&m);
    };
    move(8000);
    WorkIn(other, worked);
    other.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(other.UpdateBuffer());
    WorkIn(worked, other);
    worked.InvalidateBufferRect(nullptr);
    ASSERT_GE(DrawUntilAtRest(worked, other), 1);
    ASSERT_TRUE(worked.DrawsOnStage());
    ASSERT_TRUE(other.DrawsOnStage());
    auto* player = dynamic_cast<CStagePlayer*>(worked.GetStagePlayer(false));
    ASSERT_NE(player, nullptr);
    CBitBuffer otherBefore;
    livestagetest::Copy(other.Bits(), otherBefore);

    move(2000);
    player->CacheChangedObjects(ball);
    player->RefreshChangedObjects(true, &worked, false);
    EXPECT_FALSE(Invalid(worked)) << "nothing the view worked in shows changed";
    EXPECT_TRUE(Invalid(other)) << "the other view hears of the change";
    EXPECT_GE(DrawUntilAtRest(worked, other), 0);
    CBitBuffer otherNow, otherWhole;
    livestagetest::Copy(other.Bits(), otherNow);
    EXPECT_GE(pixelboxtest::BoxApart(otherNow, otherBefore).pixels, 400) << "the other view shows the move";
    EXPECT_EQ(ApartFromWholeDrawing(other, otherWhole), 0) << "the other view as drawn whole";
    WorkIn(worked, other);
    other.SetPage(nullptr);
}

} // namespace otherviewsinvalidated
