// The settings sync panel's status table, option queries and popup, on an
// engine driven by the reports its client would give (the client's own
// reports wait in the main-thread queue and never run here).
#include "TarvelPanels/SyncPanel.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Preferences/tests/PrefsTestRoot.h"
#include "SettingsSync/CloudSyncFile.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "SettingsSync/SyncHttp.h"
#include "credentials/Credentials.h"
#include "nubraui/controls/Dialog.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using kestoprocore::KSPreferences;
using kestopro::SyncUIModel::SyncPanel;
using nubraui::controls::RectF;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using SyncPrefs::SyncEngineImpl;

// The button covers x and y from 7 up to but not including 28 (7 + 21) inside a 35 by 35 panel,
// which leaves a strip of 7 on each side. The pass-through test below depends on these numbers.
constexpr char kLayout[] = R"(<UI_SubView id="AppBarPanel" width="35" height="35">
  <UI_PictureButton_Kesto id="SyncNowButton" x="7" y="7" width="21" height="21"/>
</UI_SubView>)";

class SyncPanelTest : public PrefsTestRoot {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so every preference write and the panel
        // itself fall within its lifetime.
        PrefsTestRoot::SetUp();
        // Installing a store returns the one in place before. It is kept so that TearDown can put
        // it back before m_store, a member of this fixture, is destroyed.
        m_storeBefore = credentials::InstallCredentialStore(&m_store);
        m_store.Store(settingssync::kSecretSection, u"client", u"secret");
        KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"tester@example.test");
        KSPreferences::WriteProfileString(u"Settings", u"SyncClientID", u"KestoTest01");
        // The preferences hold just the name of the secret. The secret itself sits in m_store
        // under the same name, "client", so the two strings must agree.
        KSPreferences::WriteProfileString(u"Settings", u"SyncClientSecretName", u"client");
        // Nothing listens there; the answer is never run.
        KSPreferences::WriteProfileString(u"Settings", u"SyncIdentityAddress", u"http://127.0.0.1:9/token");
        // The time is a static member that outlives the engine instance. At zero the status line
        // reads "Last Sync: None", which several tests expect.
        SyncEngineImpl::m_lastSyncTime = 0;
        m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs. Tests can therefore rely on the controls being there.
        ASSERT_TRUE(m_panel->BuildControls(kLayout));
    }
    void TearDown() override
    {
        // The panel goes before the engine and the token generator, so neither is taken away under
        // a live panel.
        m_panel.reset();
        SyncEngineImpl::ExitInstance();
        WyncoteAccessTokenGenKsPro::ExitInstance();
        // The queue is pumped after both singletons are gone, so that work queued during this test
        // is not left over for the next test's engine.
        settingssync::PumpMainThreadTasks();
        // Undoes the fixed screen that the conflict popup's placement test installs; in the other
        // tests this changes nothing they rely on.
        nubraui::controls::SetMonitorRectSource(nullptr);
        credentials::InstallCredentialStore(m_storeBefore);
        CloudSyncFile::Entries().Clear();
        PrefsTestRoot::TearDown();
    }

    // Fetches the engine anew on each call. Tests end the instance between cases, so a pointer
    // kept from before ExitInstance must not be used again.
    static SyncEngineImpl* Engine() { return SyncEngineImpl::GetInstance(); }

    // Brings the engine to a status the way its client's reports would.
    static void Reach(Sync_Status status)
    {
        SyncEngineImpl* engine = Engine();
        switch (status) {
        // The file must be handed to the engine before its report arrives: each of these cases
        // starts a sync and then reports on that same file name.
        case kSyncNoInternet:
            engine->SyncNow(CString("Application.xml"));
            HandleSync(6, "Application.xml", false, 0);
            break;
        case kSyncServerBusy:
            engine->SyncNow(CString("Application.xml"));
            HandleSync(8, "Application.xml", false, 0);
            break;
        // Two files are queued and the first is reported at 74 percent, so the whole stands at 74
        // / 2 = 37 percent. The menu and popup tests expect exactly "37% completed".
        case kSyncSyncing:
            engine->SyncNow(CString("Application.xml"));
            engine->SyncNow(CString("Document.xml"));
            HandleSync(4, "Application.xml", false, 74);
            break;
        case kSyncConflict:
            // The conflict needs both a locally changed section and a report whose third argument
            // is true. The dirty mark belongs to the preference section, not the engine, so it
            // survives ExitInstance and a test that repeats this case has to clear it.
            KSPreferences::GetInstanceBySection(u"Document")->m_dirty = true;
            engine->SyncNow(CString("Document.xml"));
            HandleSync(0, "Document.xml", true, 0);
            break;
        // Blanking the account changes the stored preferences, so a test that goes on to another
        // status must write the account back first.
        case kSyncSignedOut:
            KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"");
            engine->CheckSignedOutStatus();
            break;
        // Idle is the state of a new engine, so nothing is driven; the check below still confirms
        // it.
        default:
            break;
        }
        // A fatal assertion inside a helper leaves just the helper. The calling test records the
        // failure but carries on with its next line.
        ASSERT_EQ(engine->GetStatus(), status);
    }

    credentials::MemoryStore m_store;
    // Borrowed, not owned: it is held solely to be reinstalled in TearDown.
    credentials::CredentialStore* m_storeBefore = nullptr;
    std::shared_ptr<SyncPanel> m_panel;
};

