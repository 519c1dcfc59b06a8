// The paint tools' gradient placement: a click keeps the angle and spans
// the area, a drag sets direction and extent, short drags are clicks, and
// Shift and snapping to objects turn the direction.
#include <gtest/gtest.h>

#include <cstring>

#include "AppFramework/SketchDocStage.h"
#include "DrawingAssistant/Assistant.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "SketchView/ShapePaint.h"

namespace {

using namespace tooltest;

// A filled area 1000..5000 by 2000..4000 twips in a shape of its own, at
// 100 % (a hit unit of 20 twips).
struct TgScene : ToolFixture {
    SHAPE shape;
    TgScene()
    {
        ShapeInit(&shape, nullptr);
        SRECT r;
        RectSet(1000, 2000, 5000, 4000, &r);
        PATH path;
        PathMakeRect(&path, &r);
        EXPECT_EQ(0, ShapeAddPath(&shape, &path, 0, 0, 0));
        StageOf(doc.doc).SnapToObjects(false);
        StageOf(doc.doc).SnapToGrid(false);
        StageOf(doc.doc).SnapToGuides(false);
    }
    ~TgScene() { ShapeFree(&shape); }
};

SHAPE_FILL TgLinear(SFIXED angle)
{
    SHAPE_FILL f;
    std::memset(&f, 0, sizeof f);
    f.style = SHAPE_FILL::fillLinearGradient;
    f.gradCount = 2;
    f.colorArray[0].all = 0xFF000000u;
    f.colorArray[1].all = 0xFFFFFFFFu;
    f.posArray[1] = 255;
    MatrixIdentity(&f.matrix);
    MatrixRotate(&f.matrix, angle);
    return f;
}

TEST(ToolGradient, AClickKeepsTheAngleAndADragSetsDirectionAndExtent)
{
    struct Case {
        const char* name;
        SPOINT press, current;
        bool dragged;
        MATRIX expected;
    } cases[] = {
        // The area spans the square: 4000 across, 2000 down.
        {"a click", {2000, 3000}, {2000, 3000}, false, {8000, 0, 0, 4000, 3000, 3000}},
        {"a drag shorter than four hit units", {2000, 3000}, {2079, 3000}, false, {8000, 0, 0, 4000, 3000, 3000}},
        // From 2000 to 3000 across; the height still spans the area.
        {"a drag to the right", {2000, 3000}, {3000, 3000}, true, {2000, 0, 0, 4000, 2500, 3000}},
        {"a drag of exactly four hit units", {2000, 3000}, {2080, 3000}, true, {160, 0, 0, 4000, 2040, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgScene s;
        SHAPE_FILL fill = TgLinear(0);
        SPOINT press = c.press, current = c.current;
        signed char dragged = 7;
        EXPECT_TRUE(CalcGradient(&s.shape, nullptr, 0, &current, &press, s.view.get(), &dragged, fill));
        EXPECT_EQ(dragged != 0, c.dragged);
        EXPECT_EQ(fill.matrix.a, c.expected.a);
        EXPECT_EQ(fill.matrix.b, c.expected.b);
        EXPECT_EQ(fill.matrix.c, c.expected.c);
        EXPECT_EQ(fill.matrix.d, c.expected.d);
        EXPECT_EQ(fill.matrix.tx, c.expected.tx);
        EXPECT_EQ(fill.matrix.ty, c.expected.ty);
    }
}

TEST(ToolGradient, AClickKeepsATurnedGradientsAngle)
{
    TgScene s;
    SHAPE_FILL fill = TgLinear(90 * fixed1);
    EXPECT_TRUE(CalcGradient(&s.shape, nullptr, 0, fill));
    EXPECT_EQ(_FPATan2(fill.matrix.b, fill.matrix.a), 90 * fixed1);
    // Turned, the area is 2000 across the gradient and 4000 along it.
    EXPECT_EQ(fill.matrix.b, 4000);
    EXPECT_EQ(fill.matrix.c, -8000);
}

TEST(ToolGradient, ShiftAndSnappingTurnTheDragDirection)
{
    struct Case {
        const char* name;
        bool shift, objects;
        SPOINT moved;
        SPOINT expected;
    } cases[] = {
        {"free", false, false, {1000, 180}, {1000, 180}},
        {"Shift: the nearest 45-degree line", true, false, {1000, 380}, {1000, 0}},
        {"Shift: on the diagonal", true, false, {1000, 900}, {1000, 1000}},
        // 20 degrees, 5 off 15, at 1000 twips is an arc of 87 twips, within
        // 10 hit units (200 twips).
        {"near 15 degrees snaps", false, true, {940, 342}, {966, 259}},
        // 22 degrees at 2000 twips: 7 degrees off, an arc of 244 twips.
        {"too far along the arc", false, true, {1854, 749}, {1854, 749}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgScene s;
        StageOf(s.doc.doc).SnapToObjects(c.objects);
        ScriptedKeyState::Get().SetModifiers(c.shift ? kModShift : 0);
        SPOINT fixed{0, 0};
        SPOINT moved = c.moved;
        EXPECT_TRUE(DragGradientAngle(s.view.get(), &moved, &fixed, 0));
        EXPECT_NEAR(moved.x, c.expected.x, 1);
        EXPECT_NEAR(moved.y, c.expected.y, 1);
    }
}

TEST(ToolGradient, ARadialDragCentresOnTheCurrentPoint)
{
    TgScene s;
    SHAPE_FILL fill = TgLinear(0);
    fill.style = SHAPE_FILL::fillRadialGradient;
    SPOINT press{3000, 3000}, current{1000, 2000};
    signed char dragged = 0;
    EXPECT_TRUE(CalcGradient(&s.shape, nullptr, 0, &current, &press, s.view.get(), &dragged, fill));
    EXPECT_TRUE(dragged);
    // The far corner (5000, 4000) lies 4472 twips away.
    EXPECT_EQ(fill.matrix.a, 17888);
    EXPECT_EQ(fill.matrix.tx, 1000);
    EXPECT_EQ(fill.matrix.ty, 2000);
    SHAPE_FILL solid = TgLinear(0);
    solid.style = SHAPE_FILL::fillSolid;
    EXPECT_FALSE(CalcGradient(&s.shape, nullptr, 0, &current, &press, s.view.get(), &dragged, solid));
}

} // namespace
