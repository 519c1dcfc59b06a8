// The target list of XML dialogs on the scripted driver: the path type, the
// tree of named and unnamed clips (only the root open), what a click, a
// double click, the mode buttons and a typed path store and run, the
// parts' places and a rebuild that keeps the open rows; without a
// document the tree holds the root only.
#include "Dialogs/TargetNavigationControl.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using namespace nubraui::controls;
using tarvel::controls::CTargetNavigationControl;
using tarvel::model::CTargetRec;
using tarvel::model::TargetItem;
using tarvel::model::TellTargetIlskDialogModel;

// Each test builds a dialog from an XML string, runs it, and works on the live control inside the
// run callback, which ends by asking the window to cancel. The control is fetched by its id "t",
// and what it stores is read back under that id from the fixture's values, while the scripts it
// fires are logged in the order they ran. The helpers find a clip by its record name and reach its
// row through the tree, so AddClips has to run before any clip but the root is named. This
// function flattens a view's frame to x, y, width and height, so that one comparison covers the
// whole rectangle.
std::vector<float> Frame(const UI_View& view)
{
    const RectF frame = view.GetFrame();
    return {frame.x, frame.y, frame.width, frame.height};
}

class TargetListTest : public xmltest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // SetMaker hands back the maker that was in force. It is kept until TearDown, because the
        // setting outlives the fixture and would otherwise leak into later tests.
        m_previous = TargetListView::SetMaker({});
        CTargetNavigationControl::Install();
    }
    void TearDown() override
    {
        TargetListView::SetMaker(std::move(m_previous));
        DialogTest::TearDown();
    }
    CString Value() const
    {
        const auto it = values.find(CString(u"t"));
        return it == values.end() ? CString(u"<none>") : it->second;
    }
    // The item of a record name (the first), or null.
    static TargetItem* ItemNamed(CTargetNavigationControl& list, const std::u16string& name)
    {
        // Unnamed clips are found as "##", the name their record gives. IsOpen and Click pass the
        // result straight to GetRow, so the name they are given must be in the tree.
        for (TargetItem* item : list.GetModel()->GetItems())
            if (item->GetRecord()->GetName().Str() == name)
                return item;
        return nullptr;
    }
    static bool IsOpen(CTargetNavigationControl& list, const std::u16string& name)
    {
        return list.GetTree()->IsRowOpen(list.GetTree()->GetRow(ItemNamed(list, name)));
    }
    static void Click(CTargetNavigationControl& list, const std::u16string& name)
    {
        list.GetTree()->SelectRow(list.GetTree()->GetRow(ItemNamed(list, name)), true, true);
    }
    // root > a > (unnamed) > c, root > b.
    static void AddClips(CTargetNavigationControl& list)
    {
        // AddChild returns the new record, which lets the calls chain downwards. The records are
        // added to a control that already has its tree, so BuildTree must follow to give them
        // items and rows: five with the root.
        CTargetRec& root = list.GetModel()->GetRootRecord();
        CTargetRec* a = root.AddChild(CString(u"a"), CTargetRec::kMovieClip);
        a->AddChild(CString(), CTargetRec::kMovieClip)->AddChild(CString(u"c"), CTargetRec::kMovieClip);
        root.AddChild(CString(u"b"), CTargetRec::kButton);
        list.BuildTree();
    }

private:
    TargetListView::Maker m_previous;
};

