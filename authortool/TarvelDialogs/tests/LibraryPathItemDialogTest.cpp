// The library path item dialog through the layout engine's scripted modal
// runs: the popup of a folder, Reset and the order buttons, Plus with its
// open editor, OK's trimming and its check, Cancel.
#include "TarvelDialogs/LibraryPathItemIlskDialog.h"

#include <gtest/gtest.h>

#include "AS3SettingsTestSupport.h"

#include <string>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Utility/MasterHandlers.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::dialogs::DoLibraryPathItemIlskDialog;
using tarvel::model::LibraryPathItemIlskDialogModel;


// Finds a view by its ID and casts it to the wanted control type. A missing view and a view of
// another type both come back as null, after a failure carrying the ID has been recorded. EXPECT
// is used because gtest's ASSERT macros need a function returning void, so callers check the
// pointer themselves before relying on it.
template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Renders the top-level rows in display order, joining columns 0 and 1 with " | ", and stops at
// the first index without a row. Comparing the result therefore checks order as well as text, and
// an empty policy file leaves a trailing space, as in "two.swz | ".
std::vector<std::string> Cells(ItemTree& tree)
{
    std::vector<std::string> cells;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        cells.push_back(CString(tree.GetCellString(tree.GetTopLevelRow(i), 0).c_str()).ToUtf8() + " | " +
                        CString(tree.GetCellString(tree.GetTopLevelRow(i), 1).c_str()).ToUtf8());
    return cells;
}


TEST(LibraryPathItemDialog, AFoldersPopupHasNoRuntimeSharedLibrary)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LibraryPathInfo folder(CString(u"/libs/"));
    folder.isFolder = true;
    folder.linkType = 1;
    // The script has to be registered before the dialog call below, which runs it while the dialog
    // is open. An ASSERT that fails inside it leaves only the lambda, so the expectations after
    // the dialog call still run.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* popup = Control<UI_Popup>(window, "UI_LINK_TYPE");
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->GetItems(), (std::vector<std::u16string>{u"Merged into code", u"External"}));
        EXPECT_EQ(popup->GetValue(), 1);
        auto* useDefault = Control<UI_Checkbox>(window, "UI_DEFAULT_LINKAGE");
        ASSERT_TRUE(useDefault);
        EXPECT_FALSE(useDefault->IsEnabled()) << "no definition for a folder";
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        EXPECT_FALSE(tree->IsEnabled());
        EXPECT_FALSE(Control<UI_PictureButton>(window, "UI_PLUS")->IsEnabled());
        // Moves the popup away from the entry's value 1 before cancelling. Without this choice,
        // the later check that linkType is still 1 would not show that Cancel discards a change.
        popup->UI_UserChose(0);
        window.RequestCancel();
    });
    EXPECT_FALSE(DoLibraryPathItemIlskDialog(&folder, 2));
    // Confirms the script ran, since its expectations would otherwise be skipped without a
    // failure.
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(folder.linkType, 1) << "Cancel leaves the entry";
}

