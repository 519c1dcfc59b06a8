// The preset name dialog and the preset list dialog: names accepted and
// refused when renaming, deleting, what OK hands back, and both dialogs
// run over their shipped layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Dialogs/PresetIlskDialogModels.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::PresetEditIlskDialogModel;
using tarvel::model::PresetItem;

// The message boxes shown, each answered OK.
struct PresetBoxes {
    // Answers boxes for as long as this object lives, so it has to exist before any step that can
    // raise one.
    alerttest::BoxDriver driver{alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK)};
    // Builds a fresh list from the driver's record, in the order the boxes came up.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const alerttest::Seen& box : driver.seen)
            out.push_back(CString(box.text.c_str()).ToUtf8());
        return out;
    }
    // The record grows over the driver's whole life; a test that checks one step at a time has to
    // empty it in between.
    void Clear() { driver.seen.clear(); }
};

std::vector<CString> PresetNames(std::initializer_list<const char16_t*> names)
{
    std::vector<CString> out;
    for (const char16_t* name : names)
        out.emplace_back(name);
    return out;
}

// Items() keeps the order in which the names were given, while the dialog's tree lists them
// sorted: index 0 is Soft here, but the tree starts with Hard. The cast is unchecked and relies on
// the model holding PresetItem objects only; at() throws on an index out of range.
PresetItem* PresetItemAt(const PresetEditIlskDialogModel& model, size_t i)
{
    return static_cast<PresetItem*>(model.Items().at(i));
}

TEST(PresetEditModel, RenamesCompareWithTheCurrentLabelsOnly)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    PresetBoxes boxes;
    const std::vector<CString> names = PresetNames({u"Soft", u"Hard", u"Wide"});
    // Filled beforehand so that the checks below can see the model's constructor empty both lists.
    std::vector<CString> newNames{CString(u"stale")}, deleted{CString(u"stale")};
    PresetEditIlskDialogModel model(names, newNames, deleted);
    EXPECT_TRUE(newNames.empty());
    EXPECT_TRUE(deleted.empty());
    ASSERT_EQ(model.Items().size(), 3u);

    // The rows run in order on one model, each starting from the labels the earlier ones left.
    // After the second row item 0 is HARD, and the last row can take Hard only because the row
    // before it turned item 1 into Firm. The comparison is exact in letter case, which is why HARD
    // and Hard can stand side by side.
    struct Case {
        size_t item;
        const char16_t* name;
        bool accepted;
        const char* message;
    } cases[] = {
        // Its own name, and another's in other letter case.
        {0, u"Soft", true, nullptr},
        {0, u"HARD", true, nullptr},
        // Another's current name.
        {0, u"Wide", false, "A preset with this name already exists."},
        {0, u"", false, "Invalid name for preset (either blank or illegal characters)"},
        {0, u"a/b", false, "Invalid name for preset (either blank or illegal characters)"},
        {0, u"a.b", false, "Invalid name for preset (either blank or illegal characters)"},
        // Hard was renamed: its former name is free.
        {1, u"Firm", true, nullptr},
        {2, u"Hard", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        boxes.Clear();
        // Copied before the call, because a refused rename must leave exactly this label.
        const CString before = PresetItemAt(model, c.item)->m_label;
        EXPECT_EQ(model.RenameSelection(model.Items()[c.item], CString(c.name)), c.accepted);
        EXPECT_EQ(PresetItemAt(model, c.item)->m_label, c.accepted ? CString(c.name) : before);
        if (c.message)
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(boxes.Texts().empty());
    }
    // A rename without an item is refused and must not crash.
    EXPECT_FALSE(model.RenameSelection(nullptr, CString(u"X")));
    EXPECT_EQ(model.Items()[0]->GetLabel(0), u"HARD");
    // The argument makes no difference to the name: 3 gives the same label as 0.
    EXPECT_EQ(model.Items()[0]->GetLabel(3), u"HARD");

    // Wide (now Hard) goes; OK gives every given name, the renamed ones
    // changed, the deleted one as it was given.
    model.DoDelete({model.Items()[2]});
    // The deletion is listed under the given name Wide, although the label reads Hard by now, so a
    // caller can match it with the names it passed in.
    EXPECT_EQ(deleted, PresetNames({u"Wide"}));
    EXPECT_TRUE(model.ValidateAndApply());
    // One entry per given name and in the given order, so a caller can pair old and new names by
    // index. The deleted item keeps its place with its old name, not its last label.
    EXPECT_EQ(newNames, PresetNames({u"HARD", u"Firm", u"Wide"}));
}

TEST(PresetEditModel, NoRenameGivesNoNewNames)
{
    const std::vector<CString> names = PresetNames({u"A", u"B"});
    std::vector<CString> newNames, deleted;
    PresetEditIlskDialogModel model(names, newNames, deleted);
    // Renamed back to its own name: nothing changed.
    EXPECT_TRUE(model.RenameSelection(model.Items()[1], CString(u"B")));
    // A null in the list is skipped; only A is recorded.
    model.DoDelete({model.Items()[0], nullptr});
    EXPECT_TRUE(model.ValidateAndApply());
    // The list stays empty instead of repeating the given names: a rename to the same name is no
    // change, and a deletion shows up in the other list only.
    EXPECT_TRUE(newNames.empty());
    EXPECT_EQ(deleted, PresetNames({u"A"}));
}

