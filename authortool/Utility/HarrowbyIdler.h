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

    // CheckHarrowbyMessages is running (a script sent meanwhile is queued).
    bool IsBusy() const { return m_busy; }
    // The init script has run (by the pump, or in front of the first
    // script sent to another application).
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized() { m_initialized = true; }
    // A script sent to another application gets the init script in front:
    // the extension is loaded and its init has not run yet. (Without the
    // extension the init script names what is not there and would stop
    // the script behind it.)
    bool NeedsInitScript() const { return m_pumpEnabled && !m_initialized; }
    // The script host loaded the messaging extension ("KSLindqvar"): from
    // then on each check runs its init script once, then its pump script.
    bool IsPumpEnabled() const { return m_pumpEnabled; }
    void SetPumpEnabled(bool enabled) { m_pumpEnabled = enabled; }
    // Appends the script that starts the messaging extension under the
    // application's specifier, with the logging switches of the preferences
    // (read through the reader, then SetLogging).
    void GetHarrowbyInitString(std::u16string& text);
    void SetLogging(bool incoming, bool outgoing);
    // Reads the "LogIncoming" and "LogOutgoing" preferences; answers the
    // previous reader (none: both off).
    using LoggingReader = std::function<void(bool& incoming, bool& outgoing)>;
    LoggingReader SetLoggingReader(LoggingReader reader);
    // The specifier the last init script named (empty before).
    const std::u16string& GetAppSpecifier() const { return m_appSpecifier; }
    // The code editor told once per run that this application is there.
    void SetCodeEditorSpecifier(const std::u16string& specifier) { m_codeEditorSpecifier = specifier; }
    const std::u16string& GetCodeEditorSpecifier() const { return m_codeEditorSpecifier; }
    bool EditorNotified() const { return m_editorNotified; }
    static constexpr const char16_t* kInitScriptName = u"KSLindqvar_init.jsks";
    static constexpr const char16_t* kPumpScriptName = u"KSLindqvar_pump.jsks";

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
    // One pump step, run from the application's timer and idle time: busy
    // while the library's messages are dispatched and the extension's
    // scripts run, then the after-step with busy cleared. 0 at once when
    // called while a check runs (a script the check runs asking again);
    // otherwise 1.
    int CheckHarrowbyMessages();

    // Back to the start state, the after-step, the sink, the logging reader
    // and the library kept (tests).
    void Reset();

private:
    // The extension's script of this check: the init script first, then the
    // pump with the code editor notice once.
    void RunExtensionScript();

    bool m_busy = false;
    bool m_initialized = false;
    bool m_pumpEnabled = false;
    bool m_editorNotified = false;
    bool m_logIncoming = false;
    bool m_logOutgoing = false;
    bool m_started = false;
    std::u16string m_appSpecifier;
    std::u16string m_codeEditorSpecifier = u"kestobuilder-4.5";
    LoggingReader m_loggingReader;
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
