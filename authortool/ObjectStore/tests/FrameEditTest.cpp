// Frame and keyframe editing across the layers of a frame selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicPage.h"
#include "TimelineEditFixture.h"
#include "TimelineFixture.h"

namespace frameedittest {

// Builds small timelines, runs the page's frame commands on a list of selected spans and compares
// the outcome as text. Layers are stacked by adding each on top, so the tests create the lowest
// first. In the expected strings "[4..9]1" is a keyframe shown from frame 4 to 9 holding one
// object, while "D4" is a keyframe labelled D lasting four frames. Most edits go through
// ExpectUndoRedo, which leaves the edit in place, so checks can follow it directly and a loop must
// undo or rebuild before its next case.
class FrameEditTest : public ::testing::Test
{
protected:
    // A layer on top with labelled keyframes of the given durations.
    CPicLayer* Layer(const std::vector<int>& durations, const char16_t* name = u"", const char* labels = nullptr)
    {
        CPicLayer* layer = t.AddLayer(durations, name);
        int i = 0;
        // Labels are handed out one character per keyframe, in order. The text may be longer than
        // the layer needs: "ABC" on a single keyframe uses only the A.
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext(), ++i)
            if (labels && labels[i])
                child->GetCPicFramePtr()->SetLabel(CString(std::u16string(1, char16_t(labels[i])).c_str()), 0);
        return layer;
    }
    // The labels of a layer's keyframes with their durations: "D4 C2".
    static std::string Order(CPicLayer* layer)
    {
        std::string out;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
            CPicFrame* frame = child->GetCPicFramePtr();
            if (!out.empty())
                out += ' ';
            // A keyframe without a label leaves only its duration, so "10" stands for one
            // unlabelled keyframe of ten frames.
            out += frame->GetLabel().ToUtf8() + std::to_string(frame->GetDuration());
        }
        return out;
    }
    static CFrameSelectionList Select(std::vector<CFrameSelection> items)
    {
        CFrameSelectionList list;
        for (const CFrameSelection& item : items)
            list.AddItem(item);
        return list;
    }
    // Runs the edit; then undo gives back the page as it was and redo the
    // page as the edit left it.
    void ExpectUndoRedo(const std::function<void()>& edit)
    {
        const std::string before = DumpDocument(&t.doc, t.content);
        edit();
        const std::string after = DumpDocument(&t.doc, t.content);
        // An edit that did nothing would pass the undo and redo checks trivially, so it is ruled
        // out here.
        EXPECT_NE(before, after);
        // A single Undo has to give back the whole page, so the edit must be recorded as one step
        // however many layers it touches.
        t.scene.Undo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), before);
        t.scene.Redo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), after);
    }

    // Members are built in this order and destroyed in reverse, so the class scope is open before
    // the timeline exists and closes after it is gone.
    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
};

TEST_F(FrameEditTest, InsertKeyframeOnTheLastFrameLengthensLayersOfThatLength)
{
    CPicLayer* c = Layer({3}, u"C");
    CPicLayer* b = Layer({5}, u"B");
    CPicLayer* a = Layer({4, 1}, u"A");
    AddStrokes(a->FindFrame(4), 2);
    a->FindFrame(4)->AddChild(NewDrawing(1, 500));
    a->SetCurrent();
    CFrameSelectionList list = Select({CFrameSelection(a, 4, 1)});
    // Frame 4 is the last frame of A and of B, both five frames long, so both grow to six; C, with
    // three, stays. A gets a new keyframe at 5, which is also the value returned, while B only has
    // its span stretched.
    ExpectUndoRedo([&] { EXPECT_EQ(t.content->InsertKeyFrames(&list, 4, true, false), 5); });
    EXPECT_EQ(Spans(a), "[0..3] [4..4] [5..5]");
    EXPECT_EQ(Spans(b), "[0..5]");
    EXPECT_EQ(Spans(c), "[0..2]");
    // The new keyframe shows what the one before showed.
    CPicFrame* made = a->FindFrame(5);
    EXPECT_EQ(made->shape.nEdges, 2);
    EXPECT_EQ(made->GetNumObjectsInFrame(), 1);
    EXPECT_EQ(DumpObject(made).substr(DumpObject(made).find(" s")),
              DumpObject(a->FindFrame(4)).substr(DumpObject(a->FindFrame(4)).find(" s")));
}

