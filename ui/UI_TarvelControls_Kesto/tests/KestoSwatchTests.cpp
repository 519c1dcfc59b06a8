// The application's colour well and its swatch popup, headless: clicks,
// the fill it reports, placement against the monitor, the popup's layout by
// rows and options, live and final reports, and the deferred close.
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvel;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

namespace {

class KestoSwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fill(21 * 13);
        KestoColorSwatchButton::SetSwatchListSource([this] {
            return KestoColorSwatchButton::SwatchLists{&swatchColors, &swatchGradients, nullptr};
        });
        host = std::make_shared<nubraui::controls::UI_View>();
        host->SetFrame({0, 0, 1400, 900});
        button = MakeButton(KestoColorSwatchButton::kSwatchAllowNone, {100, 100, 30, 20});
    }
    void TearDown() override
    {
        if (button && button->GetPopup())
            button->GetPopup()->UI_Hide(true);
        KestoColorSwatchButton::SetSwatchListSource(nullptr);
    }
    void Fill(int count)
    {
        swatchColors.DeleteAllEntries();
        for (int i = 0; i < count; ++i)
            swatchColors.AddColor(new TarvelColorDef(ColorRGBA{(i % 7) / 6.0f, (i % 5) / 4.0f, (i % 3) / 2.0f, 1}, true));
        swatchColors.AddColor(new TarvelColorDef(ColorRGBA{1, 0, 0, 1}, true));
    }
    std::shared_ptr<KestoColorSwatchButton> MakeButton(unsigned options, nubraui::controls::RectF frame)
    {
        auto b = std::make_shared<KestoColorSwatchButton>(options);
        b->SetFrame(frame);
        host->AppendChild(b);
        b->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { ++swatchMessages; });
        return b;
    }
    static bool Click(KestoColorSwatchButton& b, int button = 1, uint8_t mods = 0)
    {
        return b.UI_DoMouseEvent(&b, MouseEvent(MouseEvent::kPress, button, 1, {5, 5}, mods));
    }
    KestoColorSwatchPopup& Popup() const { return dynamic_cast<KestoColorSwatchPopup&>(*button->GetPopup()); }

    CColorList swatchColors;
    CColorList swatchGradients;
    std::shared_ptr<nubraui::controls::UI_View> host;
    std::shared_ptr<KestoColorSwatchButton> button;
    int swatchMessages = 0;
};

TEST_F(KestoSwatchTest, ClicksThatDoNotOpenAreNotConsumedAndAllowNoneTogglesWithOption)
{
    auto display = MakeButton(KestoColorSwatchButton::kSwatchDisplayOnly, {0, 0, 30, 20});
    EXPECT_FALSE(Click(*display));
    button->SetEnabled(false);
    EXPECT_FALSE(Click(*button));
    button->SetEnabled(true);
    EXPECT_FALSE(Click(*button, 2));
    EXPECT_TRUE(Click(*button, 1, nubraui::ui::kModOption));
    EXPECT_TRUE(button->IsNoneSelected());
    EXPECT_TRUE(Click(*button, 1, nubraui::ui::kModOption));
    EXPECT_FALSE(button->IsNoneSelected());
    EXPECT_EQ(swatchMessages, 2);
    EXPECT_EQ(button->GetPopup(), nullptr) << "no popup";
}

TEST_F(KestoSwatchTest, TheFillReportsAnOpaqueColourWordAndTheGradientType)
{
    button->SetColor(ColorRGBA{1, 0, 0, 0.5f});
    SHAPE_FILL fill;
    button->GetColor(&fill);
    EXPECT_EQ(fill.color.all, 0xFFFF0000u);
    EXPECT_EQ(fill.style, 0);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = 0xFF00FF00u;
    gradient.colorArray[1].all = 0xFF0000FFu;
    TarvelColorDef def(ColorRGBA{0, 0, 0, 1}, true);
    static_cast<CColorDef&>(def) = CColorDef(gradient);
    button->SetColor(def);
    button->GetColor(&fill);
    EXPECT_EQ(fill.style, 0x10);
    Click(*button);
    EXPECT_FALSE(Popup().GetAlphaField().IsVisible()) << "a gradient opens without alpha";
}

