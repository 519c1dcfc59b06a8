// The constant theme table: the colours the stage and the rulers are drawn
// in stay put.
#include <gtest/gtest.h>

#include <cmath>

#include "nubraui/ui/Theme.h"

namespace {

int Byte(float v)
{
    // Rounds to the nearest step, so a channel stored as 51/255 gives 51 even when the float
    // product falls slightly short.
    return static_cast<int>(std::lround(v * 255.0f));
}

TEST(Theme, PinnedColours)
{
    // Index 12345 is expected to answer opaque black rather than fail.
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

TEST(Theme, InstalledColoursAnswerTheKeyOfTheBrightness)
{
    using nubraui::drawbot::ColorRGBA;
    nubraui::ui::InstallThemeColor(99901, ColorRGBA{0.1f, 0.1f, 0.1f, 1}, ColorRGBA{0.9f, 0.9f, 0.9f, 1});
    // The test counts on starting at 0.86, where the second colour answers; at 0.268 the first
    // does.
    EXPECT_DOUBLE_EQ(nubraui::ui::GetThemeBrightness(), 0.86);
    EXPECT_EQ(Byte(nubraui::ui::GetColor(99901).red), Byte(0.9f));
    nubraui::ui::SetThemeBrightness(0.268);
    EXPECT_EQ(Byte(nubraui::ui::GetColor(99901).red), Byte(0.1f));
    // The brightness outlives the test, so it is put back for later ones.
    nubraui::ui::SetThemeBrightness(0.86);
}

} // namespace
