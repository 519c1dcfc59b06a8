// Editing motion tween spans as a whole: frames inserted and removed inside
// a span (directly and through the layer), splitting, joining, reversing,
// turning a span into keyframes, property keyframes, pasting copied values,
// and the motion XML for copying and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/ClipboardDocuments.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using KestoMotion::CKestoAnimationCore;
using symboltest::SymbolDocument;

// A scene whose keyframe holds one instance of a one-box symbol at (2000,
// 1000) twips, made a motion tween span of `duration` frames.
struct SpanScene {
    // Builds the scene in the order the conversion needs: symbol, placed instance, matrix, length,
    // then the motion. The instance stands at (2000, 1000) before the motion exists, so the
    // motion's offsets count from there. `made` keeps the result of the conversion, and tests
    // assert it before they rely on the motion.
    explicit SpanScene(int duration = 10)
    {
        symbol = d.AddSymbol(1, {1});
        instance = d.Place(symbol);
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&m);
        // The length comes before the conversion, which makes the motion for the keyframe as it
        // then stands. A one-frame keyframe is the exception: the conversion lengthens it, so a
        // test that wants one frame must set the duration again.
        d.key->SetDuration(duration);
        int last = 0;
        CFrameSelection selection;
        made = d.key->CreateNewMotionObject(nullptr, last, selection);
    }
    CKestoAnimationCore* Motion() { return d.key->GetAnimationCore(); }
    CPicLayer* Layer() { return d.key->Layer(); }
    // The target's stage placement at relative frame `frame`.
    MATRIX PlacedAt(int frame)
    {
        // Recalculates the in-between records first, so that the placement reflects the latest
        // edit and not records left from before it.
        d.key->CalcMotionObjectBetween(0, -1);
        MATRIX own, placed;
        instance->GetMatrix(&own);
        CBetweenInfo* record = d.key->GetBetweenInfo(static_cast<unsigned>(frame), 0);
        // Without a record for the frame the target's own matrix is the answer, which reads as a
        // target that has not moved.
        if (!record)
            return own;
        // The record holds the motion relative to the target, so it is applied after the target's
        // own matrix. With the target at tx 2000 and a record that moves it by 1000, the result is
        // 3000. An edit may shift values between the two factors; tests that compare this product
        // still see the same stage placement.
        MatrixConcat(&own, &record->m_matrix, &placed);
        return placed;
    }
    // Moves the target by (dx, dy) twips with the playhead at `frame`.
    void MoveAt(int frame, SCOORD dx, SCOORD dy)
    {
        // The playhead must be set before the transform, because the move is recorded as a
        // position keyframe at the current frame. The Begin and End pair makes each move an undo
        // step of its own, so a test that undoes a later edit still has its moves.
        d.content->SetCurrentFrame(frame);
        MATRIX move{fixed1, 0, 0, fixed1, dx, dy};
        d.Begin();
        instance->Transform(&move);
        d.End();
    }
    bool PositionKeyAt(int frame)
    {
        // The motion stores keyframes by time, not by frame, so the keyframe translates the
        // relative frame first. Tests can then go on asking in frames after the span has changed
        // length.
        return Motion()->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupPosition,
            d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)));
    }
    bool ScaleKeyAt(int frame)
    {
        return Motion()->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupScale,
            d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)));
    }
    double ScaleXAt(int frame)
    {
        double x = 0, y = 0;
        // GetScale fills both axes at once; y is read just to satisfy the call.
        Motion()->GetScale(d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)), x, y);
        return x;
    }

    // The document fixture is declared first, so it is ready when the constructor's body adds to
    // it. The two pointers below refer to objects made through it, and the scene does not delete
    // them itself.
    SymbolDocument d;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    bool made = false;
};

TEST(MotionSpanFrames, InsertedFramesMoveTheLaterKeyframes)
{
    // Inserted frames go in after frame `at`: a keyframe on or before it stays and a later one
    // moves by `count`. Five frames at 3 leave the keyframe at 3 and move the one at 6 to 11; two
    // frames at 1 move them to 5 and 8; four at 9 move neither.
    struct Case {
        const char* name;
        bool throughLayer;
        int at, count;
        int keyAt3, keyAt6;  // where the keyframes at 3 and 6 end up
    } cases[] = {
        {"inside, direct", false, 3, 5, 3, 11},
        {"inside, layer", true, 3, 5, 3, 11},
        {"before both", true, 1, 2, 5, 8},
        {"last frame", true, 9, 4, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(3, 400, 0);
        s.MoveAt(6, 800, 200);
        // Taken before the insertion, since the keyframe has to carry this placement to its new
        // frame. The comparison below is exact because it reads a keyframe's own value, not one
        // between keyframes.
        const MATRIX at6 = s.PlacedAt(6);
        if (c.throughLayer)
            s.Layer()->InsertFrames(c.at, c.count);
        else
            s.d.key->InsertFramesInMotionObject(c.at, c.count);
        EXPECT_EQ(s.d.key->GetDuration(), 10 + c.count);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), static_cast<unsigned>(10 + c.count));
        EXPECT_TRUE(s.PositionKeyAt(c.keyAt3));
        EXPECT_TRUE(s.PositionKeyAt(c.keyAt6));
        EXPECT_EQ(s.PlacedAt(c.keyAt6).tx, at6.tx);
        EXPECT_EQ(s.PlacedAt(c.keyAt6).ty, at6.ty);
    }
    // Outside the span, or without frames, nothing changes.
    SpanScene s(10);
    // Frame 10 is one past the end of a ten-frame span, whose frames run from 0 to 9.
    s.d.key->InsertFramesInMotionObject(10, 3);
    s.d.key->InsertFramesInMotionObject(2, 0);
    EXPECT_EQ(s.d.key->GetDuration(), 10);
}

