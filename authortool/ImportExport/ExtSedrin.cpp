#include "ImportExport/ExtSedrin.h"

#include <string>
#include <string_view>

#include "History/TransactionDescriptor.h"
#include "Utility/Localizer.h"
#include "Utility/HarrowbyIdler.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/Specifier.h"
#include "revozodod/NumberText.h"

struct SExtSedrinHarrowbySpecifier : QvObjects::Harrowby::Specifier {
    using Specifier::Specifier;
};

namespace {

constexpr const char* kSedrinTarget = "sedrin";

// The encoder this program carries, as an instance of the application's
// messaging context under the encoder's specifier (null while it does not
// run).
QvObjects::Harrowby* gCarriedInstance = nullptr;

void DropCarriedInstance()
{
    if (!gCarriedInstance)
        return;
    if (QvObjects::HarrowbyContext* context = QvObjects::Harrowby::getSharedContext())
        if (context->removeInstance(gCarriedInstance))
            delete gCarriedInstance;
    gCarriedInstance = nullptr;
}

// The encoder's answer, a script for the application: delivered into the
// main instance's incoming queue, which the pump's next step runs.
void Reply(const CString& script)
{
    harrowby::PostToSelf(CExtSedrin::kSedrinSpecifier, script.Str(), CExtSedrin::kScriptName);
}

} // namespace

long CExtSedrin::m_refCount = 0;
SExtSedrinHarrowbySpecifier* CExtSedrin::m_dozadeSpecifier = nullptr;
bool CExtSedrin::m_bGetPresetCalled = false;
std::shared_ptr<sedrin::StandAlone> CExtSedrin::s_standAlone;
int CExtSedrin::s_lastJob = 0;

namespace {

// A value for a single-quoted literal of the encoder's script, which
// itself sits in a double-quoted literal of the request script.
std::u16string Inner(const CString& value)
{
    return TransactionDescriptor::EscapeQuotes(TransactionDescriptor::EscapeQuotes(value)).Str();
}

std::u16string AppSpecifier(const CString& appSpec)
{
    return Inner(appSpec.IsEmpty() ? CString(CExtSedrin::kDefaultAppSpecifier) : appSpec);
}

std::u16string TargetFormat()
{
    return LoadLocalizedText(CExtSedrin::kTargetFormatKey);
}

// The request around the encoder's script, `body`: lines that each end in
// a line continuation inside the body's string (the encoding request's
// last line ends in the string's closing quote instead).
CString Request(const std::u16string& body)
{
    std::u16string text = u"var hb = new Harrowby;\n";
    text += u"hb.target = \"sedrin\";\n";
    text += u"hb.body = \"";
    text += body;
    text += u"\";\n";
    text += u"hb.send();\n";
    return CString(std::move(text));
}

void Line(std::u16string& body, std::u16string_view line)
{
    body += line;
    body += u"\\\n";
}

// The end of SendResult, which sends the reply's `strBody` to the
// application, and the encoder of the format (already escaped).
void ReplyAndEncoder(std::u16string& body, const CString& appSpec, const std::u16string& format)
{
    Line(body, u"var hb = new Harrowby;");
    Line(body, u"hb.target = '" + AppSpecifier(appSpec) + u"';");
    Line(body, u"hb.body = strBody;");
    Line(body, u"hb.send();");
    Line(body, u"}");
    Line(body, u"encHost = app.getEncoderHost();");
    Line(body, u"encoder = encHost.createEncoderForFormat('" + format + u"');");
}

} // namespace

long CExtSedrin::InitDozade(const CString&)
{
    delete m_dozadeSpecifier;
    m_dozadeSpecifier = new SExtSedrinHarrowbySpecifier(kSedrinTarget, true);
    static_cast<void>(m_dozadeSpecifier->isInstalled());
    ++m_refCount;
    return 0;
}

long CExtSedrin::ReleaseDozade()
{
    if (m_refCount < 1)
        return -1;
    delete m_dozadeSpecifier;
    m_dozadeSpecifier = nullptr;
    --m_refCount;
    return 0;
}

long CExtSedrin::LaunchStandAlone(const CString&)
{
    // The registered target stands for the messaging object: the link is
    // usable while it is there.
    if (m_refCount == 0 || !m_dozadeSpecifier)
        return -1;
    int launched = 0;
    if (s_standAlone) {
        // The carried encoder runs inside this program: launched, it is an
        // instance of the application's own messaging context.
        QvObjects::HarrowbyContext* context = QvObjects::Harrowby::getSharedContext();
        if (context && s_standAlone->Launch()) {
            if (!gCarriedInstance || !context->findInstance(gCarriedInstance))
                gCarriedInstance = QvObjects::Harrowby::createInstance(QvObjects::SoString(kSedrinTarget), false, context);
            launched = gCarriedInstance ? 1 : 0;
        }
    } else {
        launched = QvObjects::Harrowby::launchTarget(kSedrinTarget, "", 0, nullptr);
    }
    QvObjects::Harrowby::bringToFront(kSedrinTarget, nullptr);
    return launched;
}

bool CExtSedrin::IsSedrinLaunched(const CString&)
{
    if (m_refCount == 0 || !m_dozadeSpecifier)
        return false;
    return QvObjects::Harrowby::targetIsRunning(kSedrinTarget);
}

void CExtSedrin::ResetGetPresetCallFlag()
{
    m_bGetPresetCalled = false;
}

