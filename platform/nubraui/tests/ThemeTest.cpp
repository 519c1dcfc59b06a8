// The constant theme table: the colours the stage and the rulers are drawn
// in stay put.
#include <gtest/gtest.h>

#include <cmath>

#include "nubraui/ui/Theme.h"

namespace {

int Byte(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

TEST(Theme, PinnedColours)
{
    struct Case {
        int index;
        int red, green, blue;
    } cases[] = {
        {247, 217, 217, 217},
        {277, 240, 240, 240},
        {282, 51, 51, 51},
        {12345, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto colour = nubraui::ui::GetColor(c.index);
        EXPECT_EQ(Byte(colour.red), c.red);
        EXPECT_EQ(Byte(colour.green), c.green);
        EXPECT_EQ(Byte(colour.blue), c.blue);
        EXPECT_EQ(colour.alpha, 1.0f);
    }
}

} // namespace
