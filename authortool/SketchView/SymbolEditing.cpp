/*
 * Takes a symbol page through its marks and the import check, then picks a view and shows the page
 * there. The check can stop the opening, and it changes the page's linkage and source settings
 * only after the user agrees or when there is nothing to ask. The hook is one shared function that
 * sees each call before any of this, including calls that go on to open nothing.
 */
#include "SketchView/SymbolEditing.h"

#include <utility>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/standin/StageAlerts.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Utility/CStringZ.h"

namespace symbolediting {

namespace {

EditSymbolHook& Hook()
{
    static EditSymbolHook hook;
    return hook;
}

} // namespace

void EditSymbol(CDocumentPage* page, bool newWindow, int statusMode, bool inPlace, int kind, CSketchView* view)
{
    // Runs ahead of the null test, so a hook must cope with a null page.
    if (Hook())
        Hook()(page, inPlace, kind);
    if (!page || !page->GetContent())
        return;
    // Both marks are made before the question is asked, so they stay even if the user answers No.
    page->MarkOpenedForEditing();
    page->GetContent()->DirtyAllEffectBitmaps();
    if (!CheckEditImportedAsset(page))
        return;
    CSketchView* active = GetActiveSketchView();
    // A graphic, or any symbol while no view is active, uses the page's own edit frame less one: a
    // stored 5 opens at 4.
    const int frame = active && page->GetSymbolType() != CDocumentPage::kGraphic ? page->GetEditFrame(active)
                                                                                  : page->GetEditFrame() - 1;
    if (newWindow)
        return;
    if (inPlace) {
        CSketchView* target = view ? view : active;
        if (!target)
            return;
        // A matrix without scale on an axis cannot show the symbol in place.
        const MATRIX m = target->GetInPlaceMatrix();
        SPOINT scale{0, 0};
        SPOINT angles{0, 0};
        MatrixDecompose(&m, &scale, &angles);
        if (scale.x != 0 && scale.y != 0)
            target->SetPageInPlace(page, statusMode, kind, frame);
        else
            target->SetPage(page, statusMode, 0, frame);
        return;
    }
    CSketchDoc* doc = page->GetDocument();
    // A view showing another document is never switched to this page; if neither candidate shows
    // the page's document, nothing opens.
    CSketchView* target = view && view->GetDocument() == doc ? view
                          : active && active->GetDocument() == doc ? active
                                                                   : nullptr;
    if (target)
        target->SetPage(page, statusMode, 0, frame);
}

bool CheckEditImportedAsset(CDocumentPage* page)
{
    CLinkageProps* linkage = page ? page->GetLinkageProps() : nullptr;
    if (!linkage)
        return false;
    CLibraryItemSourceInfo* source = linkage->GetSourceInfo();
    bool changed = false;
    if (linkage->IsImported()) {
        CStringZ question;
        question.LoadString("$$$/IDS_EDIT_IMPORTED_RSL_ASSET=This symbol is imported from a Runtime Shared Library.  "
                            "If you edit this symbol, it will no longer be imported.  Do you want to continue?");
        // No returns before the first setter, so linkage, source and modified flags are left as
        // they were.
        if (!stagealerts::GetAlerts().AskYesNo(question))
            return false;
        linkage->SetDocument(page->GetDocument());
        linkage->SetLinkageType(CLinkageProps::kNoLinkage);
        linkage->SetURL(CString(), false);
        linkage->SetIdentifier(CString());
        linkage->SetClassname(CString());
        linkage->SetBaseClassname(CString());
        changed = true;
    }
    // Tested apart from the import, so a symbol that was never imported also stops updating
    // itself, without a question.
    if (source && source->GetAutoUpdate()) {
        source->SetAutoUpdate(0);
        changed = true;
    }
    if (changed) {
        page->SetModified(true);
        if (CSketchDoc* doc = page->GetDocument())
            doc->SetModifiedFlag(true, true);
    }
    return true;
}

EditSymbolHook SetEditSymbolHook(EditSymbolHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

} // namespace symbolediting
