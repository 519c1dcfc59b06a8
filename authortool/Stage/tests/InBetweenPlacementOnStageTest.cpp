// A clip at a tween's in-between frame on the live stage: placed for the
// frame by its tween (a motion tween in 3D lends the in-between's placement
// to the key object while it draws and frames itself), drawn and framed as
// the renderer draws and frames it, whatever the playhead, the tween or the
// keyframe did before, and left with its own placement afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace inbetweenonstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::CompareFeedback;
using livestagetest::DrawBothWays;
using livestagetest::DrawBothWaysInto;
using livestagetest::FeedbackPixels;
using livestagetest::FollowedBy;
using livestagetest::KeyOn;
using livestagetest::PlaceIn3D;
using livestagetest::ProjectedByHand;
using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using livestagetest::ShowOnly;
using livestagetest::TurnedIn3D;
using livestagetest::TurnedClipAtKeyframe;

// Motion opened on a view, nothing selected and only its layer `name`
// shown: `key` is the key object of that layer's first span, `span`.
struct OneLayerOfMotion {
    explicit OneLayerOfMotion(const char* name) : inView("Motion"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        ShowOnly(view.PageObj(), name);
        key = KeyOn(view.PageObj(), name, &span);
    }
    ExampleOnView<OnStageView> inView;
    OnStageView& view;
    CPicFrame* span = nullptr;
    CPicObj* key = nullptr;
};

// What an object keeps of its own placement: its 2D and 3D matrices and
// its stored 3D centre.
struct OwnPlacement {
    MATRIX m{};
    Matrix3D m3;
    SPOINT3D centre{};
    bool operator==(const OwnPlacement& o) const
    {
        return m.a == o.m.a && m.b == o.m.b && m.c == o.m.c && m.d == o.m.d && m.tx == o.m.tx && m.ty == o.m.ty &&
               std::equal(std::begin(m3.m), std::end(m3.m), std::begin(o.m3.m)) && centre.x == o.centre.x &&
               centre.y == o.centre.y && centre.z == o.centre.z;
    }
};

OwnPlacement PlacementOf(CPicObj* object)
{
    OwnPlacement p;
    object->GetMatrix(&p.m);
    object->GetMatrix3D(&p.m3);
    if (ThreeDInstance* threeD = object->GetThreeDInstance())
        p.centre = threeD->GetStoredCenter3D();
    return p;
}

// The box a clip in a motion tween in 3D is drawn in at `frame`, by hand:
// its symbol's contents placed by its own matrix and the frame's record's,
// then by the record's 3D matrix.
bool BoxByHand(CSketchDoc& doc, CPicFrame* span, CPicSymbol* clip, int frame, SRECT& box)
{
    livestagetest::InBetweenIn3D at;
    if (!livestagetest::PlacedInBetweenIn3D(span, clip, frame, at))
        return false;
    box = ProjectedByHand(doc, at.contents, at.flat, *at.m);
    return true;
}

// The clip's selection bounds at `frame`, taken where its in-between (if
// any) places it.
SRECT SelectionBoundsAt(CPicFrame* span, CPicSymbol* clip, int frame)
{
    CBetweenInfo* record = nullptr;
    span->InBetween(frame - span->FrameNum(), record);
    const CPicFrame::KeyPlacedInBetween inside(span, clip, record);
    SRECT bounds;
    bool is3D = false;
    clip->GetSelectionBounds(frame, bounds, is3D);
    return bounds;
}

// The pixels where `a` and `b` differ by more than 2 in a channel (only
// those of `a` that are blue, with `blue`), and the box round them (empty:
// xmin > xmax).
struct Ink {
    long pixels = 0;
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
};

Ink InkOver(CBitBuffer& a, CBitBuffer& b, bool blue = false)
{
    const std::vector<bool> differs = livestagetest::Differences(a, b);
    Ink ink;
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        for (int32_t x = 0; x < a.width(); ++x) {
            // (Blue well above red: Motion's box, not its red motion path.)
            if (!differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) +
                         static_cast<std::size_t>(x)] ||
                (blue && int{p[x * 4]} <= int{p[x * 4 + 2]} + 60))
                continue;
            ++ink.pixels;
            ink.xmin = std::min(ink.xmin, x), ink.xmax = std::max(ink.xmax, x + 1);
            ink.ymin = std::min(ink.ymin, y), ink.ymax = std::max(ink.ymax, y + 1);
        }
    }
    return ink;
}

