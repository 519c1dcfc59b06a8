// The timeline's frame and keyframe commands and the drops of dragged
// frames.
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/tests/ClipboardDocuments.h"
#include "TimelineTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// Runs the timeline model's frame commands on small layers and reads the page back as keyframe
// spans, dumps and the track's selection. A test builds its layers, describes frames as a layer, a
// first frame and a count, then passes that to a command, mostly through a helper that also checks
// undo and redo. Copy, cut, paste and both styles of frame drop depend on the clipboard services
// that live as long as the fixture, so a test that replaces them must install them again before
// its next drop.
class FrameCommandsTest : public TimelineCommandTest
{
protected:
    FrameCommandsTest() { clipboardtest::Install(); }
    ~FrameCommandsTest() override { clipboardtest::Remove(); }

    // The selection of the timeline as one item, or "" when there is none.
    std::string TrackSelection()
    {
        // Only item 0 is read, so a selection over several layers shows as its first item; "3+1"
        // means one frame starting at frame 3.
        CFrameSelection item;
        if (!track.mSelection.GetItem(0, &item))
            return "";
        return std::to_string(item.firstFrame) + "+" + std::to_string(item.frameCount);
    }
    // A layer on top whose keyframes each hold one drawing at x = 0, 400, ...
    CPicLayer* Drawn(const std::vector<int>& durations, const char16_t* name)
    {
        CPicLayer* layer = t.AddLayer(durations, name);
        int x = 0;
        // The step advances x together with the keyframe, so durations {2, 6} give drawings at 0
        // and 400, and a test can tell which keyframe's content it is looking at.
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext(), x += 400)
            child->AddChild(NewDrawing(1, x, 0), CPicObj::kLast);
        return layer;
    }
    // The left edge of the keyframe's first object on the stage (a drawing
    // read back from a clipboard document may carry its place in its edges
    // or in its matrix).
    static int ObjectX(CPicFrame* key)
    {
        // The bounds take in both edges and matrix, so a pasted drawing compares equal to its
        // source. The keyframe must hold at least one object.
        CPicBounds bounds;
        key->GetFirstChild()->GetBounds(&bounds);
        return bounds.m_rect.xmin;
    }
};

TEST_F(FrameCommandsTest, InsertKeyframeMovesTheSelectionOnlyFromAKeyframeCell)
{
    CPicLayer* layer = Drawn({2, 6}, u"L");
    layer->SetCurrent();
    // On the keyframe at frame 2, twice: two keyframes, one undo step, the
    // selection one frame further each time.
    track.mSelection = Select({CFrameSelection(layer, 2, 1)});
    const std::string before = Dump();
    // The layer starts as [0..1] [2..7]. Each call is made on the cell the selection has just
    // reached, so the second one splits what the first left behind, and a single undo must bring
    // back the dump taken before both.
    Model().OnFrameMakeKey(2, &track.mSelection);
    EXPECT_EQ(TrackSelection(), "3+1");
    Model().OnFrameMakeKey(3, &track.mSelection);
    EXPECT_EQ(TrackSelection(), "4+1");
    EXPECT_EQ(Spans(layer), "[0..1] [2..2] [3..3] [4..7]");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(view.ActiveFrame(), 4);
    t.scene.Undo();
    EXPECT_EQ(Dump(), before);
    HistoryOf(t.doc).FreeTransactions(0);
    // Inside a span the selection stays.
    track.mSelection = Select({CFrameSelection(layer, 6, 1)});
    ExpectUndoRedo([&] { Model().OnFrameMakeKey(6, &track.mSelection); });
    EXPECT_EQ(TrackSelection(), "6+1");
    // Frame 6 lay inside [2..7], so that span is cut in two there and the new keyframe takes its
    // last two frames.
    EXPECT_EQ(Spans(layer), "[0..1] [2..5] [6..7]");
}

