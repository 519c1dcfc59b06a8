// The instance list of a symbol page: registration of instances, the use
// count shown by the library and the live-stage refresh of every instance.
#include "ObjectStore/DocumentPage.h"

#include <set>

#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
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
    if (!g_processingXKSFile)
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
        if (CDocumentModel* doc = instance->OwnerModel())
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

// ---------------------------------------------------------------------------
// Making, replacing and deleting instances

namespace {

constexpr int kEditTypeModifyLibrary = 249;

// Ends the transaction of the page in hand when the next instance lies on
// another page, and begins one there.
class PerPageTransactions
{
public:
    explicit PerPageTransactions(bool undoable) : m_undoable(undoable) {}
    ~PerPageTransactions() { End(); }
    void Enter(CDocumentPage* page)
    {
        if (m_started && page == m_page)
            return;
        End();
        m_page = page;
        m_started = true;
        if (m_undoable && page && page->GetSymbolType() != CDocumentPage::kScreen) {
            page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditTypeModifyLibrary));
            m_open = true;
        }
    }
    void End()
    {
        if (m_open && m_page)
            m_page->EndTransaction();
        m_open = false;
    }

private:
    bool m_undoable;
    bool m_started = false;
    bool m_open = false;
    CDocumentPage* m_page = nullptr;
};

std::vector<CPicSymbol*> Instances(const CDocumentPage* page)
{
    std::vector<CPicSymbol*> out;
    for (CPicSymbol* s = page->GetFirstInstance(); s; s = s->m_nextInstance)
        out.push_back(s);
    return out;
}

// Loads every scene and symbol of the document (which registers the
// instances their content holds) for the time of an operation.
class LoadedPages
{
public:
    explicit LoadedPages(CDocumentModel* doc)
    {
        if (!doc)
            return;
        for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
            for (CDocumentPage* p = list; p; p = p->GetNextPage()) {
                p->AddRef();
                m_pages.push_back(p);
            }
    }
    ~LoadedPages()
    {
        for (CDocumentPage* p : m_pages)
            p->Release();
    }

private:
    std::vector<CDocumentPage*> m_pages;
};

} // namespace

CPicSymbol* CDocumentPage::MakeInstance()
{
    if (m_pageType == 3)
        return nullptr;
    // An instance takes its symbol's kind: a button's tracks as a button, a
    // movie clip's plays on its own timeline.
    auto* instance = new CPicSymbol;
    instance->Attach(this);
    if (m_pageType == kButton || m_pageType == kMovieClip)
        instance->SetBehavior(m_pageType);
    if (m_pageType != kButton) {
        SPOINT point;
        if (m_hasXformPoint) {
            MATRIX m;
            instance->GetMatrix(&m);
            point = SPOINT{m.tx + m_xformPoint.x, m.ty + m_xformPoint.y};
        } else {
            CPicBounds raw;
            instance->GetRawBounds(&raw);
            RectGetPoint(&raw.m_rect, 8, &point);
        }
        instance->SetCenter(&point);
    }
    return instance;
}

bool CDocumentPage::ReplaceAllInstances(CLibraryItem* item)
{
    if (auto* clip = dynamic_cast<CSwfPage*>(item))
        return ReplaceInstancesByCompiledClip(clip);
    auto* target = dynamic_cast<CDocumentPage*>(item);
    if (!target || target == this)
        return false;
    target->AddRef();
    const bool cycle = target->GetContent() && target->GetContent()->CheckCycle(this);
    if (cycle) {
        target->Release();
        return false;
    }
    {
        LoadedPages loaded(m_model);
        PerPageTransactions transactions(true);
        for (CPicSymbol* instance : Instances(this)) {
            // A symbol in the trash keeps what it holds: it is there for
            // Undo alone (and is not counted as a use), and moving its
            // instances would add a step to every later replacement.
            if (const CDocumentPage* owner = instance->OwnerPage(); owner && owner->GetParentID() == kTrashFolderID)
                continue;
            transactions.Enter(instance->RefPage());
            instance->Detach();
            instance->Attach(target);
        }
    }
    target->BroadcastUsageChange();
    BroadcastUsageChange();
    target->Release();
    return true;
}

bool CDocumentPage::ReplaceInstancesByCompiledClip(CSwfPage* clip)
{
    AddRef();
    bool replaced = false;
    std::set<CDocumentPage*> changed;
    {
        LoadedPages loaded(m_model);
        PerPageTransactions transactions(true);
        for (CPicSymbol* instance : Instances(this)) {
            CPicObj* parent = instance->GetParent();
            if (!parent || !instance->OwnerPage())
                continue;
            // An item that cannot make instances leaves the rest in place.
            CPicObj* made = clip->MakePicObj();
            if (!made)
                break;
            transactions.Enter(instance->RefPage());
            changed.insert(instance->RefPage());
            MATRIX matrix;
            instance->GetMatrix(&matrix);
            made->SetMatrix(&matrix);
            parent->AddChild(made, CPicObj::kBeforeSibling, instance);
            instance->Clear();
            replaced = true;
        }
    }
    if (replaced) {
        // The stage redraws the instances of the symbols that held them.
        for (CDocumentPage* page : changed)
            if (page && page->IsSymbol())
                page->UpdateInstancesOnStage(false);
        clip->BroadcastUsageChange();
        BroadcastUsageChange();
    }
    Release();
    return replaced;
}

bool CDocumentPage::DeleteAllInstances(bool undoable)
{
    AddRef();
    const std::vector<CPicSymbol*> instances = Instances(this);
    if (!instances.empty()) {
        PerPageTransactions transactions(undoable);
        for (CPicSymbol* instance : instances) {
            transactions.Enter(instance->RefPage());
            if (instance->OwnerPage())
                instance->Clear();
        }
    }
    Release();
    return !instances.empty();
}
