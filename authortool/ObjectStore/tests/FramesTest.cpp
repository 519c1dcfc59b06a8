// Keyframe spans and the frames of a layer: key mode, labels, undo of the
// setters, span look-up and the frame editing operations; and the page's
// frame counts, playhead and label look-up.
#include <gtest/gtest.h>

#include "TimelineFixture.h"

namespace frames_tests {

// Each test gets its own document, so undo counts, layer indexes and page lengths start afresh.
// Spans() writes a layer's keyframes as "[first..last]", both ends included.
class FramesTest : public ::testing::Test
{
protected:
    TimelineDocument t;
};

// ---------------------------------------------------------------------------
// Keyframe settings

TEST_F(FramesTest, NewKeyframeIsStaticWithScaleAndRotate)
{
    CPicFrame* frame = t.AddLayer({1})->Create();
    // This is 0x600, scale and rotate, plus the selection bit 0x2000 that a static keyframe
    // carries.
    EXPECT_EQ(frame->GetKeyMode(), 0x2600);
    EXPECT_TRUE(frame->AllowBetweenFrameSelection());
    EXPECT_FALSE(frame->AllowAutoKeyframeCreation());
}

TEST_F(FramesTest, KeyModeSelectionBitsFollowTheType)
{
    // The lowest digit is the type. Types 1 and 2 get 0x4000 and types 0 and 3 get 0x2000,
    // whichever of the two was given: 0x6002 is stored as 0x4002. Type 4 keeps the bits it came
    // with, and other bits pass through, as 0x0701 to 0x4701 shows.
    const struct
    {
        int32_t given;
        int32_t stored;
    } cases[] = {
        {0x0001, 0x4001}, {0x2001, 0x4001}, {0x6002, 0x4002}, {0x4000, 0x2000},
        {0x0003, 0x2003}, {0x4003, 0x2003}, {0x0004, 0x0004}, {0x6004, 0x6004},
        {0x0701, 0x4701},
    };
    CPicFrame* frame = t.AddLayer({1})->Create();
    // The rows share one frame, so they also show that a new mode replaces the old one: 0x0004 is
    // stored bare although 0x2003 was there before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        frame->SetKeyMode(c.given);
        EXPECT_EQ(frame->GetKeyMode(), c.stored);
    }
}

TEST_F(FramesTest, LeavingAClassicTweenResetsItsSettings)
{
    CPicFrame* frame = t.AddLayer({5})->Create();
    // The mode has to come first, because acceleration set on a static span is dropped.
    frame->SetKeyMode(1);
    frame->SetAcceleration(-40);
    frame->SetRotation(2, 3);
    EXPECT_EQ(frame->GetAcceleration(), -40);
    // Type 0 makes the span static, and the change of mode itself clears the easing and rotation
    // set above.
    frame->SetKeyMode(0x600);
    EXPECT_EQ(frame->GetAcceleration(), 0);
    EXPECT_EQ(frame->GetRotateKind(), 0);
    EXPECT_EQ(frame->GetRotateTimes(), 0);
    EXPECT_TRUE(frame->UsesSingleEaseCurve());
    EXPECT_FALSE(frame->HasCustomEase());

    // Acceleration means nothing on a static span.
    frame->SetAcceleration(50);
    EXPECT_EQ(frame->GetAcceleration(), 0);
    // SetToStatic keeps other bits and sets scale and rotate.
    frame->SetKeyMode(0x1002);
    frame->SetToStatic();
    // SetKeyMode stored 0x1002 as 0x5002. Going static drops type 2 and its 0x4000, keeps 0x1000
    // and ends at 0x3600.
    EXPECT_EQ(frame->GetKeyMode(), 0x1000 | 0x600 | 0x2000);
}

TEST_F(FramesTest, TwoSettersInOneTransactionSaveOneUndoItem)
{
    CPicLayer* layer = t.AddLayer({4});
    CPicFrame* frame = layer->FindFrame(0);

    // The first setter in a transaction saves the frame's state, and that one item also covers
    // later setters on the same frame. The count is read before End, while theUndo still refers to
    // the open transaction.
    t.Begin();
    frame->SetKeyMode(2);
    frame->SetLabel(u"start", CPicFrame::kLabelName);
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
    t.End();

    // After the update is collected the next setter saves again.
    t.Begin();
    frame->SetBookmark(true);
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
    t.End();
    EXPECT_EQ(t.UndoCount(), 2);

    // Transactions are undone newest first: this step takes back the bookmark alone, and the next
    // one the mode and label together.
    t.scene.Undo();
    EXPECT_FALSE(frame->IsBookmark());
    EXPECT_EQ(frame->GetLabel(), CString(u"start"));
    t.scene.Undo();
    EXPECT_EQ(frame->GetKeyMode(), 0x2600);
    EXPECT_FALSE(frame->HasLabel());
    // One redo brings back the first transaction, with the mode in its stored form 0x4002 and not
    // the 2 that was passed in.
    t.scene.Redo();
    EXPECT_EQ(frame->GetKeyMode(), 0x4002);
    EXPECT_EQ(frame->GetLabel(), CString(u"start"));
}

