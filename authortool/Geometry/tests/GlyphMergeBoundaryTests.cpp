// Outlines merged one after another as a text's glyphs are (each filled
// on its own, then merged into the whole): where two edges leave a vertex
// at the same angle, the sort that parts them later must keep the fills
// around them closed, even when it runs in the merge of an outline far
// away that never looks at those edges again.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/FillBoundaryCheck.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "Geometry/tests/PlanarMapCheck.h"

namespace glyphmergeboundary {

struct Shape {
    SHAPE s;
    Shape() { ShapeInit(&s, nullptr); }
    ~Shape() { ShapeFree(&s); }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
};

// A closed contour in twips: each step goes on from the last point, straight
// (no control) or through a control point.
struct Step {
    SPOINT to;
    bool curved = false;
    SPOINT control{};
};
using Contour = std::vector<Step>;

// Twips mirrored as a row asks: across x = 1500, across y = 500, both.
struct Mirror {
    bool x = false, y = false;
    SPOINT operator()(SPOINT p) const { return SPOINT{x ? 3000 - p.x : p.x, y ? 1000 - p.y : p.y}; }
};

// An outline of one fill, its contours filled by nesting (even-odd), the
// way each glyph is built before it is merged into the text's shape.
void FillOutline(SHAPE* out, const std::vector<Contour>& contours, const Mirror& mirror)
{
    mergetest::AddSolidFills(out, 1, 0xff000000u);
    for (const Contour& contour : contours) {
        PATH path;
        PathInit(&path);
        SPOINT at = mirror(contour.back().to);
        for (const Step& step : contour) {
            const SPOINT to = mirror(step.to);
            CURVE c;
            if (step.curved) {
                const SPOINT control = mirror(step.control);
                CurveSet(&at, &control, &to, &c);
            } else {
                CurveSetLine(&at, &to, &c);
            }
            PathAddCurve(&path, &c, 8);
            at = to;
        }
        ShapeAddPath(out, &path, 0, 0, 0);
        PathFree(&path);
    }
    ShapePathFill(out, 1, 0);
}

// Merges the outline into `into` as the text's glyphs are merged.
int MergeOutline(SHAPE* into, const std::vector<Contour>& contours, const Mirror& mirror)
{
    Shape outline;
    FillOutline(&outline.s, contours, mirror);
    return ShapeMerge(&outline.s, into, 3);
}

// A square with a hole, like a bold O; then an outline whose side leaves
// the hole's lowest left corner along the hole's side, the two parting
// slowly, as a bold W set tight into an O does: bending left into the
// square's fill, or right into the hole (a thin empty wedge then left
// between the two, where both orders round the corner fit the fills and
// only the way they part tells them); then a square far to the right, as
// the next glyph, whose merge parts the two. Each row mirrors the three, so
// the two leave the corner in either order round it.
TEST(GlyphMergeBoundary, EdgesLeavingAVertexTogetherKeepTheFillClosedWhenALaterMergePartsThem)
{
    const std::vector<Contour> ring = {
        {{{0, 0}}, {{1000, 0}}, {{1000, 1000}}, {{0, 1000}}},
        // The hole: from its corner (300, 800) up to (600, 300) bending right.
        {{{600, 300}, true, {400, 500}}, {{700, 800}}, {{300, 800}}},
    };
    const std::vector<Contour> far = {{{{2000, 0}}, {{2500, 0}}, {{2500, 500}}, {{2000, 500}}}};
    struct Probe {
        SPOINT at;
        uint16_t fill;
    };
    const struct {
        const char* what;
        std::vector<Contour> outline;
        std::vector<Probe> probes;
    } scenes[] = {
        {"bending into the fill",
         {{{{350, 100}, true, {350, 650}}, {{100, 100}}, {{100, 900}}, {{300, 800}}}},
         {{{550, 700}, 0}, {{200, 500}, 1}, {{800, 200}, 1}, {{500, 900}, 1}}},
        {"bending into the hole",
         {{{{600, 600}, true, {400, 500}}, {{500, 780}}, {{300, 800}}}},
         {{{467, 727}, 1}, {{570, 400}, 0}, {{650, 750}, 0}, {{200, 500}, 1}, {{500, 900}, 1}}},
    };
    const struct {
        const char* what;
        Mirror mirror;
    } rows[] = {
        {"as drawn", {}},
        {"mirrored left to right", {true, false}},
        {"mirrored top to bottom", {false, true}},
        {"turned half round", {true, true}},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.what);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            Shape text;
            ASSERT_EQ(MergeOutline(&text.s, ring, row.mirror), 0);
            ASSERT_EQ(MergeOutline(&text.s, scene.outline, row.mirror), 0);
            EXPECT_TRUE(fillboundary::OddRows(&text.s, 1, 37).empty()) << "closed before the far outline comes";
            ASSERT_EQ(MergeOutline(&text.s, far, row.mirror), 0);
            const std::vector<double> odd = fillboundary::OddRows(&text.s, 1, 37);
            EXPECT_TRUE(odd.empty()) << odd.size() << " rows crossed an odd number of times, the first at "
                                     << (odd.empty() ? 0.0 : odd.front() / mergetest::kTwip) << " twips";
            EXPECT_EQ(PlanarMapCheck(&text.s, {true, false}), "");
            const std::vector<SPOINT> disagree = fillboundary::DisagreeingVertices(&text.s);
            EXPECT_TRUE(disagree.empty()) << disagree.size() << " vertices with unsettled fills round them, the first at "
                                          << (disagree.empty() ? 0 : disagree.front().x / mergetest::kTwip) << ", "
                                          << (disagree.empty() ? 0 : disagree.front().y / mergetest::kTwip);
            // The hole stays empty where nothing covers it, the rest filled,
            // the far square too, and nothing between.
            std::vector<Probe> probes = scene.probes;
            probes.push_back({{2250, 250}, 1});
            probes.push_back({{1500, 500}, 0});
            for (const Probe& probe : probes) {
                const SPOINT twips = row.mirror(probe.at);
                const SPOINT p{twips.x * mergetest::kTwip, twips.y * mergetest::kTwip};
                SHAPE_CONTOUR* in = ShapeFindContour(&text.s, &p);
                EXPECT_EQ(in ? in->fill & ~styleSelectBit : 0, probe.fill) << probe.at.x << ", " << probe.at.y;
            }
        }
    }
}

} // namespace glyphmergeboundary
