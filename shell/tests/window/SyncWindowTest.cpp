// Settings sync in the whole main window, offscreen, against a local server
// that plays the identity and the storage services: the sync button's
// popup syncs the settings files (the server receives them) and the button
// shows idle again.
#include "shell/tests/window/AppWindowHarness.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QFontMetrics>
#include <QTest>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "revozodod/PropList.h"
#include "TarvelPanels/PrefsPageSyncSettings.h"
#include "TarvelPanels/SyncDialogs.h"
#include "Utility/ConfigurationFolders.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/SwfExtensionPanels.h"
#include "ui/tabs/SWFPanel.h"
#include "nubraui/controls/Dialog.h"
#include "shell/tests/window/ShownDialogs.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "TarvelPanels/SyncPanel.h"
#include "credentials/Credentials.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "revozodod/UTF.h"
#include "nubraui/ui/Theme.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;
using kestopro::SyncUIModel::SyncPanel;
using kestotest::AppWindowHarness;

// 200 by 200 pixels on white: a 100-pixel square of #CC2222 at (50, 50).
const std::vector<std::uint8_t> kSquareMovie = {
    0x46, 0x57, 0x53, 0x06, 0x4e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00,
    0x00, 0x00};

// The services and the test identity, in place before the application starts.
// Without `signedIn` no one is signed in (no account in the settings).
struct Services {
    // The members are built before this body runs, so the server already has an address when the
    // settings below are written.
    explicit Services(bool signedIn = true)
    {
        // Installing a store hands back the one that was in use. It is kept so that the destructor
        // can put it back.
        storeBefore = credentials::InstallCredentialStore(&store);
        // The secret is filed under "window-client", the same name that SyncClientSecretName is
        // given below. Change one and the other has to follow.
        store.Store(settingssync::kSecretSection, u"window-client", u"5d1c2f3e-0000-4000-8000-00000000abcd");
        // The profile functions take UTF-16 text while the server's address is a std::string, so
        // each value is converted here. The converted temporary lives until the call returns,
        // which keeps the c_str() pointer valid.
        const auto set = [](const char16_t* key, const std::string& value) {
            KSPreferences::WriteProfileString(u"Settings", key, revozodod::utility::UTF8to16(value).c_str());
        };
        set(u"SyncAccountID", signedIn ? "tester@example.test" : "");
        set(u"SyncAccountAddress", "");
        set(u"LastSyncTime", "");
        set(u"SyncClientID", "KestoWindow");
        set(u"SyncClientSecretName", "window-client");
        set(u"SyncIdentityAddress", server.Address() + "/token");
        set(u"SyncStorageAddress", server.Address() + "/sync/");
        // The first launch offer is switched off so that its dialog does not come up in tests that
        // are not about it. The first launch test sets the flag back to true itself.
        KSPreferences::WriteProfileBool(u"Settings", u"IsAppFirstLaunch", false);
        // An extension movie of the user's (the folder is read once a run).
        const fs::path movies =
            fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str()) / "WindowSWF";
        // A stream does not create folders, so without this the writes below would fail silently.
        // It does nothing when the folder is already there.
        fs::create_directories(movies);
        // The same bytes are written under two names because the menus treat them differently:
        // Square is listed under Window > Extensions, while Code Snippets has a command of its own
        // in the Window menu.
        for (const char* name : {"Square.swf", "Code Snippets.swf"})
            std::ofstream(movies / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(kSquareMovie.data()),
                       static_cast<std::streamsize>(kSquareMovie.size()));
        // The Quendry command is expected to be disabled, so a file left in the folder must go.
        // Removing a file that does not exist is not an error.
        fs::remove(movies / "Quendry.swf");
    }
    // This body runs before the members are destroyed, so the former store is back in place before
    // the one held here goes away.
    ~Services() { credentials::InstallCredentialStore(storeBefore); }

    // Plays both services for one request. The token path is tested first, then uploads by their
    // method, and whatever is left is treated as a request for a download. The lock covers the two
    // maps, which the test bodies also touch while the server may be answering.
    Answer Handle(const SeenRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The token is the same for any request to this path, and the storage branches below do
        // not look at it. The tests are about the settings files and the window, not the identity
        // exchange.
        if (request.path == "/token")
            return {200, {"Content-Type: application/json"}, R"({"access_token":"window-token"})"};
        if (request.method == "PUT") {
            // Cuts the six characters of "/sync/" off the path, so "/sync/Document.xml" is kept as
            // "Document.xml". The path must have at least six characters, since substr throws when
            // the start lies past the end.
            stored[request.path.substr(6)] = request.body;
            // The tag is made from the number of names stored so far, so the first upload of a
            // test is answered with "w1" and a second file with "w2".
            return {201, {"ETag: \"w" + std::to_string(stored.size()) + "\""}, {}};
        }
        // Looks in the downloads map alone. What was uploaded in the same test is not served back,
        // so a test that wants a file to come down has to put it there itself.
        const auto down = downloads.find(request.path.substr(6));
        if (down != downloads.end())
            return {200, {"ETag: \"cloud\""}, down->second};
        // With nothing planted under the name the cloud has no such file. This is the usual case
        // here, in which the local settings are sent up.
        return {404, {}, {}};
    }

    credentials::MemoryStore store;
    credentials::CredentialStore* storeBefore = nullptr;
    std::mutex mutex;
    // Keyed by file name and therefore sorted, which lets a test compare the names with a fixed
    // alphabetical list. A second upload of the same file replaces the first instead of adding an
    // entry.
    std::map<std::string, std::string> stored;
    std::map<std::string, std::string> downloads;  // what comes down from the cloud
    // Declared last on purpose: the callback uses the mutex and both maps, so they must exist
    // before the server can take a request and must outlive it. Members are destroyed in reverse
    // order, so the server goes first.
    LocalHttpServer server{[this](const SeenRequest& request) { return Handle(request); }};
};

