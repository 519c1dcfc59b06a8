/*
 * Routes the host events of one widget to a C++ object. SetTargetControl installs the static
 * HostEventHandler with the object as user data, and the framework's calls then come back through
 * it to the virtual HandleHostEvent. m_target records the installation, so at most one target is
 * connected at a time.
 */
#include "ui/pellow/BaseEventHandler.h"

#include "ui/pellow/WorkspacePaths.h"

namespace pellowhost {

BaseEventHandler::~BaseEventHandler()
{
    try {
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        Disconnect();
    } catch (...) {
    }
}

std::int32_t BaseEventHandler::HandleHostEvent(PELLOWFourCC, void*, PELLOWDictionaryRef)
{
    return kPellowNotHandled;
}

void BaseEventHandler::Disconnect()
{
    if (m_target)
        PELLOWHostEventRemoveHandler(m_target, this, &HostEventHandler);
    m_target = nullptr;
}

void BaseEventHandler::SetTargetControl(PELLOWWidgetRef widget)
{
    if (!widget)
        return;
    PELLOWHostEventTargetRef target = nullptr;
    if (PELLOWWidgetGetHostEventTarget(widget, &target) != kPellowOK || !target)
        ThrowPanelHostError("a widget has no host event target");
    if (target == m_target)
        return;
    // The old target is released only after the new one was found, so a failed lookup leaves the
    // old connection working. A refused installation leaves the object connected to nothing.
    Disconnect();
    if (PELLOWHostEventInstallHandler(target, this, &HostEventHandler, static_cast<std::int32_t>(std::size(kEventCodes)),
                                      kEventCodes) != kPellowOK)
        ThrowPanelHostError("the host event handler could not be installed");
    m_target = target;
}

std::int32_t BaseEventHandler::HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                                PELLOWDictionaryRef dictionary)
{
    if (!userData)
        return kPellowNotHandled;
    auto* self = static_cast<BaseEventHandler*>(userData);
    try {
        // The handler may destroy its own object (a panel closed for good):
        // the reference keeps it until the bookkeeping below is done.
        const std::shared_ptr<void> keep = self->KeepAlive();
        std::int32_t answer = self->HandleHostEvent(code, context, dictionary);
        // With the target forgotten, a later Disconnect makes no remove call on it.
        if (code == PellowFourCC("dlet"))
            self->m_target = nullptr;
        if (code == PellowFourCC("dscm"))
            answer = kPellowHandled;
        return answer;
    } catch (...) {
        return 1;
    }
}

} // namespace pellowhost
