// A clip placed in 3D inside a clip placed in 3D: the inner plane is seen
// through both placements, each point at the depth the two give it, as the
// geometry says, by the live stage and by the renderer alike; it is hit,
// snapped to and measured where it is drawn (also three planes deep), and
// where it is not drawn at all, nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/FilterReachTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/ProjectedCornersTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace nestedplanesin3d {

using View = livestagetest::SizedView<>;

// A 3D matrix turned about `axis` by `turn` radians, then moved to (x, y)
// and `depth` pixels away from the eye.
Matrix3D Turned(int axis, float turn, float x, float y, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[12] = x * 20, m.m[13] = y * 20, m.m[14] = depth * 20;
    return m;
}

// `inner` followed by `outer` (twips).
Matrix3D Then(const Matrix3D& inner, const Matrix3D& outer)
{
    Matrix3D out;
    Matrix3D::mulInPlace(out, inner, outer);
    return out;
}

// Effects' example on a view showing only a new layer "Placed", which holds
// `outer`, an instance of a new clip, holding `inner`, an instance of
// Effects' blue box clip; both placed in 3D. With `between`, `inner` stands
// in one more new clip, placed flat inside `outer` by `between`.
struct NestedPlanes {
    explicit NestedPlanes(const MATRIX* between = nullptr)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        CPicSymbol* effectsBox = placedin3dinstancetest::PlacedIn3DInstance(view);
        if (!effectsBox || !effectsBox->GetLibraryPage())
            return;
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* placed = layer->FindFrame(0);
        CPicFrame* outerKey = nullptr;
        CDocumentPage* outerPage = newcliptest::NewClip(view, outerKey);
        if (!placed || !outerPage)
            return;
        CPicFrame* innerKey = outerKey;
        if (between) {
            CPicFrame* middleKey = nullptr;
            CDocumentPage* middlePage = newcliptest::NewClip(view, middleKey);
            if (!middlePage)
                return;
            middle = new CPicSymbol(false);
            outerKey->AddChild(middle, CPicObj::kLast);
            middle->Attach(middlePage);
            MATRIX placed = *between;
            middle->SetMatrix(&placed);
            innerKey = middleKey;
        }
        inner = new CPicSymbol(false);
        innerKey->AddChild(inner, CPicObj::kLast);
        inner->Attach(effectsBox->GetLibraryPage());
        outer = new CPicSymbol(false);
        placed->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerPage);
        MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
        inner->SetMatrix(&none);
        outer->SetMatrix(&none);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }

    void Place(const Matrix3D& outerPlaced, const Matrix3D& innerPlaced)
    {
        inner->SetMatrix3D(innerPlaced, false);
        inner->Invalidate(CPicObj::kInvalidateSelf);
        outer->SetMatrix3D(outerPlaced, false);
        outer->Invalidate(CPicObj::kInvalidateSelf);
    }

    // The clip between placed in depth too (three planes deep).
    void PlaceBetween(const Matrix3D& placed)
    {
        MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
        middle->SetMatrix(&none);
        middle->SetMatrix3D(placed, false);
        middle->Invalidate(CPicObj::kInvalidateSelf);
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* outer = nullptr;
    CPicSymbol* middle = nullptr;
    CPicSymbol* inner = nullptr;
    bool ready = false;
};

// The extent of a drawing's blue (view pixels).
SRECT BlueOf(CBitBuffer& bits)
{
    return filterreachtest::ExtentOf(bits,
                                     [&](int32_t x, int32_t y) { return filterreachtest::Blue(bits.Row(y)[x]); });
}

