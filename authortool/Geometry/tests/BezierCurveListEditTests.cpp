// The curve list through its shape: the rebuild from edges, hit tests,
// neighbours and chains, deleting anchors, following splits and moving
// points, at sizes beyond the old limits too.
#include "Geometry/BezierCurveList.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace bezier_list_edit_tests {

// A shape with a curve list whose curves are in it as edges.
class CurveShape
{
public:
    // Shape and list must point at each other: the shape finds its curves through bezierList, and
    // the list edits edges through its shape pointer. The line style is registered once, and its
    // index serves all curves added.
    CurveShape()
    {
        ShapeInit(&s, nullptr);
        list = new CBezierCurveList;
        s.bezierList = list;
        list->shape = &s;
        SHAPE_LINE style{};
        style.thickness = 20;
        style.fill.style = SHAPE_FILL::fillSolid;
        style.fill.color.all = 0xff000000u;
        line = ShapeFindLine(&s, &style);
    }
    ~CurveShape() { ShapeFree(&s); }
    // A copy would share the list, which points back at the first shape, and both destructors
    // would free the same contents.
    CurveShape(const CurveShape&) = delete;
    CurveShape& operator=(const CurveShape&) = delete;

    // Adds one curve to the list and its pieces to the shape as edges. Points are in whole twips,
    // while edge coordinates are 256 times finer. The path must be built before
    // BezierShapeAddPath, which makes the edges from it.
    long Add(SPOINT a, SPOINT h1, SPOINT h2, SPOINT b)
    {
        auto* def = new CBezierCurveDef;
        const SPOINT pts[4] = {a, h1, h2, b};
        def->SetNewCurveBCPS(pts);
        def->lineStyle = line;
        def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        // Read before the insertion: -1 appends, so the present count is the index the new curve
        // gets, and the edges are given that index.
        const long index = list->GetNumCurves();
        list->InsertBezierCurveAt(def, -1);
        EXPECT_EQ(BezierShapeAddPath(&s, def, index), 0);
        return index;
    }
    // The list matched to the shape again, as after an edit.
    bool Revalidate()
    {
        list->InvalidateCurveList(0);
        return list->RevalidateCurveList(1, &s, 1);
    }
    // The pointers belong to the shape and last only until an edit frees or replaces edges, so
    // tests collect them again after each edit.
    std::vector<SHAPE_EDGE*> Edges()
    {
        std::vector<SHAPE_EDGE*> edges;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            edges.push_back(e);
        return edges;
    }
    SHAPE s;
    CBezierCurveList* list;
    uint16_t line = 0;
};

// Hits are ranked by kind before distance. The body point (500, 300) is exactly the middle of the
// curve: y = 3/8 * 400 + 3/8 * 400 = 300.
TEST(CurveListHits, AnAnchorBeatsANearerHandleAndAHandleANearerBody)
{
    CurveShape shape;
    shape.Add({0, 0}, {0, 400}, {1000, 400}, {1000, 0});
    CBezierCurveDef* def = shape.list->GetCurveSegment(0);
    def->bcps[0].flags |= BCP_ENTRY::bcpShowHandles;
    struct Case {
        const char* name;
        SPOINT at;
        int32_t kind;
        int64_t bcp;
    } cases[] = {
        // 30 from the anchor, 10 from the handle: the anchor.
        {"anchor", {0, 30}, tagBezierFindInfo::hitAnchor, 0},
        {"handle", {0, 400 - 5}, tagBezierFindInfo::hitHandle, 1},
        {"body", {500, 300}, tagBezierFindInfo::hitBody, -1},
        {"nothing", {500, 900}, tagBezierFindInfo::hitNothing, -1},
    };
    // A handle 20 twips above the anchor for the first case.
    def->bcps[1].pt = {0, 40};
    // The path does not follow a moved control point by itself, so it is rebuilt before the body
    // is tested.
    def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From here on the handle is back at (0, 400), also for the body and nothing cases, whose
        // points are chosen for that curve.
        if (std::string(c.name) == "handle") {
            def->bcps[1].pt = {0, 400};
            def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        }
        tagBezierFindInfo info;
        info.point = c.at;
        info.tolerance = 80;
        shape.list->FindBezierPoints(&info);
        EXPECT_EQ(info.hitKind, c.kind);
        EXPECT_EQ(info.bcpIndex, c.bcp);
    }
    // Without its anchor's mark the handle is never hit.
    def->bcps[0].flags &= static_cast<uint16_t>(~BCP_ENTRY::bcpShowHandles);
    tagBezierFindInfo info;
    // Exactly on the handle, at distance 0, so only the missing mark can keep it from being hit.
    info.point = {0, 400};
    info.tolerance = 80;
    shape.list->FindBezierPoints(&info);
    EXPECT_NE(info.hitKind, tagBezierFindInfo::hitHandle);
}

