// Contours (boundary loops of the faces) and areas of a shape.
#include "Geometry/ShapeMerge.h"

#include "Geometry/ContourNesting.h"
#include "Geometry/Curve.h"
#include "Geometry/FlatMap_p.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/Spin.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr SFIXED contourLowAngle = 0x40000;     // angles below 4 degrees count as a full turn more
constexpr SFIXED contourFullTurn = 0x1680000;
constexpr int contourShortLoop = 20;            // loops up to this many half-edges are walked directly
constexpr int64_t contourRayEntriesPerHalf = 4;  // band table entries per half-edge at most

// RectTestIntersect and RectPointIn, inline for the loops of the nesting.
inline bool ContourRectsMeet(const SRECT& a, const SRECT& b)
{
    return a.xmin != rectEmptyValue && b.xmin != rectEmptyValue && a.xmin <= b.xmax && b.xmin <= a.xmax &&
           a.ymin <= b.ymax && b.ymin <= a.ymax;
}

inline bool ContourRectHolds(const SRECT& r, const SPOINT& p)
{
    return r.xmin != rectEmptyValue && p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

// The point a contour's nesting tests start from: the middle of its first
// half-edge's curve (fixed while the contour lives).
void ContourMidpoint(const SHAPE_CONTOUR* c, SPOINT* out)
{
    CurveCalcPoint(&HalfEdge(c->firstHalf)->curve, 0x8000, out);
}

SFIXED ContourHalfAngle(const SHAPE_EDGE_HALF* h)
{
    CURVE c;
    HalfDirectedCurve(h, &c);
    SFIXED a = CurveTangentAngle(&c, 0);
    if (a < contourLowAngle)
        a += contourFullTurn;
    return a;
}

// While the contours of a shape are built, long sibling lists get a bounds
// index so that a new contour meets only the siblings whose bounds touch its
// own, in the order the list holds them. Lists only grow at their end and
// lose members one at a time while the contours are built, so a rising
// sequence number keeps the list order.
bool contourNestIndexOn = true;
constexpr int contourNestIndexMin = 32;     // shorter lists are scanned directly
constexpr int contourNestScansBeforeIndex = 16;   // contours a build places into a list before indexing it
// The finest cells are 64 twips wide. A query looks up its cells at every
// level, and levels finer than that held too few loops to be worth their
// look-ups: with them the nesting of 2,000 random lines took about a fifth
// longer.
constexpr int contourNestFinestShift = 14;
constexpr int contourNestLevelStep = 3;   // cell sides grow eightfold from one level to the next
constexpr int contourNestLevels = (32 - contourNestFinestShift) / contourNestLevelStep + 1;
constexpr int64_t contourNestProbeMost = 8;   // cells a query looks up one by one

// The cells of a nesting grid's levels. A level's cells are 2^shift twips
// wide; a rectangle goes into the finest level whose cells are at least as
// wide as its longer side, and a level keeps the extent of the cells it has.
struct ContourNestCells {
    int64_t x0, x1, y0, y1;
};

int ContourNestShift(int level)
{
    return contourNestFinestShift + contourNestLevelStep * level;
}

int ContourNestLevelOf(const SRECT& r)
{
    const int64_t span = std::max(int64_t{r.xmax} - r.xmin, int64_t{r.ymax} - r.ymin);
    int level = 0;
    while (level + 1 < contourNestLevels && (int64_t{1} << ContourNestShift(level)) < span)
        ++level;
    return level;
}

ContourNestCells ContourNestCellsOf(const SRECT& r, int level)
{
    const int shift = ContourNestShift(level);
    return {int64_t{r.xmin} >> shift, int64_t{r.xmax} >> shift, int64_t{r.ymin} >> shift, int64_t{r.ymax} >> shift};
}

struct ContourNestExtent {
    long entries = 0;
    // The cells that exist lie within these (when entries > 0).
    int64_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    void Take(const ContourNestCells& c)
    {
        if (entries++ == 0) {
            xmin = c.x0, xmax = c.x1, ymin = c.y0, ymax = c.y1;
        } else {
            xmin = std::min(xmin, c.x0), xmax = std::max(xmax, c.x1);
            ymin = std::min(ymin, c.y0), ymax = std::max(ymax, c.y1);
        }
    }

    // The cells of `level` under `r` that may exist; false when none.
    bool Clip(const SRECT& r, int level, ContourNestCells* out) const
    {
        if (entries == 0)
            return false;
        const ContourNestCells c = ContourNestCellsOf(r, level);
        *out = {std::max(c.x0, xmin), std::min(c.x1, xmax), std::max(c.y0, ymin), std::min(c.y1, ymax)};
        return out->x0 <= out->x1 && out->y0 <= out->y1;
    }
};

// The keys a table of the nesting index may hold, one bit for each hashed
// key: most lookups of cells and rows that do not exist end on one word
// here instead of running through the table's probes.
class ContourNestKeyFilter {
public:
    bool MayHold(uint64_t key) const
    {
        if (bits_.empty())
            return false;
        const uint64_t b = Bit(key);
        return (bits_[b >> 6] >> (b & 63)) & 1;
    }

    // Notes `key`, just added to `table` (which holds `count` keys).
    void Note(uint64_t key, size_t count, const IdxFlatMap<uint32_t>& table)
    {
        if (count * contourNestFilterBitsPerKey > bits_.size() * 64) {
            size_t words = 1;
            while (words * 64 < count * contourNestFilterBitsPerKey * 2)
                words *= 2;
            bits_.assign(words, 0);
            shift_ = 64;
            for (size_t n = words * 64; n > 1; n /= 2)
                --shift_;
            table.ForEach([this](uint64_t k, uint32_t) { Set(k); });
        }
        Set(key);
    }

    size_t Bytes() const { return bits_.capacity() * sizeof(uint64_t); }

private:
    static constexpr size_t contourNestFilterBitsPerKey = 16;

    uint64_t Bit(uint64_t key) const
    {
        const uint64_t mixed = (key ^ (key >> 31)) * 0x9e3779b97f4a7c15ull;
        return mixed >> shift_;
    }
    void Set(uint64_t key)
    {
        const uint64_t b = Bit(key);
        bits_[b >> 6] |= uint64_t{1} << (b & 63);
    }

    std::vector<uint64_t> bits_;
    int shift_ = 64;
};

struct ContourNestEntry {
    SHAPE_CONTOUR* contour;
    uint64_t seq;
    SPOINT mid;     // the contour's midpoint
};

class ContourNestList {
public:
    // The last member of the list.
    SHAPE_CONTOUR* tail = nullptr;

    void Add(SHAPE_CONTOUR* c, uint64_t seq)
    {
        tail = c;
        uint32_t slot;
        if (const uint32_t* known = slotOf_.find(MemberKey(c))) {
            slot = *known;
            members_[slot].seq = seq;
        } else {
            slot = static_cast<uint32_t>(members_.size());
            slotOf_[MemberKey(c)] = slot;
            Member m{c, seq, {}, (c->flags & SHAPE_CONTOUR::contourEnclosesFill) != 0};
            ContourMidpoint(c, &m.mid);
            members_.push_back(m);
        }
        const SRECT& r = c->bounds;
        if (RectIsEmpty(&r))
            return;     // meets nothing
        const SPOINT mid = members_[slot].mid;
        const bool fills = members_[slot].fills;
        if (r.xmin > r.xmax || r.ymin > r.ymax) {
            odd_.push_back({r, mid, slot, fills, seq});
            return;
        }
        const int level = ContourNestLevelOf(r);
        Level& lv = levels_[level];
        const ContourNestCells cells = ContourNestCellsOf(r, level);
        lv.Take(cells);
        for (int64_t y = cells.y0; y <= cells.y1; ++y) {
            for (int64_t x = cells.x0; x <= cells.x1; ++x) {
                uint32_t cell;
                const uint32_t* known = lv.cellKeys.MayHold(CellKey(x, y)) ? lv.cells.find(CellKey(x, y)) : nullptr;
                if (known) {
                    cell = *known;
                } else {
                    cell = static_cast<uint32_t>(lv.cellStore.size());
                    lv.cellStore.emplace_back();
                    lv.cells[CellKey(x, y)] = cell;
                    lv.cellKeys.Note(CellKey(x, y), lv.cells.size(), lv.cells);
                    uint32_t rowAt;
                    const uint32_t* knownRow = lv.rowKeys.MayHold(RowKey(y)) ? lv.rows.find(RowKey(y)) : nullptr;
                    if (knownRow) {
                        rowAt = *knownRow;
                    } else {
                        rowAt = static_cast<uint32_t>(lv.rowStore.size());
                        lv.rowStore.emplace_back();
                        lv.rows[RowKey(y)] = rowAt;
                        lv.rowKeys.Note(RowKey(y), lv.rows.size(), lv.rows);
                    }
                    std::vector<RowCell>& row = lv.rowStore[rowAt];
                    auto at = std::lower_bound(row.begin(), row.end(), x,
                                               [](const RowCell& rc, int64_t v) { return rc.x < v; });
                    row.insert(at, RowCell{x, cell});
                    ++lv.rowCells;
                }
                lv.cellStore[cell].push_back({r, mid, slot, fills, seq});
                ++stored_;
            }
        }
    }

    // Whether `c` was ever added.
    bool Holds(const SHAPE_CONTOUR* c) const { return slotOf_.find(MemberKey(c)) != nullptr; }

    void Remove(SHAPE_CONTOUR* c)
    {
        if (tail == c)
            tail = c->prev;
        if (const uint32_t* slot = slotOf_.find(MemberKey(c)))
            members_[*slot].seq = 0;
    }

    // The members other than `c` whose bounds meet those of `c` and whose
    // placement against `c` can change something, in list order. A cell
    // holds many members that miss a small rectangle inside it: only those
    // that meet it are kept and sorted. Each registration keeps the bounds
    // its member had when added (a contour's bounds are fixed when it is
    // made), and each member its kind and midpoint, so that those passed
    // over are never reached: loops of one kind whose midpoints miss each
    // other's bounds (see ContourPlaceSibling) and those that miss `c`.
    void Query(const SHAPE_CONTOUR* c, const SPOINT& cMid, std::vector<ContourNestEntry>* out) const
    {
        out->clear();
        const SRECT& r = c->bounds;
        const bool cFills = (c->flags & SHAPE_CONTOUR::contourEnclosesFill) != 0;
        auto take = [&](const Stored& e) {
            // The registration's own copy of its member's kind and midpoint
            // passes over most of them before the member is read.
            if (e.fills == cFills && !ContourRectHolds(e.bounds, cMid) && !ContourRectHolds(r, e.mid))
                return;
            const Member& m = members_[e.slot];
            if (m.seq != e.seq || m.contour == c)
                return;
            out->push_back({m.contour, e.seq, m.mid});
        };
        // Registrations in cells hold well-formed bounds, as `r` is (the
        // caller queries only those): they meet when they overlap on both
        // axes.
        auto takeCell = [&](const std::vector<Stored>& cell) {
            for (const Stored& e : cell) {
                if (e.bounds.xmin <= r.xmax && r.xmin <= e.bounds.xmax && e.bounds.ymin <= r.ymax &&
                    r.ymin <= e.bounds.ymax)
                    take(e);
            }
        };
        for (const Stored& e : odd_) {
            if (ContourRectsMeet(e.bounds, r))
                take(e);
        }
        for (int level = 0; level < contourNestLevels; ++level) {
            const Level& lv = levels_[level];
            ContourNestCells under;
            if (!lv.Clip(r, level, &under))
                continue;
            const int64_t x0 = under.x0, x1 = under.x1, y0 = under.y0, y1 = under.y1;
            int64_t cells = (x1 - x0 + 1) * (y1 - y0 + 1);
            if (cells > contourNestProbeMost) {
                // A wide rectangle: the cells that exist inside it, from the
                // rows it covers (or from every row the level holds, when
                // there are fewer of those), each row's cells in order of x.
                // The order the members are met in does not matter: they
                // are sorted below.
                auto takeRow = [&](const std::vector<RowCell>& row) {
                    auto at = std::lower_bound(row.begin(), row.end(), x0,
                                               [](const RowCell& rc, int64_t v) { return rc.x < v; });
                    for (; at != row.end() && at->x <= x1; ++at)
                        takeCell(lv.cellStore[at->cell]);
                };
                if (static_cast<size_t>(y1 - y0 + 1) <= lv.rows.size()) {
                    for (int64_t y = y0; y <= y1; ++y) {
                        if (!lv.rowKeys.MayHold(RowKey(y)))
                            continue;
                        if (const uint32_t* row = lv.rows.find(RowKey(y)))
                            takeRow(lv.rowStore[*row]);
                    }
                } else {
                    lv.rows.ForEach([&](uint64_t key, uint32_t row) {
                        const auto y = static_cast<int64_t>(key);
                        if (y >= y0 && y <= y1)
                            takeRow(lv.rowStore[row]);
                    });
                }
                continue;
            }
            for (int64_t y = y0; y <= y1; ++y) {
                for (int64_t x = x0; x <= x1; ++x) {
                    if (!lv.cellKeys.MayHold(CellKey(x, y)))
                        continue;
                    if (const uint32_t* cell = lv.cells.find(CellKey(x, y)))
                        takeCell(lv.cellStore[*cell]);
                }
            }
        }
        std::sort(out->begin(), out->end(),
                  [](const ContourNestEntry& a, const ContourNestEntry& b) { return a.seq < b.seq; });
        out->erase(std::unique(out->begin(), out->end(),
                               [](const ContourNestEntry& a, const ContourNestEntry& b) { return a.seq == b.seq; }),
                   out->end());
    }

    // About the memory the list's index takes (vectors, hash tables).
    size_t Bytes() const
    {
        size_t bytes = sizeof(*this) + odd_.capacity() * sizeof(Stored) + stored_ * sizeof(Stored) +
                       members_.capacity() * sizeof(Member) + slotOf_.Bytes();
        for (const Level& lv : levels_)
            bytes += lv.cells.Bytes() + lv.cellKeys.Bytes() + lv.rowKeys.Bytes() + lv.cellStore.capacity() * sizeof(lv.cellStore[0]) + lv.rows.Bytes() +
                     lv.rowStore.capacity() * sizeof(lv.rowStore[0]) + lv.rowCells * sizeof(RowCell);
        return bytes;
    }

private:
    // Keys of cells, rows and members (cell numbers are those of 32-bit
    // coordinates shifted by 8 at least, so no key is the table's empty one).
    static uint64_t CellKey(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffu);
    }
    static uint64_t RowKey(int64_t y) { return static_cast<uint64_t>(y); }
    static uint64_t MemberKey(const SHAPE_CONTOUR* c)
    {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c));
    }

    // A member's registration in a cell, with the member's bounds, kind and
    // midpoint (fixed while the contour lives).
    struct Stored {
        SRECT bounds;
        SPOINT mid;
        uint32_t slot;
        bool fills;
        uint64_t seq;
    };
    struct Member {
        SHAPE_CONTOUR* contour;
        uint64_t seq;     // 0 once the member has left the list
        SPOINT mid;       // the contour's midpoint
        bool fills;       // whether the contour encloses its fill
    };
    // A cell of a row: its column and its place in the level's cells.
    struct RowCell {
        int64_t x;
        uint32_t cell;
    };
    struct Level : ContourNestExtent {
        IdxFlatMap<uint32_t> cells;                    // CellKey to the cell's place in cellStore
        ContourNestKeyFilter cellKeys, rowKeys;        // the keys of cells and rows
        std::vector<std::vector<Stored>> cellStore;    // the registrations of each cell
        IdxFlatMap<uint32_t> rows;                     // RowKey to the row's place in rowStore
        std::vector<std::vector<RowCell>> rowStore;    // the cells of each row, in order of x
        size_t rowCells = 0;
    };
    Level levels_[contourNestLevels];
    std::vector<Stored> odd_;
    size_t stored_ = 0;   // registrations in cells
    std::vector<Member> members_;
    IdxFlatMap<uint32_t> slotOf_;   // MemberKey to the member's slot
};