// Motion's box in its motion tween made 3D, turned 60 degrees about y
// towards the span's end, selected; the playhead moved between
// in-betweens, the keyframe's clip moved and scaled, the tween turned
// further, one after the other. After each step the stage draws the clip
// where its in-between places it by hand and frames it round that box, as
// the renderer does; the selection bounds there are that box; and drawing
// leaves the clip its own placement and its keyframe's bounds as they were.
TEST(InBetweenPlacementOnStage, AClipAtA3DInBetweenFollowsThePlayheadTheTweenAndItsKeyframeOnTheStage)
{
    SelectionsOnStage on;
    OneLayerOfMotion motion("Box");
    ASSERT_TRUE(motion.inView.example.opened);
    OnStageView& view = motion.view;
    CSketchDoc& doc = motion.inView.example.doc;
    CPicFrame* span = motion.span;
    auto* box = static_cast<CPicSymbol*>(motion.key);
    ASSERT_TRUE(box && box->IsPicSymbol() && span);
    ASSERT_TRUE(TurnedIn3D(span, 0, 60, 0));
    ASSERT_TRUE(box->BelongsTo3DMotionObject());

    enum Edit { kNone, kMoveKey, kScaleKey, kTurnTween };
    const struct {
        const char* what;
        int frame;
        Edit edit;
    } steps[] = {{"at frame 5", 5, kNone},
                 {"the playhead on to frame 7", 7, kNone},
                 {"the keyframe's clip moved", 7, kMoveKey},
                 {"the tween turned further", 7, kTurnTween},
                 {"the playhead back to frame 3", 3, kNone},
                 {"the keyframe's clip scaled", 3, kScaleKey},
                 {"the playhead on to frame 8", 8, kNone}};
    CBitBuffer empty, emptyDrawn;
    ShowOnly(view.PageObj(), "");
    DrawBothWaysInto(view, empty, emptyDrawn);
    ShowOnly(view.PageObj(), "Box");
    int checked = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.edit == kMoveKey || step.edit == kScaleKey) {
            view.SetActiveFrame(0);
            view.DeselectAll();
            box->Select(true, false);
            MATRIX change;
            MatrixIdentity(&change);
            if (step.edit == kMoveKey) {
                change.tx = 600, change.ty = 300;
            } else {
                change.a = change.d = fixed1 / 5 * 4;
            }
            view.TransformSelection(&change, step.edit == kScaleKey, false, false, false, true);
            view.DeselectAll();
        } else if (step.edit == kTurnTween) {
            ASSERT_TRUE(span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), 0, 75, 0));
            span->RecalculateMotionObjectFrames(true);
        }
        view.SetActiveFrame(step.frame);
        box->Select(false, false);
        CBitBuffer plain, plainDrawn;
        const double unselected = DrawBothWaysInto(view, plain, plainDrawn);
        SRECT byHand;
        ASSERT_TRUE(BoxByHand(doc, span, box, step.frame, byHand)) << "an in-between in 3D";
        const double scale = 1 / 20.0;
        for (auto [drawing, nothing] : {std::pair{&plain, &empty}, {&plainDrawn, &emptyDrawn}}) {
            SCOPED_TRACE(drawing == &plain ? "the stage's drawing" : "the renderer's drawing");
            const Ink ink = InkOver(*drawing, *nothing, true);
            ASSERT_GT(ink.pixels, 0);
            EXPECT_NEAR(ink.xmin, byHand.xmin * scale, 2.0) << "the clip is drawn where its in-between places it";
            EXPECT_NEAR(ink.xmax, byHand.xmax * scale, 2.0);
            EXPECT_NEAR(ink.ymin, byHand.ymin * scale, 2.0);
            EXPECT_NEAR(ink.ymax, byHand.ymax * scale, 2.0);
        }
        const OwnPlacement before = PlacementOf(box);
        CPicBounds keyBounds;
        box->GetBounds(&keyBounds, false, true);
        box->Select(true, false);
        CBitBuffer staged, drawn;
        const double selected = DrawBothWaysInto(view, staged, drawn);
        const FeedbackPixels f = CompareFeedback(drawn, staged, plainDrawn, plain);
        const SRECT bounds = SelectionBoundsAt(span, box, step.frame);
        std::printf("%-30s: by hand %.1f %.1f %.1f %.1f px, selection bounds %.1f %.1f %.1f %.1f px; apart %.4f %% "
                    "unselected, %.4f %% selected; feedback %ld drawn, %ld shown, %ld missing, %ld extra\n",
                    step.what, byHand.xmin * scale, byHand.ymin * scale, byHand.xmax * scale, byHand.ymax * scale,
                    bounds.xmin * scale, bounds.ymin * scale, bounds.xmax * scale, bounds.ymax * scale,
                    unselected * 100, selected * 100, f.drawn, f.shown, f.missing, f.extra);
        EXPECT_LE(unselected, 0.0002) << "the stage draws the clip as the renderer does";
        EXPECT_LE(selected, 0.001) << "selected, too";
        EXPECT_GT(f.drawn, 400) << "the renderer frames it";
        EXPECT_LE(f.missing, f.drawn / 8) << "the renderer's frame shows on the stage";
        EXPECT_LE(f.extra, f.shown / 4) << "the stage frames it where the renderer does";
        for (const auto& [got, wanted] : {std::pair{bounds.xmin, byHand.xmin}, {bounds.xmax, byHand.xmax},
                                           {bounds.ymin, byHand.ymin}, {bounds.ymax, byHand.ymax}}) {
            EXPECT_NEAR(got, wanted, 40) << "its selection bounds are where its in-between places it";
        }
        EXPECT_TRUE(PlacementOf(box) == before) << "drawn and framed, the clip keeps its own placement";
        CPicBounds keyBoundsAfter;
        box->GetBounds(&keyBoundsAfter, false, true);
        EXPECT_EQ(keyBoundsAfter.m_rect.xmin, keyBounds.m_rect.xmin) << "and its keyframe's bounds";
        EXPECT_EQ(keyBoundsAfter.m_rect.xmax, keyBounds.m_rect.xmax);
        EXPECT_EQ(keyBoundsAfter.m_rect.ymin, keyBounds.m_rect.ymin);
        EXPECT_EQ(keyBoundsAfter.m_rect.ymax, keyBounds.m_rect.ymax);
        box->Select(false, false);
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

