// The 3D handle: its size at two zooms, the point sets of rotation,
// translation and the axes-only form, which part a point hits (the centre
// first for rotation), the dimming of the parts not dragged, and which
// object carries the handle.
#include <gtest/gtest.h>

#include <vector>

#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Geometry/Path.h"
#include "Renderer/Draw.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// Records the colours of the drawing calls.
class H3RecordingDraw : public CDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        lines.push_back(line ? line->fill.color.all : 0);
        fills.push_back(fill ? fill->color.all : 0);
        SRECT b;
        PathBounds(path, &b);
        bounds.push_back(b);
    }
    void DrawHandle(SPOINT*, int kind, SRGB*) override { handles.push_back(kind); }
    std::vector<uint32_t> lines;
    std::vector<uint32_t> fills;
    std::vector<int> handles;
    std::vector<SRECT> bounds;
};

struct H3Scene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CPicSymbol* front = nullptr;
    CPicSymbol* back = nullptr;
    H3Scene()
    {
        gAssistant.Update();
        layer->SetCurrent();
        back = new CPicSymbol(false);
        frame->AddChild(back, CPicObj::kLast);
        front = new CPicSymbol(false);
        frame->AddChild(front, CPicObj::kLast);
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    ~H3Scene()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
        view.SetMode(0);
    }
    void Use(TOOL* tool)
    {
        CKestoToolManager::GetInstance()->SetTool(tool, 0, 0, 0);
    }
};

TEST(SketchView3DHandles, RotationPointsAtTwoZooms)
{
    H3Scene s;
    s.front->Select(true, true);
    ThreeDInstance* record = s.front->GetThreeDInstance();
    ASSERT_NE(nullptr, record);
    SPOINT pts[19];
    // No 3D tool and no 3D matrix: no handle at all.
    EXPECT_EQ(0, s.view.Get3DRotationPts(record, pts, nullptr));
    EXPECT_EQ(0, s.view.Get3DTranslatePts(record, pts, nullptr));
    s.Use(CKestoToolManager::GetInstance()->ThreeDRotation());
    ASSERT_EQ(17, s.view.Get3DRotationPts(record, pts, nullptr));
    EXPECT_EQ(1000, pts[16].x);
    EXPECT_EQ(1200, pts[16].y);
    const SPOINT c = pts[0];
    // The Z axis points at the viewer: its ring is the full circle (all C).
    for (int i = 11; i <= 15; ++i)
        EXPECT_TRUE(pts[i].x == c.x && pts[i].y == c.y) << i;
    // The X axis lies in the screen plane: a straight segment across it.
    EXPECT_EQ(c.x, pts[2].x);
    EXPECT_EQ(c.x, pts[3].x);
    EXPECT_NEAR(1000, std::abs(pts[1].y - c.y), 1);
    EXPECT_EQ(0, s.view.Get3DTranslatePts(record, pts, nullptr));

    s.view.Zoom(6554, nullptr);
    ASSERT_EQ(17, s.view.Get3DRotationPts(record, pts, nullptr));
    EXPECT_EQ(500, pts[16].x);
}

TEST(SketchView3DHandles, TranslationAndAxesOnlyPoints)
{
    H3Scene s;
    s.front->Select(true, true);
    ThreeDInstance* record = s.front->GetThreeDInstance();
    SPOINT pts[19];
    s.Use(CKestoToolManager::GetInstance()->ThreeDTranslation());
    ASSERT_EQ(19, s.view.Get3DTranslatePts(record, pts, nullptr));
    const SPOINT c = pts[0];
    // X and Y in the screen plane reach d; the Z arrow collapses.
    EXPECT_NEAR(1000, PointDistance(&pts[1], &c), 1);
    EXPECT_NEAR(1000, PointDistance(&pts[2], &c), 1);
    for (int i = 14; i <= 18; ++i)
        EXPECT_TRUE(pts[i].x == c.x && pts[i].y == c.y) << i;
    // A full-length axis: head d/5 long, straight base (A2 = A3 = A4).
    EXPECT_TRUE(pts[5].x == pts[6].x && pts[6].x == pts[7].x);
    EXPECT_NEAR(800, PointDistance(&pts[6], &c), 1);

    // Axes only: no 3D tool, a 3D matrix.
    s.Use(CKestoToolManager::GetInstance()->Gesture());
    double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    s.front->SetMatrix3DArray(values, 16);
    ASSERT_EQ(4, s.view.Get3DTranslatePts(record, pts, nullptr));
    EXPECT_NEAR(500, PointDistance(&pts[1], &pts[0]), 1);
}

