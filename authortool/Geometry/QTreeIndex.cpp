#include "Geometry/QTreeIndex.h"

#include "Geometry/FlatMap_p.h"
#include "Geometry/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

// An item's registration in one cell: its slot in the index's item table
// and the box of its pieces there.
struct QTREE_INDEX_ENTRY {
    uint32_t slot;
    SRECT box;
};

// A cell's registrations sorted by the left edge of their boxes, so that a
// query reads only those that can reach its box: from its left edge less
// the widest box in the cell to its right edge. Registrations of removed
// items stay until the cell is next written or read (see IdxCompact).
struct QTREE_INDEX_CELL {
    std::vector<QTREE_INDEX_ENTRY> entries;
    uint32_t maxWidth = 0;
    // The least left edge of the items registered here since the cell was
    // made (removals do not raise it).
    int32_t left = INT32_MAX;
};

// An item's slot. A removed item's slot is kept, with no link, until the
// last of its registrations has left the cells (refs counts them), so that
// a registration never names a slot taken by another item since.
struct IdxItem {
    QTREE_LINK* link;     // null once removed
    uint32_t stamp;       // the last query that reported the item
    uint32_t refs;        // registrations in cells naming the slot
};

struct QTREE_INDEX {
    QTREE_INDEX_PIECES_PROC pieces = nullptr;
    uint32_t id = 0;           // the number the items' links carry (QTREE_LINK::indexId)
    int shift = 0;             // cell side is 1 << shift
    long items = 0;
    long builtFor = 0;         // item count when the cell side was chosen
    long entries = 0;          // registrations of items still present
    long deadEntries = 0;      // registrations of removed items not yet dropped
    uint32_t stamp = 0;        // the current query's
    // The cells over the items' extent when the cell side was chosen, row
    // by row (neighbours along a query lie close in memory), and those
    // outside it in a hash map.
    std::vector<QTREE_INDEX_CELL, LargeBlockAllocator<QTREE_INDEX_CELL>> grid;
    int64_t gridX = 0, gridY = 0;     // cell coordinates of grid[0]
    int64_t gridW = 0, gridH = 0;     // columns and rows
    IdxFlatMap<QTREE_INDEX_CELL> cells;
    std::vector<IdxItem, LargeBlockAllocator<IdxItem>> slots;
    // One bit per slot, set while the slot's item is present: the cells'
    // registrations are checked here, in a table small enough to stay in
    // the cache, before any slot is read.
    std::vector<uint64_t> live;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> wide;   // slots of the items spanning too many cells
    // Slots among the wide ones at the asking of QTreeIndexSetNextWide, the
    // oldest first, and whether the next item added joins them.
    std::vector<uint32_t> keptWide;
    bool nextWide = false;
    // Every item added since `logStart` items were (counted from when the
    // log was first asked for): its slot and link.
    bool logging = false;
    std::vector<std::pair<uint32_t, QTREE_LINK*>> addLog;
    uint64_t logStart = 0;
    uint64_t serial = 0;          // never the same for two indexes
    uint64_t cellsRead = 0;       // cells read by queries
    uint64_t cellsWritten = 0;    // registrations written in cells
};

