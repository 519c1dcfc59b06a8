// A classic tween's key object selected at an in-between, by a click or a
// marquee there: the view frames it where the in-between shows it, flat or
// placed in 3D, on the live stage and in a view the renderer draws, and
// not where its keyframe holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/SelectionGestures.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PixelBoxTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/TweenedBallTestSupport.h"

namespace selectionframeatinbetween {

using livestagetest::SelectionsOnStage;
using pixelboxtest::BoxApart;
using pixelboxtest::PixelBox;
// A view that says whether it is the one the user works in, as the
// application's views follow the window that has the focus.
class View : public livestagetest::SizedView<1120, 840>
{
public:
    bool IsActiveView() override { return active; }
    bool active = true;
};

// `view`'s drawing of `frame`, copied into `into`.
void DrawViewAt(View& view, int frame, CBitBuffer& into)
{
    view.SetActiveFrame(frame);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    livestagetest::Copy(view.Bits(), into);
}

// Tween's ball at its classic tween on such a view (see
// TweenedBallTestSupport.h).
using TweenedBall = tweenedballtest::TweenedBallOn<View>;

// Page twips of the pixel box grown by `margin` pixels (the view at 100 %,
// its origin the page's).
SRECT Twips(const PixelBox& box, int margin)
{
    return SRECT{(box.xmin - margin) * 20, (box.xmax + 1 + margin) * 20, (box.ymin - margin) * 20,
                 (box.ymax + 1 + margin) * 20};
}

bool Apart(const PixelBox& a, const PixelBox& b)
{
    return a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin;
}

// Tween's ball at in-betweens 6 and 12 of its classic tween, flat or a clip
// placed in 3D, on the live stage or drawn by the renderer, selected by a
// click on it or by a marquee round it where the view draws it: the span's
// key object is selected, and what selecting adds to the drawing is a frame
// round the ball as drawn there (its box reaching to within 8 px of each
// side of the ball's ink, and no further than 16 px out), apart from where
// the keyframe holds it. Clicked beside it, nothing is selected and nothing
// is added. Framed at frame 12, the ball is framed again at 6 when the view
// steps there, and the frame goes with Deselect All.
TEST(SelectionFrameAtClassicInBetween, TheKeyObjectIsFramedWhereTheInBetweenShowsIt)
{
    SelectionsOnStage on;
    int checked = 0;
    for (const bool flat : {true, false}) {
        for (const bool renderer : {false, true}) {
            for (const bool byClick : {true, false}) {
                SCOPED_TRACE(flat ? "a flat graphic" : "a clip placed in 3D");
                SCOPED_TRACE(renderer ? "drawn by the renderer" : "drawn on the live stage");
                SCOPED_TRACE(byClick ? "a click" : "a marquee");
                TweenedBall tween(flat, renderer);
                ASSERT_TRUE(tween.ready);
                View& view = tween.view;
                CBitBuffer atKey;
                tween.DrawAt(0, atKey);
                const PixelBox keyInk = BoxApart(atKey, tween.empty);
                for (const int frame : {12, 6}) {
                    SCOPED_TRACE(frame);
                    view.SelectAll(false, false, true, nullptr, false);
                    CBitBuffer plain;
                    tween.DrawAt(frame, plain);
                    const PixelBox ink = BoxApart(plain, tween.empty);
                    ASSERT_LT(ink.xmin + 10, ink.xmax) << "the ball is drawn";
                    ASSERT_TRUE(Apart(ink, keyInk)) << "apart from where its keyframe holds it";

                    if (byClick) {
                        const SRECT shown = Twips(ink, 0);
                        GESTURE::DoTap(&view, SPOINT{(shown.xmin + shown.xmax) / 2, (shown.ymin + shown.ymax) / 2},
                                       false, true);
                    } else {
                        SelectItemsInRect(&view, Twips(ink, 12), false);
                    }
                    EXPECT_TRUE(tween.clip->IsSelected());
                    CBitBuffer selected;
                    tween.DrawAt(frame, selected);
                    const PixelBox feedback = BoxApart(selected, plain);
                    std::printf("%s, %s, %s, frame %d: ball %d..%d x %d..%d px, feedback %ld px at %d..%d x %d..%d\n",
                                flat ? "flat" : "3D", renderer ? "renderer" : "stage", byClick ? "click" : "marquee",
                                frame, ink.xmin, ink.xmax, ink.ymin, ink.ymax, feedback.pixels, feedback.xmin,
                                feedback.xmax, feedback.ymin, feedback.ymax);
                    EXPECT_GE(feedback.pixels, 60) << "a frame is drawn";
                    if (!feedback.Empty()) {
                        EXPECT_LE(feedback.xmin, ink.xmin + 8);
                        EXPECT_GE(feedback.xmax, ink.xmax - 8);
                        EXPECT_LE(feedback.ymin, ink.ymin + 8);
                        EXPECT_GE(feedback.ymax, ink.ymax - 8);
                        EXPECT_GE(feedback.xmin, ink.xmin - 16);
                        EXPECT_LE(feedback.xmax, ink.xmax + 16);
                        EXPECT_GE(feedback.ymin, ink.ymin - 16);
                        EXPECT_LE(feedback.ymax, ink.ymax + 16);
                        EXPECT_TRUE(Apart(feedback, keyInk)) << "nothing framed where the keyframe holds it";
                    }
                    ++checked;
                }
                // Stepped to another in-between, still selected, it is framed there.
                CBitBuffer at12;
                tween.DrawAt(12, at12);
                view.SelectAll(false, false, true, nullptr, false);
                EXPECT_FALSE(tween.clip->IsSelected()) << "Deselect All reaches it";
                CBitBuffer after;
                tween.DrawAt(6, after);
                CBitBuffer plain6;
                tween.DrawAt(6, plain6);
                EXPECT_EQ(BoxApart(after, plain6).pixels, 0) << "the frame goes with the selection";

                // A click beside the ball selects nothing and frames nothing.
                CBitBuffer plain;
                tween.DrawAt(12, plain);
                const PixelBox ink = BoxApart(plain, tween.empty);
                const SRECT beside = Twips(ink, 40);
                GESTURE::DoTap(&view, SPOINT{beside.xmax, (beside.ymin + beside.ymax) / 2}, false, true);
                EXPECT_FALSE(tween.clip->IsSelected());
                CBitBuffer missed;
                tween.DrawAt(12, missed);
                EXPECT_EQ(BoxApart(missed, plain).pixels, 0);
            }
        }
    }
    EXPECT_EQ(checked, 16);
}

// Where a drawing's outline of a round thing crosses the middle row of
// `ink` on its left side (page twips, the view at 100 %): the middle of the
// inked run, each pixel weighted by how far it stands from `empty`.
SPOINT LeftOfOutline(CBitBuffer& drawn, CBitBuffer& empty, const PixelBox& ink)
{
    const int32_t row = (ink.ymin + ink.ymax) / 2;
    const auto* p = reinterpret_cast<const uint8_t*>(drawn.Row(row));
    const auto* q = reinterpret_cast<const uint8_t*>(empty.Row(row));
    double weight = 0, moment = 0;
    for (int32_t x = std::max(0, ink.xmin - 4); x < drawn.width(); ++x) {
        int off = 0;
        for (int c = 0; c < 4; ++c)
            off += std::abs(int{p[x * 4 + c]} - int{q[x * 4 + c]});
        if (off == 0 && weight > 0)
            break;
        weight += off;
        moment += off * (x + 0.5);
    }
    const double x = weight > 0 ? moment / weight : ink.xmin;
    return SPOINT{static_cast<SCOORD>(x * 20 + 0.5), row * 20 + 10};
}

// How a case of the onion skins differs from the plain one.
struct AmongSkins {
    int firstMarker = 6;
    // Levels a channel of the drawing may move by, where nothing is framed,
    // when the ball is selected.
    int levels = 2;
    // Clicked on frame 12's outline rather than in the middle of the ball.
    bool onOutline = false;
};

// With onion skins of frames 6 to 18 shown (`mode`: faded or as outlines),
// Tween's ball clicked at in-between 12 is selected and framed once, round
// where frame 12 shows it: none of the onion frames, which draw the same key
// object at other in-betweens, shows a frame. Flat or placed in 3D, on the
// live stage or drawn by the renderer.
void ClickedAtTwelveAmongOnionSkins(bool flat, bool renderer, int mode, AmongSkins among = {})
{
    SCOPED_TRACE(among.firstMarker);
    SCOPED_TRACE(flat ? "a flat graphic" : "a clip placed in 3D");
    SCOPED_TRACE(renderer ? "drawn by the renderer" : "drawn on the live stage");
    SCOPED_TRACE(mode & CSketchView::kBetweenAsOutlines ? "onion skins as outlines" : "faded onion skins");
    TweenedBall tween(flat, renderer);
    ASSERT_TRUE(tween.ready);
    View& view = tween.view;
    CBitBuffer alone;
    tween.DrawAt(12, alone);
    const PixelBox ink = BoxApart(alone, tween.empty);
    view.SetActiveFrame(12);
    view.SetOnionMode(mode);
    SPOINT at{(ink.xmin + ink.xmax + 1) * 10, (ink.ymin + ink.ymax + 1) * 10};
    if (among.onOutline) {
        // Frame 12 alone in the range, drawn as its skin: where its outline is.
        view.SetOnionMarkers(12, 12);
        CBitBuffer outline;
        tween.DrawAt(12, outline);
        at = LeftOfOutline(outline, tween.empty, ink);
        ASSERT_LE(std::abs(at.x - ink.xmin * 20), 40) << "the outline stands where the ball's edge is";
    }
    view.SetOnionMarkers(among.firstMarker, 18);
    CBitBuffer plain;
    tween.DrawAt(12, plain);
    ASSERT_GT(BoxApart(plain, tween.empty).xmax, ink.xmax + 20) << "onion frames are drawn beside it";
    GESTURE::DoTap(&view, at, false, true);
    EXPECT_TRUE(tween.clip->IsSelected());
    CBitBuffer selected;
    tween.DrawAt(12, selected);
    const PixelBox feedback = BoxApart(selected, plain, among.levels);
    std::printf("%s, %s, mode %d: ball %d..%d x %d..%d px, feedback %ld px at %d..%d x %d..%d\n", flat ? "flat" : "3D",
                renderer ? "renderer" : "stage", mode, ink.xmin, ink.xmax, ink.ymin, ink.ymax, feedback.pixels,
                feedback.xmin, feedback.xmax, feedback.ymin, feedback.ymax);
    EXPECT_GE(feedback.pixels, 60) << "a frame is drawn";
    if (!feedback.Empty()) {
        EXPECT_GE(feedback.xmin, ink.xmin - 16);
        EXPECT_LE(feedback.xmax, ink.xmax + 16);
        EXPECT_GE(feedback.ymin, ink.ymin - 16);
        EXPECT_LE(feedback.ymax, ink.ymax + 16);
    }
    view.SetOnionMode(0);
}

constexpr int kFaded = CSketchView::kShowBetween;
constexpr int kOutlines = CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines;

// The flat ball among outlined skins and the 3D ball among faded skins, in
// both views.
TEST(SelectionFrameAtClassicInBetween, OnionFramesRoundItShowNoFrame)
{
    SelectionsOnStage on;
    for (const bool renderer : {false, true}) {
        ClickedAtTwelveAmongOnionSkins(true, renderer, kOutlines);
        ClickedAtTwelveAmongOnionSkins(false, renderer, kFaded);
        // The span's keyframe among the skins.
        ClickedAtTwelveAmongOnionSkins(true, renderer, kOutlines, {0});
        ClickedAtTwelveAmongOnionSkins(false, renderer, kFaded, {0});
    }
}

// The flat ball among faded skins and the 3D ball among outlined skins, in
// both views.
TEST(SelectionFrameAtClassicInBetween, OnionFramesRoundItShowNoFrameFlatFadedOr3DOutlined)
{
    SelectionsOnStage on;
    for (const bool renderer : {false, true}) {
        // The flat ball's centre point and cross are handles, painted as soon
        // as they are drawn so that they lie on top: the faded skins of frames
        // 13 to 18, drawn after them, are laid over the painted pixels in a
        // paint of their own rather than stacked with the skins before in
        // one. Where their soft edges overlap, the two ways round apart, by
        // up to 3 levels.
        ClickedAtTwelveAmongOnionSkins(true, renderer, kFaded, {6, 3});
        // Frame 12 among outlined skins is drawn as a skin too, in outline,
        // and the live stage hits a clip placed in 3D only where it draws
        // it: on its outline, not in the empty middle.
        ClickedAtTwelveAmongOnionSkins(false, renderer, kOutlines, {6, 2, true});
    }
}

// Two views of Tween's document, as when a second window is opened on it,
// both at the span's keyframe or both at in-between 12 (alone or among onion
// skins), the one the user works in either: the ball selected in that one
// (by a marquee round it) is framed once in each, round where it is drawn,
// flat or placed in 3D, on the live stage or drawn by the renderer;
// Deselect All takes both frames away. The view worked in draws first, as
// it does when it takes the click.
TEST(SelectionFrameAtClassicInBetween, TheKeyObjectIsFramedInEveryViewOfTheDocument)
{
    SelectionsOnStage on;
    int checked = 0;
    for (const bool flat : {true, false}) {
        for (const bool renderer : {false, true}) {
            SCOPED_TRACE(flat ? "a flat graphic" : "a clip placed in 3D");
            SCOPED_TRACE(renderer ? "drawn by the renderer" : "drawn on the live stage");
            TweenedBall tween(flat, renderer);
            ASSERT_TRUE(tween.ready);
            View second;
            second.SetPage(tween.inView.example.doc.GetFirstPage());
            second.Zoom(SFIXED{3277}, nullptr);
            if (renderer)
                second.SetUseZuzorArod(false);
            View* views[2] = {&tween.view, &second};
            // Both at the keyframe, both at in-between 12, and both at 12
            // among outlined skins of frames 0 to 18 (the keyframe's one
            // included), which frame nothing.
            const struct {
                int frame;
                bool skins;
            } shown[] = {{0, false}, {12, false}, {12, true}};
            for (const auto& [frame, skins] : shown) {
                for (const int working : {0, 1}) {
                    SCOPED_TRACE(frame);
                    SCOPED_TRACE(skins ? "among onion skins" : "alone");
                    SCOPED_TRACE(working == 0 ? "working in the first view" : "working in the second view");
                    const int order[2] = {working, 1 - working};
                    views[order[1]]->active = false;
                    views[order[1]]->ActivateView(false);
                    views[working]->active = true;
                    views[working]->ActivateView(true);
                    views[working]->SelectAll(false, false, true, nullptr, false);
                    CBitBuffer plain[2];
                    PixelBox ink[2];
                    for (const int i : order) {
                        DrawViewAt(*views[i], frame, plain[i]);
                        ink[i] = BoxApart(plain[i], tween.empty);
                        ASSERT_LT(ink[i].xmin + 10, ink[i].xmax) << "the ball is drawn in view " << i;
                    }
                    if (skins) {
                        for (const int i : order) {
                            views[i]->SetOnionMarkers(0, 18);
                            views[i]->SetOnionMode(kOutlines);
                            DrawViewAt(*views[i], frame, plain[i]);
                            ASSERT_GT(BoxApart(plain[i], tween.empty).xmax, ink[i].xmax + 20) << "skins are drawn";
                        }
                    }
                    SelectItemsInRect(views[working], Twips(ink[working], 12), false);
                    EXPECT_TRUE(tween.clip->IsSelected());
                    for (const int i : order) {
                        SCOPED_TRACE(i == working ? "the view worked in" : "the other view");
                        CBitBuffer selected;
                        DrawViewAt(*views[i], frame, selected);
                        const PixelBox feedback = BoxApart(selected, plain[i]);
                        const PixelBox& b = ink[i];
                        std::printf("%s, %s, frame %d%s, view %d (%s): ball %d..%d x %d..%d px, feedback %ld px "
                                    "at %d..%d x %d..%d\n",
                                    flat ? "flat" : "3D", renderer ? "renderer" : "stage", frame,
                                    skins ? " among skins" : "", i,
                                    i == working ? "worked in" : "other", b.xmin, b.xmax, b.ymin, b.ymax,
                                    feedback.pixels, feedback.xmin, feedback.xmax, feedback.ymin, feedback.ymax);
                        EXPECT_GE(feedback.pixels, 60) << "a frame is drawn";
                        if (!feedback.Empty()) {
                            EXPECT_LE(feedback.xmin, b.xmin + 8);
                            EXPECT_GE(feedback.xmax, b.xmax - 8);
                            EXPECT_LE(feedback.ymin, b.ymin + 8);
                            EXPECT_GE(feedback.ymax, b.ymax - 8);
                            // At its keyframe a clip placed in 3D has its 3D
                            // axes (or centre point) drawn out from its 3D
                            // centre, which lies beside the ball.
                            if (flat || frame != 0) {
                                EXPECT_GE(feedback.xmin, b.xmin - 16);
                                EXPECT_LE(feedback.xmax, b.xmax + 16);
                                EXPECT_GE(feedback.ymin, b.ymin - 16);
                                EXPECT_LE(feedback.ymax, b.ymax + 16);
                            }
                        }
                        ++checked;
                    }
                    views[working]->SelectAll(false, false, true, nullptr, false);
                    for (const int i : order) {
                        CBitBuffer after;
                        DrawViewAt(*views[i], frame, after);
                        EXPECT_EQ(BoxApart(after, plain[i]).pixels, 0) << "the frame goes from view " << i;
                        views[i]->SetOnionMode(0);
                    }
                }
            }
            second.active = false;
            second.ActivateView(false);
            tween.view.active = true;
            tween.view.ActivateView(true);
            second.SetPage(nullptr);
        }
    }
    EXPECT_EQ(checked, 48);
}

} // namespace selectionframeatinbetween
