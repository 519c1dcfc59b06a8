// The Preferences dialog: the change log of the page base, the page
// registry, the page list and Reset, OK with a page that refuses its values,
// and the hover of the page list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Alerts/OptionalDialog.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/ToolManager.h"
#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "TarvelDialogs/PreferencesManager.h"
#include "TarvelDialogs/tests/PrefsTestSupport.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/ui/Input.h"

namespace {

using namespace nubraui::controls;
using kestoprocore::KSPreferences;
using kestotest::UsageEventRecorder;
using tarvel::PreferencesManager;
using tarvel::dialogs::PreferencesDialog;
using tarvel::dialogs::PrefsItemTree;
using tarvel::model::PrefsPageInfo;
using tarvel::model::PrefsPageModel;
using prefstest::PrefsDialogFixture;

// The expected event name joins section and key with two colons, so it must keep matching the
// strings the cases below pass in.
constexpr char kEvent[] = "Pref Changed Application::ShowTextMenuPreview";

TEST(PrefsPageModel, ChecksLogOneEventPerRecordedValueThatChanged)
{
    // Each row runs one check on a page whose record holds the number 1 and the text Arial. The
    // names are the events that must come out, empty when the value equals the record or the key
    // has none.
    struct Case {
        const char* what;
        std::function<void(PrefsPageModel&)> check;
        std::vector<std::string> names;
    } cases[] = {
        {"the same number", [](PrefsPageModel& m) { m.CheckAndLogPemblyEventInt(u"Application", u"ShowTextMenuPreview", 1); }, {}},
        {"another number", [](PrefsPageModel& m) { m.CheckAndLogPemblyEventInt(u"Application", u"ShowTextMenuPreview", 0); }, {kEvent}},
        {"a text in other letter case", [](PrefsPageModel& m) { m.CheckAndLogPemblyEventStrStr(u"Settings", u"Font", u"arial"); },
         {"Pref Changed Settings::Font"}},
        {"the same text", [](PrefsPageModel& m) { m.CheckAndLogPemblyEventStrStr(u"Settings", u"Font", u"Arial"); }, {}},
        {"a key never recorded", [](PrefsPageModel& m) { m.CheckAndLogPemblyEventInt(u"Application", u"Other", 5); }, {}},
        {"a colour never recorded", [](PrefsPageModel& m) { m.CheckAndLogPalEntryPemblyEventStr(u"Application", u"C", u"1 2 3"); }, {}},
        {"a changed colour", [](PrefsPageModel& m) { m.CheckAndLogPalEntryPemblyEventStr(u"Settings", u"Font", u"x"); },
         {"Pref Changed Settings::Font Color"}},
        {"a written number", [](PrefsPageModel& m) { m.WriteProfileInt(u"Application", u"ShowTextMenuPreview", 0); }, {kEvent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so no row sees the records of the one before.
        PrefsPageInfo info;
        PrefsPageModel page(&info);
        page.SaveProfileIntForCheck(u"Application", u"ShowTextMenuPreview", 1);
        // This record also serves the changed colour row: the colour check finds Arial under the
        // same section and key, is given x, and logs the name with " Color" appended.
        page.SaveProfileStrForCheck(u"Settings", u"Font", u"Arial");
        UsageEventRecorder events;
        c.check(page);
        EXPECT_EQ(events.Names(), c.names);
        if (!c.names.empty())
            EXPECT_EQ(events.Lines().front(), "Sketch Command||" + c.names.front());
    }
    // A written value is stored; a check keeps the record, so the same
    // change logs again.
    PrefsPageInfo info;
    PrefsPageModel page(&info);
    page.SaveProfileIntForCheck(u"Application", u"ShowTextMenuPreview", 1);
    UsageEventRecorder events;
    page.WriteProfileInt(u"Application", u"ShowTextMenuPreview", 0);
    // Both writes compare 0 with the recorded 1, not with the 0 the first write stored, hence two
    // equal events.
    page.WriteProfileInt(u"Application", u"ShowTextMenuPreview", 0);
    // The default of 7 is neither the recorded 1 nor the written 0, so reading 0 can only mean
    // that the value was stored.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"ShowTextMenuPreview", 7), 0);
    EXPECT_EQ(events.Names(), (std::vector<std::string>{kEvent, kEvent}));
}

TEST(PrefsPageModel, AWarningsStateIsStoredAndLoggedOnlyWhenItChanges)
{
    const char* key = "$$$/IDS_EXPORT_ENC_TITLE=Export Encoding Warning";
    PrefsPageInfo info;
    PrefsPageModel page(&info);
    UsageEventRecorder events;
    // Passing false counts as no change only while the key's stored state is still false, so this
    // test relies on nothing having set it earlier.
    page.CheckAndLogWarningState(key, false);
    EXPECT_TRUE(events.Names().empty()) << "already shown";
    page.CheckAndLogWarningState(key, true);
    EXPECT_TRUE(TarvelWarningDialog::GetDontShowMeAgainState(key));
    // Nothing stands before the two colons here, and the whole key follows them, default text
    // included.
    EXPECT_EQ(events.Names(), (std::vector<std::string>{std::string("Pref Changed ::") + key}));
}

TEST(PreferencesManager, OneRegistryOfTheBuiltInPagesUntilTerminate)
{
    // Drops a registry that an earlier test may have left, so the lists below hold the built-in
    // pages alone.
    PreferencesManager::Terminate();
    PreferencesManager::Terminate();  // without a registry: nothing
    // Created on demand, since none exists at this point. The pointer is good only until the next
    // Terminate.
    PreferencesManager* registry = PreferencesManager::Instance();
    EXPECT_EQ(PreferencesManager::Instance(), registry);
    std::vector<PrefsPageModel*> models;
    registry->FillVectorOfPrefsPageModels(models);
    std::vector<std::string> order;
    for (PrefsPageModel* page : models)
        order.push_back(page->GetInfo()->m_label.ToUtf8());
    EXPECT_EQ(order, (std::vector<std::string>{"General", "Code Editor", "Text", "Drawing"}))
        << "registered once, in registration order";
    std::vector<tarvel::dialogs::PrefsPageView*> views;
    registry->FillVectorOfPrefsPageViews(views);
    order.clear();
    for (auto* view : views) {
        order.push_back(view->GetInfo()->m_label.ToUtf8());
        EXPECT_EQ(view->GetModel()->GetInfo(), view->GetInfo()) << "bound to its own model";
    }
    // Views come back sorted by label, models in registration order, so one index can mean two
    // pages: index 0 is Code Editor here but General among the models.
    EXPECT_EQ(order, (std::vector<std::string>{"Code Editor", "Drawing", "General", "Text"}));

    // A second model under a label already registered stays out.
    PrefsPageInfo twin("$$$/Dialogs/Preferences/Page/General=General", u"PrefsGeneral",
                       tarvel::model::kPrefPageGeneral);
    // Page and info are locals of this test. That works because the refused registration leaves
    // the model list as it was, with no pointer to them.
    PrefsPageModel second(&twin);
    registry->RegisterModel(&second);
    models.clear();
    registry->FillVectorOfPrefsPageModels(models);
    EXPECT_EQ(models.size(), 4u);
    // The twin carries the General label, so a replacement would show at index 0, where General
    // sits.
    EXPECT_NE(models[0], &second);

    // Marks the General page with a recorded value, which would still be there after Terminate if
    // the old page objects were reused.
    models[0]->SaveProfileIntForCheck(u"Application", u"Undo Items", 5);
    PreferencesManager::Terminate();
    // The pointers gathered so far belong to the pages of the ended registry, so they are dropped
    // before index 0 is read again.
    models.clear();
    PreferencesManager::Instance()->FillVectorOfPrefsPageModels(models);
    EXPECT_EQ(models.size(), 4u);
    EXPECT_TRUE(models[0]->RecordedInts().empty()) << "new pages after Terminate";
    PreferencesManager::Terminate();
}

// Reads column 0 of the opened items in the order the tree returns them, so a comparison checks
// the sorting as well as the labels.
std::vector<std::string> Labels(PrefsItemTree& tree)
{
    std::vector<std::string> labels;
    for (auto* item : tree.GetOpenedItems())
        labels.push_back(CString(item->GetLabel(0)).ToUtf8());
    return labels;
}

TEST_F(PrefsDialogFixture, TheListIsSortedOpensOnGeneralAndResetShowsWhereAPageCanRevert)
{
    // Picks how each run ends: the first by OK, the second by Cancel. The first run leaves the
    // Text page selected, so the second also shows that the opening page comes from the argument
    // and not from the last selection.
    int runs = 0;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        ++runs;
        auto* tree = Find<PrefsItemTree>(window, "UI_PREFS_TREE");
        // A failed ASSERT returns from the lambda only; the test body still goes on to its own
        // checks.
        ASSERT_TRUE(tree);
        EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"Code Editor", "Drawing", "General", "Text"}));
        EXPECT_EQ(CString(tree->GetSingleSelectedItem()->GetLabel(0)).ToUtf8(), "General");
        EXPECT_EQ(tree->GetColumnWidth(0), PreferencesDialog::kMinimumColumnWidth) << "short labels";
        EXPECT_EQ(tree->GetRowHeight(), PreferencesDialog::kRowHeight);
        EXPECT_TRUE(tree->UI_HasKeyboardFocus());
        auto* reset = Find<UI_TextButton>(window, "UI_RESET");
        ASSERT_TRUE(reset);
        EXPECT_FALSE(reset->IsVisible()) << "General cannot revert";
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Code Editor"));
        EXPECT_TRUE(reset->IsVisible());
        // Going on to Text shows that Reset is hidden again, not merely hidden until first needed.
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Text"));
        EXPECT_FALSE(reset->IsVisible());
        if (runs == 1)
            window.RequestDefault();
        else
            window.RequestCancel();
    });
    EXPECT_TRUE(tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral));
    // This run is cancelled and the call still returns true, so the result does not tell OK from
    // Cancel.
    EXPECT_TRUE(tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral));
    EXPECT_EQ(runs, 2);
}