namespace {

// Where a registered item is: its index and slot there, so that removal
// needs neither the tree nor the item's geometry (which may have changed
// since).
struct IdxRegistration {
    QTREE_INDEX* index = nullptr;
    uint32_t slot = 0;
};

bool IdxEntryBefore(const QTREE_INDEX_ENTRY& e, SCOORD x)
{
    return e.box.xmin < x;
}

long idxLive = 0;   // indexes in existence

// The indexes in existence by number less one (null where one was freed).
std::vector<QTREE_INDEX*>& IdxTable()
{
    static std::vector<QTREE_INDEX*> table;
    return table;
}

// The registration a link names, when its index still holds it there (a
// link copied with its item, or left behind by an item freed and made
// again, names a slot that holds another link or none).
IdxRegistration IdxRegistrationOf(const QTREE_LINK* link)
{
    const std::vector<QTREE_INDEX*>& table = IdxTable();
    if (link->indexId == 0 || link->indexId > table.size())
        return {};
    QTREE_INDEX* index = table[link->indexId - 1];
    if (!index || link->indexSlot >= index->slots.size() || index->slots[link->indexSlot].link != link)
        return {};
    return {index, link->indexSlot};
}

constexpr int idxMinShift = 7;
constexpr int idxMaxShift = 30;
constexpr long idxMaxItemCells = 1024;   // an item touching more cells is kept as wide
constexpr long idxRegrowFactor = 4;      // the cell side is chosen again when the count grows this much
constexpr long idxRegrowSlack = 256;
constexpr long idxDeadSlack = 4096;      // registrations of removed items tolerated beyond half the live ones
constexpr SCOORD idxWholeItem = 0x7fffffff;
constexpr size_t idxShortCell = 16;        // registrations a query reads through without a search
constexpr size_t idxMaxKeptWide = 8;       // items kept among the wide ones on request
constexpr size_t idxLogKeep = 4096;        // added items the log keeps at least

uint64_t idxSerials = 0;

uint64_t IdxKey(int64_t cx, int64_t cy)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

QTREE_INDEX_CELL* IdxFindCell(QTREE_INDEX* index, int64_t x, int64_t y)
{
    const uint64_t gx = static_cast<uint64_t>(x - index->gridX), gy = static_cast<uint64_t>(y - index->gridY);
    if (gx < static_cast<uint64_t>(index->gridW) && gy < static_cast<uint64_t>(index->gridH))
        return &index->grid[gy * static_cast<uint64_t>(index->gridW) + gx];
    return index->cells.find(IdxKey(x, y));
}

QTREE_INDEX_CELL& IdxCellAt(QTREE_INDEX* index, uint64_t key)
{
    const auto x = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(key >> 32)));
    const auto y = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(key)));
    const uint64_t gx = static_cast<uint64_t>(x - index->gridX), gy = static_cast<uint64_t>(y - index->gridY);
    if (gx < static_cast<uint64_t>(index->gridW) && gy < static_cast<uint64_t>(index->gridH))
        return index->grid[gy * static_cast<uint64_t>(index->gridW) + gx];
    return index->cells[key];
}

struct IdxCellBox {
    uint64_t key;
    SRECT box;
};

bool IdxBoxUsable(const SRECT& b)
{
    return !RectIsEmpty(&b) && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

// The cells the boxes touch, each with the union of the boxes touching it,
// sorted by cell; false when they are more than `limit`.
bool IdxCellsOf(int shift, const std::vector<SRECT>& boxes, long limit, std::vector<IdxCellBox>* out)
{
    out->clear();
    for (const SRECT& b : boxes) {
        if (!IdxBoxUsable(b))
            continue;
        int64_t x0 = int64_t{b.xmin} >> shift, x1 = int64_t{b.xmax} >> shift;
        int64_t y0 = int64_t{b.ymin} >> shift, y1 = int64_t{b.ymax} >> shift;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > limit - static_cast<long>(out->size()))
            return false;
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y)
                out->push_back({IdxKey(x, y), b});
        }
    }
    std::sort(out->begin(), out->end(), [](const IdxCellBox& a, const IdxCellBox& b) { return a.key < b.key; });
    size_t kept = 0;
    for (size_t i = 0; i < out->size(); ++i) {
        if (kept > 0 && (*out)[kept - 1].key == (*out)[i].key)
            RectUnion(&(*out)[kept - 1].box, &(*out)[i].box, &(*out)[kept - 1].box);
        else
            (*out)[kept++] = (*out)[i];
    }
    out->resize(kept);
    return true;
}

bool IdxMeet(const SRECT& a, const SRECT& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Calls f for every item of list 0, in the tree's walk order.
template <typename F>
void IdxForEachItem(QTREE* tree, F f)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, tree, 0, nullptr);
    void* item = iter.link;
    for (;;) {
        while (item) {
            void* next = static_cast<QTREE_LINK*>(item)->next;
            f(static_cast<QTREE_LINK*>(item));
            item = next;
        }
        item = QTreeIterNext(&iter);
        if (!item)
            break;
    }
}

bool IdxLive(const QTREE_INDEX* index, uint32_t slot)
{
    return (index->live[slot >> 6] >> (slot & 63)) & 1;
}

void IdxSetLive(QTREE_INDEX* index, uint32_t slot, bool on)
{
    const uint64_t bit = uint64_t{1} << (slot & 63);
    if (on)
        index->live[slot >> 6] |= bit;
    else
        index->live[slot >> 6] &= ~bit;
}

void IdxReleaseRef(QTREE_INDEX* index, uint32_t slot)
{
    if (--index->slots[slot].refs == 0)
        index->freeSlots.push_back(slot);
}

// Drops the registrations of removed items from a cell.
void IdxCompact(QTREE_INDEX* index, QTREE_INDEX_CELL* cell)
{
    std::vector<QTREE_INDEX_ENTRY>& v = cell->entries;
    size_t kept = 0;
    size_t i = 0;
    while (i < v.size() && IdxLive(index, v[i].slot))
        ++i;
    kept = i;
    for (; i < v.size(); ++i) {
        if (IdxLive(index, v[i].slot)) {
            v[kept++] = v[i];
        } else {
            IdxReleaseRef(index, v[i].slot);
            --index->deadEntries;
        }
    }
    v.resize(kept);
}

