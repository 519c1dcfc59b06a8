/*
 * Keeps an ellipse, arc or ring as a few parameters and derives its drawable edges from them. A
 * handle edit runs in a fixed order: ShapeChanged records the old state, a parameter changes, and
 * UpdatePrimitiveShape rebuilds the shape. Angles are degrees in the fields and 16.16 numbers in
 * the geometry calls, while positions are twips, 20 to a pixel. Both file readers bring rect,
 * angles and inner radius into range as they store them. The handle code works on a unit circle
 * that UnitMap carries onto the rect.
 */
#include "ObjectStore/PicOval.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Geometry/Path.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/PicShapeUndo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
#include "History/Undo.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/String.h"

IMPLEMENT_SERIAL(CPicOval, CPicShape, 1)

namespace {

constexpr KsaSchemaVersion kOvalVersions[] = {{2, 8}, {3, 9}};
constexpr double kFullTurn = 360.0;
// A handle dragged this near the other angle takes it.
constexpr double kAngleSnap = 2.0;
// In percent of the outer radius; staying below 100 keeps the inner ellipse from coinciding with
// the outer one.
constexpr float kMaxInnerRadius = 99.0f;

// Twips of a primitive's geometry stay where the shape's units can hold them.
int32_t Representable(int32_t twips)
{
    return std::clamp(twips, -coordHuge, coordHuge);
}

SRECT Representable(const SRECT& r)
{
    // The members go in the order xmin, xmax, ymin, ymax, as in every SRECT initializer here.
    return SRECT{Representable(r.xmin), Representable(r.xmax), Representable(r.ymin), Representable(r.ymax)};
}

// Degrees to 16.16 (truncated), from an angle brought below a full turn.
SFIXED FixedDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // The reduction keeps the product within 32 bits. The sign survives, so -90 gives -5898240,
    // and exactly 360 gives 0, which BuildInto has to allow for.
    return static_cast<SFIXED>(std::fmod(degrees, kFullTurn) * 65536.0);
}

// The angle of p around the origin in whole degrees, 0 to 359.
int WholeDegrees(const SPOINT& p)
{
    const SPOINT origin{0, 0};
    double a = PointAngle(&p, &origin) / 65536.0;
    if (a < 0)
        a += kFullTurn;
    // Rounding can reach 360, as 359.6 does, and the remainder turns that into 0.
    return static_cast<int>(std::lround(a)) % 360;
}

} // namespace

const KsaSchemaTable CPicOval::verArray = kOvalVersions;

// ---------------------------------------------------------------------------
// Undo

class CPicOvalUndoItem : public CUndoItem
{
public:
    // Copies the parameters and styles but not the built shape, which Apply derives again.
    explicit CPicOvalUndoItem(CPicOval* object)
        : m_object(object), m_matrix(object->matrix), m_kind(object->GetObjectBits()),
          m_closePath(object->closePath), m_rect(object->rect), m_startAngle(object->startAngle),
          m_endAngle(object->endAngle), m_innerRadius(object->innerRadius), m_stroke(object->stroke),
          m_fill(object->fill)
    {
    }

    void Apply() override
    {
        CPicOval* object = m_object;
        // Records the current values first, so that the same operation serves redo.
        object->SaveUndo();
        if (!MatrixEqual(&m_matrix, &object->matrix)) {
            // Called while the old matrix is still set, so it refers to the place the oval is
            // leaving.
            object->Invalidate(CPicObj::kInvalidateSelf);
            object->matrix = m_matrix;
        }
        object->SetObjectBits(m_kind);
        object->closePath = m_closePath;
        object->rect = m_rect;
        object->startAngle = m_startAngle;
        object->endAngle = m_endAngle;
        object->innerRadius = m_innerRadius;
        object->stroke = m_stroke;
        object->fill = m_fill;
        // Comes last because the rebuild reads the rect, angles, radius, closed flag and styles
        // restored above.
        object->UpdatePrimitiveShape();
    }

private:
    CPicOval* m_object;   // not owned
    MATRIX m_matrix;
    uint8_t m_kind;
    bool m_closePath;
    SRECT m_rect;
    float m_startAngle;
    float m_endAngle;
    float m_innerRadius;
    SHAPE_LINE m_stroke;
    SHAPE_FILL m_fill;
};