// The view at a classic tween's keyframe with its key object placed in 3D
// where the tween's in-between at `frame` shows it (its 3D placement, then
// the in-between's matrix), drawn both ways; the key object then gets its
// own placement back.
void ReferenceAtKeyframe(OnStageView& view, CPicFrame* span, CPicObj* key, int frame, CBitBuffer& staged,
                         CBitBuffer& drawn)
{
    CBetweenInfo* record = nullptr;
    ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record) && record);
    Matrix3D own;
    key->GetMatrix3D(&own);
    PlaceIn3D(key, FollowedBy(own, record->m_matrix));
    view.SetActiveFrame(span->FrameNum());
    DrawBothWaysInto(view, staged, drawn);
    PlaceIn3D(key, own);
}

// Tweened turns about x and about z, each on its own and together: a
// motion tween made 3D (Motion's box, turned towards the span's end), and
// a classic tween of a clip turned in depth at both keyframes (Tween's
// ball, placed as a movie clip, moved across the stage under its turn). At in-between
// frames of the motion tween the stage draws the clip, and frames it
// selected, round its in-between's box by hand, as the renderer does. At
// the classic tween's, the stage and the renderer draw it as the renderer
// draws the clip placed in 3D there at the keyframe: its 3D placement,
// then the in-between's matrix. (Its in-betweens show no selection.)
TEST(InBetweenPlacementOnStage, TurnsAboutXAndZAtInBetweensShowOnTheStageAsTheRendererDrawsThem)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        bool motion;
        double x, z;   // degrees: at the span's end, or of both keyframes
    } turns[] = {{"a motion tween about x", true, 70, 0},
                 {"a motion tween about z", true, 0, 90},
                 {"a motion tween about x and z", true, 50, -45},
                 {"a classic tween about x", false, 60, 0},
                 {"a classic tween about z", false, 0, 35},
                 {"a classic tween about x and z", false, 40, 30}};
    int checked = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        const char* layer = t.motion ? "Box" : "Ball";
        ExampleOnView<OnStageView> inView(t.motion ? "Motion" : "Tween");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        ShowOnly(view.PageObj(), "");
        CBitBuffer empty, emptyDrawn;
        DrawBothWaysInto(view, empty, emptyDrawn);
        ShowOnly(view.PageObj(), layer);
        CPicFrame* span = nullptr;
        auto* clip = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), layer, &span));
        ASSERT_TRUE(clip && clip->IsPicSymbol() && span);
        if (t.motion) {
            ASSERT_TRUE(TurnedIn3D(span, t.x, 0, t.z));
            ASSERT_TRUE(clip->BelongsTo3DMotionObject());
        } else {
            ASSERT_EQ(span->GetSpanType(), CPicFrame::kClassicTween);
            CPicFrame* end = span->Layer()->FindFrame(20);
            ASSERT_TRUE(end && end->GetKeyObject());
            for (CPicObj* key : {static_cast<CPicObj*>(clip), end->GetKeyObject()}) {
                TurnedClipAtKeyframe(key, t.x, 0, t.z);
            }
            span->CalcMotionBetween();
        }
        for (const int frame : t.motion ? std::vector<int>{2, 5, 8} : std::vector<int>{0, 2, 5, 8}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            clip->Select(false, false);
            CBitBuffer plain, plainDrawn;
            const double unselected = DrawBothWaysInto(view, plain, plainDrawn);
            const Ink staged = InkOver(plain, empty, t.motion), drawn = InkOver(plainDrawn, emptyDrawn, t.motion);
            std::printf("%-30s at %d: apart %.4f %% unselected; inked %ld on the stage, %ld by the renderer, "
                        "%d..%d x %d..%d px against %d..%d x %d..%d px\n",
                        t.what, frame, unselected * 100, staged.pixels, drawn.pixels, staged.xmin, staged.xmax,
                        staged.ymin, staged.ymax, drawn.xmin, drawn.xmax, drawn.ymin, drawn.ymax);
            ASSERT_GT(drawn.pixels, 200) << "the renderer draws the clip";
            if (!t.motion) {
                EXPECT_LE(unselected, 0.0002) << "the stage draws it as the renderer does";
                if (frame > 0) {
                    CBitBuffer reference, referenceDrawn;
                    ReferenceAtKeyframe(view, span, clip, frame, reference, referenceDrawn);
                    view.SetActiveFrame(frame);
                    CBitBuffer again, againDrawn;
                    DrawBothWaysInto(view, again, againDrawn);
                    const double stageApart = livestagetest::Outliers(again, referenceDrawn);
                    const double rendererApart = livestagetest::Outliers(againDrawn, referenceDrawn);
                    std::printf("%-30s at %d: against the clip placed there in 3D, %.4f %% apart on the stage, "
                                "%.4f %% by the renderer\n", t.what, frame, stageApart * 100, rendererApart * 100);
                    EXPECT_LE(stageApart, 0.0002) << "the stage draws it where its in-between places it in 3D";
                    EXPECT_LE(rendererApart, 0.0002) << "and so does the renderer";
                }
                ++checked;
                continue;
            }
            EXPECT_LE(unselected, 0.0002) << "the stage draws it as the renderer does";
            SRECT byHand;
            ASSERT_TRUE(BoxByHand(doc, span, clip, frame, byHand)) << "an in-between in 3D";
            const double scale = 1 / 20.0;
            EXPECT_NEAR(staged.xmin, byHand.xmin * scale, 2.0) << "drawn where its in-between places it";
            EXPECT_NEAR(staged.xmax, byHand.xmax * scale, 2.0);
            EXPECT_NEAR(staged.ymin, byHand.ymin * scale, 2.0);
            EXPECT_NEAR(staged.ymax, byHand.ymax * scale, 2.0);
            clip->Select(true, false);
            CBitBuffer selectedStaged, selectedDrawn;
            const double selected = DrawBothWaysInto(view, selectedStaged, selectedDrawn);
            const FeedbackPixels f = CompareFeedback(selectedDrawn, selectedStaged, plainDrawn, plain);
            const SRECT bounds = SelectionBoundsAt(span, clip, frame);
            std::printf("%-30s at %d: selected apart %.4f %%; feedback %ld drawn, %ld shown, %ld missing, "
                        "%ld extra\n", t.what, frame, selected * 100, f.drawn, f.shown, f.missing, f.extra);
            EXPECT_LE(selected, 0.001) << "selected, the stage draws it as the renderer does";
            EXPECT_GT(f.drawn, 400) << "the renderer frames it";
            EXPECT_LE(f.missing, f.drawn / 8) << "the renderer's frame shows on the stage";
            EXPECT_LE(f.extra, f.shown / 4) << "the stage frames it where the renderer does";
            for (const auto& [got, wanted] : {std::pair{bounds.xmin, byHand.xmin}, {bounds.xmax, byHand.xmax},
                                               {bounds.ymin, byHand.ymin}, {bounds.ymax, byHand.ymax}}) {
                EXPECT_NEAR(got, wanted, 40) << "its selection bounds are where its in-between places it";
            }
            clip->Select(false, false);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 21);
}

