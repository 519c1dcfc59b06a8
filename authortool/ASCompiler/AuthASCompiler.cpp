#include "ASCompiler/AuthASCompiler.h"

#include <algorithm>

#include <filesystem>
#include <system_error>

#include "ASCompiler/CompilerErrorData.h"
#include "Utility/ConfigurationFolders.h"
#include "ksacompiler/messaging/CompilerMessages.h"

int CAuthASCompiler::gTotalErrors = -1;

namespace {

// The most messages the counter lets through.
constexpr int kMaxCountedErrors = 100;

} // namespace

CAuthASCompiler::CAuthASCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type,
                                 unsigned long flags, int asVersion, CSketchDoc* document)
    : ActionScriptCompiler(playerVersion, info, type, flags, asVersion), m_document(document)
{
}

CAuthASCompiler::~CAuthASCompiler()
{
    FreeReports();
}

void CAuthASCompiler::FreeReports()
{
    while (!m_reports.empty())
        m_reports.pop_back();
}

void CAuthASCompiler::CleanCompiler()
{
    ActionScriptCompiler::CleanCompiler();
    FreeReports();
}

CString CAuthASCompiler::ResolveErrorFilePath()
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    if (folder.IsEmpty())
        return CString();
    if (folder.GetAt(folder.GetLength() - 1) != u'/')
        folder += u'/';
    const CString path = folder + u"ActionScript/ActionScriptErrors.xml";
    std::error_code error;
    return std::filesystem::is_regular_file(path.ToUtf8(), error) ? path : CString();
}

void CAuthASCompiler::ReportError(AsError* error)
{
    if (error)
        m_reports.push_back(std::make_unique<AsError>(*error));
}

bool CAuthASCompiler::ErrorsExist() const
{
    for (const auto& report : m_reports)
        if (!report->IsWarning())
            return true;
    return ActionScriptCompiler::ErrorsExist();
}

void CAuthASCompiler::DumpErrors(const char16_t* location, CompilerErrorInfo* info)
{
    if (m_reports.empty())
        return;
    const int count = static_cast<int>(m_reports.size());
    int toSend = count;
    if (gTotalErrors >= 0) {
        toSend = gTotalErrors >= kMaxCountedErrors ? 0 : std::min(count, kMaxCountedErrors - gTotalErrors);
        gTotalErrors += count;
    }
    CompilerErrorData data;
    data.SetErrorLocation(location ? location : u"");
    data.SetErrorInfo(info);
    for (int i = 0; i < toSend; ++i) {
        const AsError& report = *m_reports[static_cast<size_t>(i)];
        data.SetErrorDescription(report.GetMessage() ? report.GetMessage() : u"");
        data.SetIsWarning(report.IsWarning());
        ksacompiler::messaging::CompilerErrorMessage message{m_document, data};
        ksacompiler::messaging::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
    }
}

void CAuthASCompiler::DumpTotalErrors()
{
    ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({gTotalErrors, 0});
}
