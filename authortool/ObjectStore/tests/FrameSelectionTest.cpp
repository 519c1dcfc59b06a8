// Frame selections: joining, toggling and ordering of spans, rectangles,
// layer counts and the keyframe queries over the selected frames.
#include <gtest/gtest.h>

#include "ObjectStore/PicSymbol.h"
#include "TimelineFixture.h"

namespace frame_selection_tests {

// GoogleTest builds a new fixture for each test, so a test starts with an empty list and three
// untouched layers. Tests that need another span layout add further layers through t.
class FrameSelectionTest : public ::testing::Test
{
protected:
    // A new layer goes on top of the earlier ones, so the bottom layer l3 is created first. The
    // expected list order and the downward reach of layerCount depend on this.
    FrameSelectionTest()
    {
        // Top to bottom: l1, l2, l3, each 20 frames.
        l3 = t.AddLayer({20}, u"l3");
        l2 = t.AddLayer({20}, u"l2");
        l1 = t.AddLayer({20}, u"l1");
    }

    // The items as "name:first+count" in list order.
    std::string Items() const
    {
        std::string out;
        CFrameSelectionConstIter it(list);
        while (const CFrameSelection* s = it.GetNext()) {
            if (!out.empty())
                out += ' ';
            out += s->layer->GetName().ToUtf8() + ':' + std::to_string(s->firstFrame) + '+' +
                   std::to_string(s->frameCount);
            // The list is expected to hold one row per item, even where the added span covered
            // several layers. The check is non-fatal, so the text is still built and compared
            // after a failure.
            EXPECT_EQ(s->layerCount, 1);
        }
        return out;
    }

    // Members are destroyed in reverse order, so list, whose items hold layer pointers, goes
    // before the document.
    TimelineDocument t;
    CPicLayer* l1;
    CPicLayer* l2;
    CPicLayer* l3;
    CFrameSelectionList list;
};

TEST_F(FrameSelectionTest, SpansOfOneLayerJoinAndToggle)
{
    // A span covers first to first+count-1. A second span lying wholly within the first is cut out
    // of it: 2..3 out of 0..9 leaves 0..1 and 4..9. One that reaches outside is united with it:
    // 0..4 and 3..6 give 0..6, seven frames.
    const struct
    {
        int firstA, countA, firstB, countB;
        const char* result;
    } cases[] = {
        {0, 5, 5, 3, "l1:0+8"},            // touching spans join
        {0, 5, 3, 4, "l1:0+7"},            // overlapping spans join
        {0, 10, 2, 2, "l1:0+2 l1:4+6"},    // a part selected again is deselected
        {0, 10, 0, 10, ""},                // all of it: nothing is left
        {0, 3, 8, 2, "l1:0+3 l1:8+2"},     // apart
        {8, 2, 0, 3, "l1:0+3 l1:8+2"},     // in frame order whatever the order added
        {0, 10, 0, 4, "l1:4+6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstA) + "+" + std::to_string(c.countA) + ", " + std::to_string(c.firstB) +
                     "+" + std::to_string(c.countB));
        // One fixture serves all rows, so without the reset the spans of one row would join or
        // toggle with those of the next.
        list.ResetList();
        list.AddItem(CFrameSelection(l1, c.firstA, c.countA));
        list.AddItem(CFrameSelection(l1, c.firstB, c.countB));
        EXPECT_EQ(Items(), c.result);
    }
}

TEST_F(FrameSelectionTest, SpanOfSeveralLayersIsKeptPerLayerTopFirst)
{
    // layerCount counts rows downwards from the span's own layer, so 3 from l1 takes in l2 and l3.
    // AddItem splits this into three items with the same frames.
    CFrameSelection span(l1, 2, 3);
    span.layerCount = 3;
    list.AddItem(span);
    EXPECT_EQ(Items(), "l1:2+3 l2:2+3 l3:2+3");

    list.ResetList();
    // Added bottom, top, middle: the list follows the stacking of the layers, not the order of
    // adding.
    list.AddItem(CFrameSelection(l3, 0, 1));
    list.AddItem(CFrameSelection(l1, 0, 1));
    list.AddItem(CFrameSelection(l2, 0, 1));
    EXPECT_EQ(Items(), "l1:0+1 l2:0+1 l3:0+1");
}

TEST_F(FrameSelectionTest, OverlappingSpanOfTwoRowsMergesRowByRow)
{
    // On l2 the new frames 2..5 reach past the selected 0..3, so that row grows to 0..5 instead of
    // being toggled. l1 had nothing selected and takes 2..5 as given.
    list.AddItem(CFrameSelection(l2, 0, 4));
    CFrameSelection span(l1, 2, 4);
    span.layerCount = 2;
    list.AddItem(span);
    // l1 keeps the new span's frames, l2 gets the union.
    EXPECT_EQ(Items(), "l1:2+4 l2:0+6");
}

TEST_F(FrameSelectionTest, RectangleOfAdjacentRows)
{
    list.AddItem(CFrameSelection(l1, 4, 2));
    list.AddItem(CFrameSelection(l2, 4, 2));
    CFrameSelection rect;
    ASSERT_TRUE(list.GetRectSelection(&rect));
    EXPECT_EQ(rect.layer, l1);
    EXPECT_EQ(rect.firstFrame, 4);
    EXPECT_EQ(rect.layerCount, 2);
    EXPECT_EQ(rect.frameCount, 2);

    list.ResetList();
    list.AddItem(CFrameSelection(l1, 4, 2));
    // This row ends at frame 6 and the one above at 5; an equal start is not enough for a
    // rectangle.
    list.AddItem(CFrameSelection(l2, 4, 3));
    // Without this, rect would still name l1 from the successful call when the null check below
    // reads it.
    rect.Clear();
    EXPECT_FALSE(list.GetRectSelection(&rect));
    EXPECT_EQ(rect.layer, nullptr);

    // Rows that are not adjacent form no rectangle.
    list.ResetList();
    list.AddItem(CFrameSelection(l1, 4, 2));
    list.AddItem(CFrameSelection(l3, 4, 2));
    EXPECT_FALSE(list.GetRectSelection(&rect));
}

TEST_F(FrameSelectionTest, SelectedLayerCountStopsAboveTwo)
{
    EXPECT_EQ(list.GetSelectedLayerCount(), 0);
    list.AddItem(CFrameSelection(l1, 0, 1));
    EXPECT_EQ(list.GetSelectedLayerCount(), 1);
    // Gaps of two frames keep the five one-frame items at 0, 3, 6, 9 and 12 from joining. All lie
    // on l1, yet the result is 3, so that value is a ceiling and not a number of distinct layers.
    for (int f : {3, 6, 9, 12})
        list.AddItem(CFrameSelection(l1, f, 1));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetSelectedLayerCount(), 3);
}

