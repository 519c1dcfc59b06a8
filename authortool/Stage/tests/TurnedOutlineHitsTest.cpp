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
#include "SketchView/SketchView.h"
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
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/ProjectedCornersTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace turnedoutlinehits {

using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

using projectedcornerstest::Around;
using projectedcornerstest::ViewsOff;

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
// made 3D and turned 30, 60 and 40 degrees about x, y and z towards its end
// (or, without `tweened`, placed in 3D itself: turned 0.5, 1 and 0.7 radians
// about x, y and z and pushed 40 px back, on a ten-frame keyframe), the view
// at frame 5. The view draws through the live stage, or by the renderer with
// the stage drawing no views (`onStage` false).
struct Scene {
    Scene(Kind kind, bool onStage, bool tweened = true) : viewsOff(!onStage)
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
        if (tweened) {
            int last = 0;
            CFrameSelection made;
            if (!span->CreateNewMotionObject(nullptr, last, made))
                return;
            span = layer->FindFrame(0);
            if (!span || span->GetSpanType() != CPicFrame::kMotionSpan)
                return;
            if (!livestagetest::TurnedIn3D(span, 30, 60, 40) || !object->BelongsTo3DMotionObject())
                return;
        } else {
            Matrix3D turned;
            turned.preRotateAboutAxis(0, 0.5f);
            turned.preRotateAboutAxis(1, 1.0f);
            turned.preRotateAboutAxis(2, 0.7f);
            turned.m[14] = 40 * 20;
            object->SetMatrix3D(turned, false);
            if (!object->HasMatrix3D())
                return;
        }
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
        MATRIX own, flat;
        object->GetMatrix(&own);
        Matrix3D placed;
        const Matrix3D* m = &placed;
        if (span->GetSpanType() == CPicFrame::kMotionSpan) {
            CBetweenInfo* record = nullptr;
            if (!span->InBetween(kFrame - span->FrameNum(), record) || !record || !span->InBetween3D(object, *record))
                return {};
            MatrixConcat(&own, &record->m_matrix, &flat);
            m = &record->m_matrix3D;
        } else {
            flat = own;
            object->GetMatrix3D(&placed);
        }
        CSketchDoc& doc = inView.example.doc;
        std::vector<SPOINT> q;
        for (const SPOINT& c : {SPOINT{box.xmin, box.ymin}, SPOINT{box.xmax, box.ymin}, SPOINT{box.xmax, box.ymax},
                                SPOINT{box.xmin, box.ymax}}) {
            double at[4];
            livestagetest::ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(),
                                           SRECT{c.x, c.x, c.y, c.y}, flat, *m, at);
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
    bool tweened;
};

const Case kCases[] = {{Kind::kScriptObject, true, true},  {Kind::kScriptObject, false, true},
                       {Kind::kRichText, true, true},      {Kind::kRichText, false, true},
                       {Kind::kScriptObject, true, false}, {Kind::kScriptObject, false, false},
                       {Kind::kRichText, false, false}};

std::string Named(const Case& c)
{
    return std::string(c.kind == Kind::kScriptObject ? "a script object" : "a rich text") +
           (c.tweened ? " at its 3D motion tween's in-between" : " placed in 3D") +
           (c.onStage ? ", on the live stage" : ", in a view the renderer draws");
}

// The clicks of the table, at points of the root's space (`edited` takes
// them into the space the view edits): inside the turned outline `q` (near
// the middle and each corner) they hit `found`, unless `askHits` is false;
// in a corner of the upright box round `q`, clear of the outline, they
// miss. Points of the outline beyond `flatBox` are counted into `beyond`.
template <class Edited>
int ExpectClicksByTheOutline(View& view, CPicObj* found, const std::vector<SPOINT>& q, Edited&& edited, bool askHits,
                             const SRECT& flatBox, int& beyond)
{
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
        // 15 % of the way from the box's corner towards the middle.
        const SPOINT p{SCOORD(std::lround(boxCorners[i].x + (around.cx - boxCorners[i].x) * 0.15)),
                       SCOORD(std::lround(boxCorners[i].y + (around.cy - boxCorners[i].y) * 0.15))};
        if (InsideBy(q, p, -100) && around.Holds(p)) {
            points.push_back({"in the upright box's corner " + std::to_string(i), p, false});
            ++clear;
        }
    }
    EXPECT_GE(clear, 2) << "the turn leaves corners of the upright box clear of the outline";
    int clicks = 0;
    for (const Point& p : points) {
        beyond += p.hits && !RectPointIn(&flatBox, &p.at);
        if (p.hits && !askHits)
            continue;
        SCOPED_TRACE(p.what + " at " + std::to_string(p.at.x / 20.0) + ", " + std::to_string(p.at.y / 20.0) + " px" +
                     (RectPointIn(&flatBox, &p.at) ? " (in the flat box)" : " (beyond the flat box)"));
        CSketchViewTarget target;
        target.point = edited(p.at);
        target.betweenFrames = true;
        const bool hit = view.FindTarget(&target) && target.obj == found;
        EXPECT_EQ(hit, p.hits);
        ++clicks;
    }
    return clicks;
}