// Each row gets a new engine and panel, since Reach builds a status up from idle and cannot lead
// from one error or conflict to the next.
TEST_F(SyncPanelTest, TheMenuItemsFollowTheStatusTable)
{
    struct Case {
        Sync_Status status;
        int syncOptions;
        const char16_t* syncNow;
        bool enabled;
        const char16_t* line;
    };
    // The label and the enabled state are independent columns: a busy server shows the retry label
    // on a disabled item, while a missing connection shows the same label enabled. Idle appears
    // twice because SyncOptions 2 turns the item off without changing the engine's status.
    const Case cases[] = {
        {kSyncIdle, 2, u"Sync Settings Now", false, u"Sync Settings Is Disabled"},
        {kSyncIdle, 0, u"Sync Settings Now", true, u"Last Sync: None"},
        {kSyncNoInternet, 0, u"Retry Sync Settings Now", true, u"No Internet Connection"},
        {kSyncServerBusy, 0, u"Retry Sync Settings Now", false, u"Server is currently busy"},
        {kSyncSyncing, 0, u"Pause Sync", true, u"Syncing... 37% completed"},
        {kSyncConflict, 0, u"Resolve Conflict...", true, u"Local Settings Are in Conflict"},
        {kSyncSignedOut, 0, u"Sync Settings Now", false, u"User Signed Out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // Written for every row, so the 2 of the first row does not carry over into the rows that
        // expect syncing to be on.
        KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", c.syncOptions);
        Reach(c.status);
        // Starts at the opposite of the expected value, so the check fails if the query leaves the
        // flag untouched.
        bool enabled = !c.enabled;
        CString text;
        m_panel->GetSyncNowOption(enabled, text);
        EXPECT_EQ(text, CString(c.syncNow));
        EXPECT_EQ(enabled, c.enabled);
        m_panel->GetLastSyncOption(enabled, text);
        EXPECT_EQ(text, CString(c.line));
        EXPECT_FALSE(enabled);
        // The panel is dropped, the engine ended and the account restored, in that order, before a
        // new panel is built. Without the restored account, whatever followed a signed-out row
        // would start signed out.
        m_panel.reset();
        SyncEngineImpl::ExitInstance();
        KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"tester@example.test");
        m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
        ASSERT_TRUE(m_panel->BuildControls(kLayout));
    }
}

TEST_F(SyncPanelTest, TheApplicationsSyncItemsAnswerFromTheOpenPanelAndAreOffWithoutOne)
{
    using namespace kestopro::SyncUIModel;
    struct Item {
        bool enabled;
        std::u16string text;
    };
    // Each item is seeded as enabled with the text "menu". That separates an answer from silence:
    // without a panel the flag must turn false while the text stays "menu".
    const auto items = [] {
        Item syncNow{true, u"menu"}, line{true, u"menu"}, account{true, u""};
        DoUpdateSyncNow(syncNow.enabled, syncNow.text);
        DoUpdateLastSync(line.enabled, line.text);
        DoUpdateManageAccount(account.enabled);
        return std::vector<Item>{syncNow, line, account};
    };
    std::vector<Item> now = items();
    EXPECT_TRUE(now[0].enabled);
    EXPECT_EQ(now[0].text, u"Sync Settings Now");
    EXPECT_FALSE(now[1].enabled) << "the last-sync line only informs";
    EXPECT_EQ(now[1].text, u"Last Sync: None");
    EXPECT_TRUE(now[2].enabled);
    // The command acts for the status: at idle it syncs, then it pauses.
    EXPECT_TRUE(DoSyncNow());
    EXPECT_EQ(Engine()->GetStatus(), kSyncSyncing);
    // No SyncOptions are written in this test, so all groups go: five files, matching the five
    // group flags that the later tests switch one by one.
    EXPECT_EQ(Engine()->GetSyncManager()->QueuedFileNames().size(), 5u);
    now = items();
    EXPECT_EQ(now[0].text, u"Pause Sync");
    // Five files are queued but no progress report has been given, so the total is 0 percent.
    EXPECT_EQ(now[1].text, u"Syncing... 0% completed");
    // The same command issued while syncing asks for a pause instead of queueing the files again.
    DoSyncNow();
    EXPECT_EQ(Engine()->GetStatus(), kSyncPausing);
    now = items();
    EXPECT_FALSE(now[0].enabled) << "pausing is no longer offered";

    // Signed out: no sync and no account to manage.
    SyncEngineImpl::ExitInstance();
    // The new panel is constructed before the assignment destroys the old one, so two exist for a
    // moment. The answers read below still have to come from the new panel, so the old one's end
    // must not leave the application without an open panel.
    m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
    ASSERT_TRUE(m_panel->BuildControls(kLayout));
    Reach(kSyncSignedOut);
    now = items();
    EXPECT_FALSE(now[0].enabled);
    EXPECT_EQ(now[1].text, u"User Signed Out");
    EXPECT_FALSE(now[2].enabled);

    // No panel: every item off, its text as the menu has it, nothing done.
    m_panel.reset();
    SyncEngineImpl::ExitInstance();
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"tester@example.test");
    // The account was written back after the signed-out engine was ended, so this new engine
    // starts idle. The checks that nothing happened compare against this state.
    ASSERT_EQ(Engine()->GetStatus(), kSyncIdle);
    now = items();
    for (const Item& item : now)
        EXPECT_FALSE(item.enabled);
    EXPECT_EQ(now[0].text, u"menu");
    EXPECT_EQ(now[1].text, u"menu");
    // The return value is true even though no panel is open and nothing is queued, so it cannot be
    // read as "a sync has started".
    EXPECT_TRUE(DoSyncNow());
    EXPECT_EQ(Engine()->GetStatus(), kSyncIdle);
    EXPECT_TRUE(Engine()->GetSyncManager()->QueuedFileNames().empty());
}