TEST(MotionSpanFrames, RemovingTheFirstFramesStartsWhereTheMotionWas)
{
    for (bool throughLayer : {false, true}) {
        SCOPED_TRACE(throughLayer);
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(6, 2000, -1000);
        s.MoveAt(9, 0, 1000);
        // Each frame is sampled, not just the keyframes, because cutting the path at frame 3 must
        // also keep the shape of the part that remains.
        MATRIX before[10];
        for (int f = 0; f < 10; ++f)
            before[f] = s.PlacedAt(f);
        if (throughLayer) {
            s.Layer()->RemoveFrames(0, 3);
        } else {
            s.d.Begin();
            s.d.key->RemoveFramesFromMotionObject(0, 3);
            s.d.End();
        }
        ASSERT_EQ(s.d.key->GetDuration(), 7);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 7u);
        // Old frame 3 is the new first frame, where the target now stands.
        for (int f = 0; f < 7; ++f) {
            SCOPED_TRACE(f);
            // New frame f has to show old frame f + 3, so the keyframes at 6 and 9 turn up at 3
            // and 6. The two twips of tolerance leave room for rounding when the cut path is
            // measured from a new start.
            EXPECT_NEAR(s.PlacedAt(f).tx, before[f + 3].tx, 2);
            EXPECT_NEAR(s.PlacedAt(f).ty, before[f + 3].ty, 2);
        }
        EXPECT_TRUE(s.PositionKeyAt(3));
        EXPECT_TRUE(s.PositionKeyAt(6));
        double px, py, ax, ay, nx, ny;
        // The motion is measured from the target, so its first anchor must be (0, 0) again after
        // the cut. The offset that old frame 3 had belongs in the target's own matrix; left in the
        // path as well, it would be counted twice.
        ASSERT_TRUE(s.Motion()->Get2DBezierPointData(0, px, py, ax, ay, nx, ny));
        EXPECT_NEAR(ax, 0.0, 1e-6);
        EXPECT_NEAR(ay, 0.0, 1e-6);
    }
}

TEST(MotionSpanFrames, RemovingEndOrMiddleFramesKeepsWhatTheRestShows)
{
    // The two ranges take different branches below. Frames 6 to 9 reach the end of the span (6 + 4
    // = 10) and cut off the last keyframe; frames 2 to 4 leave the later frames, which move up by
    // three.
    struct Case {
        const char* name;
        int at, count;
    } cases[] = {{"last four", 6, 4}, {"middle", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(9, 1800, 900);
        MATRIX before[10];
        for (int f = 0; f < 10; ++f)
            before[f] = s.PlacedAt(f);
        s.Layer()->RemoveFrames(c.at, c.count);
        ASSERT_EQ(s.d.key->GetDuration(), 10 - c.count);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), static_cast<unsigned>(10 - c.count));
        EXPECT_EQ(s.PlacedAt(0).tx, before[0].tx);
        if (c.at + c.count == 10) {
            // The shortened span ends on the values it showed there.
            EXPECT_TRUE(s.PositionKeyAt(c.at - 1));
            // The keyframe at 9 is gone with the cut, so the new last frame, 5, needs one holding
            // the value it showed. Without it, frames 1 to 5 would lose the movement that led
            // towards frame 9.
            for (int f = 0; f < c.at; ++f) {
                SCOPED_TRACE(f);
                EXPECT_NEAR(s.PlacedAt(f).tx, before[f].tx, 2);
            }
        } else {
            // The last keyframe moved with the frames after the range.
            EXPECT_TRUE(s.PositionKeyAt(9 - c.count));
            // With three middle frames removed, the keyframe at 9 is now at 6 and keeps its
            // placement. The frames between are not compared, since the same distance is now
            // covered in fewer frames.
            EXPECT_NEAR(s.PlacedAt(9 - c.count).tx, before[9].tx, 2);
        }
    }
}

TEST(MotionSpanFrames, TheMotionFollowsTheSpanLength)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.MoveAt(8, 400, 0);
    // Shortening to six frames leaves 0 to 5, so the keyframe at 8 is dropped with the frames
    // beyond the end. Lengthening afterwards brings the motion's frame count along to 12.
    s.d.key->SetDuration(6);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 6u);
    EXPECT_FALSE(s.PositionKeyAt(8));
    s.d.key->SetDuration(12);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 12u);
}

TEST(MotionSpanKeyframes, AddAndRemoveByGroup)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    // The arguments are a first frame and a count, so 4 and 2 give keyframes at 4 and 5. The mask
    // limits the edit to the scale group, which is why position gets none at 4.
    s.d.key->InsertKeyframeOnMotionProperty(4, 2, false, KestoMotion::kMotionGroupScale);
    EXPECT_TRUE(s.ScaleKeyAt(4));
    EXPECT_TRUE(s.ScaleKeyAt(5));
    EXPECT_FALSE(s.PositionKeyAt(4));
    // Frame 0 alone: nothing.
    s.d.Begin();
    // Even with every group bit set in the mask, a range of just frame 0 removes nothing: the
    // keyframe there holds the values the motion starts from.
    s.d.key->RemoveKeyframeFromMotionProperty(0, 1, false, 0xFFFFFFFF);
    s.d.End();
    EXPECT_TRUE(s.ScaleKeyAt(0));
    // Frames 0 to 4 with position: frame 4's scale keyframe goes, the first
    // path point becomes a corner.
    s.MoveAt(6, 1000, 0);
    s.d.key->RemoveKeyframeFromMotionProperty(4, 1, false, KestoMotion::kMotionGroupScale);
    EXPECT_FALSE(s.ScaleKeyAt(4));
    EXPECT_TRUE(s.ScaleKeyAt(5));
    // Seven frames from 0 cover 0 to 6, so the position keyframe that the move made at 6 goes. The
    // one at frame 0 stays, but its path point loses its curve.
    s.d.key->RemoveKeyframeFromMotionProperty(0, 7, false, KestoMotion::kMotionGroupPosition);
    EXPECT_FALSE(s.PositionKeyAt(6));
    double px, py, ax, ay, nx, ny;
    ASSERT_TRUE(s.Motion()->Get2DBezierPointData(0, px, py, ax, ay, nx, ny));
    // At a corner both control points lie on the anchor: the previous (px, py) and the next (nx,
    // ny) equal (ax, ay).
    EXPECT_EQ(px, ax);
    EXPECT_EQ(nx, ax);
    EXPECT_EQ(py, ay);
    EXPECT_EQ(ny, ay);
}

TEST(MotionSpanKeyframes, DraggedFramesMoveTheirKeyframes)
{
    SpanScene s(12);
    ASSERT_TRUE(s.made);
    s.MoveAt(5, 600, 0);
    const MATRIX at5 = s.PlacedAt(5);
    // The arguments are the first and last frame and the distance, so the keyframe goes from 5 to
    // 5 + 3 = 8. The call returns false although the move happens; the outcome has to be read from
    // the keyframes, not from the result.
    EXPECT_FALSE(s.d.key->MoveAllMotionPropertyKeyframes(5, 5, 3, true));
    EXPECT_FALSE(s.PositionKeyAt(5));
    EXPECT_TRUE(s.PositionKeyAt(8));
    EXPECT_NEAR(s.PlacedAt(8).tx, at5.tx, 2);
    // Frames outside the span: nothing.
    EXPECT_FALSE(s.d.key->MoveAllMotionPropertyKeyframes(8, 20, 1, true));
    // The range 8 to 20 runs past the last frame, 11. The request is dropped as a whole, so the
    // keyframe at 8 does not move by one frame even though frame 9 exists.
    EXPECT_TRUE(s.PositionKeyAt(8));
}

