// Rulers drawn on a raster drawbot: ticks, labels in the document's units
// on both rulers, negative positions, following the view's zoom and
// scrolling, showing and hiding, and the red tracking marks.
#include <gtest/gtest.h>

#include "AppFramework/SketchDocStage.h"
#include "Stage/RulerTicks.h"
#include "Stage/tests/RulerFixture.h"
#include "Utility/Units.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using namespace rulertest;
using nubraui::drawbot::PixelRect;

int Mod(int a, int b)
{
    return ((a % b) + b) % b;
}

TEST(Ruler, PixelsAtFullSizeTickEveryFivePixelsAndLabelEveryFifty)
{
    RulerFixture f;
    UI_Ruler& ruler = f.Ruler(kRulerHorizontal);
    const int zero = f.Zero().x;
    EXPECT_EQ(ruler.GetScale(), 3277);
    EXPECT_EQ(ruler.GetTwipsPerUnit(), 20);
    EXPECT_TRUE(ruler.IsDecimal());
    EXPECT_EQ(ruler.GetOrigin(), static_cast<float>(-zero));

    RasterDrawbot bot = Paint(ruler);
    ASSERT_EQ(bot.Width(), 800);
    ASSERT_EQ(bot.Height(), 16);
    const uint32_t ink = Ink();
    int labels = 0;
    for (int x = 0; x < 800; ++x) {
        SCOPED_TRACE(x);
        const int at = x - zero;   // document pixels
        EXPECT_EQ(bot.Pixel(x, 15) == ink, Mod(at, 5) == 0);
        EXPECT_EQ(bot.Pixel(x, 13) == ink, Mod(at, 10) == 0);
        EXPECT_EQ(bot.Pixel(x, 1) == ink, Mod(at, 50) == 0);
        if (Mod(at, 50) == 0 && x + 3 + 24 <= 800) {
            const std::u16string label = rulertest::Digits(at);
            const int w = static_cast<int>(label.size()) * 6;
            EXPECT_EQ(bot.CountPixels(ink, PixelRect{x + 3, 3, w, 7}), TextInk(label));
            ++labels;
        }
    }
    EXPECT_GE(labels, 15);
    // Between the ticks and labels lies the ruler's background.
    const uint32_t paper = PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    EXPECT_EQ(bot.CountPixels(ink) + bot.CountPixels(paper), 800 * 16);
}

TEST(Ruler, InchesOnTheLeftRulerReadUpwardsBesideTheirTicks)
{
    RulerFixture f;
    StageOf(f.doc.doc).SetUnitType(0);
    f.Host(kRulerVertical)->UpdateRulerOrigin();
    UI_Ruler& ruler = f.Ruler(kRulerVertical);
    EXPECT_EQ(ruler.GetTwipsPerUnit(), 1440);
    EXPECT_FALSE(ruler.IsDecimal());
    EXPECT_EQ(rulerticks::PixelsPerSubUnit(1440, ruler.GetScale(), false), 73732);

    RasterDrawbot bot = Paint(ruler);
    const uint32_t ink = Ink();
    const int zero = f.Zero().y;
    std::vector<int> expected, drawn;
    for (const rulerticks::Tick& tick : rulerticks::Ticks(1440, 3277, false, static_cast<float>(-zero),
                                                          static_cast<float>(600 - zero))) {
        const int row = zero + tick.position + 1;
        if (row >= 0 && row < 600)
            expected.push_back(row);
        if (tick.label && row + 1 >= 0 && row + 1 + 12 <= 600) {
            // Upwards from 2 pixels after the tick, the baseline 8 pixels in.
            const std::u16string label = rulertest::Digits(tick.labelValue);
            const int w = static_cast<int>(label.size()) * 6;
            EXPECT_EQ(bot.CountPixels(ink, PixelRect{1, row + 1, 7, w}), TextInk(label)) << tick.subUnit;
        }
    }
    for (int y = 0; y < 600; ++y)
        if (bot.Pixel(15, y) == ink)
            drawn.push_back(y);
    EXPECT_EQ(drawn, expected);
    // Sixteen ticks to the inch.
    EXPECT_EQ(bot.Pixel(15, zero + 1), ink);
    EXPECT_EQ(bot.Pixel(1, zero + 1), ink);   // the inch's full-length tick
}

// A unit changed while the view stands still (Document Settings undone)
// reaches the ticks at the end of the step or the next picture.
TEST(Ruler, AUnitChangedWhileTheViewStandsStillIsTakenUp)
{
    RulerFixture f;
    UI_Ruler& ruler = f.Ruler(kRulerHorizontal);
    ASSERT_EQ(ruler.GetTwipsPerUnit(), 20);
    StageOf(f.doc.doc).SetUnitType(3);
    RasterDrawbot centimeters = Paint(ruler);
    EXPECT_EQ(ruler.GetTwipsPerUnit(), UnitFactor(3));
    EXPECT_TRUE(ruler.IsDecimal());
    // The end of a step (an undo among them) takes the unit up at once.
    StageOf(f.doc.doc).SetUnitType(5);
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(ruler.GetTwipsPerUnit(), 20);
}

