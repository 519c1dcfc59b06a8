// The frame and layer clipboards of a page, and layer duplication, over the
// folder-format clipboard documents of the document binding.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObjVector.h"
#include "ClipboardDocuments.h"
#include "RecordBytes.h"
#include "TimelineEditFixture.h"
#include "TimelineFixture.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace pageclipboardtest {

using clipboardtest::g_log;

// Drives copy, cut, paste and duplicate on timeline pages and checks the outcome as text: rows
// from the top, frame spans with object counts, or whole dumps. The fixture installs clipboard
// document services around each test, and one small document is built row by row, each new layer
// landing on top. Copies reach pastes either through a buffer the caller holds or through
// clipboards read by static CPicPage calls, so a copy made in one document can be pasted into
// another. Edits that must be undoable run through a helper that compares dumps before, after,
// undone and redone.
class PageClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { clipboardtest::Install(); }
    void TearDown() override
    {
        clipboardtest::Remove();
    }

    static CFrameSelectionList Select(std::vector<CFrameSelection> items)
    {
        CFrameSelectionList list;
        for (const CFrameSelection& item : items)
            list.AddItem(item);
        return list;
    }
    // The rows from the top: name, then ">" and the parent's name.
    static std::string Rows(CPicPage* page)
    {
        // The last child of a page is its top row, so the walk goes backwards. Each child is taken
        // to be a layer; there is no null check on the cast.
        std::string out;
        for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (!out.empty())
                out += ", ";
            out += layer->GetName().ToUtf8();
            if (layer->GetParentLayer())
                out += ">" + layer->GetParentLayer()->GetName().ToUtf8();
        }
        return out;
    }
    // Looks only in the fixture's own page, from the top, so the topmost row wins when names
    // repeat. Gives null when no row matches, which callers here don't check.
    CPicLayer* Named(const char* name)
    {
        for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev())
            if (row->GetCPicLayerPtr()->GetName().ToUtf8() == name)
                return row->GetCPicLayerPtr();
        return nullptr;
    }
    // A layer on top whose keyframes each hold one drawing.
    CPicLayer* Drawn(const std::vector<int>& durations, const char16_t* name)
    {
        CPicLayer* layer = t.AddLayer(durations, name);
        // Each keyframe's drawing sits 400 further right than the last, so they differ in place:
        // durations {2, 3} give drawings at x 0 and 400.
        int x = 0;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext(), x += 400)
            child->AddChild(NewDrawing(1, x, 0), CPicObj::kLast);
        return layer;
    }
    // Duplicates the layer as the timeline does: copy into a buffer, paste
    // back above it, one transaction.
    TVectorOfPicObj Duplicate(CPicLayer* layer)
    {
        CFrameSelectionList list = Select({CFrameSelection(layer)});
        const char* document = nullptr;
        unsigned long length = 0;
        std::vector<int> parents;
        TVectorOfPicObj pasted;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // helper returns the pasted rows.
        EXPECT_TRUE(t.content->CopyLayers(&list, false, document, length, parents));
        t.Begin(CDocumentPage::kTransEdit, 147);
        EXPECT_TRUE(t.content->PasteLayers(pasted, layer, false, document, &length, &parents));
        t.End();
        // The buffer that CopyLayers hands back belongs to the caller and is released with
        // delete[]. It has to live until PasteLayers has read it.
        delete[] document;
        return pasted;
    }
    // The edit must leave exactly one undo step on the scene, since one Undo has to bring back the
    // first dump. The document is left redone, so checks after the call see the edited state. A
    // failed ASSERT inside the edit leaves only the lambda, not the test.
    void ExpectUndoRedo(const std::function<void()>& edit)
    {
        const std::string before = DumpDocument(&t.doc, t.content);
        edit();
        const std::string after = DumpDocument(&t.doc, t.content);
        // An edit that did nothing would pass the undo and redo comparisons below, so a change is
        // demanded first.
        EXPECT_NE(before, after);
        t.scene.Undo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), before);
        t.scene.Redo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), after);
    }

    // Members are built in this order and destroyed in reverse, so the class scope is there before
    // the document and outlives it.
    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
};

