/*
 * Exercises the object that holds the current fill, stroke colour and stroke settings, checking
 * both the values it hands back and the messages it sends. Each test makes its own manager, and
 * where messages matter, listeners subscribed to its broadcasters count them or write them down in
 * order. Setting the same colour again is expected to stay silent, while setting the same width
 * again is announced. A stroke setter may change only its own part of the stroke record. Listeners
 * are declared after the manager, so they are destroyed before the broadcasters they listen to.
 */
#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorManagement/standin/ColorManager.h"

namespace {

// One object listens to two message types through two bases, and the parameter type picks the
// overload. Separate counts show that a fill change is not reported as a stroke change or the
// other way round.
struct ColourMessageCounter : orrin::messaging::Listener<const FillChangedMessage&>,
                              orrin::messaging::Listener<const StrokeColorChangedMessage&> {
    int fills = 0;
    int strokes = 0;
    void ListenToMessage(const FillChangedMessage&) override { ++fills; }
    void ListenToMessage(const StrokeColorChangedMessage&) override { ++strokes; }
};

// GetFillColor hands the colour back through its argument and returns the no-colour state, true
// meaning that there is none. The colour is returned even then, so a caller who cares has to pass
// none.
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
    // Both bases have a ListenTo, so an unqualified call would be ambiguous; the base has to be
    // named.
    counter.orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(manager.GetFillBroadcaster());
    counter.orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(manager.GetStrokeBroadcaster());

    EXPECT_EQ(RGBAOfFill(manager).red, 1.0f);
    EXPECT_EQ(RGBAOfStroke(manager).red, 0.0f);

    // Red differs from the white default, so this call is a real change and sends the first
    // message.
    manager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true));
    EXPECT_EQ(counter.fills, 1);
    manager.SetFillColor(false, TarvelColorDef({1, 0, 0, 1}, true));
    EXPECT_EQ(counter.fills, 1) << "an unchanged colour sends nothing";

    // Switching the stroke to no colour counts as a change of the stroke colour and is announced,
    // though no new colour is given.
    manager.SetNoneStroke(true);
    bool none = false;
    RGBAOfStroke(manager, &none);
    EXPECT_TRUE(none);
    EXPECT_EQ(counter.strokes, 1);

    manager.SwapStrokeAndFill();
    const nubraui::drawbot::ColorRGBA stroke = RGBAOfStroke(manager, &none);
    EXPECT_FALSE(none);
    EXPECT_EQ(stroke.red, 1.0f);
    // Red alone would not tell the moved fill from white, which also has red at 1; the zero green
    // does.
    EXPECT_EQ(stroke.green, 0.0f);
    RGBAOfFill(manager, &none);
    EXPECT_TRUE(none) << "the stroke's no-colour state moved to the fill";

    // The fill is in the no-colour state here, so this also checks that going back to black and
    // white ends that state.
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
    // A colour set during a live change is provisional. The manager has to remember this, because
    // the next call with the same green must be announced although the value is equal. Once it has
    // been chosen for good, a further call is silent again, which gives the counts 1, 2, 2.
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

// Writes the four kinds of stroke message into one string, so their order across kinds can be
// compared as well as their number. A star marks a message that says it comes from the selection:
// a width message with that flag and commit reads "size* commit;".
struct StrokeSettingCounter : orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
                              orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
                              orrin::messaging::Listener<const StrokePatternChangedMessage&>,
                              orrin::messaging::Listener<const StrokeParameterChangedMessage&> {
    explicit StrokeSettingCounter(ColorManager& m)
    {
        orrin::messaging::Listener<const StrokeSizeChangedMessage&>::ListenTo(m.GetStrokeSizeBroadcaster());
        orrin::messaging::Listener<const StrokeStyleChangedMessage&>::ListenTo(m.GetStrokeStyleBroadcaster());
        orrin::messaging::Listener<const StrokePatternChangedMessage&>::ListenTo(m.GetStrokePatternBroadcaster());
        orrin::messaging::Listener<const StrokeParameterChangedMessage&>::ListenTo(
            m.GetStrokeParameterBroadcaster());
    }
    std::string heard;
    static std::string From(bool fromSelection) { return fromSelection ? "*" : ""; }
    void ListenToMessage(const StrokeSizeChangedMessage& m) override
    {
        heard += "size" + From(m.fromSelection) + (m.commit ? " commit" : "") + (m.noRefresh ? " quiet" : "") + ";";
    }
    void ListenToMessage(const StrokeStyleChangedMessage& m) override { heard += "style" + From(m.fromSelection) + ";"; }
    void ListenToMessage(const StrokePatternChangedMessage& m) override
    {
        heard += "pattern" + From(m.fromSelection) + ";";
    }
    void ListenToMessage(const StrokeParameterChangedMessage& m) override
    {
        heard += "parameter " + std::to_string(m.parameter) + From(m.fromSelection) + ";";
    }
};

} // namespace

