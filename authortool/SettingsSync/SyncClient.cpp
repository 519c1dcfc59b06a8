#include "SettingsSync/SyncClient.h"

#include "SettingsSync/SyncHttp.h"

#include "Preferences/KSPreferences.h"
#include "revozodod/UTF.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

KsProPrefSyncMgr* g_current = nullptr;

struct Outcome {
    std::uint32_t report = 1;
    bool downloaded = false;
    bool gotVersion = false;
    std::string version;
};

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

std::uint32_t ReportForStatus(long status)
{
    if (status == 401 || status == 403)
        return 2;
    if (status == 503 || status == 429)
        return 8;
    return 1;
}

std::uint32_t ReportForFailure(settingssync::HttpResult::Failure failure)
{
    using Failure = settingssync::HttpResult::Failure;
    return failure == Failure::Unreachable || failure == Failure::TimedOut ? 6 : 1;
}

// Writes the bytes beside the target and renames them over it; the report
// for a failure (5 when the disk is full), 0 on success.
std::uint32_t WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".part";
    errno = 0;
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return errno == ENOSPC ? 5 : 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(out) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        std::remove(temp.c_str());
        return writeError == ENOSPC || closeError == ENOSPC ? 5 : 1;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > KsProPrefSyncMgr::kMaxFileSize)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

Outcome Upload(const std::string& url, const std::string& token, const std::string& localPath,
               const std::string& contentType, const std::atomic<bool>& cancel,
               const std::function<void(unsigned)>& progress)
{
    Outcome outcome;
    std::string bytes;
    std::ifstream probe(localPath, std::ios::binary);
    if (!probe) {
        outcome.report = 0;  // nothing here to send
        return outcome;
    }
    probe.close();
    if (!ReadWhole(localPath, bytes))
        return outcome;
    settingssync::HttpRequest put;
    put.method = "PUT";
    put.url = url;
    put.headers = {"Authorization: Bearer " + token, "Content-Type: " + contentType};
    put.body = std::move(bytes);
    put.maxAnswer = 64u << 10;
    const settingssync::HttpResult result = settingssync::Perform(put, &cancel, progress);
    if (result.failure != settingssync::HttpResult::Failure::None) {
        outcome.report = ReportForFailure(result.failure);
        return outcome;
    }
    if (result.status < 200 || result.status > 299) {
        outcome.report = ReportForStatus(result.status);
        return outcome;
    }
    outcome.report = 0;
    outcome.gotVersion = true;
    outcome.version = result.etag;
    return outcome;
}

} // namespace

KsProPrefSyncMgr::KsProPrefSyncMgr() : m_shared(std::make_shared<Shared>()) { g_current = this; }

KsProPrefSyncMgr::~KsProPrefSyncMgr()
{
    m_shared->alive = false;
    m_shared->cancel = true;
    JoinWorker();
    m_token.assign(m_token.size(), '\0');
    if (g_current == this)
        g_current = nullptr;
}

KsProPrefSyncMgr* KsProPrefSyncMgr::Current() { return g_current; }

void KsProPrefSyncMgr::SyncNow(const SyncRequest& request, AuthCallback auth, ReportCallback report)
{
    Enqueue(request, false, auth, report);
}

void KsProPrefSyncMgr::SyncToCloud(const SyncRequest& request, AuthCallback auth, ReportCallback report)
{
    Enqueue(request, true, auth, report);
}

void KsProPrefSyncMgr::Enqueue(const SyncRequest& request, bool uploadOnly, AuthCallback auth, ReportCallback report)
{
    m_queue.push_back({request, uploadOnly, auth, report});
    if (!m_busy)
        serviceNextSyncReq();
}

void KsProPrefSyncMgr::serviceNextSyncReq()
{
    if (m_busy || m_queue.empty())
        return;
    m_busy = true;
    if (m_token.empty()) {
        m_waitingForAuth = true;
        if (AuthCallback auth = m_queue.front().auth)
            auth();
        else
            ContinueAfterAuth({});
        return;
    }
    StartTransfer();
}

void KsProPrefSyncMgr::ContinueAfterAuth(const std::string& token)
{
    if (!m_waitingForAuth)
        return;
    m_waitingForAuth = false;
    m_token = token;
    if (m_token.empty()) {
        m_busy = false;
        if (!m_queue.empty())
            if (ReportCallback report = m_queue.front().report)
                report(2, m_queue.front().request.fileName, false, 0);
        return;
    }
    StartTransfer();
}

