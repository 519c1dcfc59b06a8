// The Publish Settings dialog in scripted modal runs over a stage view: the
// format tree with its check boxes, the keys of the tree, the buttons that
// follow the included formats, the profile menu, one dialog at a time, and
// what OK and Cancel leave in the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Dialogs/ItemTree.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "TarvelDialogs/PublishSettingsDialog.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/tests/PublishDialogDriving.h"
#include "TarvelDialogs/tests/PublishTestSupport.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/ui/Input.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace sketchviewtest;
using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::controls::ItemTreeNode;

using PublishDialogStage = publishtest::ProfilesStage;
using publishtest::Click;
using publishtest::Find;
using publishtest::FindShown;

// Every layout dialog run goes through the driver for its layout's kind:
// `publish` for the settings, `prompt` for the profile name.
struct PublishRuns {
    // The driver that was installed before this one. Message boxes are handed on to it and the
    // destructor puts it back, so nested objects that swap the driver have to end in the reverse
    // order of their making.
    nubraui::controls::UI_Dialog::ScriptedDriver previous;
    // The driver reads these at each run, so a test may set them after construction but before it
    // opens the dialog. A run whose handler is empty is still counted and returns with nothing
    // pressed.
    std::function<void(UI_Dialog&)> publish, prompt;
    // Settings and name prompt runs share this count; message boxes return before it goes up.
    int runs = 0;
    PublishRuns()
    {
        // The lambda keeps `this`, so the object has to stay in place and alive for as long as the
        // driver is installed.
        previous = UI_Dialog::SetScriptedModalDriver([this](UI_Dialog& dialog) {
            // A message box is a UI_Dialog too and comes through the same driver. It has to be
            // sorted out first, or it would be counted as a layout run and given to a handler that
            // looks for controls it does not have.
            if (dynamic_cast<tarvel::alerts::UI_MessageBox*>(&dialog)) {
                if (previous)
                    previous(dialog);
                return;
            }
            ++runs;
            // The text field tells the name prompt from the settings window. A prompt without a
            // handler is left alone and does not fall through to `publish`.
            if (FindViewByID(dialog, "UI_INPUT_TEXT")) {
                if (prompt)
                    prompt(dialog);
            } else if (publish) {
                publish(dialog);
            }
        });
    }
    ~PublishRuns() { UI_Dialog::SetScriptedModalDriver(previous); }
};

// Compares the label of column 0 as UTF-8 and returns the first match, or null when no opened row
// has that exact text, so "Kesto (.swf)" must be given with its suffix.
ItemTreeNode* Row(ItemTree& tree, const char* label)
{
    for (ItemTreeNode* row : tree.GetOpenedItems())
        if (CString(row->GetLabel(0)).ToUtf8() == label)
            return row;
    return nullptr;
}

// False means either a cleared box or a row without a box. The list of labels in the first test is
// what shows that a format row has one.
bool Checked(ItemTree& tree, const char* label)
{
    auto box = tree.GetCellCheckBox(Row(tree, label));
    return box && box->GetValue() == 1;
}

// Builds a press and no release, so whatever the tests see after a key has happened on the press
// alone.
nubraui::ui::KeyboardEvent Key(int16_t code)
{
    return nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0, code, false);
}

