#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

struct StrokeRecordHearer : orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
                            orrin::messaging::Listener<const StrokePatternChangedMessage&>,
                            orrin::messaging::Listener<const StrokeParameterChangedMessage&> {
    explicit StrokeRecordHearer(ColorManager& m)
    {
        orrin::messaging::Listener<const StrokeSizeChangedMessage&>::ListenTo(m.GetStrokeSizeBroadcaster());
        orrin::messaging::Listener<const StrokePatternChangedMessage&>::ListenTo(m.GetStrokePatternBroadcaster());
        orrin::messaging::Listener<const StrokeParameterChangedMessage&>::ListenTo(m.GetStrokeParameterBroadcaster());
    }
    std::vector<std::string> heard;
    void ListenToMessage(const StrokeSizeChangedMessage& m) override
    {
        heard.push_back(std::string("size") + (m.final ? " final" : "") + (m.ending ? " ending" : ""));
    }
    void ListenToMessage(const StrokePatternChangedMessage&) override { heard.push_back("pattern"); }
    void ListenToMessage(const StrokeParameterChangedMessage& m) override
    {
        heard.push_back("parameter " + std::to_string(m.which));
    }
};

SHAPE_LINE StrokeRecordOf(uint8_t kind, int16_t thickness)
{
    SHAPE_LINE line;
    InitLine(&line);
    line.style = kind;
    line.thickness = thickness;
    line.param1 = 120;
    return line;
}

} // namespace

TEST(ColorManagerStandIn, TheStrokeRecordTakesPatternsSizesAndSingleFields)
{
    SHAPE_LINE init;
    InitLine(&init);
    EXPECT_EQ(init.thickness, 40);
    EXPECT_EQ(init.capType, 1);
    EXPECT_EQ(init.joinType, 1);
    EXPECT_EQ(init.miterLimit, 0x300);
    EXPECT_EQ(init.fill.color.rgb.alpha, 0xFF);

    // A pattern changes the thickness only to or from the hairline.
    struct Case {
        int16_t before;
        uint8_t kind;
        int16_t chosen;
        int16_t after;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {40, SHAPE_LINE::lineSolid, 1, 1, {"size final ending", "pattern"}},
        {1, SHAPE_LINE::lineDashed, 20, 20, {"size final ending", "pattern"}},
        {40, SHAPE_LINE::lineDotted, 20, 40, {"pattern"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        ColorManager m;
        m.SetStrokeWidth(c.before);
        StrokeRecordHearer hearer(m);
        m.SetStrokePattern(StrokeRecordOf(c.kind, c.chosen), false);
        EXPECT_EQ(m.GetStrokeWidth(), c.after);
        EXPECT_EQ(m.GetStrokeLine().style, c.kind);
        EXPECT_EQ(m.GetStrokeLine().param1, 120);
        EXPECT_EQ(hearer.heard, c.heard);
        EXPECT_EQ(m.IsHairline(), c.after == 1 && c.kind == SHAPE_LINE::lineSolid);
    }

    ColorManager m;
    StrokeRecordHearer hearer(m);
    SHAPE_LINE fields = StrokeRecordOf(SHAPE_LINE::lineSolid, 40);
    fields.capType = 2;
    fields.joinType = 0;
    fields.miterLimit = 845;
    m.SetStrokeParameters(fields, 2, false);
    EXPECT_EQ(m.GetStrokeLine().capType, 2);
    EXPECT_EQ(m.GetStrokeLine().joinType, 1) << "only the field named";
    m.SetStrokeParameters(fields, 4, false);
    EXPECT_EQ(m.GetStrokeLine().miterLimit, 845);
    m.SetStrokeParameters(fields, 9, false);
    // A size below a twip is one twip.
    m.SetStrokeWidth(StrokeRecordOf(SHAPE_LINE::lineSolid, 0), false, false, true);
    EXPECT_EQ(m.GetStrokeWidth(), 1);
    EXPECT_EQ(hearer.heard, (std::vector<std::string>{"parameter 2", "parameter 4", "size ending"}));
}
