/*
 * Places items in a tree of quartered boxes and moves them down as nodes fill, so that a walk with
 * a rectangle can pass over whole subtrees. Insertion runs from QTreeAddLink through QTreeFind to
 * QtPushHead, which does the linking for every way in; a node that has taken nine items of list 0
 * then deals both its lists out to its children. Removal needs the link alone. QTreeInit must come
 * first, and nodes split only once both bounds procedures are set. All trees share the node pool,
 * the push numbers and the epoch.
 */
#include "Geometry/QTree.h"

#include "Geometry/Memory.h"
#include "Geometry/QTreeIndex.h"

ChunkAlloc& QTreeNodePool()
{
    // QtNewNode sets no child pointers, list heads, counts or flags, so it depends on
    // chunkZeroFill to start them at zero.
    static ChunkAlloc pool(sizeof(QTREE_NODE), 256, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x51545245);   // 'QTRE'
    return pool;
}

namespace {

constexpr uint16_t qtreeSplitCount = 9;   // the ninth item of list 0 splits a node

// One counter serves all trees, so a removal in one also looks like a change to code watching
// another.
uint64_t qtreeCountEpoch = 0;
uint64_t qtreePushCount = 0;   // the pushes of every tree, numbering them

ChunkAlloc& QtNodePool()
{
    return QTreeNodePool();
}

QTREE_NODE* QtNewNode(QTREE* tree, QTREE_NODE* parent, int index, const SRECT& box)
{
    auto* node = static_cast<QTREE_NODE*>(QtNodePool().Alloc());
    if (!node)
        return nullptr;
    node->parent = parent;
    node->box = box;
    node->level = parent ? static_cast<uint8_t>(parent->level + 1) : 0;
    node->index = static_cast<uint8_t>(index);
    ++tree->nodeCount;
    return node;
}

void QtFreeNodes(QTREE* tree, QTREE_NODE* node)
{
    if (!node)
        return;
    for (QTREE_NODE* c : node->child)
        QtFreeNodes(tree, c);
    QtNodePool().Free(node);
    --tree->nodeCount;
}

// The difference is taken in 64 bits because a box's width may not fit a SCOORD. Halves round
// down: -5 and 2 give -5 + (7 >> 1) = -2.
SCOORD QtMiddle(SCOORD lo, SCOORD hi)
{
    return static_cast<SCOORD>(lo + ((static_cast<int64_t>(hi) - lo) >> 1));
}

SRECT QtChildBox(const SRECT& box, int index)
{
    SCOORD mx = QtMiddle(box.xmin, box.xmax);
    SCOORD my = QtMiddle(box.ymin, box.ymax);
    SRECT r;
    r.xmin = (index & 1) ? mx : box.xmin;
    r.xmax = (index & 1) ? box.xmax : mx;
    r.ymin = (index & 2) ? my : box.ymin;
    r.ymax = (index & 2) ? box.ymax : my;
    return r;
}

bool QtContains(const SRECT& box, const SRECT& r)
{
    return r.xmin >= box.xmin && r.xmax <= box.xmax && r.ymin >= box.ymin && r.ymax <= box.ymax;
}

// The child index whose box holds r, or -1 when r straddles a middle line or
// lies (partly) outside the box.
int QtChildIndexFor(const SRECT& box, const SRECT& r)
{
    // An empty rectangle gets -1 too, so its item stays in the split node where the descent met
    // it.
    if (RectIsEmpty(&r) || !QtContains(box, r))
        return -1;
    SCOORD mx = QtMiddle(box.xmin, box.xmax);
    SCOORD my = QtMiddle(box.ymin, box.ymax);
    int index = 0;
    // For a box from 0 to 100 the middle is 50: a rectangle ending at 50 goes low, one starting at
    // 51 goes high, and 50 to 60 counts as straddling although the upper box contains it.
    if (r.xmax <= mx)
        index = 0;
    else if (r.xmin > mx)
        index = 1;
    else
        return -1;
    if (r.ymax <= my)
        return index;
    if (r.ymin > my)
        return index | 2;
    return -1;
}

// Both procedures are required because a split asks for the bounds of both lists' items. With
// depth 1 the root fails 0 + 1 < 1 and stays whole.
bool QtCanSplit(const QTREE* tree, const QTREE_NODE* node)
{
    return !(node->flags & (QTREE_NODE::nodeSplit | QTREE_NODE::nodeNoSplit)) && node->level + 1 < tree->depth
        && tree->boundsProc[0] && tree->boundsProc[1];
}

void QtPushHead(QTREE_NODE* node, unsigned char list, QTREE_LINK* link)
{
    link->node = node;
    // The third push overall, into list 1, gets (3 << 1) | 1 = 7. QTreeRemoveLink reads the low
    // bit to learn which list the item was in.
    link->order = (++qtreePushCount << 1) | (list & 1);
    if (list == 0)
        ++node->listLength;
    link->next = node->list[list];
    link->back = &node->list[list];
    if (link->next)
        static_cast<QTREE_LINK*>(link->next)->back = &link->next;
    node->list[list] = link;
}

bool QtVisits(const QTREE_ITER* iter, const QTREE_NODE* node)
{
    // The root may hold items outside the tree's bounds: it is always visited.
    return iter->allNodes || !node->parent || RectTestIntersect(&node->box, &iter->rect);
}

// The node after `node` in pre-order among those the iteration visits.
QTREE_NODE* QtNextNode(const QTREE_ITER* iter, QTREE_NODE* node)
{
    for (QTREE_NODE* c : node->child) {
        // Passing over a child passes over its whole subtree, whose boxes lie within the child's
        // own.
        if (c && QtVisits(iter, c))
            return c;
    }
    // With no child to enter, climb and try the later siblings at each level; the node's own index
    // says where to resume, so no stack is kept.
    while (node->parent) {
        QTREE_NODE* parent = node->parent;
        for (int i = node->index + 1; i < 4; ++i) {
            QTREE_NODE* c = parent->child[i];
            if (c && QtVisits(iter, c))
                return c;
        }
        node = parent;
    }
    return nullptr;
}

// Works from the leaves up, so a chain of empty nodes goes in one pass. True tells the caller to
// free the node and clear its pointer.
bool QtSimplifyNode(QTREE* tree, QTREE_NODE* node)
{
    bool hasChild = false;
    for (QTREE_NODE*& c : node->child) {
        if (c && QtSimplifyNode(tree, c)) {
            QtNodePool().Free(c);
            --tree->nodeCount;
            c = nullptr;
        }
        hasChild = hasChild || c;
    }
    return node->parent && !hasChild && !node->list[0] && !node->list[1];
}

} // namespace

