// A mask of thousands of shapes, each at a paint depth of its own (so each
// a clip colour of its own in one long chain): the content still shows
// wherever any of them is, alone or inside an outer mask, by the fast sweep
// and by the plain one.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

constexpr int kSide = 100;   // pixels
constexpr SCOORD kUnits = 16; // document units per pixel

// The pixels of the mask's shapes: every other one of the buffer, as on a
// chessboard (5,000 shapes), or runs three pixels wide, each starting one
// pixel after the one before on every other row (overlapping: 4,900 shapes).
bool Checkered(int x, int y) { return (x + y) % 2 == 0; }

TEST(RenderMaskOfManyShapes, TheContentShowsThroughEveryOneOfThousandsOfShapes)
{
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> checkers, runs;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (Checkered(x, y))
                checkers.push_back({x, y, x + 1, y + 1});
    for (int y = 0; y < kSide; y += 2)
        for (int x = 0; x + 3 <= kSide; ++x)
            runs.push_back({x, y, x + 3, y + 1});
    const Box outerBox{10, 20, 70, 90};
    const struct {
        const char* what;
        const std::vector<Box>* shapes;
        const Box* outer;
    } rows[] = {
        {"5,000 shapes apart", &checkers, nullptr},
        {"4,900 overlapping shapes", &runs, nullptr},
        {"5,000 shapes apart in an outer mask", &checkers, &outerBox},
    };
    for (const auto& row : rows)
        for (const bool antialias : {false, true})
            for (const bool plain : {false, true}) {
                SCOPED_TRACE(row.what);
                SCOPED_TRACE(antialias ? "antialiased" : "aliased");
                SCOPED_TRACE(plain ? "plain sweep" : "fast sweep");
                ASSERT_GT(row.shapes->size(), 4096u);
                Stage st(kSide, kSide, antialias);
                CRender& r = *st.render;
                r.plainSweep = plain ? 1 : 0;
                if (row.outer) {
                    const Box& o = *row.outer;
                    r.DefineClip();
                    FillRect(r, o.x0 * kUnits, o.y0 * kUnits, o.x1 * kUnits, o.y1 * kUnits, kBlack);
                    r.BeginClip();
                    ++r.paintDepth;
                }
                r.DefineClip();
                for (const Box& b : *row.shapes) {
                    FillRect(r, b.x0 * kUnits, b.y0 * kUnits, b.x1 * kUnits, b.y1 * kUnits, kBlack);
                    ++r.paintDepth;
                }
                r.BeginClip();
                FillRect(r, 0, 0, kSide * kUnits, kSide * kUnits, kGreen);
                r.EndClip();
                if (row.outer)
                    r.EndClip();
                st.Paint();
                std::vector<bool> in(size_t(kSide) * kSide, false);
                for (const Box& b : *row.shapes)
                    for (int y = b.y0; y < b.y1; ++y)
                        for (int x = b.x0; x < b.x1; ++x)
                            in[size_t(y) * kSide + size_t(x)] = true;
                int wrong = 0, shown = 0;
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        bool want = in[size_t(y) * kSide + size_t(x)];
                        if (row.outer)
                            want = want && x >= row.outer->x0 && x < row.outer->x1 && y >= row.outer->y0 &&
                                   y < row.outer->y1;
                        shown += want;
                        wrong += st.bits.Pixel(x, y) != (want ? kGreen : kWhite);
                    }
                EXPECT_GT(shown, 2000);
                EXPECT_EQ(wrong, 0) << shown << " pixels should show the content";
            }
}

} // namespace
} // namespace rendertest