TEST_F(PageClipboardTest, UniqueLayerNamesCountPastEveryCopy)
{
    struct Case
    {
        std::vector<const char16_t*> layers;
        const char16_t* name;
        const char* expected;
    };
    // A trailing " copy" or " copy N" is taken off the name, and the result is one past the
    // highest copy number found, with a bare " copy" counting as 1. Letter case and row order
    // don't matter, and gaps are not filled: copies 2 and 7 of "Sky" give 8, not 3. A number with
    // no " copy" before it belongs to the name, so "Ball 12" becomes "Ball 12 copy".
    const Case cases[] = {
        {{u"Layer 1"}, u"Layer 1", "Layer 1 copy"},
        {{u"Layer 1", u"Layer 1 copy"}, u"Layer 1", "Layer 1 copy 2"},
        {{u"Layer 1", u"Layer 1 copy"}, u"Layer 1 copy", "Layer 1 copy 2"},
        {{u"Sky", u"Sky copy 2", u"SKY COPY 7"}, u"Sky", "Sky copy 8"},
        {{u"SKY COPY 7", u"Sky copy 2", u"Sky"}, u"Sky", "Sky copy 8"},
        {{u"Ball 12"}, u"Ball 12", "Ball 12 copy"},
        {{u"Ball 12", u"Ball 12 copy 3"}, u"Ball 12 copy 3", "Ball 12 copy 4"},
    };
    for (const Case& c : cases) {
        // A new document for each case, or the layers of earlier cases would count as taken names.
        TimelineDocument doc;
        for (const char16_t* name : c.layers)
            doc.AddLayer({1}, name);
        CString out;
        doc.content->GenerateUniqueLayerName(c.name, out);
        EXPECT_EQ(out.ToUtf8(), c.expected) << CString(c.name).ToUtf8();
    }
}

TEST_F(PageClipboardTest, DuplicatesTakeUniqueNamesAndLandAboveTheirSource)
{
    CPicLayer* layer = Drawn({2, 3}, u"Layer 1");
    t.AddLayer({5}, u"Top");

    ExpectUndoRedo([&] {
        TVectorOfPicObj pasted = Duplicate(layer);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_NE(pasted[0], layer);
    });
    EXPECT_EQ(Rows(t.content), "Top, Layer 1 copy, Layer 1");
    // Spans read as first and last frame, both included, then the number of objects: durations 2
    // and 3 give 0..1 and 2..4 with one drawing each.
    EXPECT_EQ(SpansWithObjects(Named("Layer 1 copy")), "[0..1]1 [2..4]1");
    EXPECT_EQ(SpansWithObjects(layer), "[0..1]1 [2..4]1");

    // The second copy goes directly above the source, and so below the first copy. Duplicating a
    // copy next continues the same count with "copy 3" instead of adding a second " copy".
    Duplicate(layer);
    EXPECT_EQ(Rows(t.content), "Top, Layer 1 copy, Layer 1 copy 2, Layer 1");
    Duplicate(Named("Layer 1 copy"));
    EXPECT_EQ(Rows(t.content), "Top, Layer 1 copy 3, Layer 1 copy, Layer 1 copy 2, Layer 1");
    // The layer clipboard is not used by duplication.
    EXPECT_FALSE(CPicPage::LayersExistOnLayerClipboard());
}

