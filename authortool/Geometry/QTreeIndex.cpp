#include "Geometry/QTreeIndex.h"

#include "Geometry/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>

// An item's registration in one cell, with the box of its pieces there.
struct QTREE_INDEX_ENTRY {
    QTREE_LINK* link;
    SRECT box;
};

// A cell's registrations sorted by the left edge of their boxes, so that a
// query reads only those that can reach its box: from its left edge less
// the widest box in the cell to its right edge.
struct QTREE_INDEX_CELL {
    std::vector<QTREE_INDEX_ENTRY> entries;
    int64_t maxWidth = 0;
};

// A hash map of 64-bit keys in one array (open addressing, linear probing,
// removal by shifting back): the index looks up cells and registrations
// for every item added, removed or queried, and node-based maps spend most
// of that on cache misses and divisions once they hold millions. The key
// `emptyKey` is never used (cell coordinates stay far below 2^31 and no
// link lives at that address); the table grows by half when 85 % full.
template <typename V>
class IdxFlatMap {
public:
    static constexpr uint64_t emptyKey = 0x8000000000000000ull;

    size_t size() const { return count_; }
    size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }

    V* find(uint64_t key)
    {
        if (slots_.empty())
            return nullptr;
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.key == emptyKey)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }
    const V* find(uint64_t key) const { return const_cast<IdxFlatMap*>(this)->find(key); }

    V& operator[](uint64_t key)
    {
        if ((count_ + 1) * 20 > slots_.size() * 17)
            Grow();
        for (size_t i = Home(key);; i = Next(i)) {
            Slot& s = slots_[i];
            if (s.key == emptyKey) {
                s.key = key;
                s.value = V();
                ++count_;
                return s.value;
            }
            if (s.key == key)
                return s.value;
        }
    }

    void erase(uint64_t key)
    {
        if (slots_.empty())
            return;
        size_t i = Home(key);
        for (;; i = Next(i)) {
            if (slots_[i].key == emptyKey)
                return;
            if (slots_[i].key == key)
                break;
        }
        // Shift back the slots of the run after the hole that may fill it:
        // those whose home is not cyclically in (hole, slot].
        for (size_t j = Next(i);; j = Next(j)) {
            Slot& s = slots_[j];
            if (s.key == emptyKey)
                break;
            const size_t home = Home(s.key);
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots_[i].key = s.key;
                slots_[i].value = std::move(s.value);
                i = j;
            }
        }
        slots_[i].key = emptyKey;
        slots_[i].value = V();
        --count_;
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        count_ = 0;
    }

    template <typename F>
    void ForEach(F f) const
    {
        for (const Slot& s : slots_) {
            if (s.key != emptyKey)
                f(s.key, s.value);
        }
    }

private:
    struct Slot {
        uint64_t key = emptyKey;
        V value{};
    };

    size_t Home(uint64_t key) const
    {
        const uint64_t mixed = (key ^ (key >> 29)) * 0xbf58476d1ce4e5b9ull;
        return static_cast<size_t>((static_cast<unsigned __int128>(mixed ^ (mixed >> 32)) * slots_.size()) >> 64);
    }
    size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? 16 : old.size() + old.size() / 2);
        count_ = 0;
        for (Slot& s : old) {
            if (s.key != emptyKey)
                (*this)[s.key] = std::move(s.value);
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

struct QTREE_INDEX {
    QTREE_INDEX_PIECES_PROC pieces = nullptr;
    int shift = 0;             // cell side is 1 << shift
    long items = 0;
    long builtFor = 0;         // item count when the cell side was chosen
    long entries = 0;
    IdxFlatMap<QTREE_INDEX_CELL> cells;
    std::vector<QTREE_LINK*> wide;   // items spanning too many cells
};

namespace {

// Where each registered item is, so that removal needs neither the tree nor
// the item's geometry (which may have changed since).
struct IdxPlace {
    uint64_t key;    // the cell
    SCOORD xmin;     // left edge of the box registered there
};

struct IdxRegistration {
    QTREE_INDEX* index = nullptr;
    std::vector<IdxPlace> cells;   // empty for a wide item
    bool wide = false;
};

bool IdxEntryBefore(const QTREE_INDEX_ENTRY& e, SCOORD x)
{
    return e.box.xmin < x;
}

uint64_t IdxLinkKey(const QTREE_LINK* link)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(link));
}

IdxFlatMap<IdxRegistration>& IdxRegistry()
{
    static IdxFlatMap<IdxRegistration> registry;
    return registry;
}

long idxLive = 0;   // indexes in existence

