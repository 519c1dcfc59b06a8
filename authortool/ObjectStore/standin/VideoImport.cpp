#include "ObjectStore/standin/VideoImport.h"

#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"

void CVideoImport::CreatePoster(CMediaVideoStream* item)
{
    if (item)
        item->ReplacePoster(nullptr);
}

void CVideoImport::CreateInstancePoster(CPicVideoStream*, int) {}
