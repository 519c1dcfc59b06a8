#include "Utility/HarrowbyIdler.h"

#include <utility>
#include <vector>

#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/Message.h"

namespace {

using QvObjects::Harrowby;
using QvObjects::SoString;

// The script host's entry for scripts that belong to no document.
void RunThroughScriptHost(const std::u16string& script, const std::u16string&)
{
    kestoprocore::hvexecute::GetMasterHVExecuteHandler()->HandleHVExecute(script, nullptr);
}

harrowby::ScriptRunner& HarrowbyRunner()
{
    static harrowby::ScriptRunner runner = RunThroughScriptHost;
    return runner;
}

// The main instance's handler of scripts: the body goes to the stage
// view's queue, which the pump's step runs; the sender is answered at once.
class ScriptHandler : public Harrowby::MsgHandler {
public:
    int handleMessage(int kind, Harrowby::Message& message, SoString* result) override
    {
        // Replies and notices carry no script for this application.
        if (kind != 1 || message.body.isEmpty())
            return 0;
        const SoString name = message.getUserHeaderValue(CHarrowbyIdler::kScriptNameHeader);
        CHarrowbyIdler::Get().TakeIncomingScript(
            harrowby::FromMessageText(message.body.c_str(), message.body.length()),
            name.isEmpty() ? std::u16string(CHarrowbyIdler::kIncomingScriptName)
                           : harrowby::FromMessageText(name.c_str(), name.length()));
        if (result)
            result->assign("");
        return 0;
    }
};

} // namespace

CHarrowbyIdler& CHarrowbyIdler::Get()
{
    static CHarrowbyIdler idler;
    return idler;
}

bool CHarrowbyIdler::Start(const std::u16string& appSpecifier)
{
    if (m_started)
        return true;
    const std::string name = harrowby::ToMessageText(appSpecifier);
    if (!Harrowby::InitTerm::init(SoString(name.c_str()), false))
        return false;
    if (QvObjects::HarrowbyConnector* connector = QvObjects::HarrowbyConnector::get())
        connector->registerOwnApplication();
    if (Harrowby* main = Harrowby::get(nullptr))
        delete main->changeHandler(new ScriptHandler);
    m_started = true;
    return true;
}

void CHarrowbyIdler::Stop()
{
    if (!m_started)
        return;
    Harrowby::InitTerm::term();
    m_started = false;
}

void CHarrowbyIdler::GetHarrowbyInitString(std::u16string& text)
{
    if (m_loggingReader) {
        bool incoming = false, outgoing = false;
        m_loggingReader(incoming, outgoing);
        SetLogging(incoming, outgoing);
    }
    m_appSpecifier = LoadLocalizedText("$$$/private/HARROWBY/IDS_APP_SPECIFIER=kesto-13.0");
    text += u"if (KSLindqvar != undefined) { if (KSLindqvar.init != undefined) KSLindqvar.init(\"";
    text += m_appSpecifier;
    text += u"\"";
    if (m_logIncoming)
        text += u",true";
    if (m_logOutgoing)
        text += u",true";
    text += u"); }";
}

void CHarrowbyIdler::SetLogging(bool incoming, bool outgoing)
{
    m_logIncoming = incoming;
    m_logOutgoing = outgoing;
}

CHarrowbyIdler::LoggingReader CHarrowbyIdler::SetLoggingReader(LoggingReader reader)
{
    return std::exchange(m_loggingReader, std::move(reader));
}

std::function<void()> CHarrowbyIdler::SetIncomingHandler(std::function<void()> handler)
{
    return std::exchange(m_incoming, std::move(handler));
}

std::function<void()> CHarrowbyIdler::SetAfterStep(std::function<void()> afterStep)
{
    return std::exchange(m_afterStep, std::move(afterStep));
}

CHarrowbyIdler::ScriptSink CHarrowbyIdler::SetIncomingScriptSink(ScriptSink sink)
{
    return std::exchange(m_sink, std::move(sink));
}

