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
    SetParentIDDirect(page ? page->GetParentID() : kNoParentID);
}

CString CDocPageReference::GetLabel() const
{
    if (!m_name.IsEmpty() || !m_page)
        return m_name;
    CString name;
    m_page->GetNameForLibrary(name);
    return name;
}

CTime CDocPageReference::GetModDateForLibrary()
{
    return m_page ? m_page->GetModDateForLibrary() : CTime();
}

void CDocPageReference::GetKindForLibrary(CString& kind, bool untranslated)
{
    if (m_page)
        m_page->GetKindForLibrary(kind, untranslated);
    else
        kind = CString();
}

int CDocPageReference::GetBitmapIndexForLibrary()
{
    return m_page ? m_page->GetBitmapIndexForLibrary() : 0;
}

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