TEST_F(FrameSelectionTest, WholeLayerSelections)
{
    // An empty list passes, since it holds no frame span to contradict the answer.
    EXPECT_TRUE(list.IsLayerSelectionsOnly());
    // Built from a layer alone, a selection stands for the whole layer instead of a span of
    // frames.
    list.AddItem(CFrameSelection(l2));
    EXPECT_TRUE(list.IsLayerSelected(l2));
    EXPECT_FALSE(list.IsLayerSelected(l1));
    EXPECT_TRUE(list.IsLayerSelectionsOnly());
    list.AddItem(CFrameSelection(l1, 0, 2));
    EXPECT_FALSE(list.IsLayerSelectionsOnly());
    // The result tells whether something was removed, so the same call fails the second time.
    EXPECT_TRUE(list.RemoveByLayer(l2));
    EXPECT_FALSE(list.RemoveByLayer(l2));
    EXPECT_EQ(Items(), "l1:0+2");
}

TEST_F(FrameSelectionTest, IndexesAndLookUps)
{
    list.AddItem(CFrameSelection(l1, 0, 2));
    list.AddItem(CFrameSelection(l2, 5, 2));
    // The index look-up compares the whole span: the same start with three frames is no match and
    // gives -1.
    EXPECT_EQ(list.GetItemIndex(CFrameSelection(l2, 5, 2)), 1);
    EXPECT_EQ(list.GetItemIndex(CFrameSelection(l2, 5, 3)), -1);
    CFrameSelection* found = nullptr;
    // FindItem accepts a frame anywhere in the span: 6 is the last frame of 5..6, while 7 is just
    // past it.
    EXPECT_TRUE(list.FindItem(l2, 6, &found));
    EXPECT_EQ(found->firstFrame, 5);
    EXPECT_FALSE(list.FindItem(l2, 7, &found));
    CFrameSelection copy;
    EXPECT_TRUE(list.GetItem(0, &copy));
    EXPECT_FALSE(list.GetItem(2, &copy));
    // The remaining item moves from index 1 to 0, which leaves index 1 out of range.
    EXPECT_TRUE(list.RemoveByIndex(0));
    EXPECT_FALSE(list.RemoveByIndex(1));

    CFrameSelection span(l1, 0, 1);
    span.layerCount = 3;
    // Offsets are one-based, which leaves 0 free to mean that the layer is not in the span.
    EXPECT_EQ(span.CalcLayerOffset(l1), 1);
    EXPECT_EQ(span.CalcLayerOffset(l3), 3);
    EXPECT_EQ(span.CalcLayerOffset(nullptr), 0);
}