uint32_t IdxTakeSlot(QTREE_INDEX* index, QTREE_LINK* link)
{
    uint32_t slot;
    if (!index->freeSlots.empty()) {
        slot = index->freeSlots.back();
        index->freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(index->slots.size());
        index->slots.push_back(IdxItem{});
        if (index->live.size() * 64 < index->slots.size())
            index->live.push_back(0);
    }
    index->slots[slot] = IdxItem{link, 0, 0};
    IdxSetLive(index, slot, true);
    return slot;
}

// Registers the item of `slot` in the cells of its pieces.
void IdxRegisterCells(QTREE_INDEX* index, QTREE_LINK* link, uint32_t slot)
{
    static std::vector<SRECT> boxes;
    static std::vector<IdxCellBox> touched;
    boxes.clear();
    index->pieces(link, static_cast<SCOORD>(int64_t{1} << index->shift), &boxes);
    if (!IdxCellsOf(index->shift, boxes, idxMaxItemCells, &touched)) {
        index->wide.push_back(slot);
    } else {
        SCOORD left = INT32_MAX;
        for (const IdxCellBox& t : touched)
            left = std::min(left, t.box.xmin);
        for (const IdxCellBox& t : touched) {
            QTREE_INDEX_CELL& cell = IdxCellAt(index, t.key);
            cell.left = std::min(cell.left, left);
            if (index->deadEntries > 0)
                IdxCompact(index, &cell);
            auto at = std::upper_bound(cell.entries.begin(), cell.entries.end(), t.box.xmin,
                                       [](SCOORD x, const QTREE_INDEX_ENTRY& e) { return x < e.box.xmin; });
            cell.entries.insert(at, {slot, t.box});
            cell.maxWidth = std::max(cell.maxWidth, static_cast<uint32_t>(int64_t{t.box.xmax} - t.box.xmin));
        }
        index->slots[slot].refs = static_cast<uint32_t>(touched.size());
        index->entries += static_cast<long>(touched.size());
        index->cellsWritten += touched.size();
    }
}

// Takes a slot out of the wide items kept there on request, if it is one.
void IdxForgetKeptWide(QTREE_INDEX* index, uint32_t slot)
{
    auto it = std::find(index->keptWide.begin(), index->keptWide.end(), slot);
    if (it != index->keptWide.end())
        index->keptWide.erase(it);
}

// Registers in its cells an item that was kept among the wide ones.
void IdxUnkeepWide(QTREE_INDEX* index, uint32_t slot)
{
    IdxForgetKeptWide(index, slot);
    auto it = std::find(index->wide.begin(), index->wide.end(), slot);
    if (it == index->wide.end() || !index->slots[slot].link)
        return;
    *it = index->wide.back();
    index->wide.pop_back();
    IdxRegisterCells(index, index->slots[slot].link, slot);
}

uint32_t IdxRegister(QTREE_INDEX* index, QTREE_LINK* link)
{
    const uint32_t slot = IdxTakeSlot(index, link);
    if (index->nextWide) {
        // Among the wide items, without cells; the oldest of those kept so
        // goes to its cells when they grow too many.
        index->nextWide = false;
        if (index->keptWide.size() >= idxMaxKeptWide)
            IdxUnkeepWide(index, index->keptWide.front());
        index->wide.push_back(slot);
        index->keptWide.push_back(slot);
    } else {
        IdxRegisterCells(index, link, slot);
    }
    ++index->items;
    link->indexId = index->id;
    link->indexSlot = slot;
    return slot;
}

// Notes an item added, once the log was asked for: it keeps the latest
// idxLogKeep, dropping the older half when it grows to twice that.
void IdxLogAdd(QTREE_INDEX* index, uint32_t slot, QTREE_LINK* link)
{
    if (!index->logging)
        return;
    if (index->addLog.size() >= 2 * idxLogKeep) {
        const size_t drop = index->addLog.size() - idxLogKeep;
        index->addLog.erase(index->addLog.begin(), index->addLog.begin() + static_cast<std::ptrdiff_t>(drop));
        index->logStart += drop;
    }
    index->addLog.push_back({slot, link});
}

// Forgets the added items logged so far: a query for what was added since
// an earlier moment is refused.
void IdxForgetLog(QTREE_INDEX* index)
{
    index->logStart += index->addLog.size();
    index->addLog.clear();
}

