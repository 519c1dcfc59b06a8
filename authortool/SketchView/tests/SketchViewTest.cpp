// The stage view's zoom, scrolling and extents, its frame iteration, and
// how object changes become redrawn areas of the view.
#include <gtest/gtest.h>

#include <string>

#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// The action is a plain function pointer, so the lambdas in the table cannot capture anything and
// get the view as their argument.
struct ZoomCase {
    const char* name;
    SFIXED from;
    void (*act)(CSketchView&);
    SFIXED to;
};

TEST(SketchViewZoom, ScaleSteps)
{
    // Scales are 16.16 fixed point pixels per twip. At 100 percent 20 twips make a pixel, so 65536
    // / 20 = 3276.8 gives 3277. Halving drops the fraction (3277 to 1638) and doubling does not
    // restore it (1638 to 3276). The limits are 128 and 65536, and requests beyond them, such as
    // 50 or 70000, end up on the limit.
    const ZoomCase cases[] = {
        {"in from 50 %", 1638, [](CSketchView& v) { v.ZoomIn(); }, 3276},
        {"out from the floor", 128, [](CSketchView& v) { v.ZoomOut(); }, 128},
        {"in from the ceiling", 65536, [](CSketchView& v) { v.ZoomIn(); }, 65536},
        {"out from 100 %", 3277, [](CSketchView& v) { v.ZoomOut(); }, 1638},
        {"view 200 %", 3277, [](CSketchView& v) { v.ZoomView(0x20000, false); }, 6554},
        {"view 100 % unforced", 3277, [](CSketchView& v) { v.ZoomView(0x10000, false); }, 3277},
        {"to 50", 3277, [](CSketchView& v) { v.Zoom(50, nullptr); }, 128},
        {"to 70000", 3277, [](CSketchView& v) { v.Zoom(70000, nullptr); }, 65536},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageDocument d;
        FakeScroll scroll;
        TestSketchView view(&scroll);
        view.SetPage(&d.scene);
        view.Zoom(c.from, nullptr);
        // Makes sure that the starting scale was taken as given, so the result can be put down to
        // the action.
        ASSERT_EQ(view.GetScale(), c.from);
        c.act(view);
        EXPECT_EQ(view.GetScale(), c.to);
        EXPECT_EQ(view.ZoomMatrix().d, c.to);
        // The limit state is -1 at the floor, 1 at the ceiling and 0 in between.
        EXPECT_EQ(view.GetZoomLimitState(), c.to <= 128 ? -1 : c.to >= 65536 ? 1 : 0);
    }
}

TEST(SketchViewZoom, PixelSizesFollowTheZoom)
{
    StageDocument d;
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&d.scene);
    // The pixel size in twips is 65536 divided by the scale, rounded to nearest: 65536 / 3277 is
    // just under 20 and must give 20, where cutting the fraction off would give 19.
    struct Case {
        SFIXED scale;
        int32_t device, pixel;
    } cases[] = {{3277, 20, 20}, {13108, 5, 5}, {1638, 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        view.Zoom(c.scale, nullptr);
        EXPECT_EQ(view.GetDevicePixelSize(), c.device);
        EXPECT_EQ(view.GetPixelSize(), c.pixel);
    }
}

TEST(SketchViewZoom, ShowPageFitsTheStageWithItsMarginCentred)
{
    StageDocument d;
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&d.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    view.ZoomShowPage();
    // 550 by 400 pixels grown by 80 twips a side into 800 by 600.
    const SFIXED expected = std::min((800LL * 65536 * 2 / 11160 + 1) / 2, (600LL * 65536 * 2 / 8160 + 1) / 2);
    EXPECT_EQ(view.GetScale(), expected);
    // The middle of the stage must land in the middle of the 800 by 600 client area; one pixel is
    // allowed for rounding in the scroll position.
    const SPOINT centre = view.OnScreen(SPOINT{5500, 4000});
    EXPECT_NEAR(centre.x, 400, 1);
    EXPECT_NEAR(centre.y, 300, 1);
    // Show all with nothing on the page fits the stage alone.
    view.SetPasteboardMode(CStageView::kStageOnly);
    view.ZoomShowAll();
    // Without the margin the width gives 4766 and the height 4915, so the width decides again.
    EXPECT_EQ(view.GetScale(), std::min((800LL * 65536 * 2 / 11000 + 1) / 2, (600LL * 65536 * 2 / 8000 + 1) / 2));
}

