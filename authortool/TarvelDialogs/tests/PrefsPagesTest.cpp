// The pages of the Preferences dialog: what each reads and writes, the
// events it logs, what it pushes into the running application, and what
// Cancel leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/ToolManager.h"
#include "Alerts/OptionalDialog.h"
#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "FontMenu/FontMenuEntries.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "TarvelDialogs/PreferencesManager.h"
#include "TarvelDialogs/PrefsPageActionScript.h"
#include "TarvelDialogs/PrefsPageGeneral.h"
#include "TarvelDialogs/PrefsPageText.h"
#include "TarvelDialogs/PrefsPageUserInterface.h"
#include "TarvelDialogs/tests/PrefsTestSupport.h"
#include "Utility/Colors.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/ui/Theme.h"
#include "shell/App.h"
#include "AppMessages/Messages.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

namespace {

using namespace nubraui::controls;
using kestoprocore::KSPreferences;
using kestotest::UsageEventRecorder;
using prefstest::PrefsDialogFixture;
using tarvel::model::PrefsPageActionScriptModel;
using tarvel::model::PrefsPageGeneralModel;
using tarvel::model::PrefsPageInfo;
using tarvel::model::PrefsPageTextModel;
using tarvel::model::PrefsPageUserInterfaceModel;

// Keeps a copy of each message that arrives from the moment it is constructed, because the
// constructor does the subscribing. Where a test declares it therefore decides what is counted:
// declared after a first save, it hears nothing of that save.
template <class M>
struct Heard : orrin::messaging::Listener<const M&> {
    explicit Heard(orrin::messaging::Broadcaster<const M&>& broadcaster) { this->ListenTo(broadcaster); }
    void ListenToMessage(const M& message) override { got.push_back(message); }
    std::vector<M> got;
};

// The fallback of -99 matches none of the values the tests expect, so an absent key fails a
// comparison instead of passing by luck. Since a read stores its default, ask for a key after the
// page has saved, not before.
int AppInt(const char16_t* key, int fallback = -99)
{
    return KSPreferences::GetProfileInt(u"Application", key, fallback);
}

std::string AppText(const char16_t* key, const char16_t* fallback = u"<none>")
{
    return KSPreferences::GetProfileString(u"Application", key, fallback).ToUtf8();
}

// Reading a preference stores its default: the tests start from none.
void ForgetApplicationPreferences()
{
    // Clears the sections in memory, one property list at a time. A page under test that reads a
    // further section needs that section added here, or values left by an earlier test reach it.
    KSPreferences::GetInstanceBySection(u"Warning Dialog Windows")->m_propList.Clear();
    KSPreferences::GetInstanceBySection(u"Application")->m_propList.Clear();
    KSPreferences::GetInstanceBySection(u"Settings")->m_propList.Clear();
    KSPreferences::GetInstanceBySection(u"ActionsInspector")->m_propList.Clear();
}

// ----- Drawing

TEST(PrefsDrawingPage, ReadsTheLevelsThroughTheAssistantAndPushesThemBack)
{
    // Each row gives the stored levels, the popup indices the page derives from them and the
    // connect level after an untouched save. For connect, index 1 is saved as 2 and index 2 as 3,
    // but the stored 0, which has no entry and reads as -1, is saved as 1. A stored 7 is held to
    // the last index, 2.
    struct Case {
        const char* what;
        int connectStored;   // -1: absent
        int tapStored;
        std::vector<int> indices;  // connect, curves, lines, shapes, accuracy
        int connectSaved;    // as the assistant stores an untouched page
    } cases[] = {
        {"no preferences", -1, -1, {1, 2, 2, 2, 1}, 2},
        {"connect and tap 0", 0, 0, {-1, 2, 2, 2, -1}, 1},
        {"beyond the levels", 7, 7, {2, 2, 2, 2, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetApplicationPreferences();
        // A -1 in the row leaves the key unwritten, so the page has to supply its own default.
        if (c.connectStored >= 0)
            KSPreferences::WriteProfileInt(u"Application", u"AssistantConnect", c.connectStored);
        if (c.tapStored >= 0)
            KSPreferences::WriteProfileInt(u"Application", u"AssistantTap", c.tapStored);
        tarvel::model::PrefsPageUserInterfaceInfo info;
        PrefsPageUserInterfaceModel page(&info);
        page.InitPrefsSettings();
        EXPECT_TRUE(page.m_contactSensitive);
        EXPECT_FALSE(page.m_penPreview);
        EXPECT_EQ((std::vector<int>{page.m_connectLines, page.m_smoothCurves, page.m_recognizeLines,
                                    page.m_recognizeShapes, page.m_clickAccuracy}),
                  c.indices);
        // Created after the page has loaded, so that the names it holds can come only from the
        // save.
        UsageEventRecorder events;
        page.SavePrefsSettings();
        EXPECT_TRUE(events.Names().empty()) << "nothing changed";
        // In the second row the untouched save turns a stored 0 into 1 and still logs no event: a
        // change is judged by what the user did to the page, not by the stored number.
        EXPECT_EQ(AppInt(u"AssistantConnect"), c.connectSaved);
        EXPECT_EQ(gAssistant.connect, c.connectSaved);
    }
}

// One check box ends up in three places: the Application section, the live tool manager and the
// Settings section. The log names its entries by its own words, so the level stored as
// AssistantShape appears there as "Recognize shapes".
TEST(PrefsDrawingPage, ContactSensitiveOffReachesThePreferencesTheToolManagerAndTheLog)
{
    ForgetApplicationPreferences();
    tarvel::model::PrefsPageUserInterfaceInfo info;
    PrefsPageUserInterfaceModel page(&info);
    page.InitPrefsSettings();
    page.m_contactSensitive = false;
    page.m_recognizeShapes = 0;
    UsageEventRecorder events;
    page.SavePrefsSettings();
    EXPECT_EQ(AppInt(u"Contact Sensitive Selection"), 0);
    // Stops the test here if there is no tool manager, because the next line dereferences it.
    ASSERT_TRUE(CKestoToolManager::GetInstance());
    EXPECT_FALSE(CKestoToolManager::GetInstance()->useContactSensitiveSelection);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", -1), 0);
    EXPECT_EQ(AppInt(u"AssistantShape"), 0);
    EXPECT_EQ(gAssistant.shape, 0);
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"Pref Changed Application::Contact Sensitive Selection",
                                                        "Pref Changed Application::Recognize shapes"}));
}

