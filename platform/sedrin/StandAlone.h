// The stand-alone encoder: started on request, it runs encodings one after
// another on a thread of its own, each from a preset of its list, and says
// when each one ends. Its state can be asked at any time from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sedrin/Encoder.h"
#include "sedrin/Presets.h"

namespace sedrin {

struct Job {
    enum State { kQueued, kRunning, kDone, kFailed, kCancelled };
    State state = kQueued;
    std::string source;
    std::string output;      // the file written (named when the job starts)
    std::string preset;
    double done = 0;         // 0 to 1 while running
    int error = kEncodeOK;
    std::string message;
};

class StandAlone {
public:
    explicit StandAlone(std::vector<Preset> presets);
    ~StandAlone();
    StandAlone(const StandAlone&) = delete;
    StandAlone& operator=(const StandAlone&) = delete;

    // Starts the encoder's thread: true when it runs (also when it ran).
    bool Launch();
    bool IsRunning() const;
    // Stops the running job and the thread; queued jobs are cancelled.
    void Quit();

    // The presets of a group this machine can encode.
    std::vector<Preset> PresetList(const std::string& group) const;

    // Queues `source` to be encoded with the named preset (the group's
    // first when empty) into the folder `destinationFolder` (the source's
    // own when empty), the frame rate replaced when above 0. The output is
    // named after the source with the container's extension, numbered when
    // that name is taken. `ended` runs on the encoder's thread when the job
    // ends; the job reads as ended once `ended` returned. Answers the job's number, or 0 when the encoder is not running
    // or the preset is unknown (nothing queued).
    int Encode(const std::string& group, const std::string& preset, const std::string& source,
               const std::string& destinationFolder, double frameRate, std::function<void(const Job&)> ended);
    // Stops a queued or running job.
    void Cancel(int job);
    // The job's state; a job never queued reads as failed.
    Job State(int job) const;

private:
    void Work();

    const std::vector<Preset> m_presets;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_running = false;
    bool m_quit = false;
    int m_lastJob = 0;
    struct Entry {
        Job job;
        Preset preset;
        std::string folder;
        double frameRate = 0;
        bool cancel = false;
        std::function<void(const Job&)> ended;
    };
    std::map<int, Entry> m_jobs;
    std::deque<int> m_queue;
};

// A free output name in `folder` for `source` with `extension` ("flv"):
// "clip.flv", else "clip 1.flv", "clip 2.flv", ...
std::string OutputPathFor(const std::string& source, const std::string& folder, const std::string& extension);

} // namespace sedrin
