// "Edge", "HalfEdge", "Vertex" and "Contour": the edge graph of a shape in
// pixels. Reads come from the geometry outside edit mode and from the edit
// structure in it; splitEdge, setControl and setLocation work only in edit
// mode, the stroke and fill properties only outside it.
#include "JavaScript/Interp/JSObjShapeTopology.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/JSObjStrokeFill.h"
#include "JavaScript/Interp/JSObjTools.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/ShapePaint.h"

namespace jstopology {

namespace {

// The slot is the last of the three that kClassFlags reserves. It holds the Shape's script object:
// NewObject fills it and ShapeObjectOf reads it back, so the two numbers have to change together.
constexpr uint32_t kShapeSlot = 2;
constexpr unsigned kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(3) | JSCLASS_FOREGROUND_FINALIZE;
// Geometry units in one pixel: 2.5 pixels are 12800 units. Twips, at 20 to the pixel, are the
// other scale here, so a value has to be known as one or the other before it is divided.
constexpr double kUnitsPerPixel = 5120.0;
// A focal point with this value counts as not given; SetEdgeStrokeColor then puts in the old
// stroke's focal point or 0.
constexpr int16_t kFocalUnset = -1000;

// A script object owns its peer, which goes when the object is collected.
// JSCLASS_FOREGROUND_FINALIZE in the class flags keeps that finalizer on the main thread.
const JSClassOps kPeerOps = {.finalize = JSInterp::FinalizeOwnedPeer};
const JSClass s_edgeClass = {"Edge", kClassFlags, &kPeerOps};
const JSClass s_halfEdgeClass = {"HalfEdge", kClassFlags, &kPeerOps};
const JSClass s_vertexClass = {"Vertex", kClassFlags, &kPeerOps};
const JSClass s_contourClass = {"Contour", kClassFlags, &kPeerOps};

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;
// Without kEnumerate a property can be read by name but does not turn up when a script lists the
// object's properties.
constexpr uint8_t kHidden = jsreflection::kReadOnly;

// Returns false so that a caller can report and fail in one statement. EdgeSplit does not use it
// because a bad argument there is reported without failing the call.
bool ReportArgument(ScriptCall& call, const char16_t* number = u"1")
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                         CString(call.name), CString(number)));
    return false;
}

int32_t IdOf(const void* record)
{
    // The low 32 bits of the address, read as signed: a record at 0x7f1290000010 gives 0x90000010,
    // which a script sees as -1879048176. The number serves to compare records while they exist
    // and cannot be turned back into a pointer.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record) & 0xffffffffu));
}

// Whether the peer still stands for what it was made for: the element
// lives, no edit mode began or ended since, and a peer of the geometry
// made outside edit mode is used outside it.
bool Current(JSObject* obj, const TopologyPeer& peer)
{
    // The element is looked up through its script object first, and peer.shape is merely compared
    // with the result. Nothing behind the peer's pointer is read until the two are known to agree.
    JSObject* shapeObj = ShapeObjectOf(obj);
    if (!shapeObj || !peer.shape || JSInterp::JSObjectToPicObj(shapeObj) != peer.shape)
        return false;
    // The counter catches what the mode flag below cannot: beginning an edit on a shape already in
    // one commits the first, so a peer of the first edit has inEdit true in both, yet its records
    // are gone. A shape that was not edited has generation 0.
    if (jsshapeedit::Generation(peer.shape) != peer.generation)
        return false;
    return (jsshapeedit::EditOf(peer.shape) != nullptr) == peer.inEdit;
}

bool ViewCondition(ScriptCall& call)
{
    // Needs both a document and an active view. Callers treat a false result as a quiet no-op and
    // return true, so a script running without a view gets no error.
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj) && JSUtility::GetActiveSketchView(call.cx, call.obj);
}

// A pixel value in geometry units, truncated toward zero; false when it is
// no number or does not fit a coordinate.
bool GeometryUnitsOf(double pixels, SCOORD& units)
{
    // 1.5 pixels become 7680 units, and -0.0001 pixels (-0.512 units) become 0. The range is
    // tested on the double, before the cast, because converting a value that does not fit an
    // integer type is undefined in C++.
    const double value = std::trunc(pixels * kUnitsPerPixel);
    if (!std::isfinite(value) || value < std::numeric_limits<SCOORD>::min() ||
        value > std::numeric_limits<SCOORD>::max())
        return false;
    units = static_cast<SCOORD>(value);
    return true;
}

// The point (x, y) in geometry units; a coordinate that does not fit
// reports its argument (`first` is the number of x's) as invalid.
bool ReadPixels(ScriptCall& call, double x, double y, int first, SPOINT& p)
{
    // `first` may be 1 or 2, as y's number is the entry after x's. setControl passes 2, so a bad x
    // is reported as argument 2 and a bad y as argument 3. After a failure p may be half written,
    // and callers drop it.
    static const char16_t* const kNumbers[] = {u"1", u"2", u"3"};
    if (!GeometryUnitsOf(x, p.x))
        return ReportArgument(call, kNumbers[first - 1]);
    if (!GeometryUnitsOf(y, p.y))
        return ReportArgument(call, kNumbers[first]);
    return true;
}

JSShapeHelper* EditStructureOf(const TopologyPeer& peer)
{
    return jsshapeedit::EditOf(peer.shape);
}

template <class Peer>
Peer* NewPeerLike(const TopologyPeer& from)
{
    // Copies nothing but the shape; NewObject stamps the generation and the mode. The peer is a
    // bare pointer until it is handed to NewObject, which takes it over even when it fails.
    auto* peer = new Peer;
    peer->shape = from.shape;
    return peer;
}