TEST_F(FrameCommandsTest, RemoveAndClearFrames)
{
    CPicLayer* b = t.AddLayer({6}, u"B");
    CPicLayer* a = Drawn({2, 2}, u"A");
    a->SetCurrent();
    // Nothing selected: the current frame goes from every layer.
    CFrameSelectionList none;
    EXPECT_TRUE(Model().OnUpdateFrameRemove(&none));
    ExpectUndoRedo([&] { Model().OnFrameRemove(2, &none); });
    // Frame 2 is the first frame of A's second keyframe, yet the keyframe survives: its span
    // shrinks from [2..3] to [2..2], while B's only span goes from six frames to five.
    EXPECT_EQ(Spans(a), "[0..1] [2..2]");
    EXPECT_EQ(Spans(b), "[0..4]");
    // A rectangle is selected again afterwards; cleared frames stay.
    track.mSelection = Select({CFrameSelection(a, 0, 2)});
    ExpectUndoRedo([&] { Model().OnFrameDelete(0, &track.mSelection); });
    EXPECT_EQ(TrackSelection(), "0+2");
    EXPECT_EQ(Spans(a), "[0..1] [2..2]");
    EXPECT_EQ(a->FindFrame(0)->GetNumObjectsInFrame(), 0);
    // A null list is not the same as an empty one: the empty list above stands for the current
    // frame and enables the command, null disables it.
    EXPECT_FALSE(Model().OnUpdateFrameRemove(nullptr));
}

TEST_F(FrameCommandsTest, EnablersOfTheFrameCommands)
{
    CPicLayer* b = Drawn({4}, u"B");
    CPicLayer* a = Drawn({2, 2}, u"A");
    CFrameSelectionList two = Select({CFrameSelection(a, 0, 1), CFrameSelection(b, 3, 1)});
    CFrameSelectionList rect = Select({CFrameSelection(a, 0, 2)});
    CFrameSelectionList past = Select({CFrameSelection(a, 6, 2)});
    CFrameSelectionList across = Select({CFrameSelection(a, 1, 2)});
    // Two items on different layers can be cleared one by one but not copied as a block. Layer A
    // ends at frame 3, so a selection from frame 6 enables nothing. Reversing needs frames from
    // more than one keyframe: frames 1 and 2 belong to [0..1] and [2..3], while frames 0 and 1
    // share one keyframe.
    const struct {
        const char* what;
        CFrameSelectionList* sel;
        bool copy, clear, clearKey, reverse;
    } cases[] = {
        {"two separate items", &two, false, true, true, false},
        {"one rectangle", &rect, true, true, true, false},
        {"past the layer's end", &past, false, false, false, false},
        {"across two keyframes", &across, true, true, true, true},
        {"no selection", nullptr, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Model().OnUpdateFrameCopy(c.sel), c.copy);
        EXPECT_EQ(Model().OnUpdateFrameDelete(c.sel), c.clear);
        EXPECT_EQ(Model().OnUpdateFrameClearKey(c.sel), c.clearKey);
        EXPECT_EQ(Model().OnUpdateFrameReverseframes(c.sel), c.reverse);
        EXPECT_FALSE(Model().OnUpdateFramePaste(c.sel));
    }
    // Paste was refused for every selection in the loop because nothing had been copied yet. Now
    // the clipboard is filled and the target's shape decides: a rectangle is accepted, two
    // separate items still are not.
    Model().OnFrameCopy(&rect, StageOf(t.doc).PaperBounds());
    EXPECT_TRUE(Model().OnUpdateFramePaste(&rect));
    EXPECT_FALSE(Model().OnUpdateFramePaste(&two));
}