// The stored curve level 3 is shown as popup index 3. The script then changes a popup and a check
// box before it cancels, so the checks after the dialog would notice either value leaking into the
// preferences or the tool manager.
TEST_F(PrefsDialogFixture, TheDrawingPageShowsTheModelAndCancelTouchesNothing)
{
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileInt(u"Application", u"AssistantCurve", 3);
    KSPreferences::WriteProfileInt(u"Application", u"Contact Sensitive Selection", 1);
    // Puts the tool manager in a known state that differs from what the toggled check box would
    // push, so the last check can tell whether Cancel held it back.
    CKestoToolManager::GetInstance()->SetUseContactSensitiveSelection(1);
    // The script runs inside DoPreferencesDialog, so it has to be installed before that call. It
    // must also end by closing the window, since the dialog is modal.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Find<tarvel::dialogs::PrefsItemTree>(window, "UI_PREFS_TREE");
        // The dialog is opened on the General page, so the Drawing row is clicked before its
        // controls are used.
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Drawing"));
        auto* curves = Find<UI_Popup>(window, "UI_SMOOTH_CURVES");
        auto* connect = Find<UI_Popup>(window, "UI_CONNECT_LINES");
        EXPECT_EQ(curves->GetItems().size(), 4u) << "the layout's first entry is gone";
        EXPECT_EQ(curves->GetValue(), 3);
        EXPECT_EQ(connect->GetValue(), 1);
        curves->UI_UserChose(0);
        Find<UI_Checkbox>(window, "UI_SELECTION")->Toggle();
        window.RequestCancel();
    });
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    EXPECT_EQ(AppInt(u"AssistantCurve"), 3);
    EXPECT_EQ(AppInt(u"Contact Sensitive Selection"), 1);
    EXPECT_TRUE(CKestoToolManager::GetInstance()->useContactSensitiveSelection);
}

