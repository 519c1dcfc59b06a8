/*
 * Helpers that assemble a document's scenes and its library of symbols and folders. MakeSymbol
 * turns the part of a path before the last slash into nested folders through BuildFolders, then
 * files the symbol under the innermost one. LastScene finds the tail of the page list, which can
 * serve as the insertion point AddScene takes.
 */
#include "XKSBinding/KestoXKSDocument.h"

#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"

namespace xksdoc {

void AddScene(CDocumentModel* doc, CDocumentPage* page, CDocumentPage* after)
{
    if (!doc || !page)
        return;
    page->SetSketchDoc(doc);
    doc->AddPage(page, after);
}

CDocumentPage* LastScene(CDocumentModel* doc)
{
    CDocumentPage* last = nullptr;
    for (CDocumentPage* page = doc ? doc->GetFirstPage() : nullptr; page; page = page->GetNextPage())
        last = page;
    return last;
}

// Returns the innermost folder of the path, reusing folders that exist and creating the rest. For
// "a//b" the empty piece is skipped, so the lookups are "a" and then "a/b". A path of slashes
// alone yields null.
CLibraryItem* BuildFolders(CDocumentModel* doc, const CString& path)
{
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    CLibraryDocumentState* lib = GetLibraryDocumentState(doc);
    if (!controller || !lib || path.IsEmpty())
        return nullptr;
    CLibraryItem* parent = nullptr;
    CString sofar;
    const std::u16string& text = path.Str();
    size_t from = 0;
    while (from <= text.size()) {
        size_t slash = text.find(u'/', from);
        if (slash == std::u16string::npos)
            slash = text.size();
        const CString name(text.substr(from, slash - from).c_str());
        if (!name.IsEmpty()) {
            sofar = sofar.IsEmpty() ? name : sofar + u"/" + name;
            CLibraryItem* found = controller->GetItems().GetItemWithPath(sofar);
            // An item at this path that is not a folder does not count as a match, so a folder of
            // the same name is made.
            if (!found || !found->IsLibraryFolder()) {
                CLibraryFolder* folder = controller->MakeFolderXKS(name);
                if (!folder)
                    return nullptr;
                folder->SetParentIDDirect(parent ? parent->GetID() : kNoParentID);
                found = folder;
            }
            parent = found;
        }
        from = slash + 1;
    }
    return parent;
}

// With a null page a new symbol is created; otherwise the given page becomes the symbol. A path
// without a slash puts it at the library root.
CDocumentPage* MakeSymbol(CDocumentModel* doc, const CString& path, int kind, CDocumentPage* page)
{
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!controller)
        return nullptr;
    CString name = path;
    CLibraryItem* folder = nullptr;
    const int slash = path.ReverseFind(u'/');
    if (slash >= 0) {
        folder = BuildFolders(doc, path.Left(slash));
        name = path.Mid(slash + 1);
    }
    if (name.IsEmpty()) {
        // Takes the first free number within the target folder: for "a/" with "a/Symbol 1"
        // present, the name becomes "Symbol 2".
        for (int n = 1;; ++n) {
            CString candidate;
            candidate.Format(u"Symbol %d", n);
            const CString full = slash >= 0 ? path.Left(slash) + u"/" + candidate : candidate;
            if (!controller->GetItems().GetItemWithPath(full)) {
                name = candidate;
                break;
            }
        }
    }
    CDocumentPage* symbol = page;
    if (!symbol) {
        symbol = new CDocumentPage(doc);
        // A new symbol holds one layer with one keyframe.
        symbol->Create(doc, true);
    }
    symbol->SetSketchDoc(doc);
    // A page that is already a symbol keeps its number. When the counter wraps to 0 it restarts at
    // 1.
    if (!symbol->IsSymbol()) {
        symbol->SetSymbolNumber(doc->NextSymbolNumber()++);
        if (doc->NextSymbolNumber() == 0)
            doc->NextSymbolNumber() = 1;
    }
    symbol->SetSymbolType(kind);
    symbol->SetLabel(name.GetString());
    symbol->SetParentIDDirect(folder ? folder->GetID() : kNoParentID);
    if (page) {
        controller->Add(symbol);
    } else {
        // Symbols are kept in the order they were made.
        CDocumentPage* last = doc->GetFirstSymbol();
        while (last && last->GetNextPage())
            last = last->GetNextPage();
        doc->AddSymbol(symbol, last, false);
    }
    return symbol;
}

}  // namespace xksdoc
