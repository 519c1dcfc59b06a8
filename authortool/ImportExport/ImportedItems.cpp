#include "ImportExport/ImportedItems.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaElem.h"
#include "playerengine/Bitmap.h"

namespace importeditems {

void JoinLibrary(CMediaElem* item)
{
    CSketchDoc* doc = item ? item->GetDocument() : nullptr;
    if (!doc)
        return;
    if (CLibraryController* library = doc->GetLibraryController())
        library->Add(item);
    doc->RefreshLibraryWindoid();
}

void TakePixels(SBitmap& to, SBitmap& from)
{
    to.Free();
    to.format = from.format;
    to.width = from.width;
    to.height = from.height;
    to.rowBytes = from.rowBytes;
    to.colorTable = from.colorTable;
    to.transparent = from.transparent;
    to.bits = from.bits;
    to.bitsNotOwned = from.bitsNotOwned;
    to.frame = from.frame;
    from.colorTable = nullptr;
    from.bits = nullptr;
    from.bitsNotOwned = false;
}

} // namespace importeditems
