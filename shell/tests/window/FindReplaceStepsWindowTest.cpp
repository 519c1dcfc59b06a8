// Find and Replace in the whole main window offscreen, as the History
// records it: Find Next onto a frame label selects the labelled frames in
// the Timeline as one "Select Frames" step, which Undo takes back.
#include "shell/tests/window/AppWindowHarness.h"

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/panel/FindReplacePanel.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Timeline/TrackControl.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace findreplacesteps {

using kestoauth::FindReplaceManager;
using kestoauth::FindReplacePanel;
using kestotest::AppWindowHarness;

constexpr int kSelectFrames = 116;

std::vector<int> DoneSteps(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t base = 0;
    doc->GetUndoDescriptors(undo, redo, base);
    std::vector<int> types;
    for (const TransactionDescriptor& step : undo)
        types.push_back(step.GetEditType());
    return types;
}

TEST(FindReplaceStepsWindow, FindNextOntoAFrameLabelIsOneSelectFramesStepThatUndoTakesBack)
{
    AppWindowHarness h("kesto_shell_history_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    // Layer 1: a keyframe at 1, then one labelled "Intro" from 3 to 5.
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    tarvel::TarvelTimelinePanel* timeline = h.Timeline();
    ASSERT_TRUE(timeline);
    h.ClickFrame(4);
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Frame"}));
    h.ClickFrame(2);
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Keyframe"}));
    CPicFrame* labelled = layer->FindFrame(2);
    ASSERT_TRUE(labelled && labelled->FrameNum() == 2 && labelled->GetDuration() == 3);
    labelled->SetLabel(CString(u"Intro"), CPicFrame::kLabelName);
    h.ClickFrame(0);
    tarvel::TarvelTrackControl* track = timeline->GetTrackControl();
    ASSERT_TRUE(track);
    ASSERT_FALSE(track->IsFrameSelected(layer, 3));
    // A history that ends in a step of the drawing, not in a frame
    // selection (which a later one would join).
    doc->FreeTransactions(0);

    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    panels.ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kHide);
    h.Settle();
    if (!panels.IsPanelShown(FindReplacePanel::kPanelID))
        ASSERT_TRUE(h.Choose({"Edit", "Find and Replace..."}));
    FindReplacePanel* find = FindReplacePanel::FindFirst();
    ASSERT_TRUE(find);
    find->ChooseSearchContext(FindReplaceManager::kContextDocument);
    find->ChooseSearchType(FindReplaceManager::kSearchText);
    find->TypeFindText(u"Intro");
    const std::vector<int> before = DoneSteps(doc);
    find->ClickFindNext();
    h.Settle();
    find->GetButtonBar()->UI_FireTimer(find->GetButtonTimerID());
    h.Settle();

    track = tarvel::FindTimelineTrackControl();
    ASSERT_TRUE(track);
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(track->IsFrameSelected(layer, frame), frame >= 2 && frame <= 4) << "frame " << frame;
    const std::vector<int> after = DoneSteps(doc);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(std::count(after.begin() + static_cast<long>(before.size()), after.end(), kSelectFrames), 1)
        << "one Select Frames step";
    EXPECT_EQ(after.back(), kSelectFrames);
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Select Frames");

    // Undo takes the selection back, and that step only.
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(DoneSteps(doc), std::vector<int>(after.begin(), after.end() - 1));
    for (int frame = 2; frame <= 4; ++frame)
        EXPECT_FALSE(track->IsFrameSelected(layer, frame)) << "frame " << frame;
    h.Close();
}

} // namespace findreplacesteps