TEST_F(FrameCommandsTest, FramesPastedIntoASymbolMoveByHalfTheStageAndBack)
{
    CPicLayer* source = Drawn({1}, u"S");
    const SRECT paper = StageOf(t.doc).PaperBounds();
    const int halfWidth = (paper.xmax - paper.xmin) / 2;
    const int left = ObjectX(source->FindFrame(0));
    CFrameSelectionList copy = Select({CFrameSelection(source, 0, 1)});
    ExpectUndoRedo([&] { Model().OnFrameCut(0, &copy, paper); });
    // Cutting empties the keyframe but leaves it in place, which is why the same selection can
    // take the paste back later.
    EXPECT_EQ(source->FindFrame(0)->GetNumObjectsInFrame(), 0);

    CDocumentPage symbol(ModelOf(&t.doc));
    symbol.SetSymbolNumber(1);
    auto* content = new CPicPage;
    symbol.SetContent(content);
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    // Create gives the new layer the keyframe at frame 0 that the paste and the lookup below rely
    // on.
    layer->Create();
    CFrameSelectionList paste = Select({CFrameSelection(layer, 0, 1)});
    TimelineModel inSymbol(&symbol, content);
    inSymbol.OnFramePaste(0, &paste, paper);
    // With a paper 1000 units wide, a drawing whose left edge is at 0 would land at -500 in the
    // symbol.
    EXPECT_EQ(ObjectX(layer->FindFrame(0)), left - halfWidth);
    EXPECT_EQ(track.calls.back(), "SetFrameNum");

    inSymbol.OnFrameCopy(&paste, paper);
    // The copy made inside the symbol goes back to the emptied keyframe, and the half width taken
    // off before is added again, so the edge returns to its first value exactly.
    Model().OnFramePaste(0, &copy, paper);
    EXPECT_EQ(ObjectX(source->FindFrame(0)), left);
    // The paste into the symbol ran outside the undo helper, so transactions may still be open on
    // that page; they are closed before its contents are freed.
    while (symbol.GetTransactionDepth() > 0)
        symbol.EndTransaction();
    HistoryOf(t.doc).FreeTransactions(0);
    symbol.FreeContents();
}

TEST_F(FrameCommandsTest, AFrameStyleMoveFromTheFirstKeyframeLeavesOneBlankKeyframe)
{
    CPicLayer* layer = Drawn({2, 2, 3}, u"L");
    CFrameSelection source(layer, 0, 4);
    CFrameSelection target(layer, 9, 4);
    // Both dumps are taken before the move, as the drawings are looked up again at frames 9 and 11
    // afterwards.
    const std::string first = DumpObject(layer->FindFrame(0)->GetFirstChild());
    const std::string second = DumpObject(layer->FindFrame(2)->GetFirstChild());
    ExpectUndoRedo([&] { Model().F4_DoDropFrames(&source, &target, false); });
    // The layer was [0..1] [2..3] [4..6]. Frames 0 to 3 leave one blank span, [4..6] stretches to
    // frame 8 to meet the target, and the two moved keyframes keep their lengths of two frames
    // each.
    EXPECT_EQ(Spans(layer), "[0..3] [4..8] [9..10] [11..12]");
    EXPECT_TRUE(layer->FindFrame(0)->IsBlankKeyFrame());
    // The moved keyframes land with their content; the span before the
    // target runs on to it.
    EXPECT_EQ(DumpObject(layer->FindFrame(9)->GetFirstChild()), first);
    EXPECT_EQ(DumpObject(layer->FindFrame(11)->GetFirstChild()), second);
    // Frames that cannot be copied are not moved.
    SetClipboardDocumentServices({});
    const std::string unmoved = Dump();
    CFrameSelection back(layer, 9, 4);
    CFrameSelection start(layer, 0, 4);
    Model().F4_DoDropFrames(&back, &start, false);
    Model().F5_DoDropFrames(&back, &start, false, false, false);
    EXPECT_EQ(Dump(), unmoved);
    clipboardtest::Install();
    // A move from inside a span continues that span.
    CFrameSelection inner(layer, 5, 1);
    CFrameSelection later(layer, 14, 1);
    Model().F4_DoDropFrames(&inner, &later, false);
    // Frame 5 belonged to [4..8]; finding keyframe 4 there shows that the move left no blank
    // keyframe in the hole.
    EXPECT_EQ(layer->FindFrame(5)->FrameNum(), 4);
}

