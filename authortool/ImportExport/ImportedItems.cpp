/*
 * Holds the steps that bitmap importers share around their decoding. BeginBitmap supplies an
 * emptied item and holds a reference, the importer fills it, possibly through TakePixels, and
 * FinishBitmap drops that reference and either updates the old item or places a new one.
 */
#include "ImportExport/ImportedItems.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicBitmap.h"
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

// Moves the buffers without copying. The source pointers are cleared so that one owner remains;
// both arguments must be different bitmaps.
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

CMediaBits* BeginBitmap(CSketchDoc* doc, CMediaBits* item, bool& created)
{
    created = !item;
    if (created) {
        item = new CMediaBits;
        item->CreateBits(doc, nullptr, true);
    }
    item->AddRef();
    item->FreeContents();
    item->jpegDataLength = 0;
    return item;
}

// A null result means an existing item was refilled, not a failure. For a created item the target
// must not be null.
CPicBitmap* FinishBitmap(CMediaBits* item, bool created, CPicObj* target, CPicBitmap** placed, bool select,
                         const std::function<void(CPicBitmap*)>& adjust)
{
    item->contentModified = true;
    item->xksContentModified = true;
    item->Release();
    if (!created) {
        item->Update(CMediaElem::kUpdateContent);
        return nullptr;
    }
    JoinLibrary(item);
    auto* instance = new CPicBitmap;
    instance->SetBits(item);
    target->AddChild(instance, CPicObj::kLast);
    // Runs once the instance is in the target, before it is selected.
    if (adjust)
        adjust(instance);
    if (placed)
        *placed = instance;
    if (select)
        instance->Select(true, false);
    return instance;
}

} // namespace importeditems
