// Shared by the binary and the XML shape writers: the dense renumbering of
// the styles edges use, and the walk of the edges in chains.
#pragma once

#include <cstdint>
#include <vector>

struct SHAPE;
struct SHAPE_EDGE;
struct SHAPE_EDGE_HALF;

struct ShapeStyleNumbering {
    std::vector<uint16_t> fillMap;   // old index - 1 -> new number, 0 unused
    std::vector<uint16_t> lineMap;
    uint16_t usedFills = 0;
    uint16_t usedLines = 0;
};

// The shape's edges in quad-tree order.
std::vector<SHAPE_EDGE*> ShapeRecCollectEdges(SHAPE* shape);
// Marks the styles the edges use and numbers them 1, 2, ... in table order.
void ShapeRecNumberStyles(SHAPE* shape, const std::vector<SHAPE_EDGE*>& edges, ShapeStyleNumbering* out);
// The stored index through the numbering: 0 stays 0, an index beyond the
// table is kept, the selection bit goes along.
uint16_t ShapeRecMapIndex(uint16_t index, const std::vector<uint16_t>& map);
// Visits every edge once, as one half-edge, in chains through shared
// vertices; the half-edge's directed curve is the one to write.
template <class Visit>
void ShapeRecWalkChains(const std::vector<SHAPE_EDGE*>& edges, Visit&& visit);
void ShapeRecWalkChainsImpl(const std::vector<SHAPE_EDGE*>& edges, void (*visit)(SHAPE_EDGE_HALF*, void*), void* ctx);

template <class Visit>
void ShapeRecWalkChains(const std::vector<SHAPE_EDGE*>& edges, Visit&& visit)
{
    ShapeRecWalkChainsImpl(
        edges, [](SHAPE_EDGE_HALF* h, void* ctx) { (*static_cast<Visit*>(ctx))(h); }, &visit);
}
