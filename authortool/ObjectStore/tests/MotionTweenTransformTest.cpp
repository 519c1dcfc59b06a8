// Stage edits of a motion tween span's target written into its motion (2D
// transforms, 3D moves and turns, panel values, path coordinates), and the
// 3D conversion, transformation point and target compatibility of a span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocVersions.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using KestoMotion::CKestoAnimationCore;
using symboltest::SymbolDocument;

// A span of one symbol instance (a box 100 x 50 twips) placed at
// (2000, 1000); with `threeD` the document takes script version 3, has a
// live stage and the instance is a movie clip.
struct TransformScene {
    // The span under test holds frames 0 to duration - 1, and 20 more frames follow it on the same
    // layer: with a duration of 10, a playhead at 12 or 25 is outside the span but still on the
    // timeline. Without `threeD` the player exists but the document isn't given it.
    explicit TransformScene(int duration = 20, bool threeD = false)
    {
        symbol = d.AddSymbol(1, {1});
        instance = d.Place(symbol);
        // The terms run a, b, c, d in 16.16 fixed point, then tx and ty in twips. Twenty twips
        // make a pixel, so this placement is (100, 50) in the pixels that the motion's positions
        // use.
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&m);
        d.key->SetDuration(duration);
        // Frames after the span, so that the playhead can leave it.
        d.key->Layer()->Create()->SetDuration(20);
        if (threeD) {
            VersionsOf(d.doc).SetASVersionCache(3);
            PlayersOf(d.doc).SetStagePlayer(&player);
            instance->SetBehavior(2);
        }
    }
    // The document holds a plain pointer to `player`. Members are destroyed in reverse order of
    // declaration, so the player goes before `d`; without this reset the document would be torn
    // down with a pointer to a dead object.
    ~TransformScene() { PlayersOf(d.doc).SetStagePlayer(nullptr); }
    // Kept out of the constructor because the tests change the instance's matrix or the document's
    // script version first, and the motion has to be made from that state. Until this has
    // succeeded there is no motion for Motion() to hand out.
    bool Create()
    {
        int last = 0;
        CFrameSelection selection;
        return d.key->CreateNewMotionObject(nullptr, last, selection);
    }
    CKestoAnimationCore* Motion() { return d.key->GetAnimationCore(); }
    // The motion is keyed by time and not by frame number. The cast turns a negative frame into a
    // huge one, so pass frames from 0 up.
    AnimationCore::Utilities::CRationalTime T(int frame) { return d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)); }
    // The instance's placement at a frame: its own matrix, then the record's.
    MATRIX PlacedAt(int frame)
    {
        // The between records are derived from the motion, so they are calculated anew on each
        // call. Reading them straight after an edit could give the placement from before it.
        d.key->CalcMotionObjectBetween(0, -1);
        MATRIX own, placed;
        instance->GetMatrix(&own);
        // Frame 0 is the target's own matrix, with no change applied. A frame without a record
        // gives that same matrix, so an unmoved result alone doesn't prove that a record exists.
        CBetweenInfo* record = frame > 0 ? d.key->GetBetweenInfo(static_cast<unsigned>(frame), 0) : nullptr;
        if (!record)
            return own;
        // The order matters: own matrix first, then the change. With an own tx of 2000 and a
        // record that moves by 500 twips, the instance stands at 2500.
        MatrixConcat(&own, &record->m_matrix, &placed);
        return placed;
    }
    // A stage edit of the instance with the playhead at `frame`, as the
    // tools make it.
    void EditAt(int frame, MATRIX m)
    {
        // Transform takes no frame, so the playhead alone decides which frame the edit is written
        // to, and it has to be in place before the call. `m` is a copy, which leaves the caller's
        // matrix as it was.
        d.content->SetCurrentFrame(frame);
        d.Begin();
        instance->Transform(&m);
        d.End();
    }

    SymbolDocument d;
    RecordingStagePlayer player;
    // Both come out of `d` and are not deleted here; they are of use only as long as the document
    // lives.
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
};

// Gives a turn with a uniform scale and no translation, so callers fill in tx and ty themselves.
// For 30 degrees the terms are 56756, 32768, -32768, 56756; with a scale of 2 they double.
MATRIX RotationMatrix(double degrees, double scale = 1.0)
{
    const double radians = degrees * 3.14159265358979 / 180.0;
    const SFIXED c = static_cast<SFIXED>(std::lround(std::cos(radians) * scale * 65536.0));
    const SFIXED s = static_cast<SFIXED>(std::lround(std::sin(radians) * scale * 65536.0));
    return MATRIX{c, s, -s, c, 0, 0};
}

// The linear terms of two matrices agree within `tolerance` (16.16) and
// their translations within `twips`.
void ExpectMatrixNear(const MATRIX& actual, const MATRIX& expected, int tolerance, int twips)
{
    // A tolerance of 65536 would be a whole 1.0, so the 200 used below is about 0.003, and 0 asks
    // for equal terms. The checks don't stop at the first miss, so a failure shows every term that
    // is off.
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, twips);
    EXPECT_NEAR(actual.ty, expected.ty, twips);
}