// Motion's Glow (a square placed in 3D, glowing, in a motion tween that
// skews, blurs and tints it) selected at its keyframe and at in-betweens,
// at 100 and 200 %: the stage draws it and its selection as the renderer
// does, its frame round where it is drawn.
TEST(InBetweenPlacementOnStage, AGlowingClipSelectedAtAnInBetweenShowsOnTheStageAsTheRendererDrawsIt)
{
    SelectionsOnStage on;
    OneLayerOfMotion motion("Glow");
    ASSERT_TRUE(motion.inView.example.opened);
    OnStageView& view = motion.view;
    CPicFrame* span = motion.span;
    CPicObj* glow = motion.key;
    ASSERT_TRUE(glow && glow->IsPicSymbol() && span);
    ASSERT_TRUE(glow->GetGraphicEffect()) << "it glows";
    int checked = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        for (const int frame : {0, 3, 5, 8}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            glow->Select(false, false);
            CBitBuffer plain, plainDrawn;
            const double unselected = DrawBothWaysInto(view, plain, plainDrawn);
            glow->Select(true, false);
            CBitBuffer staged, drawn;
            const double selected = DrawBothWaysInto(view, staged, drawn);
            const FeedbackPixels f = CompareFeedback(drawn, staged, plainDrawn, plain);
            std::printf("Glow at %d, zoom %d: apart %.4f %% unselected, %.4f %% selected; feedback %ld drawn, "
                        "%ld shown, %ld missing, %ld extra\n", frame, zoom * 100 / 3277, unselected * 100,
                        selected * 100, f.drawn, f.shown, f.missing, f.extra);
            EXPECT_LE(unselected, 0.0002) << "the stage draws it as the renderer does";
            EXPECT_LE(selected, 0.001) << "selected, too";
            EXPECT_GT(f.drawn, 200) << "the renderer frames it";
            EXPECT_LE(f.missing, f.drawn / 8) << "the renderer's frame shows on the stage";
            EXPECT_LE(f.extra, f.shown / 4) << "the stage frames it where the renderer does";
            glow->Select(false, false);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8);
}

