#include "SketchView/SNAP.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <thread>
#include <unordered_map>
#include <utility>
#include <cstdlib>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingAssistant/Assistant.h"
#include "Geometry/ChangeClock.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/DrawEdgeCache.h"
#include "nubraui/ui/Input.h"
#include "orrin/IdleTasks.h"

using namespace nubraui::ui;

namespace {

constexpr int kNoAxis = INT_MAX;

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
int AbsDiff(SCOORD a, SCOORD b) { return ClampToInt(std::llabs(int64_t{a} - b)); }

bool GHeld() { return IsCharKeyDown(u'G'); }

CSketchDoc* DocOf(CSketchView* view) { return view ? view->GetDocument() : nullptr; }

// An axis candidate at `rank` for x (or y); afterwards the axis point may
// become the best point at the stronger of the two axis ranks.
void TakeAxis(SNAP_CONTEXT* c, bool xAxis, SCOORD value, int distance, int rank)
{
    if (xAxis) {
        c->axisPoint.x = value;
        c->axisDistanceX = distance;
        c->axisRankX = rank;
    } else {
        c->axisPoint.y = value;
        c->axisDistanceY = distance;
        c->axisRankY = rank;
    }
    const int e = std::min(rank, xAxis ? c->axisRankY : c->axisRankX);
    if (c->bestRank >= e) {
        c->bestPoint = c->axisPoint;
        c->bestDistance = PointDistance(&c->target, &c->axisPoint);
        c->bestRank = e;
    }
}

bool EdgeSelected(const SHAPE_EDGE* e)
{
    return (e->line & styleSelectBit) || (e->half[0].fill & styleSelectBit) || (e->half[1].fill & styleSelectBit);
}

bool VertexSelected(const SHAPE_VERTEX* v)
{
    for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
        if (EdgeSelected(HalfEdge(h)))
            return true;
    return false;
}

// A point of a shape (shape units) in the target's twips.
SPOINT ShapeToTarget(SPOINT p, const MATRIX* m)
{
    PointShift(&p, -shapeUnitShift);
    if (m) {
        SPOINT q;
        MatrixTransformPoint(m, &p, &q);
        return q;
    }
    return p;
}

CURVE CurveToTarget(const CURVE& curve, const MATRIX* m)
{
    CURVE c;
    CurveShift(&curve, -shapeUnitShift, &c);
    if (m)
        CurveTransform(&c, m);
    return c;
}

// The document's paper type as it was, whatever way the test leaves.
class PaperTypeScope
{
public:
    explicit PaperTypeScope(CSketchDoc* doc) : m_doc(doc), m_old(StageOf(*doc).GetPaperType()) {}
    ~PaperTypeScope() { StageOf(*m_doc).SetPaperType(m_old); }
    PaperTypeScope(const PaperTypeScope&) = delete;
    PaperTypeScope& operator=(const PaperTypeScope&) = delete;
    int32_t Old() const { return m_old; }

private:
    CSketchDoc* m_doc;
    int32_t m_old;
};

// The context's snap distance for the duration of a test.
class SnapDistanceScope
{
public:
    SnapDistanceScope(SNAP_CONTEXT* c, int64_t distance) : m_c(c), m_old(c->snapDistance)
    {
        c->snapDistance = ClampToInt(distance);
    }
    ~SnapDistanceScope() { m_c->snapDistance = m_old; }
    SnapDistanceScope(const SnapDistanceScope&) = delete;
    SnapDistanceScope& operator=(const SnapDistanceScope&) = delete;

private:
    SNAP_CONTEXT* m_c;
    int m_old;
};

// The axis candidates of a grid or guide point, each where its axis may take it.
void OfferAxisLines(SNAP_CONTEXT* c, SPOINT at, bool xAxis, bool yAxis, int rank)
{
    if (xAxis && c->axisRankX > rank - 1) {
        const int dx = AbsDiff(at.x, c->target.x);
        if (dx < c->axisDistanceX && dx < c->snapDistance)
            TakeAxis(c, true, at.x, dx, rank);
    }
    if (yAxis && c->axisRankY > rank - 1) {
        const int dy = AbsDiff(at.y, c->target.y);
        if (dy < c->axisDistanceY && dy < c->snapDistance)
            TakeAxis(c, false, at.y, dy, rank);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Candidates

void SnapInit(SNAP_CONTEXT* c, SPOINT* target, int distance)
{
    *c = SNAP_CONTEXT{};
    c->target = *target;
    c->bestPoint = *target;
    c->axisPoint = *target;
    c->snapDistance = distance;
    c->bestDistance = distance;
    c->axisDistanceX = kNoAxis;
    c->axisDistanceY = kNoAxis;
    c->bestRank = kSnapRankNone;
    c->axisRankX = kSnapRankNone;
    c->axisRankY = kSnapRankNone;
}

bool SnapTestPoint(SNAP_CONTEXT* c, int rank, SPOINT* p)
{
    const int effective = rank == kSnapRankForced ? std::min(c->axisRankX, c->axisRankY) : rank;
    if (c->bestRank < effective)
        return false;
    const int limit = c->bestRank == effective ? c->bestDistance : c->snapDistance;
    const int d = PointDistance(&c->target, p);
    if (rank != kSnapRankForced && !(d < limit))
        return false;
    c->bestPoint = *p;
    c->bestDistance = d;
    c->bestRank = effective;
    return true;
}

void SnapTestAxis(SNAP_CONTEXT* c, int rank, SPOINT* p)
{
    const int dx = AbsDiff(p->x, c->target.x);
    const int dy = AbsDiff(p->y, c->target.y);
    if (dx < dy) {
        if (c->axisRankX >= rank && dx < c->snapDistance && dx < c->axisDistanceX)
            TakeAxis(c, true, p->x, dx, rank);
    } else {
        if (c->axisRankY >= rank && dy < c->snapDistance && dy < c->axisDistanceY)
            TakeAxis(c, false, p->y, dy, rank);
    }
}

void SnapTestRect(SNAP_CONTEXT* c, int rank, SRECT* rect)
{
    if (!rect || rect->xmin == rectEmptyValue)
        return;
    for (int i = 0; i <= 8; ++i) {
        if (i == 8 && c->skipRectCentre)
            continue;
        SPOINT p;
        RectGetPoint(rect, i, &p);
        SnapTestPoint(c, rank, &p);
    }
}

void SnapTestAxisCurve(SNAP_CONTEXT* c, int rank, CURVE* curve)
{
    if (!curve)
        return;
    // Crossings are searched in shape units, down to one twip.
    CURVE shapeCurve;
    CurveShift(curve, shapeUnitShift, &shapeCurve);
    SRECT bounds;
    CurveBounds(curve, &bounds);
    RectInset(-100, &bounds);
    auto cross = [&](const SPOINT& a, const SPOINT& b) {
        CURVE line;
        SPOINT sa = a, sb = b;
        PointShift(&sa, shapeUnitShift);
        PointShift(&sb, shapeUnitShift);
        CurveSetLine(&sa, &sb, &line);
        CURVE_SECT_LIST list{};
        CurveIntersectionPoints(&shapeCurve, &line, &list, 256);
        for (int i = 0; i < list.count; ++i) {
            if (list.sect[i].flags & CURVE_SECT_LIST::sectAnchors)
                continue;
            SPOINT p;
            CurveCalcPoint(&shapeCurve, list.sect[i].t1, &p);
            PointShift(&p, -shapeUnitShift);
            SnapTestPoint(c, rank, &p);
        }
    };
    if (c->axisDistanceX != kNoAxis)
        cross(SPOINT{c->axisPoint.x, bounds.ymin}, SPOINT{c->axisPoint.x, bounds.ymax});
    if (c->axisDistanceY != kNoAxis)
        cross(SPOINT{bounds.xmin, c->axisPoint.y}, SPOINT{bounds.xmax, c->axisPoint.y});
}

namespace {

// Whether far objects and vertices are passed over (SnapSetFarObjectCulling).
bool gCullFarObjects = true;

} // namespace

void SnapTestShape(SNAP_CONTEXT* c, SHAPE* shape, MATRIX* toTarget)
{
    if (!shape)
        return;
    SRECT area;
    RectSetPoint(&c->target, &area);
    RectInset(-c->snapDistance, &area);
    if (toTarget) {
        MATRIX inverse;
        if (!MatrixInvert(toTarget, &inverse))
            return;
        SRECT mapped;
        MatrixTransformRect(&inverse, &area, &mapped);
        area = mapped;
    }
    RectShift(&area, shapeUnitShift);

    SHAPE_VERTEX* dragged = c->draggedVertex;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, &area);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if ((v->flags & 2) || v == dragged)
            continue;
        // The tree's nodes give vertices far from the target too: one outside
        // the area is no nearer than the snap distance (a keyframe's drawing,
        // in the target's space, tells so exactly), and asking whether it is
        // selected costs more than that test.
        if (!toTarget && gCullFarObjects &&
            (v->pt.x < area.xmin || v->pt.x > area.xmax || v->pt.y < area.ymin || v->pt.y > area.ymax))
            continue;
        if (c->skipSelected || c->onlySelected) {
            const bool selected = VertexSelected(v);
            if ((c->skipSelected && selected) || (c->onlySelected && !selected))
                continue;
        }
        SPOINT p = ShapeToTarget(v->pt, toTarget);
        SnapTestPoint(c, kSnapRankVertex, &p);
    }

    if (dragged && dragged->shape == shape) {
        for (SHAPE_EDGE_HALF* h = dragged->halves; h; h = h->next) {
            SHAPE_EDGE* edge = HalfEdge(h);
            if (!edge->curve.isLine)
                continue;
            SHAPE_VERTEX* other = HalfPartner(h)->vertex;
            if (!other || (other->flags & 2) || (c->skipSelected && VertexSelected(other)))
                continue;
            SPOINT p = ShapeToTarget(other->pt, toTarget);
            SnapTestAxis(c, kSnapRankAlign, &p);
        }
    }

    if (c->bestRank < kSnapRankEdge)
        return;

    QTreeIterInit(&iter, &shape->qtree, 0, &area);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if (c->skipSelected && (EdgeSelected(edge) || (edge->half[0].vertex && VertexSelected(edge->half[0].vertex)) ||
                                (edge->half[1].vertex && VertexSelected(edge->half[1].vertex))))
            continue;
        if (c->onlySelected && !EdgeSelected(edge))
            continue;
        if (dragged && (edge->half[0].vertex == dragged || edge->half[1].vertex == dragged))
            continue;
        CURVE curve = CurveToTarget(edge->curve, toTarget);
        SPOINT nearest;
        if (CurveNearestPoint(&curve, &c->target, c->snapDistance, &nearest) < 0)
            continue;
        SnapTestAxisCurve(c, kSnapRankAxisCurve, &curve);
        SnapTestPoint(c, kSnapRankEdge, &nearest);
        if (curve.isLine) {
            SPOINT mid;
            CurveCalcPoint(&curve, 0x8000, &mid);
            SnapTestPoint(c, kSnapRankMidpoint, &mid);
        }
    }
}