TEST(MotionSpanReverse, TheTargetStartsWhereItEnded)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.MoveAt(9, 2000, 1000);
    // Both ends are read before the edit. A motion starts at its target, so reversing must also
    // put the target where the motion used to end; turning just the path round would start the
    // span from the old place.
    const MATRIX first = s.PlacedAt(0);
    const MATRIX last = s.PlacedAt(9);
    s.d.Begin();
    EXPECT_TRUE(s.d.key->ReverseMotionObject());
    s.d.End();
    EXPECT_NEAR(s.PlacedAt(0).tx, last.tx, 2);
    EXPECT_NEAR(s.PlacedAt(0).ty, last.ty, 2);
    EXPECT_NEAR(s.PlacedAt(9).tx, first.tx, 2);
    EXPECT_NEAR(s.PlacedAt(9).ty, first.ty, 2);
    // One undo takes back the reversal alone, as the move was a step of its own. Both ends are
    // compared because the target's matrix and the motion have to return together.
    s.d.doc.Undo();
    EXPECT_NEAR(s.PlacedAt(0).tx, first.tx, 2);
    EXPECT_NEAR(s.PlacedAt(9).tx, last.tx, 2);

    // A static keyframe is not reversed.
    SymbolDocument plain;
    EXPECT_FALSE(plain.key->ReverseMotionObject());
}

TEST(MotionSpanConvert, EveryFrameBecomesAKeyframeOfWhatItShowed)
{
    struct Case {
        int duration;
        int keyframes;
    } cases[] = {{1, 1}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        SpanScene s(c.duration);
        ASSERT_TRUE(s.made);
        // A lone one-frame span is made a second long: cut it back.
        s.d.key->SetDuration(c.duration);
        if (c.duration > 1)
            s.MoveAt(c.duration - 1, 1800, 0);
        // Read before the conversion, because afterwards there is no motion left to calculate this
        // placement from.
        const MATRIX last = s.PlacedAt(c.duration - 1);
        s.d.Begin();
        s.d.key->ConvertMotionObjectToFrameByFrameAnimation();
        s.d.End();
        EXPECT_FALSE(s.d.key->IsMotionObject());
        // The span's own keyframe stays as the first of the new ones, cut to a single frame; the
        // other frames get keyframes of their own after it.
        EXPECT_EQ(s.d.key->GetDuration(), 1);
        int count = 0;
        CPicFrame* lastFrame = nullptr;
        // Walks the layer's keyframes, so the count is the whole layer: ten for the ten-frame
        // span. Each must be static and hold content, and after the loop `lastFrame` is the one
        // made from the span's last frame.
        for (CPicObj* f = s.Layer()->GetFirstChild(); f; f = f->GetNext()) {
            ++count;
            lastFrame = f->GetCPicFramePtr();
            EXPECT_EQ(lastFrame->GetSpanType(), CPicFrame::kStatic);
            EXPECT_TRUE(f->GetFirstChild() != nullptr);
        }
        EXPECT_EQ(count, c.keyframes);
        if (c.duration > 1) {
            MATRIX shown;
            // What the motion added is now part of the object's own matrix, so the placement is
            // read from it directly, with no in-between record.
            lastFrame->GetFirstChild()->GetMatrix(&shown);
            EXPECT_NEAR(shown.tx, last.tx, 2);
            // Undo gives the span back.
            s.d.doc.Undo();
            EXPECT_TRUE(s.d.key->IsMotionObject(true));
            EXPECT_EQ(s.d.key->GetDuration(), c.duration);
            EXPECT_EQ(s.Layer()->GetFirstChild()->GetNext(), nullptr);
        }
    }
}

TEST(MotionSpanJoin, JoinsMatchingMotionsAndReportsTheFirstRefusal)
{
    SpanScene s(6);
    ASSERT_TRUE(s.made);
    s.MoveAt(5, 600, 0);
    CPicFrame* second = s.Layer()->Create();
    second->SetDuration(4);
    auto* other = new CPicSymbol(false);
    second->AddChild(other, CPicObj::kLast);
    other->Attach(s.symbol);
    // The second target stands at 2600, which is where the first motion ends (2000 + 600), so the
    // joined path has no jump.
    MATRIX m{fixed1, 0, 0, fixed1, 2600, 1000};
    other->SetMatrix(&m);
    int lastFrame = 0;
    CFrameSelection selection;
    ASSERT_TRUE(second->CreateNewMotionObject(nullptr, lastFrame, selection));
    second->GetAnimationCore()->SetColorTransform(u"Alpha_ColorXform");

    // Different colour effects: refused, reported once.
    signed char reported = 0;
    // True means that this call reported a refusal, and `reported` remembers it. The second call
    // is refused too but returns false, so a caller looping over several spans shows one message.
    EXPECT_TRUE(s.d.key->JoinToNextMotion(reported));
    EXPECT_FALSE(s.d.key->JoinToNextMotion(reported));
    EXPECT_EQ(s.d.key->GetDuration(), 6);

    second->GetAnimationCore()->RemoveColorTransform();
    reported = 0;
    s.d.Begin();
    // A successful join also returns false. What tells it from a refusal already reported is
    // `reported`, which was reset above and must still be 0.
    EXPECT_FALSE(s.d.key->JoinToNextMotion(reported));
    s.d.End();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(s.d.key->GetDuration(), 10);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 10u);
    EXPECT_EQ(s.d.key->GetNext(), nullptr);
    // The joined part continues from where the next target stood.
    EXPECT_NEAR(s.PlacedAt(6).tx, 2600, 2);
    // Undo gives both spans back.
    s.d.doc.Undo();
    EXPECT_EQ(s.d.key->GetDuration(), 6);
    EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 6u);
    // The undo puts the same keyframe object back on the layer, so `second` can be compared and
    // used again.
    ASSERT_EQ(s.d.key->GetNext(), second);
    EXPECT_TRUE(second->IsMotionObject(true));
    EXPECT_EQ(second->GetDuration(), 4);
}