CString CExtSedrin::PresetRequestScript(const CString& appSpec, const CString& format)
{
    const std::u16string target = Inner(format.IsEmpty() ? CString(TargetFormat()) : format);
    std::u16string body;
    Line(body, u"function SendResult(resultString)");
    Line(body, u"{");
    Line(body, u"var strBody = \\\"ks.getDocumentDOM().setEncoderPresetList('\\\";");
    Line(body, u"strBody += resultString;");
    Line(body, u"strBody += \\\"');\\\";");
    ReplyAndEncoder(body, appSpec, target);
    Line(body, u"presets = encoder.getPresetList();");
    Line(body, u"joinPresetListStr = presets.join(':');");
    Line(body, u"SendResult(joinPresetListStr);");
    Line(body, u"Harrowby.bringToFront('sedrin');");
    return Request(body);
}

void CExtSedrin::InstallStandAlone(std::shared_ptr<sedrin::StandAlone> encoder)
{
    DropCarriedInstance();
    s_standAlone = std::move(encoder);
    s_lastJob = 0;
}

sedrin::Job CExtSedrin::EncodeJob(int job)
{
    if (!s_standAlone) {
        sedrin::Job none;
        none.state = sedrin::Job::kFailed;
        return none;
    }
    return s_standAlone->State(job);
}

void CExtSedrin::StopEncode(int job)
{
    if (s_standAlone)
        s_standAlone->Cancel(job);
}

CString CExtSedrin::PresetListReply(const std::vector<sedrin::Preset>& presets)
{
    std::u16string list;
    for (const sedrin::Preset& preset : presets) {
        if (!list.empty())
            list += u':';
        list += CString::FromUtf8(preset.uuid + "#" + preset.name).Str();
    }
    return CString(u"ks.getDocumentDOM().setEncoderPresetList('" +
                   TransactionDescriptor::EscapeQuotes(CString(list)).Str() + u"');");
}

CString CExtSedrin::EncodeReply(const CString& source, int error)
{
    return CString(u"ks.showEncoderError('" + TransactionDescriptor::EscapeQuotes(source).Str() + u"|" +
                   CString::FromUtf8(std::to_string(error)).Str() + u"');");
}

long CExtSedrin::GetPresetList(const CString& appSpec, const CString& format)
{
    if (m_bGetPresetCalled)
        return 0;
    if (s_standAlone) {
        // Sent; an encoder that does not run answers nothing.
        m_bGetPresetCalled = true;
        if (gCarriedInstance && s_standAlone->IsRunning()) {
            const std::vector<sedrin::Preset> presets = s_standAlone->PresetList(
                (format.IsEmpty() ? CString(TargetFormat()) : format).ToUtf8());
            if (!presets.empty())
                Reply(PresetListReply(presets));
        }
        return 0;
    }
    const long result = SendExecuteScript(PresetRequestScript(appSpec, format), 0);
    if (result == 0)
        m_bGetPresetCalled = true;
    return result;
}

CString CExtSedrin::EncodeRequestScript(const CString& appSpec, const CString& preset, const CString& source,
                                        const CString& destination, bool setFrameRate, double frameRate)
{
    const std::u16string from = Inner(source);
    std::u16string body;
    Line(body, u"function SendResult(resultString)");
    Line(body, u"{");
    Line(body, u"var strSrc = '" + from + u"|';");
    Line(body, u"var strBody = \\\"ks.showEncoderError('\\\" + strSrc + resultString + \\\"');\\\";");
    ReplyAndEncoder(body, appSpec, Inner(CString(TargetFormat())));
    if (!preset.IsEmpty())
        Line(body, u"encoder.loadPreset('" + Inner(preset) + u"');");
    if (setFrameRate) {
        const std::u16string rate = revozodod::utility::NumberToString(frameRate, 1, 2, 0, 64);
        Line(body, u"encoder.setFrameRate('" + Inner(CString(rate)) + u"');");
    }
    Line(body, u"var err = encoder.encode('" + from + u"','" + Inner(destination) + u"');");
    Line(body, u"SendResult(err.toString());");
    body += u"Harrowby.bringToFront('sedrin');";
    return Request(body);
}

long CExtSedrin::StartEncodePreset(const CString& appSpec, const CString& preset, const CString& source,
                                   const CString& destination, bool setFrameRate, const double& frameRate)
{
    if (source.IsEmpty())
        return -2;
    if (s_standAlone) {
        // The encoder names the output after the source in `destination`
        // (the source's folder when empty); it answers when the encoding
        // ends, except after a stop, which the author asked for.
        const int job = s_standAlone->Encode(
            CString(TargetFormat()).ToUtf8(), preset.ToUtf8(), source.ToUtf8(), destination.ToUtf8(),
            setFrameRate ? frameRate : 0, [source](const sedrin::Job& ended) {
                if (ended.state != sedrin::Job::kCancelled)
                    Reply(EncodeReply(source, ended.error));
            });
        if (job > 0)
            s_lastJob = job;
        else if (gCarriedInstance && s_standAlone->IsRunning())
            Reply(EncodeReply(source, sedrin::kEncodeFailed));
        return 0;
    }
    return SendExecuteScript(EncodeRequestScript(appSpec, preset, source, destination, setFrameRate, frameRate), 0);
}

long CExtSedrin::SendExecuteScript(const CString& script, const long&)
{
    CHarrowbyIdler& pump = CHarrowbyIdler::Get();
    std::u16string text;
    if (pump.NeedsInitScript())
        pump.GetHarrowbyInitString(text);
    text += script.Str();
    // The messaging layer always has a runner for scripts of no document
    // (the script host's entry); its errors are the host's to report.
    harrowby::RunScript(text, kScriptName);
    return 0;
}