// Forgets every registration of the index (the items may be gone already:
// their links are not read).
void IdxForgetAll(QTREE_INDEX* index)
{
    index->cells.clear();
    index->grid.clear();
    index->grid.shrink_to_fit();
    index->gridW = index->gridH = 0;
    index->slots.clear();
    index->slots.shrink_to_fit();
    index->live.clear();
    index->live.shrink_to_fit();
    index->freeSlots.clear();
    index->freeSlots.shrink_to_fit();
    index->wide.clear();
    index->keptWide.clear();
    IdxForgetLog(index);
    index->items = 0;
    index->entries = 0;
    index->deadEntries = 0;
}

// Takes an item out: its slot loses its link, and its registrations are
// dropped as their cells are next written or read (all at once when none
// is left or when they grow too many).
void IdxUnregister(QTREE_INDEX* index, uint32_t slot)
{
    IdxItem& item = index->slots[slot];
    item.link = nullptr;
    IdxSetLive(index, slot, false);
    --index->items;
    if (item.refs == 0) {
        auto it = std::find(index->wide.begin(), index->wide.end(), slot);
        if (it != index->wide.end()) {
            *it = index->wide.back();
            index->wide.pop_back();
            IdxForgetKeptWide(index, slot);
        }
        index->freeSlots.push_back(slot);
    } else {
        index->entries -= static_cast<long>(item.refs);
        index->deadEntries += static_cast<long>(item.refs);
    }
    if (index->items == 0)
        IdxForgetAll(index);
}

// A cell side that gives about one item per cell over the items' extent
// (left in `all`, and their number in `count`), from one walk of the items.
int IdxChooseShift(QTREE* tree, QTREE_INDEX* index, long& count, SRECT& all)
{
    std::vector<SRECT> boxes;
    RectSetEmpty(&all);
    count = 0;
    IdxForEachItem(tree, [&](QTREE_LINK* link) {
        ++count;
        boxes.clear();
        index->pieces(link, idxWholeItem, &boxes);
        for (const SRECT& b : boxes)
            RectUnion(&all, &b, &all);
    });
    if (RectIsEmpty(&all) || count <= 0)
        return idxMaxShift;
    double w = static_cast<double>(int64_t{all.xmax} - all.xmin) + 1.0;
    double h = static_cast<double>(int64_t{all.ymax} - all.ymin) + 1.0;
    // Items strung along a thin extent get cells about as long as each.
    double side = std::max(std::sqrt(w * h / static_cast<double>(count)), std::max(w, h) / static_cast<double>(count));
    int shift = static_cast<int>(std::lround(std::log2(std::max(side, 1.0))));
    return std::clamp(shift, idxMinShift, idxMaxShift);
}

void IdxRebuild(QTREE* tree, QTREE_INDEX* index)
{
    // The items registered already keep their slots (which their links
    // name); only the cells are made anew. Slots of removed items (whose
    // registrations go with the cells) are free again.
    index->cells.clear();
    index->grid.clear();
    index->grid.shrink_to_fit();
    index->gridW = index->gridH = 0;
    index->wide.clear();
    index->keptWide.clear();
    index->nextWide = false;
    // The items keep their slots, but those found in the tree without
    // one take new ones, which the log does not tell: it starts again.
    IdxForgetLog(index);
    index->entries = 0;
    index->deadEntries = 0;
    index->freeSlots.clear();
    static std::vector<uint8_t> seen;   // kept slots met in the tree
    seen.assign(index->slots.size(), 0);
    for (uint32_t slot = 0; slot < index->slots.size(); ++slot) {
        IdxItem& item = index->slots[slot];
        item.refs = 0;
        if (!item.link)
            index->freeSlots.push_back(slot);
    }
    // Freed slots are taken lowest first.
    std::reverse(index->freeSlots.begin(), index->freeSlots.end());
    long count = 0;
    SRECT all;
    index->shift = IdxChooseShift(tree, index, count, all);
    index->builtFor = count;
    // The grid covers the extent unless rounding the side made its cells
    // far more than the items.
    if (!RectIsEmpty(&all)) {
        const int64_t x0 = int64_t{all.xmin} >> index->shift, x1 = int64_t{all.xmax} >> index->shift;
        const int64_t y0 = int64_t{all.ymin} >> index->shift, y1 = int64_t{all.ymax} >> index->shift;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) <= 4 * int64_t{count} + 1024) {
            index->gridX = x0;
            index->gridY = y0;
            index->gridW = x1 - x0 + 1;
            index->gridH = y1 - y0 + 1;
            index->grid.resize(static_cast<size_t>(index->gridW * index->gridH));
        }
    }
    IdxForEachItem(tree, [&](QTREE_LINK* link) {
        const IdxRegistration kept = IdxRegistrationOf(link);
        if (kept.index == index && kept.slot < seen.size() && !seen[kept.slot]) {
            seen[kept.slot] = 1;
            IdxRegisterCells(index, link, kept.slot);
        } else {
            const uint32_t slot = IdxRegister(index, link);
            if (slot < seen.size())
                seen[slot] = 1;
        }
    });
    // Items registered but no longer in the tree leave.
    for (uint32_t slot = 0; slot < seen.size(); ++slot) {
        IdxItem& item = index->slots[slot];
        if (!seen[slot] && item.link) {
            item.link = nullptr;
            IdxSetLive(index, slot, false);
            --index->items;
            index->freeSlots.push_back(slot);
        }
    }
    if (index->items == 0)
        IdxForgetAll(index);
}

} // namespace

