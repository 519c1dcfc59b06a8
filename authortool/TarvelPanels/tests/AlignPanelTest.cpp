// The Align panel over a stage view: each button runs its operation on the
// selection as one step, the "To stage" box, the Align menu's toggle and
// the setting stay equal, and the panel follows the active stage view.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "Geometry/ShapeSelect.h"
#include "TarvelPanels/AlignPanel.h"
#include "TarvelPanels/PanelActiveView.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using namespace sketchviewtest;
using namespace selectionpanelstest;
using kestoauth::AlignPanel;




// Finds a button by its id, so that the tests do not depend on the order of the table; -1 for an
// unknown id.
int ButtonIndex(const std::string& id)
{
    for (int i = 0; i < kestoauth::kAlignButtonCount; ++i)
        if (id == kestoauth::kAlignButtons[i].id)
            return i;
    return -1;
}

// Holds one document with a view on it and the panel under test. The members are initialised in
// the order declared: the layer comes from the document and the frame from the layer, so they must
// stay in that order.
class AlignPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting outlives a single test, so it is cleared before the controls are built and
        // again in TearDown; the box then starts unticked.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        active = &view;
        // The source reads the member at each call, so a test changes the active view just by
        // assigning it. The lambda holds this fixture's pointer, which is why TearDown has to
        // remove it.
        kestoauth::SetPanelActiveViewSource([this] { return active; });
        ASSERT_TRUE(panel.BuildControls(PanelLayout("alignpanel.xml")));
        ASSERT_NE(panel.GetController(), nullptr);
    }
    void TearDown() override
    {
        kestoauth::SetPanelActiveViewSource({});
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    }
    // A failed ASSERT here leaves only this function, and the calling test goes on; it does keep
    // an index of -1 from reaching GetButton.
    void Press(const std::string& id)
    {
        const int index = ButtonIndex(id);
        ASSERT_GE(index, 0) << id;
        ASSERT_NE(panel.GetButton(index), nullptr) << id << " is not in the layout";
        panel.GetButton(index)->UI_UserChangedValue(1);
    }
    static std::string UndoText(CSketchView& on)
    {
        CString text;
        return on.CanEditUndo(text) ? text.ToUtf8() : "none";
    }

    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CSketchView* active = nullptr;
    AlignPanel panel{AlignPanel::kPanelID, u"Align"};
};