TEST_F(FramesTest, DurationChangeIsUndoneWithTheSpans)
{
    CPicLayer* layer = t.AddLayer({3, 2});
    t.Begin();
    // Lengthening the first span from 3 to 6 frames pushes the second from 3..4 to 6..7. Undo must
    // bring back that start and the page's frame count as well as the duration.
    layer->FindFrame(0)->SetDuration(6);
    t.End();
    EXPECT_EQ(Spans(layer), "[0..5] [6..7]");
    EXPECT_EQ(t.content->GetNumFrames(), 8);
    t.scene.Undo();
    EXPECT_EQ(Spans(layer), "[0..2] [3..4]");
    EXPECT_EQ(t.content->GetNumFrames(), 5);
}

TEST_F(FramesTest, LabelTypePrefixes)
{
    // Two leading slashes mark a comment and are stripped. Four mark a name that itself begins
    // with two slashes, so "////a" is the name "//a". Three are a comment whose text starts with a
    // slash, and a single slash is an ordinary name.
    const struct
    {
        const char16_t* given;
        const char16_t* label;
        int type;
        const char16_t* written;
    } cases[] = {
        {u"////a", u"//a", CPicFrame::kLabelName, u"////a"},
        {u"//", u"", CPicFrame::kLabelComment, u"//"},
        {u"/", u"/", CPicFrame::kLabelName, u"/"},
        {u"//note", u"note", CPicFrame::kLabelComment, u"//note"},
        {u"///x", u"/x", CPicFrame::kLabelComment, u"///x"},
        {u"////", u"//", CPicFrame::kLabelName, u"////"},
        {u"name", u"name", CPicFrame::kLabelName, u"name"},
    };
    CPicFrame* frame = t.AddLayer({1})->FindFrame(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.given).ToUtf8());
        frame->SetTypePrefixedLabel(c.given);
        EXPECT_EQ(frame->GetLabel(), CString(c.label));
        EXPECT_EQ(frame->GetLabelType(), c.type);
        CString written;
        frame->GetTypePrefixedLabel(written);
        // Writing the label back must give the text that was read, or a label would change its
        // type on a round trip.
        EXPECT_EQ(written, CString(c.written));
    }
    // A comment whose text begins with two slashes comes back with a space.
    frame->SetLabel(u"//c", CPicFrame::kLabelComment);
    CString written;
    frame->GetTypePrefixedLabel(written);
    EXPECT_EQ(written, CString(u"// //c"));
}

// ---------------------------------------------------------------------------
// Frames of a layer

TEST_F(FramesTest, FindFrameCoversEachFrameOnce)
{
    // The spans are 0..2, 3..3 and 4..7. A negative frame is taken as frame 0, while a frame past
    // the end finds nothing.
    CPicLayer* layer = t.AddLayer({3, 1, 4});
    CPicFrame* a = layer->FindFrame(0);
    CPicFrame* b = layer->FindFrame(3);
    CPicFrame* c = layer->FindFrame(4);
    ASSERT_TRUE(a && b && c);
    const struct
    {
        int frame;
        CPicFrame* key;
        int offset;
    } cases[] = {
        {-5, a, 0}, {0, a, 0}, {2, a, 2}, {3, b, 0}, {4, c, 0}, {7, c, 3}, {8, nullptr, 0}, {100, nullptr, 0},
        {7, c, 3},  // again, from the memo
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.frame);
        // Starting from -1 shows that the offset is written even when no keyframe is found, where
        // it becomes 0.
        int offset = -1;
        EXPECT_EQ(layer->FindFrame(k.frame, &offset), k.key);
        EXPECT_EQ(offset, k.offset);
    }
    // With no keyframes there is nothing to clamp to, so a negative frame finds nothing here.
    EXPECT_EQ(t.AddLayer({})->FindFrame(-5), nullptr);
}

TEST_F(FramesTest, InsertFramesFillsTheGap)
{
    CPicLayer* layer = t.AddLayer({10});
    // The layer ends at 9, so frames 10..19 are filled in before the one inserted at 20, which
    // makes 21 in all. An insertion within the span just lengthens it.
    layer->InsertFrames(20, 1);
    EXPECT_EQ(Spans(layer), "[0..20]");
    layer->InsertFrames(5, 2);
    EXPECT_EQ(Spans(layer), "[0..22]");
    CPicLayer* empty = t.AddLayer({});
    empty->InsertFrames(3, 2);
    EXPECT_EQ(Spans(empty), "[0..4]");
}

