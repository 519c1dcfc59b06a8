/*
 * Keeps a rectangle as a keyline, four corner radii, a stroke and a fill, and derives the drawn
 * shape from them. BuildPath turns the keyline and radii into an outline, and UpdatePrimitiveShape
 * replaces the shape with one built from it, so changed parameters show only after a rebuild.
 * ShapeChanged has to run before the fields are written, because the undo item it may record
 * copies their values at that moment. The binary record adds only the lock and the radii to the
 * base record, and the rest is recovered from the shape. In XKS, ReadXKS fills the parameters
 * first and ReadXKS2 then builds the shape and joins the parent.
 */
#include "ObjectStore/PicRect.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Geometry/Path.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/PicShapeUndo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
#include "History/Undo.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/String.h"

IMPLEMENT_SERIAL(CPicRect, CPicShape, 1)

namespace {

constexpr KsaSchemaVersion kRectVersions[] = {{2, 8}, {3, 9}};

// Twips of a primitive's geometry stay where the shape's units can hold them.
int32_t RectRepresentable(int32_t twips)
{
    return std::clamp(twips, -coordHuge, coordHuge);
}

// The corner (RectGetPoint index) beside each handle, and the radius it
// drags.
constexpr int kHandleCorner[8] = {0, 1, 1, 2, 2, 3, 3, 0};

} // namespace

const KsaSchemaTable CPicRect::verArray = kRectVersions;

// ---------------------------------------------------------------------------
// Undo

class CPicRectUndoItem : public CUndoItem
{
public:
    // Copies the parameters as they are now, so it must be made before the change it is to undo.
    // The built shape is not kept, since it can be derived again.
    explicit CPicRectUndoItem(CPicRect* object)
        : m_object(object), m_matrix(object->matrix), m_kind(object->GetObjectBits()), m_lock(object->lockFlag),
          m_radii{object->topLeftRadius, object->bottomLeftRadius, object->topRightRadius, object->bottomRightRadius},
          m_stroke(object->stroke), m_fill(object->fill), m_keyline(object->keyline)
    {
    }

    void Apply() override
    {
        CPicRect* object = m_object;
        // The present state is recorded before it is overwritten, so that applying this item can
        // itself be reversed.
        object->SaveUndo();
        if (!MatrixEqual(&m_matrix, &object->matrix)) {
            // Invalidated while the old matrix is still in place, and only when the matrix really
            // differs.
            object->Invalidate(CPicObj::kInvalidateSelf);
            object->matrix = m_matrix;
        }
        object->SetObjectBits(m_kind);
        object->lockFlag = m_lock;
        object->topLeftRadius = m_radii[0];
        object->bottomLeftRadius = m_radii[1];
        object->topRightRadius = m_radii[2];
        object->bottomRightRadius = m_radii[3];
        object->stroke = m_stroke;
        object->fill = m_fill;
        object->keyline = m_keyline;
        // The rebuild comes last, when every parameter it draws on has been put back.
        object->UpdatePrimitiveShape();
    }

private:
    CPicRect* m_object;   // not owned
    MATRIX m_matrix;
    uint8_t m_kind;
    bool m_lock;
    // In the order top left, bottom left, top right, bottom right. The constructor and Apply both
    // rely on it.
    int32_t m_radii[4];
    SHAPE_LINE m_stroke;
    SHAPE_FILL m_fill;
    SRECT m_keyline;
};

CPicRect::CPicRect() : CPicShape(true)
{
    CPicShape::GetPrimitiveLine(&stroke);
    CPicShape::GetPrimitiveFill(&fill);
}

void CPicRect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicRect(this);
}

void CPicRect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicRect(this);
}

// UpdatePrimitiveShape installs this on the built shape with the object as context, so changes
// reported by the shape go through ShapeChanged as well.
void CPicRect::PRectProc(void* context)
{
    static_cast<CPicShape*>(context)->ShapeChanged();
}