// The expected matrix is the placement before the edit followed by the edit matrix, which works
// about the stage's origin and not about the target. Scaling x by 1.5 therefore also takes tx from
// 2000 to 3000, and the motion has to take up that shift along with the scale.
TEST(MotionTweenTransform, AnEditAtABetweenFramePlacesTheTargetAsTheToolTransformedIt)
{
    struct Case {
        const char* name;
        MATRIX start;
        MATRIX edit;
    } cases[] = {
        {"move", {fixed1, 0, 0, fixed1, 2000, 1000}, {fixed1, 0, 0, fixed1, 200, -100}},
        {"scale x 1.5", {fixed1, 0, 0, fixed1, 2000, 1000}, {fixed1 * 3 / 2, 0, 0, fixed1, 0, 0}},
        {"turn 30", {fixed1, 0, 0, fixed1, 2000, 1000}, RotationMatrix(30)},
        {"turn 30 of a turned target", RotationMatrix(10), RotationMatrix(30)},
        {"skew of a turned target", RotationMatrix(30), {fixed1, 0, 23853, fixed1, 0, 0}},
        {"scale of a turned target", RotationMatrix(45), {fixed1 * 2, 0, 0, fixed1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that no keyframe of one edit is there when the next is
        // made.
        TransformScene s(20);
        MATRIX start = c.start;
        // RotationMatrix leaves the translation at 0. Every case is put at the same place, away
        // from the origin, so that turns and scales shift the target too.
        start.tx = 2000;
        start.ty = 1000;
        s.instance->SetMatrix(&start);
        ASSERT_TRUE(s.Create());
        // Has to be read before the edit: PlacedAt works from the motion as it stands at the time
        // of the call.
        const MATRIX before = s.PlacedAt(5);
        MATRIX expected;
        MatrixConcat(&before, &c.edit, &expected);
        s.EditAt(5, c.edit);
        // The linear terms may be off by about 0.003 and the place by one pixel. Frame 0 below is
        // held much closer, because the edit at frame 5 must not reach the target's own matrix at
        // all.
        ExpectMatrixNear(s.PlacedAt(5), expected, 200, 20);
        // The span's first frame is left as it was.
        ExpectMatrixNear(s.PlacedAt(0), start, 16, 0);
    }
}

TEST(MotionTweenTransform, AMoveAddsAPositionKeyframeOrMovesTheTargetAtTheFirstFrame)
{
    // Eleven frames make frame 10 the last one and frame 5 the exact middle, which keeps the
    // expected numbers simple.
    TransformScene s(11);
    ASSERT_TRUE(s.Create());
    // This edit comes first to give the motion a path: 1000 twips are 50 pixels at frame 10, hence
    // 25 at frame 5. The second edit then adds 10 and -5 pixels to a position that is
    // interpolated, not keyed.
    s.EditAt(10, MATRIX{fixed1, 0, 0, fixed1, 1000, 0});
    s.EditAt(5, MATRIX{fixed1, 0, 0, fixed1, 200, -100});
    double x = 0, y = 0;
    s.Motion()->Get2DPosition(s.T(5), x, y);
    // The old position at frame 5 was 25 pixels along the path.
    EXPECT_NEAR(x, 25 + 10, 0.01);
    EXPECT_NEAR(y, -5, 0.01);
    // The value alone could come from interpolation; this shows that the edit left a real
    // keyframe.
    EXPECT_TRUE(s.Motion()->GetXProperty()->KeyframeExistsAtTime(s.T(5), false));

    // At the first frame the target moves and the rest of the path stays.
    const MATRIX last = s.PlacedAt(10);
    // The edit goes into the target's matrix, (2000, 1000) to (2200, 900). Since each later
    // placement is that matrix followed by the motion's change, frame 10 stays at 3000 only if the
    // motion's own offset there drops from 1000 to 800 twips.
    s.EditAt(0, MATRIX{fixed1, 0, 0, fixed1, 200, -100});
    EXPECT_EQ(s.PlacedAt(0).tx, 2200);
    EXPECT_EQ(s.PlacedAt(0).ty, 900);
    EXPECT_NEAR(s.PlacedAt(10).tx, last.tx, 1);
    EXPECT_NEAR(s.PlacedAt(10).ty, last.ty, 1);
}

TEST(MotionTweenTransform, ScaleRotationAndFlipWriteTheirKeyframes)
{
    struct Case {
        const char* name;
        MATRIX start;
        MATRIX edit;
        // What the motion must hold at frame 5, as absolute values: scales in percent, the
        // rotation in degrees. A target that starts at 10 degrees and is turned by 30 reads 40,
        // not 30.
        double scaleX, scaleY, rotation;
        // Whether the edit leaves a keyframe in the rotation and in the x scale. These flags tell
        // an edit that was too small to write from one that was written with nearly the same
        // value.
        bool rotationKey, scaleKey;
    } cases[] = {
        {"scale x 1.5", {fixed1, 0, 0, fixed1, 0, 0}, {fixed1 * 3 / 2, 0, 0, fixed1, 0, 0}, 150, 100, 0, false, true},
        {"turn 30 is absolute", RotationMatrix(10), RotationMatrix(30), 100, 100, 40, true, false},
        {"a tiny turn writes nothing", {fixed1, 0, 0, fixed1, 0, 0}, RotationMatrix(0.03), 100, 100, 0, false, false},
        {"a turn to almost 0 is 0", RotationMatrix(-30), RotationMatrix(30.05), 100, 100, 0, true, false},
        {"rotation noise is no scale", {fixed1, 0, 0, fixed1, 0, 0}, RotationMatrix(30, 1.003), 100, 100, 30, true,
            false},
        {"horizontal flip", {fixed1, 0, 0, fixed1, 0, 0}, {-fixed1, 0, 0, fixed1, 0, 0}, -100, 100, 0, false, true},
        {"turn of a flipped target", {-fixed1, 0, 0, fixed1, 0, 0}, RotationMatrix(-30), -100, 100, -30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformScene s(20);
        MATRIX start = c.start;
        start.tx = 2000;
        start.ty = 1000;
        // Set before Create, so that the motion takes the start's turn or flip as its base value.
        s.instance->SetMatrix(&start);
        ASSERT_TRUE(s.Create());
        s.EditAt(5, c.edit);
        CKestoAnimationCore* motion = s.Motion();
        double sx = 0, sy = 0, r = 0, kx = 0, ky = 0;
        motion->GetScale(s.T(5), sx, sy);
        motion->Get2DRotation(s.T(5), r);
        motion->GetSkew(s.T(5), kx, ky);
        // A flip has to read as a scale x of -100 with no rotation. The same matrix could also be
        // split into a turn of 180 degrees and a scale y of -100, which would make the target spin
        // through the tween.
        EXPECT_NEAR(sx, c.scaleX, 0.05);
        EXPECT_NEAR(sy, c.scaleY, 0.05);
        EXPECT_NEAR(r, c.rotation, 0.05);
        EXPECT_NEAR(kx, 0, 0.01);
        EXPECT_NEAR(ky, 0, 0.01);
        EXPECT_EQ(motion->GetRotationZProperty()->KeyframeExistsAtTime(s.T(5), false), c.rotationKey);
        // The case with a scale of 1.003 is the point here: a deviation that small inside a turn
        // counts as rounding noise and must leave no scale keyframe.
        EXPECT_EQ(motion->GetScaleXProperty()->KeyframeExistsAtTime(s.T(5), false), c.scaleKey);
        // None of these edits shears the target, so a skew keyframe would mean that the matrix was
        // split up wrongly.
        EXPECT_FALSE(motion->GetSkewXProperty()->KeyframeExistsAtTime(s.T(5), false));
    }
}

TEST(MotionTweenTransform, WithClampToSpanAndThePlayheadOutsideEveryScaleKeyframeGrows)
{
    TransformScene s(20);
    ASSERT_TRUE(s.Create());
    CKestoAnimationCore* motion = s.Motion();
    // A second scale keyframe next to the value at the start, so that the growth of both can be
    // seen: 100 becomes 150 and 200 becomes 300.
    motion->SetScaleX(s.T(10), 200);
    s.d.key->SetDuration(20);
    // The span covers frames 0 to 19, so at 30 there is no frame of its own that could receive a
    // keyframe. The edit is spread over the existing ones instead.
    s.d.content->SetCurrentFrame(30);
    MATRIX scale{fixed1 * 3 / 2, 0, 0, fixed1, 0, 0};
    // The seventh argument is the clamp to the span, and the direct calls in the next test leave
    // it false. Only x is scaled, so the y scale must still be 100 at frame 10.
    s.d.key->ApplyTransformToMotionObject(&scale, false, false, true, -1, true, true, false);
    double sx = 0, sy = 0;
    motion->GetScale(s.T(0), sx, sy);
    EXPECT_NEAR(sx, 150, 0.05);
    motion->GetScale(s.T(10), sx, sy);
    EXPECT_NEAR(sx, 300, 0.05);
    EXPECT_NEAR(sy, 100, 0.05);
}

TEST(MotionTweenTransform, ANestedOrOutOfPlaceEditChangesNothing)
{
    TransformScene s(10);
    ASSERT_TRUE(s.Create());
    // The whole motion as text. Comparing it once after the four calls below catches a write to
    // any property that is part of the description, not just to the position.
    const std::u16string before = [&] {
        std::u16string xml;
        s.Motion()->GetXmlDescription(xml);
        return xml;
    }();
    MATRIX move{fixed1, 0, 0, fixed1, 400, 0};
    s.d.content->SetCurrentFrame(5);
    // Only with the subselection tool, which is not active.
    s.d.key->ApplyTransformToMotionObject(&move, false, false, true, -1, true, false, true);
    // An identity without undo; a null transform.
    MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
    s.d.key->ApplyTransformToMotionObject(&identity, false, false, true, -1, false, false, false);
    s.d.key->ApplyTransformToMotionObject(nullptr, false, false, true, -1, true, false, false);
    // While an edit is under way.
    s.d.key->GetMotionData()->applyingTransform = true;
    s.d.key->ApplyTransformToMotionObject(&move, false, false, true, -1, true, false, false);
    s.d.key->GetMotionData()->applyingTransform = false;
    std::u16string after;
    s.Motion()->GetXmlDescription(after);
    EXPECT_EQ(after, before);
    // The calls that returned early must not leave an "applying" flag up, since a raised flag
    // makes later edits do nothing.
    EXPECT_FALSE(s.d.key->IsApplyingMotionObjectTransform());
    EXPECT_FALSE(s.d.key->IsApplying3DMotionObjectTransform());

    // A transform for a new target moves the whole span.
    s.d.key->SetNextTransformIsForNewTarget(true);
    s.EditAt(5, move);
    s.d.key->SetNextTransformIsForNewTarget(false);
    EXPECT_FALSE(s.Motion()->GetXProperty()->KeyframeExistsAtTime(s.T(5), false));
    EXPECT_EQ(s.PlacedAt(0).tx, 2400);
}

TEST(MotionTweenTransform, PositionsAndOnePathCoordinate)
{
    TransformScene s(20);
    // The instance's centre (its registration point) at x = 250 pixels.
    MATRIX m{fixed1, 0, 0, fixed1, 5000, 1000};
    s.instance->SetMatrix(&m);
    ASSERT_TRUE(s.Create());
    double x = 0, y = 0, z = 0;
    // The result is in pixels on the stage: 5000 / 20 = 250 and 1000 / 20 = 50.
    ASSERT_TRUE(s.d.key->GetTargetObjStartingPosition(x, y, z));
    EXPECT_DOUBLE_EQ(x, 250);
    EXPECT_DOUBLE_EQ(y, 50);

    CKestoAnimationCore* motion = s.Motion();
    motion->SetPosition(s.T(10), 0, 30, 0);
    // The value is a stage coordinate while the motion stores offsets from the start, so 300 - 250
    // = 50 is written. Only the coordinate asked for changes: the y of 30 set just before must
    // survive.
    ASSERT_TRUE(s.d.key->SetValueForSpatialPathProperty(motion->GetXProperty(), s.T(10), 300, true));
    double px = 0, py = 0;
    motion->Get2DPosition(s.T(10), px, py);
    EXPECT_NEAR(px, 50, 0.01);
    EXPECT_NEAR(py, 30, 0.01);

    // At time 0 the target itself moves by 1000 twips.
    s.d.content->SetCurrentFrame(0);
    // At time 0 there is no offset to write, because the start is the target itself. Moving it
    // from 250 to 300 pixels adds 1000 twips to its 5000.
    ASSERT_TRUE(s.d.key->SetValueForSpatialPathProperty(motion->GetXProperty(), s.T(0), 300, false));
    s.d.key->RecalculateMotionObjectFrames(true);
    EXPECT_EQ(s.PlacedAt(0).tx, 6000);
    // A property the path does not own, or none.
    EXPECT_FALSE(s.d.key->SetValueForSpatialPathProperty(motion->GetScaleXProperty(), s.T(10), 300, false));
    EXPECT_FALSE(s.d.key->SetValueForSpatialPathProperty(nullptr, s.T(10), 300, false));
    EXPECT_TRUE(s.d.key->PropertyBelongsToSpatialPath(motion->GetYProperty()));
    EXPECT_FALSE(s.d.key->PropertyBelongsToSpatialPath(motion->GetRotationZProperty()));
    EXPECT_FALSE(s.d.key->PropertyBelongsToSpatialPath(nullptr));

    // The current position: the start plus the motion at the playhead.
    s.d.content->SetCurrentFrame(10);
    ASSERT_TRUE(s.d.key->GetCurrentObjPosition(x, y, z));
    // The start has moved to 300, and the offset at frame 10 has dropped from 50 to 0 to hold that
    // point of the path still. The point was at 250 + 50 and is now at 300 + 0.
    EXPECT_NEAR(x, 300 + 50 - 50, 0.01);
    s.d.content->SetCurrentFrame(25);
    // Frame 25 is past the span's last frame, 19. The call reports failure but still fills in the
    // starting position, so a caller has to look at the result and not only at the values.
    EXPECT_FALSE(s.d.key->GetCurrentObjPosition(x, y, z));
    EXPECT_DOUBLE_EQ(x, 300);
}

TEST(MotionTweenTransform, PanelValuesAreReadAndWrittenAtThePlayhead)
{
    TransformScene s(10);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    CKestoAnimationCore* motion = s.Motion();
    double sx, sy, rx, ry, rz, kx, ky;
    // The span covers frames 0 to 9. At 12 there is no value to read and no frame to write to, so
    // both calls refuse.
    s.d.content->SetCurrentFrame(12);
    EXPECT_FALSE(span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky));
    double scale = 150, rotation = 20;
    EXPECT_FALSE(span->SetTransformPanelValuesForMotionObject(&scale, nullptr, nullptr, nullptr, nullptr, true, false,
        false, nullptr, nullptr, false));

    s.d.content->SetCurrentFrame(4);
    MATRIX placed;
    // A null pointer leaves that value alone: scale y stays 100 because only scale x and the
    // rotation are passed. The first six arguments are the two scales, the rotation, the two skews
    // and the flag for absolute values.
    ASSERT_TRUE(span->SetTransformPanelValuesForMotionObject(&scale, nullptr, &rotation, nullptr, nullptr, true,
        false, false, &placed, nullptr, false));
    ASSERT_TRUE(span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky));
    EXPECT_NEAR(sx, 150, 0.01);
    EXPECT_NEAR(sy, 100, 0.01);
    EXPECT_NEAR(rz, 20, 0.01);
    EXPECT_EQ(rx, 0);
    // The matrix the target now has at the playhead.
    const MATRIX expected = s.PlacedAt(4);
    // No tolerance: the matrix handed back has to be the very one that a fresh calculation of the
    // records gives for frame 4.
    ExpectMatrixNear(placed, expected, 0, 0);

    // Relative values multiply the scale and add to the angle.
    double factor = 2, turn = 5;
    // In this mode the scale is a factor and not a percentage: 150 x 2 = 300, while the angle is a
    // sum, 20 + 5 = 25.
    ASSERT_TRUE(span->SetTransformPanelValuesForMotionObject(&factor, nullptr, &turn, nullptr, nullptr, false, false,
        true, nullptr, nullptr, false));
    span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky);
    EXPECT_NEAR(sx, 300, 0.01);
    EXPECT_NEAR(rz, 25, 0.01);

    // At the span's first frame the whole span rescales.
    double half = 50;
    // The last argument sends the value to the span's first frame although the playhead is still
    // at 4. Going from 100 to 50 there is a factor of 0.5, and the same factor takes frame 4 from
    // 300 to 150.
    ASSERT_TRUE(span->SetTransformPanelValuesForMotionObject(&half, nullptr, nullptr, nullptr, nullptr, true, false,
        false, nullptr, nullptr, true));
    motion->GetScale(s.T(0), sx, sy);
    EXPECT_NEAR(sx, 50, 0.01);
    motion->GetScale(s.T(4), sx, sy);
    EXPECT_NEAR(sx, 150, 0.01);

    // Removing the transform resets all but the position.
    motion->SetPosition(s.T(4), 12, 0, 0);
    // Adds a skew so that the reset has a scale, a rotation and a skew to clear. The position of
    // 12 pixels set just above is the one value that must come through.
    double skew = 10;
    span->SetTransformPanelValuesForMotionObject(nullptr, nullptr, nullptr, &skew, nullptr, true, false, false,
        nullptr, nullptr, false);
    span->RemoveTransformOnMotionObject(false);
    span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky);
    EXPECT_NEAR(sx, 100, 0.01);
    EXPECT_NEAR(rz, 0, 0.01);
    EXPECT_NEAR(kx, 0, 0.01);
    double px = 0, py = 0;
    motion->Get2DPosition(s.T(4), px, py);
    EXPECT_NEAR(px, 12, 0.01);
}