class SyncWindowTest : public ::testing::Test {
protected:
    // Must stay above the harness. Members are built in order of declaration, so the settings and
    // the credential store are ready when the harness is constructed, and they are still there
    // while it is torn down.
    Services services;
    AppWindowHarness h{"kesto_shell_sync_tests"};
};

// Follows one sync from the popup to the server and back to the button. It checks the engine's
// status, the set of uploaded files, the contents of two of them, and finally where the button
// lies and that its icon is painted.
TEST_F(SyncWindowTest, ThePopupsSyncNowSendsTheSettingsFilesAndTheButtonShowsIdleAgain)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    SyncPanel* panel = SyncPanel::FindFirst();
    // The ASSERT checks stop the test before a null pointer is used. The EXPECT checks record a
    // failure and let the rest run.
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->GetSyncButton());
    EXPECT_FALSE(panel->IsDisabled());
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncIdle);
    // Settings of each group to send.
    for (const char16_t* section : {u"Document", u"GridGuide", u"SpriteSheet"})
        if (KSPreferences::GetInstanceBySection(section)->m_propList.IsEmpty())
            KSPreferences::WriteProfileInt(section, u"WindowTestValue", 1);
    // A shortcut set of the user's, the current one.
    const fs::path sets(SyncPrefs::SyncEngineImpl::ShortcutsFolder().FullPath());
    // The folder may not exist yet in a new configuration, and the stream below would not create
    // it.
    fs::create_directories(sets);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the sync reads the folder.
    std::ofstream(sets / "Window Test.xml") << "<shortcuts/>";
    // The value is the file's name without its extension. It comes back in the uploaded archive as
    // the line in current.txt checked further down.
    KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", u"Window Test");

    // A click on the sync button opens the popup; its Sync Settings Now syncs.
    panel->GetSyncButton()->UI_UserChangedValue(1);
    h.Settle();
    ASSERT_TRUE(panel->GetPopup());
    ASSERT_TRUE(panel->GetPopup()->GetSecondButton());
    EXPECT_EQ(panel->GetPopup()->GetSecondButton()->GetText(), u"Sync Settings Now");
    panel->GetPopup()->GetSecondButton()->Click();
    // Read before any events are processed: the click itself has to move the engine to syncing,
    // and the button's picture has to follow in the same call.
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncSyncing);
    EXPECT_EQ(panel->GetSyncButton()->GetImageBaseName(), "SyncInProgresss");
    // Waits in steps of 10 ms, at least 5 seconds over the 500 rounds, and lets the window work
    // between the sleeps. If the sync does not end the loop still does, and the status check after
    // it fails instead of the test hanging.
    for (int i = 0; i < 500 && SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus() == kSyncSyncing; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncIdle);
    {
        // The server's handler writes the map under this mutex, so it is held for as long as the
        // block reads the map.
        std::lock_guard<std::mutex> lock(services.mutex);
        std::vector<std::string> names;
        for (const auto& [name, body] : services.stored)
            names.push_back(name);
        // An exact comparison: a missing file fails it and so does an extra one. The list is in
        // alphabetical order because the map is walked by key. Three of the names are the sections
        // given a value above.
        EXPECT_EQ(names, (std::vector<std::string>{"Application.xml", "Document.xml", "GridGuide.xml",
                                                   "Shortcuts.zip", "SpriteSheet.xml"}));
        // Indexing would add an empty entry for a missing name, in which no "<plist" is found, so
        // the check still fails properly. The names were collected before this, so such an entry
        // could not slip into the list.
        EXPECT_NE(services.stored["Application.xml"].find("<plist"), std::string::npos);
        // The archive, as unzip reads it: the set and the current set's name.
        const fs::path zip = kestotest::ScratchFolder("sync-window") / "sent.zip";
        // Written in binary and closed at the end of the statement, so unzip finds the whole
        // archive when it runs.
        std::ofstream(zip, std::ios::binary) << services.stored["Shortcuts.zip"];
        // unzip's -t checks the archive's entries against their checksums and the exit code is 0
        // when they are sound. The quotes keep a path with spaces in one piece.
        EXPECT_EQ(std::system(("unzip -tqq '" + zip.string() + "'").c_str()), 0);
        // The exit code of a pipe is that of its last command, so this is grep's answer. With -x
        // the whole line has to be the set's name, not just contain it.
        EXPECT_EQ(std::system(("unzip -p '" + zip.string() + "' current.txt | grep -qx 'Window Test'").c_str()), 0);
    }
    EXPECT_EQ(panel->GetSyncButton()->GetImageBaseName(), "SyncIdle");
    bool enabled = false;
    CString line;
    panel->GetLastSyncOption(enabled, line);
    // rfind with a start position of 0 can match at the very beginning only, which makes it a test
    // for a prefix. The time after it changes from run to run and is left open.
    EXPECT_EQ(line.Str().rfind(u"Last Sync: ", 0), 0u);
    // The prefix alone would also fit the text shown before a first sync, so that text is ruled
    // out separately.
    EXPECT_NE(line, CString(u"Last Sync: None"));
    // The button lies over the menu bar's right end and draws its icon.
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(35, h.Window()->menuBar()->height()));
    // QRect::right() is the last column inside the rectangle, not the one after it. With a bar
    // 1000 pixels wide the view has to end at 999.
    EXPECT_EQ(view->geometry().right(), h.Window()->menuBar()->width() - 1);
    const QImage grab = view->grab().toImage();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-panel.png").string()));
    // The pixel near the corner is taken as the background colour, and each pixel that differs
    // from it counts as drawn. A button that painted nothing would give a count of 0.
    const QRgb corner = grab.pixel(1, 1);
    int drawn = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            drawn += grab.pixel(x, y) != corner ? 1 : 0;
    EXPECT_GT(drawn, 20) << "the icon's pixels";
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-window.png").string()));
}

