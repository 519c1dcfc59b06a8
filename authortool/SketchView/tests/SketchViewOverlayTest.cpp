// What the stage view draws over the page, in order: edited text, snap-align
// guides, registration point, ruler guides (dimmed around a symbol edited in
// place), scale-9 guides, motion paths over the live stage, then the ruler
// capture and the tool's feedback; and the drawing scripts leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "SketchView/PersistentDisplay.h"
#include "AppFramework/SketchDoc.h"
#include "DrawingTools/Tool.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"
#include "ObjectStore/PicSymbol.h"
#include "StageView/InPlaceObj.h"

namespace {

using namespace sketchviewtest;

// Logs each line with its colour and each shape with the text-editing
// option, besides what the recording context keeps.
class OrderDraw : public RecordingDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        RecordingDraw::DrawPath(path, line, fill);
        char text[32];
        std::snprintf(text, sizeof text, "line %08X", line ? line->fill.color.all : 0u);
        log.push_back(text);
        matrices.push_back(viewMatrix);
    }
    void DrawShape(SHAPE* shape, bool flag) override
    {
        RecordingDraw::DrawShape(shape, flag);
        log.back() = viewOptions.textEditing ? "text" : "shape";
    }
    std::vector<MATRIX> matrices;   // the view matrix of each path
};

class OverlayView : public TestSketchView
{
public:
    void DrawRulerCapture(CDraw* draw) override { static_cast<RecordingDraw*>(draw)->log.push_back("capture"); }
    void DrawMotionPath(CDraw* draw, CPicShape* frame) override
    {
        static_cast<RecordingDraw*>(draw)->log.push_back("motion path");
        motionPaths.push_back(frame);
    }
    std::vector<CPicShape*> motionPaths;
};

struct ActiveView {
    explicit ActiveView(CSketchView* view) { SetActiveSketchView(view); }
    ~ActiveView() { SetActiveSketchView(nullptr); }
};

TEST(SketchViewOverlay, DrawnInOrder)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    d.doc.ShowGuides(true);
    CGuideLine ruler(false, 300);
    d.content->AddGuide(ruler);
    d.scene.SetSymbolNumber(1);
    d.scene.SetScale9(true);
    d.content->GetScale9Guides().push_back(CGuideLine(true, 500));
    auto* text = new CPicShape(false);
    layer->FindFrame(0)->AddChild(text);
    AddFilledRect(text, SRECT{0, 100, 0, 100}, kRed);
    OverlayView view;
    view.SetPage(&d.scene);
    ASSERT_TRUE(view.IsSymbolMode());
    view.SetEditedText(text);
    SnapAlignGuide guide;
    guide.hasVertical = true;
    guide.vx = 1000;
    guide.vy1 = 0;
    guide.vy2 = 4000;
    guide.hasHorizontal = true;
    guide.hy = 2000;
    guide.hx1 = -500;
    guide.hx2 = 6000;
    view.ShowSnapAlignGuide(guide);
    ActiveView active(&view);

    OrderDraw draw;
    view.DrawOverLay(&draw);
    const std::vector<std::string> expected{
        "text",
        "line FF000000", "line FFFFFFFF",   // vertical guide, black then white
        "line FF000000", "line FFFFFFFF",   // horizontal guide
        "handle 4 0,0",                     // registration point
        "line FF58FFFF",                    // ruler guide
        "line FF555555",                    // scale-9 guide
        "capture",
    };
    EXPECT_EQ(draw.log, expected);
    ASSERT_GE(draw.paths.size(), 2u);
    // The white line lies one device pixel (plus one twip below 3) up and
    // left of the black one.
    const auto& black = draw.paths[0].points;
    const auto& white = draw.paths[1].points;
    const int32_t d2 = view.GetDevicePixelSize() < 3 ? view.GetDevicePixelSize() + 1 : view.GetDevicePixelSize();
    EXPECT_EQ(black[0].x, 1000);
    EXPECT_EQ(black[1].y, 4000);
    EXPECT_EQ(white[0].x, 1000 - d2);
    EXPECT_EQ(white[0].y, -d2);
    EXPECT_EQ(draw.paths[0].line.thickness, 1);
    EXPECT_FALSE(draw.viewOptions.textEditing);

    // Without an active view, and once cleared, no snap-align guides.
    SetActiveSketchView(nullptr);
    OrderDraw inactive;
    view.DrawOverLay(&inactive);
    EXPECT_EQ(std::count(inactive.log.begin(), inactive.log.end(), "line FF000000"), 0);
    SetActiveSketchView(&view);
    view.ClearSnapAlignGuide();
    EXPECT_FALSE(view.SnapAlignGuideVisible());
    OrderDraw cleared;
    view.DrawOverLay(&cleared);
    EXPECT_EQ(std::count(cleared.log.begin(), cleared.log.end(), "line FF000000"), 0);
}

