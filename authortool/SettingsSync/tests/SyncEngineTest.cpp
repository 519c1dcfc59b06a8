// The settings sync engine against a local server that plays both the
// identity service and the storage service.
#include "SettingsSync/CloudSyncFile.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "SettingsSync/SyncHttp.h"

#include "SettingsSync/tests/LocalHttpServer.h"

#include "Preferences/tests/PrefsTestRoot.h"
#include "credentials/Credentials.h"
#include "minizip/ZipArchive.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace {

using kestoprocore::KSPreferences;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;
using SyncPrefs::SyncEngineImpl;

// The same text that SetUp puts in the credential store, kept as narrow characters so the
// diagnostic notes can be searched for it.
constexpr char kSecret[] = "0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";

// Keeps the status messages in the order they arrive, as plain number pairs that compare directly
// with a Messages list.
struct Recorder : orrin::messaging::Listener<const SyncStatusChangedMessage&> {
    void ListenToMessage(const SyncStatusChangedMessage& message) override
    {
        seen.emplace_back(static_cast<int>(message.status), message.percent);
    }
    std::vector<std::pair<int, unsigned>> seen;
};

std::string ReadAll(const File& file)
{
    // A file that cannot be opened reads as an empty string, so comparing two reads also covers a
    // file that is absent both times.
    std::ifstream in(UTF16to8(file.FullPath()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const File& file, const std::string& bytes)
{
    // The folder is made first, because an output stream creates a file but not the folders above
    // it.
    file.Parent().Create();
    std::ofstream(UTF16to8(file.FullPath()), std::ios::binary) << bytes;
}

std::string PlistWith(const std::string& key, const std::string& value)
{
    revozodod::proplist::PropList list;
    list.SetValue(key, value);
    return revozodod::proplist::WritePropList(list);
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort()
{
    // The system picks a free port, and closing the socket gives it up again, so a later
    // connection to it is refused at once.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Gives each test its own preferences, an in-memory credential store, and a server whose thread
// answers through Handle. The engine, the token object and the cloud file list outlive a single
// test object, so SetUp and TearDown put them back to a known state.
class SyncEngineTest : public PrefsTestRoot {
protected:
    void SetUp() override
    {
        PrefsTestRoot::SetUp();
        m_storeBefore = credentials::InstallCredentialStore(&m_store);
        m_store.Store(settingssync::kSecretSection, u"kesto-client", u"0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");
        // The server comes before the two addresses because its port is known only once it is
        // made. Its thread calls Handle on this fixture, so TearDown must stop it while the
        // fixture's members still exist.
        m_server = std::make_unique<LocalHttpServer>([this](const SeenRequest& r) { return Handle(r); });
        // With an empty account the engine starts signed out, so an account is written before a
        // test asks for the engine.
        KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"tester@example.test");
        KSPreferences::WriteProfileString(u"Settings", u"SyncClientID", u"KestoTest01");
        KSPreferences::WriteProfileString(u"Settings", u"SyncClientSecretName", u"kesto-client");
        SetAddress(u"SyncIdentityAddress", m_server->Address() + "/token");
        SetAddress(u"SyncStorageAddress", m_server->Address() + "/sync/");
        CloudSyncFile::Entries().Clear();
        SyncEngineImpl::m_lastSyncTime = 0;
    }
    void TearDown() override
    {
        // The broadcaster is reached through the engine, so the recorder must leave it before
        // ExitInstance.
        if (SyncEngineImpl::Existing())
            m_recorder.StopListeningTo(SyncEngineImpl::Existing()->GetBroadcaster());
        SyncEngineImpl::ExitInstance();
        WyncoteAccessTokenGenKsPro::ExitInstance();
        // Reports still waiting are run here, after both objects have ended, so that they do not
        // turn up in the next test.
        settingssync::PumpMainThreadTasks();
        SyncEngineImpl::SetApplyHooks({});
        // This joins the server's thread. Left to the fixture's destructor, it would come after
        // m_mutex and the stored files, which are declared later and so destroyed earlier, while
        // Handle might still use them.
        m_server.reset();
        // m_store ends with the fixture, so the earlier store has to be back in place by then.
        credentials::InstallCredentialStore(m_storeBefore);
        CloudSyncFile::Entries().Clear();
        PrefsTestRoot::TearDown();
    }

    static void SetAddress(const char16_t* key, const std::string& address)
    {
        KSPreferences::WriteProfileString(u"Settings", key, revozodod::utility::UTF8to16(address).c_str());
    }

    // A test that calls ExitInstance in a loop gets a new engine here, and the recorder joins it.
    // Calling this twice for one engine does not register the recorder twice. What the recorder
    // has seen is kept from one engine to the next unless the test clears it.
    SyncEngineImpl* Engine()
    {
        SyncEngineImpl* engine = SyncEngineImpl::GetInstance();
        if (!m_recorder.IsListeningTo(engine->GetBroadcaster()))
            m_recorder.ListenTo(engine->GetBroadcaster());
        return engine;
    }

    // Runs the reports of the client until the batch has ended.
    void RunUntilSettled()
    {
        // The deadline turns a batch that hangs into a failed test after 20 seconds. Reports run
        // on the test's thread, inside the pump, so the status does not change between the checks
        // below through a report of the client.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            settingssync::PumpMainThreadTasks();
            const Sync_Status status = SyncEngineImpl::GetInstance()->GetStatus();
            if (status != kSyncSyncing && status != kSyncPausing && status != kSyncSigningIn &&
                SyncEngineImpl::GetInstance()->GetSyncManager()->QueueSize() == 0)
                return;
            // An error such as 503 leaves its request in the queue, so waiting for an empty queue
            // would run into the deadline. With m_errorsSettle set, a status other than the three
            // busy ones is enough.
            if (status != kSyncSyncing && status != kSyncPausing && status != kSyncSigningIn && m_errorsSettle)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "the batch did not end";
    }

    // Runs on the server's thread. It plays the identity service for "/token" and the storage
    // service for the other paths, keeping uploaded files and their versions in the maps below.
    Answer Handle(const SeenRequest& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (request.path == "/token")
            return m_tokenAnswer;
        // "/sync/" is 6 characters long, so "/sync/Document.xml" gives "Document.xml".
        const std::string name = request.path.substr(6);
        if (m_storageStatus != 0)
            return Answer{m_storageStatus, {}, {}};
        if (request.method == "PUT") {
            m_stored[name] = request.body;
            // The first upload gets "v1" with the quotes as part of the tag. One counter serves
            // all files, so no two uploads in a test share a version.
            const std::string version = "\"v" + std::to_string(++m_version) + "\"";
            m_versions[name] = version;
            return Answer{201, {"ETag: " + version}, {}};
        }
        const auto found = m_stored.find(name);
        if (found == m_stored.end())
            return Answer{404, {}, {}};
        // A client that sends back the current version gets 304 without a body, which stands for
        // an unchanged file. An older version, or none, gets the whole file.
        const auto match = request.headers.find("if-none-match");
        if (match != request.headers.end() && match->second == m_versions[name])
            return Answer{304, {"ETag: " + m_versions[name]}, {}};
        return Answer{200, {"ETag: " + m_versions[name]}, found->second};
    }

    // A settings file on disk with one value, its section loaded.
    static void MakeSection(const char16_t* section, const std::string& value)
    {
        kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(section);
        prefs->m_propList.SetValue("Value", value);
        ASSERT_TRUE(prefs->WriteXML());
        // The section now matches its file and counts as unchanged. Tests that need a local change
        // set the flag again afterwards.
        prefs->m_dirty = false;
    }

    credentials::MemoryStore m_store;
    credentials::CredentialStore* m_storeBefore = nullptr;
    std::unique_ptr<LocalHttpServer> m_server;
    Recorder m_recorder;
    bool m_errorsSettle = true;

    std::mutex m_mutex;
    Answer m_tokenAnswer{200, {"Content-Type: application/json"},
                         R"({"access_token":"tok-1","token_type":"Bearer","email":"tester@example.test"})"};
    // Zero lets the storage service work from the maps; another value is its answer to each
    // storage request. Token requests are not affected.
    int m_storageStatus = 0;
    std::map<std::string, std::string> m_stored;
    std::map<std::string, std::string> m_versions;
    int m_version = 0;
};

using Messages = std::vector<std::pair<int, unsigned>>;

// Follows a whole batch from the first request to the idle status, checking in turn the messages,
// the traffic on the wire, the recorded versions and the notes.
TEST_F(SyncEngineTest, ThreeUploadsCountUpToAHundredAndEndIdleWithTheTimeOfTheSync)
{
    MakeSection(u"Application", "app");
    MakeSection(u"Document", "doc");
    MakeSection(u"GridGuide", "grid");
    KSPreferences::GetInstanceBySection(u"GridGuide")->m_dirty = true;
    SyncEngineImpl* engine = Engine();
    ASSERT_EQ(engine->GetStatus(), kSyncIdle);
    for (const char* name : {"Application.xml", "Document.xml", "GridGuide.xml"})
        engine->SyncNow(CString(name));
    RunUntilSettled();

    // Each SyncNow sends one message at 0 percent. Each finished file then adds a third, rounded
    // down: 1 of 3 is 33, 2 of 3 is 66, 3 of 3 is 100. The idle message starts again from 0.
    EXPECT_EQ(m_recorder.seen, (Messages{{1, 0}, {1, 0}, {1, 0}, {1, 33}, {1, 66}, {1, 100}, {0, 0}}));
    EXPECT_GT(SyncEngineImpl::m_lastSyncTime, 0);
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"GridGuide")->m_dirty);
    // The server holds the local files, sent with the token of the answer.
    const Dir prefs = Dir::PrefDir();
    EXPECT_EQ(m_stored["Application.xml"], ReadAll(File(prefs, u"Application.xml")));
    EXPECT_EQ(m_stored["GridGuide.xml"], ReadAll(File(prefs, u"GridGuide.xml")));
    std::vector<SeenRequest> requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 7u);  // the token, then a look and an upload per file
    EXPECT_EQ(requests[0].path, "/token");
    EXPECT_NE(requests[0].body.find("client_secret=0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0"), std::string::npos);
    EXPECT_NE(requests[0].body.find("client_id=KestoTest01"), std::string::npos);
    // Request 0 is the token request, which has no token to carry yet, so the check starts at 1.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].headers["authorization"], "Bearer tok-1");
    // Request 1 is the look at the first file, which the server does not have yet, and request 2
    // is its upload.
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].headers["content-type"], "text/xml");
    // The versions the server gave are kept in the cloud file list, which
    // a second sync sends back, so nothing unchanged comes down again.
    const File list(Dir(Dir::PrefDir(), u"CloudPreferences"), u"cloudsync.xml");
    ASSERT_TRUE(list.Exists());
    std::string recorded;
    ASSERT_TRUE(CloudSyncFile::CheckSyncEntry("Document.xml", recorded));
    EXPECT_EQ(recorded, m_versions["Document.xml"]);
    engine->SyncNow(CString("Document.xml"));
    RunUntilSettled();
    requests = m_server->Requests();
    // Index 7 is the first request of the second sync. That it is already the look at the file
    // shows that the token is used again without asking for a new one.
    EXPECT_EQ(requests[7].headers["if-none-match"], recorded);
    EXPECT_TRUE(engine->GetDownloadedFiles().empty());
    EXPECT_EQ(engine->GetStatus(), kSyncIdle);
    // Nothing of the token or the secret is in the diagnostic notes.
    for (const char* key : {"WyncoteAuth_UserID", "Gen_AccessToken_Connect", "Pelmark_Retrieve_GUID",
                            "Retrieve_Token_Status", "AccessTokenCallback_Status",
                            "AccessTokenCallback_FailureStatus"}) {
        EXPECT_EQ(settingssync::GetDiagnosticEntry(key).find("tok-1"), std::string::npos) << key;
        EXPECT_EQ(settingssync::GetDiagnosticEntry(key).find(kSecret), std::string::npos) << key;
    }
    EXPECT_EQ(settingssync::GetDiagnosticEntry("AccessTokenCallback_Status"), "Success");
}