namespace {

// Whether nothing of an object within `bounds` (its vertices, edges,
// corners) can be a candidate: every such point lies at least as far from
// the target as the bounds do, and a point is taken only nearer than the
// snap distance. (Two units more for the rounding of a shape's points into
// the target's space.) A dragged vertex also offers axes through its
// neighbours at any distance: nothing is culled while one is dragged.
bool OutOfReach(const SNAP_CONTEXT* c, const SRECT& bounds)
{
    if (!gCullFarObjects || c->draggedVertex)
        return false;
    const int64_t reach = int64_t{c->snapDistance} + 2;
    const int64_t x = c->target.x, y = c->target.y;
    return x < bounds.xmin - reach || x > bounds.xmax + reach || y < bounds.ymin - reach || y > bounds.ymax + reach;
}

} // namespace

void SnapSetFarObjectCulling(bool on)
{
    gCullFarObjects = on;
}

namespace {

// What SnapTestObject asks of an object after its centre, once the object
// is within reach (`rect`: its bounds, null when it has none).
void SnapTestObjectNear(SNAP_CONTEXT* c, CPicObj* object, const SRECT* rect)
{
    if (object->IsPicShape()) {
        auto* shape = static_cast<CPicShape*>(object);
        const bool skip = c->skipSelected, only = c->onlySelected;
        c->skipSelected = c->onlySelected = false;
        SnapTestShape(c, &shape->shape, &shape->matrix);
        c->skipSelected = skip;
        c->onlySelected = only;
        return;
    }
    if (auto* drawing = dynamic_cast<CPicShapeObj*>(object)) {
        // A drawing held as a symbol offers its artwork, not its box.
        CPicFrame* parent = GetActiveSketchView() ? drawing->GetTheParent() : nullptr;
        if (!parent)
            return;
        MATRIX m;
        drawing->GetMatrix(&m);
        const bool skip = c->skipSelected, only = c->onlySelected;
        c->skipSelected = c->onlySelected = false;
        SnapTestShape(c, &parent->shape, &m);
        c->skipSelected = skip;
        c->onlySelected = only;
        return;
    }
    if (rect) {
        SRECT r = *rect;
        SnapTestRect(c, kSnapRankVertex, &r);
    }
}

// A clip placed in 3D marks its transformation point where its 3D axes
// start, at its 3D centre projected as the stage shows it (a motion span's
// in-between lent to it carries that centre): that mark, not its flat
// transformation point, is the centre a drag snaps to. False for any other
// object.
bool CentreMarkedIn3D(CPicObj* object, SPOINT& centre)
{
    ThreeDInstance* placed = object->IsPicSymbol() && object->HasMatrix3D() ? object->GetThreeDInstance() : nullptr;
    SPOINT axis[4];
    if (!placed || placed->Get3DTranslationAxisPts(axis) != 4)
        return false;
    centre = axis[0];
    return true;
}

// The box round `object` and its centre where it is shown at the
// timeline's `frame`; false where it has no bounds. A motion tween span's
// target at an in-between stands where the span shows it: placed in 3D, it
// is lent the in-between's placement while it is measured, as the span
// draws it; flat, its bounds there are the in-between's already and its
// centre is moved by the in-between's matrix.
bool ShownBoxAndCentre(CPicObj* object, int frame, SRECT& box, SPOINT& centre)
{
    CPicFrame* span = object->GetFrameFromPicObj();
    CBetweenInfo* record = nullptr;
    if (!span || span->GetKeyObject() != object || span->GetSpanType() != CPicFrame::kMotionSpan ||
        !span->InBetween(frame - span->FrameNum(), record))
        record = nullptr;
    const CPicFrame::KeyPlacedInBetween inside(record ? span : nullptr, object, record);
    CPicBounds bounds;
    // Placed in 3D, its box is the one round what it projects, without its
    // flat transformation point, where nothing of it is shown.
    bounds.m_includeCenters = !object->HasMatrix3D();
    object->GetBounds(&bounds);
    if (bounds.IsEmpty())
        return false;
    box = bounds.m_rect;
    if (CentreMarkedIn3D(object, centre))
        return true;
    object->GetCenter(&centre);
    if (record && !inside.placed)
        MatrixTransformPoint(&record->m_matrix, &centre, &centre);
    return true;
}

// Each classic tween's key object at an in-between of the view's active
// frame (not while several frames are edited), with its centre and box
// where the in-between shows it: placed in 3D (with a live stage), its 3D
// placement followed by the in-between's matrix, lent while it is
// measured; else through that matrix. The centre is moved by that matrix.
// The view's walk passes over such spans (their keyframe's drawing is not
// shown there).
void KeysInBetween(CSketchView* view, std::vector<SnapGatheredTargets::Object>& out)
{
    out.clear();
    if (view->EditMultiple())
        return;
    CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers |
                                   CViewParentIter::kAllSpanFrames);
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* span = frame->GetCPicFramePtr();
        CBetweenInfo* record = nullptr;
        if (!span || span->GetSpanType() != CPicFrame::kClassicTween || span->FrameNum() == iter.VisitedIndex() ||
            !span->InBetween(iter.VisitedIndex() - span->FrameNum(), record) || !record)
            continue;
        CPicObj* key = span->GetKeyObject();
        if (!key)
            continue;
        const bool projected = key->GetStagePlayer() && key->Has3DInside(true, false);
        const CPicFrame::KeyTurnedInBetween turned(projected ? key : nullptr, record);
        CPicBounds bounds;
        bounds.m_includeCenters = !key->HasMatrix3D();
        if (!turned.placed)
            bounds.m_matrix = record->m_matrix;
        key->GetBounds(&bounds);
        if (bounds.IsEmpty())
            continue;
        SPOINT centre;
        key->GetCenter(&centre);
        MatrixTransformPoint(&record->m_matrix, &centre, &centre);
        // A clip placed in 3D shows no transformation point there (its 3D
        // centre is not carried by the in-between): it offers none.
        const bool centred = !(key->IsPicSymbol() && key->HasMatrix3D());
        out.push_back(SnapGatheredTargets::Object{key, centre, bounds.m_rect, centred});
    }
}

