// The marks of a selected clip placed in 3D, drawn by the stage and by the
// renderer: the registration cross where the clip's origin is drawn, which
// its 3D placement (a 3D tween's in-between included) carries away from its
// flat matrix's translation; the centre point (the renderer's) and the 3D
// axes (the stage's) from its 3D centre, which a move handed to its 3D
// tween carries along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace marksin3d {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::ProjectedByHand;
using livestagetest::SelectionsOnStage;
using livestagetest::ShowOnly;

// Where `bits` shows a registration cross: the pixel at which its two
// black bars cross, for each. Its arms are black three and four pixels out
// from there and the white bars under them show beside the arms' ends (a
// motion path's dot drawn over its middle tints those pinkish), which a
// centre point's rings alone, white inside a black outline, never give.
std::vector<SPOINT> CrossesIn(CBitBuffer& bits)
{
    auto channels = [&](int32_t x, int32_t y, bool lowest) {
        const uint32_t p = bits.Row(y)[x];
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return lowest ? std::min({r, g, b}) : std::max({r, g, b});
    };
    auto black = [&](int32_t x, int32_t y) { return channels(x, y, false) <= 64; };
    auto light = [&](int32_t x, int32_t y) { return channels(x, y, true) >= 160; };
    std::vector<SPOINT> found;
    for (int32_t y = 5; y + 5 < bits.height(); ++y)
        for (int32_t x = 5; x + 5 < bits.width(); ++x) {
            bool cross = true;
            for (const int k : {3, 4})
                cross = cross && black(x - k, y) && black(x + k, y) && black(x, y - k) && black(x, y + k);
            for (const int side : {-1, 1})
                for (const int end : {-3, 3})
                    cross = cross && light(x + end, y + side) && light(x + side, y + end);
            if (cross)
                found.push_back(SPOINT{x, y});
        }
    return found;
}

// The clip's origin (twips) where its flat matrix, a tween's in-between
// matrix after it and its 3D matrix (when it has one) place it, drawn
// through the document's perspective.
SPOINT OriginByHand(CSketchDoc& doc, const MATRIX& flat, const Matrix3D* m)
{
    if (!m)
        return SPOINT{flat.tx, flat.ty};
    const SRECT origin{0, 0, 0, 0};
    const SRECT at = ProjectedByHand(doc, origin, flat, *m);
    return SPOINT{at.xmin, at.ymin};
}