CPicOval::CPicOval() : CPicShape(true)
{
    CPicShape::GetPrimitiveLine(&stroke);
    CPicShape::GetPrimitiveFill(&fill);
}

void CPicOval::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicOval(this);
}

void CPicOval::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicOval(this);
}

void CPicOval::POvalProc(void* context)
{
    static_cast<CPicShape*>(context)->ShapeChanged();
}

// Call this before changing a parameter: the undo item copies the fields as they are at that
// moment.
void CPicOval::ShapeChanged()
{
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    SaveUndo();
}

void CPicOval::SaveUndo()
{
    if (!PrimitiveUndoWanted(this))
        return;
    CUndoTransaction::theUndo->AddItem(new CPicOvalUndoItem(this));
    undoSaved = true;
}

void CPicOval::SetPrimitiveLine(const SHAPE_LINE& line)
{
    // Has to precede the assignment so that the undo item gets the old stroke. Only the stored
    // style changes here; the built edges keep theirs until the next rebuild.
    ShapeChanged();
    stroke = line;
}

void CPicOval::SetPrimitiveFill(const SHAPE_FILL& paint)
{
    ShapeChanged();
    fill = paint;
}

// ---------------------------------------------------------------------------
// Parameters and the built shape

float CPicOval::ReduceAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // The sign is kept: 450 becomes 90 and -450 becomes -90. Sweep and the handle code cope with
    // negative angles.
    return static_cast<float>(std::fmod(static_cast<double>(degrees), kFullTurn));
}

float CPicOval::ClampInnerRadius(float percent)
{
    // Written as a negated test so that NaN also gives 0, along with zero and negative values.
    if (!(percent > 0))
        return 0;
    return std::min(percent, kMaxInnerRadius);
}

double CPicOval::Sweep() const
{
    // Angles far beyond a turn or not finite at all would never come back
    // into range by adding turns: the difference is taken modulo a turn.
    double sweep = static_cast<double>(endAngle) - static_cast<double>(startAngle);
    if (!std::isfinite(sweep))
        return kFullTurn;
    sweep = std::fmod(sweep, kFullTurn);
    // The result lies above 0 and up to 360. From 270 to 90 the difference is -180, giving a sweep
    // of 180; equal angles give 0 and so a full turn.
    if (sweep <= 0)
        sweep += kFullTurn;
    return sweep;
}

MATRIX CPicOval::UnitMap() const
{
    // The square around a circle of radius 65536 maps onto rect, so a point on that circle lands
    // on the ellipse. The inverse takes a mouse position back to the circle, where its angle can
    // be measured.
    const SRECT unit{-65536, 65536, -65536, 65536};
    MATRIX m;
    MatrixMap(&unit, &rect, &m);
    return m;
}

void CPicOval::BuildInto(SHAPE* target, const SHAPE_LINE* line, const SHAPE_FILL* paint)
{
    const double sweep = Sweep();
    // An exact comparison works because Sweep makes a full turn by adding 360 to a zero remainder.
    const bool full = sweep == kFullTurn;
    const float inner = ClampInnerRadius(innerRadius);
    const SFIXED start = FixedDegrees(startAngle);
    // A full turn is spelled out because FixedDegrees would reduce 360 to 0.
    const SFIXED turn = full ? 360 * 65536 : FixedDegrees(sweep);
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    // The inner ellipse or arc is a path of its own when the oval is open or goes all the way
    // round. For a closed partial sector the radius goes only into the outer path's last argument,
    // as a fraction.
    if ((!closePath || full) && inner > 0) {
        SPOINT c;
        RectCenter(&rect, &c);
        const double width = static_cast<double>(rect.xmax) - rect.xmin;
        const double height = static_cast<double>(rect.ymax) - rect.ymin;
        // Dividing by 200 turns a percentage of the full width into a half width: 2000 twips at 50
        // percent give 500, so the inner rect is 1000 wide.
        const SCOORD hw = static_cast<SCOORD>(width * inner / 200.0);
        const SCOORD hh = static_cast<SCOORD>(height * inner / 200.0);
        const SRECT innerRect{c.x - hw, c.x + hw, c.y - hh, c.y + hh};
        PATH innerPath;
        PathMakePieShape(&innerPath, &innerRect, closePath ? 1 : 0, start, turn, 0);
        ShapeAddPath(&temp, &innerPath, line ? ShapeFindLine(&temp, line) : 0, 0, 0);
    }
    PATH outer;
    PathMakePieShape(&outer, &rect, closePath ? 1 : 0, start, turn, inner / 100.0);
    ShapeAddPath(&temp, &outer, line ? ShapeFindLine(&temp, line) : 0, 0, 0);
    // An open arc short of a full turn encloses no area, so it gets no fill.
    if (paint && (closePath || full))
        ShapePathFill(&temp, ShapeFindFill(&temp, paint), 1);
    // The paths are assembled in temp and merged into target in one step. Target is not emptied
    // here; UpdatePrimitiveShape does that before it calls.
    ShapeMerge(&temp, target, 3);
    ShapeFree(&temp);
}

