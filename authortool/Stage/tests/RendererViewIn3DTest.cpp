// A clip placed in 3D in a view the renderer draws (the live stage off, or
// drawing no views): its grey frame stands round it where it is drawn, at
// the distance the stage frames it, and a click hits it inside the outline
// its plane shows, with the colour under the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace rendererviewin3d {

using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

// Path comparison answers: the object inside the path, and apart from it.
constexpr int kInside = 2;
constexpr int kOutside = 1;

// How the view is drawn: through the live stage; by the renderer with the
// live stage drawing no views ("Draw Views On Stage" off: the document keeps
// its stage player); by the renderer with no live stage at all (switched
// off: no stage player).
enum class Drawn { kOnStage, kViewsOff, kNoPlayer };

const char* NameOf(Drawn d)
{
    return d == Drawn::kOnStage ? "on the live stage" : d == Drawn::kViewsOff ? "the stage drawing no views"
                                                                              : "no live stage";
}

// Tween opened in a view at 100 %, only its ball shown, the ball a movie
// clip placed in 3D at its first keyframe: turned `rx`, `ry`, `rz` degrees
// about its middle, moved `move` (twips); or, `placedFlat`, placed in 2D by
// the flat part of that 3D matrix; with `tweened`, its end keyframe placed
// so too, 80 px lower.
struct BallIn3D {
    BallIn3D(Drawn drawn, double rx, double ry, double rz, const SPOINT3D& move, bool placedFlat = false,
             bool tweened = false)
    {
        const std::filesystem::path file = std::filesystem::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
        if (!doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()))
            return;
        if (drawn != Drawn::kNoPlayer)
            GiveLiveStage(doc);
        view.SetPage(doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
        view.DeselectAll();
        clip = livestagetest::KeyOn(view.PageObj(), "Ball", &span);
        if (!clip)
            return;
        if (tweened) {
            // Its end keyframe placed in 3D too, 80 px lower.
            CPicObj* start = nullptr;
            CPicObj* endKey = nullptr;
            if (!livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, start, endKey))
                return;
            livestagetest::TurnedClipAtKeyframe(endKey, rx, ry, rz, move);
        }
        if (!placedFlat) {
            livestagetest::TurnedClipAtKeyframe(clip, rx, ry, rz, move);
        } else {
            // In 2D, where the flat part of that 3D matrix after its own
            // matrix puts it.
            static_cast<CPicSymbol*>(clip)->SetBehavior(2);
            SRECT r;
            clip->GetFrame(&r, kLastFrame);
            SPOINT middle;
            RectGetPoint(&r, 8, &middle);
            Matrix3D turn;
            InitialMatrix3D(turn, move.x, move.y, move.z, rx, ry, rz, SPOINT3D{middle.x, middle.y, 0});
            MATRIX own, placed;
            clip->GetMatrix(&own);
            const MATRIX flat = Flat3DMatrix(turn);
            MatrixConcat(&own, &flat, &placed);
            clip->SetMatrix(&placed);
        }
        if (tweened)
            livestagetest::Retween(span);
        CStagePlayer::SetViewsOnStage(drawn == Drawn::kOnStage);
        livestagetest::ShowOnly(view.PageObj(), "");
        Draw(empty);
        livestagetest::ShowOnly(view.PageObj(), "Ball");
        Draw(plain);
        IStagePlayer* player = clip->GetStagePlayer();
        const bool asAsked = drawn == Drawn::kNoPlayer ? !player
                             : drawn == Drawn::kViewsOff ? player && !player->PagesOnStage()
                                                         : player && player->PagesOnStage() && view.DrawsOnStage();
        ready = !::testing::Test::HasFatalFailure() && asAsked;
    }
    ~BallIn3D() { CStagePlayer::SetViewsOnStage(viewsWere); }
    BallIn3D(const BallIn3D&) = delete;
    BallIn3D& operator=(const BallIn3D&) = delete;

    void Draw(CBitBuffer& into)
    {
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), into);
    }
    const bool viewsWere = CStagePlayer::ViewsOnStage();
    CSketchDoc doc{0};
    View view;
    CPicFrame* span = nullptr;
    CPicObj* clip = nullptr;
    CBitBuffer empty, plain;
    bool ready = false;
};