// ----- Code Editor

TEST(PrefsCodeEditorPage, StoredValuesAreReadAndWrittenBackAsTheTableSays)
{
    // Each row stores one value, loads and saves the page untouched, and compares what is then
    // stored. A hint delay of 600 comes back as 500 and 249 as 0. A colour channel keeps its low
    // eight bits, so 300 becomes 300 - 256 = 44. In "12 x 200" reading stops at the letter, so the
    // 200 after it is lost too and the result is "12 0 0".
    struct Case {
        const char* what;
        const char16_t* key;
        const char16_t* stored;  // a number when it reads as one
        const char16_t* readKey;
        std::string written;
    } cases[] = {
        {"a delay of 600", u"Code Hints Delay", u"600", u"Code Hints Delay", "500"},
        {"a delay of 249", u"Code Hints Delay", u"249", u"Code Hints Delay", "0"},
        {"builder in other letters", u"ClassEditor", u"kesto builder", u"ClassEditor", "Kesto Professional"},
        {"an absent string colour", nullptr, nullptr, u"Editor String", "0 153 0"},
        {"a colour of 300", u"Editor Keyword", u"300 0 0", u"Editor Keyword", "44 0 0"},
        {"a colour of letters", u"Editor Keyword", u"12 x 200", u"Editor Keyword", "12 0 0"},
        {"an empty colour", u"Editor Comment", u"", u"Editor Comment", "0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetApplicationPreferences();
        KSPreferences::WriteProfileInt(u"Application", u"DontAskForClassEditor", 1);
        // A row with a null key stores nothing and so tests the page's default for readKey.
        if (c.key) {
            const std::u16string text = c.stored;
            // A text is stored as an integer when it starts with a digit and has no space: "600"
            // is, while "300 0 0" and the empty text go in as strings. The emptiness test comes
            // first because text[0] is looked at later in the condition.
            if (!text.empty() && text.find(u' ') == std::u16string::npos && text[0] >= u'0' && text[0] <= u'9')
                KSPreferences::WriteProfileInt(u"Application", c.key, std::stoi(CString(c.stored).ToUtf8()));
            else
                KSPreferences::WriteProfileString(u"Application", c.key, c.stored);
        }
        tarvel::model::PrefsPageActionScriptInfo info;
        PrefsPageActionScriptModel page(&info);
        page.InitPrefsSettings();
        page.SavePrefsSettings();
        // Compared as a string, since comparing the two character pointers would compare
        // addresses. The delay is the one integer among the rows and needs AppInt to be read back.
        const bool number = std::u16string(c.readKey) == u"Code Hints Delay";
        EXPECT_EQ(number ? std::to_string(AppInt(c.readKey)) : AppText(c.readKey), c.written);
    }
    // An editor font the font engine cannot name is kept as stored.
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"Courier Prime");
    {
        tarvel::model::PrefsPageActionScriptInfo info;
        PrefsPageActionScriptModel page(&info);
        page.InitPrefsSettings();
        page.SavePrefsSettings();
    }
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Editor Font", u"").ToUtf8(), "Courier Prime");
    // A colour text that does not read: every channel from there on is 0,
    // alpha stays.
    SRGB colour{};
    // The -1 wraps to 255 in its eight bits and gives red FF. The letters stop the reading, so
    // green and blue are 0, and with the untouched alpha of FF the whole value is FFFF0000.
    PrefsPageActionScriptModel::SetIndividualDefaultColor(colour, CString(u"-1 abc 5"));
    EXPECT_EQ(colour.all, 0xFFFF0000u);
}

