/*
 * Keeps a script's text and length, ties them to an editor buffer and broadcasts when the script
 * appears or disappears. Stored texts and live edits both change m_length, and AnnounceLength
 * compares it with m_announcedLength to decide whether a message is due. A live edit changes the
 * length and marks m_syncState but leaves m_text alone. GetActionText then broadcasts a request,
 * so that a listener can store the current text before it is returned.
 */
#include "ActionTextContainer/ActionTextContainer.h"

#include "ksadocmodel/messaging/src/Messages.h"

namespace msg = ksadocmodel::messaging;

CActionTextContainer::~CActionTextContainer()
{
    msg::GetActionTextContainerReleasedMessageBroadcaster().BroadcastMessage(
        msg::ActionTextContainerReleasedMessage{this});
    if (m_length != 0)
        msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().BroadcastMessage(
            msg::NonEmptyActionContainerRemovedMessage{this});
}

void CActionTextContainer::AnnounceLength()
{
    // A message goes out when exactly one of the two lengths is zero: 0 to 5 sends added, 5 to 0
    // sends removed, 5 to 9 sends nothing.
    if (m_length != m_announcedLength && (m_length == 0 || m_announcedLength == 0)) {
        if (m_length != 0)
            msg::GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage(
                msg::NonEmptyActionContainerAddedMessage{this});
        else
            msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().BroadcastMessage(
                msg::NonEmptyActionContainerRemovedMessage{this});
    }
    m_announcedLength = m_length;
}

int CActionTextContainer::SetActionText(const CString& text, bool quiet)
{
    m_text = text;
    m_length = text.GetLength();
    if (!quiet)
        AnnounceLength();
    // Matters in the quiet case, where AnnounceLength does not run: the next announced change is
    // compared with this length and not with an older one.
    m_announcedLength = m_length;
    m_syncState = kTextSet;
    return m_length;
}

int CActionTextContainer::ReplaceActionText(const CString& text, bool quiet)
{
    const int length = SetActionText(text, quiet);
    if (m_liveBuffer)
        msg::GetUpdateActionTextMessageBroadcaster().BroadcastMessage(msg::UpdateActionTextMessage{this, true});
    return length;
}

const CString& CActionTextContainer::GetActionText()
{
    if (m_liveBuffer && m_syncState == kLiveEdited) {
        msg::GetUpdateActionTextMessageBroadcaster().BroadcastMessage(msg::UpdateActionTextMessage{this, false});
        // Set after the broadcast, because a listener that answers through SetActionText leaves
        // kTextSet behind.
        m_syncState = kInSync;
    }
    return m_text;
}

void CActionTextContainer::SetLiveBuffer(void* buffer)
{
    if (!m_liveBuffer)
        m_liveBuffer = buffer;
}

bool CActionTextContainer::OnLiveBufferChanged(const nubratexteditor::UI_TextNotification* n)
{
    if (!n)
        return false;
    const int before = m_length;
    using Notification = nubratexteditor::UI_TextNotification;
    const int count = n->length > 0 ? n->length : 0;
    if (n->modificationFlags & Notification::kInsertText) {
        m_length += count;
        m_syncState = kLiveEdited;
    } else if (n->modificationFlags & Notification::kDeleteText) {
        m_length = m_length > count ? m_length - count : 0;
        m_syncState = kLiveEdited;
    }
    if (m_length != m_announcedLength)
        AnnounceLength();
    return m_length != before;
}

void CActionTextContainer::SetSelectionAndScroll(std::pair<int, int> selection, int scroll)
{
    m_selection = selection;
    m_scroll = scroll;
}

void CActionTextContainer::GetSelectionAndScroll(std::pair<int, int>& selection, int& scroll) const
{
    selection = m_selection;
    scroll = m_scroll;
}
