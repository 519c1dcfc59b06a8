/*
 * Places a library item on a view's page by writing it out as clipboard bytes and pasting them
 * back inside one undo step, with every refusal made before that step begins.
 */
#include "TarvelPanels/standin/ComponentList.h"

#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "XKS/XKSClipboardUtilities.h"

namespace kestoauth {

namespace {

constexpr int kEditTransferPaste = 24;

}  // namespace

bool ComponentListController::CopyComponentToView(CLibraryItem* item, CSketchView* view)
{
    if (!item || !view || !view->GetDocument() || !view->ActiveLayer())
        return false;
    CDocumentModel* source = item->GetDocModel();
    CDocumentPage* page = view->GetPage();
    if (!source || !page)
        return false;
    if (!view->DestParent(false, false)) {
        view->WarnNoDest();
        return false;
    }
    // The item alone, with everything it uses, as a clipboard document.
    if (CLibraryController* library = item->GetDocument() ? item->GetDocument()->GetLibraryController() : nullptr) {
        // An item without a document or library controller skips this selection and is still
        // copied from the list below.
        library->SelectAll(false);
        library->Select(item->GetID(), true);
    }
    TVectorOfLibraryItems items;
    items.push_back(item);
    const char* data = nullptr;
    uint64_t count = 0;
    if (!XKSClipboardUtilities::CopyLibraryItemsToClipboard(source, items, false, data, count))
        return false;
    // The raw array is the caller's to free, so the bytes are copied first and the array released
    // at once.
    const std::vector<uint8_t> bytes(data, data + count);
    delete[] data;
    bool placed = false;
    // Emptied before the paste, so that the count of selected objects afterwards tells whether
    // DoPaste placed something.
    view->SelectAll(false, false, false, nullptr, false);
    RunAsUndoStep(page, TransactionDescriptor(kEditTransferPaste), [&] {
        view->DoPaste(true, false, bytes);
        placed = view->CountSelectedObjects() > 0;
    });
    view->InvalidateDocRect(nullptr, false, false);
    return placed;
}

}  // namespace kestoauth
