// The handles over the selection and over an edited fill: which mode shows
// what, the bounding box of one object and of a multiple selection, the
// distort quadrilateral and the envelope, and the fill handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

struct ActiveSketch {
    explicit ActiveSketch(CSketchView* view) { SetActiveSketchView(view); }
    ~ActiveSketch() { SetActiveSketchView(nullptr); }
};

// A keyframe with two squares as objects: "a" at 0..1000 moved 2000 right,
// "b" at 5000..6000.
struct Selection {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* a = new CPicShape(false);
    CPicShape* b = new CPicShape(false);
    Selection()
    {
        frame->AddChild(a);
        frame->AddChild(b);
        AddFilledRect(a, SRECT{0, 1000, 0, 1000}, kRed);
        AddFilledRect(b, SRECT{5000, 6000, 0, 1000}, kRed);
        a->matrix = MATRIX{fixed1, 0, 0, fixed1, 2000, 0};
        a->SetFloater(true);
        b->SetFloater(true);
    }
};

int Count(const RecordingDraw& draw, const std::string& entry)
{
    return static_cast<int>(std::count(draw.log.begin(), draw.log.end(), entry));
}

TEST(SketchViewHandles, ModesWithNothingToShowFallBack)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    struct Case {
        int mode;
        int after;
    } cases[] = {{1, 7}, {2, 7}, {8, 7}, {9, 7}, {12, 0}, {7, 7}, {10, 10}, {3, 3}, {11, 7}, {20, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.SetMode(0);
        view.SetMode(c.mode);
        EXPECT_EQ(view.GetMode(), c.after);
        EXPECT_TRUE(RectIsEmpty(&view.GetHandleRect()));
    }
}

TEST(SketchViewHandles, CountingTheSelection)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    EXPECT_EQ(view.CountSelectedObjects(), 0);
    EXPECT_EQ(view.GetTheSingleSelectedObject(false), nullptr);
    s.a->Select(true, true);
    EXPECT_EQ(view.CountSelectedObjects(), 1);
    EXPECT_EQ(view.GetTheSingleSelectedObject(false), s.a);
    // Selected parts of the keyframe's own drawing count once more.
    AddFilledRect(s.frame, SRECT{8000, 9000, 0, 1000}, kRed);
    ShapeSelectAll(&s.frame->shape, 1);
    EXPECT_EQ(view.CountSelectedObjects(), 2);
    EXPECT_EQ(view.GetTheSingleSelectedObject(false), nullptr);
    s.a->Select(false, true);
    EXPECT_EQ(view.GetTheSingleSelectedObject(false), s.frame);
    // The selection bounds take the selected parts in.
    SRECT bounds;
    view.SelectionBounds(&bounds, false);
    EXPECT_EQ(bounds.xmin, 8000);
    EXPECT_EQ(bounds.xmax, 9000);
}

TEST(SketchViewHandles, BoundingBoxOfOneObject)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    ActiveSketch active(&view);
    s.a->Select(true, true);
    view.SetMode(7);
    EXPECT_EQ(view.GetMode(), 7);
    EXPECT_EQ(view.GetHandleRect().xmin, 2000);
    EXPECT_EQ(view.GetHandleRect().xmax, 3000);
    RecordingDraw draw;
    view.DrawHandles(&draw);
    // Four sides through the object's matrix, eight handles, the centre.
    ASSERT_EQ(draw.plain.size(), 4u);
    EXPECT_EQ(draw.plain[0].points[0].x, 2000);   // bottom left first
    EXPECT_EQ(draw.plain[0].points[0].y, 1000);
    for (const auto& p : draw.plain) {
        EXPECT_EQ(p.line.thickness, 1);
        EXPECT_EQ(p.line.fill.color.all, 0xFF000000u);
        EXPECT_EQ(p.line.miterLimit, 768);
    }
    EXPECT_EQ(Count(draw, "handle 132 3000,500"), 1);
    EXPECT_EQ(Count(draw, "handle 258 2500,500"), 1);
    int handles = 0;
    for (const auto& e : draw.log)
        handles += e.rfind("handle 132 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(handles, 8);
    // Only the active view draws handles.
    SetActiveSketchView(nullptr);
    RecordingDraw inactive;
    view.DrawHandles(&inactive);
    EXPECT_TRUE(inactive.log.empty());
}