TEST(SketchViewZoom, FitModeFillsTheClientAndKeepsTheMatrixOfAnEmptyOne)
{
    StageDocument d;
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&d.scene);
    view.SetPasteboardMode(CStageView::kFitContent);
    view.UpdateExtents();
    // In fit mode the content is as large as the client area, which leaves nothing to scroll.
    EXPECT_EQ(scroll.content.xmax - scroll.content.xmin, 800);
    EXPECT_EQ(scroll.content.ymax - scroll.content.ymin, 600);
    EXPECT_EQ(view.GetZoomLimitState(), 0);
    const MATRIX fitted = view.ZoomMatrix();
    EXPECT_GT(fitted.a, 0);
    // A client area without size would lead to a scale of zero. The view keeps its last matrix
    // instead, so that it can still be inverted for DeviceToDoc below.
    scroll.width = scroll.height = 0;
    view.UpdateExtents();
    EXPECT_TRUE(MatrixEqual(&fitted, &view.ZoomMatrix()));
    MATRIX back;
    view.DeviceToDoc(&back, false, false);
    EXPECT_NE(back.a, 0);
}

TEST(SketchViewZoom, GrowingExtentsKeepTheStageInPlace)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&d.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    view.Zoom(3277, nullptr);
    EXPECT_EQ(view.GetExtents().xmin, -14400);
    const SPOINT before = view.OnScreen(SPOINT{0, 0});
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.y, 0);
    // An object 1000 pixels left of the stage.
    AddFilledRect(layer->FindFrame(0), SRECT{-20000, -18000, 0, 1000}, kRed);
    view.UpdateExtents();
    EXPECT_EQ(view.GetExtents().xmin, -20000 - CSketchView::kObjectMargin);
    // The extents now run from -25760, which is 5760 beyond the object, to 25400, which is the
    // stage width of 11000 plus 14400. That makes 51160 twips, or 2558 pixels at this zoom.
    EXPECT_EQ(scroll.content.xmax - scroll.content.xmin, (25400 + 25760) / 20);
    const SPOINT after = view.OnScreen(SPOINT{0, 0});
    // The left edge has moved, so the scroll position has to move with it or the stage would jump.
    // The x value may be off by a pixel from rounding; nothing has changed vertically, so y must
    // match exactly.
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_EQ(after.y, before.y);
}