TEST_F(SyncPanelTest, APressBesideTheSyncButtonPassesThroughThePanel)
{
    // When `passes` is true, the panel declines the press and lets it go to whatever lies beneath.
    struct Case {
        nubraui::ui::PointF at;
        bool passes;
    };
    // The points sit on both sides of the button's edges: 27 is its last covered coordinate and
    // still belongs to it, while x = 28 is already outside.
    for (const Case& c : {Case{{2, 2}, true}, Case{{10, 10}, false}, Case{{27, 27}, false}, Case{{28, 17}, true},
                          Case{{34, 34}, true}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(m_panel->UI_WantsToLetMouseDownPassThroughAtPoint(c.at), c.passes);
    }
    // Without its controls the panel keeps every press.
    const auto bare = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
    // BuildControls was not called on this panel, so there is no button to test against and the
    // answer is false even at a point that passes on the full panel.
    EXPECT_FALSE(bare->UI_WantsToLetMouseDownPassThroughAtPoint({2, 2}));
}

// The status table disables the item while the server is busy, yet calling the panel's SyncNow
// directly retries in that status as well. The disabled look is therefore not what guards the
// action.
TEST_F(SyncPanelTest, TheSyncNowItemRetriesAfterErrorsEvenWhereItIsOff)
{
    for (const Sync_Status status : {kSyncNoInternet, kSyncServerBusy}) {
        SCOPED_TRACE(static_cast<int>(status));
        Reach(status);
        m_panel->SyncNow();
        EXPECT_EQ(Engine()->GetStatus(), kSyncSyncing);
        // The retry leaves the engine syncing, so it is ended before the next row, whose steps
        // start from an idle engine.
        SyncEngineImpl::ExitInstance();
        m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
        ASSERT_TRUE(m_panel->BuildControls(kLayout));
    }
}

TEST_F(SyncPanelTest, SignedOutDisablesThePanelAndTheButtonShowsTheStatus)
{
    Reach(kSyncSignedOut);
    EXPECT_TRUE(m_panel->IsDisabled());
    EXPECT_TRUE(m_panel->ShouldGrayForView());
    // A click while nobody is signed in opens nothing.
    m_panel->GetController()->SyncNowButtonChanged();
    EXPECT_EQ(m_panel->GetPopup(), nullptr);
    // The message goes straight to the controller without driving the engine. The panel's enabled
    // state thus follows the message it is given, not a fresh look at the engine's status.
    m_panel->GetController()->ListenToMessage({kSyncNoInternet, 0});
    EXPECT_FALSE(m_panel->IsDisabled());
    // Several statuses share one image. The names are compared letter for letter with the button's
    // image base name, so they must be kept exactly as spelled here.
    for (const auto& [status, icon] : std::vector<std::pair<Sync_Status, std::string>>{
             {kSyncIdle, "SyncIdle"}, {kSyncSyncing, "SyncInProgresss"}, {kSyncServerBusy, "SyncError"},
             {kSyncPaused, "SyncInProgresss"}, {kSyncSigningIn, "SyncIdle"}}) {
        // The status is passed directly, which also covers paused and signing in, two statuses
        // Reach has no steps for.
        m_panel->GetController()->UpdateSyncStatus(status);
        EXPECT_EQ(m_panel->GetSyncButton()->GetImageBaseName(), icon) << status;
        EXPECT_EQ(m_panel->GetSyncButton()->GetIconSize(), kestopro::kIconNone);
    }
}

TEST_F(SyncPanelTest, SyncNowHandsOnlyTheChosenGroupsAndNeverAStaleShortcutArchive)
{
    // At 1 the group flags decide what is sent. With KeyboardShortcuts as the one flag left on,
    // the queue must hold exactly one file.
    KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", 1);
    for (const char16_t* flag : {u"Application", u"DefaultDocument", u"GridGuidSnapping", u"SpriteSheet"})
        KSPreferences::WriteProfileBool(u"Settings", flag, false);
    KSPreferences::WriteProfileBool(u"Settings", u"KeyboardShortcuts", true);
    const File stale(Dir::PrefDir(), u"Shortcuts.zip");
    // The temporary stream is closed at the end of this statement, so the old archive is complete
    // on disk before SyncNow runs.
    std::ofstream(revozodod::utility::UTF16to8(stale.FullPath())) << "stale";
    m_panel->SyncNow();
    // The archive is queued by name although the old file is gone afterwards: SyncNow removes what
    // was left from before and leaves the shortcuts folder in place.
    EXPECT_EQ(Engine()->GetSyncManager()->QueuedFileNames(), std::vector<std::string>{"Shortcuts.zip"});
    EXPECT_TRUE(SyncEngineImpl::ShortcutsFolder().Exists());
    EXPECT_FALSE(stale.Exists());
    EXPECT_EQ(Engine()->GetStatus(), kSyncSyncing);

    // An empty document section is filled with a document's defaults first.
    KSPreferences::WriteProfileBool(u"Settings", u"KeyboardShortcuts", false);
    KSPreferences::WriteProfileBool(u"Settings", u"DefaultDocument", true);
    const File document(Dir::PrefDir(), u"Document.xml");
    // This must hold before the sync, because filling in defaults is tested on an empty section; a
    // section with values would prove nothing.
    ASSERT_TRUE(KSPreferences::GetInstanceBySection(u"Document")->m_propList.IsEmpty());
    // The first sync is still running here. The controller's SyncNow adds to its queue, whereas
    // the menu command would pause at this status.
    m_panel->GetController()->SyncNow();
    EXPECT_TRUE(document.Exists());
    // The earlier archive may still be queued, so just the newest entry is compared.
    EXPECT_EQ(Engine()->GetSyncManager()->QueuedFileNames().back(), "Document.xml");
}

TEST_F(SyncPanelTest, AnEmptyGridOrSpriteSheetSectionIsSentWithItsDefaults)
{
    // Flag, section and file are listed separately because their names differ: the flag
    // "GridGuidSnapping" governs the section "GridGuide".
    struct Case {
        const char16_t* flag;
        const char16_t* section;
        const char16_t* file;
        const char* key;  // a default the section then holds
    };
    const Case cases[] = {
        {u"GridGuidSnapping", u"GridGuide", u"GridGuide.xml", "Grid Space X"},
        {u"SpriteSheet", u"SpriteSheet", u"SpriteSheet.xml", "ImageSize"},
    };
    KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.section));
        // All five flags are written for each row, which switches off the group chosen by the row
        // before.
        for (const char16_t* flag :
             {u"Application", u"DefaultDocument", u"KeyboardShortcuts", u"GridGuidSnapping", u"SpriteSheet"})
            KSPreferences::WriteProfileBool(u"Settings", flag, std::u16string(flag) == std::u16string(c.flag));
        const File file(Dir::PrefDir(), c.file);
        // Both preconditions matter: an empty section and no file, so that the key and the file
        // found afterwards can only come from this sync.
        ASSERT_TRUE(KSPreferences::GetInstanceBySection(c.section)->m_propList.IsEmpty());
        ASSERT_FALSE(file.Exists());
        // The second row runs while the first row's sync is still under way, so its file is
        // appended and is looked for at the end of the queue.
        m_panel->GetController()->SyncNow();
        EXPECT_EQ(Engine()->GetSyncManager()->QueuedFileNames().back(), revozodod::utility::UTF16to8(c.file));
        EXPECT_TRUE(KSPreferences::GetInstanceBySection(c.section)->m_propList.HasKey(c.key));
        ASSERT_TRUE(file.Exists()) << "the file is sent";
        std::ifstream written(revozodod::utility::UTF16to8(file.FullPath()));
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        // Looking in the written text shows that the defaults reached the disk and not just the
        // section in memory.
        EXPECT_NE(text.find(c.key), std::string::npos);
    }
}