// The broadcasts and the log follow different rules: each save tells the listeners once even if
// nothing changed, while the log gets an entry just for a value that differs from the loaded one.
TEST(PrefsCodeEditorPage, AnUnchangedSaveLogsNothingAndStillTellsEditorsAndPathUsers)
{
    ForgetApplicationPreferences();
    tarvel::model::PrefsPageActionScriptInfo info;
    PrefsPageActionScriptModel page(&info);
    page.InitPrefsSettings();
    page.SavePrefsSettings();  // writes every value once
    // Loads the values just written, so the next save compares the page with a complete set of
    // stored preferences.
    page.InitPrefsSettings();
    // Both listeners start after the first save, which is why one message each is expected further
    // down and not two.
    Heard<kestopro::messaging::EditorPrefrencesChangedMessage> editors(
        kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster());
    Heard<kestopro::messaging::GlobalPathPrefrencesChangedMessage> paths(
        kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster());
    UsageEventRecorder events;
    page.SavePrefsSettings();
    EXPECT_TRUE(events.Names().empty());
    EXPECT_EQ(editors.got.size(), 1u);
    EXPECT_EQ(paths.got.size(), 1u);
    // The recorder was still empty at this point, so the list below is exactly what these two
    // edits log, in the order in which the page saves its fields and not the order of the edits.
    page.m_tabSize = 8;
    page.m_string.rgb.red = 9;
    page.SavePrefsSettings();
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"Pref Changed Application::Editor Tab Size",
                                                        "Pref Changed Application::Editor String Color"}));
}

// The same script runs for two dialogs and ends the first with Cancel and the second with OK. The
// stored tab size of 2 differs both from the default of 4 and from the typed value, so each
// outcome can be told apart.
TEST_F(PrefsDialogFixture, TheCodeEditorPageHoldsItsFieldsToTheirRangesAndRevertThenCancelWritesNothing)
{
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"Editor Font Size", 13);
    KSPreferences::WriteProfileInt(u"Application", u"Editor Tab Size", 2);
    int pass = 0;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        ++pass;
        auto* tree = Find<tarvel::dialogs::PrefsItemTree>(window, "UI_PREFS_TREE");
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Code Editor"));
        std::vector<tarvel::model::PrefsPageModel*> models;
        tarvel::PreferencesManager::Instance()->FillVectorOfPrefsPageModels(models);
        // The Code Editor model is taken by its position among the pages. If the order of the
        // pages changes, the cast gives null and the next line reports it.
        auto* model = dynamic_cast<PrefsPageActionScriptModel*>(models[1]);
        ASSERT_TRUE(model);
        auto* size = Find<UI_Popup>(window, "UI_POPUP_AS_SIZE");
        EXPECT_EQ(size->GetItems().size(), 16u);
        // A stored size that is missing from the list leaves the popup without a selection, index
        // -1, while the model still holds 13. The size and its index are separate fields for that
        // reason.
        EXPECT_EQ(size->GetValue(), -1) << "13 is no entry";
        EXPECT_EQ(model->m_fontSizeIndex, -1);
        EXPECT_EQ(model->m_fontSize, 13);
        auto* classEditor = Find<UI_Popup>(window, "UI_POPUP_AS_CLASSEDITOR");
        EXPECT_FALSE(classEditor->IsEnabled()) << "the external editor is not installed";
        EXPECT_EQ(model->m_classEditor, 0);
        auto* tab = Find<UI_HotTextNumber>(window, "UI_IEN_AS_TABSIZE");
        // 70 is above the field's maximum, so the model receives 64.
        tab->UI_UserChangedValue(70);
        EXPECT_EQ(model->m_tabSize, 64);
        // The button brings back the built-in default of 4, not the 2 that was stored when the
        // dialog opened.
        Find<UI_TextButton>(window, "UI_RESET")->Click();
        EXPECT_EQ(model->m_tabSize, 4);
        EXPECT_EQ(tab->GetNumber(), 4) << "the page shows the defaults";
        if (pass == 1) {
            window.RequestCancel();
            return;
        }
        window.RequestDefault();
    });
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    EXPECT_EQ(AppInt(u"Editor Tab Size"), 2) << "Revert then Cancel";
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    EXPECT_EQ(AppInt(u"Editor Tab Size"), 4) << "Revert then OK";
    // The test stored neither of the next two values; they are there because of the dialog itself.
    EXPECT_EQ(AppInt(u"DontAskForClassEditor"), 1);
    EXPECT_EQ(AppText(u"ClassEditor"), "Kesto Professional");
}

