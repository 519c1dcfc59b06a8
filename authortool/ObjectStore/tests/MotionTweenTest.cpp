// Motion tween spans: making the motion from the target, evaluating it into
// in-between records, recomputing them, writing a stage move into the motion
// and keeping the motion as its description.
#include <gtest/gtest.h>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/TenFrameTweenFixture.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using symboltest::SymbolDocument;

// A scene whose keyframe holds one instance of a one-box symbol, placed at
// (2000, 1000) twips.
struct MotionScene {
    // The duration is set after the instance is placed, so a test gets a span of `duration`
    // frames, numbered 0 to duration - 1. MATRIX fields run a, b, c, d, tx, ty, with the first
    // four in 16.16 fixed point and the last two in twips.
    MotionScene(int duration = 20)
    {
        symbol = d.AddSymbol(1, {1});
        instance = d.Place(symbol);
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&m);
        d.key->SetDuration(duration);
    }
    // Drops the last frame and the selection that the creation reports. Tests that check those
    // values call CreateNewMotionObject themselves.
    bool Create()
    {
        int last = 0;
        CFrameSelection selection;
        return d.key->CreateNewMotionObject(nullptr, last, selection);
    }
    // The instance's placement at a frame of the span: its own matrix, then
    // the frame's record.
    MATRIX PlacedAt(int frame)
    {
        // The whole span is recomputed on each call, since a last frame below the first runs to
        // the end of the span. A test that looks at the invalid marks or at untouched records must
        // do so before it calls PlacedAt.
        d.key->CalcMotionObjectBetween(0, -1);
        MATRIX own, placed;
        instance->GetMatrix(&own);
        CBetweenInfo* record = d.key->GetBetweenInfo(static_cast<unsigned>(frame), 0);
        // Without a record there is no in-between placement, so the target's own matrix is the
        // answer.
        if (!record)
            return own;
        // The record is relative to the target, so the own matrix comes first and the record
        // second. A target at x 2000 with a record that moves by 2000 lands at 4000.
        MatrixConcat(&own, &record->m_matrix, &placed);
        return placed;
    }
    // Moves the instance by (dx, dy) twips with the playhead at `frame`.
    void MoveAt(int frame, SCOORD dx, SCOORD dy)
    {
        // The playhead has to be set before the transform, because it decides which frame of the
        // motion takes the move. Frame 0 moves the target itself, while a later frame writes a
        // keyframe.
        d.content->SetCurrentFrame(frame);
        MATRIX move{fixed1, 0, 0, fixed1, dx, dy};
        // Begin and End make the move one undo step, which the undo tests count on when they call
        // Undo once for each move.
        d.Begin();
        instance->Transform(&move);
        d.End();
    }

    // Owns the document that the scene works in. The two pointers below refer to objects made
    // through it and are not deleted here.
    SymbolDocument d;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
};

TEST(MotionTweenCreate, LengthensALoneOneFrameSpanToOneSecondOfAtLeastFiveFrames)
{
    // Rates are 16.16 fixed point. One second at 4 frames gives 4, raised to the minimum of 5; 24
    // gives 24; 29.97 is cut down to 29, not rounded to 30.
    struct Case {
        int32_t rate;
        int frames;
    } cases[] = {{4 << 16, 5}, {24 << 16, 24}, {static_cast<int32_t>(29.97 * 65536), 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        MotionScene s(1);
        // The rate must be in place before the creation, which works out the new length from it.
        s.d.doc.SetFrameRate(c.rate);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(s.d.key->CreateNewMotionObject(u"", last, selection));
        EXPECT_EQ(s.d.key->GetDuration(), c.frames);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), static_cast<unsigned>(c.frames));
        // `last` is a zero-based frame number, so a span of 24 frames reports 23, while the
        // selection reports the count.
        EXPECT_EQ(last, c.frames - 1);
        EXPECT_EQ(selection.frameCount, c.frames);
        EXPECT_TRUE(s.d.key->IsMotionObject(true));
        EXPECT_EQ(s.d.key->GetAnimationCore()->GetLanguageId(), u"en_US");
        // A second creation on a working span is refused.
        EXPECT_FALSE(s.d.key->CreateNewMotionObject(u"", last, selection));
        // A refusal also overwrites the frame number left by the first creation.
        EXPECT_EQ(last, -1);
    }
}

TEST(MotionTweenCreate, KeepsTheSpanLengthAndRefusesAFrameScript)
{
    // Twelve frames is below one second at the higher rates above, yet a span longer than one
    // frame is not stretched.
    MotionScene s(12);
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.d.key->GetDuration(), 12);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 12u);

    MotionScene scripted(12);
    // The script is the sole difference from the scene above, so the refusal comes from it and not
    // from the content or the length.
    scripted.d.key->Actions().SetActionText(CString("stop();"));
    EXPECT_FALSE(scripted.Create());
    EXPECT_FALSE(scripted.d.key->IsMotionObject());
}