// The marquee (the root's twips, as the selection tool draws it) with the
// touch rule on and off: round the outline `q` with room or 3 px to spare it
// selects `found` either way; across a side of the outline only with the
// touch rule; over a corner of the upright box round the outline, where the
// outline does not reach, never. Answers the number of marquees drawn.
int ExpectMarqueesByTheOutline(View& view, CPicObj* found, const std::vector<SPOINT>& q)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (!tools) {
        ADD_FAILURE() << "no tool manager";
        return 0;
    }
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
            const SPOINT& a = q[static_cast<std::size_t>(i)];
            const SPOINT& b = q[static_cast<std::size_t>((i + 1) % 4)];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double t = std::clamp(((k.x - a.x) * ex + (k.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(k.x - (a.x + t * ex), k.y - (a.y + t * ey)));
        }
        if (nearest > gap)
            gap = nearest, corner = k;
    }
    EXPECT_GT(gap, 300) << "the turn leaves a corner of the upright box clear";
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
    const bool touchWas = tools->useContactSensitiveSelection;
    int drawn = 0;
    for (const bool touch : {true, false}) {
        tools->useContactSensitiveSelection = touch;
        for (const auto& m : marquees) {
            SCOPED_TRACE(std::string(m.what) + (touch ? ", the touch rule on" : ", the touch rule off"));
            view.DeselectAll();
            SelectItemsInRect(&view, m.marquee, false);
            EXPECT_EQ(found->IsSelected(), touch ? m.touching : m.enclosing);
            ++drawn;
        }
    }
    tools->useContactSensitiveSelection = touchWas;
    view.DeselectAll();
    return drawn;
}

// A click inside the outline hits the object, near the middle and each
// corner, including points beyond the box its flat matrix gives it; a click
// in a corner of the upright box round the outline, clear of it, misses (on
// the live stage a rich text is hit by its glyphs' ink, the stage's own
// answer, so only the misses are asked there).
TEST(TurnedOutlineHits, AScriptObjectOrRichTextAtA3DMotionInBetweenIsHitInsideItsTurnedOutline)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    SelectionsOnStage on;
    int clicks = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.kind, c.onStage, c.tweened);
        ASSERT_TRUE(scene.ready);
        const std::vector<SPOINT> q = scene.Quad();
        ASSERT_EQ(q.size(), 4u);
        int beyond = 0;
        clicks += ExpectClicksByTheOutline(
            scene.inView.view, scene.object, q, [](const SPOINT& p) { return p; },
            c.kind != Kind::kRichText || !c.onStage, scene.flatBox, beyond);
        EXPECT_GE(beyond, 1) << "some points inside the outline lie beyond the flat box";
    }
    EXPECT_GE(clicks, 6 * 7 + 2);
}

TEST(TurnedOutlineHits, AMarqueeBoxesAScriptObjectOrRichTextAtA3DMotionInBetweenByItsTurnedOutline)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    SelectionsOnStage on;
    int checked = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.kind, c.onStage, c.tweened);
        ASSERT_TRUE(scene.ready);
        const std::vector<SPOINT> q = scene.Quad();
        ASSERT_EQ(q.size(), 4u);
        checked += ExpectMarqueesByTheOutline(scene.inView.view, scene.object, q);
    }
    EXPECT_EQ(checked, 7 * 8);
}

} // namespace turnedoutlinehits

