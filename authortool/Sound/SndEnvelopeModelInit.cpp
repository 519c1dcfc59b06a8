// The envelope editor's model set up from a frame of a document.
#include "Sound/SndEnvelopeModel.h"

#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"

void SndEnvelopeModel::Init(CPicFrame* frame, CSketchDoc* doc, int loopCount, signed char display)
{
    if (!frame)
        return;
    // The model keeps pointers into the media item, not copies, so the item has to stay alive
    // while the model uses them.
    if (CMediaSound* item = frame->GetSound())
        SetSound(&item->sound, &item->cacheSound);
    loops = static_cast<short>(loopCount);
    soundIn = frame->GetSoundInPoint44();
    FixupInOutPoints();
    soundOut = frame->GetSoundOutPoint44();
    FixupInOutPoints();
    const int zoom = frame->GetSoundZoomLevel();
    // An out-of-range level becomes 2 rather than the nearest end: 9 gives 2, not 8.
    zoomLevel = zoom >= 0 && zoom <= 8 ? zoom : 2;
    if (const SoundEnvelope* envelope = frame->GetSoundEnvelope(); envelope && envelope->Count() > 0)
        CalcPoints(*envelope);
    frameNumber = frame->FrameNum();
    // Rates are 16.16 fixed point: 0xC0000 is 12 << 16.
    frameRate = doc ? StageOf(*doc).GetFrameRate() : 0xC0000;
    syncSound = frame->GetSoundSyncMode() == 3;
    numFrames = frame->GetDuration();
    frameDisplay = display != 0;
}
