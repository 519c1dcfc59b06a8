// Library name clashes of the items an import has just added (files
// imported to the library or the stage, files dropped on the stage). At the
// first new item whose name is taken in its folder the user is asked:
// "Don't replace existing items" (preselected) keeps the existing items and
// gives the new ones free names; "Replace existing items" lets each existing
// item of a new item's name (letter case aside) in its folder hand its
// instances to the new item and go; Cancel takes the import back.
#pragma once

#include <functional>
#include <vector>

class CDocumentPage;
class CLibraryItem;
class CSketchDoc;
class CSketchView;
class TLibraryItemID;

namespace importconflict {

enum class Outcome {
    NoClash,
    KeptExisting,
    ReplacedExisting,
    Cancelled,
};

// `added`: the items the import made; `all`: every library item after it.
// `choices` is handed to the alert (3 adds "Put duplicate items into a
// folder", which keeps the existing items). On Cancel `undoImport` takes the
// import back, and new items that are still in the library are deleted.
// Otherwise the replaced items are deleted and every remaining new item
// whose name still clashes gets a free one. Deletions go through the
// library controller, inside the caller's undo step.
Outcome ResolveImportConflict(CSketchDoc* doc, const std::vector<CLibraryItem*>& added,
                              const std::vector<CLibraryItem*>& all, int choices,
                              const std::function<void()>& undoImport);

} // namespace importconflict

// Settles the name clashes of the items an import added (`newItems`) among
// every library item after it (`allItems`), asking with two choices; the
// view's document, or without a view the active stage view's. On Cancel
// `undoImport` takes the import back and the new items still listed go.
// False when the user cancelled.
bool ResolveImportConflict(const std::vector<CLibraryItem*>& newItems, const std::vector<CLibraryItem*>& allItems,
                           CSketchView* view, const std::function<void()>& undoImport = {});

// Moves the top-level library items that the page's tree uses into the
// folder `folderID`; the library selection is left as it was.
void SetParentOfImportedLibraryItems(CDocumentPage* page, const TLibraryItemID& folderID);
