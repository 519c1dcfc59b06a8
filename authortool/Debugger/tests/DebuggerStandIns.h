// What tests of the debugger put in place of the Java service and of the
// application: a dozade that notes each request, a host whose main-thread
// queue the test runs, and a debug player file for the start checks.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "Debugger/vrex/VrexDebugHost.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexServiceDozade.h"
#include "Debugger/vrex/VrexThreadManager.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "mivrel/String.h"

namespace vrextest {

// The comma depends on whether text is still empty, so {1, 2} gives "1,2" and no ids give an empty
// string.
inline std::string Joined(const std::vector<long long>& ids)
{
    std::string text;
    for (long long id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

inline std::string U8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

// A launch record's texts in order, then its number.
inline std::string LaunchTexts(const VayloLaunchInfo& info)
{
    std::string text = info.m_launcherPath.ToUtf8() + ", " + info.m_launchSettings.ToUtf8() + ", " +
                       info.m_third.ToUtf8() + ", " + info.m_launchMode.ToUtf8();
    // Empty texts keep their separators, so a text's position in the result tells which field it
    // came from.
    for (const CString& further : info.m_further)
        text += ", " + further.ToUtf8();
    return text + ", " + std::to_string(info.m_launchNumber);
}

// The service's side as the manager's requests reach it.
class RecordingDozade : public VrexServiceDozade {
public:
    // The list belongs to the caller and is held by reference, so it must outlive the dozade.
    // Requests to several dozades made by one factory end up in the same list, in order.
    explicit RecordingDozade(std::vector<std::string>& calls) : m_calls(calls) {}
    bool StartDebugServerSocket(bool launch, const std::u16string& url, const std::u16string& player,
                                const std::u16string& breakpoints, int flags, bool debug,
                                const VayloLaunchInfo* info) override
    {
        // The launch record adds its texts only when there is one; without it the entry ends after
        // "debug" or "run".
        m_calls.push_back("start(" + std::string(launch ? "launch" : "wait") + ", " + U8(url) + ", " + U8(player) +
                          ", " + U8(breakpoints) + ", " + std::to_string(flags) + ", " +
                          (debug ? "debug" : "run") + (info ? ", " + LaunchTexts(*info) : "") + ")");
        return true;
    }
    bool DoConnect(int port, const std::u16string& breakpoints, int) override
    {
        m_calls.push_back("connect(" + std::to_string(port) + ", " + U8(breakpoints) + ")");
        return true;
    }
    bool DoResume() override { return Note("resume"); }
    bool DoDisconnect() override { return Note("disconnect"); }
    bool DoStep(int kind) override { return Note("step(" + std::to_string(kind) + ")"); }
    bool RequestVariables(int frame) override { return Note("vars(" + std::to_string(frame) + ")"); }
    bool RequestMembers(int frame, const std::vector<long long>& ids) override
    {
        return Note("members(" + std::to_string(frame) + ", " + Joined(ids) + ")");
    }
    // The index list is left unnamed and does not reach the note, as with the last argument of
    // DoConnect and the frame of SetVariableDisplayFlag. A test with this dozade cannot check
    // those values.
    bool RequestExpandedMembers(int frame, const std::vector<int>&, const std::vector<long long>& ids) override
    {
        return Note("expanded(" + std::to_string(frame) + ", " + Joined(ids) + ")");
    }
    bool SetVariableDisplayFlag(int flag, bool value, int frame) override
    {
        return Note("flag(" + std::to_string(flag) + ", " + (value ? "on" : "off") + ")");
    }
    bool SetVariableValue(const std::vector<long long>& ids, const std::u16string& name,
                          const std::u16string& value) override
    {
        return Note("set(" + Joined(ids) + ", " + U8(name) + ", " + U8(value) + ")");
    }
    bool ToggleBreakpoint(int action, const std::u16string& location, int line) override
    {
        return Note("bp(" + std::to_string(action) + ", " + U8(location) + ", " + std::to_string(line) + ")");
    }
    bool ToggleMultipleBreakpoints(int action, const std::u16string& location, const std::vector<int>& lines) override
    {
        std::string text;
        for (int line : lines)
            text += (text.empty() ? "" : ",") + std::to_string(line);
        return Note("bps(" + std::to_string(action) + ", " + U8(location) + ", " + text + ")");
    }

private:
    // Like the start and connect requests, a noted request reports success, so the manager never
    // meets a refusal from this dozade.
    bool Note(const std::string& call)
    {
        m_calls.push_back(call);
        return true;
    }
    std::vector<std::string>& m_calls;
};

// The main thread's queue, run by the test; the workspace and the other
// applications as notes.
class TestHost : public VrexDebugHost {
public:
    // Tasks are only queued here, and possibly from a thread of the service, hence the lock.
    // Nothing runs until the test calls RunAll.
    bool PostToMainThread(std::function<void()> task) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
        return true;
    }
    // The call stack panel's chosen frame (-1: the panel is closed).
    int ActiveStackIndex() override { return activeStack; }
    void EnterDebugWorkspace() override { notes.push_back("enter workspace"); }
    void LeaveDebugWorkspace() override { notes.push_back("leave workspace"); }
    void BringToFront(const std::u16string& application) override { notes.push_back("front " + U8(application)); }
    void OpenWith(const std::u16string& file, const std::u16string& application) override
    {
        notes.push_back("open " + U8(file) + " with " + U8(application));
    }
    std::size_t Pending()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tasks.size();
    }
    // Runs what was posted, and what that posts, until nothing is left.
    void RunAll()
    {
        for (;;) {
            // The queue is swapped out under the lock and run without it. A task may post again:
            // holding the lock would then block on the mutex, and adding to the vector being
            // walked would invalidate the loop. If A posts B, round one runs A, round two runs B
            // and round three finds nothing and returns. A task that always posts itself again
            // would keep this from ending.
            std::vector<std::function<void()>> now;
            {
                std::lock_guard<std::mutex> lock(mutex);
                now.swap(tasks);
            }
            if (now.empty())
                return;
            for (auto& task : now)
                task();
        }
    }

    // Guards tasks alone; notes and activeStack have no lock and must be used from one thread.
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    std::vector<std::string> notes;
    int activeStack = -1;
};


// What reaches the Output panel, and the message boxes shown.
class Output : public kestoprocore::trace::TraceHandler {
public:
    // Installing hands back the handler that was there, and the destructor puts it back, so
    // objects of this kind must be destroyed in the reverse order of their making.
    Output() : previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~Output() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
    void HandleAppendString(const std::u16string& text) override
    {
        text16 += text;
        ++appends;
    }
    // Clearing empties the text but leaves appends, which goes on counting calls over the whole
    // life of the object.
    void HandleClear() override { text16.clear(); }
    std::string Text() const { return U8(text16); }
    std::u16string text16;
    int appends = 0;
    // Declared last because its initializer installs the handler: members are built in this order,
    // so text16 and appends exist before a text can arrive.
    kestoprocore::trace::TraceHandler* previous;
};

class Alerts : public kestoprocore::alerts::AlertHandler {
public:
    Alerts() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~Alerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    std::vector<std::string> shown;
    kestoprocore::alerts::AlertHandler* previous;

protected:
    // Each box is answered with 1 at once; the second text and the flags are not kept.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(U8(text));
        return 1;
    }
};

