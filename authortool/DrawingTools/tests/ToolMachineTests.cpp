// The temporary tool machine: which tool each held key springs from each
// state, what waits while a button is down, text editing, the lasso's
// Option, and the repair of keys released while the view was away.
#include <gtest/gtest.h>

#include "DrawingTools/ToolMachine.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

using namespace tooltest;

// Drives one view's tool machine with scripted key presses and releases, then checks the machine's
// state number and the manager's current tool. States met here are 0 for the chosen tool, 1 for
// Command's arrow, 2 for Space's hand, 3 for the zoom from both keys and 5 for Option's polygon
// lasso. Down and Up change the scripted key state and then deliver the event, so the two agree. A
// test that needs them to disagree writes the scripted state alone and lets RepairState notice.
struct MachineFixture : ToolFixture {
    CToolMachine& Machine() { return ToolMachineOf(view.get()); }
    void Down(int16_t key)
    {
        // The key state changes before the event is delivered, so a lookup of held keys during the
        // press already finds this key down.
        ScriptedKeyState::Get().SetKeyDown(key, true);
        Machine().DoKeyDown(key);
    }
    void Up(int16_t key)
    {
        ScriptedKeyState::Get().SetKeyDown(key, false);
        Machine().DoKeyUp(key);
    }
};

TEST(ToolMachine, HeldKeysSpringToolsFromTheChosenOne)
{
    struct Case {
        const char* name;
        int chosen;                  // command id of the chosen tool
        std::vector<int16_t> keys;   // pressed in order
        int state;
        // The temporary tool's index if one is set, otherwise the chosen tool's. The pen with
        // Command expects 4, its own index, because nothing springs.
        int activeIndex;
    } cases[] = {
        {"Command gives the arrow", 33512, {kKeyCommand}, 1, 0},
        {"Space the hand", 33512, {kKeySpace}, 2, 16},
        {"Command and Space the zoom", 33512, {kKeyCommand, kKeySpace}, 3, 17},
        {"Space and Command the zoom", 33512, {kKeySpace, kKeyCommand}, 3, 17},
        {"the pen keeps Command", 33501, {kKeyCommand}, 0, 4},
        {"the subselection keeps Command", 33502, {kKeyCommand}, 0, 1},
        {"the free transform keeps Command", 33507, {kKeyCommand}, 0, 10},
        {"with the pen Space the hand", 33501, {kKeySpace}, 2, 16},
        {"with the pen Command and Space the zoom", 33501, {kKeySpace, kKeyCommand}, 3, 17},
        {"Option over the lasso the polygon lasso", 33510, {kKeyOption}, 5, 29},
        {"Option over the wand too", 33120, {kKeyOption}, 5, 29},
        {"Option elsewhere nothing", 33512, {kKeyOption}, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineFixture f;
        // Each row has a fixture of its own and chooses its tool before any key goes down, as the
        // chosen tool decides whether Command or Option has an effect.
        f.Manager()->ActivateTool(c.chosen);
        for (int16_t key : c.keys)
            f.Down(key);
        EXPECT_EQ(f.Machine().GetState(), c.state);
        CKestoToolManager* m = f.Manager();
        EXPECT_EQ(m->GetTempTool() ? m->GetTempIndex() : m->GetActiveIndex(), c.activeIndex);
        // Releasing everything brings the chosen tool back.
        for (int16_t key : c.keys)
            f.Up(key);
        // Keys go up in the order they went down, so with two keys the first is released while the
        // second is still held. Only the end state is checked.
        EXPECT_EQ(f.Machine().GetState(), 0);
        int id = 0, entry = 0;
        f.Manager()->GetActiveToolIDandIndex(id, entry);
        // The command id is compared, not the tool pointer, because the lasso (33510) and the wand
        // (33120) share one tool object.
        EXPECT_EQ(id, c.chosen);
        EXPECT_EQ(f.Manager()->GetTempTool(), nullptr);
    }
}

TEST(ToolMachine, ReleasingCommandKeepsTheHandReachedBySpace)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33512);
    f.Down(kKeySpace);
    // Space gives state 2, adding Command gives 3, and letting Command go must fall back to 2, not
    // to 0, since Space is still down.
    f.Down(kKeyCommand);
    f.Up(kKeyCommand);
    EXPECT_EQ(f.Machine().GetState(), 2);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Hand());
    // Command alone from state 2 stays too.
    f.Up(kKeySpace);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Pencil());
}