void CPicOval::UpdatePrimitiveShape()
{
    // Everything the shape held is dropped, so the parameters must be final before this call, and
    // changes made only to the edges do not outlast it.
    ShapeFree(&shape);
    ShapeInit(&shape, nullptr);
    shape.changeProc = POvalProc;
    shape.changeContext = this;
    BuildInto(&shape, &stroke, &fill);
    ShapeSimplify(&shape);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

// ---------------------------------------------------------------------------
// Handles

int CPicOval::GetPrimitiveControlPts(SPOINT* points)
{
    if (!ShapeHasStroke(&shape) && !ShapeHasFill(&shape))
        return 0;
    const MATRIX m = UnitMap();
    const SPOINT origin{0, 0};
    const SFIXED start = FixedDegrees(startAngle);
    // Unlike Sweep, equal angles stay at 0 here, so the end handle falls on the start handle.
    double sweep = static_cast<double>(endAngle) - static_cast<double>(startAngle);
    sweep = std::isfinite(sweep) ? std::fmod(sweep, kFullTurn) : 0;
    if (sweep < 0)
        sweep += kFullTurn;
    SPOINT unit;
    // Points 2 and 3 are the start and end handles on the arc. They are computed first because the
    // inner handles 0 and 1 are derived from them.
    PointPolar(65536, start, &origin, &unit);
    MatrixTransformPoint(&m, &unit, &points[2]);
    PointPolar(65536, start + FixedDegrees(sweep), &origin, &unit);
    MatrixTransformPoint(&m, &unit, &points[3]);
    SPOINT c;
    RectCenter(&rect, &c);
    const double t = ClampInnerRadius(innerRadius) / 100.0;
    for (int i = 0; i < 2; ++i) {
        const SPOINT& towards = points[2 + i];
        // Goes from the center towards the arc handle by the inner radius: center x 1000, arc x
        // 2000 and 50 percent give 1500. A radius of 0 puts both inner handles on the center.
        points[i] = SPOINT{static_cast<SCOORD>(c.x + (static_cast<double>(towards.x) - c.x) * t),
                           static_cast<SCOORD>(c.y + (static_cast<double>(towards.y) - c.y) * t)};
    }
    return 4;
}

int CPicOval::ResolveHandleOverLap(int, SPOINT* p, SPOINT* q)
{
    MATRIX m = UnitMap();
    MATRIX inverse;
    MatrixInvert(&m, &inverse);
    SPOINT up, uq;
    MatrixTransformPoint(&inverse, p, &up);
    MatrixTransformPoint(&inverse, q, &uq);
    const int x = WholeDegrees(up) - WholeDegrees(uq);
    // Answers 2 when p is ahead of q by less than half a turn, also across zero: 90 against 30
    // gives 60, and 10 against 350 gives -340, both 2. Equal angles, or exactly half a turn apart,
    // give 3.
    return (x > 0 && x < 180) || x < -180 ? 2 : 3;
}

int CPicOval::ResizePrimitiveControlPt(int index, SPOINT* p, SRECT*)
{
    // An unknown index is refused before ShapeChanged, so it leaves no undo record.
    if (index < 0 || index > 3)
        return 0;
    ShapeChanged();
    const MATRIX m = UnitMap();
    int answer;
    if (index >= 2) {
        MATRIX inverse;
        MatrixInvert(&m, &inverse);
        SPOINT unit;
        MatrixTransformPoint(&inverse, p, &unit);
        const float angle = static_cast<float>(WholeDegrees(unit));
        float& moved = index == 2 ? startAngle : endAngle;
        const float other = index == 2 ? endAngle : startAngle;
        // With the other angle at 45.5, a drag to 44 takes 45.5. The angles are then equal, which
        // Sweep reads as a full turn.
        moved = std::fabs(angle - other) <= kAngleSnap ? other : angle;
        answer = index == 2 ? 1 : 2;
    } else {
        const SPOINT origin{0, 0};
        SPOINT unit, arc, c, n;
        PointPolar(65536, FixedDegrees(index == 0 ? startAngle : endAngle), &origin, &unit);
        MatrixTransformPoint(&m, &unit, &arc);
        RectCenter(&rect, &c);
        // Reduces the drag to its nearest point on the line from center to arc, so moving sideways
        // off that line does not count.
        PointNearestLine(&c, &arc, p, &n);
        // Measures along the axis where this line extends further, which keeps the divisor below
        // as large as possible. The 64-bit differences cannot overflow.
        const bool alongX = std::llabs(int64_t{arc.x} - c.x) > std::llabs(int64_t{arc.y} - c.y);
        const double a = alongX ? c.x : c.y;
        const double b = alongX ? arc.x : arc.y;
        const double e = alongX ? n.x : n.y;
        if ((a < e && e < b) || (b < e && e < a)) {
            const double fraction = std::fabs(e - a) / std::fabs(b - a) * 100.0;
            // Rounds to whole percent: 50.4 gives 50 and 50.5 gives 51. A value rounded up to 100
            // is held at 99 by the next line.
            float r = static_cast<float>((static_cast<int64_t>(fraction * 65536.0) + 0x8000) >> 16);
            innerRadius = std::min(r, kMaxInnerRadius);
        } else if (e == b || (b > a ? e > b : e < b)) {
            // The drag reached the arc or went past it.
            innerRadius = kMaxInnerRadius;
        } else {
            // The drag is at the center or on its far side, so the hole closes.
            innerRadius = 0;
        }
        // The answer tells which parameter moved: 1 the start angle, 2 the end angle, 4 the inner
        // radius.
        answer = 4;
    }
    UpdatePrimitiveShape();
    return answer;
}

// ---------------------------------------------------------------------------
// Files

void CPicOval::Serialize(CArchive& ar)
{
    CPicShape::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kOvalVersions, ar);
        // The loading branch reads these fields in the same order and types, with closePath as bit
        // 0 of the flags byte, so both must change together.
        ar << schema << static_cast<uint8_t>(closePath ? 1 : 0) << rect << startAngle << endAngle << innerRadius;
        return;
    }
    uint8_t schema, flags;
    ar >> schema;
    // A newer record holds fields this code cannot place.
    CKsaVersion::CheckSchema(kOvalVersions, schema);
    ar >> flags >> rect >> startAngle >> endAngle >> innerRadius;
    closePath = (flags & 1) != 0;
    rect = Representable(rect);
    // Stored numbers are not taken as they are: an angle of 450 becomes 90, and an inner radius of
    // 150 becomes 99.
    startAngle = ReduceAngle(startAngle);
    endAngle = ReduceAngle(endAngle);
    innerRadius = ClampInnerRadius(innerRadius);
    // The record has no stroke or fill of its own, so both are taken from the shape's edges.
    GetShapeSelectedStroke(&shape, &stroke, true);
    FirstEdgeFill(&shape, &fill);
}