TEST(PublishSettingsDialog, TheFormatTreeShowsBothHeadersWithCheckBoxesAndItsKeysSkipHeaders)
{
    // Declared before `runs`, so the earlier driver is back in place before the stage and its
    // document go.
    PublishDialogStage s;
    PublishRuns runs;
    // The handler runs inside DoPublishSettingsDialog, while the captured locals are alive. An
    // ASSERT that fails in here leaves the handler only; the test then goes on after the dialog
    // call.
    runs.publish = [&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        std::vector<std::string> labels;
        // The mark " [x]" says that the row has a box, not that the box is ticked: "GIF Image [x]"
        // is expected although that box is clear. Headers come out without the mark.
        for (ItemTreeNode* row : tree->GetOpenedItems())
            labels.push_back(CString(row->GetLabel(0)).ToUtf8() + (tree->GetCellCheckBox(row) ? " [x]" : ""));
        EXPECT_EQ(labels, (std::vector<std::string>{"PUBLISH", "Kesto (.swf) [x]", "SWC [x]", "OTHER FORMATS",
                                                    "HTML Wrapper [x]", "GIF Image [x]", "JPEG Image [x]",
                                                    "PNG Image [x]"}));
        // Every label fits in its cell beside its box and the text's inset.
        for (ItemTreeNode* row : tree->GetOpenedItems()) {
            // A header loses only the 5, so a cell 100 wide leaves 95 for its text; a format row
            // also loses the box size and 4 more.
            const float room = tree->GetRow(row)->GetCellRect(0).width -
                               (tree->GetCellCheckBox(row) ? ItemTree::kCheckBoxSize + 4 : 0) - 5;
            EXPECT_GE(room, tree->MeasureCellString(nullptr, row->GetLabel(0)))
                << CString(row->GetLabel(0)).ToUtf8();
        }
        EXPECT_TRUE(Checked(*tree, "Kesto (.swf)"));
        EXPECT_TRUE(Checked(*tree, "HTML Wrapper"));
        EXPECT_FALSE(Checked(*tree, "GIF Image"));
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "Kesto (.swf)")) << "no page remembered: the movie";
        auto* menu = Find<UI_Popup>(window, "UI_PICTURE_POPUP");
        ASSERT_TRUE(menu);
        // Delete is the last of the six items, at index 5, which is why the next check and the
        // profile switch test ask for that number.
        EXPECT_EQ(menu->GetItems().size(), 6u);
        EXPECT_TRUE(menu->IsItemDisabled(5)) << "one profile: no Delete";

        // A second request while open is ignored.
        EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 0);

        // Up and Down skip the headers; Down past the last row answers false.
        EXPECT_TRUE(tree->UI_DoKeyboardEvent(nullptr, Key(nubraui::ui::kKeyDown)));
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "SWC"));
        EXPECT_TRUE(tree->UI_DoKeyboardEvent(nullptr, Key(nubraui::ui::kKeyDown)));
        // Counting from 0 in the list above, SWC is row 2, the header row 3 and HTML Wrapper row
        // 4, so this press moves by two rows and the Up that follows moves back by two.
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "HTML Wrapper"));
        EXPECT_TRUE(tree->UI_DoKeyboardEvent(nullptr, Key(nubraui::ui::kKeyUp)));
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "SWC"));
        // Goes straight to the last row; from SWC it would take four more presses of Down.
        tree->SelectRow(tree->GetRow(Row(*tree, "PNG Image")), true, true);
        // Down past the last row: the dialog leaves the key to the tree,
        // which has no row further down.
        tree->UI_DoKeyboardEvent(nullptr, Key(nubraui::ui::kKeyDown));
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "PNG Image"));
        // Space toggles the shown format's box (and answers false).
        EXPECT_FALSE(tree->UI_DoKeyboardEvent(nullptr, Key(nubraui::ui::kKeySpace)));
        // Space answers false even when it works, so the box is the proof of the toggle.
        EXPECT_TRUE(Checked(*tree, "PNG Image"));
        // A header click keeps the page; Space there does nothing.
        Click(*tree, "OTHER FORMATS");
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "PNG Image"));
        window.RequestCancel();
    };
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 0);
    // The answer 0 stands for Cancel and also for a request refused while the dialog is open. The
    // count of 1 shows that the dialog did open, and that the nested request opened no second one.
    EXPECT_EQ(runs.runs, 1);
    // The open state has to be cleared when the dialog ends, or the next request would be ignored
    // like the nested one.
    EXPECT_FALSE(tarvel::dialogs::IsPublishSettingsDialogOpen());
}