TEST(MotionTweenTransform, EulerAnglesOfA3DMatrix)
{
    // Rotations about y alone, with exact zeros elsewhere.
    auto aboutY = [](double degrees) {
        const double radians = degrees * 3.14159265358979 / 180.0;
        Matrix3D m;
        m.init(1.0f);
        // Residues of the rounded pi are cut to an exact 0. At 180 degrees the sine would
        // otherwise be about 3e-15, and the test wants to feed in a clean half turn.
        const float c = std::fabs(std::cos(radians)) < 1e-12 ? 0.0f : static_cast<float>(std::cos(radians));
        const float s = std::fabs(std::sin(radians)) < 1e-12 ? 0.0f : static_cast<float>(std::sin(radians));
        m.m[0] = c;
        m.m[2] = -s;
        m.m[8] = s;
        m.m[10] = c;
        return m;
    };
    struct Case {
        // The angles wanted back. A turn of 150 about y can also be written as 180, 30, 180; the
        // simple form with one angle is expected here. For exactly 180 the form 180, 0, 180
        // stands, which is the same turn.
        double y;
        double rx, ry, rz;
    } cases[] = {{150, 0, 150, 0}, {-150, 0, -150, 0}, {180, 180, 0, 180}, {40, 0, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Seeded with 7, which no case expects, so an angle that isn't written shows up.
        // `untouched` is passed without the outputs that follow it, and must keep its 7.
        double rx = 7, ry = 7, rz = 7, untouched = 7;
        DecomposeMatrixToTRS(aboutY(c.y), &rx, &ry, &rz, &untouched, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The sign is dropped because 180 and -180 are the same angle, and either may come out of
        // the split.
        EXPECT_NEAR(std::fabs(rx), c.rx, 1e-4);
        EXPECT_NEAR(ry, c.ry, 1e-4);
        EXPECT_NEAR(std::fabs(rz), c.rz, 1e-4);
        EXPECT_EQ(untouched, 7);
    }
    // Without all three angles wanted nothing is rewritten.
    double rx = 0, ry = 0;
    // With the z angle missing, the other two can't be replaced by the simple form without losing
    // part of the turn. The raw split stays, with y at 180 - 150 = 30 and x at a half turn.
    DecomposeMatrixToTRS(aboutY(150), &rx, &ry, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(std::fabs(rx), 180, 1e-4);
    EXPECT_NEAR(ry, 30, 1e-4);
}

TEST(MotionTweenTransform3D, ATurnIsWrittenUnwrappedTowardsItsAim)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    span->ConvertMotionObject2Dto3D(false);
    CKestoAnimationCore* motion = s.Motion();
    ASSERT_TRUE(motion->Has3DProperties());
    // Close below 180 on purpose, so that the next 20 degrees cross the point where an angle read
    // from a matrix would wrap.
    motion->Set3DRotation(s.T(0), 0, 170, 0);
    s.d.content->SetCurrentFrame(0);
    span->Handle3DRotationChangeForMotionObject(0, 20, 0, true, true, -1, false);
    double rx = 0, ry = 0, rz = 0;
    motion->Get3DRotation(s.T(0), rx, ry, rz);
    // 170 + 20 has to stay 190. Wrapped to -170 it would be the same pose, but the values between
    // two keyframes would run the other way round.
    EXPECT_NEAR(ry, 190, 0.01);
    EXPECT_NEAR(rx, 0, 0.01);
    EXPECT_NEAR(rz, 0, 0.01);

    // Absolute values give the change from the current ones.
    s.d.content->SetCurrentFrame(5);
    // With the first flag false the angle is the aim and not a step. The y rotation at frame 5 is
    // still 190, held from the start, so the change is 10 degrees and the keyframe reads 200, not
    // -160.
    span->Handle3DRotationChangeForMotionObject(0, 200, 0, false, true, -1, false);
    motion->Get3DRotation(s.T(5), rx, ry, rz);
    EXPECT_NEAR(ry, 200, 0.05);
    EXPECT_NEAR(rx, 0, 0.05);
    EXPECT_TRUE(motion->GetRotationYProperty()->KeyframeExistsAtTime(s.T(5), false));
    // The keyframe at frame 5 must not alter the one at frame 0.
    motion->Get3DRotation(s.T(0), rx, ry, rz);
    EXPECT_NEAR(ry, 190, 0.01);
}

TEST(MotionTweenTransform3D, OnlyTranslationsMoveA3DMotion)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    s.d.content->SetCurrentFrame(5);
    // A 3D move of a 2D motion makes it 3D and keyframes the position.
    Matrix3D move;
    move.init(1.0f);
    // In twips, like the 2D matrices: 200 and -400 become 10 and -20 pixels in the motion.
    move.move(200.0f, 0.0f, -400.0f);
    span->ApplyTransform3DToMotionObject(move, false, false, false, true, -1, true);
    CKestoAnimationCore* motion = s.Motion();
    ASSERT_TRUE(motion->Has3DProperties());
    double x = 0, y = 0, z = 0;
    motion->Get3DPosition(s.T(5), x, y, z);
    EXPECT_NEAR(x, 10, 0.01);
    EXPECT_NEAR(z, -20, 0.01);

    // A turn is no move: nothing is written.
    const std::u16string before = [&] {
        std::u16string xml;
        motion->GetXmlDescription(xml);
        return xml;
    }();
    Matrix3D turn;
    turn.init(1.0f);
    turn.rotateAxis(1, 0.5f);
    // This call writes translations only; turns reach the motion through
    // Handle3DRotationChangeForMotionObject. The comparison of the two descriptions shows that
    // nothing at all was stored.
    span->ApplyTransform3DToMotionObject(turn, false, false, false, true, -1, false);
    std::u16string turned;
    motion->GetXmlDescription(turned);
    EXPECT_EQ(turned, before);
    // Nor does a stage-space scale write a position in 3D.
    s.EditAt(5, MATRIX{fixed1 * 2, 0, 0, fixed1, 0, 0});
    double x2 = 0, y2 = 0, z2 = 0;
    motion->Get3DPosition(s.T(5), x2, y2, z2);
    EXPECT_DOUBLE_EQ(x2, x);
    EXPECT_DOUBLE_EQ(y2, y);
    double sx = 0, sy = 0;
    motion->GetScale(s.T(5), sx, sy);
    EXPECT_NEAR(sx, 200, 0.05);

    // The 3D tools' preview matrix is the record's.
    span->RecalculateMotionObjectFrames(true);
    Matrix3D preview;
    // All changes are 0, so the result must be the plain matrix of the playhead's frame, 5, even
    // though the frame argument is 0.
    ASSERT_TRUE(span->Calculate3DMatrixFor3DTools(&preview, 0, 0, 0, 0, 0, 0, 0, true, false));
    EXPECT_TRUE(preview.nearEqual(span->GetBetweenInfo(5, 0)->m_matrix3D));
    Matrix3D untouched;
    untouched.move(1.0f, 2.0f, 3.0f);
    const Matrix3D kept = untouched;
    // Frame 40 is outside the span. The call then fails and leaves the caller's matrix alone,
    // which is why it was given a translation first. With the last argument true the same frame is
    // answered.
    EXPECT_FALSE(span->Calculate3DMatrixFor3DTools(&untouched, 0, 0, 0, 0, 0, 0, 40, false, false));
    EXPECT_TRUE(untouched.nearEqual(kept));
    EXPECT_TRUE(span->Calculate3DMatrixFor3DTools(&untouched, 0, 0, 0, 0, 0, 0, 40, false, true));
}

TEST(MotionTweenTransform3D, AMotionThatCannotBecome3DKeepsIts2DValues)
{
    TransformScene s(10, true);
    // The fixture has set version 3, so this has to come after it. In a version 2 document the
    // motion can't turn 3D, which sends the 3D calls below down their 2D path.
    VersionsOf(s.d.doc).SetASVersionCache(2);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    CKestoAnimationCore* motion = s.Motion();
    motion->SetRotationZ(s.T(5), 30);
    motion->SetPosition(s.T(5), 10, 4, 0);
    s.d.content->SetCurrentFrame(5);
    // There is no 2D counterpart to a turn about y, so this must change nothing: the z rotation
    // stays at 30.
    span->Handle3DRotationChangeForMotionObject(0, 20, 0, true, true, -1, false);
    Matrix3D move;
    move.init(1.0f);
    move.move(200.0f, 0.0f, 0.0f);
    // The x part of a 3D move does fit a 2D motion: 200 twips are 10 pixels, and 10 + 10 gives the
    // 20 expected below.
    span->ApplyTransform3DToMotionObject(move, false, false, false, true, -1, false);
    EXPECT_FALSE(motion->Has3DProperties());
    double r = 0, x = 0, y = 0;
    motion->Get2DRotation(s.T(5), r);
    motion->Get2DPosition(s.T(5), x, y);
    EXPECT_NEAR(r, 30, 0.01);
    EXPECT_NEAR(x, 20, 0.01);
    EXPECT_NEAR(y, 4, 0.01);
}

TEST(MotionTweenTransform3D, TheTargetsOwn3DEditsGoIntoItsTween)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    ThreeDInstance* placement = s.instance->GetThreeDInstance();
    s.d.content->SetCurrentFrame(5);
    Matrix3D move;
    move.init(1.0f);
    move.move(0.0f, 400.0f, 0.0f);
    s.d.Begin();
    // As the 3D tools do, the span records its state first.
    s.d.key->SaveUndo();
    placement->Transform3D(move, false, true);
    placement->Add3DRotationAngle(0, 45, 0, false);
    s.d.End();
    CKestoAnimationCore* motion = s.Motion();
    // The motion was 2D until now; the edits of the placement converted it on the way.
    ASSERT_TRUE(motion->Has3DProperties());
    double x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    motion->Get3DPosition(s.T(5), x, y, z);
    motion->Get3DRotation(s.T(5), rx, ry, rz);
    EXPECT_NEAR(y, 20, 0.01);
    EXPECT_NEAR(ry, 45, 0.05);
    // The target's own 3D matrix is the span's first frame: at its centre.
    Matrix3D own;
    s.instance->GetMatrix3D(&own);
    SPOINT3D centre;
    placement->GetCenter3D(centre, true);
    // Had the move gone into the target's own matrix, its y would be 400 twips off the centre. The
    // 400 twips belong to the motion at frame 5, where they read as 20 pixels.
    EXPECT_NEAR(own.m[13], static_cast<float>(centre.y), 0.5f);
    // The placement's angles are the motion's at the playhead.
    double ax = 0, ay = 0, az = 0;
    placement->Get3DRotationAngle(ax, ay, az);
    EXPECT_NEAR(ay, 45, 0.05);
    s.d.content->SetCurrentFrame(25);
    // Seeded again because a call with the playhead outside the span must not write the angles;
    // the 7 has to be there afterwards.
    ax = ay = az = 7;
    placement->Get3DRotationAngle(ax, ay, az);
    EXPECT_EQ(ay, 7);
    // Undo takes the edit back.
    HistoryOf(s.d.doc).Undo();
    // Asked for again after the undo instead of using `motion`, which points at the motion from
    // before it. The span keeps a motion, only without 3D properties.
    ASSERT_TRUE(s.Motion());
    EXPECT_FALSE(s.Motion()->Has3DProperties());
}