TEST(SketchViewOverlay, SnapAlignGuidesRedrawTheirArea)
{
    StageDocument d;
    d.AddLayer({1});
    TestSketchView view;
    view.SetPage(&d.scene);
    view.SetZoomMatrix(MATRIX{3277, 0, 0, 3277, 0, 0});
    view.ValidateBufferRect();
    SnapAlignGuide guide;
    guide.hasVertical = true;
    guide.vx = 2000;   // 100 px
    guide.vy1 = 400;
    guide.vy2 = 1000;
    view.ShowSnapAlignGuide(guide);
    EXPECT_TRUE(view.SnapAlignGuideVisible());
    // Mapped at 100 % and widened 5 px left and top, 6 right and bottom.
    EXPECT_EQ(view.GetInvalidRect().xmin, 95);
    EXPECT_EQ(view.GetInvalidRect().xmax, 106);
    EXPECT_EQ(view.GetInvalidRect().ymin, 15);
    EXPECT_EQ(view.GetInvalidRect().ymax, 56);
    view.ValidateBufferRect();
    view.ClearSnapAlignGuide();
    EXPECT_EQ(view.GetInvalidRect().xmin, 95);
    view.ValidateBufferRect();
    // A second clear has nothing to redraw.
    view.ClearSnapAlignGuide();
    EXPECT_TRUE(InvalidEmpty(view));
}

TEST(SketchViewOverlay, GuidesOfThePagesAroundASymbolEditedInPlaceAreDimmed)
{
    StageDocument d;
    CPicLayer* sceneLayer = d.AddLayer({1});
    d.doc.ShowGuides(true);
    CGuideLine sceneGuide(true, 700);
    d.content->AddGuide(sceneGuide);
    CDocumentPage symbol(&d.doc);
    auto* symbolContent = new CPicPage;
    symbol.SetContent(symbolContent);
    symbol.SetSymbolNumber(1);
    auto* symbolLayer = new CPicLayer;
    symbolContent->AddChild(symbolLayer, CPicObj::kLast);
    symbolLayer->Create();
    CGuideLine symbolGuide(true, 100);
    symbolContent->AddGuide(symbolGuide);
    auto* instance = new CPicSymbol(false);
    sceneLayer->FindFrame(0)->AddChild(instance);
    MATRIX placed{fixed1, 0, 0, fixed1, 2000, 3000};
    instance->SetMatrix(&placed);

    TestSketchView view;
    view.SetPage(&d.scene);
    view.ShowPageInPlace(&symbol);
    auto* level = new CInPlaceObj(&view, d.content, instance, 0);
    view.PushInPlaceStack(&level);
    OrderDraw draw;
    view.DrawGuides(&draw);
    ASSERT_EQ(draw.paths.size(), 2u);
    // The scene's guide faded halfway to white, in the scene's space.
    EXPECT_EQ(draw.paths[0].points[0].x, 700);
    EXPECT_EQ(draw.paths[0].cx.ra, 128);
    EXPECT_EQ(draw.matrices[0].tx, 0);
    // The symbol's own guide at full colour through the instance.
    EXPECT_EQ(draw.paths[1].points[0].x, 100);
    EXPECT_EQ(draw.paths[1].cx.flags, 0);
    EXPECT_EQ(draw.matrices[1].tx, 2000);
    EXPECT_EQ(draw.matrices[1].ty, 3000);
    view.ClearInPlaceStack();
    symbol.FreeContents();
}

