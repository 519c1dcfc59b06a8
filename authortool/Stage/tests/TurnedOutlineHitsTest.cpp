// Objects seen turned in 3D are hit and boxed by the outline they are drawn
// with: a script object and a rich text at an in-between of a motion tween
// turning them in 3D, on the live stage and in a view the renderer draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "AppFramework/SketchView.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/LiveStage.h"
#include "Stage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace turnedoutlinehits {

using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

// "Draw Views On Stage" off while it lives, when asked.
struct ViewsOff {
    explicit ViewsOff(bool off) : were(CStagePlayer::ViewsOnStage())
    {
        if (off)
            CStagePlayer::SetViewsOnStage(false);
    }
    ~ViewsOff() { CStagePlayer::SetViewsOnStage(were); }
    ViewsOff(const ViewsOff&) = delete;
    ViewsOff& operator=(const ViewsOff&) = delete;
    bool were;
};

// The upright box round `q` and its middle.
struct Around {
    explicit Around(const std::vector<SPOINT>& q)
    {
        for (const SPOINT& p : q) {
            box.xmin = std::min(box.xmin, p.x), box.xmax = std::max(box.xmax, p.x);
            box.ymin = std::min(box.ymin, p.y), box.ymax = std::max(box.ymax, p.y);
            cx += p.x / 4.0, cy += p.y / 4.0;
        }
    }
    bool Holds(const SPOINT& p) const
    {
        return p.x > box.xmin && p.x < box.xmax && p.y > box.ymin && p.y < box.ymax;
    }
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    double cx = 0, cy = 0;
};

// Whether `p` lies inside the convex quadrilateral `q` by more than `by`
// twips (negative: outside by more than -by).
bool InsideBy(const std::vector<SPOINT>& q, const SPOINT& p, double by)
{
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += double(q[i].x) * q[(i + 1) % 4].y - double(q[(i + 1) % 4].x) * q[i].y;
    double least = 1e300;
    for (int i = 0; i < 4; ++i) {
        const SPOINT& a = q[i];
        const SPOINT& b = q[(i + 1) % 4];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double side = (area > 0 ? 1 : -1) * (ex * (double(p.y) - a.y) - ey * (double(p.x) - a.x)) /
                            std::hypot(ex, ey);
        least = std::min(least, side);
    }
    return by >= 0 ? least > by : least < by;
}

SRECT Square(double x, double y, double half)
{
    return SRECT{static_cast<SCOORD>(std::lround(x - half)), static_cast<SCOORD>(std::lround(x + half)),
                 static_cast<SCOORD>(std::lround(y - half)), static_cast<SCOORD>(std::lround(y + half))};
}

enum class Kind { kScriptObject, kRichText };

