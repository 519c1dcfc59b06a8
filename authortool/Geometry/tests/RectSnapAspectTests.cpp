#include "Geometry/RectSnapAspect.h"

#include <gtest/gtest.h>

TEST(RectSnapAspect, SquaresNearlySquareRectangles)
{
    struct Case {
        SRECT in;
        int tolerance;
        int result;
        SRECT out;
    } cases[] = {
        // 104 wide, 96 high: the side becomes 100, each side moves by 2.
        {{0, 104, 0, 96}, 10, 1, {2, 102, -2, 98}},
        {{0, 96, 0, 104}, 10, 1, {-2, 98, 2, 102}},
        // A difference of 8 against a tolerance of 8 is no snap.
        {{0, 104, 0, 96}, 8, 0, {0, 104, 0, 96}},
        {{0, 104, 0, 96}, 9, 1, {2, 102, -2, 98}},
        // Already square: unchanged but snapped.
        {{-50, 50, 10, 110}, 1, 1, {-50, 50, 10, 110}},
        {{0, 300, 0, 100}, 100, 0, {0, 300, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.xmin << "," << c.in.xmax << "," << c.in.ymin << "," << c.in.ymax << " tol "
                                        << c.tolerance);
        SRECT r = c.in;
        EXPECT_EQ(RectSnapAspect(&r, c.tolerance), c.result);
        EXPECT_EQ(r.xmin, c.out.xmin);
        EXPECT_EQ(r.xmax, c.out.xmax);
        EXPECT_EQ(r.ymin, c.out.ymin);
        EXPECT_EQ(r.ymax, c.out.ymax);
    }
}