TEST(CurveListChains, TwoCurveEndsAreNeighboursThreeAreNot)
{
    CurveShape shape;
    const long a = shape.Add({0, 0}, {300, 300}, {700, 300}, {1000, 0});
    const long b = shape.Add({1000, 0}, {1300, -300}, {1700, -300}, {2000, 0});
    shape.Revalidate();
    // Receives which end of the neighbour touches: 0 for its first anchor, 3 for its last.
    long end = -1;
    EXPECT_EQ(shape.list->GetNextSharedCurveIndex(a, &end), b);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(shape.list->GetPrevSharedCurveIndex(b, &end), a);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(shape.list->GetPrevSharedCurveIndex(a, &end), -1);

    // A third curve at (1000, 0) leaves no single continuation, so neither of the first two has a
    // neighbour there any more.
    shape.Add({1000, 0}, {1000, 500}, {1000, 800}, {1000, 1500});
    shape.Revalidate();
    EXPECT_EQ(shape.list->GetNextSharedCurveIndex(a, &end), -1);
    EXPECT_EQ(shape.list->GetPrevSharedCurveIndex(b, &end), -1);
}

TEST(CurveListChains, AClosedChainIsListedOnce)
{
    CurveShape shape;
    // Each curve starts where the one before ends, and the last returns to (0, 0). The walk starts
    // at curve 1 and must stop on coming round to it, or the count would exceed 4.
    shape.Add({0, 0}, {300, -200}, {700, -200}, {1000, 0});
    shape.Add({1000, 0}, {1200, 300}, {1200, 700}, {1000, 1000});
    shape.Add({1000, 1000}, {700, 1200}, {300, 1200}, {0, 1000});
    shape.Add({0, 1000}, {-200, 700}, {-200, 300}, {0, 0});
    shape.Revalidate();
    CDWordArray chain;
    EXPECT_EQ(shape.list->GetListOfConnectedCurves(1, 0, chain, 1, 1, 1), 4);
    std::vector<uint32_t> seen(chain.GetData(), chain.GetData() + chain.GetSize());
    // Sorted because only membership matters here, not the order of the walk.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3}));
    CDWordArray best;
    EXPECT_EQ(shape.list->GetBestListOfConnectedCurves(SPOINT{0, 0}, 0, best), 4);
}

TEST(CurveListEdits, DeletingASharedAnchorJoinsTheCurvesWithTheOuterHandles)
{
    CurveShape shape;
    shape.Add({0, 0}, {200, 400}, {800, 400}, {1000, 0});
    shape.Add({1000, 0}, {1200, -200}, {1800, -600}, {2000, 0});
    shape.Revalidate();
    std::vector<SPOINT> deleted;
    const SPOINT joint{1000, 0};
    ASSERT_TRUE(shape.list->DeleteAnchors(&joint, &deleted));
    // The joint is one place but two control points: the last of curve 0 and the first of curve 1.
    EXPECT_EQ(deleted.size(), 2u);
    ASSERT_EQ(shape.list->GetNumCurves(), 1);
    const CBezierCurveDef* j = shape.list->GetCurveSegment(0);
    // The handles next to the joint, (800, 400) and (1200, -200), go with it; the far ones stay.
    EXPECT_EQ(j->bcps[0].pt, (SPOINT{0, 0}));
    EXPECT_EQ(j->bcps[1].pt, (SPOINT{200, 400}));
    EXPECT_EQ(j->bcps[2].pt, (SPOINT{1800, -600}));
    EXPECT_EQ(j->bcps[3].pt, (SPOINT{2000, 0}));
    // No edge of the shape ends at the deleted anchor.
    for (SHAPE_EDGE* e : shape.Edges())
        for (const SPOINT& p : {e->curve.anchor1, e->curve.anchor2})
            EXPECT_FALSE(p.x == 1000 << 8 && p.y == 0);
    const SPOINT nowhere{5000, 5000};
    EXPECT_FALSE(shape.list->DeleteAnchors(&nowhere, nullptr));
}

