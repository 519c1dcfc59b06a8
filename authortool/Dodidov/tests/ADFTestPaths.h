// Glyph paths drawn by hand for the distance-field tests and benchmarks, in
// path units (y up, em 20480).
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "Dodidov/source/ADF.h"

namespace adftest {

// Owns a path and its command block.
class TestPath {
public:
    TestPath() = default;
    explicit TestPath(unsigned charCode) { path.charCode = charCode; }
    ~TestPath() { std::free(path.cmds); }
    TestPath(const TestPath&) = delete;
    TestPath& operator=(const TestPath&) = delete;

    TestPath& Move(float x, float y) { return Add({ADFPenCmd::kMoveTo, x, y, 0, 0}); }
    TestPath& Line(float x, float y) { return Add({ADFPenCmd::kLineTo, x, y, 0, 0}); }
    TestPath& Curve(float cx, float cy, float x, float y) { return Add({ADFPenCmd::kCurveTo, x, y, cx, cy}); }
    // A rectangle, clockwise (y up) unless `counter` is set.
    TestPath& Rect(float x0, float y0, float x1, float y1, bool counter = false)
    {
        Move(x0, y0);
        if (counter)
            return Line(x1, y0).Line(x1, y1).Line(x0, y1).Line(x0, y0);
        return Line(x0, y1).Line(x1, y1).Line(x1, y0).Line(x0, y0);
    }
    // A circle of eight quadratic curves.
    TestPath& Circle(float cx, float cy, float r, bool counter = false)
    {
        const int n = 8;
        const double step = 2 * std::numbers::pi / n * (counter ? 1 : -1);
        const double k = r / std::cos(std::numbers::pi / n);
        Move(cx + r, cy);
        for (int i = 0; i < n; ++i) {
            const double mid = step * (i + 0.5), end = step * (i + 1);
            Curve(float(cx + k * std::cos(mid)), float(cy + k * std::sin(mid)), float(cx + r * std::cos(end)),
                  float(cy + r * std::sin(end)));
        }
        return *this;
    }
    // Sets the box from the commands (or to the given values).
    const ADFPath* Finish()
    {
        bool any = false;
        for (const ADFPenCmd& c : cmds) {
            if (!any) {
                path.xMin = path.xMax = c.x;
                path.yMin = path.yMax = c.y;
                any = true;
            }
            path.xMin = std::fmin(path.xMin, c.x);
            path.xMax = std::fmax(path.xMax, c.x);
            path.yMin = std::fmin(path.yMin, c.y);
            path.yMax = std::fmax(path.yMax, c.y);
        }
        return Commit();
    }
    const ADFPath* Commit()
    {
        std::free(path.cmds);
        path.cmds = static_cast<ADFPenCmd*>(std::malloc(std::max<size_t>(1, cmds.size()) * sizeof(ADFPenCmd)));
        std::memcpy(path.cmds, cmds.data(), cmds.size() * sizeof(ADFPenCmd));
        path.cmdCount = unsigned(cmds.size());
        path.contourCount = 0;
        for (const ADFPenCmd& c : cmds)
            path.contourCount += c.op == ADFPenCmd::kMoveTo;
        return &path;
    }

    ADFPath path;
    std::vector<ADFPenCmd> cmds;

private:
    TestPath& Add(ADFPenCmd c)
    {
        cmds.push_back(c);
        return *this;
    }
};

// A letter "o" of two squares: the outer clockwise, the hole the other way.
inline void SquareO(TestPath& p) { p.Rect(0, 0, 10000, 10000).Rect(3000, 3000, 7000, 7000, true); }

inline ADFGenAttrs Attrs(int level)
{
    ADFGenAttrs a;
    a.maxLevel = level;
    a.errorTolerance = 0.0002f;
    a.nearMargin = 0;
    return a;
}

// Counts of cell types and payload values, walking the tree.
struct TreeCounts {
    unsigned cells = 0;
    unsigned types[5] = {0, 0, 0, 0, 0};
    unsigned values = 0;
};

inline void Walk(const ADFGlyph* adf, uint32_t word, TreeCounts& counts)
{
    ++counts.cells;
    const uint32_t type = word >> 24, at = word & 0xFFFFFF;
    ++counts.types[type <= 4 ? type : 0];
    if (type == 0) {
        for (int k = 0; k < 4; ++k) {
            uint32_t child;
            std::memcpy(&child, reinterpret_cast<const unsigned char*>(adf) + at + 4 * k, 4);
            Walk(adf, child, counts);
        }
        return;
    }
    counts.values += type == 1 ? 9 : type == 2 ? 18 : 24;
}

inline TreeCounts Count(const ADFGlyph* adf)
{
    TreeCounts counts;
    uint32_t root;
    std::memcpy(&root, reinterpret_cast<const unsigned char*>(adf) + 72, 4);
    Walk(adf, root, counts);
    return counts;
}

}  // namespace adftest