TEST(LibraryPathItemDialog, ResetFollowsTheDefinitionAndTheOrderButtonsFollowTheSelection)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // The known definition has the same path as the entry and the same two pairs in the same
    // order, which is why Reset starts out disabled.
    as3settingstest::KnownLibrary known(u"/known/lib.swc", {{u"one.swz", u"p1.xml"}, {u"two.swz", u""}});
    LibraryPathInfo entry(CString(u"/known/lib.swc"));
    entry.linkType = 2;
    entry.AddURLs(u"one.swz", u"p1.xml");
    entry.AddURLs(u"two.swz", u"");
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* reset = Control<UI_TextButton>(window, "UI_RESET_DEFAULTS");
        auto* minus = Control<UI_PictureButton>(window, "UI_MINUS");
        auto* up = Control<UI_PictureButton>(window, "UI_MOVEUP");
        auto* down = Control<UI_PictureButton>(window, "UI_MOVEDOWN");
        ASSERT_TRUE(tree && reset && minus && up && down);
        EXPECT_TRUE(Control<UI_Checkbox>(window, "UI_DEFAULT_LINKAGE")->IsEnabled());
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"one.swz | p1.xml", "two.swz | "}));
        EXPECT_FALSE(reset->IsEnabled()) << "the pairs are the definition's";
        EXPECT_FALSE(minus->IsEnabled() || up->IsEnabled() || down->IsEnabled()) << "nothing selected";

        // With the first of two rows selected only Down is possible. After the click that row sits
        // at index 1 and the selection has moved with it, so Up and Down swap their states.
        tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(0)));
        EXPECT_FALSE(up->IsEnabled());
        EXPECT_TRUE(down->IsEnabled());
        down->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"two.swz | ", "one.swz | p1.xml"}));
        EXPECT_TRUE(reset->IsEnabled()) << "the order differs";
        EXPECT_TRUE(up->IsEnabled());
        EXPECT_FALSE(down->IsEnabled()) << "the moved row is last and still selected";

        // Reset puts the definition's order back, which disables Reset again. It also clears the
        // selection, so the next step has to select a row before it can use Minus.
        reset->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"one.swz | p1.xml", "two.swz | "}));
        EXPECT_FALSE(reset->IsEnabled());
        EXPECT_FALSE(minus->IsEnabled() || up->IsEnabled() || down->IsEnabled()) << "Reset selects nothing";

        tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(1)));
        minus->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"one.swz | p1.xml"}));
        EXPECT_TRUE(reset->IsEnabled());
        EXPECT_EQ(tree->GetSingleSelectedItem(), tree->GetItemTreeNode(tree->GetTopLevelRow(0)))
            << "Minus on the last row selects the one before";
        window.RequestDefault();
    });
    // OK returns true and writes the remaining row back: two pairs went in, the last was removed,
    // and one.swz is left.
    EXPECT_TRUE(DoLibraryPathItemIlskDialog(&entry, 2));
    ASSERT_EQ(entry.GetURLsCount(), 1);
    EXPECT_EQ(CString(entry.rslURLs[0]).ToUtf8(), "one.swz");
}

