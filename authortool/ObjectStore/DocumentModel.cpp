#include "ObjectStore/DocumentModel.h"

#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Archive.h"

#include <unordered_set>

namespace {

ArchiveModelProc s_archiveModel = nullptr;

std::unordered_set<const CDocumentModel*>& LiveModels()
{
    static std::unordered_set<const CDocumentModel*> live;
    return live;
}

}  // namespace

CDocumentModel::~CDocumentModel()
{
    LiveModels().erase(this);
}

void CDocumentModel::MarkLive(bool live)
{
    if (live)
        LiveModels().insert(this);
    else
        LiveModels().erase(this);
}

bool IsLiveDocumentModel(const CDocumentModel* doc)
{
    return doc && LiveModels().count(doc) != 0;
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