// A clip placed in 3D, selected, at 100 and 200 %: Effects' box turned
// about x and about y at its keyframe, and Motion's box in its motion tween
// made 3D and turned towards the span's end, at an in-between frame. The
// stage and the renderer each draw one registration cross, where the
// clip's origin is drawn (worked out by hand through its placement and
// the document's perspective), not at its flat matrix's translation. Motion's
// box at the same in-between of its tween left flat is the control: its
// cross stands where its matrix and the in-between's place its origin.
TEST(MarksIn3DOnStage, TheRegistrationCrossStandsWhereTheClipsOriginIsDrawnOnTheStageAndByTheRenderer)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        const char* example;
        const char* layer;  // Motion's: the tweened clip's
        int axis;          // Effects' box: turned about x (0) or y (1) by `turn` radians
        float turn;
        double x, y;       // Motion's box: degrees at the span's end
        bool threeD;       // Motion's box: its tween made 3D
        bool at200 = true; // (Motion's ball lies below the view at 200 %)
    } cases[] = {
        {"Effects' box turned about x", "Effects", "", 0, 0.6f, 0, 0, true},
        {"Effects' box turned about y", "Effects", "", 1, 0.7f, 0, 0, true},
        {"Motion's box at a 3D in-between turned about y", "Motion", "Box", 0, 0, 0, 60, true},
        {"Motion's box at a 3D in-between turned about x", "Motion", "Box", 0, 0, 70, 0, true},
        {"Motion's ball at a flat in-between", "Motion", "Ball", 0, 0, 0, 0, false, false},
    };
    const int frame = 5;
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleOnView<OnStageView> inView(c.example);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        CPicObj* clip = nullptr;
        CPicFrame* span = nullptr;
        const bool tweened = std::string(c.example) == "Motion";
        if (tweened) {
            ShowOnly(view.PageObj(), c.layer);
            clip = KeyOn(view.PageObj(), c.layer, &span);
            ASSERT_TRUE(clip && clip->IsPicSymbol() && span);
            if (c.threeD) {
                span->ConvertMotionObject2Dto3D(false);
                ASSERT_TRUE(span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), c.x, c.y, 0));
                span->RecalculateMotionObjectFrames(true);
                ASSERT_TRUE(clip->BelongsTo3DMotionObject());
            }
            view.SetActiveFrame(frame);
        } else {
            clip = placedin3dinstancetest::PlacedIn3DInstance(view);
            ASSERT_TRUE(clip) << "the example's box is placed in 3D";
            CPicFrame* key = clip->GetParent() ? clip->GetParent()->GetCPicFramePtr() : nullptr;
            CPicLayer* layer = key && key->GetParent() ? key->GetParent()->GetCPicLayerPtr() : nullptr;
            ASSERT_TRUE(layer);
            ShowOnly(view.PageObj(), layer->GetName().ToUtf8().c_str());
            Matrix3D turned;
            clip->GetMatrix3D(&turned);
            turned.preRotateAboutAxis(c.axis, c.turn);
            clip->SetMatrix3D(turned, false);
            clip->Invalidate(CPicObj::kInvalidateSelf);
        }
        // (The records of a span in 3D are made once the stage shows it.)
        CBitBuffer shown;
        DrawBothWays(view, shown);

        MATRIX flat;
        clip->GetMatrix(&flat);
        Matrix3D own3D;
        const Matrix3D* m = nullptr;
        if (tweened) {
            CBetweenInfo* record = nullptr;
            ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record) && record) << "an in-between";
            ASSERT_EQ(span->InBetween3D(clip, *record), c.threeD);
            MATRIX own = flat;
            MatrixConcat(&own, &record->m_matrix, &flat);
            if (c.threeD)
                m = &record->m_matrix3D;
        } else {
            clip->GetMatrix3D(&own3D);
            m = &own3D;
        }
        const SPOINT origin = OriginByHand(doc, flat, m);
        MATRIX plain;
        clip->GetMatrix(&plain);
        if (c.threeD) {
            EXPECT_GT(std::hypot(origin.x - plain.tx, origin.y - plain.ty), 5 * 20.0)
                << "its origin is drawn away from its flat matrix's translation";
        }

        clip->Select(true, false);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            if (zoom > 3277 && !c.at200)
                continue;
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const double scale = zoom / 3277.0 / 20.0;
            CBitBuffer staged;
            DrawBothWays(view, staged);
            for (auto [bits, who] : {std::pair{&staged, "the stage"}, {&view.Bits(), "the renderer"}}) {
                SCOPED_TRACE(who);
                const std::vector<SPOINT> crosses = CrossesIn(*bits);
                std::printf("%-46s at %3d %%, %-12s: origin by hand %.1f %.1f px, %zu cross(es)", c.what,
                            zoom * 100 / 3277, who, origin.x * scale, origin.y * scale, crosses.size());
                for (const SPOINT& at : crosses)
                    std::printf(" at %d %d", at.x + 1, at.y + 1);
                std::printf("\n");
                EXPECT_EQ(crosses.size(), 1u) << "one registration cross";
                if (crosses.size() != 1)
                    continue;
                // The black bars cross a pixel above and left of the
                // handle's point.
                EXPECT_NEAR(crosses[0].x + 1, origin.x * scale, 1.0) << "where the clip's origin is drawn";
                EXPECT_NEAR(crosses[0].y + 1, origin.y * scale, 1.0);
            }
            ++checked;
        }
        clip->Select(false, false);
    }
    EXPECT_EQ(checked, 9);
}

// Where the marks selecting adds to a drawing (`selected` against `plain`)
// lie, the frame round `box` (device pixels: the pixels within 2.5 of its
// sides) aside: how many lie within `near` pixels of `centre` (device
// pixels), and how many lie further away, the 3D axes (x red, y green, z
// blue) counted apart, with the distance of the axes' pixel nearest to it.
// Where `path` is given (the pixels a motion path shows on, lying over the
// marks), a pixel there counts as an axis when selecting pulled it towards
// one axis's colour alone: up in that channel, down or kept in the others.
struct Marks {
    long near = 0, astray = 0, axes = 0, axesAstray = 0, axesUnderPath = 0;
    double axesFrom = 1e9;
};

