/*
 * Runs single blocking HTTP requests through libcurl and passes tasks to the main thread. Perform
 * checks the address with IsAllowedAddress, then curl's callbacks work on one Transfer that holds
 * the answer, the upload position and the cancel flag; the outcome comes back as an HttpResult.
 * Separately, PostToMainThread hands a task to the installed poster or, without one, queues it for
 * PumpMainThreadTasks, with g_taskMutex guarding both the poster and the queue.
 */
#include "SettingsSync/SyncHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace settingssync {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The local static makes curl_global_init run once, even if threads arrive together, and before
// the first other curl call. Perform gets this through IsAllowedAddress.
void EnsureCurl()
{
    static CurlGlobal global;
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The state of one request, living on Perform's stack. Its pointers are borrowed and must stay
// valid until curl_easy_perform returns.
struct Transfer {
    HttpResult* result = nullptr;
    std::size_t maxAnswer = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    const std::function<void(unsigned)>* progress = nullptr;
    unsigned lastPercent = 0;
    std::string upload;
    std::size_t uploaded = 0;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Tested before appending, so the body never exceeds the limit: with maxAnswer 100 and 90
    // bytes held, a piece of 16 is refused. Returning 0 makes curl stop with a write error, and
    // tooLarge tells Perform the real cause.
    if (transfer->result->body.size() + bytes > transfer->maxAnswer) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->result->body.append(data, bytes);
    return bytes;
}

// Hands out the upload piece by piece; 10 bytes through a buffer of 4 go as 4, 4, 2 and then 0,
// which tells curl the body has ended.
std::size_t ReadBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = std::min(size * count, transfer->upload.size() - transfer->uploaded);
    std::copy_n(transfer->upload.data() + transfer->uploaded, bytes, data);
    transfer->uploaded += bytes;
    return bytes;
}

// Curl calls this for each header line, without a terminating zero, so the length comes from the
// arguments. Any result other than the full byte count would abort the transfer.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string line(data, bytes);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(line.substr(0, colon)) == "etag") {
        std::string value = line.substr(colon + 1);
        const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
        value.erase(value.begin(), std::find_if(value.begin(), value.end(), notSpace));
        // The reverse search also removes the line end curl leaves on the header; base() points
        // just past the last character kept. Quotes around the ETag stay part of the value.
        value.erase(std::find_if(value.rbegin(), value.rend(), notSpace).base(), value.end());
        if (value.size() <= 256)
            transfer->result->etag = value;
    }
    return bytes;
}

int Progress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto* transfer = static_cast<Transfer*>(user);
    // A nonzero result makes curl give up with CURLE_ABORTED_BY_CALLBACK, which Perform reports as
    // Cancelled.
    if (transfer->cancel && transfer->cancel->load())
        return 1;
    if (transfer->progress && *transfer->progress) {
        // The upload is measured until its last byte is sent, then the answer, so the percent can
        // start again from a low value. An unknown total is 0 and reports nothing.
        const curl_off_t total = upTotal > 0 && upNow < upTotal ? upTotal : downTotal;
        const curl_off_t now = upTotal > 0 && upNow < upTotal ? upNow : downNow;
        if (total > 0) {
            const auto percent = static_cast<unsigned>(std::min<curl_off_t>(100, now * 100 / total));
            // Curl calls this far more often than the percent changes, so repeats are dropped. As
            // lastPercent starts at 0, an initial 0 is not reported.
            if (percent != transfer->lastPercent) {
                transfer->lastPercent = percent;
                (*transfer->progress)(percent);
            }
        }
    }
    return 0;
}

std::mutex g_taskMutex;
std::deque<Task> g_tasks;
std::function<void(Task)> g_poster;

std::map<std::string, std::string> g_diagnostics;

} // namespace

