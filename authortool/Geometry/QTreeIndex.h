// A finer index of a quad tree's list 0, kept beside the tree.
//
// The quad tree holds an item in the smallest node that contains its whole
// rectangle, so a long item sits high in the tree and a query along a long
// diagonal meets every item of the drawing. The index instead covers each
// item with short pieces (boxes from a procedure the user installs) and
// registers the item in every cell of a uniform grid that one of its boxes
// touches, with the union of those boxes; only cells that hold something
// exist. A query with boxes along a
// curve then meets only the items near the curve.
//
// The index never changes the tree: nodes, lists and the walk order stay as
// they are. Once enabled it follows QTreeAddLink and QTreeRemoveLink of
// list 0 by itself (removal needs no bounds, so an item may change its
// geometry while linked), rebuilds itself with a new cell size when the
// item count has grown or shrunk a lot, and goes with QTreeFree.
#pragma once

#include "Geometry/QTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends boxes that together contain every point of `item` to `out`, each
// box spanning about `cellSide` or less in both directions.
using QTREE_INDEX_PIECES_PROC = void (*)(void* item, SCOORD cellSide, std::vector<SRECT>* out);

// Starts indexing list 0 of `tree` (registering the items it holds now);
// nothing when the tree is indexed already. 0 or memFullErr.
int QTreeIndexEnable(QTREE* tree, QTREE_INDEX_PIECES_PROC proc);
bool QTreeIndexed(const QTREE* tree);
// Side of a grid cell, to cut query curves into pieces of about that size;
// 0 when the tree is not indexed.
SCOORD QTreeIndexCellSide(const QTREE* tree);
// Appends to `out`, each once and in no particular order, the items with a
// piece box that meets one of `boxes` (and some items near them: a cell
// keeps one box for all of an item's pieces in it), plus the wide items.
// Returns false (adding nothing) when the tree is not indexed or the boxes
// cover so many cells that a walk of the whole tree costs less; a caller
// that keeps the answer for many uses may let it read up to `worth` times
// as many.
bool QTreeIndexQuery(QTREE* tree, const std::vector<SRECT>& boxes, std::vector<void*>* out, long worth = 1);
// Appends to `out`, each once, the items with a piece box that the segment
// from a to b grown by `margin` each way meets (a box is never refused for
// the rounding of the test), plus the wide items: what QTreeIndexQuery
// reports for boxes along the segment grown by the margin and a unit (as a
// merge makes them), less the items whose boxes meet only the corners of
// those boxes. Each cell the grown segment meets is read once; boxes along
// a long segment whose margin exceeds the cell side overlap, and
// QTreeIndexQuery reads each cell again for every box that meets it.
// `boxes` (those boxes) decide only whether the index answers, as they
// would for QTreeIndexQuery (with `worth`).
bool QTreeIndexQueryNear(QTREE* tree, const std::vector<SRECT>& boxes, SPOINT a, SPOINT b, SCOORD margin,
                         std::vector<void*>* out, long worth = 1);

// A long query may read its cells a stretch at a time. Whether the index
// answers queries with these boxes (as QTreeIndexQuery decides).
bool QTreeIndexAnswers(const QTREE* tree, const std::vector<SRECT>& boxes);
// QTreeIndexQueryNear without the wide items, reading only the columns of
// cells that hold x from xFrom to xTo: among what it appends is every item
// with a point within `margin` of the segment whose x lies in that span.
// False when the tree is not indexed.
bool QTreeIndexQueryNearSpan(QTREE* tree, SPOINT a, SPOINT b, SCOORD margin, int64_t xFrom, int64_t xTo,
                             std::vector<void*>* out);
// Appends the wide items (which no cell holds).
void QTreeIndexWideItems(const QTREE* tree, std::vector<void*>* out);
// A value no greater than the left edge of the pieces' boxes of any item,
// other than the wide ones, registered since they were made in the cells
// that QTreeIndexQueryNearSpan reads for the same arguments (the least left
// edge the index keeps for each cell; items leaving do not raise it). So
// every item present with a point within `margin` of the segment whose x
// lies from xFrom to xTo has no point left of it. INT64_MAX when those cells
// hold nothing, INT64_MIN when the tree is not indexed.
int64_t QTreeIndexLeftBoundNear(QTREE* tree, SPOINT a, SPOINT b, SCOORD margin, int64_t xFrom, int64_t xTo);

// With `on`, the next item added goes among the wide items (in no cell,
// met by every query) instead of into the cells of its pieces: an item
// about to be taken out and put back many times, its geometry shrinking a
// little each time, whose registration along all its cells would cost more
// than its being met by every query. A few are kept so; beyond that the
// oldest goes to its cells. A new cell side puts them all in their cells.
void QTreeIndexSetNextWide(QTREE* tree, bool on);

// What was added: a number no other index has had (0 when the tree is not
// indexed), and the count of the items added to this one since the first
// call of QTreeIndexLogAdds, from when it logs them (0 when not indexed).
uint64_t QTreeIndexSerial(const QTREE* tree);
uint64_t QTreeIndexLogAdds(QTREE* tree);
// Appends the items added since the count was `since` that are still
// registered (each once for each time it was added). False, appending
// nothing, when the index no longer knows: it logs only the latest few
// thousand, and forgets them when it chooses a new cell side.
bool QTreeIndexAddedSince(const QTREE* tree, uint64_t since, std::vector<void*>* out);
// The slot of an item the index holds (false when it holds none for the
// link), and the item in a slot (null for none), so that a caller may keep
// items to look at later without reading the memory of an item gone since.
bool QTreeIndexSlotOf(const QTREE* tree, const QTREE_LINK* link, uint32_t* slot);
void* QTreeIndexItemInSlot(const QTREE* tree, uint32_t slot);

// Figures of the index for tests and benchmarks.
struct QTREE_INDEX_STATS {
    long items = 0;          // items registered
    long wideItems = 0;      // items too large for the grid, met by every query
    long cells = 0;          // cells holding something
    long entries = 0;        // registrations in cells
    SCOORD cellSide = 0;
    std::size_t bytes = 0;        // an estimate of the memory the index uses
    // Work since the index was made: cells looked up by queries, and
    // registrations written in cells.
    uint64_t cellsRead = 0;
    uint64_t cellsWritten = 0;
};
void QTreeIndexGetStats(const QTREE* tree, QTREE_INDEX_STATS* out);

// Hooks of QTree.cpp.
void QtIndexAdd(QTREE* tree, QTREE_LINK* link);
void QtIndexRemove(QTREE_LINK* link);
void QtIndexFree(QTREE* tree);
bool QtIndexAny();