// The widget that shows a view of the toolkit on screen.
QWidget* WidgetOf(const nubraui::ui::UI_SubView& view)
{
    // Gives null for a view that has no peer, so callers check the result before using it. The
    // cast is unchecked and relies on the peer's platform window being a QWidget.
    return view.UI_GetPeer() ? static_cast<QWidget*>(view.UI_GetPeer()->PeerPlatformWindow()) : nullptr;
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the event go on to the widget, which therefore still paints as usual.
    // The counter just watches.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Drives the popup with real mouse events through three stages: the click that syncs and closes
// it, a second popup that repaints when the theme changes, and the press on its background that
// closes it.
TEST_F(SyncWindowTest, ThePopupsButtonsAreClickedOnScreenItRepaintsForANewThemeAndAPressBesideThemClosesIt)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    SyncPanel* panel = SyncPanel::FindFirst();
    ASSERT_TRUE(panel && panel->GetSyncButton());
    panel->GetSyncButton()->UI_UserChangedValue(1);
    h.Settle();
    // A shared pointer is held here because the panel lets go of the popup when it closes, and the
    // test still has to ask it whether it is shown.
    const std::shared_ptr<kestopro::SyncUIModel::KestoCloudSyncPopup> popup = panel->GetPopup();
    ASSERT_TRUE(popup && popup->GetSecondButton());
    EXPECT_EQ(popup->GetWindowOpacity(), 1) << "a click opens it at once";
    QWidget* button = WidgetOf(*popup->GetSecondButton());
    ASSERT_TRUE(button) << "the button is a control on screen";
    EXPECT_TRUE(button->isVisible());
    // A press and release sent to the real widget, so this also covers the way from Qt's events to
    // the button's action.
    QTest::mouseClick(button, Qt::LeftButton);
    SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::GetInstance();
    // Asks for no more than having left idle, since the check below allows for a sync that is no
    // longer in the syncing state at this point.
    EXPECT_NE(engine->GetStatus(), kSyncIdle) << "the click synced";
    // Rebuilt for the sync under way: its new button is on screen too.
    if (engine->GetStatus() == kSyncSyncing) {
        // The button is fetched again because the popup was rebuilt. The pointer taken before the
        // click belongs to the former button and must not be used any more.
        ASSERT_TRUE(popup->GetSecondButton());
        EXPECT_EQ(popup->GetSecondButton()->GetText(), u"Pause");
        ASSERT_TRUE(WidgetOf(*popup->GetSecondButton()));
        EXPECT_TRUE(WidgetOf(*popup->GetSecondButton())->isVisible());
    }
    for (int i = 0; i < 500 && engine->GetStatus() == kSyncSyncing; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    // An ASSERT, because the rest of the test opens the popup afresh and expects the one for an
    // idle engine.
    ASSERT_EQ(engine->GetStatus(), kSyncIdle);
    EXPECT_FALSE(popup->IsShown()) << "idle closes it";

    // Open again: a new theme repaints its background.
    panel->GetSyncButton()->UI_UserChangedValue(1);
    h.Settle();
    const std::shared_ptr<kestopro::SyncUIModel::KestoCloudSyncPopup> again = panel->GetPopup();
    // The second click makes a new popup instead of showing the old one again. Comparing the
    // pointers is reliable because the old popup is still held, so its address cannot have been
    // reused.
    ASSERT_TRUE(again && again != popup && again->IsShown());
    QWidget* background = WidgetOf(*again->GetBackground());
    ASSERT_TRUE(background);
    // Lets the paints that come from opening the popup finish first, so that the counter sees
    // those that follow the theme change.
    h.Settle();
    PaintCounter counter;
    background->installEventFilter(&counter);
    nubraui::ui::AnnounceThemeChange();
    h.Settle();
    EXPECT_GT(counter.paints, 0);
    background->removeEventFilter(&counter);
    // A press on the popup beside its controls closes it; it goes soon after.
    QTest::mousePress(background, Qt::LeftButton, Qt::NoModifier, QPoint(3, 80));
    // Closing happens in steps. Right after the press the popup is no longer shown, reports that
    // it is closing, and has been dropped by the panel, while the pointer held here keeps the
    // object alive for these checks.
    EXPECT_FALSE(again->IsShown());
    EXPECT_TRUE(again->IsClosing());
    EXPECT_EQ(panel->GetPopup(), nullptr);
    QTest::mouseRelease(background, Qt::LeftButton, Qt::NoModifier, QPoint(3, 80));
}

// With sync turned off the popup offers Manage Sync Settings..., which opens
// Preferences on the Sync Settings page; there choosing everything switches
// every group on, and a click on one group makes the choice a custom one
// showing the kept groups with that one off. Cancel keeps sync turned off.
TEST_F(SyncWindowTest, ManageSyncSettingsOpensTheSyncSettingsPageWhereAGroupsClickMakesTheChoiceCustom)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    // Written before the popup is opened, which then shows the disabled state. As the checks below
    // show, SyncOptions holds the index of the choice in the page's list: 0 for everything, 1 for
    // custom and 2 for nothing.
    KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", 2);
    SyncPanel* panel = SyncPanel::FindFirst();
    ASSERT_TRUE(panel && panel->GetSyncButton());
    panel->GetSyncButton()->UI_UserChangedValue(1);
    h.Settle();
    const std::shared_ptr<kestopro::SyncUIModel::KestoCloudSyncPopup> popup = panel->GetPopup();
    ASSERT_TRUE(popup && popup->GetSecondButton());
    EXPECT_EQ(popup->GetSecondMessage()->GetText(), u"Sync Settings is disabled");
    ASSERT_EQ(popup->GetSecondButton()->GetText(), u"Manage Sync Settings...");
    QWidget* manage = WidgetOf(*popup->GetSecondButton());
    ASSERT_TRUE(manage && manage->isVisible());
    // Brings the popup's drawing up to date before its picture is saved below. The picture is for
    // looking at and no check depends on it.
    popup->Redraw();
    h.Settle();
    if (QWidget* frame = manage->window())
        frame->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-popup-turned-off.png").string()));

    using nubraui::controls::FindViewByID;
    kestotest::ShownDialogs presenter;
    bool seen = false;
    // The handler has to be set before the click that opens the dialog, as it does its work while
    // the dialog is up and then closes it. An ASSERT inside it leaves the handler alone, not the
    // test, and so the flag is set first and checked at the end.
    presenter.WhenShown([&](QDialog& dialog) {
        nubraui::controls::UI_Dialog& window = *presenter.current;
        seen = true;
        QApplication::processEvents();
        // The cast gives null both when the view is missing and when it is of another type, so the
        // one check after it covers the two cases.
        auto* options = dynamic_cast<nubraui::controls::UI_Popup*>(FindViewByID(window, "UI_SYNC_OPTIONS"));
        ASSERT_TRUE(options);
        ASSERT_TRUE(WidgetOf(*options));
        EXPECT_TRUE(WidgetOf(*options)->isVisible()) << "the dialog opens on the Sync Settings page";
        // The page starts from the stored choice, the 2 written at the top of the test.
        EXPECT_EQ(tarvel::utils::GetPopupIndex(*options), 2);
        std::vector<nubraui::controls::UI_Checkbox*> boxes;
        for (const char* name : {"UI_SYNC_CB_APPLICATION", "UI_SYNC_CB_DEFAULT_DOCUMENT",
                                 "UI_SYNC_CB_KEYBOARD_SHORTCUTS", "UI_SYNC_CB_GRID_GUIDS_SNAPPING",
                                 "UI_SYNC_CB_SPRITE_SHEET"}) {
            boxes.push_back(dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, name)));
            // Checked while collecting, so the loops below can use the boxes without testing them
            // again, and a failure names the box that is missing.
            ASSERT_TRUE(boxes.back()) << name;
        }
        // Acts as the user's choice of the first entry, so the page's own handling runs and
        // switches the boxes on.
        options->UI_UserChose(0);
        for (nubraui::controls::UI_Checkbox* box : boxes) {
            EXPECT_EQ(box->GetValue(), 1);
            EXPECT_TRUE(box->IsEnabled());
        }
        ASSERT_TRUE(WidgetOf(*boxes[0]));
        // Clicks the first box alone. It goes from 1 to 0 and the list moves from entry 0 to entry
        // 1.
        QTest::mouseClick(WidgetOf(*boxes[0]), Qt::LeftButton);
        EXPECT_EQ(tarvel::utils::GetPopupIndex(*options), 1) << "a group's click makes the choice a custom one";
        EXPECT_EQ(boxes[0]->GetValue(), 0);
        // Starts at 1 to skip the box that was just clicked. The other four must have kept their
        // values.
        for (size_t i = 1; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->GetValue(), 1) << "the kept groups";
        dialog.grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-settings-managed.png").string()));
        window.RequestCancel();
    });
    QTest::mouseClick(manage, Qt::LeftButton);
    h.Settle();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(popup->IsShown()) << "the popup closed for the dialog";
    EXPECT_EQ(panel->GetPopup(), nullptr);
    // The list stood at custom when the dialog was cancelled, so finding 2 shows that nothing was
    // written. The default of 0 would make a missing value fail as well.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"SyncOptions", 0), 2) << "cancelled";
}