TEST_F(TargetListTest, ThePathTypeSetsTheModeButtonsAndValue)
{
    struct Case {
        const char16_t* type;
        int mode;
        const char16_t* value;
    };
    // The odd letter case of the first two words shows that case does not matter.
    const Case cases[] = {
        {u"ABSOLUTE", 1, u"Object(root)"},
        {u"Relative", 0, u"this"},
        {u"x", 0, u"this"},  // an unknown word keeps the mode (relative at first)
        {u"", 0, u"this"},
    };
    for (const Case& c : cases) {
        // Copying char16_t units into a char string works here because the type words are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type)));
        // The passes share one fixture, so a value left from the pass before could satisfy the
        // check below.
        values.clear();
        Build(u"<dialog buttons=\"accept,cancel\"><targetlist id=\"t\" pathtype=\"" + std::u16string(c.type) +
              u"\"/></dialog>");
        Run([&](CMainDialogBox& window) {
            auto* list = Control<CTargetNavigationControl>(window, "t");
            ASSERT_TRUE(list);
            EXPECT_EQ(list->GetModel()->m_mode, c.mode);
            EXPECT_EQ(list->GetRelativeButton()->GetValue(), c.mode == 0 ? 1 : 0);
            EXPECT_EQ(list->GetAbsoluteButton()->GetValue(), c.mode == 1 ? 1 : 0);
            EXPECT_EQ(Value(), CString(c.value));
            EXPECT_EQ(list->GetPathField()->GetText(), std::u16string(c.value));
            window.RequestCancel();
        });
    }
}

TEST_F(TargetListTest, WithoutADocumentTheTreeHoldsTheRootOnlyAndThePartsSitInTheirPlaces)
{
    Build(u"<dialog buttons=\"accept,cancel\"><targetlist id=\"t\"/></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* list = Control<CTargetNavigationControl>(window, "t");
        ASSERT_TRUE(list);
        // This stops the test on a wrong count, so front() below is not reached on an empty list.
        ASSERT_EQ(list->GetModel()->GetItems().size(), 1u);
        EXPECT_EQ(list->GetTree()->CountRows(false), 1u);
        EXPECT_EQ(list->GetTree()->GetSingleSelectedItem(), list->GetModel()->GetItems().front());
        EXPECT_GE(list->GetTree()->GetColumnWidth(0), 180.0f);
        // The parts are in the dialog, the path field first for the focus.
        for (const UI_ViewP& part : list->GetParts()) {
            EXPECT_EQ(part->UI_GetParent(), static_cast<nubraui::ui::UI_SubView*>(window.GetContent().get()));
            EXPECT_TRUE(part->UI_WantsKeyboardFocus());
        }
        // The parts keep their own sizes inside the larger 500 by 500 area. Downwards: the field
        // takes 20 to 42, a gap of 5, the tree 47 to 197, a gap of 5, then the buttons at 202.
        // Across, two buttons of 137 fill the width of 274, so the second starts at 10 + 137 =
        // 147.
        list->PlaceParts({10, 20, 500, 500});
        EXPECT_EQ(Frame(*list->GetPathField()), std::vector<float>({10, 20, 274, 22}));
        EXPECT_EQ(Frame(*list->GetTree()), std::vector<float>({10, 47, 274, 150}));
        EXPECT_EQ(Frame(*list->GetRelativeButton()), std::vector<float>({10, 202, 137, 22}));
        EXPECT_EQ(Frame(*list->GetAbsoluteButton()), std::vector<float>({147, 202, 137, 22}));
        window.RequestCancel();
    });
}

