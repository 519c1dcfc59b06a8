// The eyedropper's overlay: the show count, the tap that hands the owner
// every mouse event (a Control-click as a secondary press, four presses at
// most) and pixel reads through the toolkit's sampler.
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

#include <gtest/gtest.h>

#include <vector>

using nubraui::controls::OS_PopupWindow;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

namespace {

// Stands in for the toolkit's sampler: it logs the points it is asked for and answers with one
// fixed colour, or refuses when answers is false.
class OverlaySampler : public nubraui::controls::ScreenSampler {
public:
    bool Sample(float x, float y, ColorRGBA& colour) override
    {
        // Logged before the refusal check, so a failed read leaves its point here too.
        asked.push_back({x, y});
        if (!answers)
            return false;
        // Alpha is half on purpose: the test expects 1 from GetDisplayPixelColor, which a value
        // merely passed through could not give.
        colour = {0.2f, 0.4f, 0.6f, 0.5f};
        return true;
    }
    bool answers = true;
    std::vector<nubraui::ui::PointF> asked;
};

// Keeps the callback given to Grab so a test can play the event source by calling forward itself;
// grabbed is null whenever no popup holds the tap.
class OverlayTap : public nubraui::controls::PopupMouseTap {
public:
    bool Grab(OS_PopupWindow& popup, std::function<bool(const MouseEvent&)> f) override
    {
        grabbed = &popup;
        forward = std::move(f);
        return true;
    }
    void Release(OS_PopupWindow&) override
    {
        grabbed = nullptr;
        forward = nullptr;
    }
    OS_PopupWindow* grabbed = nullptr;
    std::function<bool(const MouseEvent&)> forward;
};

class OverlayOwner : public OS_PopupWindow {
public:
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event) override
    {
        // Anything but a press is logged as 0, so one list shows the order, the kind and the
        // button of what arrived.
        buttons.push_back(event.GetAction() == MouseEvent::kPress ? event.GetButton() : 0);
        return true;
    }
    std::vector<int> buttons;
};

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nubraui::controls::SetScreenSampler(&sampler);
        nubraui::controls::SetPopupMouseTap(&tap);
    }
    void TearDown() override
    {
        // The overlay is a single shared instance, so its count and shown state would leak into
        // the next test. Hiding runs while the fixture's tap is still installed, and both
        // conditions must clear before the loop ends.
        while (UOverlayWindow::GetTapEnabledCount() > 0 || UOverlayWindow::GetInstance()->IsShown())
            UOverlayWindow::GetInstance()->HideOverlayWindow();
        nubraui::controls::SetScreenSampler(nullptr);
        nubraui::controls::SetPopupMouseTap(nullptr);
    }
    OverlaySampler sampler;
    OverlayTap tap;
};

TEST_F(OverlayWindowTest, PixelsAreReadOpaqueAndAFailedReadGivesBlack)
{
    ColorRGBA colour{1, 1, 1, 1};
    EXPECT_TRUE(UOverlayWindow::GetDisplayPixelColor(12.5f, 40, colour));
    EXPECT_EQ(colour.green, 0.4f);
    EXPECT_EQ(colour.alpha, 1) << "screen pixels are opaque";
    EXPECT_EQ(sampler.asked.back().x, 12.5f);
    // The colour still holds the earlier successful read, so the zero red below proves that a
    // failure overwrites it.
    sampler.answers = false;
    EXPECT_FALSE(UOverlayWindow::GetDisplayPixelColor(-5000, -5000, colour));
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.alpha, 1);
    nubraui::controls::SetScreenSampler(nullptr);
    EXPECT_FALSE(UOverlayWindow::GetDisplayPixelColor(1, 1, colour)) << "no sampler";
}

TEST_F(OverlayWindowTest, TheShowCountNeverGoesBelowZeroAndHidingReleasesTheTap)
{
    OverlayOwner owner;
    UOverlayWindow* overlay = UOverlayWindow::GetInstance();
    overlay->ShowOverlayWindow(&owner, true, false, false);
    EXPECT_EQ(tap.grabbed, &owner);
    EXPECT_TRUE(overlay->HasTap());
    overlay->ShowOverlayWindow(&owner, true, false, false);
    EXPECT_EQ(UOverlayWindow::GetTapEnabledCount(), 2);
    // The count stood at 2, yet the first hide already lets go of the tap; release does not wait
    // for the count to reach zero.
    overlay->HideOverlayWindow();
    EXPECT_EQ(tap.grabbed, nullptr);
    overlay->HideOverlayWindow();
    // Two shows against three hides: the extra one must leave the count at 0, not -1.
    overlay->HideOverlayWindow();
    EXPECT_EQ(UOverlayWindow::GetTapEnabledCount(), 0);
    EXPECT_FALSE(overlay->HasTap());
    EXPECT_EQ(overlay->GetOwner(), nullptr);
}