TEST_F(PageClipboardTest, AFolderIsCopiedWithItsRowsAndKeepsThem)
{
    CPicLayer* d = t.AddLayer({4}, u"D");
    CPicLayer* c = t.AddLayer({4}, u"C");
    CPicLayer* f = t.AddLayer({}, u"F");
    f->SetFolder();
    c->SetParentFolder(f);
    d->SetParentFolder(f);
    CPicLayer* target = t.AddLayer({4}, u"Top");

    // Only the folder is selected; its two rows must come along by themselves.
    CFrameSelectionList list = Select({CFrameSelection(f)});
    const char* unused = nullptr;
    unsigned long length = 0;
    std::vector<int> parents;
    ASSERT_TRUE(t.content->CopyLayers(&list, true, unused, length, parents));
    const XKSCopyPasteLayerData& clip = CPicPage::LayerClipboardData();
    EXPECT_TRUE(clip.m_hasFolder);
    EXPECT_FALSE(clip.m_hasGuide);
    // One entry per copied row from the top, giving the position of its parent within the copy: -1
    // for the folder, which has none, and 0 for C and D, whose parent is the folder at position 0.
    EXPECT_EQ(clip.m_parentIndexes, (std::vector<int32_t>{-1, 0, 0}));
    EXPECT_TRUE(parents.empty());

    TVectorOfPicObj pasted;
    ExpectUndoRedo([&] {
        t.Begin();
        // With the clipboard flag true no document, length or parents are passed; the paste takes
        // all of them from what CopyLayers stored.
        ASSERT_TRUE(t.content->PasteLayers(pasted, target, true, nullptr, nullptr, nullptr));
        t.End();
    });
    EXPECT_EQ(pasted.size(), 3u);
    // Pasted from the clipboard the names stay as copied.
    EXPECT_EQ(Rows(t.content), "F, C>F, D>F, Top, F, C>F, D>F");
}

TEST_F(PageClipboardTest, LayersPastedOntoAFolderFromTheClipboardGoInsideIt)
{
    t.AddLayer({3}, u"Inside");
    CPicLayer* folder = t.AddLayer({}, u"Folder");
    folder->SetFolder();
    Named("Inside")->SetParentFolder(folder);
    CPicLayer* a = t.AddLayer({3}, u"A");

    CFrameSelectionList list = Select({CFrameSelection(a)});
    const char* unused = nullptr;
    unsigned long length = 0;
    std::vector<int> parents;
    ASSERT_TRUE(t.content->CopyLayers(&list, true, unused, length, parents));
    TVectorOfPicObj pasted;
    t.Begin();
    // Pasting from the clipboard with a folder as target puts A inside it as its first row.
    // Duplicate passes false for the same flag, and there the copy goes beside the folder.
    ASSERT_TRUE(t.content->PasteLayers(pasted, folder, true, nullptr, nullptr, nullptr));
    t.End();
    EXPECT_EQ(Rows(t.content), "A, Folder, A>Folder, Inside>Folder");

    // A duplicate of the folder stays beside it, with copies of its rows.
    Duplicate(folder);
    // Every row of the duplicate gets a new name, not just the folder, and the copied rows hang
    // under the copied folder while the originals keep their parent.
    EXPECT_EQ(Rows(t.content),
        "A, Folder copy, A copy>Folder copy, Inside copy>Folder copy, Folder, A>Folder, Inside>Folder");
}

TEST_F(PageClipboardTest, GroupedLayersAreNotPastedIntoAGuideOrMaskGroup)
{
    CPicLayer* low = t.AddLayer({}, u"Low");
    low->SetFolder();
    CPicLayer* guided = t.AddLayer({3}, u"Guided");
    CPicLayer* guide = t.AddLayer({3}, u"Guide");
    // Guided now lies in Guide's group, which makes it the target that restricts what may be
    // pasted.
    guided->AttachGuide(guide);
    CPicLayer* plain = t.AddLayer({3}, u"Plain");
    CPicLayer* folder = t.AddLayer({}, u"Folder");
    folder->SetFolder();

    CFrameSelectionList intoGroup = Select({CFrameSelection(guided)});
    CFrameSelectionList outside = Select({CFrameSelection(plain)});
    // Relies on the layer clipboard being empty when the test starts, so nothing may be copied
    // above this line.
    EXPECT_FALSE(CPicPage::CanPasteLayers(&outside));  // nothing copied

    const char* unused = nullptr;
    unsigned long length = 0;
    std::vector<int> parents;
    CFrameSelectionList copyPlain = Select({CFrameSelection(plain)});
    ASSERT_TRUE(t.content->CopyLayers(&copyPlain, true, unused, length, parents));
    // The same target accepts a plain layer here and refuses a folder below, so the answer depends
    // on the clipboard's content as well as on the selection.
    EXPECT_TRUE(CPicPage::CanPasteLayers(&intoGroup));
    CFrameSelectionList copyFolder = Select({CFrameSelection(folder)});
    ASSERT_TRUE(t.content->CopyLayers(&copyFolder, true, unused, length, parents));
    EXPECT_FALSE(CPicPage::CanPasteLayers(&intoGroup));
    EXPECT_TRUE(CPicPage::CanPasteLayers(&outside));
    // No selection counts as a valid paste target, whereas CanDuplicateLayers refuses null because
    // it has nothing to copy.
    EXPECT_TRUE(CPicPage::CanPasteLayers(nullptr));

    // Duplication inside a group: only plain rows.
    EXPECT_TRUE(t.content->CanDuplicateLayers(&intoGroup));
    CFrameSelectionList groupWithGuide = Select({CFrameSelection(guide, 0, 3)});
    groupWithGuide.AddItem(CFrameSelection(guided, 0, 3));
    CFrameSelection first;
    // Makes sure the guide is the first item, so the next check is about a selection that starts
    // at top level.
    ASSERT_TRUE(groupWithGuide.GetItem(0, &first));
    EXPECT_EQ(first.layer, guide);
    EXPECT_TRUE(t.content->CanDuplicateLayers(&groupWithGuide));  // the guide is at top level
    // Guided sits inside a group and the selection also holds a folder, so duplication is refused
    // although Guided alone was accepted above.
    CFrameSelectionList guidedAndFolder = Select({CFrameSelection(guided), CFrameSelection(low)});
    EXPECT_FALSE(t.content->CanDuplicateLayers(&guidedAndFolder));
    EXPECT_FALSE(t.content->CanDuplicateLayers(nullptr));
}