// Hello on a view with only a new layer "Placed" shown: a script object
// (120 by 80 px) or a rich text at 150, 100 px, its ten-frame motion tween
// made 3D and turned 30, 60 and 40 degrees about x, y and z towards its end,
// the view at in-between frame 5. The view draws through the live stage,
// or by the renderer with the stage drawing no views (`onStage` false).
struct Scene {
    Scene(Kind kind, bool onStage) : viewsOff(!onStage)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        CSketchDoc& doc = inView.example.doc;
        VersionsOf(doc).SetASVersionCache(3);
        auto* player = static_cast<CStagePlayer*>(doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return;
        player->InitializeVeldspar(true);
        view.DeselectAll();
        if (kind == Kind::kScriptObject) {
            box = SRECT{0, 2400, 0, 1600};
            object = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
        } else {
            box = SRECT{0, 3000, 0, 800};
            object = new CPicVeldsparText(
                &box, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>Kesto 150</p></TextFlow>"),
                false);
        }
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        span = layer->FindFrame(0);
        if (!span)
            return;
        span->AddChild(object, CPicObj::kLast);
        MATRIX placed = picshapetest::Translation(3000, 2000);
        object->SetMatrix(&placed);
        span->SetDuration(10);
        int last = 0;
        CFrameSelection made;
        if (!span->CreateNewMotionObject(nullptr, last, made))
            return;
        span = layer->FindFrame(0);
        if (!span || span->GetSpanType() != CPicFrame::kMotionSpan)
            return;
        if (!livestagetest::TurnedIn3D(span, 30, 60, 40) || !object->BelongsTo3DMotionObject())
            return;
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        layer->SetCurrent();
        view.SetActiveFrame(kFrame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        IStagePlayer* stage = object->GetStagePlayer();
        ready = stage && stage->PagesOnStage() == onStage;
        EXPECT_TRUE(ready) << "views on stage " << onStage;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The quadrilateral the document's perspective shows of the object's
    // box at the in-between (the root's twips), worked out by hand: its own
    // matrix after the record's, then the record's 3D matrix. Empty where
    // the frame is no in-between in 3D.
    std::vector<SPOINT> Quad()
    {
        CBetweenInfo* record = nullptr;
        if (!span->InBetween(kFrame - span->FrameNum(), record) || !record || !span->InBetween3D(object, *record))
            return {};
        MATRIX own, flat;
        object->GetMatrix(&own);
        MatrixConcat(&own, &record->m_matrix, &flat);
        CSketchDoc& doc = inView.example.doc;
        std::vector<SPOINT> q;
        for (const SPOINT& c : {SPOINT{box.xmin, box.ymin}, SPOINT{box.xmax, box.ymin}, SPOINT{box.xmax, box.ymax},
                                SPOINT{box.xmin, box.ymax}}) {
            double at[4];
            livestagetest::ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(),
                                           SRECT{c.x, c.x, c.y, c.y}, flat, record->m_matrix3D, at);
            q.push_back(SPOINT{static_cast<SCOORD>(std::lround(at[0])), static_cast<SCOORD>(std::lround(at[2]))});
        }
        // The box its own flat matrix puts it in, at its keyframe.
        MatrixTransformRect(&own, &box, &flatBox);
        return q;
    }

    static constexpr int kFrame = 5;
    ViewsOff viewsOff;
    livestagetest::ExampleOnView<View> inView{"Hello"};
    CPicASObj* object = nullptr;
    CPicFrame* span = nullptr;
    SRECT box{};   // at its origin
    SRECT flatBox{};
    bool ready = false;
};

struct Case {
    Kind kind;
    bool onStage;
};

const Case kCases[] = {{Kind::kScriptObject, true},
                       {Kind::kScriptObject, false},
                       {Kind::kRichText, true},
                       {Kind::kRichText, false}};

std::string Named(const Case& c)
{
    return std::string(c.kind == Kind::kScriptObject ? "a script object" : "a rich text") +
           (c.onStage ? ", on the live stage" : ", in a view the renderer draws");
}

// Points of the table: inside the turned outline (near the middle and each
// corner) they hit; in a corner of the upright box round it, outside the
// outline, they miss. Points inside the outline beyond the box its flat
// placement gives hit too (counted: the turn must leave some).
TEST(TurnedOutlineHits, AScriptObjectOrRichTextAtA3DMotionInBetweenIsHitInsideItsTurnedOutline)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    SelectionsOnStage on;
    int clicks = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.kind, c.onStage);
        ASSERT_TRUE(scene.ready);
        const std::vector<SPOINT> q = scene.Quad();
        ASSERT_EQ(q.size(), 4u);
        const Around around(q);
        struct Point {
            std::string what;
            SPOINT at;
            bool hits;
        };
        std::vector<Point> points{{"the middle", SPOINT{SCOORD(around.cx), SCOORD(around.cy)}, true}};
        for (int i = 0; i < 4; ++i) {
            const SPOINT& k = q[static_cast<std::size_t>(i)];
            points.push_back({"near corner " + std::to_string(i),
                              SPOINT{SCOORD(std::lround(around.cx + (k.x - around.cx) * 0.8)),
                                     SCOORD(std::lround(around.cy + (k.y - around.cy) * 0.8))},
                              true});
        }
        const SPOINT boxCorners[4] = {{around.box.xmin, around.box.ymin},
                                      {around.box.xmax, around.box.ymin},
                                      {around.box.xmax, around.box.ymax},
                                      {around.box.xmin, around.box.ymax}};
        int clear = 0;
        for (int i = 0; i < 4; ++i) {
            // A fifth of the way from the box's corner towards the middle.
            const SPOINT p{SCOORD(std::lround(boxCorners[i].x + (around.cx - boxCorners[i].x) * 0.15)),
                           SCOORD(std::lround(boxCorners[i].y + (around.cy - boxCorners[i].y) * 0.15))};
            if (InsideBy(q, p, -100) && around.Holds(p)) {
                points.push_back({"in the upright box's corner " + std::to_string(i), p, false});
                ++clear;
            }
        }
        EXPECT_GE(clear, 2) << "the turn leaves corners of the upright box clear of the outline";
        int beyondFlat = 0;
        for (const Point& p : points)
            beyondFlat += p.hits && !RectPointIn(&scene.flatBox, &p.at);
        EXPECT_GE(beyondFlat, 1) << "some points inside the outline lie beyond its flat box";
        // The live stage hits a rich text by the ink of its glyphs, not by
        // its box: there only the points clear of the outline are asked.
        const bool byTheBox = c.kind != Kind::kRichText || !c.onStage;
        for (const Point& p : points) {
            if (p.hits && !byTheBox)
                continue;
            SCOPED_TRACE(p.what + " at " + std::to_string(p.at.x / 20.0) + ", " + std::to_string(p.at.y / 20.0) +
                         " px" + (RectPointIn(&scene.flatBox, &p.at) ? " (in its flat box)" : " (beyond its flat box)"));
            CSketchViewTarget target;
            target.point = p.at;
            target.betweenFrames = true;
            const bool hit = scene.inView.view.FindTarget(&target) && target.obj == scene.object;
            EXPECT_EQ(hit, p.hits);
            ++clicks;
        }
    }
    EXPECT_GE(clicks, 3 * 7 + 2);
}