// Installs the two above and a debug player for the life of the object;
// the manager is made afresh and destroyed at the end.
class DebuggerStandIns {
public:
    DebuggerStandIns()
    {
        // A manager left from before goes first, so that the Instance() call below makes one with
        // this host and factory already in place.
        CVrexDebugManager::Terminate();
        m_previousHost = CVrexDebugManager::SetHost(&host);
        m_previousFactory = CVrexThreadManager::SetDozadeFactory(
            [this] { return std::unique_ptr<VrexServiceDozade>(new RecordingDozade(calls)); });
        // The process id and a counter keep names apart between test programs running side by side
        // and between objects in one program; process 812 gets a name ending in "812-1" for its
        // first object.
        player = std::filesystem::temp_directory_path() /
                 ("kesto-vrex-player-" + std::to_string(::getpid()) + "-" + std::to_string(++Serial()));
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is configured.
        std::ofstream(player.string()) << "player";
        const CString path = CString::FromUtf8(player.string());
        CVrexDebugManager::Instance()->ConfigurePlayerPath(&path);
    }
    ~DebuggerStandIns()
    {
        // The order matters: queued tasks run while the manager is still there, the manager ends
        // while this host and factory are installed, and only then do the earlier ones return.
        host.RunAll();
        CVrexDebugManager::Terminate();
        CVrexThreadManager::SetDozadeFactory(m_previousFactory);
        CVrexDebugManager::SetHost(m_previousHost);
        std::error_code error;
        // The form with an error code does not throw, which a destructor must not do; a file
        // already gone is no matter.
        std::filesystem::remove(player, error);
    }
    // The installed host pointer and the factory's lambda refer to this very object, and a second
    // destructor would restore and delete twice.
    DebuggerStandIns(const DebuggerStandIns&) = delete;
    DebuggerStandIns& operator=(const DebuggerStandIns&) = delete;

    TestHost host;
    std::vector<std::string> calls;
    std::filesystem::path player;

private:
    static int& Serial()
    {
        static int serial = 0;
        return serial;
    }
    VrexDebugHost* m_previousHost = nullptr;
    VrexDozadeFactory m_previousFactory;
};

} // namespace vrextest