TEST(SketchView3DHandles, RotationHitsCentreFirstThenRingsAndBounds)
{
    H3Scene s;
    s.front->Select(true, true);
    s.Use(CKestoToolManager::GetInstance()->ThreeDRotation());
    s.view.SetMode(13);
    ThreeDInstance* record = s.front->GetThreeDInstance();
    SPOINT pts[19];
    ASSERT_EQ(17, s.view.Get3DRotationPts(record, pts, nullptr));
    const SPOINT c = pts[0];
    struct Case {
        const char* name;
        SPOINT at;
        bool hit;
        int handle;
    } cases[] = {
        {"centre", c, true, 0},
        {"outer circle", {c.x + 1200, c.y}, true, 4},
        // X in the screen plane: its ring is the vertical segment through C.
        {"X ring", {c.x, c.y + 500}, true, 1},
        // Y likewise, the horizontal one; its end lies on the Z circle too.
        {"Y ring before Z", {c.x + 1000, c.y}, true, 2},
        {"Z ring (full circle)", {c.x + 707, c.y + 707}, true, 3},
        {"nothing", {c.x + 600, c.y + 300}, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int handle = -1;
        SRECT bounds{0, 0, 0, 0};
        SPOINT p = k.at;
        EXPECT_EQ(k.hit ? s.front : nullptr, s.view.Hit3DHandle(&p, &handle, &bounds, false));
        if (k.hit) {
            EXPECT_EQ(k.handle, handle);
        }
        EXPECT_EQ(c.x - 1200, bounds.xmin);
        EXPECT_EQ(c.y + 1200, bounds.ymax);
    }
}

TEST(SketchView3DHandles, TheDraggedPartKeepsItsColour)
{
    struct Case {
        const char* name;
        int active;
        std::vector<uint32_t> lines;  // outer, inner, then the rings drawn as paths
    } cases[] = {
        {"nothing dragged", 0, {0xffff8000u, 0xff808080u}},
        {"Y dragged", 2, {0x7fffc000u, 0x7fc04040u}},
        {"free rotation dragged", 4, {0xffff8000u, 0x7fc04040u}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        H3Scene s;
        s.front->Select(true, true);
        s.Use(CKestoToolManager::GetInstance()->ThreeDRotation());
        ThreeDInstance* record = s.front->GetThreeDInstance();
        record->SetActive3DHandle(k.active);
        H3RecordingDraw draw;
        s.view.Draw3DHandle(&draw, record, 13);
        ASSERT_GE(draw.lines.size(), 5u);
        EXPECT_EQ(k.lines[0], draw.lines[0]);
        EXPECT_EQ(k.lines[1], draw.lines[1]);
        // X and Y rings, then Z as a circle.
        const uint32_t x = k.active >= 1 && k.active != 1 ? 0x7fff8000u : 0xffff0000u;
        const uint32_t y = k.active >= 1 && k.active != 2 ? 0x7f807f80u : 0xff00ff00u;
        const uint32_t z = k.active >= 1 && k.active != 3 ? 0x7f80007fu : 0xff0000ffu;
        EXPECT_EQ(x, draw.lines[2]);
        EXPECT_EQ(y, draw.lines[3]);
        EXPECT_EQ(z, draw.lines[4]);
        ASSERT_FALSE(draw.handles.empty());
        EXPECT_EQ(258, draw.handles[0]);
    }
}

TEST(SketchView3DHandles, ARingDragShowsTheShorterWayRoundItsEllipse)
{
    H3Scene s;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool global = tools->useGlobal3DTransform;
    tools->useGlobal3DTransform = false;
    ThreeDInstance* record = s.front->GetThreeDInstance();
    // The X ring seen at an angle: an ellipse 1000 tall and 500 wide to the
    // right of its centre at the origin.
    SPOINT pts[17] = {{0, 0}, {0, 1000}, {500, 800}, {500, 0}, {500, -800}, {0, -1000}};
    for (int i = 6; i < 16; ++i)
        pts[i] = pts[0];
    pts[16] = SPOINT{1000, 1200};
    struct Case {
        const char* name;
        int active;
        SPOINT from, to;
        bool drawn;
        bool rightSide;  // the sector stays right of the axis
    } cases[] = {
        {"both on the near side", 1, {480, 300}, {480, -300}, true, true},
        {"on one curve", 1, {450, 400}, {480, 200}, true, true},
        {"free rotation: none", 4, {480, 300}, {480, -300}, false, false},
        {"at the ellipse's centre", 1, {0, 0}, {480, -300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->SetActive3DHandle(c.active);
        record->SetFeedBackPts(c.from, c.to);
        H3RecordingDraw draw;
        s.view.DrawFeedBackPath(&draw, record, pts, nullptr);
        ASSERT_EQ(c.drawn ? 1u : 0u, draw.lines.size());
        if (!c.drawn)
            continue;
        EXPECT_EQ(0x809c9c9cu, draw.lines[0]);
        EXPECT_EQ(0x809c9c9cu, draw.fills[0]);
        if (c.rightSide) {
            EXPECT_GE(draw.bounds[0].xmin, -1);
            EXPECT_LE(draw.bounds[0].ymax, 1000);
        }
    }
    tools->useGlobal3DTransform = global;
}

TEST(SketchView3DHandles, TheLastCarrierKeepsTheHandle)
{
    H3Scene s;
    EXPECT_EQ(nullptr, s.view.GetSelected3DObj());
    s.back->Select(true, true);
    EXPECT_EQ(s.back, s.view.GetSelected3DObj());
    s.front->Select(true, true);
    EXPECT_EQ(s.back, s.view.GetSelected3DObj());   // cached, though behind
    s.back->Select(false, true);
    EXPECT_EQ(s.front, s.view.GetSelected3DObj());
    s.front->Select(false, true);
    EXPECT_EQ(nullptr, s.view.GetSelected3DObj());
    s.back->Select(true, true);
    s.front->Select(true, true);
    EXPECT_EQ(s.front, s.view.GetSelected3DObj());   // front-most once the cache is clear
}

} // namespace