// Each of the two runs opens the Preferences dialog and, from its button, the settings dialog, and
// all four windows go through this one script. Odd passes are the Preferences dialog and even ones
// the settings. The settings are accepted both times, so the result depends on how the outer
// dialog is closed.
TEST_F(PrefsDialogFixture, TheActionScriptSettingsButtonEditsTheFourPathsWhichWaitForOK)
{
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", u".;src");
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Plyx SDK Path", u"/sdk");
    int pass = 0;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        // The number is copied because the click below opens the nested dialog, which runs this
        // same script and raises pass before the click returns. Testing pass itself afterwards
        // would find 2 in the first window and press OK where Cancel is meant.
        const int mine = ++pass;
        if (mine == 1 || mine == 3) {
            auto* tree = Find<tarvel::dialogs::PrefsItemTree>(window, "UI_PREFS_TREE");
            itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Code Editor"));
            Find<UI_TextButton>(window, "UI_BTN_AS_AS3SETTING")->Click();
            if (mine == 1)
                window.RequestCancel();
            else
                window.RequestDefault();
            return;
        }
        // The settings: the SDK folder typed anew.
        auto* sdk = Find<UI_TextEdit>(window, "UI_PLYXSDK");
        sdk->UI_UserEditedText(u"/other");
        // Ends the typing, so that the new path is committed to the field before the settings
        // dialog is closed.
        sdk->FinishInteractiveChange();
        window.RequestDefault();
    });
    UsageEventRecorder events;
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Plyx SDK Path", u"").ToUtf8(), "/sdk")
        << "the preferences wait for the dialog's OK";
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    // Two runs with two windows each. A smaller number would mean that the button did not open the
    // settings dialog.
    EXPECT_EQ(pass, 4);
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Plyx SDK Path", u"").ToUtf8(), "/other");
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Package Paths", u"").ToUtf8(), ".;src");
    // Held in one vector so that begin and end belong to the same object. The check asks just for
    // the presence of the path's entry, as other changes may be logged beside it.
    const std::vector<std::string> names = events.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "Pref Changed ActionsInspector::Plyx SDK Path"), names.end());
}

// ----- General

TEST(PrefsGeneralPage, AnUntouchedSaveWritesTheSameValuesAndLogsNothing)
{
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileInt(u"Application", u"Undo Items", 42);
    KSPreferences::WriteProfileFloat(u"Application", u"ThemeBrightness", 0.5f);
    tarvel::model::PrefsPageGeneralInfo info;
    PrefsPageGeneralModel page(&info);
    page.InitPrefsSettings();
    EXPECT_EQ(page.m_brightness, 1) << "0.5 is light";
    UsageEventRecorder events;
    page.SavePrefsSettings();
    EXPECT_TRUE(events.Names().empty());
    EXPECT_EQ(AppInt(u"Undo Items"), 42);
    EXPECT_EQ(AppInt(u"EnableAutoRecoverDocument"), 1);
    // The stored 0.5 was read as choice 1, and saving that choice writes its own brightness, 0.86.
    // The change from 0.5 is not logged.
    EXPECT_FLOAT_EQ(KSPreferences::GetProfileFloat(u"Application", u"ThemeBrightness", 0), 0.86f);
    page.m_undoLevels = 50;
    page.SavePrefsSettings();
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"Pref Changed Application::Undo Items"}));
}