TEST_F(FrameSelectionTest, MarkedItemsAreSkippedInComparisonsAndDeleted)
{
    list.AddItem(CFrameSelection(l1, 0, 2));
    list.AddItem(CFrameSelection(l2, 0, 2));
    CFrameSelectionList copy;
    // Assignment copies the items themselves. If the two lists shared them, the mark set below
    // would show in both and they would still compare equal.
    copy = list;
    EXPECT_FALSE(copy != list);
    CFrameSelectionIter it(copy);
    // The marked item, the one on l1, stays in the list until DeleteMarked, but comparison passes
    // over it. The copy therefore equals a list holding just the item on l2.
    it.GetNext()->markedDeleted = true;
    CFrameSelectionList onlySecond;
    onlySecond.AddItem(CFrameSelection(l2, 0, 2));
    EXPECT_FALSE(copy != onlySecond);
    EXPECT_TRUE(copy != list);
    copy.DeleteMarked();
    EXPECT_EQ(copy.GetCount(), 1);
}

TEST_F(FrameSelectionTest, MotionTweenSpansInTheSelection)
{
    // Spans 0..9 static, 10..11 motion tween, 12..19 static.
    CPicLayer* layer = t.AddLayer({10, 2, 8}, u"motion");
    layer->FindFrame(10)->SetKeyMode(3);
    // Frames 5..12 cross the tween at 10..11, while 0..9 stops one frame short of it.
    EXPECT_TRUE(CFrameSelection(layer, 5, 8).FrameSelectionContainsNewMotionTweens());
    EXPECT_FALSE(CFrameSelection(layer, 0, 10).FrameSelectionContainsNewMotionTweens());
    EXPECT_FALSE(CFrameSelection(layer, 5, 0).FrameSelectionContainsNewMotionTweens());

    bool single = false;
    // The flag separates a one-frame selection from a longer one: 10..11 gives false, 11 alone
    // gives true. The keyframe's own frame need not be selected.
    EXPECT_TRUE(CFrameSelection(layer, 10, 2).FrameSelectionIsAllNewMotionTween(&single));
    EXPECT_FALSE(single);
    EXPECT_TRUE(CFrameSelection(layer, 11, 1).FrameSelectionIsAllNewMotionTween(&single));
    EXPECT_TRUE(single);
    EXPECT_FALSE(CFrameSelection(layer, 9, 2).FrameSelectionIsAllNewMotionTween(&single));

    list.AddItem(CFrameSelection(layer, 10, 2));
    EXPECT_TRUE(list.HasAllMotionObjectSelection());
    bool whole = false;
    EXPECT_EQ(list.GetSingleSelectedMotionObjFrame(&whole), layer->FindFrame(10));
    EXPECT_TRUE(whole);
    // Frame 12 touches 10..11, so the two join into one item, 10..12. It now crosses two
    // keyframes, which makes it a multiple selection despite being a single item.
    list.AddItem(CFrameSelection(layer, 12, 1));
    EXPECT_FALSE(list.HasAllMotionObjectSelection());
    EXPECT_TRUE(list.MultipleFrameSelection());
    EXPECT_EQ(list.GetSingleSelectedMotionObjFrame(&whole), nullptr);

    TVectorOfPicFrame frames;
    // The result holds keyframes, not single frames: 10..12 yields the ones starting at 10 and 12.
    // With the filter on and type 3 given, the motion keyframe at 10 is left.
    list.GetSelectedFrames(frames, false, 0);
    EXPECT_EQ(frames.size(), 2u);
    frames.clear();
    list.GetSelectedFrames(frames, true, 3);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], layer->FindFrame(10));
}