TEST(MotionTweenCreate, WritesTheTargetsScaleAndRotationAtTimeZero)
{
    // The rotated matrix holds 65536 * cos 30 = 56756 and 65536 * sin 30 = 32768. Its axes keep
    // their full length, so the scales read 100 and only the angle changes.
    struct Case {
        const char* name;
        MATRIX matrix;
        double scaleX, scaleY, rotation;
    } cases[] = {
        {"identity", {fixed1, 0, 0, fixed1, 0, 0}, 100, 100, 0},
        {"rotated 30", {56756, 32768, -32768, 56756, 0, 0}, 100, 100, 30},
        {"scaled 50 and 200", {fixed1 / 2, 0, 0, fixed1 * 2, 0, 0}, 50, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene s(10);
        MATRIX m = c.matrix;
        // Replaces the scene's own placement, translation included, before the motion is made,
        // because the creation reads the starting values from the target's matrix.
        s.instance->SetMatrix(&m);
        ASSERT_TRUE(s.Create());
        KestoMotion::CKestoAnimationCore* motion = s.d.key->GetAnimationCore();
        double sx = 0, sy = 0, r = 0;
        motion->GetScale(s.d.key->MotionTimeOfFrame(0), sx, sy);
        motion->Get2DRotation(s.d.key->MotionTimeOfFrame(0), r);
        EXPECT_NEAR(sx, c.scaleX, 0.05);
        EXPECT_NEAR(sy, c.scaleY, 0.05);
        EXPECT_NEAR(r, c.rotation, 0.05);
        // The first frame gives the target back its own placement.
        MATRIX after;
        s.instance->GetMatrix(&after);
        // The matrix was turned into percentages and degrees and built again, so the entries may
        // be off by rounding. 16 out of 65536 is about 0.02 percent.
        EXPECT_NEAR(after.a, c.matrix.a, 16);
        EXPECT_NEAR(after.b, c.matrix.b, 16);
        EXPECT_NEAR(after.c, c.matrix.c, 16);
        EXPECT_NEAR(after.d, c.matrix.d, 16);
    }
}

TEST(MotionTweenValues, AppendTheirTransformsToAMatrix)
{
    // Positions are pixels and become twips at 20 to the pixel: 1.5 gives 30 and -2.25 gives -45.
    // A scale of 0 is applied as 1 percent, 65536 / 100 = 655, so the matrix never collapses on
    // that axis.
    struct Case {
        const char* name;
        double x, y, scaleX, scaleY, skewX, skewY, rotation;
        MATRIX expected;
    } cases[] = {
        {"nothing", 0, 0, 100, 100, 0, 0, 0, {fixed1, 0, 0, fixed1, 0, 0}},
        {"zero scale", 0, 0, 0, 100, 0, 0, 0, {655, 0, 0, fixed1, 0, 0}},
        {"position", 1.5, -2.25, 100, 100, 0, 0, 0, {fixed1, 0, 0, fixed1, 30, -45}},
        {"half turn", 0, 0, 100, 100, 0, 0, 180, {-fixed1, 0, 0, -fixed1, 0, 0}},
    };
    symboltest::Box object("b", SRECT{0, 100, 0, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        ApplyMotionTweenTransformValuesToMatrix(&object, &m, c.x, c.y, c.scaleX, c.scaleY, c.skewX, c.skewY,
            c.rotation);
        EXPECT_NEAR(m.a, c.expected.a, 2);
        EXPECT_NEAR(m.b, c.expected.b, 2);
        EXPECT_NEAR(m.c, c.expected.c, 2);
        EXPECT_NEAR(m.d, c.expected.d, 2);
        // The translation is compared exactly, since 30 and -45 are whole twips. The other four
        // entries go through scaling and trigonometry and get a small tolerance.
        EXPECT_EQ(m.tx, c.expected.tx);
        EXPECT_EQ(m.ty, c.expected.ty);
    }
    // Rotations keep their sign and lose whole turns.
    MATRIX plus{fixed1, 0, 0, fixed1, 0, 0}, ten{fixed1, 0, 0, fixed1, 0, 0};
    // 370.5 degrees must match a turn of 10.5: one whole turn goes and the half degree stays.
    // Dropping the fraction would move b by far more than the tolerance of 2.
    ApplyMotionTweenTransformValuesToMatrix(&object, &plus, 0, 0, 100, 100, 0, 0, 370.5);
    MatrixRotate(&ten, static_cast<SFIXED>(10.5 * 65536));
    EXPECT_NEAR(plus.b, ten.b, 2);
    MATRIX minus{fixed1, 0, 0, fixed1, 0, 0}, minusTen{fixed1, 0, 0, fixed1, 0, 0};
    // -370.5 must come out as -10.5. Entry b carries the sine and so shows the sign of the angle,
    // which a or d would not.
    ApplyMotionTweenTransformValuesToMatrix(&object, &minus, 0, 0, 100, 100, 0, 0, -370.5);
    MatrixRotate(&minusTen, static_cast<SFIXED>(-10.5 * 65536));
    EXPECT_NEAR(minus.b, minusTen.b, 2);
    // Nothing without an object or a matrix.
    MATRIX untouched{fixed1, 0, 0, fixed1, 0, 0};
    // Each value passed here would change the matrix if it were applied, so an identity afterwards
    // proves that the call did nothing.
    ApplyMotionTweenTransformValuesToMatrix(nullptr, &untouched, 5, 5, 50, 50, 0, 0, 10);
    EXPECT_TRUE(MatrixIsIdentity(&untouched));
}

TEST(MotionTweenEvaluation, AMoveAtALaterFrameIsShownInBetween)
{
    MotionScene s(11);
    ASSERT_TRUE(s.Create());
    // Frame 10 is the last of the 11 frames. The move takes the placement from (2000, 1000) to
    // (4000, 0) twips.
    s.MoveAt(10, 2000, -1000);
    KestoMotion::CKestoAnimationCore* motion = s.d.key->GetAnimationCore();
    double x = 0, y = 0;
    // The motion stores the offset from the start of the span in pixels, not the stage position:
    // (2000, -1000) twips is (100, -50).
    motion->Get2DPosition(s.d.key->MotionTimeOfFrame(10), x, y);
    EXPECT_NEAR(x, 100, 0.01);
    EXPECT_NEAR(y, -50, 0.01);

    const MATRIX first = s.PlacedAt(0);
    const MATRIX middle = s.PlacedAt(5);
    const MATRIX last = s.PlacedAt(10);
    EXPECT_EQ(first.tx, 2000);
    EXPECT_EQ(first.ty, 1000);
    EXPECT_NEAR(last.tx, 4000, 1);
    EXPECT_NEAR(last.ty, 0, 1);
    // Only the bounds are checked for the middle frame, so the test holds whether or not the path
    // is eased.
    EXPECT_GT(middle.tx, 2000);
    EXPECT_LT(middle.tx, 4000);
    EXPECT_GT(middle.ty, 0);
    EXPECT_LT(middle.ty, 1000);
    // The target itself stays where the span starts; the record at frame 0
    // is the identity.
    MATRIX own;
    s.instance->GetMatrix(&own);
    EXPECT_EQ(own.tx, 2000);
    EXPECT_TRUE(MatrixIsIdentity(&s.d.key->GetBetweenInfo(0, 0)->m_matrix));
    // Just the frame that was moved shows a keyframe. Frame 5 has a computed placement but no
    // keyframe of its own.
    EXPECT_TRUE(s.d.key->MotionKeyframeVisible(10));
    EXPECT_FALSE(s.d.key->MotionKeyframeVisible(5));

    // Undo takes the keyframe away; redo brings it back.
    s.d.doc.Undo();
    // PlacedAt recomputes from the motion, so this shows that the undo reached the motion itself
    // and not just the records.
    EXPECT_EQ(s.PlacedAt(10).tx, 2000);
    s.d.doc.Redo();
    EXPECT_NEAR(s.PlacedAt(10).tx, 4000, 1);
}

TEST(MotionTweenEvaluation, AMoveAtTheFirstFrameMovesTheTargetAndKeepsTheRestOfThePath)
{
    MotionScene s(11);
    ASSERT_TRUE(s.Create());
    s.MoveAt(10, 2000, 0);
    // The target's own x goes from 2000 to 2400, yet frame 10 has to stay at 4000. The offset held
    // for frame 10 must therefore shrink from 2000 twips to 1600, or from 100 pixels to 80; left
    // as it was, the end would slide to 4400.
    s.MoveAt(0, 400, 0);
    EXPECT_EQ(s.PlacedAt(0).tx, 2400);
    EXPECT_NEAR(s.PlacedAt(10).tx, 4000, 1);
}

// A skew, a rotation or a scale reached through the span turns the target
// about its transformation point: that point, carried by the target's own
// matrix and the frame's record, stays where it is on the stage at every
// frame while the rest of the target moves about it. The instance is placed
// away from the origin in both directions, so a transform about the parent's
// origin would carry the point along.
TEST(MotionTweenEvaluation, ASkewRotationOrScaleKeepsTheTransformationPointInPlace)
{
    struct Case {
        const char* name;
        double skewX, skewY, rotation, scaleX, scaleY;
        SPOINT point; // the transformation point, in the instance's own space
    } cases[] = {
        {"skew x", 30, 0, 0, 100, 100, {0, 0}},
        {"skew y", 0, -40, 0, 100, 100, {0, 0}},
        {"skew x off centre", 30, 0, 0, 100, 100, {200, -600}},
        {"rotation", 0, 0, 75, 100, 100, {0, 0}},
        {"rotation off centre", 0, 0, -120, 100, 100, {-400, 300}},
        {"scale", 0, 0, 0, 250, 40, {0, 0}},
        {"everything off centre", 20, 10, 45, 150, 80, {300, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene s(11);
        MATRIX m{fixed1, 0, 0, fixed1, 6000, 2000};
        s.instance->SetMatrix(&m);
        SPOINT centre;
        // SetCenter is given the point on the stage, so it is carried out of the instance's space
        // first. With the instance at (6000, 2000), the point (200, -600) becomes (6200, 1400).
        MatrixTransformPoint(&m, &c.point, &centre);
        s.instance->SetCenter(&centre);
        ASSERT_TRUE(s.Create());
        CPicFrame* span = s.d.key;
        KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
        // The values go in at the last frame only, so the frames before it have to blend from the
        // untouched start to the full transform.
        const auto last = span->MotionTimeOfFrame(10);
        motion->SetSkewX(last, c.skewX);
        motion->SetSkewY(last, c.skewY);
        motion->SetRotationZ(last, c.rotation);
        motion->SetScaleX(last, c.scaleX);
        motion->SetScaleY(last, c.scaleY);
        // The setters above write straight into the motion and bypass the span, so the records are
        // marked stale here by hand.
        span->SetMotionObjectBetweenFramesInvalidState(true);
        for (int f = 0; f <= 10; ++f) {
            SCOPED_TRACE(f);
            const MATRIX placed = s.PlacedAt(f);
            SPOINT own;
            // Reads the point back in the instance's own space, as the combined matrix of the
            // frame must be applied to it once.
            s.instance->GetXformCenter(&own, nullptr);
            SPOINT onStage;
            MatrixTransformPoint(&placed, &own, &onStage);
            // Two twips is a tenth of a pixel, which leaves room for the rounding of fixed point
            // entries at large coordinates.
            EXPECT_NEAR(onStage.x, centre.x, 2);
            EXPECT_NEAR(onStage.y, centre.y, 2);
        }
        // The last frame does take the transform.
        const MATRIX end = s.PlacedAt(10);
        // A target that ignored the transform would keep its point in place too and pass the loop
        // above. This check rules that out.
        EXPECT_FALSE(end.a == fixed1 && end.b == 0 && end.c == 0 && end.d == fixed1);
    }
}

TEST(MotionTweenEvaluation, ComputesOnlyTheRequestedRange)
{
    // The requested range is adjusted before use. A last frame below the first, 5 to 3, runs to
    // the end, 9. A first frame past the end, 12, starts over at 0 and keeps its last frame, 3. A
    // last frame past the end, 20, stops at 9.
    struct Case {
        int first, last, from, to;
    } cases[] = {{5, 3, 5, 9}, {12, 3, 0, 3}, {2, 20, 2, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        MotionScene s(10);
        ASSERT_TRUE(s.Create());
        // All ten records start out stale, so the ones that lose the mark are exactly the ones
        // that the next call computed.
        s.d.key->SetMotionObjectBetweenFramesInvalidState(true);
        s.d.key->CalcMotionObjectBetween(c.first, c.last);
        for (int f = 0; f < 10; ++f)
            EXPECT_EQ(s.d.key->GetBetweenInfo(static_cast<unsigned>(f), 0)->m_invalid, f < c.from || f > c.to)
                << "frame " << f;
    }
}

TEST(MotionTweenRecalc, AnEditMarksTheFramesBetweenItsNeighbouringKeyframes)
{
    MotionScene s(30);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
    // Together with the start of the span, x now has keyframes at 0, 10 and 20. Scale and skew
    // have no later keyframe, which is why their cases reach over the whole span.
    motion->SetPosition(span->MotionTimeOfFrame(10), 10, 0, 0);
    motion->SetPosition(span->MotionTimeOfFrame(20), 20, 0, 0);
    // Brings the records up to date with the two new positions, as the loop below reads them
    // without checking for null.
    span->RecalculateMotionObjectFrames(true);
    // An edit at 15 lies between 10 and 20. One at 25 has no keyframe after it and runs to the
    // last frame, 29. One at frame 0 marks the whole span even though x has a keyframe at 10.
    struct Case {
        const char* property;
        int frame, from, to;
    } cases[] = {{"Motion_X", 15, 10, 20}, {"Motion_X", 25, 20, 29}, {"Motion_X", 0, 0, 29},
                 {"Scale_X", 15, 0, 29}, {"Skew_Y", 5, 0, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.frame));
        // Clears the marks left by the previous case, which would otherwise count as this one's.
        span->SetMotionObjectBetweenFramesInvalidState(false);
        // The names pick the property to pass on. A name other than the first two falls through to
        // the skew, so a new case needs its own branch here.
        AnimationCore::Properties::AnimationPropertyBase* property =
            std::string(c.property) == "Motion_X"  ? static_cast<AnimationCore::Properties::AnimationPropertyBase*>(motion->GetXProperty())
            : std::string(c.property) == "Scale_X" ? motion->GetScaleXProperty()
                                                   : motion->GetSkewYProperty();
        span->InvalidateAffectedMotionObjectFrames(property, span->MotionTimeOfFrame(static_cast<unsigned>(c.frame)));
        for (int f = 0; f < 30; ++f)
            EXPECT_EQ(span->GetBetweenInfo(static_cast<unsigned>(f), 0)->m_invalid, f >= c.from && f <= c.to)
                << "frame " << f;
    }
    // Recomputing the invalid frames clears every mark.
    span->RecalcInvalidMotionObjectFrames(false);
    for (int f = 0; f < 30; ++f)
        EXPECT_FALSE(span->GetBetweenInfo(static_cast<unsigned>(f), 0)->m_invalid);

    // An edit at frame 15 recomputes 10 to 20 in the records as they are.
    span->GetBetweenInfo(25, 0)->m_reserved = 7;
    motion->SetPosition(span->MotionTimeOfFrame(15), 30, 0, 0);
    span->InvalidateAffectedMotionObjectFrames(motion->GetXProperty(), span->MotionTimeOfFrame(15));
    span->RecalcInvalidMotionObjectFrames(true);
    // Has to come before PlacedAt, which recomputes every frame and not just the invalid ones.
    EXPECT_EQ(span->GetBetweenInfo(25, 0)->m_reserved, 7);
    // 30 pixels are 600 twips, added to the target's own x of 2000.
    EXPECT_NEAR(s.PlacedAt(15).tx, 2000 + 600, 1);
}

TEST(MotionTweenRecalc, ANewFrameRateReachesTheMotion)
{
    MotionScene s(10);
    ASSERT_TRUE(s.Create());
    KestoMotion::CKestoAnimationCore* motion = s.d.key->GetAnimationCore();
    const auto scale = motion->GetTimeScale();
    // An unchanged rate must leave the time scale alone, and so must the new rate of 0 in the next
    // call. Only a real change, 24 to 30, alters it.
    s.d.key->UpdateMotionObjectForNewFrameRate(24 << 16, 24 << 16, false);
    EXPECT_EQ(motion->GetTimeScale(), scale);
    s.d.key->UpdateMotionObjectForNewFrameRate(24 << 16, 0, false);
    EXPECT_EQ(motion->GetTimeScale(), scale);
    s.d.key->UpdateMotionObjectForNewFrameRate(24 << 16, 30 << 16, true);
    EXPECT_NE(motion->GetTimeScale(), scale);
}

TEST(MotionTweenDescription, ASpanReadFromItsDescriptionShowsTheSameMotion)
{
    MotionScene s(11);
    ASSERT_TRUE(s.Create());
    s.MoveAt(10, 2000, -1000);
    const CString xml = s.d.key->GetMotionObjectXML();
    ASSERT_FALSE(xml.IsEmpty());

    MotionScene other(11);
    // The frame is made a motion span first; the description then supplies the motion that such a
    // span still lacks.
    other.d.key->SetKeyMode(CPicFrame::kMotionSpan);
    other.d.key->SetMotionObjectXML(xml);
    EXPECT_TRUE(other.d.key->IsMotionObject(true));
    // The description holds offsets and not stage positions. This scene's target also stands at
    // (2000, 1000), so the same offset ends at (4000, 0).
    EXPECT_NEAR(other.PlacedAt(10).tx, 4000, 1);
    EXPECT_NEAR(other.PlacedAt(10).ty, 0, 1);

    // A description the motion refuses leaves a span without a motion and
    // keeps the text.
    MotionScene broken(11);
    broken.d.key->SetKeyMode(CPicFrame::kMotionSpan);
    broken.d.key->SetMotionObjectXML(CString("<nothing"));
    // With `true` the question is whether the span has a working motion, which the span type alone
    // does not give.
    EXPECT_FALSE(broken.d.key->IsMotionObject(true));
    EXPECT_EQ(broken.d.key->GetMotionObjectXML(), CString("<nothing"));
}

TEST(MotionTweenApply, ReplacesTheMotionAndTakesItsLength)
{
    MotionScene source(16);
    ASSERT_TRUE(source.Create());
    source.MoveAt(15, 1000, 0);
    const CString xml = source.d.key->GetMotionObjectXML();

    MotionScene s(4);
    // Starts as true so that the later check proves that the call wrote false to it.
    bool removed = true;
    ASSERT_TRUE(s.d.key->ApplyMotionObject(xml.GetString(), false, 0, false, &removed, nullptr));
    EXPECT_FALSE(removed);
    // The span had 4 frames and takes the 16 of the motion that was applied, so the frames after
    // it on a layer would be affected by the length too.
    EXPECT_EQ(s.d.key->GetDuration(), 16);
    EXPECT_NEAR(s.PlacedAt(15).tx, 3000, 1);
    // Empty text and text that cannot be read are both refused through the return value. The
    // optional output pointers may be null.
    EXPECT_FALSE(s.d.key->ApplyMotionObject(u"", false, 0, false, nullptr, nullptr));
    EXPECT_FALSE(s.d.key->ApplyMotionObject(u"<nothing", false, 0, false, nullptr, nullptr));

    s.d.key->RemoveMotionObject();
    EXPECT_FALSE(s.d.key->IsMotionObject());
    // A span made a motion tween again starts without the old motion.
    s.d.key->SetKeyMode((s.d.key->GetKeyMode() & ~0xFF) | CPicFrame::kMotionSpan);
    EXPECT_FALSE(s.d.key->IsMotionObject(true));
    s.d.key->SetToStatic();
    MATRIX own;
    s.instance->GetMatrix(&own);
    // Removing the motion leaves the target where the span started, 2000, and not at the 3000 that
    // it reached at the end.
    EXPECT_EQ(own.tx, 2000);
}

TEST(MotionTweenSettings, SimpleRotationAndEase)
{
    MotionScene s(10);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    // One turn and 90 degrees are kept apart when they are read back, rather than as a single
    // angle of 450.
    EXPECT_TRUE(span->SetSimpleMotionObjectLinearRotation(true, 1, 90));
    // The starting values differ from the expected ones, so a call that returned true without
    // writing them would fail.
    bool direction = false;
    unsigned turns = 0, degrees = 0;
    ASSERT_TRUE(span->GetSimpleMotionObjectLinearRotation(direction, turns, degrees));
    EXPECT_TRUE(direction);
    EXPECT_EQ(turns, 1u);
    EXPECT_EQ(degrees, 90u);
    EXPECT_TRUE(span->SetSimpleEaseForMotion(50));
    int strength = 0;
    ASSERT_TRUE(span->GetSimpleEaseValue(strength));
    EXPECT_EQ(strength, 50);

    // A frame without a motion refuses both the reading and the setting of an ease and counts no
    // motion frames.
    CPicFrame plain;
    EXPECT_FALSE(plain.GetSimpleEaseValue(strength));
    EXPECT_FALSE(plain.SetSimpleEaseForMotion(10));
    EXPECT_EQ(plain.GetTotalMotionObjectFrames(), 0u);
}

} // namespace

namespace {

TEST(MotionTweenQueries, PropertiesGiveOneValueAFrame)
{
    MotionScene s(3);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
    // Sampling runs to the last keyframe.
    ASSERT_TRUE(motion->SetScaleX(span->MotionTimeOfFrame(2), 50));
    // Scale is held in percent but printed as a factor: 100 at frame 0 and 50 at frame 2 give 1,
    // 0.75 and 0.5. A property that this motion lacks, and an unknown name, give empty text.
    struct Case {
        const char16_t* name;
        const char* expected;
    } cases[] = {{u"Motion_Z", ""}, {u"Scale_X", "1,0.75,0.5"}, {u"Alpha_Amount", ""}, {u"Nothing", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        CString out;
        span->MotionGetPropertyValues(CString(c.name), out);
        EXPECT_EQ(out.ToUtf8(), c.expected);
    }
    CString rotation;
    span->MotionGetPropertyValues(CString(u"Rotation_Z"), rotation);
    // Only the first character is compared, so the check does not depend on how many values
    // follow.
    EXPECT_EQ(rotation.ToUtf8().substr(0, 1), "0");

    // The kind of colour transform is chosen first; the tint values below are then written to it.
    ASSERT_TRUE(motion->SetColorTransform(u"Tint_ColorXform"));
    KestoMotion::BasicRGBAColor red;
    red.SetColor(0xFF, 0x10, 0x00, 0x80);
    ASSERT_TRUE(motion->SetTintValues(span->MotionTimeOfFrame(0), 50, red));
    EXPECT_EQ(span->MotionGetColorTransformMode(), 2);
    CString alpha, tint;
    span->MotionGetPropertyValues(CString(u"Alpha_Amount"), alpha);
    span->MotionGetPropertyValues(CString(u"Tint_Color"), tint);
    // A motion with a tint has no alpha values, so the two kinds of colour query do not answer for
    // each other.
    EXPECT_TRUE(alpha.IsEmpty());
    // The text begins with the red, green and blue bytes, FF 10 00. The alpha of 0x80 is not part
    // of it.
    EXPECT_EQ(tint.ToUtf8().substr(0, 8), "0xFF1000");
}

TEST(MotionTweenQueries, FiltersGiveTheirValuesKindsAndWords)
{
    MotionScene s(3);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
    EXPECT_EQ(span->MotionGetNumberOfFilters(), 0);
    // -1 means that there is no filter at that index. It has to be told from 0, which is the type
    // of a drop shadow.
    EXPECT_EQ(span->MotionGetFilterType(0), -1);
    unsigned index = 0;
    ASSERT_TRUE(motion->AddFilter(u"DropShadow_Filter", index));
    KestoMotion::BasicRGBAColor black;
    // The strength of 150 is a percentage and prints as 1.5. The quality of 3 prints as a word for
    // the exported code, not as a number.
    ASSERT_TRUE(motion->SetDropShadowFilterValues(0, span->MotionTimeOfFrame(0), 4, 4, 150, 45, 4, black, false,
        false, false, 3));
    EXPECT_EQ(span->MotionGetNumberOfFilters(), 1);
    EXPECT_EQ(span->MotionGetFilterType(0), 0);
    EXPECT_EQ(span->MotionGetFilterType(5), -1);
    struct Case {
        const char16_t* name;
        const char* expected;
    } cases[] = {{u"DropShadow_Strength", "1.5"}, {u"DropShadow_Quality", "BitmapFilterQuality.HIGH"},
                 {u"DropShadow_Knockout", "false"}, {u"DropShadow_Color", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        CString out;
        span->MotionGetFilterPropertyValues(0, CString(c.name), out);
        // Only the start is compared, because a property may print more than one value.
        EXPECT_EQ(out.ToUtf8().substr(0, std::string(c.expected).size()), c.expected);
        // An empty expected text is the start of any string, so the line above cannot fail for the
        // colour case. This check proves that the colour gives no plain value and has to be read
        // through MotionGetFilterColorValues.
        EXPECT_EQ(out.IsEmpty(), *c.expected == 0);
    }
    CString alphas, colours;
    // Asking a drop shadow for a property of another filter gives nothing, and both outputs stay
    // empty.
    span->MotionGetFilterColorValues(0, CString(u"GradientGlow_Gradient"), alphas, colours);
    EXPECT_TRUE(alphas.IsEmpty() && colours.IsEmpty());
    span->MotionGetFilterColorValues(0, CString(u"DropShadow_Color"), alphas, colours);
    EXPECT_EQ(colours.ToUtf8().substr(0, 8), "0x000000");
    EXPECT_EQ(alphas.ToUtf8().substr(0, 1), "1");
}

TEST(MotionTweenQueries, TargetSettingsAnswerTheirDefaultsWithoutAMotion)
{
    CPicFrame plain;
    EXPECT_EQ(plain.MotionGetBlendMode(), 255);
    EXPECT_FALSE(plain.MotionGetCacheAsBitmap());
    EXPECT_EQ(plain.MotionGetCacheAsBitmapOpaqueBackground(), 0);
    EXPECT_TRUE(plain.MotionGetVisible());
    EXPECT_EQ(plain.MotionGetColorTransformMode(), 0);
    CString out(u"kept");
    plain.MotionGetPropertyValues(CString(u"Motion_X"), out);
    // Without a motion the output string is left as it was and is not cleared, so a caller that
    // reuses a string must clear it first.
    EXPECT_EQ(out, CString(u"kept"));
    EXPECT_FALSE(plain.HasTweenInstanceName());
    plain.SetTweenInstanceName(u"ignored");
    // A frame without a motion has nowhere to keep the name, so setting one has no effect and the
    // getter returns null.
    EXPECT_EQ(plain.GetTweenInstanceName(), nullptr);
    EXPECT_FALSE(plain.HasTweenInstanceName());

    MotionScene s(3);
    ASSERT_TRUE(s.Create());
    ASSERT_NE(s.d.key->GetTweenInstanceName(), nullptr);
    // With a motion but no name the getter returns an empty string. Null therefore means no
    // motion, and empty means no name.
    EXPECT_EQ(*s.d.key->GetTweenInstanceName(), u'\0');
    s.d.key->SetTweenInstanceName(u"tween1");
    EXPECT_TRUE(s.d.key->HasTweenInstanceName());
    EXPECT_EQ(std::u16string(s.d.key->GetTweenInstanceName()), u"tween1");
    // Null is accepted and clears the name.
    s.d.key->SetTweenInstanceName(nullptr);
    EXPECT_FALSE(s.d.key->HasTweenInstanceName());
}

} // namespace

namespace {

TEST(MotionTweenQueries, AnUnnamedTargetIsNamedFromItsLibraryItemAndTheCounter)
{
    MotionScene s(3);
    s.symbol->SetLabel(u"My Clip");
    s.instance->SetBehavior(2);
    ASSERT_TRUE(s.Create());
    CPicFrame* span = s.d.key;
    // A known counter makes the number in the name predictable.
    s.d.doc.SetStoredCounter(3);
    CString name;
    // With `false` the call still succeeds for an unnamed target, but it returns an empty name,
    // stores nothing and uses no number.
    ASSERT_TRUE(span->GetMotionTargetInstanceName(name, false));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(s.d.doc.GetStoredCounter(), 3);
    ASSERT_TRUE(span->GetMotionTargetInstanceName(name, true));
    // The space is dropped from the label and the counter's value before the increase is appended:
    // "My Clip" with 3 gives MyClip_3, and the counter moves on to 4.
    EXPECT_EQ(name.ToUtf8(), "MyClip_3");
    EXPECT_EQ(s.instance->GetInstanceName().ToUtf8(), "MyClip_3");
    EXPECT_EQ(s.d.doc.GetStoredCounter(), 4);
    CString again;
    ASSERT_TRUE(span->GetMotionTargetInstanceName(again, true));
    EXPECT_EQ(again.ToUtf8(), "MyClip_3");
    // The second ask keeps the stored name but still uses up a number, so later names can skip
    // values.
    EXPECT_EQ(s.d.doc.GetStoredCounter(), 5);

    // A graphic instance has only its library name.
    s.instance->SetBehavior(0);
    CString graphic;
    ASSERT_TRUE(span->GetMotionTargetInstanceName(graphic, false));
    EXPECT_EQ(graphic.ToUtf8(), "MyClip");
    CPicFrame plain;
    EXPECT_FALSE(plain.GetMotionTargetInstanceName(graphic, true));
}

} // namespace

namespace {

// A tweened compiled clip or script-backed object without a name is named
// for the exported code from the counter, "Component_3" or its type name and
// the number, and keeps that name; one that has a name keeps it. Each ask
// that assigns uses up a number.
TEST(MotionTweenQueries, ACompiledClipOrAScriptObjectTargetIsNamedForTheExportedCode)
{
    static const CString kType(u"Widget");
    const struct {
        const char* kind;
        const char* given;
        const char* expected;
    } cases[] = {
        {"compiled clip", "", "Component_3"},
        {"compiled clip", "spinner", "spinner"},
        {"script object", "", "Widget_3"},
        {"script object", "button1", "button1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " named '" + c.given + "'");
        SymbolDocument d;
        // Stays null in the script object cases, which also tells the cleanup at the end which
        // kind was built.
        CSwfPage* movie = nullptr;
        CPicObj* target = nullptr;
        if (std::string(c.kind) == "compiled clip") {
            movie = new CSwfPage;
            movie->Create(&d.doc, true);
            movie->SetLabel(u"Clip");
            movie->mediaNumber = 1;
            movie->SetMovieRect(SRECT{0, 3000, 0, 1600});
            target = movie->MakeInstance();
        } else {
            SRECT box{0, 3000, 0, 1600};
            auto* object = new CPicASObj(&box, CString(), false);
            object->Init(&kType, nullptr, nullptr, nullptr, nullptr, 0);
            target = object;
        }
        // The name is set before the span is tweened and may be empty, so each kind is tried both
        // with and without one.
        target->SetPIInstanceName(CString::FromUtf8(c.given));
        d.key->AddChild(target, CPicObj::kLast);
        ASSERT_TRUE(symboltest::TweenTenFrames(d, target));
        // Set after the tween is made, so any number used up on the way there cannot shift the
        // expected _3.
        d.doc.SetStoredCounter(3);
        CString name;
        ASSERT_TRUE(d.key->GetMotionTargetInstanceName(name, false));
        EXPECT_EQ(name.ToUtf8(), c.given) << "asking without assigning names nothing";
        EXPECT_EQ(d.doc.GetStoredCounter(), 3);
        ASSERT_TRUE(d.key->GetMotionTargetInstanceName(name, true));
        EXPECT_EQ(name.ToUtf8(), c.expected);
        // Reads the name from the object itself: it must have been stored there and not just
        // returned.
        CString kept;
        target->GetPIInstanceName(kept);
        EXPECT_EQ(kept.ToUtf8(), c.expected);
        // The counter goes from 3 to 4 even for a target that already had a name, such as
        // "spinner".
        EXPECT_EQ(d.doc.GetStoredCounter(), 4);
        ASSERT_TRUE(d.key->GetMotionTargetInstanceName(name, true));
        EXPECT_EQ(name.ToUtf8(), c.expected) << "named once";
        EXPECT_EQ(d.doc.GetStoredCounter(), 5);
        d.content->SetCurrentFrame(0);
        if (movie)
            ForgetMediaDocument(&d.doc);
    }
}

} // namespace

namespace {

TEST(MotionTweenCreate, AOneFrameSpanFollowedByAnotherKeepsOneFrame)
{
    MotionScene s(1);
    // The new frame goes on the same layer, behind the span. That neighbour is what stops the
    // one-second lengthening seen for a lone span.
    CPicObj* layer = s.d.key->GetParent();
    auto* next = new CPicFrame;
    layer->AddChild(next, CPicObj::kLast);
    next->SetDuration(4);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(s.d.key->CreateNewMotionObject(nullptr, last, selection));
    // The creation succeeds here and still reports -1, so the return value, not this number, tells
    // success from failure.
    EXPECT_EQ(last, -1);
    EXPECT_EQ(s.d.key->GetDuration(), 1);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 1u);
}

TEST(MotionTweenCreate, OnlyAKeyframeWithOneTweenableObjectTakesAMotion)
{
    // Turning the content check off lets two instances through, but an empty keyframe is refused
    // all the same. A span that is already a tween of either type is refused as well, even if its
    // motion is absent.
    struct Case {
        const char* name;
        int instances;
        int spanType;
        bool check;
        bool expected;
    } cases[] = {
        {"one instance", 1, CPicFrame::kStatic, true, true},
        {"two instances", 2, CPicFrame::kStatic, true, false},
        {"two instances, content not checked", 2, CPicFrame::kStatic, false, true},
        {"empty", 0, CPicFrame::kStatic, false, false},
        {"classic tween", 1, CPicFrame::kClassicTween, true, false},
        {"motion span without a motion", 1, CPicFrame::kMotionSpan, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolDocument d;
        CDocumentPage* symbol = d.AddSymbol(1, {1});
        for (int i = 0; i < c.instances; ++i)
            d.Place(symbol);
        // Swaps only the span type in the low byte and keeps the frame's other flags.
        if (c.spanType != CPicFrame::kStatic)
            d.key->SetKeyMode((d.key->GetKeyMode() & ~0xFF) | c.spanType);
        EXPECT_EQ(d.key->CanApplyMotionObject(c.check, nullptr), c.expected);
    }
}

TEST(MotionTweenApply, EndingAtTheCurrentPositionMovesThePath)
{
    MotionScene source(11);
    ASSERT_TRUE(source.Create());
    source.MoveAt(10, 2000, 1000);  // (100, 50) pixels
    const CString xml = source.d.key->GetMotionObjectXML();

    // The target moves back with the whole path: the path starts where the
    // target now starts, and the span ends where the target stood.
    MotionScene s(11);
    // The fourth argument asks for the path to end at the target's position. The target stands at
    // (2000, 1000) and the path covers (2000, 1000), so the start moves back to (0, 0).
    ASSERT_TRUE(s.d.key->ApplyMotionObject(xml.GetString(), false, 0, true, nullptr, nullptr));
    KestoMotion::CKestoAnimationCore* motion = s.d.key->GetAnimationCore();
    // Starts at 1 so that the zeros expected for frame 0 have to come from the motion.
    double x = 1, y = 1;
    motion->Get2DPosition(s.d.key->MotionTimeOfFrame(0), x, y);
    EXPECT_NEAR(x, 0, 0.01);
    EXPECT_NEAR(y, 0, 0.01);
    // The motion keeps its own offsets, 0 to (100, 50) pixels. Only the target's matrix was
    // shifted.
    motion->Get2DPosition(s.d.key->MotionTimeOfFrame(10), x, y);
    EXPECT_NEAR(x, 100, 0.01);
    EXPECT_NEAR(y, 50, 0.01);
    const MATRIX first = s.PlacedAt(0);
    EXPECT_EQ(first.tx, 0);
    EXPECT_EQ(first.ty, 0);
    const MATRIX last = s.PlacedAt(10);
    EXPECT_EQ(last.tx, 2000);
    EXPECT_EQ(last.ty, 1000);
}

TEST(MotionTweenSettings, SimpleLinearRotationsReadTheirDirectionTurnsAndDegrees)
{
    // The result comes from the difference between the two angles. 450 - 0 is one turn of 360 and
    // 90 more. -200 - 90 is -290, which gives the other direction, no full turn and 290 degrees.
    struct Case {
        double from, to;
        bool direction;
        unsigned turns, degrees;
    } cases[] = {{0, 450, true, 1, 90}, {90, -200, false, 0, 290}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        MotionScene s(10);
        ASSERT_TRUE(s.Create());
        KestoMotion::CKestoAnimationCore* motion = s.d.key->GetAnimationCore();
        ASSERT_TRUE(motion->SetRotationZ(s.d.key->MotionTimeOfFrame(0), c.from));
        ASSERT_TRUE(motion->SetRotationZ(s.d.key->MotionTimeOfFrame(9), c.to));
        // The opposite of the expected answer and two impossible counts, so each output has to be
        // written by the call.
        bool direction = !c.direction;
        unsigned turns = 99, degrees = 999;
        ASSERT_TRUE(s.d.key->GetSimpleMotionObjectLinearRotation(direction, turns, degrees));
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(degrees, c.degrees);
    }
}

} // namespace

namespace {

TEST(MotionTweenCreate, UndoAndRedoTakeTheMotionAwayAndBringItBack)
{
    MotionScene s(11);
    s.d.Begin();
    // The frame's state is saved before the motion exists. Undo can then restore a span without
    // one.
    s.d.key->SaveUndo();
    ASSERT_TRUE(s.Create());
    s.d.End();
    s.MoveAt(10, 2000, 0);
    // The first undo takes back the move and the second the creation, as each was a step of its
    // own.
    s.d.doc.Undo();
    s.d.doc.Undo();
    EXPECT_FALSE(s.d.key->IsMotionObject());
    EXPECT_TRUE(s.d.key->GetMotionObjectXML().IsEmpty());
    s.d.doc.Redo();
    ASSERT_TRUE(s.d.key->IsMotionObject(true));
    // One redo restores the motion but not yet the move, so frame 10 still shows the starting x.
    // The second redo brings it to 4000.
    EXPECT_EQ(s.PlacedAt(10).tx, 2000);
    s.d.doc.Redo();
    EXPECT_NEAR(s.PlacedAt(10).tx, 4000, 1);
}

} // namespace

namespace {

// The page passes a new frame rate and a forced recalculation to the motion
// tween spans of its motion tween layers, recalculating only the kind (2D
// or 3D) asked for.
TEST(MotionTweenPage, RateChangesAndForcedRecalculationsReachTheTweenLayers)
{
    // A span is recalculated only when its own kind is asked for and it lies on a tween layer. The
    // last case asks for both kinds and still gets nothing, because of its layer.
    struct Case {
        const char* name;
        bool threeD, tweenLayer, recalc3D, recalc2D;
        bool recalculated;
    } cases[] = {
        {"2D, 2D asked", false, true, false, true, true},
        {"2D, 3D asked", false, true, true, false, false},
        {"3D, 3D asked", true, true, true, false, true},
        {"3D, 2D asked", true, true, false, true, false},
        {"not on a tween layer", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene s(10);
        ASSERT_TRUE(s.Create());
        CPicFrame* span = s.d.key;
        if (c.tweenLayer)
            span->GetParent()->GetCPicLayerPtr()->SetToTweenLayer();
        KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
        if (c.threeD) {
            ASSERT_TRUE(motion->Add3DProperties());
        }
        // Done before the marks are set, so that the work of this first calculation is not
        // mistaken for the page's.
        span->RecalculateMotionObjectFrames(false);
        // A recalculation leaves valid in-between records (2D) or asks for
        // the path to be redrawn (3D, whose records are made elsewhere).
        span->SetMotionObjectBetweenFramesInvalidState(true);
        // Both signs are now switched off: the records are stale and no redraw is pending.
        // Whichever one changes afterwards shows that the page reached the span.
        span->GetMotionData()->refreshPath = false;
        s.d.content->ForceRecalcOnAllMotionObjects(c.recalc3D, c.recalc2D);
        // May be null, so the check below tests it first and then falls back on the redraw flag.
        CBetweenInfo* record = span->GetBetweenInfo(5, 0);
        EXPECT_EQ((record && !record->m_invalid) || span->GetMotionData()->refreshPath, c.recalculated);

        // The document runs at the new rate when its motions hear of it.
        const auto scale = motion->GetTimeScale();
        // Read before the document changes, because the motions need both the old rate and the new
        // one. The step of 6 << 16 is six frames a second in 16.16.
        const int32_t old = s.d.doc.GetFrameRate();
        s.d.doc.SetFrameRate(old + (6 << 16));
        s.d.content->NotifyMotionObjectsOfNewFrameRate(old, old + (6 << 16));
        // The new rate depends on the layer alone. 2D and 3D motions on a tween layer both take
        // it, whatever was asked of the recalculation.
        EXPECT_EQ(motion->GetTimeScale() != scale, c.tweenLayer);
    }
}

} // namespace