TEST(LibraryPathItemDialog, PlusOpensTheNewRowAndOKTrimsDropsAndChecks)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    LibraryPathInfo entry(CString(u"relative/lib.swc"));
    entry.linkType = 2;
    // One URL is padded with spaces and the other is nothing but spaces. The first should come
    // back trimmed, while the second should disappear together with its policy file.
    entry.AddURLs(u"  kept.swz ", u" kept.xml ");
    entry.AddURLs(u"   ", u"dropped.xml");
    // Lives outside the lambda so that it counts across both dialog calls: the first call takes
    // the editing branch, the second the removal branch.
    int pass = 0;
    as3settingstest::RecordingAlerts alerts;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* plus = Control<UI_PictureButton>(window, "UI_PLUS");
        ASSERT_TRUE(tree && plus);
        ++pass;
        if (pass == 1) {
            plus->Click();
            // Two rows from the entry plus the new one. The blank URL still has its row here,
            // because dropping happens at OK and not on loading.
            ASSERT_EQ(tree->GetTopLevelRows().size(), 3u);
            EXPECT_EQ(tree->GetSingleSelectedItem(), tree->GetItemTreeNode(tree->GetTopLevelRow(2)));
            auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree->GetCellEditor());
            ASSERT_NE(editor, nullptr) << "the new row's URL opens for editing";
            EXPECT_EQ(tree->GetEditRow(), tree->GetTopLevelRow(2));
            EXPECT_EQ(tree->GetEditColumn(), 0u);
            editor->UI_UserEditedText(u" added.swz ");
            editor->FinishInteractiveChange();
            // The cell keeps the text as typed, so the space after "added.swz" and the one before
            // the bar make two. Trimming shows only in the entry after OK.
            EXPECT_EQ(Cells(*tree)[2], " added.swz  | ");
            // The policy cell of the same row, edited in place.
            tree->EditItem(tree->GetTopLevelRow(2), 1, false);
            // The editor is fetched again because the policy cell is now being edited; the pointer
            // from the URL cell is not reused.
            editor = dynamic_cast<UI_TreeCellTextEdit*>(tree->GetCellEditor());
            ASSERT_NE(editor, nullptr);
            editor->UI_UserEditedText(u"added.xml");
            editor->FinishInteractiveChange();
            plus->Click();  // left empty: dropped by OK
            window.RequestDefault();
            return;
        }
        // With every URL removed, OK is refused and the dialog stays.
        for (int i = 0; i < 4 && tree->GetTopLevelRow(0); ++i) {
            tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(0)));
            Control<UI_PictureButton>(window, "UI_MINUS")->Click();
        }
        window.RequestDefault();
        // A single alert in total also shows that the first pass, which kept two URLs, raised
        // none.
        EXPECT_EQ(alerts.texts.size(), 1u);
        window.RequestCancel();
    });
    EXPECT_TRUE(DoLibraryPathItemIlskDialog(&entry, 2));
    // Of the four rows at OK, the blank one and the empty new one are gone, leaving kept.swz and
    // added.swz in their order.
    ASSERT_EQ(entry.GetURLsCount(), 2);
    EXPECT_EQ(CString(entry.rslURLs[0]).ToUtf8(), "kept.swz");
    EXPECT_EQ(CString(entry.policyFileURLs[0]).ToUtf8(), "kept.xml");
    EXPECT_EQ(CString(entry.rslURLs[1]).ToUtf8(), "added.swz");
    EXPECT_EQ(CString(entry.policyFileURLs[1]).ToUtf8(), "added.xml");

    EXPECT_FALSE(DoLibraryPathItemIlskDialog(&entry, 2));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0],
              "You must specify at least one RSL deployment path when link type is RSL.");
    EXPECT_EQ(entry.GetURLsCount(), 2) << "the refused OK and Cancel left the entry";
}

TEST(LibraryPathItemDialog, TheModelKeepsURLsForEveryLinkTypeAndTheDefaultSetsTheLinkType)
{
    as3settingstest::KnownLibrary known(u"/known/lib.swc", {{u"one.swz", u"p1.xml"}, {u"two.swz", u""}});
    LibraryPathInfo entry(CString(u"/known/lib.swc"));
    entry.linkType = 0;
    entry.AddURLs(u" a ", u"");
    // Drives the model directly, without a dialog or a scripted run. Initialize comes first, and
    // m_global is then set because the entry's path matches the known library.
    LibraryPathItemIlskDialogModel model(&entry, 2);
    model.Initialize();
    EXPECT_NE(model.m_global, nullptr);
    EXPECT_FALSE(model.PathsAreDefaults());
    EXPECT_FALSE(model.DeleteRSLItem()) << "nothing selected";
    model.m_useDefault = true;
    EXPECT_TRUE(model.ValidateAndApply()) << "merged: no URL needed";
    EXPECT_TRUE(entry.usesDefaultLinkage);
    // The URL is trimmed and kept although link type 0 does not need one.
    ASSERT_EQ(entry.GetURLsCount(), 1);
    EXPECT_EQ(CString(entry.rslURLs[0]).ToUtf8(), "a");
    EXPECT_TRUE(model.ResetPathsToDefaults());
    EXPECT_TRUE(model.PathsAreDefaults());
    // Only the case of the second URL differs from the definition's two.swz, and that is enough to
    // make the lists unequal.
    model.m_items[1]->mURL = u"TWO.swz";
    EXPECT_FALSE(model.PathsAreDefaults()) << "letter case counts";

    // No library is known under this path, so there is no definition and Reset reports false.
    LibraryPathInfo unknown(CString(u"lib.swc"));
    LibraryPathItemIlskDialogModel plain(&unknown, 0);
    plain.Initialize();
    EXPECT_EQ(plain.m_global, nullptr);
    EXPECT_FALSE(plain.ResetPathsToDefaults());
}

} // namespace