namespace turnedoutlinehits {

using newcliptest::NewClip;

// The contents of the inner clip: a blue 120 by 80 px rectangle.
constexpr SRECT kContents{0, 2400, 0, 1600};

// Tween on a view with only a new layer "Placed" shown: an outer clip,
// scaled 1.5, moved and placed in 3D itself (`outer3D`), holds a clip of
// `kContents` at 150, 100 px turned about z and y and pushed back 30 px; the
// outer clip is edited in place. Drawn through the live stage or by the
// renderer with the stage drawing no views.
struct InAClipPlacedIn3D {
    InAClipPlacedIn3D(const Matrix3D& outer3D, bool onStage) : viewsOff(!onStage)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        CPicFrame *innerKey = nullptr, *outerKey = nullptr;
        CDocumentPage* innerClip = NewClip(view, innerKey);
        CDocumentPage* outerClip = NewClip(view, outerKey);
        if (!innerClip || !outerClip)
            return;
        picshapetest::AddFilledRect(innerKey, kContents, 0xff2040c0u);
        inner = new CPicSymbol(false);
        inner->Attach(innerClip);
        inner->SetMatrix(&own);
        inner->SetBehavior(2);
        Matrix3D m;
        m.preRotateAboutAxis(2, 0.5f);
        m.preRotateAboutAxis(1, 0.6f);
        m.m[14] = 30 * 20;
        inner->SetMatrix3D(m, false);
        outerKey->AddChild(inner, CPicObj::kLast);
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* home = layer->FindFrame(0);
        if (!home)
            return;
        outer = new CPicSymbol(false);
        home->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerClip);
        outer->SetMatrix(&toRoot);
        outer->SetBehavior(2);
        outer->SetMatrix3D(outer3D, false);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        view.EditSymbolInPlace(outer);
        view.DeselectAll();
        if (!view.InSymbolInPlace())
            return;
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        IStagePlayer* player = inner->GetStagePlayer();
        ready = player && player->PagesOnStage() == onStage;
        EXPECT_TRUE(ready) << "views on stage " << onStage;
    }
    ~InAClipPlacedIn3D()
    {
        if (inView.view.InSymbolInPlace()) {
            inView.view.DeselectAll();
            inView.view.ExitSymbolInPlace();
        }
    }
    InAClipPlacedIn3D(const InAClipPlacedIn3D&) = delete;
    InAClipPlacedIn3D& operator=(const InAClipPlacedIn3D&) = delete;

    // The inner clip's quadrilateral (the root's twips) worked out by hand,
    // projected in the root's space through the placement the view edits in.
    std::vector<SPOINT> Quad()
    {
        Matrix3D adjusted;
        inner->GetMatrix3D(&adjusted);
        const MATRIX inPlace = inView.view.GetInPlaceMatrix();
        const Matrix3D m = livestagetest::FollowedBy(adjusted, inPlace);
        return projectedcornerstest::ProjectedCorners(inView.example.doc, kContents, own, m);
    }
    SPOINT Edited(const SPOINT& root)
    {
        return projectedcornerstest::InEditedSpace(inView.view, root);
    }
    // The box (view pixels) round the blue the view shows.
    livestagetest::BlueInk Blue()
    {
        View& view = inView.view;
        CBitBuffer& bits = view.Bits();
        livestagetest::BlueInk ink;
        for (int32_t y = 0; y < bits.height(); ++y) {
            const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
            for (int32_t x = 0; x < bits.width(); ++x) {
                if (int{p[x * 4]} <= int{p[x * 4 + 2]} + 60)
                    continue;
                ++ink.pixels;
                ink.xmin = std::min(ink.xmin, x), ink.xmax = std::max(ink.xmax, x + 1);
                ink.ymin = std::min(ink.ymin, y), ink.ymax = std::max(ink.ymax, y + 1);
            }
        }
        return ink;
    }

    ViewsOff viewsOff;
    livestagetest::ExampleOnView<View> inView{"Tween"};
    MATRIX own = picshapetest::Translation(3000, 2000);
    MATRIX toRoot{fixed1 * 3 / 2, 0, 0, fixed1 * 3 / 2, 60 * 20, 30 * 20};
    CPicSymbol* inner = nullptr;
    CPicSymbol* outer = nullptr;
    bool ready = false;
};

Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

// Inside a clip placed in 3D edited in place (its contents shown by its
// flat placement, as the page it is entered on is): the clip placed in 3D
// there is drawn where its quadrilateral is projected through that
// placement, and boxed and hit inside that quadrilateral, on the live stage
// and in a view the renderer draws.
TEST(TurnedOutlineHits, AClipPlacedIn3DInsideAClipPlacedIn3DEditedInPlaceIsBoxedAndHitByItsTurnedOutline)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        Matrix3D outer3D;
    } outers[] = {{"the outer clip turned about y", Turned(1, 0.7f, 40)},
                  {"the outer clip turned about x", Turned(0, -0.5f, 20)}};
    int checked = 0;
    for (const auto& o : outers)
        for (const bool onStage : {true, false}) {
            SCOPED_TRACE(std::string(o.what) + (onStage ? ", on the live stage" : ", in a view the renderer draws"));
            InAClipPlacedIn3D scene(o.outer3D, onStage);
            ASSERT_TRUE(scene.ready);
            const std::vector<SPOINT> q = scene.Quad();
            const Around around(q);
            const livestagetest::BlueInk blue = scene.Blue();
            ASSERT_GT(blue.pixels, 0);
            MATRIX device;
            scene.inView.view.DocToDevice(&device, false, true);
            SRECT shown;
            MatrixTransformRect(&device, &around.box, &shown);
            EXPECT_NEAR(blue.xmin, shown.xmin, 2);
            EXPECT_NEAR(blue.xmax, shown.xmax, 2);
            EXPECT_NEAR(blue.ymin, shown.ymin, 2);
            EXPECT_NEAR(blue.ymax, shown.ymax, 2);
            int beyond = 0;
            checked += ExpectClicksByTheOutline(
                scene.inView.view, scene.inner, q, [&](const SPOINT& p) { return scene.Edited(p); }, true,
                around.box, beyond);
            checked += ExpectMarqueesByTheOutline(scene.inView.view, scene.inner, q);
        }
    EXPECT_GE(checked, 4 * (7 + 8));
}

} // namespace turnedoutlinehits