TEST_F(FrameSelectionTest, ClassicTweensAndKeyframeQueries)
{
    CPicLayer* layer = t.AddLayer({4, 4}, u"tween");
    layer->FindFrame(0)->SetKeyMode(1);
    // The spans are 0..3 and 4..7. Frame 5 belongs to the static keyframe at 4, where the tween
    // from 0 arrives, so its objects count as tweened although its own span is no tween.
    list.AddItem(CFrameSelection(layer, 5, 1));  // the end of the classic tween
    EXPECT_TRUE(list.SelectionContainsObjectsInClassicTweens());
    EXPECT_TRUE(list.HasKeyFrameSelection());
    EXPECT_FALSE(list.HasAllTweenSelection());
    list.ResetList();
    list.AddItem(CFrameSelection(layer, 1, 2));
    EXPECT_TRUE(list.HasAllTweenSelection());
    list.ResetList();
    // The layer has 8 frames, so 30..31 meets no keyframe, and the "all" queries answer false for
    // such an empty match.
    list.AddItem(CFrameSelection(layer, 30, 2));  // beyond the layer
    EXPECT_FALSE(list.HasKeyFrameSelection());
    EXPECT_FALSE(list.HasAllTweenSelection());
    EXPECT_FALSE(list.HasAllTweenLayerSelection());
    // A shape tween counts as a tween too.
    layer->FindFrame(0)->SetKeyMode(2);
    list.ResetList();
    list.AddItem(CFrameSelection(layer, 1, 2));
    EXPECT_TRUE(list.HasAllTweenSelection());
}

TEST_F(FrameSelectionTest, AMotionGoesToKeyframesThatCanTakeOneOnLayersThatShowAndMove)
{
    // a and b: a clip on frames 0..9, nothing on 10..19.
    CPicLayer* a = t.AddLayer({10, 10}, u"a");
    CPicLayer* b = t.AddLayer({10, 10}, u"b");
    for (CPicLayer* layer : {a, b})
        layer->FindFrame(0)->AddChild(new CPicSymbol(false), CPicObj::kLast);
    CPicLayer* guide = t.AddLayer({20}, u"guide");
    guide->SetGuide(true);
    enum Change { kNone, kClassic, kEmptyMotion, kHidden, kLocked, kGuided };
    // With "both" set, the same frames are also selected on b, which no row changes. A hidden or
    // locked a is passed over when b can take the motion, but an a on a guide refuses the whole
    // selection. A count of 0 at frame 9 still stands for that one frame.
    const struct {
        const char* name;
        int first, count;
        bool both;
        Change change;
        bool can;
    } cases[] = {
        {"a clip", 0, 5, false, kNone, true},
        {"a one-frame selection in it", 9, 0, false, kNone, true},
        {"up to an empty keyframe", 5, 10, false, kNone, false},
        {"beyond the layer", 30, 2, false, kNone, false},
        {"a classic tween", 0, 5, false, kClassic, false},
        {"a motion span without a motion", 0, 5, false, kEmptyMotion, false},
        {"a hidden layer", 0, 5, false, kHidden, false},
        {"a hidden layer among two", 0, 5, true, kHidden, true},
        {"a locked layer", 0, 5, false, kLocked, false},
        {"a locked layer among two", 0, 5, true, kLocked, true},
        {"a layer on a guide among two", 0, 5, true, kGuided, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPicFrame* key = a->FindFrame(0);
        // Layer a is shared by the rows, so each row sets its mode, visibility, lock and guide
        // again; otherwise one row's change would carry over into the next.
        key->SetKeyMode(c.change == kClassic ? 1 : c.change == kEmptyMotion ? 3 : 0);
        a->SetHidden(c.change == kHidden, false);
        a->SetLocked(c.change == kLocked, false);
        if (c.change == kGuided)
            a->AttachGuide(guide);
        else
            a->DetachGuide();
        list.ResetList();
        list.AddItem(CFrameSelection(a, c.first, c.count));
        if (c.both)
            list.AddItem(CFrameSelection(b, c.first, c.count));
        EXPECT_EQ(list.CanApplyMotionObjectToSelection(), c.can);
    }
}

TEST_F(FrameSelectionTest, OverlapTellsContainment)
{
    CFrameSelection outer(l1, 0, 10);
    outer.layerCount = 3;
    bool contained = false;
    EXPECT_TRUE(outer.OverlappingSelections(CFrameSelection(l2, 2, 3), &contained));
    EXPECT_TRUE(contained);
    // Frames 8..12 share 8 and 9 with the outer 0..9 but run past its end. Frames 10..14 start
    // right after that end and share nothing.
    EXPECT_TRUE(outer.OverlappingSelections(CFrameSelection(l3, 8, 5), &contained));
    EXPECT_FALSE(contained);
    EXPECT_FALSE(outer.OverlappingSelections(CFrameSelection(l2, 10, 5), &contained));
    EXPECT_FALSE(contained);
    // Asked from the smaller side the answer is the same: the flag is true whichever of the two
    // lies within the other.
    EXPECT_TRUE(CFrameSelection(l2, 2, 3).OverlappingSelections(outer, &contained));
    EXPECT_TRUE(contained);
}

} // namespace frame_selection_tests
