#include "JavaScript/Interp/JSObjShapeEdit.h"

#include <memory>
#include <optional>

#include "Geometry/Curve.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicShape.h"

namespace {

constexpr double kUnitsPerPixel = 5120.0;

uint64_t s_serials = 0;
uint64_t s_generations = 0;

std::unordered_map<const CPicShape*, uint64_t>& Generations()
{
    static std::unordered_map<const CPicShape*, uint64_t> generations;
    return generations;
}

void Bump(const CPicShape* shape)
{
    Generations()[shape] = ++s_generations;
}

// An open edit: its structure, the element's script object (by which the
// element is known to live) and its document.
struct OpenEdit {
    std::unique_ptr<JSShapeHelper> helper;
    std::optional<JS::PersistentRootedObject> shapeObj;
    CSketchDoc* doc = nullptr;
};

std::unordered_map<const CPicShape*, OpenEdit>& OpenEdits()
{
    static std::unordered_map<const CPicShape*, OpenEdit> edits;
    return edits;
}

bool ElementLives(const CPicShape* shape, const OpenEdit& edit)
{
    return edit.shapeObj && JSInterp::JSObjectToPicObj(*edit.shapeObj) == shape;
}

// The open edit of a living element; the edit of an element that is gone
// (its geometry with it) is dropped: its records are not touched again.
OpenEdit* Lookup(const CPicShape* shape)
{
    auto found = OpenEdits().find(shape);
    if (found == OpenEdits().end())
        return nullptr;
    if (ElementLives(shape, found->second))
        return &found->second;
    static_cast<void>(found->second.helper.release());
    OpenEdits().erase(found);
    Generations().erase(shape);
    return nullptr;
}

}  // namespace

// ----- Records.

bool JSAltHalfEdge::IsFirstHalf() const
{
    return !edge || this == &edge->halves[0];
}

SPOINT JSAltHalfEdge::Location(int end) const
{
    const CURVE& c = edge->shapeEdge->curve;
    // The first half runs from the first anchor to the second.
    const bool startIsFirstAnchor = IsFirstHalf();
    return (end == 0) == startIsFirstAnchor ? c.anchor1 : c.anchor2;
}

void JSAltHalfEdge::GetVertexLocation(double& x, double& y, int end) const
{
    const SPOINT p = Location(end);
    x = p.x / kUnitsPerPixel;
    y = p.y / kUnitsPerPixel;
}

void JSAltHalfEdge::SetEndPoint(const SPOINT& p)
{
    CURVE& c = edge->shapeEdge->curve;
    (IsFirstHalf() ? c.anchor2 : c.anchor1) = p;
    // A straight edge stays straight: its control point is its middle.
    if (c.isLine)
        c.control = SPOINT{c.anchor1.x + (c.anchor2.x - c.anchor1.x) / 2, c.anchor1.y + (c.anchor2.y - c.anchor1.y) / 2};
}

// ----- The structure.

JSShapeHelper::JSShapeHelper(CPicShape* owner) : m_owner(owner), m_serial(++s_serials) {}

JSShapeHelper::~JSShapeHelper()
{
    // Edges that never went back to the geometry go back to their pool.
    if (m_removed)
        for (JSAltEdge* e : edges)
            ShapeEdgeFree(&m_owner->shape, e->shapeEdge);
    for (SHAPE_EDGE* e : m_deleted)
        ShapeEdgeFree(&m_owner->shape, e);
}

JSAltHalfEdge* JSShapeHelper::RecordOf(SHAPE_EDGE_HALF* half) const
{
    if (!half)
        return nullptr;
    auto found = m_byEdge.find(HalfEdge(half));
    if (found == m_byEdge.end())
        return nullptr;
    return &found->second->halves[half == &found->first->half[0] ? 0 : 1];
}

namespace {

bool SameCurve(const CURVE& a, const CURVE& b)
{
    return a.anchor1 == b.anchor1 && a.control == b.control && a.anchor2 == b.anchor2 && a.isLine == b.isLine;
}

}  // namespace

