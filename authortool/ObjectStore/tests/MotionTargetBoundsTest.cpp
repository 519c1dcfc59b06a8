// A motion tween's target measured over a window of frames or at the
// playhead: its transformation point and its own drawing are both counted
// where the tween carries it, at the same frames.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RectTestSupport.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/TenFrameTweenFixture.h"

namespace motiontargetbounds {

using namespace symboltest;

namespace {

void ExpectNear(const SRECT& measured, const SRECT& expected)
{
    recttest::ExpectNear(measured, expected, 1);
}

// A clip carried 2700 x 1350 twips over ten frames by a motion tween,
// 300 x 150 a frame, its transformation point far right of and below its
// box.
struct CarriedClip {
    // Without `tweened` the clip stays where it is, its point set alike.
    explicit CarriedClip(bool tweened = true)
    {
        clip = d.Place(d.AddSymbol(7, {1}));
        MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
        clip->SetMatrix(&at);
        // The box where the clip stands, before it is tweened.
        CPicBounds own;
        clip->GetBounds(&own, true, true);
        box = own.m_rect;
        if (!tweened) {
            clip->SetCenter(&pivot);
            return;
        }
        made = TweenTenFrames(d, clip);
        clip->SetCenter(&pivot);
    }
    ~CarriedClip() { d.content->SetCurrentFrame(0); }

    static SPOINT Carried(SPOINT p, int frame) { return SPOINT{p.x + 300 * frame, p.y + 150 * frame}; }
    SRECT BoxAt(int frame) const
    {
        return SRECT{box.xmin + 300 * frame, box.xmax + 300 * frame, box.ymin + 150 * frame, box.ymax + 150 * frame};
    }

    SymbolDocument d;
    CPicSymbol* clip = nullptr;
    SRECT box{0, 0, 0, 0};
    bool made = false;
    const SPOINT pivot{9000, 7000};
};

struct WindowCase {
    const char* name;
    int first, last, playhead;
    MATRIX m;
    std::vector<int> drawnAt;    // frames whose drawing is counted
    std::vector<int> pointAt;    // frames whose point is counted
};

const MATRIX kUpright{fixed1, 0, 0, fixed1, 0, 0};

const WindowCase kWindows[] = {
    {"the whole span", 0, 9, 0, kUpright, {0, 9}, {0, 9}},
    {"frames 3 to 5", 3, 5, 0, kUpright, {3, 5}, {3, 5}},
    {"frames 3 to 5, moved", 3, 5, 8, MATRIX{fixed1, 0, 0, fixed1, 6000, -2500}, {3, 5}, {3, 5}},
    {"frames 3 to 5, doubled", 3, 5, 8, MATRIX{2 * fixed1, 0, 0, 2 * fixed1, 0, 0}, {3, 5}, {3, 5}},
    {"frames 7 to 30, past the span", 7, 30, 0, kUpright, {0, 9}, {0, 9}},
    {"frame 4 with the playhead at the keyframe", 4, 4, 0, kUpright, {4}, {4}},
    {"frame 4 with the playhead at frame 6", 4, 4, 6, kUpright, {4}, {4}},
    {"frame 4 with the playhead at frame 6, doubled", 4, 4, 6, MATRIX{2 * fixed1, 0, 0, 2 * fixed1, 0, 0}, {4},
     {4}},
    {"frame 20, past the span, with the playhead at frame 6", 20, 20, 6, kUpright, {0}, {0}},
    {"the whole timeline with the playhead at the end", -kLastFrame, kLastFrame, 9, kUpright, {9}, {9}},
    {"frames 5 back to 3", 5, 3, 0, kUpright, {0}, {}},
};

SRECT Measure(CPicSymbol* clip, const WindowCase& c, bool noCenters)
{
    CPicBounds bounds;
    bounds.m_matrix = c.m;
    bounds.m_windowFirst = c.first;
    bounds.m_windowLast = c.last;
    clip->GetBounds(&bounds, noCenters, true);
    return bounds.m_rect;
}

} // namespace

// The point is counted where the tween carries it: at every frame of a
// window of several frames or of one frame (where it stands for a frame
// past the span), at the playhead for the whole timeline, and not at all
// for a window that ends before it starts. The rest of the rectangle is the
// drawing's, measured without the point.
TEST(MotionTargetBounds, ATargetCountsItsPointWhereTheTweenCarriesIt)
{
    CarriedClip scene;
    ASSERT_TRUE(scene.made);
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        scene.d.content->SetCurrentFrame(c.playhead);
        SRECT expected = Measure(scene.clip, c, true);
        for (const int frame : c.pointAt) {
            const SPOINT p = CarriedClip::Carried(scene.pivot, frame);
            SPOINT placed;
            MatrixTransformPoint(&c.m, &p, &placed);
            RectUnionPoint(&placed, &expected);
        }
        ExpectNear(Measure(scene.clip, c, false), expected);
    }
}

