// The current fill and stroke: what each setter stores, announces and
// writes to the preferences, the first start's values, the stroke presets,
// the hue, saturation and lightness of colours, and the scope that puts
// the colours back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ColorManagement/manager/ColorManager.h"
#include "Preferences/KSPreferences.h"

using kestoprocore::KSPreferences;

namespace {

// The value is packed with alpha in the top byte, then red, green and blue: 0xFF0066CC is an
// opaque blue.
CColorDef SolidOf(uint32_t value)
{
    CColorDef def;
    SRGB c;
    c.all = value;
    def.SetRGB(c);
    return def;
}

// Every message of the manager, in order, as text ("*" from the selection).
struct Heard : orrin::messaging::Listener<const FillChangedMessage&>,
               orrin::messaging::Listener<const StrokeColorChangedMessage&>,
               orrin::messaging::Listener<const StrokeSizeChangedMessage&>,
               orrin::messaging::Listener<const StrokeStyleChangedMessage&>,
               orrin::messaging::Listener<const StrokePatternChangedMessage&>,
               orrin::messaging::Listener<const StrokeParameterChangedMessage&>,
               orrin::messaging::Listener<const ColorSetFocusChangedMessage&> {
    // Registers with seven broadcasters. Each base is a different Listener type with its own
    // ListenTo, so the calls have to name the base; an unqualified call would be ambiguous.
    explicit Heard(CColorManager& m) : manager(m)
    {
        orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(m.m_fillChangedBroadcaster);
        orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(m.m_strokeColorChangedBroadcaster);
        orrin::messaging::Listener<const StrokeSizeChangedMessage&>::ListenTo(m.m_strokeSizeChangedBroadcaster);
        orrin::messaging::Listener<const StrokeStyleChangedMessage&>::ListenTo(m.m_strokeStyleChangedBroadcaster);
        orrin::messaging::Listener<const StrokePatternChangedMessage&>::ListenTo(m.m_strokePatternChangedBroadcaster);
        orrin::messaging::Listener<const StrokeParameterChangedMessage&>::ListenTo(
            m.m_strokeParameterChangedBroadcaster);
        orrin::messaging::Listener<const ColorSetFocusChangedMessage&>::ListenTo(m.m_focusChangedBroadcaster);
    }
    CColorManager& manager;
    std::vector<std::string> heard;
    // The focal point of the stored fill while its message goes out.
    int focalHeard = 0;
    static std::string From(bool fromSelection) { return fromSelection ? "*" : ""; }
    void ListenToMessage(const FillChangedMessage& m) override
    {
        // Reads the manager and not the message, so the setter has to store the fill and its none
        // flag before it announces them.
        focalHeard = manager.m_fillColor.fill.focalPoint;
        heard.push_back((manager.m_noneFill ? "fill none" : "fill") + From(m.fromSelection));
    }
    void ListenToMessage(const StrokeColorChangedMessage& m) override
    {
        heard.push_back((manager.m_noneStroke ? "stroke none" : "stroke") + From(m.fromSelection));
    }
    void ListenToMessage(const StrokeSizeChangedMessage& m) override
    {
        // The suffixes come in a fixed order, so a committed change from the selection that skips
        // the refresh reads "size* commit quiet". The expected lists compare these texts exactly.
        heard.push_back("size" + From(m.fromSelection) + (m.commit ? " commit" : "") + (m.noRefresh ? " quiet" : ""));
    }
    void ListenToMessage(const StrokeStyleChangedMessage& m) override { heard.push_back("style" + From(m.fromSelection)); }
    void ListenToMessage(const StrokePatternChangedMessage& m) override
    {
        heard.push_back("pattern" + From(m.fromSelection));
    }
    void ListenToMessage(const StrokeParameterChangedMessage& m) override
    {
        heard.push_back("parameter " + std::to_string(m.parameter) + From(m.fromSelection));
    }
    void ListenToMessage(const ColorSetFocusChangedMessage& m) override
    {
        heard.push_back("focus " + std::to_string(m.focus));
    }
};

} // namespace