int QTreeIndexEnable(QTREE* tree, QTREE_INDEX_PIECES_PROC proc)
{
    if (tree->index)
        return 0;
    if (!tree->root || !proc || MemoryTakeAllocation())
        return memFullErr;
    try {
        std::vector<QTREE_INDEX*>& table = IdxTable();
        auto freeId = std::find(table.begin(), table.end(), nullptr);
        if (freeId == table.end()) {
            table.reserve(table.size() + 1);
            freeId = table.insert(table.end(), nullptr);
        }
        tree->index = new QTREE_INDEX;
        tree->index->serial = ++idxSerials;
        tree->index->pieces = proc;
        tree->index->id = static_cast<uint32_t>(freeId - table.begin()) + 1;
        *freeId = tree->index;
        ++idxLive;
        IdxRebuild(tree, tree->index);
    } catch (const std::bad_alloc&) {
        QtIndexFree(tree);
        return memFullErr;
    }
    return 0;
}

bool QTreeIndexed(const QTREE* tree)
{
    return tree->index != nullptr;
}

SCOORD QTreeIndexCellSide(const QTREE* tree)
{
    return tree->index ? static_cast<SCOORD>(int64_t{1} << tree->index->shift) : 0;
}

namespace {

// Whether looking the boxes' cells up is cheaper than a walk of the tree:
// looking up a cell costs about as much as passing a few items in a walk.
bool IdxCellsWorthLookingUp(const QTREE_INDEX* index, const std::vector<SRECT>& boxes, long worth = 1)
{
    long limit = (index->items / 2 + 1024) * std::max(worth, 1L);
    for (const SRECT& b : boxes) {
        if (!IdxBoxUsable(b))
            continue;
        int64_t nx = (int64_t{b.xmax} >> index->shift) - (int64_t{b.xmin} >> index->shift) + 1;
        int64_t ny = (int64_t{b.ymax} >> index->shift) - (int64_t{b.ymin} >> index->shift) + 1;
        limit -= static_cast<long>(std::min<int64_t>(nx * ny, int64_t{1} << 40));
        if (limit < 0)
            return false;
    }
    return true;
}

// Reports the live entries of a cell that start at or before `right` and
// pass `meets`, from the first that may reach `left`; compacts a cell that
// turned out to hold many removed entries. A short cell is read from its
// start: a search would cost more than the registrations it passes over,
// which meet nothing.
template <class Meets, class Report>
void IdxScanCell(QTREE_INDEX* index, QTREE_INDEX_CELL* cell, int64_t left, int64_t right, const Meets& meets,
                 const Report& report)
{
    auto it = cell->entries.begin();
    if (cell->entries.size() > idxShortCell) {
        const int64_t from = std::max<int64_t>(left - cell->maxWidth, INT32_MIN);
        it = std::lower_bound(it, cell->entries.end(), static_cast<SCOORD>(from), IdxEntryBefore);
    }
    size_t dead = 0;
    for (; it != cell->entries.end() && it->box.xmin <= right; ++it) {
        if (!meets(it->box))
            continue;
        if (IdxLive(index, it->slot))
            report(it->slot);
        else
            ++dead;
    }
    if (dead > 0 && dead * 8 >= cell->entries.size())
        IdxCompact(index, cell);
}

// A new query's stamp. Each item is reported once a query: its slot keeps
// the stamp of the last query that reported it.
uint32_t IdxNewStamp(QTREE_INDEX* index)
{
    if (++index->stamp == 0) {
        for (IdxItem& item : index->slots)
            item.stamp = 0;
        index->stamp = 1;
    }
    return index->stamp;
}

// A new query's report: each item's link goes to `out` once, the first
// time the query meets it.
auto IdxReporter(QTREE_INDEX* index, std::vector<void*>* out)
{
    const uint32_t stamp = IdxNewStamp(index);
    IdxItem* slots = index->slots.data();
    return [stamp, slots, out](uint32_t slot) {
        IdxItem& item = slots[slot];
        if (item.stamp != stamp) {
            item.stamp = stamp;
            out->push_back(item.link);
        }
    };
}

} // namespace