// A page of the tests: a long label, a value that may be refused, a
// revert that counts.
class TestPageModel : public PrefsPageModel {
public:
    using PrefsPageModel::PrefsPageModel;
    // The test steers the answer through the field: false makes OK refuse, true lets it pass.
    bool ValidatePrefsSettings() override { return valid; }
    void SavePrefsSettings() override { ++saves; }
    // Without this, Reset would be hidden on the page and the test could not use it there.
    bool CanRevertPrefsSettings() override { return true; }
    void RevertPrefsSettings() override { ++reverts; }
    bool valid = true;
    int saves = 0, reverts = 0;
};
class TestPageInfo : public PrefsPageInfo {
public:
    // The label is wider than the minimum column width, which makes the list column grow to the
    // measured text.
    TestPageInfo() : PrefsPageInfo("$$$/Test/Page=Accessibility and Keyboard Shortcuts", u"PrefsText_mac",
                                   tarvel::model::PrefPageType(3)) {}
};
class TestPageView : public tarvel::dialogs::PrefsPageView {
public:
    using PrefsPageView::PrefsPageView;
    void UpdateControls(bool) override { ++refreshes; }
    // Static because registering the page hands back only the model, leaving the test no view to
    // ask. The count runs on across dialogs, so compare it with an earlier reading, not with zero.
    static inline int refreshes = 0;
};

