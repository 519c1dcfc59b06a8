/*
 * Puts an embedded movie player into a runtime dialog and ties the movie's accept, cancel and
 * parameter calls to the XMLtoUI entry. The installed maker is read once, in the constructor, so
 * it has to be set before a control is made. The view and its player instance can each be missing,
 * and the methods test for that before they use them.
 */
#include "xmlToUI/SwfControl.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "TestMovie/PlayerInstance.h"
#include "xmlToUI/XMLtoUI.h"

namespace {

CSwfControl::PlayerViewMaker& Maker()
{
    static CSwfControl::PlayerViewMaker maker;
    return maker;
}

}  // namespace

CSwfControl::PlayerViewMaker CSwfControl::SetPlayerViewMaker(PlayerViewMaker maker)
{
    PlayerViewMaker previous = std::move(Maker());
    Maker() = std::move(maker);
    return previous;
}

CSwfControl::CSwfControl()
{
    SetNodeID("CSwfControl");
    if (Maker())
        m_view = Maker()();
    PlayerInstance* instance = m_view ? m_view->GetPlayerInstance() : nullptr;
    // A view without a player is kept, but it gets no handlers and m_xmlToUI stays null.
    if (!instance)
        return;
    m_view->SetPlayerType(kDialogPlayerType);
    m_view->SetDoNotDisplayWaterMark(true);
    m_xmlToUI = XMLtoUI::GetInstance();
    HookUpCallbackFunctionsForXMLTOUI(instance);
}

CSwfControl::~CSwfControl()
{
    // The movie may outlive the dialog's entry for a moment: it calls
    // nothing of it from now on.
    if (PlayerInstance* instance = m_view ? m_view->GetPlayerInstance() : nullptr) {
        instance->SetAcceptHandler({});
        instance->SetCancelHandler({});
        instance->SetGetParameterHandler({});
        instance->SetSetParameterHandler({});
    }
}

void CSwfControl::HookUpCallbackFunctionsForXMLTOUI(PlayerInstance* instance)
{
    if (!m_xmlToUI || !instance)
        return;
    // The handlers capture the entry's pointer and not the control, so running one does not touch
    // the control's members.
    XMLtoUI* entry = m_xmlToUI;
    instance->SetAcceptHandler([entry] { return entry->Accept(); });
    instance->SetCancelHandler([entry] { return entry->Cancel(); });
    instance->SetGetParameterHandler(
        [entry](const CString& name, CString& value) { return entry->GetParameter(name, value); });
    instance->SetSetParameterHandler(
        [entry](const CString& name, CString& value) { return entry->SetParameter(name, value); });
}

bool CSwfControl::LoadFileFromDisk(const CString& path, const double rect[4])
{
    if (!m_view)
        return false;
    bool loaded = false;
    std::error_code ec;
    // With the error code overload a path that cannot be examined counts as not loaded and raises
    // nothing.
    if (!path.IsEmpty() && std::filesystem::is_regular_file(std::filesystem::path(path.ToUtf8()), ec)) {
        try {
            m_view->LoadFromDisk(path);
            loaded = true;
        } catch (const std::exception&) {
            loaded = false;
        }
    }
    if (m_view->GetPlayerInstance()) {
        int width = 0, height = 0;
        // Zero sizes leave the rectangle as given. A rectangle of 100 by 50 with a movie of 320 by
        // 40 becomes 320 by 50.
        if (!m_view->GetMovieBounds(width, height))
            width = height = 0;
        m_view->SetLocalRect({static_cast<float>(rect[0]), static_cast<float>(rect[1]),
                              static_cast<float>(std::max(rect[2], static_cast<double>(width))),
                              static_cast<float>(std::max(rect[3], static_cast<double>(height)))});
    }
    // The view is shown after a failed load too; only the result tells the caller.
    m_view->Show();
    return loaded;
}

void CSwfControl::SetAllowHVExecute(bool allow)
{
    if (PlayerInstance* instance = m_view ? m_view->GetPlayerInstance() : nullptr)
        instance->SetAllowHVExecute(allow);
}

bool CSwfControl::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent&)
{
    if (m_view)
        m_view->GainKeyboardFocus(2);
    return false;
}
