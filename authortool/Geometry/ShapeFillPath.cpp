// The fill path of a face: its outline with every hole cut in through a
// pair of hole links.
#include "Geometry/ShapeMerge.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeLoops.h"

#include <algorithm>

namespace {

// Starting distance of a candidate that has no link yet; a vertex pair must be nearer than this to
// be taken.
constexpr int32_t fillNoDist = 0x0fffffff;
constexpr int fillBlockStep = 20;

// Calls fn for every half-edge of the contour's own loop once.
template <class Fn>
void FillWalkLoop(SHAPE_CONTOUR* c, Fn fn)
{
    // A fresh stamp makes old visit marks stale without clearing them. fn must not start another
    // walk over the same loop, as that would overwrite the marks that end this one.
    int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
        h->visit = stamp;
        fn(h);
    }
}

void FillConsider(QTREE_NODE* node, const SPOINT& p, SHAPE_EDGE_HALF* r, SHAPE_CALC_FILL* cand)
{
    for (auto* h = static_cast<SHAPE_EDGE_HALF*>(node->list[0]); h; h = h->holeLink) {
        if (h->flags & SHAPE_EDGE_HALF::halfHoleUsed)
            continue;
        SCOORD d = PointDistance(&h->vertex->pt, &p);
        // The strict comparison keeps the pair found first when distances are equal.
        if (d < cand->dist) {
            cand->dist = d;
            cand->outerHalf = h;
            cand->innerHalf = r;
        }
    }
}

} // namespace

// Orders by falling distance, so the nearest candidate comes last: 900, 40, 300 sorts to 900, 300,
// 40.
int ShapeCalcCompare(const SHAPE_CALC_FILL* a, const SHAPE_CALC_FILL* b)
{
    if (a->dist > b->dist)
        return -1;
    if (a->dist < b->dist)
        return 1;
    return 0;
}

// Offers the vertices of linked, a loop just joined to the outline, to each candidate hole, and
// keeps a pair only if it beats the candidate's present one. The half passed as used already
// carries the link of linked itself and is barred, because a half-edge has room for one holeLink.
void ShapeCalcFillCompare(SHAPE_CALC_FILL* candidates, uint16_t n, SHAPE_CONTOUR* linked, SHAPE_EDGE_HALF* used)
{
    QTREE tree;
    bool indexed = QTreeInit(&tree, &linked->bounds, 3) == 0;
    // The loop's half-edges are chained by vertex node through holeLink
    // while the tree exists.
    FillWalkLoop(linked, [&](SHAPE_EDGE_HALF* h) {
        h->flags &= static_cast<uint16_t>(~SHAPE_EDGE_HALF::halfHoleUsed);
        if (!indexed)
            return;
        SRECT r;
        RectSetPoint(&h->vertex->pt, &r);
        QTREE_NODE* node = QTreeFind(&tree, &r, 1);
        if (!node) {
            indexed = false;
            return;
        }
        h->holeLink = static_cast<SHAPE_EDGE_HALF*>(node->list[0]);
        node->list[0] = h;
    });
    if (indexed) {
        if (used)
            used->flags |= SHAPE_EDGE_HALF::halfHoleUsed;
        for (uint16_t i = 0; i < n; ++i) {
            SHAPE_CALC_FILL* cand = &candidates[i];
            // The boxes hold the loops, so their gap is a lower limit for any vertex pair. Boxes
            // 50 apart cannot improve on a distance of 40.
            if (RectDistance(&linked->bounds, &cand->contour->bounds) >= cand->dist)
                continue;
            FillWalkLoop(cand->contour, [&](SHAPE_EDGE_HALF* r) {
                const SPOINT& p = r->vertex->pt;
                SRECT at;
                RectSetPoint(&p, &at);
                QTREE_NODE* own = QTreeFind(&tree, &at, 0);
                if (own)
                    FillConsider(own, p, r, cand);
                // The box is built after the node at the same point was tried, so a hole touching
                // the loop there has already brought the distance to 0 and the search shrinks to
                // that point.
                SRECT around = at;
                RectInset(-cand->dist, &around);
                QTREE_ITER iter;
                QTreeIterInit(&iter, &tree, 0, &around);
                for (QTREE_NODE* node = iter.node; node;) {
                    if (node != own && node->list[0])
                        FillConsider(node, p, r, cand);
                    if (!QTreeIterNext(&iter))
                        break;
                    node = iter.node;
                }
            });
            // Reserves the half so that a later candidate does not choose it too.
            if (cand->outerHalf)
                cand->outerHalf->flags |= SHAPE_EDGE_HALF::halfHoleUsed;
        }
    }
    // The chains must go before real links are stored, or the path walk would follow them as jumps
    // between loops.
    FillWalkLoop(linked, [](SHAPE_EDGE_HALF* h) { h->holeLink = nullptr; });
    QTreeFree(&tree);
}

int ShapeContourMakeFill(SHAPE_CONTOUR* c, PATH* path)
{
    if (!(c->flags & SHAPE_CONTOUR::contourHoleLinks)) {
        bool complete = true;
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && (c->fill & styleIndexMask)) {
            SHAPE_CALC_FILL* cands = nullptr;
            long capacity = 0;
            uint16_t n = 0;
            for (SHAPE_CONTOUR* k = c->children; k; k = k->next) {
                if (k->flags & SHAPE_CONTOUR::contourDegenerate)
                    continue;
                if (n == capacity) {
                    if (SResize(static_cast<long>(sizeof(SHAPE_CALC_FILL)) * (capacity + fillBlockStep), &cands) != 0) {
                        complete = false;
                        break;
                    }
                    capacity += fillBlockStep;
                }
                cands[n++] = SHAPE_CALC_FILL{k, fillNoDist, nullptr, nullptr};
            }
            // Grows the joined outline one hole at a time, nearest first. Each hole taken may
            // offer the others a shorter link than before, so distances are updated and sorted
            // again each round.
            if (complete && n > 0) {
                ShapeCalcFillCompare(cands, n, c, nullptr);
                while (n > 0) {
                    std::stable_sort(cands, cands + n, [](const SHAPE_CALC_FILL& a, const SHAPE_CALC_FILL& b) {
                        return ShapeCalcCompare(&a, &b) < 0;
                    });
                    SHAPE_CALC_FILL& near = cands[n - 1];
                    SHAPE_CALC_FILL taken = near;
                    // This call clears holeLink around the taken loop, so the pair is linked only
                    // afterwards. The count n - 1 leaves out the taken hole.
                    ShapeCalcFillCompare(cands, static_cast<uint16_t>(n - 1), taken.contour, taken.innerHalf);
                    if (taken.innerHalf && taken.outerHalf) {
                        taken.innerHalf->holeLink = taken.outerHalf;
                        taken.outerHalf->holeLink = taken.innerHalf;
                    }
                    --n;
                }
            }
            SFree(cands);
        }
        // After a failed allocation the flag stays clear, so a later call tries to build the links
        // again.
        if (complete)
            c->flags |= SHAPE_CONTOUR::contourHoleLinks;
    }

    int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp;) {
        h->visit = stamp;
        CURVE curve;
        HalfDirectedCurve(h, &curve);
        CurveShift(&curve, -shapeUnitShift);
        int err = PathAddCurve(path, &curve, 0);
        if (err != 0)
            return err;
        SHAPE_EDGE_HALF* next = ShapeLoopNext(h);
        if (next && next->holeLink)
            next = next->holeLink;
        h = next;
    }
    return 0;
}