// The edges of a long loop in bands of y, one entry per half-edge of the
// loop (an edge with both sides on the loop counts twice), so that a point
// test sums the crossings of the few edges in the point's band instead of
// walking the shape's tree along the ray. An edge goes into every band its
// control hull reaches; edges spanning many bands make the bands coarser, so
// that the table holds at most a few entries per half-edge.
class ContourRayTable {
public:
    // False when the loop is not a closed loop of exactly the contour's
    // half-edges.
    bool Build(SHAPE_CONTOUR* c)
    {
        std::vector<const SHAPE_EDGE*> edges;
        SHAPE_EDGE_HALF* start = c->firstHalf;
        SHAPE_EDGE_HALF* h = start;
        int32_t n = 0;
        do {
            if (!h || h->contour != c)
                return false;
            if (h == start && n > 0)
                return false;   // the loop is shorter than the contour's count
            edges.push_back(HalfEdge(h));
            h = ShapeLoopNext(h);
        } while (++n < c->nHalves);
        if (h != start)
            return false;
        y0_ = c->bounds.ymin;
        const int64_t span = int64_t{c->bounds.ymax} - y0_ + 1;
        const int64_t maxEntries = contourRayEntriesPerHalf * static_cast<int64_t>(edges.size());
        int64_t bands = std::clamp<int64_t>(c->nHalves / 2, 1, 4096);
        for (;;) {
            bandHeight_ = std::max<int64_t>(1, (span + bands - 1) / bands);
            const int64_t count = (span + bandHeight_ - 1) / bandHeight_;
            int64_t entries = 0;
            for (const SHAPE_EDGE* e : edges) {
                int64_t lo, hi;
                YRange(e->curve, &lo, &hi);
                entries += static_cast<int64_t>(Band(hi, count) - Band(lo, count)) + 1;
            }
            if (entries <= maxEntries || bands == 1) {
                bands_.assign(static_cast<size_t>(count), {});
                break;
            }
            bands = std::max<int64_t>(1, bands / 2);
        }
        for (const SHAPE_EDGE* e : edges) {
            int64_t lo, hi;
            YRange(e->curve, &lo, &hi);
            for (size_t b = Band(lo); b <= Band(hi); ++b)
                bands_[b].push_back(e);
        }
        return true;
    }

    // The crossings of the ray to the right of `p`, for a point inside the
    // loop's bounds.
    uint32_t Crossings(const SPOINT* p) const
    {
        uint32_t sum = 0;
        for (const SHAPE_EDGE* e : bands_[Band(p->y)])
            sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0));
        return sum;
    }

    size_t Bytes() const
    {
        size_t bytes = sizeof(*this) + bands_.capacity() * sizeof(bands_[0]);
        for (const auto& band : bands_)
            bytes += band.capacity() * sizeof(band[0]);
        return bytes;
    }

private:
    static void YRange(const CURVE& cv, int64_t* lo, int64_t* hi)
    {
        *lo = std::min({cv.anchor1.y, cv.anchor2.y, cv.control.y});
        *hi = std::max({cv.anchor1.y, cv.anchor2.y, cv.control.y});
    }

    size_t Band(int64_t y, int64_t count) const
    {
        int64_t b = (y - y0_) / bandHeight_;
        return static_cast<size_t>(std::clamp<int64_t>(b, 0, count - 1));
    }
    size_t Band(int64_t y) const { return Band(y, static_cast<int64_t>(bands_.size())); }

    int64_t y0_ = 0;
    int64_t bandHeight_ = 1;
    std::vector<std::vector<const SHAPE_EDGE*>> bands_;
};

// Nodes a build's walk has passed whose count is not their length, kept
// until a ray meets one. Rays are rows (a point and the right end of a
// loop's bounds): the nodes are kept in bands of y over the tree's box, each
// node in the bands its box covers, so that a ray looks only at the nodes of
// its own band. A node's box is fixed, and the walk passes a node once.
class ContourRecountedNodes {
public:
    // Calls `recount(node)` for each kept node other than `current` whose box
    // meets the row `ray` (the root meets every ray) and lets it go.
    template <class Recount>
    void TakeMet(const SRECT& ray, const QTREE_NODE* current, Recount recount)
    {
        if (live_ == 0)
            return;
        auto met = [&](uint32_t at) {
            const Kept& k = kept_[at];
            return k.root || ContourRectsMeet(k.box, ray);
        };
        auto scan = [&](std::vector<uint32_t>& list) {
            for (size_t i = 0; i < list.size();) {
                const uint32_t at = list[i];
                Kept& k = kept_[at];
                if (!k.node) {
                    // Let go through another band.
                    list[i] = list.back();
                    list.pop_back();
                } else if (met(at) && k.node != current) {
                    QTREE_NODE* node = k.node;
                    k.node = nullptr;
                    --live_;
                    list[i] = list.back();
                    list.pop_back();
                    recount(node);
                } else {
                    ++i;
                }
            }
        };
        scan(roots_);
        if (ray.ymin == ray.ymax) {
            scan(bands_[Band(ray.ymin)]);
        } else {
            const size_t first = ray.ymin <= ray.ymax ? Band(ray.ymin) : 0;
            const size_t last = ray.ymin <= ray.ymax ? Band(ray.ymax) : bands_.size() - 1;
            for (size_t b = first; b <= last; ++b)
                scan(bands_[b]);
        }
    }

    // Keeps `node` (the tree's root when `root`); `range` is the box of the
    // tree's root, which holds every node's box.
    void Add(QTREE_NODE* node, const SRECT& box, bool root, const SRECT& range)
    {
        if (bands_.empty()) {
            y0_ = range.ymin;
            const int64_t span = int64_t{range.ymax} - range.ymin + 1;
            shift_ = 0;
            while ((span >> shift_) > static_cast<int64_t>(contourRecountBands))
                ++shift_;
            bands_.resize(static_cast<size_t>(((span - 1) >> shift_) + 1));
        }
        const auto at = static_cast<uint32_t>(kept_.size());
        kept_.push_back({box, node, root});
        ++live_;
        if (root || box.xmin == rectEmptyValue || box.xmin > box.xmax || box.ymin > box.ymax) {
            roots_.push_back(at);   // tested by every ray
            return;
        }
        for (size_t b = Band(box.ymin); b <= Band(box.ymax); ++b)
            bands_[b].push_back(at);
    }

private:
    static constexpr int64_t contourRecountBands = 512;