void CPicOval::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    AddPrimitiveMediaReferences(fill, stroke);
    wadr::CXKElementAttrs attrs;
    std::string name;
    PrimitiveXKSAttrs(attrs, name);
    const double x = rect.xmin / 20.0, y = rect.ymin / 20.0;
    // Subtracting as doubles keeps a very wide rect from overflowing 32 bits.
    const double width = (static_cast<double>(rect.xmax) - rect.xmin) / 20.0;
    const double height = (static_cast<double>(rect.ymax) - rect.ymin) / 20.0;
    CheckXKSResult(handler->startDOMOvalObject(wadr::CKSReal(width), wadr::CKSReal(height), wadr::CKSReal(x),
                                               wadr::CKSReal(y), attrs, closePath, wadr::CKSReal(startAngle),
                                               wadr::CKSReal(endAngle), wadr::CKSReal(innerRadius)));
    CheckXKSResult(WriteXKSMatrix(handler));
    CheckXKSResult(WriteXKSTransformationPoint(handler));
    // The styles the built edges carry, not the stored ones.
    SHAPE_FILL builtFill{};
    // The fill element is left out when the shape yields no fill, and the stroke below follows the
    // same rule. For these two calls only a result of error severity is thrown.
    if (GetShapeSelectedFill(&shape, &builtFill, true))
        if (xqelt::QELTError* r = WriteXKSFill(handler, OwnerDoc(), builtFill, 0);
            r && r->m_severity == xqelt::kQELTSeverityError)
            throw r;
    SHAPE_LINE builtLine{};
    if (GetShapeSelectedStroke(&shape, &builtLine, true))
        if (xqelt::QELTError* r = WriteXKSStroke(handler, OwnerDoc(), builtLine, 0);
            r && r->m_severity == xqelt::kQELTSeverityError)
            throw r;
    CheckXKSResult(handler->endDOMOvalObject());
}

