/*
 * Runs the measuring of a video and feeds the results to a dialog. Reload starts a reader,
 * WaitForReader waits for it, and DeliverReplies passes its calls through the player, or straight
 * to the callback when there is no player, into m_replies. InstallCallFunctionHandler has to run
 * once a player instance exists and before replies are delivered through it.
 */
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"

#include <filesystem>
#include <system_error>

#include "ImportExport/FLVLoadDim.h"
#include "Utility/ConfigurationFolders.h"
#include "ui/swfviewer/KestoPlayerInstance.h"

namespace tarvel::dialogs {

void DimAndCuePointPlayerWnd::InstallCallFunctionHandler()
{
    // The handler captures this, so it may be called only while this preview exists.
    if (auto* player = GetPlayerInstance())
        player->SetCallFunctionHandler([this](const char16_t* name, QXAFunctionArgList& arguments) {
            return static_cast<QXError>(QXA_CallFunctionCallback(name, arguments));
        });
}

int DimAndCuePointPlayerWnd::QXA_CallFunctionCallback(const char16_t* name, const QXAFunctionArgList& arguments)
{
    return m_replies.HandleCall(CString(name ? name : u""), arguments, m_dialog);
}

void DimAndCuePointPlayerWnd::Reload(const CuePointsModel& model)
{
    // Drops an earlier reader first, so calls not yet taken from it are never delivered. When the
    // debug movie loads, m_reader stays null: WaitForReader then answers true at once and
    // DeliverReplies false.
    m_reader.reset();
#ifndef NDEBUG
    const CString debugMovie =
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig) + CString(u"CuePointLoaderDebug.swf");
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(debugMovie.ToUtf8()), error) &&
        LoadFileFromDisk(debugMovie.Str(), true)) {
        std::string result;
        QXP_CallFunction2(ReloadRequest(model), result);
        return;
    }
#endif
    m_reader = std::make_unique<MeasuringCalls>(model);
}

std::string DimAndCuePointPlayerWnd::ReloadRequest(const CuePointsModel& model)
{
    return "<invoke name=\"reload\"><arguments>" +
           CuePointsModel::GetExternalInterfaceXML(ValueInfo::kValueTypeVideoContentPath, model.m_contentPath.Str().c_str())
               .ToUtf8() +
           "</arguments></invoke>";
}

bool DimAndCuePointPlayerWnd::WaitForReader(std::chrono::milliseconds bound) const
{
    return !m_reader || m_reader->WaitFinished(bound);
}

bool DimAndCuePointPlayerWnd::DeliverReplies()
{
    std::vector<std::string> calls;
    if (!m_reader || !m_reader->Take(calls) || calls.empty())
        return false;
    for (const std::string& call : calls) {
        if (auto* player = GetPlayerInstance()) {
            player->QXA_CallFunction(call.c_str(), nullptr);
        } else {
            CString name;
            QXAFunctionArgList arguments;
            ParseCallFunctionRequest(call.c_str(), name, arguments);
            QXA_CallFunctionCallback(name.Str().c_str(), arguments);
            // The parsed arguments are freed only after the callback has read them.
            DeleteFunctionArguments(arguments);
        }
    }
    return true;
}

} // namespace tarvel::dialogs