TEST(CurveListEdits, ARebuildDropsACurveThatLostAnEdgeAndAdoptsTheRest)
{
    CurveShape shape;
    // A strong curve: several pieces.
    shape.Add({0, 0}, {0, 3000}, {3000, 3000}, {3000, 0});
    const int32_t pieces = PathNCurves(&shape.list->GetCurveSegment(0)->path);
    // With three pieces or more, at least two edges remain after one is deleted, so the rebuild
    // has several to adopt.
    ASSERT_GE(pieces, 3);
    shape.Revalidate();
    std::vector<SHAPE_EDGE*> edges = shape.Edges();
    ASSERT_EQ(static_cast<int32_t>(edges.size()), pieces);
    ShapeEdgeFree(&shape.s, edges[1]);   // another tool deletes one edge
    EXPECT_TRUE(shape.Revalidate());
    // The old curve no longer matches its edges, so each edge left becomes a curve of one piece:
    // four pieces would leave three curves.
    ASSERT_EQ(shape.list->GetNumCurves(), pieces - 1);
    for (long i = 0; i < shape.list->GetNumCurves(); ++i)
        EXPECT_EQ(PathNCurves(&shape.list->GetCurveSegment(i)->path), 1);
    for (SHAPE_EDGE* e : shape.Edges())
        EXPECT_NE(shape.list->GetCurveSegment(e->curveId), nullptr);
}

TEST(CurveListEdits, APathOfFortyPiecesRebuildsWhole)
{
    CurveShape shape;
    // The anchors match the ends of the path added below: its last point is i = 40, an even one,
    // at (40000, 0).
    auto* def = new CBezierCurveDef;
    const SPOINT pts[4] = {{0, 0}, {0, 0}, {40000, 0}, {40000, 0}};
    def->SetNewCurveBCPS(pts);
    def->lineStyle = shape.line;
    PATH path;
    for (int i = 0; i <= 40; ++i) {
        const SPOINT p{1000 * i, (i % 2) * 300};
        PathAddPoint(&path, &p, 0, 0, 64);
    }
    // Inserted before the path is added, because AddPathWithStyle is not told which curve to use;
    // the path lands in this one.
    shape.list->InsertBezierCurveAt(def, -1);
    shape.list->AddPathWithStyle(&path, shape.line, 0, 0);
    PathFree(&path);
    ASSERT_EQ(PathNCurves(&def->path), 40);
    ASSERT_EQ(BezierShapeAddPath(&shape.s, def, 0), 0);
    shape.Revalidate();
    ASSERT_EQ(shape.list->GetNumCurves(), 1);
    EXPECT_EQ(PathNCurves(&shape.list->GetCurveSegment(0)->path), 40);
}