// Counts the presses a widget gets.
struct PressCounter : QObject {
    int presses = 0;
    // Watches without consuming, like the paint counter: false passes the press on to the menu
    // bar.
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

// The panel lies over the menu bar, so its empty parts have to let presses through while the
// button keeps its own. The same counter on the bar proves both sides.
TEST_F(SyncWindowTest, APressBesideTheSyncButtonGoesToTheMenuBarBehindIt)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    SyncPanel* panel = SyncPanel::FindFirst();
    ASSERT_TRUE(panel && panel->GetSyncButton());
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view && view->isVisible());
    // The view may be the scroll area itself or may contain it, so both are tried. The area is
    // needed because its viewport is the widget that receives mouse events.
    auto* area = qobject_cast<QAbstractScrollArea*>(view);
    if (!area)
        area = view->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(area);
    PressCounter bar;
    h.Window()->menuBar()->installEventFilter(&bar);
    // The left edge of the panel is empty: the menu bar behind it takes the press.
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, area->viewport()->height() / 2));
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, area->viewport()->height() / 2));
    // Exactly one: the press is passed on, and not twice. The release that follows is a different
    // event type and is not counted.
    EXPECT_EQ(bar.presses, 1);
    EXPECT_EQ(panel->GetPopup(), nullptr);
    // On the button itself the panel keeps it: the popup opens.
    QWidget* button = WidgetOf(*panel->GetSyncButton());
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    h.Settle();
    // Still 1 from the earlier press, so the click on the button did not reach the bar as well.
    EXPECT_EQ(bar.presses, 1);
    EXPECT_NE(panel->GetPopup(), nullptr);
    h.Window()->menuBar()->removeEventFilter(&bar);
}

