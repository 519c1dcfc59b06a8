// What the live stage player is asked to draw of the document's content
// that it does not draw yet: script-backed objects rendered together. The
// player notes each request in contentRequests.
#include <string>

#include "Stage/LiveStage.h"

void CStagePlayer::RenderScriptObjects(const TVectorOfPicObj&)
{
    static const std::string request = "RenderScriptObjects";
    contentRequests.push_back(request);
}
