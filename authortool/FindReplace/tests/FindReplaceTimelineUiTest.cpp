// Rows of frame labels and layer names in the real main window, offscreen:
// a click on a row selects its layer or its labelled frames in the
// Timeline panel itself, opening the panel when it is closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/panel/FindReplacePanel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"

namespace {

namespace fs = std::filesystem;
using kestoauth::FindReplaceManager;
using kestoauth::FindReplacePanel;

// Runs a single search and clicks its two rows in turn. The second click starts from the state the
// first one leaves, with the Timeline open and Oval selected, so the order of the two halves
// matters.
TEST(FindReplaceTimelineUi, LabelAndLayerRowsSelectInTheTimelinePanel)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] {
        kestoauth::RegisterFindReplacePanel();
        tarvel::InstallTrackControlServices();
        tarvel::RegisterTimelinePanel();
    });
    {
        h.Show();
        // Layers Line, Oval, Rectangle and Layer 1, one frame each.
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
        CSketchView* view = h.app.GetActiveSketchView();
        ASSERT_TRUE(view);
        CPicPage* content = view->GetDocument()->GetFirstPage()->GetContent();
        CPicLayer* line = content->GetLayerFromIndex(0);
        CPicLayer* oval = content->GetLayerFromIndex(1);
        ASSERT_TRUE(line && oval);
        ASSERT_EQ(oval->GetName(), CString(u"Oval"));
        // A label spanning frames 2 to 4 of Line.
        CPicFrame* labelled = line->Create();
        ASSERT_TRUE(labelled);
        // The layer's only frame so far has index 0, so the new one starts at index 1, and a
        // duration of 3 makes it cover indexes 1, 2 and 3.
        labelled->SetDuration(3);
        // The label contains "Oval" on purpose, so that one search text matches both this label
        // and the layer's name.
        labelled->SetLabel(CString(u"OvalSpin"), CPicFrame::kLabelName);
        view->GetDocument()->FreeTransactions(0);

        // The Timeline has to be closed before the search, or finding it shown after the click
        // would prove nothing.
        pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
        if (panels.IsPanelShown(pellowhost::kTimelinePanel))
            panels.ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kHide);
        h.Settle();
        ASSERT_FALSE(panels.IsPanelShown(pellowhost::kTimelinePanel));
        panels.ShowPanel(FindReplacePanel::kPanelID, pellowhost::PanelManager::kShow);
        h.Settle();
        FindReplacePanel* panel = FindReplacePanel::FindFirst();
        ASSERT_TRUE(panel && panel->GetResultTree());
        panel->ChooseSearchType(FindReplaceManager::kSearchText);
        panel->ChooseSearchContext(FindReplaceManager::kContextDocument);
        panel->GetFindField()->UI_UserEditedText(u"Oval");
        panel->ClickFindAll();
        // The click on Find All is carried out through the button bar's timer. Firing it by hand
        // runs the search now, before the results are read.
        panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
        h.Settle();
        const kestoauth::FindReplaceSearchResult& results = panel->GetSections().results;
        // One row is the layer Oval and the other the label OvalSpin; the names Line, Rectangle
        // and Layer 1 don't contain the text.
        ASSERT_EQ(results.GetRowCount(), 2);
        // Finds a row by its type, so the test doesn't depend on the order of the results. A
        // missing type gives -1, which the checks below stop before it reaches ClickRow.
        const auto row = [&](const char* type) {
            for (int i = 0; i < results.GetRowCount(); ++i)
                if (results.GetRow(i).type.ToUtf8() == type)
                    return i;
            return -1;
        };
        const int labelRow = row("Frame Label"), layerRow = row("Layer Label");
        ASSERT_GE(labelRow, 0);
        ASSERT_GE(layerRow, 0);

        // The layer's row opens the Timeline, which selects the layer alone
        // as a click on its name does.
        panel->ClickRow(layerRow);
        h.Settle();
        EXPECT_TRUE(panels.IsPanelShown(pellowhost::kTimelinePanel)) << "the Timeline opens";
        // Looked up only now, since the panel was closed until the click.
        tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
        ASSERT_TRUE(track);
        EXPECT_EQ(track->GetView(), view);
        EXPECT_TRUE(track->IsLayerSelected(oval));
        EXPECT_EQ(track->NumSelections(), 1);
        EXPECT_EQ(track->SelectedLayer(), oval);
        EXPECT_TRUE(oval->IsCurrent());

        // The label's row selects its span alone and makes its layer
        // current.
        panel->ClickRow(labelRow);
        h.Settle();
        EXPECT_FALSE(track->IsLayerSelected(oval));
        // The three frames of the span count as one selection, and Oval's from the first click is
        // gone.
        EXPECT_EQ(track->NumSelections(), 1);
        // Goes past both ends of the span: indexes 0, 4 and 5 must stay unselected.
        for (int frame = 0; frame < 6; ++frame)
            EXPECT_EQ(track->IsFrameSelected(line, frame), frame >= 1 && frame <= 3) << frame;
        EXPECT_TRUE(line->IsCurrent());
        // Counted from 0, so this is the first frame of the label's span.
        EXPECT_EQ(view->ActiveFrame(), 1);
    }
    h.Close();
    // The presenter and the hook are static and would outlast this window, so they are emptied
    // once it has closed.
    nubraui::controls::UI_ControlHost::SetPresenter({});
    nubraui::ui::QtScrollView::SetContentShownHook({});
    kestoauth::UnregisterFindReplacePanel();
}

}  // namespace