// A box of view pixels; empty (xmin > xmax) when nothing was found.
struct Box {
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    bool Empty() const { return xmin > xmax; }
    void Add(int32_t x, int32_t y)
    {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
};

// The box round what `a` inks apart from `b`.
Box InkBox(CBitBuffer& a, CBitBuffer& b)
{
    const std::vector<bool> differs = livestagetest::Differences(a, b);
    Box box;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)])
                box.Add(x, y);
    return box;
}

// The grey frame selecting adds to `plain` in `selected`: the box round the
// runs of its grey (a channel 110..160, the three within 8 of each other)
// at least 12 pixels long, across or down, which the small round and cross
// marks never make.
Box FrameBox(CBitBuffer& selected, CBitBuffer& plain)
{
    const std::vector<bool> differs = livestagetest::Differences(selected, plain);
    const int32_t w = selected.width(), h = selected.height();
    auto grey = [&](int32_t x, int32_t y) {
        if (!differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)])
            return false;
        const uint32_t p = selected.Row(y)[x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r >= 110 && r <= 160 && std::abs(r - g) <= 8 && std::abs(g - b) <= 8;
    };
    constexpr int kRun = 12;
    Box box;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0, run = 0; x < w; ++x) {
            run = grey(x, y) ? run + 1 : 0;
            if (run >= kRun)
                box.Add(x - run + 1, y), box.Add(x, y);
        }
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0, run = 0; y < h; ++y) {
            run = grey(x, y) ? run + 1 : 0;
            if (run >= kRun)
                box.Add(x, y - run + 1), box.Add(x, y);
        }
    return box;
}

// What selecting the ball shows: the ink of the ball and its frame.
struct Framed {
    Box ink, frame;
};

Framed FramedBall(BallIn3D& ball)
{
    ball.clip->Select(true, false);
    CBitBuffer selected;
    ball.Draw(selected);
    ball.clip->Select(false, false);
    return Framed{InkBox(ball.plain, ball.empty), FrameBox(selected, ball.plain)};
}

bool Near(const Box& a, const Box& b)
{
    return std::abs(a.xmin - b.xmin) <= 1 && std::abs(a.xmax - b.xmax) <= 1 && std::abs(a.ymin - b.ymin) <= 1 &&
           std::abs(a.ymax - b.ymax) <= 1;
}

std::string Text(const Box& b)
{
    return std::to_string(b.xmin) + ".." + std::to_string(b.xmax) + " x " + std::to_string(b.ymin) + ".." +
           std::to_string(b.ymax) + " px";
}

// Tween's ball placed in 3D and selected in a view the renderer draws: with
// the live stage drawing no views, it is drawn and framed where the live
// stage draws and frames it; with no live stage (nothing projects it), it
// is drawn by the flat part of its 3D matrix and framed where the live
// stage frames the ball placed in 2D by that matrix. Without a player the
// frame used to stand where the ball's 2D placement alone would put it.
TEST(RendererViewIn3D, AClipPlacedIn3DIsFramedRoundWhereItIsDrawn)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        double rx, ry, rz;  // degrees
        SPOINT3D move;      // twips
    } rows[] = {{"moved across in 3D", 0, 0, 0, {800, 316, 0}},
                {"turned about y, moved", 0, 50, 0, {200, 200, 3000}},
                {"turned about x, moved up", 45, 0, 0, {0, -600, 1000}},
                {"turned about z, moved back", 0, 0, 30, {-400, 300, 0}},
                {"turned about all three", -30, 35, 20, {600, 0, 2000}}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Drawn drawn : {Drawn::kViewsOff, Drawn::kNoPlayer}) {
            SCOPED_TRACE(NameOf(drawn));
            Framed shown;
            {
                BallIn3D staged(Drawn::kOnStage, row.rx, row.ry, row.rz, row.move, drawn == Drawn::kNoPlayer);
                ASSERT_TRUE(staged.ready);
                shown = FramedBall(staged);
                ASSERT_FALSE(shown.ink.Empty());
                ASSERT_FALSE(shown.frame.Empty()) << "the stage frames the ball";
            }
            BallIn3D ball(drawn, row.rx, row.ry, row.rz, row.move);
            ASSERT_TRUE(ball.ready);
            const Framed f = FramedBall(ball);
            ASSERT_FALSE(f.frame.Empty()) << "the renderer frames the ball";
            EXPECT_TRUE(Near(f.ink, shown.ink))
                << "the renderer draws the ball at " << Text(f.ink) << ", the stage at " << Text(shown.ink);
            EXPECT_TRUE(Near(f.frame, shown.frame))
                << "the renderer frames it at " << Text(f.frame) << ", the stage at " << Text(shown.frame);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 10);
}