TEST(MotionTween3D, TheTargetsMatricesAtAFrameOfA3DSpan)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    CPicSymbol* target = s.instance;
    span->ConvertMotionObject2Dto3D(false);
    s.Motion()->SetPosition(s.T(9), 0, 0, 90);
    s.Motion()->Set3DRotation(s.T(9), 0, 90, 0);
    // Motion values set directly don't show in the records that the calls below read until these
    // have been calculated again.
    span->RecalculateMotionObjectFrames(true);

    s.d.content->SetCurrentFrame(0);
    // The first frame isn't a between frame: the target stands there with its own matrix, so the
    // change handed out for it is the identity.
    EXPECT_FALSE(target->IsPlayheadAtAnimationBetweenFrame());
    Matrix3D at, own, between;
    ASSERT_TRUE(target->GetAnimationXForm3DMatrix(&at, 0, true, false));
    target->GetMatrix3D(&own);
    EXPECT_TRUE(at.nearEqual(own));
    ASSERT_TRUE(target->GetAnimationBetweenFrame3DMatrix(&between, 0, true));
    EXPECT_TRUE(between.isIdentity());

    s.d.content->SetCurrentFrame(5);
    EXPECT_TRUE(target->IsPlayheadAtAnimationBetweenFrame());
    const Matrix3D record = span->GetBetweenInfo(5, 0)->m_matrix3D;
    // The frame passed is 0, but the third argument lets the playhead decide, and the matrix of
    // frame 5 comes back.
    ASSERT_TRUE(target->GetAnimationXForm3DMatrix(&at, 0, true, false));
    EXPECT_TRUE(at.nearEqual(record));
    // Guards the checks around it: if the record equalled the own matrix, they would pass without
    // any tween being applied.
    EXPECT_FALSE(record.nearEqual(own));
    // Own matrix, then the change, gives the frame's.
    ASSERT_TRUE(target->GetAnimationBetweenFrame3DMatrix(&between, 0, true));
    Matrix3D rebuilt;
    // The same order as in 2D, own matrix first and then the change. Swapping the factors would
    // give another matrix, because the change holds a turn.
    Matrix3D::mulInPlace(rebuilt, own, between);
    EXPECT_TRUE(rebuilt.nearEqual(record));
    // The 3D tools' change at the playhead comes from the tween.
    Matrix3D tool;
    EXPECT_TRUE(target->Calculate3DMatrixFor3DToolChange(&tool, 0, 0, 0, 0, 0, 0, 0, true, false));
    SPOINT3D centre;
    EXPECT_TRUE(target->Get3DCenterPointForMotionTarget(centre, 0, true));
    // The record's 3D matrix can be replaced for a preview.
    Matrix3D preview;
    preview.move(1.0f, 2.0f, 3.0f);
    Matrix3D old;
    // The matrix being replaced is handed back, so that a preview can be taken off again. The
    // replacement goes into the frame's record itself.
    ASSERT_TRUE(target->SetBetweenFrame3DMatrix(preview, &old, 0, true));
    EXPECT_TRUE(old.nearEqual(record));
    EXPECT_TRUE(span->GetBetweenInfo(5, 0)->m_matrix3D.nearEqual(preview));

    // Outside the span nothing is answered.
    s.d.content->SetCurrentFrame(15);
    EXPECT_FALSE(target->IsPlayheadAtAnimationBetweenFrame());
    EXPECT_FALSE(target->GetAnimationBetweenFrame3DMatrix(&between, 0, true));
    EXPECT_FALSE(target->GetAnimationXForm3DMatrix(nullptr, 0, true, false));
}