TEST_F(SyncWindowTest, HelpSyncSettingsNowSyncsAndTheHelpItemsFollowTheStatus)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    // The time is a static member of the engine and outlives a single test. An earlier sync in the
    // same process would otherwise replace the "None" in the menu line looked for below.
    SyncPrefs::SyncEngineImpl::m_lastSyncTime = 0;
    QAction* syncNow = h.MenuItem({"Help", "Sync Settings Now"});
    ASSERT_TRUE(syncNow);
    EXPECT_TRUE(syncNow->isEnabled());
    // The status is part of the item's text, so finding the item under this path already proves
    // what it says. It is there to be read and is therefore disabled.
    QAction* line = h.MenuItem({"Help", "Last Sync: None"});
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isEnabled());
    // Manage Account needs an account page to open.
    QAction* account = h.MenuItem({"Help", "Manage Account..."});
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->isEnabled());
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountAddress", u"https://account.example.test/");
    // The item is looked up again after each change of the address, so its state reflects the new
    // value. An https address enables it and the same address with http does not.
    EXPECT_TRUE(h.MenuItem({"Help", "Manage Account..."})->isEnabled());
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountAddress", u"http://account.example.test/");
    EXPECT_FALSE(h.MenuItem({"Help", "Manage Account..."})->isEnabled()) << "https only";

    ASSERT_TRUE(h.Choose({"Help", "Sync Settings Now"}));
    SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::GetInstance();
    EXPECT_NE(engine->GetStatus(), kSyncSignedOut);
    for (int i = 0; i < 500 && engine->GetStatus() == kSyncSyncing; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    EXPECT_EQ(engine->GetStatus(), kSyncIdle);
    {
        std::lock_guard<std::mutex> lock(services.mutex);
        // count does not add an entry for a missing name, as indexing the map would.
        EXPECT_TRUE(services.stored.count("Application.xml"));
        EXPECT_TRUE(services.stored.count("Document.xml"));
    }
    // The lookup goes by text, so the old wording must no longer be found once the sync has set a
    // time.
    EXPECT_FALSE(h.MenuItem({"Help", "Last Sync: None"})) << "the line shows the sync's time";
    QMenu* help = h.Menu("Help");
    ASSERT_TRUE(help);
    int lines = 0;
    // The date as "Jan 3, 2027; 10:36", the day unpadded.
    const QRegularExpression when("^Last Sync: \\S+ [1-9][0-9]?, [0-9]{4}; [0-9]{2}:[0-9]{2}$");
    for (QAction* item : help->actions())
        if (item->text().startsWith("Last Sync: ")) {
            // Counted to show that the line was changed in place. A second line next to the old
            // one would make it 2.
            ++lines;
            EXPECT_FALSE(item->isEnabled());
            EXPECT_TRUE(when.match(item->text()).hasMatch()) << item->text().toStdString();
        }
    EXPECT_EQ(lines, 1);
    // popup() returns at once, unlike exec(), so the test can go on to take the picture and hide
    // the menu itself.
    help->popup(h.Window()->mapToGlobal(QPoint(200, 0)));
    h.Settle();
    help->grab().toImage().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-help-menu.png").string()));
    help->hide();
}

// Goes through the Preferences dialog from one sync to the choice of syncing nothing. The checks
// run inside the dialog, and what was saved and sent is checked after it has closed.
TEST_F(SyncWindowTest, EditPreferencesSyncSettingsSyncsNowAndSyncNothingDisablesItsControls)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    for (const char16_t* section : {u"Document", u"GridGuide", u"SpriteSheet"})
        if (KSPreferences::GetInstanceBySection(section)->m_propList.IsEmpty())
            KSPreferences::WriteProfileInt(section, u"WindowTestValue", 1);
    // Never synced in this run, nor in an earlier one.
    SyncPrefs::SyncEngineImpl::m_lastSyncTime = 0;
    KSPreferences::WriteProfileString(u"Settings", u"LastSyncTime", u"");
    using nubraui::controls::FindViewByID;
    kestotest::ShownDialogs presenter;
    bool seen = false;
    presenter.WhenShown([&](QDialog& dialog) {
        nubraui::controls::UI_Dialog& window = *presenter.current;
        seen = true;
        auto* tree = dynamic_cast<tarvel::dialogs::PrefsItemTree*>(FindViewByID(window, "UI_PREFS_TREE"));
        ASSERT_TRUE(tree);
        // Selecting the item in the tree brings up the page, and the events are processed before
        // its controls are looked up.
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Sync Settings"));
        QApplication::processEvents();
        auto* signedIn = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_SIGNED_ID"));
        auto* status = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_LASTSYNC_TIME"));
        auto* syncNow = dynamic_cast<nubraui::controls::UI_TextButton*>(FindViewByID(window, "UI_SYNC_BTN_SYNCNOW"));
        auto* options = dynamic_cast<nubraui::controls::UI_Popup*>(FindViewByID(window, "UI_SYNC_OPTIONS"));
        ASSERT_TRUE(signedIn && status && syncNow && options);
        EXPECT_EQ(signedIn->GetText(), u"Signed in as: tester@example.test");
        EXPECT_EQ(status->GetText(), u"Last sync: None");
        EXPECT_EQ(syncNow->GetText(), u"Sync Settings Now");
        EXPECT_TRUE(syncNow->IsEnabled());
        dialog.grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-settings-page.png").string()));
        // Sync Now acts at once: the page follows the engine to syncing.
        syncNow->Click();
        EXPECT_EQ(syncNow->GetText(), u"Pause Sync");
        auto* box = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "UI_SYNC_CB_APPLICATION"));
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->IsEnabled()) << "the groups wait while a sync runs";
        // Runs inside the dialog's handler, so it processes events directly to let the sync go on.
        // It has the same limit of 500 rounds of 10 ms as the other waits.
        for (int i = 0; i < 500 && SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus() != kSyncIdle; ++i) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
        EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncIdle);
        EXPECT_EQ(syncNow->GetText(), u"Sync Settings Now");
        EXPECT_TRUE(box->IsEnabled());
        // Sync nothing: every box off and disabled, and Sync Now too.
        options->UI_UserChose(2);
        EXPECT_FALSE(box->IsEnabled());
        EXPECT_EQ(box->GetValue(), 0);
        EXPECT_FALSE(syncNow->IsEnabled());
        // Confirms the dialog instead of cancelling it, so the choice is stored. The check after
        // the dialog expects the 2.
        window.RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Edit", "Preferences..."}));
    EXPECT_TRUE(seen);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"SyncOptions", 0), 2);
    std::lock_guard<std::mutex> lock(services.mutex);
    // The map counts names and not uploads. The four are Application.xml and the files of the
    // three sections filled at the top.
    EXPECT_EQ(services.stored.size(), 4u) << "the four settings files (no shortcut sets here)";
    EXPECT_TRUE(services.stored.count("Application.xml"));
}