// Where the document's perspective shows the point `p` of the clip's
// symbol (twips) placed by the 2D matrix `flat` and then the 3D matrix `m`
// (the same rule as livestagetest::ProjectedByHand, for one point).
SPOINT ByHand(CSketchDoc& doc, SPOINT p, const MATRIX& flat, const Matrix3D& m)
{
    double box[4];
    livestagetest::ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(), SRECT{p.x, p.x, p.y, p.y},
                                   flat, m, box);
    return SPOINT{static_cast<SCOORD>(std::lround(box[0])), static_cast<SCOORD>(std::lround(box[2]))};
}

struct Probed {
    bool hit = false, coloured = false;
    uint32_t colour = 0;
};

Probed Click(View& view, const SPOINT& at, CPicObj* clip)
{
    Probed p;
    CSketchViewTarget target;
    target.point = at;
    target.colorOut = &p.colour;
    p.hit = view.FindTarget(&target) && target.obj == clip;
    p.coloured = target.colorFound;
    return p;
}

// A clip whose symbol holds `contents` (twips), placed by the 2D matrix
// `flat` and then the 3D matrix `m`, drawn with `ink`: a click inside the
// quadrilateral the document's perspective shows of `contents` hits it,
// near the middle and near each corner and side; a click beyond a side
// misses, inside the upright box round the quadrilateral (checked, with
// `besideInTheBox`).
void ExpectHitInsideTheQuad(View& view, CPicObj* clip, CSketchDoc& doc, const SRECT& contents, const MATRIX& own,
                            const Matrix3D& m, const Box& ink, bool besideInTheBox = true)
{
    ASSERT_FALSE(ink.Empty());
    // The quadrilateral, its middle and the upright box round it.
    SPOINT q[4];
    const SPOINT corners[4] = {{contents.xmin, contents.ymin},
                               {contents.xmax, contents.ymin},
                               {contents.xmax, contents.ymax},
                               {contents.xmin, contents.ymax}};
    Box upright;
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = ByHand(doc, corners[i], own, m);
        upright.Add(q[i].x, q[i].y);
        cx += q[i].x / 4.0, cy += q[i].y / 4.0;
    }
    // Drawn there: the ink lies inside the upright box.
    EXPECT_GE(ink.xmin, upright.xmin / 20 - 2);
    EXPECT_LE(ink.xmax, upright.xmax / 20 + 2);
    EXPECT_GE(ink.ymin, upright.ymin / 20 - 2);
    EXPECT_LE(ink.ymax, upright.ymax / 20 + 2);
    const auto toward = [&](const SPOINT& p, double share) {
        return SPOINT{static_cast<SCOORD>(std::lround(cx + (p.x - cx) * share)),
                      static_cast<SCOORD>(std::lround(cy + (p.y - cy) * share))};
    };
    // `by` twips out (negative: in) from the middle of side i.
    const auto offSide = [&](int i, double by) {
        const SPOINT& a = q[i];
        const SPOINT& b = q[(i + 1) % 4];
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        double nx = b.y - a.y, ny = -(b.x - a.x);
        const double length = std::hypot(nx, ny);
        nx /= length, ny /= length;
        if (nx * (mx - cx) + ny * (my - cy) < 0)
            nx = -nx, ny = -ny;
        return SPOINT{static_cast<SCOORD>(std::lround(mx + nx * by)),
                      static_cast<SCOORD>(std::lround(my + ny * by))};
    };
    struct Point {
        std::string what;
        SPOINT at;
        bool hits;
    };
    std::vector<Point> points{{"the middle", toward(q[0], 0), true}};
    for (int i = 0; i < 4; ++i) {
        points.push_back({"near corner " + std::to_string(i), toward(q[i], 0.85), true});
        points.push_back({"inside side " + std::to_string(i), offSide(i, -160), true});
        points.push_back({"beyond side " + std::to_string(i), offSide(i, 200), false});
    }
    for (const Point& p : points) {
        SCOPED_TRACE(p.what + " at " + std::to_string(p.at.x / 20.0) + ", " + std::to_string(p.at.y / 20.0) +
                     " px");
        if (!p.hits && besideInTheBox) {
            ASSERT_TRUE(p.at.x > upright.xmin && p.at.x < upright.xmax && p.at.y > upright.ymin &&
                        p.at.y < upright.ymax)
                << "the point lies inside the upright box round the quadrilateral";
        }
        EXPECT_EQ(Click(view, p.at, clip).hit, p.hits);
    }
}