TEST(ColorManagerStandIn, AGradientIsKeptWholeWithItsMatrix)
{
    ColorManager manager;
    ColourMessageCounter counter;
    counter.orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(manager.GetFillBroadcaster());
    TarvelColorDef gradient({1, 0, 0, 1}, true);
    // The fill is copied, changed and set back as a whole; the matrix then goes in through its own
    // setter. The checks below expect both to come back from the manager in one fill.
    SHAPE_FILL fill = *gradient.GetShapeFill();
    fill.style = SHAPE_FILL::fillRadialGradient;
    fill.gradCount = 2;
    fill.colorArray[0].all = 0xFFFF0000u;
    fill.colorArray[1].all = 0xFF0000FFu;
    fill.posArray[1] = 255;
    fill.focalPoint = 40;
    gradient.SetShapeFill(fill);
    MATRIX placed = gradient.GetMatrix();
    placed.a = placed.d = 3 * 65536;
    gradient.SetMatrix(placed);
    manager.SetFillColor(false, gradient);
    EXPECT_EQ(counter.fills, 1);
    TarvelColorDef back({0, 0, 0, 1}, true);
    manager.GetFillColor(back);
    EXPECT_EQ(back.GetShapeFill()->style, SHAPE_FILL::fillRadialGradient);
    EXPECT_EQ(back.GetShapeFill()->colorArray[1].all, 0xFF0000FFu);
    EXPECT_EQ(back.GetShapeFill()->matrix.a, 3 * 65536);
    EXPECT_EQ(back.GetShapeFill()->focalPoint, 40);
    // Another placement of the same ramp is a change.
    placed.a = 65536;
    // Only one matrix element has changed, d still being 3 * 65536, and that must be enough to
    // make it a different fill.
    gradient.SetMatrix(placed);
    manager.SetFillColor(false, gradient);
    EXPECT_EQ(counter.fills, 2);
    // Swapped, the stroke holds the gradient.
    manager.SwapStrokeAndFill();
    manager.GetStrokeColor(back);
    EXPECT_EQ(back.GetShapeFill()->style, SHAPE_FILL::fillRadialGradient);
    // The stroke record has a paint of its own, and the swap has to bring it into line with the
    // stroke colour.
    EXPECT_EQ(manager.GetStrokeStyle().fill.style, SHAPE_FILL::fillRadialGradient);
}