TEST_F(SyncWindowTest, TheSyncSettingsPageShowsALongAccountWholeAndItsNoteInItalic)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    // Written before the dialog is opened, so the page is filled with the long account from the
    // start.
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID",
                                      u"a.rather.long.account.name.of.the.settings.sync.service@example.test");
    using nubraui::controls::FindViewByID;
    kestotest::ShownDialogs presenter;
    bool seen = false;
    presenter.WhenShown([&](QDialog& dialog) {
        nubraui::controls::UI_Dialog& window = *presenter.current;
        seen = true;
        auto* tree = dynamic_cast<tarvel::dialogs::PrefsItemTree*>(FindViewByID(window, "UI_PREFS_TREE"));
        ASSERT_TRUE(tree);
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Sync Settings"));
        QApplication::processEvents();
        auto* signedIn = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_SIGNED_ID"));
        auto* note = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_APP_NOTE"));
        ASSERT_TRUE(signedIn && note);
        EXPECT_EQ(note->GetFontStyleName(), u"Italic");
        QWidget* noteLabel = WidgetOf(*note);
        ASSERT_TRUE(noteLabel);
        // The line above asks the toolkit's control for its style, while this one asks the real
        // widget, so a style that was set but did not reach the screen is caught.
        EXPECT_TRUE(noteLabel->font().italic());
        QWidget* line = WidgetOf(*signedIn);
        ASSERT_TRUE(line);
        const QString text = QString::fromStdU16String(signedIn->GetText());
        EXPECT_TRUE(text.endsWith("@example.test"));
        // Measures the text with the label's own font. A label narrower than that would cut the
        // address off, even though its text is complete.
        EXPECT_GE(line->width(), QFontMetrics(line->font()).horizontalAdvance(text)) << "the whole address shows";
        dialog.grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-settings-long-account.png").string()));
        window.RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"Edit", "Preferences..."}));
    EXPECT_TRUE(seen);
}

// Needs no open document. It covers two dialogs that have to appear at the right moment only: the
// offer once, and the quit question while a sync is running.
TEST_F(SyncWindowTest, TheFirstLaunchOfferShowsOnceAndTheQuitWarningOnlyWhileSyncing)
{
    using nubraui::controls::FindViewByID;
    kestotest::ShownDialogs presenter;
    int shown = 0;
    presenter.WhenShown([&](QDialog& dialog) {
        ++shown;
        dialog.grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-first-launch.png").string()));
        auto* disable =
            dynamic_cast<nubraui::controls::UI_TextButton*>(FindViewByID(*presenter.current, "FIRST_LAUNCH_DISABLE"));
        ASSERT_TRUE(disable);
        disable->Click();
    });
    // Sets the opposite of both expected results, sync everything and first launch, so the checks
    // below can pass only if the dialog's button and the call changed them.
    KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", 0);
    KSPreferences::WriteProfileBool(u"Settings", u"IsAppFirstLaunch", true);
    EXPECT_TRUE(tarvel::dialogs::ShowSyncFirstLaunchDialogOnce(nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"SyncOptions", 0), 2);
    // The default is true, so a flag that was never written would fail here too.
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Settings", u"IsAppFirstLaunch", true));
    // The second call finds the flag cleared. It returns false, and the count of shown dialogs
    // stays at 1.
    EXPECT_FALSE(tarvel::dialogs::ShowSyncFirstLaunchDialogOnce(nullptr));
    EXPECT_EQ(shown, 1);

    // Quitting: no question at idle; while a sync runs the answer decides.
    int asked = 0;
    // Takes the place of the first handler, so the dialogs from here on are counted separately and
    // answered with cancel.
    presenter.WhenShown([&](QDialog&) {
        ++asked;
        presenter.current->RequestCancel();
    });
    SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::GetInstance();
    EXPECT_TRUE(engine->CanExit());
    EXPECT_EQ(asked, 0);
    // Starts a sync of one file and asks straight away. No events are processed in between, so the
    // engine is still at work when CanExit is called.
    engine->SyncNow(CString("Application.xml"));
    // CanExit puts up the question and waits for the answer. The handler cancels it, which means
    // not quitting, so the result is false.
    EXPECT_FALSE(engine->CanExit());
    EXPECT_EQ(asked, 1);
    for (int i = 0; i < 500 && engine->GetStatus() != kSyncIdle; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    // Back at idle quitting is allowed without a question, so the count remains at 1.
    EXPECT_TRUE(engine->CanExit());
    EXPECT_EQ(asked, 1);
}

// The menu item works as a switch: the first choice opens the panel at the movie's 200 by 200 size
// and ticks the item, the second hides it.
TEST_F(SyncWindowTest, WindowExtensionsOpensTheUsersMovieInAPanelOfItsSize)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    QAction* item = h.MenuItem({"Window", "Extensions", "Square"});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(h.Choose({"Window", "Extensions", "Square"}));
    h.Settle();
    const std::vector<pellowhost::swfextension::OpenSwfPanel> open = pellowhost::swfextension::GetActiveSWFPanels();
    ASSERT_EQ(open.size(), 1u);
    auto* panel = dynamic_cast<kestoauth::SWFPanel*>(open[0].panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetID(), 64);
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_EQ(panel->GetContentWidth(), 200);
    EXPECT_EQ(panel->GetContentHeight(), 200);
    // The manager takes a shared pointer, while the list gives a plain one. shared_from_this makes
    // one that shares ownership with the existing owner.
    EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(panel->shared_from_this()));
    EXPECT_TRUE(h.MenuItem({"Window", "Extensions", "Square"})->isChecked());
    // The panel's widget can appear later than the panel, so the test waits for it before fetching
    // it for the pictures.
    h.SettleUntil([&] {
        QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
        return view && view->isVisible();
    });
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    // The movie draws once it has played a frame.
    const auto reds = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The square's #CC2222 is 204, 34, 34 and passes: 204 is above 180 and 34 is below
                // 80 twice. The white around it is 255 in each channel and fails on green and
                // blue.
                count += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        return count;
    };
    QImage grab;
    int red = 0;
    // Takes up to 30 rounds, because the movie may need several frames. The square covers 100 by
    // 100 pixels, 10000 in all, so 2000 leaves room for scaling and soft edges while a blank panel
    // still fails.
    for (int i = 0; i < 30 && red <= 2000; ++i) {
        h.SettleUntil([&] {
            // The picture and the count are kept outside the lambda, so the image saved and the
            // number checked afterwards come from the last attempt.
            grab = view->grab().toImage();
            red = reds(grab);
            return red > 2000;
        });
    }
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "extension-panel.png").string()));
    EXPECT_GT(red, 2000) << "the movie's square";
    // The item hides the shown panel again.
    ASSERT_TRUE(h.Choose({"Window", "Extensions", "Square"}));
    EXPECT_FALSE(pellowhost::PanelManager::Instance().IsPanelShown(panel->shared_from_this()));
}

