/*
 * Opens a symbol page in a view at the page's edit frame, in place or in symbol mode. One
 * process-wide hook is shared by all callers and is called first, even when the page or the view
 * is null.
 */
#include "AppFramework/standin/SymbolEditing.h"

#include <utility>

#include "AppFramework/SketchView.h"
#include "ObjectStore/DocumentPage.h"

namespace symbolediting {

namespace {

EditSymbolHook& Hook()
{
    static EditSymbolHook hook;
    return hook;
}

} // namespace

void EditSymbol(CDocumentPage* page, bool, int, bool inPlace, int kind, CSketchView* view)
{
    if (Hook())
        Hook()(page, inPlace, kind);
    if (!page || !view)
        return;
    const int frame = page->GetEditFrame(view);
    if (inPlace)
        view->SetPageInPlace(page, 1, kind, frame);
    else
        view->SetPage(page, 1, kind, frame);
}

bool CheckEditImportedAsset(CDocumentPage*)
{
    return true;
}

EditSymbolHook SetEditSymbolHook(EditSymbolHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

} // namespace symbolediting