    size_t Band(int64_t y) const
    {
        const int64_t b = (y - y0_) >> shift_;
        return static_cast<size_t>(std::clamp<int64_t>(b, 0, static_cast<int64_t>(bands_.size()) - 1));
    }

    struct Kept {
        SRECT box;
        QTREE_NODE* node;   // null once let go
        bool root;
    };
    std::vector<Kept> kept_;
    std::vector<uint32_t> roots_;
    std::vector<std::vector<uint32_t>> bands_;
    size_t live_ = 0;
    int64_t y0_ = 0;
    int shift_ = 0;
};

// The index of one contour build; lists are keyed by their parent (null for
// the shape's top list).
struct ContourNestIndex {
    SHAPE* shape = nullptr;
    SRECT walked{};     // the rectangle whose edges the build walks
    uint64_t nextSeq = 0;
    std::unordered_map<SHAPE_CONTOUR*, std::unique_ptr<ContourNestList>> lists;
    std::unordered_map<SHAPE_CONTOUR*, int> scans;   // contours placed into a list not indexed yet
    std::vector<ContourNestEntry> found;
    std::unordered_map<SHAPE_CONTOUR*, std::unique_ptr<ContourRayTable>> rays;   // null: no table
    const QTREE_ITER* walk = nullptr;              // the build's walk of its rectangle
    QTREE_NODE* current = nullptr;                 // the walk's node when a contour was last made
    // `current` when a test may have recounted it while the walk was in it
    // (else the walk's own count of it is its length); null otherwise.
    QTREE_NODE* touched = nullptr;
    // Passed nodes whose count is not their length, until a test's ray
    // meets them.
    ContourRecountedNodes recounted;
    IdxFlatMap<uint16_t> nodeEdges;   // edges in a node's list (fixed during a build), by the node's address
    std::vector<SRECT> raysNotWalked;
    // Nodes the build's walk never visits (their boxes miss its rectangle)
    // whose counts differ from their lengths, found when a test's ray first
    // leaves the rectangle: a walk along a ray recounts those it meets.
    bool outsideKnown = false;
    std::vector<QTREE_NODE*> outside;
};

bool contourTopIndexOn = true;

inline bool ContourBoundsWellFormed(const SRECT& r)
{
    return !RectIsEmpty(&r) && r.xmin <= r.xmax && r.ymin <= r.ymax;
}

} // namespace

// The top-level contours of a shape by their bounds, kept across merges
// while the top list changes: contours come at its end, with rising
// sequence numbers, and leave one at a time. A registration whose contour
// has left (or been freed, and its memory taken again) no longer matches the
// number the contour holds here, and is passed over until the index is
// rebuilt, once more registrations have gone stale than stay.
class ShapeTopLoops {
public:
    // The last member of the top list.
    SHAPE_CONTOUR* tail = nullptr;

    void Add(SHAPE_CONTOUR* c)
    {
        const uint64_t seq = ++nextSeq_;
        seqOf_[c] = seq;
        tail = c;
        const Entry e{c, seq, c->bounds};
        const SRECT& r = c->bounds;
        const bool formed = ContourBoundsWellFormed(r);
        if (!formed || (c->flags & SHAPE_CONTOUR::contourChildSpills))
            wide_.push_back(e);
        if (!formed)
            return;
        const int level = ContourNestLevelOf(r);
        Level& lv = levels_[level];
        const ContourNestCells cells = ContourNestCellsOf(r, level);
        lv.Take(cells);
        for (int64_t y = cells.y0; y <= cells.y1; ++y) {
            for (int64_t x = cells.x0; x <= cells.x1; ++x)
                lv.cells[CellKey(x, y)].push_back(e);
        }
    }

    bool Holds(const SHAPE_CONTOUR* c) const { return seqOf_.count(c) != 0; }

    // `c` leaves the top list (still linked in it).
    void Remove(SHAPE_CONTOUR* c)
    {
        auto it = seqOf_.find(c);
        if (it == seqOf_.end())
            return;
        if (tail == c)
            tail = c->prev;
        seqOf_.erase(it);
        ++stale_;
    }

    // `c` has been marked as having contours below it that may reach beyond
    // its bounds: every lookup meets it from now on.
    void Spills(SHAPE_CONTOUR* c)
    {
        auto it = seqOf_.find(c);
        if (it != seqOf_.end())
            wide_.push_back({c, it->second, c->bounds});
    }

    bool WornOut() const { return stale_ > 256 && stale_ > seqOf_.size(); }

    // The members whose registered bounds meet `r` (well formed), in list
    // order; with `everyWide`, also every member whose bounds are not well
    // formed or that is marked as having contours below it reach beyond
    // them.
    void Query(const SRECT& r, bool everyWide, std::vector<SHAPE_CONTOUR*>* out)
    {
        found_.clear();
        auto take = [&](const Entry& e) {
            auto it = seqOf_.find(e.contour);
            if (it != seqOf_.end() && it->second == e.seq)
                found_.push_back(e);
        };
        for (const Entry& e : wide_) {
            if (everyWide || ContourRectsMeet(e.bounds, r))
                take(e);
        }
        for (int level = 0; level < contourNestLevels; ++level) {
            const Level& lv = levels_[level];
            ContourNestCells under;
            if (!lv.Clip(r, level, &under))
                continue;
            const int64_t x0 = under.x0, x1 = under.x1, y0 = under.y0, y1 = under.y1;
            auto takeCell = [&](const std::vector<Entry>& cell) {
                for (const Entry& e : cell) {
                    if (ContourRectsMeet(e.bounds, r))
                        take(e);
                }
            };
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(lv.cells.size())) {
                for (const auto& [key, cell] : lv.cells)
                    takeCell(cell);
                continue;
            }
            for (int64_t y = y0; y <= y1; ++y) {
                for (int64_t x = x0; x <= x1; ++x) {
                    auto it = lv.cells.find(CellKey(x, y));
                    if (it != lv.cells.end())
                        takeCell(it->second);
                }
            }
        }
        std::sort(found_.begin(), found_.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
        out->clear();
        uint64_t last = 0;
        for (const Entry& e : found_) {
            if (e.seq != last)
                out->push_back(e.contour);
            last = e.seq;
        }
    }

private:
    struct Entry {
        SHAPE_CONTOUR* contour;
        uint64_t seq;
        SRECT bounds;   // the contour's, fixed while it lives
    };
    struct Level : ContourNestExtent {
        std::unordered_map<uint64_t, std::vector<Entry>> cells;
    };
    static uint64_t CellKey(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffu);
    }

    Level levels_[contourNestLevels];
    std::vector<Entry> wide_;
    std::unordered_map<const SHAPE_CONTOUR*, uint64_t> seqOf_;   // each member's number
    size_t stale_ = 0;
    uint64_t nextSeq_ = 0;
    std::vector<Entry> found_;
};

namespace {

// The index of the shape's top-level contours, made (or made anew, once
// worn out) from the top list as it stands; null while the index is turned
// off or the top list does not end within the bound of a sound tree.
ShapeTopLoops* ContourTopIndex(SHAPE* shape)
{
    if (!contourTopIndexOn)
        return nullptr;
    if (shape->topLoops && !shape->topLoops->WornOut())
        return shape->topLoops;
    ShapeTopLoopsDrop(shape);
    auto index = std::make_unique<ShapeTopLoops>();
    const int64_t most = 2 * int64_t{shape->nEdges} + 1;
    int64_t met = 0;
    for (SHAPE_CONTOUR* c = shape->contours; c; c = c->next) {
        if (++met > most)
            return nullptr;
        index->Add(c);
    }
    shape->topLoops = index.release();
    return shape->topLoops;
}

// The index of the shape's top-level contours when there is one to read.
ShapeTopLoops* ContourTopIndexKept(SHAPE* shape)
{
    return contourTopIndexOn ? shape->topLoops : nullptr;
}

ContourNestIndex* contourNestActive = nullptr;
bool contourNodeLengthsFromTree = true;
bool contourMarkOneFill = false;   // while ShapeBuildContoursMarkingOneFill runs

static_assert((shapeContourOneFillLoop & (SHAPE_CONTOUR::contourEnclosesFill | SHAPE_CONTOUR::contourDegenerate |
                                          SHAPE_CONTOUR::contourHoleLinks | SHAPE_CONTOUR::contourFillAssigned)) == 0,
              "the build's mark is a flag of its own");
size_t contourNestLastBytes = 0;

ContourNestList* ContourNestFind(SHAPE* shape, SHAPE_CONTOUR* parent)
{
    if (!contourNestActive || contourNestActive->shape != shape)
        return nullptr;
    auto it = contourNestActive->lists.find(parent);
    return it == contourNestActive->lists.end() ? nullptr : it->second.get();
}

// Whether the sibling chain from `head` comes back to a contour it has
// passed (two walkers, one twice as fast as the other, meet).
bool ContourChainLoops(const SHAPE_CONTOUR* head)
{
    const SHAPE_CONTOUR* slow = head;
    const SHAPE_CONTOUR* fast = head;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
        if (slow == fast)
            return true;
    }
    return false;
}

// The list's index, built when the list is long enough to need one.
ContourNestList* ContourNestFor(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* head)
{
    if (!contourNestActive || contourNestActive->shape != shape)
        return nullptr;
    if (ContourNestList* list = ContourNestFind(shape, parent))
        return list;
    int n = 0;
    for (SHAPE_CONTOUR* k = head; k && n < contourNestIndexMin; k = k->next)
        ++n;
    if (n < contourNestIndexMin)
        return nullptr;
    // A build that places a few contours into a long list (a mark merged
    // into a drawing of many) scans it for those: the index, which takes
    // every member in, pays only once the list has been scanned a few times.
    // A chain that comes back on itself is cut by the index build below,
    // so the first scan of a build looks for that first.
    int& scans = contourNestActive->scans[parent];
    if (++scans == 1 && ContourChainLoops(head))
        scans = contourNestScansBeforeIndex + 1;
    if (scans <= contourNestScansBeforeIndex)
        return nullptr;
    auto list = std::make_unique<ContourNestList>();
    for (SHAPE_CONTOUR* k = head, *before = nullptr; k; before = k, k = k->next) {
        if (list->Holds(k)) {
            // The chain comes back to a contour it has passed: a damaged
            // tree, whose every walk would run on for ever (and the index
            // grow until memory runs out). It ends where it looped.
            before->next = nullptr;
            if (!parent)
                ShapeTopLoopsDrop(shape);
            ShapeFillQueueDrop(shape);
            break;
        }
        list->Add(k, ++contourNestActive->nextSeq);
    }
    ContourNestList* raw = list.get();
    contourNestActive->lists.emplace(parent, std::move(list));
    return raw;
}

