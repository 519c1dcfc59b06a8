// The Component Definition dialog's parameter tree and its button strip:
// where the header, the rows and the strip go, where the strip's buttons
// sit, and the colour of a Value cell's swatch.
#include "Dialogs/UserPropertyParameterTree.h"

#include <gtest/gtest.h>

#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using nubraui::controls::RectF;
using tarvel::controls::CDD_Separatebar;
using tarvel::controls::UserPropertyParameterTree;

TEST(UserPropertyParameterTree, TheRowsLieBetweenTheHeaderAndTheStrip)
{
    auto tree = std::make_shared<UserPropertyParameterTree>();
    tree->SetFrame({0, 0, 388, 300});
    tree->SetNumberOfColumns(4);
    ASSERT_TRUE(tree->CreateHeaderRow());
    auto bar = std::make_shared<CDD_Separatebar>();
    tree->SetSeparatebar(bar);
    // The header and the strip take 20 units each out of the height of 300. The rows get the 260
    // between them and the strip begins at 280.
    EXPECT_EQ(tree->GetHeaderRect().height, 20);
    EXPECT_EQ(tree->GetRowAreaRect().y, 20);
    EXPECT_EQ(tree->GetRowAreaRect().height, 260);
    EXPECT_EQ(tree->GetStripRect().y, 280);
    EXPECT_EQ(tree->GetStripRect().height, 20);
    EXPECT_EQ(tree->GetStripRect().width, 388);
    EXPECT_EQ(tree->GetBottomBandView(), bar) << "shown in a band of its own along the tree's bottom";
    EXPECT_EQ(tree->GetHorizInlineView(), nullptr) << "not in the scroll bar's band";
    EXPECT_EQ(bar->GetFrame().width, 388);
    EXPECT_EQ(bar->GetFrame().height, 20);
    // A taller tree keeps the strip at its bottom.
    tree->SetFrame({0, 0, 388, 400});
    // With a height of 400 the strip moves to 380 and the rows grow to 360. Header and strip keep
    // their 20 units.
    EXPECT_EQ(tree->GetStripRect().y, 380);
    EXPECT_EQ(tree->GetRowAreaRect().height, 360);
}

TEST(UserPropertyParameterTree, TheStripPutsAddAndRemoveLeftAndTheMovesRight)
{
    CDD_Separatebar bar;
    bar.UI_SetLocalRectF({0, 0, 200, 20});
    struct Case {
        const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& button;
        float left;
        float width;
    };
    // The buttons reach past the strip and overlap by 3 units within a pair. Plus runs from -1 to
    // 21 while minus starts at 18, and move up ends at 182 while move down starts at 179 and ends
    // at 202, 2 beyond the strip's 200.
    const Case cases[] = {
        {bar.PlusButton(), -1, 22}, {bar.MinusButton(), 18, 22}, {bar.MoveUpButton(), 159, 23},
        {bar.MoveDownButton(), 179, 23}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.button);
        EXPECT_EQ(c.button->GetFrame().x, c.left);
        EXPECT_EQ(c.button->GetFrame().width, c.width);
        // At 24 units high the buttons stick out of the 20 unit strip by 2 above and 2 below.
        EXPECT_EQ(c.button->GetFrame().y, -2);
        EXPECT_EQ(c.button->GetFrame().height, 24);
    }
    bar.EnableMinusCtrl(false);
    EXPECT_FALSE(bar.MinusButton()->IsEnabled());
    int pressed = 0;
    bar.BindPlusBtnMessageCallback(
        std::make_shared<std::function<void(nubraui::controls::UI_ControlChangedMessage*)>>(
            [&](nubraui::controls::UI_ControlChangedMessage*) { ++pressed; }));
    bar.PlusButton()->Click();
    EXPECT_EQ(pressed, 1);
}

TEST(UserPropertyParameterTree, TheSwatchShowsTheColourText)
{
    struct Case {
        const char16_t* text;
        float red, green, blue;
    };
    // After the "#" the text is read in pairs of hex digits, in either case: FF, 80 and 00 give
    // 255, 128 and 0, each divided by 255. A lone F counts as 15, and a missing pair as 0.
    const Case cases[] = {
        {u"#FF8000", 1, 128 / 255.0f, 0},
        {u"#ff0000", 1, 0, 0},
        {u"FF8000", 0, 0, 0},  // without "#": black
        {u"", 0, 0, 0},
        {u"#F", 15 / 255.0f, 0, 0},  // the pairs read from what is there
    };
    for (const Case& c : cases) {
        const auto color = UserPropertyParameterTree::SwatchColorOf(c.text);
        EXPECT_FLOAT_EQ(color.red, c.red);
        EXPECT_FLOAT_EQ(color.green, c.green);
        EXPECT_FLOAT_EQ(color.blue, c.blue);
        // The swatch is opaque for each text, even for one that holds no colour.
        EXPECT_FLOAT_EQ(color.alpha, 1);
    }
    const RectF swatch = UserPropertyParameterTree::SwatchRect({92, 20, 117, 18});
    // The cell ends at 92 + 117 = 209. The swatch starts 21 before that, at 188, and is 16 wide,
    // which leaves 5 units free on the right.
    EXPECT_EQ(swatch.x, 92 + 117 - 21);
    EXPECT_EQ(swatch.y, 21);
    EXPECT_EQ(swatch.width, 16);
}

} // namespace
