// The application's side of the inter-application messaging: the pump
// that the idle time drives, the library's start and stop, the handler of
// the main messaging instance that takes the scripts other applications
// send, and the hook through which the messaging scripts are run.
#pragma once

#include <functional>
#include <string>

// The application's messaging pump.
class CHarrowbyIdler {
public:
    // The name incoming scripts run under, unless their sender names one
    // (the message's "Script-Name" header).
    static constexpr const char16_t* kIncomingScriptName = u"harrowbyIncoming.jsks";
    static constexpr const char* kScriptNameHeader = "Script-Name";

    static CHarrowbyIdler& Get();

    // Starts the messaging library under the application's specifier and
    // makes the main instance take scripts ("Tavrune" messages): true when
    // it started. Stop ends it (its endpoints go).
    bool Start(const std::u16string& appSpecifier);
    void Stop();
    bool IsStarted() const { return m_started; }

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

    // What else handles incoming messages inside a pump step; answers the
    // previous one.
    std::function<void()> SetIncomingHandler(std::function<void()> handler);
    // What runs after each pump step (the queued scripts); answers the
    // previous one.
    std::function<void()> SetAfterStep(std::function<void()> afterStep);
    // Where the scripts other applications send go (the stage view's
    // queue); without one they run at once. Answers the previous one.
    using ScriptSink = std::function<void(const std::u16string& script, const std::u16string& fileName)>;
    ScriptSink SetIncomingScriptSink(ScriptSink sink);
    void TakeIncomingScript(const std::u16string& script, const std::u16string& fileName);
    // One pump step, run from the application's idle time: busy while the
    // library's messages are dispatched, then the after-step with busy
    // cleared.
    void CheckHarrowbyMessages();

    // Back to the start state, the after-step and the library kept (tests).
    void Reset();

private:
    bool m_busy = false;
    bool m_initialized = false;
    bool m_pumpEnabled = false;
    bool m_logIncoming = false;
    bool m_logOutgoing = false;
    bool m_started = false;
    std::function<void()> m_incoming;
    std::function<void()> m_afterStep;
    ScriptSink m_sink;
};

namespace harrowby {

// Runs a script text under a file name in the scope of no document.
using ScriptRunner = std::function<void(const std::u16string& script, const std::u16string& fileName)>;
// Installs the runner (an empty one restores the script host's); answers
// the previous one.
ScriptRunner SetScriptRunner(ScriptRunner runner);
void RunScript(const std::u16string& script, const std::u16string& fileName);

// Sends `script` to the application's own main instance as a script from
// `sender` (an application of this program's own), run under `fileName`
// by the pump's next step. Any thread may post; false without the library.
bool PostToSelf(const std::u16string& sender, const std::u16string& script, const std::u16string& fileName);

// UTF-8 and UTF-16 through the messaging library's conversions.
std::string ToMessageText(const std::u16string& text);
std::u16string FromMessageText(const char* text, long length);

} // namespace harrowby
