// Rich text on the live stage: the stage movie's text engine is made ready
// once per player. After that every rich text container's preview (made by
// the container for the player) answers for its text.
#include "Stage/LiveStage.h"

void CStagePlayer::InitializeVeldspar(bool load)
{
    if (mVeldsparReady || !mMovieLoaded || !mStagePlayerObject)
        return;
    QXAtom a[2] = {mStagePlayerObject, BoolToAtom(load)};
    mVeldsparReady = AtomIsTrue(InvokeMethod(mStagePlayerObject, "InitializeVeldspar", 1, a));
}