// Those keys offered as objects are: their centres, and their boxes when
// within reach.
void OfferKeysInBetween(SNAP_CONTEXT* c, const std::vector<SnapGatheredTargets::Object>& keys)
{
    for (const SnapGatheredTargets::Object& k : keys) {
        if ((c->skipSelected && k.object->IsSelected()) || (c->onlySelected && !k.object->IsSelected()))
            continue;
        SPOINT centre = k.centre;
        if (k.centred)
            SnapTestPoint(c, kSnapRankCentre, &centre);
        if (!OutOfReach(c, k.bounds)) {
            SRECT r = k.bounds;
            SnapTestRect(c, kSnapRankVertex, &r);
        }
    }
}

void SnapTestKeysInBetween(SNAP_CONTEXT* c, CSketchView* view)
{
    std::vector<SnapGatheredTargets::Object> keys;
    KeysInBetween(view, keys);
    OfferKeysInBetween(c, keys);
}

} // namespace

void SnapTestObject(SNAP_CONTEXT* c, CPicObj* object)
{
    if (!object)
        return;
    SRECT box;
    SPOINT centre;
    const bool bounded = ShownBoxAndCentre(object, c->frameNumber, box, centre);
    if (bounded) {
        SnapTestPoint(c, kSnapRankCentre, &centre);
        // On a page of thousands of objects a drag asks every one of them at
        // each step; the far ones are passed over.
        if (OutOfReach(c, box))
            return;
    }
    SnapTestObjectNear(c, object, bounded ? &box : nullptr);
}

void SnapTestGrid(SNAP_CONTEXT* c, CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (GHeld() || !doc || !StageOf(*doc).GetSnapToGrid())
        return;
    PaperTypeScope paper(doc);
    if (paper.Old() == 0)
        StageOf(*doc).SetPaperType(3);
    SPOINT grid = c->target;
    StageOf(*doc).SnapToGrid(grid);
    SnapDistanceScope distance(c, int64_t{ASSISTANT::GridErr(doc)} * view->GetPixelSize());
    const int32_t type = StageOf(*doc).GetPaperType();
    OfferAxisLines(c, grid, (type & 1) != 0, (type & 2) != 0, kSnapRankGrid);
}

void SnapTestGuides(SNAP_CONTEXT* c, CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (!doc)
        return;
    SnapDistanceScope distance(c, int64_t{ASSISTANT::GuidesErr(doc)} * view->GetPixelSize());
    SPOINT moved = c->target;
    if (view->SnapToGuide(&moved, c->snapDistance))
        OfferAxisLines(c, moved, true, true, kSnapRankGuide);
}

void SnapTestView(SNAP_CONTEXT* c, CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (!doc)
        return;
    const bool g = GHeld();
    if (!g && StageOf(*doc).GetSnapToGrid() && !c->onlySelected)
        SnapTestGrid(c, view);
    if (!g && StageOf(*doc).GetSnapToGuides() && !c->onlySelected)
        SnapTestGuides(c, view);
    if ((!g && StageOf(*doc).GetSnapToObjects()) || c->onlySelected) {
        CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
        while (CPicShape* frame = iter.NextFrame()) {
            c->frameNumber = view->ActiveFrame();
            for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext()) {
                if ((c->skipSelected && o->IsSelected()) || (c->onlySelected && !o->IsSelected()))
                    continue;
                SnapTestObject(c, o);
            }
            SnapTestShape(c, &frame->shape, nullptr);
        }
        SnapTestKeysInBetween(c, view);
    }
}

// ---------------------------------------------------------------------------
// Gathered targets

namespace {

// Whether drags use gathered targets (SnapSetGatheredTargets).
bool gUseGathered = true;
bool gCullGatheredParts = true;
bool gKeepGatheredThroughMoves = true;
bool gIndexPartsAtSecondQuery = true;
bool gKeepGatheredDrawings = true;
bool gKeepPartIndex = true;
bool gWalkDrawingsOnHelpers = true;
std::size_t gHelperWalksFrom = 512;
bool gGatherAfterPress = true;
// The view last pressed, while its gathering waits for idle time.
CSketchView* gPressedView = nullptr;
bool gPressGatheringQueued = false;
// Off while a gathering is made only for the drawings it keeps.
bool gGatheringObjects = true;
uint64_t gDrawingsWalkedInAll = 0;

// What the last gathering for a view found in each frame's drawing, kept
// by the frame and the drawing's edge stamp, so that the next gathering
// (the next drag's too) walks only the drawings changed since. Frames are
// looked for in the order the last gathering met them, and through an
// index made only when that order does not hold.
struct SnapKeptFrame {
    const CPicShape* frame = nullptr;
    std::array<uint64_t, 6> stamp{};
    SRECT reach{};
    bool hasPoints = false;
    uint32_t firstPart = 0;
    uint32_t partCount = 0;
};
struct SnapKeptDrawings {
    CSketchView* view = nullptr;
    CSketchDoc* doc = nullptr;
    std::vector<SnapKeptFrame> frames;
    std::vector<SRECT> parts;
    std::unordered_map<const CPicShape*, uint32_t> index;
    bool indexed = false;
    std::size_t next = 0;
    // The last parts' grid made for the view.
    std::shared_ptr<const SnapGatheredTargets::PartIndex> partIndex;

    const SnapKeptFrame* Find(const CPicShape* frame)
    {
        if (next < frames.size() && frames[next].frame == frame)
            return &frames[next++];
        if (!indexed) {
            index.clear();
            for (std::size_t i = 0; i < frames.size(); ++i)
                index.emplace(frames[i].frame, static_cast<uint32_t>(i));
            indexed = true;
        }
        auto it = index.find(frame);
        if (it == index.end())
            return nullptr;
        next = it->second + 1;
        return &frames[it->second];
    }
};
SnapKeptDrawings& SnapKept()
{
    static SnapKeptDrawings kept;
    return kept;
}

// What a gathering finds in one frame's drawing: the reach of its points
// and each part (edge or lone vertex) in twips, walked as the shape's
// vertex and edge iterators walk it. The edge walk keeps the nodes' edge
// counts as ShapeEdgeIterNext does; whether it recounted a node is told
// instead of noted, so that drawings may be walked on several threads at
// once (each tree's nodes are its own) and the note made once after.
struct SnapDrawingWalk {
    SRECT reach{};
    bool hasPoints = false;
    bool recounted = false;
    uint32_t stretch = 0;     // the buffer its parts went into
    uint32_t firstPart = 0;   // and where in it
    uint32_t partCount = 0;
};

void SnapWalkDrawing(SHAPE* shape, SnapDrawingWalk* out, std::vector<SRECT>* partsOut)
{
    std::vector<SRECT>& partList = *partsOut;
    out->firstPart = static_cast<uint32_t>(partList.size());
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    auto take = [&](const SPOINT& p) {
        x0 = std::min<int64_t>(x0, p.x);
        y0 = std::min<int64_t>(y0, p.y);
        x1 = std::max<int64_t>(x1, p.x);
        y1 = std::max<int64_t>(y1, p.y);
    };
    auto part = [&](int64_t px0, int64_t px1, int64_t py0, int64_t py1) {
        partList.push_back(SRECT{ClampToInt((px0 >> shapeUnitShift) - 1), ClampToInt((px1 >> shapeUnitShift) + 1),
                                   ClampToInt((py0 >> shapeUnitShift) - 1), ClampToInt((py1 >> shapeUnitShift) + 1)});
    };
    QTREE_ITER qi;
    QTreeIterInit(&qi, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&qi)) {
        take(v->pt);
        if (!v->halves)
            part(v->pt.x, v->pt.x, v->pt.y, v->pt.y);
    }
    QTreeIterInit(&qi, &shape->qtree, 0, nullptr);
    for (;;) {
        if (!qi.link) {
            if (!QTreeIterNext(&qi))
                break;
            continue;
        }
        auto* e = static_cast<SHAPE_EDGE*>(qi.link);
        if (qi.node && qi.node->list[0] == e) {
            qi.node->edgeCount = 0;
            out->recounted = true;
        }
        qi.link = e->link.next;
        if (qi.node)
            ++qi.node->edgeCount;
        const CURVE& k = e->curve;
        take(k.anchor1);
        take(k.control);
        take(k.anchor2);
        part(std::min({k.anchor1.x, k.control.x, k.anchor2.x}), std::max({k.anchor1.x, k.control.x, k.anchor2.x}),
             std::min({k.anchor1.y, k.control.y, k.anchor2.y}), std::max({k.anchor1.y, k.control.y, k.anchor2.y}));
    }
    out->partCount = static_cast<uint32_t>(partList.size()) - out->firstPart;
    out->hasPoints = x0 <= x1;
    if (out->hasPoints)
        out->reach = SRECT{ClampToInt((x0 >> shapeUnitShift) - 1), ClampToInt((x1 >> shapeUnitShift) + 1),
                           ClampToInt((y0 >> shapeUnitShift) - 1), ClampToInt((y1 >> shapeUnitShift) + 1)};
}