// The download is the same in both passes and only the local dirty flag differs, so the flag alone
// decides between conflict and ready to apply.
TEST_F(SyncEngineTest, ADownloadEndsInConflictOnlyWhileTheLocalSectionIsChangedAndApplyTakesIt)
{
    for (const bool dirty : {true, false}) {
        SCOPED_TRACE(dirty);
        MakeSection(u"Document", "local");
        m_stored["Document.xml"] = PlistWith("Value", "cloud");
        m_versions["Document.xml"] = "\"c1\"";
        KSPreferences::GetInstanceBySection(u"Document")->m_dirty = dirty;
        SyncEngineImpl* engine = Engine();
        engine->SyncNow(CString("Document.xml"));
        RunUntilSettled();
        EXPECT_EQ(engine->GetStatus(), dirty ? kSyncConflict : kSyncReadyToApply);
        EXPECT_EQ(engine->GetDownloadedFiles(), std::vector<std::string>{"Document.xml"});
        const File local(Dir::PrefDir(), u"Document.xml");
        // Until ApplySettings runs, the download waits beside the local file under the "_cloud"
        // name and the local file keeps its content.
        EXPECT_NE(ReadAll(local).find("local"), std::string::npos);
        EXPECT_TRUE(File(Dir::PrefDir(), u"Document.xml_cloud").Exists());

        engine->ApplySettings();
        EXPECT_EQ(engine->GetStatus(), kSyncIdle);
        EXPECT_EQ(ReadAll(local), m_stored["Document.xml"]);
        // The value is read through the preferences and not from the file, which shows that the
        // loaded section was renewed as well.
        EXPECT_EQ(KSPreferences::GetProfileString(u"Document", u"Value", u""), CString(u"cloud"));
        EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"Document")->m_dirty);
        EXPECT_TRUE(engine->GetDownloadedFiles().empty());
        SyncEngineImpl::ExitInstance();
        // A version recorded in the first pass would equal the server's and bring a 304 in the
        // second, so nothing would come down to apply.
        CloudSyncFile::Entries().Clear();
    }
}

