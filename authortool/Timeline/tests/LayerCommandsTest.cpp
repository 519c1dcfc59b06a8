// The timeline's layer and folder commands.
#include <cstring>

#include "AppFramework/SketchDocHistory.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicPage.h"
#include "TimelineTestSupport.h"
#include "Utility/MasterHandlers.h"

namespace {

// Runs the timeline model's layer and folder commands on small stacks of layers and checks row
// order, layer kinds, the hide, lock and outline flags, and undo. Stacks are built from the bottom
// up because each added layer goes on top, and folders are nested afterwards. Many commands take
// either a selection list or null, and with null they generally work on track.mClickedLayer, so
// tests set that field before the call. In the row texts "G>F" means that G lies inside F.
class LayerCommandsTest : public TimelineCommandTest
{
protected:
    // Rows from the top: Top, F, G>F, A>G, Bottom; F and G folders, A current.
    void NestedFolders(bool fOpen, bool gOpen)
    {
        t.AddLayer({5}, u"Bottom");
        CPicLayer* a = t.AddLayer({5}, u"A");
        CPicLayer* g = t.AddLayer({}, u"G");
        CPicLayer* f = t.AddLayer({}, u"F");
        t.AddLayer({5}, u"Top");
        // Both layers become folders before anything is given them as a parent.
        f->SetFolder();
        g->SetFolder();
        g->SetParentFolder(f);
        a->SetParentFolder(g);
        f->SetFolderOpen(fOpen);
        g->SetFolderOpen(gOpen);
        a->SetCurrent();
    }
    // The last edit's arguments: a flag and a form.
    std::pair<bool, std::string> LastArguments()
    {
        // The values come back by position, so this suits only commands whose undo step records a
        // flag followed by a string.
        signed char flag = 0;
        CString form;
        HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetArguments(2, &flag, &form);
        return {flag != 0, form.ToUtf8()};
    }
};

TEST_F(LayerCommandsTest, ANewLayerLandsAboveTheCurrentLayerOrItsOutermostClosedFolder)
{
    // A is current in every case and lies in G, which lies in F. With F closed the new layer goes
    // above F at the top level, whatever G's state. With F open and G closed it goes above G,
    // inside F. With both open it goes directly above A, inside G.
    const struct {
        bool fOpen, gOpen, topIsCurrent;
        const char* rows;
    } cases[] = {
        {false, true, false, "Top, new, F, G>F, A>G, Bottom"},
        {false, false, false, "Top, new, F, G>F, A>G, Bottom"},
        {true, false, false, "Top, F, new>F, G>F, A>G, Bottom"},
        {true, true, false, "Top, F, G>F, new>G, A>G, Bottom"},
        {true, true, true, "Top, F, G>F, new>G, A>G, Bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        HistoryOf(t.doc).FreeTransactions(0);
        // Rows of the previous case are unlinked before being deleted, and the history is emptied
        // first because its steps may still refer to them.
        while (CPicObj* row = t.content->GetFirstChild()) {
            row->Orphan();
            delete row;
        }
        NestedFolders(c.fOpen, c.gOpen);
        CPicLayer* top = c.topIsCurrent ? Named("A") : Named("Top");
        // The last table flag chooses the first visible row, not the current layer: either A
        // itself or the row named Top.
        track.mTopLayer = top;
        track.calls.clear();
        CPicLayer* made = nullptr;
        ExpectUndoRedo([&] { made = Model().MakeNewLayer(false); });
        ASSERT_NE(made, nullptr);
        made->SetName(u"new", false);
        EXPECT_EQ(Rows(), c.rows);
        // When A was the first visible row, the new layer above it would be scrolled out of sight,
        // so it becomes the first visible row itself. Otherwise the scroll position stays.
        EXPECT_EQ(track.mTopLayer, c.topIsCurrent ? made : top);
        EXPECT_TRUE(made->IsCurrent());
        // An open name edit is finished before anything else reaches the track, and scrolling to
        // the new layer comes last, once it exists.
        EXPECT_EQ(track.calls.front(), "FinishEditBox");
        EXPECT_EQ(track.calls.back(), "MakeSureLayerIsVisible");
    }
}

TEST_F(LayerCommandsTest, MaskAndGuideTogglesOverSeveralLayers)
{
    CPicLayer* c = t.AddLayer({3}, u"C");
    CPicLayer* b = t.AddLayer({3}, u"B");
    CPicLayer* a = t.AddLayer({3}, u"A");
    CFrameSelectionList all = Select({CFrameSelection(a), CFrameSelection(b), CFrameSelection(c)});
    auto kinds = [&] {
        std::string out;
        // One letter per layer from the top down, so "gng" means that only the middle layer B is
        // normal.
        for (CPicLayer* l : {a, b, c})
            out += l->IsClipper() ? "m" : l->IsGuide() ? "g" : "n";
        return out;
    };
    a->SetClipper(true, false);
    EXPECT_TRUE(Model().OnUpdateLayerClip(&all));
    // One mask among three enables the command but sets no checkmark; the mark needs every
    // selected layer to be a mask.
    EXPECT_FALSE(Model().OnCheckmarkLayerClip(&all));
    // Mixed: only the others become masks.
    ExpectUndoRedo([&] { Model().OnLayerClip(&all); });
    EXPECT_EQ(kinds(), "mmm");
    EXPECT_TRUE(Model().OnCheckmarkLayerClip(&all));
    // All masks: all become normal.
    ExpectUndoRedo([&] { Model().OnLayerClip(&all); });
    EXPECT_EQ(kinds(), "nnn");
    ExpectUndoRedo([&] { Model().OnLayerGuide(&all); });
    EXPECT_EQ(kinds(), "ggg");
    // The single form acts on the clicked layer.
    track.mClickedLayer = b;
    ExpectUndoRedo([&] { Model().OnLayerGuide(nullptr); });
    // B was a guide, so the toggle turns it back to normal, leaves A and C alone and records the
    // form "normal".
    EXPECT_EQ(kinds(), "gng");
    EXPECT_EQ(LastArguments().second, "normal");
}

TEST_F(LayerCommandsTest, HideAndLockOthers)
{
    CPicLayer* c = t.AddLayer({3}, u"C");
    CPicLayer* b = t.AddLayer({3}, u"B");
    CPicLayer* f = t.AddLayer({}, u"F");
    t.AddLayer({3}, u"A");
    f->SetFolder();
    b->SetParentFolder(f);
    (void)c;
    // Twice with the same selected layer: the second shows every layer.
    track.mClickedLayer = Named("A");
    ExpectUndoRedo([&] { Model().OnLayerOptionsHideOthers(nullptr); });
    // Hiding the others reaches into the folder as well: B is hidden along with its folder F.
    EXPECT_EQ(Flags(), "A: F:h B:h C:h");
    EXPECT_EQ(LastArguments(), std::make_pair(true, std::string("others")));
    ExpectUndoRedo([&] { Model().OnLayerOptionsHideOthers(nullptr); });
    EXPECT_EQ(Flags(), "A: F: B: C:");
    // The second run finds the others hidden already and turns into showing all, recorded with the
    // flag off and the form "all".
    EXPECT_EQ(LastArguments(), std::make_pair(false, std::string("all")));
    // On a folder: the folder and what it holds stay visible, by the clicked
    // layer and by a selection alike.
    track.mClickedLayer = f;
    ExpectUndoRedo([&] { Model().OnLayerOptionsHideOthers(nullptr); });
    EXPECT_EQ(Flags(), "A:h F: B: C:h");
    HistoryOf(t.doc).FreeTransactions(0);
    CFrameSelectionList folder = Select({CFrameSelection(f)});
    // The hide flags of the step before are reset, so the lock result below shows only lock
    // letters.
    Model().OnLayerOptionsShowAll();
    EXPECT_TRUE(Model().OnUpdateLayerOptionsLockOthers(&folder));
    ExpectUndoRedo([&] { Model().OnLayerOptionsLockOthers(&folder); });
    EXPECT_EQ(Flags(), "A:l F: B: C:l");
    // The all form toggles the clicked layer's own flag.
    ExpectUndoRedo([&] { Model().OutlineLayerCommand(true, false, false, false); });
    // The clicked layer is still F, whose outline flag was off, so outlines go on for all four
    // layers while the locks on A and C stay.
    EXPECT_EQ(Flags(), "A:lo F:o B:o C:lo");
}

TEST_F(LayerCommandsTest, DeletingOrCuttingAFolderWithContentsAsksFirst)
{
    CPicLayer* b = t.AddLayer({3}, u"B");
    CPicLayer* f = t.AddLayer({}, u"F");
    t.AddLayer({3}, u"A");
    f->SetFolder();
    b->SetParentFolder(f);
    f->SetCurrent();
    CFrameSelectionList list = Select({CFrameSelection(f)});
    const std::string before = Dump();
    alerts.answer = alertstyle::kAnswerNo;
    Model().OnLayerDelete(&list);
    Model().OnCutLayer(&list);
    // Answering No must leave both the page and the undo history untouched, for deleting and for
    // cutting.
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(UndoSteps(), 0);
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[0].find(u"delete this layer folder?"), std::u16string::npos);
    EXPECT_NE(alerts.texts[1].find(u"cut this layer folder?"), std::u16string::npos);
    // The cut is counted in the usage record even though it was declined; the delete adds no
    // entry.
    EXPECT_EQ(usage.Names(), std::vector<std::string>{"TimelineCopyPaste_CutLayer"});

    alerts.answer = alertstyle::kAnswerYes;
    track.mSelection = list;
    CPicLayer* current = t.content->GetCurrentLayer();
    ExpectRolledBack("F4_ClearSelection", [&] { Model().OnLayerDelete(&list); });
    EXPECT_EQ(t.content->GetCurrentLayer(), current) << "the page keeps its current layer";
    // The current layer and the list are set up again so that the successful delete starts from a
    // known state. It removes F together with B inside it, leaving only A.
    f->SetCurrent();
    list = Select({CFrameSelection(f)});
    ExpectUndoRedo([&] { Model().OnLayerDelete(&list); });
    EXPECT_EQ(Rows(), "A");
    EXPECT_FALSE(track.mSelection.HasSelection());
}

TEST_F(LayerCommandsTest, FolderCommandsAndTheirEnablers)
{
    NestedFolders(true, true);
    CPicLayer* a = Named("A");
    // Collapse with no selected layer closes every folder.
    track.mView = nullptr;
    // Without a view there is no selected layer. The enabler then says no, yet the command itself,
    // when called, closes all folders.
    EXPECT_FALSE(Model().OnUpdateLayerCollapse(nullptr));
    EXPECT_TRUE(Model().OnUpdateLayerCollapseAll());
    ExpectUndoRedo([&] { Model().OnLayerCollapse(nullptr); });
    EXPECT_FALSE(Named("F")->IsFolderOpen());
    EXPECT_FALSE(Named("G")->IsFolderOpen());
    EXPECT_FALSE(Model().OnUpdateLayerCollapseAll());
    track.mView = &view;
    // Closing a row inside a folder closes that folder.
    Model().OnLayerExpandAll();
    track.mClickedLayer = a;
    EXPECT_TRUE(Model().OnUpdateLayerCollapse(nullptr));
    Model().OnLayerCollapse(nullptr);
    // A's direct parent is G, so only G closes and the outer folder F stays open.
    EXPECT_FALSE(Named("G")->IsFolderOpen());
    EXPECT_TRUE(Named("F")->IsFolderOpen());

    // Insert Folder: not under a guide or a mask; always on the top row.
    const struct {
        const char* current;
        const char* parentKind;
        bool enabled;
    } cases[] = {
        {"A", "folder", true}, {"Top", "none", true}, {"Bottom", "guide", false}, {"Bottom", "mask", false},
        {"Bottom", "none", true},
    };
    CPicLayer* bottom = Named("Bottom");
    CPicLayer* guide = t.AddLayer({5}, u"Guide");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.parentKind);
        // The cases share one pair of layers, so the previous case's link and kind are undone
        // first. "folder" and "none" need no further setup, as A already lies in G.
        bottom->Detach();
        guide->SetNormal();
        if (std::strcmp(c.parentKind, "guide") == 0) {
            guide->SetGuide(true);
            bottom->AttachGuide(guide);
        } else if (std::strcmp(c.parentKind, "mask") == 0) {
            guide->SetClipper(true, false);
            bottom->AttachMask(guide);
        }
        Named(c.current)->SetCurrent();
        EXPECT_EQ(Model().OnUpdateInsertLayerFolder(), c.enabled);
    }
}

