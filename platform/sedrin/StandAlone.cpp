/*
 * Runs encodings one after another on a worker thread. Encode files a job under a new number and
 * queues it, Work takes jobs in that order and runs them, and State and Cancel reach a job by its
 * number from other threads. The mutex guards the jobs, the queue and the two flags, and is let go
 * during the encoding itself. Launch must come before Encode, which otherwise refuses the job.
 */
#include "sedrin/StandAlone.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

namespace sedrin {

namespace fs = std::filesystem;

// Tries "clip.flv", then "clip 1.flv", up to "clip 9999.flv", beside the source when no folder is
// given. A name whose existence cannot be determined is passed over, and an empty answer means
// none was free.
std::string OutputPathFor(const std::string& source, const std::string& folder, const std::string& extension)
{
    const fs::path from(source);
    const fs::path into = folder.empty() ? from.parent_path() : fs::path(folder);
    const std::string stem = from.stem().string();
    std::error_code error;
    for (int n = 0; n < 10000; ++n) {
        const fs::path candidate = into / (stem + (n == 0 ? std::string() : " " + std::to_string(n)) + "." + extension);
        if (!fs::exists(candidate, error) && !error)
            return candidate.string();
    }
    return {};
}

StandAlone::StandAlone(std::vector<Preset> presets) : m_presets(std::move(presets)) {}

StandAlone::~StandAlone()
{
    Quit();
}

bool StandAlone::Launch()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return true;
    // A worker that has ended still has to be joined before its thread object can be assigned
    // again. Joining under the lock cannot deadlock: Work clears m_running as its last step under
    // this same lock.
    if (m_thread.joinable())
        m_thread.join();
    m_quit = false;
    // Set here and not by the new thread, so Encode accepts jobs as soon as Launch returns.
    m_running = true;
    m_thread = std::thread([this] { Work(); });
    return true;
}

bool StandAlone::IsRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void StandAlone::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (auto& [number, entry] : m_jobs)
            entry.cancel = true;
    }
    // The lock is released before the join, because the worker needs it to finish its job and
    // leave.
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<Preset> StandAlone::PresetList(const std::string& group) const
{
    return UsablePresets(m_presets, group);
}

int StandAlone::Encode(const std::string& group, const std::string& preset, const std::string& source,
                       const std::string& destinationFolder, double frameRate, std::function<void(const Job&)> ended)
{
    const std::vector<Preset> usable = PresetList(group);
    std::optional<Preset> chosen = preset.empty() ? (usable.empty() ? std::nullopt : std::optional<Preset>(usable.front()))
                                                  : FindPreset(usable, preset);
    // An empty source must not get through: Work reads an empty request source as a job cancelled
    // before it began.
    if (!chosen || source.empty())
        return 0;
    std::lock_guard lock(m_mutex);
    if (!m_running || m_quit)
        return 0;
    const int number = ++m_lastJob;
    Entry& entry = m_jobs[number];
    entry.job.source = source;
    entry.job.preset = chosen->name;
    entry.preset = *chosen;
    entry.folder = destinationFolder;
    entry.frameRate = frameRate;
    entry.ended = std::move(ended);
    m_queue.push_back(number);
    m_wake.notify_all();
    return number;
}

// Only raises a flag. A queued job is dropped when Work reaches it, a running one at its next
// progress call; an unknown number is ignored.
void StandAlone::Cancel(int job)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_jobs.find(job);
    if (found != m_jobs.end())
        found->second.cancel = true;
}

Job StandAlone::State(int job) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_jobs.find(job);
    if (found != m_jobs.end())
        return found->second.job;
    Job unknown;
    unknown.state = Job::kFailed;
    unknown.error = kEncodeFailed;
    unknown.message = "no such job";
    return unknown;
}

void StandAlone::Work()
{
    for (;;) {
        int number = 0;
        EncodeRequest request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || !m_queue.empty(); });
            // Quitting waits for an empty queue, so jobs still queued pass through below as
            // cancelled and their `ended` is called.
            if (m_queue.empty() && m_quit)
                break;
            number = m_queue.front();
            m_queue.pop_front();
            Entry& entry = m_jobs[number];
            if (entry.cancel || m_quit) {
                entry.job.state = Job::kCancelled;
                entry.job.error = kEncodeCancelled;
            } else {
                entry.job.state = Job::kRunning;
                // The name is picked when the job starts, not when it is queued, so a file written
                // by an earlier job from the same source is seen and the next number taken.
                entry.job.output = OutputPathFor(entry.job.source, entry.folder, entry.preset.container);
                request.source = entry.job.source;
                request.destination = entry.job.output;
                request.preset = entry.preset;
                request.frameRate = entry.frameRate;
            }
        }
        EncodeOutcome outcome;
        if (!request.source.empty()) {
            if (request.destination.empty()) {
                outcome.error = kEncodeFailed;
                outcome.message = "no free output name";
            } else {
                // The progress function runs inside the encoding and takes the mutex itself, so
                // the mutex must not be held around this call.
                outcome = sedrin::Encode(request, [&](double done) {
                    std::lock_guard lock(m_mutex);
                    Entry& entry = m_jobs[number];
                    entry.job.done = done;
                    return !entry.cancel;
                });
            }
        }
        // The job reads as ended only after `ended` ran: whoever sees it
        // ended also sees what `ended` did.
        std::function<void(const Job&)> ended;
        Job finished;
        {
            std::lock_guard lock(m_mutex);
            Entry& entry = m_jobs[number];
            finished = entry.job;
            ended = std::move(entry.ended);
        }
        if (!request.source.empty()) {
            finished.error = outcome.error;
            finished.message = outcome.error == kEncodeOK ? outcome.notice : outcome.message;
            // A job that failed or was stopped keeps the last progress it reported.
            finished.done = outcome.error == kEncodeOK ? 1 : finished.done;
            finished.state = outcome.error == kEncodeOK          ? Job::kDone
                             : outcome.error == kEncodeCancelled ? Job::kCancelled
                                                                 : Job::kFailed;
            if (finished.state != Job::kDone)
                finished.output.clear();
        }
        // Called without the lock, so the callback may itself call State, Cancel or Encode.
        if (ended)
            ended(finished);
        std::lock_guard lock(m_mutex);
        m_jobs[number].job = finished;
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
}

} // namespace sedrin