// A bad file still downloads normally and reaches the ready status; the refusal comes from
// ApplySettings. Each case then checks that nothing local was replaced and nothing of the download
// was left behind.
TEST_F(SyncEngineTest, ADownloadThatIsNoSoundSettingsFileIsRefusedAndTheLocalOneStays)
{
    // Each case: the file and the bytes that come down.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"Document.xml", "<plist><dict><key>Value</key>"},
        {"SpriteSheet.xml", std::string(SyncEngineImpl::kMaxSettingsFile + 1, ' ')},
    };
    const Dir work(Dir::PrefDir(), u"zips");
    const auto zipOf = [&](const std::vector<std::pair<std::string, std::string>>& files) {
        work.Delete();
        std::vector<File> list;
        for (const auto& [name, bytes] : files) {
            list.emplace_back(work, revozodod::utility::UTF8to16(name));
            WriteAll(list.back(), bytes);
        }
        const File zip(Dir::PrefDir(), u"made.zip");
        EXPECT_TRUE(CZipArchive::Zip(list, zip, &work));
        return ReadAll(zip);
    };
    // These archives fail for different reasons: an entry inside a subfolder, an entry that is no
    // settings file, and bytes that begin like a zip but hold no archive.
    cases.push_back({"Shortcuts.zip", zipOf({{"sub/Mine.xml", "<a/>"}, {"current.txt", "Mine"}})});
    cases.push_back({"Shortcuts.zip", zipOf({{"Mine.sh", "echo"}})});
    cases.push_back({"Shortcuts.zip", "PK\x03\x04 not really"});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name + " of " + std::to_string(bytes.size()) + " bytes");
        MakeSection(u"Document", "local");
        MakeSection(u"SpriteSheet", "local");
        const Dir sets(Dir::PrefDir(), u"Shortcuts");
        WriteAll(File(sets, u"Local.xml"), "<local/>");
        // Both maps are replaced, not added to, so the server holds just the file of this case.
        m_stored = {{name, bytes}};
        m_versions = {{name, "\"c\""}};
        SyncEngineImpl* engine = Engine();
        engine->SyncNow(CString::FromUtf8(name));
        RunUntilSettled();
        ASSERT_EQ(engine->GetStatus(), kSyncReadyToApply);
        const File local(Dir::PrefDir(), revozodod::utility::UTF8to16(name));
        // Where there is no local file of that name this is empty, and the comparison below then
        // shows that applying did not put content there.
        const std::string before = ReadAll(local);
        engine->ApplySettings();
        EXPECT_EQ(engine->GetStatus(), kSyncOtherError);
        EXPECT_EQ(ReadAll(local), before);
        EXPECT_EQ(ReadAll(File(sets, u"Local.xml")), "<local/>");
        // The folder used for unpacking must be gone after a refusal too, and the script must not
        // have landed among the preferences.
        EXPECT_FALSE(Dir(Dir::PrefDir(), u"Shortcuts_Cloud").Exists());
        EXPECT_FALSE(File(Dir::PrefDir(), u"Mine.sh").Exists());
        SyncEngineImpl::ExitInstance();
        CloudSyncFile::Entries().Clear();
    }
}

