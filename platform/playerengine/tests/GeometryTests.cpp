#include "playerengine/Geometry.h"

#include <gtest/gtest.h>

TEST(GeometryTypes, Layout)
{
    EXPECT_EQ(sizeof(SRECT), 16u);
    EXPECT_EQ(sizeof(MATRIX), 24u);
    EXPECT_EQ(sizeof(CURVE), 28u);
    SRGB c;
    c.all = 0x80402010u;
    EXPECT_EQ(c.rgb.alpha, 0x80);
    EXPECT_EQ(c.rgb.red, 0x40);
    EXPECT_EQ(c.rgb.green, 0x20);
    EXPECT_EQ(c.rgb.blue, 0x10);
}