TEST(CurveListEdits, SplitsFollowTheShapeAtAnySizeButNotShortEdges)
{
    struct Case {
        int curves;
        int splitLength;   // twips of the first part
        bool splits;
    } cases[] = {{1, 500, true}, {300, 500, true}, {1, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curves);
        CurveShape shape;
        for (int i = 0; i < c.curves; ++i)
            shape.Add({0, 2000 * i}, {0, 2000 * i}, {1000, 2000 * i}, {1000, 2000 * i});
        shape.Revalidate();
        CURVE whole, first, second;
        // Shifted by 8 to turn twips into the finer units of edges.
        const SPOINT a{0, 0}, b{1000 << 8, 0}, x{c.splitLength << 8, 0};
        CurveSetLine(&a, &b, &whole);
        CurveSetLine(&a, &x, &first);
        CurveSetLine(&x, &b, &second);
        shape.list->SplitAt(&whole, &first, &second);
        EXPECT_EQ(shape.list->GetNumCurves(), c.curves + (c.splits ? 1 : 0));
        if (c.splits) {
            // The first part keeps index 0 and the second goes in right after it, ahead of the
            // other curves.
            EXPECT_EQ(shape.list->GetCurveSegment(0)->bcps[3].pt, (SPOINT{c.splitLength, 0}));
            EXPECT_EQ(shape.list->GetCurveSegment(1)->bcps[0].pt, (SPOINT{c.splitLength, 0}));
            EXPECT_TRUE(shape.list->IsCurveSelected(0));
        }
    }
}

// The change hook keeps what the list was when the edit recorded it.
struct RecordedList {
    SHAPE* shape = nullptr;
    std::vector<SPOINT> anchors;
    static void Hook(void* context)
    {
        auto* self = static_cast<RecordedList*>(context);
        // Emptied first, so that a second call replaces the record instead of adding to it.
        self->anchors.clear();
        for (long i = 0; i < self->shape->bezierList->GetNumCurves(); ++i)
            self->anchors.push_back(self->shape->bezierList->GetCurveSegment(i)->bcps[0].pt);
    }
};

TEST(CurveListEdits, MovingPointsRecordsTheListAtAnySizeAndAMirrorSwapsTheFills)
{
    CurveShape shape;
    const int n = 1200;
    // Curves 100 twips apart that rise less than 50, so they do not cross and no edge is split.
    for (int i = 0; i < n; ++i)
        shape.Add({0, 100 * i}, {100, 100 * i + 50}, {200, 100 * i + 50}, {300, 100 * i});
    shape.Revalidate();
    const size_t edgesBefore = shape.Edges().size();
    RecordedList recorded;
    recorded.shape = &shape.s;
    shape.s.changeProc = &RecordedList::Hook;
    shape.s.changeContext = &recorded;
    // Cleared so that the coming edit counts as a new change and calls the hook, even if adding
    // the curves set the flag.
    shape.s.flags &= static_cast<uint16_t>(~SHAPE::shapeChangeNotified);
    shape.list->GetCurveSegment(0)->SelectCurve(1);
    MATRIX mirror{-fixed1, 0, 0, fixed1, 0, 0};
    // Together with the negated x this maps x to 600 - x: the start of curve 0 goes from 0 to 600
    // and its end stays at 300.
    mirror.tx = 600;
    EXPECT_TRUE(shape.list->TransformBezierPoints(&mirror, nullptr, 0));
    ASSERT_EQ(recorded.anchors.size(), static_cast<size_t>(n));
    // Still the old position, so the hook ran before the points moved.
    EXPECT_EQ(recorded.anchors[0], (SPOINT{0, 0}));
    ASSERT_EQ(shape.list->GetNumCurves(), n);
    bool moved = false;
    // The whole list is searched, since the moved curve need not keep its index.
    for (long i = 0; i < shape.list->GetNumCurves(); ++i)
        moved = moved || shape.list->GetCurveSegment(i)->bcps[0].pt == SPOINT{600, 0};
    EXPECT_TRUE(moved);
    // Every curve still has its edges in the shape.
    EXPECT_EQ(static_cast<size_t>(shape.s.nEdges), edgesBefore);
    // The record is declared after the shape and so destroyed before it; the hook must not be left
    // pointing at it.
    shape.s.changeProc = nullptr;

    // A curve filled on one side, its edges too.
    CurveShape filled;
    filled.Add({0, 0}, {100, 50}, {200, 50}, {300, 0});
    SHAPE_FILL red{};
    red.style = SHAPE_FILL::fillSolid;
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(&filled.s, &red);
    ASSERT_NE(fill, 0);
    // The fill is set on the edges only; the revalidation carries it over to the curve.
    for (SHAPE_EDGE* e : filled.Edges())
        e->half[0].fill = fill;
    filled.Revalidate();
    CBezierCurveDef* def = filled.list->GetCurveSegment(0);
    const uint16_t side0 = def->fillStyle0, side1 = def->fillStyle1;
    // Which side of the curve gets the fill is left open, but the other must have none, or a swap
    // would not show.
    ASSERT_EQ(side0 == fill ? side1 : side0, 0) << side0 << "/" << side1;
    ASSERT_NE(side0, side1);
    def->SelectCurve(1);
    // Negating y reverses the curve's sense of turning, so what lay on its left lies on its right
    // and the two fills change places.
    MATRIX flip{fixed1, 0, 0, -fixed1, 0, 0};
    filled.list->TransformBezierPoints(&flip, nullptr, 0);
    ASSERT_EQ(filled.list->GetNumCurves(), 1);
    EXPECT_EQ(filled.list->GetCurveSegment(0)->fillStyle0, side1);
    EXPECT_EQ(filled.list->GetCurveSegment(0)->fillStyle1, side0);
}