class ContourNestScope {
public:
    ContourNestScope(SHAPE* shape, const SRECT& walked, const QTREE_ITER* walk)
    {
        if (contourNestIndexOn && !contourNestActive) {
            index_.shape = shape;
            index_.walked = walked;
            index_.walk = walk;
            contourNestActive = &index_;
        }
    }
    ~ContourNestScope()
    {
        if (contourNestActive != &index_)
            return;
        contourNestActive = nullptr;
        size_t bytes = 0;
        for (const auto& [parent, list] : index_.lists)
            bytes += list->Bytes();
        for (const auto& [c, table] : index_.rays)
            bytes += 48 + (table ? table->Bytes() : 0);
        bytes += index_.nodeEdges.Bytes() + index_.outside.capacity() * sizeof(QTREE_NODE*);
        contourNestLastBytes = bytes;
    }
    ContourNestScope(const ContourNestScope&) = delete;
    ContourNestScope& operator=(const ContourNestScope&) = delete;

private:
    ContourNestIndex index_;
};

SHAPE_CONTOUR*& ContourChildHead(SHAPE* shape, SHAPE_CONTOUR* parent)
{
    return parent ? parent->children : shape->contours;
}

void ContourAppendChild(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* c)
{
    if (parent && ((c->flags & SHAPE_CONTOUR::contourChildSpills) || !ShapeContourBoundsWithin(c, parent)))
        ShapeContourMarkSpills(parent);
    SHAPE_CONTOUR*& head = ContourChildHead(shape, parent);
    SHAPE_CONTOUR* last = nullptr;
    ShapeTopLoops* top = parent ? nullptr : shape->topLoops;
    if (top) {
        // The index of the top-level contours knows the last of them.
        last = contourTopIndexOn && top->tail && !top->tail->next ? top->tail : nullptr;
        top->Add(c);
    } else if (ContourNestList* list = ContourNestFor(shape, parent, head)) {
        last = list->tail;
        list->Add(c, ++contourNestActive->nextSeq);
    }
    c->next = nullptr;
    c->above = parent;
    ShapeFillQueueNote(shape, c);
    if (!head) {
        head = c;
        c->prev = nullptr;
        c->parent = parent;
        return;
    }
    if (!last) {
        last = head;
        while (last->next)
            last = last->next;
    }
    last->next = c;
    c->prev = last;
    c->parent = nullptr;
}

void ContourUnlinkChild(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* k)
{
    SHAPE_CONTOUR*& head = ContourChildHead(shape, parent);
    if (!parent && shape->topLoops)
        shape->topLoops->Remove(k);
    if (ContourNestList* list = ContourNestFind(shape, parent))
        list->Remove(k);
    if (k->prev)
        k->prev->next = k->next;
    else
        head = k->next;
    if (k->next) {
        k->next->prev = k->prev;
        if (!k->prev)
            k->next->parent = parent;
    }
    k->next = k->prev = nullptr;
    k->parent = nullptr;
    k->above = nullptr;
}

// Whether the two loops share an edge, walking the loop of `walk`.
bool ContourLoopsShareEdge(SHAPE_CONTOUR* walk, SHAPE_CONTOUR* other)
{
    SHAPE_EDGE_HALF* start = walk->firstHalf;
    SHAPE_EDGE_HALF* h = start;
    int32_t guard = walk->nHalves;
    do {
        if (HalfPartner(h)->contour == other)
            return true;
        h = ShapeLoopNext(h);
    } while (h && h != start && --guard > 0);
    return false;
}

// A walk of the tree along a rectangle recounts the edges of every node it
// visits (ShapeEdgeIterNext starts each node's count afresh). A point test
// answered by a band table does not walk, so what its walk would have left
// behind is set here. Nodes the build's own walk has still to reach are
// recounted by it; nodes it has passed are already counted, unless a test
// recounted them while the walk was inside them, leaving the walk's later
// edges on top: those are kept in `recounted` until a test's ray meets them.
bool ContourRayVisits(const QTREE_NODE* node, const SRECT& ray)
{
    return !node->parent || ContourRectsMeet(node->box, ray);
}

uint16_t ContourNodeEdges(ContourNestIndex* nest, QTREE_NODE* node);

void ContourRecountNode(ContourNestIndex* nest, QTREE_NODE* node)
{
    node->edgeCount = ContourNodeEdges(nest, node);
}

uint16_t ContourNodeEdges(ContourNestIndex* nest, QTREE_NODE* node)
{
    // The tree keeps the length of each node's list as items come and go,
    // so the list (whose edges lie all over memory) need not be walked.
    if (contourNodeLengthsFromTree)
        return static_cast<uint16_t>(node->listLength);
    const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    if (const uint16_t* known = nest->nodeEdges.find(key))
        return *known;
    uint16_t n = 0;
    for (void* link = node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
        ++n;
    nest->nodeEdges[key] = n;
    return n;
}

// Called whenever a contour is made: a node the walk has left since the last
// one, recounted by a test while the walk was in it, holds more than its
// length until a later ray meets it.
void ContourNoteWalk(ContourNestIndex* nest)
{
    QTREE_NODE* now = nest->walk->node;
    if (now == nest->current)
        return;
    QTREE_NODE* left = nest->current;
    const bool touched = left && left == nest->touched;
    nest->current = now;
    nest->touched = nullptr;
    if (touched && left->list[0] && left->edgeCount != ContourNodeEdges(nest, left))
        nest->recounted.Add(left, left->box, left->parent == nullptr, nest->shape->qtree.root->box);
}

void ContourFindOutside(ContourNestIndex* nest)
{
    nest->outsideKnown = true;
    QTREE_ITER all;
    QTreeIterInit(&all, &nest->shape->qtree, 0, nullptr);
    while (QTreeIterNext(&all)) {
        QTREE_NODE* node = all.node;
        if (node->parent && !RectTestIntersect(&node->box, &nest->walked) &&
            node->edgeCount != ContourNodeEdges(nest, node))
            nest->outside.push_back(node);
    }
}

void ContourRayNotWalked(ContourNestIndex* nest, const SRECT& ray)
{
    const SRECT& w = nest->walked;
    if (RectIsEmpty(&w) || ray.xmin < w.xmin || ray.xmax > w.xmax || ray.ymin < w.ymin || ray.ymax > w.ymax) {
        if (!nest->outsideKnown)
            ContourFindOutside(nest);
        auto& outside = nest->outside;
        for (size_t i = 0; i < outside.size();) {
            if (ContourRectsMeet(outside[i]->box, ray)) {
                ContourRecountNode(nest, outside[i]);
                QTreeNoteRecount();
                outside[i] = outside.back();
                outside.pop_back();
            } else {
                ++i;
            }
        }
    }
    nest->raysNotWalked.push_back(ray);
    QTREE_NODE* current = nest->walk->node;
    nest->recounted.TakeMet(ray, current, [nest](QTREE_NODE* node) { ContourRecountNode(nest, node); });
    if (current && current->list[0] && ContourRayVisits(current, ray)) {
        ContourRecountNode(nest, current);
        nest->touched = current;
    }
}

// When the build stops early its walk leaves the rest of its nodes alone:
// those a skipped ray would have visited are recounted as the ray would have.
void ContourWalkSkippedRays(SHAPE* shape)
{
    ContourNestIndex* nest = contourNestActive;
    if (!nest || nest->shape != shape || nest->raysNotWalked.empty())
        return;
    QTREE_ITER rest = *nest->walk;
    while (rest.node && QTreeIterNext(&rest)) {
        for (const SRECT& ray : nest->raysNotWalked) {
            if (ContourRayVisits(rest.node, ray)) {
                ContourRecountNode(nest, rest.node);
                break;
            }
        }
    }
    nest->raysNotWalked.clear();
}

void ContourSetLoopFill(SHAPE* shape, SHAPE_CONTOUR* c, uint16_t fill)
{
    SHAPE_EDGE_HALF* start = c->firstHalf;
    SHAPE_EDGE_HALF* h = start;
    int32_t guard = c->nHalves;
    do {
        if (h->fill != fill) {
            ShapeEdgeChange(shape, HalfEdge(h));
            h->fill = fill;
        }
        h = ShapeLoopNext(h);
    } while (h && h != start && --guard > 0);
}

} // namespace

int ShapeBuildContours(SHAPE* shape)
{
    if (RectIsEmpty(&shape->contourRect))
        return 0;
    ShapeSortVerticies(shape);
    SRECT r = shape->contourRect;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &r);
    ContourNestScope nest(shape, r, &iter);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        for (SHAPE_EDGE_HALF& h : e->half) {
            if (!h.contour && h.vertex) {
                SHAPE_CONTOUR* c = nullptr;
                int err = ShapeContourCreate(shape, &h, &c);
                if (err != 0) {
                    ContourWalkSkippedRays(shape);
                    return err;
                }
            }
        }
    }
    RectSetEmpty(&shape->contourRect);
    return 0;
}

int ShapeBuildContoursMarkingOneFill(SHAPE* shape)
{
    contourMarkOneFill = true;
    const int err = ShapeBuildContours(shape);
    contourMarkOneFill = false;
    return err;
}

int ShapeContourCreate(SHAPE* shape, SHAPE_EDGE_HALF* first, SHAPE_CONTOUR** out)
{
    Spin();
    *out = nullptr;
    auto* c = static_cast<SHAPE_CONTOUR*>(ShapeContourPool().Alloc());
    if (!c)
        return memFullErr;
    *c = SHAPE_CONTOUR{};
    c->shape = shape;
    c->firstHalf = first;
    RectSetEmpty(&c->bounds);

    // One walk of the loop: its bounds, the counts of its fills, its lowest
    // point (largest y) and whether the loop has itself on both sides of
    // every edge (a half-edge whose partner was met before it makes a pair).
    uint16_t values[16];
    int counts[16];
    int nValues = 0;
    int32_t stamp = ++shapeTime;
    int32_t paired = 0;
    bool atVertex = true;
    SHAPE_EDGE_HALF* extreme = nullptr;
    int64_t maxY = INT64_MIN;
    for (SHAPE_EDGE_HALF* h = first; h && !h->contour; h = ShapeLoopNext(h)) {
        h->contour = c;
        h->visit = stamp;
        const CURVE& cv = HalfEdge(h)->curve;
        SRECT t;
        CurveTightBounds(&cv, &t);
        RectUnion(&c->bounds, &t, &c->bounds);
        int i = 0;
        while (i < nValues && values[i] != h->fill)
            ++i;
        if (i < nValues) {
            ++counts[i];
        } else if (nValues < 16) {
            values[nValues] = h->fill;
            counts[nValues++] = 1;
        }
        ++c->nHalves;
        if (h->vertex && h->vertex->pt.y > maxY) {
            maxY = h->vertex->pt.y;
            extreme = h;
            atVertex = true;
        }
        SCOORD anchorMax = std::max(cv.anchor1.y, cv.anchor2.y);
        if (cv.control.y > maxY && cv.control.y > anchorMax) {
            SPOINT ext;
            CurveExtrema(&cv, &ext);
            if (ext.y > maxY && ext.y > anchorMax) {
                maxY = ext.y;
                extreme = h;
                atVertex = false;
            }
        }
        if (HalfPartner(h)->contour == c)
            paired += 2;
    }
    int best = 0;
    for (int i = 1; i < nValues; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    c->fill = nValues ? values[best] : 0;
    if (contourMarkOneFill && nValues == 1)
        c->flags |= shapeContourOneFillLoop;
    const bool degenerate = paired == c->nHalves;

    if (degenerate) {
        c->flags |= SHAPE_CONTOUR::contourDegenerate;
    } else if (extreme && atVertex) {
        c->flags |= SHAPE_CONTOUR::contourEnclosesFill;
        for (SHAPE_EDGE_HALF* hv = extreme->vertex->halves; hv; hv = hv->next) {
            if (hv->contour != c)
                continue;
            SHAPE_EDGE_HALF* hp = ShapeEdgeHalfPrev(hv);
            if (HalfEdge(hp) == HalfEdge(hv)) {
                c->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourEnclosesFill);
                continue;
            }
            if (ContourHalfAngle(hp) > ContourHalfAngle(hv)) {
                c->flags &= static_cast<uint16_t>(~SHAPE_CONTOUR::contourEnclosesFill);
                break;
            }
        }
    } else if (extreme) {
        SHAPE_EDGE_HALF* q = extreme;
        if (HalfPartner(q)->contour != c) {
            CURVE d;
            HalfDirectedCurve(q, &d);
            int64_t x0 = d.anchor1.x, y0 = d.anchor1.y;
            int64_t x1 = d.control.x, y1 = d.control.y;
            int64_t x2 = d.anchor2.x, y2 = d.anchor2.y;
            auto p = static_cast<int32_t>(((x1 - x0) * (y2 - y0) + 0x8000) >> 16);
            auto qv = static_cast<int32_t>(((x2 - x0) * (y1 - y0) + 0x8000) >> 16);
            bool set;
            if (p != qv) {
                set = static_cast<int32_t>(static_cast<uint32_t>(p) - static_cast<uint32_t>(qv)) < 0;
            } else if (x0 != x2) {
                set = x0 < x2;
            } else {
                CURVE before;
                HalfDirectedCurve(ShapeEdgeHalfPrev(q), &before);
                set = x0 > before.control.x;
            }
            if (set)
                c->flags |= SHAPE_CONTOUR::contourEnclosesFill;
        }
    }

    if (contourNestActive && contourNestActive->shape == shape) {
        ContourNoteWalk(contourNestActive);
    }
    ShapeContourInsert(nullptr, c);
    *out = c;
    return 0;
}