// Walks the drawings on the calling thread and up to three helpers, each
// a stretch of them in turn.
void SnapWalkDrawings(const std::vector<SHAPE*>& shapes, std::vector<SnapDrawingWalk>* walks,
                      std::vector<std::vector<SRECT>>* stretchParts)
{
    walks->assign(shapes.size(), SnapDrawingWalk{});
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    std::size_t threads =
        shapes.size() < std::max<std::size_t>(1, gHelperWalksFrom)
            ? 1
            : std::min<std::size_t>(
                  {4, hardware, std::max<std::size_t>(1, shapes.size() * 4 / std::max<std::size_t>(4, gHelperWalksFrom))});
    // A drawing met twice (the walk recounts its nodes) is never walked on
    // two threads at once: then the calling thread walks them all.
    if (threads > 1) {
        std::vector<SHAPE*> sorted(shapes);
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            threads = 1;
    }
    // A stretch that failed (out of memory on a helper) is walked again on
    // the calling thread once the helpers are done.
    std::vector<char> failed(threads, 0);
    stretchParts->assign(threads, {});
    auto walkStretch = [&](std::size_t t) {
        const std::size_t from = shapes.size() * t / threads, to = shapes.size() * (t + 1) / threads;
        std::vector<SRECT>& into = (*stretchParts)[t];
        into.clear();
        for (std::size_t i = from; i < to; ++i) {
            (*walks)[i] = SnapDrawingWalk{};
            (*walks)[i].stretch = static_cast<uint32_t>(t);
            SnapWalkDrawing(shapes[i], &(*walks)[i], &into);
        }
    };
    auto stretch = [&](std::size_t t) {
        try {
            walkStretch(t);
        } catch (...) {
            failed[t] = 1;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(stretch, t);
    } catch (...) {
        // No helper to be had: the calling thread walks their stretches.
    }
    stretch(0);
    for (std::size_t t = helpers.size() + 1; t < threads; ++t)
        stretch(t);
    for (std::thread& h : helpers)
        h.join();
    for (std::size_t t = 0; t < threads; ++t)
        if (failed[t])
            walkStretch(t);
    for (const SnapDrawingWalk& w : *walks)
        if (w.recounted) {
            QTreeNoteRecount();
            break;
        }
}

} // namespace

void SnapSetGatheredTargets(bool on)
{
    gUseGathered = on;
}

bool SnapGatheredTargetsOn()
{
    return gUseGathered;
}

SnapGatheredTargets::State SnapGatheredTargets::StateOf(CSketchView* view)
{
    State s;
    s.view = view;
    if (!view)
        return s;
    s.clock = changeclock::Now();
    s.page = view->GetPage();
    if (CSketchDoc* doc = view->GetDocument()) {
        s.undo = HistoryOf(*doc).GetCurrentUndo();
        s.redo = HistoryOf(*doc).GetCurrentRedo();
    }
    s.layer = view->ActiveLayer();
    s.frame = view->ActiveFrame();
    return s;
}

bool SnapGatheredTargets::Holds(CSketchView* view) const
{
    return m_held && view && m_state == StateOf(view);
}

void SnapSetGatheredPartCulling(bool on)
{
    gCullGatheredParts = on;
}

void SnapSetGatheredKeptThroughMoves(bool on)
{
    gKeepGatheredThroughMoves = on;
}

void SnapSetIndexesGatheredPartsAtSecondQuery(bool on)
{
    gIndexPartsAtSecondQuery = on;
}

void SnapSetKeepsPartIndex(bool on)
{
    gKeepPartIndex = on;
}

void SnapSetKeepsGatheredDrawings(bool on)
{
    gKeepGatheredDrawings = on;
}

void SnapSetWalksDrawingsOnHelpers(bool on, std::size_t from)
{
    gWalkDrawingsOnHelpers = on;
    gHelperWalksFrom = from;
}

void SnapSetGathersAfterPress(bool on)
{
    gGatherAfterPress = on;
}

bool SnapGathersAfterPress()
{
    return gGatherAfterPress;
}

uint64_t SnapDrawingsWalkedInAll()
{
    return gDrawingsWalkedInAll;
}

void SnapForgetKeptDrawings()
{
    SnapKept() = SnapKeptDrawings{};
}

void SnapKeepDrawingsOf(CSketchView* view)
{
    if (!view || !gUseGathered || !gKeepGatheredDrawings || !view->GetPage())
        return;
    // A gathering of its own, dropped, and without the frames' objects:
    // the kept drawings are what stays.
    gGatheringObjects = false;
    SnapGatheredTargets scratch;
    scratch.Refresh(view);
    gGatheringObjects = true;
    // The parts' grid too, when the drag could not take one again, and
    // while none is kept, the snap-align targets' index, which the drag's
    // gathering takes again.
    if (gKeepPartIndex)
        scratch.IndexPartsNow();
    if ((DoSnapAlign(view) || ShowSnapAlignGuides(view)) && CSketchView::WantsSnapAlignIndexKept()) {
        SnapAlignTargets align;
        view->GatherSnapAlignTargets(&align, scratch.FramesMet());
        if (!align.indexed)
            align.Index();
    }
}

void SnapGatherAfterPress(CSketchView* view)
{
    if (!view || !gGatherAfterPress || !gUseGathered || !gKeepGatheredDrawings)
        return;
    if (!SnapOn() && !DoSnapAlign(view) && !ShowSnapAlignGuides(view))
        return;
    gPressedView = view;
    if (gPressGatheringQueued)
        return;
    gPressGatheringQueued = true;
    // The view is only compared until then: it may have gone, and is
    // gathered only while it is the active view.
    orrin::uisupport::IdleTaskQueue::Get().Post([] {
        gPressGatheringQueued = false;
        CSketchView* pressed = std::exchange(gPressedView, nullptr);
        // Not after a click: only while the press still holds the view.
        const InputCapture* capture = UI_NodeManager::Get(false)->GetInputCapture();
        if (pressed && pressed == GetActiveSketchView() && capture && !capture->HasBeenCancelled() &&
            capture->GetNode() == static_cast<UI_Node*>(pressed))
            SnapKeepDrawingsOf(pressed);
    });
}

void SnapGatheredTargets::Queried()
{
    if (!m_partsIndexed && ++m_queries >= 2)
        IndexParts();
}

void SnapGatheredTargets::IndexPartsNow()
{
    if (!m_partsIndexed)
        IndexParts();
}

bool SnapGatheredTargets::TakeKeptIndex()
{
    const std::shared_ptr<const PartIndex>& kept = SnapKept().partIndex;
    if (!gKeepPartIndex || !kept || SnapKept().view != m_state.view || kept->frames.size() != frames.size() ||
        m_frameStamps.size() != frames.size())
        return false;
    // Beyond this many drawings changed since, the grid is made anew.
    const std::size_t most = std::max<std::size_t>(16, frames.size() / 32);
    looseFrames.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (kept->frames[i] != frames[i].frame) {
            looseFrames.clear();
            return false;
        }
        if (kept->stamps[i] != m_frameStamps[i]) {
            if (looseFrames.size() == most) {
                looseFrames.clear();
                return false;
            }
            looseFrames.push_back(static_cast<uint32_t>(i));
        }
    }
    m_index = kept;
    m_partsIndexed = true;
    m_indexTakenAgain = true;
    frameNear.assign(frames.size(), 0);
    nearQuery = 0;
    return true;
}