TEST_F(PrefsDialogFixture, SwitchingAutoRecoveryOnRestartsItsTimerAndTheMinutesAloneDoNot)
{
    // A phase of -1 stands for a paused document, and 7 is a running one that must come through
    // unchanged. Switching on turns -1 into some phase of 0 or more, switching off turns 7 into
    // -1, and new minutes alone leave the 7 as it is.
    struct Case {
        const char* what;
        int storedOn;
        bool on;
        int minutes;
        int phaseBefore;
        bool restarted;  // a new phase for the open document
        bool paused;
    } cases[] = {
        {"switched on", 0, true, 10, -1, true, false},
        {"minutes only", 1, true, 20, 7, false, false},
        {"switched off", 1, false, 10, 7, false, true},
    };
    kestopro::App& application = app.Get();
    // The application owns the document; the pointer kept here stays usable for all rows because
    // the fixture's application outlives the loop.
    auto* document = static_cast<kestopro::BaseDocument*>(
        application.AddDocument(std::make_unique<kestotest::FakeDocument>(std::nullopt, u"d")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetApplicationPreferences();
        KSPreferences::WriteProfileInt(u"Application", u"EnableAutoRecoverDocument", c.storedOn);
        tarvel::model::PrefsPageGeneralInfo info;
        PrefsPageGeneralModel page(&info);
        page.InitPrefsSettings();
        page.m_autoRecovery = c.on;
        page.m_autoRecoveryMinutes = c.minutes;
        // Set after loading and right before the save, so that a different phase afterwards can
        // come from the save alone. It also undoes what the previous row left in the shared
        // document.
        document->SetAutoRecoverPhase(c.phaseBefore);
        page.SavePrefsSettings();
        const int phase = document->GetAutoRecoverPhase();
        // The exact phase of a restart is not fixed, so the test asks just that the document is no
        // longer paused.
        if (c.restarted)
            EXPECT_GE(phase, 0);
        else if (c.paused)
            EXPECT_EQ(phase, -1);
        else
            EXPECT_EQ(phase, c.phaseBefore);
        EXPECT_EQ(AppInt(u"AutoRecoverIntervalMinutes"), c.minutes);
    }
}

TEST(PrefsGeneralPage, CancelAfterALiveBrightnessChangeRestoresTheThemeAsItWas)
{
    ForgetApplicationPreferences();
    // The theme is set before the page exists, which makes 0.268 with shading on the state that
    // Cancel has to return to. It is none of the page's own brightness values, so the restored
    // number must have been remembered.
    nubraui::ui::SetThemeBrightness(0.268);
    nubraui::ui::SetThemeShadingEnabled(true);
    tarvel::model::PrefsPageGeneralInfo info;
    PrefsPageGeneralModel page(&info);
    page.InitPrefsSettings();
    page.m_brightness = 1;
    page.m_shading = false;
    // Pushes the choice into the running theme at once, without a save: choice 1 is seen there as
    // 0.86.
    page.ApplyThemeChanged();
    EXPECT_NEAR(nubraui::ui::GetThemeBrightness(), 0.86, 1e-6);
    page.ExecuteCancel();
    EXPECT_NEAR(nubraui::ui::GetThemeBrightness(), 0.268, 1e-6);
    EXPECT_TRUE(nubraui::ui::GetThemeShadingEnabled());
}

// The button only becomes available when something is hidden, and setting the request does not
// reset anything yet: the states are put back when the page is saved.
TEST(PrefsGeneralPage, ResetWarningsShowsEveryWarningAgainAndRestoresThePrompts)
{
    ForgetApplicationPreferences();
    tarvel::model::PrefsPageGeneralInfo info;
    PrefsPageGeneralModel page(&info);
    page.InitPrefsSettings();
    EXPECT_FALSE(page.IsResetAllWarningEnable()) << "every warning shows";
    // The page's own list drives both this loop and the check after the save, so a new warning is
    // covered without an edit here. The number of events expected below is fixed, though, and has
    // to be kept in step.
    for (const char* warning : PrefsPageGeneralModel::kWarnings)
        TarvelWarningDialog::SetDontShowMeAgainState(warning, true);
    KSPreferences::WriteProfileInt(u"Application", u"DocOnLaunch", 0);
    // Loaded again so that the page sees the states written since its first load.
    page.InitPrefsSettings();
    EXPECT_TRUE(page.IsResetAllWarningEnable());
    page.m_resetRequested = true;
    UsageEventRecorder events;
    page.SavePrefsSettings();
    for (const char* warning : PrefsPageGeneralModel::kWarnings)
        EXPECT_FALSE(TarvelWarningDialog::GetDontShowMeAgainState(warning)) << warning;
    // The 0 stored above is replaced by 3, so the reset covers this launch prompt as well as the
    // warnings.
    EXPECT_EQ(AppInt(u"DocOnLaunch"), 3);
    EXPECT_EQ(events.Names().size(), 24u);
    page.InitPrefsSettings();
    EXPECT_FALSE(page.IsResetAllWarningEnable());
}

// The script first makes sure that the five swatches start enabled, so that finding them disabled
// later is the effect of the radio button. The typed 5000 undo levels are stored as 300, the top
// of the range.
TEST_F(PrefsDialogFixture, TheLayerColourDisablesTheFiveSwatchesAndUndoLevelsAreHeldToTheirRange)
{
    ForgetApplicationPreferences();
    // A static that outlives the test. It is set here so that the dialog opens with the swatches
    // in use, and again at the end because OK has turned it off.
    CDrawSelectionBits::s_UseDefaultHiliteColor = true;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        const char* swatches[] = {"UI_SWATCH_UI_OBJ", "UI_SWATCH_UI_PRIMITIVE", "UI_SWATCH_UI_GROUP",
                                  "UI_SWATCH_UI_SYMBOL", "UI_SWATCH_UI_OTHER"};
        for (const char* name : swatches)
            EXPECT_TRUE(Find<UI_ColorSwatchButton>(window, name)->IsEnabled()) << name;
        EXPECT_FALSE(Find<UI_TextButton>(window, "UI_RESET_WARNINGS")->IsEnabled());
        Find<UI_RadioButton>(window, "UI_RADIO_UI_USELAYER")->UI_UserChangedValue(1);
        for (const char* name : swatches)
            EXPECT_FALSE(Find<UI_ColorSwatchButton>(window, name)->IsEnabled()) << name;
        EXPECT_FALSE(Find<UI_StaticText>(window, "UI_SWATCH_LABEL_OTHER")->IsEnabled());
        EXPECT_EQ(Find<UI_RadioButton>(window, "UI_RADIO_UI_OTHER")->GetValue(), 0);
        Find<UI_HotTextNumber>(window, "UI_UNDO_LEVEL")->UI_UserChangedValue(5000);
        window.RequestDefault();
    });
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageGeneral);
    EXPECT_FALSE(CDrawSelectionBits::s_UseDefaultHiliteColor);
    EXPECT_EQ(AppInt(u"Undo Items"), 300);
    CDrawSelectionBits::s_UseDefaultHiliteColor = true;
}

