/*
 * Ties one media item of the library to the external editor working on its source file and brings
 * the edited file back into the document. The constructor notes the file's time, the open methods
 * pass the item to the launcher, and FileModified and Update compare against that time later. Once
 * a response file is set, its reports are consulted first.
 */
#include "SketchView/LaunchAndEditLibraryItem.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "SketchView/SketchView.h"

namespace {

namespace fs = std::filesystem;

} // namespace

CLaunchAndEditLibraryItem::CommandStarter CLaunchAndEditLibraryItem::SetCommandStarter(CommandStarter starter)
{
    return LaunchAndEdit::SetCommandStarter(std::move(starter));
}

CLaunchAndEditLibraryItem::CLaunchAndEditLibraryItem(CSketchView* view, CMediaElem* item)
    : m_view(view), m_item(item), m_path(item ? item->GetSourcePath() : CString())
{
    m_seen = FileTime();
}

bool CLaunchAndEditLibraryItem::OpenWithPrimaryEditor()
{
    return LaunchAndEdit::OpenMediaWithPrimaryEditor(GetFilePath(), this);
}

bool CLaunchAndEditLibraryItem::OpenWithUserChosenEditor()
{
    return LaunchAndEdit::OpenMediaWithUserChosenEditor(GetFilePath(), this);
}

bool CLaunchAndEditLibraryItem::OpenWithKalloway()
{
    return LaunchAndEdit::OpenMediaWithKalloway(GetFilePath());
}

int64_t CLaunchAndEditLibraryItem::FileTime() const
{
    return FileTimeOf(m_path);
}

// Any difference counts, so a file replaced by an older copy is noticed too; a time of 0 never
// counts as a change.
bool CLaunchAndEditLibraryItem::FileModified()
{
    if (!m_responseFilePath.IsEmpty())
        return CLaunchAndEditItem::FileModified();
    const int64_t now = FileTime();
    return now != 0 && now != m_seen;
}

bool CLaunchAndEditLibraryItem::Update()
{
    bool result = true;
    if (!m_responseFilePath.IsEmpty()) {
        // Error and cancel states leave before any reload. A finished session returns false but
        // still takes over a last change of the file, and an update goes on to the same check.
        const int state = ScanBexleyResponseFile();
        switch (state) {
        case kResponseUnreadable:
        case kResponseError:
        case kResponseCancelled: return false;
        case kResponseDone: result = false; break;
        case kResponseUpdated:
            if (const int64_t time = FileTimeOf(m_responseFilePath))
                m_responseFileTime = time;
            break;
        default: return true;
        }
    }
    if (!m_item)
        return result;
    // The file changed since the item last took it (the pending reload).
    const int64_t now = FileTime();
    if (now != 0 && now != m_seen) {
        if (!m_view || !m_view->ReloadLibraryMedia(m_item, m_path)) {
            result = false;
        } else {
            // The document holds a changed item (its library has heard of
            // it), and the stage draws it again.
            if (CSketchDoc* doc = m_view->GetDocument())
                doc->SetModifiedFlag(true);
            m_view->InvalidateDocRect(nullptr, false, false);
        }
        // Noted even after a failed reload, so the same state of the file is not tried again until
        // it is written anew.
        m_seen = now;
    }
    return result;
}

bool CLaunchAndEditLibraryItem::References(void* item)
{
    // The media item's library-item part is not where the media item starts.
    return item && m_item && item == static_cast<CLibraryItem*>(m_item);
}

bool CLaunchAndEditLibraryItem::Equals(CLaunchAndEditItem* other)
{
    // The cast is needed because References receives an untyped pointer and compares it with the
    // library-item part.
    return other && m_item && other->IsLibraryItem() && other->References(static_cast<CLibraryItem*>(m_item));
}

void CLaunchAndEditLibraryItem::RemoveTempImageLink()
{
    if (!m_item || !m_item->IsMediaBits())
        return;
    auto* bits = static_cast<CMediaBits*>(m_item);
    if (!bits->tempImageLink)
        return;
    // Cleared before the file is touched, so a second call does nothing.
    bits->tempImageLink = false;
    const CString path = bits->GetAbsPathName();
    std::error_code error;
    if (!path.IsEmpty() && fs::exists(fs::path(path.ToUtf8()), error)) {
        fs::remove(fs::path(path.ToUtf8()), error);
        bits->SetFullPathName(u"", false);
    }
}
