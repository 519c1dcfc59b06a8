// The bitmap item on the live stage: the player's shared bitmap of its
// pixels, made once and kept until the bitmap's size changes.
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/standin/SharedQXBitmap.h"
#include "ObjectStore/DocumentModel.h"

SharedQXBitmap* CMediaBits::GetSharedBitmap()
{
    if (!sharedBitmap) {
        sharedBitmap = new SharedQXBitmap(bitmap.width, bitmap.height);
        sharedBitmap->Lock();
        // When the player drops the last lock, the item forgets the bitmap.
        sharedBitmap->SetOwner(this, [](void* owner, SharedQXBitmap* bitmap) {
            auto* item = static_cast<CMediaBits*>(owner);
            if (item->sharedBitmap == bitmap)
                item->ReleaseSharedBitmap();
        });
        if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(bitmap);
    }
    return sharedBitmap;
}

void CMediaBits::ReleaseSharedBitmap()
{
    if (!sharedBitmap)
        return;
    SharedQXBitmap* held = sharedBitmap;
    sharedBitmap = nullptr;
    held->SetOwner(nullptr);
    held->Unlock();
}

void CMediaBits::Update(int flags)
{
    if (sharedBitmap) {
        if (sharedBitmap->Width() != bitmap.width || sharedBitmap->Height() != bitmap.height)
            ReleaseSharedBitmap();
        else if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(bitmap);
    }
    CMediaElem::Update(flags);
    CDocumentModel* doc = GetDocModel();
    if ((flags & kUpdateContent) && doc && CPicObj::sInvalidateUpdatesZuzorArod) {
        if (IStagePlayer* player = doc->GetStagePlayer())
            player->RedrawStage();
    }
}