// A 3D span's target dragged on the stage starts where the stage shows it
// at the playhead and follows the move, whether or not the drag edits the
// motion (several frames edited at once do not): its own matrices would
// show it at the span's first frame.
TEST(MotionTween3D, ADraggedTargetStartsWhereThePlayheadShowsIt)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    CPicSymbol* target = s.instance;
    span->ConvertMotionObject2Dto3D(false);
    s.Motion()->SetPosition(s.T(9), 0, 0, 90);
    s.Motion()->Set3DRotation(s.T(9), 0, 90, 0);
    span->RecalculateMotionObjectFrames(true);
    s.d.content->SetCurrentFrame(5);
    ASSERT_TRUE(target->IsPlayheadAtAnimationBetweenFrame());

    DrawContext ctx;
    ctx.player = &s.player;
    ctx.parentKey = 4242;
    // All the frame fields have to agree with the playhead set above. The key is a number of the
    // test's own, and ClearStage needs the same one at the end.
    ctx.frame = ctx.firstFrame = ctx.lastFrame = 5;
    ctx.flags = kDrawPass;
    StageDisplayObject* display = target->stageDraw(&ctx);
    ASSERT_NE(display, nullptr);
    // Looks through the recorded calls from the newest back, so it gives the last matrix the
    // display object received. If there was none the vector is empty, and the size checks stop the
    // test before an element is read.
    const auto placed = [&] {
        const auto& calls = s.player.CallsOn(display->Atom());
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == "Apply3DTransform")
                return s.player.Numbers(&*it);
        return std::vector<double>{};
    };
    const std::vector<double> drawn = placed();
    ASSERT_EQ(drawn.size(), 16u);
    Matrix3D own;
    target->GetMatrix3D(&own);
    double turned = 0;
    // Only the first twelve terms are compared. The translation in the last four is in twips in
    // the own matrix but in pixels in the recorded call, so it would differ even for an unturned
    // target.
    for (int i = 0; i < 12; ++i)
        turned = std::max(turned, std::fabs(double(own.m[i]) - drawn[size_t(i)]));
    ASSERT_GT(turned, 0.1) << "the playhead shows it turned away from its own matrix";

    for (int motion : {1, 0}) {
        SCOPED_TRACE(motion);
        // Each drag is measured from its start and not from the drag before it: a move of 0 after
        // one of 200 has to bring back the drawn matrix exactly.
        for (SCOORD dx : {0, 200}) {
            SCOPED_TRACE(dx);
            MATRIX move{fixed1, 0, 0, fixed1, dx, 0};
            target->DragSelf(&s.player, &move, motion);
            const std::vector<double> dragged = placed();
            ASSERT_EQ(dragged.size(), 16u);
            for (int i = 0; i < 16; ++i) {
                SCOPED_TRACE(i);
                // Term 12 is the x translation in pixels, so a drag of 200 twips adds 10 to it and
                // every other term stays.
                EXPECT_NEAR(dragged[size_t(i)], drawn[size_t(i)] + (i == 12 ? dx / 20.0 : 0.0), 1e-3);
            }
        }
    }
    target->ClearStage(ctx.parentKey, &s.player);
}

// A flat instance dragged on the stage: a span's target moves from where
// the playhead shows it when the drag edits the motion, and from its own
// matrix when it does not (several frames edited at once); an instance off
// a span from where it stands. The display object's matrix is the start
// followed by the move.
TEST(MotionTweenTransform, ADraggedInstanceMovesFromItsStartAsTheDragEditsTheMotion)
{
    for (bool inSpan : {true, false}) {
        SCOPED_TRACE(inSpan);
        // The scene is a 3D one only to have a live stage. The instance gets no 3D matrix, so its
        // placement reaches the player as the six numbers of a flat one.
        TransformScene s(10, true);
        CPicSymbol* target = s.instance;
        if (inSpan) {
            ASSERT_TRUE(s.Create());
            // Far enough that frame 5 lies well away from the target's own place; the two possible
            // starts of the drag can then not be mistaken for one another.
            s.Motion()->SetPosition(s.T(9), 1000, 500, 0);
            s.d.key->RecalculateMotionObjectFrames(true);
        }
        ASSERT_FALSE(target->HasMatrix3D());
        s.d.content->SetCurrentFrame(5);
        DrawContext ctx;
        ctx.player = &s.player;
        ctx.parentKey = 4343;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = 5;
        ctx.flags = kDrawPass;
        StageDisplayObject* display = target->stageDraw(&ctx);
        ASSERT_NE(display, nullptr);
        const auto placed = [&] {
            const auto& calls = s.player.CallsOn(display->Atom());
            for (auto it = calls.rbegin(); it != calls.rend(); ++it)
                if (it->name == "TransformRaw")
                    return s.player.Numbers(&*it);
            return std::vector<double>{};
        };
        const std::vector<double> drawn = placed();
        ASSERT_EQ(drawn.size(), 6u);
        MATRIX own;
        target->GetMatrix(&own);
        if (inSpan) {
            ASSERT_GT(std::fabs(drawn[4] - own.tx / 20.0), 10.0) << "the playhead shows it away from its own place";
        }
        for (int motion : {1, 0}) {
            SCOPED_TRACE(motion);
            // Only a span's target whose drag doesn't edit the motion starts from its own matrix.
            // Off a span the two starts are the same place, so the flag makes no difference there.
            const bool fromPlayhead = motion || !inSpan;
            MATRIX move{fixed1, 0, 0, fixed1, 200, -100};
            target->DragSelf(&s.player, &move, motion);
            const std::vector<double> dragged = placed();
            ASSERT_EQ(dragged.size(), 6u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(dragged[size_t(i)], drawn[size_t(i)], 1e-4);
            }
            // From the own matrix x is 2000 / 20 + 10 = 110 and y is 1000 / 20 - 5 = 45. The move
            // is a pure translation, which is why the four linear terms above must not change.
            EXPECT_NEAR(dragged[4], (fromPlayhead ? drawn[4] : own.tx / 20.0) + 10, 0.05);
            EXPECT_NEAR(dragged[5], (fromPlayhead ? drawn[5] : own.ty / 20.0) - 5, 0.05);
        }
        target->ClearStage(ctx.parentKey, &s.player);
    }
}

