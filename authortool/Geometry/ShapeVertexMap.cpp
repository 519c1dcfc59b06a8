/*
 * Finds a shape's vertex by its point through a hash table with linear probing, kept beside the
 * quad-tree. ShapeVertexMapBuild fills the table from a walk over the tree and hangs it on the
 * shape; Insert and Erase then have to follow the vertices as they come and go, and
 * ShapeVertexMapDrop frees it. A shape whose tree cannot be mirrored is marked with vertexMapOff,
 * which makes later builds give up at once. ShapeVertexMapTrusted decides whether the table may
 * answer, and ShapeVertexMapCheck holds it against the tree.
 */
#include "Geometry/ShapeVertexMap.h"

#include "Geometry/Memory.h"
#include "Geometry/Shape.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

bool vertexMapEnabled = true;

uint64_t VertexMapHash(int32_t x, int32_t y)
{
    // Both coordinates pass through uint32_t, so a negative y does not spread its sign bits over
    // the half that holds x. SlotOf takes the upper half of the product, where the multiplication
    // has mixed in bits of both.
    uint64_t key = (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
    key ^= key >> 29;
    return key * 0x9e3779b97f4a7c15ULL;
}

} // namespace

ShapeVertexMap::~ShapeVertexMap()
{
    MemoryLargeFree(slots_, capacity_ * sizeof(Slot));
}

size_t ShapeVertexMap::SlotOf(int32_t x, int32_t y) const
{
    return static_cast<size_t>(VertexMapHash(x, y) >> 32) & (capacity_ - 1);
}

SHAPE_VERTEX* ShapeVertexMap::Find(const SPOINT& p) const
{
    // An empty table may have no slots yet, and the mask below would wrap around from zero.
    // Otherwise the probe is sure to end, because Insert leaves at least half of the slots free.
    if (count_ == 0)
        return nullptr;
    size_t mask = capacity_ - 1;
    for (size_t i = SlotOf(p.x, p.y);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.vertex)
            return nullptr;
        if (slot.x == p.x && slot.y == p.y)
            return slot.vertex;
    }
}

bool ShapeVertexMap::Grow()
{
    size_t capacity = capacity_ ? capacity_ * 2 : 64;
    if (capacity > (SIZE_MAX / 2) / sizeof(Slot))
        return false;
    // A table of a large drawing lies in large pages: its lookups, all over
    // it, then miss far fewer address translations.
    auto* slots = static_cast<Slot*>(MemoryLargeAlloc(capacity * sizeof(Slot)));
    if (!slots)
        return false;
    Slot* old = slots_;
    size_t oldCapacity = capacity_;
    // SlotOf masks with capacity_, so the new table and size go in before the entries are placed
    // again. The slots are not cleared here: a null vertex reads as free, which relies on
    // MemoryLargeAlloc returning zeroed memory.
    slots_ = slots;
    capacity_ = capacity;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].vertex) {
            size_t j = SlotOf(old[i].x, old[i].y);
            while (slots_[j].vertex)
                j = (j + 1) & (capacity_ - 1);
            slots_[j] = old[i];
        }
    }
    MemoryLargeFree(old, oldCapacity * sizeof(Slot));
    return true;
}

bool ShapeVertexMap::Insert(SHAPE_VERTEX* vertex)
{
    // At most half full.
    if ((count_ + 1) * 2 > capacity_ && !Grow())
        return false;
    // With 64 slots the 33rd vertex makes 66 > 64 and doubles the table first, so the slot is
    // worked out only now, under the final capacity.
    size_t i = SlotOf(vertex->pt.x, vertex->pt.y);
    while (slots_[i].vertex)
        i = (i + 1) & (capacity_ - 1);
    // The slot holds a copy of the point: moving the vertex afterwards does not move its entry,
    // which stays under the old point.
    slots_[i] = Slot{vertex->pt.x, vertex->pt.y, vertex};
    ++count_;
    return true;
}