TEST(SketchViewZoom, ScrollRedrawsOnlyTheUncoveredStrip)
{
    StageDocument d;
    d.AddLayer({1});
    FakeScroll scroll;
    TestSketchView view(&scroll);
    view.SetPage(&d.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    view.Zoom(3277, nullptr);
    // The first update draws the whole view and fills the buffer. Its record is then cleared, so
    // that just the drawing caused by the scroll is left to look at.
    ASSERT_TRUE(view.UpdateBuffer());
    view.drawn.clear();
    // Scrolling 30 pixels to the right moves the buffered picture left and uncovers x 770 to 800
    // at full height. The other 770 columns must be reused and not drawn again.
    view.SEV_ScrollToPosition(SPOINT{scroll.pos.x + 30, scroll.pos.y});
    ASSERT_TRUE(view.UpdateBuffer());
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_EQ(view.drawn[0].xmin, 770);
    EXPECT_EQ(view.drawn[0].xmax, 800);
    EXPECT_EQ(view.drawn[0].ymin, 0);
    EXPECT_EQ(view.drawn[0].ymax, 600);
}

// ---------------------------------------------------------------------------
// Frame iteration

std::string Walk(CSketchView& view, int options)
{
    std::string out;
    CViewParentIter iter(&view, options);
    while (CPicShape* shape = iter.NextFrame()) {
        if (!out.empty())
            out += ' ';
        CPicFrame* frame = shape->GetCPicFramePtr();
        if (!frame) {
            out += "group";
            continue;
        }
        out += std::string(frame->Layer()->GetName().ToUtf8()) + std::to_string(frame->FrameNum());
    }
    return out;
}

TEST(SketchViewFrames, OptionsOverHiddenAndLockedLayers)
{
    StageDocument d;
    // The numbers are the lengths of the keyframes, so layer a has one at frame 0 for two frames
    // and one at frame 2 for three. At active frame 2 layer a gives a2, l gives l1, and h and b
    // give their keyframe 0.
    d.AddLayer({2, 3}, u"a");
    d.AddLayer({5}, u"h")->SetHidden(true, false);
    d.AddLayer({1, 4}, u"l")->SetLocked(true, false);
    d.AddLayer({5}, u"b");
    TestSketchView view;
    EXPECT_EQ(Walk(view, 0), "");   // no page yet
    view.SetPage(&d.scene);
    view.SetActiveFrame(2);
    // By default hidden and locked layers are both left out, since neither can be edited. The
    // visible layers option lets the locked one in, and the all frames option takes the hidden one
    // too and ignores the active frame.
    struct Case {
        int options;
        const char* frames;
    } cases[] = {
        {0, "a2 b0"},
        {CViewParentIter::kReverse, "b0 a2"},
        {CViewParentIter::kVisibleLayers, "a2 l1 b0"},
        {CViewParentIter::kAllFrames, "a0 a2 h0 l0 l1 b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Walk(view, c.options), c.frames);
    }
    // While playing nothing is open to editing, so the editable walks are empty, but the frames
    // being shown can still be visited.
    view.SetPlaying(true);
    EXPECT_EQ(Walk(view, 0), "");
    EXPECT_EQ(Walk(view, CViewParentIter::kReverse), "");
    EXPECT_EQ(Walk(view, CViewParentIter::kVisibleLayers), "a2 l1 b0");
    view.SetPlaying(false);
    // Editing multiple frames: every keyframe of the onion range once.
    view.SetOnionMode(CSketchView::kEditMultiple);
    view.SetOnionMarkers(0, 4);
    // The range 0 to 4 meets both keyframes of layer a and the single one of b. The latter spans
    // all five frames and is still listed once; the locked layer stays out.
    EXPECT_EQ(Walk(view, 0), "a0 a2 b0");
}

TEST(SketchViewFrames, SelectedChildrenOfTheEditableFrames)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    auto* first = new CPicObj(false);
    auto* second = new CPicObj(false);
    layer->FindFrame(0)->AddChild(first);
    layer->FindFrame(0)->AddChild(second);
    second->SetSelected(true);
    TestSketchView view;
    view.SetPage(&d.scene);
    // The unselected first child is passed over, and null after the second marks the end.
    CPicViewSelectedChildrenIter iter(&view, 0);
    EXPECT_EQ(iter.Next(), second);
    EXPECT_EQ(iter.Next(), nullptr);
}

// ---------------------------------------------------------------------------
// Invalidation

CPicUpdate Update(int first, int last, SRECT bounds)
{
    CPicUpdate u;
    u.Add(&bounds, first, last);
    return u;
}

TEST(SketchViewInvalidate, ChangesOutsideTheShownFramesRedrawNothing)
{
    StageDocument d;
    d.AddLayer({10});
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    // The change touches frames 5 to 9 while frame 3 is shown. With onion skinning off the two do
    // not meet; with frames 0 to 6 open for editing they share 5 and 6, so the area must be
    // redrawn.
    view.SetActiveFrame(3);
    EXPECT_EQ(view.ActiveFrame(), 3);
    struct Case {
        const char* name;
        // The changed 1000 twips are 50 pixels at this zoom, and the redrawn area is slightly
        // larger, from -5 to 56.
        int onionMode;
        SRECT expected;
    } cases[] = {
        {"onion off", 0, {rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue}},
        {"edit multiple over 0..6", CSketchView::kEditMultiple, {-5, 56, -5, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetOnionMode(c.onionMode);
        view.SetOnionMarkers(0, 6);
        // Clears what the change of mode or an earlier case left invalid, so the rectangle read
        // below comes from this update.
        view.ValidateBufferRect();
        CPicUpdate u = Update(5, 9, SRECT{0, 1000, 0, 1000});
        // Through the page link, as the page reports it.
        d.content->GetInvalidateBroadcaster().BroadcastMessage(CPicObj::ObjectInvalidateMessage{&u, d.content});
        const SRECT r = view.GetInvalidRect();
        EXPECT_EQ(r.xmin, c.expected.xmin);
        EXPECT_EQ(r.xmax, c.expected.xmax);
        EXPECT_EQ(r.ymin, c.expected.ymin);
        EXPECT_EQ(r.ymax, c.expected.ymax);
    }
}

TEST(SketchViewInvalidate, ACutPagePullsTheActiveFrameBack)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({8});
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetActiveFrame(7);
    EXPECT_EQ(view.ActiveFrame(), 7);
    layer->FindFrame(0)->SetDuration(4);
    // The number of frames is cached, so it has to be dropped after a keyframe's length is changed
    // directly. The page is then 4 frames long, and frame 7, the active one, no longer exists.
    d.content->InvalNumFrames();
    view.ValidateBufferRect();
    CPicUpdate u = Update(4, 7, SRECT{0, 10, 0, 10});
    // The view notices the shorter page while handling the update, and moves to the last frame
    // left, 3.
    view.Invalidate(&u, view.PageObj());
    EXPECT_EQ(view.ActiveFrame(), 3);
    // The frame shown has changed, so far more than the small square of the update is redrawn.
    EXPECT_EQ(view.GetInvalidRect().xmax, 8000);
    // The update itself is altered: its first frame goes from 4 to 3, so that it takes in the
    // frame now shown.
    EXPECT_EQ(u.GetFirstFrame(), 3);
    // Frames are clamped into the page.
    view.SetActiveFrame(-3);
    EXPECT_EQ(view.ActiveFrame(), 0);
    view.SetActiveFrame(99);
    EXPECT_EQ(view.ActiveFrame(), 3);
}

TEST(SketchViewInvalidate, ClearedObjectsLeaveTheirLinks)
{
    StageDocument d;
    d.AddLayer({1});
    TestSketchView view;
    view.SetPage(&d.scene);
    CPicObj text(false), button(false);
    view.SetEditedText(&text);
    view.SetLiveButton(&button);
    // The view learns of a cleared object by message and drops its pointer, which would otherwise
    // dangle. The two links are separate, so clearing the text must leave the live button in
    // place.
    text.GetClearedBroadcaster().BroadcastMessage(CPicObj::ObjectClearedMessage{&text});
    EXPECT_EQ(view.ActiveText(), nullptr);
    EXPECT_EQ(view.GetLiveButton(), &button);
    button.GetClearedBroadcaster().BroadcastMessage(CPicObj::ObjectClearedMessage{&button});
    EXPECT_EQ(view.GetLiveButton(), nullptr);
}

TEST(SketchViewGuides, SnapsStrictlyInsideTheDistanceAndTracks)
{
    StageDocument d;
    TestSketchView view;
    // A null point is refused, and so is a valid one as long as the view has no page to take
    // guides from.
    EXPECT_FALSE(view.SnapToGuide(nullptr, 10));
    SPOINT p{100, 100};
    EXPECT_FALSE(view.SnapToGuide(&p, 10));
    view.SetPage(&d.scene);
    CGuideLine vertical(true, 110), horizontal(false, 95);
    d.content->AddGuide(vertical);
    d.content->AddGuide(horizontal);
    struct Case {
        int distance;
        SPOINT result;
        bool moved;
    } cases[] = {{10, {100, 95}, true}, {11, {110, 95}, true}, {5, {100, 100}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Snapping writes the new position into the point, so each case starts with a fresh one.
        SPOINT q{100, 100};
        EXPECT_EQ(view.SnapToGuide(&q, c.distance), c.moved);
        EXPECT_EQ(q.x, c.result.x);
        EXPECT_EQ(q.y, c.result.y);
    }
    struct Tracker : orrin::messaging::Listener<const UpdateRulerTrackingMessage&> {
        std::vector<SRECT> rects;
        // The message carries a pointer to the rectangle, so its value is copied for checking
        // after the broadcast.
        void ListenToMessage(const UpdateRulerTrackingMessage& m) override { rects.push_back(*m.rect); }
    } tracker;
    tracker.ListenTo(view.GetRulerTrackingBroadcaster());
    const SPOINT at{40, 60};
    view.Track(&at);
    ASSERT_EQ(tracker.rects.size(), 1u);
    // A tracked point is sent as a rectangle without width, with both x values at 40.
    EXPECT_EQ(tracker.rects[0].xmin, 40);
    EXPECT_EQ(tracker.rects[0].xmax, 40);
    EXPECT_EQ(tracker.rects[0].ymin, 60);
}

} // namespace