// The scene drawn both ways at 100 and 200 %: on each side the box's blue
// within 2 pixels of where its contents, placed by hand, are seen (expected,
// twips), and the two drawings inked alike; compared counts the zooms.
void SeenWhereExpectedAtBothZooms(View& view, const SRECT& expected, const char* what, int& compared)
{
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        const double k = zoom / 3277.0 / 20.0;
        const double want[4] = {expected.xmin * k, expected.xmax * k, expected.ymin * k, expected.ymax * k};
        const SRECT s = BlueOf(staged), d = BlueOf(drawn);
        const long stageApart = livestagetest::InkedApart(staged, drawn);
        const long drawnApart = livestagetest::InkedApart(drawn, staged);
        std::printf("%-44s %3d %%: expected %6.1f %6.1f %6.1f %6.1f; stage %4d %4d %4d %4d; renderer %4d %4d %4d "
                    "%4d; apart %ld / %ld\n",
                    what, zoom * 100 / 3277, want[0], want[1], want[2], want[3], s.xmin, s.xmax, s.ymin, s.ymax,
                    d.xmin, d.xmax, d.ymin, d.ymax, stageApart, drawnApart);
        for (const auto& [got, who] : {std::pair{s, "the stage"}, std::pair{d, "the renderer"}}) {
            SCOPED_TRACE(who);
            ASSERT_LT(got.xmin, got.xmax) << "the box shows";
            EXPECT_NEAR(got.xmin, want[0], 2.0);
            EXPECT_NEAR(got.xmax, want[1], 2.0);
            EXPECT_NEAR(got.ymin, want[2], 2.0);
            EXPECT_NEAR(got.ymax, want[3], 2.0);
        }
        EXPECT_LE(stageApart, 4) << "the renderer draws each pixel the stage draws";
        EXPECT_LE(drawnApart, 4) << "and nothing else";
        ++compared;
    }
}

// The box's blue placed in 3D in a clip placed in 3D, each turned about y
// or x, or facing the eye at a depth of its own, at 100 and 200 %: drawn by
// the stage and by the renderer where the box's corners, taken through the
// inner placement and then the outer one and seen in the document's
// perspective, put it (within 2 pixels on every side), and the two
// drawings ink alike.
TEST(NestedPlanesIn3D, AClipPlacedIn3DInsideAClipPlacedIn3DIsSeenThroughBothPlacements)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Matrix3D placed;
    } outers[] = {{"outer turned about y", Turned(1, 0.6f, 150, 110, 30)},
                  {"outer turned about x", Turned(0, -0.5f, 140, 100, 20)},
                  {"outer facing, further", Turned(1, 0, 130, 100, 80)}};
    const struct {
        const char* what;
        Matrix3D placed;
    } inners[] = {{"inner turned about y", Turned(1, 0.7f, 10, 5, 40)},
                  {"inner turned about x", Turned(0, 0.6f, -10, 10, -30)},
                  {"inner facing, nearer", Turned(1, 0, 5, 0, -60)}};
    int compared = 0;
    for (const auto& o : outers)
        for (const auto& i : inners) {
            SCOPED_TRACE(o.what);
            SCOPED_TRACE(i.what);
            NestedPlanes scene;
            ASSERT_TRUE(scene.ready);
            scene.Place(o.placed, i.placed);
            ASSERT_TRUE(scene.inner->HasMatrix3D());
            ASSERT_TRUE(scene.outer->HasMatrix3D());
            CSketchDoc& doc = scene.inView.example.doc;
            const MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
            const SRECT expected =
                livestagetest::ProjectedByHand(doc, livestagetest::ContentsOf(scene.inner), none,
                                               Then(i.placed, o.placed));
            const std::string what = std::string(o.what) + ", " + i.what;
            SeenWhereExpectedAtBothZooms(scene.inView.view, expected, what.c_str(), compared);
        }
    EXPECT_EQ(compared, 3 * 3 * 2);
}