TEST(ColorManagerStart, AFirstStartReadsTheDefaultsAndWritesThemAsSignedIntegers)
{
    // InitializeSettings is static and works on the global manager, so the listener attaches to
    // that one, before the call, to hear every start message.
    Heard heard(theColorManager);
    CColorManager::InitializeSettings();
    CColorDef fill, stroke;
    // The getters answer whether the colour is none, not whether they succeeded: false here means
    // that there is a fill.
    EXPECT_FALSE(theColorManager.GetFillColor(&fill));
    EXPECT_EQ(fill.GetRGB().all, 0xFF0066CCu);
    EXPECT_TRUE(theColorManager.GetStrokeColor(&stroke)) << "a first start has no stroke";
    // The colour is filled in even under none, so the stroke still has its black to come back to.
    EXPECT_EQ(stroke.GetRGB().all, 0xFF000000u);
    const SHAPE_LINE& line = theColorManager.m_strokeLine;
    EXPECT_EQ(line.thickness, 20);
    EXPECT_EQ(line.capType, 1);
    EXPECT_EQ(line.joinType, 1);
    EXPECT_EQ(line.miterLimit, 0x300);
    EXPECT_EQ(line.fill.color.all, 0xFF000000u);
    // The preferences hold signed integers: 0xFF0066CC is 4278216396, and less 4294967296 that is
    // -16750900. The stroke's 0xFF000000 becomes -16777216 in the same way.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Colors", u"Fill Color", 0), -16750900);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Colors", u"Stroke Color", 0), -16777216);
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"Colors", u"Stroke None", false));
    // The none stroke is announced before the style and again after it, so the last thing a
    // listener hears is that there is no stroke. The stars show that the start values go out as if
    // read from a selection.
    const std::vector<std::string> start = {"fill*", "stroke*", "stroke none*", "style*", "stroke none*"};
    EXPECT_EQ(heard.heard, start);

    // A second start reads what the first wrote.
    KSPreferences::WriteProfileInt(u"Colors", u"Fill Color", static_cast<int>(0xFF112233u));
    KSPreferences::WriteProfileBool(u"Colors", u"Stroke None", false);
    // Values already in the preferences win over the defaults, so the expectations above hold only
    // while no fill or stroke settings have been stored before this test.
    CColorManager::InitializeSettings();
    theColorManager.GetFillColor(&fill);
    EXPECT_EQ(fill.GetRGB().all, 0xFF112233u);
    EXPECT_FALSE(theColorManager.GetStrokeColor(&stroke));
}

TEST(ColorManagerColours, WhatTheSettersStoreAndWrite)
{
    CColorManager m;
    Heard heard(m);
    // A fully transparent black fill would be no fill: it keeps alpha 1.
    m.SetFillColor(false, SolidOf(0), false);
    // An all-zero colour is raised to 0x01000000, and the preference receives that raised value
    // and not the zero that was passed in.
    EXPECT_EQ(m.m_fillColor.fill.color.all, 0x01000000u);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Colors", u"Fill Color", -1), 0x01000000);
    m.SetStrokeColor(false, SolidOf(0), false);
    EXPECT_EQ(m.m_strokeColor.fill.color.all, 0u) << "a stroke is stored as given";
    // The stroke colour is held twice, in m_strokeColor and as the fill of m_strokeLine; a setter
    // that updates one must update the other.
    EXPECT_EQ(m.m_strokeLine.fill.color.all, 0u);

    // Under none the stored fill and its preference stay.
    m.SetFillColor(false, SolidOf(0xFF336699), false);
    // The first argument is the none flag. The red passed with it is dropped, so turning none off
    // later can bring back 0xFF336699.
    m.SetFillColor(true, SolidOf(0xFFFF0000), false);
    EXPECT_TRUE(m.m_noneFill);
    EXPECT_EQ(m.m_fillColor.fill.color.all, 0xFF336699u);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Colors", u"Fill Color", -1), static_cast<int>(0xFF336699u));

    // SetColor to a none stroke keeps the stroke colour and announces again.
    m.SetStrokeColor(false, SolidOf(0xFF00FF00), false);
    m.SetNoneStroke(true);
    m.SetStrokeFocus();
    // The setup calls announce messages of their own, so the list is emptied just before the call
    // under test.
    heard.heard.clear();
    // SetColor goes to whichever of fill and stroke has the focus, here the stroke. It does not
    // turn none off, unlike the stroke style setters.
    m.SetColor(SolidOf(0xFF0000FF));
    EXPECT_EQ(m.m_strokeColor.fill.color.all, 0xFF00FF00u);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"stroke none"}));
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"Colors", u"Stroke None", false));
    m.SetFillFocus();
    EXPECT_TRUE(m.TargetIsFill());
    // The fill has the focus already; the call still sends a second "focus 0", where 0 stands for
    // the fill.
    m.SetFillFocus();
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"stroke none", "focus 0", "focus 0"}))
        << "the focus is announced even when it stays";
}

