// The settings sync engine: it turns the settings files of the user's
// preference folder into requests of the sync client, counts a batch,
// turns the client's reports into one status with a progress percent
// (broadcast on every change), remembers which files came down, finds
// conflicts with local changes and, on the user's choice, takes the
// downloaded files or sends the local ones.
//
// A downloaded file is taken only when it is sound: a settings file must be
// a property list of at most kMaxSettingsFile bytes, "Shortcuts.zip" a zip
// of at most kMaxShortcutEntries plain ".xml" files and "current.txt" with
// at most kMaxShortcutBytes in all. A refused file keeps the local one and
// the engine ends in status 14.
//
// Main thread only.
#pragma once

#include "SettingsSync/SyncClient.h"
#include "SettingsSync/SyncStatus.h"

#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "revozodod/FileSupport.h"

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace SyncPrefs {

// What taking downloaded settings does beyond the files and the preference
// sections: the application installs these (each may be empty).
struct ApplyHooks {
    // Loads the key mappings of the named shortcut set file (its full path).
    std::function<void(const CString& setFile)> loadKeyMappings;
    // The re-read section reaches the active document and view.
    std::function<void()> gridGuideApplied;
    std::function<void()> documentApplied;
    std::function<void()> applicationApplied;
    // Asks whether the application may quit while a sync is under way.
    std::function<bool()> quitWarning;
};

class SyncEngineImpl {
public:
    static constexpr std::size_t kMaxSettingsFile = 4u << 20;
    static constexpr std::size_t kMaxShortcutEntries = 256;
    static constexpr std::uint64_t kMaxShortcutBytes = 16u << 20;

    static SyncEngineImpl* GetInstance();
    static void ExitInstance();
    static SyncEngineImpl* Existing() { return syncEng; }

    static void SetApplyHooks(ApplyHooks hooks);
    // The folder of the shortcut sets (by default "Shortcuts" of the
    // preference folder); "Shortcuts.zip" stays in the preference folder.
    static void SetShortcutsFolder(const revozodod::filesupport::Dir& folder);
    static revozodod::filesupport::Dir ShortcutsFolder();

    void SyncNow(const CString& fileName);
    void SyncToCloud(const CString& fileName);
    void SignIn();
    bool CheckSignedOutStatus();
    void HandleSignOut();
    void Pause();
    void Resume();
    void Retry();
    bool CheckIfConflictExists();
    void ApplySettings();
    void ApplyLocalSettings();
    bool CanExit();

    orrin::messaging::Broadcaster<const SyncStatusChangedMessage&>& GetBroadcaster() { return m_broadcaster; }
    Sync_Status GetStatus() const { return m_status; }
    Sync_Status GetPreviousStatus() const { return m_prevStatus; }
    const std::vector<std::string>& GetDownloadedFiles() const { return m_downloadedFiles; }
    KsProPrefSyncMgr* GetSyncManager() const { return m_syncMgr.get(); }

    // The client's report (the free HandleSync forwards here).
    void OnReport(std::uint32_t report, const std::string& fileName, bool downloaded, std::uint32_t filePercent);

    std::uint32_t m_pending = 0;
    bool m_downloaded = false;
    bool m_conflict = false;
    std::uint32_t m_count = 0;
    bool m_paused = false;
    std::uint32_t m_percent = 0;
    Sync_Status m_status = kSyncIdle;
    Sync_Status m_prevStatus = kSyncIdle;

    // When the last sync completed; 0: never in this run.
    static std::time_t m_lastSyncTime;

    // Packs the "Shortcuts" folder of the preference folder into
    // "Shortcuts.zip" beside it, with the current set's name in
    // "current.txt" when "currentShortcutSet" is not empty. A missing
    // folder is made and an empty one packs nothing; either way a
    // "Shortcuts.zip" left from before is removed, so no stale sets are
    // sent.
    static void PackShortcuts();

private:
    SyncEngineImpl();
    ~SyncEngineImpl();

    void SetStatus(Sync_Status status, std::uint32_t percent);
    void EnterProgress(Sync_Status status, std::uint32_t extra);
    void NextRequest();
    SyncRequest MakeRequest(const CString& fileName) const;
    bool ApplyShortcuts();
    bool ApplySection(const std::string& fileName, const char16_t* section);

    static SyncEngineImpl* syncEng;

    orrin::messaging::Broadcaster<const SyncStatusChangedMessage&> m_broadcaster;
    std::vector<std::string> m_downloadedFiles;
    bool m_signedOut = false;
    std::unique_ptr<KsProPrefSyncMgr> m_syncMgr;
};

} // namespace SyncPrefs

// The client's report callback.
void HandleSync(std::uint32_t report, const std::string& fileName, bool downloaded, std::uint32_t filePercent);