// The red pixels of the movie's square in a grab.
int RedPixels(const QImage& image)
{
    // An empty image has no rows and gives 0, so a caller may start with a picture it has not
    // taken yet.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    return count;
}

// Saves a workspace while the panel is open, closes the panel with a script set, loads the
// workspace again and closes it a second time. The document's frame rate shows when a script ran.
TEST_F(SyncWindowTest, AnExtensionPanelComesBackWithASavedWorkspaceAndItsCloseScriptRunsOnce)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view && view->GetDocument());
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(h.Choose({"Window", "Extensions", "Square"}));
    std::vector<pellowhost::swfextension::OpenSwfPanel> open = pellowhost::swfextension::GetActiveSWFPanels();
    ASSERT_EQ(open.size(), 1u);
    auto* panel = dynamic_cast<kestoauth::SWFPanel*>(open[0].panel);
    ASSERT_TRUE(panel);
    const std::u16string movie = open[0].moviePath;
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    // The user made it larger than its movie before saving.
    panel->SetCurrentSize(260, 230);
    h.Settle();
    const fs::path saved = kestotest::ScratchFolder("extension-workspace") / "With Square.xml";
    ASSERT_TRUE(manager.SavePanelSet(saved.u16string()));

    // Of two scripts set before closing only the second runs, once.
    const std::int32_t rate = doc->GetFrameRate();
    // The first script would set a fixed rate of 12 and the second adds 1 to whatever is there.
    // With a rate of 24 the close gives 25.
    panel->SetJsksOnCloseCallbackScript(CString(u"ks.getDocumentDOM().frameRate = 12;"));
    panel->SetJsksOnCloseCallbackScript(
        CString(u"var d = ks.getDocumentDOM(); d.frameRate = d.frameRate + 1;"));
    ASSERT_TRUE(manager.ClosePanel(panel));
    h.Settle();
    const std::int32_t once = doc->GetFrameRate();
    EXPECT_GT(once, rate) << "the second script ran";
    // The panel may be gone from the list or still be in it but hidden, and both are accepted. The
    // first test guards the second, as an empty list has no element 0.
    EXPECT_TRUE(pellowhost::swfextension::GetActiveSWFPanels().empty() ||
                !manager.IsPanelShown(pellowhost::swfextension::GetActiveSWFPanels()[0].panel->shared_from_this()));

    // The saved workspace brings the panel back at its saved size.
    ASSERT_TRUE(manager.LoadPanelSet(saved.u16string(), true, false, true));
    h.Settle();
    open = pellowhost::swfextension::GetActiveSWFPanels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].moviePath, movie);
    // Fetched anew, since loading the workspace may have made another panel object than the one
    // closed above.
    panel = dynamic_cast<kestoauth::SWFPanel*>(open[0].panel);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(manager.IsPanelShown(panel->shared_from_this()));
    EXPECT_EQ(panel->GetContentWidth(), 260) << "the saved size, not the movie's";
    EXPECT_EQ(panel->GetContentHeight(), 230);
    QWidget* shown = nullptr;
    h.SettleUntil([&] {
        shown = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
        return shown && shown->isVisible();
    });
    ASSERT_TRUE(shown);
    QImage grab;
    // The first test sees the empty image and counts 0, so the loop is entered and takes a
    // picture.
    for (int i = 0; i < 30 && RedPixels(grab) <= 2000; ++i)
        h.SettleUntil([&] {
            grab = shown->grab().toImage();
            return RedPixels(grab) > 2000;
        });
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "extension-panel-restored.png").string()));
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_GT(RedPixels(grab), 2000) << "the restored panel plays its movie " << grab.width() << "x" << grab.height();
    // Closed again with no script set: nothing runs.
    ASSERT_TRUE(manager.ClosePanel(panel));
    h.Settle();
    // The rate is still the one read after the first close, so the script was used up then and did
    // not come back with the workspace.
    EXPECT_EQ(doc->GetFrameRate(), once);
}

TEST_F(SyncWindowTest, WindowCodeSnippetsTogglesItsMovieAndQuendryIsOffWithoutOne)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    // The movie lies in the same folder as Square.swf, yet it must not be listed a second time
    // under Extensions.
    EXPECT_FALSE(h.MenuItem({"Window", "Extensions", "Code Snippets"})) << "it has a command of its own";
    QAction* quendry = h.MenuItem({"Window", "Quendry"});
    ASSERT_TRUE(quendry);
    EXPECT_FALSE(quendry->isEnabled()) << "no Quendry.swf";
    QAction* snippets = h.MenuItem({"Window", "Code Snippets"});
    ASSERT_TRUE(snippets);
    EXPECT_TRUE(snippets->isEnabled());
    EXPECT_FALSE(snippets->isChecked());
    ASSERT_TRUE(h.Choose({"Window", "Code Snippets"}));
    const std::vector<pellowhost::swfextension::OpenSwfPanel> open = pellowhost::swfextension::GetActiveSWFPanels();
    ASSERT_EQ(open.size(), 1u);
    // The stored path is a full one, so just its last part is compared.
    EXPECT_EQ(fs::path(open[0].moviePath).filename(), "Code Snippets.swf");
    auto* panel = dynamic_cast<kestoauth::SWFPanel*>(open[0].panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetName(), u"Code Snippets");
    EXPECT_EQ(panel->GetHelpID(), u"HELPID_SWFPANEL_CODESNIPPETS");
    EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(panel->shared_from_this()));
    EXPECT_TRUE(h.MenuItem({"Window", "Code Snippets"})->isChecked());
    ASSERT_TRUE(h.Choose({"Window", "Code Snippets"}));
    EXPECT_FALSE(pellowhost::PanelManager::Instance().IsPanelShown(panel->shared_from_this()));
}

