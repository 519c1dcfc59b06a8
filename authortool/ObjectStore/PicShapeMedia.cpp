// The media items of a shape object's bitmap fills: taking the paste's items
// when pasting, and the library items the fills use.
#include "ObjectStore/PicShape.h"

#include <algorithm>

#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"

namespace {

bool IsMediaBitmapFill(const SHAPE_FILL& fill)
{
    return (fill.style & SHAPE_FILL::fillBitmapBit) != 0 && fill.media != nullptr;
}

// Calls `visit` with every bitmap fill that has a media item: the fill
// styles in table order, then the strokes' fills.
template <class Visit>
void ForEachMediaFill(SHAPE& shape, Visit visit)
{
    for (uint16_t i = 0; i < shape.nFills; ++i)
        if (IsMediaBitmapFill(shape.fills[i]))
            if (!visit(shape.fills[i]))
                return;
    for (uint16_t i = 0; i < shape.nLines; ++i)
        if (IsMediaBitmapFill(shape.lines[i].fill))
            if (!visit(shape.lines[i].fill))
                return;
}

} // namespace

// Adds the folders that hold `item`, innermost first, up to the library
// root or the folder `id`, each once.
void PackFoldersForCopy(CDocumentModel* doc, CLibraryItem* item, TVectorOfLibraryFolders* folders,
                        const TLibraryItemID& id)
{
    const std::vector<CLibraryItem*>* libraryFolders = GetLibraryFolders(doc);
    if (!libraryFolders)
        return;
    TLibraryItemID parent = item->GetParentID();
    // A damaged library may hold a cycle of folders: no walk is longer than
    // the folder list.
    for (size_t steps = 0; steps < libraryFolders->size() && parent != kNoParentID && parent != id; ++steps) {
        CLibraryItem* found = nullptr;
        for (CLibraryItem* folder : *libraryFolders)
            if (folder->GetID() == parent && folder->IsLibraryFolder())
                found = folder;
        if (!found)
            return;
        auto* folder = static_cast<CLibraryFolder*>(found);
        if (std::find(folders->begin(), folders->end(), folder) == folders->end())
            folders->push_back(folder);
        parent = folder->GetParentID();
    }
}

namespace {

// A pasted item keeps a working copy of the source file of the item it was
// pasted from, for saving into a document folder.
void CacheSourceFileOf(CMediaElem* item, CMediaElem* from)
{
    if (from && !from->GetSourcePath().IsEmpty())
        item->CacheSourceFileForXKS(from->GetAbsPathName());
}

}  // namespace

bool CPicShape::SwapMediaInBitmapFill(SHAPE_FILL* fill, CDocumentModel* doc, bool flag)
{
    CClipContext* clip = theClipContext;
    if (!clip || !fill || !IsMediaBitmapFill(*fill))
        return false;
    CMediaElem* old = fill->media;
    CMediaElem* item = clip->GetItem(old);
    if (!item) {
        // The paste takes the item over: it leaves its old library first.
        old->Orphan();
        item = clip->ReadMedia(old);
        if (!item)
            return false;
    }
    if (!item->IsMediaBits())
        return false;
    CacheSourceFileOf(item, old);
    if (item != old) {
        // The table entry holds one reference of its media item, and the
        // renderer paints the style from the item's pixels.
        ShapeMediaAddRef(item);
        fill->media = item;
        fill->bits = &static_cast<CMediaBits*>(item)->bitmap;
        ShapeMediaRelease(old);
    }
    return true;
}

bool CPicShape::SwapMedia(CDocumentModel* doc, bool flag)
{
    if (doc && theClipContext) {
        ForEachMediaFill(shape, [&](SHAPE_FILL& fill) {
            SwapMediaInBitmapFill(&fill, doc, flag);
            return true;
        });
        // A keyframe's sound follows the paste too, with its settings.
        if (CPicFrame* frame = GetCPicFramePtr(); frame && frame->HasSound()) {
            CMediaSound* sound = frame->GetSound();
            CMediaElem* item = theClipContext->GetItem(sound);
            if (!item)
                item = theClipContext->ReadMedia(sound);
            if (item && item != sound && item->IsMediaSound()) {
                const int sync = frame->GetSoundSyncMode();
                const int loops = frame->GetSoundLoops();
                const int effect = frame->GetSoundEffect();
                const SoundEnvelope envelope = *frame->GetSoundEnvelope();
                frame->SetSound(static_cast<CMediaSound*>(item));
                frame->SetSoundSyncMode(sync);
                frame->SetSoundLoops(loops);
                frame->SetSoundEffect(effect);
                frame->SetSoundEnvelope(envelope);
            }
        }
    }
    return CPicObj::SwapMedia(doc, flag);
}

CLibraryItem* CPicShape::FindInLibrary()
{
    CLibraryItem* found = nullptr;
    ForEachMediaFill(shape, [&](SHAPE_FILL& fill) {
        found = static_cast<CLibraryItem*>(fill.media);
        return false;
    });
    return found;
}

void CPicShape::SelectPrimitiveLibraryItems(SHAPE_FILL& fill, SHAPE_LINE& stroke, TVectorOfLibraryItems* items,
                                            TVectorOfLibraryFolders* folders, const TLibraryItemID& id)
{
    CDocumentPage* page = OwnerPage();
    CDocumentModel* doc = page ? page->GetDocModel() : nullptr;
    if (!page || page->IsTemporary() || !GetLibraryController(doc) || !items)
        return;
    for (SHAPE_FILL* paint : {&fill, &stroke.fill}) {
        if (!IsMediaBitmapFill(*paint))
            continue;
        CLibraryItem* item = static_cast<CLibraryItem*>(paint->media);
        if (item && !item->IsSelected()) {
            item->Select(true);
            items->push_back(item);
            if (folders)
                PackFoldersForCopy(doc, item, folders, id);
        }
    }
}

bool CPicShape::SwapPrimitiveMedia(SHAPE_FILL& fill, SHAPE_LINE& stroke, CDocumentModel* doc, bool flag)
{
    // The primitive's own styles are copies that hold no reference of their
    // media items (the built edges' tables do): they only follow the paste.
    if (CClipContext* clip = theClipContext; doc && clip) {
        for (SHAPE_FILL* paint : {&fill, &stroke.fill}) {
            if (!IsMediaBitmapFill(*paint))
                continue;
            CMediaElem* old = paint->media;
            CMediaElem* item = clip->GetItem(old);
            if (!item) {
                old->Orphan();
                item = clip->ReadMedia(old);
            }
            if (item && item->IsMediaBits()) {
                CacheSourceFileOf(item, old);
                paint->media = item;
                paint->bits = &static_cast<CMediaBits*>(item)->bitmap;
            }
        }
    }
    return CPicShape::SwapMedia(doc, flag);
}

void CPicShape::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                             const TLibraryItemID& id)
{
    CDocumentPage* page = OwnerPage();
    CDocumentModel* doc = page ? page->GetDocModel() : nullptr;
    if (page && !page->IsTemporary() && GetLibraryController(doc) && items) {
        ForEachMediaFill(shape, [&](SHAPE_FILL& fill) {
            CLibraryItem* item = static_cast<CLibraryItem*>(fill.media);
            if (item && !item->IsSelected()) {
                item->Select(true);
                items->push_back(item);
                if (folders)
                    PackFoldersForCopy(doc, item, folders, id);
            }
            return true;
        });
    }
    CPicObj::SelectLibraryItemsUsedInTree(items, folders, id);
}