// Motion's box in its motion tween made 3D, turned about y, with a centre
// of its own but no stored 3D centre, selected and shown at an in-between
// (its 3D axes drawn there work a 3D centre out and store it): a 3D
// centre it keeps afterwards, and the one worked out at its keyframe, is
// the keyframe's middle, not the in-between's, so that the next turn at
// the keyframe is about its own middle.
TEST(InBetweenPlacementOnStage, AClipFramedAtA3DInBetweenKeepsItsKeyframesCentreOfTurning)
{
    SelectionsOnStage on;
    OneLayerOfMotion motion("Box");
    ASSERT_TRUE(motion.inView.example.opened);
    OnStageView& view = motion.view;
    CPicFrame* span = motion.span;
    auto* box = static_cast<CPicSymbol*>(motion.key);
    ASSERT_TRUE(box && box->IsPicSymbol() && span);
    ASSERT_TRUE(TurnedIn3D(span, 0, 60, 0));
    ThreeDInstance* threeD = box->GetThreeDInstance();
    ASSERT_TRUE(threeD);
    const SPOINT3D unset{rectEmptyValue, rectEmptyValue, 0};
    for (const int frame : {3, 5, 8}) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(0);
        SPOINT centre;
        box->GetCenter(&centre);
        box->SetCenter(&centre);
        threeD->SetCenter3D(unset, false);
        ASSERT_TRUE(box->HasCenter() && !threeD->HasCenter3D());
        view.SetActiveFrame(frame);
        box->Select(true, false);
        CBitBuffer staged, drawn;
        DrawBothWaysInto(view, staged, drawn);
        const bool stored = threeD->HasCenter3D();
        const SPOINT3D kept = threeD->GetStoredCenter3D();
        box->Select(false, false);
        view.SetActiveFrame(0);
        SRECT atKey;
        box->GetFrame(&atKey, kLastFrame);
        SPOINT middle;
        RectGetPoint(&atKey, 8, &middle);
        std::printf("at %d: 3D centre %s (%d, %d, %d) tw, the keyframe's middle (%d, %d) tw\n", frame,
                    stored ? "stored" : "not stored", kept.x, kept.y, kept.z, middle.x, middle.y);
        if (stored) {
            EXPECT_EQ(kept.x, middle.x) << "a 3D centre kept is its keyframe's middle, not the in-between's";
            EXPECT_EQ(kept.y, middle.y);
        }
        SPOINT3D worked;
        threeD->GetCenter3D(worked, false);
        EXPECT_EQ(worked.x, middle.x) << "its 3D centre is its keyframe's middle";
        EXPECT_EQ(worked.y, middle.y);
    }
}