TEST(Ruler, NegativePositionsAreLabelledWithTheirSign)
{
    UI_RulerView host(nullptr, kRulerHorizontal);
    host.UI_SetSize(200, 16);
    UI_Ruler& ruler = *host.GetRuler();
    ruler.Set(-120, 3277, 20, true);   // the left edge shows document pixel -120
    RasterDrawbot bot = Paint(ruler);
    const uint32_t ink = Ink();
    struct Case {
        int x;
        const char16_t* label;
    };
    for (const Case& c : {Case{23, u"-100"}, Case{73, u"-50"}, Case{123, u"0"}, Case{173, u"50"}}) {
        const int width = 6 * static_cast<int>(std::u16string(c.label).size());
        EXPECT_EQ(bot.CountPixels(ink, PixelRect{c.x, 3, width, 7}), TextInk(c.label)) << c.x;
    }
    // The corner only gets the ruler's background.
    UI_RulerView corner(nullptr, kRulerCorner);
    corner.UI_SetSize(16, 16);
    RasterDrawbot square = Paint(*corner.GetRuler());
    EXPECT_EQ(square.CountPixels(PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerBackground))), 256);
}

TEST(Ruler, RulersFollowZoomAndScrollingWhileShownAndResetWhenHidden)
{
    RulerFixture f;
    UI_Ruler& top = f.Ruler(kRulerHorizontal);
    UI_Ruler& left = f.Ruler(kRulerVertical);

    f.view->Zoom(6554, nullptr);
    EXPECT_EQ(top.GetScale(), 6554);
    EXPECT_EQ(left.GetScale(), 6554);
    EXPECT_EQ(top.GetOrigin(), static_cast<float>(-f.Zero().x));
    EXPECT_EQ(left.GetOrigin(), static_cast<float>(-f.Zero().y));

    f.view->SEV_ScrollToPosition(SPOINT{150, 90});
    f.rulers->ScrollChanged();
    EXPECT_EQ(top.GetOrigin(), static_cast<float>(-f.Zero().x));
    EXPECT_EQ(left.GetOrigin(), static_cast<float>(-f.Zero().y));

    // "View.Rulers": hidden rulers measure nothing; shown again they follow.
    f.rulers->ToggleRulers();
    EXPECT_FALSE(f.rulers->AreShown());
    EXPECT_FALSE(f.Host(kRulerCorner)->UI_IsShown());
    EXPECT_EQ(top.GetOrigin(), 0.0f);
    EXPECT_EQ(top.GetScale(), 0x10000);
    EXPECT_FALSE(f.rulers->ShowRulers(false));
    f.rulers->ToggleRulers();
    EXPECT_TRUE(f.rulers->AreShown());
    EXPECT_TRUE(top.UI_IsShown());
    EXPECT_EQ(top.GetScale(), 6554);
    EXPECT_EQ(top.GetOrigin(), static_cast<float>(-f.Zero().x));
}

TEST(Ruler, TrackingMarksFollowTheDraggedRectangleWhileShown)
{
    RulerFixture f;
    UI_Ruler& top = f.Ruler(kRulerHorizontal);
    UI_Ruler& left = f.Ruler(kRulerVertical);
    const SPOINT zero = f.Zero();

    const SRECT dragged{100, 300, 200, 400};
    f.view->Track(&dragged);
    EXPECT_EQ(top.GetTrackingMark(0), 100);
    EXPECT_EQ(top.GetTrackingMark(1), 300);
    EXPECT_EQ(left.GetTrackingMark(0), 200);
    EXPECT_EQ(left.GetTrackingMark(1), 400);
    // Red lines across the rulers one pixel after the marks (5 and 15 px).
    RasterDrawbot bot = Paint(top);
    EXPECT_EQ(bot.CountPixels(kTrackRed), 32);
    EXPECT_EQ(bot.CountPixels(kTrackRed, PixelRect{zero.x + 6, 0, 1, 16}), 16);
    EXPECT_EQ(bot.CountPixels(kTrackRed, PixelRect{zero.x + 16, 0, 1, 16}), 16);
    RasterDrawbot side = Paint(left);
    EXPECT_EQ(side.CountPixels(kTrackRed, PixelRect{0, zero.y + 11, 16, 1}), 16);

    struct Case {
        const char* name;
        bool empty;   // an empty rectangle rather than none
    };
    for (const Case& c : {Case{"empty rectangle", true}, Case{"no rectangle", false}}) {
        SCOPED_TRACE(c.name);
        f.view->Track(&dragged);
        SRECT empty;
        RectSetEmpty(&empty);
        f.view->Track(c.empty ? &empty : static_cast<const SRECT*>(nullptr));
        for (UI_Ruler* ruler : {&top, &left}) {
            EXPECT_EQ(ruler->GetTrackingMark(0), UI_Ruler::kNoMark);
            EXPECT_EQ(ruler->GetTrackingMark(1), UI_Ruler::kNoMark);
        }
        EXPECT_EQ(Paint(top).CountPixels(kTrackRed), 0);
    }

    // Hidden rulers take no marks.
    f.rulers->ShowRulers(false);
    f.view->Track(&dragged);
    EXPECT_EQ(top.GetTrackingMark(0), UI_Ruler::kNoMark);
}

} // namespace