// The two boxes are tied in both directions: clearing the movie clears the wrapper, and ticking
// the wrapper brings the movie back. OK and Publish are read after each step, since they have to
// change at once and not when the dialog closes.
TEST(PublishSettingsDialog, TheButtonsFollowTheIncludedFormatsAndTheMovieFollowsItsWrapper)
{
    PublishDialogStage s;
    PublishRuns runs;
    runs.publish = [&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        auto* ok = Find<UI_TextButton>(window, "UI_OK");
        auto* publish = Find<UI_TextButton>(window, "UI_PUBLISH");
        ASSERT_TRUE(tree && ok && publish);
        // Movie and wrapper both start ticked, so this single toggle takes out the two of them and
        // the buttons go off.
        tree->GetCellCheckBox(Row(*tree, "Kesto (.swf)"))->Toggle();
        EXPECT_FALSE(Checked(*tree, "HTML Wrapper")) << "no movie, no wrapper";
        EXPECT_FALSE(ok->IsEnabled());
        EXPECT_FALSE(publish->IsEnabled());
        // Only the wrapper is ticked here; the movie must come back by itself, as a wrapper page
        // has nothing to show without it.
        tree->GetCellCheckBox(Row(*tree, "HTML Wrapper"))->Toggle();
        EXPECT_TRUE(Checked(*tree, "Kesto (.swf)"));
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_TRUE(publish->IsEnabled());
        // Checking a format shows its page.
        tree->GetCellCheckBox(Row(*tree, "JPEG Image"))->Toggle();
        EXPECT_EQ(tree->GetSingleSelectedItem(), Row(*tree, "JPEG Image"));
        // A runtime target keeps its movie.
        auto* movie = dynamic_cast<tarvel::model::PublishPageSWFModel*>(
            tarvel::PublishSettingsMgr::Instance()->GetModel(CString(u"PublishSWFSettings")));
        // The manager hands out the model that the open dialog works on, so a value set on it here
        // is seen by the dialog's own code. The cast gives null if the ID names another kind of
        // page.
        ASSERT_TRUE(movie);
        for (const char16_t* target : {u"Vaylo 3.1 for Desktop", u"iPhone OS"}) {
            // Set on the model directly, past the player popup, so the rule has to read the target
            // name at the moment of the toggle.
            movie->m_currentPlayerName = CString(target);
            tree->GetCellCheckBox(Row(*tree, "Kesto (.swf)"))->Toggle();
            // The box was ticked before the toggle and has to be ticked after it, so the second
            // target starts from the same state as the first.
            EXPECT_TRUE(Checked(*tree, "Kesto (.swf)"));
        }
        window.RequestCancel();
    };
    tarvel::dialogs::DoPublishSettingsDialog(&s.view);
    // The fallback 7 is neither 0 nor 1, so a 0 here was really stored. The JPEG box was ticked
    // when Cancel came, and that tick must not get through.
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"jpeg", 7), 0) << "Cancel wrote back what was read";
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"kesto", 7), 1);
    // Writing back the values that were read is no change for the user, so the document must not
    // be marked by it.
    EXPECT_FALSE(s.d.doc.IsModified());
}