// ----- Text

TEST(PrefsTextPage, AJapaneseSystemWithoutAFontStoresItsFallbackAtOnce)
{
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"");
    // The page takes the system language from this variable while it loads, so it is set just
    // before that and removed right after, which keeps other tests from running as Japanese. The
    // last argument replaces a value that is already set.
    setenv("KESTO_LOCALE", "ja_JP", 1);
    tarvel::model::PrefsPageTextInfo info;
    PrefsPageTextModel page(&info);
    page.InitPrefsSettings();
    unsetenv("KESTO_LOCALE");
    EXPECT_EQ(page.m_defaultFontName.ToUtf8(), "_ゴシック");
    // No save has been called, so the stored name was written by the load itself and would remain
    // even after Cancel.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"System Default Font", u"").ToUtf8(), "_ゴシック");
}

// Keeps just the flag of each message. The length of the list tells how many were sent and the
// entries tell of what kind: false after a new preview size, true after a new default font.
struct FontsChanged : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::FontsChangedMessage> {
    FontsChanged() { ListenTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster()); }
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage& message) override
    {
        got.push_back(message.fontSetChanged);
    }
    std::vector<bool> got;
};

TEST(PrefsTextPage, TheFontManagerHearsOfChangesThatShowAndOnlyOfThose)
{
    // Declared first, so the fonts are in place before the page loads and remain until it is gone.
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    ForgetApplicationPreferences();
    tarvel::model::PrefsPageTextInfo info;
    PrefsPageTextModel page(&info);
    page.InitPrefsSettings();
    // Starts listening after the load, so whatever it hears comes from the saves.
    FontsChanged heard;
    page.SavePrefsSettings();
    EXPECT_TRUE(heard.got.empty()) << "nothing changed";
    page.m_previewSize = 2;
    page.SavePrefsSettings();
    EXPECT_EQ(heard.got, (std::vector<bool>{false}));
    page.m_defaultFontName = u"DejaVuSans-Bold";
    page.SavePrefsSettings();
    // The whole history is compared, which shows that each changed save sent one message and that
    // the earlier preview change was not announced again.
    EXPECT_EQ(heard.got, (std::vector<bool>{false, true}));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"TextMenuPreviewSize", -1), 2);
}