TEST(ColorManagerStandIn, StrokeSettingsChangeTheirFieldAndAnnounceIt)
{
    ColorManager manager;
    StrokeSettingCounter counter(manager);
    const SHAPE_LINE start = manager.GetStrokeStyle();
    EXPECT_EQ(start.thickness, 20);
    EXPECT_EQ(start.capType, 1);
    EXPECT_EQ(start.joinType, 1);
    EXPECT_EQ(start.miterLimit, 0x300);
    EXPECT_EQ(start.fill.color.all, 0xFF000000u) << "the stroke colour";

    // This record differs from the manager's in several fields at once, so each setter below shows
    // which of them it takes and which it leaves alone.
    SHAPE_LINE given;
    ShapeEmptyLine(&given);
    given.thickness = 100;
    given.style = SHAPE_LINE::lineDotted;
    given.param1 = 7;
    given.capType = 2;
    given.fill.color.all = 0xFF00FF00u;
    manager.SetNoneStroke(true);
    // The last three arguments are the selection, commit and no-refresh marks of the message, so
    // this call is heard as "size quiet;" and the repeated one below as "size* commit;".
    manager.SetStrokeWidth(given, 0, false, true);
    SHAPE_LINE now = manager.GetStrokeStyle();
    EXPECT_EQ(now.thickness, 100);
    EXPECT_EQ(now.style, SHAPE_LINE::lineSolid) << "a width change takes only the width";
    TarvelColorDef colour({0, 0, 0, 1}, true);
    // The stroke was set to no colour just before the width, so false here means that changing the
    // width has ended that state.
    EXPECT_FALSE(manager.GetStrokeColor(colour)) << "a stroke setting leaves the no-colour state";
    manager.SetStrokeWidth(given, 1, true, false);   // the same width is announced again

    // A pattern brings the line kind and its parameters but not the cap, which stays 1 although
    // the given record says 2.
    manager.SetStrokePattern(given, 0);
    now = manager.GetStrokeStyle();
    EXPECT_EQ(now.style, SHAPE_LINE::lineDotted);
    EXPECT_EQ(now.param1, 7);
    EXPECT_EQ(now.capType, 1);
    // A hairline pattern brings its width.
    SHAPE_LINE hairline = given;
    hairline.thickness = 1;
    // The width goes from 100 to 1, so a "size commit;" is heard ahead of this "pattern;". The
    // call before sent only "pattern;", as its record was no hairline.
    manager.SetStrokePattern(hairline, 0);
    EXPECT_EQ(manager.GetStrokeStyle().thickness, 1);
    // The number says which setting to take from the record, 2 being the cap here, and it is
    // repeated in the message.
    manager.SetStrokeParameters(given, 2, 1);
    EXPECT_EQ(manager.GetStrokeStyle().capType, 2);
    manager.SetStrokeParameters(given, 9, 0);
    // The whole record, its paint too; the stroke colour stays.
    given.thickness = 60;
    // After this call the paint of the record is green while the stroke colour is still black. The
    // two may differ until a stroke colour is set again, as at the end of the test.
    manager.SetStrokeStyle(given, 0, false);
    now = manager.GetStrokeStyle();
    EXPECT_EQ(now.thickness, 60);
    EXPECT_EQ(now.fill.color.all, 0xFF00FF00u);
    manager.GetStrokeColor(colour);
    EXPECT_EQ(colour.GetShapeFill()->color.all, 0xFF000000u);
    manager.SetStrokeStyle(given, 0, false);   // nothing new: quiet
    // The final argument sends the message even when the record is unchanged. Of the three equal
    // calls only the first and this one are heard, hence two "style;" at the end of the string.
    manager.SetStrokeStyle(given, 0, true);    // forced
    EXPECT_EQ(counter.heard, "size quiet;size* commit;pattern;size commit;pattern;parameter 2*;parameter 9;style;"
                             "style;");
    // A new stroke colour reaches the record.
    manager.SetStrokeColor(false, TarvelColorDef({0, 0, 1, 1}, true));
    EXPECT_EQ(manager.GetStrokeStyle().fill.color.all, 0xFF0000FFu);
}

namespace {

// Keeps one entry for each message, so a case can list exactly what it expects to hear and in
// which order.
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
        heard.push_back(std::string("size") + (m.commit ? " commit" : "") + (m.noRefresh ? " quiet" : ""));
    }
    void ListenToMessage(const StrokePatternChangedMessage&) override { heard.push_back("pattern"); }
    void ListenToMessage(const StrokeParameterChangedMessage& m) override
    {
        heard.push_back("parameter " + std::to_string(m.parameter));
    }
};

// Starts from the default line, so that only the kind, the thickness and one parameter set it
// apart. The 120 lets the test see that a pattern carries its parameter over.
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