TEST_F(SyncPanelTest, TheConflictPopupPlacesItsTwoButtonsAtTheRightAndOpensAboveNearTheBottom)
{
    // A fixed screen of 1000 by 600 makes the placements below independent of the machine's
    // monitor.
    nubraui::controls::SetMonitorRectSource([](const RectF&) { return RectF{0, 0, 1000, 600}; });
    Reach(kSyncConflict);
    ASSERT_NE(m_panel->GetPopup(), nullptr) << "a conflict opens the popup by itself";
    const auto& popup = m_panel->GetPopup();
    ASSERT_NE(popup->GetFirstButton(), nullptr);
    ASSERT_NE(popup->GetSecondButton(), nullptr);
    EXPECT_EQ(popup->GetFirstButton()->GetText(), u"Sync Local");
    EXPECT_EQ(popup->GetSecondButton()->GetText(), u"Sync Cloud");
    EXPECT_EQ(popup->GetFirstMessage()->GetText(), u"There are sync conflicts");
    EXPECT_EQ(popup->GetSecondMessage()->GetText(), u"Choose which settings to keep.");
    const RectF first = popup->GetFirstButton()->GetFrame();
    const RectF second = popup->GetSecondButton()->GetFrame();
    // The buttons are set from the right: 10 pixels of margin after the second and 5 between the
    // two, whatever width the texts give the popup.
    EXPECT_EQ(second.x - (first.x + first.width), 5);
    EXPECT_EQ(popup->GetWidth() - (second.x + second.width), 10);
    for (const RectF& r : {first, second}) {
        // The button row ends at 52 + 21 = 73, which leaves 12 pixels to the popup's lower edge at
        // 85.
        EXPECT_EQ(r.y, 52);
        EXPECT_EQ(r.height, 21);
    }
    EXPECT_GE(popup->GetWidth(), 220);
    // Under the button; near the screen's bottom above it, near the right
    // edge to its left.
    struct Case {
        RectF button;
        float left, top;
    };
    // Below the button the top is 40 + 25 = 65. At y = 560 the popup would reach 560 + 25 + 85 =
    // 670, past 600, so it goes above at 560 - 85 = 475. At x = 900 a width of at least 220 would
    // pass 1000, so its right edge meets the button's left edge.
    for (const Case& c : {Case{{100, 40, 25, 25}, 100, 65}, Case{{100, 560, 25, 25}, 100, 475},
                          Case{{900, 40, 25, 25}, 900 - popup->GetWidth(), 65}}) {
        popup->Place(c.button);
        EXPECT_EQ(popup->UI_GetGlobalStructureRect().x, c.left);
        EXPECT_EQ(popup->UI_GetGlobalStructureRect().y, c.top);
        EXPECT_EQ(popup->UI_GetGlobalStructureRect().height, 85);
    }
    // Sync Local sends the local settings.
    popup->OnButtonChanged(*popup->GetFirstButton());
    EXPECT_EQ(Engine()->GetSyncManager()->QueuedFileNames().back(), "Document.xml");
    EXPECT_EQ(Engine()->GetStatus(), kSyncSyncing);
}