TEST(CurveListSelection, TheSelectionVectorRoundTripsAndAShortOneThrows)
{
    CurveShape shape;
    shape.Add({0, 0}, {100, 50}, {200, 50}, {300, 0});
    shape.Add({300, 0}, {400, -50}, {500, -50}, {600, 0});
    shape.list->GetCurveSegment(1)->SelectCurveBCP(3, 1);
    std::vector<unsigned> v;
    // The vector is the number of curves, then four marks for each: 1 + 2 * 4 = 9. Control point 3
    // of curve 1 is at 1 + 4 + 3 = 8, the last entry.
    EXPECT_EQ(shape.list->GetSelectedCurvesAndBCPS(v), 9);
    EXPECT_EQ(v, (std::vector<unsigned>{2, 0, 0, 0, 0, 0, 0, 0, 1}));
    shape.list->SelectAllCurveBCPS(0);
    EXPECT_TRUE(shape.list->SetSelectedCurvesAndBCPS(v));
    EXPECT_TRUE(shape.list->GetCurveSegment(1)->IsCurveBCPSelected(3));
    // A count other than the list's is answered with false; a matching count with too few marks,
    // or no count at all, throws.
    EXPECT_FALSE(shape.list->SetSelectedCurvesAndBCPS({3, 0}));
    EXPECT_THROW(shape.list->SetSelectedCurvesAndBCPS({2, 0, 0}), std::out_of_range);
    EXPECT_THROW(shape.list->SetSelectedCurvesAndBCPS({}), std::out_of_range);
}

} // namespace bezier_list_edit_tests

namespace bezier_list_edit_tests {

TEST(CurveListEdits, MovingEveryCurveBackAndForthKeepsItsEdges)
{
    CurveShape shape;
    // Each curve is 300 wide with a gap of 100 to the next, so a shift of 20 makes none of them
    // touch.
    for (int i = 0; i < 50; ++i)
        shape.Add({400 * i, 0}, {400 * i + 50, 150}, {400 * i + 250, 150}, {400 * i + 300, 0});
    shape.Revalidate();
    const size_t edges = shape.Edges().size();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        shape.list->SelectAllCurveSegments(1);
        // Even steps move right by 20 and odd ones back, so the first anchor alternates between 20
        // and 0 and any drift or lost edge shows at once.
        MATRIX m{fixed1, 0, 0, fixed1, step % 2 ? -20 : 20, 0};
        EXPECT_TRUE(shape.list->TransformBezierPoints(&m, nullptr, 0));
        EXPECT_EQ(shape.Edges().size(), edges);
        EXPECT_EQ(shape.list->GetNumCurves(), 50);
        EXPECT_EQ(shape.list->GetCurveSegment(0)->bcps[0].pt, (SPOINT{step % 2 ? 0 : 20, 0}));
    }
}

} // namespace bezier_list_edit_tests