TEST(PublishSettingsDialog, OkKeepsTargetCompressionWrapperAndTheRenamedProfile)
{
    PublishDialogStage s;
    PublishRuns runs;
    // Runs nested in the `publish` handler below, when that one chooses Rename. RequestDefault
    // stands for pressing the prompt's default button.
    runs.prompt = [](UI_Dialog& window) {
        Find<UI_TextEdit>(window, "UI_INPUT_TEXT")->UI_UserEditedText(u"Web");
        window.RequestDefault();
    };
    runs.publish = [&](UI_Dialog& window) {
        auto* players = Find<UI_Popup>(window, "UI_PLAYER_OPTIONS");
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(players && tree);
        const auto& items = players->GetItems();
        // The index is worked out from the label, so the list may grow or change its order: if the
        // label is found at position 3, UI_UserChose gets 3. The check on the next line keeps the
        // end position from being used as an index.
        auto ten = std::find(items.begin(), items.end(), u"Kesto Player 10");
        ASSERT_NE(ten, items.end());
        players->UI_UserChose(static_cast<size_t>(ten - items.begin()));
        auto* compress = Find<UI_Checkbox>(window, "UI_COMPRESS_MOVIE");
        ASSERT_TRUE(compress);
        // Sets the box to 0 outright instead of toggling it, so the stored result does not depend
        // on how the box started.
        compress->UI_UserChangedValue(0);
        // Ticks the wrapper only if it is off, so the html key checked at the end is 1 from either
        // start.
        if (!Checked(*tree, "HTML Wrapper"))
            tree->GetCellCheckBox(Row(*tree, "HTML Wrapper"))->Toggle();
        auto* menu = Find<UI_Popup>(window, "UI_PICTURE_POPUP");
        // The name prompt opens and closes within this call, so the lines below already see the
        // new name.
        menu->UI_UserChose(tarvel::model::PublishSettingsModel::kRename);
        EXPECT_EQ(menu->GetValue(), -1) << "no item shown after a command";
        auto* profiles = Find<UI_Popup>(window, "UI_PROFILE_OPTIONS");
        // Still a single entry: renaming replaces the name and adds no profile.
        ASSERT_EQ(profiles->GetItems().size(), 1u);
        EXPECT_EQ(CString(profiles->GetItems()[0]).ToUtf8(), "Web");
        Find<UI_TextButton>(window, "UI_OK")->Click();
        // Read while the handler is still running: the click has applied the settings and closed
        // the window before it returns.
        EXPECT_TRUE(window.IsClosed());
    };
    // OK answers 1, Cancel 0.
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    CString name;
    s.d.doc.GetCurrentProfileName(name);
    EXPECT_EQ(name.ToUtf8(), "Web");
    // The label "Kesto Player 10" has to end up as the number 10; the fallback 0 would show a key
    // that was not written.
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"Vector", u"Version", 0), 10);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 0);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"html", 7), 1);
    EXPECT_TRUE(s.d.doc.IsModified()) << "closing now asks";
    // 982 is the ID of the movie page, the page this dialog opened on. OK remembers it for the
    // next time; 0 would mean that nothing was stored.
    EXPECT_EQ(s.d.doc.GetPublishProfilesActiveTab(0), 982);
}

TEST(PublishSettingsDialog, CancelAfterAProfileSwitchKeepsTheSwitchAndMarksTheDocument)
{
    PublishDialogStage s({u"Default", u"Web"});
    PublishRuns runs;
    runs.publish = [&](UI_Dialog& window) {
        auto* menu = Find<UI_Popup>(window, "UI_PICTURE_POPUP");
        EXPECT_FALSE(menu->IsItemDisabled(5)) << "two profiles: Delete";
        // Index 1 is "Web", the second name given to the stage. The switch goes to the document at
        // once and does not wait for OK.
        Find<UI_Popup>(window, "UI_PROFILE_OPTIONS")->UI_UserChose(1);
        window.RequestCancel();
    };
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 0);
    CString name;
    s.d.doc.GetCurrentProfileName(name);
    EXPECT_EQ(name.ToUtf8(), "Web");
    // A plain Cancel leaves the document unmarked, but here the current profile has already
    // changed and stays changed, so the document has to know that it differs from its file.
    EXPECT_TRUE(s.d.doc.IsModified());
}