void KsProPrefSyncMgr::StartTransfer()
{
    const Queued head = m_queue.front();
    const std::string name = head.request.fileName;
    std::shared_ptr<Shared> shared = m_shared;
    const auto finish = [this, shared, head](Outcome outcome) {
        settingssync::PostToMainThread([this, shared, head, outcome] {
            if (!shared->alive || shared->cancel)
                return;
            m_busy = false;
            if (outcome.gotVersion && head.request.writeEntry)
                head.request.writeEntry(head.request.fileName, outcome.version);
            if (outcome.report == 2)
                m_token.clear();
            if (head.report)
                head.report(outcome.report, head.request.fileName, outcome.downloaded, 0);
        });
    };
    // A request without a file only signs in.
    if (name.empty()) {
        finish(Outcome{3, false, false, {}});
        return;
    }
    const std::string base = revozodod::utility::UTF16to8(
        kestoprocore::KSPreferences::GetProfileString(u"Settings", u"SyncStorageAddress", u"").Str());
    if (!IsPlainFileName(name) || base.empty()) {
        finish(Outcome{});
        return;
    }
    const std::string url = base + (base.back() == '/' ? "" : "/") + settingssync::Escape(name);
    std::string recorded;
    const bool hasRecord = head.request.checkEntry && head.request.checkEntry(name, recorded);
    const std::string folder = head.request.folder + (head.request.folder.empty() || head.request.folder.back() == '/' ? "" : "/");
    const std::string token = m_token;
    JoinWorker();
    shared->cancel = false;
    m_worker = std::thread([head, url, recorded, hasRecord, folder, token, shared, finish] {
        const std::string name = head.request.fileName;
        ReportCallback report = head.report;
        const std::function<void(unsigned)> progress = [shared, report, name](unsigned percent) {
            settingssync::PostToMainThread([shared, report, name, percent] {
                if (shared->alive && !shared->cancel && report)
                    report(4, name, false, percent);
            });
        };
        // Progress is told for large files only: a settings file is sent in
        // one piece.
        std::ifstream probe(folder + name, std::ios::binary | std::ios::ate);
        const bool large = probe && probe.tellg() > std::streamoff(256 << 10);
        const std::function<void(unsigned)> noProgress;
        const std::function<void(unsigned)>& told = large ? progress : noProgress;
        if (!head.uploadOnly) {
            settingssync::HttpRequest get;
            get.url = url;
            get.headers = {"Authorization: Bearer " + token};
            if (hasRecord && !recorded.empty())
                get.headers.push_back("If-None-Match: " + recorded);
            get.maxAnswer = KsProPrefSyncMgr::kMaxFileSize;
            const settingssync::HttpResult result = settingssync::Perform(get, &shared->cancel, told);
            if (result.failure == settingssync::HttpResult::Failure::Cancelled)
                return;
            if (result.failure != settingssync::HttpResult::Failure::None) {
                finish(Outcome{ReportForFailure(result.failure), false, false, {}});
                return;
            }
            if (result.status == 200) {
                Outcome outcome;
                outcome.report = WriteWhole(folder + name + "_cloud", result.body);
                outcome.downloaded = outcome.report == 0;
                outcome.gotVersion = outcome.downloaded;
                outcome.version = result.etag;
                finish(outcome);
                return;
            }
            if (result.status != 304 && result.status != 404) {
                finish(Outcome{ReportForStatus(result.status), false, false, {}});
                return;
            }
        }
        const Outcome outcome = Upload(url, token, folder + name, head.request.contentType, shared->cancel, told);
        if (!shared->cancel)
            finish(outcome);
    });
}

void KsProPrefSyncMgr::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void KsProPrefSyncMgr::TerminateConnection()
{
    m_shared->cancel = true;
    JoinWorker();
    m_shared = std::make_shared<Shared>();
    m_busy = false;
    m_waitingForAuth = false;
    m_token.clear();
    m_queue.clear();
}

void KsProPrefSyncMgr::PopFinishedRequest()
{
    if (!m_queue.empty())
        m_queue.pop_front();
}

void KsProPrefSyncMgr::ClearQueue() { m_queue.clear(); }

std::vector<std::string> KsProPrefSyncMgr::QueuedFileNames() const
{
    std::vector<std::string> names;
    for (const Queued& queued : m_queue)
        names.push_back(queued.request.fileName);
    return names;
}

void HandleNextTaskAfterAuth(const std::string& token)
{
    if (KsProPrefSyncMgr* manager = KsProPrefSyncMgr::Current())
        manager->ContinueAfterAuth(token);
}