TEST(ColorManagerStandIn, TheDefaultRecordAndAPatternToOrFromTheHairline)
{
    // InitLine gives a thickness of 40, whereas a new manager starts at 20, so the two defaults
    // must not be taken for each other.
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
    // From 40 to a chosen 1 the width follows, and from 1 to a chosen 20 as well. From 40 to a
    // chosen 20 neither side is the hairline, so the width stays 40 and no size message is sent.
    const Case cases[] = {
        {40, SHAPE_LINE::lineSolid, 1, 1, {"size commit", "pattern"}},
        {1, SHAPE_LINE::lineDashed, 20, 20, {"size commit", "pattern"}},
        {40, SHAPE_LINE::lineDotted, 20, 40, {"pattern"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        ColorManager m;
        m.SetStrokeWidth(c.before);
        // Subscribed only after the starting width is set, as that call would otherwise add a size
        // message to the list.
        StrokeRecordHearer hearer(m);
        m.SetStrokePattern(StrokeRecordOf(c.kind, c.chosen), false);
        EXPECT_EQ(m.GetStrokeWidth(), c.after);
        EXPECT_EQ(m.GetStrokeStyle().style, c.kind);
        EXPECT_EQ(m.GetStrokeStyle().param1, 120);
        EXPECT_EQ(hearer.heard, c.heard);
        EXPECT_EQ(m.IsHairline(), c.after == 1 && c.kind == SHAPE_LINE::lineSolid);
    }
}

TEST(ColorManagerStrokePresets, EachStyleTakesItsPatternAndTheHairlineItsTwip)
{
    // Style -1 is the hairline, a solid line of thickness 1; the others are 40 thick. A number
    // without a preset, such as 9, is stored as the kind as it stands, with its parameters at 0.
    struct Case {
        int style;
        uint8_t kind;
        int16_t thickness, p1, p2, p3;
        uint8_t flags;
    } const cases[] = {
        {0, SHAPE_LINE::lineSolid, 40, 0, 0, 0, 0},
        {1, SHAPE_LINE::lineDashed, 40, 120, 120, 0, 0},
        {2, SHAPE_LINE::lineDotted, 40, 60, 0, 0, 0},
        {3, SHAPE_LINE::lineRagged, 40, 1, 1, 1, SHAPE_LINE::breakAtCorners},
        {4, SHAPE_LINE::lineStipple, 40, 1, 2, 2, 0},
        {5, SHAPE_LINE::lineHatched, 40, 0, 3, 0, 0},
        {-1, SHAPE_LINE::lineSolid, 1, 0, 0, 0, 0},
        {9, 9, 40, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SHAPE_LINE line;
        // Filled with a pattern that matches none of the expected values, so a field that
        // InitStrokeStyle leaves unset fails its check instead of passing as a chance zero.
        std::memset(&line, 0xA5, sizeof line);
        ColorManager::InitStrokeStyle(c.style, line);
        EXPECT_EQ(line.style, c.kind);
        EXPECT_EQ(line.thickness, c.thickness);
        EXPECT_EQ(line.param1, c.p1);
        EXPECT_EQ(line.param2, c.p2);
        EXPECT_EQ(line.param3, c.p3);
        EXPECT_EQ(line.lineFlags, c.flags);
        EXPECT_EQ(line.capType, 1);
        EXPECT_EQ(line.joinType, 1);
        EXPECT_EQ(line.miterLimit, 0x300);
        EXPECT_EQ(line.fill.color.all, 0xFF000000u);
    }
}

// Taking the flag also clears it: one request skips one reload, and a second take finds nothing. A
// new manager has no request pending.
TEST(ColorManagerStrokePresets, TheSkippedReloadIsTakenOnce)
{
    ColorManager m;
    EXPECT_FALSE(m.TakeSkipNextColorReload());
    m.SetSkipNextColorReload();
    EXPECT_TRUE(m.TakeSkipNextColorReload());
    EXPECT_FALSE(m.TakeSkipNextColorReload());
}
