/*
 * Both functions end in XKSClipboardUtilities::UpdateSymbolFromDoc. The path form first opens the
 * source through a temporary wrapper and closes it before returning, while the other form works on
 * the caller's document and leaves it open.
 */
#include "AppFramework/SymbolUpdate.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "ObjectStore/DocumentPage.h"
#include "XKSBinding/XKSClipboardUtilities.h"

CDocumentPage* UpdateSymbolFromDoc(CSketchDoc* source, CDocumentPage* target, signed char, signed char)
{
    return XKSClipboardUtilities::UpdateSymbolFromDoc(source, target);
}

CDocumentPage* UpdateSymbol(const CString& path, CDocumentPage* target, bool* refused)
{
    if (refused)
        *refused = false;
    if (!target)
        return nullptr;
    // The source document is only read: it is never saved.
    CSketchDocViewWrapper wrapper(path, true, true);
    CDocumentPage* result = nullptr;
    CSketchDoc* source = wrapper.GetDocument();
    CDocumentModel* own = target->GetDocModel();
    // A symbol is never updated from its own document.
    if (source && (!own || source->GetPathName().Str() != own->GetPathName().Str()))
        result = XKSClipboardUtilities::UpdateSymbolFromDoc(source, target, refused);
    // Reached also when the update was skipped or refused, so the source is closed in those cases
    // too.
    wrapper.closeTempDoc();
    return result;
}
