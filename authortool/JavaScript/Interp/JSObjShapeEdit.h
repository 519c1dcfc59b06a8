// A script's edit mode on a shape element: while a script reshapes a
// shape's edge graph, every edge is out of the geometry and the edit
// structure (JSShapeHelper) links them through half-edge records of its
// own. Ending the edit merges the edges back into the geometry.
//
// The structure never writes to the geometry's vertex records (they stay in
// the geometry's quad tree, where moving them would break its order): each
// vertex record keeps its own copy of the position, and the merge makes the
// vertices anew from the edges' anchors.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include <jsapi.h>

#include "Geometry/Shape.h"

class CPicShape;
class CSketchDoc;
struct JSAltEdge;
struct JSAltVertex;

struct JSAltHalfEdge {
    SHAPE_EDGE_HALF* shapeHalf = nullptr;
    JSAltVertex* vertex = nullptr;  // the vertex it ends at
    JSAltEdge* edge = nullptr;
    JSAltHalfEdge* next = nullptr;
    JSAltHalfEdge* prev = nullptr;
    JSAltHalfEdge* opposite = nullptr;
    bool interior = false;

    // Whether it stands for the first half of its edge (first anchor to
    // second anchor).
    bool IsFirstHalf() const;
    // Where it starts (end 0) or ends (end 1), in geometry units.
    SPOINT Location(int end) const;
    // end 0 or 1 as Location, in pixels.
    void GetVertexLocation(double& x, double& y, int end) const;
    // Moves the anchor it ends at.
    void SetEndPoint(const SPOINT& p);
};

struct JSAltEdge {
    SHAPE_EDGE* shapeEdge = nullptr;
    JSAltHalfEdge halves[2];
    // An edge taken out of the geometry, with its curve then: it goes back
    // as it was when the edit leaves it alone.
    bool fromGeometry = false;
    CURVE takenCurve{};
};

struct JSAltVertex {
    // The geometry's vertex it stood for (null for one made by a split);
    // never written or read past the start of the edit.
    SHAPE_VERTEX* shapeVertex = nullptr;
    // Its position while the edit lasts (geometry units), for a vertex of
    // the geometry.
    SPOINT location{0, 0};
    JSAltHalfEdge* halfEdge = nullptr;  // one that ends here
};

class JSShapeHelper {
public:
    explicit JSShapeHelper(CPicShape* owner);
    ~JSShapeHelper();
    JSShapeHelper(const JSShapeHelper&) = delete;
    JSShapeHelper& operator=(const JSShapeHelper&) = delete;

    // Builds the lists from the owner's geometry (its edges still in it).
    bool BuildAlternateStructure();
    // A consistency hook; checks nothing.
    void Validate() {}

    // Takes every listed edge out of the geometry.
    void RemoveEdgesFromShape();
    // Puts the listed edges back and frees the deleted ones; afterwards the
    // lists are empty. An edge the edit left as it was returns to its
    // vertices unmerged (the rest of the drawing around it is unchanged);
    // every other edge is merged, cutting and being cut as it meets them.
    void Commit();
    // Collapses the entry into its midpoint; false for an index outside
    // the list.
    bool DeleteEdge(int index);
    // Divides the entry's curve at t (0.01..0.99, checked by the caller);
    // false when no edge can be made.
    bool SplitEdge(JSAltEdge* entry, double t);
    // Every half-edge of the ring ending where `start` ends gets p as its
    // end point; the vertex records on the way take p as their position.
    void MoveRing(JSAltHalfEdge* start, const SPOINT& p);

    CPicShape* Owner() const { return m_owner; }
    uint64_t Serial() const { return m_serial; }
    // The record standing for a half of an edge of the structure.
    JSAltHalfEdge* RecordOf(SHAPE_EDGE_HALF* half) const;

    std::vector<JSAltEdge*> edges;
    std::vector<JSAltVertex*> vertices;
    std::vector<JSAltHalfEdge*> contours;

private:
    // Adds where the edge lies and where it lay to the edited region.
    void NoteEdited(const JSAltEdge* e);

    CPicShape* m_owner;
    uint64_t m_serial;
    std::deque<JSAltEdge> m_edgeStore;
    std::deque<JSAltVertex> m_vertexStore;
    // Edges taken out of the list by DeleteEdge: freed by Commit.
    std::vector<SHAPE_EDGE*> m_deleted;
    std::unordered_map<SHAPE_EDGE*, JSAltEdge*> m_byEdge;
    bool m_removed = false;
    // The drawing's changed region before the edges were taken out, and
    // where the edit has changed it since (geometry units): the drawing's
    // clean-up after the edit looks only there.
    SRECT m_changedBefore{};
    SRECT m_edited{};
};

namespace jsshapeedit {

// The shape's edit structure, or null outside edit mode.
JSShapeHelper* EditOf(const CPicShape* shape);
// Enters edit mode (committing an edit already begun); `shapeObj` is the
// element's script object, by which the structure knows whether the element
// still lives. False when the structure cannot be built.
bool BeginEdit(CPicShape* shape, JS::HandleObject shapeObj);
// Commits and ends edit mode; false outside it.
bool EndEdit(CPicShape* shape);
// Commits every edit mode of the document's shapes (all documents for
// null), before it is saved or closed. Structures of elements that are gone
// are dropped.
void CommitAll(CSketchDoc* doc);
// The engine is about to end: structures are committed and dropped.
void EngineEnding();
// Changes at each entering and leaving of edit mode: objects made before
// compare it to tell that they are stale.
uint64_t Generation(const CPicShape* shape);

}  // namespace jsshapeedit