QTREE::~QTREE()
{
    QTreeFree(this);
}

int QTreeInit(QTREE* tree, const SRECT* bounds, int depth)
{
    QTreeFree(tree);
    tree->bounds = *bounds;
    tree->depth = static_cast<int16_t>(depth < 1 ? 1 : depth);
    tree->root = QtNewNode(tree, nullptr, 0, *bounds);
    return tree->root ? 0 : memFullErr;
}

// The items' links are not reset, so they must not be given to QTreeRemoveLink afterwards: their
// back pointers lead into freed nodes.
void QTreeFree(QTREE* tree)
{
    ++qtreeCountEpoch;
    QtIndexFree(tree);
    QtFreeNodes(tree, tree->root);
    tree->root = nullptr;
}

void QTreeSetBoundsProc(QTREE* tree, unsigned char list, QTREE_BOUNDS_PROC proc)
{
    tree->boundsProc[list & 1] = proc;
}

QTREE_NODE* QTreeFind(QTREE* tree, const SRECT* r, int create)
{
    QTREE_NODE* node = tree->root;
    while (node && (node->flags & QTREE_NODE::nodeSplit)) {
        int index = QtChildIndexFor(node->box, *r);
        if (index < 0)
            return node;
        QTREE_NODE* child = node->child[index];
        // A split node can lack a child, since QTreeSimplify frees empty ones and leaves nodeSplit
        // set.
        if (!child) {
            if (!create)
                return nullptr;
            child = QtNewNode(tree, node, index, QtChildBox(node->box, index));
            if (!child)
                return nullptr;
            node->child[index] = child;
        }
        node = child;
    }
    return node;
}

void QTreeSimplify(QTREE* tree)
{
    ++qtreeCountEpoch;
    if (tree->root)
        QtSimplifyNode(tree, tree->root);
}

// The iteration holds a node pointer, so nodes must not be freed while it runs. The list number is
// used unmasked and must be 0 or 1.
void QTreeIterInit(QTREE_ITER* iter, QTREE* tree, unsigned char list, const SRECT* r)
{
    iter->tree = tree;
    iter->node = tree->root;
    iter->list = list;
    iter->allNodes = r == nullptr;
    if (r)
        iter->rect = *r;
    else
        RectSetEmpty(&iter->rect);
    iter->link = tree->root ? tree->root->list[list] : nullptr;
}

void* QTreeIterNext(QTREE_ITER* iter)
{
    while (iter->node) {
        iter->node = QtNextNode(iter, iter->node);
        if (iter->node && iter->node->list[iter->list]) {
            iter->link = iter->node->list[iter->list];
            return iter->link;
        }
    }
    iter->link = nullptr;
    return nullptr;
}

namespace {

int QtAddLink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds);

} // namespace

