// Find and Replace in the whole main window offscreen: Find Next onto a
// frame label selects the labelled frames in the Timeline as one "Select
// Frames" step, which Undo takes back; the panel opens whole below a full
// column, and its rows follow the document's new name after Save As.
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
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>
#include <filesystem>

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

// The bottom of a control of the panel in the panel's coordinates (the
// frames of the views that hold it added up).
float BottomInPanel(nubraui::controls::UI_View* node)
{
    float bottom = node->GetFrame().y + node->GetFrame().height;
    for (nubraui::controls::UI_View* up = node->GetParentView(); up; up = up->GetParentView())
        bottom += up->GetFrame().y;
    return bottom;
}

// Edit > Find and Replace in the default workspace, below a full column:
// the panel opens whole (its Find and Replace fields and its buttons in
// view, at least its least height), the others giving it room; the rows
// of Find All name the drawing "Untitled-N" and, once it is saved under a
// name, that name.
TEST(FindReplaceStepsWindow, FindAndReplaceOpensWholeAndItsRowsFollowTheDocumentsNewName)
{
    const std::filesystem::path folder = kestotest::ScratchFolder("find-replace-rows");
    AppWindowHarness h("kesto_shell_history_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer && layer->FindFrame(0));
    layer->FindFrame(0)->SetLabel(CString(u"Intro"), CPicFrame::kLabelName);
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    if (panels.IsPanelShown(FindReplacePanel::kPanelID))
        panels.ShowPanel(FindReplacePanel::kPanelID, pellowhost::PanelManager::kHide);
    h.Settle();
    ASSERT_TRUE(h.Choose({"Edit", "Find and Replace..."}));
    h.Settle();
    h.Settle();
    FindReplacePanel* find = FindReplacePanel::FindFirst();
    ASSERT_TRUE(find && find->IsPanelVisible());
    QWidget* shown = h.window->GetPanels()->GetPresenter().ViewOf(find->GetHostWidget());
    ASSERT_TRUE(shown && shown->isVisible());
    PELLOWSize least;
    ASSERT_EQ(PELLOWPaletteGetMinimumSize(find->GetHostWidget(), &least), kPellowOK);
    EXPECT_GE(shown->height(), static_cast<int>(least.height) - 5) << "opens at its least height";
    const float height = find->UI_GetLocalRectF().height;
    ASSERT_TRUE(find->GetFindField() && find->GetReplaceField() && find->GetButtonBar());
    for (nubraui::controls::UI_View* node :
         {static_cast<nubraui::controls::UI_View*>(find->GetFindField()),
          static_cast<nubraui::controls::UI_View*>(find->GetReplaceField()),
          static_cast<nubraui::controls::UI_View*>(find->GetButtonBar())})
        EXPECT_LE(BottomInPanel(node), height + 1) << node->GetNodeID() << " in view";
    shown->grab().toImage().save(
        QString::fromStdString((std::filesystem::path(KESTO_TEST_OUTPUT_DIR) / "find-replace-opened.png").string()));

    // The rows name the drawing as its tab does, before and after Save As.
    find->ChooseSearchContext(FindReplaceManager::kContextDocument);
    find->ChooseSearchType(FindReplaceManager::kSearchText);
    find->TypeFindText(u"Intro");
    find->ClickFindAll();
    find->GetButtonBar()->UI_FireTimer(find->GetButtonTimerID());
    h.Settle();
    const kestoauth::FindReplaceSearchResult& rows = find->GetSections().results;
    ASSERT_EQ(rows.GetRowCount(), 1);
    EXPECT_EQ(rows.GetRow(0).location.ToUtf8().rfind("Untitled-", 0), 0u) << rows.GetRow(0).location.ToUtf8();
    const std::filesystem::path saved = folder / "Named.ksa";
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {saved.u16string()};
            return result;
        });
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(previous);
    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_EQ(rows.GetRowCount(), 1);
    EXPECT_EQ(rows.GetRow(0).location.ToUtf8().rfind("Named.ksa -> ", 0), 0u) << rows.GetRow(0).location.ToUtf8();
    h.Close();
}

} // namespace findreplacesteps
