// What the live stage player is asked to draw of the document's content:
// script-backed previews and rich text, and drawings into bitmaps for
// export. The player notes each request in contentRequests; the drawing
// comes with the content it draws. (The shape, bitmap and video builders
// are in LiveStageBuilders.cpp.)
#include <cstdio>
#include <string>

#include "Stage/LiveStage.h"
#include "playerengine/BitBuffer.h"

namespace {

std::string ContentRequest(const char* what, const void* object)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %p", what, object);
    return text;
}

// Without the stage movie's drawing the bitmap shows the background.
void PaintBackground(CBitBuffer* bitmap, SRGB background)
{
    if (!bitmap || !bitmap->LockBits())
        return;
    for (std::int32_t y = 0; y < bitmap->height(); ++y)
        std::fill(bitmap->Row(y), bitmap->Row(y) + bitmap->width(), background.all);
    bitmap->UnlockBits();
}

} // namespace

void CStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT&)
{
    contentRequests.push_back(ContentRequest("SetFlattenedShapeBounds", object));
}

void CStagePlayer::ResetVeldsparFontMappings()
{
    contentRequests.push_back("ResetVeldsparFontMappings");
}

void CStagePlayer::InitializeVeldspar(bool load)
{
    contentRequests.push_back(load ? "InitializeVeldspar load" : "InitializeVeldspar");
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

void CStagePlayer::DrawObject(CPicObj* object, MATRIX*, CBitBuffer* bitmap, SRGB& background)
{
    PaintBackground(bitmap, background);
    contentRequests.push_back(ContentRequest("DrawObject", object));
}

void CStagePlayer::DrawPage(CPicPage* page, MATRIX*, CBitBuffer* bitmap, SRGB& background, int frame, bool)
{
    PaintBackground(bitmap, background);
    contentRequests.push_back(ContentRequest("DrawPage", page) + " " + std::to_string(frame));
}