TEST_F(PrefsDialogFixture, OKWithAPageThatRefusesKeepsTheDialogOpenOnThatPageAndSavesNothing)
{
    // Registered before the dialog opens, so that the page list includes it. The model outlives
    // the dialog, and its counters are read after the run.
    TestPageModel* extra =
        PreferencesManager::Instance()->RegisterPage<TestPageInfo, TestPageModel, TestPageView>();
    extra->valid = false;
    int passes = 0;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Find<PrefsItemTree>(window, "UI_PREFS_TREE");
        ASSERT_TRUE(tree);
        const std::string label = "Accessibility and Keyboard Shortcuts";
        EXPECT_GT(tree->GetColumnWidth(0), PreferencesDialog::kMinimumColumnWidth);
        EXPECT_EQ(tree->GetColumnWidth(0), tree->MeasureCellString(nullptr, CString::FromUtf8(label).Str()));
        // First OK, given while General is selected. Validation fails before this page is saved,
        // and the selection moves to the page that refused.
        window.RequestDefault();
        ++passes;
        EXPECT_FALSE(window.IsClosed()) << "the page refused its values";
        EXPECT_EQ(CString(tree->GetSingleSelectedItem()->GetLabel(0)).ToUtf8(), label);
        // Reset reverts that page alone and refreshes every page.
        const int before = TestPageView::refreshes;
        // Reset acts on the selected page, which is the test page only because the refused OK
        // moved there. General, where the dialog opened, offers no Reset.
        Find<UI_TextButton>(window, "UI_RESET")->Click();
        EXPECT_EQ(extra->reverts, 1);
        EXPECT_EQ(TestPageView::refreshes, before + 1);
        // From here the page accepts its values, so the second OK can close the window; otherwise
        // the script would end with the dialog still open.
        extra->valid = true;
        window.RequestDefault();
    });
    // Stored before the dialog opens, so the accepted OK has to leave 60 in place and not put a
    // default over it.
    KSPreferences::WriteProfileInt(u"Application", u"Undo Items", 60);
    EXPECT_TRUE(tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(extra->saves, 1) << "saved once, by the second OK";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 60);
}