// Every control sits in one content view that fills the window; a record
// asking for the warning icon puts it before the second line, which moves
// right to make room.
TEST_F(SyncPanelTest, ThePopupsControlsSitInOneContentViewAndTheWarningIconMovesTheSecondLine)
{
    using kestopro::SyncUIModel::KestoCloudSyncPopup;
    using kestopro::SyncUIModel::SyncPopupInfo;
    Reach(kSyncConflict);
    const SyncPopupInfo& conflict = SyncPanel::GetSyncPopupInfo();
    ASSERT_EQ(conflict.status, kSyncConflict);
    EXPECT_FALSE(conflict.warning) << "no record asks for the warning icon";
    for (const bool warning : {false, true}) {
        SCOPED_TRACE(warning);
        // Works on a copy, because the record is returned by reference and a warning set on it
        // directly would change what the panel itself shows.
        SyncPopupInfo record = conflict;
        record.warning = warning;
        // The popup is built by hand rather than through the panel, so that it can be given a
        // record with the warning set.
        const auto popup = std::make_shared<KestoCloudSyncPopup>(m_panel.get(), m_panel->GetController());
        popup->CreateContents(record);
        popup->Place({100, 40, 25, 25});
        const float w = popup->GetWidth();
        ASSERT_EQ(popup->GetChildren().size(), 1u);
        ASSERT_NE(popup->GetContentView(), nullptr);
        EXPECT_EQ(popup->GetChildren().front(), popup->GetContentView());
        EXPECT_TRUE(popup->GetContentView()->IsVisible());
        const RectF content = popup->GetContentView()->GetFrame();
        EXPECT_EQ(content.x, 0);
        EXPECT_EQ(content.y, 0);
        EXPECT_EQ(content.width, w);
        EXPECT_EQ(content.height, 85);
        EXPECT_EQ(popup->GetBackground()->GetParentView(), popup->GetContentView().get());
        const RectF second = popup->GetSecondMessage()->GetFrame();
        if (warning) {
            ASSERT_NE(popup->GetWarningIcon(), nullptr);
            EXPECT_EQ(popup->GetWarningIcon()->GetNodeID(), "SyncWarning");
            const RectF icon = popup->GetWarningIcon()->GetFrame();
            EXPECT_EQ(icon.x, 35);
            EXPECT_EQ(icon.y, 29);
            EXPECT_EQ(icon.width, 16);
            EXPECT_EQ(icon.height, 16);
        } else {
            EXPECT_EQ(popup->GetWarningIcon(), nullptr);
        }
        // The icon ends at 35 + 16 = 51 and the text starts 4 pixels later. The start moves by 20
        // but the width shrinks by 16, so the line ends at w - 1 with the icon and at w - 5
        // without it.
        EXPECT_EQ(second.x, warning ? 55 : 35);
        EXPECT_EQ(second.width, warning ? w - 56 : w - 40);
        // A press the controls leave goes through the content view to the
        // window, which closes.
        EXPECT_TRUE(popup->GetBackground()->UI_DoMouseEvent(
            popup->GetBackground().get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {3, 80}, 0)));
        EXPECT_FALSE(popup->IsShown());
        // After a close the popup keeps itself alive until this timer fires, so the tick is given
        // by hand to let each row's popup go.
        EXPECT_TRUE(popup->UI_DoTimerNotify(popup->GetCloseTimerID()));
    }
}

