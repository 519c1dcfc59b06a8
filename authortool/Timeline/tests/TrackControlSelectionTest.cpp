// The track control's frame and layer selection, its synchronisation with
// the stage, layer moves, scrubbing and the scroll bars.
#include "TrackControlTestSupport.h"

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Timeline/TimelineModel.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/drawbot/RasterDrawbot.h"

namespace {

using tarvel::CLayerMoveParam;

// Reads the rows from the last child back to the first, which is top to bottom on screen, and
// joins the names with single spaces, so "L0 L2 L1 L3" means L0 is the top row.
std::string TrackRows(CPicPage* content)
{
    std::string out;
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev()) {
        if (!out.empty())
            out += " ";
        out += row->GetCPicLayerPtr()->GetName().ToUtf8();
    }
    return out;
}

// Same walk as TrackRows, but it keeps the selected layers alone and puts nothing between the
// names: L0 and L1 selected gives "L0L1".
std::string TrackSelectedLayers(tarvel::TarvelTrackControl& control, CPicPage* content)
{
    std::string out;
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev())
        if (control.IsLayerSelected(row->GetCPicLayerPtr()))
            out += row->GetCPicLayerPtr()->GetName().ToUtf8();
    return out;
}

TEST_F(TrackControlTest, FrameSelectionsCoverClosedFoldersAndCutRanges)
{
    std::vector<CPicLayer*> l = Layers(4, {10});
    // L1 becomes a closed folder holding L2 and L3, so selecting frames on L1 has to count for two
    // layers whose rows are not showing.
    l[1]->SetFolder();
    l[2]->SetParentFolder(l[1]);
    l[3]->SetParentFolder(l[1]);
    l[1]->SetFolderOpen(false);
    Bind();
    // The arguments are the first frame and a count: 2 and 3 cover frames 2, 3 and 4. The closed
    // folder passes that range on to its children, while L0, outside the folder, stays unselected.
    control.SetSelection(CFrameSelection(l[1], 2, 3));
    EXPECT_TRUE(control.IsFrameSelected(l[2], 3));
    EXPECT_TRUE(control.IsFrameSelected(l[3], 4));
    EXPECT_FALSE(control.IsFrameSelected(l[0], 3));

    control.F4_ResetSelectionList();
    control.SetSelection(CFrameSelection(l[0], 0, 10));
    // Selecting a range that lies inside the selected one cuts it out: 0..9 less 3..4 leaves 0..2
    // and 5..9. The cases below sit on both sides of each cut edge.
    control.SetSelection(CFrameSelection(l[0], 3, 2));
    struct Case {
        int frame;
        bool selected;
    };
    for (const Case& c : {Case{2, true}, Case{3, false}, Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(control.IsFrameSelected(l[0], c.frame), c.selected);
    }
    // A span partly inside the selection counts as selected from anywhere.
    CPicFrame* span = l[0]->FindFrame(0);
    // With -1 the question is about the span as a whole, and one selected frame is enough. With a
    // frame number the answer is for that frame, and 3 was cut out.
    EXPECT_TRUE(control.IsFrameSelected(l[0], span, -1));
    EXPECT_FALSE(control.IsFrameSelected(l[0], span, 3));
}

TEST_F(TrackControlTest, ClearingNothingIsStillOneStepOfItsOwnKind)
{
    Layers(1);
    Bind();
    // Nothing selected: a step of type 13 that the history keeps nothing of.
    const int steps = UndoSteps();
    // The transaction count is watched beside the undo steps, since it alone tells a step that was
    // begun and then dropped from one that was never begun. Depth 0 shows that the step was also
    // closed.
    const int begun = t.scene.GetTransactionCount();
    control.F4_ClearSelection();
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(t.scene.GetTransactionCount(), begun + 1);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    // With two frames selected the same call does leave a step in the history, under another edit
    // type, and the selection is gone afterwards.
    control.SetSelection(CFrameSelection(Named("L0"), 0, 2));
    control.F4_ClearSelection();
    ASSERT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->m_descriptor.GetEditType(), 122);
    EXPECT_FALSE(control.HasSelection());
}

