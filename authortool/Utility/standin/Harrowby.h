// Inter-application messaging, as far as the application uses it: target
// specifiers that tell whether another application is installed or running,
// the messaging pump's two facts (busy inside its step, initialised once its
// set-up script ran) and the hook through which its scripts are run.
//
// No messaging service is attached: every target answers "ISNOTINSTALLED"
// unless SetTargetStatus says otherwise, or it is an application of this
// program's own (SetLocalTarget), which this program launches itself and
// whose replies it posts (harrowby::PostIncoming).
#pragma once

#include <functional>
#include <string>

namespace QvObjects::Harrowby {

class Specifier {
public:
    // `name` carries the application's version ("kestobuilder-4.5").
    Specifier(std::u16string name, bool withVersion);

    bool isInstalled() const;
    // "ISNOTINSTALLED", "ISNOTRUNNING" or another state of the target.
    std::u16string status() const;

    // The state `name` answers from now on; empty forgets it.
    static void SetTargetStatus(const std::u16string& name, const std::u16string& status);

    // An application this program starts itself: `launch` starts it (true
    // when it runs), `running` tells whether it runs. Installed, it answers
    // "ISRUNNING" or "ISNOTRUNNING"; empty functions forget it.
    static void SetLocalTarget(const std::u16string& name, std::function<bool()> launch,
                               std::function<bool()> running);

private:
    std::u16string m_name;
};

// Launches the target without parameters: 1 when it was launched (an
// installed target, which counts as running from then on), else 0.
int launchTarget(const std::u16string& name, const std::u16string& parameters, int focus, void* context);
// Whether the target runs: its state is neither "ISNOTINSTALLED" nor
// "ISNOTRUNNING".
bool targetIsRunning(const std::u16string& name);
// Asks the target's windows to the front (nothing without a service).
void bringToFront(const std::u16string& name, void* context);

} // namespace QvObjects::Harrowby

// The application's messaging pump.
class CHarrowbyIdler {
public:
    static CHarrowbyIdler& Get();

    bool IsBusy() const { return m_busy; }
    bool IsInitialized() const { return m_initialized; }
    // The set-up script has run (together with the first script sent).
    void SetInitialized() { m_initialized = true; }
    // The script host loaded the messaging library ("KSLindqvar").
    bool IsPumpEnabled() const { return m_pumpEnabled; }
    void SetPumpEnabled(bool enabled) { m_pumpEnabled = enabled; }
    // Appends the script that makes the messaging object, with the
    // incoming and outgoing logging switches.
    void GetHarrowbyInitString(std::u16string& text) const;
    void SetLogging(bool incoming, bool outgoing);

    // What handles incoming messages inside a pump step (nothing arrives
    // while no messaging service is attached); answers the previous one.
    std::function<void()> SetIncomingHandler(std::function<void()> handler);
    // What runs after each pump step (the queued scripts); answers the
    // previous one.
    std::function<void()> SetAfterStep(std::function<void()> afterStep);
    // One pump step, run from the application's idle time: busy while
    // incoming messages are handled, then the after-step with busy cleared.
    void CheckHarrowbyMessages();

    // Back to the start state, the after-step kept (tests).
    void Reset();

private:
    bool m_busy = false;
    bool m_initialized = false;
    bool m_pumpEnabled = false;
    bool m_logIncoming = false;
    bool m_logOutgoing = false;
    std::function<void()> m_incoming;
    std::function<void()> m_afterStep;
};

namespace harrowby {

// Runs a script text under a file name in the scope of no document.
using ScriptRunner = std::function<void(const std::u16string& script, const std::u16string& fileName)>;
// Installs the runner (an empty one restores the script host's); answers
// the previous one.
ScriptRunner SetScriptRunner(ScriptRunner runner);
void RunScript(const std::u16string& script, const std::u16string& fileName);

// A message that arrived from another application: its body is a script,
// run under `fileName` by the pump's next step on the main thread. Any
// thread may post.
void PostIncoming(std::u16string body, std::u16string fileName);
// Messages posted and not yet run (tests).
size_t PendingIncoming();

} // namespace harrowby