TEST(PublishSettingsDialog, TheMoviePageWritesAsTheUserTypesAndTelemetryOffEmptiesItsPassword)
{
    PublishDialogStage s;
    PublishRuns runs;
    // Set at the very end of the handler. It shows that the handler ran and that no ASSERT inside
    // left it early.
    bool ran = false;
    runs.publish = [&](UI_Dialog& window) {
        auto* quality = Find<UI_HotTextNumber>(window, "UI_EDIT_QUALITY");
        auto* telemetry = Find<UI_Checkbox>(window, "UI_ENABLE_TELEMETRY");
        auto* password = Find<UI_TextEdit>(window, "UI_TELEMTRY_PASSWORD");
        auto* debugPassword = Find<UI_TextEdit>(window, "UI_PASSWORD");
        auto* triangle = FindShown<UI_DisclosureTriangleButton>(window, "UI_TRIANGLE");
        auto* movie = dynamic_cast<tarvel::model::PublishPageSWFModel*>(
            tarvel::PublishSettingsMgr::Instance()->GetModel(CString(u"PublishSWFSettings")));
        ASSERT_TRUE(quality && telemetry && password && debugPassword && triangle && movie);
        EXPECT_TRUE(password->GetFlags() & UI_TextEdit::kPassword) << "typed passwords are not shown";
        EXPECT_TRUE(debugPassword->GetFlags() & UI_TextEdit::kPassword);
        EXPECT_EQ(quality->GetMaximum(), 100);

        // The edit is opened first, because the text committed next belongs to an edit in
        // progress.
        quality->BeginInPlaceEdit();
        quality->UI_UserCommittedText(u"55");
        // Neither OK nor another field comes between the commit and this check, so the page must
        // have written the number itself.
        EXPECT_EQ(movie->GetProperties()->quality, 55) << "written before the field lets go";

        // Telemetry is off in the stage's profile, so its password field starts disabled.
        EXPECT_FALSE(password->IsEnabled());
        telemetry->UI_UserChangedValue(1);
        EXPECT_TRUE(password->IsEnabled());
        password->UI_UserEditedText(u"pw");
        EXPECT_EQ(movie->GetProperties()->telemetryPassword.ToUtf8(), "pw");
        telemetry->UI_UserChangedValue(0);
        EXPECT_FALSE(password->IsEnabled());
        EXPECT_EQ(password->GetText(), u"");
        // The field and the model have to be emptied together. If only the field were cleared,
        // "pw" would still be in the properties that OK saves.
        EXPECT_TRUE(movie->GetProperties()->telemetryPassword.IsEmpty());

        EXPECT_EQ(triangle->GetValue(), 1) << "open as left";
        // Closes the advanced part. This state belongs to the page and the preferences, not to the
        // profile, and is followed up after the dialog has gone.
        triangle->UI_UserChangedValue(0);
        Find<UI_TextButton>(window, "UI_OK")->Click();
        ran = true;
    };
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"Vector", u"Quality", 0), 55);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"Vector", u"EnableTelemetry", 7), 0);
    // The collapsed advanced part stays collapsed for the next dialog.
    auto* page = tarvel::PublishSettingsMgr::Instance()->GetView(CString(u"PublishSWFSettings"));
    // The manager still holds the page after the dialog has closed, so its state can be read here.
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->GetShowExpandedView());
    // Ends the manager and its views. The preference is read only after this, since a view writes
    // its state when it goes; `page` is not used again.
    tarvel::PublishSettingsMgr::Terminate();
    // The fallback is the opposite of the expected value, so a key that was never written would
    // fail the check. The last check does the same with false.
    EXPECT_FALSE(kestoprocore::KSPreferences::GetProfileBool(u"PublishKestoProperties", u"Show Advanced Options", true));
    {
        // A new view takes its state from the preference, and leaving this block makes it write
        // that state back, which the check after the block reads.
        tarvel::dialogs::PublishPageSWFView next(nullptr);
        EXPECT_FALSE(next.GetShowExpandedView());
    }
    EXPECT_FALSE(kestoprocore::KSPreferences::GetProfileBool(u"PublishKestoProperties", u"Show Advanced Options", true));
    // An open part stays open too: the view that goes keeps what it had
    // (it wrote "collapsed" whatever it had, and every later dialog opened
    // collapsed).
    kestoprocore::KSPreferences::WriteProfileBool(u"PublishKestoProperties", u"Show Advanced Options", true);
    {
        tarvel::dialogs::PublishPageSWFView next(nullptr);
        EXPECT_TRUE(next.GetShowExpandedView());
    }
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileBool(u"PublishKestoProperties", u"Show Advanced Options", false));
}

