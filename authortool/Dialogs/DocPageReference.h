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
    void SetPage(CDocumentPage* page);
    bool IsPendingDuplicate() const { return m_pendingDuplicate; }
    CString GetLabel() const;

    int GetWantType() const override { return 2; }
    CTime GetModDateForLibrary() override;
    void SetModDateForLibrary(const CTime&) override {}
    void GetNameForLibrary(CString& name) const override { name = GetLabel(); }
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    int GetBitmapIndexForLibrary() override;
    int GetUsageForLibrary() const override { return 0; }
    void GetUsageStringForLibrary(CString& usage) const override { usage = CString(); }
    void SetLibraryItemName(const CString& name) override { m_name = name; }
    bool IsPlayable() override { return false; }
    bool IsEditable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return false; }
    bool IsPreviewable() override { return false; }
    void ReplaceInstances(CLibraryItem*) override {}
    void GetSourceFilePath(CString&) const override {}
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