// The stage's bounds of a span's target with mode bit 8 are carried by the
// span's change at the playhead (at the span's first frame, or without the
// bit, they are the target's own); its registration point is in pixels.
TEST(MotionTweenTransform, TheStageBoundsFollowTheSpanAtThePlayheadWithBit8)
{
    TransformScene s(10);
    ASSERT_TRUE(s.Create());
    s.Motion()->SetPosition(s.T(9), 1000, 500, 0);
    s.d.key->RecalculateMotionObjectFrames(true);
    CPicSymbol* target = s.instance;
    MATRIX own;
    target->GetMatrix(&own);
    for (int frame : {0, 5}) {
        SCOPED_TRACE(frame);
        s.d.content->SetCurrentFrame(frame);
        const MATRIX at = s.PlacedAt(frame);
        // The span's change at this frame. It is 0 at frame 0, so the same checks also show that
        // the bit makes no difference there.
        const long dx = long(at.tx) - own.tx, dy = long(at.ty) - own.ty;
        if (frame == 5) {
            ASSERT_TRUE(dx != 0 || dy != 0) << "the span has moved it by then";
        }
        long x = 0, y = 0, w = 0, h = 0;
        // Without the bit the playhead is ignored, which makes this the base that the shift is
        // added to.
        ASSERT_TRUE(target->stageBounds(0, 0, 0, x, y, w, h));
        const std::vector<long> plain{x, y, w, h};
        ASSERT_GT(w, 0);
        ASSERT_TRUE(target->stageBounds(8, 0, 0, x, y, w, h));
        EXPECT_NEAR(x, plain[0] + dx, 1);
        EXPECT_NEAR(y, plain[1] + dy, 1);
        // The tween only moves the target, so the size must not change; one twip is allowed for
        // rounding.
        EXPECT_NEAR(w, plain[2], 1);
        EXPECT_NEAR(h, plain[3], 1);
    }
    double px = 0, py = 0;
    ASSERT_TRUE(target->stageRegistrationPoint(px, py));
    SPOINT registration{0, 0};
    ASSERT_TRUE(target->GetRegistrationPt(&registration, true));
    EXPECT_EQ(px, registration.x / 20.0);
    EXPECT_EQ(py, registration.y / 20.0);
}

TEST(MotionTween3D, AnObjectOffATweenGivesThe3DToolChangeAboutItsCentre)
{
    TransformScene s(10);
    Matrix3D tool;
    // The result is false because no tween answered, yet the matrix is filled in with the change
    // itself: a shift of 100 and no turn.
    EXPECT_FALSE(s.instance->Calculate3DMatrixFor3DToolChange(&tool, 100, 0, 0, 0, 0, 0, 0, true, false));
    EXPECT_NEAR(tool.m[12], 100.0f, 0.01f);
    EXPECT_NEAR(tool.m[0], 1.0f, 1e-5f);
    // A 2D object's 3D matrix at a frame is its 2D placement.
    Matrix3D at;
    ASSERT_TRUE(s.instance->GetAnimationXForm3DMatrix(&at, 0, true, true));
    EXPECT_NEAR(at.m[12], 2000.0f, 0.01f);
    EXPECT_NEAR(at.m[13], 1000.0f, 0.01f);
}

TEST(MotionTween3D, ConversionNeedsScriptVersion3AndA3DTarget)
{
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        TransformScene s(10, true);
        // Overrides the version 3 that the fixture set, before the motion is made.
        VersionsOf(s.d.doc).SetASVersionCache(version);
        ASSERT_TRUE(s.Create());
        s.d.key->ConvertMotionObject2Dto3D(false);
        EXPECT_EQ(s.Motion()->Has3DProperties(), version == 3);
        EXPECT_EQ(s.d.key->Has3DMotionProperties(), version == 3);
        // A refused conversion must leave the target untouched too: its 3D centre is only set when
        // the motion really turns 3D.
        EXPECT_EQ(s.instance->GetThreeDInstance()->HasCenter3D(), version == 3);
    }
    // A 2D motion gives the 3D tools the identity.
    TransformScene flat(10);
    ASSERT_TRUE(flat.Create());
    Matrix3D m;
    // Starts as something other than the identity, so that the check below proves the call wrote
    // it. A 3D motion asked for a frame outside its span leaves the matrix alone instead.
    m.move(5.0f, 0.0f, 0.0f);
    EXPECT_FALSE(flat.d.key->Calculate3DMatrixFor3DTools(&m, 0, 0, 0, 0, 0, 0, 0, true, true));
    EXPECT_TRUE(m.isIdentity());
}

TEST(MotionTween3D, ConvertingTo2DDropsThe3DMatrixAndThe2DTransform)
{
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    s.d.key->ConvertMotionObject2Dto3D(false);
    CPicSymbol* target = s.instance;
    MATRIX turned = RotationMatrix(30, 2.0);
    turned.tx = 2000;
    turned.ty = 1000;
    target->SetMatrix(&turned);
    Matrix3D lifted;
    lifted.init(1.0f);
    lifted.move(600.0f, 0.0f, 0.0f);
    target->SetMatrix3D(lifted, true);
    // Taken before the conversion, which throws away the 3D matrix that this centre is worked out
    // from.
    SPOINT3D centre;
    target->GetThreeDInstance()->GetCenter3D(centre, true);
    // A shift of 40 twips makes the projection visible: a conversion that skipped it would put the
    // centre at centre.x and miss the check at the end.
    s.player.m_projection = [](float x, float y, float) { return SPOINT{static_cast<SCOORD>(x) + 40, static_cast<SCOORD>(y)}; };
    s.d.key->ConvertMotionObject3Dto2D(false);
    EXPECT_FALSE(s.Motion()->Has3DProperties());
    EXPECT_FALSE(target->HasMatrix3D());
    MATRIX m;
    target->GetMatrix(&m);
    // The turn of 30 degrees and the scale of 2 are gone, but the translation isn't reset: it is
    // what puts the centre at the projected point.
    EXPECT_EQ(m.a, fixed1);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.d, fixed1);
    SPOINT now;
    target->GetCenter(&now);
    EXPECT_EQ(now.x, centre.x + 40);
    EXPECT_EQ(now.y, centre.y);
}