TEST(MotionSpanSplit, TheSecondSpanStartsAsTheFirstShowedIt)
{
    // The test clipboard is installed before the scene is built. The inner block ends the scene's
    // life before Remove is called, so the scene never outlives the clipboard.
    clipboardtest::Install();
    {
        SpanScene s(20);
        ASSERT_TRUE(s.made);
        s.MoveAt(19, 3800, 0);
        const MATRIX at8 = s.PlacedAt(8);
        const MATRIX at19 = s.PlacedAt(19);
        s.d.Begin();
        // With false as the second argument the split is at the frame passed in. Frame 8 becomes
        // the first of the second span, giving lengths 8 and 12; the result is 0.
        EXPECT_EQ(s.d.key->SplitMotionObject(8, false), 0);
        s.d.End();
        EXPECT_EQ(s.d.key->GetDuration(), 8);
        CPicFrame* second = s.d.key->GetNext() ? s.d.key->GetNext()->GetCPicFramePtr() : nullptr;
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->FrameNum(), 8);
        EXPECT_EQ(second->GetDuration(), 12);
        ASSERT_TRUE(second->IsMotionObject(true));
        EXPECT_EQ(second->GetTotalMotionObjectFrames(), 12u);
        EXPECT_EQ(second->GetNext(), nullptr);
        CPicObj* target = second->GetMotionTargetObject();
        ASSERT_NE(target, nullptr);
        // PlacedAt reads the scene's first keyframe, so the second span's placement is put
        // together here by the same steps: calculate, take the target's matrix, apply the record.
        second->CalcMotionObjectBetween(0, -1);
        MATRIX own, placed;
        target->GetMatrix(&own);
        EXPECT_NEAR(own.tx, at8.tx, 2);
        // Frames are relative to their span: old frame 19 is frame 19 - 8 = 11 of the second one.
        MatrixConcat(&own, &second->GetBetweenInfo(11, 0)->m_matrix, &placed);
        EXPECT_NEAR(placed.tx, at19.tx, 2);
        s.d.doc.Undo();
        EXPECT_EQ(s.d.key->GetDuration(), 20);
        EXPECT_EQ(s.d.key->GetNext(), nullptr);
    }
    clipboardtest::Remove();
}

TEST(MotionSpanPaste, PastesTheChosenGroupsAtTheDestinationFrame)
{
    SpanScene from(10);
    ASSERT_TRUE(from.made);
    from.Motion()->SetScaleX(from.d.key->MotionTimeOfFrame(5), 50);
    from.Motion()->SetScaleY(from.d.key->MotionTimeOfFrame(5), 40);
    from.MoveAt(5, 1000, 0);
    CString xml;
    ASSERT_TRUE(from.d.key->GetMotionObjectXML(xml, nullptr));
    // The point where the source's target stood when it was copied. Position is pasted as a place
    // on stage: this start plus the copied offset of 1000 gives tx 3000, whatever the
    // destination's own path does.
    const SPOINT start{2000, 1000};

    // At a later frame a pasted position becomes a keyframe. At frame 0 the motion has no offset
    // to hold it, so the target itself moves instead, and that is what `targetMoved` expects.
    struct Case {
        const char* name;
        unsigned mask;
        unsigned destination;
        bool scaled, moved, targetMoved;
    } cases[] = {
        {"scale only", KestoMotion::kMotionGroupScale, 3, true, false, false},
        {"everything", 0xFFFFFFFF, 3, true, true, false},
        {"position at frame 0", KestoMotion::kMotionGroupPosition, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanScene to(10);
        ASSERT_TRUE(to.made);
        to.MoveAt(9, 1000, 0);
        const MATRIX at9 = to.PlacedAt(9);
        // Copies one frame, 5, of the source to one frame at the destination. The false marks a 2D
        // copy, so the 2D start point is the one that counts and the 3D point is left empty.
        to.d.key->PasteMotionProperties(xml, 5, 1, false, SPOINT3D{}, start, c.destination, 1, c.mask);
        // The rest of the path stays where it was.
        EXPECT_NEAR(to.PlacedAt(9).tx, at9.tx, 2);
        EXPECT_EQ(to.ScaleKeyAt(3), c.scaled);
        if (c.scaled) {
            EXPECT_NEAR(to.ScaleXAt(3), 50, 1e-6);
        }
        EXPECT_EQ(to.PositionKeyAt(3), c.moved);
        if (c.moved) {
            EXPECT_NEAR(to.PlacedAt(3).tx, 3000, 2);
        }
        MATRIX own;
        to.instance->GetMatrix(&own);
        // The target leaves 2000 just in the case that pastes position onto frame 0. Frame 9 must
        // still show its old placement then, so the path has to make up for the target's move.
        EXPECT_EQ(own.tx, c.targetMoved ? 3000 : 2000);
    }
    // A 2D copy pastes no position into a 3D span; bad XML pastes nothing.
    SpanScene deep(10);
    ASSERT_TRUE(deep.Motion()->Add3DProperties());
    deep.d.key->PasteMotionProperties(xml, 5, 1, false, SPOINT3D{}, start, 3, 1, 0xFFFFFFFF);
    EXPECT_FALSE(deep.PositionKeyAt(3));
    // The mask asks for all groups, and the refusal concerns position alone: the scale from the
    // same copy still arrives.
    EXPECT_TRUE(deep.ScaleKeyAt(3));
    SpanScene bad(10);
    bad.d.key->PasteMotionProperties(CString("<AnimationCore"), 5, 1, false, SPOINT3D{}, start, 3, 1, 0xFFFFFFFF);
    EXPECT_FALSE(bad.ScaleKeyAt(3));
}

TEST(MotionSpanPaste, FiltersPasteOnlyWhereBothListsHoldTheSameKind)
{
    SpanScene from(10);
    ASSERT_TRUE(from.made);
    unsigned index = 0;
    ASSERT_TRUE(from.Motion()->AddFilter(u"Blur_Filter", index));
    ASSERT_TRUE(from.Motion()->AddFilter(u"Glow_Filter", index));
    const auto t5 = from.d.key->MotionTimeOfFrame(5);
    // The blur values are set at frame 5 of the source and pasted onto frame 2 of the destination.
    // Both lists have a blur at index 0; at index 1 a glow faces a drop shadow, so nothing may be
    // pasted there.
    ASSERT_TRUE(from.Motion()->SetBlurFilterValues(0, t5, 12, 14, 2));
    CString xml;
    ASSERT_TRUE(from.d.key->GetMotionObjectXML(xml, nullptr));

    SpanScene to(10);
    ASSERT_TRUE(to.Motion()->AddFilter(u"Blur_Filter", index));
    ASSERT_TRUE(to.Motion()->AddFilter(u"DropShadow_Filter", index));
    to.d.key->PasteMotionProperties(xml, 5, 1, false, SPOINT3D{}, SPOINT{2000, 1000}, 2, 1,
        KestoMotion::kMotionGroupFilters);
    double bx = 0, by = 0;
    unsigned quality = 0;
    ASSERT_TRUE(to.Motion()->GetBlurFilterValues(0, to.d.key->MotionTimeOfFrame(2), bx, by, quality));
    EXPECT_NEAR(bx, 12, 1e-6);
    EXPECT_NEAR(by, 14, 1e-6);
    EXPECT_FALSE(to.Motion()->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupDropShadow,
        to.d.key->MotionTimeOfFrame(2)));
}