TEST_F(TrackControlTest, StageAndTimelineSelectionsFollowEachOtherWithoutModifyingTheDocument)
{
    std::vector<CPicLayer*> l = Layers(2, {5});
    CPicShape* drawing = NewDrawing(2);
    l[0]->FindFrame(0)->AddChild(drawing, CPicObj::kLast);
    Bind();
    // Cleared after the setup, because building the layers and the drawing are edits of their own.
    // What the flag says later then comes from the sync alone.
    DocumentOf(t.doc).SetModifiedFlag(false, false);
    control.SetSelection(CFrameSelection(l[0], 0, 1));
    control.F4_SyncDocumentToTimeline();
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_FALSE(DocumentOf(t.doc).IsModified());

    // The stage selection gives the timeline the span that holds it.
    control.F4_ResetSelectionList();
    control.F4_SyncTimelineToDocument();
    CFrameSelection item;
    ASSERT_TRUE(control.GetSelection(0, &item));
    EXPECT_EQ(item.layer, l[0]);
    EXPECT_EQ(item.firstFrame, 0);
    // One frame was chosen at first, but the way back from the stage knows just the drawing, so it
    // selects the whole span that holds it: frames 0 to 4.
    EXPECT_EQ(item.frameCount, 5);
    EXPECT_TRUE(l[0]->IsCurrent());
}

TEST_F(TrackControlTest, TheStageFollowingTheTimelineLeavesTheTimelinesSelection)
{
    // Frames chosen while the timeline has no focus (as a script chooses
    // them), then the stage brought in line: the chosen frames stay, whatever
    // the stage held. One layer to a case.
    const struct {
        const char* name;
        bool drawing;
        bool stageSelected;
    } cases[] = {
        {"empty frames", false, false},
        {"a drawing not selected", true, false},
        {"a drawing selected on the stage", true, true},
    };
    std::vector<CPicLayer*> l = Layers(3, {5});
    std::vector<CPicShape*> drawings;
    // A null is stored for a case without a drawing, so that drawings[i], l[i] and cases[i] keep
    // the same index.
    for (size_t i = 0; i < std::size(cases); ++i) {
        drawings.push_back(cases[i].drawing ? NewDrawing(2) : nullptr);
        if (drawings.back())
            l[i]->FindFrame(0)->AddChild(drawings.back(), CPicObj::kLast);
    }
    Bind();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        control.F4_ResetSelectionList();
        if (drawings[i])
            drawings[i]->Select(cases[i].stageSelected, false);
        control.SetSelection(CFrameSelection(l[i], 1, 2));
        // This goes through the view's own entry point and not through the control's
        // F4_SyncDocumentToTimeline, which the test above calls directly.
        view.SyncDocToTimeline();
        CFrameSelection item, more;
        ASSERT_TRUE(control.GetSelection(0, &item));
        EXPECT_FALSE(control.GetSelection(1, &more)) << "one span";
        EXPECT_EQ(item.layer, l[i]);
        // Frames 1 and 2 must stay as they are. Had the stage been read back, the selection would
        // have widened to the whole span, 0 with a count of 5.
        EXPECT_EQ(item.firstFrame, 1);
        EXPECT_EQ(item.frameCount, 2);
        if (drawings[i])
            EXPECT_TRUE(drawings[i]->IsSelected()) << "the stage shows the chosen span's keyframe selected";
    }
}