TEST_F(KestoSwatchTest, ThePopupWidensFrom13To14RowsAndPacksItsRightEdge)
{
    struct RowCase {
        int count;
        int width, grid;
    };
    for (const RowCase& c : {RowCase{21 * 13 - 1, 324, 316}, RowCase{21 * 13, 339, 331}}) {
        SCOPED_TRACE(c.count);
        Fill(c.count);
        Click(*button);
        EXPECT_EQ(Popup().GetDesiredWidth(), c.width);
        EXPECT_EQ(Popup().GetGrid()->GetFrame().width, c.grid);
        EXPECT_EQ(Popup().UI_GetGlobalStructureRect().width, c.width);
        Popup().CloseSavingChanges(false);
    }
    Fill(10);
    Click(*button);
    const float w = Popup().UI_GetLocalRectF().width;
    const nubraui::controls::RectF alpha = Popup().GetAlphaField().GetFrame();
    EXPECT_EQ(w - (alpha.x + alpha.width), 50) << "with None";
    EXPECT_TRUE(Popup().GetNoneButton().IsVisible());
    Popup().CloseSavingChanges(false);
    auto plain = MakeButton(0, {100, 100, 30, 20});
    Click(*plain);
    auto& popup = dynamic_cast<KestoColorSwatchPopup&>(*plain->GetPopup());
    const nubraui::controls::RectF a = popup.GetAlphaField().GetFrame();
    EXPECT_EQ(popup.UI_GetLocalRectF().width - (a.x + a.width), 27);
    EXPECT_FALSE(popup.GetNoneButton().IsVisible());
    popup.CloseSavingChanges(false);
}

TEST_F(KestoSwatchTest, NearTheRightEdgeThePopupEndsAtTheButtonsLeftEdge)
{
    Fill(10);
    auto edge = MakeButton(0, {1400 - 20 - 30, 100, 30, 20});
    Click(*edge);
    const nubraui::controls::RectF placed = edge->GetPopup()->UI_GetGlobalStructureRect();
    EXPECT_EQ(placed.width, 324);
    EXPECT_EQ(placed.x + placed.width, 1350);
    auto low = MakeButton(0, {100, 880, 30, 20});
    Click(*low);
    const nubraui::controls::RectF above = low->GetPopup()->UI_GetGlobalStructureRect();
    EXPECT_EQ(above.y + above.height, 880);
    edge->GetPopup()->UI_Hide(true);
    low->GetPopup()->UI_Hide(true);
}

TEST_F(KestoSwatchTest, HoversReportLiveAndACancelStillEndsWithOneChangeOfTheInitialColour)
{
    Fill(10);
    button->SetColor(ColorRGBA{1, 0, 0, 1});
    int live = 0;
    button->InstallNotifyLiveColorChangedFunction(std::make_shared<std::function<void()>>([&] { ++live; }));
    Click(*button);
    KestoColorSwatchPopup& popup = Popup();
    EXPECT_EQ(popup.GetGrid()->GetActiveSwatch(), 11) << "the button's colour is the active swatch";
    popup.GetGrid()->OnLButtonMove(3, {});
    EXPECT_EQ(live, 1);
    EXPECT_NE(button->GetColor().red, 1) << "the button follows live";
    swatchMessages = 0;
    popup.UI_DoKeyboardEvent(&popup, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0,
                                                                nubraui::ui::kKeyEscape, false));
    EXPECT_EQ(swatchMessages, 1);
    EXPECT_EQ(button->GetColor().red, 1);
    EXPECT_EQ(button->GetColor().green, 0);
    EXPECT_EQ(button->GetPopup(), nullptr);
}

TEST_F(KestoSwatchTest, AClickedSwatchCommitsAndThePopupGoesOnlyAfterItsCloseTimer)
{
    Fill(10);
    Click(*button);
    std::weak_ptr<KestoSwatchPopup> popup =
        std::dynamic_pointer_cast<KestoSwatchPopup>(button->GetPopup()->weak_from_this().lock());
    KestoColorSwatchPopup& open = Popup();
    const int timer = open.GetCloseTimerID();
    open.GetGrid()->OnLButtonDown(4, {});
    EXPECT_EQ(swatchMessages, 1);
    EXPECT_EQ(button->GetPopup(), nullptr);
    ASSERT_FALSE(popup.expired()) << "closing, not gone";
    EXPECT_TRUE(popup.lock()->IsClosing());
    popup.lock()->UI_FireTimer(timer);
    EXPECT_TRUE(popup.expired());
}

TEST_F(KestoSwatchTest, AHolderWithoutAFunctionIsSkipped)
{
    Click(*button);
    button->GetPopup()->mColorChangedFn = std::make_shared<std::function<void()>>();
    EXPECT_NO_THROW(button->GetPopup()->SendColorChangedMessage());
    button->GetPopup()->mClosedFn = std::make_shared<std::function<void()>>();
    EXPECT_NO_THROW(Popup().CloseSavingChanges(false));
}

} // namespace