TEST(MotionSpanXml, TheNameAndTheUndoDescription)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    CString xml;
    ASSERT_TRUE(s.d.key->GetMotionObjectXML(xml, u"Bounce"));
    // Passing a name renames the motion itself, not just the text written out. Null and an empty
    // name leave the name as it was.
    EXPECT_EQ(s.Motion()->GetName(), u"Bounce");
    for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u""}) {
        ASSERT_TRUE(s.d.key->GetMotionObjectXML(xml, none));
        EXPECT_EQ(s.Motion()->GetName(), u"Bounce");
    }
    SymbolDocument plain;
    // The failed call must also leave `xml` alone, since the text from the first scene is applied
    // again further down.
    EXPECT_FALSE(plain.key->GetMotionObjectXML(xml, nullptr));

    // Each flag starts with the opposite of the value expected, so a call that did not write it
    // would fail the checks.
    bool applied = false, changed = true, created = true;
    s.d.key->ApplyUndoMotionXml(xml.GetString(), applied, changed, created);
    EXPECT_TRUE(applied);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(created);

    // A description with another property set reports the change.
    SpanScene other(10);
    ASSERT_TRUE(other.made);
    other.Motion()->SetColorTransform(u"Alpha_ColorXform");
    CString coloured;
    ASSERT_TRUE(other.d.key->GetMotionObjectXML(coloured, nullptr));
    s.d.key->ApplyUndoMotionXml(coloured.GetString(), applied, changed, created);
    EXPECT_TRUE(applied);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(created);
    EXPECT_TRUE(s.Motion()->HasActiveColorTransform());

    // An empty description removes the motion; a description brings one back.
    s.d.key->ApplyUndoMotionXml(u"", applied, changed, created);
    EXPECT_FALSE(applied);
    // `created` is true for a removal as well as for a new motion: it says that the motion's
    // presence changed. `applied` tells the two apart.
    EXPECT_TRUE(created);
    EXPECT_EQ(s.d.key->GetMotionData()->motion, nullptr);
    s.d.key->ApplyUndoMotionXml(xml.GetString(), applied, changed, created);
    EXPECT_TRUE(applied);
    EXPECT_TRUE(created);
    EXPECT_TRUE(s.d.key->IsMotionObject(true));
    // The colour effect came with the other description. The motion is now rebuilt from the first
    // text, which has none.
    EXPECT_FALSE(s.Motion()->HasActiveColorTransform());
}

TEST(MotionSpanFrames, ClearedFramesAtTheStartLeaveTheRestOfTheMotionInPlace)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.MoveAt(9, 1800, 0);
    const MATRIX at3 = s.PlacedAt(3);
    const MATRIX at9 = s.PlacedAt(9);
    // Clearing differs from removing: the three frames stay on the layer as a blank keyframe, and
    // the span starts three frames later with seven left. `d.key` is still the span, so PlacedAt
    // counts from layer frame 3: its frame 0 is old frame 3 and its frame 6 is old frame 9.
    s.Layer()->DeleteFrames(0, 3, false);
    CPicFrame* span = s.Layer()->FindFrame(3);
    ASSERT_EQ(span, s.d.key);
    EXPECT_EQ(span->FrameNum(), 3);
    EXPECT_EQ(span->GetDuration(), 7);
    EXPECT_TRUE(s.Layer()->FindFrame(0)->IsBlankKeyFrame());
    EXPECT_NEAR(s.PlacedAt(0).tx, at3.tx, 2);
    EXPECT_NEAR(s.PlacedAt(6).tx, at9.tx, 2);
}

TEST(MotionSpanSplit, TheLayerSplitsASpanItSeparates)
{
    clipboardtest::Install();
    {
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(9, 1800, 0);
        const MATRIX at4 = s.PlacedAt(4);
        s.d.Begin();
        // The layer reaches the same result as a direct split. Frames 0 to 3 stay with the first
        // keyframe and frames 4 to 9 form the second, whose target stands where the first motion
        // had it at frame 4.
        EXPECT_TRUE(s.Layer()->SeparateFrame(4, true, true));
        s.d.End();
        EXPECT_EQ(s.d.key->GetDuration(), 4);
        CPicFrame* second = s.Layer()->FindFrame(4);
        ASSERT_NE(second, s.d.key);
        EXPECT_EQ(second->FrameNum(), 4);
        EXPECT_EQ(second->GetDuration(), 6);
        ASSERT_TRUE(second->IsMotionObject(true));
        MATRIX own;
        second->GetMotionTargetObject()->GetMatrix(&own);
        EXPECT_NEAR(own.tx, at4.tx, 2);
    }
    clipboardtest::Remove();
}

TEST(MotionSpanFrames, UndoGivesTheSpanAndItsMotionBack)
{
    struct Case {
        const char* name;
        bool insert;
        int at, count;
    } cases[] = {{"insert", true, 2, 4}, {"remove first", false, 0, 3}, {"remove middle", false, 3, 2},
        {"remove last", false, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(5, 1000, 400);
        s.MoveAt(9, 1800, 0);
        MATRIX before[10];
        for (int f = 0; f < 10; ++f)
            before[f] = s.PlacedAt(f);
        s.d.Begin();
        if (c.insert)
            s.Layer()->InsertFrames(c.at, c.count);
        else
            s.Layer()->RemoveFrames(c.at, c.count);
        s.d.End();
        // Makes sure the edit really happened. If it had done nothing, the undo below might take
        // back a move instead, and the comparison would say nothing about the edit.
        EXPECT_NE(s.d.key->GetDuration(), 10);
        s.d.doc.Undo();
        ASSERT_EQ(s.d.key->GetDuration(), 10);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 10u);
        // All ten frames are compared, because a keyframe restored at the wrong time would show in
        // the frames between and not always at the ends.
        for (int f = 0; f < 10; ++f) {
            SCOPED_TRACE(f);
            EXPECT_NEAR(s.PlacedAt(f).tx, before[f].tx, 2);
            EXPECT_NEAR(s.PlacedAt(f).ty, before[f].ty, 2);
        }
    }
}

TEST(MotionSpanSplit, FramesPastedIntoASpanKeepItsFirstPartInPlace)
{
    clipboardtest::Install();
    {
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(9, 1800, 0);
        const MATRIX at3 = s.PlacedAt(3);
        CFrameSelectionList copy;
        // A selection is a layer, a first frame and a count: this one copies frames 0 and 1, and
        // the paste below replaces frame 5.
        copy.AddItem(CFrameSelection(s.Layer(), 0, 2));
        s.d.content->CopyFrames(&copy, nullptr);
        CFrameSelectionList paste;
        paste.AddItem(CFrameSelection(s.Layer(), 5, 1));
        s.d.content->PasteFrames(&paste, 5, nullptr);
        // Pasting onto frame 5 cuts the span there. The first part keeps frames 0 to 4 and must
        // still show the original motion, not one squeezed into five frames.
        EXPECT_EQ(s.d.key->GetDuration(), 5);
        EXPECT_TRUE(s.d.key->IsMotionObject(true));
        EXPECT_NEAR(s.PlacedAt(3).tx, at3.tx, 2);
        CPicFrame* pasted = s.Layer()->FindFrame(5);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->FrameNum(), 5);
        EXPECT_TRUE(pasted->IsMotionObject(true));
    }
    clipboardtest::Remove();
}

