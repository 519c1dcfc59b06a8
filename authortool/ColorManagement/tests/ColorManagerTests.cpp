#include <gtest/gtest.h>

#include "ColorManagement/standin/ColorManager.h"

namespace {

struct ColourMessageCounter : orrin::messaging::Listener<const FillChangedMessage&>,
                              orrin::messaging::Listener<const StrokeColorChangedMessage&> {
    int fills = 0;
    int strokes = 0;
    void ListenToMessage(const FillChangedMessage&) override { ++fills; }
    void ListenToMessage(const StrokeColorChangedMessage&) override { ++strokes; }
};

nubraui::drawbot::ColorRGBA RGBAOfFill(const ColorManager& m, bool* none = nullptr)
{
    TarvelColorDef c({0, 0, 0, 1}, true);
    const bool n = m.GetFillColor(c);
    if (none)
        *none = n;
    return c.ToColorRGBA();
}

nubraui::drawbot::ColorRGBA RGBAOfStroke(const ColorManager& m, bool* none = nullptr)
{
    TarvelColorDef c({0, 0, 0, 1}, true);
    const bool n = m.GetStrokeColor(c);
    if (none)
        *none = n;
    return c.ToColorRGBA();
}

} // namespace

TEST(ColorManagerStandIn, DefaultsSwapNoneAndMessages)
{
    ColorManager manager;
    ColourMessageCounter counter;
    counter.orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(manager.GetFillBroadcaster());
    counter.orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(manager.GetStrokeBroadcaster());

    EXPECT_EQ(RGBAOfFill(manager).red, 1.0f);
    EXPECT_EQ(RGBAOfStroke(manager).red, 0.0f);

    manager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true));
    EXPECT_EQ(counter.fills, 1);
    manager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true));
    EXPECT_EQ(counter.fills, 1) << "an unchanged colour sends nothing";

    manager.SetNoneStroke(true);
    bool none = false;
    RGBAOfStroke(manager, &none);
    EXPECT_TRUE(none);
    EXPECT_EQ(counter.strokes, 1);

    manager.SwapStrokeAndFill();
    const nubraui::drawbot::ColorRGBA stroke = RGBAOfStroke(manager, &none);
    EXPECT_FALSE(none);
    EXPECT_EQ(stroke.red, 1.0f);
    EXPECT_EQ(stroke.green, 0.0f);
    RGBAOfFill(manager, &none);
    EXPECT_TRUE(none) << "the stroke's no-colour state moved to the fill";

    manager.BlackWhiteStrokeFill();
    const nubraui::drawbot::ColorRGBA fill = RGBAOfFill(manager, &none);
    EXPECT_FALSE(none);
    EXPECT_EQ(fill.green, 1.0f);
    EXPECT_EQ(RGBAOfStroke(manager).red, 0.0f);
}

TEST(ColorManagerStandIn, TargetFollowsFocus)
{
    ColorManager manager;
    manager.SetStrokeFocus();
    EXPECT_TRUE(manager.TargetIsStroke());
    EXPECT_FALSE(manager.TargetIsFill());
    manager.SetFillFocus();
    EXPECT_TRUE(manager.TargetIsFill());
}

TEST(ColorManagerStandIn, ChoosingTheLiveColourForGoodIsAnnouncedOnce)
{
    ColorManager manager;
    ColourMessageCounter counter;
    counter.orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(manager.GetFillBroadcaster());
    const TarvelColorDef green({0, 1, 0, 1}, true);
    manager.SetLiveColorChange(true);
    manager.SetFillColor(false, green);
    manager.SetLiveColorChange(false);
    EXPECT_EQ(1, counter.fills);
    manager.SetFillColor(false, green);   // the same colour, now chosen
    EXPECT_EQ(2, counter.fills);
    manager.SetFillColor(false, green);   // nothing new
    EXPECT_EQ(2, counter.fills);
}