TEST_F(TargetListTest, ClicksModesAndTypedPathsStoreAndRunInOrder)
{
    Build(u"<dialog buttons=\"accept,cancel\"><targetlist id=\"t\" class=\"button\" onsetfocus=\"focus\" "
          u"oncommand=\"command\" onchange=\"change\"/></dialog>");
    std::vector<CString> valueAtCommand;
    // The value is sampled while the command script runs. Reading it after the click could not
    // show whether it was stored before or after the scripts.
    onScript = [&](CRuntimeDialog&, const std::u16string& script) {
        if (script == u"command")
            valueAtCommand.push_back(Value());
    };
    Run([&](CMainDialogBox& window) {
        auto* list = Control<CTargetNavigationControl>(window, "t");
        ASSERT_TRUE(list);
        AddClips(*list);
        // Only the root is open; the class attribute lists no fewer.
        EXPECT_EQ(list->GetModel()->GetItems().size(), 5u);
        EXPECT_TRUE(IsOpen(*list, u"root"));
        EXPECT_FALSE(IsOpen(*list, u"a"));
        EXPECT_FALSE(IsOpen(*list, u"##"));
        EXPECT_GE(list->GetModel()->m_treeWidth, 180.0f);

        // A click stores the path before the scripts run.
        scripts.clear();
        // The row of "c" lies under two closed rows and is still selected.
        Click(*list, u"c");
        EXPECT_EQ(Value(), CString(u"this.a.##.c"));
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"focus", u"command", u"change"}));
        EXPECT_EQ(valueAtCommand, (std::vector<CString>{CString(u"this.a.##.c")}));

        // Absolute through the unnamed clip: the warning, relative again,
        // the value as it was.
        scripts.clear();
        // The driver has to be in place before the button changes, since that change raises the
        // message box.
        auto boxes = std::make_unique<alerttest::BoxDriver>();
        list->GetAbsoluteButton()->UI_UserChangedValue(1);
        ASSERT_EQ(boxes->seen.size(), 1u);
        EXPECT_EQ(boxes->seen[0].text, u"All objects in path require instance names.");
        EXPECT_EQ(list->GetModel()->m_mode, TellTargetIlskDialogModel::kRelative);
        EXPECT_EQ(Value(), CString(u"this.a.##.c"));
        // The command and change scripts run even though the path was refused. There is no focus
        // script, as no row was selected.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"command", u"change"}));

        // A named path goes absolute and back.
        Click(*list, u"b");
        list->GetAbsoluteButton()->UI_UserChangedValue(1);
        EXPECT_EQ(Value(), CString(u"Object(root).b"));
        EXPECT_EQ(list->GetAbsoluteButton()->GetValue(), 1);
        EXPECT_EQ(list->GetRelativeButton()->GetValue(), 0);
        list->GetRelativeButton()->UI_UserChangedValue(1);
        EXPECT_EQ(Value(), CString(u"this.b"));
        // The count is still one, so neither switch of the named path raised a warning.
        EXPECT_EQ(boxes->seen.size(), 1u);
        boxes.reset();

        // A double click only selects (onsetfocus).
        scripts.clear();
        list->HandleDoubleClick(ItemNamed(*list, u"a"), 0);
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"focus"}));
        // The stored path still names "b": the double click on "a" did not write "this.a".
        EXPECT_EQ(Value(), CString(u"this.b"));

        // A typed path is stored as typed, naming nothing.
        scripts.clear();
        list->GetPathField()->UI_UserEditedText(u"nowhere.x");
        list->GetPathField()->UI_UserCommitted();
        EXPECT_EQ(Value(), CString(u"nowhere.x"));
        // A typed path runs change before command, the reverse of a click on a row.
        EXPECT_EQ(scripts, (std::vector<std::u16string>{u"change", u"command"}));
        window.RequestCancel();
    });
}

TEST_F(TargetListTest, ARebuildKeepsTheOpenRowsAndTheSelection)
{
    Build(u"<dialog buttons=\"accept,cancel\"><targetlist id=\"t\"/></dialog>");
    Run([&](CMainDialogBox& window) {
        auto* list = Control<CTargetNavigationControl>(window, "t");
        ASSERT_TRUE(list);
        AddClips(*list);
        // Only "a" is opened by hand. The row "##" below it is selected but left closed, so the
        // rebuild has to restore the two states separately.
        list->GetTree()->OpenRow(list->GetTree()->GetRow(ItemNamed(*list, u"a")));
        Click(*list, u"##");
        // The open rows are gathered into the model before the rebuild, while the tree still shows
        // them.
        list->GetOpenRowStatus(list->GetModel()->m_openRows);
        list->ReSetupTree();
        // The count takes in rows under closed ones: "c" is among the five although "##" is
        // closed.
        EXPECT_EQ(list->GetTree()->CountRows(false), 5u);
        EXPECT_TRUE(IsOpen(*list, u"root"));
        EXPECT_TRUE(IsOpen(*list, u"a"));
        EXPECT_FALSE(IsOpen(*list, u"##"));
        // The item is looked up afresh, so the check does not rely on a pointer taken before the
        // rebuild.
        EXPECT_EQ(list->GetTree()->GetSingleSelectedItem(), ItemNamed(*list, u"##"));
        window.RequestCancel();
    });
}

}  // namespace
