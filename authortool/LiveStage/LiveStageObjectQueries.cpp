// What the document's objects ask of the view the live stage player draws
// for while they draw themselves: the view's transform modes, the text it
// edits in place; and the flush after an object's drawing.
#include "LiveStage/LiveStage.h"
#include "StageView/StageView.h"

bool CStagePlayer::ViewInTransformMode(CStagePlayerView* view)
{
    return view && view->InATransformMode();
}

bool CStagePlayer::ViewIn3DTransformMode(CStagePlayerView* view)
{
    return view && view->InA3DTransformMode();
}

bool CStagePlayer::IsActiveText(const CPicObj* text)
{
    // The text edited is the one of the view worked in, whichever view the
    // stage draws for: another view drawing leaves it to the editor.
    return text && mActiveView && mActiveView->ActiveText() == text;
}

void CStagePlayer::FlushStageCache()
{
    // A player library without the call has nothing to flush.
    if (mScripting.FlushCache && GetPlayer())
        FlushCache();
}
