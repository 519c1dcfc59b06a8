// Bitmap instances drawn on the stage, written into movies and projected
// through a 3D matrix.
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/ThreeDInstance.h"

void CPicBitmap::Draw(CDraw* draw)
{
    if (draw->excludedObject == this)
        return;
    if (draw->drawMarkedOnly && !(GetObjectBits() & 0x10))
        return;
    CMediaBits* item = GetBits();
    if (!item || !item->Loaded())
        return;
    SRECT placed;
    MatrixTransformRect(&matrix, &item->bitmap.frame, &placed);
    const bool everything = (draw->drawFlags2 & CDraw::kDrawEverything) != 0;
    // The placed bounds and the clip are both in the parent's space until
    // the instance's matrix is concatenated.
    const bool visible = everything || RectTestIntersect(&placed, &draw->clipRect);
    CDrawState state;
    draw->Save(&state);
    draw->Concat(&matrix);
    if (visible) {
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &item->bitmap.frame);
        if (!(draw->drawFlags & CDraw::kDrawFills)) {
            SHAPE_LINE line = draw->outlineStyle;
            draw->DrawPath(&path, &line, nullptr);
        } else if (everything) {
            SHAPE_FILL none{};
            draw->DrawPath(&path, nullptr, &none);
        } else {
            // The context paints through its renderer when it has one.
            draw->DrawBitmap(&item->bitmap, item->allowSmoothing ? 0 : 2);
        }
        PathFree(&path);
    }
    draw->Restore(&state);
    if (IsSelected() && draw->editableFrame && draw->editableFrame == GetParent() && !draw->suppressDecoration) {
        DrawHighlightRect(draw, &placed, false);
        DrawCenterPoint(draw);
    }
}

void CPicBitmap::DrawMovie(IMovieBuilder* builder)
{
    CMediaBits* item = GetBits();
    if (!item)
        return;
    if (CPicObj* temporary = builder->FindTempObj(this)) {
        temporary->DrawMovie(builder);
        return;
    }
    const CLinkageProps& linkage = item->Linkage();
    if (builder->ContextVersion() >= 9 && builder->ContextActionScriptVersion() >= 3 &&
        (linkage.IsImported() || linkage.IsExported())) {
        // Placed as an object of its own (a bitmap class of the movie).
        const MATRIX saved = builder->Mat();
        builder->Concat(&matrix);
        builder->DrawObject(this, 0, nullptr);
        builder->SetMat(saved);
        return;
    }
    // A rectangle of the item's bounds filled with the clipped bitmap.
    auto* shape = new CPicShape;
    FillBoundsWithBitmap(&shape->shape, item, item->allowSmoothing ? kFillClippedSmoothed : kFillClipped);
    shape->Transform(&matrix);
    builder->AddTempObj(this, shape);
    shape->DrawMovie(builder);
}

void CPicBitmap::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT* corners)
{
    CMediaBits* item = GetBits();
    if (!item)
        return;
    SRECT placed;
    MatrixTransformRect(&matrix, &item->bitmap.frame, &placed);
    if (m) {
        SRECT projected;
        ProjectedPlaneContents::Gather(placed);
        Project2DBoundsInFront(GetStagePlayer(), m, &placed, &projected, corners);
        placed = projected;
    }
    bounds->Add(&placed);
}
