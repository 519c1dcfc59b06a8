/*
 * Checks the numbers that ASSISTANT::Update() derives from its level fields. The table test gives
 * the five level fields one shared number per row, calls Update() and compares the results. A
 * second part shows that a newly constructed object already holds what Update() would give it.
 */
#include <gtest/gtest.h>

#include "Geometry/DrawingAssistant.h"

TEST(DrawingAssistant, LevelsGiveTheTableValues)
{
    struct Case
    {
        uint16_t level;
        int32_t draw, drag, hitMin, hitMax, hitHandle;
        uint32_t curve, line, shape;
    };
    const Case cases[] = {
        {0, 1, 10, 1, 2, 4, 0x0080FF00, 0, 0},
        {1, 3, 4, 1, 2, 4, 0x0100FF00, 0x0400100A, 0x0800200A},
        {2, 6, 10, 2, 4, 7, 0x0300FF00, 0x0A002010, 0x14004010},
        {3, 10, 16, 4, 8, 10, 0x0600FF00, 0x0F004020, 0x1E004020},
        {9, 10, 16, 4, 8, 10, 0x0600FF00, 0x0F004020, 0x1E004020},   // brought down to 3
    };
    for (const Case& c : cases) {
        ASSISTANT a;
        a.connect = a.curve = a.line = a.shape = a.tap = c.level;
        // A snap angle of 0 going in must come out of Update() as 10, checked below in each row.
        a.angleSnap = 0;
        a.Update();
        SCOPED_TRACE(c.level);
        EXPECT_EQ(a.draw, c.draw);
        EXPECT_EQ(a.drag, c.drag);
        EXPECT_EQ(a.hitMin, c.hitMin);
        EXPECT_EQ(a.hitMax, c.hitMax);
        EXPECT_EQ(a.hitHandle, c.hitHandle);
        EXPECT_EQ(a.curveParams, c.curve);
        EXPECT_EQ(a.lineParams, c.line);
        EXPECT_EQ(a.shapeParams, c.shape);
        EXPECT_EQ(a.angleSnap, 10);
        EXPECT_LE(a.tap, 3);
    }
    // The defaults are those of level 2.
    ASSISTANT fresh;
    ASSISTANT updated;
    // The levels are left as constructed, so this compares the constructor's derived values with
    // those of Update().
    updated.Update();
    EXPECT_EQ(fresh.draw, updated.draw);
    EXPECT_EQ(fresh.hitMin, updated.hitMin);
    EXPECT_EQ(fresh.hitMax, updated.hitMax);
    EXPECT_EQ(fresh.hitHandle, updated.hitHandle);
}
