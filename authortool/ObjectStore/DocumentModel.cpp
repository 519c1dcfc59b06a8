/*
 * Keeps a table of live documents, keyed by address, that lets weak references detect a document
 * that has ended. MarkLive enters a document under a fresh number, a DocumentModelRef copies that
 * number on assignment, and get() compares it with the table on each read. The conversions from
 * application documents and archives go through installed function pointers and give null until
 * those are set.
 */
#include "ObjectStore/DocumentModel.h"

#include "ObjectStore/DocumentModelRef.h"

#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Archive.h"

#include <unordered_map>

namespace {

ArchiveModelProc s_archiveModel = nullptr;

// The live documents, each with the number of its life: a document made
// later at the same address has another.
std::unordered_map<const CDocumentModel*, uint64_t>& LiveModels()
{
    static std::unordered_map<const CDocumentModel*, uint64_t> live;
    return live;
}

// Uses the pointer only as a key and never dereferences it, so a dangling address may be passed. 0
// means not alive, since numbering starts at 1.
uint64_t LifeOf(const CDocumentModel* doc)
{
    const auto found = doc ? LiveModels().find(doc) : LiveModels().end();
    return found != LiveModels().end() ? found->second : 0;
}

}  // namespace

CDocumentModel::~CDocumentModel()
{
    LiveModels().erase(this);
}

void CDocumentModel::MarkLive(bool live)
{
    static uint64_t lives = 0;
    // emplace leaves an existing entry alone, so marking a live document again keeps its number
    // and its references stay valid.
    if (live)
        LiveModels().emplace(this, ++lives);
    else
        LiveModels().erase(this);
}

bool IsLiveDocumentModel(const CDocumentModel* doc)
{
    return doc && LiveModels().count(doc) != 0;
}

DocumentModelRef& DocumentModelRef::operator=(CDocumentModel* doc)
{
    m_life = LifeOf(doc);
    m_doc = m_life != 0 ? doc : nullptr;
    return *this;
}

CDocumentModel* DocumentModelRef::get() const
{
    // If life 3 ended and life 4 began at the same address, 4 differs from 3 and the result is
    // null.
    return m_doc && LifeOf(m_doc) == m_life ? m_doc : nullptr;
}

orrin::messaging::Broadcaster<const DocumentModelEndingMessage&>& GetDocumentModelEndingBroadcaster()
{
    static orrin::messaging::Broadcaster<const DocumentModelEndingMessage&> broadcaster;
    return broadcaster;
}

namespace {

CDocumentModel* (*s_modelOfDocument)(CSketchDoc* doc) = nullptr;

}  // namespace

void SetModelOfDocumentProc(CDocumentModel* (*proc)(CSketchDoc* doc))
{
    s_modelOfDocument = proc;
}

CDocumentModel* ModelOfDocument(CSketchDoc* doc)
{
    return doc && s_modelOfDocument ? s_modelOfDocument(doc) : nullptr;
}

const CDocumentModel* ModelOfDocument(const CSketchDoc* doc)
{
    return ModelOfDocument(const_cast<CSketchDoc*>(doc));
}

CDocumentPage* CSketchDocPages::GetPageFromIndex(int index) const
{
    if (index < 0)
        return nullptr;
    // Trashed pages use up no index: with pages A, B (trashed), C, index 1 gives C.
    for (CDocumentPage* page = m_firstPage; page; page = page->GetNextPage()) {
        if (CSketchDocLibrary::IsInTrash(page))
            continue;
        if (index-- == 0)
            return page;
    }
    return nullptr;
}

TVectorOfLibraryItems CSketchDocLibrary::LibraryItemList(int flags) const
{
    TVectorOfLibraryItems items;
    BuildLibraryItemList(items, flags);
    return items;
}

bool CSketchDocLibrary::IsInTrash(const CLibraryItem* item)
{
    return item && item->GetParentID() == kTrashFolderID;
}

void CSketchDocPlayers::SetTabOrderMode(int mode)
{
    // An unchanged mode returns here, so the player manager is told only of real changes.
    if (mode == m_tabOrderMode)
        return;
    m_tabOrderMode = mode;
    m_stagePlayerManager.UpdateTabOrderMode(mode);
}

void SetArchiveModelProc(ArchiveModelProc proc)
{
    s_archiveModel = proc;
}

CDocumentModel* DocumentModelOf(const CArchive& ar)
{
    CDocument* document = ar.GetDocument();
    return document && s_archiveModel ? s_archiveModel(document) : nullptr;
}
