// Shapes, pages and buffers for the drawing context tests: planar shapes
// built from rectangles with faces filled by point, and a context over a
// white buffer whose document units are twips (20 to a pixel at 100 %).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Renderer/Draw.h"
#include "RenderTestSupport.h"

namespace drawtest {

using namespace rendertest;

// A planar shape of rectangles (twips).
struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    TestShape(const TestShape&) = delete;
    TestShape& operator=(const TestShape&) = delete;

    uint16_t Fill(const SHAPE_FILL& fill) { return ShapeFindFill(&s, &fill); }
    uint16_t Line(const SHAPE_LINE& line) { return ShapeFindLine(&s, &line); }
    void AddRect(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t line = 0)
    {
        PATH p;
        rendertest::Rect(&p, x0, y0, x1, y1);
        EXPECT_EQ(0, ShapeAddPath(&s, &p, line, 0, 0));
    }
    // Gives the face holding the point (twips) the fill index.
    void Paint(SCOORD x, SCOORD y, uint16_t fill)
    {
        SPOINT p{x << shapeUnitShift, y << shapeUnitShift};
        SHAPE_CONTOUR* c = ShapeFindContour(&s, &p);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(0, ShapeContourSetFill(&s, c, fill));
    }
    SHAPE_CONTOUR* ContourAt(SCOORD x, SCOORD y)
    {
        SPOINT p{x << shapeUnitShift, y << shapeUnitShift};
        return ShapeFindContour(&s, &p);
    }
};

// A white buffer and a context over it, twips to pixels at `zoom`.
struct Page {
    CBitBuffer bits;
    std::unique_ptr<CDrawBits> draw;

    Page(int32_t w, int32_t h, double zoom = 1.0, bool antialias = true, uint32_t background = kWhite)
    {
        EXPECT_TRUE(bits.CreateBits(w, h));
        FillBuffer(bits, background);
        draw = std::make_unique<CDrawBits>(&bits, antialias, true);
        draw->renderer->keepExistingPixels = 1;
        MATRIX view{Fx(zoom / 20.0), 0, 0, Fx(zoom / 20.0), 0, 0};
        draw->Concat(&view);
    }
    void Flush() { draw->DrawFlush(); }
};

inline SHAPE_FILL Linear(uint32_t from, uint32_t to, const MATRIX& m)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillLinearGradient;
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = from;
    f.colorArray[1].all = to;
    f.matrix = m;
    return f;
}

// Pixels that differ from `background`.
inline int Painted(const CBitBuffer& bits, uint32_t background = kWhite)
{
    int n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += bits.Pixel(x, y) != background;
    return n;
}

inline bool SameBuffers(const CBitBuffer& a, const CBitBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

} // namespace drawtest