// Applying replaces the folder as a whole: the old set disappears instead of being merged with the
// downloaded ones.
TEST_F(SyncEngineTest, DownloadedShortcutSetsReplaceTheFolderAndLoadTheCurrentSet)
{
    const Dir work(Dir::PrefDir(), u"cloudsets");
    std::vector<File> files{File(work, u"Mine.xml"), File(work, u"current.txt")};
    WriteAll(files[0], "<shortcuts name=\"Mine\"/>");
    WriteAll(files[1], "Mine");
    const File zip(Dir::PrefDir(), u"made.zip");
    ASSERT_TRUE(CZipArchive::Zip(files, zip, &work));
    m_stored["Shortcuts.zip"] = ReadAll(zip);
    m_versions["Shortcuts.zip"] = "\"s\"";
    const Dir sets(Dir::PrefDir(), u"Shortcuts");
    WriteAll(File(sets, u"Old.xml"), "<old/>");
    // This flag marks the local sets as changed, which makes the download a conflict. A successful
    // apply clears it again.
    KSPreferences::WriteProfileBool(u"Settings", u"Shortcuts", true);
    CString loaded;
    SyncPrefs::ApplyHooks hooks;
    // The hook only notes the path it is given, so the test can tell which set the engine would
    // load.
    hooks.loadKeyMappings = [&loaded](const CString& file) { loaded = file; };
    SyncEngineImpl::SetApplyHooks(hooks);

    SyncEngineImpl* engine = Engine();
    engine->SyncNow(CString("Shortcuts.zip"));
    RunUntilSettled();
    ASSERT_EQ(engine->GetStatus(), kSyncConflict);  // the local sets had changed
    engine->ApplySettings();
    EXPECT_EQ(engine->GetStatus(), kSyncIdle);
    EXPECT_FALSE(File(sets, u"Old.xml").Exists());
    EXPECT_EQ(ReadAll(File(sets, u"Mine.xml")), "<shortcuts name=\"Mine\"/>");
    // The name comes from the archive's current.txt. It becomes the preference and also picks the
    // file handed to the hook, "Mine" leading to Mine.xml.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"currentShortcutSet", u""), CString(u"Mine"));
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Settings", u"Shortcuts", true));
    EXPECT_EQ(loaded, CString(File(sets, u"Mine.xml").FullPath()));
    EXPECT_FALSE(Dir(Dir::PrefDir(), u"Shortcuts_Cloud").Exists());
}