bool JSShapeHelper::BuildAlternateStructure()
{
    SHAPE* shape = &m_owner->shape;
    ShapeBuildContours(shape);
    std::unordered_map<SHAPE_VERTEX*, JSAltVertex*> byVertex;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        JSAltVertex& record = m_vertexStore.emplace_back();
        record.shapeVertex = v;
        record.location = v->pt;
        vertices.push_back(&record);
        byVertex.emplace(v, &record);
    }
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        JSAltEdge& record = m_edgeStore.emplace_back();
        record.shapeEdge = e;
        for (int i = 0; i < 2; ++i) {
            record.halves[i].shapeHalf = &e->half[i];
            record.halves[i].edge = &record;
            record.halves[i].opposite = &record.halves[1 - i];
        }
        edges.push_back(&record);
        m_byEdge.emplace(e, &record);
    }
    // The contours' walks link the records.
    const size_t maxSteps = 2 * edges.size() + 1;
    SHAPE_CONTOUR_ITER contourIter;
    ShapeContourIterInit(&contourIter, shape);
    std::vector<SHAPE_CONTOUR*> order;
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&contourIter)) {
        order.push_back(c);
        SHAPE_EDGE_HALF* h = c->firstHalf;
        JSAltHalfEdge* first = RecordOf(h);
        if (!first)
            continue;
        JSAltHalfEdge* current = first;
        for (size_t step = 0; step < maxSteps; ++step) {
            SHAPE_EDGE_HALF* following = ShapeLoopNext(h);
            JSAltHalfEdge* next = RecordOf(following);
            if (!next)
                break;
            current->next = next;
            next->prev = current;
            auto v = byVertex.find(following->vertex);
            if (v != byVertex.end()) {
                current->vertex = v->second;
                v->second->halfEdge = current;
            }
            if (next == first)
                break;
            current = next;
            h = following;
        }
    }
    for (SHAPE_CONTOUR* c : order) {
        JSAltHalfEdge* first = RecordOf(c->firstHalf);
        if (first)
            first->interior = (c->flags & SHAPE_CONTOUR::contourEnclosesFill) != 0;
        contours.push_back(first);
    }
    return true;
}

void JSShapeHelper::NoteEdited(const JSAltEdge* e)
{
    SRECT b;
    CurveBounds(&e->shapeEdge->curve, &b);
    RectUnion(&m_edited, &b, &m_edited);
    if (e->fromGeometry) {
        CurveBounds(&e->takenCurve, &b);
        RectUnion(&m_edited, &b, &m_edited);
    }
}

void JSShapeHelper::RemoveEdgesFromShape()
{
    m_changedBefore = m_owner->shape.changedRect;
    RectSetEmpty(&m_edited);
    for (JSAltEdge* e : edges) {
        e->fromGeometry = true;
        e->takenCurve = e->shapeEdge->curve;
        ShapeEdgeRemove(&m_owner->shape, e->shapeEdge);
        e->shapeEdge->flags |= SHAPE_EDGE::edgeMoved;
    }
    m_removed = true;
}

void JSShapeHelper::Commit()
{
    SHAPE* shape = &m_owner->shape;
    if (m_removed) {
        // The edges the edit left alone go back first, onto the vertices
        // where they end, without being cut: the drawing around them is as
        // it was.
        std::vector<JSAltEdge*> changed;
        changed.reserve(edges.size());
        for (JSAltEdge* e : edges) {
            SHAPE_EDGE* edge = e->shapeEdge;
            if (e->fromGeometry && SameCurve(edge->curve, e->takenCurve)) {
                edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeMoved);
                // Into the tree as a new edge would go (its nodes split as
                // they fill), onto the vertices at its ends.
                if (ShapeMergeSplitEdge(shape, edge) == 0)
                    continue;
                edge->flags |= SHAPE_EDGE::edgeMoved;
            }
            NoteEdited(e);
            changed.push_back(e);
        }
        // What changed is where edges left, arrived or were deleted; the
        // edges put back as they were changed nothing around them.
        RectUnion(&m_changedBefore, &m_edited, &shape->changedRect);
        // Each other edge is merged once: the mark goes before its merge, so
        // that the pieces it leaves are not merged again by the shape itself.
        for (JSAltEdge* e : changed) {
            e->shapeEdge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeMoved);
            ShapeMergeEdge(shape, e->shapeEdge, 0, 3);
        }
        shape->flags |= SHAPE::shapeNeedsMerge;
        ShapeMergeSelf(shape);
        ShapeBezierInvalidate(shape, 0);
    }
    m_removed = false;
    edges.clear();
    vertices.clear();
    contours.clear();
    m_byEdge.clear();
    for (SHAPE_EDGE* e : m_deleted)
        ShapeEdgeFree(shape, e);
    m_deleted.clear();
}