// Tween's ball placed in 3D (turned in depth and within the screen, so its
// plane shows as a turned quadrilateral), in a view the renderer draws with
// the live stage drawing no views, at its keyframe and at an in-between of
// its classic tween: a click inside the quadrilateral its symbol's box makes
// where the perspective shows it hits, near the middle and near each corner
// and side; a click beyond a side, inside the upright box round the
// quadrilateral, misses. A click on the ball reports the colour the same
// click reports on the ball placed flat, through its colour effect.
TEST(RendererViewIn3D, AClickHitsInsideTheTurnedOutlineWithTheColourUnderIt)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        double rx, ry, rz;  // degrees
        SPOINT3D move;      // twips
        int tint;           // percent of blue
    } rows[] = {{"turned about y and z", 0, 45, 30, {200, 200, 2000}, 0},
                {"turned about x and z, tinted", 40, 0, -35, {0, 0, 1500}, 50},
                {"turned about all three", -25, 30, 40, {400, 0, 3000}, 0}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SRGB blue;
        blue.all = 0xFF0000FF;
        // The colour a click on the middle of the ball placed flat reports.
        Probed flat;
        {
            BallIn3D ball(Drawn::kViewsOff, 0, 0, 0, SPOINT3D{0, 0, 0});
            ASSERT_TRUE(ball.ready);
            if (row.tint)
                static_cast<CPicSymbol*>(ball.clip)->SetColorEffectTint(row.tint, blue, 0);
            ball.Draw(ball.plain);
            const Box ink = InkBox(ball.plain, ball.empty);
            ASSERT_FALSE(ink.Empty());
            flat = Click(ball.view, SPOINT{(ink.xmin + ink.xmax) * 10 + 10, (ink.ymin + ink.ymax) * 10 + 10}, ball.clip);
            ASSERT_TRUE(flat.hit && flat.coloured) << "the flat ball's colour";
        }
        BallIn3D ball(Drawn::kViewsOff, row.rx, row.ry, row.rz, row.move, false, true);
        ASSERT_TRUE(ball.ready);
        if (row.tint)
            static_cast<CPicSymbol*>(ball.clip)->SetColorEffectTint(row.tint, blue, 0);
        const SRECT contents = livestagetest::ContentsOf(static_cast<CPicSymbol*>(ball.clip));
        MATRIX own;
        ball.clip->GetMatrix(&own);
        Matrix3D own3D;
        ball.clip->GetMatrix3D(&own3D);
        for (const int frame : {0, 6}) {
            SCOPED_TRACE(frame);
            ball.view.SetActiveFrame(frame);
            Matrix3D m = own3D;
            if (frame > 0) {
                CBetweenInfo* record = nullptr;
                ASSERT_TRUE(ball.span->InBetween(frame, record) && record);
                m = livestagetest::FollowedBy(own3D, record->m_matrix);
            }
            CBitBuffer drawn;
            ball.Draw(drawn);
            const Box ink = InkBox(drawn, ball.empty);
            ExpectHitInsideTheQuad(ball.view, ball.clip, ball.doc, contents, own, m, ink);
            // The colour on the ball, where the middle of its ink shows.
            const Probed middle =
                Click(ball.view, SPOINT{(ink.xmin + ink.xmax) * 10 + 10, (ink.ymin + ink.ymax) * 10 + 10}, ball.clip);
            EXPECT_TRUE(middle.hit);
            EXPECT_TRUE(middle.coloured) << "a colour is reported";
            EXPECT_EQ(middle.colour, flat.colour) << std::hex << "the ball's colour " << flat.colour;
            EXPECT_TRUE(livestagetest::Has3DMatrix(ball.clip, own3D)) << "clicked, the clip keeps its own 3D placement";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

// Motion's box in its motion tween made 3D (turned 60 degrees about y
// towards the span's end), in a view the renderer draws with the live stage
// drawing no views, at in-betweens: clicks hit it inside the quadrilateral
// its in-between's placement shows of it (it used to be tested at its
// keyframe's placement), and miss beyond its sides. The box keeps its own
// placement.
TEST(RendererViewIn3D, AClickAtA3DMotionInBetweenHitsInsideItsTurnedOutline)
{
    SelectionsOnStage on;
    const bool viewsWere = CStagePlayer::ViewsOnStage();
    CStagePlayer::SetViewsOnStage(false);
    {
        livestagetest::ExampleOnView<View> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj* box = livestagetest::KeyOn(view.PageObj(), "Box", &span);
        ASSERT_TRUE(box && box->IsPicSymbol() && span);
        CBitBuffer empty, drawn;
        livestagetest::ShowOnly(view.PageObj(), "");
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), empty);
        ASSERT_TRUE(box->GetStagePlayer() && !box->GetStagePlayer()->PagesOnStage());
        livestagetest::ShowOnly(view.PageObj(), "Box");
        ASSERT_TRUE(livestagetest::TurnedIn3D(span, 0, 60, 0));
        MATRIX ownBefore;
        box->GetMatrix(&ownBefore);
        Matrix3D own3D;
        box->GetMatrix3D(&own3D);
        int checked = 0;
        for (const int frame : {3, 5, 8}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            livestagetest::InBetweenIn3D at;
            ASSERT_TRUE(livestagetest::PlacedInBetweenIn3D(span, static_cast<CPicSymbol*>(box), frame, at));
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
            livestagetest::Copy(view.Bits(), drawn);
            // Its blue, not the red motion path.
            const std::vector<bool> differs = livestagetest::Differences(drawn, empty);
            Box ink;
            for (int32_t y = 0; y < drawn.height(); ++y)
                for (int32_t x = 0; x < drawn.width(); ++x) {
                    const uint32_t c = drawn.Row(y)[x];
                    if (differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.width()) +
                                static_cast<std::size_t>(x)] &&
                        int(c & 0xFF) > int((c >> 16) & 0xFF) + 60)
                        ink.Add(x, y);
                }
            ExpectHitInsideTheQuad(view, box, inView.example.doc, at.contents, at.flat, *at.m, ink, false);
            MATRIX ownAfter;
            box->GetMatrix(&ownAfter);
            EXPECT_TRUE(ownAfter.tx == ownBefore.tx && ownAfter.ty == ownBefore.ty && ownAfter.a == ownBefore.a);
            EXPECT_TRUE(livestagetest::Has3DMatrix(box, own3D)) << "clicked, the box keeps its own 3D placement";
            ++checked;
        }
        EXPECT_EQ(checked, 3);
    }
    CStagePlayer::SetViewsOnStage(viewsWere);
}

