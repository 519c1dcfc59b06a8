// Shape hint markers dragged with the arrow in the hint mode: the start
// keyframe's hint moves its start point as one "Move Shape Hint" step,
// Command copies up to the limit of 26, a hint let go outside the view's
// active area goes, and the marker snaps to the shapes while the
// document's own snapping stays off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/ShapeHintDrag.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Utility/MasterHandlers.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "mivrel/Collections.h"

namespace {

using tooltest::ToolScriptStage;

// Stands in for the master alert handler while it exists and keeps the texts shown. Construction
// installs it and destruction puts the former handler back, so such objects have to be nested, the
// last one made going first.
struct HintAlerts : kestoprocore::alerts::AlertHandler {
    std::vector<std::u16string> shown;
    kestoprocore::alerts::AlertHandler* previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
    ~HintAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    // Answers at once with 0, so a message cannot hold up the test; the other two arguments are
    // not kept.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return 0;
    }
};

// Writes a point the way the scripts read twips: (4200,3600) becomes 4200,3600tw.
std::string HintAt(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

class HintScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        first = s.Frame();
        first->SetDuration(10);
        auto* layer = static_cast<CPicLayer*>(first->GetParent());
        second = layer->Create();
        second->SetDuration(5);
        // The hint's first place follows from this rectangle, x 2000 to 6000 and y 2000 to 5000,
        // so it is drawn before the hint is added.
        picshapetest::AddFilledRect(first, SRECT{2000, 6000, 2000, 5000}, 0xffff0000u);
        picshapetest::AddFilledRect(second, SRECT{3000, 9000, 2000, 5000}, 0xff0000ffu);
        first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
        first->SetMorphDirty();
        bool limit = false;
        first->AddNewShapeHint(limit);
        // Clears the steps of the setup; the tests expect the drag's entry alone.
        s.Doc()->FreeTransactions(0);
        // The markers are dragged in this view mode; TearDown sets it back to 0.
        s.View()->SetMode(4);
    }
    void TearDown() override { s.View()->SetMode(0); }
    // Looks the hint up anew on each call, because undo and redo may replace the records. Gives
    // null when there is no list or the index is past its end.
    CMorphHintItem* Hint(int index) const
    {
        CObList* hints = first->GetHints();
        POSITION pos = hints ? hints->FindIndex(index) : nullptr;
        return pos ? static_cast<CMorphHintItem*>(hints->GetAt(pos)) : nullptr;
    }
    int Hints() const { return first->GetHints() ? int(first->GetHints()->GetCount()) : 0; }
    ToolScriptStage s;
    CPicFrame* first = nullptr;
    CPicFrame* second = nullptr;
};

TEST_F(HintScript, AStartHintMovesItsStartPointAsOneStepAndSnapsToTheShape)
{
    ASSERT_EQ(Hints(), 1);
    const SPOINT start = Hint(0)->startPoint;
    // A new hint sits in the middle of the rectangle: (2000 + 6000) / 2 = 4000 and (2000 + 5000) /
    // 2 = 3500.
    ASSERT_EQ(start.x, 4000);
    ASSERT_EQ(start.y, 3500);
    const SPOINT end = Hint(0)->endPoint;
    s.Run("down " + HintAt(start) + "; move " + HintAt(SPOINT{4200, 3600}) + "; move " + HintAt(SPOINT{4600, 3900}) +
          "; up " + HintAt(SPOINT{4600, 3900}));
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{195}) << s.History();
    EXPECT_EQ(Hint(0)->startPoint.x, 4600);
    EXPECT_EQ(Hint(0)->startPoint.y, 3900);
    EXPECT_EQ(Hint(0)->endPoint.x, end.x);
    s.Doc()->Undo();
    EXPECT_EQ(Hint(0)->startPoint.x, 4000);
    s.Doc()->Redo();
    EXPECT_EQ(Hint(0)->startPoint.x, 4600);

    // Near the rectangle's corner it snaps there, with snapping off.
    ASSERT_FALSE(s.Doc()->GetSnapToObjects());
    // Let go 50 twips left of and 40 above the corner (6000,5000), near enough for the marker to
    // land on it.
    s.Run("down 4600,3900tw; move 5000,4200tw; move 5950,4960tw; up 5950,4960tw");
    EXPECT_EQ(Hint(0)->startPoint.x, 6000);
    EXPECT_EQ(Hint(0)->startPoint.y, 5000);
    // The marker's snapping must not leave the document's setting switched on.
    EXPECT_FALSE(s.Doc()->GetSnapToObjects());
    for (bool package : {false, true}) {
        SCOPED_TRACE(package ? "package" : "folder");
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        EXPECT_FALSE(r.saved.empty());
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(HintScript, CommandCopiesUpToTwentySixAndOutsideTheActiveAreaAHintGoes)
{
    s.Run("down 4000,3500tw cmd; move 4200,3600tw cmd; move 4400,3700tw cmd; up 4400,3700tw cmd");
    ASSERT_EQ(Hints(), 2);
    // The original stays at 4000 and the copy, added behind it, takes the release point.
    EXPECT_EQ(Hint(0)->startPoint.x, 4000);
    EXPECT_EQ(Hint(1)->startPoint.x, 4400);
    EXPECT_EQ(s.UndoTypes(), std::vector<int>{195});
    s.Doc()->Undo();
    EXPECT_EQ(Hints(), 1);
    s.Doc()->Redo();
    ASSERT_EQ(Hints(), 2);

    // Filled up to 26: a further copy shows the message and changes nothing.
    bool limit = false;
    // Ends when the count reaches the limit, so it relies on each call adding a hint.
    while (Hints() < CPicFrame::kMaxShapeHints)
        first->AddNewShapeHint(limit);
    s.Doc()->FreeTransactions(0);
    {
        HintAlerts alerts;
        // Presses on the copy at (4400,3700). The refusal is shown once for the whole drag, though
        // the pointer moves twice, and the hint stays where it was.
        s.Run("down 4400,3700tw cmd; move 4600,3800tw cmd; move 4800,3900tw cmd; up 4800,3900tw cmd");
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], u"Number of Shape Hints has been exceeded.");
    }
    EXPECT_EQ(Hints(), CPicFrame::kMaxShapeHints);
    EXPECT_EQ(Hint(1)->startPoint.x, 4400);

    // Far outside the window: the cursor says no and the hint goes.
    const int before = Hints();
    // Stops before the release, since the cursor has to be checked while the button is down; the
    // hint is removed by the release that follows.
    s.Run("down 4400,3700tw; move 4600,3800tw; move -40000,-40000tw");
    EXPECT_EQ(s.Cursor(), unsigned(ObjectShapeHintDragger::kCursorSelectNo));
    s.Run("up -40000,-40000tw");
    EXPECT_EQ(Hints(), before - 1);
    s.Doc()->Undo();
    EXPECT_EQ(Hints(), before);
}

} // namespace