// Each case fails one upload, checks the status and the queue, then brings the service back and
// finishes in the way that status allows.
TEST_F(SyncEngineTest, ReportsBecomeStatusesAndOnlyErrorsThatKeepTheQueueRetry)
{
    struct Case {
        int storage;  // the storage service's answer; -1: nothing listens
        Sync_Status status;
        bool retries;
    };
    for (const Case& c : {Case{-1, kSyncNoInternet, true}, Case{503, kSyncServerBusy, true},
                          Case{500, kSyncOtherError, true}, Case{401, kSyncNotSignedIn, false}}) {
        SCOPED_TRACE(c.storage);
        MakeSection(u"Application", "app");
        if (c.storage < 0)
            SetAddress(u"SyncStorageAddress", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sync/");
        else
            m_storageStatus = c.storage;
        SyncEngineImpl* engine = Engine();
        engine->SyncNow(CString("Application.xml"));
        RunUntilSettled();
        EXPECT_EQ(engine->GetStatus(), c.status);
        // The request stays queued after an error that can pass, which is what Retry works on. A
        // 401 empties the queue, so Retry would have nothing to send.
        EXPECT_EQ(engine->GetSyncManager()->QueueSize(), c.retries ? 1u : 0u);
        // With the service back, a retry finishes the batch.
        m_storageStatus = 0;
        // The address is written again in each case, since the first one pointed it at a closed
        // port.
        SetAddress(u"SyncStorageAddress", m_server->Address() + "/sync/");
        // Refused credentials empty the queue: signing in again is the way on.
        if (c.retries)
            engine->Retry();
        else
            engine->SignIn();
        // Read before any report has been pumped, so this is the status the call itself set.
        EXPECT_EQ(engine->GetStatus(), c.retries ? kSyncSyncing : kSyncSigningIn);
        RunUntilSettled();
        EXPECT_EQ(engine->GetStatus(), kSyncIdle);
        SyncEngineImpl::ExitInstance();
    }
}

// The first four answers hold no usable token: an error object, text that is no JSON, an empty
// token, and a token below the top level. The last answer is good, but no secret is stored to ask
// with.
TEST_F(SyncEngineTest, ATokenAnswerWithoutATokenOrNoSecretEndsNotSignedIn)
{
    struct Case {
        const char* answer;
        bool secret;
    };
    for (const Case& c : {Case{R"({"error":"invalid_client"})", true}, Case{"not json at all", true},
                          Case{R"({"access_token":""})", true}, Case{R"({"nested":{"access_token":"x"}})", true},
                          Case{R"({"access_token":"tok-1"})", false}}) {
        SCOPED_TRACE(c.answer);
        m_tokenAnswer.body = c.answer;
        if (!c.secret)
            m_store.Remove(settingssync::kSecretSection, u"kesto-client");
        MakeSection(u"Application", "app");
        // The server's list grows over the cases, so each one compares with the count at its
        // start.
        const std::size_t before = m_server->Requests().size();
        SyncEngineImpl* engine = Engine();
        // The recorder still holds the messages of the earlier cases, which are dropped so that
        // the last one seen belongs to this case.
        m_recorder.seen.clear();
        engine->SyncNow(CString("Application.xml"));
        RunUntilSettled();
        EXPECT_EQ(m_recorder.seen.back(), (std::pair<int, unsigned>{kSyncNotSignedIn, 0}));
        const std::vector<SeenRequest> requests = m_server->Requests();
        // No secret: nothing is asked; otherwise only the token request went out.
        ASSERT_EQ(requests.size(), before + (c.secret ? 1 : 0));
        // The note holds the refused answer word for word. The case with the empty token is left
        // out of this comparison, and so is the one without a secret, where no answer came.
        if (c.secret && std::string(c.answer).find("access_token\":\"\"") == std::string::npos)
            EXPECT_EQ(settingssync::GetDiagnosticEntry("AccessTokenCallback_FailureStatus"), c.answer);
        // Signing in again asks again and, answered, goes back to idle.
        m_tokenAnswer.body = R"({"access_token":"tok-2"})";
        // Puts back the secret that the last case removed; storing it again in the other cases
        // changes nothing.
        m_store.Store(settingssync::kSecretSection, u"kesto-client", u"0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");
        engine->SignIn();
        EXPECT_EQ(engine->GetStatus(), kSyncSigningIn);
        RunUntilSettled();
        EXPECT_EQ(engine->GetStatus(), kSyncIdle);
        SyncEngineImpl::ExitInstance();
    }
}

// The engine's own arithmetic, driven by reports given directly (the
// client's own reports wait in the main-thread queue, never run here).
TEST_F(SyncEngineTest, ProgressNeverFallsAndAPauseMeetingTheEndOfTheBatchIsDropped)
{
    SyncEngineImpl* engine = Engine();
    engine->SyncNow(CString("Application.xml"));
    // Report 4 carries the progress of the current file. A second request then joins, and 80
    // percent of one file out of two would be 40, but the message stays at 80 because the figure
    // may not go down.
    HandleSync(4, "Application.xml", false, 80);
    engine->SyncNow(CString("Document.xml"));
    EXPECT_EQ(m_recorder.seen, (Messages{{1, 0}, {1, 80}, {1, 80}}));
    // A pause with a second request still to go takes effect after the first.
    engine->Pause();
    // Report 0 ends a request. Document.xml is still queued, so the engine goes from pausing to
    // paused instead of starting it.
    HandleSync(0, "Application.xml", false, 0);
    EXPECT_EQ(engine->GetStatus(), kSyncPaused);
    engine->Resume();
    EXPECT_EQ(engine->GetStatus(), kSyncSyncing);
    // A pause during the last request is dropped when the batch ends.
    engine->Pause();
    EXPECT_EQ(engine->GetStatus(), kSyncPausing);
    HandleSync(0, "Document.xml", false, 0);
    EXPECT_EQ(engine->GetStatus(), kSyncIdle);
    // The flag has to be cleared along with the status, or the next batch would begin under a
    // pause nobody asked for.
    EXPECT_FALSE(engine->m_paused);
    EXPECT_EQ(m_recorder.seen.back(), (std::pair<int, unsigned>{0, 0}));
}

// Reports are given by number and lead to one status each. Retry gets three of them syncing again
// but leaves the disk space status as it is.
TEST_F(SyncEngineTest, RetryAndSignInActOnlyInTheirStatuses)
{
    struct Case {
        std::uint32_t report;
        Sync_Status after;
        Sync_Status afterRetry;
    };
    for (const Case& c : {Case{6, kSyncNoInternet, kSyncSyncing}, Case{5, kSyncOutOfDiskSpace, kSyncOutOfDiskSpace},
                          Case{8, kSyncServerBusy, kSyncSyncing}, Case{1, kSyncOtherError, kSyncSyncing}}) {
        SCOPED_TRACE(c.report);
        SyncEngineImpl* engine = Engine();
        // The engine is idle here, so the call must change nothing.
        engine->SignIn();  // not in status 0
        EXPECT_EQ(engine->GetStatus(), kSyncIdle);
        engine->SyncNow(CString("Application.xml"));
        HandleSync(c.report, "Application.xml", false, 0);
        EXPECT_EQ(engine->GetStatus(), c.after);
        m_recorder.seen.clear();
        engine->Retry();
        EXPECT_EQ(engine->GetStatus(), c.afterRetry);
        // A retry that has no effect must also send no message, so the list stays empty exactly
        // when the status is unchanged.
        EXPECT_EQ(m_recorder.seen.empty(), c.after == c.afterRetry);
        SyncEngineImpl::ExitInstance();
    }
    // An error met while pausing stays paused on retry.
    SyncEngineImpl* engine = Engine();
    engine->SyncNow(CString("Application.xml"));
    engine->Pause();
    HandleSync(6, "Application.xml", false, 0);
    engine->Retry();
    // The pause was asked for before the error came, so Retry clears the error but returns to
    // paused and not to syncing.
    EXPECT_EQ(engine->GetStatus(), kSyncPaused);
}

// The account is looked at when the engine starts and again in CheckSignedOutStatus. The test
// therefore covers an engine made without an account, and one whose account is cleared while it
// runs.
TEST_F(SyncEngineTest, NobodySignedInStartsSignedOutForTheRun)
{
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"");
    SyncEngineImpl* engine = Engine();
    EXPECT_EQ(engine->GetStatus(), kSyncSignedOut);
    EXPECT_TRUE(engine->CheckSignedOutStatus());
    EXPECT_EQ(settingssync::GetDiagnosticEntry("WyncoteAuth_UserID"), "");
    SyncEngineImpl::ExitInstance();
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"tester@example.test");
    engine = Engine();
    EXPECT_FALSE(engine->CheckSignedOutStatus());
    KSPreferences::WriteProfileString(u"Settings", u"SyncAccountID", u"");
    // The call does more than answer: it also moves the running engine to the signed-out status,
    // as the next line shows.
    EXPECT_TRUE(engine->CheckSignedOutStatus());
    EXPECT_EQ(engine->GetStatus(), kSyncSignedOut);
}