// The same with a clip placed flat between the two, turned a little within
// the screen, scaled and moved: the inner plane is seen through the inner
// placement, the flat one and the outer one, on the stage and in the
// renderer alike (each for the outer and the inner turned about y or x).
TEST(NestedPlanesIn3D, AClipPlacedIn3DInAFlatClipInsideAClipPlacedIn3DIsSeenThroughAllThreePlacements)
{
    livestagetest::ViewsOnStage on;
    const double turn = 0.3, scale = 0.8;
    const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
    const MATRIX between{fixed(std::cos(turn) * scale), fixed(std::sin(turn) * scale), fixed(-std::sin(turn) * scale),
                         fixed(std::cos(turn) * scale), 15 * 20, -10 * 20};
    const struct {
        const char* what;
        Matrix3D outer, inner;
    } rows[] = {{"both turned about y", Turned(1, 0.6f, 150, 110, 30), Turned(1, -0.3f, 10, 5, 40)},
                {"outer about x, inner about y", Turned(0, -0.5f, 140, 100, 20), Turned(1, -0.6f, 0, 10, -20)},
                {"outer facing, inner about x", Turned(1, 0, 130, 100, 80), Turned(0, 0.6f, -10, 10, -30)}};
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        NestedPlanes scene(&between);
        ASSERT_TRUE(scene.ready);
        scene.Place(row.outer, row.inner);
        CSketchDoc& doc = scene.inView.example.doc;
        const MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
        const SRECT expected = livestagetest::ProjectedByHand(
            doc, livestagetest::ContentsOf(scene.inner), none, Then(Then(row.inner, Matrix3D(between)), row.outer));
        SeenWhereExpectedAtBothZooms(scene.inView.view, expected, row.what, compared);
    }
    EXPECT_EQ(compared, 3 * 2);
}

} // namespace nestedplanesin3d

namespace nestedplanesin3d {

// The rows of the two tests below: the outer clip and the box inside it
// turned about y or x, or facing the eye at a depth of their own.
struct Row {
    const char* what;
    Matrix3D outer, inner;
};

std::vector<Row> Rows()
{
    return {{"both turned about y", Turned(1, 0.6f, 150, 110, 30), Turned(1, -0.4f, 10, 5, 40)},
            {"outer about y, inner about x", Turned(1, 0.6f, 150, 110, 30), Turned(0, 0.6f, -10, 10, -30)},
            {"outer about x, inner about y", Turned(0, -0.5f, 140, 100, 20), Turned(1, 0.7f, 10, 5, 40)},
            {"outer about x, inner facing nearer", Turned(0, -0.5f, 140, 100, 20), Turned(1, 0, 5, 0, -60)},
            {"outer facing further, inner about y", Turned(1, 0, 130, 100, 80), Turned(1, 0.7f, 10, 5, 40)}};
}

// The corners of the box's contents through both placements, as the
// document's perspective shows them (the root's twips).
std::vector<SPOINT> DrawnCorners(NestedPlanes& scene, const Row& row, const Matrix3D* between = nullptr)
{
    const MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
    const Matrix3D placed = between ? Then(Then(row.inner, *between), row.outer) : Then(row.inner, row.outer);
    return projectedcornerstest::ProjectedCorners(scene.inView.example.doc, livestagetest::ContentsOf(scene.inner),
                                                  none, placed);
}

using projectedcornerstest::ViewsOff;

// Each row drawn on the live stage, then in a view the renderer draws, and
// handed to `check` once drawn (with its scene and where it was drawn).
template <class Check>
void ForEachDrawnRow(Check&& check)
{
    livestagetest::ViewsOnStage on;
    for (const bool onStage : {true, false})
        for (const Row& row : Rows()) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(onStage ? "on the live stage" : "in a view the renderer draws");
            ViewsOff off(!onStage);
            NestedPlanes scene;
            ASSERT_TRUE(scene.ready);
            scene.Place(row.outer, row.inner);
            View& view = scene.inView.view;
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
            check(scene, row, onStage);
        }
}

// Clicks near the middle of the drawn quadrilateral `q` (the root's twips),
// near each corner and 8 px inside each side hit `found`; clicks 10 px
// beyond each side miss. Answers the clicks made; `wrong` counts the
// answers that were not so.
int ClicksByTheDrawnQuad(CSketchView& view, CPicObj* found, const std::vector<SPOINT>& q, int& wrong)
{
    return projectedcornerstest::ClicksByTheQuad(view, found, q, [](const SPOINT& p) { return p; }, false, &wrong);
}