// A clip placed in 3D (turned about y and within the screen, pushed back)
// inside a moved and scaled clip on the page, in a view the renderer draws
// with the live stage drawing no views: it is projected in the root's space
// through the outer clip, as the stage projects it, and clicks hit the outer
// clip inside that quadrilateral and miss beyond its sides, inside the
// upright box round it (it used to be projected as if the outer clip were
// the root).
TEST(RendererViewIn3D, AClipPlacedIn3DInsideAMovedClipIsHitWhereItIsProjectedThroughIt)
{
    SelectionsOnStage on;
    const bool viewsWere = CStagePlayer::ViewsOnStage();
    CStagePlayer::SetViewsOnStage(false);
    {
        livestagetest::ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        const auto newClip = [&](CPicFrame*& key) {
            CString name;
            CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
            CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
            CPicLayer* first = top ? top->GetCPicLayerPtr() : nullptr;
            key = first ? first->FindFrame(0) : nullptr;
            return key ? symbol : nullptr;
        };
        CPicFrame *innerKey = nullptr, *outerKey = nullptr;
        CDocumentPage* innerClip = newClip(innerKey);
        CDocumentPage* outerClip = newClip(outerKey);
        ASSERT_TRUE(innerClip && outerClip && layer->FindFrame(0));
        picshapetest::AddFilledRect(innerKey, SRECT{0, 2400, 0, 1600}, 0xff2040c0u);
        auto* inner = new CPicSymbol(false);
        outerKey->AddChild(inner, CPicObj::kLast);
        inner->Attach(innerClip);
        MATRIX own = picshapetest::Translation(3000, 2000);
        inner->SetMatrix(&own);
        inner->SetBehavior(2);
        Matrix3D m;
        m.preRotateAboutAxis(2, 0.5f);
        m.preRotateAboutAxis(1, 0.6f);
        m.m[14] = 30 * 20;
        inner->SetMatrix3D(m, false);
        auto* outer = new CPicSymbol(false);
        layer->FindFrame(0)->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerClip);
        MATRIX placed{fixed1 * 3 / 2, 0, 0, fixed1 * 3 / 2, -40 * 20, 30 * 20};
        outer->SetMatrix(&placed);
        livestagetest::ShowOnly(view.PageObj(), "");
        CBitBuffer empty, drawn;
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), empty);
        ASSERT_TRUE(inner->GetStagePlayer() && !inner->GetStagePlayer()->PagesOnStage());
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), drawn);
        const Box ink = InkBox(drawn, empty);
        Matrix3D adjusted;
        inner->GetMatrix3D(&adjusted);
        ExpectHitInsideTheQuad(view, outer, inView.example.doc, SRECT{0, 2400, 0, 1600}, own,
                               livestagetest::FollowedBy(adjusted, placed), ink);
    }
    CStagePlayer::SetViewsOnStage(viewsWere);
}

