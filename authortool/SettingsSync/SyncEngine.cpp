/*
 * Drives a batch of settings files through the sync client and turns its numbered reports into one
 * broadcast status with a percent. SyncNow and SyncToCloud count a request and queue it; the
 * answer returns through HandleSync to OnReport, which either closes the head request and starts
 * the next or sets an error status without moving on. Names of downloaded files gather in
 * m_downloadedFiles until ApplySettings takes the "_cloud" copies or ApplyLocalSettings sends the
 * local files instead. The XML files map to preference sections with their own dirty flags, while
 * "Shortcuts.zip" keeps its flag in the profile and is packed from a folder.
 */
#include "SettingsSync/SyncEngine.h"

#include "SettingsSync/CloudSyncFile.h"
#include "SettingsSync/SyncAccessToken.h"

#include "Preferences/KSPreferences.h"
#include "minizip/ZipArchive.h"
#include "revozodod/FileSupport.h"
#include "revozodod/PropList.h"
#include "revozodod/UTF.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace SyncPrefs {

namespace {

using kestoprocore::KSPreferences;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

// Built on first use and kept outside the engine, so hooks can be installed before GetInstance and
// survive ExitInstance.
ApplyHooks& Hooks()
{
    static ApplyHooks hooks;
    return hooks;
}

Dir PrefFolder() { return Dir::PrefDir(); }

// An empty path here means no folder was set; ShortcutsFolder then falls back to the default one.
Dir& ShortcutsFolderSetting()
{
    static Dir folder;
    return folder;
}
File PrefFile(const std::string& name) { return File(PrefFolder(), UTF8to16(name)); }
std::string PathOf(const File& file) { return UTF16to8(file.FullPath()); }

// The preference section of a settings file; null for "Shortcuts.zip" and
// names outside the five.
const char16_t* SectionOf(const std::string& name)
{
    if (name == "SpriteSheet.xml")
        return u"SpriteSheet";
    if (name == "GridGuide.xml")
        return u"GridGuide";
    if (name == "Document.xml")
        return u"Document";
    if (name == "Application.xml")
        return u"Application";
    return nullptr;
}

// Whether the file has changed here since it was last synchronised.
bool LocalChange(const std::string& name)
{
    // The zip has no preference section to carry m_dirty, so its flag is a profile value instead.
    if (name == "Shortcuts.zip")
        return KSPreferences::GetProfileBool(u"Settings", u"Shortcuts", false);
    if (const char16_t* section = SectionOf(name))
        return KSPreferences::GetInstanceBySection(section)->m_dirty;
    return false;
}

void ClearLocalChange(const std::string& name)
{
    if (name == "Shortcuts.zip")
        KSPreferences::WriteProfileBool(u"Settings", u"Shortcuts", false);
    else if (const char16_t* section = SectionOf(name))
        KSPreferences::GetInstanceBySection(section)->m_dirty = false;
}

// The size is checked before reading, so an oversized file is not loaded into memory, and again
// afterwards because the file may have grown in between. A file of exactly the limit passes.
bool ReadLimited(const File& file, std::size_t limit, std::string& bytes)
{
    if (!file.Exists() || file.Size() > limit)
        return false;
    std::ifstream in(PathOf(file), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && bytes.size() <= limit;
}

// Replaces an existing target. The error_code form makes a failed copy a false result instead of
// an exception.
bool CopyOver(const File& from, const File& to)
{
    std::error_code error;
    std::filesystem::copy_file(PathOf(from), PathOf(to), std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// A shortcut set's file name inside the folder: a plain name, no folder part.
bool IsPlainEntry(const std::string& name)
{
    // Refusing both kinds of slash and a leading dot keeps an entry directly inside its folder:
    // "a/b.xml", ".." and ".xml" fail, "My Set.xml" passes.
    return !name.empty() && name.size() <= 250 && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != ".." && name[0] != '.';
}

bool IsShortcutEntry(const std::string& name)
{
    if (!IsPlainEntry(name))
        return false;
    // The comparison is case-sensitive, so "Set.XML" is refused, and ApplyShortcuts then refuses
    // the whole archive.
    return name == "current.txt" || (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0);
}

} // namespace

SyncEngineImpl* SyncEngineImpl::syncEng = nullptr;
std::time_t SyncEngineImpl::m_lastSyncTime = 0;

SyncEngineImpl* SyncEngineImpl::GetInstance()
{
    if (!syncEng)
        syncEng = new SyncEngineImpl();
    return syncEng;
}

// Clearing the pointer lets the next GetInstance build a fresh engine, which looks up the user
// again. m_lastSyncTime is static and keeps its value.
void SyncEngineImpl::ExitInstance()
{
    delete syncEng;
    syncEng = nullptr;
}

void SyncEngineImpl::SetApplyHooks(ApplyHooks hooks) { Hooks() = std::move(hooks); }

void SyncEngineImpl::SetShortcutsFolder(const Dir& folder) { ShortcutsFolderSetting() = folder; }

Dir SyncEngineImpl::ShortcutsFolder()
{
    const Dir& set = ShortcutsFolderSetting();
    return set.FullPath().empty() ? Dir(PrefFolder(), u"Shortcuts") : set;
}

SyncEngineImpl::SyncEngineImpl() : m_syncMgr(std::make_unique<KsProPrefSyncMgr>())
{
    m_signedOut = GetUserID().IsEmpty();
    m_status = m_prevStatus = m_signedOut ? kSyncSignedOut : kSyncIdle;
}

SyncEngineImpl::~SyncEngineImpl() = default;

void SyncEngineImpl::SetStatus(Sync_Status status, std::uint32_t percent)
{
    // Recorded even when the status repeats and nothing is broadcast; Retry reads it to learn
    // whether an error struck during a pause.
    m_prevStatus = m_status;
    // Syncing and pausing pass even when repeated, because their percent may have moved.
    if (m_status == status && status != kSyncSyncing && status != kSyncPausing)
        return;
    m_status = status;
    m_broadcaster.BroadcastMessage(SyncStatusChangedMessage{status, percent});
}

void SyncEngineImpl::EnterProgress(Sync_Status status, std::uint32_t extra)
{
    // Before anything of the batch is counted there is no progress to tell.
    if (m_count > 0) {
        // Finished files count 100 each and extra adds the share of the current one: with m_count
        // 4, m_pending 3 and extra 50, (1 * 100 + 50) / 4 gives 37. The min keeps the unsigned
        // subtraction from wrapping when m_count was reset while requests were still pending.
        const std::uint32_t p = ((m_count - std::min(m_pending, m_count)) * 100 + extra) / m_count;
        // The percent never falls within a batch: at 50 with one of two files done, a third file
        // would give 33, yet 50 stays shown.
        m_percent = std::max(m_percent, std::min<std::uint32_t>(p, 100));
    }
    SetStatus(status, m_percent);
}

SyncRequest SyncEngineImpl::MakeRequest(const CString& fileName) const
{
    SyncRequest request;
    request.folder = UTF16to8(PrefFolder().FullPath());
    request.targetFolder = request.folder;
    request.fileName = fileName.ToUtf8();
    request.contentType = request.fileName == "Shortcuts.zip" ? "application/zip" : "text/xml";
    // An empty name would name no file, so it is ruled out before the folder is asked.
    request.fileExists = !request.fileName.empty() && PrefFile(request.fileName).Exists();
    request.checkEntry = &CloudSyncFile::CheckSyncEntry;
    request.writeEntry = &CloudSyncFile::WriteSyncEntry;
    return request;
}

void SyncEngineImpl::SyncNow(const CString& fileName)
{
    const SyncRequest request = MakeRequest(fileName);
    // Counted before the client receives the request, so its report finds the file already in
    // m_pending and m_count.
    ++m_pending;
    ++m_count;
    EnterProgress(kSyncSyncing, 0);
    m_syncMgr->SyncNow(request, &HandleAuthentication, &HandleSync);
}

void SyncEngineImpl::SyncToCloud(const CString& fileName)
{
    ++m_pending;
    ++m_count;
    EnterProgress(kSyncSyncing, 0);
    m_syncMgr->SyncToCloud(MakeRequest(fileName), &HandleAuthentication, &HandleSync);
}

void SyncEngineImpl::OnReport(std::uint32_t report, const std::string& fileName, bool downloaded,
                              std::uint32_t filePercent)
{
    switch (report) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 8:
        if (!m_syncMgr) {
            SetStatus(kSyncOtherError, m_percent);
            return;
        }
        // Without a sign-in no queued request can go on, so the queue is emptied and the pending
        // count must drop to zero with it.
        if (report == 2) {
            m_syncMgr->TerminateConnection();
            m_pending = 0;
            m_percent = 0;
            SetStatus(kSyncNotSignedIn, 0);
        } else if (report == 5) {
            SetStatus(kSyncOutOfDiskSpace, m_percent);
        } else if (report == 6) {
            SetStatus(kSyncNoInternet, m_percent);
        } else if (report == 8) {
            SetStatus(kSyncServerBusy, m_percent);
        } else {
            SetStatus(kSyncOtherError, m_percent);
        }
        // Leaves without NextRequest, so apart from the signed-out case the failed request stays
        // at the queue's head, where Retry starts it again.
        return;
    case 7:
        Retry();
        return;
    case 4:
        // Progress must not undo a pause: while the running file completes, the status stays at
        // pausing and only the percent moves.
        EnterProgress(m_status == kSyncPausing ? kSyncPausing : kSyncSyncing, std::min<std::uint32_t>(filePercent, 100));
        return;
    // Answers the request made by SignIn, which was never counted; m_pending is therefore left
    // alone.
    case 3:
        if (m_status != kSyncIdle) {
            m_count = 0;
            SetStatus(kSyncIdle, m_percent);
        }
        NextRequest();
        return;
    default:
        break;
    }
    // A file finished.
    EnterProgress(kSyncSyncing, 100);
    // Lowered only after EnterProgress, which adds this file's 100 while it still counts as
    // pending: the first of two files gives (0 * 100 + 100) / 2, so 50. The test keeps the count
    // from wrapping below zero.
    if (m_pending > 0)
        --m_pending;
    CloudSyncFile::CreateXMLSync();
    // A downloaded file keeps its local-change flag, since CheckIfConflictExists needs it once the
    // batch is complete; otherwise the flag is cleared here.
    if (downloaded) {
        m_downloadedFiles.push_back(fileName);
        m_downloaded = true;
    } else if (!fileName.empty() && PrefFile(fileName).Exists()) {
        ClearLocalChange(fileName);
    }
    if (m_pending == 0) {
        m_percent = 0;
        if (m_downloaded) {
            // One download in the batch is enough to wait for the user's choice, so m_lastSyncTime
            // is not set here but in ApplySettings.
            SetStatus(CheckIfConflictExists() ? kSyncConflict : kSyncReadyToApply, m_percent);
            m_downloaded = false;
        } else {
            m_conflict = false;
            m_lastSyncTime = std::time(nullptr);
            if (m_status != kSyncIdle) {
                m_count = 0;
                SetStatus(kSyncIdle, m_percent);
            }
        }
        // A pause asked for during the last file lapses, as nothing is left to hold back.
        m_paused = false;
    }
    NextRequest();
}

void SyncEngineImpl::NextRequest()
{
    if (!m_syncMgr)
        return;
    // The finished head must go first, or serviceNextSyncReq would start the same request again.
    // It is dropped on a pause too, so Resume begins with the following file.
    m_syncMgr->PopFinishedRequest();
    if (m_paused)
        SetStatus(kSyncPaused, m_percent);
    else
        m_syncMgr->serviceNextSyncReq();
}

bool SyncEngineImpl::CheckIfConflictExists()
{
    // Worked out afresh on each call from the downloaded names and the current flags. The list
    // itself is not changed, so the call can be repeated.
    m_conflict = false;
    for (const std::string& name : m_downloadedFiles)
        if ((name == "Shortcuts.zip" || SectionOf(name)) && LocalChange(name)) {
            m_conflict = true;
            return true;
        }
    return false;
}

// Takes one downloaded XML file in the order check, copy, re-read, hooks. False means the section
// was not re-read and its dirty flag is unchanged.
bool SyncEngineImpl::ApplySection(const std::string& name, const char16_t* section)
{
    const File cloud = PrefFile(name + "_cloud");
    std::string bytes;
    revozodod::proplist::PropList check;
    if (!ReadLimited(cloud, kMaxSettingsFile, bytes))
        return false;
    // A trial parse whose result is dropped: it must succeed before CopyOver replaces the local
    // file.
    try {
        revozodod::proplist::ReadPropList(bytes, check);
    } catch (...) {
        return false;
    }
    if (!CopyOver(cloud, PrefFile(name)))
        return false;
    kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(section);
    prefs->ReadXML();
    const ApplyHooks& hooks = Hooks();
    if (name == "GridGuide.xml" && hooks.gridGuideApplied)
        hooks.gridGuideApplied();
    if (name == "Document.xml" && hooks.documentApplied)
        hooks.documentApplied();
    if (name == "Application.xml") {
        // The value is saved and written back around the hook, so whatever the hook does to
        // "SyncViewLoaded" does not last.
        const bool viewLoaded = KSPreferences::GetProfileBool(u"Settings", u"SyncViewLoaded", false);
        if (hooks.applicationApplied)
            hooks.applicationApplied();
        KSPreferences::WriteProfileBool(u"Settings", u"SyncViewLoaded", viewLoaded);
    }
    // Cleared after the hooks, so a change they make to the section does not count as a local one.
    prefs->m_dirty = false;
    return true;
}

// Checks the archive's listing before anything local is touched, then unpacks into a separate
// folder, and only then replaces the sets. A failed unpack therefore leaves the existing sets in
// place.
bool SyncEngineImpl::ApplyShortcuts()
{
    const File cloud = PrefFile("Shortcuts.zip_cloud");
    if (!cloud.Exists() || cloud.Size() > KsProPrefSyncMgr::kMaxFileSize)
        return false;
    std::vector<CZipArchive::ListedEntry> entries;
    if (!CZipArchive::ListEntries(cloud, entries, kMaxShortcutEntries))
        return false;
    // Sums the listed unpacked sizes, so a small archive that would grow past kMaxShortcutBytes is
    // refused before unpacking. One entry with an unaccepted name refuses the whole archive too.
    std::uint64_t total = 0;
    for (const CZipArchive::ListedEntry& entry : entries) {
        total += entry.size;
        if (!IsShortcutEntry(entry.name) || total > kMaxShortcutBytes)
            return false;
    }
    if (!CopyOver(cloud, PrefFile("Shortcuts.zip")))
        return false;
    const Dir unpacked(PrefFolder(), u"Shortcuts_Cloud");
    const Dir sets = ShortcutsFolder();
    try {
        // Clears leftovers of an earlier run, which would otherwise be copied among the new sets.
        unpacked.Delete();
        bool everyEntry = false;
        if (!CZipArchive::Unzip(PrefFile("Shortcuts.zip"), unpacked, &everyEntry) || !everyEntry) {
            unpacked.Delete();
            return false;
        }
        std::string current;
        const File currentFile(unpacked, u"current.txt");
        // The name from the archive becomes part of a path below, so it must pass the same test as
        // an entry. Empty text fails as well, since ".xml" begins with a dot; no current set is
        // then recorded and no key mappings are loaded.
        if (!ReadLimited(currentFile, 1024, current) || !IsPlainEntry(current + ".xml"))
            current.clear();
        KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", UTF8to16(current).c_str());
        KSPreferences::WriteProfileBool(u"Settings", u"Shortcuts", false);
        sets.Delete();
        sets.Create();
        for (auto it = unpacked.BeginFiles(false); it != unpacked.EndFiles(); ++it)
            CopyOver(*it, File(sets, it->GetName()));
        // Runs after the copying, because the path handed over lies in the sets folder.
        if (!current.empty() && Hooks().loadKeyMappings)
            Hooks().loadKeyMappings(CString(File(sets, UTF8to16(current + ".xml")).FullPath()));
        unpacked.Delete();
    } catch (...) {
    }
    return true;
}

void SyncEngineImpl::ApplySettings()
{
    bool refused = false;
    // Each file is tried even after a refusal, so the sound ones are still taken; a single refusal
    // is enough for the error status.
    for (const std::string& name : m_downloadedFiles) {
        if (name == "Shortcuts.zip")
            refused |= !ApplyShortcuts();
        else if (const char16_t* section = SectionOf(name))
            refused |= !ApplySection(name, section);
    }
    m_downloadedFiles.clear();
    m_conflict = false;
    if (refused) {
        // What came down was not taken: the local settings stay, and the
        // user is told through the error status.
        m_count = 0;
        SetStatus(kSyncOtherError, m_percent);
        return;
    }
    m_lastSyncTime = std::time(nullptr);
    if (m_status != kSyncIdle) {
        m_count = 0;
        SetStatus(kSyncIdle, m_percent);
    }
}

void SyncEngineImpl::PackShortcuts()
{
    const Dir sets = ShortcutsFolder();
    const File zip = PrefFile("Shortcuts.zip");
    try {
        // Removed before the early returns, so a missing or empty folder leaves no earlier archive
        // to upload.
        zip.Delete();
        if (!sets.Exists()) {
            sets.Create();
            return;
        }
        const CString current = KSPreferences::GetProfileString(u"Settings", u"currentShortcutSet", u"");
        if (!current.IsEmpty()) {
            const File currentFile(sets, u"current.txt");
            currentFile.Delete();
            // The stream closes at the end of this block, so the text is on disk before Zip reads
            // the folder's files.
            std::ofstream out(PathOf(currentFile), std::ios::binary);
            out << current.ToUtf8();
        }
        std::vector<File> files;
        for (auto it = sets.BeginFiles(); it != sets.EndFiles(); ++it)
            files.push_back(*it);
        if (!files.empty())
            CZipArchive::Zip(files, zip, &sets);
    } catch (...) {
    }
}

void SyncEngineImpl::ApplyLocalSettings()
{
    m_count = 0;
    // The names are moved out and the member emptied first, so the new uploads start with no
    // downloads on record.
    const std::vector<std::string> names = std::move(m_downloadedFiles);
    m_downloadedFiles.clear();
    for (const std::string& name : names) {
        if (name == "Shortcuts.zip") {
            PackShortcuts();
            SyncToCloud(CString("Shortcuts.zip"));
        } else if (SectionOf(name)) {
            SyncToCloud(CString::FromUtf8(name));
        }
    }
}

// Queues a request without a file name, whose only purpose is to obtain a token. It leaves
// m_pending and m_count alone, so it does not affect the percent.
void SyncEngineImpl::SignIn()
{
    if (m_status != kSyncNotSignedIn && m_status != kSyncNotSignedInYet)
        return;
    SetStatus(kSyncSigningIn, m_percent);
    SyncRequest request;
    request.checkEntry = &CloudSyncFile::CheckSyncEntry;
    request.writeEntry = &CloudSyncFile::WriteSyncEntry;
    m_syncMgr->SyncNow(request, &HandleAuthentication, &HandleSync);
}

void SyncEngineImpl::HandleSignOut()
{
    SetStatus(kSyncSignedOut, m_percent);
    m_syncMgr->TerminateConnection();
    m_pending = 0;
    m_percent = 0;
}

bool SyncEngineImpl::CheckSignedOutStatus()
{
    // Once set, the flag holds for this engine's lifetime, so HandleSignOut runs a single time
    // from here.
    if (m_signedOut)
        return true;
    if (GetUserID().IsEmpty()) {
        m_signedOut = true;
        HandleSignOut();
        return true;
    }
    return false;
}

void SyncEngineImpl::Pause()
{
    // Does not stop the running transfer: that file completes, and NextRequest then sets the
    // paused status.
    m_paused = true;
    EnterProgress(kSyncPausing, 0);
}

void SyncEngineImpl::Resume()
{
    m_paused = false;
    EnterProgress(kSyncSyncing, 0);
    // Harmless when the paused file is still on its way, since the client starts nothing while a
    // request is at work.
    m_syncMgr->serviceNextSyncReq();
}

void SyncEngineImpl::Retry()
{
    // These statuses have nothing to resend or wait for another step, so a retry changes nothing.
    switch (m_status) {
    case kSyncIdle:
    case kSyncSyncing:
    case kSyncReadyToApply:
    case kSyncOutOfDiskSpace:
    case kSyncConflict:
    case kSyncSignedOut:
        return;
    default:
        break;
    }
    // An error that struck during a pause returns to the pause. Going from pausing to no internet,
    // for example, Retry gives paused, and Resume then starts the head request.
    if (m_prevStatus == kSyncPaused || m_prevStatus == kSyncPausing) {
        SetStatus(kSyncPaused, m_percent);
        return;
    }
    EnterProgress(kSyncSyncing, 0);
    m_syncMgr->serviceNextSyncReq();
}

bool SyncEngineImpl::CanExit()
{
    // A conflict and a pause count as unfinished work here, like a running sync. Without a hook
    // the answer is yes.
    switch (m_status) {
    case kSyncSyncing:
    case kSyncConflict:
    case kSyncPaused:
    case kSyncPausing:
        return Hooks().quitWarning ? Hooks().quitWarning() : true;
    default:
        return true;
    }
}

} // namespace SyncPrefs

void HandleSync(std::uint32_t report, const std::string& fileName, bool downloaded, std::uint32_t filePercent)
{
    SyncPrefs::SyncEngineImpl::GetInstance()->OnReport(report, fileName, downloaded, filePercent);
}