constexpr int idxMinShift = 7;
constexpr int idxMaxShift = 30;
constexpr long idxMaxItemCells = 1024;   // an item touching more cells is kept as wide
constexpr long idxRegrowFactor = 4;      // the cell side is chosen again when the count grows this much
constexpr long idxRegrowSlack = 256;
constexpr SCOORD idxWholeItem = 0x7fffffff;

uint64_t IdxKey(int64_t cx, int64_t cy)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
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

void IdxRegister(QTREE_INDEX* index, QTREE_LINK* link)
{
    static std::vector<SRECT> boxes;
    static std::vector<IdxCellBox> touched;
    boxes.clear();
    index->pieces(link, static_cast<SCOORD>(int64_t{1} << index->shift), &boxes);
    IdxRegistration reg;
    reg.index = index;
    if (!IdxCellsOf(index->shift, boxes, idxMaxItemCells, &touched)) {
        reg.wide = true;
        index->wide.push_back(link);
    } else {
        reg.cells.reserve(touched.size());
        for (const IdxCellBox& t : touched) {
            QTREE_INDEX_CELL& cell = index->cells[t.key];
            auto at = std::upper_bound(cell.entries.begin(), cell.entries.end(), t.box.xmin,
                                       [](SCOORD x, const QTREE_INDEX_ENTRY& e) { return x < e.box.xmin; });
            cell.entries.insert(at, {link, t.box});
            cell.maxWidth = std::max(cell.maxWidth, int64_t{t.box.xmax} - t.box.xmin);
            reg.cells.push_back({t.key, t.box.xmin});
        }
        index->entries += static_cast<long>(reg.cells.size());
    }
    ++index->items;
    IdxRegistry()[IdxLinkKey(link)] = std::move(reg);
}

void IdxUnregister(QTREE_INDEX* index, const QTREE_LINK* link, const IdxRegistration& reg)
{
    if (reg.wide) {
        auto it = std::find(index->wide.begin(), index->wide.end(), link);
        if (it != index->wide.end()) {
            *it = index->wide.back();
            index->wide.pop_back();
        }
    } else {
        for (const IdxPlace& place : reg.cells) {
            QTREE_INDEX_CELL* cell = index->cells.find(place.key);
            if (!cell)
                continue;
            std::vector<QTREE_INDEX_ENTRY>& v = cell->entries;
            auto it = std::lower_bound(v.begin(), v.end(), place.xmin, IdxEntryBefore);
            for (; it != v.end() && it->box.xmin == place.xmin; ++it) {
                if (it->link == link) {
                    v.erase(it);
                    break;
                }
            }
            if (v.empty())
                index->cells.erase(place.key);
        }
        index->entries -= static_cast<long>(reg.cells.size());
    }
    --index->items;
}

// Forgets every registration of the index (the items may be gone already:
// their addresses are only compared).
void IdxForgetAll(QTREE_INDEX* index)
{
    auto& registry = IdxRegistry();
    index->cells.ForEach([&](uint64_t, const QTREE_INDEX_CELL& cell) {
        for (const QTREE_INDEX_ENTRY& entry : cell.entries)
            registry.erase(IdxLinkKey(entry.link));
    });
    for (QTREE_LINK* link : index->wide)
        registry.erase(IdxLinkKey(link));
    index->cells.clear();
    index->wide.clear();
    index->items = 0;
    index->entries = 0;
}