namespace turnedoutlinehits {

// A clip placed in 3D compared with a selection path on a plane seen in
// perspective, where what is placed in 3D lies by the flat part of its 3D
// matrix after its own (a slanted outline) and is not projected again: a
// path round it encloses it, one across a side of the slanted outline
// touches it, and one over a corner of the upright box round that outline,
// clear of it, misses it (it was compared by that upright box, and touched
// there); a click in its middle hits it.
TEST(TurnedOutlineHits, OnAPlaneSeenInPerspectiveAClipPlacedIn3DIsComparedByTheOutlineItLiesIn)
{
    SelectionsOnStage on;
    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage ? "on the live stage" : "in a view the renderer draws");
        InAClipPlacedIn3D scene(Turned(1, 0.7f, 40), onStage);
        ASSERT_TRUE(scene.ready);
        CPicSymbol* clip = scene.inner;
        Matrix3D m;
        clip->GetMatrix3D(&m);
        const MATRIX flat3D = Flat3DMatrix(m);
        MATRIX lies;
        MatrixConcat(&scene.own, &flat3D, &lies);
        std::vector<SPOINT> q;
        for (SPOINT c : {SPOINT{kContents.xmin, kContents.ymin}, SPOINT{kContents.xmax, kContents.ymin},
                         SPOINT{kContents.xmax, kContents.ymax}, SPOINT{kContents.xmin, kContents.ymax}}) {
            SPOINT p;
            MatrixTransformPoint(&lies, &c, &p);
            q.push_back(p);
        }
        const Around around(q);
        // The corner of the upright box farthest from the outline, and a
        // square on it reaching a third of the way to the outline.
        SPOINT corner{around.box.xmin, around.box.ymin};
        double gap = -1;
        for (const SPOINT& k : {SPOINT{around.box.xmin, around.box.ymin}, SPOINT{around.box.xmax, around.box.ymin},
                                SPOINT{around.box.xmax, around.box.ymax}, SPOINT{around.box.xmin, around.box.ymax}}) {
            double nearest = 1e300;
            for (int i = 0; i < 4; ++i) {
                const SPOINT& a = q[static_cast<std::size_t>(i)];
                const SPOINT& b = q[static_cast<std::size_t>((i + 1) % 4)];
                const double ex = b.x - a.x, ey = b.y - a.y;
                const double t = std::clamp(((k.x - a.x) * ex + (k.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(k.x - (a.x + t * ex), k.y - (a.y + t * ey)));
            }
            if (nearest > gap)
                gap = nearest, corner = k;
        }
        ASSERT_GT(gap, 300) << "the slant leaves a corner of the upright box clear";
        SRECT withRoom = around.box;
        RectInset(-60, &withRoom);
        const struct {
            const char* what;
            SRECT path;
            int answer;
        } paths[] = {{"round it, 3 px to spare", withRoom, 2},
                     {"across a side of the slanted outline",
                      Square((q[0].x + q[1].x) / 2.0, (q[0].y + q[1].y) / 2.0, 200), 3},
                     {"over a corner of the upright box, clear of the outline",
                      Square(corner.x, corner.y, gap / (3 * std::sqrt(2.0))), 1}};
        for (const auto& p : paths) {
            SCOPED_TRACE(p.what);
            PATH path;
            PathInit(&path);
            PathMakeRect(&path, &p.path);
            int answer = 0;
            {
                const OnAPlaneSeenInPerspective plane;
                answer = clip->PathCompare(&path, 0, false);
            }
            PathFree(&path);
            EXPECT_EQ(answer, p.answer);
        }
        CPicHitTest probe;
        probe.point = SPOINT{SCOORD(std::lround(around.cx)), SCOORD(std::lround(around.cy))};
        probe.tolerance = 20;
        const OnAPlaneSeenInPerspective plane;
        EXPECT_TRUE(clip->HitTest(&probe)) << "hit in its middle";
    }
}

} // namespace turnedoutlinehits