// Where the perspective shows the ellipse inscribed in `local` (twips, of
// the symbol's space) placed by the 2D matrix `flat` and then the 3D matrix
// `m`: the box round 360 points of it (twips). Tween's ball is a round
// shape filling its bounds, so this is the box its picture fills.
SRECT EllipseProjectedByHand(CSketchDoc& doc, const SRECT& local, const MATRIX& flat, const Matrix3D& m)
{
    const double cx = (local.xmin + local.xmax) / 2.0, cy = (local.ymin + local.ymax) / 2.0;
    const double rx = (local.xmax - local.xmin) / 2.0, ry = (local.ymax - local.ymin) / 2.0;
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int step = 0; step < 360; ++step) {
        const double a = step * M_PI / 180;
        const SCOORD x = static_cast<SCOORD>(std::lround(cx + rx * std::cos(a)));
        const SCOORD y = static_cast<SCOORD>(std::lround(cy + ry * std::sin(a)));
        const SRECT at = ProjectedByHand(doc, SRECT{x, x, y, y}, flat, m);
        box.xmin = std::min(box.xmin, at.xmin), box.xmax = std::max(box.xmax, at.xmax);
        box.ymin = std::min(box.ymin, at.ymin), box.ymax = std::max(box.ymax, at.ymax);
    }
    return box;
}