// The first box handles of the run lift the selected parts of a drawing
// into a floater as one step; later ones, and painting, lift nothing.
TEST(SketchViewHandles, TheFirstBoxHandlesLiftSelectedPartsOnce)
{
    Selection s;
    AddFilledRect(s.frame, SRECT{8000, 9000, 0, 1000}, kRed);
    SRECT changed;
    ShapeCalcUpdate(&s.frame->shape, &changed);
    TestSketchView view;
    view.SetPage(&s.d.scene);
    ActiveSketch active(&view);
    auto children = [&] {
        int n = 0;
        for (CPicObj* c = s.frame->GetFirstChild(); c; c = c->GetNext())
            ++n;
        return n;
    };
    CSketchView::firstTransformHandles = true;
    ShapeSelectAll(&s.frame->shape, 1);
    view.SetMode(7);
    EXPECT_FALSE(CSketchView::firstTransformHandles);
    ASSERT_EQ(children(), 3);
    int liftedFloaters = 0;
    for (CPicObj* c = s.frame->GetFirstChild(); c; c = c->GetNext())
        liftedFloaters += c->IsFloater() && c->IsSelected() ? 1 : 0;
    EXPECT_EQ(liftedFloaters, 1);
    EXPECT_FALSE(ShapeHasSelection(&s.frame->shape));
    EXPECT_EQ(view.GetHandleRect().xmin, 8000);
    RecordingDraw draw;
    view.DrawHandles(&draw);
    EXPECT_EQ(children(), 3);
    // The lift is one step: undo puts the parts back. Later handles leave
    // them in the drawing.
    s.d.doc.Undo();
    EXPECT_EQ(children(), 2);
    ShapeSelectAll(&s.frame->shape, 1);
    view.SetMode(0);
    view.SetMode(7);
    EXPECT_EQ(children(), 2);
}

TEST(SketchViewHandles, AMultipleSelectionIsOneProxy)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    ActiveSketch active(&view);
    s.a->Select(true, true);
    s.b->Select(true, true);
    view.SetMode(2);
    EXPECT_EQ(view.GetMode(), 2);
    EXPECT_TRUE(view.ValidateSelProxy());
    EXPECT_EQ(view.SelProxyCount(), 2);
    SRECT bounds;
    view.GetSelProxyBounds(&bounds);
    EXPECT_EQ(bounds.xmin, 2000);
    EXPECT_EQ(bounds.xmax, 6000);
    // A transformed proxy draws its box through the matrix.
    MATRIX moved{fixed1, 0, 0, fixed1, 0, 3000};
    view.SetSelProxyMat(&moved);
    RecordingDraw draw;
    view.DrawHandles(&draw);
    ASSERT_EQ(draw.plain.size(), 4u);
    EXPECT_EQ(draw.plain[0].viewTy, 3000);
    EXPECT_EQ(Count(draw, "handle 258 4000,500"), 1);
    // The transformation point moves and is read back.
    const SPOINT centre{2500, 200};
    view.SetProxyCenter(&centre);
    SPOINT read;
    view.GetProxyCenter(&read);
    EXPECT_EQ(read.x, 2500);
    EXPECT_EQ(read.y, 200);
    // Another selection makes the proxy stale.
    s.b->Select(false, true);
    EXPECT_FALSE(view.ValidateSelProxy());
}