bool QTreeIndexQuery(QTREE* tree, const std::vector<SRECT>& boxes, std::vector<void*>* out, long worth)
{
    QTREE_INDEX* index = tree->index;
    if (!index)
        return false;
    if (!IdxCellsWorthLookingUp(index, boxes, worth))
        return false;
    const auto report = IdxReporter(index, out);
    for (const SRECT& b : boxes) {
        if (!IdxBoxUsable(b))
            continue;
        int64_t x0 = int64_t{b.xmin} >> index->shift, x1 = int64_t{b.xmax} >> index->shift;
        int64_t y0 = int64_t{b.ymin} >> index->shift, y1 = int64_t{b.ymax} >> index->shift;
        index->cellsRead += static_cast<uint64_t>((y1 - y0 + 1) * (x1 - x0 + 1));
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                QTREE_INDEX_CELL* cell = IdxFindCell(index, x, y);
                if (!cell || cell->entries.empty())
                    continue;
                IdxScanCell(index, cell, b.xmin, b.xmax, [&](const SRECT& box) { return IdxMeet(box, b); }, report);
            }
        }
    }
    for (uint32_t slot : index->wide)
        report(slot);
    return true;
}

namespace {

// Whether box `e` grown by `m` each way meets the segment from (ax, ay) by
// (dx, dy): their bounds meet and the box's corners do not all lie on one
// side of the segment's line. The side test is in doubles, with room for
// their rounding (so that a box that meets is never refused) and up to a
// unit more across the segment, which the boxes along it reach as well.
bool IdxBoxNearSegment(const SRECT& e, int64_t m, int64_t ax, int64_t ay, int64_t dx, int64_t dy, int64_t lox,
                       int64_t hix, int64_t loy, int64_t hiy)
{
    const int64_t ex0 = int64_t{e.xmin} - m, ex1 = int64_t{e.xmax} + m;
    const int64_t ey0 = int64_t{e.ymin} - m, ey1 = int64_t{e.ymax} + m;
    if (ex0 > hix || ex1 < lox || ey0 > hiy || ey1 < loy)
        return false;
    const double cx = 0.5 * static_cast<double>(ex0 + ex1) - static_cast<double>(ax);
    const double cy = 0.5 * static_cast<double>(ey0 + ey1) - static_cast<double>(ay);
    const double hx = 0.5 * static_cast<double>(ex1 - ex0), hy = 0.5 * static_cast<double>(ey1 - ey0);
    const double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
    const double across = fx * cy - fy * cx;
    const double reach = std::abs(fx) * hy + std::abs(fy) * hx;
    const double room = std::abs(fx) + std::abs(fy) + 1e-9 * (std::abs(fx * cy) + std::abs(fy * cx) + reach);
    return std::abs(across) <= reach + room;
}

// Reports the items with a piece box that the segment from a to b grown by
// `margin` meets, reading each cell the grown segment meets once, in the
// columns from col0 to col1 only.
template <class Visit>
void IdxVisitNear(QTREE_INDEX* index, SPOINT a, SPOINT b, SCOORD margin, int64_t col0, int64_t col1,
                  const Visit& visit)
{
    const int shift = index->shift;
    const int64_t m = margin;
    const int64_t ax = a.x, ay = a.y, dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t lox = std::min<int64_t>(a.x, b.x), hix = std::max<int64_t>(a.x, b.x);
    const int64_t loy = std::min<int64_t>(a.y, b.y), hiy = std::max<int64_t>(a.y, b.y);
    // The cells the segment grown by the margin meets, each once: column by
    // column, the rows its points with x within the margin of the column
    // reach, grown by the margin.
    col0 = std::max(col0, (lox - m) >> shift);
    col1 = std::min(col1, (hix + m) >> shift);
    for (int64_t col = col0; col <= col1; ++col) {
        const int64_t cx0 = col << shift, cx1 = ((col + 1) << shift) - 1;
        const int64_t u = std::max(lox, cx0 - m), v = std::min(hix, cx1 + m);
        if (u > v)
            continue;
        int64_t ylo = loy, yhi = hiy;
        if (dx != 0) {
            const double slope = static_cast<double>(dy) / static_cast<double>(dx);
            const double yu = static_cast<double>(ay) + slope * static_cast<double>(u - ax);
            const double yv = static_cast<double>(ay) + slope * static_cast<double>(v - ax);
            ylo = std::max(loy, static_cast<int64_t>(std::floor(std::min(yu, yv))) - 1);
            yhi = std::min(hiy, static_cast<int64_t>(std::ceil(std::max(yu, yv))) + 1);
        }
        const int64_t row0 = (ylo - m) >> shift, row1 = (yhi + m) >> shift;
        // The entries of this column that can meet: from the left end of
        // the stretch of the grown segment here, less the widest box.
        const int64_t left = std::max(lox - m, cx0), right = std::min(hix + m, cx1);
        index->cellsRead += static_cast<uint64_t>(row1 - row0 + 1);
        for (int64_t row = row0; row <= row1; ++row) {
            QTREE_INDEX_CELL* cell = IdxFindCell(index, col, row);
            if (cell && !cell->entries.empty())
                visit(cell, left, right);
        }
    }
}

template <class Report>
void IdxScanNear(QTREE_INDEX* index, SPOINT a, SPOINT b, SCOORD margin, int64_t col0, int64_t col1,
                 const Report& report)
{
    const int64_t m = margin;
    const int64_t ax = a.x, ay = a.y, dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t lox = std::min<int64_t>(a.x, b.x), hix = std::max<int64_t>(a.x, b.x);
    const int64_t loy = std::min<int64_t>(a.y, b.y), hiy = std::max<int64_t>(a.y, b.y);
    IdxVisitNear(index, a, b, margin, col0, col1, [&](QTREE_INDEX_CELL* cell, int64_t left, int64_t right) {
        IdxScanCell(
            index, cell, left, right,
            [&](const SRECT& box) { return IdxBoxNearSegment(box, m, ax, ay, dx, dy, lox, hix, loy, hiy); }, report);
    });
}

} // namespace