TEST_F(TrackControlTest, LayerNamesSelectByToggleAndBySpan)
{
    std::vector<CPicLayer*> l = Layers(5);
    l[2]->SetFolder();
    l[3]->SetParentFolder(l[2]);
    l[2]->SetFolderOpen(false);
    Bind();
    l[0]->SetCurrent();
    // In these calls the third argument is Shift and the fourth is Command. With neither, the
    // clicked layer replaces whatever was selected.
    control.F4_DoLayerSelection(l[0], l[0], false, false, true);
    EXPECT_EQ(TrackSelectedLayers(control, t.content), "L0");
    // Command adds a layer and keeps the active one; again takes it away.
    control.F4_DoLayerSelection(l[1], l[0], false, true, false);
    EXPECT_EQ(TrackSelectedLayers(control, t.content), "L0L1");
    control.F4_DoLayerSelection(l[1], l[0], false, true, false);
    EXPECT_EQ(TrackSelectedLayers(control, t.content), "L0");
    // Shift spans from the anchor (the last toggled layer), through the closed folder's contents.
    control.F4_DoLayerSelection(l[4], l[0], true, false, false);
    // L1 is the anchor although its last toggle took it out of the selection. The span from L1 to
    // L4 replaces L0, and L3 is included although its folder is closed.
    EXPECT_EQ(TrackSelectedLayers(control, t.content), "L1L2L3L4");
    EXPECT_TRUE(l[4]->IsCurrent());
}

TEST_F(TrackControlTest, ADropOntoTheSelectionLandsBelowTheNearestUnselectedLayerInOneStep)
{
    std::vector<CPicLayer*> l = Layers(4);
    Bind();
    // A selection made from a layer alone, without frames, stands for the layer's row. L1 and L3
    // are deliberately not neighbours.
    control.SetSelection(CFrameSelection(l[1]));
    control.SetSelection(CFrameSelection(l[3]));
    TimelineModel model(&t.scene, t.content);
    CLayerMoveParam param;
    param.move = true;
    // The drop target L3 is itself being moved, so it can't serve as the landing place. The
    // nearest layer above it that stays put is L2, and L1 and L3 land below that in their old
    // order.
    param.target = l[3];
    const int steps = UndoSteps();
    control.HandleLayerMoveParam(model, param, false);
    EXPECT_EQ(TrackRows(t.content), "L0 L2 L1 L3");
    EXPECT_EQ(UndoSteps(), steps + 1);
    // The selection follows the moved layers to their new rows, and one undo is enough to put both
    // back.
    EXPECT_EQ(TrackSelectedLayers(control, t.content), "L1L3");
    t.scene.Undo();
    EXPECT_EQ(TrackRows(t.content), "L0 L1 L2 L3");
}

TEST_F(TrackControlTest, AFolderNeverMovesIntoItsOwnFolders)
{
    std::vector<CPicLayer*> l = Layers(3);
    l[0]->SetFolder();
    l[1]->SetFolder();
    l[1]->SetParentFolder(l[0]);
    l[2]->SetParentFolder(l[1]);
    Bind();
    // L0 holds L1, which holds L2. Moving L0 into L1 would make each the parent of the other, so
    // the move returns null and must leave both the row order and the parents untouched.
    CLayerMoveParam param;
    param.move = true;
    param.intoFolder = true;
    param.target = l[1];
    param.parent = l[1];
    EXPECT_EQ(control.F4_MoveLayer(l[0], l[1], &param, false), nullptr);
    EXPECT_EQ(TrackRows(t.content), "L0 L1 L2");
    EXPECT_EQ(l[1]->GetParentLayer(), l[0]);
    EXPECT_EQ(l[0]->GetParentLayer(), nullptr);
}