// A classic tween of a clip placed in 3D (Tween's ball made a movie clip,
// both keyframes turned about x, y or z, or all three, and moved in x and y
// or into depth; its end keyframe lower in some rows, so that the
// in-betweens move it in x and y), at its keyframe and at in-betweens, at
// 100 and 200 %: the stage and the renderer draw it alike, and each draws
// it in the box by hand of its keyframe's 3D placement followed by the
// in-between's matrix and then seen through the document's perspective
// (moved after it is projected, it would keep its keyframe's perspective,
// and moved in depth, its keyframe's size). Drawing leaves the clip its
// own placement.
TEST(InBetweenPlacementOnStage, AClassicTweensClipIn3DIsProjectedAfterItsInBetweensMatrixByTheStageAndTheRenderer)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        double x, y, z;        // degrees, of both keyframes
        SPOINT3D move;         // twips
        SCOORD endLower;       // twips
    } rows[] = {{"turned about x, moved", 55, 0, 0, {600, -400, 0}, 0},
                {"turned about y, moved", 0, 60, 0, {-500, 300, 0}, 0},
                {"turned about z, moved, its end lower", 0, 0, 40, {400, 500, 0}, 1600},
                {"turned about x, y and z, moved, its end lower", 35, 45, 25, {600, -400, 0}, 1600},
                {"turned about y, moved into depth, its end lower", 0, 50, 0, {200, 200, 3000}, 1600},
                {"moved into depth alone, its end lower", 0, 0, 0, {0, 0, 3000}, 1200}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ExampleOnView<livestagetest::SizedView<1120, 840>> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        auto& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        auto* clip = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), "Ball", &span));
        ASSERT_TRUE(clip && clip->IsPicSymbol() && span);
        ASSERT_EQ(span->GetSpanType(), CPicFrame::kClassicTween);
        CPicFrame* end = span->Layer()->FindFrame(20);
        ASSERT_TRUE(end && end->GetKeyObject());
        CPicObj* endKey = end->GetKeyObject();
        if (row.endLower != 0) {
            MATRIX m;
            endKey->GetMatrix(&m);
            m.ty += row.endLower;
            endKey->SetMatrix(&m);
        }
        for (CPicObj* key : {static_cast<CPicObj*>(clip), endKey}) {
            TurnedClipAtKeyframe(key, row.x, row.y, row.z, row.move);
        }
        livestagetest::Retween(span);
        const SRECT contents = livestagetest::ContentsOf(clip);
        MATRIX own2D;
        clip->GetMatrix(&own2D);
        Matrix3D own3D;
        clip->GetMatrix3D(&own3D);
        const OwnPlacement own = PlacementOf(clip);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const double scale = zoom / 3277.0 / 20.0;
            view.SetActiveFrame(0);
            ShowOnly(view.PageObj(), "");
            CBitBuffer empty, emptyDrawn;
            DrawBothWaysInto(view, empty, emptyDrawn);
            ShowOnly(view.PageObj(), "Ball");
            for (const int frame : {0, 3, 6, 9}) {
                SCOPED_TRACE(frame);
                MATRIX between;
                MatrixIdentity(&between);
                if (frame > 0) {
                    CBetweenInfo* record = nullptr;
                    ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record) && record);
                    between = record->m_matrix;
                    if (row.endLower != 0) {
                        EXPECT_GT(between.ty, 0) << "the in-between moves it down";
                    }
                    EXPECT_GT(between.tx, 0) << "and across";
                }
                const SRECT byHand = EllipseProjectedByHand(doc, contents, own2D, FollowedBy(own3D, between));
                view.SetActiveFrame(frame);
                CBitBuffer staged, drawn;
                const double apart = DrawBothWaysInto(view, staged, drawn);
                const Ink onStage = InkOver(staged, empty), byRenderer = InkOver(drawn, emptyDrawn);
                std::printf("%-48s zoom %3d at %d: apart %.4f %%; by hand %.1f..%.1f x %.1f..%.1f px, stage "
                            "%d..%d x %d..%d, renderer %d..%d x %d..%d\n",
                            row.what, zoom * 100 / 3277, frame, apart * 100, byHand.xmin * scale,
                            byHand.xmax * scale, byHand.ymin * scale, byHand.ymax * scale, onStage.xmin,
                            onStage.xmax, onStage.ymin, onStage.ymax, byRenderer.xmin, byRenderer.xmax,
                            byRenderer.ymin, byRenderer.ymax);
                EXPECT_LE(apart, 0.0002) << "the stage draws it as the renderer does";
                for (const Ink* ink : {&onStage, &byRenderer}) {
                    SCOPED_TRACE(ink == &onStage ? "the stage's drawing" : "the renderer's drawing");
                    ASSERT_GT(ink->pixels, 200);
                    EXPECT_NEAR(ink->xmin, byHand.xmin * scale, 2.0) << "projected where its in-between places it";
                    EXPECT_NEAR(ink->xmax, byHand.xmax * scale, 2.0);
                    EXPECT_NEAR(ink->ymin, byHand.ymin * scale, 2.0);
                    EXPECT_NEAR(ink->ymax, byHand.ymax * scale, 2.0);
                }
                EXPECT_TRUE(PlacementOf(clip) == own) << "drawn, the clip keeps its own placement";
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 48);
}

} // namespace inbetweenonstage