void SnapGatheredTargets::KeepThroughOwnMove(CSketchView* view)
{
    if (!gKeepGatheredThroughMoves || !m_held || !view)
        return;
    State now = StateOf(view);
    const uint64_t clock = now.clock;
    now.clock = m_state.clock;
    if (now == m_state)
        m_state.clock = clock;
}

void SnapGatheredTargets::Clear()
{
    objects.clear();
    keysInBetween.clear();
    frames.clear();
    parts.clear();
    m_index.reset();
    m_frameStamps.clear();
    m_indexTakenAgain = false;
    looseFrames.clear();
    frameNear.clear();
    nearQuery = 0;
    m_partsIndexed = false;
    m_queries = 0;
    m_held = false;
    m_state = State{};
}

namespace {
uint32_t SnapGatherWalkingOnHelpers(SnapGatheredTargets& g, CSketchView* view, bool keeping,
                                    std::vector<SnapKeptFrame>* keptNow);
uint32_t SnapGatherWalking(SnapGatheredTargets& g, CSketchView* view, bool keeping,
                           std::vector<SnapKeptFrame>* keptNow);
} // namespace

std::vector<CPicShape*> SnapGatheredTargets::FramesMet() const
{
    std::vector<CPicShape*> met;
    met.reserve(frames.size());
    for (const Frame& f : frames)
        met.push_back(f.frame);
    return met;
}

bool SnapGatheredTargets::Refresh(CSketchView* view)
{
    if (Holds(view))
        return false;
    Clear();
    if (!view)
        return true;
    m_state = StateOf(view);
    m_held = true;
    m_drawingsWalked = 0;
    // With the keeping off, every drawing is walked and what is kept is
    // left as it is.
    SnapKeptDrawings& keptDrawings = SnapKept();
    const bool keeping = gKeepGatheredDrawings;
    if (keeping && (keptDrawings.view != view || keptDrawings.doc != view->GetDocument())) {
        keptDrawings = SnapKeptDrawings{};
        keptDrawings.view = view;
        keptDrawings.doc = view->GetDocument();
    }
    keptDrawings.next = 0;
    std::vector<SnapKeptFrame> keptNow;
    if (keeping)
        keptNow.reserve(keptDrawings.frames.size());
    m_drawingsWalked = gWalkDrawingsOnHelpers ? SnapGatherWalkingOnHelpers(*this, view, keeping, &keptNow)
                                              : SnapGatherWalking(*this, view, keeping, &keptNow);
    gDrawingsWalkedInAll += m_drawingsWalked;
    // What this gathering met is kept for the next; frames it did not meet
    // (deleted, on a hidden layer) are forgotten.
    if (keeping) {
        m_frameStamps.reserve(keptNow.size());
        for (const SnapKeptFrame& k : keptNow)
            m_frameStamps.push_back(k.stamp);
        keptDrawings.frames.swap(keptNow);
        keptDrawings.parts.resize(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            keptDrawings.parts[i] = parts[i].rect;
        keptDrawings.index.clear();
        keptDrawings.indexed = false;
    }
    if (gGatheringObjects)
        KeysInBetween(view, keysInBetween);
    if (!TakeKeptIndex() && !gIndexPartsAtSecondQuery)
        IndexParts();
    return true;
}

namespace {

void SnapGatherObjects(SnapGatheredTargets& g, CPicShape* frame, SnapGatheredTargets::Frame* f, int shownFrame)
{
    std::vector<SnapGatheredTargets::Object>& objects = g.objects;
    using Object = SnapGatheredTargets::Object;
    for (CPicObj* o = gGatheringObjects ? frame->GetFirstChild() : nullptr; o; o = o->GetNext()) {
        Object entry{o, SPOINT{0, 0}, SRECT{}};
        RectSetEmpty(&entry.bounds);
        if (!ShownBoxAndCentre(o, shownFrame, entry.bounds, entry.centre))
            RectSetEmpty(&entry.bounds);
        objects.push_back(entry);
    }
    f->objectCount = static_cast<uint32_t>(objects.size()) - f->firstObject;
}

uint32_t SnapGatherWalkingOnHelpers(SnapGatheredTargets& g, CSketchView* view, bool keeping,
                                    std::vector<SnapKeptFrame>* keptNow)
{
    using Frame = SnapGatheredTargets::Frame;
    using Part = SnapGatheredTargets::Part;
    std::vector<Frame>& frames = g.frames;
    std::vector<Part>& parts = g.parts;
    SnapKeptDrawings& keptDrawings = SnapKept();
    // Each frame's parts: from what was kept (its first part there), or
    // from a walk (its number among the walks, with kFromWalk).
    constexpr uint32_t kFromWalk = 0x80000000u;
    struct Source {
        uint32_t at;
        uint32_t count;
        std::array<uint64_t, 6> stamp;
    };
    std::vector<Source> sources;
    std::vector<SHAPE*> toWalk;
    CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = iter.NextFrame()) {
        Frame f{frame, SRECT{}, false, static_cast<uint32_t>(g.objects.size()), 0};
        SnapGatherObjects(g, frame, &f, view->ActiveFrame());
        const DrawEdgeStamp edgeStamp = ShapeEdgeStamp(&frame->shape);
        Source source{};
        std::copy(std::begin(edgeStamp.words), std::end(edgeStamp.words), source.stamp.begin());
        const SnapKeptFrame* kept = keeping ? keptDrawings.Find(frame) : nullptr;
        if (kept && kept->stamp == source.stamp) {
            f.hasPoints = kept->hasPoints;
            f.reach = kept->reach;
            source.at = kept->firstPart;
            source.count = kept->partCount;
        } else {
            source.at = kFromWalk | static_cast<uint32_t>(toWalk.size());
            toWalk.push_back(&frame->shape);
        }
        sources.push_back(source);
        frames.push_back(f);
    }
    std::vector<SnapDrawingWalk> walks;
    std::vector<std::vector<SRECT>> walkedParts;
    SnapWalkDrawings(toWalk, &walks, &walkedParts);
    std::size_t total = 0;
    for (const Source& source : sources)
        total += (source.at & kFromWalk) ? walks[source.at & ~kFromWalk].partCount : source.count;
    parts.reserve(total);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Frame& f = frames[i];
        const Source& source = sources[i];
        const auto frameIndex = static_cast<uint32_t>(i);
        const auto firstPart = static_cast<uint32_t>(parts.size());
        if (source.at & kFromWalk) {
            const SnapDrawingWalk& walk = walks[source.at & ~kFromWalk];
            f.hasPoints = walk.hasPoints;
            f.reach = walk.reach;
            const std::vector<SRECT>& from = walkedParts[walk.stretch];
            for (uint32_t k = 0; k < walk.partCount; ++k)
                parts.push_back(Part{from[walk.firstPart + k], frameIndex});
        } else {
            for (uint32_t k = 0; k < source.count; ++k)
                parts.push_back(Part{keptDrawings.parts[source.at + k], frameIndex});
        }
        if (keeping)
            keptNow->push_back(SnapKeptFrame{f.frame, source.stamp, f.reach, f.hasPoints, firstPart,
                                             static_cast<uint32_t>(parts.size()) - firstPart});
    }
    return static_cast<uint32_t>(toWalk.size());
}