// The hook answers false, meaning do not quit, and CanExit passes that on. The count stays at one
// over both calls, so the idle check did not ask.
TEST_F(SyncEngineTest, TheQuitCheckAsksOnlyWhileASyncIsUnderWay)
{
    int asked = 0;
    SyncPrefs::ApplyHooks hooks;
    hooks.quitWarning = [&asked] {
        ++asked;
        return false;
    };
    SyncEngineImpl::SetApplyHooks(hooks);
    SyncEngineImpl* engine = Engine();
    EXPECT_TRUE(engine->CanExit());
    engine->SyncNow(CString("Application.xml"));
    EXPECT_FALSE(engine->CanExit());
    EXPECT_EQ(asked, 1);
}

// An archive left from an earlier run would otherwise be taken for the present sets, so packing
// removes it even when there is nothing to pack.
TEST_F(SyncEngineTest, PackingShortcutsNeverLeavesAStaleArchive)
{
    const Dir sets(Dir::PrefDir(), u"Shortcuts");
    const File zip(Dir::PrefDir(), u"Shortcuts.zip");
    // No folder: it is made, and the archive of an earlier run goes.
    WriteAll(zip, "stale");
    SyncEngineImpl::PackShortcuts();
    EXPECT_TRUE(sets.Exists());
    EXPECT_FALSE(zip.Exists());
    // An empty folder packs nothing either.
    WriteAll(zip, "stale");
    SyncEngineImpl::PackShortcuts();
    EXPECT_FALSE(zip.Exists());
    // With sets: they and the current set's name.
    WriteAll(File(sets, u"Mine.xml"), "<m/>");
    KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", u"Mine");
    SyncEngineImpl::PackShortcuts();
    std::vector<CZipArchive::ListedEntry> entries;
    ASSERT_TRUE(CZipArchive::ListEntries(zip, entries, 10));
    // The set comes first and current.txt after it. The text file is also written into the sets
    // folder itself, where the last check reads it.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Mine.xml");
    EXPECT_EQ(entries[1].name, "current.txt");
    EXPECT_EQ(ReadAll(File(sets, u"current.txt")), "Mine");
}

