#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"

#include "ui/swfviewer/KestoPlayerInstance.h"

namespace tarvel::dialogs {

void DimAndCuePointPlayerWnd::InstallCallFunctionHandler()
{
    if (auto* player = GetPlayerInstance())
        player->SetCallFunctionHandler([this](const char16_t* name, QXAFunctionArgList& arguments) {
            return static_cast<QXError>(QXA_CallFunctionCallback(name, arguments));
        });
}

int DimAndCuePointPlayerWnd::QXA_CallFunctionCallback(const char16_t* name, const QXAFunctionArgList& arguments)
{
    return m_replies.HandleCall(CString(name ? name : u""), arguments, m_dialog);
}

} // namespace tarvel::dialogs