namespace {

// ShapeContourPointIn for the nesting of a contour build. A long loop made by
// the build is tested through its band table when the ray lies inside the
// rectangle the build walks: the edges of a loop lie in nodes of the tree
// that a ray meeting them visits, and the build's own walk leaves every node
// inside its rectangle recounted as a walk along the ray would. Rays not
// walked are kept in case the build stops early.
int ContourNestPointIn(SHAPE_CONTOUR* c, const SPOINT* p)
{
    ContourNestIndex* nest = contourNestActive;
    if (!nest || nest->shape != c->shape || c->nHalves <= contourShortLoop || !RectPointIn(&c->bounds, p) ||
        (c->flags & SHAPE_CONTOUR::contourDegenerate))
        return ShapeContourPointIn(c, p);   // no walk of the tree
    // A long loop tested the plain way walks the tree along its ray, through
    // the node the build's walk is in.
    auto walkAlong = [nest, c, p] {
        nest->touched = nest->walk->node;
        return ShapeContourPointIn(c, p);
    };
    // Moved edges wait in nodes that may not hold them: only the walk along
    // the ray sees what it sees then.
    if (c->shape->flags & SHAPE::shapeNeedsMerge)
        return walkAlong();
    SRECT ray = {p->x, c->bounds.xmax, p->y, p->y};
    auto it = nest->rays.find(c);
    if (it == nest->rays.end()) {
        auto table = std::make_unique<ContourRayTable>();
        if (!table->Build(c))
            table.reset();
        it = nest->rays.emplace(c, std::move(table)).first;
    }
    if (!it->second)
        return walkAlong();
    ContourRayNotWalked(nest, ray);
    return static_cast<int>(it->second->Crossings(p) & 1);
}

// Places `k`, a sibling whose bounds meet those of `c`, against `c`: returns
// true when `c` lies inside `k` and must go down into its children; moves `k`
// under `c` when `k` lies inside `c`. `cMid` and `kMid` are their midpoints.
bool ContourPlaceSibling(SHAPE* shape, SHAPE_CONTOUR* parent, SHAPE_CONTOUR* c, SHAPE_CONTOUR* k, SPOINT cMid,
                         SPOINT kMid)
{
    const bool cFill = c->flags & SHAPE_CONTOUR::contourEnclosesFill;
    const bool kFill = k->flags & SHAPE_CONTOUR::contourEnclosesFill;
    // Loops of the same kind change nothing when they touch, nor when
    // neither midpoint lies in the other's bounds (the point tests then
    // fail on the bounds, touching nothing): an indexed build spares the
    // walk along a loop that finds whether they touch. The plain scan walks,
    // and the tests compare the two.
    if (cFill == kFill && contourNestActive && contourNestActive->shape == shape &&
        !ContourRectHolds(k->bounds, cMid) && !ContourRectHolds(c->bounds, kMid))
        return false;
    bool touch = k->nHalves > c->nHalves ? ContourLoopsShareEdge(c, k) : ContourLoopsShareEdge(k, c);
    bool moveUnder = false;
    if (!touch) {
        if (ContourNestPointIn(k, &cMid))
            return true;
        moveUnder = ContourNestPointIn(c, &kMid) != 0;
    } else {
        if (cFill && !kFill)
            return true;
        moveUnder = !cFill && kFill;
    }
    if (moveUnder) {
        ContourUnlinkChild(shape, parent, k);
        if (c->flags & SHAPE_CONTOUR::contourHoleLinks)
            ShapeDissolveHoleLinks(c->firstHalf);
        ContourAppendChild(shape, c, k);
    }
    return false;
}

} // namespace

void ShapeContourInsert(SHAPE_CONTOUR* parent, SHAPE_CONTOUR* c)
{
    SHAPE* shape = c->shape;
    SPOINT cMid;
    ContourMidpoint(c, &cMid);
    // A tree holds at most two contours per edge, and so many levels: a
    // descent deeper than that goes round a chain of children that comes
    // back on itself (a damaged tree) and ends where it stands.
    const int64_t most = 2 * int64_t{shape->nEdges} + 1;
    for (int64_t depth = 0;; ++depth) {
        SHAPE_CONTOUR* k = ContourChildHead(shape, parent);
        SHAPE_CONTOUR* descend = nullptr;
        const SRECT& cb = c->bounds;
        ContourNestList* list = nullptr;
        ShapeTopLoops* top = parent || !ContourBoundsWellFormed(cb) ? nullptr : ContourTopIndexKept(shape);
        if (!top && ContourBoundsWellFormed(cb))
            list = ContourNestFor(shape, parent, k);
        if (top) {
            // The top-level contours whose bounds meet the new contour's,
            // in list order, from their index.
            std::vector<SHAPE_CONTOUR*> found;
            top->Query(cb, false, &found);
            for (SHAPE_CONTOUR* s : found) {
                if (s == c)
                    continue;
                SPOINT sMid;
                ContourMidpoint(s, &sMid);
                if (ContourPlaceSibling(shape, parent, c, s, cMid, sMid)) {
                    descend = s;
                    break;
                }
            }
        } else if (list) {
            // Only the siblings whose bounds meet the new contour's can
            // change anything; they are met in list order as in the scan.
            std::vector<ContourNestEntry> found;
            found.swap(contourNestActive->found);
            list->Query(c, cMid, &found);
            for (const ContourNestEntry& e : found) {
                SHAPE_CONTOUR* s = e.contour;
                if (ContourPlaceSibling(shape, parent, c, s, cMid, e.mid)) {
                    descend = s;
                    break;
                }
            }
            found.swap(contourNestActive->found);
        } else {
            // A scan that meets more siblings than the tree can hold goes
            // round a chain that comes back on itself, which it cuts where
            // it stands, as the index build does.
            int64_t met = 0;
            SHAPE_CONTOUR* before = nullptr;
            while (k) {
                if (++met > most && before) {
                    before->next = nullptr;
                    if (!parent)
                        ShapeTopLoopsDrop(shape);
                    ShapeFillQueueDrop(shape);
                    break;
                }
                before = k;
                SHAPE_CONTOUR* following = k->next;
                if (k != c && ContourRectsMeet(k->bounds, c->bounds)) {
                    SPOINT kMid;
                    ContourMidpoint(k, &kMid);
                    if (!ContourPlaceSibling(shape, parent, c, k, cMid, kMid)) {
                        k = following;
                        continue;
                    }
                    descend = k;
                    break;
                }
                k = following;
            }
        }
        if (descend && depth < most) {
            parent = descend;
            continue;
        }
        if (parent && (parent->flags & SHAPE_CONTOUR::contourHoleLinks))
            ShapeDissolveHoleLinks(parent->firstHalf);
        ContourAppendChild(shape, parent, c);
        return;
    }
}

void ShapeTopLoopsDrop(SHAPE* shape)
{
    delete shape->topLoops;
    shape->topLoops = nullptr;
}

bool ShapeTopLoopsHolds(const SHAPE* shape, const SHAPE_CONTOUR* c)
{
    return shape->topLoops && shape->topLoops->Holds(c);
}

SHAPE_CONTOUR* ShapeTopLoopsTail(const SHAPE* shape)
{
    return shape->topLoops ? shape->topLoops->tail : nullptr;
}

void ShapeTopLoopsPlaced(SHAPE* shape, SHAPE_CONTOUR* c)
{
    if (shape->topLoops)
        shape->topLoops->Add(c);
}

void ShapeTopLoopsLeft(SHAPE* shape, SHAPE_CONTOUR* c)
{
    if (shape->topLoops)
        shape->topLoops->Remove(c);
}

void ShapeTopLoopsSpills(SHAPE* shape, SHAPE_CONTOUR* c)
{
    if (shape->topLoops)
        shape->topLoops->Spills(c);
}

// The contours placed since the last fill pass.
class ShapeFillQueue {
public:
    std::unordered_set<SHAPE_CONTOUR*> placed;
};

void ShapeFillQueueDrop(SHAPE* shape)
{
    delete shape->fillQueue;
    shape->fillQueue = nullptr;
}

void ShapeFillQueueNote(SHAPE* shape, SHAPE_CONTOUR* c)
{
    if (shape->fillQueue)
        shape->fillQueue->placed.insert(c);
}

void ShapeFillQueueForget(SHAPE* shape, SHAPE_CONTOUR* c)
{
    if (shape->fillQueue)
        shape->fillQueue->placed.erase(c);
}

void ShapeFillQueueStart(SHAPE* shape)
{
    if (!shape->fillQueue)
        shape->fillQueue = new ShapeFillQueue;
    shape->fillQueue->placed.clear();
}

bool ShapeFillQueueTake(SHAPE* shape, std::vector<SHAPE_CONTOUR*>* placed)
{
    placed->clear();
    ShapeFillQueue* queue = shape->fillQueue;
    if (!queue)
        return false;
    const int64_t most = 2 * int64_t{shape->nEdges} + 1;
    for (SHAPE_CONTOUR* c : queue->placed) {
        bool below = false;
        int64_t depth = 0;
        for (SHAPE_CONTOUR* a = c->above; a && !below; a = a->above) {
            if (++depth > most) {
                ShapeFillQueueDrop(shape);   // a chain of contours above that comes back on itself
                return false;
            }
            below = queue->placed.count(a) != 0;
        }
        if (!below)
            placed->push_back(c);
    }
    ShapeFillQueueDrop(shape);
    return true;
}