TEST_F(LayerCommandsTest, PastingGroupedLayersUnderAGuideOrMaskIsDisabled)
{
    CPicLayer* b = t.AddLayer({3}, u"B");
    CPicLayer* g = t.AddLayer({3}, u"G");
    g->SetGuide(true);
    b->AttachGuide(g);
    // This is a reference to clipboard data shared through CPicPage, so it is cleared at the start
    // and again at the end to keep it from carrying over.
    XKSCopyPasteLayerData& clip = CPicPage::LayerClipboardData();
    clip.Clear();
    // One zero byte is enough to count as a filled clipboard here; the enabler goes by its
    // presence, not by its content.
    clip.m_data = new char[1]{};
    clip.m_length = 1;
    track.mSelection = Select({CFrameSelection(b)});
    EXPECT_TRUE(Model().OnUpdatePasteLayer());
    clip.m_hasMask = true;
    // B hangs under the guide G, so layers that include a mask cannot go there. The same clipboard
    // is accepted with G selected, since G itself has no parent.
    EXPECT_FALSE(Model().OnUpdatePasteLayer());
    track.mSelection = Select({CFrameSelection(g)});
    EXPECT_TRUE(Model().OnUpdatePasteLayer());
    clip.Clear();
    EXPECT_FALSE(Model().OnUpdatePasteLayer());
}

TEST_F(LayerCommandsTest, AFailureInsideACommandLeavesThePage)
{
    NestedFolders(true, true);
    CPicLayer* current = t.content->GetCurrentLayer();
    ASSERT_TRUE(current);
    // Scrolling to the new layer is the command's last call on the track, so by then the layer is
    // already in the page and has to be taken out again; the caller gets null.
    ExpectRolledBack("MakeSureLayerIsVisible", [&] { EXPECT_EQ(Model().MakeNewLayer(true), nullptr); });
    EXPECT_EQ(Rows(), "Top, F, G>F, A>G, Bottom");
    // The page keeps its current layer.
    EXPECT_EQ(t.content->GetCurrentLayer(), current);
    // The first visible row is moved only when it is the current layer, so A has to be both for
    // the failing call to be reached.
    track.mTopLayer = Named("A");
    Named("A")->SetCurrent();
    ExpectRolledBack("SetFirstVisibleLayer", [&] { Model().MakeNewLayer(false); });
    EXPECT_EQ(t.content->GetCurrentLayer(), Named("A"));
}

} // namespace