void ShapeVertexMap::Erase(SHAPE_VERTEX* vertex)
{
    if (count_ == 0)
        return;
    // Entered under the point it had then: search by the vertex itself.
    size_t mask = capacity_ - 1;
    size_t i = SlotOf(vertex->pt.x, vertex->pt.y);
    for (;; i = (i + 1) & mask) {
        if (!slots_[i].vertex)
            break;
        if (slots_[i].vertex == vertex)
            break;
    }
    if (!slots_[i].vertex) {
        // Moved since it went in: look through the whole table.
        for (i = 0; i < capacity_ && slots_[i].vertex != vertex; ++i) {
        }
        if (i == capacity_)
            return;
    }
    // Close the gap: move back every later entry of the run whose home slot
    // does not lie cyclically between the gap and its own slot.
    for (size_t j = i;;) {
        j = (j + 1) & mask;
        const Slot& slot = slots_[j];
        if (!slot.vertex)
            break;
        size_t home = SlotOf(slot.x, slot.y);
        // With the gap at 5 and an entry at 7, home 6 stays, while home 4 moves to 5, since a
        // probe from 4 would stop at the gap. When the run wraps in 64 slots, with gap 62 and slot
        // 1, homes 63, 0 and 1 stay.
        bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            slots_[i] = slot;
            i = j;
        }
    }
    slots_[i] = Slot{0, 0, nullptr};
    --count_;
}

// ---------------------------------------------------------------------------

void ShapeVertexMapSetEnabled(bool enabled)
{
    vertexMapEnabled = enabled;
}

bool ShapeVertexMapEnabled()
{
    return vertexMapEnabled;
}

bool ShapeVertexMapBuild(SHAPE* shape)
{
    ShapeVertexMapDrop(shape, false);
    if (shape->vertexMapOff)
        return false;
    auto* map = new (std::nothrow) ShapeVertexMap;
    if (!map)
        return false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        // A vertex outside the node of its point (moved in place, or kept
        // by a split short of nodes) or a second vertex at a point: only the
        // scan answers as before.
        SRECT r;
        RectSetPoint(&v->pt, &r);
        if (QTreeFind(&shape->qtree, &r, 0) != iter.node || map->Find(v->pt) || !map->Insert(v)) {
            delete map;
            shape->vertexMapOff = true;
            return false;
        }
        v->shape = shape;
    }
    shape->vertexMap = map;
    return true;
}

void ShapeVertexMapDrop(SHAPE* shape, bool forGood)
{
    delete shape->vertexMap;
    shape->vertexMap = nullptr;
    if (forGood)
        shape->vertexMapOff = true;
}

bool ShapeVertexMapInUse(const SHAPE* shape)
{
    return shape->vertexMap != nullptr;
}

bool ShapeVertexMapTrusted(const SHAPE* shape)
{
    const ShapeVertexMap* map = shape->vertexMap;
    return map && vertexMapEnabled && !(shape->flags & SHAPE::shapeNeedsMerge) &&
           (shape->occupiedVertices > 0 || map->Size() == 0);
}

bool ShapeVertexMapCheck(SHAPE* shape, std::string* why)
{
    auto fail = [why](const std::string& text, const SHAPE_VERTEX* v) {
        if (why)
            *why = text + (v ? " at (" + std::to_string(v->pt.x) + ", " + std::to_string(v->pt.y) + ")" : "");
        return false;
    };
    int32_t occupied = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        occupied += v->halves ? 1 : 0;
    if (occupied != shape->occupiedVertices)
        return fail(std::to_string(occupied) + " vertices hold half-edges, counted " +
                        std::to_string(shape->occupiedVertices), nullptr);
    ShapeVertexMap* map = shape->vertexMap;
    // Without a trusted lookup there is nothing more to compare, so the count above is the whole
    // check.
    if (!ShapeVertexMapTrusted(shape))
        return true;
    size_t walked = 0;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        ++walked;
        if (v->shape != shape)
            return fail("vertex of another shape", v);
        SHAPE_VERTEX* found = map->Find(v->pt);
        if (!found)
            return fail("vertex missing from the lookup", v);
        if (found != v)
            return fail("two vertices share a point", v);
        SRECT r;
        RectSetPoint(&v->pt, &r);
        QTREE_NODE* node = QTreeFind(&shape->qtree, &r, 0);
        bool inNode = false;
        for (void* link = node ? node->list[1] : nullptr; link; link = static_cast<QTREE_LINK*>(link)->next)
            inNode = inNode || link == v;
        if (!inNode)
            return fail("vertex outside the node of its point", v);
    }
    // Every vertex walked was found as itself, so equal totals leave no room for an entry the tree
    // does not hold.
    if (walked != map->Size())
        return fail("lookup holds " + std::to_string(map->Size()) + " vertices, the tree " + std::to_string(walked), nullptr);
    return true;
}