// With no live stage, Tween's ball placed in 3D is drawn by the flat part
// of its 3D matrix after its own: a click in the middle of the ball where
// it is drawn hits it; clicks beyond each side of it, and a click where its
// 2D placement alone would draw it, miss; a box round the drawn ball holds
// it, a box round where its 2D placement alone draws it (apart) does not.
// It used to be hit and boxed through its 2D placement alone.
TEST(RendererViewIn3D, WithNoLiveStageAClipPlacedIn3DIsHitWhereItIsDrawn)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        double rx, ry, rz;  // degrees
        SPOINT3D move;      // twips
    } rows[] = {{"moved across in 3D", 0, 0, 0, {1600, 316, 0}},
                {"turned about z, moved down", 0, 0, 30, {400, 1600, 0}},
                {"turned about y, moved", 0, 50, 0, {2000, 600, 3000}}};
    Box alone;
    {
        BallIn3D flat(Drawn::kNoPlayer, 0, 0, 0, SPOINT3D{0, 0, 0});
        ASSERT_TRUE(flat.ready);
        alone = InkBox(flat.plain, flat.empty);
        ASSERT_FALSE(alone.Empty());
    }
    const auto twips = [](double px) { return static_cast<SCOORD>(std::lround(px * 20 + 10)); };
    const SPOINT whereAlone{twips((alone.xmin + alone.xmax) / 2.0), twips((alone.ymin + alone.ymax) / 2.0)};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BallIn3D ball(Drawn::kNoPlayer, row.rx, row.ry, row.rz, row.move);
        ASSERT_TRUE(ball.ready);
        const Box ink = InkBox(ball.plain, ball.empty);
        ASSERT_FALSE(ink.Empty());
        const SPOINT middle{twips((ink.xmin + ink.xmax) / 2.0), twips((ink.ymin + ink.ymax) / 2.0)};
        EXPECT_TRUE(Click(ball.view, middle, ball.clip).hit) << "a click in the middle of the drawn ball";
        const int beside = 12;
        for (const SPOINT& at : {SPOINT{twips(ink.xmin - beside), middle.y}, SPOINT{twips(ink.xmax + beside), middle.y},
                                 SPOINT{middle.x, twips(ink.ymin - beside)}, SPOINT{middle.x, twips(ink.ymax + beside)}}) {
            EXPECT_FALSE(Click(ball.view, at, ball.clip).hit)
                << "a click beside the drawn ball at " << at.x / 20 << ", " << at.y / 20 << " px";
        }
        ASSERT_TRUE(whereAlone.x / 20 < ink.xmin - beside || whereAlone.x / 20 > ink.xmax + beside ||
                    whereAlone.y / 20 < ink.ymin - beside || whereAlone.y / 20 > ink.ymax + beside)
            << "its 2D placement alone puts it apart from where it is drawn";
        EXPECT_FALSE(Click(ball.view, whereAlone, ball.clip).hit) << "a click where its 2D placement alone draws it";
        // Boxed by the selection tool: a box round the drawn ball holds it,
        // a box round where its 2D placement alone draws it does not.
        const auto boxed = [&](const Box& b) {
            const SRECT r{twips(b.xmin - 6), twips(b.xmax + 6), twips(b.ymin - 6), twips(b.ymax + 6)};
            PATH path{};
            PathMakeRect(&path, &r);
            const int answer = ball.span->PathCompare(&path, 0, false);
            PathFree(&path);
            return answer;
        };
        EXPECT_EQ(boxed(ink), kInside) << "a box round the drawn ball";
        if (alone.xmax + 6 < ink.xmin - 6 || alone.xmin - 6 > ink.xmax + 6 || alone.ymax + 6 < ink.ymin - 6 ||
            alone.ymin - 6 > ink.ymax + 6) {
            EXPECT_EQ(boxed(alone), kOutside) << "a box round where its 2D placement alone draws it";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

} // namespace rendererviewin3d