TEST(ToolMachine, BackOnTheFillTransformToolTheEditedFillFollowsTheSelection)
{
    MachineFixture f;
    CPicFrame* frame = f.layer->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    // Scaled to 1/32 and moved 500 to the right, the middle of the 1000 wide square.
    gradient.matrix = MATRIX{fixed1 / 32, 0, 0, fixed1 / 32, 500, 0};
    SHAPE_FILL red{};
    red.color.all = kRed;
    const uint16_t index = ShapeFindFill(&frame->shape, &gradient);
    // Everything filled red takes the gradient's index, so the square keeps its outline and the
    // later check can compare against that index.
    ShapeChangeFill(&frame->shape, ShapeFindFill(&frame->shape, &red), index);
    f.Manager()->ActivateTool(33506);
    ASSERT_EQ(f.Manager()->GetActiveTool(), static_cast<TOOL*>(f.Manager()->FillTransform()));
    // Nothing is selected yet, so the tool has no fill to edit.
    EXPECT_EQ(f.view->GetEditFillShape(), nullptr);
    // With the temporary arrow the gradient square gets selected.
    f.Down(kKeyCommand);
    // The shape is selected directly, without a message to the fill transform tool. Only the
    // return from the arrow can make the view pick up the edited fill.
    ShapeSelectAll(&frame->shape, 1);
    f.Up(kKeyCommand);
    EXPECT_EQ(f.Manager()->GetActiveTool(), static_cast<TOOL*>(f.Manager()->FillTransform()));
    EXPECT_EQ(f.view->GetEditFillShape(), frame);
    EXPECT_EQ(f.view->GetEditFillIndex(), index);
    EXPECT_EQ(f.view->GetMode(), 3);
}

TEST(ToolMachine, WhileTextIsEditedSpaceSpringsNothing)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33513);
    // Passing a frame puts the view into text editing; the null at the end of the test takes it
    // out again.
    f.view->ActivateText(f.layer->FindFrame(0));
    f.Down(kKeySpace);
    EXPECT_EQ(f.Machine().GetState(), 0);
    // Index 5 is still the text tool, so Space remains available for typing.
    EXPECT_EQ(f.Manager()->GetActiveIndex(), 5);
    f.Up(kKeySpace);
    // Command and Space still zoom; releasing Command then ends it.
    f.Down(kKeyCommand);
    f.Down(kKeySpace);
    EXPECT_EQ(f.Machine().GetState(), 3);
    f.Up(kKeyCommand);
    // Space is still held here. Outside text editing that would leave the hand, but Space alone
    // springs nothing now, so the state drops from 3 to 0.
    EXPECT_EQ(f.Machine().GetState(), 0);
    f.view->ActivateText(nullptr);
}

TEST(ToolMachine, KeysDuringAPressWaitForTheButtonAndTheNextRepair)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33512);
    ScriptedKeyState::Get().SetMouseButtons(1);
    f.Down(kKeyCommand);
    EXPECT_EQ(f.Machine().GetState(), 0);
    // The press is remembered as pending state 1 while the state itself stays 0, so the pencil is
    // not swapped in the middle of its stroke.
    EXPECT_EQ(f.Machine().GetPendingState(), 1);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Pencil());
    // A cursor update with the button still down changes nothing.
    f.Machine().RepairState(false);
    EXPECT_EQ(f.Machine().GetState(), 0);
    // Released: the next cursor update applies the pending state.
    ScriptedKeyState::Get().SetMouseButtons(0);
    f.Machine().RepairState(false);
    EXPECT_EQ(f.Machine().GetState(), 1);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Gesture());
    // GoToNextState enters a pending state even with the button down.
    ScriptedKeyState::Get().SetMouseButtons(1);
    f.Up(kKeyCommand);
    // The release is held back in the same way: the arrow stays until something applies the
    // pending state 0.
    EXPECT_EQ(f.Machine().GetState(), 1);
    f.Machine().GoToNextState();
    EXPECT_EQ(f.Machine().GetState(), 0);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Pencil());
}

