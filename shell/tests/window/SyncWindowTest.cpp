// Settings sync in the whole main window, offscreen, against a local server
// that plays the identity and the storage services: the sync button's
// popup syncs the settings files (the server receives them) and the button
// shows idle again.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QMenuBar>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "Preferences/KSPreferences.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "TarvelPanels/SyncPanel.h"
#include "credentials/Credentials.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "revozodod/UTF.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;
using kestopro::SyncUIModel::SyncPanel;
using kestotest::AppWindowHarness;

// The services and the test identity, in place before the application starts.
struct Services {
    Services()
    {
        storeBefore = credentials::InstallCredentialStore(&store);
        store.Store(settingssync::kSecretSection, u"window-client", u"5d1c2f3e-0000-4000-8000-00000000abcd");
        const auto set = [](const char16_t* key, const std::string& value) {
            KSPreferences::WriteProfileString(u"Settings", key, revozodod::utility::UTF8to16(value).c_str());
        };
        set(u"SyncAccountID", "tester@example.test");
        set(u"SyncClientID", "KestoWindow");
        set(u"SyncClientSecretName", "window-client");
        set(u"SyncIdentityAddress", server.Address() + "/token");
        set(u"SyncStorageAddress", server.Address() + "/sync/");
        KSPreferences::WriteProfileBool(u"Settings", u"IsAppFirstLaunch", false);
    }
    ~Services() { credentials::InstallCredentialStore(storeBefore); }

    Answer Handle(const SeenRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (request.path == "/token")
            return {200, {"Content-Type: application/json"}, R"({"access_token":"window-token"})"};
        if (request.method == "PUT") {
            stored[request.path.substr(6)] = request.body;
            return {201, {"ETag: \"w" + std::to_string(stored.size()) + "\""}, {}};
        }
        return {404, {}, {}};
    }

    credentials::MemoryStore store;
    credentials::CredentialStore* storeBefore = nullptr;
    std::mutex mutex;
    std::map<std::string, std::string> stored;
    LocalHttpServer server{[this](const SeenRequest& request) { return Handle(request); }};
};

class SyncWindowTest : public ::testing::Test {
protected:
    Services services;
    AppWindowHarness h{"kesto_shell_sync_tests"};
};

TEST_F(SyncWindowTest, ThePopupsSyncNowSendsTheSettingsFilesAndTheButtonShowsIdleAgain)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    SyncPanel* panel = SyncPanel::FindFirst();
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
    fs::create_directories(sets);
    std::ofstream(sets / "Window Test.xml") << "<shortcuts/>";
    KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", u"Window Test");

    // A click on the sync button opens the popup; its Sync Settings Now syncs.
    panel->GetSyncButton()->UI_UserChangedValue(1);
    h.Settle();
    ASSERT_TRUE(panel->GetPopup());
    ASSERT_TRUE(panel->GetPopup()->GetSecondButton());
    EXPECT_EQ(panel->GetPopup()->GetSecondButton()->GetText(), u"Sync Settings Now");
    panel->GetPopup()->GetSecondButton()->Click();
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncSyncing);
    EXPECT_EQ(panel->GetSyncButton()->GetImageBaseName(), "SyncInProgresss");
    for (int i = 0; i < 500 && SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus() == kSyncSyncing; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    EXPECT_EQ(SyncPrefs::SyncEngineImpl::GetInstance()->GetStatus(), kSyncIdle);
    {
        std::lock_guard<std::mutex> lock(services.mutex);
        std::vector<std::string> names;
        for (const auto& [name, body] : services.stored)
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"Application.xml", "Document.xml", "GridGuide.xml",
                                                   "Shortcuts.zip", "SpriteSheet.xml"}));
        EXPECT_NE(services.stored["Application.xml"].find("<plist"), std::string::npos);
        // The archive, as unzip reads it: the set and the current set's name.
        const fs::path zip = kestotest::ScratchFolder("sync-window") / "sent.zip";
        std::ofstream(zip, std::ios::binary) << services.stored["Shortcuts.zip"];
        EXPECT_EQ(std::system(("unzip -tqq '" + zip.string() + "'").c_str()), 0);
        EXPECT_EQ(std::system(("unzip -p '" + zip.string() + "' current.txt | grep -qx 'Window Test'").c_str()), 0);
    }
    EXPECT_EQ(panel->GetSyncButton()->GetImageBaseName(), "SyncIdle");
    bool enabled = false;
    CString line;
    panel->GetLastSyncOption(enabled, line);
    EXPECT_EQ(line.Str().rfind(u"Last Sync: ", 0), 0u);
    EXPECT_NE(line, CString(u"Last Sync: None"));
    // The button lies over the menu bar's right end and draws its icon.
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(35, h.Window()->menuBar()->height()));
    EXPECT_EQ(view->geometry().right(), h.Window()->menuBar()->width() - 1);
    const QImage grab = view->grab().toImage();
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-panel.png").string()));
    const QRgb corner = grab.pixel(1, 1);
    int drawn = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            drawn += grab.pixel(x, y) != corner ? 1 : 0;
    EXPECT_GT(drawn, 20) << "the icon's pixels";
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "sync-window.png").string()));
}

} // namespace