// Inside a span the command adds keyframes to the motion and leaves the layer's keyframes as they
// are. Frame 0 has its keyframe already, so asking for it alone gives frame 1; selecting the whole
// span gives one keyframe at the playhead, not ten.
TEST(MotionSpanKeyframes, NewKeyframesInsideASpanArePropertyKeyframes)
{
    struct Case {
        const char* name;
        int first, count;
        std::vector<int> keys;
    } cases[] = {
        {"one frame", 4, 1, {4}},
        {"the span's first frame: the next one", 0, 1, {1}},
        {"a range", 2, 3, {2, 3, 4}},
        {"the whole span: the playhead", 0, 10, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        // Outside the ranges of the first three cases, so a keyframe at 7 can come just from the
        // case that uses the playhead.
        s.d.content->SetCurrentFrame(7);
        s.Layer()->SetCurrent();
        CFrameSelectionList list;
        list.AddItem(CFrameSelection(s.Layer(), c.first, c.count));
        s.d.content->InsertKeyFrames(&list, c.first, false, false);
        EXPECT_EQ(s.d.key->GetDuration(), 10);
        EXPECT_EQ(s.d.key->GetNext(), nullptr);
        // Starts at 1 because frame 0 has a scale keyframe from the start and would not tell the
        // cases apart.
        for (int f = 1; f < 10; ++f) {
            const bool expected = std::find(c.keys.begin(), c.keys.end(), f) != c.keys.end();
            EXPECT_EQ(s.ScaleKeyAt(f), expected) << "frame " << f;
        }
    }
}

TEST(MotionSpanSplit, ClearedFramesInsideASpanLeaveTwoMotionsAroundABlankKeyframe)
{
    clipboardtest::Install();
    {
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(9, 1800, 0);
        MATRIX before[10];
        for (int f = 0; f < 10; ++f)
            before[f] = s.PlacedAt(f);
        // Clearing two frames in the middle makes three parts: the motion on 0 to 2, a blank
        // keyframe on 3 and 4, and a second motion on 5 to 9, whose lengths 3 + 2 + 5 still add up
        // to ten.
        s.Layer()->DeleteFrames(3, 2, false);
        EXPECT_EQ(s.d.key->GetDuration(), 3);
        EXPECT_EQ(s.d.key->GetTotalMotionObjectFrames(), 3u);
        EXPECT_NEAR(s.PlacedAt(2).tx, before[2].tx, 2);
        CPicFrame* blank = s.Layer()->FindFrame(3);
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->FrameNum(), 3);
        EXPECT_EQ(blank->GetDuration(), 2);
        EXPECT_TRUE(blank->IsBlankKeyFrame());
        CPicFrame* rest = s.Layer()->FindFrame(5);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest->FrameNum(), 5);
        EXPECT_EQ(rest->GetDuration(), 5);
        ASSERT_TRUE(rest->IsMotionObject(true));
        MATRIX own;
        rest->GetMotionTargetObject()->GetMatrix(&own);
        // The second part's motion starts from its target, so the target itself must carry the
        // placement of old frame 5.
        EXPECT_NEAR(own.tx, before[5].tx, 2);
    }
    clipboardtest::Remove();
}

TEST(MotionSpanFrames, RemovingAWholeSpanRemovesItsMotion)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    CPicLayer* layer = s.Layer();
    // A keyframe behind the span shows that the layer closes the gap: it moves from frame 10 to
    // frame 0.
    CPicFrame* after = layer->Create();
    after->SetDuration(3);
    s.d.Begin();
    layer->RemoveFrames(0, 10);
    s.d.End();
    EXPECT_EQ(layer->GetFirstChild(), after);
    EXPECT_EQ(after->FrameNum(), 0);
    s.d.doc.Undo();
    // The undo brings back the same keyframe object with its motion, which is why `d.key` can be
    // read again here.
    EXPECT_TRUE(s.d.key->IsMotionObject(true));
    EXPECT_EQ(s.d.key->GetDuration(), 10);
}

TEST(MotionSpanKeyframes, ClearingKeyframesInsideASpanRemovesItsPropertyKeyframes)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.d.key->InsertKeyframeOnMotionProperty(2, 6, false, KestoMotion::kMotionGroupScale);
    CFrameSelectionList list;
    // The keyframes lie on frames 2 to 7 and the selection covers 3 to 5, so those on either side,
    // at 2 and 6, must survive.
    list.AddItem(CFrameSelection(s.Layer(), 3, 3));
    s.d.content->ClearKeyFrames(&list);
    EXPECT_TRUE(s.ScaleKeyAt(2));
    EXPECT_FALSE(s.ScaleKeyAt(3));
    EXPECT_FALSE(s.ScaleKeyAt(5));
    EXPECT_TRUE(s.ScaleKeyAt(6));
    EXPECT_EQ(s.d.key->GetDuration(), 10);
    EXPECT_TRUE(s.d.key->IsMotionObject(true));
}

TEST(MotionSpanSplit, PastedPartOfASpanKeepsTheCopiedFramesOfItsMotion)
{
    clipboardtest::Install();
    {
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.MoveAt(9, 1800, 900);
        MATRIX before[10];
        for (int f = 0; f < 10; ++f)
            before[f] = s.PlacedAt(f);
        // The content takes the new layer as its child. Its one-frame keyframe is the paste's
        // destination and has to grow to the four frames copied.
        auto* other = new CPicLayer;
        s.d.content->AddChild(other, CPicObj::kLast);
        other->Create()->SetDuration(1);
        CFrameSelectionList copy;
        copy.AddItem(CFrameSelection(s.Layer(), 3, 4));
        s.d.content->CopyFrames(&copy, nullptr);
        CFrameSelectionList paste;
        paste.AddItem(CFrameSelection(other, 0, 1));
        s.d.content->PasteFrames(&paste, 0, nullptr);
        CPicFrame* pasted = other->FindFrame(0);
        ASSERT_NE(pasted, nullptr);
        ASSERT_TRUE(pasted->IsMotionObject(true));
        EXPECT_EQ(pasted->GetDuration(), 4);
        EXPECT_EQ(pasted->GetTotalMotionObjectFrames(), 4u);
        pasted->CalcMotionObjectBetween(0, -1);
        CPicObj* target = pasted->GetMotionTargetObject();
        ASSERT_NE(target, nullptr);
        MATRIX own;
        target->GetMatrix(&own);
        // Frames 3 to 6 were copied, so the pasted target starts where old frame 3 showed it. Its
        // last frame, 3, has to match old frame 6.
        EXPECT_NEAR(own.tx, before[3].tx, 2);
        EXPECT_NEAR(own.ty, before[3].ty, 2);
        MATRIX placed;
        MatrixConcat(&own, &pasted->GetBetweenInfo(3, 0)->m_matrix, &placed);
        EXPECT_NEAR(placed.tx, before[6].tx, 2);
        EXPECT_NEAR(placed.ty, before[6].ty, 2);
    }
    clipboardtest::Remove();
}

