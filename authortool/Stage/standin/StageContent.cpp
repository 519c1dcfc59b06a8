// What the live stage player is asked to draw of the document's content:
// script-backed previews, rich text and flattened shapes. The player notes
// each request in contentRequests; the drawing comes with the content it
// draws. (The builders are in LiveStageBuilders.cpp, exports in
// LiveStageExport.cpp.)
#include <cstdio>
#include <string>

#include "Stage/LiveStage.h"

namespace {

std::string ContentRequest(const char* what, const void* object)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %p", what, object);
    return text;
}

} // namespace

void CStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT&)
{
    contentRequests.push_back(ContentRequest("SetFlattenedShapeBounds", object));
}

void CStagePlayer::ForceRenderCPicASObj(CPicASObj* object)
{
    contentRequests.push_back(ContentRequest("ForceRenderCPicASObj", object));
}

bool CStagePlayer::SetKeepAllRenderedCPicASObj(bool on)
{
    const bool previous = mKeepAllRendered;
    mKeepAllRendered = on;
    return previous;
}

void CStagePlayer::RenderScriptObjects(const TVectorOfPicObj&)
{
    contentRequests.push_back("RenderScriptObjects");
}