TEST_F(FramesTest, SeparateFrameSplitsASpan)
{
    CPicLayer* layer = t.AddLayer({10});
    layer->FindFrame(0)->SetKeyMode(1);
    // Frame 0 already starts a keyframe, so there is nothing to split and the result is false.
    EXPECT_FALSE(layer->SeparateFrame(0, true, true));
    EXPECT_EQ(Spans(layer), "[0..9]");
    EXPECT_TRUE(layer->SeparateFrame(4, true, true));
    EXPECT_EQ(Spans(layer), "[0..3] [4..9]");
    // The split-off keyframe takes over the classic tween, in its stored form with 0x4000.
    EXPECT_EQ(layer->FindFrame(4)->GetKeyMode(), 0x4001);
    // Beyond the end: the last span is lengthened and a keyframe appended.
    EXPECT_TRUE(layer->SeparateFrame(14, true, true));
    EXPECT_EQ(Spans(layer), "[0..3] [4..13] [14..14]");
}

TEST_F(FramesTest, RemoveFramesMovesLaterFramesUp)
{
    CPicLayer* layer = t.AddLayer({5, 5});
    // Frames 3..6 take two frames from each span. The rest of the second, 7..9, moves up to 3..5.
    layer->RemoveFrames(3, 4);
    EXPECT_EQ(Spans(layer), "[0..2] [3..5]");
    // This range covers the first keyframe's whole span, so the keyframe goes too and the second
    // one starts at 0.
    layer->RemoveFrames(0, 3);
    EXPECT_EQ(Spans(layer), "[0..2]");
}

TEST_F(FramesTest, DeleteFramesClearsToBlankKeyframes)
{
    CPicLayer* layer = t.AddLayer({10});
    // A label is enough to make a keyframe count as not blank; without it there would be nothing
    // to clear.
    layer->FindFrame(0)->SetLabel(u"content", CPicFrame::kLabelName);
    // Clearing keeps the layer's length: 2..4 becomes a blank keyframe, and a new keyframe at 5
    // carries on the rest of the old span.
    layer->DeleteFrames(2, 3, false);
    EXPECT_EQ(Spans(layer), "[0..1] [2..4] [5..9]");
    EXPECT_TRUE(layer->FindFrame(2)->IsBlankKeyFrame());
    EXPECT_EQ(layer->GetNumFrames(), 10);

    // Next to a blank keyframe the blank one grows.
    layer->FindFrame(5)->SetLabel(u"more", CPicFrame::kLabelName);
    // Frames 5..6 follow the blank span 2..4, so that span grows to 2..6 instead of a second blank
    // keyframe appearing at 5.
    layer->DeleteFrames(5, 2, false);
    EXPECT_EQ(Spans(layer), "[0..1] [2..6] [7..9]");
}

TEST_F(FramesTest, DeleteFramesBetweenBlankKeyframesJoinsThem)
{
    CPicLayer* layer = t.AddLayer({2, 3, 4});
    layer->FindFrame(2)->SetLabel(u"middle", CPicFrame::kLabelName);
    // Once cleared, the middle span has blank neighbours on both sides, and all three become one
    // span of 2+3+4 = 9 frames.
    layer->DeleteFrames(2, 3, false);
    EXPECT_EQ(Spans(layer), "[0..8]");
}

TEST_F(FramesTest, DeleteFramesRemovesBlankRangesWhenAsked)
{
    // With the last argument true, a range that is already blank is removed, so 3 frames become 2.
    // A range with content is still just cleared and keeps its length, as the second layer shows.
    CPicLayer* blank = t.AddLayer({3});
    blank->DeleteFrames(0, 1, true);
    EXPECT_EQ(Spans(blank), "[0..1]");

    CPicLayer* full = t.AddLayer({3});
    full->FindFrame(0)->SetLabel(u"x", CPicFrame::kLabelName);
    full->DeleteFrames(0, 1, true);
    EXPECT_EQ(Spans(full), "[0..0] [1..2]");
    EXPECT_TRUE(full->FindFrame(0)->IsBlankKeyFrame());
}

TEST_F(FramesTest, FolderCountsItsDirectChildrenOnly)
{
    // Top to bottom: folder, inner folder, deep (12 frames), direct (5).
    CPicLayer* direct = t.AddLayer({5}, u"direct");
    CPicLayer* deep = t.AddLayer({12}, u"deep");
    CPicLayer* inner = t.AddLayer({1}, u"inner");
    CPicLayer* folder = t.AddLayer({1}, u"folder");
    folder->SetFolder();
    inner->SetFolder();
    inner->SetParentFolder(folder);
    deep->SetParentFolder(inner);
    direct->SetParentFolder(folder);
    // The inner folder counts 12 through its own child, and so the outer
    // folder sees 12 through the inner one.
    EXPECT_EQ(inner->GetNumFrames(), 12);
    EXPECT_EQ(folder->GetNumFrames(), 12);
    // A deeper change reaches every enclosing folder's count.
    deep->FindFrame(0)->SetDuration(15);
    EXPECT_EQ(folder->GetNumFrames(), 15);
    EXPECT_EQ(t.content->GetNumFrames(), 15);
}

