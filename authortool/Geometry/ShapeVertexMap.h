// The point-to-vertex lookup of a shape.
//
// ShapeMergeVertex looks up the vertex at a point here instead of scanning
// the vertex list of the quad-tree node that holds the point. The lookup is
// kept beside the tree: every vertex made by ShapeMergeVertex goes in, every
// vertex freed by ShapeVertexFree goes out, and ShapeFree drops the whole
// lookup. The tree's lists and their order are not touched.
//
// A shape builds its lookup on the first vertex search and answers exactly
// what the node scan would answer: no two vertices of a shape share a point
// and every vertex lives in the node the tree gives for its point. When the
// second can no longer be promised (a node split ran short of nodes and kept
// a vertex in the splitting node) or the lookup cannot grow, the shape goes
// back to the node scan for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SHAPE;
struct SHAPE_VERTEX;
struct SPOINT;

class ShapeVertexMap {
public:
    ShapeVertexMap() = default;
    ~ShapeVertexMap();
    ShapeVertexMap(const ShapeVertexMap&) = delete;
    ShapeVertexMap& operator=(const ShapeVertexMap&) = delete;

    // The vertex at p; null when there is none.
    SHAPE_VERTEX* Find(const SPOINT& p) const;
    // Adds a vertex whose point is not in the lookup yet; false when the
    // table cannot grow (then the lookup is unchanged).
    bool Insert(SHAPE_VERTEX* vertex);
    // Takes a vertex out; nothing when it is not there.
    void Erase(SHAPE_VERTEX* vertex);
    size_t Size() const { return count_; }

private:
    // The point is kept beside the vertex so that probing reads no vertex.
    struct Slot {
        int32_t x;
        int32_t y;
        SHAPE_VERTEX* vertex;   // null for a free slot
    };

    size_t SlotOf(int32_t x, int32_t y) const;
    bool Grow();

    Slot* slots_ = nullptr;
    size_t capacity_ = 0;   // zero or a power of two
    size_t count_ = 0;
};

// Used by the shape code: builds the shape's lookup from a walk over its
// vertices (false, and no lookup, when two vertices share a point or memory
// runs short), and drops it (for good: the shape keeps scanning nodes until
// it is freed or initialised again).
bool ShapeVertexMapBuild(SHAPE* shape);
void ShapeVertexMapDrop(SHAPE* shape, bool forGood);

// Test switch: with false every vertex search scans the node's list (the
// plain path the lookup must agree with). On by default.
void ShapeVertexMapSetEnabled(bool enabled);
bool ShapeVertexMapEnabled();

// Compares the shape's lookup with a walk over every vertex of its tree:
// the count of vertices holding half-edges is right and, when the lookup is
// trusted, each vertex belongs to the shape, is the one found at its point,
// lives in the node of its point, no two share a point, and the lookup holds
// nothing else. False with the first difference in *why.
bool ShapeVertexMapCheck(SHAPE* shape, std::string* why);
// Whether the shape currently answers vertex searches from its lookup.
bool ShapeVertexMapInUse(const SHAPE* shape);
// Whether the next vertex search may use the lookup as it stands: switched
// on, no moved edge waiting to be merged again and, unless the lookup is
// empty, some vertex ring holding a half-edge.
bool ShapeVertexMapTrusted(const SHAPE* shape);