// One stored font name is shown as two popups: DejaVuSans-Bold appears as the family DejaVu Sans
// and the style Bold. Picking the family DejaVu Serif looks for a style of the same name in it,
// and OK joins the two again as DejaVuSerif-Bold.
TEST_F(PrefsDialogFixture, PickingAFamilyKeepsASameNamedStyleAndTurningThePreviewOffKeepsTheSize)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    ForgetApplicationPreferences();
    KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"DejaVuSans-Bold");
    KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 3);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* family = Find<tarvel::KestoPreviewPopup>(window, "UI_POPUP_TEXT_DEFAULT");
        auto* style = Find<tarvel::KestoPreviewPopup>(window, "UI_COMBO_TEXT_STYLE");
        EXPECT_EQ(family->GetValueString(), u"DejaVu Sans");
        EXPECT_EQ(style->GetValueString(), u"Bold");
        // The user picks the entry in the popup's list.
        const int serif = family->FindStringExact(u"DejaVu Serif");
        // The entry is selected in the list before the popup is told of the choice, in the same
        // order as a pick by hand.
        family->GetPopupList()->SelectItem(static_cast<size_t>(serif), true, true);
        family->UI_UserChose(static_cast<size_t>(serif));
        EXPECT_EQ(style->GetValueString(), u"Bold") << "the serif family has a Bold too";
        // Turning the preview off disables the size popup but does not clear it, so the size of 3
        // is still stored after OK.
        Find<UI_Checkbox>(window, "UI_CB_TEXT_SHOWPREVIEW")->Toggle();
        EXPECT_FALSE(Find<UI_Popup>(window, "UI_POPUP_TEXT_SIZE")->IsEnabled());
        window.RequestDefault();
    });
    tarvel::dialogs::DoPreferencesDialog(nullptr, tarvel::model::kPrefPageText);
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"System Default Font", u"").ToUtf8(), "DejaVuSerif-Bold");
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true));
    EXPECT_EQ(AppInt(u"TextMenuPreviewSize"), 3);
    // The font map and font infos are shared by the whole process, so they are emptied before this
    // test's fonts go away. There may be no map yet, and Peek is used so that none is made just to
    // be cleared.
    if (CFontMap* map = CFontMap::PeekInstance())
        map->Clear();
    CFontInfo::DeleteAllInstances();
}

} // namespace