TEST_F(FramesTest, ClassicTweenOnAMotionTweenLayerBecomesStatic)
{
    CPicLayer* layer = t.AddLayer({2});
    CPicFrame* motion = layer->FindFrame(0);
    motion->SetKeyMode(3);
    layer->SetToTweenLayer();
    auto* classic = new CPicFrame;
    // While the frame belongs to no layer it can be a classic tween. Adding it to the motion tween
    // layer is what turns it static.
    classic->SetKeyMode(1);
    layer->AddChild(classic);
    EXPECT_EQ(classic->GetSpanType(), CPicFrame::kStatic);

    // Removing the last motion span resets the layer's animation type.
    motion->Clear();
    EXPECT_FALSE(layer->IsTweenLayer());
}

// ---------------------------------------------------------------------------
// The page

TEST_F(FramesTest, PageWithoutLayersHasOneFrame)
{
    // A page counts at least one frame, so with no layers the playhead has 0 as its one valid
    // place.
    EXPECT_EQ(t.content->GetNumFrames(true), 1);
    EXPECT_EQ(t.content->GetNumFrames(false), 1);
    t.content->SetCurrentFrame(5);
    EXPECT_EQ(t.content->GetCurrentFrame(), 0);
}

TEST_F(FramesTest, LongestLayerGivesTheFrameCountAndClampsThePlayhead)
{
    t.AddLayer({10});
    CPicLayer* guide = t.AddLayer({4, 20});
    CPicLayer* four = t.AddLayer({4});
    guide->SetGuide(true);
    // The argument tells whether guide layers count: 4+20 = 24 with the guide, 10 from the longest
    // other layer without it.
    EXPECT_EQ(t.content->GetNumFrames(true), 24);
    EXPECT_EQ(t.content->GetNumFrames(false), 10);
    guide->SetGuide(false);
    // Clear takes the layer off the page, which is why two of the three layers are counted at the
    // end.
    guide->Clear();
    EXPECT_EQ(t.content->GetNumFrames(true), 10);

    // With 10 frames the playhead is held within 0..9, so asking for 10 gives 9 and -3 gives 0.
    const struct
    {
        int asked;
        int stored;
    } cases[] = {{10, 9}, {-3, 0}, {9, 9}, {4, 4}, {500, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        t.content->SetCurrentFrame(c.asked);
        EXPECT_EQ(t.content->GetCurrentFrame(), c.stored);
    }
    // Index 0 is the topmost layer, here the one added last.
    EXPECT_EQ(t.content->GetLayerFromIndex(0), four);
    EXPECT_EQ(t.content->GetNumLayers(), 2);
}

TEST_F(FramesTest, FrameFromLabelFindsNamesIgnoringCaseAndComments)
{
    CPicLayer* lower = t.AddLayer({2, 3, 4});
    CPicLayer* upper = t.AddLayer({5, 5});
    // Both labels sit on frame 5 and differ just in case. The one on the upper layer is a comment,
    // so the search has to pass over it and reach the lower layer.
    lower->FindFrame(5)->SetLabel(u"Intro", CPicFrame::kLabelName);
    upper->FindFrame(5)->SetLabel(u"intro", CPicFrame::kLabelComment);
    lower->FindFrame(2)->SetLabel(u"Loop", CPicFrame::kLabelName);

    CPicFrame* found = nullptr;
    // The result is one-based: the keyframe at 5 gives 6 and the one at 2 gives 3. A miss gives -1
    // and sets the pointer to null.
    EXPECT_EQ(t.content->FrameFromLabel(u"INTRO", &found), 6);
    EXPECT_EQ(found, lower->FindFrame(5));
    EXPECT_EQ(t.content->FrameFromLabel(u"loop", &found), 3);
    EXPECT_EQ(t.content->FrameFromLabel(u"missing", &found), -1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(FramesTest, EmptyFrameLooksAtVisibleNonGuideLayers)
{
    CPicLayer* layer = t.AddLayer({3});
    EXPECT_TRUE(t.content->IsEmptyFrame(0));
    // The shape belongs to the keyframe at 0, whose span is 0..2, so frame 1 shows it as well.
    // Hiding the layer makes the same frame count as empty again.
    layer->FindFrame(0)->AddChild(new CPicShape);
    EXPECT_FALSE(t.content->IsEmptyFrame(1));
    layer->SetHidden(true, false);
    EXPECT_TRUE(t.content->IsEmptyFrame(1));
}

} // namespace frames_tests