// One list object is used for all the calls, which shows that each parse replaces what an earlier
// one left.
TEST(CloudSyncFileTest, TheListComesBackFromItsFileAndADamagedFileGivesNothing)
{
    revozodod::proplist::PropList list;
    EXPECT_TRUE(CloudSyncFile::ParseList(PlistWith("Application.xml", "\"v1\""), list));
    std::string value;
    EXPECT_TRUE(list.GetValue("Application.xml", value));
    EXPECT_EQ(value, "\"v1\"");
    // A record that is no text is dropped; damaged or oversized text fails.
    revozodod::proplist::PropList mixed;
    // A version is text, so the number is dropped while the parse still succeeds and keeps the
    // sound record beside it.
    mixed.SetValue("Document.xml", std::int32_t(3));
    mixed.SetValue("GridGuide.xml", "\"g\"");
    EXPECT_TRUE(CloudSyncFile::ParseList(revozodod::proplist::WritePropList(mixed), list));
    EXPECT_EQ(list.Keys(), std::vector<std::string>{"GridGuide.xml"});
    EXPECT_FALSE(CloudSyncFile::ParseList("<plist><dict><key>a</key>", list));
    // A failed parse leaves the list empty, not holding GridGuide.xml from the call before.
    EXPECT_TRUE(list.IsEmpty());
    // One byte over the limit, so the size alone is enough to fail.
    EXPECT_FALSE(CloudSyncFile::ParseList(std::string(CloudSyncFile::kMaxFileSize + 1, ' '), list));
}