TEST(PublishSettingsDialog, TheImagePagesMatchTheStageOrKeepTheSizeTypedWithinTheirRange)
{
    PublishDialogStage s;
    // The bounds count 20 units to a pixel: 11000 / 20 = 550 wide and 8000 / 20 = 400 high, the
    // numbers expected below.
    s.d.doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
    // Written before the dialog opens, because the pages load the profile then. JPEG alone starts
    // unmatched, with a size of 120 by 90 that differs from the stage.
    s.d.doc.WritePublishProfileInt(u"PublishJpegProperties", u"MatchMovieDim", 0);
    s.d.doc.WritePublishProfileInt(u"PublishJpegProperties", u"Width", 120);
    s.d.doc.WritePublishProfileInt(u"PublishJpegProperties", u"Height", 90);
    PublishRuns runs;
    runs.publish = [&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        struct Page {
            const char* label;
            int minimum, maximum;
        };
        for (const Page page : {Page{"JPEG Image", 4, 8000}, Page{"GIF Image", 0, 32000}, Page{"PNG Image", 0, 32000}}) {
            SCOPED_TRACE(page.label);
            Click(*tree, page.label);
            // The three pages use the same IDs, so the controls must be looked up again after each
            // click, and the one on the shown page is wanted.
            auto* width = FindShown<UI_HotTextNumber>(window, "UI_PUB_WIDTH");
            auto* height = FindShown<UI_HotTextNumber>(window, "UI_PUB_HEIGHT");
            auto* match = FindShown<UI_Checkbox>(window, "UI_PUB_MATCH_MOVIE");
            ASSERT_TRUE(width && height && match);
            EXPECT_EQ(width->GetMinimum(), page.minimum);
            EXPECT_EQ(width->GetMaximum(), page.maximum);
            EXPECT_EQ(width->GetUnitLabel(), u" px");
            // Only JPEG has a size of its own to check and a match box to tick. GIF and PNG start
            // matched and go straight to the stage's size.
            if (std::string(page.label) == "JPEG Image") {
                EXPECT_EQ(match->GetValue(), 0);
                EXPECT_EQ(width->GetNumber(), 120);
                EXPECT_TRUE(width->IsEnabled());
                match->UI_UserChangedValue(1);
            }
            EXPECT_EQ(width->GetNumber(), 550);
            EXPECT_EQ(height->GetNumber(), 400);
            EXPECT_FALSE(width->IsEnabled());
            EXPECT_FALSE(height->IsEnabled());
            // Clearing the box does not bring back an earlier size: JPEG stays at 550 and does not
            // return to 120. It only lets the fields be edited again.
            match->UI_UserChangedValue(0);
            EXPECT_EQ(width->GetNumber(), 550) << "clearing keeps the size";
            EXPECT_TRUE(width->IsEnabled());
        }
        Find<UI_TextButton>(window, "UI_OK")->Click();
    };
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishJpegProperties", u"MatchMovieDim", 7), 0);
    // The size last shown is the one saved, so 550 has replaced the 120 written at the start.
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishJpegProperties", u"Width", 0), 550);
    // A page's settings are saved even though its format is not included: PNG Image is clicked
    // here but not ticked.
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishPNGProperties", u"Height", 0), 400);
}

