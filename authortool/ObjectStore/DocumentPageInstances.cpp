// The instance list of a symbol page: registration of instances, the use
// count shown by the library and the live-stage refresh of every instance.
#include "ObjectStore/DocumentPage.h"

#include <set>

#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "ObjectStore/standin/XKSUtilities.h"

namespace {

bool IsListed(const CDocumentPage* page, const CPicSymbol* instance)
{
    return instance->GetLibraryPage() == page && (page->GetFirstInstance() == instance || instance->m_prevInstance);
}

} // namespace

void CDocumentPage::AddSymbolRef(CPicSymbol* instance)
{
    if (!instance || IsListed(this, instance))
        return;
    // An instance still listed by another page leaves that list first, so
    // that no list keeps an instance that no longer shows its page.
    if (CDocumentPage* other = instance->GetLibraryPage(); other && other != this)
        other->RemoveSymbolRef(instance);
    AddRef();
    const CDocumentPage* enclosing = instance->RefPage();
    for (CPicSymbol* other = m_firstInstance; other; other = other->m_nextInstance) {
        if (other->RefPage() == enclosing) {
            instance->m_nextInstance = other->m_nextInstance;
            instance->m_prevInstance = other;
            if (other->m_nextInstance)
                other->m_nextInstance->m_prevInstance = instance;
            other->m_nextInstance = instance;
            instance->SetLibraryPageLink(this);
            return;
        }
    }
    instance->m_nextInstance = m_firstInstance;
    instance->m_prevInstance = nullptr;
    if (m_firstInstance)
        m_firstInstance->m_prevInstance = instance;
    m_firstInstance = instance;
    instance->SetLibraryPageLink(this);
    if (!CKestoXKSHandler::m_processingXKSFile)
        BroadcastUsageChange();
}

void CDocumentPage::RemoveSymbolRef(CPicSymbol* instance)
{
    if (!instance || !IsListed(this, instance))
        return;
    if (instance->m_prevInstance)
        instance->m_prevInstance->m_nextInstance = instance->m_nextInstance;
    else
        m_firstInstance = instance->m_nextInstance;
    if (instance->m_nextInstance)
        instance->m_nextInstance->m_prevInstance = instance->m_prevInstance;
    instance->m_nextInstance = nullptr;
    instance->m_prevInstance = nullptr;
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