void ShapeLoopsMeetingSetTopIndex(bool on)
{
    contourTopIndexOn = on;
}

void ShapeContourSetNestingIndex(bool on)
{
    contourNestIndexOn = on;
}

void ShapeContourSetNodeLengthsFromTree(bool on)
{
    contourNodeLengthsFromTree = on;
}

size_t ShapeContourNestingBytes()
{
    return contourNestLastBytes;
}

int ShapeContoursTouch(SHAPE_CONTOUR* a, SHAPE_CONTOUR* b)
{
    SHAPE_CONTOUR* walk = b->nHalves < a->nHalves ? b : a;
    SHAPE_CONTOUR* other = walk == a ? b : a;
    return ContourLoopsShareEdge(walk, other) ? 1 : 0;
}

int ShapeContourPointIn(SHAPE_CONTOUR* c, const SPOINT* p)
{
    if (!RectPointIn(&c->bounds, p) || (c->flags & SHAPE_CONTOUR::contourDegenerate))
        return 0;
    uint32_t sum = 0;
    if (c->nHalves <= contourShortLoop) {
        SHAPE_EDGE_HALF* start = c->firstHalf;
        SHAPE_EDGE_HALF* h = start;
        int32_t guard = c->nHalves;
        do {
            sum += static_cast<uint32_t>(CurveXRaySect(&HalfEdge(h)->curve, p, 0));
            h = ShapeLoopNext(h);
        } while (h && h != start && --guard > 0);
    } else {
        SRECT ray = {p->x, c->bounds.xmax, p->y, p->y};
        QTREE_ITER iter;
        QTreeIterInit(&iter, &c->shape->qtree, 0, &ray);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            int mult = (e->half[0].contour == c ? 1 : 0) + (e->half[1].contour == c ? 1 : 0);
            if (mult)
                sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0) * mult);
        }
    }
    return static_cast<int>(sum & 1);
}

SHAPE_CONTOUR* ShapeDoFindContour(SHAPE_CONTOUR* list, const SPOINT* p)
{
    SHAPE_CONTOUR* found = nullptr;
    for (SHAPE_CONTOUR* c = list; c;) {
        if (ShapeContourPointIn(c, p)) {
            found = c;
            c = c->children;
        } else {
            c = c->next;
        }
    }
    return found;
}

SHAPE_CONTOUR* ShapeFindContour(SHAPE* shape, const SPOINT* p)
{
    ShapeBuildContours(shape);
    return ShapeDoFindContour(shape->contours, p);
}

void ShapeContourIterInit(SHAPE_CONTOUR_ITER* iter, SHAPE* shape)
{
    ShapeBuildContours(shape);
    iter->current = nullptr;
    iter->parent = nullptr;
    iter->next = shape->contours;
    iter->stack.clear();
    iter->met = 0;
}

SHAPE_CONTOUR* ShapeContourIterNext(SHAPE_CONTOUR_ITER* iter)
{
    SHAPE_CONTOUR* c = iter->next;
    while (!c && !iter->stack.empty()) {
        c = iter->stack.back()->next;
        iter->stack.pop_back();
    }
    // Each contour holds half-edges of its own, so a tree holds at most two
    // contours per edge. A walk that meets more goes round a chain of
    // siblings or children that comes back on itself (a damaged tree, which
    // it would walk for ever) and ends there.
    if (c && c->shape && ++iter->met > 2 * int64_t{c->shape->nEdges} + 1)
        c = nullptr;
    if (!c) {
        iter->current = iter->parent = nullptr;
        iter->next = nullptr;
        iter->stack.clear();
        return nullptr;
    }
    iter->current = c;
    iter->parent = iter->stack.empty() ? nullptr : iter->stack.back();
    if (c->children) {
        iter->stack.push_back(c);
        iter->next = c->children;
    } else {
        iter->next = c->next;
    }
    return c;
}

int ShapeContourSetFill(SHAPE* shape, SHAPE_CONTOUR* c, uint16_t fill)
{
    // Fills set outside the fill pass leave it to walk the whole tree.
    ShapeFillQueueDrop(shape);
    c->fill = fill;
    c->flags |= SHAPE_CONTOUR::contourFillAssigned;
    ContourSetLoopFill(shape, c, fill);
    for (SHAPE_CONTOUR* k = c->children; k; k = k->next) {
        if (k->flags & SHAPE_CONTOUR::contourEnclosesFill)
            continue;
        k->fill = fill;
        k->flags |= SHAPE_CONTOUR::contourFillAssigned;
        ContourSetLoopFill(shape, k, fill);
    }
    return 0;
}

int ShapeChangeFill(SHAPE* shape, uint16_t from, uint16_t to)
{
    ShapeFillQueueDrop(shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->fill & styleIndexMask) != from)
            continue;
        uint16_t value = to == 0 ? 0 : static_cast<uint16_t>(to | (c->fill & styleSelectBit));
        c->fill = value;
        c->flags |= SHAPE_CONTOUR::contourFillAssigned;
        ContourSetLoopFill(shape, c, value);
    }
    return 0;
}

int ShapeBuildAreas(SHAPE* shape)
{
    ShapeBuildContours(shape);
    return ShapeBuildAreasOfContours(shape);
}

namespace {

// A new area at the head of the shape's list, of `fill` on `level` (the
// root area: none, on 0); null when memory runs out.
SHAPE_AREA* AddArea(SHAPE* shape, uint16_t fill, uint16_t level)
{
    auto* area = static_cast<SHAPE_AREA*>(ShapeAreaPool().Alloc());
    if (!area)
        return nullptr;
    *area = SHAPE_AREA{};
    area->fill = fill;
    area->level = level;
    area->next = shape->areas;
    shape->areas = area;
    return area;
}

} // namespace

int ShapeBuildAreasOfContours(SHAPE* shape)
{
    SHAPE_AREA* root = AddArea(shape, 0, 0);
    if (!root)
        return memFullErr;

    SHAPE_CONTOUR_ITER iter;
    iter.next = shape->contours;
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        SHAPE_AREA* area;
        if (c->flags & SHAPE_CONTOUR::contourEnclosesFill) {
            area = AddArea(shape, c->fill, 1);
            if (!area)
                return memFullErr;
        } else {
            area = iter.parent && iter.parent->firstHalf->area ? iter.parent->firstHalf->area : root;
        }
        int32_t stamp = ++shapeTime;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
            h->visit = stamp;
            h->area = area;
        }
    }
    return 0;
}

int ShapeBuildAreasNear(SHAPE* shape, const SRECT* b, SRECT* touched)
{
    ShapeBuildContours(shape);
    RectSetEmpty(touched);
    // The rays of the merge's lookups start within `b`. A loop whose bounds
    // miss such a point crosses its ray an even number of times, leaving the
    // oddness of every area as it is: the loops meeting `b` are those that
    // count, and those the merge can change.
    std::vector<SHAPE_CONTOUR*> loops, owners;
    ShapeLoopsMeeting(shape, b, &loops, &owners);

    SHAPE_AREA* root = AddArea(shape, 0, 0);
    if (!root)
        return memFullErr;
    // Each loop takes its owner's area, as the whole build hands them down.
    std::unordered_map<const SHAPE_CONTOUR*, SHAPE_AREA*> areaOf;
    for (size_t i = 0; i < loops.size(); ++i) {
        SHAPE_CONTOUR* c = loops[i];
        SHAPE_AREA* area = root;
        if (SHAPE_CONTOUR* owner = owners[i]) {
            SHAPE_AREA*& made = areaOf[owner];
            if (!made) {
                made = AddArea(shape, owner->fill, 1);
                if (!made)
                    return memFullErr;
            }
            area = made;
        }
        int32_t stamp = ++shapeTime;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
            h->visit = stamp;
            h->area = area;
            SRECT hull;
            CurveBounds(&HalfEdge(h)->curve, &hull);
            RectUnion(touched, &hull, touched);
        }
    }
    return 0;
}

void ShapeFreeAreasNear(SHAPE* shape, const SRECT* touched)
{
    for (SHAPE_AREA* a = shape->areas; a;) {
        SHAPE_AREA* next = a->next;
        ShapeAreaPool().Free(a);
        a = next;
    }
    shape->areas = nullptr;
    // Pieces of the edges given an area lie within those edges' hulls (the
    // merge snaps their ends by less than the margin). Every node is
    // recounted as the walk of every edge would.
    SRECT clear = *touched;
    if (!RectIsEmpty(&clear))
        RectInset(-8 * 1280, &clear);
    bool counted = false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    do {
        QTREE_NODE* node = iter.node;
        if (!node || !node->list[0])
            continue;
        if (!node->parent || RectTestIntersect(&node->box, &clear)) {
            for (void* link = node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next) {
                auto* e = static_cast<SHAPE_EDGE*>(link);
                e->half[0].area = e->half[1].area = nullptr;
            }
        }
        node->edgeCount = static_cast<uint16_t>(node->listLength);
        counted = true;
    } while (QTreeIterNext(&iter));
    if (counted)
        QTreeNoteRecount();
}

int ShapeFreeAreas(SHAPE* shape)
{
    for (SHAPE_AREA* a = shape->areas; a;) {
        SHAPE_AREA* next = a->next;
        ShapeAreaPool().Free(a);
        a = next;
    }
    shape->areas = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->half[0].area = e->half[1].area = nullptr;
    return 0;
}

namespace {

// Whether ShapeFindArea passes over, without working out its crossings, an
// edge whose control hull lies wholly left of the point or wholly above or
// below its row (such an edge cannot cross the ray). Off, every edge the
// walk meets is crossed the plain way.
bool areaRayHullCheck = true;

// True when the hull of `c` lies a whole unit or more left of `p`, or a
// whole unit or more above or below it: CurveXRaySect then gives 0 (its
// points in double precision stay within far less than a unit of the hull).
inline bool AreaRayMisses(const CURVE& c, const SPOINT& p)
{
    const SCOORD xmax = std::max({c.anchor1.x, c.control.x, c.anchor2.x});
    if (xmax < p.x)
        return true;
    const SCOORD ymin = std::min({c.anchor1.y, c.control.y, c.anchor2.y});
    const SCOORD ymax = std::max({c.anchor1.y, c.control.y, c.anchor2.y});
    return ymin > p.y || ymax < p.y;
}

// The area a lookup finds when none counts the point as inside: the root
// area, the oldest on the list.
SHAPE_AREA* AreaRoot(SHAPE* shape)
{
    SHAPE_AREA* root = shape->areas;
    while (root && root->next)
        root = root->next;
    return root;
}

// What the walk of ShapeFindArea along the ray from `p` leaves in the tree:
// every node it visits holding edges has counted its whole list afresh.
void AreaPassRay(SHAPE* shape, const SPOINT* p)
{
    SRECT ray = {p->x, 0x1fffffff, p->y, p->y};
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &ray);
    do {
        if (iter.link && iter.node) {
            iter.node->edgeCount = static_cast<uint16_t>(iter.node->listLength);
            QTreeNoteRecount();
        }
    } while (QTreeIterNext(&iter));
}