void CHarrowbyIdler::TakeIncomingScript(const std::u16string& script, const std::u16string& fileName)
{
    if (m_sink)
        m_sink(script, fileName);
    else
        harrowby::RunScript(script, fileName);
}

void CHarrowbyIdler::RunExtensionScript()
{
    std::u16string script;
    const char16_t* fileName = kPumpScriptName;
    if (!m_initialized) {
        GetHarrowbyInitString(script);
        script += u" if (KSLindqvar != undefined && KSLindqvar.pump != undefined) KSLindqvar.pump();";
        fileName = kInitScriptName;
        m_initialized = true;
    } else {
        script = u"if (KSLindqvar != undefined) { if (KSLindqvar.pump != undefined) KSLindqvar.pump(); }";
        if (!m_editorNotified) {
            m_editorNotified = true;
            script += u"\nif(KSLindqvar != undefined && KSLindqvar.isRunning(\"" + m_codeEditorSpecifier + u"\")) {\n";
            script += u"\tvar harrowby = new Harrowby;\n";
            script += u"\tharrowby.target = '" + m_codeEditorSpecifier + u"';\n";
            script += u"\tharrowby.body = 'zb.init()';\n";
            script += u"\tharrowby.send();\n";
            script += u"}";
        }
    }
    harrowby::RunScript(script, fileName);
}

int CHarrowbyIdler::CheckHarrowbyMessages()
{
    // A script this check runs that asks for another check gets nothing.
    if (m_busy)
        return 0;
    m_busy = true;
    try {
        Harrowby::pump(Harrowby::kBoth, nullptr);
        if (m_incoming)
            m_incoming();
        if (m_pumpEnabled)
            RunExtensionScript();
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    if (m_afterStep)
        m_afterStep();
    return 1;
}

void CHarrowbyIdler::Reset()
{
    std::function<void()> afterStep = std::move(m_afterStep);
    ScriptSink sink = std::move(m_sink);
    LoggingReader reader = std::move(m_loggingReader);
    const bool started = m_started;
    *this = CHarrowbyIdler();
    m_afterStep = std::move(afterStep);
    m_sink = std::move(sink);
    m_loggingReader = std::move(reader);
    m_started = started;
}

namespace harrowby {

ScriptRunner SetScriptRunner(ScriptRunner runner)
{
    return std::exchange(HarrowbyRunner(), runner ? std::move(runner) : ScriptRunner(RunThroughScriptHost));
}

void RunScript(const std::u16string& script, const std::u16string& fileName)
{
    HarrowbyRunner()(script, fileName);
}

bool PostToSelf(const std::u16string& sender, const std::u16string& script, const std::u16string& fileName)
{
    Harrowby* main = Harrowby::get(nullptr);
    if (!main)
        return false;
    Harrowby::Message message;
    message.target = main->getAppName();
    message.sender.assign(ToMessageText(sender).c_str());
    const std::string body = ToMessageText(script);
    message.body.assign(body.c_str(), static_cast<long>(body.size()));
    message.setHeader(CHarrowbyIdler::kScriptNameHeader, ToMessageText(fileName).c_str());
    return main->send(message, false, 0, nullptr);
}

std::string ToMessageText(const std::u16string& text)
{
    const SoString converted(reinterpret_cast<const unsigned short*>(text.data()), static_cast<long>(text.size()));
    return std::string(converted.c_str(), static_cast<size_t>(converted.length()));
}

std::u16string FromMessageText(const char* text, long length)
{
    const SoString bytes(text, length);
    std::vector<unsigned short> units(static_cast<size_t>(bytes.length()) + 1, 0);
    bytes.convertToUtf16(units.data(), static_cast<unsigned long>(bytes.length()) + 1);
    std::u16string out;
    for (unsigned short u : units) {
        if (u == 0)
            break;
        out += static_cast<char16_t>(u);
    }
    return out;
}

} // namespace harrowby