// The first line and the progress text beside it widen the popup past 220
// when they need it; the progress text keeps 10 pixels from the right edge.
TEST_F(SyncPanelTest, SyncingWithProgressWidensThePopupWhenItsFirstLineNeedsIt)
{
    struct Case {
        // The width the replaced measurer gives every character, which makes the expected widths
        // plain multiplication. At 5 the line needs 50 + 45 + 5 + 65 = 165 and the minimum of 220
        // holds; at 10 it needs 280.
        float perCharacter;
        float width;
    };
    // "Syncing..." (10 characters) + 35 + 10, then + 5 + "37% completed" (13).
    for (const Case c : {Case{5, 220}, Case{10, 100 + 45 + 5 + 130}}) {
        SCOPED_TRACE(c.perCharacter);
        // The measurer is replaced before the popup exists, since its layout depends on the
        // measured text, and the former one is put back at the end of the row.
        const auto before = nubraui::controls::SetFontTextMeasurer(
            [c](std::u16string_view text, const nubraui::controls::TextFont&, float) {
                return nubraui::controls::SizeF{c.perCharacter * static_cast<float>(text.size()), 14};
            });
        Reach(kSyncSyncing);
        m_panel->ShowPopup(false);
        const auto popup = m_panel->GetPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->GetFirstMessage()->GetText(), u"Syncing...");
        ASSERT_NE(popup->GetProgressText(), nullptr);
        EXPECT_EQ(popup->GetWidth(), c.width);
        EXPECT_EQ(popup->UI_GetGlobalStructureRect().width, c.width);
        const RectF progress = popup->GetProgressText()->GetFrame();
        EXPECT_EQ(progress.width, 13 * c.perCharacter);
        // At 5 per character this is 220 - 10 - 65 = 145, and at 10 it is 280 - 10 - 130 = 140.
        EXPECT_EQ(progress.x, c.width - 10 - progress.width);
        nubraui::controls::SetFontTextMeasurer(before);
        popup->ClosePopupWindow();
        popup->UI_Show(false);
        m_panel.reset();
        SyncEngineImpl::ExitInstance();
        m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
        ASSERT_TRUE(m_panel->BuildControls(kLayout));
    }
}

// Losing the activation and then a press close the popup once: the close
// timer is armed once, and its tick lets the popup go.
TEST_F(SyncPanelTest, TwoQuickClosesArmTheCloseTimerOnce)
{
    Reach(kSyncConflict);
    // A weak reference does not prolong the popup's life, so it can show when the last owner lets
    // go.
    std::weak_ptr<kestopro::SyncUIModel::KestoCloudSyncPopup> watched;
    int closeTimer = 0;
    {
        const auto popup = m_panel->GetPopup();
        ASSERT_NE(popup, nullptr);
        watched = popup;
        // The timer's number is copied out because it is needed after the block below has given up
        // its own reference to the popup.
        closeTimer = popup->GetCloseTimerID();
        popup->UI_ActivationChanged(nubraui::controls::OS_PopupWindow::kDeactivated);
        EXPECT_FALSE(popup->UI_DoMouseEvent(popup.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress,
                                                                                  1, 1, {3, 80}, 0)))
            << "a hidden popup takes no press";
        popup->ClosePopupWindow();
        EXPECT_EQ(popup->UI_GetTimerInstallCount(closeTimer), 1);
        // The panel forgets the popup at the first close, well before the popup is destroyed.
        EXPECT_EQ(m_panel->GetPopup(), nullptr);
    }
    ASSERT_FALSE(watched.expired()) << "the popup keeps itself until the timer fires";
    // The pointer from lock() lives until the end of this statement. It keeps the popup valid
    // during the call, and the next line can then find it gone.
    EXPECT_TRUE(watched.lock()->UI_DoTimerNotify(closeTimer));
    EXPECT_TRUE(watched.expired());
}