TEST(SketchViewHandles, TransformOrigins)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    s.a->Select(true, true);
    // One object: a handle of its bounds on the page or in its own space;
    // its centre without a transformation point of its own, else that point.
    const int right = 5;
    SPOINT p = view.GetTransformOrigin(false, &right);
    EXPECT_EQ(p.x, 3000);
    EXPECT_EQ(p.y, 500);
    p = view.GetTransformOrigin(true, &right);
    EXPECT_EQ(p.x, 1000);
    p = view.GetTransformOrigin(false, nullptr);
    EXPECT_EQ(p.x, 2500);
    const SPOINT corner{2000, 0};
    s.a->SetCenter(&corner);
    p = view.GetTransformOrigin(false, nullptr);
    EXPECT_EQ(p.x, 2000);
    EXPECT_EQ(p.y, 0);
    p = view.GetTransformOrigin(true, nullptr);
    EXPECT_EQ(p.x, 0);
    // Two objects: the proxy's, through its matrix.
    s.b->Select(true, true);
    const int topLeft = 0;
    p = view.GetTransformOrigin(false, &topLeft);
    EXPECT_EQ(p.x, 2000);
    EXPECT_EQ(p.y, 0);
    MATRIX moved{fixed1, 0, 0, fixed1, 100, 0};
    view.SetSelProxyMat(&moved);
    p = view.GetTransformOrigin(false, nullptr);
    EXPECT_EQ(p.x, 4100);
    p = view.GetTransformOrigin(true, nullptr);
    EXPECT_EQ(p.x, 4000);
}