int QTreeAddLink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds)
{
    // An item that finds no node stays unlinked (back null); one pushed into
    // a node that then failed to split is in the tree all the same.
    link->next = nullptr;
    link->back = nullptr;
    int err = QtAddLink(tree, list, link, bounds);
    // Comes after the linking because QtIndexAdd may rebuild the index by walking the tree, and
    // that walk has to meet the new item.
    if (list == 0 && link->back && tree->index)
        QtIndexAdd(tree, link);
    return err;
}

namespace {

// Items dealt out by a split are added again here, not through QTreeAddLink, so their index
// registrations stay as they are.
int QtAddLink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds)
{
    QTREE_NODE* node = QTreeFind(tree, bounds, 1);
    if (!node)
        return memFullErr;
    QtPushHead(node, list, link);
    if (list != 0)
        return 0;
    // Removal does not lower this count: without a recount, nine additions and three removals
    // split a node that holds six items.
    ++node->edgeCount;
    if (node->edgeCount < qtreeSplitCount || !QtCanSplit(tree, node))
        return 0;

    // Make all four children first, so that a split never stops half-way.
    QTREE_NODE* made[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (node->child[i])
            continue;
        made[i] = QtNewNode(tree, node, i, QtChildBox(node->box, i));
        if (!made[i]) {
            for (QTREE_NODE* m : made) {
                if (m) {
                    QtNodePool().Free(m);
                    --tree->nodeCount;
                }
            }
            return 0;   // the node stays unsplit; the item is in place
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (made[i])
            node->child[i] = made[i];
    }

    // The lists are detached and the counts zeroed first, because straddling items come back to
    // this same node and are counted again.
    void* edges = node->list[0];
    void* vertices = node->list[1];
    node->list[0] = node->list[1] = nullptr;
    node->listLength = 0;
    node->edgeCount = 0;
    // Set before the items are added again, so that QTreeFind descends past this node and nine
    // straddling items returning here cannot split it twice.
    node->flags |= QTREE_NODE::nodeSplit;

    int result = 0;
    while (edges) {
        auto* e = static_cast<QTREE_LINK*>(edges);
        // Read before the push overwrites it. Taking from the head and pushing at the head
        // reverses items that land in one list: C, B, A becomes A, B, C.
        edges = e->next;
        SRECT r;
        tree->boundsProc[0](e, 0, &r);
        if (QtAddLink(tree, 0, e, &r) != 0) {
            QtPushHead(node, 0, e);   // contained in this node: keep it here
            ++node->edgeCount;
            result = memFullErr;
        }
    }
    while (vertices) {
        auto* v = static_cast<QTREE_LINK*>(vertices);
        vertices = v->next;
        SRECT r;
        tree->boundsProc[1](v, 1, &r);
        QTREE_NODE* target = QTreeFind(tree, &r, 1);
        QtPushHead(target ? target : node, 1, v);
        if (!target)
            result = memFullErr;
    }
    return result;
}

} // namespace

void QTreeRemoveLink(QTREE_LINK* link)
{
    if (!link->back)
        return;
    ++qtreeCountEpoch;
    // A link does not name its tree, so the lookup is skipped only when no tree has an index.
    if (QtIndexAny())
        QtIndexRemove(link);
    // Must precede the clearing of link->node. List 1 has no length to keep.
    if (!(link->order & 1) && link->node)
        --link->node->listLength;
    link->node = nullptr;
    *link->back = link->next;
    if (link->next)
        static_cast<QTREE_LINK*>(link->next)->back = link->back;
    link->next = nullptr;
    link->back = nullptr;
}

void QTreeRelink(QTREE* tree, unsigned char list, QTREE_LINK* link, const SRECT* bounds)
{
    QTREE_NODE* node = tree->root;
    if (!node)
        return;
    while (node->flags & QTREE_NODE::nodeSplit) {
        int index = QtChildIndexFor(node->box, *bounds);
        if (index < 0 || !node->child[index])
            break;
        node = node->child[index];
    }
    ++qtreeCountEpoch;
    link->next = nullptr;
    link->back = nullptr;
    QtPushHead(node, list, link);
    if (list != 0)
        return;
    // The count may reach nine here without a split; the next QTreeAddLink into this node then
    // splits it if it may.
    ++node->edgeCount;
    if (tree->index)
        QtIndexAdd(tree, link);
}

// The link must not be in a list already, or its old neighbours would still point at it. For list
// 0 listLength goes up while edgeCount does not.
void QTreePushHead(QTREE_NODE* node, unsigned char list, QTREE_LINK* link)
{
    QtPushHead(node, list, link);
}

uint64_t QTreeCountEpoch()
{
    return qtreeCountEpoch;
}

void QTreeNoteRecount()
{
    ++qtreeCountEpoch;
}