// The areas a ray from a point crosses, each with its crossings counted
// under this lookup's stamp.
class AreaRayCrossings {
public:
    void Count(SHAPE_AREA* a, int n)
    {
        if (a->visit != m_stamp) {
            a->visit = m_stamp;
            a->crossings = 0;
            a->hitNext = m_hits;
            m_hits = a;
        }
        a->crossings = static_cast<uint16_t>(a->crossings + n);
    }

    // The crossings of edge `e` with the ray from `p`, counted to each area
    // on its sides; an edge holding no area counts none.
    void Cross(SHAPE_EDGE* e, const SPOINT* p)
    {
        if (!e->half[0].area || (areaRayHullCheck && AreaRayMisses(e->curve, *p)))
            return;
        int n = CurveXRaySect(&e->curve, p, 0);
        if (n == 0)
            return;
        Count(e->half[0].area, n);
        if (e->half[1].area)
            Count(e->half[1].area, n);
    }

    // As Cross, for areas built near a rectangle alone: half 0 of an edge
    // may lie on a loop left without areas while half 1 lies on one that
    // has them (two loops sharing a side, one of them missing the
    // rectangle). Each half holding an area counts, so that every loop
    // given areas is crossed along all of its edges.
    void CrossEitherSide(SHAPE_EDGE* e, const SPOINT* p)
    {
        if ((!e->half[0].area && !e->half[1].area) || (areaRayHullCheck && AreaRayMisses(e->curve, *p)))
            return;
        int n = CurveXRaySect(&e->curve, p, 0);
        if (n == 0)
            return;
        for (SHAPE_EDGE_HALF& h : e->half) {
            if (h.area)
                Count(h.area, n);
        }
    }

    // The deepest area crossed an odd number of times; when none counts the
    // point as inside, it lies outside every figure, in the root area.
    SHAPE_AREA* Innermost(SHAPE* shape) const
    {
        SHAPE_AREA* best = nullptr;
        for (SHAPE_AREA* a = m_hits; a; a = a->hitNext) {
            if ((a->crossings & 1) && (!best || a->level > best->level))
                best = a;
        }
        return best ? best : AreaRoot(shape);
    }

private:
    int32_t m_stamp = ++shapeTime;
    SHAPE_AREA* m_hits = nullptr;
};

} // namespace

void ShapeFindAreaSetHullCheck(bool on)
{
    areaRayHullCheck = on;
}

SHAPE_AREA* ShapeFindArea(SHAPE* shape, const SPOINT* p)
{
    SRECT ray = {p->x, 0x1fffffff, p->y, p->y};
    AreaRayCrossings crossings;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &ray);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        crossings.Cross(e, p);
    return crossings.Innermost(shape);
}

SHAPE_AREA* ShapeFindAreaNear(SHAPE* shape, const SPOINT* p, const SRECT* touched)
{
    if (RectIsEmpty(touched) || p->x > touched->xmax || p->y < touched->ymin || p->y > touched->ymax)
        return ShapeFindArea(shape, p);
    // Only edges holding an area count, and those lie within `touched`, or
    // within the margin its free clears: the ray is read that far. An edge
    // counts for each of its halves that holds an area (the other may lie
    // on a loop whose areas were not built). Every
    // node along the whole ray is recounted, as the walk of ShapeFindArea
    // leaves it.
    const SCOORD reach = touched->xmax + 8 * 1280;
    const SRECT ray = {p->x, reach, p->y, p->y};
    AreaRayCrossings crossings;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &ray);
    do {
        if (!iter.node)
            continue;
        for (void* link = iter.node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
            crossings.CrossEitherSide(static_cast<SHAPE_EDGE*>(link), p);
    } while (QTreeIterNext(&iter));
    AreaPassRay(shape, p);
    return crossings.Innermost(shape);
}

ShapeRayRows::ShapeRayRows(SHAPE* shape) : m_shape(shape)
{
    // Every edge of the tree, read without the recount of an edge walk.
    struct Reach {
        SHAPE_EDGE* edge;
        int64_t top;
        int64_t bottom;
    };
    std::vector<Reach> reaches;
    int64_t top = INT64_MAX;
    int64_t bottom = INT64_MIN;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    do {
        if (!iter.node)
            continue;
        for (void* link = iter.node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next) {
            auto* e = static_cast<SHAPE_EDGE*>(link);
            const CURVE& c = e->curve;
            const int64_t ymin = std::min({c.anchor1.y, c.control.y, c.anchor2.y});
            const int64_t ymax = std::max({c.anchor1.y, c.control.y, c.anchor2.y});
            reaches.push_back({e, ymin, ymax});
            top = std::min(top, ymin);
            bottom = std::max(bottom, ymax);
        }
    } while (QTreeIterNext(&iter));
    if (reaches.empty())
        return;
    // About four edges to a row where they spread evenly.
    const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(reaches.size()) / 4, 1, 1 << 16);
    m_top = top;
    m_rowHeight = std::max<int64_t>(1, (bottom - top + count) / count);
    m_rows.resize(static_cast<size_t>((bottom - top) / m_rowHeight + 1));
    for (const Reach& r : reaches)
        for (int64_t row = (r.top - top) / m_rowHeight; row <= (r.bottom - top) / m_rowHeight; ++row)
            m_rows[static_cast<size_t>(row)].push_back(r.edge);
}

const std::vector<SHAPE_EDGE*>& ShapeRayRows::At(SCOORD y) const
{
    static const std::vector<SHAPE_EDGE*> none;
    if (m_rows.empty() || y < m_top)
        return none;
    const int64_t row = (int64_t{y} - m_top) / m_rowHeight;
    return row < static_cast<int64_t>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : none;
}

namespace {

// The crossings of a ray counted for each area it crosses, and the
// deepest area crossed an odd number of times.
class AreaCrossingTally {
public:
    struct Entry {
        SHAPE_AREA* area;
        uint32_t crossings;
    };
    void Add(SHAPE_AREA* area, uint32_t n)
    {
        auto at = std::find_if(m_entries.begin(), m_entries.end(), [area](const Entry& e) { return e.area == area; });
        if (at == m_entries.end())
            m_entries.push_back({area, n});
        else
            at->crossings += n;
    }
    // False when two areas on the deepest level crossed an odd number of
    // times leave the answer to the walk's order; else *out is the deepest
    // (null when none is crossed an odd number of times).
    bool Deepest(SHAPE_AREA** out) const
    {
        SHAPE_AREA* best = nullptr;
        bool tie = false;
        for (const Entry& e : m_entries) {
            if (!(e.crossings & 1))
                continue;
            if (!best || e.area->level > best->level) {
                best = e.area;
                tie = false;
            } else if (e.area->level == best->level) {
                tie = true;
            }
        }
        *out = best;
        return !tie;
    }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// Whether the walk of the tree along `ray` reads the list holding `e`: the
// root's always, another node's when its box meets the ray (as QTreeIterNext
// goes). An edge in no list is read by no walk.
bool RayWalkReads(const SHAPE_EDGE* e, const SRECT& ray)
{
    const QTREE_NODE* node = e->link.back ? e->link.node : nullptr;
    return node && (!node->parent || RectTestIntersect(&node->box, &ray));
}

} // namespace

namespace {

// The area a walk along `ray` finds, from the edges of the rows: the walk
// counts the crossings of each edge it reads for the area on half 0 (and on
// half 1 when half 0 holds one) or, with `eitherSide`, for each half
// holding an area. Leaves the marks of the walk's count on the areas.
// False when two areas on the deepest level crossed an odd number of times
// leave the answer to the walk's order.
bool FindAreaByRows(SHAPE* shape, const SPOINT* p, const SRECT& ray, const ShapeRayRows& rows, bool eitherSide,
                    SHAPE_AREA** out)
{
    AreaCrossingTally tally;
    for (SHAPE_EDGE* e : rows.At(p->y)) {
        const bool counts = eitherSide ? (e->half[0].area || e->half[1].area) : e->half[0].area != nullptr;
        // One whose hull misses the ray crosses it nowhere.
        if (!counts || AreaRayMisses(e->curve, *p) || !RayWalkReads(e, ray))
            continue;
        const int n = CurveXRaySect(&e->curve, p, 0);
        if (n == 0)
            continue;
        for (SHAPE_EDGE_HALF& h : e->half) {
            if (h.area)
                tally.Add(h.area, static_cast<uint32_t>(n));
        }
    }
    SHAPE_AREA* best = nullptr;
    if (!tally.Deepest(&best))
        return false;
    // The marks the walk's count leaves on the areas it crossed.
    const int32_t stamp = ++shapeTime;
    SHAPE_AREA* hits = nullptr;
    for (const AreaCrossingTally::Entry& c : tally.Entries()) {
        c.area->visit = stamp;
        c.area->crossings = static_cast<uint16_t>(c.crossings);
        c.area->hitNext = hits;
        hits = c.area;
    }
    *out = best ? best : AreaRoot(shape);
    return true;
}

} // namespace

SHAPE_AREA* ShapeFindArea(SHAPE* shape, const SPOINT* p, const ShapeRayRows& rows)
{
    const SRECT ray = {p->x, 0x1fffffff, p->y, p->y};
    SHAPE_AREA* found = nullptr;
    if (rows.Shape() != shape || !FindAreaByRows(shape, p, ray, rows, false, &found))
        return ShapeFindArea(shape, p);
    // The walk's recount of every list it reads.
    AreaPassRay(shape, p);
    return found;
}

SHAPE_AREA* ShapeFindAreaNear(SHAPE* shape, const SPOINT* p, const SRECT* touched, const ShapeRayRows& rows)
{
    if (RectIsEmpty(touched) || p->x > touched->xmax || p->y < touched->ymin || p->y > touched->ymax)
        return ShapeFindArea(shape, p, rows);
    const SRECT ray = {p->x, touched->xmax + 8 * 1280, p->y, p->y};
    SHAPE_AREA* found = nullptr;
    if (rows.Shape() != shape || !FindAreaByRows(shape, p, ray, rows, true, &found))
        return ShapeFindAreaNear(shape, p, touched);
    AreaPassRay(shape, p);
    return found;
}

namespace {

// ShapeContourPointIn reading the rows. The walk of the tree along the ray
// recounts every list it reads; `recounted` is how far along the ray from
// this point the lists are recounted already (a recount again would give
// the same counts), and goes as far as this walk.
int ContourPointInByRows(SHAPE_CONTOUR* c, const SPOINT* p, const ShapeRayRows& rows, int64_t& recounted)
{
    if (c->shape != rows.Shape() || c->nHalves <= contourShortLoop)
        return ShapeContourPointIn(c, p);
    if (!RectPointIn(&c->bounds, p) || (c->flags & SHAPE_CONTOUR::contourDegenerate))
        return 0;
    const SRECT ray = {p->x, c->bounds.xmax, p->y, p->y};
    if (c->bounds.xmax > recounted) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &c->shape->qtree, 0, &ray);
        do {
            if (iter.node && iter.node->list[0]) {
                iter.node->edgeCount = static_cast<uint16_t>(iter.node->listLength);
                QTreeNoteRecount();
            }
        } while (QTreeIterNext(&iter));
        recounted = c->bounds.xmax;
    }
    // An edge whose hull misses the ray crosses it nowhere.
    uint32_t sum = 0;
    for (SHAPE_EDGE* e : rows.At(p->y)) {
        const int mult = (e->half[0].contour == c ? 1 : 0) + (e->half[1].contour == c ? 1 : 0);
        if (mult && RayWalkReads(e, ray))
            sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0) * mult);
    }
    return static_cast<int>(sum & 1);
}

} // namespace