TEST(SketchViewHandles, DistortAndEnvelope)
{
    Selection s;
    TestSketchView view;
    view.SetPage(&s.d.scene);
    ActiveSketch active(&view);
    s.a->Select(true, true);
    s.b->Select(true, true);
    view.SetMode(8);
    RecordingDraw distort;
    view.DrawHandles(&distort);
    EXPECT_EQ(distort.plain.size(), 4u);
    int handles = 0;
    for (const auto& e : distort.log)
        handles += e.rfind("handle 132 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(handles, 8);
    EXPECT_EQ(distort.log[0], "handle 132 2000,0");   // corner 0, then the left middle
    EXPECT_EQ(distort.log[1], "handle 132 2000,500");

    // An envelope of a rectangle: anchors round the box, control points a
    // third of the way, no tangents (the controls lie on the chords).
    SPOINT e[25];
    const SRECT box{0, 300, 0, 600};
    CSketchView::MakeEnvelopeFromBounds(&box, e);
    EXPECT_EQ(e[0].x, 0);
    EXPECT_EQ(e[0].y, 600);
    EXPECT_EQ(e[3].x, 150);
    EXPECT_EQ(e[1].x, 50);
    EXPECT_EQ(e[24].y, e[0].y);
    RecordingDraw seg;
    view.DrawEnvelopeSeg(e, &seg);
    EXPECT_EQ(seg.plain.size(), 20u);
    SPOINT bent[4] = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
    RecordingDraw curved;
    view.DrawEnvelopeSeg(bent, &curved);
    EXPECT_EQ(curved.plain.size(), 22u);
    view.SetMode(9);
    RecordingDraw envelope;
    view.DrawHandles(&envelope);
    EXPECT_EQ(envelope.plain.size(), 160u);
    int controls = 0;
    for (const auto& entry : envelope.log)
        controls += entry.rfind("handle 136 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(controls, 16);
}

// While the live stage shows a drag the box follows it: one object's box,
// and a several objects' proxy box while the player shows its outline, are
// the player's bounds under the drag's matrix so far; a move of several
// objects whose outline the player leaves off draws no box; a distortion
// under way is drawn as its quadrilateral in the box modes. Once the drag
// has ended the box stands where the objects are.
// The two squares on the active view, which a live stage draws.
struct LiveSelection {
    Selection s;
    TestSketchView view;
    ActiveSketch active{&view};
    RecordingStagePlayer player;
    LiveSelection()
    {
        view.SetPage(&s.d.scene);
        view.SetStagePlayer(&player);
    }
};

TEST(SketchViewHandles, TheBoxFollowsADragTheLiveStageShows)
{
    struct Row {
        const char* name;
        bool several;
        int mode;
        int kind;         // the transform drag (0: a move drag)
        bool outline;     // the player draws the outline
        MATRIX matrix;    // the drag's matrix so far
        int sides;        // box sides drawn
        std::string corner, centre;  // the bottom-right handle, the centre
    };
    const Row rows[] = {
        // "a" (0..1000 under a move of 2000) doubled about its top left.
        {"one object scaled", false, 7, 1, true, {2 * fixed1, 0, 0, 2 * fixed1, 2000, 0}, 4, "handle 132 4000,2000",
         "handle 258 3000,1000"},
        {"one object moved", false, 7, 0, true, {fixed1, 0, 0, fixed1, 2500, 300}, 4, "handle 132 3500,1300",
         "handle 258 3000,800"},
        // The proxy box is drawn in its own space under the matrix.
        {"several scaled", true, 2, 1, true, {fixed1, 0, 0, 2 * fixed1, 0, 700}, 4, "handle 132 6000,1000",
         "handle 258 4000,500"},
        {"several moved", true, 2, 0, false, {fixed1, 0, 0, fixed1, 0, 3000}, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LiveSelection live;
        Selection& s = live.s;
        TestSketchView& view = live.view;
        RecordingStagePlayer& player = live.player;
        s.a->Select(true, true);
        if (row.several)
            s.b->Select(true, true);
        view.SetMode(row.mode);
        ASSERT_EQ(view.GetMode(), row.mode);
        std::vector<CPicObj*> objects{s.a};
        if (row.several)
            objects.push_back(s.b);
        SRECT bounds;
        if (row.several)
            view.GetSelProxyBounds(&bounds);
        else
            bounds = SRECT{0, 1000, 0, 1000};
        if (row.kind)
            player.SetInTransformDrag(row.kind, objects);
        else
            player.SetInDrag(true, objects);
        player.SetProxyBounds(bounds);
        player.SetMatrix(row.matrix);
        player.EnableDrawBounds(row.outline);
        RecordingDraw draw;
        view.DrawHandles(&draw);
        EXPECT_EQ(draw.plain.size(), static_cast<size_t>(row.sides));
        if (!row.corner.empty()) {
            EXPECT_EQ(Count(draw, row.corner), 1);
            EXPECT_EQ(Count(draw, row.centre), 1);
        }
        if (row.several && row.sides)
            EXPECT_EQ(draw.plain[0].viewTy, row.matrix.ty);
        if (row.kind)
            player.SetInTransformDrag(0, objects);
        else
            player.SetInDrag(false, objects);
        RecordingDraw after;
        view.DrawHandles(&after);
        EXPECT_EQ(after.plain.size(), 4u) << "the box where the objects stand";
        EXPECT_EQ(Count(after, row.several ? "handle 132 6000,1000" : "handle 132 3000,1000"), 1);
    }

    // A ctrl-drag of a corner in free transform mode distorts: the live
    // stage's quadrilateral, not the box.
    LiveSelection live;
    Selection& s = live.s;
    TestSketchView& view = live.view;
    s.a->Select(true, true);
    s.b->Select(true, true);
    view.SetMode(7);
    SPOINT quad[4] = {{2000, 0}, {6500, -400}, {6000, 1000}, {2000, 1000}};
    view.SetProxyDistortPoints(quad);
    live.player.SetInTransformDrag(2, {s.a, s.b});
    RecordingDraw distorted;
    view.DrawHandles(&distorted);
    ASSERT_EQ(distorted.plain.size(), 4u);
    EXPECT_EQ(Count(distorted, "handle 132 6500,-400"), 1);
    EXPECT_EQ(Count(distorted, "handle 258 4000,500"), 0) << "no box";
}

TEST(SketchViewHandles, FillHandlesOfALinearGradient)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, kRed);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.matrix = MATRIX{fixed1 / 32, 0, 0, fixed1 / 32, 500, 0};   // 1024 twips wide, centred at 500
    SHAPE_FILL red{};
    red.color.all = kRed;
    const uint16_t gradient = ShapeFindFill(&frame->shape, &fill);
    ShapeChangeFill(&frame->shape, ShapeFindFill(&frame->shape, &red), gradient);
    TestSketchView view;
    view.SetPage(&d.scene);
    ActiveSketch active(&view);
    CKestoToolManager::GetInstance()->normalEditFill = true;
    view.EditFill(frame, gradient, nullptr, nullptr);
    CKestoToolManager::GetInstance()->normalEditFill = false;
    ASSERT_EQ(view.GetMode(), 11);
    // The box spans the gradient along its axis and the edges across it.
    const SRECT box = view.GetFillHandleBox();
    EXPECT_EQ(box.xmin, -16384);
    EXPECT_EQ(box.xmax, 16384);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.ymax, 1000 * 32);
    EXPECT_EQ(view.GetHandleRect().xmin, 500 - 512);
    EXPECT_EQ(view.GetHandleRect().xmax, 500 + 512);
    RecordingDraw draw;
    view.DrawHandles(&draw);
    // The two gradient edges, 3 twips wide, then the width and rotation
    // handles and the centre.
    ASSERT_EQ(draw.paths.size(), 2u);
    EXPECT_EQ(draw.paths[0].line.thickness, 3);
    const std::vector<std::string> handles(draw.log.end() - 3, draw.log.end());
    EXPECT_EQ(handles, (std::vector<std::string>{"handle2 3 1012,500", "handle2 4 1012,1000", "handle 258 500,500"}));
    // Other modes end fill editing and draw no fill handles.
    view.SetMode(7);
    EXPECT_EQ(view.GetEditFillShape(), nullptr);
}

