// A clip placed in 3D with a corner of its contents at or behind the eye,
// with the live stage on: the stage draws nothing of it, and nothing of it
// is measured, framed or hit where the stage pushes such a corner (out to
// the ends of the coordinates), nor where its parts, each in front, would
// project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicFrameMotionPath_p.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/RectTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/PlacedBoxTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace behindtheeyemeasure {

using View = livestagetest::SizedView<>;

std::string Text(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

// The focal length (pixels) of the document's perspective: its field of
// view spans the stage's width.
double FocalLength(CSketchDoc& doc)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    return width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
}

// The squares of the two-squares clip (twips of its space): 20 px at its
// top left and bottom right corners of a 120 x 80 px box.
constexpr SRECT kTopLeft{0, 400, 0, 400}, kBottomRight{2000, 2400, 1200, 1600};

// Alone on a new layer of Effects' example at (160, 120) px: the example's
// box clip, or a new clip of two squares on a diagonal. `Place` turns it
// by `turn` round its middle, which it moves onto the vanishing point (so
// that it stays in the view however near the eye), and moves it in depth
// so that the nearest corner of its contents lies `nearest` pixels in
// front of the eye (behind it when negative), its farthest in front.
struct NearClip {
    explicit NearClip(bool twoSquares)
    {
        if (!inView.example.opened)
            return;
        CDocumentPage* symbol = nullptr;
        instance = placedboxtest::NewBoxAlone(inView.view, inView.example.doc, symbol);
        if (!instance)
            return;
        if (twoSquares) {
            CPicFrame* key = nullptr;
            CDocumentPage* squares = newcliptest::NewClip(inView.view, key);
            if (!squares)
                return;
            // One in the keyframe's drawing, the other a drawing object of
            // its own: two parts, each measured by itself.
            picshapetest::AddFilledRect(key, kTopLeft, 0xff2040c0u);
            auto* other = new CPicShape(false);
            key->AddChild(other, CPicObj::kLast);
            picshapetest::AddFilledRect(other, kBottomRight, 0xff2040c0u);
            instance->Attach(squares);
        }
        MATRIX at{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
        instance->SetMatrix(&at);
        CPicBounds contents;
        contents.m_windowFirst = contents.m_windowLast = 0;
        instance->Symbol()->GetBounds(&contents, true, true);
        local = contents.m_rect;
        ready = !RectIsEmpty(&local);
    }

    void Place(const Matrix3D& turn, double nearest)
    {
        CSketchDoc& doc = inView.example.doc;
        MATRIX flat;
        instance->GetMatrix(&flat);
        deep = turn;
        SRECT middle;
        MatrixTransformRect(&flat, &local, &middle);
        const double cx = (middle.xmin + middle.xmax) / 2.0, cy = (middle.ymin + middle.ymax) / 2.0;
        deep.m[12] = static_cast<float>(doc.GetVanishingPoint().x - (cx * deep.m[0] + cy * deep.m[4]));
        deep.m[13] = static_cast<float>(doc.GetVanishingPoint().y - (cx * deep.m[1] + cy * deep.m[5]));
        double near = 1e300, far = -1e300;
        for (const SPOINT c : {SPOINT{middle.xmin, middle.ymin}, SPOINT{middle.xmax, middle.ymin},
                               SPOINT{middle.xmax, middle.ymax}, SPOINT{middle.xmin, middle.ymax}}) {
            const double z = c.x * deep.m[2] + c.y * deep.m[6];
            near = std::min(near, z), far = std::max(far, z);
        }
        deep.m[14] = static_cast<float>((nearest - FocalLength(doc)) * 20 - near);
        farthestInFront = (far + deep.m[14]) / 20 + FocalLength(doc) > 0;
        flatBox = middle;
        livestagetest::PlaceIn3D(instance, deep);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        inView.view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(inView.view.UpdateBuffer());
    }

    // How many pixels of the page the live stage draws, on white, are not
    // white.
    long InkedOnThePage()
    {
        CBitBuffer bits;
        IStagePlayer* player = inView.example.doc.GetStagePlayer();
        if (!player || !bits.CreateBits(View::kWidth, View::kHeight))
            return -1;
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        player->DrawPage(inView.view.PageObj(), &m, &bits, white, 0, false);
        long inked = 0;
        for (int32_t y = 0; y < bits.height(); ++y)
            for (int32_t x = 0; x < bits.width(); ++x) {
                const uint32_t c = bits.Row(y)[x];
                inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
            }
        return inked;
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* instance = nullptr;
    SRECT local{};      // its contents in its own space
    SRECT flatBox{};    // they under its own matrix
    Matrix3D deep;
    bool farthestInFront = false;
    bool ready = false;
};

// Turned about y by `y` and then about x by `x` radians.
Matrix3D Turn(float y, float x)
{
    Matrix3D m;
    m.preRotateAboutAxis(1, y);
    if (x != 0)
        m.preRotateAboutAxis(0, x);
    return m;
}

// With the nearest corner of its contents 20 pixels and one pixel behind
// the eye, the stage draws nothing of the clip, and the clip is measured,
// framed and selected by its box under its own matrix, as a script object
// placed so is (the stage gives such a corner no place); its projected
// corners are none, and it is hit nowhere. So too the clip of two squares
// turned so that only its empty corner between them reaches behind the
// eye (each square lies in front, and would project). With the nearest
// corner 400 pixels in front, each is measured by the box round its parts
// as they project, and hit in its middle (inside the outline the renderer
// hits).
TEST(BehindTheEyeMeasure, AClipReachingBehindTheEyeIsMeasuredByItsBoxAndHitNowhere)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool twoSquares;
        double nearest;
    } rows[] = {{"the box, a corner 20 px behind the eye", false, -20},
                {"the box, a corner a pixel behind the eye", false, -1},
                {"the box, its nearest corner 400 px in front", false, 400},
                {"two squares, the corner between them 20 px behind the eye", true, -20},
                {"two squares, their nearest corner 400 px in front", true, 400}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        NearClip scene(row.twoSquares);
        ASSERT_TRUE(scene.ready);
        // The squares' clip turned so that its top right corner comes
        // nearest: neither square reaches it.
        scene.Place(row.twoSquares ? Turn(-0.9f, -0.9f) : Turn(1.2f, 0), row.nearest);
        ASSERT_TRUE(scene.farthestInFront);
        IStagePlayer* player = scene.inView.example.doc.GetStagePlayer();
        ASSERT_TRUE(player && player->IsMovieLoaded());
        const bool behind = row.nearest < 0;
        MATRIX flat;
        scene.instance->GetMatrix(&flat);
        ASSERT_EQ(ThreeDInstance::CornerBehindTheEye(player, scene.deep, scene.flatBox), behind);
        if (row.twoSquares) {
            for (const SRECT& square : {kTopLeft, kBottomRight}) {
                SRECT placed;
                MatrixTransformRect(&flat, &square, &placed);
                ASSERT_FALSE(ThreeDInstance::CornerBehindTheEye(player, scene.deep, placed))
                    << "each square lies in front of the eye";
            }
        }
        EXPECT_EQ(scene.InkedOnThePage() == 0, behind) << "the stage draws it only when all of it is in front";
        // In front, the box round its parts as they project.
        SRECT expected = scene.flatBox;
        if (!behind) {
            RectSetEmpty(&expected);
            for (const SRECT& part : row.twoSquares ? std::vector<SRECT>{kTopLeft, kBottomRight}
                                                    : std::vector<SRECT>{scene.local}) {
                const SRECT seen = livestagetest::ProjectedByHand(scene.inView.example.doc, part, flat, scene.deep);
                RectUnion(&expected, &seen, &expected);
            }
        }

        CPicBounds bounds;
        bounds.m_includeCenters = false;
        scene.instance->GetBounds(&bounds, true, true);
        SRECT selection;
        bool is3D = false;
        scene.instance->GetSelectionBounds(0, selection, is3D);
        for (const auto& [what, got] : {std::pair{"bounds", bounds.m_rect}, {"selection bounds", selection}}) {
            SCOPED_TRACE(what);
            recttest::ExpectNear(got, expected, 40);
        }
        SPOINT pts[4];
        EXPECT_EQ(scene.instance->GetProjectedBoundsPts(pts, false, false, nullptr), behind ? 0 : 4);
        const SRECT drawn = scene.instance->DrawnSelectionRect(0);
        EXPECT_LT(std::max(std::abs(drawn.xmin), std::abs(drawn.xmax)), 1000000) << Text(drawn);
        EXPECT_LT(std::max(std::abs(drawn.ymin), std::abs(drawn.ymax)), 1000000) << Text(drawn);

        // Hit where the renderer draws (no stage answer asked for): in its
        // middle, on the vanishing point, and at the view's corner.
        const SPOINT vanish = scene.inView.example.doc.GetVanishingPoint();
        for (const SPOINT at : {vanish, SPOINT{200, 200}}) {
            SCOPED_TRACE(at.x);
            CPicHitTest probe;
            probe.point = at;
            probe.tolerance = 20;
            const bool hit = scene.instance->HitTest(&probe);
            EXPECT_EQ(hit, !behind && at.x == vanish.x) << "hit only inside the outline it shows";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

// With a drop shadow, 20 pixels and one pixel behind the eye the box's
// effect bounds (the area its effect bitmap covers) are empty, as nothing
// of it is drawn; 400 pixels in front they hold its projected box.
TEST(BehindTheEyeMeasure, AFilteredClipReachingBehindTheEyeHasNoEffectBounds)
{
    livestagetest::ViewsOnStage on;
    NearClip scene(false);
    ASSERT_TRUE(scene.ready);
    auto* filters = new CObList;
    auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(kDropShadowEffectID));
    drop->SetDistance(10);
    filters->AddTail(drop);
    delete scene.instance->SwapFilters(filters);
    int checked = 0;
    for (const double nearest : {-20.0, -1.0, 400.0}) {
        SCOPED_TRACE(nearest);
        scene.Place(Turn(1.2f, 0), nearest);
        MATRIX flat;
        scene.instance->GetMatrix(&flat);
        CPicBounds effects;
        scene.instance->GetEffectBounds(&effects, nullptr);
        if (nearest < 0) {
            EXPECT_TRUE(RectIsEmpty(&effects.m_rect)) << Text(effects.m_rect);
        } else {
            const SRECT seen = livestagetest::ProjectedByHand(scene.inView.example.doc, scene.local, flat, scene.deep);
            EXPECT_LE(effects.m_rect.xmin, seen.xmin + 20) << Text(effects.m_rect) << " round " << Text(seen);
            EXPECT_GE(effects.m_rect.xmax, seen.xmax - 20) << Text(effects.m_rect) << " round " << Text(seen);
            EXPECT_LE(effects.m_rect.ymin, seen.ymin + 20) << Text(effects.m_rect) << " round " << Text(seen);
            EXPECT_GE(effects.m_rect.ymax, seen.ymax - 20) << Text(effects.m_rect) << " round " << Text(seen);
            EXPECT_LT(effects.m_rect.xmax - effects.m_rect.xmin, (seen.xmax - seen.xmin) * 2) << "not pushed out";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// Whether a point of the 3D world (twips) lies at or behind the eye, by the
// document's focal length.
bool BehindByHand(CSketchDoc& doc, double z)
{
    return !(z / 20 + FocalLength(doc) > 0);
}

bool Bounded(const SPOINT& p)
{
    return std::max(std::abs(p.x), std::abs(p.y)) < 1000000;
}

// The box moved in depth only (all of it at one depth) or turned so that a
// corner reaches behind the eye: its box's screen bounds, and its frame
// where its parent lies in the root's space (a clip edited in place), are
// nothing while a corner lies behind the eye; its 3D centre (where its axes
// start) and its origin (its cross) have no place on the stage, and are not
// marked, while they lie behind it; elsewhere each is where the stage
// shows it, never pushed out to the ends of the coordinates.
TEST(BehindTheEyeMeasure, AClipReachingBehindTheEyeIsNeitherFramedNorMarkedThere)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Matrix3D turn;
        double nearest;
        bool cornerBehind;
    } rows[] = {{"moved in depth only, 20 px behind the eye", Matrix3D(), -20, true},
                {"moved in depth only, a pixel behind the eye", Matrix3D(), -1, true},
                {"turned, a corner 20 px behind the eye", Turn(1.2f, 0), -20, true},
                {"turned further, a corner 300 px behind the eye", Turn(1.2f, 0), -300, true},
                {"moved in depth only, 100 px in front of the eye", Matrix3D(), 100, false},
                {"turned, its nearest corner 400 px in front", Turn(1.2f, 0), 400, false}};
    int markedBehind = 0, markedInFront = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        NearClip scene(false);
        ASSERT_TRUE(scene.ready);
        scene.Place(row.turn, row.nearest);
        CSketchDoc& doc = scene.inView.example.doc;
        IStagePlayer* player = doc.GetStagePlayer();
        ASSERT_TRUE(player && player->IsMovieLoaded());
        MATRIX flat;
        scene.instance->GetMatrix(&flat);

        SRECT screen;
        ThreeDInstance::CalculateScreenBounds(player, &scene.deep, &scene.flatBox, &screen);
        if (row.cornerBehind) {
            EXPECT_TRUE(RectIsEmpty(&screen)) << Text(screen);
        } else {
            recttest::ExpectNear(screen, livestagetest::ProjectedByHand(doc, scene.local, flat, scene.deep), 40);
        }
        const MATRIX toRoot{fixed1, 0, 0, fixed1, 2000, 1000};
        const SRECT framed = scene.instance->FramedWithin(0, toRoot);
        EXPECT_EQ(RectIsEmpty(&framed), row.cornerBehind) << Text(framed);
        if (!RectIsEmpty(&framed)) {
            EXPECT_TRUE(Bounded(SPOINT{framed.xmin, framed.ymin}) && Bounded(SPOINT{framed.xmax, framed.ymax}))
                << Text(framed);
        }

        // The marks, each by its own depth: its 3D centre in the middle of
        // its box as placed (on the vanishing point).
        const double middleX = (scene.flatBox.xmin + scene.flatBox.xmax) / 2.0,
                     middleY = (scene.flatBox.ymin + scene.flatBox.ymax) / 2.0;
        const SPOINT vanish = doc.GetVanishingPoint();
        scene.instance->SetCenter3D(
            SPOINT3D{vanish.x, vanish.y,
                     static_cast<SCOORD>(middleX * scene.deep.m[2] + middleY * scene.deep.m[6] + scene.deep.m[14])},
            false);
        SPOINT3D centre3D;
        scene.instance->GetCenter3D(centre3D, true);
        const bool centreBehind = BehindByHand(doc, centre3D.z);
        const bool originBehind = BehindByHand(doc, flat.tx * scene.deep.m[2] + flat.ty * scene.deep.m[6] +
                                                        scene.deep.m[14]);
        if (row.turn.isIdentity()) {
            ASSERT_EQ(centreBehind, row.nearest < 0);
            ASSERT_EQ(originBehind, row.nearest < 0);
        }
        SPOINT axis[4];
        const int axes = scene.instance->Get3DTranslationAxisPts(axis);
        EXPECT_EQ(axes, centreBehind ? 0 : 4) << axis[0].x << ", " << axis[0].y;
        SPOINT origin{0, 0};
        const bool placed = scene.instance->GetRegistrationPt(&origin, true);
        EXPECT_EQ(placed, !originBehind) << origin.x << ", " << origin.y;
        const SPOINT unset{-7, -7};
        SPOINT centre = unset, registration = unset;
        EXPECT_TRUE(scene.instance->MarksWithin(toRoot, centre, registration));
        for (const auto& [what, behind, shown, seen] :
             {std::tuple{"centre", centreBehind, axes == 4 ? axis[0] : unset, centre},
              std::tuple{"origin", originBehind, placed ? origin : unset, registration}}) {
            SCOPED_TRACE(what);
            if (behind) {
                EXPECT_EQ(seen.x, unset.x) << "left as it is within the root's space";
                EXPECT_EQ(seen.y, unset.y);
                ++markedBehind;
            } else {
                EXPECT_TRUE(Bounded(shown)) << shown.x << ", " << shown.y;
                EXPECT_TRUE(Bounded(seen) && (seen.x != unset.x || seen.y != unset.y)) << seen.x << ", " << seen.y;
                ++markedInFront;
            }
        }
    }
    EXPECT_GE(markedBehind, 5);
    EXPECT_GE(markedInFront, 5);
}

// The box moved in depth only, its 3D centre in its middle (on the
// vanishing point), selected: moved 20 px or a pixel behind the eye, the
// stage draws nothing of it, and neither the stage nor the renderer adds
// any mark for it (centre point, 3D axes, registration cross) — only its
// frame, round its box under its own matrix — and the 3D tools give it no
// handles; 100 px in front, both mark its centre on the vanishing point,
// and the tools give it their handles.
TEST(BehindTheEyeMeasure, NoMarkIsDrawnForACentreOrOriginBehindTheEye)
{
    livestagetest::SelectionsOnStage on;
    int checked = 0;
    for (const double nearest : {-20.0, -1.0, 100.0}) {
        SCOPED_TRACE(nearest);
        NearClip scene(false);
        ASSERT_TRUE(scene.ready);
        scene.Place(Matrix3D(), nearest);
        CSketchDoc& doc = scene.inView.example.doc;
        const SPOINT vanish = doc.GetVanishingPoint();
        scene.instance->SetCenter3D(SPOINT3D{vanish.x, vanish.y, static_cast<SCOORD>(scene.deep.m[14])}, false);
        View& view = scene.inView.view;
        view.DeselectAll();
        CBitBuffer plainStaged, plainDrawn, staged;
        livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
        scene.instance->Select(true, false);
        livestagetest::DrawBothWays(view, staged);
        const bool behind = nearest < 0;
        // The frame drawn: round the box under its own matrix behind the
        // eye, round it as the stage shows it in front.
        SRECT frame = scene.flatBox;
        if (!behind) {
            MATRIX flat;
            scene.instance->GetMatrix(&flat);
            frame = livestagetest::ProjectedByHand(doc, scene.local, flat, scene.deep);
        }
        for (auto [bits, plain, who] :
             {std::tuple{&staged, &plainStaged, "the stage"}, {&view.Bits(), &plainDrawn, "the renderer"}}) {
            SCOPED_TRACE(who);
            const std::vector<bool> added = livestagetest::Differences(*bits, *plain);
            long offTheFrame = 0, atTheCentre = 0;
            for (int32_t y = 0; y < bits->height(); ++y)
                for (int32_t x = 0; x < bits->width(); ++x) {
                    if (!added[static_cast<std::size_t>(y) * static_cast<std::size_t>(bits->width()) +
                               static_cast<std::size_t>(x)])
                        continue;
                    const double px = x + 0.5, py = y + 0.5;
                    const double dx = std::max({frame.xmin / 20.0 - px, px - frame.xmax / 20.0, 0.0});
                    const double dy = std::max({frame.ymin / 20.0 - py, py - frame.ymax / 20.0, 0.0});
                    const double inside = std::min({px - frame.xmin / 20.0, frame.xmax / 20.0 - px,
                                                    py - frame.ymin / 20.0, frame.ymax / 20.0 - py});
                    if (std::hypot(dx, dy) <= 3 && inside <= 3)
                        continue;  // the frame
                    ++offTheFrame;
                    atTheCentre += std::hypot(px - vanish.x / 20.0, py - vanish.y / 20.0) <= 12;
                }
            if (behind) {
                EXPECT_EQ(offTheFrame, 0) << atTheCentre << " of them within 12 px of the vanishing point";
            } else {
                EXPECT_GT(atTheCentre, 10) << "its centre marked";
            }
        }
        // Nor do the 3D tools give it handles (their rings and arrows start
        // at its centre).
        {
            const threeddragtest::ToolChosen chosen(threeddragtest::kTurn);
            SPOINT pts[19];
            EXPECT_EQ(view.Get3DRotationPts(scene.instance->GetThreeDInstance(), pts, nullptr), behind ? 0 : 17);
        }
        {
            const threeddragtest::ToolChosen chosen(threeddragtest::kMove);
            SPOINT pts[19];
            EXPECT_EQ(view.Get3DTranslatePts(scene.instance->GetThreeDInstance(), pts, nullptr), behind ? 0 : 19);
        }
        scene.instance->Select(false, false);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

bool SameMatrix(const Matrix3D& a, const Matrix3D& b)
{
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

// The box moved in depth only, its 3D centre in its middle (on the
// vanishing point): what is worked out from a point of it never takes
// that point where the stage pushes it while it lies at or behind the
// eye. A 2D transform's pivot is the box's middle seen straight on; the
// drop shadow's projected area is not added; the marks' update squares
// stay at the flat origin; and a 3D translation drag (no arrows to start
// it on) moves nothing. In front, the drag moves the box.
TEST(BehindTheEyeMeasure, NothingWorkedOutFromAPointBehindTheEyeIsPushedOut)
{
    livestagetest::SelectionsOnStage on;
    int checked = 0;
    for (const double nearest : {-20.0, -1.0, 100.0}) {
        SCOPED_TRACE(nearest);
        NearClip scene(false);
        ASSERT_TRUE(scene.ready);
        scene.Place(Matrix3D(), nearest);
        CSketchDoc& doc = scene.inView.example.doc;
        IStagePlayer* player = doc.GetStagePlayer();
        ASSERT_TRUE(player && player->IsMovieLoaded());
        const bool behind = nearest < 0;
        const SPOINT vanish = doc.GetVanishingPoint();
        scene.instance->SetCenter3D(SPOINT3D{vanish.x, vanish.y, static_cast<SCOORD>(scene.deep.m[14])}, false);
        ASSERT_EQ(ThreeDInstance::PointBehindTheEye(player, SPOINT3D{vanish.x, vanish.y,
                                                                     static_cast<SCOORD>(scene.deep.m[14])}),
                  behind);
        MATRIX flat;
        scene.instance->GetMatrix(&flat);

        // Doubled about the pivot: the box's middle, moved 100 px right of
        // the vanishing point for this (the vanishing point itself stays
        // where it is at any depth). Behind the eye, where it is seen
        // straight on.
        Matrix3D aside = scene.deep;
        aside.m[12] += 2000;
        livestagetest::PlaceIn3D(scene.instance, aside);
        MATRIX twice{2 * fixed1, 0, 0, 2 * fixed1, 0, 0}, straight, staged;
        SPOINT at = vanish;
        GetTransformMatrix(nullptr, scene.instance, &twice, &at, &straight, 0);
        GetTransformMatrix(player, scene.instance, &twice, &at, &staged, 0);
        livestagetest::PlaceIn3D(scene.instance, scene.deep);
        EXPECT_TRUE(Bounded(SPOINT{staged.tx, staged.ty})) << staged.tx << ", " << staged.ty;
        if (behind) {
            EXPECT_EQ(staged.tx, straight.tx);
            EXPECT_EQ(staged.ty, straight.ty);
        } else {
            EXPECT_NE(staged.tx, straight.tx) << "projected in front";
        }

        // The drop shadow's area round the box, under the placement.
        CObList filters;
        auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(kDropShadowEffectID));
        drop->SetDistance(10);
        filters.AddTail(drop);
        CPicBounds shadowed;
        shadowed.m_rect = scene.flatBox;
        GraphicEffectInstance::AddGraphicEffectBbox(&shadowed, &filters, player, &scene.deep);
        delete drop;
        EXPECT_TRUE(Bounded(SPOINT{shadowed.m_rect.xmin, shadowed.m_rect.ymin}) &&
                    Bounded(SPOINT{shadowed.m_rect.xmax, shadowed.m_rect.ymax}))
            << Text(shadowed.m_rect);

        scene.instance->GetUpdate().Clear();
        scene.instance->AddRegAndCenterToSelfUpdate();
        const SRECT marks = scene.instance->GetUpdate().GetBounds();
        EXPECT_TRUE(Bounded(SPOINT{marks.xmin, marks.ymin}) && Bounded(SPOINT{marks.xmax, marks.ymax})) << Text(marks);
        if (behind) {
            EXPECT_TRUE(marks.xmin <= flat.tx && flat.tx <= marks.xmax && marks.ymin <= flat.ty && flat.ty <= marks.ymax)
                << Text(marks) << " round the flat origin " << flat.tx << ", " << flat.ty;
        }

        // Along the x arrow, from the centre, by 30 px each way.
        View& view = scene.inView.view;
        view.DeselectAll();
        scene.instance->Select(true, false);
        Matrix3D before, after;
        scene.instance->GetMatrix3D(&before);
        {
            const threeddragtest::ToolChosen chosen(threeddragtest::kMove);
            ObjectThreeDXFormerTranslate former(&view, vanish, scene.instance, 1);
            former.DragUpdate(SPOINT{vanish.x + 600, vanish.y + 600}, false, false, false);
            former.DragFinished(false, false, false);
        }
        scene.instance->GetMatrix3D(&after);
        EXPECT_EQ(SameMatrix(before, after), behind)
            << "moved by " << after.m[12] - before.m[12] << ", " << after.m[13] - before.m[13] << ", "
            << after.m[14] - before.m[14];
        scene.instance->Select(false, false);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// Motion's clip on a 3D motion tween, its 3D centre (where its path is
// read from) moved in depth: 20 px and a pixel behind the eye, the path's
// first point and the first frame's position marker are where the stage
// shows the centre in front, its flat place behind, never pushed out; and
// the tween made flat again places the clip where the centre is, not out
// at the ends of the coordinates.
TEST(BehindTheEyeMeasure, AThreeDTweenWhoseCentreLiesBehindTheEyeKeepsItsPathNearTheStage)
{
    int checked = 0;
    for (const double nearest : {-20.0, -1.0, 100.0}) {
        SCOPED_TRACE(nearest);
        threeddragtest::MotionClipOnStage s;
        ASSERT_TRUE(s.Opened() && s.clip && s.span);
        threeddragtest::MakeTween(s.span, threeddragtest::kThreeD);
        ASSERT_TRUE(s.span->Has3DMotionProperties());
        s.inView.view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(s.inView.view.UpdateBuffer());
        CSketchDoc& doc = s.inView.example.doc;
        IStagePlayer* player = doc.GetStagePlayer();
        ASSERT_TRUE(player && player->IsMovieLoaded());
        ThreeDInstance* record = s.clip->GetThreeDInstance();
        ASSERT_NE(record, nullptr);
        SPOINT3D centre;
        record->GetCenter3D(centre, false);
        KestoMotion::CKestoAnimationCore* motion = s.span->GetAnimationCore();
        ASSERT_NE(motion, nullptr);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(motion->Get3DPosition(s.span->MotionTimeOfFrame(0), x, y, z));
        // The first point's depth `nearest` pixels in front of the eye.
        centre.z = static_cast<SCOORD>(std::lround((nearest - FocalLength(doc)) * 20 - z * 20));
        record->SetCenter3D(centre, false);
        const SPOINT3D first{static_cast<SCOORD>(x * 20) + centre.x, static_cast<SCOORD>(y * 20) + centre.y,
                             static_cast<SCOORD>(z * 20) + centre.z};
        const bool behind = nearest < 0;
        ASSERT_EQ(ThreeDInstance::PointBehindTheEye(player, first), behind);
        SPOINT expected{first.x, first.y};
        if (!behind)
            ThreeDInstance::GetScreenLocation(player, &first, &expected, 1);

        const SPOINT marker = s.span->GetFramePositionMarker(0);
        EXPECT_NEAR(marker.x, expected.x, 1) << marker.x << ", " << marker.y;
        EXPECT_NEAR(marker.y, expected.y, 1) << marker.x << ", " << marker.y;
        KestoMotion::Kesto2DPathPoint point{};
        if (motionpath::ReadMotionPoint(motion, s.clip, 0, point)) {
            EXPECT_NEAR(point.anchorX * 20, expected.x, 20) << point.anchorX << ", " << point.anchorY << " px";
            EXPECT_NEAR(point.anchorY * 20, expected.y, 20) << point.anchorX << ", " << point.anchorY << " px";
        }

        // Made flat: the clip stands where its centre was shown.
        s.span->ConvertMotionObject3Dto2D(false);
        MATRIX flat;
        s.clip->GetMatrix(&flat);
        SPOINT shown{centre.x, centre.y};
        if (!BehindByHand(doc, centre.z))
            ThreeDInstance::GetScreenLocation(player, &centre, &shown, 1);
        EXPECT_TRUE(Bounded(SPOINT{flat.tx, flat.ty})) << flat.tx << ", " << flat.ty;
        SPOINT at{0, 0};
        s.clip->GetCenter(&at);
        EXPECT_EQ(at.x, shown.x);
        EXPECT_EQ(at.y, shown.y);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

} // namespace behindtheeyemeasure