void JSShapeHelper::MoveRing(JSAltHalfEdge* start, const SPOINT& p)
{
    JSAltHalfEdge* g = start;
    // A ring holds at most every half-edge once.
    for (size_t step = 0, limit = 2 * m_edgeStore.size() + 1; g && step < limit; ++step) {
        if (g->vertex)
            g->vertex->location = p;
        g->SetEndPoint(p);
        g = g->next ? g->next->opposite : nullptr;
        if (g == start)
            break;
    }
}

bool JSShapeHelper::DeleteEdge(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= edges.size())
        return false;
    JSAltEdge* e = edges[static_cast<size_t>(index)];
    JSAltHalfEdge* h0 = &e->halves[0];
    JSAltHalfEdge* h1 = &e->halves[1];
    JSAltVertex* a = h1->vertex;  // the edge's start
    JSAltVertex* b = h0->vertex;  // its end
    const SPOINT pa = a ? a->location : h1->Location(1);
    const SPOINT pb = b ? b->location : h0->Location(1);
    // Rounding toward negative infinity: the shift keeps the sign.
    const SPOINT m{(pb.x + pa.x) >> 1, (pb.y + pa.y) >> 1};
    if (a)
        a->location = m;
    if (b)
        b->location = m;
    const size_t limit = 2 * m_edgeStore.size() + 1;
    JSAltHalfEdge* g = h0;
    for (size_t step = 0; g && step < limit; ++step) {
        g->vertex = a;
        g->SetEndPoint(m);
        g = g->next ? g->next->opposite : nullptr;
        if (g == h0)
            break;
    }
    g = h1;
    for (size_t step = 0; g && step < limit; ++step) {
        g->SetEndPoint(m);
        g = g->next ? g->next->opposite : nullptr;
        if (g == h1)
            break;
    }
    JSAltHalfEdge* p0 = h0->prev;
    JSAltHalfEdge* n0 = h0->next;
    JSAltHalfEdge* p1 = h1->prev;
    JSAltHalfEdge* n1 = h1->next;
    if (p0)
        p0->next = n0;
    if (n0)
        n0->prev = p0;
    if (p1)
        p1->next = n1;
    if (n1)
        n1->prev = p1;
    // A remaining half-edge that ends at the midpoint; none for an edge
    // alone at both of its ends.
    JSAltHalfEdge* remaining = p0 != h1 ? p0 : p1;
    if (remaining == h0 || remaining == h1)
        remaining = nullptr;
    if (a)
        a->halfEdge = remaining;
    if (b)
        b->halfEdge = remaining;
    edges.erase(edges.begin() + index);
    m_byEdge.erase(e->shapeEdge);
    m_deleted.push_back(e->shapeEdge);
    NoteEdited(e);
    for (JSAltHalfEdge*& entry : contours) {
        if (entry == h0)
            entry = n0 != h0 && n0 != h1 ? n0 : nullptr;
        else if (entry == h1)
            entry = n1 != h1 && n1 != h0 ? n1 : nullptr;
    }
    return true;
}