TEST_F(PageClipboardTest, CopiedLengthsFollowTheRangeAndTheLayersEnd)
{
    CPicLayer* layer = t.AddLayer({10}, u"L");
    struct Case
    {
        int first, count;
        int32_t length;
    };
    // The layer has frames 0..9. Copying 5 frames from 8 reaches past the end to 12, and the
    // stored length is still the full 5, not the 2 frames that exist.
    for (const Case& c : {Case{3, 3, 3}, Case{8, 5, 5}, Case{0, 10, 10}}) {
        CFrameSelectionList list = Select({CFrameSelection(layer, c.first, c.count)});
        t.content->CopyFrames(&list, nullptr);
        // Each copy replaces the previous one, so the clipboard holds one layer on every round.
        ASSERT_EQ(CPicPage::FrameClipboardLayerData().size(), 1u);
        EXPECT_EQ(CPicPage::FrameClipboardLayerData()[0].m_durations, std::vector<int32_t>{c.length}) << c.first;
        EXPECT_TRUE(CPicPage::CanPasteFrames());
    }

    // Keyframes 0..3 and 4..9, copying 2..5: the first keyframe's copy runs
    // from the range's start, the last is cut at the range's end.
    TimelineDocument other;
    CPicLayer* two = other.AddLayer({4, 6}, u"Two");
    CFrameSelectionList list = Select({CFrameSelection(two, 2, 4)});
    other.content->CopyFrames(&list, nullptr);
    // Frames 2..3 come from the first keyframe and 4..5 from the second, hence 2 and 2. The motion
    // offsets stay 0 even though the first copy starts two frames into its keyframe.
    EXPECT_EQ(CPicPage::FrameClipboardLayerData()[0].m_durations, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(CPicPage::FrameClipboardLayerData()[0].m_motionOffsets, (std::vector<int32_t>{0, 0}));
}

TEST_F(PageClipboardTest, APasteIntoAStaticSpanLengthensTheLayerByTheDifference)
{
    CPicLayer* source = Drawn({1, 1}, u"Source");
    CPicLayer* target = Drawn({10}, u"Target");
    CFrameSelectionList copy = Select({CFrameSelection(source, 0, 2)});
    t.content->CopyFrames(&copy, nullptr);

    CFrameSelectionList paste = Select({CFrameSelection(target, 5, 1)});
    // Two frames replace the one selected, so the layer grows from 10 to 11 frames. The old
    // drawing keeps 0..4, the first pasted keyframe takes 5, and the second takes 6..10.
    ExpectUndoRedo([&] { t.content->PasteFrames(&paste, 5, nullptr); });
    // The second pasted keyframe runs to the layer's end.
    EXPECT_EQ(SpansWithObjects(target), "[0..4]1 [5..5]1 [6..10]1");
    // Pasting, undoing and redoing all leave the clipboard filled, so the same frames can be
    // pasted again.
    EXPECT_TRUE(CPicPage::CanPasteFrames());
}

TEST_F(PageClipboardTest, AMultiFrameTargetIsClearedFirst)
{
    CPicLayer* source = Drawn({1}, u"Source");
    CPicLayer* target = Drawn({10}, u"Target");
    CFrameSelectionList copy = Select({CFrameSelection(source, 0, 1)});
    t.content->CopyFrames(&copy, nullptr);

    CFrameSelectionList paste = Select({CFrameSelection(target, 2, 3)});
    // Frames 2..4 are taken out and one is put in: 10 - 3 + 1 = 8 frames. What was 5..9 moves to
    // 3..7.
    ExpectUndoRedo([&] { t.content->PasteFrames(&paste, 2, nullptr); });
    // The frames after the target keep their drawing.
    EXPECT_EQ(SpansWithObjects(target), "[0..1]1 [2..2]1 [3..7]1");
}

TEST_F(PageClipboardTest, NewRowsTakeTheCopiedLayersSettingsAndRowsWithContentKeepTheirOwn)
{
    CPicLayer* second = Drawn({3}, u"Ground");
    second->SetLocked(true, false);
    CPicLayer* firstRow = Drawn({3}, u"Sky");
    CFrameSelectionList copy = Select({CFrameSelection(firstRow, 0, 3)});
    copy.AddItem(CFrameSelection(second, 0, 3));
    CFrameSelection rect;
    ASSERT_TRUE(copy.GetRectSelection(&rect));
    // The copy spans two rows, while the document pasted into has one, which forces a new row.
    ASSERT_EQ(rect.layerCount, 2);
    t.content->CopyFrames(&copy, nullptr);

    TimelineDocument other;
    CPicLayer* only = other.AddLayer({3}, u"Own");
    // The drawing makes this a row with content, the case in which its own name and lock state
    // must survive the paste.
    only->GetFirstChild()->AddChild(NewDrawing(1), CPicObj::kLast);
    CFrameSelectionList paste = Select({CFrameSelection(only, 0, 1)});
    // Sky, the upper copied row, lands on Own. Ground finds no row below it, so one is made with
    // Ground's name, lock and three frames.
    other.content->PasteFrames(&paste, 0, nullptr);
    EXPECT_EQ(Rows(other.content), "Own, Ground");
    // Layer indexes count from 0 at the top, so 1 is the row under Own.
    CPicLayer* fresh = other.content->GetLayerFromIndex(1);
    EXPECT_TRUE(fresh->IsLayerLocked());
    EXPECT_FALSE(only->IsLayerLocked());
    EXPECT_EQ(SpansWithObjects(fresh), "[0..2]1");
    // The row with content keeps its name; the pasted keyframe runs on over
    // the rest of the span it was pasted into.
    EXPECT_EQ(SpansWithObjects(only), "[0..4]1");
}

TEST_F(PageClipboardTest, CutFramesCopiesThenClearsInOneUndoableStep)
{
    CPicLayer* layer = Drawn({4}, u"L");
    CFrameSelectionList list = Select({CFrameSelection(layer, 1, 2)});
    const int undos = t.UndoCount();
    ExpectUndoRedo([&] { t.content->CutFrames(&list, 1, nullptr); });
    EXPECT_EQ(t.UndoCount(), undos + 1);
    // Cutting clears without shortening: the layer keeps its 4 frames, 1..2 become an empty span,
    // and frame 3 gets a keyframe of its own that still holds the drawing.
    EXPECT_EQ(SpansWithObjects(layer), "[0..0]1 [1..2]0 [3..3]1");
    ASSERT_TRUE(CPicPage::CanPasteFrames());
    EXPECT_EQ(CPicPage::FrameClipboardLayerData()[0].m_durations, std::vector<int32_t>{2});
}

TEST_F(PageClipboardTest, FramesOfALayerLandingOnAFolderRowAbortThePasteWhole)
{
    CPicLayer* a = Drawn({2}, u"A");
    CPicLayer* b = Drawn({2}, u"B");
    // Listed from the top row down, so B is matched with Top and A with the folder row beneath it.
    CFrameSelectionList copy = Select({CFrameSelection(b, 0, 2), CFrameSelection(a, 0, 2)});
    t.content->CopyFrames(&copy, nullptr);

    TimelineDocument other;
    CPicLayer* folder = other.AddLayer({}, u"Folder");
    folder->SetFolder();
    CPicLayer* top = other.AddLayer({3}, u"Top");
    top->GetFirstChild()->AddChild(NewDrawing(1), CPicObj::kLast);
    CFrameSelectionList paste = Select({CFrameSelection(top, 0, 1), CFrameSelection(folder, 0, 1)});
    CFrameSelection rect;
    ASSERT_TRUE(paste.GetRectSelection(&rect));
    ASSERT_EQ(rect.layerCount, 2);
    const std::string before = DumpPage(other.content);
    other.content->PasteFrames(&paste, 0, nullptr);
    // B's frames could have gone into Top, but the folder row holds no frames for A, so Top must
    // stay untouched too. PasteFrames reports nothing the test reads, so the dump is the evidence.
    EXPECT_EQ(DumpPage(other.content), before);
    EXPECT_EQ(other.content->GetNumLayers(), 2);
}

TEST_F(PageClipboardTest, AFailedPasteEmptiesTheClipboard)
{
    CPicLayer* a = Drawn({2}, u"A");
    CPicLayer* b = Drawn({2}, u"B");
    CFrameSelectionList copy = Select({CFrameSelection(b, 0, 2)});
    copy.AddItem(CFrameSelection(a, 0, 2));
    t.content->CopyFrames(&copy, nullptr);
    ASSERT_TRUE(CPicPage::CanPasteFrames());

    const std::string before = DumpPage(t.content);
    // Makes the coming paste fail although the copy before it succeeded. The page must stay as it
    // was and the clipboard data must be gone, so the same paste is not offered again.
    g_log.dropLayers = 1;
    // Frame 4 lies past the row's own frames 0..1, so a paste that stopped halfway could show up
    // as a lengthened layer in the dump.
    CFrameSelectionList paste = Select({CFrameSelection(b, 4, 1)});
    t.content->PasteFrames(&paste, 4, nullptr);
    EXPECT_EQ(DumpPage(t.content), before);
    EXPECT_FALSE(CPicPage::CanPasteFrames());
    EXPECT_TRUE(CPicPage::FrameClipboardLayerData().empty());

    // A paste the paste context refuses empties it too.
    t.content->CopyFrames(&copy, nullptr);
    // The clipboard was filled again just before; otherwise it would still be empty from the
    // failure above and the last check would prove nothing.
    g_log.refusePaste = true;
    t.content->PasteFrames(&paste, 4, nullptr);
    EXPECT_EQ(DumpPage(t.content), before);
    EXPECT_FALSE(CPicPage::CanPasteFrames());
}

TEST_F(PageClipboardTest, FramesCopiedInASceneMoveByHalfTheStageInASymbol)
{
    CPicLayer* source = t.AddLayer({1}, u"Source");
    source->GetFirstChild()->AddChild(NewDrawing(1, 1000, 1000), CPicObj::kLast);
    // The stage is 2000 wide and 1200 high, so the expected shift is -1000 and -600. The matrix
    // carries just that shift; the drawing's own position of 1000, 1000 does not enter into it.
    SRECT view{0, 2000, 0, 1200};
    CFrameSelectionList copy = Select({CFrameSelection(source, 0, 1)});
    t.content->CopyFrames(&copy, &view);

    CDocumentPage symbol(&t.doc);
    // The symbol number makes this page a symbol rather than a scene, which is what brings in the
    // shift on paste.
    symbol.SetSymbolNumber(1);
    auto* content = new CPicPage;
    symbol.SetContent(content);
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    layer->Create();
    CFrameSelectionList paste = Select({CFrameSelection(layer, 0, 1)});
    content->PasteFrames(&paste, 0, nullptr);

    CPicObj* moved = layer->GetFirstChild()->GetFirstChild();
    ASSERT_NE(moved, nullptr);
    MATRIX m;
    moved->GetMatrix(&m);
    EXPECT_EQ(m.tx, -1000);
    EXPECT_EQ(m.ty, -600);
    // The symbol is a local and goes away before the fixture's document. Open transactions are
    // ended first, then the document's records are freed, and only then the page contents.
    while (symbol.GetTransactionDepth() > 0)
        symbol.EndTransaction();
    t.doc.FreeTransactions(0);
    symbol.FreeContents();
}

TEST_F(PageClipboardTest, WithoutDocumentServicesNothingIsCopiedOrPasted)
{
    // Replaces the services that SetUp installed with an empty set, so copy and paste must fail by
    // returning false.
    SetClipboardDocumentServices({});
    CPicLayer* layer = Drawn({3}, u"L");
    CFrameSelectionList list = Select({CFrameSelection(layer)});
    const char* document = nullptr;
    unsigned long length = 7;
    std::vector<int> parents;
    EXPECT_FALSE(t.content->CopyLayers(&list, false, document, length, parents));
    EXPECT_EQ(document, nullptr);
    TVectorOfPicObj pasted;
    // Gives the paste a real buffer with a length of one, so it is not turned down for having no
    // input.
    const char bytes[] = "x";
    unsigned long one = 1;
    EXPECT_FALSE(t.content->PasteLayers(pasted, layer, false, bytes, &one, &parents));
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(Rows(t.content), "L");
}

TEST_F(PageClipboardTest, ASceneDuplicateHoldsCopiesOfItsLayersRightAfterItsSource)
{
    CPicLayer* child = Drawn({2, 3}, u"Child");
    CPicLayer* folder = t.AddLayer({}, u"Folder");
    folder->SetFolder();
    child->SetParentFolder(folder);
    Drawn({5}, u"Top");
    const std::string source = DumpPage(t.content);
    const int undos = t.UndoCount();

    CDocumentPage* dup = CDocumentPage::MakeDuplicate(&t.scene, CString(u"Intro copy"), nullptr, -1);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(t.scene.GetNextPage(), dup);
    EXPECT_EQ(dup->GetName().ToUtf8(), "Intro copy");
    EXPECT_FALSE(dup->IsSymbol());
    ASSERT_NE(dup->GetContent(), nullptr);
    EXPECT_EQ(Rows(dup->GetContent()), "Top, Folder, Child>Folder");
    // The two dumps match, names included: layers in a duplicated scene don't take " copy" names
    // as duplicated layers do.
    EXPECT_EQ(DumpPage(dup->GetContent()), source);
    EXPECT_EQ(DumpPage(t.content), source);
    // Index 2 is Child in the duplicate; it must be a separate object, not the source's layer
    // shared between pages.
    EXPECT_NE(dup->GetContent()->GetLayerFromIndex(2), child);
    // Making the page and filling it with layers counts as a single undo step.
    EXPECT_EQ(t.UndoCount(), undos + 1);

    // Without a way to write the copy, no duplicate comes back; the scene
    // made by then stays, empty of copies.
    SetClipboardDocumentServices({});
    CDocumentPage* none = CDocumentPage::MakeDuplicate(&t.scene, CString(u"Other"), nullptr, -1);
    EXPECT_EQ(none, nullptr);
    // The return value is null, so the page can only be reached through the scene. It stands right
    // after its source, in front of the earlier duplicate.
    CDocumentPage* made = t.scene.GetNextPage();
    ASSERT_NE(made, dup);
    EXPECT_EQ(made->GetName().ToUtf8(), "Other");
    EXPECT_EQ(CDocumentPage::MakeDuplicate(nullptr, CString(u"X"), nullptr, -1), nullptr);

    // Freed before the two pages are deleted, because the document's undo records were made while
    // adding them.
    t.doc.FreeTransactions(0);
    for (CDocumentPage* page : {made, dup}) {
        page->Orphan();
        delete page;
    }
}

} // namespace pageclipboardtest