// The axis colour (0xFF0000, 0x00FF00 or 0x0000FF) that a path lying over
// it would turn `plain` into `selected` by, or 0.
uint32_t AxisUnderPath(uint32_t selected, uint32_t plain)
{
    int delta[3];
    for (int i = 0; i < 3; ++i)
        delta[i] = int((selected >> (16 - 8 * i)) & 0xFF) - int((plain >> (16 - 8 * i)) & 0xFF);
    for (int i = 0; i < 3; ++i) {
        bool towards = delta[i] > 0;
        for (int j = 0; j < 3; ++j)
            towards = towards && (j == i || delta[j] <= 0);
        if (towards)
            return 0xFFu << (16 - 8 * i);
    }
    return 0;
}

Marks MarksRound(CBitBuffer& selected, CBitBuffer& plain, const SRECT& box, double cx, double cy, double near,
                 double axisLength, const std::vector<bool>* path = nullptr)
{
    const std::vector<bool> added = livestagetest::Differences(selected, plain);
    Marks out;
    for (int32_t y = 0; y < selected.height(); ++y)
        for (int32_t x = 0; x < selected.width(); ++x) {
            if (!added[static_cast<std::size_t>(y) * static_cast<std::size_t>(selected.width()) +
                       static_cast<std::size_t>(x)])
                continue;
            const double px = x + 0.5, py = y + 0.5;
            const double dx = std::max({box.xmin - px, px - box.xmax, 0.0});
            const double dy = std::max({box.ymin - py, py - box.ymax, 0.0});
            const double inside = std::min({px - box.xmin, box.xmax - px, py - box.ymin, box.ymax - py});
            if (std::hypot(dx, dy) <= 2.5 && inside <= 2.5)
                continue;   // the frame
            const double from = std::hypot(px - cx, py - cy);
            const uint32_t p = selected.Row(y)[x] & 0xFFFFFF;
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(selected.width()) + static_cast<std::size_t>(x);
            const bool underPath = path && (*path)[i] && AxisUnderPath(p, plain.Row(y)[x] & 0xFFFFFF) != 0;
            out.axesUnderPath += underPath;
            if (p == 0xFF0000 || p == 0x00FF00 || p == 0x0000FF || underPath) {
                ++out.axes;
                out.axesAstray += from > axisLength + 1.5;
                out.axesFrom = std::min(out.axesFrom, from);
            } else if (from <= near) {
                ++out.near;
            } else {
                ++out.astray;
            }
        }
    return out;
}