TEST_F(SyncWindowTest, DownloadedGridSettingsReachTheOpenDocumentWhenApplied)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view && view->GetDocument());
    const int before = view->GetDocument()->GetGridSpacingX();
    // Has to differ from the present value, or applying it would show nothing: 720 becomes 540,
    // and any other spacing becomes 720.
    const int wanted = before == 720 ? 540 : 720;
    // Marks the group as having no local changes of its own, so there is nothing here to set
    // against the values that come down.
    KSPreferences::GetInstanceBySection(u"GridGuide")->m_dirty = false;
    {
        // Starts from the local list and changes the one value, so the file that comes down is a
        // complete list of the group.
        revozodod::proplist::PropList cloud = KSPreferences::GetInstanceBySection(u"GridGuide")->m_propList;
        cloud.SetValue("Grid Space X", std::int32_t(wanted));
        // The server reads the downloads under this mutex. The block ends before the sync starts,
        // which frees it for the handler.
        std::lock_guard<std::mutex> lock(services.mutex);
        services.downloads["GridGuide.xml"] = revozodod::proplist::WritePropList(cloud);
    }
    SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::GetInstance();
    engine->SyncNow(CString("GridGuide.xml"));
    for (int i = 0; i < 500 && engine->GetStatus() == kSyncSyncing; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    // The sync stops here and waits instead of going to idle. The test must not go on to apply
    // unless the engine has reached this state.
    ASSERT_EQ(engine->GetStatus(), kSyncReadyToApply);
    EXPECT_EQ(view->GetDocument()->GetGridSpacingX(), before) << "nothing is taken before Apply";
    engine->ApplySettings();
    h.Settle();
    EXPECT_EQ(engine->GetStatus(), kSyncIdle);
    // The value has to arrive in two places: in the stored preferences and, in the next check, in
    // the document that was already open.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space X", 0), wanted);
    EXPECT_EQ(view->GetDocument()->GetGridSpacingX(), wanted);
}

// Nobody signed in: the cloud button greyed, the Help items off and the
// Sync Settings page saying so.
class SyncSignedOutWindowTest : public ::testing::Test {
protected:
    // The same order matters here as in the other fixture: the account is cleared before the
    // harness is constructed.
    Services services{false};
    AppWindowHarness h{"kesto_shell_sync_tests"};
};

TEST_F(SyncSignedOutWindowTest, TheHelpItemsAreOffAndTheSyncSettingsPageSaysNotSignedIn)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncSignedOut);
    SyncPanel* panel = SyncPanel::FindFirst();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsDisabled());
    QAction* syncNow = h.MenuItem({"Help", "Sync Settings Now"});
    ASSERT_TRUE(syncNow);
    EXPECT_FALSE(syncNow->isEnabled());
    QAction* line = h.MenuItem({"Help", "User Signed Out"});
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isEnabled());
    // In the Help menu test this address enables the item. Here it stays disabled, so the item
    // needs someone signed in as well as an https address.
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountAddress", u"https://account.example.test/");
    EXPECT_FALSE(h.MenuItem({"Help", "Manage Account..."})->isEnabled());

    using nubraui::controls::FindViewByID;
    kestotest::ShownDialogs presenter;
    bool seen = false;
    presenter.WhenShown([&](QDialog& dialog) {
        nubraui::controls::UI_Dialog& window = *presenter.current;
        seen = true;
        auto* tree = dynamic_cast<tarvel::dialogs::PrefsItemTree*>(FindViewByID(window, "UI_PREFS_TREE"));
        ASSERT_TRUE(tree);
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Sync Settings"));
        QApplication::processEvents();
        auto* signedIn = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_SIGNED_ID"));
        auto* status = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(window, "UI_SYNC_STATIC_LASTSYNC_TIME"));
        auto* syncNowButton = dynamic_cast<nubraui::controls::UI_TextButton*>(FindViewByID(window, "UI_SYNC_BTN_SYNCNOW"));
        auto* manage = dynamic_cast<nubraui::controls::UI_TextButton*>(FindViewByID(window, "UI_SYNC_MANAGE_ACCOUNT"));
        ASSERT_TRUE(signedIn && status && syncNowButton && manage);
        EXPECT_EQ(signedIn->GetText(), u"Signed in as: Not Signed In");
        EXPECT_EQ(status->GetText(), u"Last sync: None");
        EXPECT_EQ(syncNowButton->GetText(), u"Sync Settings Now");
        EXPECT_FALSE(syncNowButton->IsEnabled());
        EXPECT_FALSE(manage->IsEnabled());
        // Sync Now does nothing while nobody is signed in.
        syncNowButton->Click();
        EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncSignedOut);
        dialog.grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-settings-signed-out.png").string()));
        window.RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"Edit", "Preferences..."}));
    EXPECT_TRUE(seen);
    std::lock_guard<std::mutex> lock(services.mutex);
    // Nothing was uploaded during the whole test, neither when the window opened nor by the click
    // in the dialog.
    EXPECT_TRUE(services.stored.empty());
}

} // namespace
