/*
 * Holds the table of run-time classes that archives of the object tree refer to and passes each
 * entry to the class library. ObjectStoreArchiveClasses exposes the table as a span and
 * ObjectStoreClassInit walks that same span, so an entry added to the array is registered with no
 * further change. The registration loop runs on each call, while the shape media hooks go in on
 * the first call only.
 */
#include "ObjectStore/ObjectStoreInit.h"

#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideo.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MotionPathShape.h"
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
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicShapeObj.h"
#include "mivrel/Collections.h"

std::span<const CRuntimeClass* const> ObjectStoreArchiveClasses()
{
    // The array has to be static because the returned span points into it. It is filled on the
    // first call, which is also when the two record classes are asked of CPicSymbol.
    static const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CPicObj),
        RUNTIME_CLASS(CPicPage),
        RUNTIME_CLASS(CPicShape),
        RUNTIME_CLASS(CPicOval),
        RUNTIME_CLASS(CPicRect),
        RUNTIME_CLASS(CPicLayer),
        RUNTIME_CLASS(CPicFrame),
        RUNTIME_CLASS(CPicSymbol),
        // Read only: the button and movie clip records of older documents.
        CPicSymbol::ButtonRecordClass(),
        CPicSymbol::ClipRecordClass(),
        RUNTIME_CLASS(CPicText),
        RUNTIME_CLASS(CMorphHintItem),
        RUNTIME_CLASS(CPicMorphShape),
        RUNTIME_CLASS(CMorphSegment),
        RUNTIME_CLASS(CMorphCurve),
        RUNTIME_CLASS(CObList),
        RUNTIME_CLASS(CMediaElem),
        RUNTIME_CLASS(CDocumentPage),
        RUNTIME_CLASS(CMediaBits),
        RUNTIME_CLASS(CPicBitmap),
        RUNTIME_CLASS(CMediaSound),
        RUNTIME_CLASS(CPicSoundCreator),
        RUNTIME_CLASS(CMediaVideo),
        RUNTIME_CLASS(CMediaVideoStream),
        RUNTIME_CLASS(CPicVideoStream),
        RUNTIME_CLASS(CPicVideo),
        RUNTIME_CLASS(CMotionPathShape),
        RUNTIME_CLASS(CFontElem),
        RUNTIME_CLASS(CPicFont),
        RUNTIME_CLASS(CSwfPage),
        RUNTIME_CLASS(CPicSwf),
        RUNTIME_CLASS(CPicASObj),
        RUNTIME_CLASS(CPicVeldsparText),
        RUNTIME_CLASS(CPicShapeObj),
        RUNTIME_CLASS(CArchiveCycleException),
    };
    // The span takes its length from the array, so there is no separate count to keep in step.
    return classes;
}

// The comma expression drops the result of InstallShapeMediaHooks and yields true, which lets the
// initialiser of a static run it once. The cast to void only keeps the variable from being
// reported as unused.
void ObjectStoreClassInit()
{
    // Bitmap fills of shapes reach their media items through these hooks;
    // installed once, so that a caller may replace them afterwards.
    static const bool hooksInstalled = (InstallShapeMediaHooks(), true);
    (void)hooksInstalled;
    for (const CRuntimeClass* c : ObjectStoreArchiveClasses())
        AfxClassInit(c);
}
