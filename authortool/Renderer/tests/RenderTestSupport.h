// A renderer over a small buffer, and the fills, paths and styles the
// renderer tests draw with.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Render.h"
#include "RasterTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace rendertest {

using namespace rastertest;

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kBlue = 0xff0000ffu;
constexpr uint32_t kGreen = 0xff00ff00u;

inline SFIXED Fx(double v)
{
    return static_cast<SFIXED>(std::lround(v * 65536.0));
}

// A renderer over a buffer filled with `fill`, keeping existing pixels.
// Document units are 1/unitsPerPixel of a pixel (16 by default: exact in
// 16.16 for both the view and the view times four).
struct Stage {
    CBitBuffer bits;
    std::unique_ptr<CRender> render;
    MATRIX view{};
    MATRIX view4{};

    Stage(int32_t w, int32_t h, bool antialias, uint32_t fill = kWhite, double unitsPerPixel = 16.0)
    {
        EXPECT_TRUE(bits.CreateBits(w, h));
        FillBuffer(bits, fill);
        render = std::make_unique<CRender>(&bits, nullptr, nullptr, antialias ? 1 : 0, 1);
        render->keepExistingPixels = 1;
        SetView(MATRIX{Fx(1.0 / unitsPerPixel), 0, 0, Fx(1.0 / unitsPerPixel), 0, 0});
    }
    void SetView(const MATRIX& m, ColorTransform* cx = nullptr)
    {
        view = m;
        view4 = MATRIX{m.a * 4, m.b * 4, m.c * 4, m.d * 4, m.tx * 4, m.ty * 4};
        render->SetTransform(&view, &view, &view4, cx);
    }
    void Paint()
    {
        render->Paint();
        render->Clear();
    }
};

inline SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

inline SHAPE_LINE Line(int16_t thickness, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    l.fill = Solid(argb);
    return l;
}

// A closed polygon path.
inline void Polygon(PATH* path, const std::vector<SPOINT>& pts)
{
    PathFree(path);
    for (const SPOINT& p : pts)
        PathAddPoint(path, &p, 0, 0, 16);
    PathAddPoint(path, &pts.front(), 0, 0, 16);
}

inline void Rect(PATH* path, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1)
{
    Polygon(path, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A circle of `arcs` quadratic arcs (close to the true circle for 32).
inline void Circle(PATH* path, double cx, double cy, double r, int arcs = 32)
{
    PathFree(path);
    const double step = 2 * M_PI / arcs;
    const double rc = r / std::cos(step / 2);
    auto pt = [](double x, double y) {
        return SPOINT{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
    };
    SPOINT first = pt(cx + r, cy);
    PathAddPoint(path, &first, 0, 0, 2 * arcs + 2);
    for (int i = 0; i < arcs; ++i) {
        const double a = step * i;
        SPOINT c = pt(cx + rc * std::cos(a + step / 2), cy + rc * std::sin(a + step / 2));
        SPOINT e = i + 1 == arcs ? first : pt(cx + r * std::cos(a + step), cy + r * std::sin(a + step));
        PathAddPoint(path, &c, 1, 0, 0);
        PathAddPoint(path, &e, 0, 0, 0);
    }
}

inline void FillPath(CRender& r, PATH* path, uint32_t argb, int rule = 1)
{
    SHAPE_FILL f = Solid(argb);
    r.AddPath(path, nullptr, &f, rule);
}

inline void FillRect(CRender& r, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint32_t argb)
{
    PATH p;
    Rect(&p, x0, y0, x1, y1);
    FillPath(r, &p, argb);
}

// The painted coverage: the sum of alpha / 255 over the buffer.
inline double AlphaSum(const CBitBuffer& bits)
{
    double sum = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            sum += A(bits.Pixel(x, y)) / 255.0;
    return sum;
}

// Edges of the renderer in the order they were added.
inline std::vector<REdge> EdgeList(const CRender& r)
{
    std::vector<REdge> out;
    for (REdge* e = r.Edges(); e; e = e->next)
        out.push_back(*e);
    return std::vector<REdge>(out.rbegin(), out.rend());
}

inline int ColorCount(const CRender& r)
{
    int n = 0;
    for (RColor* c = r.Colors(); c; c = c->nextColor)
        ++n;
    return n;
}

} // namespace rendertest