bool SetObjectResult(ScriptCall& call, JSObject* made)
{
    // A null object means that making it failed, and the failure is passed on as the method's own
    // result.
    if (!made)
        return false;
    call.args.rval().setObject(*made);
    return true;
}

JSObject* MakeHalfEdge(ScriptCall& call, const TopologyPeer& from, SHAPE_EDGE_HALF* half, JSAltHalfEdge* record)
{
    // `half` and `record` have to stand for the same half-edge; `record` is null outside edit
    // mode, and that null is what later sends navigation through the geometry. The Shape object is
    // taken over from the calling object, so a chain such as getNext().getNext() stays tied to one
    // Shape.
    auto* peer = NewPeerLike<JSObjHalfEdgePeer>(from);
    peer->half = half;
    peer->record = record;
    JS::RootedObject shapeObj(call.cx, ShapeObjectOf(call.obj));
    return NewObject(call.cx, call.obj, shapeObj, peer, "HalfEdge");
}

// ----------------------------------------------------------------- Edge

JSObjEdgePeer* EdgePeer(JSObject* obj)
{
    return static_cast<JSObjEdgePeer*>(JSInterp::JSObjectToEdge(obj));
}

bool EdgeAlive(JSObject* obj)
{
    JSObjEdgePeer* peer = EdgePeer(obj);
    if (!peer || !peer->edge || !Current(obj, *peer))
        return false;
    // In edit mode the edges are out of the quad tree, so a search there would fail for each of
    // them. The pointers hold all the same: records and deleted edges are kept until Commit, and
    // EndEdit then changes the generation, which Current notices.
    return peer->inEdit || ShapeHoldsEdge(&peer->shape->shape, peer->edge);
}

// The shape that an edge reaches through the contour of its first half.
SHAPE* ShapeThroughContour(const SHAPE_EDGE* edge)
{
    // Null for an edge whose first half has no contour. The stroke and cubicSegmentIndex
    // properties then fail rather than fall back on the peer's shape.
    const SHAPE_CONTOUR* contour = edge->half[0].contour;
    return contour ? contour->shape : nullptr;
}

// The edge's line style index becomes that of `line` in the shape's table
// (the top bit of the old index kept), after the change is announced.
void ReplaceLineIndex(SHAPE* shape, SHAPE_EDGE* edge, const SHAPE_LINE& line)
{
    const uint16_t index = ShapeFindLine(shape, &line);
    ShapeEdgeChange(shape, edge);
    // With old index 0x8003 and found index 5 the edge gets 0x8005. A found index of 0 clears the
    // top bit as well, so that "no line" is plain 0.
    edge->line = index == 0 ? 0 : static_cast<uint16_t>(index | (edge->line & 0x8000));
}

// Gives an edge that has a stroke the colour's paint.
void SetEdgeStrokeColor(SHAPE_EDGE* edge, SHAPE* shape, const CColorDef& colour)
{
    // The top bit is masked off before the test, so an index with nothing but that bit set counts
    // as no stroke. A colour alone does not give an edge a stroke.
    if ((edge->line & styleIndexMask) == 0)
        return;
    SHAPE_LINE line;
    ShapeGetLine(shape, edge->line, &line);
    // The old paint is kept aside because the new one replaces the whole fill, including the
    // matrix and the focal point that may have to be carried over.
    const SHAPE_FILL old = line.fill;
    line.fill = *colour.GetShapeFill();
    // Paint of the same style keeps its placement on the drawing: a gradient exchanged for another
    // of the same style stays where it lay. For another style the old matrix has no meaning, so
    // gradients and bitmaps get a new one worked out from the shape.
    if (line.fill.style == old.style) {
        line.fill.matrix = old.matrix;
        if (line.fill.focalPoint == kFocalUnset)
            line.fill.focalPoint = old.focalPoint;
    } else {
        if (line.fill.focalPoint == kFocalUnset)
            line.fill.focalPoint = 0;
        if (line.fill.style & SHAPE_FILL::fillGradientBit)
            CalcGradient(shape, nullptr, 0, line.fill);
        else if (line.fill.style & SHAPE_FILL::fillBitmapBit)
            CalcDefaultBitmapFillMatrix(&line.fill, shape, nullptr, false, false);
    }
    ReplaceLineIndex(shape, edge, line);
}