// The reference: every frame met and walked in turn.
uint32_t SnapGatherWalking(SnapGatheredTargets& g, CSketchView* view, bool keeping,
                           std::vector<SnapKeptFrame>* keptNowOut)
{
    using Frame = SnapGatheredTargets::Frame;
    using Part = SnapGatheredTargets::Part;
    std::vector<Frame>& frames = g.frames;
    std::vector<Part>& parts = g.parts;
    uint32_t walked = 0;
    SnapKeptDrawings& keptDrawings = SnapKept();
    std::vector<SnapKeptFrame>& keptNow = *keptNowOut;
    std::vector<SRECT> walkedParts;
    CViewParentIter iter(view, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = iter.NextFrame()) {
        Frame f{frame, SRECT{}, false, static_cast<uint32_t>(g.objects.size()), 0};
        SnapGatherObjects(g, frame, &f, view->ActiveFrame());
        const auto frameIndex = static_cast<uint32_t>(frames.size());
        SHAPE* shape = &frame->shape;
        const DrawEdgeStamp edgeStamp = ShapeEdgeStamp(shape);
        std::array<uint64_t, 6> stamp;
        std::copy(std::begin(edgeStamp.words), std::end(edgeStamp.words), stamp.begin());
        const auto firstPart = static_cast<uint32_t>(parts.size());
        if (keeping) {
            const SnapKeptFrame* kept = keptDrawings.Find(frame);
            if (kept && kept->stamp == stamp) {
                f.hasPoints = kept->hasPoints;
                f.reach = kept->reach;
                for (uint32_t i = 0; i < kept->partCount; ++i)
                    parts.push_back(Part{keptDrawings.parts[kept->firstPart + i], frameIndex});
                keptNow.push_back(SnapKeptFrame{frame, stamp, f.reach, f.hasPoints, firstPart, kept->partCount});
                frames.push_back(f);
                continue;
            }
        }
        ++walked;
        SnapDrawingWalk walk;
        walkedParts.clear();
        SnapWalkDrawing(shape, &walk, &walkedParts);
        if (walk.recounted)
            QTreeNoteRecount();
        for (const SRECT& r : walkedParts)
            parts.push_back(Part{r, frameIndex});
        f.hasPoints = walk.hasPoints;
        f.reach = walk.reach;
        if (keeping)
            keptNow.push_back(SnapKeptFrame{frame, stamp, f.reach, f.hasPoints, firstPart,
                                            static_cast<uint32_t>(parts.size()) - firstPart});
        frames.push_back(f);
    }
    return walked;
}

} // namespace

void SnapGatheredTargets::IndexParts()
{
    m_partsIndexed = true;
    frameNear.assign(frames.size(), 0);
    nearQuery = 0;
    looseFrames.clear();
    auto made = std::make_shared<PartIndex>();
    // Kept for the view's later gatherings, which take it while their
    // frames are these.
    if (gKeepPartIndex && m_frameStamps.size() == frames.size() && SnapKept().view == m_state.view) {
        made->parts = parts;
        made->frames.reserve(frames.size());
        for (const Frame& f : frames)
            made->frames.push_back(f.frame);
        made->stamps = m_frameStamps;
        SnapKept().partIndex = made;
    }
    m_index = made;
    PartGrid& grid = made->grid;
    if (parts.empty())
        return;
    SRECT all = parts.front().rect;
    for (const Part& p : parts) {
        all.xmin = std::min(all.xmin, p.rect.xmin);
        all.xmax = std::max(all.xmax, p.rect.xmax);
        all.ymin = std::min(all.ymin, p.rect.ymin);
        all.ymax = std::max(all.ymax, p.rect.ymax);
    }
    const int side =
        std::clamp(static_cast<int>(std::sqrt(static_cast<double>(parts.size()) / 4.0)), 1, 512);
    grid.area = all;
    grid.columns = grid.rows = side;
    grid.cellWidth = std::max<int64_t>(1, (int64_t{all.xmax} - all.xmin) / side + 1);
    grid.cellHeight = std::max<int64_t>(1, (int64_t{all.ymax} - all.ymin) / side + 1);
    const std::size_t cellCount = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    constexpr int64_t kMaxCellsPerPart = 16;
    struct Span {
        int64_t x0, x1, y0, y1;
    };
    auto spanOf = [&](const SRECT& r) {
        return Span{(int64_t{r.xmin} - all.xmin) / grid.cellWidth, (int64_t{r.xmax} - all.xmin) / grid.cellWidth,
                    (int64_t{r.ymin} - all.ymin) / grid.cellHeight, (int64_t{r.ymax} - all.ymin) / grid.cellHeight};
    };
    auto wide = [](const Span& c) { return (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kMaxCellsPerPart; };
    // Counted, then placed cell by cell (parts in order within a cell).
    grid.starts.assign(cellCount + 1, 0);
    for (const Part& p : parts) {
        const Span c = spanOf(p.rect);
        if (wide(c))
            continue;
        for (int64_t y = c.y0; y <= c.y1; ++y)
            for (int64_t x = c.x0; x <= c.x1; ++x)
                ++grid.starts[static_cast<std::size_t>(y * side + x) + 1];
    }
    for (std::size_t i = 1; i <= cellCount; ++i)
        grid.starts[i] += grid.starts[i - 1];
    grid.entries.resize(grid.starts[cellCount]);
    std::vector<uint32_t> next(grid.starts.begin(), grid.starts.end() - 1);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Span c = spanOf(parts[i].rect);
        if (wide(c)) {
            grid.wideParts.push_back(static_cast<uint32_t>(i));
            continue;
        }
        for (int64_t y = c.y0; y <= c.y1; ++y)
            for (int64_t x = c.x0; x <= c.x1; ++x)
                grid.entries[next[static_cast<std::size_t>(y * side + x)]++] = static_cast<uint32_t>(i);
    }
}

namespace {

// Whether the area SnapTestShape searches around the target stays within
// the range of shape units (beyond it the drawing is asked as it is).
bool AreaInShapeRange(const SNAP_CONTEXT* c)
{
    const int64_t limit = (int64_t{INT32_MAX} >> shapeUnitShift) - 4;
    const int64_t d = int64_t{c->snapDistance} + 4;
    return std::llabs(int64_t{c->target.x}) + d < limit && std::llabs(int64_t{c->target.y}) + d < limit;
}

} // namespace

void SnapTestViewGathered(SNAP_CONTEXT* c, CSketchView* view, SnapGatheredTargets* gathered)
{
    if (!gathered || !gUseGathered || !gCullFarObjects || c->draggedVertex || c->onlySelected || !c->skipSelected) {
        SnapTestView(c, view);
        return;
    }
    CSketchDoc* doc = DocOf(view);
    if (!doc)
        return;
    const bool g = GHeld();
    if (!g && StageOf(*doc).GetSnapToGrid())
        SnapTestGrid(c, view);
    if (!g && StageOf(*doc).GetSnapToGuides())
        SnapTestGuides(c, view);
    if (g || !StageOf(*doc).GetSnapToObjects())
        return;
    gathered->Refresh(view);
    gathered->Queried();
    OfferKeysInBetween(c, gathered->keysInBetween);
    const int frameNumber = view->ActiveFrame();
    const bool shapeCull = AreaInShapeRange(c);
    // The frames one of whose drawing's parts is within reach: a drawing
    // none of whose parts is offers nothing, as one whose whole reach is
    // out of it (below).
    const bool partCull = shapeCull && gCullGatheredParts && gathered->PartsIndexed() && gathered->Index() &&
                          gathered->frameNear.size() == gathered->frames.size();
    if (partCull) {
        SnapGatheredTargets& g = *gathered;
        if (++g.nearQuery == 0) {
            std::fill(g.frameNear.begin(), g.frameNear.end(), 0);
            g.nearQuery = 1;
        }
        // The grid's parts: this gathering's, or an earlier one's whose
        // frames were these (the drawings changed since are asked as
        // wholes).
        const SnapGatheredTargets::PartIndex& index = *g.Index();
        const std::vector<SnapGatheredTargets::Part>& indexed = g.IndexTakenAgain() ? index.parts : g.parts;
        auto ask = [&](uint32_t i) {
            const SnapGatheredTargets::Part& p = indexed[i];
            if (g.frameNear[p.frame] != g.nearQuery && !OutOfReach(c, p.rect))
                g.frameNear[p.frame] = g.nearQuery;
        };
        for (const uint32_t fi : g.looseFrames)
            g.frameNear[fi] = g.nearQuery;
        const SnapGatheredTargets::PartGrid& grid = index.grid;
        for (const uint32_t i : grid.wideParts)
            ask(i);
        const int64_t reach = int64_t{c->snapDistance} + 2;
        const int64_t x0 = int64_t{c->target.x} - reach, x1 = int64_t{c->target.x} + reach;
        const int64_t y0 = int64_t{c->target.y} - reach, y1 = int64_t{c->target.y} + reach;
        if (grid.columns > 0 && x1 >= grid.area.xmin && x0 <= grid.area.xmax && y1 >= grid.area.ymin &&
            y0 <= grid.area.ymax) {
            auto cell = [](int64_t v, int64_t from, int64_t size, int count) {
                return static_cast<int>(std::clamp<int64_t>((v - from) / size, 0, count - 1));
            };
            const int cx0 = cell(std::max<int64_t>(x0, grid.area.xmin), grid.area.xmin, grid.cellWidth, grid.columns);
            const int cx1 = cell(std::min<int64_t>(x1, grid.area.xmax), grid.area.xmin, grid.cellWidth, grid.columns);
            const int cy0 = cell(std::max<int64_t>(y0, grid.area.ymin), grid.area.ymin, grid.cellHeight, grid.rows);
            const int cy1 = cell(std::min<int64_t>(y1, grid.area.ymax), grid.area.ymin, grid.cellHeight, grid.rows);
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x)
                    for (uint32_t e = grid.starts[static_cast<std::size_t>(y) * grid.columns + x],
                                  end = grid.starts[static_cast<std::size_t>(y) * grid.columns + x + 1];
                         e < end; ++e)
                        ask(grid.entries[e]);
        }
    }
    for (std::size_t fi = 0; fi < gathered->frames.size(); ++fi) {
        const SnapGatheredTargets::Frame& f = gathered->frames[fi];
        c->frameNumber = frameNumber;
        for (uint32_t i = 0; i < f.objectCount; ++i) {
            const SnapGatheredTargets::Object& o = gathered->objects[f.firstObject + i];
            if (o.object->IsSelected())
                continue;
            if (RectIsEmpty(&o.bounds)) {
                SnapTestObject(c, o.object);
                continue;
            }
            SPOINT centre = o.centre;
            SnapTestPoint(c, kSnapRankCentre, &centre);
            if (!OutOfReach(c, o.bounds))
                SnapTestObjectNear(c, o.object, &o.bounds);
        }
        // A drawing none of whose points is within reach offers nothing:
        // its vertices lie outside the searched area and its edges within
        // the bounds of their points.
        if (!f.hasPoints || (shapeCull && OutOfReach(c, f.reach)))
            continue;
        if (partCull && gathered->frameNear[fi] != gathered->nearQuery)
            continue;
        SnapTestShape(c, &f.frame->shape, nullptr);
    }
}