TEST(ColorManagerColours, AKeepCurrentFocalPointIsAnnouncedAndNotKept)
{
    CColorManager m;
    Heard heard(m);
    SHAPE_FILL radial{};
    radial.style = SHAPE_FILL::fillRadialGradient;
    radial.gradCount = 2;
    radial.colorArray[0].all = 0xFFFF0000;
    radial.colorArray[1].all = 0xFF0000FF;
    // The zeroed record leaves the first stop at position 0, so the ramp runs from red at 0 to
    // blue at 255.
    radial.posArray[1] = 255;
    radial.focalPoint = -1000;
    CColorDef gradient;
    gradient.SetShapeFill(radial);
    // The matrix is in 16.16 fixed point: 3 * 65536 = 196608 is a scale of 3. It differs from the
    // identity, so a setter that dropped the matrix would show.
    MATRIX placed{3 * 65536, 0, 0, 3 * 65536, 40, 0};
    gradient.SetMatrix(placed);
    m.SetFillColor(false, gradient, false);
    EXPECT_EQ(heard.focalHeard, -1000) << "the listeners see the marker";
    EXPECT_EQ(m.m_fillColor.fill.focalPoint, 0);
    CColorDef back;
    m.GetFillColor(&back);
    EXPECT_EQ(back.GetMatrix().a, 3 * 65536) << "the fill keeps its matrix";
    // The same gradient goes to the stroke, where the marker must be gone from both copies of the
    // colour.
    m.SetStrokeColor(false, gradient, false);
    EXPECT_EQ(m.m_strokeColor.fill.focalPoint, 0);
    EXPECT_EQ(m.m_strokeLine.fill.focalPoint, 0);
    EXPECT_EQ(m.m_strokeLine.fill.style, SHAPE_FILL::fillRadialGradient);
}

// A colour picked is announced also when the manager holds it already (the
// colour a live change left, or the one a mixed selection reads), so that
// the selection takes it whole; the stroke alike.
TEST(ColorManagerColours, EveryPickIsAnnouncedAlsoOfTheColourHeld)
{
    CColorManager m;
    Heard heard(m);
    // The first pick comes while a live change runs and the second repeats its colour after it.
    // Skipping the second as no change would leave listeners without the final, non-live
    // announcement.
    m.m_liveColorChange = true;
    m.SetFillColor(false, SolidOf(0xFF00FF00), false);
    m.m_liveColorChange = false;
    m.SetFillColor(false, SolidOf(0xFF00FF00), false);   // picked for good
    m.SetFillColor(false, SolidOf(0xFF00FF00), false);   // picked again
    m.SetStrokeColor(false, SolidOf(0xFF0000FF), false);
    m.SetStrokeColor(false, SolidOf(0xFF0000FF), false);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"fill", "fill", "fill", "stroke", "stroke"}));
}

