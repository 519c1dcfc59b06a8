#include "Dialogs/DocPageReference.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"

CDocPageReference::CDocPageReference(CDocumentPage* page, bool pendingDuplicate, const CString& name)
    : m_page(nullptr), m_pendingDuplicate(pendingDuplicate), m_name(name)
{
    SetPage(page);
}

void CDocPageReference::SetPage(CDocumentPage* page)
{
    m_page = page;
    // The reference stands where its page stands in the library.
    if (page)
        SetParentIDDirect(page->GetParentID());
}

CString CDocPageReference::GetLabel() const
{
    if (m_pendingDuplicate || !m_page)
        return m_name;
    CString name;
    m_page->GetNameForLibrary(name);
    return name;
}

void CDocPageReference::GetNameForLibrary(CString& name) const
{
    if (!m_name.IsEmpty() || !m_page)
        name = m_name;
    else
        m_page->GetNameForLibrary(name);
}

int CDocPageReference::GetWantType() const
{
    return m_page ? m_page->GetWantType() : 2;
}

CTime CDocPageReference::GetModDateForLibrary()
{
    return m_page ? m_page->GetModDateForLibrary() : CTime();
}

void CDocPageReference::SetModDateForLibrary(const CTime& time)
{
    if (m_page)
        m_page->SetModDateForLibrary(time);
}

void CDocPageReference::GetKindForLibrary(CString& kind, bool)
{
    // Always the text the user reads.
    if (m_page)
        m_page->GetKindForLibrary(kind, false);
    else
        kind = CString();
}

int CDocPageReference::GetBitmapIndexForLibrary()
{
    return m_page ? m_page->GetBitmapIndexForLibrary() : 0;
}

int CDocPageReference::GetUsageForLibrary() const
{
    return m_page ? m_page->GetUsageForLibrary() : 0;
}

void CDocPageReference::GetUsageStringForLibrary(CString& usage) const
{
    if (m_page)
        m_page->GetUsageStringForLibrary(usage);
    else
        usage = CString();
}

bool CDocPageReference::IsPlayable() { return m_page && m_page->IsPlayable(); }
bool CDocPageReference::IsEditable() { return m_page && m_page->IsEditable(); }
bool CDocPageReference::IsUpdatable() { return m_page && m_page->IsUpdatable(); }
bool CDocPageReference::IsDuplicatable() { return m_page && m_page->IsDuplicatable(); }
bool CDocPageReference::NeedsUpdating() { return m_page && m_page->NeedsUpdating(); }
bool CDocPageReference::HasProperties() { return m_page && m_page->HasProperties(); }
bool CDocPageReference::IsPreviewable() { return m_page && m_page->IsPreviewable(); }

namespace tarvel::sketch_controller {

void FillVectorOfLibraryItems(CSketchDoc* doc, int listFlags, int kind, TVectorOfLibraryItems& out,
                              std::vector<std::unique_ptr<CLibraryItem>>& owned)
{
    if (!doc)
        return;
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, listFlags);
    for (CLibraryItem* item : items) {
        if (!item)
            continue;
        if (item->IsLibraryFolder()) {
            owned.push_back(std::make_unique<CLibraryFolder>(*static_cast<CLibraryFolder*>(item)));
            out.push_back(owned.back().get());
        } else if (kind == 2 && item->IsLibraryDocumentPage() && item->GetWantType() == 2) {
            owned.push_back(std::make_unique<CDocPageReference>(static_cast<CDocumentPage*>(item), false, CString()));
            out.push_back(owned.back().get());
        } else if ((kind == 8 || kind == 18) && item->GetWantType() == kind) {
            out.push_back(item);
        }
    }
}

} // namespace tarvel::sketch_controller
