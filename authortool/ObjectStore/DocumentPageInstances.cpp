// The instance list of a symbol page: registration of instances, the use
// count shown by the library and the live-stage refresh of every instance.
#include "ObjectStore/DocumentPage.h"

#include <set>

#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "ObjectStore/standin/XKSUtilities.h"

void CDocumentPage::AddSymbolRef(CPicSymbol* instance)
{
    if (!instance)
        return;
    AddRef();
    const CDocumentPage* enclosing = instance->RefPage();
    for (CPicSymbol* other = m_firstInstance; other; other = other->m_nextInstance) {
        if (other == instance)
            return;  // already listed: keeps the one reference it holds
        if (other->RefPage() == enclosing) {
            instance->m_nextInstance = other->m_nextInstance;
            other->m_nextInstance = instance;
            instance->SetLibraryPageLink(this);
            return;
        }
    }
    instance->m_nextInstance = m_firstInstance;
    m_firstInstance = instance;
    instance->SetLibraryPageLink(this);
    if (!CKestoXKSHandler::m_processingXKSFile)
        BroadcastUsageChange();
}

void CDocumentPage::RemoveSymbolRef(CPicSymbol* instance)
{
    CPicSymbol** link = &m_firstInstance;
    while (*link && *link != instance)
        link = &(*link)->m_nextInstance;
    if (!*link)
        return;
    *link = instance->m_nextInstance;
    instance->m_nextInstance = nullptr;
    instance->SetLibraryPageLink(nullptr);
    Release();
}

int CDocumentPage::GetUsageForLibrary() const
{
    int count = 0;
    for (CPicSymbol* instance = m_firstInstance; instance; instance = instance->m_nextInstance) {
        const CDocumentPage* owner = instance->OwnerPage();
        if (owner && !owner->IsTemporary() && !(owner->GetParentID() == kTrashFolderID))
            ++count;
    }
    return count;
}

namespace {

void UpdateInstances(CDocumentPage* page, std::set<CDocumentPage*>& done)
{
    if (!done.insert(page).second)
        return;
    std::vector<CDocumentPage*> enclosing;
    for (CPicSymbol* instance = page->GetFirstInstance(); instance; instance = instance->m_nextInstance) {
        if (CSketchDoc* doc = instance->OwnerDoc())
            doc->GetStagePlayerManager().CacheChangedObjects(instance, true);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        if (CDocumentPage* ref = instance->RefPage(); ref && ref != page)
            enclosing.push_back(ref);
    }
    for (CDocumentPage* ref : enclosing)
        UpdateInstances(ref, done);
}

} // namespace

void CDocumentPage::UpdateInstancesOnStage(bool)
{
    std::set<CDocumentPage*> done;
    UpdateInstances(this, done);
}
