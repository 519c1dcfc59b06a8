// The edge graph of a shape for scripts: "Edge", "HalfEdge", "Vertex" and
// "Contour". Each script object owns a peer that points into the shape's
// geometry and, when made in edit mode, into the edit structure
// (JSObjShapeEdit.h). A peer knows the element and the edit generation it
// was made in: once edit mode begins or ends, or its record has left the
// geometry, the object reports the invalid object and reaches nothing.
#pragma once

#include <cstdint>

#include <jsapi.h>

#include <vector>

#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/ScriptLink.h"

class CBezierCurveList;
class CPicShape;
class JSShapeHelper;
struct JSAltEdge;
struct JSAltHalfEdge;
struct JSAltVertex;

namespace jstopology {

struct TopologyPeer : JSScriptPeer {
    CPicShape* shape = nullptr;
    uint64_t generation = 0;
    bool inEdit = false;  // made while the shape was in edit mode
};

struct JSObjEdgePeer final : TopologyPeer {
    JSShapeHelper* editStructure = nullptr;
    SHAPE_EDGE* edge = nullptr;
    JSAltEdge* record = nullptr;
};

struct JSObjHalfEdgePeer final : TopologyPeer {
    SHAPE_EDGE_HALF* half = nullptr;
    JSAltHalfEdge* record = nullptr;
};

struct JSObjVertexPeer final : TopologyPeer {
    SHAPE_VERTEX* vertex = nullptr;
    JSAltVertex* record = nullptr;
};

struct JSObjContourPeer final : TopologyPeer {
    SHAPE_EDGE_HALF* half = nullptr;
    JSAltHalfEdge* record = nullptr;
    bool interior = false;
};

// Registers the four classes on the window (entered).
bool InitClasses(JSContext* cx, JS::HandleObject window);
bool HandlesClass(const char* className);
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model);
bool IsClass(const JSClass* cls);

// A new script object for the peer (which it then owns), in the scope of
// `from`'s document; `shapeObj` is the element's script object. The peer
// takes the shape's current generation. Null (the peer deleted) when the
// object cannot be made.
JSObject* NewObject(JSContext* cx, JS::HandleObject from, JS::HandleObject shapeObj, TopologyPeer* peer,
                    const char* className);
// The element's script object that a topology object keeps.
JSObject* ShapeObjectOf(JSObject* obj);

// The shape's cubic curve list, made when missing and rebuilt from the
// edges; null when none can be made.
CBezierCurveList* RebuildCurveList(SHAPE* shape);
// The index of the last segment of the list that holds the edge's curve,
// -1 when none does.
long CubicSegmentIndexOfEdge(CBezierCurveList* list, const SHAPE_EDGE* edge);

// The stroke record a script's stroke object starts from: round caps and
// joins, miter limit 3.
SHAPE_LINE DefaultStroke();
// A new array of plain objects with "x" and "y", the points (twips) in
// pixels; null when the engine fails.
JSObject* PointsToArray(JSContext* cx, const std::vector<SPOINT>& twips);

// Whether the geometry holds the edge (vertex) now.
bool ShapeHoldsEdge(SHAPE* shape, const SHAPE_EDGE* edge);
bool ShapeHoldsVertex(SHAPE* shape, const SHAPE_VERTEX* vertex);

// The rows of the classes (for the reflection tables).
namespace edge {
constexpr int propsNum = 5;
constexpr int methodsNum = 6;
}  // namespace edge
namespace halfedge {
constexpr int propsNum = 3;
constexpr int methodsNum = 7;
}  // namespace halfedge
namespace vertex {
constexpr int propsNum = 3;
constexpr int methodsNum = 4;
}  // namespace vertex
namespace contour {
constexpr int propsNum = 4;
constexpr int methodsNum = 3;
}  // namespace contour

}  // namespace jstopology