TEST(ColorManagerStroke, EachSetterTakesItsPartAndAnnouncesIt)
{
    CColorManager m;
    Heard heard(m);
    SHAPE_LINE given;
    // The given line differs from the manager's solid line in style, width, cap and colour, so a
    // setter that copies more than its own part is caught.
    CColorManager::InitStrokeStyle(SHAPE_LINE::lineDotted, given);
    given.thickness = 100;
    given.capType = 2;
    given.fill.color.all = 0xFF00FF00;

    // An equal record announces nothing; forced, or over a none stroke, it does.
    SHAPE_LINE same = m.m_strokeLine;
    // The second argument says that the line comes from the selection, the third forces the
    // message. With neither set and an equal record the call has no effect that a listener can
    // hear.
    m.SetStrokeStyle(same, false, false);
    EXPECT_TRUE(heard.heard.empty());
    m.SetStrokeStyle(same, false, true);
    m.SetNoneStroke(true);
    heard.heard.clear();
    // The record is still equal and not forced, but none is on. The call has to turn none off, so
    // it announces the style all the same.
    m.SetStrokeStyle(same, true, false);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"style*"}));
    EXPECT_FALSE(m.m_noneStroke);

    heard.heard.clear();
    m.SetStrokeWidth(given, false, false, true);
    EXPECT_EQ(m.m_strokeLine.thickness, 100);
    EXPECT_EQ(m.m_strokeLine.style, SHAPE_LINE::lineSolid) << "only the width";
    m.SetStrokeWidth(given, true, true, false);   // the same width again
    // Parameter 2 selects the cap, and only that value is checked here.
    m.SetStrokeParameters(given, 2, true);
    EXPECT_EQ(m.m_strokeLine.capType, 2);
    // The copy is made before none is turned on, so the comparison below covers that call as well
    // as the setter.
    const SHAPE_LINE before = m.m_strokeLine;
    m.SetNoneStroke(true);
    heard.heard.clear();
    // A number that selects no field still counts as a stroke change: none goes off, the message
    // carries the 7 and the preference is written.
    m.SetStrokeParameters(given, 7, false);
    EXPECT_EQ(std::memcmp(&before, &m.m_strokeLine, sizeof before), 0) << "parameter 7 copies nothing";
    EXPECT_FALSE(m.m_noneStroke);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"parameter 7"}));
    // The fallback is the opposite of the expected value, so a key that was not written fails the
    // check instead of passing by default.
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Colors", u"Stroke None", true));
}