// The marquee with the touch rule on and off: round the object with room
// or 3 px to spare it selects it either way; across a side of its turned
// outline only with the touch rule; over a corner of the upright box round
// the outline, where the outline does not reach, never.
TEST(TurnedOutlineHits, AMarqueeBoxesAScriptObjectOrRichTextAtA3DMotionInBetweenByItsTurnedOutline)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    SelectionsOnStage on;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_TRUE(tools);
    const bool touchWas = tools->useContactSensitiveSelection;
    int checked = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.kind, c.onStage);
        ASSERT_TRUE(scene.ready);
        const std::vector<SPOINT> q = scene.Quad();
        ASSERT_EQ(q.size(), 4u);
        const Around around(q);
        // The corner of the upright box farthest from the outline.
        const SPOINT corners[4] = {{around.box.xmin, around.box.ymin},
                                   {around.box.xmax, around.box.ymin},
                                   {around.box.xmax, around.box.ymax},
                                   {around.box.xmin, around.box.ymax}};
        SPOINT corner = corners[0];
        double gap = -1;
        for (const SPOINT& k : corners) {
            double nearest = 1e300;
            for (int i = 0; i < 4; ++i) {
                const SPOINT& a = q[i];
                const SPOINT& b = q[(i + 1) % 4];
                const double ex = b.x - a.x, ey = b.y - a.y;
                const double t = std::clamp(((k.x - a.x) * ex + (k.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(k.x - (a.x + t * ex), k.y - (a.y + t * ey)));
            }
            if (nearest > gap)
                gap = nearest, corner = k;
        }
        ASSERT_GT(gap, 300) << "the turn leaves a corner of the upright box clear";
        const SRECT overTheCorner = Square(corner.x, corner.y, gap / (2 * std::sqrt(2.0)));
        const SRECT acrossASide = Square((q[0].x + q[1].x) / 2.0, (q[0].y + q[1].y) / 2.0, 200);
        SRECT withRoom = around.box, close = around.box;
        RectInset(-400, &withRoom);
        RectInset(-60, &close);
        const struct {
            const char* what;
            SRECT marquee;
            bool touching, enclosing;
        } marquees[] = {{"round it with room", withRoom, true, true},
                        {"round it, 3 px to spare", close, true, true},
                        {"across a side of the turned outline", acrossASide, true, false},
                        {"over a corner of the upright box, clear of the outline", overTheCorner, false, false}};
        for (const bool touch : {true, false}) {
            tools->useContactSensitiveSelection = touch;
            for (const auto& m : marquees) {
                SCOPED_TRACE(std::string(m.what) + (touch ? ", the touch rule on" : ", the touch rule off"));
                scene.inView.view.DeselectAll();
                SelectItemsInRect(&scene.inView.view, m.marquee, false);
                EXPECT_EQ(scene.object->IsSelected(), touch ? m.touching : m.enclosing);
                ++checked;
            }
        }
        scene.inView.view.DeselectAll();
    }
    tools->useContactSensitiveSelection = touchWas;
    EXPECT_EQ(checked, 4 * 8);
}

} // namespace turnedoutlinehits