TEST(MotionSpanEdits, AKeyframeWithoutAMotionIsLeftAlone)
{
    SymbolDocument plain;
    CPicFrame* key = plain.key;
    key->SetDuration(10);
    // An instance attached to no symbol. It gives the static keyframe a child, so the checks can
    // tell whether an edit replaced or removed its content.
    auto* stray = new CPicSymbol(false);
    key->AddChild(stray, CPicObj::kLast);
    struct Case {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"insert frames", [&] { key->InsertFramesInMotionObject(3, 2); }},
        {"remove frames", [&] { key->RemoveFramesFromMotionObject(3, 2); }},
        {"split", [&] { EXPECT_EQ(key->SplitMotionObject(4, false), 0); }},
        {"join", [&] {
             signed char reported = 0;
             EXPECT_FALSE(key->JoinToNextMotion(reported));
             // Having no motion is not reported as a refusal either, so the user would see no
             // message.
             EXPECT_EQ(reported, 0);
         }},
        {"reverse", [&] { EXPECT_FALSE(key->ReverseMotionObject()); }},
        {"convert", [&] { key->ConvertMotionObjectToFrameByFrameAnimation(); }},
        {"drag keyframes", [&] { EXPECT_FALSE(key->MoveAllMotionPropertyKeyframes(2, 3, 1, true)); }},
        {"add keyframes", [&] { key->InsertKeyframeOnMotionProperty(2, 1, false, 0xFFFFFFFF); }},
        {"remove keyframes", [&] { key->RemoveKeyframeFromMotionProperty(2, 1, false, 0xFFFFFFFF); }},
        {"paste", [&] {
             key->PasteMotionProperties(CString("<AnimationCore/>"), 0, 1, false, SPOINT3D{}, SPOINT{}, 0, 1,
                 0xFFFFFFFF);
         }},
    };
    // The edits run one after another on the same keyframe. That works because each must leave it
    // exactly as it was, which the checks after each edit confirm before the next one starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        EXPECT_EQ(key->GetDuration(), 10);
        EXPECT_EQ(key->GetSpanType(), CPicFrame::kStatic);
        EXPECT_EQ(key->GetNext(), nullptr);
        EXPECT_EQ(key->GetFirstChild(), stray);
    }
}

TEST(MotionSpanEdits, FramesOutsideTheSpanChangeNothing)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.MoveAt(6, 600, 0);
    // The motion's whole description is compared, so a change in timing or in a property shows up
    // even if the span keeps its length.
    const CString before = s.d.key->GetMotionObjectXML();
    s.d.key->RemoveFramesFromMotionObject(10, 2);
    s.d.key->RemoveFramesFromMotionObject(-1, 2);
    s.d.key->RemoveFramesFromMotionObject(4, 0);
    // Every frame from the first: the layer clears the keyframe instead.
    s.d.key->RemoveFramesFromMotionObject(0, 10);
    // A split at the first frame would leave the first part empty, and frame 12 lies beyond the
    // ten frames. Both calls return 0, the same value as a successful split, so the caller can't
    // tell them apart by it.
    EXPECT_EQ(s.d.key->SplitMotionObject(0, false), 0);
    EXPECT_EQ(s.d.key->SplitMotionObject(12, false), 0);
    EXPECT_EQ(s.d.key->GetDuration(), 10);
    EXPECT_EQ(s.d.key->GetNext(), nullptr);
    EXPECT_EQ(s.d.key->GetMotionObjectXML(), before);
}

TEST(MotionSpanSplit, AtThePlayhead)
{
    clipboardtest::Install();
    {
        SpanScene s(10);
        ASSERT_TRUE(s.made);
        s.d.content->SetCurrentFrame(6);
        // With true as the second argument the playhead's frame, 6, is used and the 0 passed in is
        // ignored; a split at 0 would have done nothing. The parts are 6 and 4 frames long.
        EXPECT_EQ(s.d.key->SplitMotionObject(0, true), 0);
        EXPECT_EQ(s.d.key->GetDuration(), 6);
        CPicFrame* second = s.Layer()->FindFrame(6);
        ASSERT_NE(second, s.d.key);
        EXPECT_EQ(second->GetDuration(), 4);
        EXPECT_TRUE(second->IsMotionObject(true));
    }
    clipboardtest::Remove();
}

TEST(MotionSpanFrames, UndoingTheStepThatBuiltThePathAfterThePathWentIsSafe)
{
    SpanScene s(10);
    ASSERT_TRUE(s.made);
    s.MoveAt(9, 1800, 0);  // the step builds the path shape
    ASSERT_NE(s.d.key->GetMotionData()->pathShape, nullptr);
    s.d.Begin();
    s.d.key->SetDuration(8);  // and this one frees it
    s.d.End();
    s.d.doc.Undo();
    // The order matters: the first undo brings back the length, the second reaches the step that
    // built the path, whose shape has been freed since. With the move undone too, frame 9 shows
    // the target at its starting tx of 2000.
    s.d.doc.Undo();
    EXPECT_EQ(s.d.key->GetDuration(), 10);
    EXPECT_NEAR(s.PlacedAt(9).tx, 2000, 2);
}