TEST_F(FrameEditTest, ConvertToKeyframesCopiesWhatIsShownOrMakesBlanks)
{
    CPicLayer* a = Layer({10}, u"A");
    AddStrokes(a->FindFrame(0), 3);
    a->FindFrame(0)->AddChild(NewDrawing(1, 500));
    struct Case
    {
        bool blank;
        const char* spans;
    };
    // Frames 3 and 4 are selected and each becomes a keyframe; the one at 4 holds the rest of the
    // old span, up to 9. Without insertion the layer stays ten frames long.
    for (const Case& c : {Case{false, "[0..2]1 [3..3]1 [4..9]1"}, Case{true, "[0..2]1 [3..3]0 [4..9]0"}}) {
        SCOPED_TRACE(c.blank);
        CFrameSelectionList list = Select({CFrameSelection(a, 3, 2)});
        ExpectUndoRedo([&] { t.content->InsertKeyFrames(&list, 3, false, c.blank); });
        EXPECT_EQ(SpansWithObjects(a), c.spans);
        // Strokes belong to the frame's shape and are not in the object count, so they are checked
        // separately.
        EXPECT_EQ(a->FindFrame(4)->shape.nEdges, c.blank ? 0 : 3);
        // ExpectUndoRedo ends with the edit redone; the next case needs the single span of ten
        // frames again.
        t.scene.Undo();
    }
}

TEST_F(FrameEditTest, OneSelectedKeyframeTakesTheNewKeyframeAfterIt)
{
    CPicLayer* b = Layer({6}, u"B");
    CPicLayer* a = Layer({2, 4}, u"A");
    AddStrokes(a->FindFrame(2), 1);
    b->SetCurrent();
    struct Case
    {
        bool insert;
        bool blank;
        const char* spans;
    };
    // The selected keyframe starts at 2 on A; the current layer B gets the
    // keyframe at 2.
    for (const Case& c : {Case{false, true, "[0..1] [2..5]"}, Case{true, false, "[0..1] [2..5]"}}) {
        SCOPED_TRACE(c.blank);
        CFrameSelectionList list = Select({CFrameSelection(a, 2, 1)});
        // Frame 2 lies inside B's only span, and both cases turn it into a keyframe in place: B
        // stays six frames long even when inserting.
        ExpectUndoRedo([&] { t.content->InsertKeyFrames(&list, 2, c.insert, c.blank); });
        EXPECT_EQ(Spans(b), c.spans);
        EXPECT_EQ(Spans(a), "[0..1] [2..5]");
        t.scene.Undo();
    }
    // On the current layer's own keyframe the content is copied.
    a->SetCurrent();
    CFrameSelectionList list = Select({CFrameSelection(a, 2, 1)});
    // Frame 2 is already a keyframe on A, so the new one goes to frame 3 and splits the span 2 to
    // 5. As 2 is not the layer's last frame, the length stays six.
    ExpectUndoRedo([&] { EXPECT_EQ(t.content->InsertKeyFrames(&list, 2, true, false), 3); });
    EXPECT_EQ(Spans(a), "[0..1] [2..2] [3..5]");
    EXPECT_EQ(a->FindFrame(3)->shape.nEdges, 1);
}