TEST(ToolMachine, RepairReplaysReleasesMissedWhileAway)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33512);
    f.Down(kKeyCommand);
    // Command released elsewhere, Space held: the hand follows.
    ScriptedKeyState::Get().SetKeyDown(kKeyCommand, false);
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, true);
    f.Machine().RepairState(false);
    // One repair handles both differences: Command's arrow ends and Space's hand begins, going
    // from state 1 to 2.
    EXPECT_EQ(f.Machine().GetState(), 2);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Hand());
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, false);
    f.Machine().RepairState(false);
    EXPECT_EQ(f.Machine().GetState(), 0);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Pencil());
    // Forced: the arrow goes even with Command held.
    f.Down(kKeyCommand);
    // With true the temporary tool is dropped without regard to the keys. The scripted state still
    // shows Command down, yet the state becomes 0.
    f.Machine().RepairState(true);
    EXPECT_EQ(f.Machine().GetState(), 0);
    // An inactive machine neither reacts nor repairs.
    f.Machine().Activate(false);
    f.Down(kKeySpace);
    EXPECT_EQ(f.Machine().GetState(), 0);
    f.Machine().Activate(true);
}

TEST(ToolMachine, OptionReleaseFinishesThePolygonSelection)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33510);
    f.Down(kKeyOption);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->PolygonLasso());
    const SPOINT vertex{100, 100};
    // A single vertex is enough to make the polygon lasso report that it is collecting.
    f.Manager()->PolygonLasso()->AddPoint(&vertex);
    EXPECT_TRUE(f.Manager()->PolygonLasso()->Collecting());
    f.Up(kKeyOption);
    // The release has to finish the selection before the lasso returns, or the polygon would stay
    // half collected in a tool that is no longer current.
    EXPECT_FALSE(f.Manager()->PolygonLasso()->Collecting());
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Lasso());
    // The arrow's duplicate key is reset when Command's arrow ends.
    f.Down(kKeyCommand);
    // Both values differ from the 58 and 0 expected below, so the check fails if the end of the
    // arrow does not reset them.
    f.Manager()->Gesture()->dupeKey = 0;
    f.Manager()->Gesture()->dupeModifiers = 4;
    f.Up(kKeyCommand);
    EXPECT_EQ(f.Manager()->Gesture()->dupeKey, 58);
    EXPECT_EQ(f.Manager()->Gesture()->dupeModifiers, 0);
}

// The tools are installed in every program with views: each view's keys are
// a machine of its own, and the view's interface reaches it.
TEST(ToolMachine, EachViewHasAMachineOfItsOwnFromTheInstalledTools)
{
    MachineFixture f;
    ASSERT_NE(GetViewTools(), nullptr);
    ToolView other;
    // The view hands out only an interface, and GetState belongs to the concrete class. The
    // assertion after it stops the test before a null pointer is used.
    auto* mine = dynamic_cast<CToolMachine*>(&f.view->GetToolMachine());
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(dynamic_cast<CToolMachine*>(&other.GetToolMachine()), nullptr);
    EXPECT_NE(&other.GetToolMachine(), &f.view->GetToolMachine());
    f.Manager()->ActivateTool(33512);
    TOOL* chosen = f.Manager()->GetActiveTool();
    // The key goes through the view's interface instead of Down, so the scripted state has to be
    // set by hand.
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, true);
    EXPECT_TRUE(f.view->GetToolMachine().DoKeyDown(kKeySpace));
    EXPECT_EQ(mine->GetState(), CToolMachine::kSpace);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Hand());
    // The second view's machine saw no key and stays in kNone, which shows that the state is not
    // shared between views.
    EXPECT_EQ(ToolMachineOf(&other).GetState(), CToolMachine::kNone);
    ScriptedKeyState::Get().SetKeyDown(kKeySpace, false);
    EXPECT_TRUE(f.view->GetToolMachine().DoKeyUp(kKeySpace));
    EXPECT_EQ(mine->GetState(), CToolMachine::kNone);
    EXPECT_EQ(f.Manager()->GetActiveTool(), chosen);
}

TEST(ToolMachine, SetToolInATemporaryStateChangesOnlyTheReturn)
{
    MachineFixture f;
    f.Manager()->ActivateTool(33512);
    // Without a temporary tool SetTool takes effect at once. The brush also serves as a marker: if
    // the later call for the pencil were lost, PopTool would bring back the brush.
    f.Machine().SetTool(f.Manager()->Brush(), true, true, 9);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Brush());
    f.Down(kKeySpace);
    f.Machine().SetTool(f.Manager()->Pencil(), true, true, 8);
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Hand());
    // Ends the temporary tool without a key release. Tool and index both come from the SetTool
    // call made while the hand was active.
    f.Machine().PopTool();
    EXPECT_EQ(f.Manager()->GetActiveTool(), f.Manager()->Pencil());
    EXPECT_EQ(f.Manager()->GetActiveIndex(), 8);
}

} // namespace
