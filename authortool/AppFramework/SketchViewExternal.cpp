// The selection taken out of the view (written as a document of its own for
// a script's copy of the selection) and the media it opened in other
// applications.
#include <algorithm>
#include <vector>

#include "AppFramework/LaunchAndEditList.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "XKS/XKSClipboardUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ObjectStore/MediaElem.h"

// Gathers the selected objects and the library content they need, then lets the document write
// them to `path`. False for a null or empty path, without a document or page, or when the write
// throws.
bool CSketchView::WriteXKSForLaunchEdit(const char16_t* path)
{
    CSketchDoc* doc = GetDocument();
    if (!path || !*path || !doc || !m_page)
        return false;
    // Comes before the walk, so the walk collects the selection as this call leaves it.
    ExtractSelection(false, nullptr, false);
    TVectorOfPicObj objects;
    int duration = 1;
    CViewParentIterBU iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        // Without a keyframe the duration stays 1, and a keyframe reporting 0 frames counts as 1.
        if (auto* key = dynamic_cast<CPicFrame*>(frame))
            duration = std::max(1, key->GetDuration());
        // Goes from the last child back to the first, so a frame's frontmost object is listed
        // first. The search keeps an object met twice from being listed twice.
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev())
            if (object->IsSelected() && std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
    }
    // Links among the written objects are mended for the copy only, while
    // the tracker lives.
    ChangedConnectionTracker tracker;
    if (!objects.empty())
        ConnectionInitiator::FixConnections(&objects, &tracker);
    std::vector<CLibraryItem*> folderItems;
    std::vector<CLibraryItem*> items;
    XKSClipboardUtilities::CollectLibraryContent(doc, std::vector<CPicObj*>(objects.begin(), objects.end()),
                                                 folderItems, items);
    TVectorOfLibraryFolders folders;
    // An item that is not a folder fails the cast and is left out.
    for (CLibraryItem* item : folderItems)
        if (auto* folder = dynamic_cast<CLibraryFolder*>(item))
            folders.push_back(folder);
    TVectorOfLibraryItemRefs refs;
    // These references are allocated here and stay owned by this function; the loop after the
    // write deletes them.
    for (CLibraryItem* item : items)
        refs.push_back(new CLibraryItemRef(*item));
    bool ok = false;
    // An exception ends here as a plain failure, so the deletion below runs whether or not the
    // write succeeds.
    try {
        ok = doc->WriteXKSForLaunchEdit(path, folders, refs, objects, duration);
    } catch (...) {
        ok = false;
    }
    for (CLibraryItemRef* ref : refs)
        delete ref;
    return ok;
}

namespace msg = ksadocmodel::messaging;

// The view's list, dropping the items of a media item that goes away and
// the temporary images when the application asks.
struct CSketchView::ExternalEdits : msg::ConstListener<msg::MediaElemDestructedMessage>,
                                    msg::ConstListener<msg::RemoveTempImageLinkMessage>
{
    // Both bases bring a ListenTo, so each call names the base it means; unqualified, the name
    // would be ambiguous.
    ExternalEdits()
    {
        msg::ConstListener<msg::MediaElemDestructedMessage>::ListenTo(msg::GetMediaElemDestructedMessageBroadcaster());
        msg::ConstListener<msg::RemoveTempImageLinkMessage>::ListenTo(msg::GetRemoveTempImageLinkMessageBroadcaster());
    }
    void ListenToMessage(const msg::MediaElemDestructedMessage& m) override
    {
        // A message without an element changes nothing.
        if (m.elem)
            list.DeleteItemReferencing(static_cast<CLibraryItem*>(m.elem));
    }
    void ListenToMessage(const msg::RemoveTempImageLinkMessage&) override { list.RemoveTempImageLink(); }
    CLaunchAndEditList list;
};

// The first item added creates the list and starts its listening; later items join the same list.
bool CSketchView::AddToExternalEditList(CLaunchAndEditItem* item)
{
    if (!m_externalEdits)
        m_externalEdits = std::make_shared<ExternalEdits>();
    return m_externalEdits->list.Add(item);
}

void CSketchView::RemoveTempImageLink()
{
    if (m_externalEdits)
        m_externalEdits->list.RemoveTempImageLink();
}

// Null until the first item is added. The list stays owned by the view, so callers must not delete
// it.
CLaunchAndEditList* CSketchView::GetExternalEditList() const
{
    return m_externalEdits ? &m_externalEdits->list : nullptr;
}

// Does nothing while no item has ever been added.
void CSketchView::UpdateExternalEdits()
{
    if (m_externalEdits)
        m_externalEdits->list.UpdateChangedFiles();
}
