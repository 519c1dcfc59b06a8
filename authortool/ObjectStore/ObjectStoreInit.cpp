#include "ObjectStore/ObjectStoreInit.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideo.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/MorphHint.h"
#include "mivrel/Collections.h"

void ObjectStoreClassInit()
{
    // Bitmap fills of shapes reach their media items through these hooks;
    // installed once, so that a caller may replace them afterwards.
    static const bool hooksInstalled = (InstallShapeMediaHooks(), true);
    (void)hooksInstalled;
    AfxClassInit(RUNTIME_CLASS(CPicObj));
    AfxClassInit(RUNTIME_CLASS(CPicPage));
    AfxClassInit(RUNTIME_CLASS(CPicShape));
    AfxClassInit(RUNTIME_CLASS(CPicOval));
    AfxClassInit(RUNTIME_CLASS(CPicRect));
    AfxClassInit(RUNTIME_CLASS(CPicLayer));
    AfxClassInit(RUNTIME_CLASS(CPicFrame));
    AfxClassInit(RUNTIME_CLASS(CPicSymbol));
    AfxClassInit(RUNTIME_CLASS(CMorphHintItem));
    AfxClassInit(RUNTIME_CLASS(CPicMorphShape));
    AfxClassInit(RUNTIME_CLASS(CMorphSegment));
    AfxClassInit(RUNTIME_CLASS(CMorphCurve));
    AfxClassInit(RUNTIME_CLASS(CObList));
    AfxClassInit(RUNTIME_CLASS(CMediaElem));
    AfxClassInit(RUNTIME_CLASS(CDocumentPage));
    AfxClassInit(RUNTIME_CLASS(CMediaBits));
    AfxClassInit(RUNTIME_CLASS(CPicBitmap));
    AfxClassInit(RUNTIME_CLASS(CMediaSound));
    AfxClassInit(RUNTIME_CLASS(CPicSoundCreator));
    AfxClassInit(RUNTIME_CLASS(CMediaVideo));
    AfxClassInit(RUNTIME_CLASS(CMediaVideoStream));
    AfxClassInit(RUNTIME_CLASS(CPicVideoStream));
    AfxClassInit(RUNTIME_CLASS(CPicVideo));
}
