/*
 * Drives the tools panel without a window: the grid layout, the tool and option buttons with their
 * maps, the group menus, the colour wells and the custom icons. Most tests use a fixture that
 * makes a new tool manager, builds the panel from the shipped layout and sends it mouse events in
 * panel coordinates. Delays are not waited for: a test passes the timer's id to the panel, which
 * then opens or releases a menu. The key state, the input capture, the tool manager, the colour
 * manager and the draw supplier are shared between tests, so a test that changes one must leave it
 * fit for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "DrawingTools/ToolManager.h"
#include "Tools/src/panel/ToolButtons.h"
#include "Tools/src/panel/ToolPopupMenu.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "revozodod/Errors.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

using namespace kestoauth;
using nubraui::controls::UI_View;
using nubraui::ui::MouseEvent;
using nubraui::ui::RectF;

namespace {

// The application's resources as shipped (the panel's "toolspanel" layout).
const kestopro::ResourceManager& ToolsPanelTestResources()
{
    // Loaded on the first call and kept until the program ends, so the reference returned here and
    // the pointers to it given to panels stay valid.
    static const kestopro::ResourceManager resources(kestopro::ResourceManager::FindResourceFolder());
    return resources;
}

std::string ToolsPanelShippedLayout()
{
    // A resource that cannot be found gives an empty string, so callers fail on their own searches
    // or checks and not by reading through an empty result.
    const auto text = ToolsPanelTestResources().GetText("toolspanel", "xml");
    return text ? *text : std::string();
}

// Builds in a fixed order: key state, tool manager, colours, then the panel, which takes its
// buttons from the manager's slots and its wells from the colour manager. A test starts with the
// manager's own first tool active, a white fill, a black stroke and a panel of one column.
struct ToolsPanelFixture : ::testing::Test {
    ToolsPanelFixture()
    {
        nubraui::ui::ScriptedKeyState::Get().Reset();
        // Deleting first makes the next call create a new manager, so no active tool or changed
        // option comes over from an earlier test.
        CKestoToolManager::DeleteInstance();
        CKestoToolManager::GetInstance();
        theColorManager.BlackWhiteStrokeFill();
        panel = ToolsPanel::Make();
        // The size is set before the controls are made. 36 is the width of one column: a button of
        // 32 and a margin of 2 on both sides.
        panel->UI_SetSize(36, 600);
        panel->CreateControlsFrom(&ToolsPanelTestResources());
        panel->FinishCreate();
        // As with a stage view open.
        panel->SetDisabled(false);
    }
    ~ToolsPanelFixture() override
    {
        // Taken down in the reverse order. A capture begun by a press belongs to a button of the
        // panel, so it ends while that button still exists, and the panel goes before the manager
        // whose tools it shows.
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
        panel.reset();
        CKestoToolManager::DeleteInstance();
        nubraui::ui::ScriptedKeyState::Get().Reset();
    }

    // Presses and releases the primary button at the middle of a view of
    // the panel.
    void ClickToolsPanelView(UI_View& view, uint8_t modifiers = 0)
    {
        // A view's root frame is relative to the panel's root, and the root itself can be moved
        // within the panel, as when two columns are centred. Both offsets are therefore added
        // before half the size gives the middle.
        const RectF frame = view.GetRootFrame();
        const RectF root = panel->GetRootFrameInPanel();
        const nubraui::ui::PointF at{root.x + frame.x + frame.width / 2, root.y + frame.y + frame.height / 2};
        panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, modifiers));
        // A press on an inactive group starts a capture that waits to open the menu. Ending it
        // here makes the click a quick one, and the release then goes to the panel itself.
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(false);
        panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kRelease, 1, 1, at, modifiers));
    }

    std::shared_ptr<ToolsPanel> panel;
};

// A root of plain views for the grid layout: children of the given sizes,
// dividers where the width is negative.
std::shared_ptr<nubraui::controls::UI_LayoutSubView> MakeToolsGrid(const std::vector<float>& widths)
{
    auto container = std::make_shared<nubraui::controls::UI_LayoutSubView>();
    for (float w : widths) {
        std::shared_ptr<UI_View> child;
        // The sign of the width chooses the kind of child: -1 gives a divider of 32 by 2, and 32
        // gives a button-sized view of 32 by 26. The positions stay 0 for LayoutGrid to fill in.
        if (w < 0)
            child = std::make_shared<nubraui::controls::UI_Divider>();
        else
            child = std::make_shared<nubraui::controls::UI_LayoutSubView>();
        child->SetFrame({0, 0, w < 0 ? 32 : w, w < 0 ? 2.0f : 26.0f});
        container->AppendChild(child);
    }
    return container;
}

} // namespace

TEST(ToolsPanelLayoutGrid, ColumnsRowsAndWidths)
{
    // The result is the number of columns, or 0x7FFF when all children fit on one row. The
    // container width is that of the grid after the layout, not that of the bounds it was given.
    struct Case {
        const char* what;
        float boundsWidth;
        std::vector<float> widths;
        int result;
        float containerWidth;
        float firstX;
    };
    // With n columns the width is 32 * n + 2 * (n - 1) + 4: one column gives 36, two give 70 and
    // three give 104. Bounds of 70 therefore hold exactly two, and bounds of 20 still get one
    // column, which is wider than the bounds. One button in 400 counts as a single row, not as one
    // column.
    const Case cases[] = {
        {"36 wide holds one column", 36, {32, 32, 32}, 1, 36, 2},
        {"narrower still one per row", 20, {32, 32}, 1, 36, 2},
        {"all on one row", 400, {32, 32, 32}, 0x7FFF, 104, 2},
        {"two columns", 70, {32, 32, 32}, 2, 70, 2},
        {"dividers only are marginX wide", 400, {-1, -1}, 0x7FFF, 2, 2},
        {"one button is 32 + 2 margins", 400, {32}, 0x7FFF, 36, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = MakeToolsGrid(c.widths);
        // The first 2 and the 0 are the margins, which put the first child at x 2 and y 0; the
        // next two values are the gaps between children.
        EXPECT_EQ(ToolsPanel::LayoutGrid(grid.get(), {0, 0, c.boundsWidth, 700}, 2, 0, 2, 2, false), c.result);
        EXPECT_EQ(grid->GetFrame().width, c.containerWidth);
        EXPECT_EQ(grid->GetChildren()[0]->GetFrame().x, c.firstX);
        EXPECT_EQ(grid->GetChildren()[0]->GetFrame().y, 0);
    }
    // A null container is allowed and answers 0 columns.
    EXPECT_EQ(ToolsPanel::LayoutGrid(nullptr, {0, 0, 36, 700}, 2, 0, 2, 2, true), 0);
}

TEST_F(ToolsPanelFixture, OneColumnPanelPutsTheFirstButtonAtTwoZero)
{
    // Stops the test here, because the next line reads through the pointer.
    ASSERT_NE(panel->GetToolPictureButton(0), nullptr);
    const RectF first = panel->GetToolPictureButton(0)->GetFrame();
    EXPECT_EQ(first.x, 2);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(panel->GetToolsContainer()->GetFrame().width, 36);
    // Dividers of a one-column panel are the grid's width less 4.
    for (const auto& child : panel->GetToolsContainer()->GetChildren()) {
        if (dynamic_cast<nubraui::controls::UI_Divider*>(child.get())) {
            EXPECT_EQ(child->GetFrame().width, 32);
        }
    }
}

TEST_F(ToolsPanelFixture, WidePanelPutsAllToolsOnOneRowWithBars)
{
    panel->UI_SetSize(1400, 34);
    panel->RelayoutControls(panel->UI_GetLocalRectF());
    // Without this flag the divider checks would pass on a panel that had no dividers at all.
    bool sawDivider = false;
    // -1 means that no child has been seen yet; the first child's y then becomes the one the
    // others must match.
    float y = -1;
    for (const auto& child : panel->GetToolsContainer()->GetChildren()) {
        if (dynamic_cast<nubraui::controls::UI_Divider*>(child.get())) {
            sawDivider = true;
            // On a single row the dividers stand upright, 2 by 26, where one column has them lying
            // flat at 32 by 2.
            EXPECT_EQ(child->GetFrame().width, 2);
            EXPECT_EQ(child->GetFrame().height, 26);
        }
        if (y < 0)
            y = child->GetFrame().y;
        EXPECT_EQ(child->GetFrame().y, y) << "every tool on one row";
    }
    EXPECT_TRUE(sawDivider);
    EXPECT_EQ(panel->FindControl("StrokeColorLabel")->GetFrame().y, 3);
    EXPECT_EQ(panel->FindControl("FillColorLabel")->GetFrame().y, 3);
    EXPECT_EQ(panel->FindControl("DefaultColorsButton")->GetFrame().y, 5);
    EXPECT_EQ(panel->GetPanelRoot()->GetFrame().x, 0) << "four or more columns keep x 0";
}

TEST_F(ToolsPanelFixture, SnapSizesFollowTheShape)
{
    // DoGetSnapSizes appends and does not clear, so the second call's answer is at index 1. A
    // caller that reuses a list gets the earlier sizes too.
    std::vector<nubraui::ui::PointF> sizes;
    // A square counts as upright and snaps to 34 by 700. At 300 by 100 the panel is wider than
    // high, and the 700 moves to the width.
    panel->UI_SetSize(100, 100);
    panel->DoGetSnapSizes(sizes);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].x, 34);
    EXPECT_EQ(sizes[0].y, 700);
    panel->UI_SetSize(300, 100);
    panel->DoGetSnapSizes(sizes);
    EXPECT_EQ(sizes[1].x, 700);
}

TEST_F(ToolsPanelFixture, EveryToolHasAButtonWithAnIconAndTheActiveOneIsDown)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    int buttons = 0;
    for (int i = 0; i < manager->GetSlotCount(); ++i) {
        // A slot can be missing, hold no entries or start with the command 0. None of these stands
        // for a tool, so they are passed over before the panel's map is asked.
        CToolButtonDescriptor* slot = manager->GetToolDescriptor(i);
        if (!slot || slot->GetEntryCount() == 0 || slot->GetEntry(0)->commandID == 0)
            continue;
        ++buttons;
        for (int k = 0; k < slot->GetEntryCount(); ++k) {
            SCOPED_TRACE(slot->GetEntry(k)->commandID);
            // The entries behind the first one are looked up too: a group's button must be found
            // from the id of any tool in it. The check stops the test on a missing id, since the
            // lookups below throw for an id the map does not know.
            ASSERT_TRUE(panel->GetToolMap()->ToolIDExists(slot->GetEntry(k)->commandID));
            EXPECT_EQ(panel->GetToolMap()->GetToolIndexFromToolID(slot->GetEntry(k)->commandID), k);
            // The second index is the place in the group, which the check above has just shown to
            // equal the entry's place in the slot.
            EXPECT_FALSE(panel->GetToolMap()->GetToolButtonFromToolID(slot->GetEntry(k)->commandID)
                             ->GetTool(k)->GetBasePNGName().empty());
        }
    }
    // Guards against a manager with empty slots, for which the loop above would check nothing and
    // pass.
    EXPECT_GT(buttons, 10);
    int id = 0, index = 0;
    manager->GetActiveToolIDandIndex(id, index);
    ASSERT_TRUE(panel->GetToolMap()->ToolIDExists(id));
    EXPECT_TRUE(panel->GetToolMap()->GetToolButtonFromToolID(id)->IsDown());
    EXPECT_EQ(panel->GetCurrentToolID(), id);
}

// Resting the mouse on a tool button shows its tool's name and shortcut;
// the panel's gaps show nothing.
TEST_F(ToolsPanelFixture, EveryToolButtonShowsItsToolTipWhereTheMouseRests)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    const RectF root = panel->GetRootFrameInPanel();
    int checked = 0;
    for (int i = 0; i < manager->GetSlotCount(); ++i) {
        CToolButtonDescriptor* slot = manager->GetToolDescriptor(i);
        if (!slot || slot->GetEntryCount() == 0 || slot->GetEntry(0)->commandID == 0)
            continue;
        const ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(slot->GetEntry(0)->commandID);
        SCOPED_TRACE(slot->GetEntry(0)->commandID);
        // The same sum as for a click: the button's frame within the root, plus the root's place
        // in the panel.
        const RectF frame = button->GetRootFrame();
        const std::u16string tip =
            panel->UI_GetToolTipAt({root.x + frame.x + frame.width / 2, root.y + frame.y + frame.height / 2});
        EXPECT_FALSE(tip.empty());
        // The tip is that of the tool the button shows at the moment, so a group's tip changes
        // with its selected tool.
        EXPECT_EQ(tip, button->GetSelectedTool()->GetToolTipString());
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // A point outside the panel belongs to no button and must give an empty string.
    EXPECT_TRUE(panel->UI_GetToolTipAt({-5, -5}).empty());
}

TEST_F(ToolsPanelFixture, AClickOnRectangleActivatesItAndTheOthersGoUp)
{
    const int rectangle = 33325;
    ASSERT_TRUE(panel->GetToolMap()->ToolIDExists(rectangle));
    ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(rectangle);
    // A click activates the tool that the button shows. The rectangle shares its button with other
    // tools, so it has to be the shown one before the click.
    button->SetSelectedToolIndex(panel->GetToolMap()->GetToolIndexFromToolID(rectangle));
    ClickToolsPanelView(*button);
    int id = 0, index = 0;
    CKestoToolManager::GetInstance()->GetActiveToolIDandIndex(id, index);
    EXPECT_EQ(id, rectangle);
    EXPECT_TRUE(button->IsDown());
    // Counting all the buttons shows that the one that was down before has gone up, which the
    // check on the clicked button alone would not.
    int down = 0;
    for (const auto& child : panel->GetToolsContainer()->GetChildren())
        if (auto* b = dynamic_cast<ToolPictureButton*>(child.get()); b && b->IsDown())
            ++down;
    EXPECT_EQ(down, 1);
}

TEST_F(ToolsPanelFixture, ToolMapKeepsTheFirstButtonAndRefusesUnknownIds)
{
    // Two buttons, 100 and 101, both hold the tool id 7. The lookup by tool id keeps the button
    // added first, while the lookup by button id still finds the second.
    ToolMap map;
    auto first = std::make_shared<ToolPictureButton>(100, std::make_shared<Tool>(7, u"A", "Select", 4));
    auto second = std::make_shared<ToolPictureButton>(101, std::make_shared<Tool>(7, u"B", "Select", 4));
    map.AddButtonToToolTab(*panel, first);
    map.AddButtonToToolTab(*panel, second);
    EXPECT_EQ(map.GetToolButtonFromToolID(7), first);
    EXPECT_EQ(map.GetToolButtonFromToolButtonID(101), second);
    // Caught by hand and not with EXPECT_THROW, so that the text of the error can be checked as
    // well. An unknown id is an error for this lookup and has no fallback index, so callers ask
    // ToolIDExists first.
    try {
        map.GetToolIndexFromToolID(8);
        FAIL() << "no error";
    } catch (const revozodod::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid tool map access."), std::string::npos);
    }
}

TEST_F(ToolsPanelFixture, GroupButtonAltCyclesAndMenuChoices)
{
    // A group of three or more showing its last tool while another button is active.
    ToolPictureButtonP button;
    // The loop does not stop at a match, so the last fitting group is used. Three tools or more
    // make a wrap to the first tool differ from a step back by one, and a button that is up is
    // needed because a press on the active group opens its menu.
    for (const auto& child : panel->GetToolsContainer()->GetChildren())
        if (auto b = std::dynamic_pointer_cast<ToolPictureButton>(child); b && b->GetSubToolSize() >= 3 && !b->IsDown())
            button = b;
    ASSERT_NE(button, nullptr);
    ToolPictureButtonP other = panel->GetToolPictureButton(panel->GetActiveButtonIndex());
    ASSERT_NE(other, nullptr);
    // Starts on the last tool so that one step has to wrap: in a group of three the index goes
    // from 2 to 0.
    button->SetSelectedToolIndex(button->GetSubToolSize() - 1);

    // Alt-click: the count wraps to tool 0, activated.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(nubraui::ui::kModOption);
    ClickToolsPanelView(*button, nubraui::ui::kModOption);
    EXPECT_EQ(button->GetSelectedToolIndex(), 0);
    EXPECT_TRUE(button->IsDown());
    // A second Alt-click on the now active button opens the menu, cycles nothing.
    ClickToolsPanelView(*button, nubraui::ui::kModOption);
    // Had the second click cycled as well, the index would now be 1.
    EXPECT_EQ(button->GetSelectedToolIndex(), 0);
    ASSERT_NE(button->GetPopupMenu(), nullptr);
    EXPECT_EQ(button->GetPopupMenu()->GetRows().size(), static_cast<std::size_t>(button->GetSubToolSize()));
    // A row is 22 high, so a group of three gives a menu of 66.
    EXPECT_EQ(button->GetPopupMenu()->GetHeight(), 22.0f * button->GetSubToolSize());
    // The scripted key state keeps its value between events, so the Option key has to be let go by
    // hand.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(0);

    // Choosing the current tool changes nothing; the menu is released by its timer.
    button->GetPopupMenu()->Close(0);
    EXPECT_EQ(button->GetSelectedToolIndex(), 0);
    // The closed menu still exists after reporting its choice. Releasing it in answer to that
    // report would destroy it while its own Close was running, so the button leaves this to a
    // timer.
    EXPECT_NE(button->GetPopupMenu(), nullptr);
    // The timer is fired by hand; the panel passes the id on to the button that owns it and
    // answers true when someone handled it.
    EXPECT_TRUE(panel->UI_DoTimerNotify(button->GetMenuTimerID()));
    EXPECT_EQ(button->GetPopupMenu(), nullptr);

    // Alt with Shift does not cycle.
    other->ActivateButton();
    // Both the key state and the event carry the modifiers, so the click looks the same whichever
    // of the two is read.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(nubraui::ui::kModOption | nubraui::ui::kModShift);
    ClickToolsPanelView(*button, nubraui::ui::kModOption | nubraui::ui::kModShift);
    // A cycle from tool 0 would have given 1. The click still activates the button, as a plain one
    // would.
    EXPECT_EQ(button->GetSelectedToolIndex(), 0);
    EXPECT_TRUE(button->IsDown());
}

TEST_F(ToolsPanelFixture, HeldGroupButtonOpensItsMenuAndActivates)
{
    const int rectangle = 33325;
    ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(rectangle);
    // The delay before a menu exists only for a button with a group behind it that is not yet
    // active, so both conditions are checked before the press.
    ASSERT_GE(button->GetSubToolSize(), 2);
    ASSERT_FALSE(button->IsDown());
    const RectF frame = button->GetRootFrame();
    const RectF root = panel->GetRootFrameInPanel();
    const nubraui::ui::PointF at{root.x + frame.x + 4, root.y + frame.y + 4};
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    // The press leaves the decision open: this capture waits for either the release or its timer.
    // The cast gives null for another kind of capture as well as for none.
    auto* capture = dynamic_cast<PopupToolDelayCapture*>(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture());
    ASSERT_NE(capture, nullptr);
    // Stands for the button being held until the delay has passed.
    EXPECT_TRUE(panel->UI_DoTimerNotify(capture->GetTimerID()));
    EXPECT_NE(button->GetPopupMenu(), nullptr) << "held: the menu opens";
    EXPECT_EQ(panel->GetCurrentToolID(), button->GetSelectedTool()->GetToolID()) << "and the shown tool activates";
    // The capture must be gone once the menu is open, or it would go on taking the mouse events
    // meant for the menu.
    EXPECT_EQ(nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture(), nullptr);

    // The release went to the menu's window; closing it without a choice,
    // the next click on another tool is that tool's, not the group's.
    button->GetPopupMenu()->Close(-1);
    // Closing with -1 chooses nothing, but the menu object stays until this timer releases it, and
    // the check for a null menu further down depends on that.
    EXPECT_TRUE(panel->UI_DoTimerNotify(button->GetMenuTimerID()));
    ToolPictureButtonP selection = panel->GetToolPictureButton(0);
    // The first button must not be the group itself, since a click on the active group would open
    // the menu again.
    ASSERT_NE(selection, button);
    ClickToolsPanelView(*selection);
    EXPECT_EQ(button->GetPopupMenu(), nullptr);
    EXPECT_TRUE(selection->IsDown());
    EXPECT_EQ(panel->GetCurrentToolID(), selection->GetSelectedTool()->GetToolID());
}

TEST_F(ToolsPanelFixture, QuickReleaseActivatesWithoutMenuAndAPressOnTheActiveGroupOpensItAtOnce)
{
    const int rectangle = 33325;
    ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(rectangle);
    ASSERT_GE(button->GetSubToolSize(), 2);
    ASSERT_FALSE(button->IsDown());
    const RectF frame = button->GetRootFrame();
    const RectF root = panel->GetRootFrameInPanel();
    const nubraui::ui::PointF at{root.x + frame.x + 4, root.y + frame.y + 4};
    auto* nodes = nubraui::ui::UI_NodeManager::Get(true);

    // Released before the delay: the shown tool activates, no menu.
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    // Shows that the press did begin the wait, so that ending it on the next line stands for a
    // release before the delay.
    ASSERT_NE(dynamic_cast<PopupToolDelayCapture*>(nodes->GetInputCapture()), nullptr);
    // Ended without firing the timer. The release that follows then finds no menu and activates
    // the shown tool.
    nodes->EndInputCapture(false);
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    EXPECT_EQ(button->GetPopupMenu(), nullptr);
    EXPECT_TRUE(button->IsDown());
    EXPECT_EQ(panel->GetCurrentToolID(), button->GetSelectedTool()->GetToolID());

    // A press on the group that is now active opens its menu at once.
    panel->UI_DoMouseEvent(panel.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    EXPECT_NE(button->GetPopupMenu(), nullptr);
    // With nothing to wait for, the press on the active group opens the menu directly and leaves
    // no capture behind.
    EXPECT_EQ(nodes->GetInputCapture(), nullptr);
    button->GetPopupMenu()->Close(-1);
    // Lets the button release the closed menu before the fixture takes the panel down.
    EXPECT_TRUE(panel->UI_DoTimerNotify(button->GetMenuTimerID()));
}

TEST_F(ToolsPanelFixture, ColourControlsFollowTheColourManager)
{
    tarvel::KestoColorSwatchButton* fill = panel->GetFillColorButton();
    tarvel::KestoColorSwatchButton* stroke = panel->GetStrokeColorButton();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(stroke, nullptr);
    // The fixture's white fill and black stroke: reading the red part alone is enough to tell them
    // apart.
    EXPECT_EQ(fill->GetColor().red, 1.0f);
    EXPECT_EQ(stroke->GetColor().red, 0.0f);

    // Swapping and the default colours are steps of a document: without
    // one they change nothing.
    theColorManager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true), false);
    // The fill is red and the stroke black here. A swap would bring the fill's red to 0 and the
    // stroke's to 1.
    panel->SwapColorButtonChanged(nullptr);
    EXPECT_EQ(fill->GetColor().red, 1.0f);
    EXPECT_EQ(fill->GetColor().green, 0.0f);
    EXPECT_EQ(stroke->GetColor().red, 0.0f);
    panel->DefaultColorButtonChanged(nullptr);
    // The default fill is white, so a green part of 1 would show that the defaults had been
    // applied.
    EXPECT_EQ(fill->GetColor().green, 0.0f);
    theColorManager.SetFillColor(false, TarvelColorDef({1, 1, 1, 1}, true), false);
    // The same well does follow a colour set on the manager, so the unchanged values above are not
    // due to a well that has stopped listening.
    EXPECT_EQ(fill->GetColor().green, 1.0f);

    // The none button acts on whichever of fill and stroke has the focus, so the fill is given it
    // first.
    theColorManager.SetFillFocus();
    ASSERT_NE(panel->GetNoneColorButton(), nullptr);
    // The handler reads the button's state and not the message, which is why the state is set by
    // hand and null can be passed.
    panel->GetNoneColorButton()->SetDown(true);
    panel->NoneColorButtonChanged(nullptr);
    EXPECT_TRUE(fill->mNoColor);
    panel->GetNoneColorButton()->SetDown(false);
    panel->NoneColorButtonChanged(nullptr);
    EXPECT_FALSE(fill->mNoColor);
}

// The shipped layout without the element of an id.
std::string ToolsPanelLayoutWithout(const std::string& id)
{
    // Finds the id, goes back to the bracket that opens its element and forward to the next "/>",
    // and cuts out all between. The element must therefore close itself: for one with children the
    // cut would end at the first child that does.
    std::string layout = ToolsPanelShippedLayout();
    const std::size_t at = layout.find("id=\"" + id + "\"");
    // An id that is not in the layout leaves the text as it was.
    if (at == std::string::npos)
        return layout;
    const std::size_t open = layout.rfind('<', at);
    const std::size_t close = layout.find("/>", at);
    // The 2 takes in the "/>" itself; without it the two characters would stay in the text and
    // spoil the layout.
    layout.erase(open, close + 2 - open);
    return layout;
}

TEST(ToolsPanelBuild, ShippedLayoutLayoutsLackingControlsAndNoResources)
{
    // No fixture is used here, so a manager left by an earlier test is removed before the panels
    // are built.
    CKestoToolManager::DeleteInstance();
    {
        SCOPED_TRACE("the shipped layout gives every control of its kind");
        auto panel = ToolsPanel::Make();
        panel->UI_SetSize(36, 600);
        panel->CreateControlsFrom(&ToolsPanelTestResources());
        ASSERT_NE(panel->GetPanelRoot(), nullptr);
        // The root element must become the panel's own root class and not a plain view, which a
        // check for null would not notice.
        EXPECT_NE(dynamic_cast<ToolsPanelRootView*>(panel->GetPanelRoot()), nullptr);
        EXPECT_EQ(panel->GetPanelRoot()->GetNodeID(), "ToolPanelRoot");
        // The parents are checked as well as the controls, because positions are relative to the
        // parent: a control under another view would be laid out in the wrong place.
        EXPECT_EQ(panel->GetToolsContainer()->GetParentView(), panel->GetPanelRoot());
        EXPECT_EQ(panel->GetColorContainer()->GetParentView(), panel->GetPanelRoot());
        EXPECT_EQ(panel->GetToolOptionsContainer()->GetParentView(), panel->GetPanelRoot());
        for (const char* id : {"StrokeColorSubview", "FillColorSubview", "ColorOptionsSubview"})
            EXPECT_EQ(panel->FindControl(id)->GetParentView(), panel->GetColorContainer()) << id;
        EXPECT_EQ(panel->GetStrokeColorButton()->GetParentView(), panel->FindControl("StrokeColorSubview"));
        EXPECT_EQ(panel->GetFillColorButton()->GetParentView(), panel->FindControl("FillColorSubview"));
        ASSERT_NE(panel->GetNoneColorButton(), nullptr);
        EXPECT_EQ(panel->GetNoneColorButton()->GetParentView(), panel->FindControl("ColorOptionsSubview"));
        for (const char* id : {"ColorDivider", "OptionsDivider"})
            EXPECT_NE(dynamic_cast<nubraui::controls::UI_Divider*>(panel->FindControl(id)), nullptr) << id;
        for (const char* id : {"StrokeColorLabel", "FillColorLabel", "DefaultColorsButton", "SwapColorsButton"})
            EXPECT_NE(dynamic_cast<tarvel::UI_PictureButton_Kesto*>(panel->FindControl(id)), nullptr) << id;
    }
    {
        SCOPED_TRACE("a layout without the none button builds and works");
        auto panel = ToolsPanel::Make();
        panel->UI_SetSize(36, 600);
        // BuildControls takes the layout text directly, which lets an altered layout be tried
        // without touching the resources.
        panel->BuildControls(ToolsPanelLayoutWithout("ColorNoneButton"));
        EXPECT_EQ(panel->GetNoneColorButton(), nullptr);
        EXPECT_EQ(panel->FindControl("ColorNoneButton"), nullptr);
        // The handler must cope with the button it belongs to being absent, as this one control
        // may be left out of a layout.
        panel->NoneColorButtonChanged(nullptr);
        panel->FinishCreate();
        EXPECT_NE(panel->GetToolPictureButton(0), nullptr);
    }
    {
        SCOPED_TRACE("a layout without the tools container raises and keeps nothing");
        auto panel = ToolsPanel::Make();
        try {
            // The tools container, unlike the none button, is required. Its absence is found as a
            // failed conversion, so the error speaks of a type and not of a missing id.
            panel->BuildControls(ToolsPanelLayoutWithout("ToolsContainer"));
            FAIL() << "no error";
        } catch (const revozodod::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid type conversion."), std::string::npos);
        }
        // A failed build must not leave the panel half filled: the root and the stroke button were
        // present in this layout, and still neither is kept.
        EXPECT_EQ(panel->GetPanelRoot(), nullptr);
        EXPECT_EQ(panel->GetStrokeColorButton(), nullptr);
    }
    {
        SCOPED_TRACE("a control of another kind raises");
        std::string layout = ToolsPanelShippedLayout();
        const std::string swatch = "<KestoColorSwatchButton id=\"FillColorButton\"";
        const std::size_t at = layout.find(swatch);
        // Stops the test when the text is not found, because the replacement below needs a valid
        // position.
        ASSERT_NE(at, std::string::npos);
        // Only the tag changes and the id stays, so the control is found by its name and is then
        // refused for its class.
        layout.replace(at, swatch.size(), "<UI_PictureButton_Kesto id=\"FillColorButton\"");
        auto panel = ToolsPanel::Make();
        EXPECT_THROW(panel->BuildControls(layout), revozodod::Exception);
        EXPECT_EQ(panel->GetFillColorButton(), nullptr);
    }
    {
        SCOPED_TRACE("an unreadable layout raises the builder's error");
        auto panel = ToolsPanel::Make();
        // The root element is never closed. This error comes from the builder, ahead of the
        // panel's own checks on its controls, and has a type of its own.
        EXPECT_THROW(panel->BuildControls("<ToolsPanelRoot id=\"ToolPanelRoot\">"), nubraui::ui::UI_NodeBuilderError);
        EXPECT_EQ(panel->GetPanelRoot(), nullptr);
    }
    {
        SCOPED_TRACE("without resources the panel stays empty");
        auto panel = ToolsPanel::Make();
        panel->UI_SetSize(36, 600);
        // Null resources are allowed and make no controls. The two calls after it, and the lookup
        // of a button, then have to work with no root.
        panel->CreateControlsFrom(nullptr);
        panel->FinishCreate();
        panel->RelayoutControls(panel->UI_GetLocalRectF());
        EXPECT_EQ(panel->GetPanelRoot(), nullptr);
        EXPECT_EQ(panel->GetToolPictureButton(0), nullptr);
    }
    // FinishCreate and the panels above may have made a manager; removing it keeps it from the
    // tests that follow.
    CKestoToolManager::DeleteInstance();
}

TEST(ToolsPanelTool, ToolTipWithAndWithoutShortcut)
{
    // Without a shortcut the tip is the bare name. With one, the shortcut follows in brackets
    // after a space, and an empty pair of brackets is never shown.
    Tool tool(51119, u"Global Transform", "Global3D", 2);
    EXPECT_EQ(tool.GetToolTipString(), u"Global Transform");
    tool.SetShortcutString(u"X");
    EXPECT_EQ(tool.GetToolTipString(), u"Global Transform (X)");
}

#include "Tools/src/panel/ToolOptions.h"

namespace {

int CountToolOptionButtons(int toolID)
{
    ToolDescriptorList list;
    // Fills the caller's list, which is empty here, so its size is the number of option buttons
    // for that tool.
    GetToolOptionDescriptorList(toolID, list);
    return static_cast<int>(list.size());
}

} // namespace

TEST(ToolsPanelOptions, DescriptorListsAndTexts)
{
    // Starts from a new manager, so that a state left by an earlier test has no say in the lists.
    CKestoToolManager::DeleteInstance();
    CKestoToolManager::GetInstance();
    struct Case {
        int toolID;
        int buttons;
    };
    // An id may be negative, as -3 is here with two buttons, and a tool without options gives an
    // empty list and no error.
    const Case cases[] = {{33503, 5}, {33504, 3}, {33507, 5}, {33508, 3}, {-3, 2}, {33510, 0}, {33739, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolID);
        EXPECT_EQ(CountToolOptionButtons(c.toolID), c.buttons);
    }
    ToolDescriptorList negative;
    GetToolOptionDescriptorList(-3, negative);
    // The order in the list matters as well as the count, since code that reads the list by index
    // relies on it.
    EXPECT_EQ(negative[0]->buttonID, 50852);
    EXPECT_EQ(negative[1]->buttonID, 650);

    ToolDescriptorList eraser;
    GetToolOptionDescriptorList(33504, eraser);
    // Index 2 is within range because the table above has found three buttons for this tool.
    ASSERT_EQ(eraser[2]->buttonID, 32949);
    EXPECT_EQ(eraser[2]->GetEntryCount(), 10);
    // The slot holds ten entries and refuses an eleventh by answering false. The next check reads
    // index 9, the last one, to show that the refused entry did not replace it.
    EXPECT_FALSE(AddTool(*eraser[2], 11, 25081, u"EraserShape11", false)) << "a full slot takes nothing";
    EXPECT_EQ(eraser[2]->GetPNGBaseResName(9).ToUtf8(), "EraserShape10");

    EXPECT_EQ(GetToolTipFromStringID(51119), u"Global Transform");
    // Some texts have the shortcut written into them, as this one has, while others are the bare
    // name. An id without a text gives an empty string.
    EXPECT_EQ(GetToolTipFromStringID(50851), u"Object Drawing (J)");
    EXPECT_EQ(GetToolTipFromStringID(32841), u"Brush Mode");
    EXPECT_EQ(GetToolTipFromStringID(32828), u"Paint Behind");
    EXPECT_EQ(GetToolTipFromStringID(1), u"");
    CKestoToolManager::DeleteInstance();
}

TEST_F(ToolsPanelFixture, BrushShowsTabletButtonsAfterPressureAndStillFollowsItsProperties)
{
    const int brushID = 33503;
    ToolPictureButtonP brushButton = panel->GetToolMap()->GetToolButtonFromToolID(brushID);
    // The button needs the index within its group as well, so that the brush becomes active even
    // if the group shows another tool.
    brushButton->ActivateButton(panel->GetToolMap()->GetToolIndexFromToolID(brushID));
    ASSERT_EQ(panel->GetCurrentToolID(), brushID);
    // The same five as in the descriptor table above, before a tablet has reported pressure.
    EXPECT_EQ(panel->GetToolOptionsContainer()->GetChildren().size(), 5u);

    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    // The flag is static and would outlast the test, so its value is kept here and put back on the
    // last line.
    const bool hadPressure = ToolCaptureInk::s_havePressure;
    ToolCaptureInk::s_havePressure = true;
    TOOL* brush = manager->GetSelectedTool();
    ASSERT_NE(brush, nullptr);
    // Setting the flag tells nobody. This message from the active tool makes the panel load its
    // options again, and the two extra buttons take the count from 5 to 7.
    brush->BroadcastToolPropertyChangedMessage(32834);
    EXPECT_EQ(panel->GetToolOptionsContainer()->GetChildren().size(), 7u);
    EXPECT_EQ(panel->GetShownTool(), brush) << "the reload records the brush again";

    // A later change still reaches its buttons: object drawing on the manager.
    ToolPictureButtonP objectDrawing = panel->GetOptionMap()->GetToolButtonFromToolButtonID(50852);
    // The field is changed directly, and the message after it is what makes the button follow.
    // Doing it twice checks both directions and leaves the option as it was found.
    manager->useObjectDrawingModel = !manager->useObjectDrawingModel;
    brush->BroadcastToolPropertyChangedMessage(50852);
    EXPECT_EQ(objectDrawing->IsDown(), manager->useObjectDrawingModel);
    manager->useObjectDrawingModel = !manager->useObjectDrawingModel;
    brush->BroadcastToolPropertyChangedMessage(50852);
    EXPECT_EQ(objectDrawing->IsDown(), manager->useObjectDrawingModel);
    ToolCaptureInk::s_havePressure = hadPressure;
}

TEST_F(ToolsPanelFixture, ToggleOptionSetsItsPropertyAndGroupsKeepAnOutOfRangeValue)
{
    const int rectangle = 33325;
    ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(rectangle);
    button->ActivateButton(panel->GetToolMap()->GetToolIndexFromToolID(rectangle));
    ASSERT_EQ(panel->GetCurrentToolID(), rectangle);
    // Checked first, because the lookup on the next line needs the option button to be present for
    // this tool.
    ASSERT_TRUE(panel->GetOptionMap()->ToolButtonIDExists(50852));
    ToolPictureButtonP objectDrawing = panel->GetOptionMap()->GetToolButtonFromToolButtonID(50852);
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    const bool before = manager->useObjectDrawingModel;
    // One click has to change the manager's value and the look of the button together. The second
    // click below takes the value back, so the test does not depend on what it was at the start.
    ClickToolsPanelView(*objectDrawing);
    EXPECT_EQ(manager->useObjectDrawingModel, !before);
    EXPECT_EQ(objectDrawing->IsDown(), !before);
    ClickToolsPanelView(*objectDrawing);
    EXPECT_EQ(manager->useObjectDrawingModel, before);

    // A group answering a value at or past its count keeps its entry.
    ToolOptionButtonP group = std::make_shared<ToolOptionButton>(32841, std::make_shared<Tool>(32832, u"a", "PaintNormal", 2));
    group->AddSubTool(std::make_shared<Tool>(32830, u"b", "PaintFills", 2));
    panel->AddToolOption(group);
    // Starts on 1 so that the move to 0 can be seen; a group still at its first entry would pass
    // without being updated.
    group->SetSelectedToolIndex(1);
    panel->UpdateToolOptionButtonState(group);  // the rectangle answers 0 for 32841
    EXPECT_EQ(group->GetSelectedToolIndex(), 0);
    group->SetSelectedToolIndex(1);
    EXPECT_EQ(group->GetSelectedToolIndex(), 1);
}

namespace {

// A tool whose fill may not be set to no colour. The remaining behaviour is that of the base
// class.
struct ToolsPanelNoNoneFillTool : TOOL {
    bool IsNoneValidFillColor() override { return false; }
};

} // namespace

TEST_F(ToolsPanelFixture, NoColourFillShowsTheColourWhileTheActiveToolRefusesNone)
{
    // Shows the normal case first: with the starting tool active, the well does take on no colour.
    // The difference further down is then due to the other tool.
    theColorManager.SetNoneFill(true);
    EXPECT_TRUE(panel->GetFillColorButton()->mNoColor) << "the selection tool allows no colour";
    theColorManager.SetNoneFill(false);

    // Outlives the tool manager, which keeps a pointer to its active tool.
    static ToolsPanelNoNoneFillTool refusing;
    // Makes the refusing tool the active one, which is the tool asked whether a fill without
    // colour is allowed.
    CKestoToolManager::GetInstance()->SetTempTool(&refusing, 0, 0, 0);
    // Set to none, the fill keeps its colour, which the well shows.
    theColorManager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true), false);
    // Asks for no colour and passes blue along with it. As the tool refuses, the fill stays red:
    // the well shows neither the none mark nor the blue.
    theColorManager.SetFillColor(true, TarvelColorDef({0, 0, 1, 1}, true), false);
    EXPECT_FALSE(panel->GetFillColorButton()->mNoColor);
    EXPECT_EQ(panel->GetFillColorButton()->GetColor().red, 1.0f);
    EXPECT_EQ(panel->GetFillColorButton()->GetColor().blue, 0.0f);

    // A panel built at this moment shows the none state all the same, since the tool's refusal
    // takes effect on later changes and not while the well is being set up.
    auto fresh = ToolsPanel::Make();
    fresh->UI_SetSize(36, 600);
    fresh->CreateControlsFrom(&ToolsPanelTestResources());
    EXPECT_TRUE(fresh->GetFillColorButton()->mNoColor) << "at construction no colour shows";
    // The extra panel goes before the manager does, in the same order as in the fixture.
    fresh.reset();
    CKestoToolManager::DeleteInstance();
    // The colour manager is not made anew with the tool manager, so the white fill is put back by
    // hand.
    theColorManager.SetFillColor(false, TarvelColorDef({1, 1, 1, 1}, true), false);
}

#include <filesystem>
#include <fstream>
#include <string_view>

#include "nubraui/drawbot/Drawbot.h"

namespace {

void WriteToolsPanelTestFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as given. In text mode some platforms would change the line ends
    // inside the PNG signature, and the file would no longer count as an image.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(ToolsPanelTool, CustomIconsAreRegularImageFilesOfAtMostOneMebibyte)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto_tools_panel_icons";
    // Clears what a broken-off run may have left, so that missing.png is really missing.
    std::filesystem::remove_all(dir);
    // Makes the test folder and, inside it, a folder with the name of an image file, to show that
    // the name alone is not enough.
    std::filesystem::create_directories(dir / "folder.png");
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    WriteToolsPanelTestFile(dir / "good.png", png);
    WriteToolsPanelTestFile(dir / "x2_good.png", png + "2");
    WriteToolsPanelTestFile(dir / "text.png", "not an image");
    // The signature and the text are 12 bytes, so this file is 12 bytes over the limit, although
    // it starts as an image does.
    WriteToolsPanelTestFile(dir / "huge.png", png + std::string(kMaxCustomIconBytes, 'x'));
    struct Case {
        const char* file;
        double scale;
        const char* picture;  // null: none, the named icon shows
    };
    // At scale 2 the file with the x2_ prefix beside the named one is used. The path given to the
    // tool is that of good.png both times.
    const Case cases[] = {
        {"good.png", 1, "good.png"},   {"good.png", 2, "x2_good.png"}, {"text.png", 1, nullptr},
        {"huge.png", 1, nullptr},      {"folder.png", 1, nullptr},     {"missing.png", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Tool tool(-5, u"Script", "Select", 4);
        tool.SetCustomIconPath(revozodod::utility::UTF8to16((dir / c.file).string()));
        const nubraui::controls::UI_PictureP picture = tool.GetCustomToolImage(0, c.scale);
        if (!c.picture) {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name, c.picture);
        // The same pointer and not just an equal picture, so the file is not loaded again for the
        // second call.
        EXPECT_EQ(tool.GetCustomToolImage(0, c.scale), picture) << "kept once loaded";
    }
    std::filesystem::remove_all(dir);
}

namespace {

// Reads the pictures whose bytes end in "picture"; anything else is none.
struct ToolsPanelIconReader : nubraui::drawbot::DrawSupplier {
    // The smallest picture that agrees with itself: one pixel, four bytes in its row and four
    // bytes of data.
    struct Picture : nubraui::drawbot::BufferImage {
        int32_t Width() const override { return 1; }
        int32_t Height() const override { return 1; }
        int32_t RowBytes() const override { return 4; }
        const uint8_t* Data() const override { return pixel; }
        uint8_t pixel[4] = {};
    };
    // Answers null because these tests only decode pictures and do not need new buffers.
    nubraui::drawbot::BufferImageP NewBufferImage(int32_t, int32_t, int32_t, int, uint8_t*,
                                                  nubraui::drawbot::DataDeleter) override
    {
        return nullptr;
    }
    nubraui::drawbot::BufferImageP DecodeImage(const uint8_t* bytes, size_t size) override
    {
        // Counted before the bytes are looked at, so refused files count too. This shows which
        // files reached the reader at all.
        ++reads;
        // The bytes come with a size and need not end in a zero, so the size bounds the text.
        const std::string_view text(reinterpret_cast<const char*>(bytes), size);
        return text.ends_with("picture") ? std::make_shared<Picture>() : nullptr;
    }
    int reads = 0;
};

} // namespace

// An icon file the application cannot read as a picture (cut short, or
// claiming more pixels than an icon may have) is no icon, though it starts
// as an image file does: the named icon shows instead. It is read once.
TEST(ToolsPanelTool, CustomIconsAreFilesTheApplicationReadsAsPictures)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto_tools_panel_icon_reads";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    WriteToolsPanelTestFile(dir / "good.png", png + "picture");
    WriteToolsPanelTestFile(dir / "cut.png", png + "pic");
    // The escape \xFF takes all the hex digits that follow it. The p of the text is not one, so
    // the three signature bytes end where they should.
    WriteToolsPanelTestFile(dir / "good.jpg", "\xFF\xD8\xFFpicture");
    // Ends as the reader wants, but lacks an image signature.
    WriteToolsPanelTestFile(dir / "text.png", "a picture");
    struct Case {
        const char* file;
        bool picture;
        int reads;  // by the application's reader
    };
    // The signature is checked before the reader is asked. That is why text.png has 0 reads, while
    // cut.png passes the first check, is read once and is then refused.
    const Case cases[] = {{"good.png", true, 1}, {"cut.png", false, 1}, {"good.jpg", true, 1}, {"text.png", false, 0}};
    ToolsPanelIconReader reader;
    // The supplier is shared by the whole program. It is put back at the end, because the reader
    // is a local object and the pointer to it must not be used after the test.
    nubraui::drawbot::DrawSupplier* const before = nubraui::drawbot::GetDrawSupplier();
    nubraui::drawbot::SetDrawSupplier(&reader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One reader serves all the cases, so its count starts again for each.
        reader.reads = 0;
        Tool tool(-5, u"Script", "Select", 4);
        tool.SetCustomIconPath(revozodod::utility::UTF8to16((dir / c.file).string()));
        const nubraui::controls::UI_PictureP picture = tool.GetCustomToolImage(0, 1);
        EXPECT_EQ(picture != nullptr, c.picture);
        // The second request must be answered from the kept picture. Another decode would make the
        // count 2 and fail the check below.
        if (picture)
            EXPECT_EQ(tool.GetCustomToolImage(0, 1), picture);
        EXPECT_EQ(reader.reads, c.reads);
    }
    nubraui::drawbot::SetDrawSupplier(before);
    std::filesystem::remove_all(dir);
}

TEST_F(ToolsPanelFixture, KeysNobodyHandlesAreNotHandled)
{
    // The answer false matters to the caller, which can then offer the key elsewhere. A panel that
    // claimed it would swallow keys it has no use for.
    const nubraui::ui::KeyboardEvent key(nubraui::ui::KeyboardEvent::kPress, u'q', 0, true);
    EXPECT_FALSE(panel->UI_DoKeyboardEvent(panel.get(), key));
}

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

namespace {

// Keeps the colours of the paths filled.
struct ToolsPanelPathRecorder : nubraui::drawbot::Drawbot {
    std::vector<nubraui::drawbot::ColorRGBA> fills;
    // Drawing pixels and images is ignored, so a button's icon adds nothing to the list and what
    // remains is the mark, which is a filled path.
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void FillPath(const nubraui::drawbot::Path&, const nubraui::drawbot::ColorRGBA& colour) override
    {
        fills.push_back(colour);
    }
};

} // namespace

TEST_F(ToolsPanelFixture, GroupMarkOnlyOnGroupsGreyWhenDisabled)
{
    // Two pure colours make the marks easy to tell apart: 282 is red and 283 is blue. Both values
    // of a pair are the same, so it does not matter which of them is in use.
    nubraui::ui::InstallThemeColor(282, {1, 0, 0, 1}, {1, 0, 0, 1});
    nubraui::ui::InstallThemeColor(283, {0, 0, 1, 1}, {0, 0, 1, 1});
    auto single = std::make_shared<ToolPictureButton>(300, std::make_shared<Tool>(1, u"a", "Select", 4));
    single->SetFrame({0, 0, 32, 26});
    ToolsPanelPathRecorder plain;
    single->UI_Draw(plain);
    EXPECT_TRUE(plain.fills.empty()) << "one tool: no mark";

    // The second tool turns the button into a group, and the same button now draws one mark.
    single->AddSubTool(std::make_shared<Tool>(2, u"b", "Line", 4));
    ToolsPanelPathRecorder enabled;
    single->UI_Draw(enabled);
    ASSERT_EQ(enabled.fills.size(), 1u);
    EXPECT_EQ(enabled.fills[0].red, 1.0f);
    // Disabling keeps the mark and changes its colour from 282 to 283. The new recorder below
    // keeps the earlier fill out of the count.
    single->SetEnabled(false);
    ToolsPanelPathRecorder disabled;
    single->UI_Draw(disabled);
    ASSERT_EQ(disabled.fills.size(), 1u);
    EXPECT_EQ(disabled.fills[0].blue, 1.0f);
}

TEST_F(ToolsPanelFixture, TheCurrentToolsButtonActivatesNothing)
{
    // Counts the messages about a change of tool, so that a needless activation of the same tool
    // shows even though the tool id would look the same afterwards.
    struct Counter : orrin::messaging::Listener<const ActiveToolChangedMessage&> {
        int count = 0;
        void ListenToMessage(const ActiveToolChangedMessage&) override { ++count; }
    } counter;
    counter.ListenTo(CKestoToolManager::GetInstance()->GetActiveToolBroadcaster());
    ToolPictureButtonP active = panel->GetToolPictureButton(panel->GetActiveButtonIndex());
    ASSERT_NE(active, nullptr);
    // With a single tool there is no group menu that could take the click, so the click does reach
    // the point where it would activate.
    ASSERT_EQ(active->GetSubToolSize(), 1);
    const int current = panel->GetCurrentToolID();
    ClickToolsPanelView(*active);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(panel->GetCurrentToolID(), current);
    EXPECT_TRUE(active->IsDown());
}

// A one-row menu, its reports recorded.
struct ToolsMenuProbe {
    // Declared before the menu, so it is destroyed after it and a report during the menu's end
    // still has a place to go. The callback holds the address of this object, which must therefore
    // not be copied or moved.
    std::vector<int> reports;
    std::shared_ptr<ToolPopupMenu> menu = std::make_shared<ToolPopupMenu>(
        [this](const ToolPopupMenuChangedMessage& m) { reports.push_back(m.GetToolIndex()); });
    ToolsMenuProbe()
    {
        menu->AddButtons({{std::make_shared<Tool>(1, u"a", "Select", 4), true},
                          {std::make_shared<Tool>(2, u"b", "Subselect", 4), false}});
        menu->DoPopup({100, 100, 32, 26});
    }
};

TEST(ToolsPanelMenu, EveryWayOutReportsOnceAndHides)
{
    // Rows are 22 high and counted from 0, so y 30 lies in the second row, which is index 1. The
    // wheel event at y 5 lies in the first row and still chooses nothing.
    const MouseEvent pressRow1(MouseEvent::kPress, 1, 1, {10, 30}, 0);
    const MouseEvent releaseRow1(MouseEvent::kRelease, 1, 0, {10, 30}, 0);
    const MouseEvent wheel(MouseEvent::kWheel, 0, 0, {10, 5}, 0);
    const nubraui::ui::KeyboardEvent escape(nubraui::ui::KeyboardEvent::kPress, 27, 53, false);
    struct Case {
        const char* name;
        std::function<void(ToolPopupMenu&)> act;
        int expected;
    };
    // Several cases go on after the menu has closed: Escape is sent twice, and a Close(0) follows
    // the closing by the screen. The first way out decides, and what comes later must add no
    // second report.
    const std::vector<Case> cases = {
        {"press then release on a row", [&](ToolPopupMenu& m) { m.UI_DoMouseEvent(&m, pressRow1); m.UI_DoMouseEvent(&m, releaseRow1); }, 1},
        {"release on a row", [&](ToolPopupMenu& m) { m.UI_DoMouseEvent(&m, releaseRow1); }, 1},
        {"wheel in the window", [&](ToolPopupMenu& m) { m.UI_DoMouseEvent(&m, wheel); }, -1},
        {"Escape", [&](ToolPopupMenu& m) { EXPECT_TRUE(m.UI_DoKeyboardEvent(&m, escape)); m.UI_DoKeyboardEvent(&m, escape); }, -1},
        {"the screen closed it", [](ToolPopupMenu& m) { m.ClosedByScreen(); m.Close(0); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolsMenuProbe probe;
        EXPECT_TRUE(probe.menu->IsOpen());
        // Two rows of 22.
        EXPECT_EQ(probe.menu->GetHeight(), 44);
        c.act(*probe.menu);
        // Compares the whole list, so a second report fails the check as surely as a wrong one.
        EXPECT_EQ(probe.reports, std::vector<int>{c.expected});
        EXPECT_FALSE(probe.menu->IsOpen());
        // A menu serves for one showing. Opening it again does nothing, and a new menu has to be
        // made for the next time.
        probe.menu->DoPopup({0, 0, 10, 10});
        EXPECT_FALSE(probe.menu->IsOpen()) << "closed for good";
    }
}

// A press on the owning button (outside the window) closes the menu with
// -1 and still reaches the button; a press inside the window is the row's.
TEST(ToolsPanelMenu, PressOutsideClosesAndGoesOn)
{
    ToolsMenuProbe probe;
    probe.menu->UI_SetShown(true);
    auto owner = std::make_shared<UI_View>();
    const MouseEvent press(MouseEvent::kPress, 1, 1, {4, 4}, 0);
    // Offered with the menu itself as the target, the press counts as inside: the filter does not
    // close the menu and leaves the press to the rows.
    EXPECT_FALSE(UI_View::UI_OfferToMouseFilters(probe.menu.get(), press));
    EXPECT_TRUE(probe.reports.empty());
    // The target is now a view outside the menu. The menu closes, but the filter still answers
    // false; answering true would stop the press, and the button would need a second click.
    EXPECT_FALSE(UI_View::UI_OfferToMouseFilters(owner.get(), press)) << "the press goes on to the button";
    EXPECT_EQ(probe.reports, std::vector<int>{-1});
}

TEST(ToolsPanelMenu, SizeFollowsTheLongestNameAndShortcut)
{
    ToolPopupMenu menu(nullptr);
    auto tool = std::make_shared<Tool>(1, u"Selection Tool", "Select", 4);
    menu.AddButtons({{tool, true}});
    // The width is the name and the shortcut measured at size 12 plus a fixed 70, rounded up so
    // that the text is not cut by part of a pixel. The menu is never shown here: the size follows
    // from adding the rows.
    const float expected = std::ceil(nubraui::controls::MeasureText(tool->GetName(), 12).width +
                                     nubraui::controls::MeasureText(tool->GetShortcutString(), 12).width + 70);
    EXPECT_EQ(menu.UI_GetGlobalStructureRect().width, expected);
    EXPECT_EQ(menu.UI_GetGlobalStructureRect().height, 22);
}

// The first placement that fits one monitor (1400 by 900 headless).
TEST(ToolsPanelMenu, PlacementsKeepTheWindowOnOneMonitor)
{
    struct Case {
        const char* name;
        RectF anchor;
        float width, height;
        RectF expected;
    };
    // An anchor at y 880 with a height of 10 ends at 890. A menu of 44 with its top at 880 would
    // reach 924, past 900, so its bottom is aligned instead: 890 - 44 = 846. An anchor at x 1300
    // would need 1332 + 150 = 1482, past 1400, so the menu goes to the left at 1300 - 150 = 1150.
    const std::vector<Case> cases = {
        {"right, tops aligned", {100, 100, 32, 26}, 150, 44, {132, 100, 150, 44}},
        {"right, bottoms aligned", {100, 880, 32, 10}, 150, 44, {132, 846, 150, 44}},
        {"left, tops aligned", {1300, 100, 32, 26}, 150, 44, {1150, 100, 150, 44}},
        {"left, bottoms aligned", {1300, 880, 32, 10}, 150, 44, {1150, 846, 150, 44}},
        {"below, left edges aligned", {0, 100, 1350, 26}, 150, 44, {0, 126, 150, 44}},
        {"above, left edges aligned", {0, 850, 1350, 10}, 150, 44, {0, 806, 150, 44}},
        {"larger than every monitor: above and to the left", {100, 100, 32, 26}, 2000, 1000, {-1900, -900, 2000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The anchor is the button's rectangle. The last case fits nowhere and is still given a
        // place, 100 - 2000 and 100 - 1000, so callers need not handle a failure.
        const RectF r = ToolPopupMenu::PlaceBeside(c.anchor, c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST_F(ToolsPanelFixture, TwoColumnsFitDividersToTheGridAndCentreTheRoot)
{
    // 80 has room for two columns, which take 70, but not for three, which would take 104.
    panel->UI_SetSize(80, 600);
    panel->RelayoutControls(panel->UI_GetLocalRectF());
    const float gridWidth = panel->GetToolsContainer()->GetFrame().width;
    EXPECT_EQ(gridWidth, 70) << "two columns of 32 with gap 2 and margins 2";
    for (const auto& child : panel->GetToolsContainer()->GetChildren()) {
        if (dynamic_cast<nubraui::controls::UI_Divider*>(child.get())) {
            // The divider spans the grid less the margin of 2 on both sides, here 70 - 4 = 66. It
            // does not keep the width of one button.
            EXPECT_EQ(child->GetFrame().width, gridWidth - 4);
        }
    }
    const RectF root = panel->GetPanelRoot()->GetFrame();
    // The space left over is halved and rounded down, so the root starts on a whole pixel: a root
    // 70 wide would be at 5, and one 71 wide at 4.
    EXPECT_EQ(root.x, std::floor((80 - root.width) * 0.5f));
}