TEST_F(OverlayWindowTest, TappedEventsReachTheOwnerAControlClickAsSecondaryAndFourPressesHide)
{
    OverlayOwner owner;
    UOverlayWindow* overlay = UOverlayWindow::GetInstance();
    overlay->ShowOverlayWindow(&owner, true, false, false);
    ASSERT_TRUE(tap.forward);
    // Button 1 with Control held must reach the owner as button 2.
    EXPECT_TRUE(tap.forward(MouseEvent(MouseEvent::kPress, 1, 1, {3, 4}, nubraui::ui::kModControl)));
    EXPECT_TRUE(tap.forward(MouseEvent(MouseEvent::kMove, 0, 0, {5, 4}, 0)));
    // Three more presses bring the count to four with the Control-click; the move between them
    // adds nothing.
    for (int i = 0; i < 3; ++i)
        tap.forward(MouseEvent(MouseEvent::kPress, 1, 1, {5, 4}, 0));
    EXPECT_EQ(owner.buttons, (std::vector<int>{2, 0, 1, 1, 1}));
    EXPECT_EQ(overlay->GetPressCount(), 4);
    // Five events have reached the owner, four of them presses. The next one, though only a move,
    // returns false, hides the overlay and is not passed on, so the log stays at five entries.
    EXPECT_FALSE(tap.forward(MouseEvent(MouseEvent::kMove, 0, 0, {6, 4}, 0))) << "the fifth event hides it";
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(tap.grabbed, nullptr);
    EXPECT_EQ(owner.buttons.size(), 5u);
}

} // namespace

#include "nubraui/drawbot/RasterDrawbot.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "Utility/tests/PlayerWarningRecorder.h"

namespace {

TEST(OverlaySubViewTest, AShownTextFieldIsHiddenWashedAndShownAgainOnDeactivate)
{
    // Declared before the overlay that points to it, so it is destroyed after it.
    tarvel::UI_TextEdit_Kesto field;
    field.SetFrame({0, 0, 40, 16});
    tarvel::UI_OverlaySubView_Kesto overlay(&field, &field);
    EXPECT_TRUE(overlay.CoversTextField());
    EXPECT_EQ(overlay.UI_GetLocalRectF().width, 40);
    overlay.Activate();
    EXPECT_FALSE(field.IsVisible());
    EXPECT_FALSE(field.IsEnabled());
    EXPECT_TRUE(field.IsCovered());
    // Starts fully white and matches the field's size, so a pixel that is no longer white was
    // painted by the overlay.
    nubraui::drawbot::RasterDrawbot bot(40, 16, 0xFFFFFFFFu);
    overlay.UI_Draw(bot);
    EXPECT_NE(bot.Pixel(20, 8), 0xFFFFFFFFu) << "washed";
    // Column 1 lies by the left edge and column 20 in the middle; a plain even wash would make
    // them equal.
    EXPECT_NE(bot.Pixel(1, 8), bot.Pixel(20, 8)) << "the hidden field's outline";
    overlay.Activate(); // again: the field's first visibility is kept
    // The field was already hidden at the second Activate; saving its visibility afresh there
    // would leave it hidden now.
    overlay.Deactivate();
    EXPECT_TRUE(field.IsVisible());
    EXPECT_TRUE(field.IsEnabled());
    EXPECT_FALSE(field.IsCovered());

    tarvel::UI_TextEdit_Kesto hidden;
    hidden.SetVisible(false);
    tarvel::UI_OverlaySubView_Kesto over(&hidden, &hidden);
    over.Activate();
    over.Deactivate();
    EXPECT_FALSE(hidden.IsVisible()) << "a hidden field stays hidden";
}

TEST(OverlaySubViewTest, AClickPostsThePlayerVersionWarningOnlyWithAnEnablerThatWarns)
{
    playerwarningtest::PlayerWarningRecorder warnings;
    tarvel::UI_TextEdit_Kesto field;
    field.SetFeatureName("$$$/Feature/Filters=Filters");
    field.m_minPlayerVersion = 9;
    tarvel::UI_OverlaySubView_Kesto overlay(&field, &field);
    const MouseEvent press(MouseEvent::kPress, 1, 1, {2, 2}, 0);
    // The node passed in must be the overlay itself; a press aimed at the field is declined and
    // posts nothing, which the count of one below confirms.
    EXPECT_FALSE(overlay.UI_DoMouseEvent(&field, press)) << "another node";
    EXPECT_TRUE(overlay.UI_DoMouseEvent(&overlay, press));
    ASSERT_EQ(warnings.posted.size(), 1u);
    EXPECT_EQ(warnings.posted[0].minPlayer, 9);
    EXPECT_FALSE(warnings.posted[0].queryFeature);
    // With this flag set on the enabler, the same press that was handled before is declined.
    field.m_inspectorIdle = true;
    EXPECT_FALSE(overlay.UI_DoMouseEvent(&overlay, press));
    // The first argument is the enabler; with null there, the press is declined even though a
    // field is still covered.
    tarvel::UI_OverlaySubView_Kesto bare(nullptr, &field);
    EXPECT_FALSE(bare.UI_DoMouseEvent(&bare, press));
    EXPECT_EQ(warnings.posted.size(), 1u);
}

} // namespace
