// The quad tree: a spatial index of items by bounding rectangle.
//
// Every node covers a box; the root covers the tree's bounds and each split
// node has up to four children, one per quarter of its box (child index:
// bit 0 set for the half of larger x, bit 1 for the half of larger y; a
// rectangle that reaches the middle line belongs to the lower half). An item
// lives in the deepest node whose box contains its rectangle, reached only
// through split nodes; items that straddle a middle line stay in the split
// node, and items outside the tree's bounds stay in the root.
//
// Each node keeps two item lists (list 0 and list 1) as singly linked lists
// whose heads are `void*`: the tree never looks inside an item except
// through QTREE_LINK in QTreeAddLink and QTreeRemoveLink, so other users may
// chain their own records through any field.
//
// Iteration visits nodes in a fixed order, the node before its children and
// the children in index order (a depth-first pre-order walk), and each list
// from its head. The order therefore depends only on the sequence of
// insertions and removals, never on addresses.
//
// Nodes come from a process-wide pool; a node that cannot be allocated makes
// QTreeFind return null and QTreeAddLink return memFullErr.
//
// A tree may also keep a finer index of list 0 beside it (QTreeIndex.h),
// which follows insertions and removals without touching nodes or order.
#pragma once

#include "playerengine/Geometry.h"

// The link of an item chained through QTreeAddLink: the next item of the
// list and the address of the pointer that points at this item (the list
// head or the previous item's `next`).
struct QTREE_NODE;

struct QTREE_LINK {
    void* next;
    void** back;
    // The node whose list holds the item and the item's push number, both
    // set when the item is pushed at the head of a list (list 0 or 1 in the
    // low bit, the push count above it). Every item enters a list at its
    // head and a push number is never given twice, so along any list the
    // numbers fall from head to tail: two items of one node are in list
    // order by their numbers, without walking the list. Read only while the
    // item is linked (back not null).
    QTREE_NODE* node = nullptr;
    uint64_t order = 0;
    // Where the tree's edge index (QTreeIndex.h) registered the item: the
    // index's number (0 for none) and the item's slot there. Only the index
    // reads them, and it checks them against its own slots.
    uint32_t indexId = 0;
    uint32_t indexSlot = 0;
};

struct QTREE_NODE {
    enum : uint8_t { nodeSplit = 0x1, nodeNoSplit = 0x2 };

    QTREE_NODE* parent;
    QTREE_NODE* child[4];
    void* list[2];         // heads of list 0 and list 1
    SRECT box;
    uint16_t edgeCount;    // items added to list 0 since the node was last recounted
    uint32_t listLength;   // items in list 0, kept as they are pushed and taken out
    uint8_t flags;
    uint8_t level;         // 0 for the root
    uint8_t index;         // index in the parent's child array
};

// Bounds of an item of list `list`, used when a node splits and its items
// move down.
using QTREE_BOUNDS_PROC = void (*)(void* item, unsigned char list, SRECT* out);

struct QTREE_INDEX;

struct QTREE {
    QTREE_NODE* root = nullptr;
    SRECT bounds = {0, 0, 0, 0};
    int16_t depth = 0;           // levels of nodes: nodes at level depth - 1 never split
    QTREE_BOUNDS_PROC boundsProc[2] = {nullptr, nullptr};
    long nodeCount = 0;
    QTREE_INDEX* index = nullptr;   // owned; null when list 0 has no finer index

    QTREE() = default;
    ~QTREE();
    QTREE(const QTREE&) = delete;
    QTREE& operator=(const QTREE&) = delete;
};

struct QTREE_ITER {
    QTREE* tree;
    QTREE_NODE* node;      // node being walked
    void* link;            // head of the node's list when the walk reached it
    SRECT rect;            // nodes are visited when their box meets it
    unsigned char list;
    bool allNodes;         // no rectangle: every node
};

// Frees any previous nodes and starts an empty tree over `bounds` with
// `depth` levels (at least 1). 0, or memFullErr when the root cannot be made.
int QTreeInit(QTREE* tree, const SRECT* bounds, int depth);
void QTreeFree(QTREE* tree);
// The node for an item with rectangle `r`: from the root down through split
// nodes to the child whose box contains r. With `create` missing children
// are made; without it null is returned when the child is missing. Null too
// when the tree has no root or a node cannot be made.
QTREE_NODE* QTreeFind(QTREE* tree, const SRECT* r, int create);
// Frees the nodes that hold nothing and have no children (never the root).
void QTreeSimplify(QTREE* tree);

// Iteration: after QTreeIterInit, iter->link is the head of the root's list
// (possibly null); QTreeIterNext moves on to the next node whose box meets
// `r` (every node when r is null) and whose list is not empty, and returns
// its head, or null when there is none.
void QTreeIterInit(QTREE_ITER* iter, QTREE* tree, unsigned char list, const SRECT* r);
void* QTreeIterNext(QTREE_ITER* iter);

// Item insertion with splitting: pushes `link` at the head of list `list` of
// QTreeFind(tree, bounds, 1). For list 0 the node's edgeCount goes up; when
// it reaches 9 and the node may split (below the tree's depth, not marked
// nodeNoSplit, not split yet, and both lists' bounds procedures installed),
// the node splits: it gets all four children, its lists are emptied, every
// item of list 0 is added again by this procedure with its bounds, and every
// item of list 1 is pushed at the head of list 1 of the node QTreeFind gives
// for its bounds. A split node never splits again.
int QTreeAddLink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds);
// Takes an item out of whatever list holds it; nothing for an unlinked item.
void QTreeRemoveLink(QTREE_LINK* link);
// Puts an item back without taking memory: pushes `link` at the head of list
// `list` of the deepest existing node on the way QTreeFind would go, and
// neither makes nor splits a node. For putting back what a failed edit took
// out; an item kept above its place is walked like any other.
void QTreeRelink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds);
// Pushes `link` at the head of list `list` of `node` as QTreeAddLink does,
// without counting it, splitting or telling the edge index: for lists whose
// items find their node themselves (a shape's vertices).
void QTreePushHead(QTREE_NODE* node, unsigned char list, QTREE_LINK* link);
// The pool of every tree's nodes (tests cap it to run the trees short).
class ChunkAlloc;
ChunkAlloc& QTreeNodePool();
// Installs the bounds procedure of list `list` used by splitting.
void QTreeSetBoundsProc(QTREE* tree, unsigned char list, QTREE_BOUNDS_PROC proc);

// A number that changes whenever a node's count of list-0 items may stop
// matching the length of its list other than by an addition: an item taken
// out of any list, nodes freed, a walk recounting a node (QTreeNoteRecount).
// Code that keeps the counts in step with lists it does not walk compares it
// to know when it must look at the whole tree again.
uint64_t QTreeCountEpoch();
void QTreeNoteRecount();