TEST_F(FrameEditTest, InsertFramesLengthensTheSelectedLayersOrEveryLayer)
{
    CPicLayer* b = Layer({2, 2}, u"B");
    CPicLayer* a = Layer({3}, u"A");
    CFrameSelectionList list = Select({CFrameSelection(a, 1, 2)});
    // Starts as true so that the false expected below must have been written by the call.
    bool changed = true;
    ExpectUndoRedo([&] { EXPECT_EQ(t.content->InsertFrames(&list, 1, true, &changed), 2); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(Spans(a), "[0..4]");
    EXPECT_EQ(Spans(b), "[0..1] [2..3]");

    // Nothing selected: one frame at the frame, on every layer that long.
    CFrameSelectionList all;
    // Frame 4 is the last of A's five frames, so A grows to six. B has only four frames, does not
    // reach frame 4 and is left alone.
    EXPECT_EQ(t.content->InsertFrames(&all, 4, true, &changed), 5);
    EXPECT_EQ(Spans(a), "[0..5]");
    EXPECT_EQ(Spans(b), "[0..1] [2..3]");

    // An item the timeline may extend grows by one frame at the frame.
    CFrameSelection extendable(b, 0, 2);
    extendable.extendMark = true;
    CFrameSelectionList marked = Select({extendable});
    marked.ResetList();
    marked.AddItem(extendable);
    // One frame is added although the item covers two: the first span of B grows from 2 to 3
    // frames and the second moves along to start at 3. The item in the list is updated too, from 2
    // frames to 3.
    EXPECT_EQ(t.content->InsertFrames(&marked, 1, true, &changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Spans(b), "[0..2] [3..4]");
    CFrameSelection grown;
    ASSERT_TRUE(marked.GetItem(0, &grown));
    EXPECT_EQ(grown.frameCount, 3);
    // A null list is accepted, and the frame passed in comes back.
    EXPECT_EQ(t.content->InsertFrames(nullptr, 7, true, &changed), 7);
}

TEST_F(FrameEditTest, ReversingSwapsKeyframesAndWithTweensTheirSpans)
{
    struct Case
    {
        int type;
        const char* order;
    };
    // The layer starts as A5 B3 C2 D4. Without a tween each keyframe takes its duration along.
    // With one, the distances between keyframes are mirrored: D to C lasts 2, C to B 3 and B to A
    // 5, and A, now last, gets the 4 that D had.
    for (const Case& c : {Case{0, "D4 C2 B3 A5"}, Case{1, "D2 C3 B5 A4"}}) {
        SCOPED_TRACE(c.type);
        while (CPicObj* layer = t.content->GetFirstChild())
            delete layer;
        // The recorded steps concern the layers just deleted, so they are dropped before the next
        // case records its own.
        t.doc.FreeTransactions(0);
        CPicLayer* layer = Layer({5, 3, 2, 4}, u"L", "ABCD");
        if (c.type) {
            CPicFrame* b = layer->FindFrame(5);
            // The span type sits in the low byte of the key mode; the mask keeps the other bits as
            // they were.
            b->SetKeyMode((b->GetKeyMode() & ~0xFF) | c.type);
            b->SetAcceleration(40);
            b->SetRotation(1, 2);
        }
        CFrameSelectionList list = Select({CFrameSelection(layer, 0, 14)});
        ExpectUndoRedo([&] { t.content->ReverseFrames(&list); });
        EXPECT_EQ(Order(layer), c.order);
        if (c.type) {
            // The tween moved with the spans: C now tweens towards B, with
            // the ease and rotation reversed.
            CPicFrame* cFrame = layer->FindFrame(2);
            EXPECT_EQ(cFrame->GetLabel().ToUtf8(), "C");
            EXPECT_EQ(cFrame->GetSpanType(), 1);
            EXPECT_EQ(cFrame->GetAcceleration(), -40);
            EXPECT_EQ(cFrame->GetRotateKind(), 2);
            // The number of turns is kept; only the kind of rotation changes, from 1 to 2.
            EXPECT_EQ(cFrame->GetRotateTimes(), 2);
        }
    }
}

TEST_F(FrameEditTest, ClearingKeyframesGivesTheirFramesToANeighbour)
{
    struct Case
    {
        std::vector<int> durations;
        int first;
        int count;
        const char* order;
    };
    const Case cases[] = {
        {{5, 5}, 0, 1, "B10"},          // the first keyframe: the next starts at 0
        {{10}, 0, 1, "10"},             // the only one: an empty keyframe as long
        {{5, 5, 5}, 5, 1, "A10 C5"},    // a middle one: to the one before
        {{5, 5, 5}, 0, 10, "C15"},      // the first two
        {{5, 5, 5}, 2, 9, "A15"},       // starting inside the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        while (CPicObj* layer = t.content->GetFirstChild())
            delete layer;
        t.doc.FreeTransactions(0);
        CPicLayer* layer = Layer(c.durations, u"L", "ABC");
        // A keyframe is cleared when its first frame is selected. Selecting 9 frames from 2 covers
        // 2 to 10, so B at 5 and C at 10 go, while A, which starts at 0, stays and takes all 15
        // frames.
        CFrameSelectionList list = Select({CFrameSelection(layer, c.first, c.count)});
        ExpectUndoRedo([&] { t.content->ClearKeyFrames(&list); });
        EXPECT_EQ(Order(layer), c.order);
        // Clearing keyframes must not change the layer's length, so it is compared with the sum of
        // the starting durations.
        EXPECT_EQ(layer->GetNumFrames(), [&] { int n = 0; for (int d : c.durations) n += d; return n; }());
    }
}

TEST_F(FrameEditTest, RemovingOrClearingFramesOfEveryLayer)
{
    auto* folder = new CPicLayer;
    t.content->AddChild(folder);
    // A folder has no keyframes of its own; an edit over every layer has to pass it by and leave
    // it empty.
    folder->SetFolder();
    CPicLayer* b = Layer({4, 4}, u"B");
    CPicLayer* a = Layer({6}, u"A");
    AddStrokes(a->FindFrame(0), 2);
    CFrameSelectionList none;
    // With nothing selected, one frame goes from each layer at frame 2: A drops from 6 to 5, and
    // the first span of B from 4 to 3, which pulls its second span forward.
    ExpectUndoRedo([&] { EXPECT_EQ(t.content->RemoveFrames(&none, 2), 2); });
    EXPECT_EQ(Spans(a), "[0..4]");
    EXPECT_EQ(Spans(b), "[0..2] [3..6]");
    EXPECT_EQ(folder->GetFirstChild(), nullptr);

    // Clearing frames inside a span keeps what the span shows after them.
    CFrameSelectionList list = Select({CFrameSelection(a, 1, 2)});
    ExpectUndoRedo([&] { EXPECT_EQ(t.content->ClearFrames(&list, -1), 1); });
    EXPECT_EQ(SpansWithObjects(a), "[0..0]0 [1..2]0 [3..4]0");
    // The frame holds only strokes, so the object counts above are 0 throughout; the edge counts
    // show that just the middle span became blank.
    EXPECT_EQ(a->FindFrame(0)->shape.nEdges, 2);
    EXPECT_EQ(a->FindFrame(1)->shape.nEdges, 0);
    EXPECT_EQ(a->FindFrame(3)->shape.nEdges, 2);
}

TEST_F(FrameEditTest, CopiesOfAConnectedPairAreLinkedPerKeyframeWithNewIds)
{
    CPicLayer* layer = Layer({10}, u"A");
    CPicFrame* source = layer->FindFrame(0);
    auto* first = new LinkedObject("first");
    auto* second = new LinkedObject("second");
    source->AddChild(first);
    source->AddChild(second);
    ASSERT_EQ(first->Links()->AddConnection(second->Links(), 1), 1);
    const std::string firstId = first->Links()->GetUID();
    const std::string secondId = second->Links()->GetUID();

    CFrameSelectionList list = Select({CFrameSelection(layer, 3, 1), CFrameSelection(layer, 6, 1)});
    ExpectUndoRedo([&] { t.content->InsertKeyFrames(&list, 3, false, false); });
    EXPECT_EQ(SpansWithObjects(layer), "[0..2]2 [3..5]2 [6..9]2");

    // Starts with the ids of the originals, so the copies must differ from them as well as from
    // each other: six ids in all.
    std::vector<std::string> ids{firstId, secondId};
    for (int at : {3, 6}) {
        SCOPED_TRACE(at);
        CPicFrame* made = layer->FindFrame(at);
        auto* a = dynamic_cast<LinkedObject*>(made->GetFirstChild());
        auto* b = dynamic_cast<LinkedObject*>(made->GetLastChild());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->m_name, "first");
        EXPECT_TRUE(a->Links()->HasConnectionTo(b->Links(), 1));
        EXPECT_TRUE(b->Links()->HasConnectionTo(a->Links(), 0));
        // Exactly one connection means the copy is tied to its partner in the same keyframe and
        // not also to the originals or to the other keyframe's copies.
        EXPECT_EQ(a->Links()->Connections().size(), 1u);
        ids.push_back(a->Links()->GetUID());
        ids.push_back(b->Links()->GetUID());
    }
    std::sort(ids.begin(), ids.end());
    // unique only drops equal neighbours, hence the sort before it; it returns the end unchanged
    // only if no id occurs twice.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(first->Links()->GetUID(), firstId);
    EXPECT_TRUE(first->Links()->HasConnectionTo(second->Links(), 1));
    // The page pointer and the id map must not stay set once the copying is over.
    EXPECT_EQ(CPicPage::s_currentlySerializingPicPage, nullptr);
    EXPECT_EQ(t.content->GetUIDMap(), nullptr);
}

TEST_F(FrameEditTest, AnExceptionLeavesThePageAsItWas)
{
    CPicLayer* b = Layer({8}, u"B");
    CPicLayer* a = Layer({8}, u"A");
    for (CPicLayer* layer : {a, b}) {
        AddStrokes(layer->FindFrame(0), 2);
        layer->FindFrame(0)->AddChild(new LinkedObject("x"));
        layer->FindFrame(0)->AddChild(NewDrawing(1));
    }
    const std::string before = DumpPage(t.content);
    const int undoSteps = t.UndoCount();
    // The copy of the last layer's object fails, after the first layer's
    // keyframes were made.
    LinkedObject::s_failAfterStores = 4;
    CFrameSelectionList list;
    list.AddItem(CFrameSelection(a, 2, 3));
    list.AddItem(CFrameSelection(b, 2, 3));
    t.content->InsertKeyFrames(&list, 2, false, false);
    // The counter is static, so it is reset before the later insertion and before other tests use
    // LinkedObject.
    LinkedObject::s_failAfterStores = 0;
    EXPECT_EQ(DumpPage(t.content), before);
    // The failed edit must leave no undo step behind, and its transaction must be closed, as the
    // depth check below confirms.
    EXPECT_EQ(t.UndoCount(), undoSteps);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(CPicPage::s_currentlySerializingPicPage, nullptr);
    EXPECT_FALSE(ConnectionInitiator::s_suppressXnSer);
    EXPECT_FALSE(t.content->m_suppressXnResolve);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    // Every object is in the tree once, with its parent's links agreeing.
    for (CPicObj* row = t.content->GetFirstChild(); row; row = row->GetNext())
        for (CPicObj* key = row->GetFirstChild(); key; key = key->GetNext()) {
            EXPECT_EQ(key->GetParent(), row);
            for (CPicObj* o = key->GetFirstChild(); o; o = o->GetNext()) {
                EXPECT_EQ(o->GetParent(), key);
                // A following object must point back to this one; the last object has none, so
                // there the parent's last child must be this object.
                EXPECT_EQ(o->GetNext() ? o->GetNext()->GetPrev() : key->GetLastChild(), o);
            }
        }
    // The page edits normally afterwards.
    t.content->InsertKeyFrames(&list, 2, false, false);
    // The same selection is used again, so the layers it names must still be on the page after the
    // failure. Frames 2, 3 and 4 became keyframes, the last one running on to 7.
    EXPECT_EQ(SpansWithObjects(a), "[0..1]2 [2..2]2 [3..3]2 [4..7]2");
}

} // namespace frameedittest