TEST_F(PrefsDialogFixture, TheHoverFollowsThePointerAndAClickEndsIt)
{
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Find<PrefsItemTree>(window, "UI_PREFS_TREE");
        ASSERT_TRUE(tree);
        auto* drawing = itemtreetest::ItemLabelled(*tree, u"Drawing");
        // Drawing is second in the sorted list, so there is a row above it for the gap check
        // further down.
        const RectF cell = tree->GetRow(drawing)->GetCellRect(0);
        const PointF inside{cell.x + 10, cell.y + cell.height / 2};
        tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, 0, 0, inside, 0));
        EXPECT_EQ(tree->GetHoverRow(), tree->GetRow(drawing));
        // Pressed at the same point that gave the hover, so the hover ends because of the click
        // and not because the pointer left the row.
        tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, inside, 0));
        EXPECT_EQ(tree->GetHoverRow(), nullptr) << "no hover until the pointer moves";
        // Between two rows the lower one is found; above the first row, up
        // to 2 units.
        EXPECT_EQ(tree->FindRowAt({cell.x + 10, cell.y - 1}), tree->GetRow(drawing));
        auto* first = tree->GetOpenedRows().front();
        EXPECT_EQ(tree->FindRowAt({cell.x + 10, first->GetCellRect(0).y - 2}), first) << "2 above the row";
        // Three units above the first row is out of reach, and the result is null, which callers
        // have to expect.
        EXPECT_EQ(tree->FindRowAt({cell.x + 10, first->GetCellRect(0).y - 3}), nullptr);
        window.RequestCancel();
    });
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
}

// After the stored preferences were replaced, one apply without the dialog
// has every page read them and push them into the application.
TEST_F(PrefsDialogFixture, WithoutTheDialogOneApplyPushesTheStoredValuesIntoTheApplication)
{
    // The store and the application start out different: curve 1 against 3, contact selection 0
    // against 1. A match afterwards can therefore only come from the apply.
    KSPreferences::WriteProfileInt(u"Application", u"AssistantCurve", 1);
    KSPreferences::WriteProfileInt(u"Application", u"Contact Sensitive Selection", 0);
    KSPreferences::WriteProfileInt(u"Application", u"Undo Items", 77);
    gAssistant.curve = 3;
    CKestoToolManager::GetInstance()->SetUseContactSensitiveSelection(1);
    // Starts after the setup, so the events counted are those of the apply.
    UsageEventRecorder events;
    {
        // The block ends the model's life before the checks, which thus see what stays in the
        // application once it is gone.
        tarvel::model::PreferencesDialogModel apply(nullptr, tarvel::model::kPrefPageGeneral);
        EXPECT_TRUE(apply.ValidateAndApply());
    }
    EXPECT_EQ(gAssistant.curve, 1);
    EXPECT_FALSE(CKestoToolManager::GetInstance()->useContactSensitiveSelection);
    // The apply must leave the stored 77 as it was, and not write back an older value or a
    // default.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 77);
    // Against what the pages read nothing changed, but the string colour's
    // default text is written in its own form the first time.
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"Pref Changed Application::Editor String Color"}));
}

} // namespace