TEST(SketchViewOverlay, MotionPathsOnlyOverAnIdleLiveStage)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5});
    d.AddLayer({5});
    CPicFrame* motion = layer->FindFrame(0);
    motion->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kMotionSpan);
    ASSERT_TRUE(motion->IsMotionObject());
    OverlayView view;
    view.SetPage(&d.scene);
    // A view drawn through the stage has its paths from the keyframes'
    // display shapes, not over the stage; a view turned off the stage
    // (its pages on the player's stage or not) has them over it.
    struct Case {
        bool player;
        bool inDrag;
        int drawingMode;
        bool pagesOnStage;
        size_t paths;
        bool useStage = true;
    } cases[] = {{false, false, 0, false, 0}, {true, false, 0, false, 1}, {true, true, 0, false, 0},
                 {true, false, 1, false, 0}, {true, false, 0, true, 0},  {true, false, 0, true, 1, false},
                 {true, false, 0, false, 1, false}, {true, true, 0, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + std::to_string(c.inDrag) + std::to_string(c.drawingMode) +
                     std::to_string(c.pagesOnStage) + std::to_string(c.useStage));
        RecordingStagePlayer player;
        player.SetInDrag(c.inDrag);
        player.m_drawingMode = c.drawingMode;
        player.m_pagesOnStage = c.pagesOnStage;
        view.SetUseZuzorArod(c.useStage);
        view.SetStagePlayer(c.player ? &player : nullptr);
        view.motionPaths.clear();
        OrderDraw draw;
        view.DrawOverLay(&draw);
        ASSERT_EQ(view.motionPaths.size(), c.paths);
        if (c.paths) {
            EXPECT_EQ(view.motionPaths[0], motion);
        }
        view.SetStagePlayer(nullptr);
    }
    view.SetUseZuzorArod(true);
}

TEST(SketchViewOverlay, TheLiveStageDrawsAndSettles)
{
    StageDocument d;
    d.AddLayer({1});
    TestSketchView view;
    view.SetPage(&d.scene);
    view.DrawStage(true);   // no player: nothing
    RecordingStagePlayer player;
    view.SetStagePlayer(&player);
    view.DrawStage(true);
    EXPECT_EQ(player.m_log, std::vector<std::string>{"DrawStage"});
    EXPECT_EQ(player.m_playSteps, 2);
    view.SetStagePlayer(nullptr);
}

TEST(SketchViewOverlay, PersistentDrawing)
{
    TestSketchView view;
    EXPECT_FALSE(view.HasPersistentData());
    CPersistentDisplay& display = view.GetPersistentDisplay();
    // A colour, a move and two lines: one path in that colour; a control
    // point between the lines keeps the path whole.
    display.Color(255, 0, 0);
    display.MoveTo(0, 0);
    display.LineTo(100, 0);
    display.ControlPoint(100, 0);
    display.LineTo(100, 100);
    display.Color(0, 0, 255);
    SHAPE_LINE wide;
    ShapeEmptyLine(&wide);
    wide.thickness = 40;
    wide.fill.color.all = 0xFF00FF00u;
    display.Stroke(wide);
    SHAPE_FILL fill{};
    fill.color.all = 0xFF0000FFu;
    display.Fill(fill, false);
    display.MoveTo(0, 0);
    display.LineTo(10, 10);
    display.Fill(fill, true);
    display.MoveTo(5, 5);
    display.LineTo(6, 6);
    EXPECT_TRUE(view.HasPersistentData());
    RecordingDraw draw;
    view.DrawPersistentData(&draw);
    ASSERT_EQ(draw.paths.size(), 3u);
    EXPECT_EQ(draw.paths[0].points.size(), 3u);
    EXPECT_EQ(draw.paths[0].line.fill.color.all, 0xFFFF0000u);
    EXPECT_FALSE(draw.paths[0].hasFill);
    // A stroke record keeps the current colour.
    EXPECT_EQ(draw.paths[1].line.thickness, 40);
    EXPECT_EQ(draw.paths[1].line.fill.color.all, 0xFF0000FFu);
    EXPECT_TRUE(draw.paths[1].hasFill);
    EXPECT_FALSE(draw.paths[2].hasFill);
    view.ClearPersistentData();
    EXPECT_FALSE(view.HasPersistentData());
    RecordingDraw none;
    view.DrawPersistentData(&none);
    EXPECT_TRUE(none.paths.empty());
}

} // namespace