// Motion's box in its motion tween made 3D and turned 60 degrees about y
// towards the span's end, selected at 100 and 200 %: at an in-between, and
// at that in-between and at the keyframe once the keyframe's clip has been
// moved (30, 15) px (the move goes to the tween, which carries the 3D
// centre). The box's middle is its transformation point; worked out by
// hand where its placement there and the document's perspective show it,
// the renderer's marks inside the frame (its centre point and cross) all
// lie within 6 pixels of it, and so do the stage's (its cross), its 3D axes
// starting there (under the cross) and reaching no further than their
// length.
TEST(MarksIn3DOnStage, TheCentrePointAndThe3DAxesStandAtTheClipsMovedCentreOnTheStageAndByTheRenderer)
{
    SelectionsOnStage on;
    ExampleOnView<OnStageView> inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    CSketchDoc& doc = inView.example.doc;
    view.DeselectAll();
    ShowOnly(view.PageObj(), "Box");
    CPicFrame* span = nullptr;
    auto* box = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), "Box", &span));
    ASSERT_TRUE(box && box->IsPicSymbol() && span);
    CPicLayer* boxLayer = span->Layer();
    CPicLayer* other = nullptr;
    for (CPicObj* row = view.PageObj()->GetFirstChild(); row && !other; row = row->GetNext())
        if (auto* layer = row->GetCPicLayerPtr(); layer && layer != boxLayer)
            other = layer;
    ASSERT_TRUE(boxLayer && other);
    ASSERT_TRUE(livestagetest::TurnedIn3D(span, 0, 60, 0));
    ASSERT_TRUE(box->BelongsTo3DMotionObject());
    const SRECT contents = livestagetest::ContentsOf(box);
    SPOINT middle;
    RectGetPoint(&contents, 8, &middle);
    const SRECT atMiddle{middle.x, middle.x, middle.y, middle.y};

    const struct {
        const char* what;
        int frame;
        bool move;   // the keyframe's clip moved first
    } steps[] = {{"at an in-between", 5, false}, {"the keyframe's clip moved", 5, true}, {"at the keyframe", 0, false}};
    int checked = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.move) {
            view.SetActiveFrame(0);
            box->Select(true, false);
            MATRIX by;
            MatrixIdentity(&by);
            by.tx = 600, by.ty = 300;
            view.TransformSelection(&by, false, false, false, false, true);
            view.DeselectAll();
        }
        view.SetActiveFrame(step.frame);
        CBitBuffer shown;
        DrawBothWays(view, shown);
        // Its placement there: its own matrix, the in-between's after it and
        // the in-between's 3D matrix, or at the keyframe its own 3D matrix.
        MATRIX flat;
        box->GetMatrix(&flat);
        Matrix3D m;
        box->GetMatrix3D(&m);
        CBetweenInfo* record = nullptr;
        if (span->InBetween(step.frame - span->FrameNum(), record) && record && span->InBetween3D(box, *record)) {
            MATRIX own = flat;
            MatrixConcat(&own, &record->m_matrix, &flat);
            m = record->m_matrix3D;
        } else {
            record = nullptr;
            ASSERT_EQ(step.frame, 0) << "an in-between in 3D";
        }
        const SRECT centre = ProjectedByHand(doc, atMiddle, flat, m);
        SRECT bounds;
        {
            const CPicFrame::KeyPlacedInBetween inside(span, box, record);
            bool is3D = false;
            box->GetSelectionBounds(step.frame, bounds, is3D);
        }
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const double scale = zoom / 3277.0 / 20.0;
            const double cx = centre.xmin * scale, cy = centre.ymin * scale;
            const SRECT framed{static_cast<SCOORD>(bounds.xmin * scale), static_cast<SCOORD>(bounds.xmax * scale),
                               static_cast<SCOORD>(bounds.ymin * scale), static_cast<SCOORD>(bounds.ymax * scale)};
            box->Select(false, false);
            // Where the box's motion path shows: it shows on the current
            // layer alone.
            other->SetCurrent();
            CBitBuffer pathless;
            DrawBothWays(view, pathless);
            boxLayer->SetCurrent();
            CBitBuffer plain, plainDrawn;
            livestagetest::DrawBothWaysInto(view, plain, plainDrawn);
            const std::vector<bool> path = livestagetest::Differences(plain, pathless);
            box->Select(true, false);
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(view, staged, drawn);
            box->Select(false, false);
            const double axisLength = 500 * scale;
            const Marks onStage = MarksRound(staged, plain, framed, cx, cy, 6, axisLength, &path);
            const Marks byRenderer = MarksRound(drawn, plainDrawn, framed, cx, cy, 6, axisLength);
            std::printf("%-26s at %3d %%: centre by hand %.1f %.1f px; stage %ld near, %ld astray, %ld of axes "
                        "(%ld under the path, %ld astray, nearest %.1f px); renderer %ld near, %ld astray, %ld of "
                        "axes\n",
                        step.what, zoom * 100 / 3277, cx, cy, onStage.near, onStage.astray, onStage.axes,
                        onStage.axesUnderPath, onStage.axesAstray, onStage.axesFrom, byRenderer.near,
                        byRenderer.astray, byRenderer.axes);
            EXPECT_GT(byRenderer.near, 30) << "the renderer's centre point and cross stand there";
            EXPECT_EQ(byRenderer.astray, 0) << "and no mark of the renderer's elsewhere";
            EXPECT_EQ(byRenderer.axes, 0) << "the renderer draws no 3D axes";
            EXPECT_GT(onStage.near, 20) << "the stage's cross stands there";
            EXPECT_EQ(onStage.astray, 0) << "and no other mark of the stage's";
            EXPECT_GT(onStage.axes, axisLength) << "the stage draws the 3D axes";
            EXPECT_LE(onStage.axesFrom, 6.0) << "from there (their start under the cross)";
            EXPECT_EQ(onStage.axesAstray, 0) << "no longer than their length";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

} // namespace marksin3d
