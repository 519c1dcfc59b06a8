// A library item that stands for a scene or symbol page in the lists of
// dialogs (the swap dialogs' symbols, a copy still to make), and the lists
// those dialogs show.
#pragma once

#include <memory>
#include <vector>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;

class CDocPageReference : public CLibraryItem
{
public:
    // `name` empty: the page's own name. A pending duplicate stands for a
    // copy of the page still to make.
    CDocPageReference(CDocumentPage* page, bool pendingDuplicate, const CString& name);

    CDocumentPage* GetPage() const { return m_page; }
    // Without a page the parent folder is kept.
    void SetPage(CDocumentPage* page);
    bool IsPendingDuplicate() const { return m_pendingDuplicate; }
    // A copy still to make: its own name; otherwise the page's name.
    CString GetLabel() const;

    // What a library list shows and asks is the page's, but for the name
    // (its own when it has one); nothing the library does to an item
    // reaches the page through it.
    int GetWantType() const override;
    CTime GetModDateForLibrary() override;
    void SetModDateForLibrary(const CTime& time) override;
    void GetNameForLibrary(CString& name) const override;
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    int GetBitmapIndexForLibrary() override;
    int GetUsageForLibrary() const override;
    void GetUsageStringForLibrary(CString& usage) const override;
    void SetLibraryItemName(const CString& name) override { m_name = name; }
    bool IsPlayable() override;
    bool IsEditable() override;
    bool IsUpdatable() override;
    bool IsDuplicatable() override;
    bool NeedsUpdating() override;
    bool HasProperties() override;
    bool IsPreviewable() override;
    void ReplaceInstances(CLibraryItem*) override {}
    void GetSourceFilePath(CString&) const override {}
    void Delete() override {}
    void Destroy() override {}
    void DeleteInstances(bool) override {}
    void SaveUndo() override {}
    using CLibraryItem::SaveUndo;

private:
    CDocumentPage* m_page;
    bool m_pendingDuplicate;
    CString m_name;
};

namespace tarvel::sketch_controller {

// The items a dialog's library tree lists, in the document's order:
// copies of the folders, then by kind 2 a reference to every symbol page,
// 8 every video, 18 every bitmap (any other kind: folders alone). The list
// flags choose what the document lists (1 folders, 2 symbols, 4 media, 8
// fonts). `owned` keeps the copies and references the list points at.
void FillVectorOfLibraryItems(CSketchDoc* doc, int listFlags, int kind, TVectorOfLibraryItems& out,
                              std::vector<std::unique_ptr<CLibraryItem>>& owned);

} // namespace tarvel::sketch_controller