// Accepts https to any host, but plain http only to this machine, and refuses an address that
// carries a user name. Curl's own parser splits the address, and one without a scheme fails to
// parse.
bool IsAllowedAddress(const std::string& url)
{
    EnsureCurl();
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool allowed = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* user = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        const bool hasUser = curl_url_get(parsed, CURLUPART_USER, &user, 0) == CURLUE_OK;
        if (scheme && host && !hasUser) {
            const std::string s = Lower(scheme);
            const std::string h = Lower(host);
            allowed = s == "https" || (s == "http" && (h == "127.0.0.1" || h == "[::1]" || h == "localhost"));
        }
        // The parts start as null and curl_free accepts null, so parts that were not found need no
        // test.
        curl_free(scheme);
        curl_free(host);
        curl_free(user);
    }
    curl_url_cleanup(parsed);
    return allowed;
}

// Blocks the calling thread, and progress is called on that same thread. A completed exchange
// counts as success whatever its status: a 404 comes back with failure None and status 404.
HttpResult Perform(const HttpRequest& request, const std::atomic<bool>* cancel,
                   const std::function<void(unsigned)>& progress)
{
    HttpResult result;
    if (!IsAllowedAddress(request.url)) {
        result.failure = HttpResult::Failure::Refused;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.failure = HttpResult::Failure::Other;
        return result;
    }
    Transfer transfer;
    transfer.result = &result;
    transfer.maxAnswer = request.maxAnswer;
    transfer.cancel = cancel;
    transfer.progress = &progress;
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    // Without this, curl waits for a "100 Continue" before sending a body.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as its 3xx status instead of being followed, so the request stays with
    // the address checked above.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Seconds for the whole transfer, connecting included: a body of 16 MiB needs about 137 KiB
    // per second to fit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Curl calls Progress only with this set to 0; otherwise neither the percent nor a cancel
    // would get through.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (request.method == "PUT") {
        transfer.upload = request.body;
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method == "POST") {
        // Curl keeps this pointer without copying, which works because request outlives the
        // transfer. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else if (transfer.tooLarge) {
        // Tested before the curl codes, since curl itself sees only a failed write and the result
        // would otherwise be Other.
        result.failure = HttpResult::Failure::TooLarge;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.failure = HttpResult::Failure::Cancelled;
    } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
               code == CURLE_COULDNT_RESOLVE_PROXY) {
        result.failure = HttpResult::Failure::Unreachable;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.failure = HttpResult::Failure::TimedOut;
    } else {
        result.failure = HttpResult::Failure::Other;
    }
    // A broken transfer may have delivered part of the body; it is dropped so that it cannot be
    // taken for a whole answer.
    if (result.failure != HttpResult::Failure::None)
        result.body.clear();
    // Curl uses the list without copying it, so it may be freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// Percent-encodes everything but letters, digits and "-._~", the slash included: "a b/c" becomes
// "a%20b%2Fc". It therefore suits a single part of an address, not a whole one. A failure gives
// the empty text.
std::string Escape(const std::string& text)
{
    EnsureCurl();
    std::string out;
    if (char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()))) {
        out = escaped;
        curl_free(escaped);
    }
    return out;
}

void SetMainThreadPoster(std::function<void(Task)> poster)
{
    std::lock_guard<std::mutex> lock(g_taskMutex);
    g_poster = std::move(poster);
}

void PostToMainThread(Task task)
{
    std::function<void(Task)> poster;
    {
        std::lock_guard<std::mutex> lock(g_taskMutex);
        // Copied under the lock but called after its release, so a poster may itself post a task
        // without a deadlock.
        poster = g_poster;
        if (!poster) {
            g_tasks.push_back(std::move(task));
            return;
        }
    }
    poster(std::move(task));
}

// Runs tasks in the order they were queued until none is left and returns how many ran. Each runs
// without the lock held, so it may post another, which this same call then runs: one task that
// posts a second gives 2.
std::size_t PumpMainThreadTasks()
{
    std::size_t ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(g_taskMutex);
            if (g_tasks.empty())
                return ran;
            task = std::move(g_tasks.front());
            g_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

void SetDiagnosticEntry(const std::string& key, const std::string& value) { g_diagnostics[key] = value; }

std::string GetDiagnosticEntry(const std::string& key)
{
    // Looks the key up without adding it, as operator[] would. An unknown key and an entry stored
    // empty give the same answer.
    const auto found = g_diagnostics.find(key);
    return found == g_diagnostics.end() ? std::string() : found->second;
}

} // namespace settingssync
