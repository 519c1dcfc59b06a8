// The messages a drawing document broadcasts about itself: page changes and
// deletions, view invalidation, title, modified state and library filter.
// Listeners include this header only. The broadcasters are the document's
// CSketchDocBroadcasters base, reached through BroadcastersOf by code that
// holds the document only as a forward-declared pointer.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; BroadcastersOf (AppFramework/SketchDocMessages.h) reaches it from the
// application's document.
#pragma once

#include "orrin/Messaging.h"

class CDocumentPage;
class CSketchDoc;

// A page of the document changed through an edit (its transaction ended or
// was rolled back).
struct DocumentPageChangedMessage
{
    CDocumentPage* page = nullptr;
};
// The stage views should redraw (grid, guides, stage size).
struct InvalidateViewMessage
{
};
// The shown title changed: the modified state, or the name (Save As).
struct DocumentTitleChangedMessage
{
    bool modified = false;
};
// The library filter text changed.
struct LibraryFilterChangedMessage
{
    bool flag = false;
};
// An edit marked the document modified (sent on every such edit).
struct DocumentModifiedMessage
{
    CSketchDoc* doc = nullptr;
};
// A page of this document was deleted.
struct DocumentPageDeletedMessage
{
    CDocumentPage* page = nullptr;
    CDocumentPage* firstScene = nullptr;  // the document's first scene then
};

class CSketchDocBroadcasters
{
public:
    orrin::messaging::Broadcaster<const DocumentPageChangedMessage&>& GetPageChangedBroadcaster()
    {
        return m_pageChanged;
    }
    orrin::messaging::Broadcaster<const InvalidateViewMessage&>& GetInvalidateViewBroadcaster()
    {
        return m_invalidateView;
    }
    orrin::messaging::Broadcaster<const DocumentPageDeletedMessage&>& GetPageDeletedBroadcaster()
    {
        return m_pageDeleted;
    }
    orrin::messaging::Broadcaster<const ::DocumentTitleChangedMessage&>& GetTitleChangedBroadcaster()
    {
        return m_titleChanged;
    }
    orrin::messaging::Broadcaster<const LibraryFilterChangedMessage&>& GetLibraryFilterBroadcaster()
    {
        return m_libraryFilterB;
    }
    orrin::messaging::Broadcaster<const DocumentModifiedMessage&>& GetModifiedBroadcaster() { return m_modifiedB; }

protected:
    CSketchDocBroadcasters() = default;
    ~CSketchDocBroadcasters() = default;
    CSketchDocBroadcasters(const CSketchDocBroadcasters&) = delete;
    CSketchDocBroadcasters& operator=(const CSketchDocBroadcasters&) = delete;

    orrin::messaging::Broadcaster<const InvalidateViewMessage&> m_invalidateView;
    orrin::messaging::Broadcaster<const DocumentPageChangedMessage&> m_pageChanged;
    orrin::messaging::Broadcaster<const DocumentPageDeletedMessage&> m_pageDeleted;
    orrin::messaging::Broadcaster<const ::DocumentTitleChangedMessage&> m_titleChanged;
    orrin::messaging::Broadcaster<const LibraryFilterChangedMessage&> m_libraryFilterB;
    orrin::messaging::Broadcaster<const DocumentModifiedMessage&> m_modifiedB;
};
