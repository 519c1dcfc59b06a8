// A clip defined by several shapes, each at a paint depth of its own: the
// content shows wherever any of them is, overlapping shapes add up instead
// of cancelling, strokes mask nothing, and a nested clip shows only where
// both its own mask and the outer one are.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

struct Box {
    SCOORD x0, y0, x1, y1;   // pixels
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Paints `shapes` as a mask (each a depth further on; a box with `stroke`
// set is a stroke round it, no fill), optionally inside an outer mask
// `outer`, then a green rectangle over the whole buffer through it.
void PaintMasked(Stage& st, const std::vector<Box>& shapes, const std::vector<bool>& stroke, const Box* outer)
{
    CRender& r = *st.render;
    constexpr SCOORD u = 16;   // document units per pixel
    if (outer) {
        r.DefineClip();
        FillRect(r, outer->x0 * u, outer->y0 * u, outer->x1 * u, outer->y1 * u, kBlack);
        r.BeginClip();
        ++r.paintDepth;
    }
    r.DefineClip();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Box& b = shapes[i];
        PATH p;
        Rect(&p, b.x0 * u, b.y0 * u, b.x1 * u, b.y1 * u);
        if (stroke[i]) {
            SHAPE_LINE line = Line(3 * u, kBlack);
            r.AddPath(&p, &line, nullptr, 1);
        } else {
            FillPath(r, &p, kBlack);
        }
        ++r.paintDepth;
    }
    r.BeginClip();
    FillRect(r, 0, 0, st.bits.width() * u, st.bits.height() * u, kGreen);
    r.EndClip();
    if (outer)
        r.EndClip();
    st.Paint();
}

TEST(RenderMaskUnion, ContentShowsWhereAnyShapeOfTheMaskIs)
{
    const Box outer{4, 4, 36, 28};
    const struct {
        const char* what;
        std::vector<Box> shapes;
        std::vector<bool> stroke;
        const Box* outer;
    } rows[] = {
        {"one shape", {{2, 2, 12, 10}}, {false}, nullptr},
        {"two overlapping shapes", {{2, 2, 20, 16}, {10, 8, 30, 26}}, {false, false}, nullptr},
        {"two shapes apart", {{2, 2, 8, 8}, {20, 14, 30, 26}}, {false, false}, nullptr},
        {"three shapes over one spot", {{6, 6, 22, 20}, {10, 10, 26, 24}, {8, 4, 18, 28}}, {false, false, false},
         nullptr},
        {"a stroke alone", {{6, 6, 22, 20}}, {true}, nullptr},
        {"a stroke, then a shape", {{2, 2, 20, 16}, {14, 10, 30, 24}}, {true, false}, nullptr},
        {"a shape, then a stroke", {{14, 10, 30, 24}, {2, 2, 20, 16}}, {false, true}, nullptr},
        {"two overlapping shapes in an outer mask", {{0, 0, 20, 16}, {10, 8, 40, 32}}, {false, false}, &outer},
        {"two shapes apart in an outer mask", {{0, 0, 10, 10}, {30, 20, 40, 32}}, {false, false}, &outer},
    };
    for (const auto& row : rows)
        for (const bool antialias : {false, true})
            for (const bool plain : {false, true}) {
                SCOPED_TRACE(row.what);
                SCOPED_TRACE(antialias ? "antialiased" : "aliased");
                SCOPED_TRACE(plain ? "plain sweep" : "fast sweep");
                Stage st(40, 32, antialias);
                st.render->plainSweep = plain ? 1 : 0;
                PaintMasked(st, row.shapes, row.stroke, row.outer);
                int wrong = 0, shown = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 40; ++x) {
                        bool in = false;
                        for (size_t i = 0; i < row.shapes.size(); ++i)
                            in |= !row.stroke[i] && row.shapes[i].Holds(x, y);
                        if (row.outer)
                            in &= row.outer->Holds(x, y);
                        const uint32_t want = in ? kGreen : kWhite;
                        shown += in;
                        wrong += st.bits.Pixel(x, y) != want;
                    }
                EXPECT_EQ(wrong, 0) << shown << " pixels should show the content";
            }
}

// Each paint depth of a mask makes a clip colour of its own, joined to the
// one before; fills at one depth share one; the content and a nested
// mask's first colour name the newest, and the clip's end gives back the
// colour current before it.
TEST(RenderMaskUnion, EachDepthOfAMaskJoinsAColourOfItsOwn)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL red = Solid(kRed);
    r.paintDepth = 5;
    r.DefineClip();
    RColor* first = r.GetColor(&red);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(r.GetColor(&red), first);
    EXPECT_EQ(first->clipJoinsParent, 0);
    ++r.paintDepth;
    RColor* second = r.GetColor(&red);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->clipParent, first);
    EXPECT_EQ(second->clipJoinsParent, 1);
    EXPECT_EQ(second->order >> 32, first->order >> 32);
    r.BeginClip();
    ++r.paintDepth;
    RColor* content = r.GetColor(&red);
    EXPECT_EQ(content->clipParent, second);
    r.DefineClip();
    RColor* inner = r.GetColor(&red);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->clipParent, second);
    EXPECT_EQ(inner->clipJoinsParent, 0) << "a nested mask is one of its own, not a part of the outer one";
    r.BeginClip();
    r.EndClip();
    EXPECT_EQ(r.clipColor, second);
    r.EndClip();
    EXPECT_EQ(r.clipColor, nullptr);
    EXPECT_EQ(first->order >> 32, static_cast<uint64_t>(r.paintDepth));
    EXPECT_EQ(second->order >> 32, static_cast<uint64_t>(r.paintDepth));
}

// A mask that draws nothing, with a nested clip defined right after it (at
// the same depth): the nested mask's shapes are its own, so the content
// inside shows nowhere, as the empty outer mask hides everything.
TEST(RenderMaskUnion, AnEmptyMaskStillHidesWhatANestedClipShows)
{
    Stage st(16, 16, false);
    CRender& r = *st.render;
    r.DefineClip();
    r.BeginClip();
    r.DefineClip();
    FillRect(r, 0, 0, 16 * 16, 16 * 16, kBlack);
    r.BeginClip();
    FillRect(r, 0, 0, 16 * 16, 16 * 16, kGreen);
    r.EndClip();
    r.EndClip();
    st.Paint();
    int shown = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            shown += st.bits.Pixel(x, y) != kWhite;
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace rendertest
