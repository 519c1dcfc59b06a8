// CActionTextContainer: the script text of a frame or an instance as the
// script editor sees it. While the editor has the script open, its live
// buffer is attached: edits arrive as notifications that keep the length
// current, and the text is copied back from the editor when asked for.
//
// Listeners hear when a container gains a script (its length goes from 0
// to non-zero), loses it (from non-zero to 0, or a non-empty container is
// destroyed) and when a container is destroyed.
#pragma once

#include <utility>

#include "mivrel/String.h"
#include "nubraui/texteditor/TextNotification.h"


class CActionTextContainer
{
public:
    // How the text relates to the editor's buffer.
    enum SyncState : int { kInSync = 0, kTextSet = 1, kLiveEdited = 2 };

    CActionTextContainer() = default;
    CActionTextContainer(const CActionTextContainer&) = delete;
    CActionTextContainer& operator=(const CActionTextContainer&) = delete;
    // Sends the released message and, when it holds a script, the removed
    // message.
    virtual ~CActionTextContainer();

    // Stores the text; unless quiet, a change between empty and not empty is
    // announced. Answers the new length.
    int SetActionText(const CString& text, bool quiet = false);
    // Stores a text that comes from elsewhere than the editor (a script, an
    // undo, a replace, a paste): as SetActionText, and an editor that holds
    // the container's buffer is told to show the new text.
    int ReplaceActionText(const CString& text, bool quiet = false);
    // The text; while the editor holds edits not copied back, it is asked
    // to copy them first.
    const CString& GetActionText();
    bool HasActions() const { return m_length != 0; }

    // The editor's buffer; attached once, never replaced here.
    void SetLiveBuffer(void* buffer);
    void* GetLiveBuffer() const { return m_liveBuffer; }
    // A modification event of the live buffer: an insertion adds its
    // length, a deletion takes it away; answers whether the length changed.
    bool OnLiveBufferChanged(const nubratexteditor::UI_TextNotification* notification);
    int GetLength() const { return m_length; }
    int GetSyncState() const { return m_syncState; }

    void SetSelectionAndScroll(std::pair<int, int> selection, int scroll);
    void GetSelectionAndScroll(std::pair<int, int>& selection, int& scroll) const;

protected:
    // Announces a change between empty and not empty, then remembers the
    // length as announced.
    void AnnounceLength();

    CString m_text;
    void* m_liveBuffer = nullptr;
    int m_length = 0;
    int m_syncState = kInSync;
    int m_announcedLength = 0;
    std::pair<int, int> m_selection{-1, -1};
    int m_scroll = -1;
};