// A click on the box placed in 3D inside the clip placed in 3D hits the
// clip where the box is drawn, through both placements, and misses just
// beyond its drawn sides: on the live stage and in a view the renderer
// draws.
TEST(NestedPlanesIn3D, AClickHitsTheClipWhereThePlaneInsideItIsDrawn)
{
    int clicks = 0;
    ForEachDrawnRow([&](NestedPlanes& scene, const Row& row, bool onStage) {
        View& view = scene.inView.view;
        IStagePlayer* player = scene.outer->GetStagePlayer();
        ASSERT_TRUE(player && player->PagesOnStage() == onStage);
        int wrong = 0;
        clicks += ClicksByTheDrawnQuad(view, scene.outer, DrawnCorners(scene, row), wrong);
        std::printf("%-40s %-30s %d of 13 clicks wrong\n", row.what,
                    onStage ? "on the live stage" : "in a view the renderer draws", wrong);
    });
    EXPECT_EQ(clicks, 2 * 5 * 13);
}

// The clip's bounds and the corners of its selection frame are the box
// round where the box inside it is drawn, through both placements (within
// a pixel), on the live stage and in a view the renderer draws.
TEST(NestedPlanesIn3D, TheClipsBoundsAndSelectionFrameHoldThePlaneInsideItWhereItIsDrawn)
{
    int measured = 0;
    ForEachDrawnRow([&](NestedPlanes& scene, const Row& row, bool onStage) {
        SRECT want{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        for (const SPOINT& p : DrawnCorners(scene, row))
            want.xmin = std::min(want.xmin, p.x), want.xmax = std::max(want.xmax, p.x),
            want.ymin = std::min(want.ymin, p.y), want.ymax = std::max(want.ymax, p.y);
        CPicBounds bounds;
        scene.outer->GetBounds(&bounds, true, true);
        SPOINT pts[4];
        ASSERT_EQ(scene.outer->GetProjectedBoundsPts(pts, false, false, nullptr), 4);
        const SRECT frame{pts[0].x, pts[2].x, pts[0].y, pts[2].y};
        std::printf("%-40s %-30s expected %6.1f %6.1f %6.1f %6.1f; bounds %6.1f %6.1f %6.1f %6.1f; frame %6.1f "
                    "%6.1f %6.1f %6.1f\n",
                    row.what, onStage ? "on the live stage" : "in a view the renderer draws", want.xmin / 20.0,
                    want.xmax / 20.0, want.ymin / 20.0, want.ymax / 20.0, bounds.m_rect.xmin / 20.0,
                    bounds.m_rect.xmax / 20.0, bounds.m_rect.ymin / 20.0, bounds.m_rect.ymax / 20.0,
                    frame.xmin / 20.0, frame.xmax / 20.0, frame.ymin / 20.0, frame.ymax / 20.0);
        for (const auto& [got, what] : {std::pair{bounds.m_rect, "bounds"}, std::pair{frame, "selection frame"}}) {
            SCOPED_TRACE(what);
            EXPECT_NEAR(got.xmin, want.xmin, 20);
            EXPECT_NEAR(got.xmax, want.xmax, 20);
            EXPECT_NEAR(got.ymin, want.ymin, 20);
            EXPECT_NEAR(got.ymax, want.ymax, 20);
        }
        ++measured;
    });
    EXPECT_EQ(measured, 2 * 5);
}

} // namespace nestedplanesin3d