bool EdgeGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    // The peer is used without a null test here and in the other getters, setters and methods.
    // They count on the class's alive hook having accepted the object first.
    JSObjEdgePeer* peer = EdgePeer(call.obj);
    SHAPE_EDGE* edge = peer->edge;
    switch (tinyid) {
    case 0: value.setInt32(IdOf(edge)); return true;
    case 1: value.setInt32(edge->curve.isLine ? 1 : 0); return true;
    case 2: {
        SHAPE* shape = ShapeThroughContour(edge);
        if (!shape)
            return false;
        SHAPE_LINE line;
        ShapeGetLine(shape, edge->line, &line);
        JS::RootedObject out(call.cx);
        // The flag tells the converter that the edge has no stroke; the line read for index 0 does
        // not say so by itself.
        if (!JSUtility::LineStyleToJSObj(call.cx, line, (edge->line & styleIndexMask) == 0 ? 1 : 0, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    case 3: {
        SHAPE* shape = ShapeThroughContour(edge);
        if (!shape)
            return false;
        // The cubic outline is built anew for each read, so the index fits the geometry as it is
        // now. Reading it for many edges in a loop costs one rebuild per edge.
        CBezierCurveList* list = RebuildCurveList(shape);
        const long index = list && list->GetNumCurves() > 0 ? CubicSegmentIndexOfEdge(list, edge) : -1;
        if (index < 0)
            return false;
        value.setInt32(static_cast<int32_t>(index));
        return true;
    }
    default: return true;
    }
}

bool EdgeSet(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    // Ids other than the stroke's are accepted and ignored, so assigning to the read-only
    // properties has no effect here.
    if (tinyid != 2)
        return true;
    JSObjEdgePeer* peer = EdgePeer(call.obj);
    SHAPE_EDGE* edge = peer->edge;
    if (!value.isObject())
        return false;
    SHAPE* shape = ShapeThroughContour(edge);
    if (!shape)
        return false;
    JS::RootedObject strokeObj(call.cx, &value.toObject());
    SHAPE_LINE line = DefaultStroke();
    signed char noStroke = 0;
    JSUtility::JSObjToLineStyle(call.cx, strokeObj, line, &noStroke);
    const bool hadStroke = (edge->line & styleIndexMask) != 0;
    // Removing a stroke is written as the default line, whose thickness is zero. An edge that has
    // no stroke already is left alone when the shape has one elsewhere.
    if (noStroke) {
        line = DefaultStroke();
        if (hadStroke || !ShapeHasStroke(shape))
            ReplaceLineIndex(shape, edge, line);
        return true;
    }
    // The stroke goes on in two steps. The line is first stored with a solid style, then
    // SetEdgeStrokeColor gives it the real paint. A gradient therefore meets an old style of
    // solid, counts as a change of style and gets a matrix fitted to the shape, instead of keeping
    // whatever matrix the script's object led to.
    const SHAPE_FILL paint = line.fill;
    line.fill.style = SHAPE_FILL::fillSolid;
    if (hadStroke || !ShapeHasStroke(shape))
        ReplaceLineIndex(shape, edge, line);
    CColorDef colour(paint);
    // Does nothing if the step above left the edge without a line index, so the paint cannot reach
    // an edge that was passed over.
    SetEdgeStrokeColor(edge, shape, colour);
    return true;
}

bool EdgeSample(ScriptCall&)
{
    // Takes no arguments and has no effect; the edge, half-edge and vertex tables share it.
    return true;
}

bool EdgeGetHalfEdge(ScriptCall& call)
{
    int which = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", which))
        return false;
    if (!ViewCondition(call))
        return true;
    JSObjEdgePeer* peer = EdgePeer(call.obj);
    // Any number other than 1 means the first half: getHalfEdge(7) answers like getHalfEdge(0),
    // whereas getControl reports a number out of range.
    const int half = which == 1 ? 1 : 0;
    JSAltHalfEdge* record = peer->record ? &peer->record->halves[half] : nullptr;
    return SetObjectResult(call, MakeHalfEdge(call, *peer, &peer->edge->half[half], record));
}

bool EdgeSplit(ScriptCall& call)
{
    double t = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g", t))
        return false;
    if (!ViewCondition(call))
        return true;
    JSObjEdgePeer* peer = EdgePeer(call.obj);
    JSShapeHelper* helper = EditStructureOf(*peer);
    // The edge has to carry the very structure that is open now, since SplitEdge adds records to
    // that structure's own lists.
    if (!peer->editStructure || !peer->record || peer->editStructure != helper)
        return false;
    // Written as a negated range so that NaN, for which both comparisons are false, is turned away
    // too. The limits keep either piece from shrinking to nothing.
    if (!(t >= 0.01 && t <= 0.99)) {
        jsbinding::ReportAndGoOn(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                                CString(call.name), CString(u"1")));
        return true;
    }
    // This Edge object goes on standing for the piece before t, and the rest becomes a new edge at
    // the end of the list. With t = 0.25 it keeps the first quarter. The generation does not
    // change, so objects the script already holds stay valid.
    return helper->SplitEdge(peer->record, t);
}

bool EdgeGetControl(ScriptCall& call)
{
    int which = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", which))
        return false;
    if (!ViewCondition(call))
        return true;
    if (which < 0 || which > 2)
        return ReportArgument(call);
    // Right in edit mode too: the record and the peer share one SHAPE_EDGE, so points moved by
    // setControl or setLocation are read back from the same curve.
    const CURVE& curve = EdgePeer(call.obj)->edge->curve;
    const SPOINT& p = which == 0 ? curve.anchor1 : which == 1 ? curve.control : curve.anchor2;
    JSScriptPeer* point = NewPointPeer(p.x / kUnitsPerPixel, p.y / kUnitsPerPixel);
    JSObject* made = JSInterp::PointToJSObject(point, JSUtility::JSObjectToSketchDoc(call.cx, call.obj));
    if (!made) {
        // A failed conversion leaves the point with this method, which has to free it.
        delete point;
        return false;
    }
    call.args.rval().setObject(*made);
    return true;
}

bool EdgeSetControl(ScriptCall& call)
{
    int which = 0;
    double x = 0;
    double y = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d%g%g", which, x, y))
        return false;
    if (!ViewCondition(call))
        return true;
    if (which < 0 || which > 2)
        return ReportArgument(call);
    JSObjEdgePeer* peer = EdgePeer(call.obj);
    JSShapeHelper* helper = EditStructureOf(*peer);
    // Without a record or an open edit there is nothing to move: the geometry itself is not
    // changed from here.
    if (!peer->record || !helper)
        return false;
    SPOINT p{};
    if (!ReadPixels(call, x, y, 2, p))
        return false;
    if (which == 1) {
        // Clearing isLine also changes later moves: SetEndPoint re-centres the control point of
        // straight edges, and with the flag set it would undo the position given here.
        CURVE& curve = peer->record->shapeEdge->curve;
        curve.control = p;
        // The merge makes it straight again when it is nearly so.
        curve.isLine = 0;
        return true;
    }
    // 0 moves the first anchor's end, 2 the second's, as getControl orders
    // them: the ring at the first anchor is the one where the second half
    // ends.
    helper->MoveRing(&peer->record->halves[which == 0 ? 1 : 0], p);
    // All edges that meet at the corner follow it, and straight ones are re-centred. A line from
    // (0, 0) to (100, 40) whose start goes to (20, 0) gets its control point at (60, 20).
    return true;
}

// The number in each row is the tinyid on which EdgeGet and EdgeSet choose, so a row can be moved
// but not renumbered alone. The row of nulls ends the table.
const JSPropertyExtraSpec s_edgeProps[edge::propsNum] = {
    {"id", 0, kRO, "int"},
    {"isLine", 1, kRO, "int"},
    {"stroke", 2, kRW, "Object"},
    {"cubicSegmentIndex", 3, kRO, "int"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_edgeMethods[edge::methodsNum] = {
    {"sampleMethod", EdgeSample, 0, "void", ""},
    {"getHalfEdge", EdgeGetHalfEdge, 1, "HalfEdge", "iEdge:int"},
    {"splitEdge", EdgeSplit, 1, "void", "t:Number"},
    {"getControl", EdgeGetControl, 1, "Object", "iControl:int"},
    {"setControl", EdgeSetControl, 3, "void", "iControl:int x:Number y:Number"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& EdgeSpec()
{
    static const ScriptClassSpec spec{&s_edgeClass, s_edgeProps, s_edgeMethods, EdgeGet, EdgeSet, EdgeAlive};
    return spec;
}

// ----------------------------------------------------------------- HalfEdge

JSObjHalfEdgePeer* HalfPeer(JSObject* obj)
{
    return static_cast<JSObjHalfEdgePeer*>(JSInterp::JSObjectToHalfEdge(obj));
}

bool HalfAlive(JSObject* obj)
{
    JSObjHalfEdgePeer* peer = HalfPeer(obj);
    if (!peer || !peer->half || !Current(obj, *peer))
        return false;
    // The quad tree lists edges, not halves, so the search is for the edge that the half belongs
    // to.
    return peer->inEdit || ShapeHoldsEdge(&peer->shape->shape, HalfEdge(peer->half));
}

bool HalfGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    JSObjHalfEdgePeer* peer = HalfPeer(call.obj);
    if (tinyid == 0)
        value.setInt32(IdOf(peer->half));
    else if (tinyid == 1)
        value.setInt32((peer->half->flags & SHAPE_EDGE_HALF::halfOne) ? 1 : 0);
    return true;
}

bool HalfSet(ScriptCall&, int, JS::HandleValue)
{
    // Accepts and drops any assignment. The vertex class uses it as well, as neither class has a
    // writable property.
    return true;
}

// The navigation steps: null first, nothing without a view.
template <class Step>
bool HalfStep(ScriptCall& call, Step step)
{
    // The null stays as the answer when there is no view, and the call succeeds. A step that finds
    // no neighbour returns false instead, which fails the call.
    call.args.rval().setNull();
    if (!ViewCondition(call))
        return true;
    return step(*HalfPeer(call.obj));
}

bool HalfNextOrPrev(ScriptCall& call, bool next)
{
    return HalfStep(call, [&](JSObjHalfEdgePeer& peer) {
        // In edit mode the records' links are the ones that splits and deletions keep up to date,
        // so they are followed instead of the geometry's.
        if (peer.record) {
            JSAltHalfEdge* r = next ? peer.record->next : peer.record->prev;
            return r && SetObjectResult(call, MakeHalfEdge(call, peer, r->shapeHalf, r));
        }
        SHAPE_EDGE_HALF* h = nullptr;
        if (next) {
            h = ShapeLoopNext(peer.half);
        } else if (peer.half->vertex) {
            // A geometry half stores the vertex it starts at. The step back therefore goes round
            // that vertex to the neighbouring half, whose partner is the one that runs into it.
            // Without a vertex there is no ring to go round, and the call fails.
            SHAPE_EDGE_HALF* before = ShapeEdgeHalfPrev(peer.half);
            h = before ? HalfPartner(before) : nullptr;
        }
        return h && SetObjectResult(call, MakeHalfEdge(call, peer, h, nullptr));
    });
}

bool HalfGetNext(ScriptCall& call)
{
    return HalfNextOrPrev(call, true);
}

bool HalfGetPrev(ScriptCall& call)
{
    return HalfNextOrPrev(call, false);
}

JSObject* MakeVertex(ScriptCall& call, const TopologyPeer& from, SHAPE_VERTEX* vertex, JSAltVertex* record)
{
    // For a vertex made by a split `vertex` is null and the record alone stands for it, so code
    // using the peer in edit mode has to go by the record.
    auto* peer = NewPeerLike<JSObjVertexPeer>(from);
    peer->vertex = vertex;
    peer->record = record;
    JS::RootedObject shapeObj(call.cx, ShapeObjectOf(call.obj));
    return NewObject(call.cx, call.obj, shapeObj, peer, "Vertex");
}

bool HalfGetVertex(ScriptCall& call)
{
    return HalfStep(call, [&](JSObjHalfEdgePeer& peer) {
        if (peer.record) {
            // The two sides store vertices differently: a record names the vertex where it ends, a
            // geometry half the one where it starts. Outside edit mode the end is thus found as
            // the start of the following half.
            JSAltVertex* v = peer.record->vertex;
            return v && SetObjectResult(call, MakeVertex(call, peer, v->shapeVertex, v));
        }
        SHAPE_EDGE_HALF* following = ShapeLoopNext(peer.half);
        return following && following->vertex &&
               SetObjectResult(call, MakeVertex(call, peer, following->vertex, nullptr));
    });
}

bool HalfGetEdge(ScriptCall& call)
{
    return HalfStep(call, [&](JSObjHalfEdgePeer& peer) {
        auto* made = NewPeerLike<JSObjEdgePeer>(peer);
        made->edge = HalfEdge(peer.half);
        // The record goes along so that setControl works on the edge returned; with a null record
        // it would fail even in edit mode.
        made->record = peer.record ? peer.record->edge : nullptr;
        JS::RootedObject shapeObj(call.cx, ShapeObjectOf(call.obj));
        return SetObjectResult(call, NewObject(call.cx, call.obj, shapeObj, made, "Edge"));
    });
}

bool HalfGetOpposite(ScriptCall& call)
{
    return HalfStep(call, [&](JSObjHalfEdgePeer& peer) {
        // Half and record both step to the other side. If one of them stayed behind, the id would
        // belong to one half-edge and the navigation to the other.
        JSAltHalfEdge* r = peer.record ? peer.record->opposite : nullptr;
        return SetObjectResult(call, MakeHalfEdge(call, peer, HalfPartner(peer.half), r));
    });
}

const JSPropertyExtraSpec s_halfProps[halfedge::propsNum] = {
    {"id", 0, kHidden, "int"},
    {"index", 1, kHidden, "int"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_halfMethods[halfedge::methodsNum] = {
    {"sampleMethod", EdgeSample, 0, "void", ""},
    {"getNext", HalfGetNext, 0, "HalfEdge", ""},
    {"getPrev", HalfGetPrev, 0, "HalfEdge", ""},
    {"getVertex", HalfGetVertex, 0, "Vertex", ""},
    {"getEdge", HalfGetEdge, 0, "Edge", ""},
    {"getOppositeHalfEdge", HalfGetOpposite, 0, "HalfEdge", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& HalfSpec()
{
    static const ScriptClassSpec spec{&s_halfEdgeClass, s_halfProps, s_halfMethods, HalfGet, HalfSet, HalfAlive};
    return spec;
}

// ----------------------------------------------------------------- Vertex

JSObjVertexPeer* VertexPeer(JSObject* obj)
{
    return static_cast<JSObjVertexPeer*>(JSInterp::JSObjectToVertex(obj));
}

bool VertexAlive(JSObject* obj)
{
    JSObjVertexPeer* peer = VertexPeer(obj);
    if (!peer || !Current(obj, *peer))
        return false;
    // In edit mode the record decides, because a vertex made by a split has no geometry vertex to
    // look for. Outside it the pointer has to be found in the shape's quad tree.
    return peer->inEdit ? peer->record != nullptr : (peer->vertex && ShapeHoldsVertex(&peer->shape->shape, peer->vertex));
}

bool VertexGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    if (tinyid != 0 && tinyid != 1)
        return true;
    JSObjVertexPeer* peer = VertexPeer(call.obj);
    // A vertex of the geometry reads whole twips; one made by a split its
    // exact point.
    const bool ofGeometry = peer->record ? peer->record->shapeVertex != nullptr : true;
    // In edit mode the record's own copy is read, since a moved vertex leaves the geometry's
    // vertex record as it was.
    const SPOINT p = peer->record ? peer->record->location : peer->vertex->pt;
    const SCOORD units = tinyid == 0 ? p.x : p.y;
    // At 256 units to a twip, 5200 units are 20 whole twips and read as 1.0 for a vertex of the
    // geometry, but as 1.015625 for one made by a split. Rounding is downward, so a vertex of the
    // geometry may read slightly less than the value setLocation was given.
    value.setDouble(ofGeometry ? (units >> shapeUnitShift) / 20.0 : units / kUnitsPerPixel);
    return true;
}

bool VertexSetLocation(ScriptCall& call)
{
    double x = 0;
    double y = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%g%g", x, y))
        return false;
    if (!ViewCondition(call))
        return true;
    JSObjVertexPeer* peer = VertexPeer(call.obj);
    JSShapeHelper* helper = EditStructureOf(*peer);
    if (!peer->record || !helper)
        return false;
    SPOINT p{};
    if (!ReadPixels(call, x, y, 1, p))
        return false;
    // Written here as well as by MoveRing, because a vertex whose last edge was deleted has no
    // half-edge and so no ring to walk.
    peer->record->location = p;
    if (peer->record->halfEdge)
        helper->MoveRing(peer->record->halfEdge, p);
    return true;
}

bool VertexGetHalfEdge(ScriptCall& call)
{
    if (!ViewCondition(call))
        return true;
    JSObjVertexPeer* peer = VertexPeer(call.obj);
    if (peer->record) {
        // The half-edge given in edit mode is one that ends at this vertex. It is null once no
        // edge is left here, and the call then fails.
        JSAltHalfEdge* r = peer->record->halfEdge;
        return r && SetObjectResult(call, MakeHalfEdge(call, *peer, r->shapeHalf, r));
    }
    SHAPE_EDGE_HALF* h = peer->vertex->halves;
    return h && SetObjectResult(call, MakeHalfEdge(call, *peer, h, nullptr));
}

const JSPropertyExtraSpec s_vertexProps[vertex::propsNum] = {
    {"x", 0, kRO, "Number"},
    {"y", 1, kRO, "Number"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_vertexMethods[vertex::methodsNum] = {
    {"sampleMethod", EdgeSample, 0, "void", ""},
    {"setLocation", VertexSetLocation, 2, "void", "x:Number y:Number"},
    {"getHalfEdge", VertexGetHalfEdge, 0, "HalfEdge", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& VertexSpec()
{
    static const ScriptClassSpec spec{&s_vertexClass, s_vertexProps, s_vertexMethods, VertexGet, HalfSet, VertexAlive};
    return spec;
}

// ----------------------------------------------------------------- Contour

JSObjContourPeer* ContourPeer(JSObject* obj)
{
    return static_cast<JSObjContourPeer*>(JSInterp::JSObjectToContour(obj));
}

bool ContourAlive(JSObject* obj)
{
    JSObjContourPeer* peer = ContourPeer(obj);
    if (!peer || !Current(obj, *peer))
        return false;
    // A contour can lack a half-edge, for instance when its last edge was deleted. There is then
    // nothing to search for, and the object passes.
    return peer->inEdit || !peer->half || ShapeHoldsEdge(&peer->shape->shape, HalfEdge(peer->half));
}

// The contour's half-edges in walk order, once round.
std::vector<SHAPE_EDGE_HALF*> WalkOf(const JSObjContourPeer& peer)
{
    std::vector<SHAPE_EDGE_HALF*> walk;
    // Each edge has two halves, so a walk that has not closed after that many steps will not
    // close; the limit ends it. A triangle alone has a limit of 7 and closes after 3.
    const size_t limit = 2 * static_cast<size_t>(peer.shape->shape.nEdges) + 1;
    for (SHAPE_EDGE_HALF* h = peer.half; h && walk.size() < limit;) {
        walk.push_back(h);
        h = ShapeLoopNext(h);
        if (h == peer.half)
            break;
    }
    return walk;
}

int Orientation(const JSObjContourPeer& peer)
{
    // The sign comes from the area of the polygon through the start points of the half-edges;
    // curves count as their chords. Two curved edges between the same two points thus enclose
    // nothing and give 0.
    std::vector<std::pair<double, double>> points;
    if (peer.record) {
        JSShapeHelper* helper = jsshapeedit::EditOf(peer.shape);
        JSAltHalfEdge* r = peer.record;
        // The limit follows the edges still listed. Without an open edit it is 0, no points are
        // gathered and the result is 0.
        for (size_t step = 0, limit = helper ? 2 * helper->edges.size() + 1 : 0; r && step < limit; ++step) {
            double x = 0;
            double y = 0;
            r->GetVertexLocation(x, y, 0);
            points.emplace_back(x, y);
            r = r->next;
            if (r == peer.record)
                break;
        }
    } else {
        for (SHAPE_EDGE_HALF* h : WalkOf(peer)) {
            SPOINT p{0, 0};
            HalfStartPoint(h, &p);
            points.emplace_back(p.x / kUnitsPerPixel, p.y / kUnitsPerPixel);
        }
    }
    if (points.empty())
        return 0;
    // Repeating the first point lets the loop below include the closing side.
    points.push_back(points.front());
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i)
        sum += (points[i - 1].second + points[i].second) * (points[i - 1].first - points[i].first);
    // The sum is twice the signed area in square pixels. The square (0,0), (10,0), (10,10), (0,10)
    // gives 0 + 0 + 200 + 0 = 200 and so 1; walked the other way it gives -1. Sums within 0.01 of
    // zero count as no area, so rounding does not pick a direction.
    return sum < -0.01 ? -1 : sum > 0.01 ? 1 : 0;
}

SHAPE_CONTOUR* ContourRecordOf(const JSObjContourPeer& peer)
{
    // The contour is reached afresh through its half-edge on each use; the peer itself keeps no
    // contour pointer that is used here.
    if (!peer.half || !peer.half->contour || !peer.half->contour->shape)
        return nullptr;
    return peer.half->contour;
}

bool ContourGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    JSObjContourPeer* peer = ContourPeer(call.obj);
    switch (tinyid) {
    case 0: value.setInt32(Orientation(*peer)); return true;
    // This is the value stored in the peer when the object was made, not a fresh look at the
    // contour.
    case 1: value.setBoolean(peer->interior); return true;
    case 2: {
        SHAPE_CONTOUR* contour = ContourRecordOf(*peer);
        if (!contour)
            return false;
        SHAPE_FILL fill;
        ShapeGetFill(contour->shape, contour->fill, &fill);
        JS::RootedObject out(call.cx);
        if (!JSUtility::FillToJSObj(call.cx, fill, (contour->fill & styleIndexMask) == 0 ? 1 : 0, &out))
            return false;
        value.setObject(*out);
        return true;
    }
    default: return true;
    }
}

bool ContourSet(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    if (tinyid != 2)
        return true;
    // Null fails without a message, whereas any other value that is no object is reported by the
    // property's name.
    if (value.isNull())
        return false;
    if (!value.isObject()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for property @0.",
                                                             CString(u"fill")));
        return false;
    }
    JSObjContourPeer* peer = ContourPeer(call.obj);
    JS::RootedObject fillObj(call.cx, &value.toObject());
    SHAPE_FILL fill{};
    signed char noFill = 0;
    JSUtility::JSObjToFill(call.cx, fillObj, fill, &noFill);
    if (noFill)
        fill = SHAPE_FILL{};
    SHAPE_CONTOUR* contour = ContourRecordOf(*peer);
    if (!contour)
        return false;
    SHAPE* shape = contour->shape;
    // Index 0 stands for no fill, as the getter's test has it, so the shape's table is not
    // searched in that case.
    const uint16_t index = noFill ? 0 : ShapeFindFill(shape, &fill);
    ShapeContourSetFill(shape, contour, index);
    return true;
}

bool ContourGetHalfEdge(ScriptCall& call)
{
    if (!ViewCondition(call))
        return true;
    JSObjContourPeer* peer = ContourPeer(call.obj);
    if (!peer->half)
        return false;
    return SetObjectResult(call, MakeHalfEdge(call, *peer, peer->half, peer->record));
}

double Distance(const SPOINT& a, const SPOINT& b)
{
    // Twips to pixels. The results are merely compared with each other, so the scale does not
    // affect which is smallest.
    return std::hypot((a.x - b.x) / 20.0, (a.y - b.y) / 20.0);
}

bool ContourGetCubicPoints(ScriptCall& call)
{
    JSObjContourPeer* peer = ContourPeer(call.obj);
    SHAPE_CONTOUR* contour = ContourRecordOf(*peer);
    // Tested before the view, so a contour that cannot be reached fails the call even when no view
    // is open.
    if (!contour)
        return false;
    if (!ViewCondition(call))
        return true;
    CBezierCurveList* list = RebuildCurveList(contour->shape);
    std::vector<long> taken;
    if (list) {
        std::vector<SHAPE_EDGE_HALF*> walk = WalkOf(*peer);
        for (SHAPE_EDGE_HALF* h : walk) {
            // One cubic segment may cover several edges, so neighbouring half-edges often give the
            // same index; edges with no segment are passed over.
            const long s = CubicSegmentIndexOfEdge(list, HalfEdge(h));
            if (s < 0)
                continue;
            // A repeat of the last segment is dropped unless the half-edge is alone at its start.
            // There the walk has turned round at a free end and runs back along the same segment,
            // which belongs in the list a second time, provided the next test lets it through.
            if (!taken.empty() && s == taken.back() && ShapeEdgeHalfPrev(h) != h)
                continue;
            // The walk may begin in the middle of a segment and meet it again at the end: indices
            // 4, 4, 5, 6, 4 are taken as 4, 5, 6.
            if (!taken.empty() && s == taken.front() && h != walk.front())
                continue;
            taken.push_back(s);
        }
    }
    // Neighbouring segments share an end point, so three segments need 10 points, not 12.
    std::vector<SPOINT> points(3 * taken.size() + 1, SPOINT{0, 0});
    for (size_t j = 0; j < taken.size(); ++j) {
        CBezierCurveDef* def = list->GetCurveSegment(taken[j]);
        SPOINT p[4] = {};
        for (long i = 0; i < 4; ++i)
            if (SPOINT* q = def ? def->GetCurveBCP(i) : nullptr)
                p[i] = *q;
        // The first segment goes in as stored; its direction is settled when the second one
        // arrives.
        if (j == 0) {
            for (int i = 0; i < 4; ++i)
                points[i] = p[i];
            continue;
        }
        // The end of the chain so far and the start of its last segment. For the second segment
        // that start is the start of the whole chain, which is why it may be matched as well.
        const SPOINT last = points[3 * j];
        const SPOINT first = points[3 * j - 3];
        const double d[4] = {Distance(last, p[0]), Distance(last, p[3]), Distance(first, p[0]), Distance(first, p[3])};
        // The chain's start may turn round only while it holds one segment:
        // later segments go by the chain's end, so chains stay whole.
        const int choices = j == 1 ? 4 : 2;
        // A tie keeps the lower index, so the chain is turned round only when that brings the ends
        // strictly closer.
        int best = 0;
        for (int i = 1; i < choices; ++i)
            if (d[i] < d[best])
                best = i;
        // With (0,0) to (10,0) first and (0,0) to (0,10) second, the distances are 10, about 14.1,
        // 0 and 10, so choice 2 wins. The first segment is reversed to end at (0,0) and the second
        // follows on forward.
        if (best >= 2) {
            std::swap(points[0], points[3]);
            std::swap(points[1], points[2]);
        }
        // Even choices matched the segment's first point, odd ones its last, in which case its
        // points are taken backwards. The matched point itself is not stored: the chain keeps its
        // own end as the joint.
        const bool forward = best % 2 == 0;
        points[3 * j + 1] = forward ? p[1] : p[2];
        points[3 * j + 2] = forward ? p[2] : p[1];
        points[3 * j + 3] = forward ? p[3] : p[0];
    }
    if (taken.empty() && !list)
        points.clear();
    return SetObjectResult(call, PointsToArray(call.cx, points));
}

const JSPropertyExtraSpec s_contourProps[contour::propsNum] = {
    {"orientation", 0, kRO, "int"},
    {"interior", 1, kRO, "Boolean"},
    {"fill", 2, kRW, "Object"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_contourMethods[contour::methodsNum] = {
    {"getHalfEdge", ContourGetHalfEdge, 0, "HalfEdge", ""},
    {"getCubicPoints", ContourGetCubicPoints, 0, "Array", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& ContourSpec()
{
    static const ScriptClassSpec spec{&s_contourClass, s_contourProps, s_contourMethods, ContourGet, ContourSet,
                                      ContourAlive};
    return spec;
}

template <const JSClass* Cls>
bool Construct(JSContext* cx, unsigned argc, JS::Value* vp)
{
    // The engine calls a constructor with a fixed signature that has no room for the class, so the
    // class is a template argument and each of the four gets its own function.
    return jsbinding::ConstructWithoutModel(cx, argc, vp, Cls);
}

}  // namespace

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    // Stops at the first class that cannot be set up; the ones before it stay in place.
    return jsbinding::InitScriptClass(cx, window, nullptr, EdgeSpec(), Construct<&s_edgeClass>) &&
           jsbinding::InitScriptClass(cx, window, nullptr, HalfSpec(), Construct<&s_halfEdgeClass>) &&
           jsbinding::InitScriptClass(cx, window, nullptr, VertexSpec(), Construct<&s_vertexClass>) &&
           jsbinding::InitScriptClass(cx, window, nullptr, ContourSpec(), Construct<&s_contourClass>);
}

bool HandlesClass(const char* className)
{
    // These names have to match those in the JSClass records, which CreateInstance compares, and
    // those that callers pass to NewObject.
    for (const char* name : {"Edge", "HalfEdge", "Vertex", "Contour"})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model)
{
    for (const JSClass* cls : {&s_edgeClass, &s_halfEdgeClass, &s_vertexClass, &s_contourClass})
        if (std::strcmp(className, cls->name) == 0)
            return jsbinding::NewInstance(cx, window, className, cls, model);
    return nullptr;
}

bool IsClass(const JSClass* cls)
{
    return cls == &s_edgeClass || cls == &s_halfEdgeClass || cls == &s_vertexClass || cls == &s_contourClass;
}

JSObject* NewObject(JSContext* cx, JS::HandleObject from, JS::HandleObject shapeObj, TopologyPeer* peer,
                    const char* className)
{
    // Takes over the peer whatever happens: the script object owns it on success, and it is
    // deleted on failure. Callers must not touch it after a null result.
    if (!peer)
        return nullptr;
    // The stamp that Current checks later. It is taken at the moment of making, so a peer has to
    // be wrapped before an edit begins or ends, not kept for later.
    peer->generation = jsshapeedit::Generation(peer->shape);
    peer->inEdit = jsshapeedit::EditOf(peer->shape) != nullptr;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, from);
    JSObject* made = doc && shapeObj ? JSInterp::PeerToJSObject(peer, className, doc) : nullptr;
    if (!made) {
        delete peer;
        return nullptr;
    }
    // Reserved slots are traced by the collector, so an Edge or Vertex that a script holds keeps
    // the Shape's object alive as well.
    JS::SetReservedSlot(made, kShapeSlot, JS::ObjectValue(*shapeObj));
    return made;
}

JSObject* ShapeObjectOf(JSObject* obj)
{
    if (!obj)
        return nullptr;
    // Any object outside the four classes is taken for the Shape itself, which lets the same code
    // serve calls made on a Shape and on its parts.
    if (!IsClass(JS::GetClass(obj)))
        return obj;  // the Shape itself
    const JS::Value& v = JS::GetReservedSlot(obj, kShapeSlot);
    // A slot that was not filled holds no object and gives null, which Current takes as no longer
    // valid.
    return v.isObject() ? &v.toObject() : nullptr;
}

SHAPE_LINE DefaultStroke()
{
    // Members not named below are zero, the thickness among them, which is why EdgeSet can use
    // this line for "no stroke" too.
    SHAPE_LINE line{};
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 768;  // 3 in 8.8 fixed point
    return line;
}

JSObject* PointsToArray(JSContext* cx, const std::vector<SPOINT>& twips)
{
    // The rooted vector keeps the points already made alive while later ones are allocated, as
    // each allocation may run the collector. A twip value of 50 comes out as 2.5 pixels, and any
    // failure gives null for the whole array.
    JS::RootedValueVector values(cx);
    for (const SPOINT& p : twips) {
        JS::RootedObject point(cx, JS_NewPlainObject(cx));
        if (!point || !JS_DefineProperty(cx, point, "x", p.x / 20.0, JSPROP_ENUMERATE) ||
            !JS_DefineProperty(cx, point, "y", p.y / 20.0, JSPROP_ENUMERATE) || !values.append(JS::ObjectValue(*point)))
            return nullptr;
    }
    return JS::NewArrayObject(cx, values);
}

CBezierCurveList* RebuildCurveList(SHAPE* shape)
{
    if (!shape)
        return nullptr;
    // The list is made on first use and stays attached to the shape, so callers must not delete
    // it.
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    CBezierCurveList* list = shape->bezierList;
    // Dropping the old curves first forces a full rebuild. Segments fetched before this call
    // should not be used after it.
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(0, shape, 1);
    return list;
}

long CubicSegmentIndexOfEdge(CBezierCurveList* list, const SHAPE_EDGE* edge)
{
    long found = -1;
    for (long i = 0, n = list ? list->GetNumCurves() : 0; i < n; ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        PATH* path = def ? def->GetPath() : nullptr;
        if (!path)
            continue;
        PATH_STEPPER stepper;
        PathInitStepper(path, &stepper);
        CURVE piece;
        while (PathStep(&stepper, &piece)) {
            if (BezierPieceMatchesEdge(piece, edge)) {
                found = i;
                // Leaves the inner loop alone, so the search goes on and the last matching segment
                // wins. The result is -1 for a null list or when no piece matches.
                break;
            }
        }
    }
    return found;
}

bool ShapeHoldsEdge(SHAPE* shape, const SHAPE_EDGE* edge)
{
    QTREE_ITER iter;
    // The third argument chooses what the tree yields: 0 for edges here, 1 for vertices in
    // ShapeHoldsVertex. The edge asked for is compared by address and not read, so the question
    // may be put for one that is already gone. The cost grows with the number of edges.
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if (e == edge)
            return true;
    return false;
}

bool ShapeHoldsVertex(SHAPE* shape, const SHAPE_VERTEX* vertex)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        if (v == vertex)
            return true;
    return false;
}

}  // namespace jstopology