TEST_F(AlignPanelTest, EveryButtonIsInTheLayoutAndRunsItsOperationAsOneStep)
{
    for (int i = 0; i < kestoauth::kAlignButtonCount; ++i) {
        ASSERT_NE(panel.GetButton(i), nullptr) << kestoauth::kAlignButtons[i].id;
        EXPECT_TRUE(panel.GetButton(i)->IsEnabled());
    }
    ASSERT_NE(panel.GetToStageBox(), nullptr);

    struct Case {
        const char* button;
        SRECT a;  // after, from 1000..2000 square
        SRECT b;  // after, from 8000..9000 x, 6000..8000 y
        const char* undo;
    };
    // The selection spans 1000..9000 in x and 1000..8000 in y. Its centre is 5000, 4500, so
    // VCenter puts the box of height 1000 at 4000..5000 and the one of height 2000 at 3500..5500.
    // Match Size grows the first box about its own centre, 1500, to 500..2500.
    const Case cases[] = {
        {"LeftButton", {1000, 2000, 1000, 2000}, {1000, 2000, 6000, 8000}, "Undo Align"},
        {"HCenterButton", {4500, 5500, 1000, 2000}, {4500, 5500, 6000, 8000}, "Undo Align"},
        {"RightButton", {8000, 9000, 1000, 2000}, {8000, 9000, 6000, 8000}, "Undo Align"},
        {"TopButton", {1000, 2000, 1000, 2000}, {8000, 9000, 1000, 3000}, "Undo Align"},
        {"VCenterButton", {1000, 2000, 4000, 5000}, {8000, 9000, 3500, 5500}, "Undo Align"},
        {"BottomButton", {1000, 2000, 7000, 8000}, {8000, 9000, 6000, 8000}, "Undo Align"},
        {"HeightButton", {1000, 2000, 500, 2500}, {8000, 9000, 6000, 8000}, "Undo Match Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each row gets its own document and view, so the undo text read below comes from this
        // row's press and not from an earlier one.
        StageDocument doc;
        CPicLayer* l = doc.AddLayer({1});
        CPicFrame* f = l->FindFrame(0);
        l->SetCurrent();
        TestSketchView v;
        v.SetPage(&doc.scene);
        active = &v;
        CPicShape* a = SelectedBox(f, SRECT{1000, 2000, 1000, 2000});
        CPicShape* b = SelectedBox(f, SRECT{8000, 9000, 6000, 8000});
        Press(c.button);
        const SRECT ra = BoundsOf(a), rb = BoundsOf(b);
        // Compared as vectors, so that a failure prints all four edges.
        EXPECT_EQ((std::vector<int32_t>{ra.xmin, ra.xmax, ra.ymin, ra.ymax}),
                  (std::vector<int32_t>{c.a.xmin, c.a.xmax, c.a.ymin, c.a.ymax}));
        EXPECT_EQ((std::vector<int32_t>{rb.xmin, rb.xmax, rb.ymin, rb.ymax}),
                  (std::vector<int32_t>{c.b.xmin, c.b.xmax, c.b.ymin, c.b.ymax}));
        EXPECT_EQ(UndoText(v), c.undo);
        v.HandleEditUndo();
        EXPECT_EQ(BoundsOf(a).ymin, 1000);
        EXPECT_EQ(BoundsOf(b).xmin, 8000);
        EXPECT_EQ(BoundsOf(b).ymin, 6000);
        // The row's view is destroyed at the end of this pass, so the source must stop returning
        // it first.
        active = &view;
    }
}

TEST_F(AlignPanelTest, WithoutAStageViewThePanelIsDisabledAndAPressDoesNothing)
{
    CPicShape* a = SelectedBox(frame, SRECT{1000, 2000, 1000, 2000});
    SelectedBox(frame, SRECT{8000, 9000, 6000, 8000});
    // Drops the steps recorded so far; otherwise the undo text could not be "none" after the press
    // that must do nothing.
    d.doc.FreeTransactions(0);
    EXPECT_FALSE(panel.IsDisabled());

    active = nullptr;
    // Changing the source alone tells the panel nothing; the controller has to hear of the
    // activation to disable it.
    panel.GetController()->DocumentViewActivationChanged(nullptr);
    EXPECT_TRUE(panel.IsDisabled());
    // Goes straight to the controller, past the disabled button, so the controller itself must
    // cope with having no view.
    panel.GetController()->ButtonPressed(ButtonIndex("RightButton"));
    EXPECT_EQ(BoundsOf(a).xmin, 1000);
    EXPECT_EQ(UndoText(view), "none");

    active = &view;
    panel.GetController()->DocumentViewActivationChanged(&view);
    EXPECT_FALSE(panel.IsDisabled());
    Press("RightButton");
    // The right edge of the selection is 9000 and the box is 1000 wide, hence 8000.
    EXPECT_EQ(BoundsOf(a).xmin, 8000);
}

TEST_F(AlignPanelTest, TheMenuToggleTicksTheBoxAndTheNextPressAlignsToTheStage)
{
    CPicShape* a = SelectedBox(frame, SRECT{1000, 2000, 1000, 2000});
    CPicShape* b = SelectedBox(frame, SRECT{8000, 9000, 6000, 8000});
    EXPECT_EQ(panel.GetToStageBox()->GetValue(), 0);

    // Align > To Stage from the menu, with the panel open.
    TarvelOnAlign(&view, 20, nullptr);
    EXPECT_EQ(panel.GetToStageBox()->GetValue(), 1);
    EXPECT_TRUE(panel.GetController()->GetToStage());
    // The left edge of the selection is 1000, so a result of 0 can only come from aligning to the
    // stage.
    Press("LeftButton");
    EXPECT_EQ(BoundsOf(a).xmin, 0) << "against the stage's left edge";
    EXPECT_EQ(BoundsOf(b).xmin, 0);

    // The box turned off writes the setting the menu shows.
    panel.GetToStageBox()->UI_UserChangedValue(0);
    EXPECT_FALSE(AlignToStagePreference());
    EXPECT_FALSE(panel.GetController()->GetToStage());

    // Any value but on counts as off.
    panel.GetToStageBox()->UI_UserChangedValue(1);
    // The setting has to be on here, or the mixed value below would have nothing to turn off.
    EXPECT_TRUE(AlignToStagePreference());
    panel.GetToStageBox()->UI_UserChangedValue(nubraui::controls::UI_Checkbox::kMixedValue);
    EXPECT_FALSE(AlignToStagePreference());
    EXPECT_FALSE(panel.GetController()->GetToStage());

    // A stage view made active reads the setting again.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 1);
    // The view is the one already active: the announcement is enough for a new reading, even with
    // no change of view.
    panel.GetController()->DocumentViewActivationChanged(&view);
    EXPECT_EQ(panel.GetToStageBox()->GetValue(), 1);
    EXPECT_TRUE(panel.GetController()->GetToStage());
}

}  // namespace