// The pixel grid: none below 400 %, from there a line every document pixel
// across the stage, or across 720 pixels each way around a symbol's origin.
TEST(SketchViewOverlay, ThePixelGridShowsFrom400PercentOnePixelApart)
{
    const struct {
        const char* what;
        int32_t scale;       // 3277 is 100 %
        bool symbol;
        size_t horizontal;   // lines
        size_t vertical;
        SPOINT firstFrom, firstTo;
    } cases[] = {
        {"399 %", 13075, false, 0, 0, {}, {}},
        {"400 % on the stage", 13108, false, 401, 551, {0, 0}, {11000, 0}},
        {"800 % on the stage", 26216, false, 401, 551, {0, 0}, {11000, 0}},
        {"400 % in a symbol", 13108, true, 721, 721, {-7200, -7200}, {7200, -7200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StageDocument d;
        if (c.symbol)
            d.scene.SetSymbolNumber(1);
        TestSketchView view;
        view.SetPage(&d.scene);
        view.Zoom(c.scale, nullptr);
        RecordingDraw draw;
        view.DrawPixelGrid(&draw);
        ASSERT_EQ(draw.paths.size(), c.horizontal + c.vertical);
        if (draw.paths.empty())
            continue;
        EXPECT_EQ(draw.paths[0].points, (std::vector<SPOINT>{c.firstFrom, c.firstTo}));
        EXPECT_EQ(draw.paths[1].points[0].y - draw.paths[0].points[0].y, 20);
        const auto& firstVertical = draw.paths[c.horizontal];
        EXPECT_EQ(firstVertical.points[0].x, c.firstFrom.x);
        EXPECT_EQ(firstVertical.points[1].y, c.symbol ? 7200 : 8000);
        for (const auto& p : draw.paths) {
            ASSERT_TRUE(p.hasLine);
            EXPECT_FALSE(p.hasFill);
            EXPECT_EQ(p.line.thickness, 1);
            EXPECT_EQ(p.line.fill.color.all, 0xFF949494u);
        }
    }
}

namespace {

using namespace sketchviewtest;

// Keeps the points of the handles drawn.
class BezierHandleDraw : public RecordingDraw
{
public:
    void DrawHandle(SPOINT* point, int kind, SRGB* colour) override
    {
        points.push_back(*point);
        colours.push_back(colour ? colour->all : 0u);
    }
    std::vector<SPOINT> points;
    std::vector<uint32_t> colours;
};

CBezierCurveList* OverlayCurve(CPicShape* holder, SCOORD x)
{
    auto* list = new CBezierCurveList;
    list->shape = &holder->shape;
    holder->shape.bezierList = list;
    for (SPOINT p : {SPOINT{x, 0}, SPOINT{x + 10, 20}, SPOINT{x + 30, 20}, SPOINT{x + 40, 0}})
        list->AddPoint(p, p.y != 0 ? 1 : 0, nullptr);
    list->SelectAllCurveSegments(1);
    return list;
}

bool OverlayHas(const std::vector<SPOINT>& points, SPOINT p)
{
    return std::find(points.begin(), points.end(), p) != points.end();
}

// While the curve handles show, the selected paths of the keyframe's
// drawing and of the drawing objects in it get their anchors drawn, those
// inside an object where the object places them, in the layer's colour;
// hidden layers and a view without the handles show none.
TEST(SketchViewOverlay, CurveHandlesShowTheSelectedPathsOfTheEditableLayers)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    OverlayCurve(frame, 0);
    auto* drawing = new CPicShape(false);
    frame->AddChild(drawing);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    MATRIX placed;
    MatrixIdentity(&placed);
    placed.tx = 1000;
    drawing->SetMatrix(&placed);
    OverlayCurve(drawing, 0);
    TestSketchView view;
    view.SetPage(&d.scene);

    BezierHandleDraw hidden;
    view.DrawOverLay(&hidden);
    EXPECT_TRUE(hidden.points.empty());

    view.SetDisplayBezierCurveHandles(true);
    BezierHandleDraw shown;
    view.DrawOverLay(&shown);
    EXPECT_TRUE(OverlayHas(shown.points, SPOINT{0, 0}));
    EXPECT_TRUE(OverlayHas(shown.points, SPOINT{40, 0}));
    EXPECT_TRUE(OverlayHas(shown.points, SPOINT{1000, 0}));
    EXPECT_TRUE(OverlayHas(shown.points, SPOINT{1040, 0}));
    for (uint32_t colour : shown.colours)
        EXPECT_EQ(colour, layer->GetLayerColor());

    layer->SetHidden(true, false);
    BezierHandleDraw none;
    view.DrawOverLay(&none);
    EXPECT_TRUE(none.points.empty());
}

} // namespace
