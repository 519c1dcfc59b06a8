// What the live stage player is asked to draw of the document's content:
// the rich text layout engine and script-backed previews. The player notes
// each request in contentRequests; the drawing comes with the content it
// draws. (The builders are in LiveStageBuilders.cpp, exports in
// LiveStageExport.cpp.)
#include <string>

#include "Stage/LiveStage.h"

void CStagePlayer::InitializeVeldspar(bool load)
{
    contentRequests.push_back(load ? "InitializeVeldspar load" : "InitializeVeldspar");
}

void CStagePlayer::RenderScriptObjects(const TVectorOfPicObj&)
{
    contentRequests.push_back("RenderScriptObjects");
}