TEST_F(FrameCommandsTest, ASpanStyleDropPastTheEndFillsTheGap)
{
    CPicLayer* blankEnd = t.AddLayer({3}, u"Blank");
    CPicLayer* drawn = Drawn({3}, u"Drawn");
    // Both layers are three frames long and the drop lands on frame 6, so frames 3 to 5 must be
    // filled. After a keyframe with a drawing the gap becomes a span of its own; a blank last
    // keyframe is simply extended over it.
    const struct {
        CPicLayer* layer;
        const char* spans;
    } cases[] = {
        {drawn, "[0..2] [3..5] [6..6]"},
        {blankEnd, "[0..5] [6..6]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spans);
        CFrameSelection source(drawn, 0, 1);
        CFrameSelection target(c.layer, 6, 1);
        ExpectUndoRedo([&] { Model().F5_DoDropFrames(&source, &target, true, false, true); });
        EXPECT_EQ(Spans(c.layer), c.spans);
        EXPECT_EQ(c.layer->FindFrame(6)->GetNumObjectsInFrame(), 1);
    }
}

TEST_F(FrameCommandsTest, SynchroniseSymbolsSkipsSingleFrameInstancesAndOneFrameSymbols)
{
    auto makeSymbol = [&](CDocumentPage& symbol, int frames) {
        auto* content = new CPicPage;
        symbol.SetContent(content);
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        layer->Create()->SetDuration(frames);
    };
    CDocumentPage ten(ModelOf(&t.doc));
    CDocumentPage one(ModelOf(&t.doc));
    makeSymbol(ten, 10);
    makeSymbol(one, 1);
    CPicLayer* layer = t.AddLayer({4, 3, 3});
    // Per keyframe: an instance of the ten-frame symbol, one playing a
    // single frame, one of the one-frame symbol.
    std::vector<std::vector<CPicSymbol*>> placed;
    for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext()) {
        std::vector<CPicSymbol*> row;
        for (CDocumentPage* page : {&ten, &ten, &one}) {
            auto* instance = new CPicSymbol(false);
            key->AddChild(instance, CPicObj::kLast);
            instance->Attach(page);
            instance->SetFrameOffset(0);
            row.push_back(instance);
        }
        row[1]->SetSymMode(CPicSymbol::kSingleFrame);
        placed.push_back(row);
    }
    // The first keyframe's instance sets the phase for the later ones. Each following offset is
    // the previous offset plus the previous keyframe's duration, wrapped at the symbol's ten
    // frames.
    placed[0][0]->SetFrameOffset(7);
    CFrameSelectionList all = Select({CFrameSelection(layer, 0, 10)});
    EXPECT_TRUE(Model().OnUpdateFrameSynchronizesymbols(&all));
    Model().OnFrameSynchronizesymbols(&all);
    // 7 + 4 = 11 → 1, then 1 + 3 = 4.
    EXPECT_EQ(placed[1][0]->GetFrameOffset(), 1);
    EXPECT_EQ(placed[2][0]->GetFrameOffset(), 4);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(placed[k][1]->GetFrameOffset(), 0);
        EXPECT_EQ(placed[k][2]->GetFrameOffset(), 0);
    }
    EXPECT_EQ(UndoSteps(), 1);
    t.scene.Undo();
    EXPECT_EQ(placed[1][0]->GetFrameOffset(), 0);
    EXPECT_EQ(placed[2][0]->GetFrameOffset(), 0);
    HistoryOf(t.doc).FreeTransactions(0);
    // The instances on this layer are attached to the two local pages, so the layer is taken out
    // of the document and deleted while those pages still have their contents.
    layer->Orphan();
    delete layer;
    ten.FreeContents();
    one.FreeContents();
}

TEST_F(FrameCommandsTest, SelectAllAndAFailingViewInsideFrameCommands)
{
    CPicLayer* b = t.AddLayer({6}, u"B");
    CPicLayer* a = Drawn({2, 2}, u"A");
    Model().OnFrameSelectAll();
    EXPECT_EQ(track.mSelection.GetCount(), 2);
    EXPECT_EQ(TrackSelection(), "0+6");
    EXPECT_EQ(UndoSteps(), 1);  // a selection step of its own
    // A failure of the view inside the step leaves the page.
    CFrameSelectionList list = Select({CFrameSelection(a, 1, 2)});
    // The named view call is made to fail in the middle of the command, after which the page must
    // be as it was. The list is built anew for each command, so none starts from a selection an
    // earlier one has touched.
    ExpectRolledBack("SetSelection", [&] { Model().OnFrameDelete(0, &list); });
    list = Select({CFrameSelection(a, 1, 2)});
    ExpectRolledBack("F4_InvalidateSelection", [&] { Model().OnFrameRemove(0, &list); });
    list = Select({CFrameSelection(b, 1, 1)});
    ExpectRolledBack("F4_ClearSelection", [&] { Model().OnFrameConvertToBlankKey(1, &list); });
}

} // namespace