// The instance's own drawing follows the same frames as its point: over a
// window, the box at each of its frames; over every frame, where the
// playhead shows it. (Measured at its keyframe while the point moved, the rectangle
// mixed two frames: a drag of the tween's path, or a convert of its
// target, read it so.)
TEST(MotionTargetBounds, ATargetsDrawingIsMeasuredAtTheFramesItsPointIs)
{
    CarriedClip scene;
    ASSERT_TRUE(scene.made);
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        scene.d.content->SetCurrentFrame(c.playhead);
        SRECT expected;
        RectSetEmpty(&expected);
        for (const int frame : c.drawnAt) {
            SRECT placed;
            const SRECT at = scene.BoxAt(frame);
            MatrixTransformRect(&c.m, &at, &placed);
            RectUnion(&expected, &placed, &expected);
        }
        ExpectNear(Measure(scene.clip, c, true), expected);
    }
}

// The span works its in-between frames out again with the playhead inside
// it: each frame's rectangle is the target's box where that frame puts it,
// whatever frame the playhead shows (the target is measured where it
// stands, and the frame's matrix places it once).
TEST(MotionTargetBounds, InBetweenFramesWorkedOutAtAnyPlayheadFrameTheirBoxes)
{
    CarriedClip scene;
    ASSERT_TRUE(scene.made);
    for (const int playhead : {0, 6, 9}) {
        SCOPED_TRACE("the playhead at frame " + std::to_string(playhead));
        scene.d.content->SetCurrentFrame(playhead);
        scene.d.key->RecalculateMotionObjectFrames(true);
        for (int frame = 0; frame <= 9; ++frame) {
            SCOPED_TRACE(frame);
            SRECT r;
            ASSERT_TRUE(scene.clip->GetAnimationFrame(&r, static_cast<unsigned>(frame), false));
            ExpectNear(r, scene.BoxAt(frame));
        }
    }
}

// The span measured a frame at a time, as the per-frame exporters measure
// it: each frame's box where that frame shows the target, its first frame
// included, wherever the playhead stands.
TEST(MotionTargetBounds, TheSpanMeasuredAFrameAtATimeGivesEachFramesBox)
{
    CarriedClip scene;
    ASSERT_TRUE(scene.made);
    for (const int playhead : {0, 6}) {
        SCOPED_TRACE("the playhead at frame " + std::to_string(playhead));
        scene.d.content->SetCurrentFrame(playhead);
        for (int frame = 0; frame <= 9; ++frame) {
            SCOPED_TRACE(frame);
            CPicBounds bounds;
            bounds.m_windowFirst = bounds.m_windowLast = frame;
            scene.d.key->GetBounds(&bounds, true, true);
            ExpectNear(bounds.m_rect, scene.BoxAt(frame));
        }
    }
}