TEST(MotionTween3D, MovingThe2DMatrixInto3D)
{
    // An identity matrix stays, yet the 3D centre is set and the live stage
    // hears of the target.
    TransformScene s(10, true);
    ASSERT_TRUE(s.Create());
    // Starts recording which objects the live stage is told about, so it has to stand before the
    // call under test.
    RecordingStagePlayerManager& stage = RecordStage(PlayersOf(s.d.doc));
    MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
    s.instance->SetMatrix(&identity);
    ThreeDInstance* placement = s.instance->GetThreeDInstance();
    // A null clears the centre. Otherwise one set earlier could make the check after the call pass
    // for no reason.
    placement->SetXformCenter3D(nullptr);
    ASSERT_FALSE(placement->HasCenter3D());
    s.d.key->Move2DMatrixPropertiesTo3DMatrix();
    EXPECT_TRUE(placement->HasCenter3D());
    MATRIX m;
    s.instance->GetMatrix(&m);
    EXPECT_TRUE(MatrixIsIdentity(&m));
    EXPECT_FALSE(s.instance->HasMatrix3D());
    ASSERT_FALSE(stage.m_transformed.empty());
    EXPECT_EQ(stage.m_transformed.back(), s.instance);

    // A turned target keeps the turn in 3D and its scale in 2D.
    MATRIX turned = RotationMatrix(30, 2.0);
    turned.tx = 2000;
    turned.ty = 1000;
    s.instance->SetMatrix(&turned);
    s.d.key->Move2DMatrixPropertiesTo3DMatrix();
    s.instance->GetMatrix(&m);
    // The scale of 2 stays in the 2D matrix to within about 0.001, and a b term near 0 shows that
    // the turn has left it.
    EXPECT_NEAR(m.a, 2 * fixed1, 64);
    EXPECT_NEAR(m.b, 0, 64);
    EXPECT_TRUE(s.instance->HasMatrix3D());
}

TEST(MotionTween3D, TheTransformationPointAsOffsetsOfTheRawBounds)
{
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD);
        TransformScene s(10, threeD);
        ASSERT_TRUE(s.Create());
        if (threeD)
            s.d.key->ConvertMotionObject2Dto3D(false);
        // The raw bounds are 0..100 x 0..50; the point at (25, 40).
        const SPOINT point{25, 40};
        s.instance->SetXformCenter(&point, nullptr);
        if (threeD) {
            const SPOINT3D point3D{25, 40, 0};
            s.instance->GetThreeDInstance()->SetXformCenter3D(&point3D);
        }
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(s.d.key->GetMotionTargetsTransformPtData(x, y, z));
        // The offsets are shares of the raw bounds: 25 / 100 = 0.25 and 40 / 50 = 0.8.
        EXPECT_DOUBLE_EQ(x, 0.25);
        EXPECT_DOUBLE_EQ(y, 0.8);
        EXPECT_DOUBLE_EQ(z, 0);

        // Offsets back onto the target; z 10 pixels is 200 twips.
        s.Motion()->SetOptimalXFormPointOffsets(0.5, 0.5, threeD ? 10.0 : 0.0);
        ASSERT_TRUE(s.d.key->SetMotionTargetsTransformPt());
        if (threeD) {
            SPOINT3D back;
            s.instance->GetThreeDInstance()->GetXformCenter3D(back);
            EXPECT_EQ(back.x, 50);
            EXPECT_EQ(back.y, 25);
            EXPECT_EQ(back.z, 200);
        } else {
            SPOINT back;
            s.instance->GetXformCenter(&back, nullptr);
            EXPECT_EQ(back.x, 50);
            EXPECT_EQ(back.y, 25);
        }
    }
    // Empty bounds give 0; no offsets stored, nothing to apply.
    SymbolDocument d;
    CDocumentPage* empty = d.AddSymbol(2, {1}, {0});
    CPicSymbol* instance = d.Place(empty);
    (void)instance;
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
    // Seeded with 9 so that the zeros are known to be written. Bounds without width or height
    // leave nothing to divide by, and the call still succeeds.
    double x = 9, y = 9, z = 9;
    ASSERT_TRUE(d.key->GetMotionTargetsTransformPtData(x, y, z));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(d.key->SetMotionTargetsTransformPt());
}

TEST(MotionTween3D, WhatATargetCannotCarryIsDropped)
{
    struct Case {
        const char* name;
        bool colour, filters, threeD;
        bool plainObject; // a target without effect instance or 3D placement
        bool graphic;     // a graphic instance: no 3D
        // `removed` is the result of the call, true as soon as one thing is dropped; the other
        // three say what the motion still has afterwards.
        bool removed, colourLeft, filtersLeft, threeDLeft;
    } cases[] = {
        {"nothing to drop", false, false, false, true, false, false, false, false, false},
        {"a plain object loses colour and filters", true, true, false, true, false, true, false, false, false},
        {"a plain object loses 3D", false, false, true, true, false, true, false, false, false},
        {"a movie clip keeps everything", true, true, true, false, false, false, true, true, true},
        {"a graphic loses 3D", true, false, true, false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformScene s(10, true);
        ASSERT_TRUE(s.Create());
        if (c.graphic)
            s.instance->SetBehavior(0);
        CKestoAnimationCore* motion = s.Motion();
        if (c.colour)
            motion->SetColorTransform(u"Alpha_ColorXform");
        unsigned index = 0;
        if (c.filters)
            motion->AddFilter(u"Blur_Filter", index);
        if (c.threeD)
            s.d.key->ConvertMotionObject2Dto3D(false);
        symboltest::Box plain("plain", SRECT{0, 100, 0, 50});
        // Two ways in: a plain object is handed over as the target to check against, while the
        // other cases let the span look at its real instance after a change.
        const bool removed = c.plainObject ? s.d.key->RemoveIncompatibleMotionObjectProperties(true, &plain)
                                           : s.d.key->NotifyMotionObjectOfTargetObjectChange(0);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(motion->HasActiveColorTransform(), c.colourLeft);
        EXPECT_EQ(motion->HasFilters(), c.filtersLeft);
        EXPECT_EQ(motion->Has3DProperties(), c.threeDLeft);
    }
}

TEST(MotionTween3D, BetweenFrameBoundsAreTheObjectsPerspectiveBounds)
{
    SRECT out{1, 2, 3, 4};
    // Without an object the rectangle keeps what the caller had in it.
    GetBetweenFrameBoundsFor3DMotion(nullptr, 3, true, true, out);
    EXPECT_EQ(out.xmin, 1);
    symboltest::Box box("box", SRECT{10, 110, 20, 70});
    GetBetweenFrameBoundsFor3DMotion(&box, 3, true, true, out);
    EXPECT_EQ(out.xmin, 10);
    EXPECT_EQ(out.xmax, 110);
    EXPECT_EQ(out.ymin, 20);
    EXPECT_EQ(out.ymax, 70);

    // Skews of 0 leave a matrix alone.
    MATRIX m{fixed1, 5, 7, fixed1, 1, 2};
    const MATRIX kept = m;
    ApplySkewsToMatrix(&m, 0, 0);
    EXPECT_TRUE(MatrixEqual(&m, &kept));
}


TEST(MotionTweenTransform3D, AnInstancesOwn3DEditGoesIntoIts3DMotion)
{
    struct Case {
        const char* name;
        MATRIX edit;
        bool in3D;
        bool makes3D;
        double x, y, rotationZ;  // the motion's at frame 5
    } cases[] = {
        {"a 3D move keyframes the 3D position", MATRIX{fixed1, 0, 0, fixed1, 200, -100}, true, true, 10, -5, 0},
        {"a 3D turn keyframes the rotation", RotationMatrix(30), true, true, 0, 0, 30},
        {"a 2D move keeps the motion 2D", MATRIX{fixed1, 0, 0, fixed1, 200, -100}, false, false, 10, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformScene s(10, true);
        ASSERT_TRUE(s.Create());
        // A 2D motion whose target has since been placed in depth.
        Matrix3D deep;
        deep.init(1.0f);
        deep.move(0.0f, 0.0f, 400.0f);
        // Done after Create, so that the target has depth while its motion is still 2D. The two
        // checks that follow hold the case to that starting point.
        s.instance->SetMatrix3D(deep, true);
        ASSERT_TRUE(s.instance->HasMatrix3D());
        ASSERT_FALSE(s.Motion()->Has3DProperties());
        s.d.content->SetCurrentFrame(5);
        MATRIX edit = c.edit;
        s.d.Begin();
        // The second argument decides whether the 2D matrix is meant as a 3D edit, which converts
        // the motion. The target's depth alone doesn't: the last case stays 2D.
        s.instance->Transform(&edit, c.in3D, false, false);
        s.d.End();
        CKestoAnimationCore* motion = s.Motion();
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->Has3DProperties(), c.makes3D);
        double x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
        if (c.makes3D) {
            motion->Get3DPosition(s.T(5), x, y, z);
            motion->Get3DRotation(s.T(5), rx, ry, rz);
            // The target's 400 twips of depth belong to its own matrix. The motion holds offsets
            // only, so its z stays 0.
            EXPECT_NEAR(z, 0, 0.01);
        } else {
            motion->Get2DPosition(s.T(5), x, y);
            motion->Get2DRotation(s.T(5), rz);
        }
        EXPECT_NEAR(x, c.x, 0.01);
        EXPECT_NEAR(y, c.y, 0.01);
        EXPECT_NEAR(rz, c.rotationZ, 0.05);
        // The edit is the frame's: the span still starts where it did.
        double x0 = 1, y0 = 1, z0 = 1;
        if (c.makes3D)
            motion->Get3DPosition(s.T(0), x0, y0, z0);
        else
            motion->Get2DPosition(s.T(0), x0, y0);
        EXPECT_NEAR(x0, 0, 0.01);
        EXPECT_NEAR(y0, 0, 0.01);
    }
}

TEST(MotionTween3D, ATransformationPointComesBackFromItsOffsetsUnmoved)
{
    // Raw bounds 0..100 x 0..50; points whose share of the bounds does not
    // multiply back exactly in floating point among them.
    struct Case {
        // An example of the trouble: 29 / 100 x 100 comes to 28.999999999999996 in doubles, which
        // a plain cast would cut to 28. The negative z checks that rounding works below zero as
        // well.
        SPOINT3D point;
    } cases[] = {{{29, 29, 0}}, {{57, 29, 29}}, {{58, 10, -29}}, {{0, 50, 0}}, {{100, 0, 0}}};
    for (bool threeD : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << threeD << " " << c.point.x << "," << c.point.y << "," << c.point.z);
            TransformScene s(10, threeD);
            ASSERT_TRUE(s.Create());
            if (threeD)
                s.d.key->ConvertMotionObject2Dto3D(false);
            ThreeDInstance* placement = s.instance->GetThreeDInstance();
            const SPOINT flat{c.point.x, c.point.y};
            s.instance->SetXformCenter(&flat, nullptr);
            if (threeD)
                placement->SetXformCenter3D(&c.point);
            double x = 0, y = 0, z = 0;
            ASSERT_TRUE(s.d.key->GetMotionTargetsTransformPtData(x, y, z));
            s.Motion()->SetOptimalXFormPointOffsets(x, y, z);
            // Moves the flat point away first. Without this it would already be at the expected
            // place, and a call that wrote nothing would pass.
            const SPOINT elsewhere{1, 1};
            s.instance->SetXformCenter(&elsewhere, nullptr);
            ASSERT_TRUE(s.d.key->SetMotionTargetsTransformPt());
            if (threeD) {
                SPOINT3D back;
                placement->GetXformCenter3D(back);
                EXPECT_EQ(back.x, c.point.x);
                EXPECT_EQ(back.y, c.point.y);
                EXPECT_EQ(back.z, c.point.z);
            } else {
                SPOINT back;
                s.instance->GetXformCenter(&back, nullptr);
                EXPECT_EQ(back.x, c.point.x);
                EXPECT_EQ(back.y, c.point.y);
            }
        }
    }
}

} // namespace

