/*
 * Pairs a raw pointer with a registration on the object's unlink broadcaster, so the link can be
 * emptied before the pointer goes stale.
 */
#include "MFCInfrastructure/ObserverLink.h"

CObserverLink::~CObserverLink()
{
    if (m_object)
        StopListeningTo(m_object->GetUnlinkBroadcaster());
}

void CObserverLink::Set(CPicObj* object)
{
    // Leaving first keeps one registration when the same object is set twice.
    Unlink();
    if (!object)
        return;
    m_object = object;
    ListenTo(object->GetUnlinkBroadcaster());
}

void CObserverLink::Unlink()
{
    if (m_object)
        StopListeningTo(m_object->GetUnlinkBroadcaster());
    m_object = nullptr;
}

void CObserverLink::ListenToMessage(const CPicObj::UnlinkPicObjMessage& message)
{
    if (message.object && message.object == m_object)
        Unlink();
}