// Turned in 3D, the target of a tween that moves it only flat turns about
// its own transformation point (not kept as a 3D centre); a clip outside
// any tween about the middle of its box, kept once it has a point.
TEST(MotionTargetBounds, TheTargetOfAFlatTweenTurnsIn3DAboutItsOwnPoint)
{
    for (const bool tweened : {true, false}) {
        SCOPED_TRACE(tweened ? "tweened" : "not tweened");
        CarriedClip scene(tweened);
        ASSERT_EQ(scene.made, tweened);
        ASSERT_EQ(scene.clip->BelongsToNewAnimationSpan(), tweened);
        ThreeDInstance* placement = scene.clip->GetThreeDInstance();
        ASSERT_NE(placement, nullptr);
        SPOINT3D centre{};
        placement->GetCenter3D(centre, true);
        SRECT frame;
        scene.clip->GetFrame(&frame, kLastFrame);
        SPOINT middle;
        RectGetPoint(&frame, 8, &middle);
        const SPOINT expected = tweened ? scene.pivot : middle;
        EXPECT_EQ(centre.x, expected.x);
        EXPECT_EQ(centre.y, expected.y);
        EXPECT_EQ(centre.z, 0);
        EXPECT_EQ(placement->HasCenter3D(), !tweened) << "kept only as the middle of the box";
    }
}

// A clip holding two boxes at opposite corners of its symbol, carried by a
// motion tween, measured at its in-between frames under a turning matrix
// (as the exporters measure a turned instance's frame): the
// rectangle is round the boxes where the frame puts them, turned, not the
// frame's upright rectangle turned (which reaches past them at its empty
// corners).
TEST(MotionTargetBounds, AnInBetweenUnderATurnIsFramedRoundTheDrawingsItPlaces)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(8, {1}, {0});
    auto* inside = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    const SRECT boxes[2] = {{0, 400, 0, 400}, {1600, 2000, 1600, 2000}};
    inside->AddChild(new Box("near", boxes[0]), CPicObj::kLast);
    inside->AddChild(new Box("far", boxes[1]), CPicObj::kLast);
    CPicSymbol* clip = d.Place(page);
    MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
    clip->SetMatrix(&at);
    ASSERT_TRUE(TweenTenFrames(d, clip));

    const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
    const double turn = 30 * 3.14159265358979 / 180;
    const struct {
        const char* name;
        MATRIX m;
        int frame;
    } cases[] = {
        {"turned 30 degrees, frame 4", MATRIX{fixed(std::cos(turn)), fixed(std::sin(turn)), fixed(-std::sin(turn)),
                                              fixed(std::cos(turn)), 0, 0}, 4},
        {"turned -45 degrees and moved, frame 9",
         MATRIX{fixed(std::cos(-0.7854)), fixed(std::sin(-0.7854)), fixed(-std::sin(-0.7854)), fixed(std::cos(-0.7854)),
                3000, -2000}, 9},
        {"turned 120 degrees and doubled, frame 6",
         MATRIX{fixed(2 * std::cos(2.0944)), fixed(2 * std::sin(2.0944)), fixed(-2 * std::sin(2.0944)),
                fixed(2 * std::cos(2.0944)), 0, 0}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SRECT expected;
        RectSetEmpty(&expected);
        for (const SRECT& b : boxes)
            for (const SPOINT corner : {SPOINT{b.xmin, b.ymin}, SPOINT{b.xmax, b.ymin}, SPOINT{b.xmin, b.ymax},
                                        SPOINT{b.xmax, b.ymax}}) {
                const SPOINT carried{corner.x + 2000 + 300 * c.frame, corner.y + 1000 + 150 * c.frame};
                SPOINT placed;
                MatrixTransformPoint(&c.m, &carried, &placed);
                RectUnionPoint(&placed, &expected);
            }
        CPicBounds bounds;
        bounds.m_includeCenters = true;
        bounds.m_extra = true;
        bounds.m_matrix = c.m;
        bounds.m_windowFirst = bounds.m_windowLast = c.frame;
        d.key->GetBounds(&bounds, true, true);
        recttest::ExpectNear(bounds.m_rect, expected, 2);
        // The upright rectangle turned is looser by far: the row tells the
        // two apart.
        const SRECT upright{2000 + 300 * c.frame, 4000 + 300 * c.frame, 1000 + 150 * c.frame, 3000 + 150 * c.frame};
        SRECT loose;
        MatrixTransformRect(&c.m, &upright, &loose);
        EXPECT_GT((loose.xmax - loose.xmin) - (expected.xmax - expected.xmin) +
                      (loose.ymax - loose.ymin) - (expected.ymax - expected.ymin),
                  200);
    }
}

} // namespace motiontargetbounds