// A conflict opens the popup by itself only while the application is in
// front (as the toolkit's front tells).
TEST_F(SyncPanelTest, AConflictOpensThePopupByItselfOnlyWhileTheApplicationIsInFront)
{
    for (const bool front : {false, true}) {
        SCOPED_TRACE(front);
        // The query must be in place before Reach, because the decision to open is made when the
        // conflict is reported.
        nubraui::ui::UI_NodeManager::SetApplicationFrontmostQuery([front] { return front; });
        Reach(kSyncConflict);
        EXPECT_EQ(m_panel->GetPopup() != nullptr, front);
        nubraui::ui::UI_NodeManager::SetApplicationFrontmostQuery(nullptr);
        m_panel.reset();
        SyncEngineImpl::ExitInstance();
        // Reach marked the Document section dirty, and that mark outlives the engine. It is
        // cleared so that the next row starts like the first.
        KSPreferences::GetInstanceBySection(u"Document")->m_dirty = false;
        m_panel = std::make_shared<SyncPanel>(SyncPanel::kPanelID, u"", nullptr);
        ASSERT_TRUE(m_panel->BuildControls(kLayout));
    }
}

TEST_F(SyncPanelTest, APopupOpeningByItselfFadesInOverFiftyTicks)
{
    Reach(kSyncConflict);
    const auto popup = m_panel->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    // The popup already counts as shown while it is still fully transparent, so visibility and
    // opacity have to be checked separately.
    EXPECT_EQ(popup->GetWindowOpacity(), 0);
    const auto tick = [&](int times) {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(popup->UI_DoTimerNotify(popup->GetFadeTimerID()));
    };
    // 25 of 50 ticks give half the opacity. The next 30 make 55, which runs past the end: opacity
    // must stop at 1 and the late ticks must still be accepted.
    tick(25);
    EXPECT_NEAR(popup->GetWindowOpacity(), 0.5, 0.01);
    tick(30);
    EXPECT_EQ(popup->GetWindowOpacity(), 1);
    EXPECT_FALSE(popup->UI_DoTimerNotify(popup->GetFadeTimerID() + 1000)) << "another timer";
    // A press that reaches the background (no control took it) closes it;
    // a move does nothing.
    const auto mouse = [](int action) {
        return nubraui::ui::MouseEvent(action, 1, 1, {3, 80}, 0);
    };
    EXPECT_FALSE(popup->GetBackground()->UI_DoMouseEvent(popup->GetBackground().get(),
                                                         mouse(nubraui::ui::MouseEvent::kMove)));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->GetBackground()->UI_DoMouseEvent(popup->GetBackground().get(),
                                                        mouse(nubraui::ui::MouseEvent::kPress)));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_TRUE(popup->IsClosing());
    EXPECT_EQ(m_panel->GetPopup(), nullptr);
}

TEST_F(SyncPanelTest, ThePopupShowsProgressWhileSyncingAndClosesWhenIdle)
{
    Reach(kSyncSyncing);
    m_panel->ShowPopup(false);
    const auto popup = m_panel->GetPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetProgressBar(), nullptr);
    EXPECT_EQ(popup->GetProgressBar()->GetCurrent(), 37u);
    EXPECT_EQ(popup->GetProgressText()->GetText(), u"37% completed");
    EXPECT_EQ(popup->GetSecondButton()->GetText(), u"Pause");
    EXPECT_TRUE(popup->GetSecondButton()->IsEnabled());
    // Pausing does not drop the running files: the popup stays open with its button disabled, and
    // when both files are reported done the engine goes to idle.
    Engine()->Pause();
    EXPECT_FALSE(m_panel->GetPopup()->GetSecondButton()->IsEnabled()) << "pausing offers no second pause";
    HandleSync(0, "Application.xml", false, 0);
    HandleSync(0, "Document.xml", false, 0);
    EXPECT_EQ(Engine()->GetStatus(), kSyncIdle);
    // The local pointer keeps the closed popup valid for these checks, as the panel has already
    // let go of it.
    EXPECT_FALSE(popup->IsShown());
    EXPECT_TRUE(popup->IsClosing());
    EXPECT_EQ(m_panel->GetPopup(), nullptr);
}