void CPicRect::ShapeChanged()
{
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    SaveUndo();
}

void CPicRect::SaveUndo()
{
    // Without this condition nothing is recorded. When an item is added, undoSaved notes that it
    // was.
    if (!PrimitiveUndoWanted(this))
        return;
    CUndoTransaction::theUndo->AddItem(new CPicRectUndoItem(this));
    undoSaved = true;
}

// Only stores the stroke, after the old one had its chance to be saved for undo. The built shape
// keeps its former line until UpdatePrimitiveShape runs.
void CPicRect::SetPrimitiveLine(const SHAPE_LINE& line)
{
    ShapeChanged();
    stroke = line;
}

void CPicRect::SetPrimitiveFill(const SHAPE_FILL& paint)
{
    ShapeChanged();
    fill = paint;
}

// ---------------------------------------------------------------------------
// The built shape

void CPicRect::BuildPath(PATH* path) const
{
    PathMake4RoundRect(path, &keyline, topLeftRadius, bottomLeftRadius, topRightRadius, bottomRightRadius);
}

void CPicRect::UpdatePrimitiveShape()
{
    PATH path;
    BuildPath(&path);
    // The outline is stroked and filled in a temporary shape, whose style indexes come from its
    // own tables, and is then merged into the emptied real shape.
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    ShapeAddPath(&temp, &path, ShapeFindLine(&temp, &stroke), 0, 0);
    ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    ShapeFree(&shape);
    ShapeInit(&shape, nullptr);
    // The shape has just been initialized again, so the change hook is set anew, before the merge
    // puts edges into it.
    shape.changeProc = PRectProc;
    shape.changeContext = this;
    ShapeMerge(&temp, &shape, 3);
    ShapeSimplify(&shape);
    ShapeFree(&temp);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

// Folds a scale into the keyline. The keyline's sides run along the axes, so it cannot express a
// rotation or skew; if either matrix has one, the base class transforms the object instead.
void CPicRect::TransformRect(MATRIX* m)
{
    if (!m)
        return;
    if (m->b != 0 || m->c != 0 || matrix.b != 0 || matrix.c != 0) {
        CPicShape::Transform(m, false, false, false);
        return;
    }
    // The transformation point is no part of the geometry.
    CPicBounds before;
    before.m_includeCenters = false;
    GetRawBounds(&before);
    ShapeChanged();
    ShapeTransform(&shape, m, true);
    CPicBounds after;
    after.m_includeCenters = false;
    GetRawBounds(&after);
    // Moves the shape back so that the minimum corner of its bounds stays where it was. Bounds
    // from 100 to 300 doubled become 200 to 600, and a move of -100 makes them 100 to 500.
    if (!before.IsEmpty() && !after.IsEmpty()) {
        MATRIX move;
        MatrixIdentity(&move);
        move.tx = before.m_rect.xmin - after.m_rect.xmin;
        move.ty = before.m_rect.ymin - after.m_rect.ymin;
        ShapeTransform(&shape, &move, true);
    }
    // The keyline has to be read from the transformed shape before the rebuild, which discards
    // that shape. The radii are not scaled: the new outline is built with the stored ones.
    GetKeylineBounds(&keyline);
    UpdatePrimitiveShape();
    if (HasCenter()) {
        // Setting the point records it for undo.
        SPOINT moved;
        const SPOINT centre = GetStoredCenter();
        MatrixTransformPoint(m, &centre, &moved);
        SetCenter(&moved);
    }
}

// ---------------------------------------------------------------------------
// Handles
//
//   points  corner (RectGetPoint)   radius         position
//   0, 7    0 (xmin, ymax)          bottom left    0: +r in x; 7: -r in y
//   1, 2    1 (xmax, ymax)          bottom right   1: -r in x; 2: -r in y
//   3, 4    2 (xmax, ymin)          top right      3: +r in y; 4: -r in x
//   5, 6    3 (xmin, ymin)          top left       5: +r in x; 6: +r in y

int CPicRect::GetPrimitiveControlPts(SPOINT* points)
{
    // With neither stroke nor fill there are no handles and `points` is not written. Otherwise the
    // array must have room for eight.
    if (!ShapeHasStroke(&shape) && !ShapeHasFill(&shape))
        return 0;
    // A handle goes no further from its corner than half the shorter side. On a keyline of 400 by
    // 200 the limit is 100, so a radius of 150 puts its handle at 100. A negative radius counts by
    // its size, and an inverted keyline gives zero.
    const int64_t lim = std::min((int64_t{keyline.xmax} - keyline.xmin) / 2, (int64_t{keyline.ymax} - keyline.ymin) / 2);
    auto radius = [lim](int32_t r) { return static_cast<SCOORD>(std::min<int64_t>(std::llabs(r), std::max<int64_t>(lim, 0))); };
    const SCOORD bl = radius(bottomLeftRadius), br = radius(bottomRightRadius);
    const SCOORD tr = radius(topRightRadius), tl = radius(topLeftRadius);
    SPOINT c[4];
    for (int i = 0; i < 4; ++i)
        RectGetPoint(&keyline, i, &c[i]);
    points[0] = SPOINT{c[0].x + bl, c[0].y};
    points[7] = SPOINT{c[0].x, c[0].y - bl};
    points[1] = SPOINT{c[1].x - br, c[1].y};
    points[2] = SPOINT{c[1].x, c[1].y - br};
    points[3] = SPOINT{c[2].x, c[2].y + tr};
    points[4] = SPOINT{c[2].x - tr, c[2].y};
    points[5] = SPOINT{c[3].x + tl, c[3].y};
    points[6] = SPOINT{c[3].x, c[3].y + tl};
    return 8;
}

// Picks between the two handles of a corner, which coincide when its radius is zero, by the
// direction from p to q. From (0, 0) to (10, 80) the drag is vertical, so index 0 becomes 7, the
// handle that moves in y. Equal distances count as horizontal, and other indexes come back
// unchanged.
int CPicRect::ResolveHandleOverLap(int index, SPOINT* p, SPOINT* q)
{
    // The handle on the edge along which the drag runs.
    const bool vertical = std::llabs(int64_t{p->x} - q->x) < std::llabs(int64_t{p->y} - q->y);
    if (vertical) {
        if (index == 0)
            return 7;
        if (index == 1)
            return 2;
        if (index == 5)
            return 6;
    } else if (index == 3) {
        return 4;
    }
    return index;
}

// Turns a dragged handle's position into a corner radius and rebuilds the shape. Returns which
// radii were set, or 0 for an index outside 0 to 7 or a null rectangle.
int CPicRect::ResizePrimitiveControlPt(int index, SPOINT* p, SRECT* rect)
{
    if (index < 0 || index > 7 || !rect)
        return 0;
    ShapeChanged();
    SPOINT c;
    RectGetPoint(rect, kHandleCorner[index], &c);
    int64_t d = 0;
    // Each case measures inward from the corner along the handle's edge. For index 1 with the
    // corner at x 400 and the pointer at x 340, d is 60; a drag outward gives a negative d.
    switch (index) {
    case 0:
    case 5: d = int64_t{p->x} - c.x; break;
    case 1:
    case 4: d = int64_t{c.x} - p->x; break;
    case 3:
    case 6: d = int64_t{p->y} - c.y; break;
    default: d = int64_t{c.y} - p->y; break;
    }
    const int64_t lim = std::min((int64_t{rect->xmax} - rect->xmin) / 2, (int64_t{rect->ymax} - rect->ymin) / 2);
    // An outward drag ends at zero and an inward one at half the shorter side. Raising the limit
    // to at least zero keeps the bounds of the clamp in order for an inverted rectangle.
    d = std::clamp<int64_t>(d, 0, std::max<int64_t>(lim, 0));
    const int32_t r = static_cast<int32_t>(d);
    int answer;
    if (lockFlag) {
        // With the corners locked, the sign of the top left radius decides for all four. If it is
        // -50 and the drag gives 80, all become -80.
        const int32_t signedR = topLeftRadius < 0 ? -r : r;
        topLeftRadius = bottomLeftRadius = topRightRadius = bottomRightRadius = signedR;
        answer = kAllRadii;
    } else {
        // Unlocked, only the radius beside the handle changes, and it keeps its own sign.
        int32_t* radius;
        switch (index) {
        case 0:
        case 7: radius = &bottomLeftRadius; answer = kBottomLeft; break;
        case 1:
        case 2: radius = &bottomRightRadius; answer = kBottomRight; break;
        case 3:
        case 4: radius = &topRightRadius; answer = kTopRight; break;
        default: radius = &topLeftRadius; answer = kTopLeft; break;
        }
        *radius = *radius < 0 ? -r : r;
    }
    UpdatePrimitiveShape();
    return answer;
}

// ---------------------------------------------------------------------------
// Files

void CPicRect::Serialize(CArchive& ar)
{
    CPicShape::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kRectVersions, ar);
        // The radii go out as top left, bottom left, top right, bottom right, and the load below
        // must read them in that order. This differs from the order in the XKS calls.
        ar << schema << static_cast<uint8_t>(lockFlag ? 1 : 0) << topLeftRadius << bottomLeftRadius << topRightRadius
           << bottomRightRadius;
        return;
    }
    uint8_t schema, flags;
    ar >> schema;
    // A newer record holds fields this code cannot place.
    CKsaVersion::CheckSchema(kRectVersions, schema);
    ar >> flags >> topLeftRadius >> bottomLeftRadius >> topRightRadius >> bottomRightRadius;
    lockFlag = (flags & 1) != 0;
    // Values from the record are brought into the range the shape's coordinates can hold before
    // anything is built with them.
    topLeftRadius = RectRepresentable(topLeftRadius);
    bottomLeftRadius = RectRepresentable(bottomLeftRadius);
    topRightRadius = RectRepresentable(topRightRadius);
    bottomRightRadius = RectRepresentable(bottomRightRadius);
    // Stroke, fill and keyline are not in this record, so they are taken from the shape. If no
    // edge carries a fill, the object keeps the one it had.
    GetShapeSelectedStroke(&shape, &stroke, true);
    FirstEdgeFill(&shape, &fill);
    GetKeylineBounds(&keyline);
}