namespace {

// The start anchor of a span's path shape (twips), or (-1, -1).
SPOINT PathStart(CPicFrame* key)
{
    // Stays like this if the span has no path shape or the shape has no curves. `index` only
    // receives a second result that isn't needed.
    SPOINT start{-1, -1};
    int index = 0;
    CMotionPathShape* path = key->GetMotionPathShape();
    if (path && path->shape.bezierList)
        path->shape.bezierList->FindStartAnchor(&start, index);
    return start;
}

} // namespace

// A 3D motion's path goes through the live stage's projection; a player
// that has not refreshed yet cannot project, and the old path stays.
TEST(MotionTween3D, TheThreeDPathIsProjectedOnceThePlayerHasRefreshed)
{
    TransformScene s(20, true);
    ASSERT_TRUE(s.Create());
    // Made while the motion is still 2D; it gives the span a path of 2000 twips to carry over into
    // 3D.
    s.EditAt(19, MATRIX{fixed1, 0, 0, fixed1, 2000, 0});
    s.d.key->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(s.Motion()->Has3DProperties());
    // Every in-between frame holds a 3D matrix.
    s.d.key->CalcMotionObjectBetween(0, -1);
    for (unsigned f = 1; f < 20; ++f) {
        const CBetweenInfo* record = s.d.key->GetBetweenInfo(f, 0);
        ASSERT_NE(record, nullptr) << f;
        EXPECT_FALSE(record->m_matrix3D.isIdentity()) << f;
    }
    s.player.m_projection = [](float x, float y, float) {
        return SPOINT{static_cast<SCOORD>(x) + 400, static_cast<SCOORD>(y)};
    };
    s.d.key->UpdateMotionPathFromMotionObject(true, false);
    SPOINT3D centre;
    s.instance->GetThreeDInstance()->GetCenter3D(centre, false);
    const SPOINT projected = PathStart(s.d.key);
    EXPECT_NEAR(projected.x, centre.x + 400, 20);
    EXPECT_NEAR(projected.y, centre.y, 20);

    // A fresh player: the path is left as it was, even when forced.
    s.player.m_firstRefreshPending = true;
    s.player.m_projection = [](float x, float y, float) {
        return SPOINT{static_cast<SCOORD>(x) - 400, static_cast<SCOORD>(y)};
    };
    s.d.key->UpdateMotionPathFromMotionObject(true, false);
    EXPECT_EQ(PathStart(s.d.key).x, projected.x);
    // After its first refresh the path follows the projection again.
    s.player.RefreshChangedObjects(true, nullptr, false);
    s.d.key->UpdateMotionPathFromMotionObject(true, false);
    EXPECT_NEAR(PathStart(s.d.key).x, centre.x - 400, 20);
}

// An anchor of a 3D path moved on the stage comes back through the live
// stage's inverse projection; the coordinates that still match keep the
// motion's values.
TEST(MotionTween3D, AMovedAnchorOfAThreeDPathComesBackThroughTheStage)
{
    TransformScene s(20, true);
    ASSERT_TRUE(s.Create());
    s.EditAt(19, MATRIX{fixed1, 0, 0, fixed1, 2000, 0});
    s.d.key->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(s.Motion()->Has3DProperties());
    s.player.m_projection = [](float x, float y, float) {
        return SPOINT{static_cast<SCOORD>(x) + 400, static_cast<SCOORD>(y)};
    };
    // The exact reverse of the projection above, so that a point sent to the stage and back
    // returns to the same x and y.
    s.player.m_unprojection = [](const SPOINT& p) { return SPOINT3D{p.x - 400, p.y, 0}; };
    s.d.key->UpdateMotionPathFromMotionObject(true, false);
    // The index of the path's last point, counted from 0.
    const unsigned last = s.Motion()->GetTotalPathBezierPoints() - 1;
    // Three points of x, y and z each: the handle before the anchor in 0 to 2, the anchor in 3 to
    // 5 and the remaining handle in 6 to 8.
    double before[9];
    ASSERT_TRUE(s.Motion()->Get3DBezierPointData(last, before[0], before[1], before[2], before[3], before[4],
                                                 before[5], before[6], before[7], before[8]));
    // The end anchor dragged 200 twips right and 100 down on the stage.
    CBezierCurveList* list = s.d.key->GetMotionPathShape()->shape.bezierList;
    ASSERT_NE(list, nullptr);
    std::vector<int32_t> order;
    ASSERT_TRUE(s.d.key->GetMotionPathCurvesInOrder(list, order, true));
    // The order list counts curves from 1 and uses the sign for the direction. A positive last
    // entry ends at control point 3; a negative one is run backwards and ends at point 0. An entry
    // of -2, for example, means the curve at index 1 and its point 0.
    CBezierCurveDef* end = list->GetCurveSegment(std::abs(order.back()) - 1);
    // A reference into the span's own curve list, so the two additions below move the anchor of
    // the real path.
    SPOINT& anchor = end->bcps[order.back() > 0 ? 3 : 0].pt;
    anchor.x += 200;
    anchor.y += 100;
    s.d.Begin();
    s.d.key->UpdateMotionObjectFromMotionPath(nullptr, false);
    s.d.End();
    double after[9];
    ASSERT_TRUE(s.Motion()->Get3DBezierPointData(last, after[0], after[1], after[2], after[3], after[4], after[5],
                                                after[6], after[7], after[8]));
    // 200 twips are 10 pixels. The projection's 400 twips would add another 20 if they weren't
    // taken off on the way back.
    EXPECT_NEAR(after[3], before[3] + 10, 1.0);   // not 30: the projection's shift came off again
    EXPECT_NEAR(after[4], before[4] + 5, 1.0);
    EXPECT_EQ(after[5], before[5]);   // its z stays
    // Compared exactly: a handle that wasn't moved must keep the motion's number, not one that
    // went to the stage and back and was rounded to whole twips.
    EXPECT_EQ(after[0], before[0]);   // the handle before it still matches: the motion's own value
}