// A symbol instance placed flat in 3D (moved only in depth) is drawn flat
// without a live stage: its box and handles are those of the flat
// instance, not the corners of a projection there is no stage for.
TEST(SketchViewHandles, AFlatThreeDInstanceKeepsItsFlatBox)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    auto* page = new CDocumentPage(&d.doc);
    page->Create(&d.doc, true);
    page->SetSymbolType(CDocumentPage::kMovieClip);
    d.doc.AddSymbol(page, d.doc.GetFirstSymbol(), false);
    AddFilledRect(page->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 2000, 0, 1000}, kRed);
    auto* instance = new CPicSymbol(false);
    layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(page);
    MATRIX moved{fixed1, 0, 0, fixed1, 1000, 0};
    instance->SetMatrix(&moved);
    Matrix3D depthOnly;
    depthOnly.move(0, 0, 400);
    instance->SetMatrix3D(depthOnly, true);
    ASSERT_TRUE(instance->HasMatrix3D());

    TestSketchView view;
    view.SetPage(&d.scene);
    ActiveSketch active(&view);
    instance->Select(true, true);
    view.SetMode(7);
    RecordingDraw draw;
    view.DrawHandles(&draw);
    SRECT box;
    RectSetEmpty(&box);
    int handles = 0;
    for (const std::string& e : draw.log) {
        if (e.rfind("handle 132 ", 0) != 0)
            continue;
        ++handles;
        const size_t comma = e.find(',');
        const SPOINT p{std::stoi(e.substr(11, comma - 11)), std::stoi(e.substr(comma + 1))};
        RectUnionPoint(&p, &box);
    }
    EXPECT_EQ(handles, 8);
    EXPECT_EQ(box.xmin, 1000);
    EXPECT_EQ(box.xmax, 3000);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.ymax, 1000);
    EXPECT_EQ(Count(draw, "handle 258 2000,500"), 1);
    view.SetMode(0);
}

} // namespace