TEST(SyncTokenAnswerTest, OnlyATopLevelTextIsTaken)
{
    struct Case {
        const char* answer;
        bool found;
        const char* value;
    };
    for (const Case& c : {Case{R"({"access_token":"abc","email":"a@b"})", true, "abc"},
                          Case{R"( { "email" : "x", "access_token" : "a\"b\u00e9\ud83d\ude00" } )", true,
                               "a\"b\xc3\xa9\xf0\x9f\x98\x80"},
                          Case{R"({"access_token":42})", false, ""},
                          Case{R"({"inner":{"access_token":"abc"}})", false, ""},
                          Case{R"({"access_token":"abc")", false, ""},
                          Case{R"({"access_token":"abc"} trailing)", false, ""},
                          Case{R"(["access_token","abc"])", false, ""},
                          Case{R"({"access_token":"\ud800"})", false, ""},
                          Case{"", false, ""}}) {
        SCOPED_TRACE(c.answer);
        std::string value;
        EXPECT_EQ(ParseJsonData(c.answer, "access_token", value), c.found);
        // After a failure the value must still be empty, so a token read before the fault was
        // found does not get out.
        EXPECT_EQ(value, c.value);
    }
    // Deep nesting is refused, not followed.
    const std::string deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + ",\"access_token\":\"t\"}";
    // The 100 nested arrays stand before the token, so the parser meets them first. The text is
    // valid JSON with a token at the top level, and the depth alone makes it fail.
    std::string value;
    EXPECT_FALSE(ParseJsonData(deep, "access_token", value));
}

// The refused addresses include near misses: a user name in an https address, another scheme to
// the loopback, and a host name that merely begins with 127.0.0.1. The last shows that the host
// must match as a whole, not by its start.
TEST(SyncHttpTest, OnlyHttpsOrTheLoopbackIsUsed)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c : {Case{"https://sync.example.test/files/", true}, Case{"http://127.0.0.1:8080/x", true},
                          Case{"http://localhost/x", true}, Case{"http://[::1]:9/x", true},
                          Case{"http://sync.example.test/files/", false}, Case{"ftp://127.0.0.1/x", false},
                          Case{"file:///etc/passwd", false}, Case{"https://user@sync.example.test/", false},
                          Case{"http://127.0.0.1.example.test/", false}, Case{"not an address", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(settingssync::IsAllowedAddress(c.url), c.allowed);
    }
}

} // namespace