bool QTreeIndexQueryNear(QTREE* tree, const std::vector<SRECT>& boxes, SPOINT a, SPOINT b, SCOORD margin,
                         std::vector<void*>* out, long worth)
{
    QTREE_INDEX* index = tree->index;
    if (!index || margin < 0)
        return false;
    // The same choice as QTreeIndexQuery's with these boxes.
    if (!IdxCellsWorthLookingUp(index, boxes, worth))
        return false;
    const auto report = IdxReporter(index, out);
    IdxScanNear(index, a, b, margin, INT64_MIN, INT64_MAX, report);
    for (uint32_t slot : index->wide)
        report(slot);
    return true;
}

bool QTreeIndexAnswers(const QTREE* tree, const std::vector<SRECT>& boxes)
{
    return tree->index && IdxCellsWorthLookingUp(tree->index, boxes);
}

bool QTreeIndexQueryNearSpan(QTREE* tree, SPOINT a, SPOINT b, SCOORD margin, int64_t xFrom, int64_t xTo,
                             std::vector<void*>* out)
{
    QTREE_INDEX* index = tree->index;
    if (!index || margin < 0)
        return false;
    if (xFrom > xTo)
        return true;
    const auto report = IdxReporter(index, out);
    IdxScanNear(index, a, b, margin, xFrom >> index->shift, xTo >> index->shift, report);
    return true;
}

void QTreeIndexWideItems(const QTREE* tree, std::vector<void*>* out)
{
    if (const QTREE_INDEX* index = tree->index) {
        for (uint32_t slot : index->wide)
            out->push_back(index->slots[slot].link);
    }
}

int64_t QTreeIndexLeftBoundNear(QTREE* tree, SPOINT a, SPOINT b, SCOORD margin, int64_t xFrom, int64_t xTo)
{
    QTREE_INDEX* index = tree->index;
    if (!index || margin < 0)
        return INT64_MIN;
    int32_t least = INT32_MAX;
    if (xFrom <= xTo) {
        IdxVisitNear(index, a, b, margin, xFrom >> index->shift, xTo >> index->shift,
                     [&](QTREE_INDEX_CELL* cell, int64_t, int64_t) { least = std::min(least, cell->left); });
    }
    return least == INT32_MAX ? INT64_MAX : least;
}

void QTreeIndexSetNextWide(QTREE* tree, bool on)
{
    if (tree->index)
        tree->index->nextWide = on;
}

uint64_t QTreeIndexSerial(const QTREE* tree)
{
    return tree->index ? tree->index->serial : 0;
}

uint64_t QTreeIndexLogAdds(QTREE* tree)
{
    if (!tree->index)
        return 0;
    tree->index->logging = true;
    return tree->index->logStart + tree->index->addLog.size();
}

