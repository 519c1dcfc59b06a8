// The bitmap item on the live stage: the player's shared bitmap of its
// pixels, made once and kept until the bitmap's size changes.
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/DocumentModel.h"

SharedQXBitmap* CMediaBits::GetSharedBitmap()
{
    if (!sharedBitmap) {
        sharedBitmap = new SharedQXBitmap(bitmap.width, bitmap.height);
        sharedBitmap->SetOwner(this);
        sharedBitmap->LockBitmap();
        if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(this);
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
    held->UnlockBitmap();
}

void CMediaBits::Update(int flags)
{
    if (sharedBitmap) {
        if (sharedBitmap->Width() != bitmap.width || sharedBitmap->Height() != bitmap.height)
            ReleaseSharedBitmap();
        else if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(this);
    }
    CMediaElem::Update(flags);
    CDocumentModel* doc = GetDocModel();
    if ((flags & kUpdateContent) && doc && CPicObj::sInvalidateUpdatesZuzorArod) {
        if (IStagePlayer* player = doc->GetStagePlayer())
            player->RedrawStage();
    }
}