TEST_F(TrackControlTest, ScrubbedRangesOnlyGrow)
{
    std::vector<CPicLayer*> l = Layers(6);
    Bind();
    CPicLayer* first = nullptr;
    CPicLayer* last = nullptr;
    // The pointer goes to row 1, jumps to row 4 and then comes back over 2 and 3. The range has to
    // stay at 1 to 4 on the way back. first and last start null and are carried from call to call.
    for (int i : {1, 4, 2, 3}) {
        SCOPED_TRACE(i);
        control.F4_UpdateScrubLayers(l[static_cast<size_t>(i)], false, &first, &last, true, true, false, false);
    }
    EXPECT_EQ(first, l[1]);
    EXPECT_EQ(last, l[4]);
    std::string hidden;
    for (CPicLayer* layer : l)
        hidden += layer->IsHidden() ? "h" : "-";
    // Rows 2 and 3 were jumped over at first and still end up hidden, while L0 and L5, outside the
    // range, keep their state.
    EXPECT_EQ(hidden, "-hhhh-");
    control.F4_UpdateScrubLayers(l[0], false, &first, &last, true, true, false, false);
    EXPECT_TRUE(l[0]->IsHidden());
}

TEST_F(TrackControlTest, TheScrollBarsSpanTheRowsAndFiveHundredFramesPastTheEnd)
{
    Layers(3, {40});
    nubraui::controls::UI_ScrollBar horizontal, vertical;
    // The bars are attached before the binding, so the values checked below are the ones that
    // binding the view gives them.
    control.SetScrollBars(&horizontal, &vertical);
    Bind();
    // For 40 frames this comes to the visible columns plus 540. The three rows below give the
    // vertical bar a maximum of 4, one more than their number.
    EXPECT_EQ(horizontal.GetMaximum(), control.mVisibleFrameCount + 40 - 1 + 500 + 1);
    EXPECT_EQ(horizontal.GetPageSize(), control.mVisibleFrameCount);
    EXPECT_EQ(vertical.GetMaximum(), 4);
    // A drag of the bar scrolls the grid.
    horizontal.UI_UserChangedValue(12.5, 1);
    EXPECT_EQ(control.mStartFrame, 13);
    horizontal.UI_UserChangedValue(2, 0);
    EXPECT_EQ(control.mStartFrame, 13);
    control.DocumentViewActivationChanged(nullptr);
    EXPECT_FALSE(horizontal.IsEnabled());
}

} // namespace

namespace {

TEST_F(TrackControlTest, PressesOnLayerColumnsAndFolderTriangles)
{
    std::vector<CPicLayer*> l = Layers(3);
    l[0]->SetFolder();
    l[1]->SetParentFolder(l[0]);
    Bind();
    tarvel::TCHitTestInfo info;
    info.hitKind = 2;
    info.layer = l[2];
    // A plain press on the eye column is a scrub: the panel's capture.
    info.hitPart = 16;
    // False means the press was not dealt with here, and so the layer must still be visible. True,
    // as for the two presses below, means the control has done the work itself.
    EXPECT_FALSE(control.F4_DoLayerHit(info, false, false, false));
    EXPECT_FALSE(l[2]->IsHidden());
    // Command hides every layer.
    EXPECT_TRUE(control.F4_DoLayerHit(info, false, false, true));
    for (CPicLayer* layer : l)
        EXPECT_TRUE(layer->IsHidden());
    // The folder triangle closes the folder and selects it.
    info.layer = l[0];
    info.hitPart = 13;
    EXPECT_TRUE(control.F4_DoLayerHit(info, false, false, false));
    EXPECT_FALSE(l[0]->IsFolderOpen());
    EXPECT_TRUE(control.IsLayerSelected(l[0]));
    // Setting the same page again recounts the rows. With the folder closed L1 no longer has one,
    // which leaves L0 and L2.
    control.SetPage(&t.scene);
    EXPECT_EQ(control.mVisibleLayerCount, 2);
    // The bitmap starts out white, so a pixel of another colour inside the folder's row proves
    // that the selection update painted there.
    nubraui::drawbot::RasterDrawbot bot(600, 300, 0xFFFFFFFFu);
    control.F4_UpdateSelection(&bot);
    EXPECT_NE(bot.Pixel(180, 30), 0xFFFFFFFFu) << "the folder's cells are drawn again";
}

} // namespace