bool JSShapeHelper::SplitEdge(JSAltEdge* entry, double t)
{
    Validate();
    SHAPE_EDGE* e = entry->shapeEdge;
    CURVE first;
    CURVE second;
    CurveDivide(&e->curve, static_cast<SFIXED>(t * 65536.0), &first, &second);
    SHAPE_EDGE* added = nullptr;
    CURVE secondSet;
    CurveSet(&second.anchor1, &second.control, &second.anchor2, &secondSet);
    // The halves of a straight edge stay straight.
    secondSet.isLine = e->curve.isLine;
    if (ShapeEdgeCreate(&secondSet, &added) != 0 || !added)
        return false;
    const uint8_t straight = e->curve.isLine;
    CurveSet(&first.anchor1, &first.control, &first.anchor2, &e->curve);
    e->curve.isLine = straight;
    ShapeEdgeCopyStyle(e, added);
    e->flags |= SHAPE_EDGE::edgeMoved;
    added->flags |= SHAPE_EDGE::edgeMoved;

    JSAltEdge& record = m_edgeStore.emplace_back();
    record.shapeEdge = added;
    for (int i = 0; i < 2; ++i) {
        record.halves[i].shapeHalf = &added->half[i];
        record.halves[i].edge = &record;
        record.halves[i].opposite = &record.halves[1 - i];
    }
    edges.push_back(&record);
    m_byEdge.emplace(added, &record);
    JSAltVertex& vertex = m_vertexStore.emplace_back();
    vertex.location = secondSet.anchor1;
    vertices.push_back(&vertex);

    JSAltHalfEdge* h0 = &entry->halves[0];
    JSAltHalfEdge* h1 = &entry->halves[1];
    JSAltHalfEdge* n0 = &record.halves[0];
    JSAltHalfEdge* n1 = &record.halves[1];
    // n0 follows h0 and reaches h0's former vertex.
    JSAltHalfEdge* after = h0->next;
    h0->next = n0;
    n0->prev = h0;
    n0->next = after;
    if (after)
        after->prev = n0;
    n0->vertex = h0->vertex;
    if (n0->vertex)
        n0->vertex->halfEdge = n0;
    h0->vertex = &vertex;
    vertex.halfEdge = h0;
    // n1 comes before h1 and ends at the new vertex.
    JSAltHalfEdge* before = h1->prev;
    if (before)
        before->next = n1;
    n1->prev = before;
    n1->next = h1;
    h1->prev = n1;
    n1->vertex = &vertex;
    Validate();
    return true;
}

// ----- Edit mode.

namespace jsshapeedit {

JSShapeHelper* EditOf(const CPicShape* shape)
{
    OpenEdit* edit = Lookup(shape);
    return edit ? edit->helper.get() : nullptr;
}

bool EndEdit(CPicShape* shape)
{
    OpenEdit* edit = Lookup(shape);
    if (!edit)
        return false;
    std::unique_ptr<JSShapeHelper> helper = std::move(edit->helper);
    OpenEdits().erase(shape);
    shape->scriptEditRecord = nullptr;
    helper->Commit();
    Bump(shape);
    return true;
}

namespace {

// Before a shape in edit mode is written its edges go back; one being
// destroyed lets its edit go without touching the rest of it.
void EndEditOfShape(CPicShape* shape, bool keepEdges)
{
    if (keepEdges) {
        EndEdit(shape);
        return;
    }
    auto found = OpenEdits().find(shape);
    if (found != OpenEdits().end())
        OpenEdits().erase(found);
    shape->scriptEditRecord = nullptr;
    Generations().erase(shape);
}

}  // namespace

bool BeginEdit(CPicShape* shape, JS::HandleObject shapeObj)
{
    CPicShape::s_endScriptEdit = EndEditOfShape;
    EndEdit(shape);
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx)
        return false;
    auto helper = std::make_unique<JSShapeHelper>(shape);
    if (!helper->BuildAlternateStructure())
        return false;
    helper->RemoveEdgesFromShape();
    OpenEdit& edit = OpenEdits()[shape];
    edit.shapeObj.emplace(cx, shapeObj);
    edit.doc = JSUtility::JSObjectToSketchDoc(cx, shapeObj);
    shape->scriptEditRecord = helper.get();
    edit.helper = std::move(helper);
    Bump(shape);
    return true;
}

void CommitAll(CSketchDoc* doc)
{
    std::vector<const CPicShape*> done;
    for (auto& [shape, edit] : OpenEdits())
        if (!doc || edit.doc == doc)
            done.push_back(shape);
    for (const CPicShape* shape : done)
        EndEdit(const_cast<CPicShape*>(shape));
}

void EngineEnding()
{
    CommitAll(nullptr);
}

uint64_t Generation(const CPicShape* shape)
{
    auto found = Generations().find(shape);
    return found == Generations().end() ? 0 : found->second;
}

}  // namespace jsshapeedit