namespace nestedplanesin3d {

// A point 40 twips out from each corner of the box placed in 3D inside the
// clip placed in 3D, where the box is drawn through both placements, snaps
// onto that corner (within half a pixel) by the tools' snap to objects, on
// the live stage and in a view the renderer draws.
TEST(NestedPlanesIn3D, APointNearACornerOfThePlaneInsideTheClipSnapsOntoItWhereItIsDrawn)
{
    int asked = 0;
    ForEachDrawnRow([&](NestedPlanes& scene, const Row& row, bool onStage) {
        View& view = scene.inView.view;
        const std::vector<SPOINT> q = DrawnCorners(scene, row);
        double cx = 0, cy = 0;
        for (const SPOINT& p : q)
            cx += p.x / 4.0, cy += p.y / 4.0;
        int wrong = 0;
        for (const SPOINT& corner : q) {
            const double dx = corner.x - cx, dy = corner.y - cy, length = std::hypot(dx, dy);
            SnapRecord record;
            record.referencePoint = SPOINT{static_cast<SCOORD>(std::lround(corner.x + 40 * dx / length)),
                                           static_cast<SCOORD>(std::lround(corner.y + 40 * dy / length))};
            record.maxDistance = 300;
            SnapToObjects(&view, &record, false);
            const bool onto = record.found && std::abs(record.snappedPoint.x - corner.x) <= 10 &&
                              std::abs(record.snappedPoint.y - corner.y) <= 10;
            EXPECT_TRUE(onto) << "near " << corner.x << ", " << corner.y << ": "
                              << (record.found ? "snapped to " : "nothing found, ") << record.snappedPoint.x
                              << ", " << record.snappedPoint.y;
            wrong += !onto;
            ++asked;
        }
        std::printf("%-40s %-30s %d of 4 snaps off the drawn corners\n", row.what,
                    onStage ? "on the live stage" : "in a view the renderer draws", wrong);
    });
    EXPECT_EQ(asked, 2 * 5 * 4);
}

} // namespace nestedplanesin3d

namespace nestedplanesin3d {

// Three planes deep: the box placed in 3D in a clip placed in 3D (flat
// matrix turned a little within the screen, scaled and moved) inside a clip
// placed in 3D, each turned about y or x or facing the eye. The box is drawn
// through all three placements on the stage and in the renderer alike
// (within 2 px of its corners worked out by hand, the two drawings inked
// alike, at 100 and 200 %), and a click hits the outer clip inside where it
// is drawn and misses just beyond, on both sides.
TEST(NestedPlanesIn3D, APlaneThreePlanesDeepIsDrawnAndHitThroughAllThreePlacements)
{
    livestagetest::ViewsOnStage on;
    const double turn = 0.3, scale = 0.8;
    const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
    const MATRIX between{fixed(std::cos(turn) * scale), fixed(std::sin(turn) * scale), fixed(-std::sin(turn) * scale),
                         fixed(std::cos(turn) * scale), 15 * 20, -10 * 20};
    const struct {
        Row row;
        Matrix3D middle;
    } rows[] = {{{"all three turned about y", Turned(1, 0.5f, 150, 110, 30), Turned(1, -0.3f, 10, 5, 40)},
                 Turned(1, 0.4f, -10, 0, 20)},
                {{"outer about x, middle about y, inner about x", Turned(0, -0.5f, 140, 100, 20),
                  Turned(0, 0.5f, -10, 10, -30)},
                 Turned(1, -0.5f, 5, 5, 30)},
                {{"outer facing, middle about x, inner about y", Turned(1, 0, 130, 100, 80),
                  Turned(1, 0.6f, 10, 0, 20)},
                 Turned(0, 0.5f, 0, 10, -20)}};
    int compared = 0, clicks = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row.what);
        // The middle clip's 3D matrix carries the flat placement and its
        // turn.
        const Matrix3D middle = Then(Matrix3D(between), r.middle);
        for (const bool onStage : {true, false}) {
            SCOPED_TRACE(onStage ? "on the live stage" : "in a view the renderer draws");
            ViewsOff off(!onStage);
            NestedPlanes scene(&between);
            ASSERT_TRUE(scene.ready);
            scene.Place(r.row.outer, r.row.inner);
            scene.PlaceBetween(middle);
            ASSERT_TRUE(scene.middle->HasMatrix3D());
            View& view = scene.inView.view;
            if (onStage) {
                const MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
                const SRECT expected =
                    livestagetest::ProjectedByHand(scene.inView.example.doc, livestagetest::ContentsOf(scene.inner),
                                                   none, Then(Then(r.row.inner, middle), r.row.outer));
                SeenWhereExpectedAtBothZooms(view, expected, r.row.what, compared);
                view.Zoom(3277, nullptr);
            }
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
            IStagePlayer* player = scene.outer->GetStagePlayer();
            ASSERT_TRUE(player && player->PagesOnStage() == onStage);
            int wrong = 0;
            clicks += ClicksByTheDrawnQuad(view, scene.outer, DrawnCorners(scene, r.row, &middle), wrong);
            std::printf("%-46s %-30s %d of 13 clicks wrong\n", r.row.what,
                        onStage ? "on the live stage" : "in a view the renderer draws", wrong);
        }
    }
    EXPECT_EQ(compared, 3 * 2);
    EXPECT_EQ(clicks, 3 * 2 * 13);
}

} // namespace nestedplanesin3d

