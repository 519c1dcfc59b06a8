// A document page's queries of its content and its messages to the library
// and the views.
#include "ObjectStore/DocumentPage.h"

#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ksadocmodel/messaging/src/Messages.h"

// Answers questions about a page's content by walking down its tree of layers, frames and objects,
// and passes changes on to the library controller and the frame selection broadcaster. The queries
// accept a page without content. The walks start at the first child of each level, so the order of
// the layers affects the result.
CPicFrame* CDocumentPage::DefaultLayer() const
{
    CPicObj* layer = m_content ? m_content->GetFirstChild() : nullptr;
    CPicObj* first = layer ? layer->GetFirstChild() : nullptr;
    return first ? first->GetCPicFramePtr() : nullptr;
}

bool CDocumentPage::ContainsNonLibraryItems() const
{
    if (!m_content)
        return false;
    CPicObj* first = m_content->GetFirstChild();
    // A second layer settles the answer even if it is empty; only a page with a single layer has
    // its objects looked up.
    if (first && first->GetNext())
        return true;
    CPicLayer* layer = first ? first->GetCPicLayerPtr() : nullptr;
    if (!layer)
        return false;
    CLibraryController* controller = GetLibraryController(m_model);
    for (CPicObj* frame = layer->FindFrame(0); frame; frame = frame->GetNext()) {
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            // One object that the lookup does not find is enough. Without a controller the object
            // does the lookup itself.
            CLibraryItem* item = controller ? controller->FindInLibrary(object) : object->FindInLibrary();
            if (!item)
                return true;
        }
    }
    return false;
}

void CDocumentPage::BroadcastUsageChange()
{
    if (!IsSymbol())
        return;
    if (CLibraryController* controller = GetLibraryController(m_model))
        controller->ItemChanged(this, false, false);
}

void CDocumentPage::BroadcastFrameSelectionChanged(CFrameSelectionList* frames)
{
    ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().BroadcastMessage({this, frames});
}