// A cell side that gives about one item per cell over the items' extent.
int IdxChooseShift(QTREE* tree, QTREE_INDEX* index, long count)
{
    std::vector<SRECT> boxes;
    SRECT all;
    RectSetEmpty(&all);
    IdxForEachItem(tree, [&](QTREE_LINK* link) {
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
    IdxForgetAll(index);
    long count = 0;
    IdxForEachItem(tree, [&](QTREE_LINK*) { ++count; });
    index->shift = IdxChooseShift(tree, index, count);
    index->builtFor = count;
    IdxForEachItem(tree, [&](QTREE_LINK* link) { IdxRegister(index, link); });
}

} // namespace

int QTreeIndexEnable(QTREE* tree, QTREE_INDEX_PIECES_PROC proc)
{
    if (tree->index)
        return 0;
    if (!tree->root || !proc || MemoryTakeAllocation())
        return memFullErr;
    try {
        tree->index = new QTREE_INDEX;
        tree->index->pieces = proc;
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

bool QTreeIndexQuery(QTREE* tree, const std::vector<SRECT>& boxes, std::vector<void*>* out)
{
    QTREE_INDEX* index = tree->index;
    if (!index)
        return false;
    // Looking up a cell costs about as much as passing a few items in a walk.
    long limit = index->items / 2 + 1024;
    for (const SRECT& b : boxes) {
        if (!IdxBoxUsable(b))
            continue;
        int64_t nx = (int64_t{b.xmax} >> index->shift) - (int64_t{b.xmin} >> index->shift) + 1;
        int64_t ny = (int64_t{b.ymax} >> index->shift) - (int64_t{b.ymin} >> index->shift) + 1;
        limit -= static_cast<long>(std::min<int64_t>(nx * ny, int64_t{1} << 40));
        if (limit < 0)
            return false;
    }
    size_t start = out->size();
    for (const SRECT& b : boxes) {
        if (!IdxBoxUsable(b))
            continue;
        int64_t x0 = int64_t{b.xmin} >> index->shift, x1 = int64_t{b.xmax} >> index->shift;
        int64_t y0 = int64_t{b.ymin} >> index->shift, y1 = int64_t{b.ymax} >> index->shift;
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                const QTREE_INDEX_CELL* cell = index->cells.find(IdxKey(x, y));
                if (!cell)
                    continue;
                const QTREE_INDEX_CELL& c = *cell;
                int64_t from = std::max<int64_t>(int64_t{b.xmin} - c.maxWidth, INT32_MIN);
                auto it = std::lower_bound(c.entries.begin(), c.entries.end(), static_cast<SCOORD>(from),
                                           IdxEntryBefore);
                for (; it != c.entries.end() && it->box.xmin <= b.xmax; ++it) {
                    if (IdxMeet(it->box, b))
                        out->push_back(it->link);
                }
            }
        }
    }
    out->insert(out->end(), index->wide.begin(), index->wide.end());
    std::sort(out->begin() + static_cast<std::ptrdiff_t>(start), out->end());
    out->erase(std::unique(out->begin() + static_cast<std::ptrdiff_t>(start), out->end()), out->end());
    return true;
}

void QTreeIndexGetStats(const QTREE* tree, QTREE_INDEX_STATS* out)
{
    *out = QTREE_INDEX_STATS{};
    const QTREE_INDEX* index = tree->index;
    if (!index)
        return;
    out->items = index->items;
    out->wideItems = static_cast<long>(index->wide.size());
    out->cells = static_cast<long>(index->cells.size());
    out->entries = index->entries;
    out->cellSide = QTreeIndexCellSide(tree);
    // Cells: hash node, vector and entries; items: registry node and cell keys.
    // The cell table, the entries and places, and this index's share of the
    // registrations' table (which all indexes share).
    const auto& registry = IdxRegistry();
    const size_t registryShare =
        registry.size() ? registry.Bytes() / registry.size() * static_cast<size_t>(out->items) : 0;
    out->bytes = index->cells.Bytes() +
                 static_cast<size_t>(out->entries) * (sizeof(QTREE_INDEX_ENTRY) + sizeof(IdxPlace)) + registryShare;
}

void QtIndexAdd(QTREE* tree, QTREE_LINK* link)
{
    QTREE_INDEX* index = tree->index;
    auto& registry = IdxRegistry();
    if (IdxRegistration* old = registry.find(IdxLinkKey(link))) {
        IdxUnregister(old->index, link, *old);
        registry.erase(IdxLinkKey(link));
    }
    // Short of memory the tree goes on without its index: the walks find
    // what the index would.
    if (MemoryTakeAllocation()) {
        QtIndexFree(tree);
        return;
    }
    try {
        if (index->items + 1 > idxRegrowFactor * index->builtFor + idxRegrowSlack ||
            (index->builtFor > idxRegrowFactor * (index->items + 1) + idxRegrowSlack)) {
            IdxRebuild(tree, index);   // the new item is linked already: it is among them
            return;
        }
        IdxRegister(index, link);
    } catch (const std::bad_alloc&) {
        QtIndexFree(tree);
    }
}

void QtIndexRemove(QTREE_LINK* link)
{
    auto& registry = IdxRegistry();
    IdxRegistration* found = registry.find(IdxLinkKey(link));
    if (!found)
        return;
    IdxUnregister(found->index, link, *found);
    registry.erase(IdxLinkKey(link));
}

void QtIndexFree(QTREE* tree)
{
    if (!tree->index)
        return;
    IdxForgetAll(tree->index);
    delete tree->index;
    tree->index = nullptr;
    --idxLive;
}

bool QtIndexAny()
{
    return idxLive > 0;
}