namespace nestedplanesin3d {

// Where the ray from the eye through `p` meets the plane through `o` of
// normal `n` (pixels, the root's space, the eye at `eye`): the share of the
// way from the eye to `p` (negative: behind the eye).
double AlongTheRay(const double eye[3], const double p[3], const double o[3], const double n[3])
{
    double toPlane = 0, toPoint = 0;
    for (int i = 0; i < 3; ++i)
        toPlane += n[i] * (o[i] - eye[i]), toPoint += n[i] * (p[i] - eye[i]);
    return toPlane / toPoint;
}

// The outer clip turned about y nearly edge-on to the eye, the box placed in
// 3D 100 px off its plane on the eye's side (facing the eye): each ray from
// the eye through a corner of the box meets the outer plane behind the eye,
// so the box has no place on the outer plane and is not drawn, on the stage
// or by the renderer. It is hit nowhere (not where its own placements would
// show it) and gives the clip no perspective bounds, on both sides.
TEST(NestedPlanesIn3D, APlaneWhoseRaysMeetTheOuterPlaneBehindTheEyeIsNotDrawnHitOrMeasured)
{
    livestagetest::ViewsOnStage on;
    const Row row{"box off the outer plane on the eye's side", Turned(1, 1.3f, 150, 110, 30),
                  Turned(1, -1.3f, 0, 0, -100)};
    int checked = 0;
    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage ? "on the live stage" : "in a view the renderer draws");
        ViewsOff off(!onStage);
        NestedPlanes scene;
        ASSERT_TRUE(scene.ready);
        scene.Place(row.outer, row.inner);
        CSketchDoc& doc = scene.inView.example.doc;
        // The eye, and every corner's ray meeting the outer plane behind it.
        const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
        const double focal = width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
        const double eye[3] = {doc.GetVanishingPoint().x / 20.0, doc.GetVanishingPoint().y / 20.0, -focal};
        const float* o = row.outer.m;
        const double origin[3] = {o[12] / 20.0, o[13] / 20.0, o[14] / 20.0};
        const double normal[3] = {o[8], o[9], o[10]};
        const Matrix3D both = Then(row.inner, row.outer);
        const SRECT local = livestagetest::ContentsOf(scene.inner);
        for (const SPOINT c : {SPOINT{local.xmin, local.ymin}, SPOINT{local.xmax, local.ymin},
                               SPOINT{local.xmax, local.ymax}, SPOINT{local.xmin, local.ymax}}) {
            const float* m = both.m;
            const double p[3] = {(c.x * m[0] + c.y * m[4] + m[12]) / 20, (c.x * m[1] + c.y * m[5] + m[13]) / 20,
                                 (c.x * m[2] + c.y * m[6] + m[14]) / 20};
            ASSERT_GT(p[2], -focal + 50) << "the corner itself lies in front of the eye";
            ASSERT_LT(AlongTheRay(eye, p, origin, normal), 0) << "its ray meets the outer plane behind the eye";
        }
        View& view = scene.inView.view;
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        const SRECT s = BlueOf(staged), d = BlueOf(drawn);
        std::printf("%s: stage blue %d %d %d %d, renderer blue %d %d %d %d\n",
                    onStage ? "on the live stage" : "in a view the renderer draws", s.xmin, s.xmax, s.ymin, s.ymax,
                    d.xmin, d.xmax, d.ymin, d.ymax);
        EXPECT_FALSE(s.xmin < s.xmax) << "the stage draws none of it";
        EXPECT_FALSE(d.xmin < d.xmax) << "the renderer draws none of it";
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        // Where its placements would show it seen by itself: hit nowhere.
        const std::vector<SPOINT> q = DrawnCorners(scene, row);
        double cx = 0, cy = 0;
        for (const SPOINT& p : q)
            cx += p.x / 4.0, cy += p.y / 4.0;
        int hits = 0;
        for (const double share : {0.0, 0.5, 0.8})
            for (const SPOINT& corner : q) {
                CSketchViewTarget target;
                target.point = SPOINT{static_cast<SCOORD>(std::lround(cx + (corner.x - cx) * share)),
                                      static_cast<SCOORD>(std::lround(cy + (corner.y - cy) * share))};
                const bool hit = view.FindTarget(&target) && target.obj == scene.outer;
                EXPECT_FALSE(hit) << "at " << target.point.x << ", " << target.point.y;
                hits += hit;
            }
        SPOINT pts[4]{};
        const int corners = scene.outer->GetProjectedBoundsPts(pts, false, false, nullptr);
        std::printf("  %d of 12 clicks hit; %d perspective corners (%d %d .. %d %d)\n", hits, corners, pts[0].x,
                    pts[0].y, pts[2].x, pts[2].y);
        EXPECT_EQ(corners, 0) << "no perspective bounds";
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

} // namespace nestedplanesin3d