int ShapeContourPointIn(SHAPE_CONTOUR* c, const SPOINT* p, const ShapeRayRows& rows)
{
    int64_t recounted = INT64_MIN;
    return ContourPointInByRows(c, p, rows, recounted);
}

SHAPE_CONTOUR* ShapeDoFindContour(SHAPE_CONTOUR* list, const SPOINT* p, const ShapeRayRows& rows)
{
    SHAPE_CONTOUR* found = nullptr;
    int64_t recounted = INT64_MIN;
    for (SHAPE_CONTOUR* c = list; c;) {
        if (ContourPointInByRows(c, p, rows, recounted)) {
            found = c;
            c = c->children;
        } else {
            c = c->next;
        }
    }
    return found;
}

namespace {

bool loopsMeetingSkipSubtrees = true;

// ShapeLoopsMeeting passing over the contours below a contour whose bounds
// miss `r` and hold all of theirs: the same contours in the same order,
// with the same owners.
// With `tops`, the walk visits only those top-level contours (the others
// miss `r` and hold their subtrees), in that order.
void LoopsMeetingSkippingSubtrees(SHAPE* shape, const SRECT* r, std::vector<SHAPE_CONTOUR*>* out,
                                  std::vector<SHAPE_CONTOUR*>* owners,
                                  const std::vector<SHAPE_CONTOUR*>* tops = nullptr)
{
    struct Level {
        SHAPE_CONTOUR* next;     // the next sibling to visit
        SHAPE_CONTOUR* parent;   // the parent of those siblings (null at the top)
        SHAPE_CONTOUR* owner;    // that parent's owner
    };
    std::vector<Level> levels;
    size_t topAt = 0;
    levels.push_back({tops ? (tops->empty() ? nullptr : (*tops)[topAt++]) : shape->contours, nullptr, nullptr});
    const int64_t most = 2 * int64_t{shape->nEdges} + 1;   // as ShapeContourIterNext
    int64_t met = 0;
    while (!levels.empty()) {
        Level& at = levels.back();
        SHAPE_CONTOUR* c = at.next;
        if (!c) {
            levels.pop_back();
            continue;
        }
        if (++met > most)
            return;
        if (tops && levels.size() == 1)
            at.next = topAt < tops->size() ? (*tops)[topAt++] : nullptr;
        else
            at.next = c->next;
        SHAPE_CONTOUR* owner = nullptr;
        if (c->flags & SHAPE_CONTOUR::contourEnclosesFill)
            owner = c;
        else if (at.parent && at.parent->firstHalf)
            owner = at.owner;
        const bool meets = RectTestIntersect(&c->bounds, r);
        if (meets) {
            out->push_back(c);
            if (owners)
                owners->push_back(owner);
        }
        const bool held = !(c->flags & SHAPE_CONTOUR::contourChildSpills) && !RectIsEmpty(&c->bounds) &&
                          c->bounds.xmin <= c->bounds.xmax && c->bounds.ymin <= c->bounds.ymax;
        if (c->children && (meets || !held))
            levels.push_back({c->children, c, owner});
    }
}

} // namespace

bool ShapeContourBoundsWithin(const SHAPE_CONTOUR* c, const SHAPE_CONTOUR* parent)
{
    const SRECT& a = c->bounds;
    const SRECT& b = parent->bounds;
    if (RectIsEmpty(&a) || RectIsEmpty(&b) || a.xmin > a.xmax || a.ymin > a.ymax || b.xmin > b.xmax ||
        b.ymin > b.ymax)
        return false;
    return b.xmin <= a.xmin && a.xmax <= b.xmax && b.ymin <= a.ymin && a.ymax <= b.ymax;
}

void ShapeLoopsMeetingSetSkipsSubtrees(bool on)
{
    loopsMeetingSkipSubtrees = on;
}

void ShapeLoopsMeeting(SHAPE* shape, const SRECT* r, std::vector<SHAPE_CONTOUR*>* out,
                       std::vector<SHAPE_CONTOUR*>* owners)
{
    out->clear();
    if (owners)
        owners->clear();
    if (loopsMeetingSkipSubtrees) {
        ShapeTopLoops* top = ContourBoundsWellFormed(*r) ? ContourTopIndex(shape) : nullptr;
        if (!top) {
            LoopsMeetingSkippingSubtrees(shape, r, out, owners);
            return;
        }
        std::vector<SHAPE_CONTOUR*> tops;
        top->Query(*r, true, &tops);
        LoopsMeetingSkippingSubtrees(shape, r, out, owners, &tops);
        return;
    }
    // The owners of the loops whose children are being walked, as the walk
    // of ShapeBuildAreas hands them down.
    std::vector<std::pair<SHAPE_CONTOUR*, SHAPE_CONTOUR*>> above;
    SHAPE_CONTOUR_ITER loops;
    loops.next = shape->contours;
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&loops)) {
        if (!owners) {
            if (RectTestIntersect(&c->bounds, r))
                out->push_back(c);
            continue;
        }
        while (!above.empty() && above.back().first != loops.parent)
            above.pop_back();
        SHAPE_CONTOUR* owner = nullptr;
        if (c->flags & SHAPE_CONTOUR::contourEnclosesFill)
            owner = c;
        else if (loops.parent && loops.parent->firstHalf && !above.empty())
            owner = above.back().second;
        if (c->children)
            above.push_back({c, owner});
        if (RectTestIntersect(&c->bounds, r)) {
            out->push_back(c);
            owners->push_back(owner);
        }
    }
}

int ShapeHalfOnWalkedLoop(const SHAPE_EDGE_HALF* h)
{
    if (h->contour && h->contour->firstHalf && h->contour->firstHalf->contour == h->contour)
        return 1;
    constexpr int bound = 4096;
    const SHAPE_EDGE_HALF* g = h;
    for (int i = 0; i < bound; ++i) {
        if (g->contour && g->contour->firstHalf == g)
            return 1;
        g = ShapeLoopNext(const_cast<SHAPE_EDGE_HALF*>(g));
        if (!g)
            return -1;
        if (g == h)
            return 0;
    }
    return -1;
}

bool ShapeFindFillAmongLoops(SHAPE* shape, const SPOINT* p, const std::vector<SHAPE_CONTOUR*>& near,
                             const std::vector<SHAPE_CONTOUR*>& owners, uint16_t* fill)
{
    // As ShapeFindAreaAmongLoops, with a loop's owner in place of the area
    // its half-edges would hold: the halves of a loop that closes hold its
    // owner's area, and an edge whose half 0 lies on no loop would hold none.
    struct Odd {
        SHAPE_CONTOUR* owner;
        uint32_t crossings;
    };
    std::vector<Odd> counted;
    for (size_t i = 0; i < near.size() && i < owners.size(); ++i) {
        SHAPE_CONTOUR* c = near[i];
        if (!RectPointIn(&c->bounds, p) || (c->flags & SHAPE_CONTOUR::contourDegenerate))
            continue;
        SHAPE_EDGE_HALF* start = c->firstHalf;
        if (!start)
            continue;
        uint32_t sum = 0;
        SHAPE_EDGE_HALF* h = start;
        int32_t left = c->nHalves;
        while (h && left-- > 0) {
            const SHAPE_EDGE* e = HalfEdge(h);
            if (h->contour != c || h->area || e->half[0].area)
                return false;
            if (&e->half[0] != h && ShapeHalfOnWalkedLoop(&e->half[0]) != 1)
                return false;
            if (!AreaRayMisses(e->curve, *p))
                sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0));
            h = ShapeLoopNext(h);
        }
        if (h != start)
            return false;
        if (sum == 0)
            continue;
        auto at = std::find_if(counted.begin(), counted.end(),
                               [&](const Odd& o) { return o.owner == owners[i]; });
        if (at == counted.end())
            counted.push_back({owners[i], sum});
        else
            at->crossings += sum;
    }
    // An owner's area lies on level 1, the area outside everything on 0.
    const Odd* best = nullptr;
    for (const Odd& o : counted) {
        if (!(o.crossings & 1))
            continue;
        if (!best || (o.owner && !best->owner)) {
            best = &o;
        } else if (o.owner && best->owner) {
            return false;   // two areas of one level: the walk's order decides
        }
    }
    AreaPassRay(shape, p);
    ++shapeTime;
    *fill = best && best->owner ? best->owner->fill : 0;
    return true;
}

SHAPE_AREA* ShapeFindAreaAmongLoops(SHAPE* shape, const SPOINT* p, const std::vector<SHAPE_CONTOUR*>* near,
                                    const SRECT* touched)
{
    // A loop whose bounds miss the point crosses the ray an even number of
    // times (none, or every one of its crossings when it lies wholly to the
    // right), so it leaves the oddness of every area as it is. Only the
    // loops whose bounds hold the point are crossed. A loop whose halves do
    // not all hold one area, or two areas of one level both counting the
    // point as inside, leave the answer to the walk.
    AreaCrossingTally counted;
    bool plain = false;
    SHAPE_CONTOUR_ITER loops;
    loops.next = shape->contours;
    size_t nearAt = 0;
    while (!plain) {
        SHAPE_CONTOUR* c = near ? (nearAt < near->size() ? (*near)[nearAt++] : nullptr) : ShapeContourIterNext(&loops);
        if (!c)
            break;
        if (!RectPointIn(&c->bounds, p) || (c->flags & SHAPE_CONTOUR::contourDegenerate))
            continue;
        SHAPE_EDGE_HALF* start = c->firstHalf;
        SHAPE_AREA* area = start ? start->area : nullptr;
        uint32_t sum = 0;
        SHAPE_EDGE_HALF* h = start;
        int32_t left = c->nHalves;
        while (h && left-- > 0) {
            const SHAPE_EDGE* e = HalfEdge(h);
            if (h->area != area || h->contour != c || (area && !e->half[0].area)) {
                plain = true;
                break;
            }
            if (area && !AreaRayMisses(e->curve, *p))
                sum += static_cast<uint32_t>(CurveXRaySect(&e->curve, p, 0));
            h = ShapeLoopNext(h);
        }
        if (plain || h != start) {
            plain = true;
            break;
        }
        if (!area || sum == 0)
            continue;
        counted.Add(area, sum);
    }
    SHAPE_AREA* best = nullptr;
    const bool tied = !plain && !counted.Deepest(&best);
    if (plain || tied)
        return touched ? ShapeFindAreaNear(shape, p, touched) : ShapeFindArea(shape, p);
    AreaPassRay(shape, p);
    ++shapeTime;
    return best ? best : AreaRoot(shape);
}