void CPicRect::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    AddPrimitiveMediaReferences(fill, stroke);
    wadr::CXKElementAttrs attrs;
    std::string name;
    PrimitiveXKSAttrs(attrs, name);
    // The file holds pixels at 20 twips each, so an xmin of 300 is written as 15. The size is
    // subtracted in double, where far apart edges cannot overflow.
    const double x = keyline.xmin / 20.0, y = keyline.ymin / 20.0;
    const double width = (static_cast<double>(keyline.xmax) - keyline.xmin) / 20.0;
    const double height = (static_cast<double>(keyline.ymax) - keyline.ymin) / 20.0;
    CheckXKSResult(handler->startDOMRectangleObject(
        wadr::CKSReal(width), wadr::CKSReal(height), wadr::CKSReal(x), wadr::CKSReal(y), attrs, lockFlag,
        wadr::CKSReal(topLeftRadius / 20.0), wadr::CKSReal(topRightRadius / 20.0),
        wadr::CKSReal(bottomLeftRadius / 20.0), wadr::CKSReal(bottomRightRadius / 20.0)));
    CheckXKSResult(WriteXKSMatrix(handler));
    CheckXKSResult(WriteXKSTransformationPoint(handler));
    // The styles the built edges carry, not the stored ones.
    SHAPE_FILL builtFill{};
    // The style is written only if the shape yields one. A record of error severity is thrown and
    // ends the writing, while lesser ones are passed over; the stroke below follows the same rule.
    if (GetShapeSelectedFill(&shape, &builtFill, true))
        if (xqelt::QELTError* r = WriteXKSFill(handler, OwnerDoc(), builtFill, 0);
            r && r->m_severity == xqelt::kQELTSeverityError)
            throw r;
    SHAPE_LINE builtLine{};
    if (GetShapeSelectedStroke(&shape, &builtLine, true))
        if (xqelt::QELTError* r = WriteXKSStroke(handler, OwnerDoc(), builtLine, 0);
            r && r->m_severity == xqelt::kQELTSeverityError)
            throw r;
    CheckXKSResult(handler->endDOMRectangleObject());
}

