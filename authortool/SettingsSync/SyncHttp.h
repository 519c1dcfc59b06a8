// The transfers of settings sync over libcurl, and the hand-over of their
// results to the main thread.
//
// Only https addresses are used, except plain http to this computer's own
// loopback address (a local test server); certificates and host names are
// always checked, redirects are never followed (a bearer token must not
// travel on to another host), and nothing of a request's headers or body
// is logged anywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace settingssync {

struct HttpRequest {
    std::string method = "GET";  // "GET", "PUT" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    std::size_t maxAnswer = 16u << 20;  // a longer answer fails (tooLarge)
};

struct HttpResult {
    enum class Failure { None, Refused, Unreachable, TimedOut, TooLarge, Cancelled, Other };
    Failure failure = Failure::None;
    long status = 0;  // the HTTP status when the transfer completed
    std::string etag;  // the answer's ETag header, quotes and all
    std::string body;
};

// Whether an address may be used: an https address, or http to 127.0.0.1,
// [::1] or localhost. Anything else (other schemes, user names in the
// address, malformed text) is refused.
bool IsAllowedAddress(const std::string& url);

// Runs one transfer on the calling thread (a worker). `progress`, when
// given, is told the percent of the answer received (or of the body sent)
// as it grows; `cancel` stops the transfer.
HttpResult Perform(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr,
                   const std::function<void(unsigned percent)>& progress = {});

// Percent-encodes a form value or a path segment.
std::string Escape(const std::string& text);

// Main-thread hand-over. The application installs a poster that runs the
// task on its main thread; without one, tasks wait in a queue that
// PumpMainThreadTasks runs (what tests do).
using Task = std::function<void()>;
void SetMainThreadPoster(std::function<void(Task)> poster);
void PostToMainThread(Task task);
// Runs the queued tasks (and those they queue); returns how many ran.
std::size_t PumpMainThreadTasks();

// The component's progress notes (which step of a sign-in failed), in
// memory for the run: a key's later value replaces its earlier one. Never
// given a token or a secret.
void SetDiagnosticEntry(const std::string& key, const std::string& value);
std::string GetDiagnosticEntry(const std::string& key);

} // namespace settingssync
