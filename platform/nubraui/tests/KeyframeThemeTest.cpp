// The keyframe colour theme: colours blend between the keys around the
// brightness, and a bad theme changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "nubraui/ui/KeyframeTheme.h"
#include "nubraui/ui/Theme.h"

namespace {

// Rounds to the nearest byte, so a colour that went through floats compares exactly with its hex
// value: 0.5 becomes 127.5 and then 128.
int KfByte(float v)
{
    return static_cast<int>(std::lround(v * 255.0f));
}

class KeyframeThemeTest : public ::testing::Test {
protected:
    // Theme, brightness and callback outlive a single test, so they are put back here, which also
    // happens after a failed ASSERT. Clearing the callback matters most, since a test may install
    // one that refers to its own local variable.
    void TearDown() override
    {
        nubraui::ui::ClearKeyframeTheme();
        nubraui::ui::SetThemeBrightness(0.86);
        nubraui::ui::SetThemeChangedFunction(nullptr);
    }
};

// The first key gives no alpha and counts as opaque, while the second ends in 80, which is alpha
// 128. The blend therefore has to cover alpha as well as the colour channels.
constexpr const char* kTwoColours = R"(<?xml version="1.0"?>
<ColorThemes version="2">
  <Color number="247" name="pasteboard">
    <Key brightness="0.2" rgba="#202020"/>
    <Key brightness="0.6" rgba="#A0A0A080"/>
  </Color>
  <Color number="99950"><Key brightness="0" rgba="#FF0000"/></Color>
</ColorThemes>)";

TEST_F(KeyframeThemeTest, ColoursBlendBetweenTheKeysAroundTheBrightness)
{
    ASSERT_TRUE(nubraui::ui::ParseKeyframeTheme(kTwoColours));
    EXPECT_EQ(nubraui::ui::CountKeyframeThemeColors(), 2);
    // Brightness 0.4 lies halfway between the keys at 0.2 and 0.6: grey is (0x20 + 0xA0) / 2 =
    // 0x60 and alpha (255 + 128) / 2 = 191.5, about 192. Below the first key and above the last
    // one the nearest key's colour holds, without extrapolation.
    struct Case {
        double brightness;
        int grey;
        int alpha;
    } cases[] = {{0.0, 0x20, 255}, {0.2, 0x20, 255}, {0.4, 0x60, 192}, {0.6, 0xA0, 128}, {1.0, 0xA0, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        nubraui::ui::SetThemeBrightness(c.brightness);
        const auto colour = nubraui::ui::GetColor(247);
        EXPECT_EQ(KfByte(colour.red), c.grey);
        EXPECT_EQ(KfByte(colour.blue), c.grey);
        // The halfway alpha falls between two bytes, so one step either way is accepted.
        EXPECT_NEAR(KfByte(colour.alpha), c.alpha, 1);
        EXPECT_EQ(KfByte(nubraui::ui::GetColor(99950).red), 255); // one key: at every brightness
    }
    // Colours the theme does not hold keep the table's value.
    EXPECT_EQ(KfByte(nubraui::ui::GetColor(282).red), 51);
}

TEST_F(KeyframeThemeTest, ABadThemeLeavesTheCurrentOneAndSaysWhy)
{
    // A good theme is loaded first, so that its two colours can show that a refused one replaced
    // nothing.
    ASSERT_TRUE(nubraui::ui::ParseKeyframeTheme(kTwoColours));
    // The reason is a piece of the expected message, not the whole of it. Two keys at the same
    // brightness are refused just like falling ones, because brightness must strictly rise, and a
    // key above 1 gets the same message.
    struct Case {
        const char* what;
        const char* xml;
        const char* reason;
    } cases[] = {
        {"not XML", "<ColorThemes><Color", "well-formed"},
        {"other root", "<Themes/>", "root"},
        {"doctype", "<!DOCTYPE ColorThemes [<!ENTITY x \"y\">]><ColorThemes/>", "document type"},
        {"no keys", R"(<ColorThemes><Color number="1"/></ColorThemes>)", "no keys"},
        {"twice", R"(<ColorThemes><Color number="1"><Key brightness="0" rgba="#000000"/></Color>
                     <Color number="1"><Key brightness="0" rgba="#000000"/></Color></ColorThemes>)", "twice"},
        {"falling", R"(<ColorThemes><Color number="1"><Key brightness="0.5" rgba="#000000"/>
                       <Key brightness="0.5" rgba="#000000"/></Color></ColorThemes>)", "rise"},
        {"above 1", R"(<ColorThemes><Color number="1"><Key brightness="1.5" rgba="#000000"/></Color></ColorThemes>)",
         "rise"},
        {"rgba", R"(<ColorThemes><Color number="1"><Key brightness="0" rgba="#00000"/></Color></ColorThemes>)",
         "rgba"},
        {"rgba text", R"(<ColorThemes><Color number="1"><Key brightness="0" rgba="#GG0000"/></Color></ColorThemes>)",
         "rgba"},
        {"number", R"(<ColorThemes><Color number="-3"><Key brightness="0" rgba="#000000"/></Color></ColorThemes>)",
         "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh string for each case keeps an earlier message from satisfying a later check.
        std::string error;
        EXPECT_FALSE(nubraui::ui::ParseKeyframeTheme(c.xml, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(nubraui::ui::CountKeyframeThemeColors(), 2);
    }
}

TEST_F(KeyframeThemeTest, TheShippedThemeReadsAndFollowsTheBrightness)
{
    std::ifstream in(KESTO_THEME_RESOURCE);
    // Stops here if the file cannot be opened, since an empty text would otherwise show up as a
    // confusing parse error.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(nubraui::ui::ParseKeyframeTheme(text.str(), &error)) << error;
    // Light: the colours the stage and rulers have without a theme.
    nubraui::ui::SetThemeBrightness(0.86);
    EXPECT_EQ(KfByte(nubraui::ui::GetColor(247).red), 217);
    EXPECT_EQ(KfByte(nubraui::ui::GetColor(277).red), 240);
    EXPECT_EQ(KfByte(nubraui::ui::GetColor(282).red), 51);
    // Dark: the pasteboard darker than the rulers' ink is light.
    nubraui::ui::SetThemeBrightness(0.268);
    // The dark colours are checked against bounds instead of exact bytes, so the shades can be
    // tuned as long as the pasteboard stays below 0.3 and the ink above 0.7.
    EXPECT_LT(nubraui::ui::GetColor(247).red, 0.3f);
    EXPECT_GT(nubraui::ui::GetColor(282).red, 0.7f);
}

TEST_F(KeyframeThemeTest, AnnouncingAChangeCallsTheThemeChangedFunction)
{
    int calls = 0;
    nubraui::ui::AnnounceThemeChange(); // none set: nothing happens
    nubraui::ui::SetThemeChangedFunction([&calls] { ++calls; });
    nubraui::ui::AnnounceThemeChange();
    nubraui::ui::AnnounceThemeChange();
    // The announcement made before the function was set is not saved up for it, so two calls are
    // counted and not three.
    EXPECT_EQ(calls, 2);
}

} // namespace