bool CPicRect::ReadXKS(double width, double height, double x, double y, const wadr::CXKElementAttrs& attrs,
                       bool lock, double topLeft, double topRight, double bottomLeft, double bottomRight)
{
    SetPIInstanceName(CString::FromUtf8(attrs.m_name ? attrs.m_name : ""));
    Lock(attrs.m_locked, false);
    SetSelected(attrs.m_selected);
    if (attrs.m_secondLock)
        m_stateBits |= kSecondaryLock;
    else
        m_stateBits &= static_cast<uint8_t>(~kSecondaryLock);
    SetObjectBits(kRectangleObject);
    using XKSUtilities::PixelToTwipsRounded;
    // The far edges are rounded from the sum, not from position and size apart. With x and width
    // both 0.03, the sum is 1.2 twips and rounds to 1, where two separate roundings would add up
    // to 2.
    keyline = SRECT{RectRepresentable(PixelToTwipsRounded(x)), RectRepresentable(PixelToTwipsRounded(x + width)),
                    RectRepresentable(PixelToTwipsRounded(y)), RectRepresentable(PixelToTwipsRounded(y + height))};
    lockFlag = lock;
    topLeftRadius = RectRepresentable(PixelToTwipsRounded(topLeft));
    topRightRadius = RectRepresentable(PixelToTwipsRounded(topRight));
    bottomLeftRadius = RectRepresentable(PixelToTwipsRounded(bottomLeft));
    bottomRightRadius = RectRepresentable(PixelToTwipsRounded(bottomRight));
    return true;
}