bool QTreeIndexAddedSince(const QTREE* tree, uint64_t since, std::vector<void*>* out)
{
    const QTREE_INDEX* index = tree->index;
    if (!index || since < index->logStart || since > index->logStart + index->addLog.size())
        return false;
    for (size_t k = static_cast<size_t>(since - index->logStart); k < index->addLog.size(); ++k) {
        const auto [slot, link] = index->addLog[k];
        if (slot < index->slots.size() && index->slots[slot].link == link)
            out->push_back(link);
    }
    return true;
}

bool QTreeIndexSlotOf(const QTREE* tree, const QTREE_LINK* link, uint32_t* slot)
{
    const IdxRegistration found = IdxRegistrationOf(link);
    if (!found.index || found.index != tree->index)
        return false;
    *slot = found.slot;
    return true;
}

void* QTreeIndexItemInSlot(const QTREE* tree, uint32_t slot)
{
    const QTREE_INDEX* index = tree->index;
    return index && slot < index->slots.size() ? index->slots[slot].link : nullptr;
}

void QTreeIndexGetStats(const QTREE* tree, QTREE_INDEX_STATS* out)
{
    *out = QTREE_INDEX_STATS{};
    const QTREE_INDEX* index = tree->index;
    if (!index)
        return;
    out->items = index->items;
    out->wideItems = static_cast<long>(index->wide.size());
    out->cells = std::count_if(index->grid.begin(), index->grid.end(),
                               [](const QTREE_INDEX_CELL& cell) { return !cell.entries.empty(); });
    index->cells.ForEach([&](uint64_t, const QTREE_INDEX_CELL& cell) { out->cells += cell.entries.empty() ? 0 : 1; });
    out->entries = index->entries;
    out->cellSide = QTreeIndexCellSide(tree);
    out->cellsRead = index->cellsRead;
    out->cellsWritten = index->cellsWritten;
    // The cell table and the cells' registrations (with those of removed
    // items not yet dropped) and the item slots.
    size_t entryBytes = 0;
    index->cells.ForEach([&](uint64_t, const QTREE_INDEX_CELL& cell) {
        entryBytes += cell.entries.capacity() * sizeof(QTREE_INDEX_ENTRY);
    });
    for (const QTREE_INDEX_CELL& cell : index->grid)
        entryBytes += cell.entries.capacity() * sizeof(QTREE_INDEX_ENTRY);
    out->bytes = index->cells.Bytes() + index->grid.capacity() * sizeof(QTREE_INDEX_CELL) + entryBytes + index->slots.capacity() * sizeof(IdxItem) +
                 (index->freeSlots.capacity() + index->wide.capacity() + index->keptWide.capacity()) * sizeof(uint32_t) +
                 index->addLog.capacity() * sizeof(index->addLog[0]);
}

void QtIndexAdd(QTREE* tree, QTREE_LINK* link)
{
    QTREE_INDEX* index = tree->index;
    // An item still registered (added again without being removed) leaves
    // its old registration first.
    const IdxRegistration old = IdxRegistrationOf(link);
    if (old.index)
        IdxUnregister(old.index, old.slot);
    link->indexId = 0;
    // Short of memory the tree goes on without its index: the walks find
    // what the index would.
    if (MemoryTakeAllocation()) {
        QtIndexFree(tree);
        return;
    }
    try {
        if (index->items + 1 > idxRegrowFactor * index->builtFor + idxRegrowSlack ||
            index->builtFor > idxRegrowFactor * (index->items + 1) + idxRegrowSlack ||
            index->deadEntries > index->entries / 2 + idxDeadSlack) {
            IdxRebuild(tree, index);   // the new item is linked already: it is among them
            return;
        }
        const uint32_t slot = IdxRegister(index, link);
        IdxLogAdd(index, slot, link);
    } catch (const std::bad_alloc&) {
        QtIndexFree(tree);
    }
}

void QtIndexRemove(QTREE_LINK* link)
{
    const IdxRegistration found = IdxRegistrationOf(link);
    link->indexId = 0;
    if (found.index)
        IdxUnregister(found.index, found.slot);
}

void QtIndexFree(QTREE* tree)
{
    if (!tree->index)
        return;
    IdxForgetAll(tree->index);
    std::vector<QTREE_INDEX*>& table = IdxTable();
    if (tree->index->id >= 1 && tree->index->id <= table.size())
        table[tree->index->id - 1] = nullptr;
    delete tree->index;
    tree->index = nullptr;
    --idxLive;
}

bool QtIndexAny()
{
    return idxLive > 0;
}