TEST(ColorManagerStroke, APatternTakesTheWidthOnlyToOrFromTheHairline)
{
    SHAPE_LINE init;
    // A junk pattern in every byte exposes a field that InitLine forgets to set; zeroed memory
    // could hide one whose expected value is 0.
    std::memset(&init, 0x5A, sizeof init);
    InitLine(&init);
    EXPECT_EQ(init.thickness, 40) << "the default line";
    EXPECT_EQ(init.style, SHAPE_LINE::lineSolid);
    EXPECT_EQ(init.capType, 1);
    EXPECT_EQ(init.joinType, 1);
    EXPECT_EQ(init.miterLimit, 0x300);
    EXPECT_EQ(init.fill.color.all, 0xFF000000u);
    EXPECT_EQ(init.fill.style, SHAPE_FILL::fillSolid);
    // The hairline is a thickness of 1. Going from 1 to 40 or from 40 to 1 takes the chosen width;
    // from 40 or 60 to 20 neither end is the hairline, so the old width stays and no size message
    // goes out.
    struct Case {
        int16_t before;
        uint8_t kind;
        int16_t chosen;
        int16_t after;
        std::vector<std::string> heard;
    } const cases[] = {
        {1, SHAPE_LINE::lineDashed, 40, 40, {"size commit", "pattern"}},
        {40, SHAPE_LINE::lineSolid, 1, 1, {"size commit", "pattern"}},
        {40, SHAPE_LINE::lineDotted, 20, 40, {"pattern"}},
        {60, SHAPE_LINE::lineDashed, 20, 60, {"pattern"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CColorManager m;
        // The field is written directly and before the listener attaches, so only the messages of
        // SetStrokePattern are recorded.
        m.m_strokeLine.thickness = c.before;
        Heard heard(m);
        SHAPE_LINE line;
        CColorManager::InitStrokeStyle(c.kind, line);
        // InitStrokeStyle sets the thickness itself, so the chosen width has to be written after
        // it.
        line.thickness = c.chosen;
        line.lineFlags = SHAPE_LINE::breakAtCorners;
        // Where the width changes, its committed size message goes out before the pattern message.
        m.SetStrokePattern(line, false);
        EXPECT_EQ(m.m_strokeLine.thickness, c.after);
        EXPECT_EQ(m.m_strokeLine.style, c.kind);
        EXPECT_EQ(m.m_strokeLine.param1, line.param1);
        EXPECT_EQ(m.m_strokeLine.lineFlags, 0) << "the break-at-corners flag is not copied";
        EXPECT_EQ(heard.heard, c.heard);
    }
}

TEST(ColorManagerStroke, EachStyleTakesItsPatternAndTheHairlineItsTwip)
{
    // Style -1 is the hairline, a solid line with thickness 1 instead of 40. Number 9 matches no
    // preset: it is stored as the style as it stands, with the default thickness and all three
    // parameters 0.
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
        // Every byte starts as 0xA5, so parameters and flags expected to be 0 must really have
        // been cleared by the call.
        std::memset(&line, 0xA5, sizeof line);
        CColorManager::InitStrokeStyle(c.style, line);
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

TEST(ColorManagerRestore, TheScopePutsBackWhatItsMaskNames)
{
    CColorManager m;
    m.SetFillColor(false, SolidOf(0xFF112233), false);
    m.SetStrokeColor(false, SolidOf(0xFF445566), false);
    const SHAPE_LINE kept = m.m_strokeLine;
    // Changes all three things that the scope can cover: the none flag of the fill, the stroke
    // colour and the line. The width of 200 makes the record unequal, since SetStrokeStyle ignores
    // an equal one.
    auto change = [&] {
        m.SetFillColor(true, SolidOf(0xFFAAAAAA), false);
        m.SetStrokeColor(false, SolidOf(0xFFBBBBBB), false);
        SHAPE_LINE wide = m.m_strokeLine;
        wide.thickness = 200;
        m.SetStrokeStyle(wide, false, false);
    };
    {
        // The restoring happens in the destructors, so the checks have to stand after the closing
        // brace.
        CColorManager::AutoRestoreSettings nothing(&m, 0);
        CColorManager::AutoRestoreSettings none(nullptr, 7);
        change();
    }
    EXPECT_TRUE(m.m_noneFill) << "mask 0 and a null manager restore nothing";
    EXPECT_EQ(m.m_strokeLine.thickness, 200);
    // The first half left its changes in place; the starting state is set again by hand before the
    // full mask is tried.
    m.SetFillColor(false, SolidOf(0xFF112233), false);
    m.SetStrokeColor(false, SolidOf(0xFF445566), false);
    m.SetStrokeStyle(kept, false, false);
    {
        // Mask 7 has all three low bits set and brings back fill, stroke colour and line together.
        CColorManager::AutoRestoreSettings all(&m, 7);
        change();
    }
    CColorDef fill, stroke;
    // The fill's none flag is restored along with its colour.
    EXPECT_FALSE(m.GetFillColor(&fill));
    EXPECT_EQ(fill.GetRGB().all, 0xFF112233u);
    m.GetStrokeColor(&stroke);
    EXPECT_EQ(stroke.GetRGB().all, 0xFF445566u);
    EXPECT_EQ(m.m_strokeLine.thickness, kept.thickness);
}

TEST(ColorManagerHSL, ColoursOnTheScaleOf240)
{
    // A full hue circle is 240, full saturation 239 and white 240. For 0,102,204 the lightness is
    // (204 + 0) / 510 * 240 = 96 and the hue of 210 degrees gives 140. For 1,2,3 the saturation is
    // 2 / 4, so 120, and 4 / 510 * 240 = 1.88 becomes 2. Greys have hue and saturation 0.
    struct Case {
        uint16_t r, g, b, hue, saturation, lightness;
    } const cases[] = {
        {255, 0, 0, 0, 239, 120},   {0, 255, 0, 80, 239, 120},   {0, 0, 255, 160, 239, 120},
        {255, 255, 0, 40, 239, 120}, {255, 128, 0, 20, 239, 120}, {0, 102, 204, 140, 239, 96},
        {1, 2, 3, 140, 120, 2},     {128, 128, 128, 0, 0, 120},  {255, 255, 255, 0, 0, 240},
        {0, 0, 0, 0, 0, 0},         {255, 254, 254, 0, 239, 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        // No case expects a 1, so an output that the function leaves unwritten cannot pass.
        uint16_t h = 1, s = 1, l = 1;
        RGB_TO_HSL_240(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_EQ(h, c.hue);
        EXPECT_EQ(s, c.saturation);
        EXPECT_EQ(l, c.lightness);
    }
}