TEST(PublishSettingsDialog, TheImagePagesEditTheirOwnSettings)
{
    PublishDialogStage s;
    // A label the popup does not list, to see what the page falls back to.
    s.d.doc.WritePublishProfileString(u"PublishPNGProperties", u"BitDepth", CString(u"24 bits et alpha"));
    s.d.doc.WritePublishProfileInt(u"PublishGifProperties", u"Loop", 0);
    PublishRuns runs;
    runs.publish = [&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        Click(*tree, "GIF Image");
        auto* playback = FindShown<UI_Popup>(window, "UI_POP_PLAYBACK");
        auto* loop = FindShown<UI_RadioButton>(window, "UI_RADIO_LOOPCONTINUOUSLY");
        auto* repeat = FindShown<UI_RadioButton>(window, "UI_RADIO_REPEATTIMES");
        auto* times = FindShown<UI_HotTextNumber>(window, "UI_EDIT_REPEATTIMES");
        ASSERT_TRUE(playback && loop && repeat && times);
        // Static: both loop buttons off and unchecked, whatever "Loop" holds.
        EXPECT_EQ(playback->GetValue(), 0);
        EXPECT_FALSE(loop->IsEnabled());
        EXPECT_FALSE(repeat->IsEnabled());
        EXPECT_FALSE(times->IsEnabled());
        // Loop is 0 in the profile, which alone would check the repeat button; a static image
        // overrules it and leaves both clear.
        EXPECT_EQ(loop->GetValue(), 0);
        EXPECT_EQ(repeat->GetValue(), 0);
        // Item 0 is static and item 1 animated. From here on the stored Loop value decides which
        // button is checked.
        playback->UI_UserChose(1);
        EXPECT_EQ(repeat->GetValue(), 1) << "animated, Loop off";
        EXPECT_TRUE(times->IsEnabled());
        // The count has to be typed before the next choice, because looping for ever disables this
        // field.
        times->BeginInPlaceEdit();
        times->UI_UserCommittedText(u"3");
        loop->UI_UserChangedValue(1);
        EXPECT_FALSE(times->IsEnabled());

        Click(*tree, "JPEG Image");
        auto* quality = FindShown<UI_HotTextNumber>(window, "UI_PUB_JPEG_QUALITY");
        ASSERT_TRUE(quality);
        EXPECT_EQ(quality->GetMaximum(), 100);
        quality->BeginInPlaceEdit();
        quality->UI_UserCommittedText(u"55");
        auto* jpeg = dynamic_cast<tarvel::model::PublishPageJPGModel*>(
            tarvel::PublishSettingsMgr::Instance()->GetModel(CString(u"PublishJPGSettings")));
        ASSERT_TRUE(jpeg);
        // The JPEG quality is kept as text, unlike the movie's number, so it is compared as a
        // string here and read as a string from the document below.
        EXPECT_EQ(jpeg->GetProperties()->quality.ToUtf8(), "55") << "stored at once";

        Click(*tree, "PNG Image");
        auto* depth = FindShown<UI_Popup>(window, "UI_POP_BITDEPTH");
        ASSERT_TRUE(depth);
        EXPECT_EQ(depth->GetValue(), 2) << "an unknown label";
        // Item 0 is "8-bit", the label that the last check finds in the document in place of the
        // unknown one.
        depth->UI_UserChose(0);
        Find<UI_TextButton>(window, "UI_OK")->Click();
    };
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishGifProperties", u"Animated", 7), 1);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(u"PublishGifProperties", u"Loop", 7), 1);
    CString text;
    // The typed count is saved although continuous looping was chosen after it, so it is there
    // again when the user goes back to repeating.
    text = s.d.doc.GetPublishProfileString(u"PublishGifProperties", u"LoopCount", u"");
    EXPECT_EQ(text.ToUtf8(), "3");
    text = s.d.doc.GetPublishProfileString(u"PublishJpegProperties", u"Quality", u"");
    EXPECT_EQ(text.ToUtf8(), "55");
    text = s.d.doc.GetPublishProfileString(u"PublishPNGProperties", u"BitDepth", u"");
    EXPECT_EQ(text.ToUtf8(), "8-bit");
}

} // namespace