bool CPicOval::ReadXKS(double width, double height, double x, double y, const wadr::CXKElementAttrs& attrs,
                       bool close, float start, float end, float inner)
{
    SetPIInstanceName(CString::FromUtf8(attrs.m_name ? attrs.m_name : ""));
    Lock(attrs.m_locked, false);
    SetSelected(attrs.m_selected);
    if (attrs.m_secondLock)
        m_stateBits |= kSecondaryLock;
    else
        m_stateBits &= static_cast<uint8_t>(~kSecondaryLock);
    SetObjectBits(kOvalObject);
    // The far edges are rounded from the sum, not from a rounded width: x 10.02 and width 5.02
    // give 200 and 301 twips, where rounding the width by itself would end at 300.
    rect = Representable(SRECT{XKSUtilities::PixelToTwipsRounded(x), XKSUtilities::PixelToTwipsRounded(x + width),
                               XKSUtilities::PixelToTwipsRounded(y), XKSUtilities::PixelToTwipsRounded(y + height)});
    closePath = close;
    startAngle = ReduceAngle(start);
    endAngle = ReduceAngle(end);
    innerRadius = ClampInnerRadius(inner);
    // Only the parameters are set so far; ReadXKS2 builds the edges from them and so has to run
    // afterwards.
    return true;
}

bool CPicOval::ReadXKS2(CKestoXKSHandler*, CPicObj* parent, SHAPE_FILL* paint, SHAPE_LINE* line)
{
    if (!parent)
        return false;
    // A null line or paint builds the oval without that style.
    BuildInto(&shape, line, paint);
    ShapeSimplify(&shape);
    if (line)
        SetPrimitiveLine(*line);
    if (paint)
        SetPrimitiveFill(*paint);
    // The caller's structures are overwritten with the styles the built edges carry. This follows
    // the setters, which need the values passed in.
    if (line)
        GetShapeSelectedStroke(&shape, line, true);
    if (paint)
        GetShapeSelectedFill(&shape, paint, true);
    // The oval joins the parent only when its shape and styles are complete.
    parent->AddChild(this, kLast, nullptr);
    return true;
}

bool CPicOval::SwapMedia(CDocumentModel* doc, bool flag)
{
    // Passes the stored fill and stroke, not the styles on the built edges.
    return SwapPrimitiveMedia(fill, stroke, doc, flag);
}

void CPicOval::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                            const TLibraryItemID& id)
{
    SelectPrimitiveLibraryItems(fill, stroke, items, folders, id);
}