void SnapTestSmoothVertex(SNAP_CONTEXT* c, SHAPE_VERTEX* vertex)
{
    if (!vertex || c->bestRank < kSnapRankNeighbourLine)
        return;
    auto neighbour = [](SHAPE_EDGE_HALF* h, bool* straight) {
        SHAPE_EDGE* edge = HalfEdge(h);
        *straight = edge->curve.isLine != 0;
        SPOINT p;
        if (*straight) {
            SHAPE_VERTEX* other = HalfPartner(h)->vertex;
            p = other ? other->pt : edge->curve.control;
        } else {
            p = edge->curve.control;
        }
        PointShift(&p, -shapeUnitShift);
        return p;
    };
    for (SHAPE_EDGE_HALF* h1 = vertex->halves; h1; h1 = h1->next) {
        for (SHAPE_EDGE_HALF* h2 = h1->next; h2; h2 = h2->next) {
            bool straight1 = false, straight2 = false;
            SPOINT a = neighbour(h1, &straight1);
            SPOINT b = neighbour(h2, &straight2);
            int limit = c->bestRank == kSnapRankNeighbourLine ? c->bestDistance : c->snapDistance;
            limit = std::min(limit, PointDistance(&c->target, &a) / 4);
            limit = std::min(limit, PointDistance(&c->target, &b) / 4);
            SPOINT nearest;
            if (!(PointNearestLine(&a, &b, &c->target, &nearest) < limit))
                continue;
            CURVE line;
            CurveSetLine(&a, &b, &line);
            SnapTestAxisCurve(c, kSnapRankNeighbourAxis, &line);
            SnapTestPoint(c, kSnapRankNeighbourLine, &nearest);
            if (straight1 && straight2) {
                const bool big = (std::llabs(a.x) >= (1 << 30) && std::llabs(b.x) >= (1 << 30)) ||
                                 (std::llabs(a.y) >= (1 << 30) && std::llabs(b.y) >= (1 << 30));
                SPOINT mid;
                if (big) {
                    mid.x = (a.x >> 1) + (b.x >> 1);
                    mid.y = (a.y >> 1) + (b.y >> 1);
                } else {
                    mid.x = (a.x + b.x) >> 1;
                    mid.y = (a.y + b.y) >> 1;
                }
                SnapTestPoint(c, kSnapRankNeighbourMid, &mid);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Whole operations

bool SnapShapeVertex(SHAPE*, SHAPE_VERTEX* vertex, SPOINT* point, CSketchView* view, int distance)
{
    SNAP_CONTEXT c;
    SnapInit(&c, point, distance);
    c.draggedVertex = vertex;
    SnapTestView(&c, view);
    CSketchDoc* doc = DocOf(view);
    if (vertex && !GHeld() && doc && StageOf(*doc).GetSnapToObjects())
        SnapTestSmoothVertex(&c, vertex);
    *point = c.bestPoint;
    return c.bestRank < kSnapRankNone;
}

void SnapPath(PATH* path, CSketchView* view, int distance)
{
    if (!path)
        return;
    // Point counts and indexes at full width: long strokes keep every point.
    const int64_t count = path->nPoints;
    for (int64_t i = 0; i < count; ++i) {
        PATH_POINT& point = path->points[i];
        if (point.isControl)
            continue;
        SNAP_CONTEXT c;
        SnapInit(&c, &point.pt, distance);
        for (int64_t j = 0; j < i; ++j) {
            PATH_POINT& earlier = path->points[j];
            if (earlier.isControl)
                continue;
            if (i - j >= 2)
                SnapTestPoint(&c, kSnapRankVertex, &earlier.pt);
            else
                SnapTestAxis(&c, kSnapRankAlign, &earlier.pt);
        }
        SnapTestView(&c, view);
        point.pt = c.bestPoint;
    }
}

void SnapBounds(SRECT* rect, CSketchView* view, int distance)
{
    if (!rect || RectIsEmpty(rect))
        return;
    SPOINT corner[4];
    int rank[4];
    for (int i = 0; i < 4; ++i) {
        SPOINT p;
        RectGetPoint(rect, i, &p);
        SNAP_CONTEXT c;
        SnapInit(&c, &p, distance);
        SnapTestView(&c, view);
        corner[i] = c.bestPoint;
        rank[i] = c.bestRank;
    }
    // Each side from the better-ranked of its corners; a tie takes the second.
    auto pick = [&](int first, int second) { return rank[first] < rank[second] ? first : second; };
    SRECT out;
    out.xmin = corner[pick(0, 3)].x;
    out.xmax = corner[pick(1, 2)].x;
    out.ymin = corner[pick(2, 3)].y;
    out.ymax = corner[pick(0, 1)].y;

    const bool xminFree = rank[0] == kSnapRankNone && rank[3] == kSnapRankNone;
    const bool xmaxFree = rank[1] == kSnapRankNone && rank[2] == kSnapRankNone;
    const bool yminFree = rank[2] == kSnapRankNone && rank[3] == kSnapRankNone;
    const bool ymaxFree = rank[0] == kSnapRankNone && rank[1] == kSnapRankNone;
    const int64_t w0 = int64_t{rect->xmax} - rect->xmin;
    const int64_t h0 = int64_t{rect->ymax} - rect->ymin;
    if (std::llabs(w0 - h0) < distance && (xminFree || xmaxFree) && (yminFree || ymaxFree)) {
        const int64_t w = int64_t{out.xmax} - out.xmin;
        const int64_t h = int64_t{out.ymax} - out.ymin;
        const int64_t s = (w + h) / 2;
        auto grow = [](int64_t by, bool lowFree, bool highFree, SCOORD& low, SCOORD& high) {
            if (by < 2)
                return;
            if (lowFree && highFree) {
                low = ClampToInt(low - by / 2);
                high = ClampToInt(high + by / 2);
            } else if (lowFree) {
                low = ClampToInt(low - by);
            } else if (highFree) {
                high = ClampToInt(high + by);
            }
        };
        grow(s - w, xminFree, xmaxFree, out.xmin, out.xmax);
        grow(s - h, yminFree, ymaxFree, out.ymin, out.ymax);
    }
    *rect = out;
}

SPOINT DoSnap(unsigned short handleCode, SPOINT point, SPOINT* reference, SPOINT* anchor, SNAP_CONTEXT* c,
              CSketchView* view, int sizeX, int sizeY, CPicObj* object, signed char skipSelected)
{
    const int low = handleCode & 0xF;
    if (low != 0 && low != 1 && low != 4) {
        c->snapDistance = 0;
        return point;
    }
    const int64_t distance64 = int64_t{view ? view->GetPixelSize() : 0} * gAssistant.ConnectErr();
    const int distance = ClampToInt(distance64);
    c->snapDistance = distance;
    if (distance <= 0 || !SnapOn())
        return point;
    SnapInit(c, &point, distance);
    c->skipSelected = skipSelected != 0;
    SnapTestView(c, view);
    CSketchDoc* doc = DocOf(view);
    if (GHeld() || !GetActiveSketchView() || !doc || !StageOf(*doc).GetSnapToObjects())
        return c->bestPoint;
    if (handleCode == 16 && object) {
        CPicBounds bounds;
        object->GetBounds(&bounds);
        if (!bounds.IsEmpty()) {
            SPOINT centre;
            RectGetPoint(&bounds.m_rect, 8, &centre);
            SnapTestPoint(c, kSnapRankCentre, &centre);
        }
        if (object->IsPicSymbol()) {
            MATRIX m;
            object->GetMatrix(&m);
            SPOINT origin{0, 0}, registration;
            MatrixTransformPoint(&m, &origin, &registration);
            SnapTestPoint(c, kSnapRankCentre, &registration);
        }
    } else if (handleCode == 16 && view) {
        // A multiple selection moves as its proxy: the centre of the
        // proxy's bounds where the proxy's matrix puts it.
        SRECT bounds;
        view->GetSelProxyBounds(&bounds);
        if (!RectIsEmpty(&bounds)) {
            MATRIX m;
            view->GetSelProxyMat(&m);
            SPOINT centre, placed;
            RectGetPoint(&bounds, 8, &centre);
            MatrixTransformPoint(&m, &centre, &placed);
            SnapTestPoint(c, kSnapRankCentre, &placed);
        }
    } else if (handleCode == 49 && reference && anchor) {
        SPOINT p{-32000, reference->y < anchor->y ? ClampToInt(int64_t{anchor->y} - sizeX)
                                                  : ClampToInt(int64_t{anchor->y} + sizeX)};
        SnapTestAxis(c, kSnapRankVertex, &p);
    } else if (handleCode == 33 && reference && anchor) {
        SPOINT p{reference->x < anchor->x ? ClampToInt(int64_t{anchor->x} - sizeY)
                                          : ClampToInt(int64_t{anchor->x} + sizeY),
                 -32000};
        SnapTestAxis(c, kSnapRankVertex, &p);
    }
    if (c->bestDistance >= distance && reference)
        SnapTestAxis(c, kSnapRankAlign, reference);
    return c->bestPoint;
}

// ---------------------------------------------------------------------------
// Queries

bool DoPixelSnapping(CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (GHeld() || !doc)
        return false;
    return ((StageOf(*doc).GetSnapToPixels() != 0) != IsCharKeyDown(u'X')) != IsCharKeyDown(u'C');
}

bool SnapOn()
{
    if (GHeld())
        return false;
    CSketchView* view = GetActiveSketchView();
    CSketchDoc* doc = DocOf(view);
    if (!doc)
        return false;
    const CSketchDocStage& stage = StageOf(*doc);
    return stage.GetSnapToObjects() || stage.GetSnapToGrid() || stage.GetSnapToGuides() || DoPixelSnapping(view);
}

bool SnapOnGrid()
{
    CSketchDoc* doc = DocOf(GetActiveSketchView());
    return !GHeld() && doc && StageOf(*doc).GetSnapToGrid();
}

bool SnapOnObjects()
{
    CSketchDoc* doc = DocOf(GetActiveSketchView());
    return !GHeld() && doc && StageOf(*doc).GetSnapToObjects();
}

bool ShowPixelGrid(const CSketchView* view)
{
    auto* v = const_cast<CSketchView*>(view);
    CSketchDoc* doc = DocOf(v);
    if ((GHeld() && !nubraui::ui::IsCommandKeyDown()) || !doc)
        return false;
    bool show = StageOf(*doc).GetSnapToPixels() != 0;
    if (IsCharKeyDown(u'X') && !nubraui::ui::IsCommandKeyDown() && !v->ActiveText())
        show = !show;
    return show;
}

bool DoSnapAlign(CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (GHeld() || !doc)
        return false;
    return (StageOf(*doc).GetSnapAlign() != IsCharKeyDown(u'Y')) != IsCharKeyDown(u'U');
}

bool ShowSnapAlignGuides(CSketchView* view)
{
    CSketchDoc* doc = DocOf(view);
    if (GHeld() || !doc)
        return false;
    bool show = StageOf(*doc).GetSnapAlign();
    if (IsCharKeyDown(u'Y') && !nubraui::ui::IsCommandKeyDown() && !view->ActiveText())
        show = !show;
    return show;
}

bool ConstrainKeyIsDown() { return (GetCurrentModifiers() & kModShift) != 0; }

// ---------------------------------------------------------------------------
// Constraints

void ConstrainPoint45(const SPOINT* origin, const SPOINT* point, SPOINT* result)
{
    constexpr double kTan22_5 = 0.3826834323651;
    const int64_t dx = std::llabs(int64_t{point->x} - origin->x);
    const int64_t dy = std::llabs(int64_t{point->y} - origin->y);
    if (dy >= dx) {
        result->y = point->y;
        if (static_cast<double>(dx) > kTan22_5 * static_cast<double>(dy))
            result->x = ClampToInt(point->x < origin->x ? int64_t{origin->x} - dy : int64_t{origin->x} + dy);
        else
            result->x = origin->x;
    } else {
        result->x = point->x;
        if (static_cast<double>(dy) > kTan22_5 * static_cast<double>(dx))
            result->y = ClampToInt(point->y < origin->y ? int64_t{origin->y} - dx : int64_t{origin->y} + dx);
        else
            result->y = origin->y;
    }
}

SRECT ConstrainSquare(const SPOINT* corner, const SPOINT* point)
{
    const int64_t dx = int64_t{point->x} - corner->x;
    const int64_t dy = int64_t{point->y} - corner->y;
    const int64_t size = std::max(std::llabs(dx), std::llabs(dy));
    SPOINT far{ClampToInt(int64_t{corner->x} + (dx < 0 ? -size : size)),
               ClampToInt(int64_t{corner->y} + (dy < 0 ? -size : size))};
    SRECT r;
    RectSetPoint2(corner, &far, &r);
    return r;
}

// ---------------------------------------------------------------------------
// Pixel snapping

void SnapToObjects(CSketchView* view, SnapRecord* record, signed char selectedOnly)
{
    if (!view || !record)
        return;
    // At the active frame a tween's in-between shows its key object where
    // the span places it: the span snaps it there, at that frame.
    const bool inBetweens = !view->EditMultiple();
    CViewParentIter iter(view, CViewParentIter::kReverse | (inBetweens ? CViewParentIter::kAllSpanFrames : 0));
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* span = inBetweens ? frame->GetCPicFramePtr() : nullptr;
        if (span && span->GetSpanType() != CPicFrame::kStatic && span->FrameNum() != iter.VisitedIndex()) {
            const int type = span->GetSpanType();
            CPicObj* key = type == CPicFrame::kClassicTween || type == CPicFrame::kMotionSpan ? span->GetKeyObject()
                                                                                             : nullptr;
            if (key && (!selectedOnly || key->IsSelected())) {
                const int asked = record->frame;
                record->frame = iter.VisitedIndex();
                span->Snap(record);
                record->frame = asked;
            }
            continue;
        }
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (!selectedOnly || o->IsSelected())
                o->Snap(record);
    }
}

void SnapToPixel(signed char toCentre, int pixelSize, SPOINT* in, SPOINT* out)
{
    if (!in || !out)
        return;
    if (pixelSize <= 0) {
        *out = *in;
        return;
    }
    auto snap = [&](SCOORD value) {
        const int64_t v = value;
        const int64_t half = v <= 0 ? -(pixelSize / 2) : pixelSize / 2;
        int64_t r = v + half;
        r -= r % pixelSize;
        if (toCentre)
            r += v > r ? 10 : -10;
        return ClampToInt(r);
    };
    const SPOINT p = *in;
    out->x = snap(p.x);
    out->y = snap(p.y);
}