bool CPicRect::ReadXKS2(CKestoXKSHandler*, CPicObj* parent, SHAPE_FILL* paint, SHAPE_LINE* line)
{
    // Refused before anything is built, so the object is unchanged when there is no parent.
    if (!parent)
        return false;
    // Uses the keyline and radii that ReadXKS stored, so that call has to come first.
    PATH path;
    BuildPath(&path);
    CDocumentPage::CreatePath(&shape, keyline, path, line, paint);
    if (line) {
        SHAPE temp;
        ShapeInit(&temp, nullptr);
        ShapeAddPath(&temp, &path, ShapeFindLine(&temp, line), 0, 0);
        ShapeMerge(&temp, &shape, 3);
        ShapeFree(&temp);
    }
    if (paint) {
        // The fill is applied to the edges already in the shape, so it follows the stroke's merge.
        ShapePathFill(&shape, ShapeFindFill(&shape, paint), 1);
        SetPrimitiveFill(*paint);
    }
    ShapeSimplify(&shape);
    // Reads the styles back from the finished shape, so that the stored ones agree with what its
    // edges carry.
    GetShapeSelectedStroke(&shape, &stroke, true);
    GetShapeSelectedFill(&shape, &fill, true);
    // The object joins its parent only once its shape is complete, behind the children already
    // there.
    parent->AddChild(this, kLast, nullptr);
    return true;
}

bool CPicRect::SwapMedia(CDocumentModel* doc, bool flag)
{
    return SwapPrimitiveMedia(fill, stroke, doc, flag);
}

void CPicRect::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                            const TLibraryItemID& id)
{
    SelectPrimitiveLibraryItems(fill, stroke, items, folders, id);
}
