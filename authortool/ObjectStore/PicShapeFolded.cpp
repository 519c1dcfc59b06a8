// A shape object on the live stage: its selection feedback and its folded
// form (a shape whose descendants are all shapes is drawn as one flattened
// shape, which the stage must rebuild when the tree below it changes).
#include "ObjectStore/PicShape.h"

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

namespace {

// The most handles a primitive has.
constexpr int kMaxControlPoints = 8;
// A double, so the division keeps fractions: 30 twips become 1.5 pixels.
constexpr double kTwipsPerPixel = 20.0;

} // namespace

SRECT& CPicShape::GetSelectionBounds(long frame, SRECT& rect, bool& found)
{
    CPicBounds bounds;
    bounds.m_includeCenters = false;  // without strokes
    // With -1 the frame window keeps its defaults; another value, say 7, narrows it to frame 7
    // alone.
    if (frame != -1) {
        bounds.m_windowFirst = static_cast<int32_t>(frame);
        bounds.m_windowLast = static_cast<int32_t>(frame);
    }
    GetBounds(&bounds, true, true);
    rect = bounds.m_rect;
    found = true;
    return rect;
}

void CPicShape::DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect)
{
    if (!display)
        return;
    SPOINT points[kMaxControlPoints];
    const int count = GetPrimitiveControlPts(points);
    for (int i = 0; i < count && i < kMaxControlPoints; ++i) {
        SPOINT placed;
        // Control points are in the shape's own space, so each goes through the object's matrix
        // before it is turned into pixels.
        MatrixTransformPoint(&matrix, &points[i], &placed);
        display->drawFilledCircle(placed.x / kTwipsPerPixel, placed.y / kTwipsPerPixel);
    }
}

void CPicShape::ChildAdded(CPicObj* child)
{
    CPicObj::ChildAdded(child);
    // A child brings its own count along: one that counts 3 adds 3 here and to the parents above.
    // ChildRemoved passes the same number negated.
    UpdateNonShapeChildCount(child->GetNonShapeChildCount(), GetStagePlayer());
}

void CPicShape::ChildRemoved(CPicObj* child)
{
    CPicObj::ChildRemoved(child);
    UpdateNonShapeChildCount(-child->GetNonShapeChildCount(), GetStagePlayer());
}

void CPicShape::UpdateNonShapeChildCount(int64_t delta, IStagePlayer* player)
{
    // The parents take the change first, so their counts are already current when this object
    // refreshes.
    if (CPicObj* parent = GetParent())
        parent->UpdateNonShapeChildCount(delta, player);
    const bool wasFolded = nonShapeChildCount == 0;
    nonShapeChildCount += delta;
    // Refreshes only a shape that was folded and stays so, as when a child with count 0 joins: 0 +
    // 0 = 0. A change from 0 to 2 does not refresh here.
    if (wasFolded && nonShapeChildCount == 0 && player)
        RefreshFoldedShape(player);
}

void CPicShape::UpdateFoldedObject(IStagePlayer* player)
{
    if (!player)
        return;
    player->MarkShapeForUpdate(this);
    // The mark climbs through the parents, because the flattened shape of a folded ancestor
    // includes this one.
    if (CPicObj* parent = GetParent())
        parent->UpdateFoldedObject(player);
}

void CPicShape::RefreshFoldedShape(IStagePlayer* player)
{
    if (!player)
        return;
    const SRECT bounds = FullBounds();
    player->SetFlattenedShapeBounds(this, bounds);
    for (const auto& [key, handle] : symbolStageShapes)
        player->SetFlagsAndBounds(handle, 0, 0, bounds);
}

SRECT CPicShape::FullBounds()
{
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    return bounds.m_rect;
}
