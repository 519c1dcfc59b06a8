// What the live stage player is asked to build and draw of the document's
// content: shapes, bitmaps and video for the stage movie, script-backed
// previews and rich text, and drawings into bitmaps for export. The player
// notes each request in contentRequests; the builders that hand the content
// to the stage movie come with the content they build.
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

void CStagePlayer::BuildShape(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildShape", object));
}

void CStagePlayer::BuildOutlineShape(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildOutlineShape", object));
}

void CStagePlayer::BuildShapeFill(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildShapeFill", object));
}

void CStagePlayer::BuildOutlineShapeFill(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildOutlineShapeFill", object));
}

void CStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildShapeStroke", object));
}

void CStagePlayer::BuildMaskShape(CPicShape* object, SHAPE*, const MATRIX&, uint32_t, const SRECT&)
{
    contentRequests.push_back(ContentRequest("BuildMaskShape", object));
}

void CStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    contentRequests.push_back(ContentRequest("BuildBitmap", object));
}

void CStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int, DrawContext*)
{
    contentRequests.push_back(ContentRequest("BuildOutlineBitmap", object));
}

void CStagePlayer::BuildVideo(CPicObj* object, SharedQXBitmap*)
{
    contentRequests.push_back(ContentRequest("BuildVideo", object));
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