TEST_F(SyncPanelTest, TheIdlePopupShowsTheAccountAndTheLastSyncOrThatSyncIsTurnedOff)
{
    struct Case {
        int syncOptions;
        const char16_t* second;
        const char16_t* button;
        bool buttonEnabled;
    };
    const Case cases[] = {
        {0, u"", u"Sync Settings Now", true}, // never synced: no last-sync line
        {2, u"Sync Settings is disabled", u"Manage Sync Settings...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syncOptions);
        KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", c.syncOptions);
        // SyncOptions does not alter the engine's status, so both rows are idle and the popup's
        // differing content comes from the option alone.
        ASSERT_EQ(Engine()->GetStatus(), kSyncIdle);
        m_panel->ShowPopup(false);
        const auto popup = m_panel->GetPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetFirstMessage()->GetText(), u"tester@example.test");
        EXPECT_EQ(popup->GetSecondMessage()->GetText(), c.second);
        // When the popup offers one action, it is the second button that exists; the first stays
        // null.
        EXPECT_EQ(popup->GetFirstButton(), nullptr);
        ASSERT_NE(popup->GetSecondButton(), nullptr);
        EXPECT_EQ(popup->GetSecondButton()->GetText(), c.button);
        EXPECT_EQ(popup->GetProgressBar(), nullptr);
        // The popup is closed at the end of each row so that the next ShowPopup builds its content
        // from the new option.
        popup->ClosePopupWindow();
        popup->Hide();
    }
}

TEST_F(SyncPanelTest, LosingTheActivationClosesThePopupAndOtherChangesLeaveItOpen)
{
    using nubraui::controls::OS_PopupWindow;
    Reach(kSyncConflict);
    struct Case {
        int activation;
        bool closes;
    };
    // Just the deactivated value closes the popup. It comes last, since the rows before it must
    // leave the popup open.
    for (const Case c : {Case{0, false}, Case{OS_PopupWindow::kActivated, false},
                         Case{OS_PopupWindow::kDeactivated, true}}) {
        SCOPED_TRACE(c.activation);
        m_panel->ShowPopup(false);
        const auto popup = m_panel->GetPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->IsShown());
        popup->UI_ActivationChanged(c.activation);
        EXPECT_EQ(popup->IsShown(), !c.closes);
        EXPECT_EQ(popup->IsClosing(), c.closes);
        EXPECT_EQ(m_panel->GetPopup() == nullptr, c.closes) << "the next opening makes a new popup";
        if (c.closes) {
            // A press that follows closes nothing twice.
            popup->UI_DoMouseEvent(popup.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                                        {3, 80}, 0));
            EXPECT_TRUE(popup->IsClosing());
        }
    }
}

// The screen side of popups, as the popup tells it.
class PopupScreenLog : public nubraui::controls::OS_PopupWindow::Presenter {
public:
    // Showing, hiding and moving are ignored on purpose, so the log holds just the two events
    // whose order the test compares.
    void Show(nubraui::controls::OS_PopupWindow&) override {}
    void Hide(nubraui::controls::OS_PopupWindow&) override {}
    void Moved(nubraui::controls::OS_PopupWindow&) override {}
    void OwnerCleared(nubraui::controls::OS_PopupWindow&) override { calls.emplace_back("owner cleared"); }
    void Destroyed(nubraui::controls::OS_PopupWindow&) override { calls.emplace_back("destroyed"); }
    std::vector<std::string> calls;
};

TEST_F(SyncPanelTest, APopupGoingWhileAModalWindowIsUpLetsGoOfItsOwnerFirst)
{
    using nubraui::controls::UI_Dialog;
    enum class When { NoModal, ModalRun, ModalSession };
    struct Case {
        When when;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {When::NoModal, {"destroyed"}},
        {When::ModalRun, {"owner cleared", "destroyed"}},
        {When::ModalSession, {"owner cleared", "destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.when));
        PopupScreenLog log;
        // The log is a local variable, so the former presenter must be reinstalled before the row
        // ends.
        auto* before = nubraui::controls::OS_PopupWindow::SetPresenter(&log);
        m_panel->ShowPopup(false);
        auto popup = m_panel->GetPopup();
        ASSERT_NE(popup, nullptr);
        // The panel gives up its reference, which leaves the local pointer as the last owner. Each
        // reset below then destroys the popup at that very moment.
        m_panel->ReleasePopup();
        UI_Dialog dialog;
        switch (c.when) {
        case When::NoModal:
            popup.reset();
            break;
        case When::ModalRun: {
            // The driver runs inside RunModal and captures the popup by reference, so the popup is
            // destroyed while the dialog is still up.
            auto driverBefore = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog&) { popup.reset(); });
            dialog.RunModal();
            UI_Dialog::SetScriptedModalDriver(driverBefore);
            break;
        }
        case When::ModalSession:
            // BeginModal returns with the dialog still open, so the reset has to stand between it
            // and EndModal to count as happening during a modal window.
            dialog.BeginModal();
            popup.reset();
            dialog.EndModal();
            break;
        }
        nubraui::controls::OS_PopupWindow::SetPresenter(before);
        EXPECT_EQ(popup, nullptr);
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_FALSE(nubraui::controls::IsModalWindowOpen()) << "the dialog's run is over";
    }
}

} // namespace