// Gives null both for a missing control and for one of another type. The EXPECT notes the failure
// but does not stop the test, so callers check the result before using it.
template <class T>
T* PresetControl(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Keeps the tree's own order, so comparing two of these lists also checks the sorting.
std::vector<std::u16string> PresetLabels(tarvel::controls::ItemTree& tree)
{
    std::vector<std::u16string> out;
    for (tarvel::controls::ItemTreeNode* item : tree.GetOpenedItems())
        out.push_back(item->GetLabel(0));
    return out;
}

TEST(PresetEditDialog, RenamesInPlaceAndDeletesUntilNothingIsLeft)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    PresetBoxes boxes;
    std::vector<std::vector<std::u16string>> seen;
    // Starts as true so that the check for false fails if the script never gets as far as setting
    // it.
    bool deleteEnabledAtEnd = true;
    // The first round renames and the second deletes, each in a dialog of its own with the same
    // three names.
    for (bool deleteAll : {false, true}) {
        SCOPED_TRACE(deleteAll);
        // The list outlives a round, and the checks below count and index its entries per round.
        seen.clear();
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* tree = PresetControl<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
            auto* remove = PresetControl<UI_TextButton>(window, "UI_DELETE");
            ASSERT_TRUE(tree && remove);
            seen.push_back(PresetLabels(*tree));
            EXPECT_TRUE(tree->GetSupportInlineEdit());
            EXPECT_TRUE(tree->GetSupportMultipleSelections());
            if (!deleteAll) {
                // A committed edit of Hard's cell renames it; Soft's name
                // for Wide is refused.
                tarvel::controls::ItemTreeNode* hard = itemtreetest::ItemLabelled(*tree, u"Hard");
                // Stands for an edit the user commits in the cell. The row is asked for through
                // the item, since its position depends on the tree's sorting and not on the given
                // order.
                tree->SetCellString(tree->GetRow(hard), 0, u"Firm");
                tarvel::controls::ItemTreeNode* wide = itemtreetest::ItemLabelled(*tree, u"Wide");
                tree->SetCellString(tree->GetRow(wide), 0, u"Soft");
                seen.push_back(PresetLabels(*tree));
                window.RequestDefault();
                return;
            }
            // The script selects nothing itself, so each click relies on the dialog having an item
            // selected, both at the start and after a deletion. The button has to stay enabled
            // until the last label is gone, and the loop ends only because each click removes
            // something.
            while (!PresetLabels(*tree).empty()) {
                EXPECT_TRUE(remove->IsEnabled());
                remove->Click();
            }
            deleteEnabledAtEnd = remove->IsEnabled();
            window.RequestDefault();
        });
        std::vector<CString> newNames, deleted;
        const int answer =
            tarvel::dialogs::DoPresetEditIlskDialog(PresetNames({u"Soft", u"Hard", u"Wide"}), newNames, deleted);
        EXPECT_EQ(run.runs, 1);
        EXPECT_EQ(answer, 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0], (std::vector<std::u16string>{u"Hard", u"Soft", u"Wide"}));
        if (deleteAll) {
            EXPECT_FALSE(deleteEnabledAtEnd);
            EXPECT_TRUE(newNames.empty());
            // The order of deletion depends on which item is selected after each click, so the
            // names are sorted before they are compared.
            std::sort(deleted.begin(), deleted.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
            EXPECT_EQ(deleted, PresetNames({u"Hard", u"Soft", u"Wide"}));
        } else {
            ASSERT_EQ(seen.size(), 2u);
            // Firm takes over Hard's place in the sorted tree, and Wide is unchanged because Soft
            // was taken.
            EXPECT_EQ(seen[1], (std::vector<std::u16string>{u"Firm", u"Soft", u"Wide"}));
            // Back in the given order, where Soft comes first, not in the order of the tree.
            EXPECT_EQ(newNames, PresetNames({u"Soft", u"Firm", u"Wide"}));
            EXPECT_TRUE(deleted.empty());
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"A preset with this name already exists."});
        }
    }

    // Cancel: 2, no new names even after a rename.
    dialogtest::LayoutRuns cancel([&](UI_Dialog& window) {
        auto* tree = PresetControl<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        tree->SetCellString(tree->GetRow(itemtreetest::ItemLabelled(*tree, u"A")), 0, u"B");
        window.RequestCancel();
    });
    std::vector<CString> newNames, deleted;
    EXPECT_EQ(tarvel::dialogs::DoPresetEditIlskDialog(PresetNames({u"A"}), newNames, deleted), 2);
    EXPECT_TRUE(newNames.empty());
}

TEST(PresetNameDialog, AnEmptyNameIsRefusedAndTheDialogStays)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    PresetBoxes boxes;
    std::vector<std::u16string> started;
    bool stayed = false;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* field = PresetControl<UI_TextEdit>(window, "UI_INPUT_TEXT");
        ASSERT_TRUE(field);
        started.push_back(field->GetText());
        // One script serves both launches, and the number of recorded start texts tells them
        // apart: only the first launch, with its empty field, goes through the refusal.
        if (started.size() == 1) {
            window.RequestDefault();
            // The message box has been answered by now, so an open window here means that the
            // refused OK did not close the dialog.
            stayed = !window.IsClosed();
            field->UI_UserEditedText(u"Slide");
        }
        // Accepts the typed Slide in the first launch and the untouched default Bounce in the
        // second.
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoPresetNameIlskDialog(CString()).ToUtf8(), "Slide");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Invalid name for preset (either blank or illegal characters)"});
    // A default name is shown.
    EXPECT_EQ(tarvel::dialogs::DoPresetNameIlskDialog(CString(u"Bounce")).ToUtf8(), "Bounce");
    EXPECT_EQ(started, (std::vector<std::u16string>{u"", u"Bounce"}));
}

} // namespace