// A span of ten frames made 3D, whose target moves in depth as well:
// (100, 50, -30) pixels at frame 6 and (40, 0, 60) at frame 9.
struct DeepSpanScene : SpanScene {
    DeepSpanScene()
    {
        d.doc.SetASVersionCache(3);
        instance->SetBehavior(2);
        d.key->ConvertMotionObject2Dto3D(false);
        // The conversion's own outcome isn't checked directly; the motion is asked whether it now
        // has 3D properties. If not, `ok` stays false and no positions are set.
        ok = made && Motion()->Has3DProperties();
        if (!ok)
            return;
        Motion()->SetPosition(d.key->MotionTimeOfFrame(6), 100, 50, -30);
        Motion()->SetPosition(d.key->MotionTimeOfFrame(9), 40, 0, 60);
        // The positions were set on the motion directly, past the keyframe, so the change has to
        // be flagged and the frames recalculated for the keyframe to follow.
        Motion()->SetHasChanges();
        d.key->RecalculateMotionObjectFrames(true);
    }
    // Where the target stands on stage at relative frame `frame`, in
    // pixels: its starting position plus the motion's.
    std::array<double, 3> StandsAt(int frame)
    {
        double sx = 0, sy = 0, sz = 0, x = 0, y = 0, z = 0;
        // The sum stays comparable when an edit moves the target and measures the path from the
        // new start. At frame 9 it is the starting position plus (40, 0, 60).
        d.key->GetTargetObjStartingPosition(sx, sy, sz);
        Motion()->Get3DPosition(d.key->MotionTimeOfFrame(static_cast<unsigned>(frame)), x, y, z);
        return {sx + x, sy + y, sz + z};
    }
    bool ok = false;
};

void ExpectDeepSpanNear(const std::array<double, 3>& actual, const std::array<double, 3>& expected)
{
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_NEAR(actual[axis], expected[axis], 0.1);
    }
}

TEST(MotionSpanDeep, EditsThatMoveTheTargetMoveItInDepthToo)
{
    struct Case {
        const char* name;
        std::function<void(DeepSpanScene&)> edit;
        // Removing three frames leaves seven, where frame 0 shows old frame 3 and frame 6 old
        // frame 9. Reversing keeps ten, where frame 0 shows old frame 9.
        int length;
        // The frame before the edit that frame f shows after it.
        std::function<int(int)> shownBefore;
    } cases[] = {
        {"first three frames removed", [](DeepSpanScene& s) { s.d.key->RemoveFramesFromMotionObject(0, 3); }, 7,
            [](int f) { return f + 3; }},
        {"reversed", [](DeepSpanScene& s) { s.d.key->ReverseMotionObject(); }, 10, [](int f) { return 9 - f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeepSpanScene s;
        ASSERT_TRUE(s.ok);
        std::vector<std::array<double, 3>> before;
        for (int f = 0; f < 10; ++f)
            before.push_back(s.StandsAt(f));
        s.d.Begin();
        c.edit(s);
        s.d.End();
        ASSERT_EQ(s.d.key->GetDuration(), c.length);
        ASSERT_TRUE(s.Motion()->Has3DProperties());
        for (int f = 0; f < c.length; ++f) {
            SCOPED_TRACE(f);
            ExpectDeepSpanNear(s.StandsAt(f), before[static_cast<std::size_t>(c.shownBefore(f))]);
        }
        // The motion starts at the target again.
        double x = 1, y = 1, z = 1;
        // The values start at 1, so a call that left them untouched would fail the checks for 0.
        s.Motion()->Get3DPosition(s.d.key->MotionTimeOfFrame(0), x, y, z);
        EXPECT_NEAR(x, 0, 0.1);
        EXPECT_NEAR(y, 0, 0.1);
        EXPECT_NEAR(z, 0, 0.1);
    }
}

TEST(MotionSpanDeep, PastedPositionAtTheFirstFrameMovesTheTargetInDepth)
{
    DeepSpanScene from;
    ASSERT_TRUE(from.ok);
    CString xml;
    ASSERT_TRUE(from.d.key->GetMotionObjectXML(xml, nullptr));
    SPOINT3D start{0, 0, 0};
    // The target's centre in depth is what a 3D copy passes as its start, in place of the 2D
    // point.
    from.instance->GetThreeDInstance()->GetCenter3D(start, true);

    struct Case {
        const char* name;
        unsigned source;
        unsigned destination;
    } cases[] = {
        {"the copy's frame 6 onto the first frame", 6, 0},
        {"the copy's frame 9 onto frame 4", 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeepSpanScene to;
        ASSERT_TRUE(to.ok);
        const auto source = from.StandsAt(static_cast<int>(c.source));
        // Pasting onto frame 0 moves the target by the copied offset of (100, 50, -30). The path
        // must take that back for later frames, or frame 9 would move along.
        const auto last = to.StandsAt(9);
        to.d.Begin();
        to.d.key->PasteMotionProperties(xml, c.source, 1, true, start, SPOINT{}, c.destination, 1,
            KestoMotion::kMotionGroupPosition);
        to.d.End();
        ExpectDeepSpanNear(to.StandsAt(static_cast<int>(c.destination)), source);
        // The rest of the path stays where it was.
        ExpectDeepSpanNear(to.StandsAt(9), last);
    }
}

TEST(MotionSpanXml, TheCopyCarriesTheTargetsTransformationPoint)
{
    // Takes the base scene by reference, so the flat and the deep scene run through the same
    // steps. A failed ASSERT leaves just the lambda, and the test goes on with the next scene.
    auto check = [](SpanScene& s) {
        ASSERT_TRUE(s.made);
        // A transformation point off the centre.
        SPOINT point{2000 + 25, 1000};
        s.instance->SetXformCenter(&point, nullptr);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(s.d.key->GetMotionTargetsTransformPtData(x, y, z));
        double ox = -1, oy = -1, oz = -1;
        // The motion has no offsets until its description is asked for: GetMotionObjectXML stores
        // the target's transformation point in the motion before writing it out. The same query
        // therefore fails here and succeeds below.
        EXPECT_FALSE(s.Motion()->GetOptimalXFormPointOffsets(ox, oy, oz));
        CString xml;
        ASSERT_TRUE(s.d.key->GetMotionObjectXML(xml, nullptr));
        ASSERT_TRUE(s.Motion()->GetOptimalXFormPointOffsets(ox, oy, oz));
        EXPECT_DOUBLE_EQ(ox, x);
        EXPECT_DOUBLE_EQ(oy, y);
        EXPECT_DOUBLE_EQ(oz, z);
        // A motion read from the copy has them too.
        CKestoAnimationCore copied;
        // A motion made on its own has to set up its properties before it can read a description.
        copied.InitializePropertyTree();
        ASSERT_TRUE(copied.SetXmlDescription(std::u16string(xml.GetString()), true));
        ASSERT_TRUE(copied.GetOptimalXFormPointOffsets(ox, oy, oz));
        // These values have been through text, so they are compared with a small tolerance; the
        // ones above were stored directly and match as doubles.
        EXPECT_NEAR(ox, x, 1e-6);
        EXPECT_NEAR(oy, y, 1e-6);
        EXPECT_NEAR(oz, z, 1e-6);
    };
    {
        SCOPED_TRACE("2D");
        SpanScene flat;
        check(flat);
    }
    {
        SCOPED_TRACE("3D");
        DeepSpanScene deep;
        ASSERT_TRUE(deep.ok);
        check(deep);
    }
}

} // namespace