namespace nestedplanesin3d {

// A clip placed in 3D whose symbol holds, beside Effects' box, an instance
// of itself placed in depth: drawn, clicked and snapped to on both sides,
// each answer comes back (the walks into the planes on a plane stop), and
// the box where it is drawn, placed flat on the outer plane, is hit.
TEST(NestedPlanesIn3D, AClipHoldingItselfPlacedInDepthIsDrawnHitAndSnappedTo)
{
    livestagetest::ViewsOnStage on;
    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage ? "on the live stage" : "in a view the renderer draws");
        ViewsOff off(!onStage);
        NestedPlanes scene;
        ASSERT_TRUE(scene.ready);
        // The box lies flat in the outer clip; an instance of the outer's
        // own symbol stands beside it, turned and brought nearer.
        const Row row{"outer turned about y", Turned(1, 0.5f, 150, 110, 30), Matrix3D()};
        CDocumentPage* own = scene.outer->GetLibraryPage();
        CPicFrame* key = scene.inner->GetFrameFromPicObj();
        ASSERT_TRUE(own && key);
        auto* itself = new CPicSymbol(false);
        key->AddChild(itself, CPicObj::kLast);
        itself->Attach(own);
        MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
        itself->SetMatrix(&none);
        itself->SetMatrix3D(Turned(1, 0.4f, 40, 10, -20), false);
        scene.outer->SetMatrix3D(row.outer, false);
        scene.outer->Invalidate(CPicObj::kInvalidateSelf);
        View& view = scene.inView.view;
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        // The box's middle where the outer placement shows it.
        const MATRIX flat{fixed1, 0, 0, fixed1, 0, 0};
        const SRECT box = livestagetest::ContentsOf(scene.inner);
        const SRECT seen = livestagetest::ProjectedByHand(scene.inView.example.doc, box, flat, row.outer);
        CSketchViewTarget target;
        target.point = SPOINT{(seen.xmin + seen.xmax) / 2, (seen.ymin + seen.ymax) / 2};
        EXPECT_TRUE(view.FindTarget(&target) && target.obj == scene.outer) << "the box is hit in its middle";
        SnapRecord record;
        record.referencePoint = SPOINT{seen.xmin - 40, seen.ymin - 40};
        record.maxDistance = 300;
        SnapToObjects(&view, &record, false);
        EXPECT_TRUE(record.found) << "something near the box's corner is snapped to";
    }
}

} // namespace nestedplanesin3d
