/*
 * Drives the layout engine without a window system: layouts are parsed from text, and the frames,
 * visibility, cells and actions that result are checked by node name. Most tests build a root
 * through the fixture, change a cell or a control, and look the nodes up again through the engine.
 * Where a cell is set or a node hidden directly, RunRootBehavior has to follow before the new
 * placing can be read. The last tests cover the sub-view container and the localised texts.
 */
#include "nubraardwynilsk/Ilsk.h"

#include "revozodod/Errors.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace nubraardwynilsk;
using namespace nubraui::controls;

namespace {

// The engine holds a raw pointer to each root it built, while the fixture owns the root. TearDown
// therefore releases it first, and `root` is declared after `engine` so that it is also destroyed
// before it.
class IlskTest : public testing::Test {
protected:
    // A parse error passes straight through to the test, and the fixture's `root` keeps what it
    // held, since the assignment never happens.
    std::unique_ptr<UI_NUBRAIlskRoot> Build(const std::string& layout, corvane::sheet_ptr sheet = nullptr)
    {
        std::istringstream in(layout);
        std::unique_ptr<UI_NUBRAIlskRoot> root(engine.ParseIlskScript(in, sheet, nullptr, "test.ilsk"));
        return root;
    }
    void TearDown() override
    {
        if (root)
            engine.Release(root.get());
    }
    UI_Ilsk engine{nullptr, nullptr};
    std::unique_ptr<UI_NUBRAIlskRoot> root;
};

// A missing node gives a frame of -1 in every field, so the comparison fails with readable numbers
// instead of a null pointer being followed.
RectF FrameOf(UI_Ilsk& engine, const char* name)
{
    UI_ViewP view = engine.GetUINodePtr(name);
    return view ? view->GetFrame() : RectF{-1, -1, -1, -1};
}

TEST_F(IlskTest, ColumnsAndRowsPlaceWithMarginsSpacingAndAlignment)
{
    root = Build(R"(<layout name="L" margin="10" spacing="5">
        <placeholder name="A" width="100" height="20"/>
        <row horizontal="right" spacing="4">
          <placeholder name="B" width="30" height="10" vertical="center"/>
          <placeholder name="C" width="40" height="30"/>
        </row>
        <placeholder name="D" width="10" height="10" horizontal="fill"/>
      </layout>)");
    // The layout names no kind, and a dialog is still expected as its root.
    ASSERT_TRUE(root->GetParentDialog());
    const auto rect = root->GetParentDialog()->GetStructureRect();
    // The widest child is A with 100, as the row needs 30 + 4 + 40 = 74; the margin of 10 on both
    // sides makes 120.
    EXPECT_EQ(rect.right - rect.left, 120);
    EXPECT_EQ(rect.bottom - rect.top, 10 + 20 + 5 + 30 + 5 + 10 + 10);
    // B and C are measured from their row: B is centred in its height of 30, at (30 - 10) / 2 =
    // 10, and C starts at 30 + 4 = 34. D is filled from 10 to the column's 100 and starts at 10 +
    // 20 + 5 + 30 + 5 = 70.
    const struct {
        const char* name;
        RectF frame;  // in the parent's coordinates
    } cases[] = {
        {"A", {10, 10, 100, 20}}, {"B", {0, 10, 30, 10}}, {"C", {34, 0, 40, 30}}, {"D", {10, 70, 100, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RectF frame = FrameOf(engine, c.name);
        EXPECT_EQ(frame.x, c.frame.x);
        EXPECT_EQ(frame.y, c.frame.y);
        EXPECT_EQ(frame.width, c.frame.width);
        EXPECT_EQ(frame.height, c.frame.height);
    }
    // The row of 74 stands at the right of the 100 wide column.
    EXPECT_EQ(engine.GetUINodePtr("B")->GetParentView()->GetFrame().x, 10 + 100 - 74);
}

// A column drops a hidden child, but a stack lays its children over each other and keeps the size
// of the largest, shown or not. Here P1 gives the stack its height of 30 even after P2 has
// replaced it.
TEST_F(IlskTest, HiddenNodesCollapseWhenTheirCellChangesAndStacksKeepTheirRoom)
{
    auto sheet = std::make_shared<corvane::sheet_t>();
    sheet->set("more", true);
    sheet->set("page", 1.0);
    sheet->update();
    root = Build(R"(<layout margin="0" spacing="0">
        <placeholder name="Top" width="50" height="10"/>
        <group name="G" visible="more" margin="0" spacing="0"><placeholder width="50" height="40"/></group>
        <group name="H" visible="!more" margin="0"><placeholder width="50" height="5"/></group>
        <stack name="S"><placeholder name="P1" width="20" height="30" visible="page"/><placeholder name="P2" width="60" height="10" visible="!page"/></stack>
        <placeholder name="Bottom" width="50" height="10"/>
      </layout>)",
                 sheet);
    auto height = [&] {
        const auto r = root->GetParentDialog()->GetStructureRect();
        return r.bottom - r.top;
    };
    // Top 10, G 40, the stack 30 and Bottom 10; H is hidden and adds nothing. Bottom thus starts
    // at 80, and at 10 + 5 + 30 = 45 once H has taken the place of G.
    EXPECT_EQ(height(), 10 + 40 + 30 + 10);
    EXPECT_EQ(FrameOf(engine, "Bottom").y, 80);
    EXPECT_FALSE(engine.GetUINodePtr("H")->IsVisible());
    sheet->set("more", false);
    // The cell holds a number: 1 counts as true and 0 as false in a visible attribute, so this
    // swaps P1 for P2.
    sheet->set("page", 0.0);
    sheet->update();
    engine.RunRootBehavior();
    EXPECT_FALSE(engine.GetUINodePtr("G")->IsVisible());
    EXPECT_TRUE(engine.GetUINodePtr("H")->IsVisible());
    EXPECT_FALSE(engine.GetUINodePtr("P1")->IsVisible());
    EXPECT_EQ(height(), 10 + 5 + 30 + 10) << "the group collapsed, the stack kept its room";
    EXPECT_EQ(FrameOf(engine, "Bottom").y, 45);
}

// Inside a container marked to collapse, a node the code hides takes no
// room at the next evaluation, nor a row all of whose nodes it hid;
// elsewhere a node hidden by the code keeps its room.
TEST_F(IlskTest, ContainersMarkedToCollapseGiveNoRoomToWhatTheCodeHides)
{
    root = Build(R"(<layout margin="0" spacing="0">
        <column name="C" collapse="true" spacing="0">
          <placeholder name="A" width="50" height="10"/>
          <row name="R" spacing="0"><placeholder name="R1" width="20" height="7"/><placeholder name="R2" width="30" height="7"/></row>
          <placeholder name="B" width="50" height="10"/>
        </column>
        <column spacing="0">
          <placeholder name="K" width="50" height="4"/>
          <placeholder name="Last" width="50" height="10"/>
        </column>
      </layout>)");
    auto height = [&] {
        const auto r = root->GetParentDialog()->GetStructureRect();
        return r.bottom - r.top;
    };
    ASSERT_EQ(height(), 10 + 7 + 10 + 4 + 10);
    // The row keeps its height of 7 because R2 is still shown, so the total height does not
    // change; R2 just moves from x 20 to 0.
    engine.GetUINodePtr("R1")->SetVisible(false);
    engine.RunRootBehavior();
    EXPECT_EQ(FrameOf(engine, "R2").x, 0) << "the hidden node's width went";
    EXPECT_EQ(height(), 10 + 7 + 10 + 4 + 10);
    // With R2 gone too, the row inside C has no shown node left and its 7 go. K is hidden in the
    // same way, but its column is not marked, so its 4 stay in the total.
    engine.GetUINodePtr("R2")->SetVisible(false);
    engine.GetUINodePtr("K")->SetVisible(false);
    engine.RunRootBehavior();
    EXPECT_EQ(FrameOf(engine, "B").y, 10) << "the emptied row went";
    EXPECT_EQ(height(), 10 + 10 + 4 + 10) << "the unmarked column kept the hidden node's room";
    // One shown node is enough to bring the row back, so B returns to 10 + 7 = 17 although R2 is
    // still hidden.
    engine.GetUINodePtr("R1")->SetVisible(true);
    engine.RunRootBehavior();
    EXPECT_EQ(FrameOf(engine, "B").y, 17);
    EXPECT_THROW(Build(R"(<layout><button name="P" text="x" collapse="true"/></layout>)"), corvane::parse_error)
        << "only containers collapse";
}

// Follows a value both ways: from the cells into the controls when the layout is built, then from
// the user's input back into the cells.
TEST_F(IlskTest, BoundControlsWriteTheirCellAndButtonsSendTheirActions)
{
    auto sheet = std::make_shared<corvane::sheet_t>();
    sheet->set("is_expanded", false);
    sheet->set("name", std::string("Layer 1"));
    sheet->update();
    std::vector<std::string> actions;
    engine.SetActionHandler([&](const corvane::name_t& name, const corvane::any_regular_t& value) {
        actions.push_back(name.str() + "=" + std::to_string(value.to_number()));
    });
    root = Build(R"(<layout>
        <disclosure name="T" bind="is_expanded" text="More"/>
        <group name="G" visible="is_expanded"><edit_text name="E" bind="name"/></group>
        <button name="UI_OK" text="OK" action="do_ok" value="7" default="true"/>
      </layout>)",
                 sheet);
    auto triangle = GetUINodeAs<UI_DisclosureTriangleButton>(engine, "T");
    auto edit = GetUINodeAs<UI_TextEdit>(engine, "E");
    EXPECT_EQ(edit->GetText(), u"Layer 1");
    EXPECT_FALSE(engine.GetUINodePtr("G")->IsVisible());
    // The toggle alone must write the cell and show the group: the test calls neither update nor
    // RunRootBehavior here.
    triangle->Toggle();
    EXPECT_TRUE(sheet->get("is_expanded").to_bool());
    EXPECT_TRUE(engine.GetUINodePtr("G")->IsVisible());
    edit->UI_UserEditedText(u"Ball");
    EXPECT_EQ(sheet->get("name").to_string(), "Ball");
    GetUINodeAs<UI_TextButton>(engine, "UI_OK")->Click();
    // The handler writes the value with std::to_string, which prints a floating-point number with
    // six decimals, so 7 reads 7.000000.
    EXPECT_EQ(actions, (std::vector<std::string>{"do_ok=7.000000"}));
    // No node is marked focus="true", so the first text field is chosen, even though the
    // disclosure stands before it.
    EXPECT_EQ(root->GetNodeWithInitialFocus(), edit);
    // A node of another kind throws, while a name that does not exist gives null; callers have to
    // handle the two apart.
    EXPECT_THROW(GetUINodeAs<UI_TextEdit>(engine, "UI_OK"), revozodod::Exception);
    EXPECT_EQ(GetUINodeAs<UI_TextEdit>(engine, "missing"), nullptr);
}

// The variable's text itself holds a variable, a localisation key and a tag. All three must appear
// unchanged, since text put in for a variable is not scanned again.
TEST_F(IlskTest, VariablesAreResolvedOnceAndTheirTextShownAsItStands)
{
    engine.SetCustomVariablesCallback([](const corvane::name_t& name, const corvane::sheet_t*) {
        if (name.str() == "layer")
            return corvane::any_regular_t("${layer} $$$/X/Y=no <b/>");
        // Any other name would show up as "?", so the expected text proves that "${ bad}" and the
        // unclosed "${unclosed" were never asked for.
        return corvane::any_regular_t("?");
    });
    root = Build(R"(<layout title="$$$/T/Title=Title of ${layer}">
        <static_text name="S" text="Rename ${layer} to ${ bad} or ${unclosed"/>
      </layout>)");
    EXPECT_EQ(GetUINodeAs<UI_StaticText>(engine, "S")->GetText(), u"Rename ${layer} $$$/X/Y=no <b/> to ${ bad} or ${unclosed");
    EXPECT_EQ(root->GetParentDialog()->UI_GetTitle(), u"Title of ${layer} $$$/X/Y=no <b/>");
}

// The factory sees each of the three elements but builds just the placeholder. For the others it
// answers null: the engine then makes its own container for "subview" and still registers a node
// for the unknown element.
TEST_F(IlskTest, OtherElementsGoToTheFactoryWithTypedParameters)
{
    corvane::dictionary_t seen;
    WidgetNode seenNode;
    auto made = std::make_shared<UI_View>();
    // The adapter's 33 by 44 replaces the view's own preferred size, which is why the frame is
    // checked for a width of 33.
    struct Adapter : ClientWidgetAdapter {
        UI_ViewP view;
        UI_ViewP GetView() override { return view; }
        SizeF GetPreferredSize() override { return {33, 44}; }
    };
    engine.SetClientWidgetAdpaterFactory([&](const corvane::name_t& widget, const corvane::dictionary_t& parameters,
                                             const WidgetNode& node, const FactoryToken& token) -> ClientWidgetAdapterP {
        EXPECT_EQ(token.engine, &engine);
        if (widget.str() != "placeholder")
            return nullptr;
        // Both arguments arrive as references, so they are copied to be examined after the build.
        seen = parameters;
        seenNode = node;
        auto adapter = std::make_shared<Adapter>();
        adapter->view = made;
        return adapter;
    });
    root = Build(R"(<layout margin="0"><placeholder name="UI_ITEM_TREE" rows="3" sort="true" label="x"/>
        <subview name="UI_MULTI_SUBVIEW_CONTAINER"/><unknown name="U"/></layout>)");
    // The attributes reach the factory by the look of their text: "3" as a number, "true" as a
    // bool and "x" as a string.
    EXPECT_EQ(seen.at("rows").to_number(), 3);
    EXPECT_TRUE(seen.at("sort").to_bool());
    EXPECT_EQ(seen.at("label").to_string(), "x");
    EXPECT_EQ(seenNode.name, "UI_ITEM_TREE");
    EXPECT_EQ(seenNode.line, 1);
    EXPECT_EQ(engine.GetUINodePtr("UI_ITEM_TREE"), made);
    EXPECT_EQ(made->GetFrame().width, 33);
    EXPECT_TRUE(std::dynamic_pointer_cast<UI_IlskMultiSubViewContainer>(engine.GetUINodePtr("UI_MULTI_SUBVIEW_CONTAINER")));
    EXPECT_TRUE(engine.GetUINodePtr("U"));
}

// Each text breaks one rule, and the error must name the source and the line of the offending
// element, not that of the layout's start.
TEST_F(IlskTest, BadLayoutsGiveTheLineAndBuildNothing)
{
    std::string deep = "<layout>";
    // 65 rows, one more than the limit of 64, and all of them closed, so that the depth is the one
    // thing wrong with this text.
    for (int i = 0; i < kMaxLayoutDepth + 1; ++i)
        deep += "<row>";
    for (int i = 0; i < kMaxLayoutDepth + 1; ++i)
        deep += "</row>";
    deep += "</layout>";
    const struct {
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"", 1, ""},
        {"<layout>\n<row>\n</layout>", 3, ""},
        {"<dialog/>", 1, "not <layout>"},
        {"<layout>\n <button text=\"\xc3\x28\"/>\n</layout>", 2, "not UTF-8"},
        {"<layout>\n <row horizontal=\"sideways\"/></layout>", 2, "unknown value 'sideways'"},
        {"<layout>\n\n <button colour=\"red\"/></layout>", 3, "no attribute 'colour'"},
        {"<layout>\n <checkbox width=\"-3\"/></layout>", 2, "no size"},
        {"<layout>\n <button default=\"yes\"/></layout>", 2, "neither true nor false"},
        {"<layout><button name=\"A\"/>\n<button name=\"A\"/></layout>", 2, "given twice"},
        {"<layout>\n <tab_group><row/></tab_group></layout>", 2, "only <panel>"},
        {"<layout kind=\"window\"/>", 1, "unknown value 'window'"},
        {"<layout>\n words</layout>", 2, "text outside"},
        {"<!DOCTYPE layout [<!ENTITY a \"b\">]>\n<layout/>", 1, "document type"},
        {"<layout><button>\n<row/></button></layout>", 2, "holds no elements"},
        {"<layout><row visible=\"!\"/></layout>", 1, "names no cell"},
        {deep, 1, "nest deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        try {
            std::unique_ptr<UI_NUBRAIlskRoot> built(engine.ParseIlskScript(in, nullptr, nullptr, "bad.ilsk"));
            ADD_FAILURE() << "no error";
        } catch (const corvane::parse_error& error) {
            EXPECT_EQ(error.source(), "bad.ilsk");
            EXPECT_EQ(error.line(), c.line) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        // The case that gives the name "A" twice has read one good button before it fails; that
        // button must not stay findable.
        EXPECT_EQ(engine.GetUINodePtr("A"), nullptr);
    }
}

// The needed size is the maximum over the sub-views, active or not: width 200 from 50 and 200.
// Presetting is_expanded to false must take effect before Large is measured, or its part of height
// 100 would count as well.
TEST(IlskContainerTest, SubViewsPresetTheirCellAndTheContainerNeedsTheLargest)
{
    const std::map<std::string, std::string> layouts = {
        {"Small", R"(<layout kind="subview"><placeholder name="S" width="50" height="20"/></layout>)"},
        {"Large", R"(<layout kind="subview"><placeholder name="L" width="200" height="20"/>
            <placeholder name="More" width="10" height="100" visible="is_expanded"/></layout>)"},
    };
    auto loader = [&](const std::string& name) -> std::optional<std::string> {
        auto it = layouts.find(name);
        return it == layouts.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    UI_IlskMultiSubViewContainer container;
    EXPECT_TRUE(container.InsertSubView(loader, "Small", {}, {}));
    EXPECT_TRUE(container.InsertSubView(loader, "Large", "is_expanded", false));
    EXPECT_FALSE(container.InsertSubView(loader, "Missing", {}, {}));
    EXPECT_NE(container.GetLastError().find("Missing"), std::string::npos);
    EXPECT_EQ(container.GetNeededWidth(), 200);
    EXPECT_EQ(container.GetNeededHeight(), 20) << "the preset cell hides the tall part";
    // Inserting a sub-view does not show it; it stays hidden until it is activated by name.
    EXPECT_FALSE(container.GetSubView("Large")->GetContainer()->IsVisible());
    EXPECT_TRUE(container.ActivateSubView("Large"));
    EXPECT_TRUE(container.GetSubView("Large")->GetContainer()->IsVisible());
    EXPECT_FALSE(container.GetSubView("Small")->GetContainer()->IsVisible());
    // A failed activation leaves the current choice alone, so Large remains active.
    EXPECT_FALSE(container.ActivateSubView("Missing"));
    EXPECT_EQ(container.GetActiveSubView(), "Large");
    // Small is hidden now, yet its nodes can still be found, as the one engine keeps the roots of
    // all inserted sub-views.
    EXPECT_TRUE(container.GetEngine().GetUINodePtr("S"));
}

// Holds as long as no localiser has been installed with SetLocalizer. The "=" splits off a default
// text just in a key that begins with "$$$"; in "plain = text" it is an ordinary character.
TEST(LocalizeTest, KeysGiveTheirDefaultTextWithoutALocaliser)
{
    const struct {
        std::u16string in, out;
    } cases[] = {{u"$$$/Dialog/OK=OK", u"OK"}, {u"plain = text", u"plain = text"}, {u"$$$/NoDefault", u""}};
    for (const auto& c : cases) {
        std::u16string text = c.in;
        LocalizeString(text);
        EXPECT_EQ(text, c.out);
    }
}

} // namespace
