// A motion tween made over the first ten frames of a test document's key
// span, for the tests that measure what it carries.
#pragma once

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace symboltest {

// Makes the key span of `d` a ten-frame motion tween carrying `target`
// 2700 x 1350 twips, 300 x 150 a frame, its in-betweens worked out and the
// playhead back on the first frame. False when the tween could not be made.
inline bool TweenTenFrames(SymbolDocument& d, CPicObj* target)
{
    d.key->SetDuration(10);
    int lastFrame = 0;
    CFrameSelection selection;
    const bool made = d.key->CreateNewMotionObject(nullptr, lastFrame, selection);
    d.content->SetCurrentFrame(9);
    MATRIX move{fixed1, 0, 0, fixed1, 2700, 1350};
    d.Begin();
    target->Transform(&move);
    d.End();
    d.content->SetCurrentFrame(0);
    d.key->CalcMotionObjectBetween(0, -1);
    return made;
}

} // namespace symboltest
