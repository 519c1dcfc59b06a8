// The settings sync client: it keeps a queue of file requests and works
// through them one at a time against the storage service whose address is
// the setting "SyncStorageAddress" of "Settings" (a folder address; a
// file's address is the folder's followed by the file name).
//
// A sync request reads the stored copy (sending the version recorded for
// the file, so an unchanged copy is not sent again): a changed copy is
// written beside the local file as its name followed by "_cloud" and the
// request ends as downloaded; otherwise the local file, when there is one,
// is uploaded. An upload request only uploads. The version the service
// gives back (its ETag) is recorded through the request's entry callbacks.
// Every request carries the access token the authentication callback
// provides (through HandleNextTaskAfterAuth); the token lives in memory
// only.
//
// Reports (the report callback's first argument): 0 a file finished, 1 an
// error, 2 not signed in (no token, or the service refused it), 3 nothing
// to do (a sign-in request), 4 progress of a large file, 5 out of local
// disk space, 6 the service cannot be reached, 8 the service is busy.
// Transfers run on a worker thread; callbacks and reports come on the main
// thread (settingssync::PostToMainThread). The queue's head stays until the
// engine drops it (PopFinishedRequest), so an error can be retried.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct SyncRequest {
    std::string folder;
    std::string fileName;
    std::string targetFolder;
    std::string contentType;
    bool fileExists = false;
    bool (*checkEntry)(const std::string& key, std::string& value) = nullptr;
    void (*writeEntry)(const std::string& key, const std::string& value) = nullptr;
};

class KsProPrefSyncMgr {
public:
    using AuthCallback = void (*)();
    using ReportCallback = void (*)(std::uint32_t report, const std::string& fileName, bool downloaded,
                                    std::uint32_t filePercent);

    // The largest file sent or taken in.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    KsProPrefSyncMgr();
    ~KsProPrefSyncMgr();
    KsProPrefSyncMgr(const KsProPrefSyncMgr&) = delete;
    KsProPrefSyncMgr& operator=(const KsProPrefSyncMgr&) = delete;

    void SyncNow(const SyncRequest& request, AuthCallback auth, ReportCallback report);
    void SyncToCloud(const SyncRequest& request, AuthCallback auth, ReportCallback report);
    // Starts the head request unless one is at work.
    void serviceNextSyncReq();
    // Stops the running transfer (its report never comes), forgets the
    // token and empties the queue.
    void TerminateConnection();
    // Drops the queue's head (the request just reported).
    void PopFinishedRequest();
    void ClearQueue();
    std::size_t QueueSize() const { return m_queue.size(); }
    // The file names of the queued requests, head first.
    std::vector<std::string> QueuedFileNames() const;

    // Continues the request that waits for a token; the empty token ends it
    // as not signed in.
    void ContinueAfterAuth(const std::string& token);

    // The manager that authentication answers go to (the newest one).
    static KsProPrefSyncMgr* Current();

private:
    struct Queued {
        SyncRequest request;
        bool uploadOnly = false;
        AuthCallback auth = nullptr;
        ReportCallback report = nullptr;
    };
    struct Shared {
        bool alive = true;  // main thread only
        std::atomic<bool> cancel{false};
    };

    void Enqueue(const SyncRequest& request, bool uploadOnly, AuthCallback auth, ReportCallback report);
    void StartTransfer();
    void JoinWorker();

    std::deque<Queued> m_queue;
    bool m_busy = false;
    bool m_waitingForAuth = false;
    std::string m_token;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

// The authentication's answer for the waiting request (the empty text on
// failure).
void HandleNextTaskAfterAuth(const std::string& token);
